/*
 * Shared helpers that the widgets use to read their form data, place themselves, create animations
 * and take touches. Layout and field reads go through the UI manager, keyed by a widget's form and
 * element index or by its control data. Placement turns a layout rectangle measured from the top
 * into a node position measured from the bottom. Touch set-up runs in a fixed order: create a
 * listener, fill in its callbacks, then attach it to the node.
 */
#include "qelCore/ui/widgets/WidgetSupport.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "engine/image/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"

namespace fw {
namespace widget {

UIManager& ui() { return UIManager::getInstance(); }

// Looks the value up on each call by the widget's two indices, so those must be set before any
// layout read.
int layoutValue(const UIBase* w, int k) {
    return ui().getBlockDataByType(w->getFormIndex(), w->getElementIndex(), k);
}
int relayoutFromLayout(UIBase* w, engine::Size& scaledSize) {
    const engine::Rect r(float(layoutValue(w, kLayoutX)), float(layoutValue(w, kLayoutY)),
                         float(layoutValue(w, kLayoutWidth)), float(layoutValue(w, kLayoutHeight)));
    return relayoutFromRect(w, layoutValue(w, kLayoutRelayout), r, scaledSize);
}
// Modes other than 1 to 3 return 0 and leave both the widget and scaledSize untouched, so test the
// result before using the size.
int relayoutFromRect(UIBase* w, int mode, const engine::Rect& rect, engine::Size& scaledSize) {
    if (mode < 1 || mode > 3) return 0;
    UIManager& m = ui();
    const float sx = m.getLayoutScaleX(), sy = m.getLayoutScaleY();
    const float x = rect.origin.x, y = rect.origin.y, width = rect.size.width, height = rect.size.height;
    w->setLayoutRect(engine::Rect(x * sx, y * sy, width * sx, height * sy));
    const float dh = GlobleConfig::getInstance().designSize.height;
    // Takes the centre and flips y. With scale 1 and a design height of 640, the rectangle (100,
    // 50, 200, 80) gives (200, 640 - 90) = (200, 550).
    engine::Vec2 c(x * sx + width * sx / 2, dh - (y * sy + height * sy / 2));
    // The centre is in world space up to here; a child needs it in its parent's space. Without a
    // parent it is used unchanged.
    if (w->getParent()) c = w->getParent()->convertToNodeSpace(c);
    w->setPosition(c);
    w->setHomePosition(c);
    scaledSize = engine::Size(width * sx, height * sy);
    return mode;
}
int fieldInt(const UISourceControlData& d, size_t k, int def) { return ui().getFieldInt(d, k, def); }
unsigned fieldUInt(const UISourceControlData& d, size_t k, unsigned def) { return ui().getFieldUInt(d, k, def); }
float fieldFloat(const UISourceControlData& d, size_t k, float def) { return ui().getFieldFloat(d, k, def); }
std::string fieldString(const UISourceControlData& d, size_t k, const std::string& def) {
    return ui().getFieldString(d, k, def);
}

// A negative uiAni skips the name lookup and yields an id with class -1.
AnimationID animationOf(int uiAni, int action, int sequence, AniPlayState state) {
    int id = -1;
    if (uiAni >= 0) id = SceneCommonDataManager::getInstance().getClassIDByAniFileName(ui().getAniFileNameByUIAniID(uiAni));
    return AnimationID(id, action, sequence, true, state, ANI_PLAY_FORWARD);
}

// Returns null for a negative id. A sequence of -1 means unset and plays sequence 0.
AniPlayer* playerOf(int uiAni, int action, int sequence, bool stoppedWhenSequenceSet) {
    if (uiAni < 0) return nullptr;
    const bool sequenceSet = sequence != -1;
    // With the flag true, a set sequence is finished and an unset one loops; with the flag false
    // it is the other way round.
    const AniPlayState state = (sequenceSet == stoppedWhenSequenceSet) ? ANI_PLAY_FINISHED : ANI_PLAY_LOOP;
    const std::string& name = ui().getAniFileNameByUIAniID(uiAni);
    AniPlayer* p = AniPlayer::create(name, action, sequenceSet ? sequence : 0, true, state, ANI_PLAY_FORWARD);
    // A missing file would leave the widget's picture out without a word (an empty or damaged one is
    // reported by its reader).
    if (!p && !name.empty() && BaseAniPlayer::getPlayerTypeByName(name) == BaseAniPlayer::kNoPlayer)
        engine::logError("LoadFile :%s Failed! (missing); UI animation %d \"%s\" is not shown",
                         GlobleConfig::getInstance().getAnimationDataPath(name).c_str(), uiAni, name.c_str());
    return p;
}

// Made on first use and then shared through the texture cache under a fixed key. The buffer holds
// 4 x 4 pixels of 4 bytes, 64 in all, each 0xFF for opaque white.
engine::Texture2D* whiteTexture() {
    static const char* const kKey = "/qel_4x4_white_image";
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    if (engine::Texture2D* t = cache.getTextureForKey(kKey)) return t;
    std::vector<uint8_t> px(64, 0xFF);
    engine::Image image;
    if (!image.initWithRawData(px.data(), 4, 4, true)) return nullptr;
    return cache.addImage(image, kKey);
}

// Only creates the listener and ignores the node; nothing is received until listen() attaches it.
engine::EventListenerTouchOneByOne* addOneByOne(engine::Node*, bool swallow) {
    auto* l = engine::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    return l;
}

engine::EventListenerTouchAllAtOnce* addAllAtOnce(engine::Node*) { return engine::EventListenerTouchAllAtOnce::create(); }

void listen(engine::Node* node, engine::EventListener* l) {
    if (engine::EventDispatcher* d = engine::Director::getInstance().getEventDispatcher())
        d->addEventListenerWithSceneGraphPriority(l, node);
}

// In mode 1 the box reacts only to touches on itself. In other modes it claims touches anywhere on
// the screen and swallows them, so nothing beneath it gets them. The callbacks hold box as a raw
// pointer, so it must live as long as the listener.
engine::EventListenerTouchOneByOne* listenBoxTouches(UIBase* box, int mode, int outsideAction, bool checkUserTouch,
                                                     std::function<void()> onEnter, std::function<void()> onEnd) {
    auto* l = addOneByOne(box, true);
    l->onTouchBegan = [=](engine::Touch* t, engine::Event*) {
        // Returning false gives the touch up, so other listeners can still take it and
        // onTouchEnded does not follow.
        if (!visibleInTree(box)) return false;
        if (checkUserTouch && (!touchMaskAllowed(box) || !box->getEnableUserTouch())) return false;
        if (mode == 1 &&
            (box->getDisplayedOpacity() == 0 || !box->getTouchRectInWorldTransform().containsPoint(t->getLocation())))
            return false;
        if (onEnter) onEnter();
        return true;
    };
    l->onTouchEnded = [=](engine::Touch* t, engine::Event*) {
        // Worked out before onEnd runs, so a box that onEnd moves or hides does not change the
        // answer.
        const bool inside = box->getTouchRectInWorldTransform().containsPoint(t->getLocation());
        if (mode == 1) {
            if (inside && onEnd) onEnd();
            return;
        }
        // The end callback runs wherever the finger lifts; the outside action follows only for a
        // release off the box and an action id of 0 or more.
        if (onEnd) onEnd();
        if (!inside && outsideAction >= 0)
            if (engine::FiniteTimeAction* a = TavoActionDataManager::getInstance().getGameActionBy(outsideAction))
                box->runAction(a);
    };
    listen(box, l);
    box->setTouchListener(l);
    return l;
}

// A widget whose mask has a bit that the manager's mask lacks takes no touch.
bool touchMaskAllowed(const UIBase* w) { return (w->getTouchGroupMask() & ~ui().getTouchGroupMask()) == 0; }

// One hidden ancestor is enough for false, since a node's own flag says nothing about its parents.
// A null node counts as visible.
bool visibleInTree(const engine::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

void moveElement(UIBase* element, engine::Node* newParent, int z) {
    if (element) element->moveToParent(newParent, z, false);
}

// Points are in the box's own space with y upwards. For a size of 100 x 40, type 3 gives (100, 40)
// and type 8 gives (100, 20); 0 and unknown types give the centre.
engine::Vec2 anchorPoint(int type, const engine::Size& s) {
    const float w = s.width, h = s.height;
    switch (type) {
        case 1: return {0, h};
        case 2: return {0, 0};
        case 3: return {w, h};
        case 4: return {w, 0};
        case 5: return {w / 2, h};
        case 6: return {w / 2, 0};
        case 7: return {0, h / 2};
        case 8: return {w, h / 2};
        default: return {w / 2, h / 2};
    }
}

}  // namespace widget
}  // namespace fw
