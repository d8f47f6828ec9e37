#pragma once
// qel::CommonTools: the game's box of shared form helpers, one object for the program
// (fw::SingletonT<qel::CommonTools>::getInstance()).
//
// - Reward flights: flyItem (three forms), getCoinEffect, getPosWithCount, showStarsSubgruop, playGetPar,
//   flyAni, playGetAction.
// - The back key: initPopFormName reads "popform.json" (which pop-ups take the key away, which it closes
//   in which order, which open on top of which); funcForBack decides on each press.
// - Animation switching on elements that hold one fw::AniPlayer, the rolling countdown digits, a
//   repeated check bound to a node, the button / loading-tip swap, the pop-up fade events and the
//   blurred background.
//
// Callbacks of a flight run even when no icon can fly (missing elements, a count of 0 or less, an icon
// that cannot be built): the grant, then the close, at once; so no reward is lost and the reward form
// still closes. The callbacks an icon carries are dropped when the form it flies in is gone.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/types/RewardTypes.h"
#include "engine/actions/ActionPath.h"
#include "engine/base/Geometry.h"
#include "qelCore/base/SingletonT.h"
#include "qelCore/component/editorData/AnimationID.h"
#include "ui/SharedUI.h"
#include "ui/UIHost.h"

namespace engine {
class Node;
}
namespace fw {
class AniPlayer;
class UIBase;
}  // namespace fw
class LevelController;

namespace qel {

class CommonTools {
public:
    using Callback = std::function<void()>;

    static CommonTools& get() { return fw::SingletonT<CommonTools>::getInstance(); }

    // ---- reward flights ----
    static constexpr int kMaxFlyIcons = 10;
    static constexpr float kFlyStep = 0.1f;
    static constexpr float kFlyTime = 0.85f;
    static constexpr float kCurveOffset = 100.f;
    static constexpr int kFlyZ = 1000;

    void flyItem(const RewardInfo& info, fw::UIBase* parent, fw::UIBase* from, fw::UIBase* to, Callback a,
                 Callback b, Callback c, const engine::Vec2& offset, bool single, Callback d);
    void flyItem(const RewardInfo& info, fw::UIBase* form, const std::string& fromName, const std::string& toName,
                 Callback a, Callback b, Callback c, const engine::Vec2& offset, bool single, Callback d);
    void flyItem(ItemType type, int count, fw::UIBase* form, const std::string& fromName,
                 const std::string& toName, Callback done, bool second, const engine::Vec2& offset);
    void getCoinEffect();
    static std::vector<engine::Vec2> getPosWithCount(int n);
    static std::vector<engine::Vec2> getPosWithCount(int top, int bottom);
    static void showStarsSubgruop(fw::UIBase* form, const std::string& elementName, const std::string& animationName,
                                  int type);
    void playGetPar(fw::UIBase* form, const std::string& elementName);
    void playGetPar(fw::UIBase* node);
    void flyAni(engine::Node* node, fw::UIBase* form, const std::string& fromName, const std::string& toName,
                const std::string& particleName, Callback done);
    void playGetAction(fw::UIBase* form, const std::string& elementName);
    // The control point of the reward curve from start to target.
    static engine::Vec2 curveControlPoint(const engine::Vec2& start, const engine::Vec2& target);

    // ---- back key ----
    void initPopFormName();
    // Reads the text of "popform.json" (appending to the lists); false when it was refused.
    bool loadPopFormText(const std::string& text);
    bool funcForBack();
    std::string isPopFormExist(const std::vector<std::string>& names) const;
    bool isToppestFormExist() const;
    std::string isFirstPopFormExist() const;
    std::string isSecondPopFormExist(const std::string& name) const;
    bool runBackFunction(const std::string& name);
    bool popOrClosePauseForm();
    // The outfit curtain "cldonghua" on parent at position (z order z), played once: the back key is
    // blocked while it plays; the curtain sound plays at 0.3 s and 1.6 s, middle runs at 1.0 s; when it
    // has played the key is free again, the curtain goes and last runs. False when the animation cannot
    // be made (nothing runs, the key is not blocked).
    bool runCurtain(engine::Node* parent, const engine::Vec2& position, int z, Callback middle, Callback last);
    static constexpr int kCurtainZ = 666786;
    // Closes "wardrobe" and "war_option" behind the curtain (at once without it).
    void closeWardrobe();
    // A scene starts: clears the back-key block (a flow cut short by the scene change cannot hold it).
    void onSceneInit() { backKeyBlocked = false; }

    std::string levelFormName = "battleui_b";
    // What the tools ask of the rest of the game: the tutorial, the running level, the clock, the icons,
    // the ad bridge, the scenes (not owned; null restores the defaults).
    void setHost(UIHost* h) { host_ = h; }
    UIHost& host() const { static UIHost none; return host_ ? *host_ : none; }
    // The reward pop-up and the animation switch the screens use (not owned; null: the real ones).
    void setSharedUI(SharedUI* s) { shared_ = s; }
    SharedUI& sharedUI() const { static SharedUI real; return shared_ ? *shared_ : real; }

    // ---- animation switching, digits and form tools ----
    static fw::AniPlayer* getAnimation(fw::UIBase* node);
    static fw::AniPlayer* changeAnimation(fw::UIBase* node, const fw::AnimationID& id);
    static fw::AniPlayer* changeAniAction(fw::UIBase* node, int action);
    static fw::AniPlayer* resetAniAction(fw::UIBase* node);
    static std::string clockTime(const std::vector<fw::UIBase*>& digits, const std::string& previous, int seconds,
                                 bool withHours);
    static void runCheckNetSchedule(engine::Node* node, std::function<bool()> check, float interval,
                                    unsigned char repeat);
    static void showLoadingTips(fw::UIBase* form, const std::string& buttonName, const std::string& tipsName,
                                bool show);
    void runUIFunction(bool fadeIn);
    void registerUIFadeFunc(fw::UIBase* form, const std::vector<std::string>& elementNames);
    void changeUIFadeState();
    static void blurBackground(fw::UIBase* form, int z);
    // A layout form built on the design screen (createFormByName) moved so that the middle of its
    // elements' union sits on its parent's origin; nothing for a form without sized elements.
    static void centreOnOrigin(fw::UIBase* form);
    // The curve of a gift box flying from start to end: the editor's reference curve from (337, 364) over
    // (28, 267) and (82, 114) to (195, 54), its arms scaled by the flight's length.
    static engine::BezierConfig giftBoxPath(const engine::Vec2& start, const engine::Vec2& end);
    // Builds the icon of a flight (null when it cannot be built): the coin animation or the item's icon.
    static engine::Node* defaultIcon(ItemType type, bool second);

    // Fields, in the game's declaration order.
    int32_t fadeState = 0;
    std::string fadeInEventName = "UIFadeInForPopForm";
    std::string fadeOutEventName = "UIFadeOutForPopForm";
    std::function<bool()> fadeGuard;
    bool backKeyBlocked = false;
    int32_t lastBackTime = 0;
    std::vector<std::string> topLevelForms;
    std::vector<std::string> firstLevelForms;
    std::map<std::string, std::vector<std::string>> secondLevelForms;

    // Back to the start state (tests).
    void resetForTests();

private:
    friend class fw::SingletonT<CommonTools>;
    CommonTools() = default;
    int64_t nowSeconds() const;
    // The newest pop-up container of that form name (null when none is open).
    static fw::UIBase* newestPopUp(const std::string& name);
    static constexpr const char* kBackRemovalKey = "backKeyRemoval";
    UIHost* host_ = nullptr;
    SharedUI* shared_ = nullptr;
};

}  // namespace qel
