// The framework's teach step types:
//   0 highlight a rectangle and wait for a tap in it;   1 drag from rectangle A to rectangle B;
//   2 an action on the mask at the start and at a given frame, then go on;
//   3 an action on the mask, then go on;                4 a black full-screen mask with an action, then go
//   on.
// Types 0 and 1 post the next step to the following tick; 2, 3 and 4 go on directly. A step whose ending
// action is unknown (or, for type 2, whose end frame is negative) goes on at once instead of holding the
// teach for ever.
#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionMove.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/events/Event.h"
#include "engine/events/Touch.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/window/InputEvent.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/teach/TeachStepHelpers.h"
#include "qelCore/teach/UITeachLayerBase.h"
#include "qelCore/tools/Tools.h"

namespace fw {

namespace teach {

engine::Vec2 toGL(const engine::Vec2& p) {
    return Tools::ConvertPointToGL(p);
}

engine::Vec2 rectCentre(const engine::Rect& r) {
    return engine::Vec2(r.getMidX(), r.getMidY());
}

// Edges count as inside, so a rectangle from x 100 to x 300 accepts a touch at exactly 300. A null
// touch is outside every rectangle.
bool touchInside(const engine::Touch* touch, const engine::Rect& r) {
    if (!touch) return false;
    const engine::Vec2 p = Tools::ConvertPointToGL(touch->getLocation());  // the flip is its own inverse
    return p.x >= r.getMinX() && p.x <= r.getMaxX() && p.y >= r.getMinY() && p.y <= r.getMaxY();
}

// Returns null when the layer, its clipping node or the mask itself is absent, so callers need to
// test only the result.
engine::Node* findMask(UITeachLayerBase* layer) {
    return layer && layer->getClippingNode() ? layer->getClippingNode()->getChildByTag(kMaskTag) : nullptr;
}

// Reuses a mask that is already under the clipping node and changes only its opacity, so
// consecutive steps share one mask instead of stacking several. The tag is what lets findMask meet
// it again.
engine::Node* makeMask(UITeachLayerBase* layer, int opacity) {
    engine::Node* mask = findMask(layer);
    if (!mask) {
        mask = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255));
        if (!mask) return nullptr;
        layer->getClippingNode()->addChild(mask);
        mask->setTag(kMaskTag);
    }
    // Clamped before the narrowing cast: 300 becomes 255, where the bare cast would wrap it to 44,
    // and -5 becomes 0.
    mask->setOpacity(static_cast<uint8_t>(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity));
    return mask;
}

// Builds the hole around a holder node placed at the rectangle's centre in the stencil. The enter
// action runs on the holder, so it does not overwrite the scale that fits the picture to the
// rectangle.
engine::Node* makeHole(UITeachLayerBase* layer, const std::string& picture, const engine::Rect& rect, int tag,
                       int enterAction) {
    engine::Node* holder = engine::Node::create();
    engine::Sprite* sprite = picture.empty() ? nullptr : engine::Sprite::create(picture);
    // The size test also guards the divisions below. A picture 50 wide for a rectangle 200 wide
    // gets a scale of 4; the two axes are scaled separately, so the picture may be stretched.
    if (sprite && sprite->getTextureRect().size.width > 0 && sprite->getTextureRect().size.height > 0) {
        sprite->setScaleX(rect.size.width / sprite->getTextureRect().size.width);
        sprite->setScaleY(rect.size.height / sprite->getTextureRect().size.height);
        holder->addChild(sprite);
    } else {
        // Without its picture the hole is the plain rectangle.
        engine::logWarning("teach: hole picture \"%s\" is missing; the hole is a plain rectangle",
                           picture.c_str());
        auto* plain = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), rect.size.width,
                                                 rect.size.height);
        // Shifted by half its size so that it is centred on the holder: a 200 by 100 rectangle
        // starts at (-100, -50).
        plain->setPosition(engine::Vec2(-rect.size.width / 2, -rect.size.height / 2));
        holder->addChild(plain);
    }
    holder->setPosition(toGL(rectCentre(rect)));
    holder->setTag(tag);
    layer->getStencil()->addChild(holder);
    if (enterAction >= 0) TavoActionDataManager::getInstance().runActionByNode(holder, enterAction, -1);
    return holder;
}

// Reads nine consecutive fields starting at first, where the value 1 switches the bubble on. Type
// 0 passes 13 and so uses fields 13 to 21; type 1 passes 21 and uses 21 to 29. Adding a field here
// would run into the exit action that follows, field 22 or 30. Returns null when the bubble is
// switched off or has no text.
engine::Node* makeBubble(UITeachLayerBase* layer, int t, int s, int first) {
    const TeachDataManager& d = TeachManager::data();
    if (d.getTeachListDataBy(t, s, first) != 1) return nullptr;
    const std::string& text = d.getTeachStringDataBy(t, s, first + 1);
    if (text.empty()) return nullptr;
    const engine::Rect rect = d.getTeachRectDataBy(t, s, first + 2);
    const std::string& frame = d.getTeachStringDataBy(t, s, first + 3);
    const engine::Vec2 capOrigin = d.getTeachVec2DataBy(t, s, first + 4);
    const engine::Vec2 capSize = d.getTeachVec2DataBy(t, s, first + 5);
    const engine::Vec2 margin = d.getTeachVec2DataBy(t, s, first + 6);
    const float size = d.getTeachFloatDataBy(t, s, first + 7);
    const int enter = d.getTeachActionDataBy(t, s, first + 8);

    engine::Node* bubble = engine::Node::create();
    bubble->setCascadeColorEnabled(true);
    bubble->setCascadeOpacityEnabled(true);
    engine::Size realSize;
    const auto& services = TeachManager::getInstance().uiServices();
    // This has to come before the frame is built, because the frame takes its size from realSize.
    engine::Node* rich = services.richText ? services.richText(text, rect, size, realSize) : nullptr;
    if (rich) {
        rich->setPosition(engine::Vec2());
        bubble->addChild(rich);
    }
    if (!frame.empty()) {
        engine::Rect insets;
        // The cap rectangle counts only when both origin coordinates are non-zero; an origin of
        // (0, 12) leaves the insets at their default.
        if (capOrigin.x != 0 && capOrigin.y != 0)
            insets = engine::Rect(capOrigin.x, capOrigin.y, capSize.x, capSize.y);
        if (engine::Scale9Sprite* nine = engine::Scale9Sprite::create(frame, insets)) {
            // The margin is added on both sides: a text of 200 by 60 with a margin of (10, 8) gets
            // a frame of 220 by 76.
            nine->setContentSize(engine::Size(realSize.width + 2 * margin.x, realSize.height + 2 * margin.y));
            nine->setPosition(engine::Vec2());
            nine->setCascadeColorEnabled(true);
            nine->setCascadeOpacityEnabled(true);
            // Order -1 draws the frame behind the text although it is added later.
            bubble->addChild(nine, -1);
        } else {
            engine::logWarning("teach: bubble frame \"%s\" is missing", frame.c_str());
        }
    }
    bubble->setTag(kBubbleTag);
    bubble->setPosition(toGL(rectCentre(rect)));
    layer->addChild(bubble);
    if (enter >= 0) TavoActionDataManager::getInstance().runActionByNode(bubble, enter, -1);
    return bubble;
}

// The animation must be exactly two non-negative numbers: the first is turned into a file name,
// the second goes to the player. The default pair {-1, -1} therefore means no finger. If the
// player cannot be made, an empty node is still returned, so the caller's movement and the later
// exit work as usual.
engine::Node* makeFinger(UITeachLayerBase* layer, const std::vector<int32_t>& animation,
                         const engine::Vec2& at, int enterAction) {
    if (animation.size() != 2 || animation[0] < 0 || animation[1] < 0) return nullptr;
    const auto& services = TeachManager::getInstance().uiServices();
    const std::string file = services.aniFileName ? services.aniFileName(animation[0]) : std::string();
    AniPlayer* player = file.empty()
                            ? nullptr
                            : AniPlayer::create(file, animation[1], 0, true, ANI_PLAY_LOOP, ANI_PLAY_FORWARD);
    engine::Node* finger = engine::Node::create();
    finger->setCascadeColorEnabled(true);
    finger->setCascadeOpacityEnabled(true);
    if (player) {
        player->setCascadeColorEnabled(true);
        player->setCascadeOpacityEnabled(true);
        finger->addChild(player);
    } else {
        engine::logWarning("teach: finger animation %d (\"%s\") cannot be played", animation[0],
                           file.c_str());
    }
    finger->setTag(kFingerTag);
    finger->setPosition(at);
    layer->addChild(finger);
    if (enterAction >= 0) TavoActionDataManager::getInstance().runActionByNode(finger, enterAction, -1);
    return finger;
}

void exitNode(engine::Node* parent, int tag, int exitAction) {
    engine::Node* node = parent ? parent->getChildByTag(tag) : nullptr;
    if (!node) return;
    // The tag is dropped before the node is gone, so a next step that uses the same tag cannot
    // pick up the leaving node, and a second exit for this tag finds nothing.
    node->setTag(-1);
    if (exitAction < 0) {
        // The removal waits in the main thread queue, and the captured reference keeps the node
        // alive until then. This way no child is taken out while the callback that ended the step
        // is still running.
        engine::RefPtr<engine::Node> keep(node);
        engine::runOnMainThread([keep] { keep->removeFromParent(); });
        return;
    }
    // The exit action is wrapped in a sequence that ends with RemoveSelf, so the node leaves its
    // parent only after the action has played.
    TavoActionDataManager::getInstance().runActionByNodeBy(
        node, exitAction,
        [](engine::FiniteTimeAction* a) -> engine::FiniteTimeAction* {
            return engine::Sequence::create({a, engine::RemoveSelf::create()});
        },
        -1);
}

// Returns true only if the action was really started with then attached to its end. On false, then
// will not be called, and the caller has to move the teach on itself.
bool runMaskAction(UITeachLayerBase* layer, int action, std::function<void()> then) {
    engine::Node* mask = findMask(layer);
    if (!mask || action < 0) return false;
    bool ran = false;
    TavoActionDataManager::getInstance().runActionByNodeBy(
        mask, action,
        [&ran, then](engine::FiniteTimeAction* a) -> engine::FiniteTimeAction* {
            ran = true;
            return engine::Sequence::create({a, engine::CallFunc::create(then)});
        },
        -1);
    return ran;
}

// Sends the press now and the release through the main thread queue, so that handlers see two
// separate events at the same point, as with a real tap.
void injectTap(const engine::Vec2& point) {
    engine::Director::getInstance().dispatchInput(
        engine::InputEvent::touch(engine::InputEvent::Kind::TouchBegan, 0, point));
    engine::runOnMainThread([point] {
        engine::Director::getInstance().dispatchInput(
            engine::InputEvent::touch(engine::InputEvent::Kind::TouchEnded, 0, point));
    });
}

}  // namespace teach

namespace {

using namespace teach;
using Layer = UITeachLayerBase;

const TeachDataManager& D() {
    return TeachManager::data();
}
TeachManager& runner() {
    return TeachManager::getInstance();
}

// The next step once the mask action ends, unless the step has changed by then.
std::function<void()> goOnAfterAction() {
    // Taken when the action starts. If the teach has moved on by other means before the action
    // ends, the numbers differ and the late callback does nothing; without the check it would skip
    // a step.
    const uint64_t serial = runner().getStepSerial();
    return [serial] {
        if (runner().getStepSerial() == serial) runner().runNextTeachData();
    };
}

// Runs the action on the mask and goes on when it ends; goes on at once (logged) when it cannot run.
void maskActionThenGoOn(Layer* layer, int t, int s, int action) {
    if (runMaskAction(layer, action, goOnAfterAction())) return;
    engine::logError("teach: teach %d step %d: mask action %d cannot run; the step ends at once", t, s,
                     action);
    // Reached only when runMaskAction returned false, so no callback is waiting that could advance
    // the teach a second time.
    runner().runNextTeachData();
}

// ---- type 0: highlight and tap ----

void completeType0(Layer* layer, int t, int s) {
    // Hole, bubble and finger leave with their own exit actions, a negative one meaning plain
    // removal. The mask is left in place, where a following step can reuse or animate it.
    exitNode(layer->getStencil(), kHoleATag, D().getTeachActionDataBy(t, s, 6));
    exitNode(layer, kBubbleTag, D().getTeachActionDataBy(t, s, 22));
    exitNode(layer, kFingerTag, D().getTeachActionDataBy(t, s, 10));
    runner().postNextTeachData();
}

// Fields: 0 target rectangle, 1 mask switch, 2 opacity, 3 hole picture, 4 alpha threshold, 5 and 6
// hole enter and exit, 7 finger animation, 8 finger offset, 9 and 10 finger enter and exit, 11
// earliest frame for a tap, 12 frame of the automatic end, 13 to 22 bubble, 23 whether the tap is
// passed on below the layer.
TeachSourceTypeCallBackData type0() {
    TeachSourceTypeCallBackData c;
    c.id = 0;
    c.onEnter_ = [](Layer* layer, int t, int s) {
        // The lock starts closed and is opened by a press inside the target, so a release without
        // such a press cannot finish the step.
        layer->setTouchCallBackLocked(true);
        layer->getClippingNode()->setAlphaThreshold(D().getTeachFloatDataBy(t, s, 4));
        const engine::Rect rect = D().getTeachRectDataBy(t, s, 0);
        if (D().getTeachListDataBy(t, s, 1) == 1) {
            makeMask(layer, D().getTeachIntDataBy(t, s, 2));
            makeHole(layer, D().getTeachStringDataBy(t, s, 3), rect, kHoleATag,
                     D().getTeachActionDataBy(t, s, 5));
        }
        makeBubble(layer, t, s, 13);
        // The offset is added before the conversion, so it is given in the same coordinates as the
        // rectangle.
        makeFinger(layer, D().getTeachAniDataBy(t, s, 7),
                   toGL(rectCentre(rect) + D().getTeachVec2DataBy(t, s, 8)),
                   D().getTeachActionDataBy(t, s, 9));
    };
    c.onUpdateCallBack_ = [](Layer* layer, int t, int s, float) {
        // Comparing for equality makes this act at one frame count instead of at each later one; 0
        // or less turns it off. With field 23 at 1 the step is not completed here: a tap is
        // injected, which has to pass the touch conditions below like a real one.
        const int n = D().getTeachIntDataBy(t, s, 12);
        if (n <= 0 || layer->getStepFrames() != n) return;
        if (D().getTeachListDataBy(t, s, 23) == 1)
            injectTap(toGL(rectCentre(D().getTeachRectDataBy(t, s, 0))));
        else
            completeType0(layer, t, s);
    };
    c.onTouchBeganCallBack_ = [](Layer* layer, engine::Touch* touch, engine::Event* event, int t, int s) {
        // Touches that begin in the first 60 frames are refused and their event is stopped, so
        // they do not reach other listeners either. Frame 60 is still refused, 61 is the first
        // accepted.
        if (layer->getStepFrames() <= 60) {
            if (event) event->stopPropagation();
            return false;
        }
        if (touchInside(touch, D().getTeachRectDataBy(t, s, 0))) {
            layer->setTouchCallBackLocked(false);
            // With field 23 at 1, a press inside the target is let through to what lies below; a
            // press outside is swallowed in either case.
            layer->setSwallowTouches(D().getTeachListDataBy(t, s, 23) != 1);
        } else {
            layer->setTouchCallBackLocked(true);
            layer->setSwallowTouches(true);
        }
        return true;
    };
    c.onTouchEndedCallBack_ = [](Layer* layer, engine::Touch* touch, engine::Event*, int t, int s) {
        // Press and release must both be inside the target: a press outside closes the lock, so
        // sliding in afterwards does not count.
        if (!touchInside(touch, D().getTeachRectDataBy(t, s, 0)) || layer->isTouchCallBackLocked()) {
            layer->setTouchCallBackLocked(true);
            layer->setSwallowTouches(true);
            return;
        }
        layer->setTouchCallBackLocked(false);
        layer->setSwallowTouches(D().getTeachListDataBy(t, s, 23) != 1);
        // A release before frame field 11 leaves the step open for another tap. With 120, a tap
        // released at frame 119 is ignored and one at 120 completes the step.
        if (layer->getStepFrames() < D().getTeachIntDataBy(t, s, 11)) return;
        completeType0(layer, t, s);
    };
    return c;
}

// ---- type 1: drag from A to B ----

void completeType1(Layer* layer, int t, int s) {
    // As for type 0, the mask stays, while both holes, the bubble and the finger leave.
    exitNode(layer->getStencil(), kHoleATag, D().getTeachActionDataBy(t, s, 9));
    exitNode(layer->getStencil(), kHoleBTag, D().getTeachActionDataBy(t, s, 12));
    exitNode(layer, kBubbleTag, D().getTeachActionDataBy(t, s, 30));
    exitNode(layer, kFingerTag, D().getTeachActionDataBy(t, s, 18));
    runner().postNextTeachData();
}

// Fields: 0 at 1 asks for a release in B, 1 at 1 confines the drag to A and B, 2 and 3 the
// rectangles, 4 to 6 mask switch, opacity and alpha threshold, 7 to 9 and 10 to 12 picture, enter
// and exit of the two holes, 13 finger animation, 14 finger movement switch, 15 its seconds, 16
// offset, 17 and 18 finger enter and exit, 19 earliest frame, 21 to 30 bubble.
TeachSourceTypeCallBackData type1() {
    TeachSourceTypeCallBackData c;
    c.id = 1;
    c.onEnter_ = [](Layer* layer, int t, int s) {
        layer->setTouchCallBackLocked(true);
        layer->getClippingNode()->setAlphaThreshold(D().getTeachFloatDataBy(t, s, 6));
        const engine::Rect a = D().getTeachRectDataBy(t, s, 2);
        const engine::Rect b = D().getTeachRectDataBy(t, s, 3);
        if (D().getTeachListDataBy(t, s, 4) == 1) {
            makeMask(layer, D().getTeachIntDataBy(t, s, 5));
            makeHole(layer, D().getTeachStringDataBy(t, s, 7), a, kHoleATag,
                     D().getTeachActionDataBy(t, s, 8));
            makeHole(layer, D().getTeachStringDataBy(t, s, 10), b, kHoleBTag,
                     D().getTeachActionDataBy(t, s, 11));
        }
        makeBubble(layer, t, s, 21);
        const engine::Vec2 offset = D().getTeachVec2DataBy(t, s, 16);
        const engine::Vec2 from = toGL(rectCentre(a) + offset);
        const engine::Vec2 to = toGL(rectCentre(b) + offset);
        engine::Node* finger =
            makeFinger(layer, D().getTeachAniDataBy(t, s, 13), from, D().getTeachActionDataBy(t, s, 17));
        if (finger && D().getTeachListDataBy(t, s, 14) == 1) {
            // The finger glides from A to B in field 15 seconds and is back at A within 0.01
            // seconds, so the loop looks like a repeated one-way drag.
            finger->runAction(engine::RepeatForever::create(
                engine::Sequence::create({engine::MoveTo::create(D().getTeachFloatDataBy(t, s, 15), to),
                                          engine::MoveTo::create(0.01f, from)})));
        }
    };
    // Field 20 names a frame without any behaviour of its own.
    c.onUpdateCallBack_ = [](Layer*, int, int, float) {};
    c.onTouchBeganCallBack_ = [](Layer* layer, engine::Touch* touch, engine::Event*, int t, int s) {
        // A drag counts only if it starts in A, at frame field 19 or later. The touch is claimed
        // in either case, so the move and end callbacks still follow, and the lock tells them
        // whether the start was good.
        const bool open = layer->getStepFrames() >= D().getTeachIntDataBy(t, s, 19) &&
                          touchInside(touch, D().getTeachRectDataBy(t, s, 2));
        layer->setTouchCallBackLocked(!open);
        layer->setSwallowTouches(!open);
        return true;
    };
    c.onTouchMovedCallBack_ = [](Layer* layer, engine::Touch* touch, engine::Event*, int t, int s) {
        if (layer->getStepFrames() < D().getTeachIntDataBy(t, s, 19)) {
            layer->setSwallowTouches(true);
            return;
        }
        const engine::Rect a = D().getTeachRectDataBy(t, s, 2);
        const engine::Rect b = D().getTeachRectDataBy(t, s, 3);
        // Once locked, the drag stays dead until a new press in A. The test is made at each move
        // event, so if there is a gap between A and B, an event that falls into it ends the
        // attempt.
        if (D().getTeachListDataBy(t, s, 1) == 1 && !touchInside(touch, a) && !touchInside(touch, b))
            layer->setTouchCallBackLocked(true);
        if (D().getTeachListDataBy(t, s, 0) != 1 && touchInside(touch, b) &&
            !layer->isTouchCallBackLocked()) {
            // Locked before completing, so that further moves or the release of this same touch,
            // which is still in B, cannot complete the step twice.
            layer->setTouchCallBackLocked(true);
            completeType1(layer, t, s);
        }
        layer->setSwallowTouches(false);
    };
    c.onTouchEndedCallBack_ = [](Layer* layer, engine::Touch* touch, engine::Event*, int t, int s) {
        if (layer->getStepFrames() < D().getTeachIntDataBy(t, s, 19)) {
            layer->setSwallowTouches(true);
            return;
        }
        layer->setSwallowTouches(false);
        // Ends the drags that must be released in B, and also those for which no move event was
        // seen inside B. A drag completed while moving is already locked and does nothing here.
        if (touchInside(touch, D().getTeachRectDataBy(t, s, 3)) && !layer->isTouchCallBackLocked())
            completeType1(layer, t, s);
    };
    return c;
}

// ---- types 2, 3, 4: actions on the mask ----

bool claimAll(Layer*, engine::Touch*, engine::Event*, int, int) {
    // The types below turn swallowing on when they enter, so claiming each touch keeps it from the
    // nodes underneath while the mask action plays.
    return true;
}

// Fields: 0 end frame, 1 start action, 2 end action. Touches have no part in ending this step.
TeachSourceTypeCallBackData type2() {
    TeachSourceTypeCallBackData c;
    c.id = 2;
    c.onEnter_ = [](Layer* layer, int t, int s) {
        layer->setTouchCallBackLocked(true);
        layer->setSwallowTouches(true);
        if (D().getTeachIntDataBy(t, s, 0) < 0) {
            engine::logError("teach: teach %d step %d (timed mask) has a negative end frame; it ends at once",
                             t, s);
            runner().runNextTeachData();
            // The next step is started directly inside the call above, so nothing more may be done
            // for this one.
            return;
        }
        const int start = D().getTeachActionDataBy(t, s, 1);
        if (engine::Node* mask = findMask(layer))
            if (start >= 0) TavoActionDataManager::getInstance().runActionByNode(mask, start, -1);
    };
    c.onTouchBeganCallBack_ = claimAll;
    c.onUpdateCallBack_ = [](Layer* layer, int t, int s, float) {
        // Equality matters: frames go on counting while the end action plays, and a test for "at
        // least" would start the action again on each of them.
        if (layer->getStepFrames() != D().getTeachIntDataBy(t, s, 0)) return;
        const int end = D().getTeachActionDataBy(t, s, 2);
        // No end action or no mask is a normal case and goes on without the error that
        // maskActionThenGoOn would log.
        if (end < 0 || !findMask(layer)) {
            runner().runNextTeachData();
            return;
        }
        maskActionThenGoOn(layer, t, s, end);
    };
    return c;
}

TeachSourceTypeCallBackData type3() {
    TeachSourceTypeCallBackData c;
    c.id = 3;
    c.onEnter_ = [](Layer* layer, int t, int s) {
        layer->setTouchCallBackLocked(true);
        layer->setSwallowTouches(true);
        const int action = D().getTeachActionDataBy(t, s, 0);
        // As in type 2, an absent mask or a negative action is passed over quietly; only an action
        // that is given but cannot run is logged.
        if (!findMask(layer) || action < 0) {
            runner().runNextTeachData();
            return;
        }
        maskActionThenGoOn(layer, t, s, action);
    };
    c.onTouchBeganCallBack_ = claimAll;
    return c;
}

TeachSourceTypeCallBackData type4() {
    TeachSourceTypeCallBackData c;
    c.id = 4;
    c.onEnter_ = [](Layer* layer, int t, int s) {
        layer->setTouchCallBackLocked(true);
        layer->setSwallowTouches(true);
        // Only a newly made mask is opaque black. One left by an earlier step keeps its opacity,
        // so the action starts from whatever that step set.
        if (!findMask(layer)) {
            auto* mask = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255));
            layer->getClippingNode()->addChild(mask);
            mask->setTag(kMaskTag);
        }
        maskActionThenGoOn(layer, t, s, D().getTeachActionDataBy(t, s, 0));
    };
    c.onTouchBeganCallBack_ = claimAll;
    return c;
}

}  // namespace

// Each number repeats the id set inside the struct it is paired with, so the two have to be
// changed together.
void registerUIDefaultTeachType() {
    TeachManager& m = TeachManager::getInstance();
    m.registerTeachSourceTypeCallBack(0, type0());
    m.registerTeachSourceTypeCallBack(1, type1());
    m.registerTeachSourceTypeCallBack(2, type2());
    m.registerTeachSourceTypeCallBack(4, type4());
    m.registerTeachSourceTypeCallBack(3, type3());
}

}  // namespace fw
