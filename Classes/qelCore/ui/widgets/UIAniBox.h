#pragma once
// fw::UIAniBox (type 0): an element that shows an editor animation, optionally on a flat colour
// background, optionally taking touches (mode 1: taps inside, mode 2: every touch, with an action run
// when it ends outside). fw::UIButton (type 1) builds on it.
#include <functional>
#include <string>

#include "qelCore/component/editorData/AnimationID.h"
#include "qelCore/ui/UIBase.h"
#include "qelCore/ui/UIData.h"
#include "qelCore/ui/UIManager.h"

namespace engine {
class Sprite;
class Touch;
class Event;
}  // namespace engine

namespace fw {

class AniPlayer;

class UIAniBox : public CreateSimpleT<UIAniBox, UIBase> {
public:
    enum EditorAniID : int { First = 0, Second = 1, Third = 2 };
    static constexpr int kRecordFields = 8;

    UIAniBox() = default;
    UIAniBox(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool init() override;

    bool initWith(const std::string& form, const std::string& element, const UISourceControlData& data, bool full);
    bool initWith(int formIndex, int elementIndex);

    void setAnimationID(const AnimationID& id);
    void setAnimationID(const std::string& fileName, int action, int sequence, bool selfUpdate, AniPlayState state);
    void setAnimationIDByEditorAniID(EditorAniID which, AniPlayState state, std::function<void(void*)> onOver);
    const AnimationID& getAnimationIdByEditorAniId(int which) const;
    void setAniplayerPlayerState();
    std::pair<float, float> resizeAniplayerByCollisionBox(AniPlayer* player = nullptr);
    virtual void reset();
    void setVisible(bool v) override;
    engine::GLProgramState* getBaseGLProgramState() const override;
    void onFormReadyLogic() override;
    void setAnchorType(UIAnchorType type) override;

    AniPlayer* getAniPlayer() const { return aniPlayer_; }
    engine::Sprite* getBackgroundSprite() const { return backgroundSprite_; }
    int getTouchModeOfBox() const { return boxTouchMode_; }
    void setCheckLanguage(bool on) { checkLanguage_ = on; }
    void setResetOnShow(bool on) { resetOnShow_ = on; }

    // The inner node's place for an anchor type: the rectangle centre seen from the node position.
    static engine::Vec2 innerPosition(UIAnchorType type, const engine::Size& size);

protected:
    // The player and animation records from the layout values (steps 1, 3-5 of the build).
    void buildAnimationPart();
    // The player's scale from two percentages (100: unchanged).
    void applyPlayerScale(int percentX, int percentY);

    AniPlayer* aniPlayer_ = nullptr;
    int32_t playerStateMode_ = 0;
    int32_t aniId_ = -1, action_ = -1, sequence_ = -1;
    int32_t secondAniId_ = -1, secondAction_ = -1, secondSequence_ = -1;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    engine::Sprite* backgroundSprite_ = nullptr;
    AnimationID animations_[3];
    bool checkLanguage_ = false;
    bool resetOnShow_ = true;
    int boxTouchMode_ = 0;
    int outsideActionId_ = -1;
    UISourceControlData data_;
    bool fromData_ = false;
};

}  // namespace fw
