#pragma once
// "new_win" (UIFormWin_New): an older level-won form, registered though no screen opens it (after every
// won level the battle layer opens "win_b"). A victory animation with star sub-animations and fireworks,
// the run's score, the pass gift strip of the first twelve levels in place of the stage bar, no second
// currency for new stars (they only go to the star boxes), the rate pop-up after level 8, and, up to
// level 4, the next level started at once for one energy unit.
#include <functional>
#include <memory>

#include "qelCore/ui/UIManager.h"

namespace qel {

class PassGiftGroup;

class UIFormWin_New : public fw::CreateSimpleT<UIFormWin_New, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "new_win";
    static constexpr int kRateLevel = 8;

    explicit UIFormWin_New(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormWin_New() override;
    void onExit() override;

    void setBtnTouchEnable(bool enable);
    void setPassGiftBtnTouchEnable(bool enable, std::function<void()> fn);
    void enterToNextScene();

    // Operations no screen calls.
    void disposeGuideType();
    void DataRecord();
    void displayStartsAni(int first);
    void playEffect(engine::Node* node);

    bool hasRun() const { return hasRun_; }
    bool isNewBest() const { return newBest_; }
    int topLevelAtOpen() const { return _topLevelAtOpen; }
    PassGiftGroup* passGiftGroup() const;

private:
    void showParticle();
    void showStars();
    void initUI();
    void popRate();
    void disposeLevelData();

    int32_t _topLevelAtOpen = 0;
    std::function<void()> _passGiftCallback;
    bool hasRun_ = false;
    bool left_ = false;
    bool newBest_ = false;
    int32_t level_ = 0;
    int32_t runStars_ = 0;
    int32_t runScore_ = 0;
};

}  // namespace qel
