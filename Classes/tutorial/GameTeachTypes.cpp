/*
 * Supplies the callbacks that drive three kinds of tutorial step: pointing at an element of a form
 * (6), pointing at board cells (7) and having the player drag one cell onto another (8). On entry
 * a step resolves its targets from numbered data fields and puts up mask, holes, bubble and
 * finger. Later touches are tested against targets resolved afresh, and the step then leaves
 * through completeStep, or the whole teach ends. What must survive between callbacks lives on the
 * layer: its touch lock, swallow flag, step frame count and named values. Questions about the
 * board go to the installed TeachLevelHost.
 */
#include "tutorial/GameTeachTypes.h"

#include <climits>
#include <cstdio>

#include "common/StartupConfig.h"
#include "common/Tools.h"
#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionMove.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/events/Event.h"
#include "engine/events/Touch.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "platform/QelSDK.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/teach/TeachStepHelpers.h"
#include "qelCore/teach/UITeachLayerBase.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

namespace {
// Not owned: an installed host has to outlive its use here or be replaced through install first.
TeachLevelHost* g_host = nullptr;
}

// Falls back to a plain TeachLevelHost while none is installed, so callers use the reference
// without a null test.
TeachLevelHost& TeachLevelHost::get() {
    static TeachLevelHost none;
    return g_host ? *g_host : none;
}

// Replaces the earlier host without deleting it; null brings the fallback of get back.
void TeachLevelHost::install(TeachLevelHost* host) { g_host = host; }

// Reads an optional sign and the digits after it, and stops at the first other character: "12x"
// gives 12, "-3" gives -3, and "" or "x" gives 0. It never reports an error, so a malformed number
// can't be told from a zero.
int parseTeachNumber(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Clamping at each digit keeps v * 10 within long long however long the text is; the
        // result then lies between -INT_MAX and INT_MAX.
        if (v > INT_MAX) v = INT_MAX;
    }
    return static_cast<int>(negative ? -v : v);
}

// Turns "3_4,5_6" into the cells (column 3, row 4) and (column 5, row 6), in list order, each
// carrying the given slot. Pieces after the second are ignored, so "3_4_9" is also (3, 4). On
// failure cells is left empty and reason, which may be null, says why.
bool parseTeachCells(const std::string& text, int slot, std::vector<IntPos>& cells, std::string* reason) {
    cells.clear();
    const std::vector<std::string> items = Tools::split(text, ",");
    if (items.size() > kMaxTeachCells) {
        if (reason) *reason = "the list names " + std::to_string(items.size()) + " cells, more than a board holds";
        return false;
    }
    for (const std::string& item : items) {
        const std::vector<std::string> pieces = Tools::split(item, "_");
        if (pieces.size() < 2) {
            if (reason) *reason = "the cell item \"" + item + "\" is not column_row";
            cells.clear();
            return false;
        }
        IntPos p;
        p.col = parseTeachNumber(pieces[0]);
        p.row = parseTeachNumber(pieces[1]);
        p.slot = slot;
        cells.push_back(p);
    }
    return true;
}

// The data writes "battleui" for the level form, whose real name comes from the startup
// configuration; other names pass through unchanged.
std::string teachFormName(const std::string& field) {
    return field == "battleui" ? StartupConfig::getInstance().levelFormName : field;
}

namespace {

using Layer = fw::UITeachLayerBase;
using engine::Rect;
using engine::Vec2;

constexpr int kHoleTag = fw::teach::kHoleATag;  // 11
constexpr int kFingerTag = fw::teach::kFingerTag;
constexpr int kBubbleTag = fw::teach::kBubbleTag;
constexpr int kQuietFrames = 20;

const fw::TeachDataManager& D() { return fw::TeachManager::data(); }
fw::TeachManager& runner() { return fw::TeachManager::getInstance(); }

// Where the bubble's fields sit in a step of each type.
struct BubbleFields {
    // Each member holds a field number, not a value; makeBubble passes it to the data getter of
    // the matching kind.
    int mode, text, rect, textPos, frame, ani, capOrigin, capSize, margin, size, enter, aniEnter;
};
// In type 8 each of these fields sits two places later than in types 6 and 7, for example the text
// in 15 instead of 13. The last number, aniEnter, is also the field of the finger's enter action,
// so both start with the same action.
constexpr BubbleFields kBubble67{12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 8};
constexpr BubbleFields kBubble8{14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 10};

// The exit actions of a step's holes, bubble and finger.
struct Exits {
    int hole, bubble, finger;
};
constexpr Exits kExits67{5, 23, 9};
constexpr Exits kExits8{5, 25, 11};

// Used when a step can't find what it needs: ending the whole teach keeps the player from being
// held behind a locked layer with nothing to tap.
void endTeach(int t, int s, const std::string& why) {
    engine::logError("teach %d step %d: %s; the teach ends", t, s, why.c_str());
    runner().setTeachEnd();
}

Vec2 centre(const Rect& r) { return Vec2(r.getMidX(), r.getMidY()); }
// The edges count as inside, so a touch on the border shared by two neighbouring cell squares
// matches both.
bool inside(const Rect& r, const Vec2& p) {
    return p.x >= r.getMinX() && p.x <= r.getMaxX() && p.y >= r.getMinY() && p.y <= r.getMaxY();
}
// A missing touch becomes a point far off the screen, which fails the inside tests without a
// separate null check.
Vec2 location(const engine::Touch* touch) { return touch ? touch->getLocation() : Vec2(-1e9f, -1e9f); }

// The form of field 28: the main form layer, else (type 6) the newest pop-up of that name.
fw::UIBase* findForm(const std::string& name, bool popUps) {
    fw::UIManager& ui = fw::UIManager::getInstance();
    if (auto* f = ui.getFormByName<fw::UIBase>(name, 0)) return f;
    if (!popUps) return nullptr;
    for (auto it = ui.popUpFormStack.rbegin(); it != ui.popUpFormStack.rend(); ++it)
        if ((*it)->getFormName() == name) return it->get();
    return nullptr;
}

// The world rectangle of the element of field 29 in the form of field 28 (type 6): centred on the
// element's origin, with the size of its layout rectangle.
bool elementRect(int t, int s, Rect& out, std::string* why) {
    const std::string form = teachFormName(D().getTeachStringDataBy(t, s, 28));
    const std::string& name = D().getTeachStringDataBy(t, s, 29);
    fw::UIBase* f = findForm(form, true);
    if (!f) {
        if (why) *why = "the form \"" + form + "\" is not open";
        return false;
    }
    fw::UIBase* e = f->findChildByName(form, name);
    if (!e) {
        if (why) *why = "the form \"" + form + "\" has no element \"" + name + "\"";
        return false;
    }
    // The position is relative to the parent, so the parent does the conversion; an element
    // without one is taken to be in world space already. With a centre at (300, 200) and a size of
    // 80 x 40 the result starts at (260, 180).
    const Vec2 c = e->getParent() ? e->getParent()->convertToWorldSpace(e->getPosition()) : e->getPosition();
    const engine::Size sz = e->getLayoutRect().size;
    out = Rect(c.x - sz.width / 2, c.y - sz.height / 2, sz.width, sz.height);
    return true;
}

// The squares of the cells of a list field, on the current board as drawn (side 76 x the board scale).
bool cellSquares(int t, int s, int field, std::vector<IntPos>& cells, std::vector<Rect>& out, std::string* why) {
    // On success out[i] is the square of cells[i]. It is cleared first, so a failed lookup leaves
    // no squares from an earlier call.
    out.clear();
    TeachLevelHost& host = TeachLevelHost::get();
    if (!host.levelRunning()) {
        if (why) *why = "no level is running";
        return false;
    }
    std::string reason;
    if (!parseTeachCells(D().getTeachStringDataBy(t, s, field), host.currentSlot(), cells, &reason)) {
        if (why) *why = "field " + std::to_string(field) + ": " + reason;
        return false;
    }
    // At board scale 0.5 the side is 38, so a cell centred at (100, 100) gets the square from (81,
    // 81) to (119, 119).
    const float side = 76.f * host.boardScale();
    for (const IntPos& c : cells) {
        const Vec2 m = host.cellCentre(c);
        out.push_back(Rect(m.x - side / 2, m.y - side / 2, side, side));
    }
    return true;
}

// The step's targets: type 6 the element, type 7 the cells of field 29.
bool targets(int type, int t, int s, std::vector<Rect>& out, std::string* why) {
    out.clear();
    if (type == 6) {
        Rect r;
        if (!elementRect(t, s, r, why)) return false;
        out.push_back(r);
        return true;
    }
    std::vector<IntPos> cells;
    return cellSquares(t, s, 29, cells, out, why);
}

void makeHole(Layer* layer, const std::string& picture, const Rect& world, int enterAction) {
    engine::Node* stencil = layer->getStencil();
    // The holder sits at the centre of the hole and carries the tag and the enter action. The
    // picture's fitting scale stays on the child, so an action that scales the holder doesn't
    // overwrite it and grows the hole around its centre.
    engine::Node* holder = engine::Node::create();
    engine::Sprite* sprite = picture.empty() ? nullptr : engine::Sprite::create(picture);
    if (sprite && sprite->getTextureRect().size.width > 0 && sprite->getTextureRect().size.height > 0) {
        // Stretches the picture to the target on each axis separately: a picture 76 wide over a
        // target 152 wide gets a scale of 2. The size test above rules out a division by zero.
        sprite->setScaleX(world.size.width / sprite->getTextureRect().size.width);
        sprite->setScaleY(world.size.height / sprite->getTextureRect().size.height);
        holder->addChild(sprite);
    } else {
        engine::logWarning("teach: hole picture \"%s\" is missing; the hole is a plain rectangle", picture.c_str());
        auto* plain = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), world.size.width, world.size.height);
        // A LayerColor is drawn from its lower left corner, so it moves back by half its size to
        // be centred on the holder as the sprite is.
        plain->setPosition(Vec2(-world.size.width / 2, -world.size.height / 2));
        holder->addChild(plain);
    }
    holder->setPosition(stencil->convertToNodeSpace(centre(world)));
    holder->setTag(kHoleTag);
    stencil->addChild(holder);
    if (enterAction >= 0) fw::TavoActionDataManager::getInstance().runActionByNode(holder, enterAction, -1);
}

void maskAndHoles(Layer* layer, int t, int s, const std::vector<Rect>& holes) {
    // The threshold is set even for a step without a mask; mask and holes follow only when field 0
    // is 1.
    layer->getClippingNode()->setAlphaThreshold(D().getTeachFloatDataBy(t, s, 3));
    if (D().getTeachListDataBy(t, s, 0) != 1) return;
    fw::teach::makeMask(layer, D().getTeachIntDataBy(t, s, 1));
    for (const Rect& r : holes) makeHole(layer, D().getTeachStringDataBy(t, s, 2), r, D().getTeachActionDataBy(t, s, 4));
}

// Returns null when the mode isn't 1 or the text is empty; the step then has no skip button
// either, because that is a child of the bubble. A missing picture or animation merely leaves its
// part out.
engine::Node* makeBubble(Layer* layer, int t, int s, const BubbleFields& f) {
    if (D().getTeachListDataBy(t, s, f.mode) != 1) return nullptr;
    const std::string& text = D().getTeachStringDataBy(t, s, f.text);
    if (text.empty()) return nullptr;
    const Rect rect = D().getTeachRectDataBy(t, s, f.rect);
    const auto& services = runner().uiServices();
    engine::Node* bubble = engine::Node::create();
    // Colour and opacity must cascade here and on the children, or a fade run on the bubble would
    // leave its parts fully visible.
    bubble->setCascadeColorEnabled(true);
    bubble->setCascadeOpacityEnabled(true);
    // Filled in by the rich text service and used below to size the frame; without that service it
    // stays zero and the frame is only as large as its margins.
    engine::Size real;
    if (engine::Node* rich = services.richText ? services.richText(text, rect, D().getTeachFloatDataBy(t, s, f.size), real)
                                               : nullptr) {
        rich->setPosition(D().getTeachVec2DataBy(t, s, f.textPos));
        bubble->addChild(rich);
    }
    const std::vector<int32_t>& ani = D().getTeachAniDataBy(t, s, f.ani);
    // Needs exactly two numbers, neither negative: the first is looked up as an animation file
    // name, the second is passed to the player. Anything else means no animation.
    if (ani.size() == 2 && ani[0] >= 0 && ani[1] >= 0) {
        const std::string file = services.aniFileName ? services.aniFileName(ani[0]) : std::string();
        if (fw::AniPlayer* p = file.empty() ? nullptr
                                            : fw::AniPlayer::create(file, ani[1], 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD)) {
            p->setCascadeColorEnabled(true);
            p->setCascadeOpacityEnabled(true);
            engine::Node* holder = engine::Node::create();
            holder->addChild(p);
            // The negative order puts the animation behind the text, as it does the frame below.
            bubble->addChild(holder, -1);
            const int enter = D().getTeachActionDataBy(t, s, f.aniEnter);
            if (enter >= 0) fw::TavoActionDataManager::getInstance().runActionByNode(holder, enter, -1);
        }
    }
    const std::string& frame = D().getTeachStringDataBy(t, s, f.frame);
    if (!frame.empty()) {
        const Vec2 capOrigin = D().getTeachVec2DataBy(t, s, f.capOrigin);
        const Vec2 capSize = D().getTeachVec2DataBy(t, s, f.capSize);
        const Vec2 margin = D().getTeachVec2DataBy(t, s, f.margin);
        Rect insets;
        // The cap rectangle counts only when both origin coordinates are non-zero; otherwise the
        // sprite is created with an empty one.
        if (capOrigin.x != 0 && capOrigin.y != 0) insets = Rect(capOrigin.x, capOrigin.y, capSize.x, capSize.y);
        if (engine::Scale9Sprite* nine = engine::Scale9Sprite::create(frame, insets)) {
            // The margin is added on both sides: text of 200 x 60 with a margin of (10, 5) gives a
            // frame of 220 x 70.
            nine->setContentSize(engine::Size(real.width + 2 * margin.x, real.height + 2 * margin.y));
            nine->setCascadeColorEnabled(true);
            nine->setCascadeOpacityEnabled(true);
            bubble->addChild(nine, -1);
        } else {
            engine::logWarning("teach: bubble frame \"%s\" is missing", frame.c_str());
        }
    }
    const std::string& skip = D().getTeachStringDataBy(t, s, 26);
    if (!skip.empty()) {
        if (engine::Sprite* b = engine::Sprite::create(skip)) {
            b->setPosition(D().getTeachVec2DataBy(t, s, 27));
            b->setCascadeColorEnabled(true);
            b->setCascadeOpacityEnabled(true);
            // skipTapped finds the button by this name, so the two must change together.
            b->setName("skip");
            bubble->addChild(b);
        } else {
            engine::logWarning("teach: skip picture \"%s\" is missing", skip.c_str());
        }
    }
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    bubble->setTag(kBubbleTag);
    // The rectangle's origin is an offset from the middle of the screen: on a visible size of 640
    // x 960, (-100, 200) lands at (220, 680) before the conversion to layer space.
    bubble->setPosition(layer->convertToNodeSpace(Vec2(visible.width / 2 + rect.origin.x, visible.height / 2 + rect.origin.y)));
    layer->addChild(bubble);
    const int enter = D().getTeachActionDataBy(t, s, f.enter);
    if (enter >= 0) fw::TavoActionDataManager::getInstance().runActionByNode(bubble, enter, -1);
    return bubble;
}

engine::Node* makeFinger(Layer* layer, int t, int s, const Vec2& worldAt, int aniField, int enterField) {
    return fw::teach::makeFinger(layer, D().getTeachAniDataBy(t, s, aniField), layer->convertToNodeSpace(worldAt),
                                 D().getTeachActionDataBy(t, s, enterField));
}

// Takes the step's holes, bubble and finger away and starts the next step on the next tick.
void completeStep(Layer* layer, int t, int s, const Exits& e) {
    engine::Node* stencil = layer->getStencil();
    // One step can have several holes under the same tag, hence the loop. It relies on exitNode
    // removing the node or its tag at once, even when an exit action is still to play; otherwise
    // it wouldn't end.
    while (stencil && stencil->getChildByTag(kHoleTag))
        fw::teach::exitNode(stencil, kHoleTag, D().getTeachActionDataBy(t, s, e.hole));
    fw::teach::exitNode(layer, kBubbleTag, D().getTeachActionDataBy(t, s, e.bubble));
    fw::teach::exitNode(layer, kFingerTag, D().getTeachActionDataBy(t, s, e.finger));
    runner().postNextTeachData();
}

// The skip button of the bubble: ends the teach (reporting the skip before the last step).
bool skipTapped(Layer* layer, engine::Touch* touch, int t, int s) {
    engine::Node* bubble = layer->getChildByTag(kBubbleTag);
    engine::Node* skip = bubble ? bubble->getChildByName("skip") : nullptr;
    if (!skip) return false;
    const Rect bb = skip->getBoundingBox();
    // The button's box is in bubble space, so two opposite corners are converted to compare it
    // with the touch. Minimum and absolute difference keep the rectangle valid if a negative scale
    // swaps the corners.
    const Vec2 a = bubble->convertToWorldSpace(bb.origin);
    const Vec2 b = bubble->convertToWorldSpace(Vec2(bb.getMaxX(), bb.getMaxY()));
    const Rect world(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    if (!inside(world, location(touch))) return false;
    // In a teach of 5 steps, skipping at steps 0 to 3 is reported and at step 4 is not. The 0 in
    // the name is fixed text, not padding: teach 3 gives "teach_skip_03", teach 12
    // "teach_skip_012".
    if (s < D().getTeachDataCountByIndex(t) - 1) {
        char name[32];
        std::snprintf(name, sizeof name, "teach_skip_0%d", t);
        QelSDK::trackEvent(name, "default,default");
    }
    runner().setTeachEnd();
    return true;
}

// A tap at a screen point through the view's touch entry (frame pixels, origin top left): the press
// now, the release on the next tick.
void simulateTap(const Vec2& design) {
    engine::GLView* view = engine::Director::getInstance().getOpenGLView();
    if (!view) {
        fw::teach::injectTap(design);
        return;
    }
    const Vec2 px = view->designToScreen(design);
    view->handleTouchBegan(0, px.x, px.y);
    engine::runOnMainThread([px] {
        // The view is fetched again because it may be gone by the next tick; the point is captured
        // by value since simulateTap has returned by then.
        if (engine::GLView* v = engine::Director::getInstance().getOpenGLView()) v->handleTouchEnded(0, px.x, px.y);
    });
}

// ---- types 6 and 7 ----

void swallowFor(Layer* layer, int t, int s) {
    layer->setSwallowTouches(D().getTeachListDataBy(t, s, 24) != 1);
    if (D().getTeachListDataBy(t, s, 25) == 1) layer->setSwallowTouches(true);
}

// Builds the callbacks shared by types 6 and 7, which differ in how targets finds its rectangles
// and in the move handler. The lambdas capture type by value because they outlive this call.
fw::TeachSourceTypeCallBackData guideType(int type) {
    fw::TeachSourceTypeCallBackData c;
    c.id = type;
    c.onEnter_ = [type](Layer* layer, int t, int s) {
        // Locked until a press is accepted. The finger then points at the first target only,
        // shifted by field 7, while each target gets a hole.
        layer->setTouchCallBackLocked(true);
        std::vector<Rect> rects;
        std::string why;
        if (!targets(type, t, s, rects, &why)) return endTeach(t, s, why);
        if (rects.empty()) return endTeach(t, s, "field 29 names no cell");
        maskAndHoles(layer, t, s, rects);
        makeBubble(layer, t, s, kBubble67);
        makeFinger(layer, t, s, centre(rects.front()) + D().getTeachVec2DataBy(t, s, 7), 6, 8);
    };
    c.onUpdateCallBack_ = [type](Layer* layer, int t, int s, float) {
        const int n = D().getTeachIntDataBy(t, s, 11);
        // Field 11 is the frame on which the step answers itself; zero or less turns this off.
        // Testing for equality rather than "at least" makes it act on that one frame instead of on
        // each later one.
        if (n <= 0 || layer->getStepFrames() != n) return;
        if (D().getTeachListDataBy(t, s, 24) != 1) return completeStep(layer, t, s, kExits67);
        std::vector<Rect> rects;
        std::string why;
        if (!targets(type, t, s, rects, &why) || rects.empty()) return endTeach(t, s, why.empty() ? "no target" : why);
        // With field 24 at 1 something under the layer has to receive the tap too, so a real touch
        // is simulated instead of just completing the step. It meets the same limits as a player's
        // touch: a press within the quiet frames is refused.
        simulateTap(centre(rects.front()));
    };
    c.onTouchBeganCallBack_ = [type](Layer* layer, engine::Touch* touch, engine::Event* event, int t, int s) {
        // A press in the first 20 frames of a step is dropped and goes no further, so a tap left
        // over from the previous step can't answer this one.
        if (layer->getStepFrames() <= kQuietFrames) {
            if (event) event->stopPropagation();
            return false;
        }
        std::vector<Rect> rects;
        targets(type, t, s, rects, nullptr);
        // Field 25 at 1 accepts a press anywhere, but only while a target exists; otherwise the
        // press must fall inside one of the rectangles.
        bool accepted = !rects.empty() && D().getTeachListDataBy(t, s, 25) == 1;
        for (const Rect& r : rects) accepted = accepted || inside(r, location(touch));
        if (accepted) {
            layer->setTouchCallBackLocked(false);
            swallowFor(layer, t, s);
        } else {
            layer->setTouchCallBackLocked(true);
            layer->setSwallowTouches(true);
        }
        return true;
    };
    // On the board a move could turn the tap into a drag, so moves are kept from it; the release
    // handler sets the swallowing again from the step's fields.
    if (type == 7) c.onTouchMovedCallBack_ = [](Layer* layer, engine::Touch*, engine::Event*, int, int) { layer->setSwallowTouches(true); };
    c.onTouchEndedCallBack_ = [type](Layer* layer, engine::Touch* touch, engine::Event*, int t, int s) {
        // Tested first and regardless of the lock, because the skip button usually lies outside
        // the targets and, with field 25 at 1, its tap would otherwise count as the answer.
        if (skipTapped(layer, touch, t, s)) return;
        std::vector<Rect> rects;
        targets(type, t, s, rects, nullptr);
        bool accepted = !rects.empty() && D().getTeachListDataBy(t, s, 25) == 1;
        // Without field 25 both ends of the tap must hit: the press has to have opened the lock
        // and the release has to be inside a target, not necessarily the same one.
        if (!layer->isTouchCallBackLocked())
            for (const Rect& r : rects) accepted = accepted || inside(r, location(touch));
        if (!accepted) {
            layer->setTouchCallBackLocked(true);
            layer->setSwallowTouches(true);
            return;
        }
        layer->setTouchCallBackLocked(false);
        swallowFor(layer, t, s);
        // An accepted tap before frame field 10 still follows the swallow rule but leaves the step
        // in place, so the player has to tap again.
        if (layer->getStepFrames() >= D().getTeachIntDataBy(t, s, 10)) completeStep(layer, t, s, kExits67);
    };
    return c;
}

// ---- type 8 ----

bool samePlace(const IntPos& a, const IntPos& b) { return a.col == b.col && a.row == b.row; }

// The pair of field 30 (false when it names fewer than two cells).
bool swapPair(int t, int s, IntPos& a, IntPos& b, std::string* why) {
    std::vector<IntPos> cells;
    std::vector<Rect> squares;
    if (!cellSquares(t, s, 30, cells, squares, why)) return false;
    if (cells.size() < 2) {
        if (why) *why = "field 30 names fewer than two cells";
        return false;
    }
    a = cells[0];
    b = cells[1];
    return true;
}

// Builds the drag step: field 29 lists the cells to uncover, field 30 the two to swap. The press
// records where the drag began, the move performs the swap, and the release serves only the skip
// button.
fw::TeachSourceTypeCallBackData swapType() {
    fw::TeachSourceTypeCallBackData c;
    c.id = 8;
    c.onEnter_ = [](Layer* layer, int t, int s) {
        layer->setTouchCallBackLocked(true);
        TeachLevelHost& host = TeachLevelHost::get();
        const std::string form = teachFormName(D().getTeachStringDataBy(t, s, 28));
        if (!host.levelForm(form)) return endTeach(t, s, "the level form \"" + form + "\" is not open");
        std::vector<IntPos> cells;
        std::vector<Rect> squares;
        std::string why;
        IntPos a, b;
        // Both lists are checked before anything is drawn, so a step with bad data ends without
        // leaving a half-built screen.
        if (!cellSquares(t, s, 29, cells, squares, &why) || !swapPair(t, s, a, b, &why)) return endTeach(t, s, why);
        maskAndHoles(layer, t, s, squares);
        makeBubble(layer, t, s, kBubble8);
        const Vec2 off = D().getTeachVec2DataBy(t, s, 9);
        engine::Node* finger = makeFinger(layer, t, s, host.cellCentre(a) + off, 6, 10);
        if (finger && D().getTeachListDataBy(t, s, 7) == 1) {
            const Vec2 from = layer->convertToNodeSpace(host.cellCentre(a) + off);
            const Vec2 to = layer->convertToNodeSpace(host.cellCentre(b) + off);
            // The finger glides from the first cell to the second in field 8 seconds, jumps back
            // in 0.01 seconds and repeats.
            finger->runAction(engine::RepeatForever::create(engine::Sequence::create(
                {engine::MoveTo::create(D().getTeachFloatDataBy(t, s, 8), to), engine::MoveTo::create(0.01f, from)})));
        }
    };
    c.onTouchBeganCallBack_ = [](Layer* layer, engine::Touch* touch, engine::Event*, int t, int s) {
        // Reset at each press, so a start cell from an earlier drag can't count for this one.
        layer->setDataValueByName("flag", -1);
        IntPos a, b;
        const bool pair = swapPair(t, s, a, b, nullptr);
        const Vec2 at = location(touch);
        const IntPos cell = TeachLevelHost::get().cellAt(at);
        int flag = -1;
        if (pair && layer->getStepFrames() >= D().getTeachIntDataBy(t, s, 12))
            flag = samePlace(cell, a) ? 1 : samePlace(cell, b) ? 2 : -1;
        // Touches never reach the board by themselves in this step; the swap goes through
        // host.drag, so no other move can be made.
        layer->setSwallowTouches(true);
        if (flag > 0) {
            layer->setDataValueByName("flag", float(flag));
            layer->setDataValueByName("pos_x", at.x);
            layer->setDataValueByName("pos_y", at.y);
            layer->setTouchCallBackLocked(false);
        } else {
            layer->setTouchCallBackLocked(true);
        }
        return true;
    };
    c.onTouchMovedCallBack_ = [](Layer* layer, engine::Touch* touch, engine::Event*, int t, int s) {
        layer->setSwallowTouches(true);
        const float flag = layer->getDataValueByName("flag");
        if (flag < 0 || layer->getStepFrames() < D().getTeachIntDataBy(t, s, 12) || layer->isTouchCallBackLocked()) return;
        IntPos a, b;
        if (!swapPair(t, s, a, b, nullptr)) return;
        TeachLevelHost& host = TeachLevelHost::get();
        const Vec2 at = location(touch);
        const IntPos cell = host.cellAt(at);
        // The finger must be over the other cell of the pair: b after a start on a, or a after a
        // start on b. Until then the drag simply goes on.
        if (!((flag == 1 && samePlace(cell, b)) || (flag == 2 && samePlace(cell, a)))) return;
        const Vec2 from(layer->getDataValueByName("pos_x"), layer->getDataValueByName("pos_y"));
        // A swap the board refuses (or cannot take now) keeps the step.
        if (!host.drag(from, at)) return;
        // Locked before the step is completed, so further moves of the same touch return early and
        // can't swap or complete twice.
        layer->setTouchCallBackLocked(true);
        completeStep(layer, t, s, kExits8);
    };
    c.onTouchEndedCallBack_ = [](Layer* layer, engine::Touch* touch, engine::Event*, int t, int s) {
        skipTapped(layer, touch, t, s);
    };
    return c;
}

}  // namespace

// Until this has run, the runner has no callbacks from here for steps of types 6, 7 and 8, so it
// belongs before the first teach that uses them.
void registerUICustomizeTeachType() {
    fw::TeachManager& m = runner();
    m.registerTeachSourceTypeCallBack(6, guideType(6));
    m.registerTeachSourceTypeCallBack(7, guideType(7));
    m.registerTeachSourceTypeCallBack(8, swapType());
}

}  // namespace qel
