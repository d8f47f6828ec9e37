/*
 * Holds the state and entry points of the choice widgets. A box keeps its own checked and
 * selectable flags and reports through a delegate that passes the box itself. The groups form a
 * chain: the plain group maps member names to numbers, and the layered group inherits that map and
 * adds lookups between boxes, layers and indices. The dynamic bar stands outside the chain: it
 * derives from UIBase, keeps its items by value in a vector and reports a selection by index.
 */
#pragma once
// Two-state choices and tab bars: fw::UICheckBox (type 5), fw::UICheckBoxGroup (type 6, radio
// behaviour over sibling boxes), fw::UIMultiLayerCheckBoxGroup (type 7, one form "layer" per tab) and
// fw::UIDynamicCheckBoxGroup (type 23, an animated bar that widens its selected item; two or more items).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/nodes/Label.h"
#include "qelCore/component/editorData/AnimationID.h"
#include "qelCore/ui/widgets/UIAniBox.h"

namespace engine {
class Sprite;
class Texture2D;
class Touch;
class Event;
}  // namespace engine

namespace fw {

class AniPlayer;

class UICheckBox : public CreateSimpleT<UICheckBox, UIBase> {
public:
    static constexpr int kBusyTagFirst = 100;

    UICheckBox() = default;
    UICheckBox(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;

    void setChecked(bool checked);
    // No argument has a default, so a call with one bool resolves to the overload above and a call
    // to this one must pass all three.
    void setChecked(bool checked, bool unused, bool silent);
    void setCheckedWithoutChangeCallFunc(bool checked);
    void setCheckedForce(bool checked);
    bool isChecked() const { return checked_; }
    void setSelect(bool selectable);
    bool isSelectable() const { return selectable_; }
    void setAnimationID(const AnimationID& id, int which);
    // Declaring this overload hides the other setPosition forms of the base classes. The
    // using-declaration below brings them back; without it, calls with other arguments on a
    // UICheckBox would not compile.
    void setPosition(const engine::Vec2& p) override;
    using engine::Node::setPosition;
    void setAnchorType(UIAnchorType type) override;
    // Stores the mode and nothing else, so a change has no effect until the mode is next read.
    void setRadioMode(int mode) { radioMode_ = mode; }
    int getRadioMode() const { return radioMode_; }
    int getToggleMode() const { return toggleMode_; }

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    // The empty body leaves pressed_ and the start position as they are while a finger moves.
    virtual void onTouchMoved(engine::Touch*, engine::Event*) {}
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // The three players start as null, so test the result before using it.
    AniPlayer* getUncheckedPlayer() const { return uncheckedPlayer_; }
    AniPlayer* getCheckedPlayer() const { return checkedPlayer_; }
    AniPlayer* getLockedPlayer() const { return lockedPlayer_; }

    // The argument is a UIBase*, so a handler that wants isChecked() has to cast it to UICheckBox
    // first.
    Delegate<void, UIBase*> onCheckedChanged;

private:
    void applyPictures();
    void runStateAction(int id);
    engine::Vec2 worldOrigin() const;

    int32_t toggleMode_ = 0;
    AniPlayer* uncheckedPlayer_ = nullptr;
    AniPlayer* checkedPlayer_ = nullptr;
    AniPlayer* lockedPlayer_ = nullptr;
    bool checked_ = false;
    engine::Vec2 touchStartWorldPos_;
    bool pressed_ = false;
    int32_t checkActionId_ = -1, uncheckActionId_ = -1;
    int32_t radioMode_ = 0;
    bool selectable_ = true;
    // Held by value, so the source data lives as long as the box does.
    UISourceControlData data_;
};

class UICheckBoxGroup : public CreateSimpleT<UICheckBoxGroup, UIAniBox> {
public:
    UICheckBoxGroup() = default;
    UICheckBoxGroup(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool init() override;
    const std::map<std::string, int>& getMembers() const { return members_; }

protected:
    // Protected so that the layered group can reach it. Names are unique keys: two members with
    // one name share a single entry.
    std::map<std::string, int> members_;
};

class UIMultiLayerCheckBoxGroup : public CreateSimpleT<UIMultiLayerCheckBoxGroup, UICheckBoxGroup> {
public:
    UIMultiLayerCheckBoxGroup() = default;
    UIMultiLayerCheckBoxGroup(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool init() override;

    void setCurrentLayer(int index);
    void setCurrentLayerByCheckBoxName(const std::string& name);
    void onChildCreateComplete() override;
    void runEnterAction() override;
    void runOutAction() override;
    void onExit() override;

    int getCurrentIndex() const { return currentIndex_; }
    UIBase* getLayer(int index) const;
    void setDestroyHiddenLayer(bool on) { destroyHiddenLayer_ = on; }

private:
    void leaveLayer(UIBase* layer);
    // These maps give the same relation from several sides (member, layer and index), so a change
    // to one must be carried into the others or the lookups disagree.
    std::map<std::string, int> indexByMember_;
    std::map<int, UICheckBox*> boxByIndex_;
    std::map<int, std::string> layerByIndex_;
    std::map<std::string, int> indexByLayer_;
    std::map<std::string, std::string> layerByMember_;
    std::vector<UICheckBox*> boxes_;
    std::vector<UIBase*> layers_;
    // -1 is outside the range of any vector index, which leaves 0 free for the first entry.
    int32_t currentIndex_ = -1;
    int32_t layerZOffset_ = 0;
    bool hiddenLayerBelow_ = true;
    bool destroyHiddenLayer_ = false;
};

class UIDynamicCheckBoxGroup : public CreateSimpleT<UIDynamicCheckBoxGroup, UIBase> {
public:
    static constexpr int kMoveTag = 9001;
    // The pointers are raw, so copying or dropping an entry neither retains nor releases the
    // nodes.
    struct DynamicControlNode {
        engine::Sprite* item = nullptr;
        engine::Label* label = nullptr;
        AniPlayer* icon = nullptr;
        float scaleNormal = 1, scaleSelected = 1, scaleDisabled = 1;
        engine::Rect hitRect;
    };

    UIDynamicCheckBoxGroup() = default;
    UIDynamicCheckBoxGroup(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;

    void setCurrentLayerByIndex(int index, bool skipEnterAction);
    void update(float dt) override;
    void onFormReadyLogic() override;
    void onExit() override;

    int getCount() const { return count_; }
    int getSelectedIndex() const { return selected_; }
    float getItemCentreX(int i) const;
    const std::vector<DynamicControlNode>& getItems() const { return items_; }
    // Replaces the previous callback; an empty function removes it.
    void setSelectCallback(std::function<void(int)> fn) { selectCallback_ = std::move(fn); }
    // Selects item i as a tap would (nothing for the selected, a disabled or an unknown item).
    bool selectItem(int index);

private:
    void computeWidths();
    void placeItems(bool animate);
    engine::Texture2D* textureFor(int i) const;
    // 0 normal, 1 selected, 2 disabled.
    int stateOf(int i) const;
    void placeCaptionAndIcon(int i, float centreX, bool animate);

    int count_ = 0;
    int selected_ = 0;
    float selectedWidth_ = 0, itemWidth_ = 0;
    int selectedPercent_ = 0;
    engine::Texture2D* normalTex_ = nullptr;
    engine::Texture2D* selectedTex_ = nullptr;
    engine::Texture2D* disabledTex_ = nullptr;
    engine::Sprite* highlight_ = nullptr;
    engine::Node* bar_ = nullptr;
    std::vector<DynamicControlNode> items_;
    std::set<int> disabled_;
    std::vector<int> iconActions_;
    std::vector<std::string> layerNames_;
    std::vector<UIBase*> layers_;
    // Starts at -1 while selected_ starts at 0, so an item counts as selected before any layer is
    // current.
    int currentLayer_ = -1;
    bool dirty_ = false;
    float itemSeconds_ = 0.2f;
    int itemEase_ = 0, highlightEase_ = 0;
    int barActionId_ = -1;
    bool allSelectable_ = false;
    bool leftLayerBelow_ = false;
    int layerZOffset_ = 0;
    std::vector<int> layerActions_;
    // The order differs from stateOf(), where 0 is normal and 1 is selected. A selected item has
    // state 1 but its offset is labelPos_[0], so a state must be translated before it indexes this
    // array; only 2, disabled, agrees.
    engine::Vec2 labelPos_[3];  // selected, unselected, disabled: offsets from the item centre
    float labelSeconds_ = 0.2f;
    int labelEase_ = 0;
    int labelVisibility_ = 0;
    std::function<void(int)> selectCallback_;
    UISourceControlData data_;
};

}  // namespace fw
