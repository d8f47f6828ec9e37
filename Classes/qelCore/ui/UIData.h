#pragma once
// The records of the two UI layout files ("UI/uiform.bin" and "UI/uicontrol.bin") as the UI manager
// keeps them, and the parameters a form or control creator gets.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fw {

class UIBase;

// Index of the 25 layout values of an element (0-24).
using FormDataType = int;
constexpr int kLayoutValueCount = 25;
constexpr int kLayoutValuesAlways = 22;

// Layout values the framework itself reads.
enum LayoutValue : int {
    kLayoutKind = 0,
    kLayoutZOrder = 1,
    kLayoutAni1Id = 2,
    kLayoutAlign = 5,
    kLayoutHidden = 7,
    kLayoutX = 9,
    kLayoutY = 10,
    kLayoutWidth = 11,
    kLayoutHeight = 12,
    kLayoutScaleX = 15,
    kLayoutScaleY = 16,
    kLayoutRelayout = 17,
    kLayoutNineSlice = 18,
    kLayoutAni2Id = 19,
    kLayoutAni3Id = 22,
};
// An element of this kind carries the third animation triple (values 22-24) in the file.
constexpr int kKindWithThirdAnimation = 3;

// One node of a form's element tree. Children are ordered by byte-wise name.
struct BlockTreeData {
    std::string name;
    std::string parentName;
    std::map<std::string, BlockTreeData*> children;
};

// A widget type's field schema.
struct UISourceControlType {
    enum BaseElementType : int32_t {
        Text = 1,
        Int32 = 2,
        Int16 = 3,
        UInt32 = 4,
        Hundredths = 5,
        Short = 6,
    };
    std::string typeName;
    std::vector<BaseElementType> fieldKinds;
};

// Which value pool a field kind's values live in; -1 for a kind outside 1-6.
enum class UIValuePool : int { None = -1, Text = 0, Int = 1, UInt = 2, Float = 3 };
UIValuePool poolOfKind(int kind);

// One control's settings: for field k, the index of its value in the pool of the field's kind.
// fieldKinds[k] is the kind the field was read with; a field of a kind outside 1-6 keeps its slot with
// index -1, so the fields after it keep their numbers.
struct UISourceControlData {
    int32_t type = -1;
    std::vector<int32_t> fieldIndexes;
    std::vector<int32_t> fieldKinds;
    size_t fieldCount() const { return fieldIndexes.size(); }
};

using UIControlMap = std::map<std::string, UISourceControlData>;

// What a registered form or control creator is handed. It only borrows.
struct CustomControlCreateFuncParameters {
    int32_t type;
    const std::string& formName;
    const std::string& controlName;
    const UIControlMap& controls;
    UIBase* parent;
    BlockTreeData* tree;
};

}  // namespace fw
