#pragma once
// The stage strip of the older level-won form "new_win": the first twelve levels form three stages of
// four (1-4, 5-8, 9-12). It shows the four level buttons of the stage (the world map's button, layout
// "fol_list") and a bar. When the newest level was won, that level's button opens, a light flies to the
// stage chest, the bar fills by the level, and a full stage flies a gift box onto the form's gift button:
// its tap opens the box into "mail_get" with 50 gold (and 2 minutes of unlimited energy after the third
// stage).
//
// A missing bar, box animation or button never leaves the form's next button off or the screen dark:
// the strip then goes on without the missing piece.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/types/RewardTypes.h"
#include "engine/base/Ref.h"
#include "engine/core/Node.h"

namespace engine {
class LayerColor;
}
namespace fw {
class AniPlayer;
class NullClass;
class UIBase;
}

namespace qel {

class PassGiftGroup : public engine::Node {
public:
    static constexpr int kStageSize = 4;
    static constexpr int kGiftGold = 50;
    static constexpr int kLastStageEnergyMinutes = 2;
    static constexpr const char* kNextOff = "NewWinNextBtnUnEnable";
    static constexpr const char* kNextOn = "NewWinNextBtnEnable";

    // Null when the engine node cannot be initialised.
    static PassGiftGroup* create(int startLevel);
    ~PassGiftGroup() override;
    bool init(int startLevel);

    // The first level of the stage of the highest unlocked level (of the one before it when previous):
    // 1, 5 or 9; 0 from 13 on.
    static int countStartLv(bool previous);
    // The stage percent of the highest unlocked level with the stage start of countStartLv(previous).
    static int countPer(bool previous);
    // The first level of a level's stage (1, 5, 9, or 0 from 13 on).
    static int stageStartOf(int level);
    // min((top - start) x 100 / 4, 100) for top at most 13 and a stage; 100 otherwise.
    static int stagePercent(int top, int start);

    // The pass animation after the form unlocked the next level (nothing for an older level); done is
    // what the form does after the stage gift.
    void updateBtnState(fw::UIBase* form, const std::string& button, bool newestWon, std::function<void()> done);
    // The gift box's flight onto the form's button.
    void flyAni(fw::UIBase* form, const std::string& button, std::function<void()> done);

    int startLevel() const { return _startLevel; }
    fw::UIBase* content() const { return _content; }
    size_t levelButtonCount() const { return _levelButtons.size(); }
    engine::Node* levelButton(size_t i) const { return i < _levelButtons.size() ? _levelButtons[i].get() : nullptr; }
    // The rewards of the stage gift for the highest unlocked level.
    static RewardList giftRewards();

private:
    void initGroup();
    fw::UIBase* element(const std::string& name) const;
    // An element's position in the form's space (its position in the group plus the content's offset).
    engine::Vec2 inForm(fw::UIBase* form, const std::string& name) const;
    // The form the pass animation runs on, while it lives (the group is its descendant).
    fw::UIBase* liveForm() const;
    void lightStep(engine::Vec2 from, const std::string& button, std::function<void()> done);
    void chestStep(const std::string& button, std::function<void()> done);
    void openBox(std::function<void()> done);
    void barFilled(int target, const std::string& button, std::function<void()> done);

    fw::UIBase* _content = nullptr;  // a child of the group
    int32_t _stageSize = kStageSize;
    int32_t _startLevel = 0;
    // The stage's buttons, held by their elements and by the group.
    std::vector<engine::RefPtr<engine::Node>> _levelButtons;
    engine::RefPtr<fw::AniPlayer> _box;
    engine::RefPtr<fw::AniPlayer> _hand;
    engine::RefPtr<engine::LayerColor> _dark;
    fw::UIBase* _form = nullptr;
    std::weak_ptr<fw::NullClass> _formAlive;
    std::shared_ptr<char> _life = std::make_shared<char>(0);
};

}  // namespace qel
