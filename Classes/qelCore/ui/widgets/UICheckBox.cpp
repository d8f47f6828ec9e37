/*
 * Builds a check box from a form record, along with three kinds of choice control: a radio group,
 * a tab group that swaps layers, and a bar that draws its own items with a differently sized
 * selected one. A tap on a box runs from onTouchBegan() through onTouchEnded() to setChecked(),
 * which updates the pictures, fires onCheckedChanged and starts the state action. The two box
 * groups subscribe to that event and bring the other boxes into line with the silent setter, so no
 * second round of events starts. The bar has no boxes: selectItem() only records the choice, and
 * the next update() animates the items, swaps the layer and calls the callback. Both layer
 * controls create a layer when it is first chosen, keep it in a slot by index, and withdraw their
 * skip registrations in onExit().
 */
#include "qelCore/ui/widgets/UICheckBox.h"

#include <cmath>

#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionMove.h"
#include "engine/actions/ActionTransform.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "qelCore/ui/widgets/WidgetSupport.h"

namespace fw {

using engine::Rect;
using engine::Size;
using engine::Vec2;
using namespace widget;

// ---------------------------------------------------------------- check box

UICheckBox::UICheckBox(const std::string& form, const std::string& element, const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

// The order matters: the pictures and the content size must exist before setAnchorType() places
// them, and the toggle mode and both action ids must be read before setChecked() uses them.
bool UICheckBox::initFromForm() {
    const UISourceControlData& d = data_;
    const int z = layoutValue(this, kLayoutZOrder);
    setUIZOrder(z);
    setLocalZOrder(z);
    // Three consecutive layout values starting at base describe one picture, so base 19 reads 19,
    // 20 and 21. A picture that can't be made leaves its pointer null, which is why the pointers
    // are tested before use.
    auto make = [this](int base, int z) -> AniPlayer* {
        AniPlayer* p = playerOf(layoutValue(this, base), layoutValue(this, base + 1), layoutValue(this, base + 2), true);
        if (p) {
            p->setCascadeColorEnabled(true);
            p->setCascadeOpacityEnabled(true);
            addChild(p, z);
        }
        return p;
    };
    uncheckedPlayer_ = make(2, 0);
    // The checked picture sits one level above the unchecked one, which matters when toggleMode_
    // is 1 and both are visible.
    checkedPlayer_ = make(19, 1);
    lockedPlayer_ = make(22, 0);
    if (lockedPlayer_) lockedPlayer_->setVisible(false);
    const int x = layoutValue(this, kLayoutX), y = layoutValue(this, kLayoutY);
    const int w = layoutValue(this, kLayoutWidth), h = layoutValue(this, kLayoutHeight);
    layoutRect_ = Rect(float(x), float(y), float(w), float(h));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // The anchor is the middle of the box, so the layout corner is shifted by half the size: x 100
    // with width 40 gives 120 before the conversion.
    setPosition(Tools::ConvertPointFromGL(Vec2(x + w / 2.f, y + h / 2.f)));
    setContentSize(Size(float(w), float(h)));
    setAnchorType(static_cast<UIAnchorType>(fieldInt(d, 0)));
    setEnterActionId(fieldInt(d, 1, -1));
    setOutActionId(fieldInt(d, 2, -1));
    toggleMode_ = fieldInt(d, 7);
    checkActionId_ = fieldInt(d, 4, -1);
    uncheckActionId_ = fieldInt(d, 5, -1);
    // The three-argument form has no test for an unchanged value, so the pictures are set even if
    // the record's state equals the current one. A configured state action runs here too.
    setChecked(fieldInt(d, 3) == 1, false, false);
    setEnableUserTouch(fieldInt(d, 6) == 1);
    auto* l = addOneByOne(this, true);
    l->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listen(this, l);
    setTouchListener(l);
    if (layoutValue(this, kLayoutHidden) == 1) setVisible(false);
    return true;
}

// With toggleMode_ 1 the unchecked picture stays on as a base under the checked one; in other
// modes exactly one of the two is shown. The locked picture is left to setSelect().
void UICheckBox::applyPictures() {
    if (checkedPlayer_) checkedPlayer_->setVisible(checked_);
    if (uncheckedPlayer_) uncheckedPlayer_->setVisible(toggleMode_ == 1 ? true : !checked_);
}

// Marks the box busy while the action runs, and onTouchBegan() refuses touches during that time.
// An id of -1 or one without an action returns before the flag is set, so the box stays usable.
void UICheckBox::runStateAction(int id) {
    if (id == -1) return;
    auto& actions = TavoActionDataManager::getInstance();
    engine::FiniteTimeAction* a = actions.getGameActionBy(id);
    if (!a) return;
    setActionBusy(true);
    // The callback holds a raw this, so it checks the life token before touching the box.
    std::weak_ptr<NullClass> alive = lifeToken();
    runAction(engine::Sequence::create({a, engine::CallFunc::create([this, alive] {
                                            if (!alive.expired()) setActionBusy(false);
                                        })}));
}

// The common path of all setters; the unnamed second argument has no effect. A locked box ignores
// the call. State and pictures change before the event, so handlers read the new value, and the
// action is picked from checked_ after they return. Silent suppresses only the event, not the
// action.
void UICheckBox::setChecked(bool checked, bool, bool silent) {
    if (!selectable_) return;
    checked_ = checked;
    applyPictures();
    if (!silent && !onCheckedChanged.empty()) onCheckedChanged(this);
    runStateAction(checked_ ? checkActionId_ : uncheckActionId_);
}

// Dropping an unchanged value here keeps handlers and actions to real changes.
void UICheckBox::setChecked(bool checked) {
    if (checked == checked_) return;
    setChecked(checked, false, false);
}

// Used by the groups to adjust their boxes from inside a change handler without firing the event
// again. The state action still runs.
void UICheckBox::setCheckedWithoutChangeCallFunc(bool checked) {
    if (checked == checked_) return;
    setChecked(checked, false, true);
}

// Repeats the event and the action even if the value is unchanged, but a locked box still refuses
// it.
void UICheckBox::setCheckedForce(bool checked) { setChecked(checked, false, false); }

// Locking leaves checked_ as it was, and setChecked() refuses changes while locked, so unlocking
// can restore the same state through applyPictures().
void UICheckBox::setSelect(bool selectable) {
    selectable_ = selectable;
    if (!selectable) {
        if (checkedPlayer_) checkedPlayer_->setVisible(false);
        if (uncheckedPlayer_) uncheckedPlayer_->setVisible(false);
        if (lockedPlayer_) lockedPlayer_->setVisible(true);
        return;
    }
    // Unlocking shows the box's state again and hides the locked picture.
    if (lockedPlayer_) lockedPlayer_->setVisible(false);
    applyPictures();
}

// Here which is both the slot and the z-order: 0 is the unchecked picture and 1 the checked one,
// the same levels as in initFromForm(). Other values are ignored.
void UICheckBox::setAnimationID(const AnimationID& id, int which) {
    if (which != 0 && which != 1) return;
    AniPlayer*& slot = which == 0 ? uncheckedPlayer_ : checkedPlayer_;
    if (slot) {
        // The reference keeps the old player alive until the pushed function has removed it from
        // its parent; the slot itself is free at once for the new player.
        engine::RefPtr<AniPlayer> old(slot);
        Tools::pushFunctionToTavoThread([old] { old->removeFromParent(); });
        slot = nullptr;
    }
    slot = AniPlayer::create(id);
    if (slot) {
        slot->setCascadeColorEnabled(true);
        slot->setCascadeOpacityEnabled(true);
        addChild(slot, which);
        slot->setPosition(UIAniBox::innerPosition(anchorType_, getContentSize()));
    }
    // A new player knows nothing of the current state, so visibility has to be applied again.
    applyPictures();
}

// Each placement also becomes the home position, so setting a position through this method leaves
// no offset from home.
void UICheckBox::setPosition(const Vec2& p) {
    UIBase::setPosition(p);
    homePosition_ = p;
}

// The inner position depends on both anchor type and content size, and the three pictures share
// it, so they stay on top of each other.
void UICheckBox::setAnchorType(UIAnchorType type) {
    UIBase::setAnchorType(type);
    UIBase::setContentSize(getContentSize());
    const Vec2 inner = UIAniBox::innerPosition(type, getContentSize());
    for (AniPlayer* p : {uncheckedPlayer_, checkedPlayer_, lockedPlayer_})
        if (p) p->setPosition(inner);
}

// Gives the anchor point in world space. A 40 by 20 box with a centred anchor converts its local
// point (20, 10).
Vec2 UICheckBox::worldOrigin() const {
    return convertToWorldSpace(Vec2(getAnchorPoint().x * getContentSize().width, getAnchorPoint().y * getContentSize().height));
}

// Returning false declines the touch. Only touch id 0 is taken, so further fingers can't toggle
// the box, and nothing is accepted during an enter or out action, a state action or while locked.
bool UICheckBox::onTouchBegan(engine::Touch* t, engine::Event*) {
    if (!visibleInTree(this) || !touchMaskAllowed(this) || t->getId() != 0) return false;
    if (getActionByTag(kEnterActionTag) || getActionByTag(kOutActionTag)) return false;
    if (!getEnableUserTouch() || isActionBusy() || !selectable_) return false;
    if (!getTouchRectInWorldTransform().containsPoint(t->getLocation())) return false;
    pressed_ = true;
    // This stores where the box is, not the finger. onTouchEnded() compares it with the later
    // place to notice that a list has scrolled the box along.
    touchStartWorldPos_ = worldOrigin();
    if (touchEnter_) touchEnter_(this);
    return true;
}

// A tap counts if the finger lifts inside the box and the box itself moved less than 20 points on
// each axis: a move of 15 across and 25 down cancels it. With the scroll check ignored, only the
// inside test remains.
void UICheckBox::onTouchEnded(engine::Touch* t, engine::Event*) {
    const bool inside = getTouchRectInWorldTransform().containsPoint(t->getLocation());
    bool counted = inside;
    if (!ui().isIgnoreScrollCheck()) {
        const Vec2 now = worldOrigin();
        counted = inside && std::fabs(now.x - touchStartWorldPos_.x) < 20.f &&
                  std::fabs(now.y - touchStartWorldPos_.y) < 20.f;
    }
    if (counted) {
        // Runs before the state changes, so the callback still sees the old checked value.
        if (pressed_ && touchEnd_) touchEnd_(this);
        // In radio mode a tap can only check a box, never clear it, so tapping the chosen member
        // changes nothing.
        if (radioMode_ == 1) {
            if (!checked_) setChecked(true);
        } else {
            setChecked(!checked_);
        }
    } else if (touchCancel_) {
        touchCancel_(this);
    }
    pressed_ = false;
}

// ---------------------------------------------------------------- radio group

UICheckBoxGroup::UICheckBoxGroup(const std::string& form, const std::string& element,
                                 const UISourceControlData& data)
    : CreateSimpleT(form, element, data) {}

bool UICheckBoxGroup::init() {
    if (!UIBase::init()) return false;
    if (!fromData_) return true;
    UIAniBox::initWith(getFormName(), getElementName(), data_, false);
    std::vector<std::string> names;
    Tools::split(fieldString(data_, 3), "|", names);
    // Empty names between separators are skipped but still use up an index.
    for (size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty()) members_[names[i]] = int(i);
    std::weak_ptr<NullClass> alive = lifeToken();
    // The boxes are looked up when the pushed function runs, not during init(), and the token
    // covers the group being destroyed in between.
    Tools::pushFunctionToTavoThread([this, alive] {
        if (alive.expired()) return;
        std::vector<UICheckBox*> boxes;
        for (UIBase* e : getElements())
            if (auto* b = dynamic_cast<UICheckBox*>(e))
                if (members_.count(b->getElementName())) boxes.push_back(b);
        for (UICheckBox* b : boxes) {
            b->setRadioMode(1);
            // Each handler owns a copy of the box list. The changed box is always set to checked
            // and the rest are cleared silently, so unchecking a member from code ends with that
            // member checked again.
            b->onCheckedChanged += [boxes](UIBase* changed) {
                for (UICheckBox* other : boxes) other->setCheckedWithoutChangeCallFunc(other == changed);
            };
        }
    });
    return true;
}

// ---------------------------------------------------------------- tab group

UIMultiLayerCheckBoxGroup::UIMultiLayerCheckBoxGroup(const std::string& form, const std::string& element,
                                                     const UISourceControlData& data)
    : CreateSimpleT(form, element, data) {}

// Fields 3 and 4 are parallel lists: with "a|b" and "x|y", box a opens layer x in slot 0. The
// slots start as null and are filled on first use.
bool UIMultiLayerCheckBoxGroup::init() {
    if (!UIBase::init()) return false;
    if (!fromData_) return true;
    UIAniBox::initWith(getFormName(), getElementName(), data_, false);
    std::vector<std::string> members, layers;
    Tools::split(fieldString(data_, 3), "|", members);
    Tools::split(fieldString(data_, 4), "|", layers);
    hiddenLayerBelow_ = fieldInt(data_, 5, 1) != 0;
    layerZOffset_ = fieldInt(data_, 6);
    layers_.assign(layers.size(), nullptr);
    for (size_t i = 0; i < members.size(); ++i) {
        indexByMember_[members[i]] = int(i);
        // A member beyond the end of the layer list gets no entry, so choosing it leaves the
        // current layer in place.
        if (i < layers.size()) layerByMember_[members[i]] = layers[i];
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        layerByIndex_[int(i)] = layers[i];
        // If a layer name occurs twice, the last index wins: "x|y|x" maps x to 2.
        indexByLayer_[layers[i]] = int(i);
    }
    return true;
}

// Returns null both for an index out of range and for a layer not created yet, so callers can pass
// currentIndex_ without checking it.
UIBase* UIMultiLayerCheckBoxGroup::getLayer(int index) const {
    return index >= 0 && index < int(layers_.size()) ? layers_[size_t(index)] : nullptr;
}

// Matches the finished child boxes to the configured names; boxes not in the list are left alone
// and get no handler.
void UIMultiLayerCheckBoxGroup::onChildCreateComplete() {
    UIBase::onChildCreateComplete();
    boxes_.clear();
    for (UIBase* e : getElements())
        if (auto* b = dynamic_cast<UICheckBox*>(e)) {
            auto it = indexByMember_.find(b->getElementName());
            if (it == indexByMember_.end()) continue;
            boxes_.push_back(b);
            boxByIndex_[it->second] = b;
        }
    for (UICheckBox* b : boxes_) {
        std::weak_ptr<NullClass> alive = lifeToken();
        // The layer is switched first, then the other boxes are cleared silently. Unlike the radio
        // group, the changed box keeps the state it has just taken.
        b->onCheckedChanged += [this, alive](UIBase* changed) {
            if (alive.expired()) return;
            auto* box = static_cast<UICheckBox*>(changed);
            setCurrentLayerByCheckBoxName(box->getElementName());
            for (UICheckBox* other : boxes_) other->setCheckedWithoutChangeCallFunc(other == box && box->isChecked());
        };
    }
}

// Must be called before currentIndex_ moves on, because the slot to clear is found through it. In
// destroy mode the slot is emptied before the layer is removed, so it keeps no stale pointer and
// the next choice creates the layer afresh.
void UIMultiLayerCheckBoxGroup::leaveLayer(UIBase* layer) {
    if (!layer) return;
    if (destroyHiddenLayer_) {
        layers_[size_t(currentIndex_)] = nullptr;
        layer->removeFromParent();
        return;
    }
    // The leaving layer goes one level below or above the place of the shown one: with group z 10
    // and offset 2 the shown layer is at 12, the leaving one at 11 or 13.
    layer->setLocalZOrder(getLocalZOrder() + (hiddenLayerBelow_ ? -1 : 1) + layerZOffset_);
    layer->runOutAction();
}

// Resolves box name to layer name to index; an unknown name or the index already shown changes
// nothing.
void UIMultiLayerCheckBoxGroup::setCurrentLayerByCheckBoxName(const std::string& name) {
    auto lm = layerByMember_.find(name);
    if (lm == layerByMember_.end()) return;
    auto li = indexByLayer_.find(lm->second);
    if (li == indexByLayer_.end()) return;
    const int index = li->second;
    if (index < 0 || index >= int(layers_.size()) || index == currentIndex_) return;
    if (UIBase* cur = getLayer(currentIndex_)) leaveLayer(cur);
    currentIndex_ = index;
    UIManager& m = ui();
    // Among the layers created so far, only the current one may be free of a skip entry; the
    // others are registered under their form and element names.
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (!layers_[i]) continue;
        if (int(i) == currentIndex_) m.unRegisterSkipEnterActionElement(layers_[i]->getFormName(), layers_[i]->getElementName());
        else m.registerSkipEnterActionElement(layers_[i]->getFormName(), layers_[i]->getElementName());
    }
    UIBase* layer = layers_[size_t(index)];
    if (!layer) {
        layer = m.createFormByName(lm->second, false);
        if (!layer) return;  // an unknown form: the slot stays empty
        layers_[size_t(index)] = layer;
        if (getParent()) {
            getParent()->addChild(layer, getLocalZOrder() + layerZOffset_);
            // The layer becomes a sibling of the group, so it must follow any displacement of the
            // group by hand. If the group's home is (100, 50) and it now stands at (130, 50), the
            // layer moves 30 to the right.
            const Vec2 shift = getPosition() - getHomePosition();
            if (shift.x != 0 || shift.y != 0) layer->setPosition(layer->getPosition() + shift);
        } else {
            addChild(layer, layerZOffset_);
        }
        // Taken after the shift, so the displaced place counts as the layer's home.
        layer->setHomePosition(layer->getPosition());
        layer->runEnterAction();
        return;
    }
    // leaveLayer() changed this layer's z-order when it was last hidden, so it is put back before
    // the enter action.
    layer->setLocalZOrder(getLocalZOrder() + layerZOffset_);
    layer->runEnterAction();
}

// Works only with layers already created: for an empty slot just the index is recorded. The old
// index is needed for leaving and for clearing the old box, so it is replaced last. The new box
// isn't checked here; runEnterAction() does that from currentIndex_.
void UIMultiLayerCheckBoxGroup::setCurrentLayer(int index) {
    if (UIBase* cur = getLayer(currentIndex_)) leaveLayer(cur);
    auto b = boxByIndex_.find(currentIndex_);
    if (b != boxByIndex_.end()) b->second->setCheckedWithoutChangeCallFunc(false);
    if (UIBase* next = getLayer(index)) next->runEnterAction();
    currentIndex_ = index;
}

// Shows the current tab as checked with the silent setter, so entering doesn't trigger a layer
// switch.
void UIMultiLayerCheckBoxGroup::runEnterAction() {
    auto b = boxByIndex_.find(currentIndex_);
    if (b != boxByIndex_.end()) b->second->setCheckedWithoutChangeCallFunc(true);
    UIBase::runEnterAction();
}

// The box is cleared but currentIndex_ stays, so the next runEnterAction() checks the same tab
// again.
void UIMultiLayerCheckBoxGroup::runOutAction() {
    auto b = boxByIndex_.find(currentIndex_);
    if (b != boxByIndex_.end()) b->second->setCheckedWithoutChangeCallFunc(false);
    UIBase::runOutAction();
}

// The skip entries are held by the manager under names, so they have to be withdrawn when the
// group leaves.
void UIMultiLayerCheckBoxGroup::onExit() {
    for (UIBase* l : layers_)
        if (l) ui().unRegisterSkipEnterActionElement(l->getFormName(), l->getElementName());
    UIBase::onExit();
}

// ---------------------------------------------------------------- dynamic tab bar

UIDynamicCheckBoxGroup::UIDynamicCheckBoxGroup(const std::string& form, const std::string& element,
                                               const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

// Disabled wins over selected, but only if a disabled texture was loaded; otherwise the item looks
// like a normal or selected one. The result can be null.
engine::Texture2D* UIDynamicCheckBoxGroup::textureFor(int i) const {
    if (disabled_.count(i) && disabledTex_) return disabledTex_;
    return i == selected_ ? selectedTex_ : normalTex_;
}

// The selected item takes its percentage and the others share the rest equally. Width 500, 40
// percent and 4 items give 200 for the selected one and 100 for each other. The count must be at
// least 2.
void UIDynamicCheckBoxGroup::computeWidths() {
    const float W = getContentSize().width;
    selectedWidth_ = W * float(selectedPercent_) / 100.f;
    itemWidth_ = (W - selectedWidth_) / float(count_ - 1);
}

// Items after the selected one have it and i - 1 ordinary items to their left. With widths 100 and
// 200 and item 1 selected, the centres of four items are 50, 200, 350 and 450.
float UIDynamicCheckBoxGroup::getItemCentreX(int i) const {
    const float w = itemWidth_, S = selectedWidth_;
    if (i < selected_) return i * w + w / 2;
    if (i == selected_) return i * w + S / 2;
    return S + (i - 1) * w + w / 2;
}

bool UIDynamicCheckBoxGroup::initFromForm() {
    const UISourceControlData& d = data_;
    count_ = fieldInt(d, 2);
    if (count_ < 2) {
        // The unselected width divides by count - 1: a bar needs two or more items.
        engine::logError("UIDynamicCheckBoxGroup \"%s\": %d items; a bar needs at least 2", getElementName().c_str(),
                         count_);
        return false;
    }
    placeFromLayout();
    setAnchorType(static_cast<UIAnchorType>(fieldInt(d, 0)));
    setEnterActionId(fieldInt(d, 1, -1));
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    normalTex_ = cache.addImage(fieldString(d, 3));
    selectedTex_ = cache.addImage(fieldString(d, 4));
    const std::string disabledName = fieldString(d, 27);
    if (!disabledName.empty()) disabledTex_ = cache.addImage(disabledName);
    // Clamped to a valid index: with 4 items, 7 becomes 3 and -1 becomes 0.
    selected_ = std::max(0, std::min(count_ - 1, fieldInt(d, 5)));
    selectedPercent_ = fieldInt(d, 6);
    std::vector<std::string> parts;
    Tools::split(fieldString(d, 7), "|", parts);
    for (const std::string& p : parts) iconActions_.push_back(Tools::toInt(p));
    itemSeconds_ = fieldFloat(d, 19, 0.2f);
    itemEase_ = fieldInt(d, 20);
    const std::string layers = fieldString(d, 21);
    // Both a blank field and the word "empty" mean that the bar switches no layers.
    if (!layers.empty() && layers != "empty") Tools::split(layers, "|", layerNames_);
    layers_.assign(layerNames_.size(), nullptr);
    leftLayerBelow_ = fieldInt(d, 22) == 1;
    layerZOffset_ = fieldInt(d, 23);
    allSelectable_ = fieldInt(d, 24) == 1;
    barActionId_ = fieldInt(d, 26, -1);
    const std::string dis = fieldString(d, 28);
    if (!dis.empty() && dis != "empty") {
        parts.clear();
        Tools::split(dis, "|", parts);
        for (const std::string& p : parts) disabled_.insert(Tools::toInt(p));
    }
    highlightEase_ = fieldInt(d, 32);
    // Shorter records have no field 33; layerActions_ then stays empty and layers use their own
    // enter and out actions.
    if (d.fieldCount() >= 34) {
        parts.clear();
        Tools::split(fieldString(d, 33), "|", parts);
        for (const std::string& p : parts) layerActions_.push_back(Tools::toInt(p));
    }
    computeWidths();
    bar_ = engine::Node::create();
    addChild(bar_, getUIZOrder());
    const std::string hl = fieldString(d, 31);
    if (!hl.empty() && hl != "empty") {
        highlight_ = engine::Sprite::create(hl);
        if (highlight_) {
            const float tw = highlight_->getContentSize().width;
            // Stretches the picture to the selected width: a 50 point sprite for a 200 point item
            // gets scale 4. This needs computeWidths() to have run.
            if (tw > 0) highlight_->setScaleX(selectedWidth_ / tw);
            bar_->addChild(highlight_, -1);
        }
    }
    // The order here is selected, normal, disabled, which differs from stateOf(), where normal is
    // 0 and selected is 1. placeCaptionAndIcon() translates between them.
    labelPos_[0] = Vec2(fieldFloat(d, 8), fieldFloat(d, 9));
    labelPos_[1] = Vec2(fieldFloat(d, 10), fieldFloat(d, 11));
    labelPos_[2] = Vec2(fieldFloat(d, 29), fieldFloat(d, 30));
    labelSeconds_ = fieldFloat(d, 12, 0.2f);
    labelEase_ = fieldInt(d, 13);
    labelVisibility_ = fieldInt(d, 18);
    // The captions' record: "form|control" of a TrueType label record.
    std::vector<std::string> labelControl, texts;
    Tools::split(fieldString(d, 14), "|", labelControl);
    Tools::split(fieldString(d, 15), "|", texts);
    // Stays null unless the reference has exactly two parts and names a record of type 2; without
    // it no captions are made.
    const UISourceControlData* captionRecord = nullptr;
    if (labelControl.size() == 2) {
        const UISourceControlData& r = ui().getUISourceControlData(labelControl[0], labelControl[1]);
        if (r.type == 2) captionRecord = &r;
    }
    const int iconAni = layoutValue(this, 2), iconAction = layoutValue(this, 3);
    for (int i = 0; i < count_; ++i) {
        DynamicControlNode n;
        n.item = engine::Sprite::createWithTexture(textureFor(i) ? textureFor(i) : whiteTexture());
        if (n.item) bar_->addChild(n.item, 0);
        if (captionRecord) {
            n.label = UILabelTTF::CreateLabelTTFWithUISourceControlData(*captionRecord);
            if (n.label) {
                n.label->setString(size_t(i) < texts.size() ? texts[size_t(i)] : std::string());
                bar_->addChild(n.label, 2);
            }
        }
        if (iconAni >= 0) {
            // Icon actions come in threes per item, in stateOf() order, so item 2 when selected
            // uses entry 7. The entry is an offset added to the base action, and a missing one
            // counts as 0.
            const size_t k = size_t(3 * i + stateOf(i));
            n.icon = playerOf(iconAni, iconAction + (k < iconActions_.size() ? iconActions_[k] : 0), layoutValue(this, 4), true);
            if (n.icon) bar_->addChild(n.icon, 1);
        }
        items_.push_back(n);
    }
    // Also fills the hit rectangles that the touch handler below relies on.
    placeItems(false);
    auto* l = addOneByOne(this, true);
    l->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
        if (!getEnableUserTouch() || !visibleInTree(this)) return false;
        if (!getTouchRectInWorldTransform().containsPoint(t->getLocation())) return false;
        if (e) e->stopPropagation();
        return true;
    };
    // The item is decided by where the finger lifts, in the bar's own coordinates; where it went
    // down doesn't matter. selectItem() turns down disabled items.
    l->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
        const Vec2 p = bar_->convertToNodeSpace(t->getLocation());
        for (int i = 0; i < count_; ++i)
            if (items_[size_t(i)].hitRect.containsPoint(p)) {
                selectItem(i);
                return;
            }
    };
    listen(this, l);
    setTouchListener(l);
    // Needed because update() is what carries out a selection.
    scheduleUpdate();
    if (layoutValue(this, kLayoutHidden) == 1) setVisible(false);
    return true;
}

// Returns false for an index out of range, the current item or a disabled one. Otherwise it only
// marks the change, so several calls before the next update() end in one transition to the last
// item.
bool UIDynamicCheckBoxGroup::selectItem(int i) {
    if (i < 0 || i >= count_ || i == selected_ || disabled_.count(i)) return false;
    // Blocks touches during the transition; the callback placeItems() attaches to the selected
    // item turns them on again.
    if (!allSelectable_) setEnableUserTouch(false);
    selected_ = i;
    dirty_ = true;
    return true;
}

void UIDynamicCheckBoxGroup::placeItems(bool animate) {
    const float H = getContentSize().height;
    for (int i = 0; i < count_; ++i) {
        DynamicControlNode& n = items_[size_t(i)];
        const float width = i == selected_ ? selectedWidth_ : itemWidth_;
        const float cx = getItemCentreX(i);
        // The touch area takes its final place at once, even while the picture is still moving. An
        // item centred at 200 and 200 wide covers 100 to 300.
        n.hitRect = engine::Rect(cx - width / 2, 0, width, H);
        placeCaptionAndIcon(i, cx, animate);
        if (!n.item) continue;
        engine::Texture2D* tex = textureFor(i);
        if (tex && n.item->getTexture() != tex) n.item->setTexture(tex);
        const float tw = n.item->getContentSize().width;
        // A width of 100 over a 50 point picture gives 2; a picture without width keeps scale 1 to
        // avoid dividing by zero.
        const float sx = tw > 0 ? width / tw : 1.f;
        const Vec2 target(cx, H / 2);
        if (!animate) {
            n.item->setScaleX(sx);
            n.item->setPosition(target);
            continue;
        }
        // Only the move carries this tag, so an unfinished move is dropped before a new one to
        // another target starts.
        n.item->stopActionByTag(kMoveTag);
        std::vector<engine::FiniteTimeAction*> seq;
        seq.push_back(createUIEaseAction(itemEase_, engine::ScaleTo::create(itemSeconds_, sx, n.item->getScaleY())));
        if (i == selected_) {
            std::weak_ptr<NullClass> alive = lifeToken();
            seq.push_back(engine::CallFunc::create([this, alive] {
                if (!alive.expired()) setEnableUserTouch(true);
            }));
        }
        engine::Action* scale = engine::Sequence::create(seq);
        n.item->runAction(scale);
        engine::Action* move = createUIEaseAction(itemEase_, engine::MoveTo::create(itemSeconds_, target));
        move->setTag(kMoveTag);
        n.item->runAction(move);
    }
}

// Disabled takes precedence over selected. The values are also positions inside the icon action
// triples, so renumbering them would pick wrong animations.
int UIDynamicCheckBoxGroup::stateOf(int i) const {
    if (disabled_.count(i)) return 2;
    return i == selected_ ? 1 : 0;
}

void UIDynamicCheckBoxGroup::placeCaptionAndIcon(int i, float cx, bool animate) {
    DynamicControlNode& n = items_[size_t(i)];
    const int state = stateOf(i);
    const float H = getContentSize().height;
    if (n.label) {
        const Vec2 offset = state == 1 ? labelPos_[0] : state == 2 ? labelPos_[2] : labelPos_[1];
        const Vec2 target = Vec2(cx, H / 2) + offset;
        bool shown = true;
        // 1 hides every caption, 2 shows only the selected one, 3 shows all but the selected one,
        // disabled items included; other values show them all.
        if (labelVisibility_ == 1) shown = false;
        else if (labelVisibility_ == 2) shown = state == 1;
        else if (labelVisibility_ == 3) shown = state != 1;
        n.label->setVisible(shown);
        if (animate) {
            n.label->stopActionByTag(kMoveTag);
            engine::Action* move = createUIEaseAction(labelEase_, engine::MoveTo::create(labelSeconds_, target));
            move->setTag(kMoveTag);
            n.label->runAction(move);
        } else {
            n.label->setPosition(target);
        }
    }
    if (n.icon) {
        n.icon->setPosition(Vec2(cx, H / 2));
        const size_t k = size_t(3 * i + state);
        const int action = layoutValue(this, 3) + (k < iconActions_.size() ? iconActions_[k] : 0);
        // Without animation the icon keeps the action it was created with, which initFromForm()
        // already chose for its state.
        if (animate && n.icon->getPlayer()) n.icon->getPlayer()->setActionID(action, true, 0);
    }
}

void UIDynamicCheckBoxGroup::update(float) {
    if (!dirty_) return;
    // Cleared before the work starts, so a selectItem() made from the callback below sets it again
    // and is handled by the next update().
    dirty_ = false;
    placeItems(true);
    if (!layers_.empty()) setCurrentLayerByIndex(selected_, false);
    if (barActionId_ != -1) TavoActionDataManager::getInstance().runActionByNode(this, barActionId_);
    if (selectCallback_) selectCallback_(selected_);
    if (highlight_)
        highlight_->runAction(createUIEaseAction(
            highlightEase_, engine::MoveTo::create(itemSeconds_, Vec2(getItemCentreX(selected_), getContentSize().height / 2))));
}

void UIDynamicCheckBoxGroup::setCurrentLayerByIndex(int index, bool skipEnterAction) {
    if (index < 0 || index >= int(layers_.size()) || index == currentLayer_) return;
    const bool up = index > currentLayer_;
    // The list holds enter and leave for a rising index, then enter and leave for a falling one.
    // Going from 0 to 2 uses entries 1 and 0 for the old and new layer, going from 2 to 0 uses 3
    // and 2. A missing or negative entry falls back to the layer's own action.
    auto act = [this, up](int k) { size_t i = size_t((up ? 0 : 2) + k); return i < layerActions_.size() ? layerActions_[i] : -1; };
    UIManager& m = ui();
    if (UIBase* old = currentLayer_ >= 0 ? layers_[size_t(currentLayer_)] : nullptr) {
        old->setLocalZOrder(getLocalZOrder() + (leftLayerBelow_ ? -1 : 1) + layerZOffset_);
        if (act(1) >= 0) TavoActionDataManager::getInstance().runActionByNode(old, act(1));
        else old->runOutAction();
    }
    // Set before the layer is created, so after a failed creation the same index returns early
    // until another one has been chosen.
    currentLayer_ = index;
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (!layers_[i]) continue;
        if (int(i) == index) m.unRegisterSkipEnterActionElement(layers_[i]->getFormName(), layers_[i]->getElementName());
        else m.registerSkipEnterActionElement(layers_[i]->getFormName(), layers_[i]->getElementName());
    }
    UIBase* layer = layers_[size_t(index)];
    if (!layer) {
        layer = m.createFormByName(layerNames_[size_t(index)], false);
        if (!layer) return;
        layers_[size_t(index)] = layer;
        if (getParent()) getParent()->addChild(layer, getLocalZOrder() + layerZOffset_);
        else addChild(layer, layerZOffset_);
    }
    // Needed for a layer used before, whose z-order was changed when it left.
    layer->setLocalZOrder(getLocalZOrder() + layerZOffset_);
    if (skipEnterAction) return;
    if (act(0) >= 0) TavoActionDataManager::getInstance().runActionByNode(layer, act(0));
    else layer->runEnterAction();
}

void UIDynamicCheckBoxGroup::onFormReadyLogic() {
    const int mode = layoutValue(this, kLayoutRelayout);
    UIBase::onFormReadyLogic();
    if (mode == 2 || mode == 3) {
        UIManager& m = ui();
        const float sx = m.getLayoutScaleX(), sy = m.getLayoutScaleY();
        // The size is computed from the unscaled layout values, not from the current size, so
        // repeated calls don't multiply the scale. A 500 wide bar at scale 1.2 becomes 600, and
        // the item widths and places must then be worked out again.
        setContentSize(Size(layoutValue(this, kLayoutWidth) * sx, layoutValue(this, kLayoutHeight) * sy));
        computeWidths();
        placeItems(false);
    }
}

// Layers never created have no entry to withdraw, hence the null test.
void UIDynamicCheckBoxGroup::onExit() {
    for (UIBase* l : layers_)
        if (l) ui().unRegisterSkipEnterActionElement(l->getFormName(), l->getElementName());
    UIBase::onExit();
}

}  // namespace fw
