#pragma once
// The title form "cover": starts the energy clock, warms up the resources of "resourceConfig.json" one
// per frame behind its bar ("or3"), shows the start button ("bt1") when they are loaded and fades "or12"
// in, offers a newer version of the application ("update", at most once a day), and leaves through the
// loading transition to the world map, or for a new player straight into the first level.
#include <string>

#include "qelCore/ui/UIManager.h"

namespace fw {
class AniPlayer;
}

namespace qel {

class UIFormCover : public fw::CreateSimpleT<UIFormCover, fw::UICustomBase> {
public:
    explicit UIFormCover(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormCover() override;

    // Wires the buttons and the sign-in result, then showNewVer.
    void initUI();
    // Compares the remote version text with the application's version.
    void showNewVer();
    // Pops up "update" when the player did not put it off in the last day.
    void showNewVerTips();
    // Leaves the title through the loading transition, once per form: a tap on the start button and a
    // successful sign-in result that arrive together spend one energy unit.
    void startGame();
    // Whether the remote version is newer than the local one: numeric parts compared in turn
    // ("2.0.10" beats "2.0.9"; a missing part counts 0); an empty or malformed remote text is not newer.
    static bool isNewerVersion(const std::string& remote, const std::string& local);

    // Whether the resources are loaded (the start button is shown then).
    bool isLoaded() const { return loaded_; }

    // Steps the title animation: after action 0 (once) it plays 1 and 2 in turn.
    void update(float dt) override;

private:
    void onResourcesLoaded();
    bool loaded_ = false;
    bool started_ = false;
    // The title animation finished its current action; the next update picks the next one.
    bool _titleAniStepDue = false;
    // The animation player inside "or11"; null when there is none.
    fw::AniPlayer* _titleAni = nullptr;
};

}  // namespace qel
