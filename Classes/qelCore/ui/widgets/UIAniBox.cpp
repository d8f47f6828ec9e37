/*
 * Builds an element around one animation player, from layout values and an editor record. The full
 * initWith runs buildAnimationPart for the player and the stored animations, then sets play mode,
 * background, touches, placement and anchor in that order. Later switches go through
 * setAnimationID, which reuses the player or makes one. Work that follows the end of an animation
 * is pushed to run later and checks lifeToken before it touches the box.
 */
#include "qelCore/ui/widgets/UIAniBox.h"

#include <cmath>

#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Sprite.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/i18n/MultiLanguageManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/widgets/WidgetSupport.h"

namespace fw {

using engine::Size;
using engine::Vec2;
using namespace widget;

UIAniBox::UIAniBox(const std::string& form, const std::string& element, const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data), fromData_(true) {}

bool UIAniBox::init() {
    if (!UIBase::init()) return false;
    if (fromData_) return initWith(getFormName(), getElementName(), data_, true);
    return true;
}

Vec2 UIAniBox::innerPosition(UIAnchorType type, const Size& s) {
    return Vec2(s.width, s.height) + UIBase::anchorOffset(type, s);
}

// A negative id means that the slot has no animation. A box that already has a player keeps it and
// only refreshes the stored records, so a second call adds no second child. checkLanguage_ is read
// only while the player is being made and must be set before.
void UIAniBox::buildAnimationPart() {
    const int z = layoutValue(this, kLayoutZOrder);
    aniId_ = layoutValue(this, 2);
    action_ = layoutValue(this, 3);
    sequence_ = layoutValue(this, 4);
    secondAniId_ = layoutValue(this, 19);
    secondAction_ = layoutValue(this, 20);
    secondSequence_ = layoutValue(this, 21);
    setUIZOrder(z);
    if (aniId_ >= 0 && !aniPlayer_) {
        aniPlayer_ = playerOf(aniId_, action_, sequence_, true);
        if (aniPlayer_) {
            aniPlayer_->setCascadeColorEnabled(true);
            aniPlayer_->setCascadeOpacityEnabled(true);
            if (checkLanguage_)
                aniPlayer_->setCheckI18nFunc(
                    [](const std::string& path) {
                        return MultiLanguageManager::getInstance().getCurrentLanguageFontPath(path);
                    },
                    "");
            addChild(aniPlayer_);
        }
        animations_[First] = animationOf(aniId_, action_);
    } else if (aniId_ >= 0) {
        animations_[First] = animationOf(aniId_, action_);
    }
    if (secondAniId_ >= 0) animations_[Second] = animationOf(secondAniId_, secondAction_);
    const int third = layoutValue(this, kLayoutAni3Id);
    if (third >= 0) animations_[Third] = animationOf(third, layoutValue(this, 23));
    setLocalZOrder(z);
    applyPlayerScale(layoutValue(this, kLayoutScaleX), layoutValue(this, kLayoutScaleY));
}

// A value of 100 leaves the current scale alone rather than setting it to 1; 150 gives 1.5. The
// factor is stored even when there is no player.
void UIAniBox::applyPlayerScale(int percentX, int percentY) {
    if (percentX != 100) {
        scaleX_ = percentX / 100.f;
        if (aniPlayer_) aniPlayer_->setScaleX(scaleX_);
    }
    if (percentY != 100) {
        scaleY_ = percentY / 100.f;
        if (aniPlayer_) aniPlayer_->setScaleY(scaleY_);
    }
}

// With full false, only fields 0 to 2 of the record are read (anchor type, enter action, out
// action). UIButton relies on that, because its records use the fields from 3 on for other things.
bool UIAniBox::initWith(const std::string& form, const std::string& element, const UISourceControlData& data,
                        bool full) {
    setUIElementName(form, element);
    if (full && data.fieldCount() > 8) checkLanguage_ = fieldInt(data, 8) == 1;
    buildAnimationPart();
    const float dh = GlobleConfig::getInstance().designSize.height;
    const float dw = GlobleConfig::getInstance().designSize.width;
    const int w = layoutValue(this, kLayoutWidth), h = layoutValue(this, kLayoutHeight);
    if (full) {
        playerStateMode_ = fieldInt(data, 6);
        setAniplayerPlayerState();
        const uint32_t colour = fieldUInt(data, 3);
        if (colour != 0) {
            backgroundSprite_ = engine::Sprite::createWithTexture(whiteTexture());
            if (backgroundSprite_) {
                backgroundSprite_->setColor(rgbOf(colour));
                backgroundSprite_->setOpacity(alphaOf(colour));
                // Records too short to hold field 7 cover the whole screen. Otherwise each axis is
                // judged alone: with a design width of 960, a box 400 wide is scaled by 100, while
                // one 960 wide gets 10000.
                const bool wholeScreen = data.fieldCount() < 8 || fieldInt(data, 7) == 1;
                if (wholeScreen) {
                    backgroundSprite_->setScale(10000.f);
                } else {
                    backgroundSprite_->setScaleX(w >= dw ? 10000.f : w * 0.25f);
                    backgroundSprite_->setScaleY(h >= dh ? 10000.f : h * 0.25f);
                    backgroundSprite_->setAnchorPoint(Vec2(0, 0));
                }
                addChild(backgroundSprite_, -1);
            }
        }
        boxTouchMode_ = fieldInt(data, 4);
        if (boxTouchMode_ == 1 || boxTouchMode_ == 2) {
            if (boxTouchMode_ == 2) outsideActionId_ = fieldInt(data, 5, -1);
            listenBoxTouches(
                this, boxTouchMode_, outsideActionId_, true, [this] { if (touchEnter_) touchEnter_(this); },
                [this] { if (touchEnd_) touchEnd_(this); });
        }
    }
    placeFromLayout();
    setAnchorType(static_cast<UIAnchorType>(fieldInt(data, 0)));
    setEnterActionId(fieldInt(data, 1, -1));
    setOutActionId(fieldInt(data, 2, -1));
    if (layoutValue(this, kLayoutHidden) == 1) setVisible(false);
    return true;
}

bool UIAniBox::initWith(int formIndex, int elementIndex) {
    formIndex_ = formIndex;
    elementIndex_ = elementIndex;
    buildAnimationPart();
    placeFromLayout();
    return true;
}

// A negative animation or action number is ignored and the current animation stays. A player made
// here is a new child, so the anchor is applied again to put it in place.
void UIAniBox::setAnimationID(const AnimationID& id) {
    if (id.aniID < 0 || id.actionID < 0) return;
    if (aniPlayer_) {
        aniPlayer_->resetAnimation(id);
        return;
    }
    aniPlayer_ = AniPlayer::create(id);
    if (!aniPlayer_) return;
    aniPlayer_->setCascadeColorEnabled(true);
    aniPlayer_->setCascadeOpacityEnabled(true);
    addChild(aniPlayer_);
    setAnchorType(anchorType_);
}

void UIAniBox::setAnimationID(const std::string& fileName, int action, int sequence, bool selfUpdate,
                              AniPlayState state) {
    const int id = SceneCommonDataManager::getInstance().getClassIDByAniFileName(fileName);
    setAnimationID(AnimationID(id, action, sequence, selfUpdate, state));
}

// The play state is changed on a copy, so the stored record keeps its own. onOver is used only
// with ANI_PLAY_ONCE, and the pushed function gives up if the box or its player has gone.
void UIAniBox::setAnimationIDByEditorAniID(EditorAniID which, AniPlayState state, std::function<void(void*)> onOver) {
    AnimationID id = getAnimationIdByEditorAniId(which);
    id.playState = state;
    setAnimationID(id);
    if (state != ANI_PLAY_ONCE) return;
    std::weak_ptr<NullClass> alive = lifeToken();
    Tools::pushFunctionToTavoThread([this, alive, onOver] {
        if (alive.expired() || !aniPlayer_) return;
        aniPlayer_->setPlayOverFunction(onOver);
    });
}

const AnimationID& UIAniBox::getAnimationIdByEditorAniId(int which) const {
    static const AnimationID kInvalid;
    if (which < 0 || which > 2) return kInvalid;
    return animations_[which];
}

// Mode 0 loops and mode 1 plays once. Modes 2 and 3 play the first animation once and then go over
// to the second, looped in mode 2 and played once in mode 3. Another value leaves the player as it
// is.
void UIAniBox::setAniplayerPlayerState() {
    if (!aniPlayer_) return;
    BaseAniPlayer* inner = aniPlayer_->getPlayer();
    switch (playerStateMode_) {
        case 0:
            if (inner) inner->setPlayState(ANI_PLAY_LOOP, true);
            break;
        case 1:
            if (inner) inner->setPlayState(ANI_PLAY_ONCE, true);
            break;
        case 2:
        case 3: {
            if (inner) inner->setPlayState(ANI_PLAY_ONCE, true);
            const AniPlayState next = playerStateMode_ == 2 ? ANI_PLAY_LOOP : ANI_PLAY_ONCE;
            std::weak_ptr<NullClass> alive = lifeToken();
            aniPlayer_->setPlayOverFunction([this, alive, next](void*) {
                // The switch is pushed so that the player is not reset from within its own
                // play-over callback.
                Tools::pushFunctionToTavoThread([this, alive, next] {
                    if (alive.expired() || !aniPlayer_) return;
                    // Cleared first, or the end of the second animation would start the switch
                    // again.
                    aniPlayer_->setPlayOverFunction(nullptr);
                    const int id = SceneCommonDataManager::getInstance().getClassIDByAniFileName(
                        ui().getAniFileNameByUIAniID(secondAniId_));
                    aniPlayer_->resetAnimation(
                        AnimationID(id, secondAction_, secondSequence_ < 0 ? 0 : secondSequence_, true, next));
                });
            });
            break;
        }
        default: break;
    }
}

// Each axis is stretched on its own: a box 200 wide around a collision box 50 wide gives 4. An
// axis whose collision size is 0 gets 1. Without a player the result is (0, 0) and nothing is
// scaled.
std::pair<float, float> UIAniBox::resizeAniplayerByCollisionBox(AniPlayer* player) {
    static const std::pair<float, float> kZero(0.f, 0.f);
    if (!player) player = aniPlayer_;
    if (!player || !player->getPlayer()) return kZero;
    const engine::Rect& box = player->getPlayer()->getCollisionBox();
    const Size& cs = getContentSize();
    const float sx = box.size.width != 0 ? cs.width / box.size.width : 1.f;
    const float sy = box.size.height != 0 ? cs.height / box.size.height : 1.f;
    player->setScaleX(sx);
    player->setScaleY(sy);
    return {sx, sy};
}

// Goes back to the first animation, looped from sequence 0 whatever the play mode says. The
// play-over hook is dropped so that the end of an animation no longer leads on to the second one.
void UIAniBox::reset() {
    if (!aniPlayer_) return;
    aniPlayer_->setPlayOverFunction(nullptr);
    aniPlayer_->resetAnimation(AnimationID(animations_[First].aniID, action_, 0, true, ANI_PLAY_LOOP));
}

void UIAniBox::setVisible(bool v) {
    if (aniPlayer_) {
        aniPlayer_->setVisible(v);
        // Showing a box restarts its animation, even if it was visible already, unless
        // resetOnShow_ is off.
        if (v && resetOnShow_ && aniPlayer_->getPlayer()) aniPlayer_->getPlayer()->reset();
    }
    UIBase::setVisible(v);
}

engine::GLProgramState* UIAniBox::getBaseGLProgramState() const {
    if (!aniPlayer_ || !aniPlayer_->getPlayer()) return nullptr;
    return aniPlayer_->getPlayer()->getBaseGLProgramState();
}

void UIAniBox::onFormReadyLogic() {
    Size scaled;
    if (relayoutFromLayout(this, scaled) < 2) return;
    setContentSize(scaled);
    const float sx = ui().getLayoutScaleX(), sy = ui().getLayoutScaleY();
    // The percentages are cut to whole numbers: a layout scale of 1.5 on 75 gives 112.5, passed on
    // as 112, and the player gets 1.12.
    applyPlayerScale(int(sx * layoutValue(this, kLayoutScaleX)), int(sy * layoutValue(this, kLayoutScaleY)));
    setAnchorType(anchorType_);
}

void UIAniBox::setAnchorType(UIAnchorType type) {
    UIBase::setAnchorType(type);
    UIBase::setContentSize(getContentSize());
    if (aniPlayer_) aniPlayer_->setPosition(innerPosition(type, getContentSize()));
}

}  // namespace fw
