/*
 * Declares three widgets that place elements by different rules but are built alike: each is
 * constructed from a form name, an element name and a UISourceControlData that it keeps as a
 * member. The flow panel starts through init() and can also be built from code with a size. The
 * shrink group and the relative box start through initFromForm(). The panel and the group refer to
 * their elements through raw pointers, so code that destroys an element has to take it out of
 * their lists too.
 */
#pragma once
// Container widgets that arrange other elements at run time: fw::UIFlowLayoutPanel (type 15) flows its
// elements into rows like words; fw::UIShrinkGroup (type 16) is a fold-out menu whose elements slide out
// of a switch check box and unlock by level; fw::UIRelativeBox (type 21) keeps itself at a corner or edge
// of its parent or of the visible screen.
#include <functional>
#include <string>
#include <vector>

#include "qelCore/ui/UIBase.h"
#include "qelCore/ui/UIData.h"
#include "qelCore/ui/UIManager.h"

namespace fw {

class UICheckBox;

class UIFlowLayoutPanel : public CreateSimpleT<UIFlowLayoutPanel, UIBase> {
public:
    enum FlowHorizontalLayoutType : int32_t { Left = 0, HCenter = 1, Right = 2 };
    enum FlowVerticalLayoutType : int32_t { Top = 0, VCenter = 1, Bottom = 2 };

    UIFlowLayoutPanel() = default;
    UIFlowLayoutPanel(const std::string& form, const std::string& element, const UISourceControlData& data);
    // Code-built: form and element name "codeCreate".
    UIFlowLayoutPanel(const engine::Size& size, FlowHorizontalLayoutType rows, FlowVerticalLayoutType items,
                      FlowVerticalLayoutType block, int hSpacing, int vSpacing);
    bool init() override;

    void pushBack(UIBase* element);
    void remove(UIBase* element);
    void remove(int index);
    void removeAll();
    void doLayout();
    void onChildCreateComplete() override;
    // Returns the live list, not a copy: pushing or removing elements while iterating over it
    // invalidates the iterators.
    const std::vector<UIBase*>& getFlowElements() const { return flow_; }

    // These five settings are plain public fields, so assigning one moves nothing by itself.
    FlowHorizontalLayoutType rowAlignment = Left;
    FlowVerticalLayoutType itemAlignment = Top;
    FlowVerticalLayoutType blockAlignment = Top;
    bool autoLayout = true;
    float hSpacing = 0, vSpacing = 0;

private:
    void postRemoval(UIBase* element, bool checkLife);
    std::vector<UIBase*> flow_;
    UISourceControlData data_;
    bool codeBuilt_ = false;
    engine::Size codeSize_;
};

class UIShrinkGroup : public CreateSimpleT<UIShrinkGroup, UIBase> {
public:
    struct ShrinkChildData {
        UIBase* element = nullptr;
        int32_t unlockLevel = 0;
        int32_t order = 0;
    };
    UIShrinkGroup() = default;
    UIShrinkGroup(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;

    void delayInitBy(const std::string& switchName, const std::string& children);
    void removeSpecifyChildByName(const std::string& name);
    void doChildShrinkLogic(bool expand, bool quiet);
    void firstShowChild();
    void showChildInUpdate(bool bounce);
    void update(float dt) override;

    void setLevelSource(std::function<int()> fn) { levelSource_ = std::move(fn); }
    bool isReady() const { return ready_; }
    int getCurrentLevel() const { return currentLevel_; }
    const std::vector<ShrinkChildData>& getShrinkChildren() const { return children_; }
    const std::vector<engine::Vec2>& getSlots() const { return slots_; }
    const engine::Vec2& getAppearPoint() const { return appearPoint_; }

private:
    // The pointers lead into children_, so they dangle once that vector grows, shrinks or is
    // reassigned; use them at once and don't store them.
    std::vector<ShrinkChildData*> unlocked();
    void lockSwitchWhileMoving();
    UICheckBox* switch_ = nullptr;
    std::vector<engine::Vec2> slots_;
    std::vector<ShrinkChildData> children_;
    bool ready_ = false;
    int32_t currentLevel_ = -1;
    float moveSeconds_ = 0.3f;
    engine::Vec2 appearPoint_;
    // Empty until setLevelSource() is called. Calling an empty std::function throws, so test it
    // first.
    std::function<int()> levelSource_;
    UISourceControlData data_;
};

class UIRelativeBox : public CreateSimpleT<UIRelativeBox, UIBase> {
public:
    // The numbers agree with the cases of widget::anchorPoint(): TopLeft is 1 and gives {0, h},
    // Right is 8 and gives {w, h / 2}. Reordering the names would break that match.
    enum PositionType : int32_t {
        Center = 0, TopLeft, BottomLeft, TopRight, BottomRight, Top, Bottom, Left, Right,
    };
    UIRelativeBox() = default;
    UIRelativeBox(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;
    // Only stores the type; nothing is moved here.
    virtual void setType(PositionType t) { positionType_ = t; }
    PositionType getType() const { return positionType_; }
    void reLocate();
    void beforeRunEnterAction() override;
    // Deliberately empty override: the inherited reaction to finished children does not run for
    // this class.
    void onChildCreateComplete() override {}

private:
    PositionType positionType_ = Center;
    UISourceControlData data_;
};

}  // namespace fw
