/*
 * Three container widgets that position their children in code. The flow panel breaks its elements
 * into rows and places them again as elements are pushed or removed; elements leave its list at
 * once, but leave the node tree in a later posted step. The shrink group hides its children behind
 * a switch: a posted step collects switch, children and slots, then update() watches a level value
 * and starts the moves. The relative box pins itself to a side, corner or centre of its parent,
 * kept inside the visible screen on the pinned sides. Posted steps and callbacks hold a life
 * token, because their target may be gone when they run.
 */
#include "qelCore/ui/widgets/UIPanels.h"

#include <algorithm>

#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionMove.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/widgets/UICheckBox.h"
#include "qelCore/ui/widgets/WidgetSupport.h"

namespace fw {

using engine::Rect;
using engine::Size;
using engine::Vec2;
using namespace widget;

// ---------------------------------------------------------------- flow panel

UIFlowLayoutPanel::UIFlowLayoutPanel(const std::string& form, const std::string& element,
                                     const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

// The size is only stored here; init() applies it, so a code-built panel has no usable width for
// doLayout() until init() has run.
UIFlowLayoutPanel::UIFlowLayoutPanel(const Size& size, FlowHorizontalLayoutType rows, FlowVerticalLayoutType items,
                                     FlowVerticalLayoutType block, int h, int v)
    : rowAlignment(rows), itemAlignment(items), blockAlignment(block), hSpacing(float(h)), vSpacing(float(v)),
      codeBuilt_(true), codeSize_(size) {
    setUIElementName("codeCreate", "codeCreate");
}

bool UIFlowLayoutPanel::init() {
    if (!UIBase::init()) return false;
    // Must stay ahead of the layout reads below: the code constructor leaves data_ unfilled, so
    // reading its fields would overwrite the spacing and alignments passed by the caller.
    if (codeBuilt_) {
        setAnchorPoint(Vec2(0.5f, 0.5f));
        setContentSize(codeSize_);
        return true;
    }
    if (getFormName().empty()) return true;
    const UISourceControlData& d = data_;
    placeFromLayout();
    setEnterActionId(fieldInt(d, 0, -1));
    setOutActionId(fieldInt(d, 1, -1));
    hSpacing = fieldFloat(d, 2);
    vSpacing = fieldFloat(d, 3);
    rowAlignment = static_cast<FlowHorizontalLayoutType>(fieldInt(d, 4));
    itemAlignment = static_cast<FlowVerticalLayoutType>(fieldInt(d, 5));
    // Field 6 may be absent; the block alignment then takes the enum value 0.
    blockAlignment = static_cast<FlowVerticalLayoutType>(d.fieldCount() > 6 ? fieldInt(d, 6) : 0);
    if (layoutValue(this, kLayoutHidden) == 1) setVisible(false);
    return true;
}

void UIFlowLayoutPanel::onChildCreateComplete() {
    UIBase::onChildCreateComplete();
    std::vector<UIBase*> kids = getElements();
    // doLayout() computes centre points, so an element with another anchor would land off by part
    // of its size.
    for (UIBase* e : kids) e->setAnchorType(UIBase::Center);
    // Z order decides the flow order. The stable sort keeps elements of equal z in the order
    // getElements() gave them.
    std::stable_sort(kids.begin(), kids.end(), [](UIBase* a, UIBase* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    flow_ = kids;
    doLayout();
}

void UIFlowLayoutPanel::pushBack(UIBase* element) {
    if (!element) return;
    // An element that already has a parent is not added again; it joins the flow list and is
    // positioned as if it were a child of this panel.
    if (!element->getParent()) addElement(element);
    element->setAnchorType(UIBase::Center);
    flow_.push_back(element);
    if (autoLayout) doLayout();
}

// The captured RefPtr keeps the element valid until the posted step runs, even if its parent drops
// it first. With checkLife set, a panel destroyed in the meantime turns the step into a no-op.
void UIFlowLayoutPanel::postRemoval(UIBase* element, bool checkLife) {
    engine::RefPtr<UIBase> keep(element);
    std::weak_ptr<NullClass> alive = lifeToken();
    Tools::pushFunctionToTavoThread([keep, alive, checkLife] {
        if (checkLife && alive.expired()) return;
        keep->removeFromParent();
    });
}

void UIFlowLayoutPanel::remove(UIBase* element) {
    auto it = std::find(flow_.begin(), flow_.end(), element);
    if (it == flow_.end()) return;
    flow_.erase(it);
    // The remaining elements close the gap now, while the removed one is still a child at its old
    // place until the posted step detaches it.
    doLayout();
    postRemoval(element, true);
}

void UIFlowLayoutPanel::remove(int index) {
    if (index < 0 || index >= int(flow_.size())) return;
    UIBase* element = flow_[size_t(index)];
    flow_.erase(flow_.begin() + index);
    doLayout();
    // Guarded by the panel's life token like the other removals: a panel gone before the step runs
    // leaves its former elements alone.
    postRemoval(element, true);
}

void UIFlowLayoutPanel::removeAll() {
    std::vector<UIBase*> all;
    // Swapping empties flow_ first, so a layout that runs before the posted removals no longer
    // counts these elements. No layout is run here, and the panel keeps its present size.
    all.swap(flow_);
    for (UIBase* e : all) postRemoval(e, true);
}

// Works in two passes: break flow_ into rows, then place the rows from the top down in coordinates
// centred on the panel. Element sizes are read at call time, so a later size change needs another
// call.
void UIFlowLayoutPanel::doLayout() {
    const Size panel = getContentSize();
    const float W = panel.width, H = panel.height;
    struct Row {
        std::vector<UIBase*> items;
        float width = 0, height = 0;
    };
    std::vector<Row> rows;
    float r = 0;
    for (UIBase* e : flow_) {
        const Size s = e->getContentSize();
        // r already includes the gap after the last item. With W 100, gap 10 and items 40 wide, r
        // goes 50, then 100; the third item would reach 140 and opens a new row. An item wider
        // than the panel still gets a row and sticks out.
        if (rows.empty() || (r + s.width > W && !rows.back().items.empty())) {
            rows.emplace_back();
            r = 0;
        }
        Row& row = rows.back();
        row.items.push_back(e);
        r += s.width + hSpacing;
        // Takes the trailing gap off again, so two 40 wide items with gap 10 give a row width of
        // 90, which the horizontal alignment relies on.
        row.width = r - hSpacing;
        row.height = std::max(row.height, s.height);
    }
    float B = 0;
    for (const Row& row : rows) B += row.height;
    if (!rows.empty()) B += vSpacing * float(rows.size() - 1);
    // top is the upper edge of the current row, measured from the panel's centre with y up. For H
    // 200 and a block height B of 120 it starts at 100 for top, 60 for centre and 20 for bottom
    // alignment.
    float top = H / 2;
    if (blockAlignment == VCenter) top = H / 2 - (H - B) / 2;
    else if (blockAlignment == Bottom) top = H / 2 - (H - B);
    // The panel's centre is its origin; children sit in node space with the origin at the bottom left.
    const Vec2 centre(W / 2, H / 2);
    for (const Row& row : rows) {
        // x is the left edge of the next item. For W 300 and a row 200 wide it starts at -150,
        // -100 when centred and -50 on the right, where the row ends at 150.
        float x = -W / 2;
        if (rowAlignment == HCenter) x = -row.width / 2;
        else if (rowAlignment == Right) x = (W - row.width) / 2 - row.width / 2;
        for (UIBase* e : row.items) {
            const Size s = e->getContentSize();
            // Aligns the item inside its own row. With top 100, row height 40 and item height 20,
            // the centre y is 90 at the top, 80 in the middle and 70 at the bottom.
            float y = top - s.height / 2;
            if (itemAlignment == VCenter) y = top - row.height / 2;
            else if (itemAlignment == Bottom) y = top - row.height + s.height / 2;
            const Vec2 p = centre + Vec2(x + s.width / 2, y);
            e->setPosition(p);
            // The home position follows the flow as well, so code that reads it, as the shrink
            // group does for its slots, gets the place assigned here.
            e->setHomePosition(p);
            x += s.width + hSpacing;
        }
        top = top - row.height - vSpacing;
    }
    // The height only grows: 300 of content in a 200 high panel makes it 300, and fewer rows later
    // do not shrink it. The qualified call goes straight to the base setter, so no override in
    // this class is entered during a layout.
    if (B > H) UIBase::setContentSize(Size(W, B));
}

// ---------------------------------------------------------------- shrink group

UIShrinkGroup::UIShrinkGroup(const std::string& form, const std::string& element,
                             const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

bool UIShrinkGroup::initFromForm() {
    const UISourceControlData& d = data_;
    placeFromLayout();
    setEnterActionId(fieldInt(d, 0, -1));
    setOutActionId(fieldInt(d, 1, -1));
    moveSeconds_ = fieldFloat(d, 5, 0.3f);
    const Rect appear = ui().getBlockRect(getFormName(), fieldString(d, 6));
    const float dh = GlobleConfig::getInstance().designSize.height;
    // Turns the block's centre from y-down layout coordinates into y-up ones. With a design height
    // of 640, a block at y 40 with height 20 gives 640 - 50 = 590. The posted step below converts
    // the point into this node's space.
    appearPoint_ = Vec2(appear.origin.x + appear.size.width / 2, dh - (appear.origin.y + appear.size.height / 2));
    const int variable = fieldInt(d, 4, -1);
    // A negative variable number leaves levelSource_ empty, and update() then does nothing.
    if (variable >= 0)
        levelSource_ = [variable] { return EditorDataManager::getInstance().getSystemVariateValue(variable); };
    const std::string switchName = fieldString(d, 2), children = fieldString(d, 3);
    std::weak_ptr<NullClass> alive = lifeToken();
    // Posted because the work needs the parent, the sibling switch and the children, and the
    // node's place in the tree for the conversion. The token is tested before any member is
    // touched.
    Tools::pushFunctionToTavoThread([this, alive, switchName, children] {
        if (alive.expired()) return;
        delayInitBy(switchName, children);
        appearPoint_ = convertToNodeSpace(appearPoint_);
    });
    scheduleUpdate();
    return true;
}

// Any early return leaves ready_ false, which keeps update() idle. The switch is looked up under
// the parent, the children under this group.
void UIShrinkGroup::delayInitBy(const std::string& switchName, const std::string& childrenText) {
    auto* parent = dynamic_cast<UIBase*>(getParent());
    if (!parent) return;
    switch_ = dynamic_cast<UICheckBox*>(parent->findChildByName(getFormName(), switchName));
    if (!switch_) return;
    std::weak_ptr<NullClass> alive = lifeToken();
    // The switch can outlive the group, so the token is tested first; switch_ is itself a member
    // and may be read only after that.
    switch_->onCheckedChanged += [this, alive](UIBase*) {
        if (alive.expired() || !switch_) return;
        doChildShrinkLogic(switch_->isChecked(), false);
    };
    std::vector<std::string> parts;
    Tools::split(childrenText, "|", parts);
    // The text is a flat list of triples: a name and two integers. An incomplete tail is dropped:
    // with 7 parts, the triples at 0 and 3 are read and the last part is ignored.
    for (size_t i = 0; i + 2 < parts.size(); i += 3) {
        UIBase* e = findChildByName(getFormName(), parts[i]);
        if (!e || e == this) continue;
        children_.push_back({e, Tools::toInt(parts[i + 1]), Tools::toInt(parts[i + 2])});
        e->setVisible(false);
    }
    std::stable_sort(children_.begin(), children_.end(),
                     [](const ShrinkChildData& a, const ShrinkChildData& b) { return a.order < b.order; });
    // Slots must be taken after the sort, so that slot i is the home of the i-th child in order.
    // They belong to ranks, not to children: if the second of three is locked, the third one moves
    // into slot 1.
    slots_.clear();
    for (const ShrinkChildData& c : children_) slots_.push_back(c.element->getHomePosition());
    ready_ = true;
}

// Keeps the sorted order, so an index in the result is also a slot index. The pointers refer into
// children_ and are valid only until that vector changes.
std::vector<UIShrinkGroup::ShrinkChildData*> UIShrinkGroup::unlocked() {
    std::vector<ShrinkChildData*> out;
    for (ShrinkChildData& c : children_)
        if (c.unlockLevel <= currentLevel_) out.push_back(&c);
    return out;
}

void UIShrinkGroup::update(float) {
    if (!ready_ || !levelSource_) return;
    const int v = levelSource_();
    // A negative level means no value has been taken yet. The first different value places the
    // children without animation and then applies the switch's state; later changes go through the
    // animated path.
    if (currentLevel_ < 0) {
        if (v == currentLevel_) return;
        currentLevel_ = v;
        firstShowChild();
        if (switch_) doChildShrinkLogic(switch_->isChecked(), true);
        return;
    }
    if (v != currentLevel_) {
        currentLevel_ = v;
        showChildInUpdate(false);
    }
}

void UIShrinkGroup::firstShowChild() {
    std::vector<ShrinkChildData*> list = unlocked();
    for (size_t i = 0; i < list.size() && i < slots_.size(); ++i) {
        list[i]->element->setPosition(slots_[i]);
        list[i]->element->setVisible(true);
    }
}

// Blocks the switch for as long as the children move, so a user tap cannot reverse a move halfway.
// The delay has to match the duration of the moves.
void UIShrinkGroup::lockSwitchWhileMoving() {
    if (!switch_) return;
    UICheckBox* sw = switch_;
    sw->setEnableUserTouch(false);
    std::weak_ptr<NullClass> alive = sw->lifeToken();
    sw->runAction(engine::Sequence::create({engine::DelayTime::create(moveSeconds_), engine::CallFunc::create([sw, alive] {
                                                if (!alive.expired()) sw->setEnableUserTouch(true);
                                            })}));
}

void UIShrinkGroup::doChildShrinkLogic(bool expand, bool quiet) {
    lockSwitchWhileMoving();
    // The switch's lower left corner brought into this group's space, plus half its size, gives
    // its middle: the point children come out of and return to.
    const Vec2 at = switch_ ? convertToNodeSpace(switch_->convertToWorldSpace(Vec2())) +
                                  Vec2(switch_->getContentSize().width / 2, switch_->getContentSize().height / 2)
                            : Vec2();
    std::vector<ShrinkChildData*> list = unlocked();
    for (size_t i = 0; i < list.size() && i < slots_.size(); ++i) {
        UIBase* e = list[i]->element;
        const Vec2 s = slots_[i];
        std::weak_ptr<NullClass> alive = e->lifeToken();
        auto touch = [e, alive](bool on) {
            return engine::CallFunc::create([e, alive, on] {
                if (!alive.expired()) e->setEnableUserTouch(on);
            });
        };
        // Drops a move still in progress, which would otherwise compete with the new one. Its
        // pending touch re-enable is lost too, but the sequences below all end by enabling touch
        // again.
        e->stopAllActions();
        if (expand) {
            e->setPosition(at);
            e->runAction(engine::Sequence::create({touch(false), engine::Show::create(),
                                                   engine::EaseSineOut::create(engine::MoveTo::create(moveSeconds_, s)),
                                                   touch(true)}));
        } else if (!quiet) {
            e->setPosition(s);
            e->runAction(engine::Sequence::create({touch(false),
                                                   engine::EaseSineOut::create(engine::MoveTo::create(moveSeconds_, at)),
                                                   engine::Hide::create(), touch(true)}));
        } else {
            // The quiet collapse hides before moving, so the child ends in the same state as after
            // a normal collapse without being seen to travel. The quiet flag has no effect when
            // expanding.
            e->setPosition(s);
            e->runAction(engine::Sequence::create({touch(false), engine::Hide::create(),
                                                   engine::EaseSineOut::create(engine::MoveTo::create(moveSeconds_, at)),
                                                   touch(true)}));
        }
        // A child hidden by an earlier collapse has to be visible again to be seen moving; the
        // Hide steps in the collapse sequences settle the final state.
        e->setVisible(true);
    }
}

void UIShrinkGroup::showChildInUpdate(bool bounce) {
    lockSwitchWhileMoving();
    std::vector<ShrinkChildData*> list = unlocked();
    for (size_t i = 0; i < list.size() && i < slots_.size(); ++i) {
        UIBase* e = list[i]->element;
        const Vec2 s = slots_[i];
        // Newly unlocked children are still hidden and fly in from the appear point; visible ones
        // bounce to their possibly changed slot. If the second of three unlocks, the third moves
        // from slot 1 to slot 2 and the newcomer takes slot 1.
        if (!e->isVisible()) {
            e->setPosition(appearPoint_);
            e->runAction(engine::EaseSineOut::create(engine::MoveTo::create(moveSeconds_, s)));
        } else {
            e->runAction(engine::EaseBounceOut::create(engine::MoveTo::create(moveSeconds_, s)));
        }
        if (bounce) e->runAction(engine::EaseBounceOut::create(engine::MoveTo::create(moveSeconds_, s)));
        e->setVisible(true);
    }
}

void UIShrinkGroup::removeSpecifyChildByName(const std::string& name) {
    std::weak_ptr<NullClass> alive = lifeToken();
    Tools::pushFunctionToTavoThread([this, alive, name] {
        if (alive.expired()) return;
        for (auto it = children_.begin(); it != children_.end(); ++it)
            if (it->element->getElementName() == name) {
                // The element pointer is copied first because erase() invalidates the iterator,
                // and the loop must end right after it. slots_ keeps its length, so later children
                // move up one slot at the next placement.
                UIBase* e = it->element;
                children_.erase(it);
                e->removeFromParent();
                return;
            }
    });
}

// ---------------------------------------------------------------- relative box

UIRelativeBox::UIRelativeBox(const std::string& form, const std::string& element,
                             const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

bool UIRelativeBox::initFromForm() {
    placeFromLayout();
    setEnterActionId(fieldInt(data_, 0, -1));
    setOutActionId(fieldInt(data_, 1, -1));
    setType(static_cast<PositionType>(fieldInt(data_, 2)));
    if (layoutValue(this, kLayoutHidden) == 1) setVisible(false);
    return true;
}

void UIRelativeBox::beforeRunEnterAction() {
    // Runs before the base step so that an enter action starts from the resolved position, not
    // from the one in the layout.
    reLocate();
    UIBase::beforeRunEnterAction();
}

// Computes the box's centre in world space, then writes it back as position, home position and
// layout rect. It depends on the current parent and visible area, so it must run again when either
// changes.
void UIRelativeBox::reLocate() {
    auto* parent = dynamic_cast<UIBase*>(getParent());
    if (!parent) return;
    const Size box = getContentSize();
    const float W = box.width, H = box.height;
    engine::Director& d = engine::Director::getInstance();
    const engine::GLView* view = d.getOpenGLView();
    // Without a GL view the design size, starting at the origin, stands for the screen.
    const Rect visible = view ? view->getVisibleRect() : Rect(Vec2(), GlobleConfig::getInstance().designSize);
    Vec2 world;
    const int t = positionType_;
    if (parent->isForm()) {
        const float l = visible.origin.x + W / 2, r = visible.origin.x + visible.size.width - W / 2;
        const float b = visible.origin.y + H / 2, tp = visible.origin.y + visible.size.height - H / 2;
        const float cx = visible.origin.x + visible.size.width / 2, cy = visible.origin.y + visible.size.height / 2;
        // Indexed by the numeric position type, so the order here and the enum values must be
        // changed together. The points are box centres: a 100 wide box on a screen from 0 to 800
        // has l = 50 and r = 750. Other values fall back to the visible origin.
        const Vec2 points[] = {{cx, cy}, {l, tp}, {l, b}, {r, tp}, {r, b}, {cx, tp}, {cx, b}, {l, cy}, {r, cy}};
        world = t >= 0 && t <= 8 ? points[t] : visible.origin;
    } else {
        const Size P = parent->getLayoutRect().size;
        const float Pw = P.width, Ph = P.height;
        Vec2 e;  // editor coordinates inside the parent, y down
        switch (t) {
            case Center: e = {Pw / 2, Ph / 2}; break;
            case TopLeft: e = {W / 2, H / 2}; break;
            case BottomLeft: e = {W / 2, Ph - H / 2}; break;
            case TopRight: e = {Pw - W / 2, H / 2}; break;
            case BottomRight: e = {Pw - W / 2, Ph - H / 2}; break;
            case Top: e = {Pw / 2, H / 2}; break;
            case Bottom: e = {Pw / 2, Ph - H / 2}; break;
            case Left: e = {W / 2, Ph / 2}; break;
            case Right: e = {Pw - W / 2, Ph / 2}; break;
            default: e = {0, 0}; break;
        }
        // The parent's top left corner in world space; e counts down from it, hence the
        // subtraction for y.
        const Vec2 origin = parent->convertToWorldSpace(Vec2(0, parent->getContentSize().height));
        world = Vec2(origin.x + e.x, origin.y - e.y);
        const float minX = visible.origin.x + W / 2, maxX = visible.origin.x + visible.size.width - W / 2;
        const float minY = visible.origin.y + H / 2, maxY = visible.origin.y + visible.size.height - H / 2;
        const bool left = t == TopLeft || t == BottomLeft || t == Left;
        const bool right = t == TopRight || t == BottomRight || t == Right;
        const bool top = t == TopLeft || t == TopRight || t == Top;
        const bool bottom = t == BottomLeft || t == BottomRight || t == Bottom;
        // Clamps only the sides the box is pinned to. If the parent's left edge is at -30 and the
        // box is 100 wide, x would be 20 and is raised to 50, so the box stays on screen; a
        // centred box may still hang out.
        if (left) world.x = std::max(world.x, minX);
        if (right) world.x = std::min(world.x, maxX);
        if (top) world.y = std::min(world.y, maxY);
        if (bottom) world.y = std::max(world.y, minY);
    }
    const Vec2 local = parent->convertToNodeSpace(world);
    setPosition(local);
    setHomePosition(local);
    const float dh = GlobleConfig::getInstance().designSize.height;
    // The layout rect is y-down with its origin at the top left. With a design height of 640, a
    // centre at y 590 and a box height of 100, the top is 640 - 640 = 0.
    setLayoutRect(Rect(world.x - W / 2, dh - (world.y + H / 2), W, H));
}

}  // namespace fw
