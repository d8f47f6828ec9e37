#pragma once
// The tables read from the two UI layout files and every query on them. fw::UIManager owns one and
// answers the layout queries through it; the readers are also reachable on their own (tools, fuzzing).
//
// "UI/uiform.bin" (all numbers big-endian; str = i16 byte length + UTF-8 bytes; a count below 1 is an
// empty list): i16 A, A x str animation file names; i16 B, B x group (i16 K, K x i16, str name); i16 F,
// F x form (i16 E, str form name, E x element (str name, str parent name, 22 x i16 layout values, and
// 3 x i16 more when value 0 is 3)).
// "UI/uicontrol.bin": i16 T, T x schema (str type name, i16 N, N x i16 field kind); i16 G, G x form
// section (str form name, i16 C, C x control (str name, i16 type id; when not negative: i16 V, V values
// encoded by the schema's field kinds: 1 str, 2 i32, 3 i16, 4 u32, 5 i32 hundredths, 6 i16)).
//
// A file is taken whole or not at all: a missing file logs "LoadFile :<path> Failed!"; a truncated one,
// a type id at or past the schema count, a value count above the schema's field count, or a count that
// cannot fit in the bytes left logs what is wrong and leaves every table as it was. A schema field of a
// kind outside 1-6 reads nothing but keeps its slot (index -1) so the later fields keep their numbers.
//
// Every query answers an absent name or index with its empty result (0, the zero rectangle,
// "unknownFile", the invalid index, null, the invalid record).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "qelCore/ui/UIData.h"

namespace fw {

struct UIDataIndex {
    int32_t formIndex = -1;
    int32_t elementIndex = -1;
    std::string parentName;
    bool valid() const { return formIndex >= 0 && elementIndex >= 0; }
};

class UILayoutData {
public:
    UILayoutData();
    ~UILayoutData();
    UILayoutData(const UILayoutData&) = delete;
    UILayoutData& operator=(const UILayoutData&) = delete;

    // Read through the file layer. False when nothing was taken (logged).
    bool initUIDataWithFile(const std::string& path);
    bool initUIControlDataWithFile(const std::string& path);
    // The same over bytes in memory; name is used in the log lines.
    bool loadLayout(const unsigned char* data, size_t size, const std::string& name);
    bool loadControls(const unsigned char* data, size_t size, const std::string& name);
    // Empties every table.
    void clear();
    // Takes every table of `other` (left empty) when this one holds none: files read elsewhere, on
    // another thread say, become this one's at no cost. False, and nothing changes, when this one holds
    // tables already (load the files into it instead).
    bool adoptTables(UILayoutData&& other);
    bool empty() const;

    // ---- layout ----
    int getBlockDataByType(int formIndex, int elementIndex, FormDataType k) const;
    // Whether the layout has element elementIndex of form formIndex.
    bool hasElement(int formIndex, int elementIndex) const;
    int getBlockDataByType(const std::string& form, const std::string& element, FormDataType k) const;
    engine::Rect getBlockRect(const std::string& form, const std::string& element) const;
    const std::string& getAniFileNameByUIAniID(int id) const;
    const UIDataIndex& getUIDataIndexByName(const std::string& form, const std::string& element) const;
    BlockTreeData* getBlockTreeDataByName(const std::string& form, const std::string& element) const;
    BlockTreeData* getBlockTreeDataByName(const BlockTreeData* from, const std::string& element) const;
    // The form's root node (named after the form), or null.
    BlockTreeData* getFormTree(const std::string& form) const;
    std::string getBlockFatherName(const std::string& form, const std::string& element) const;

    const std::vector<std::string>& getAnimationNames() const { return animations_; }
    const std::vector<std::string>& getGroupNames() const { return groupNames_; }
    size_t getFormCount() const { return layoutValues_.size(); }
    // The names of the forms that have a tree, in name order.
    std::vector<std::string> getFormNames() const;

    // ---- controls ----
    const std::vector<UISourceControlType>& getSchemas() const { return schemas_; }
    const UISourceControlData& getUISourceControlData(const std::string& form, const std::string& control) const;
    // The form's controls, or null.
    const UIControlMap* getFormControls(const std::string& form) const;
    std::vector<std::string> getControlFormNames() const;

    int getControlIntDataByFindIndex(int poolIndex) const;
    unsigned int getControlUIntDataByFindIndex(int poolIndex) const;
    float getControlFloatDataByFindIndex(int poolIndex) const;
    const std::string& getControlStringDataByFindIndex(int poolIndex) const;

    // Field k of a control read as the kind's type: the default when the field is absent; the default
    // and a logged error when the field was stored with a kind of another pool.
    int getFieldInt(const UISourceControlData& data, size_t k, int def = 0) const;
    unsigned int getFieldUInt(const UISourceControlData& data, size_t k, unsigned int def = 0) const;
    float getFieldFloat(const UISourceControlData& data, size_t k, float def = 0.f) const;
    std::string getFieldString(const UISourceControlData& data, size_t k, const std::string& def = "") const;

    size_t getStringPoolSize() const { return strings_.size(); }
    size_t getIntPoolSize() const { return ints_.size(); }
    size_t getUIntPoolSize() const { return uints_.size(); }
    size_t getFloatPoolSize() const { return floats_.size(); }

    static const UISourceControlData& invalidControlData();
    static const UIDataIndex& invalidIndex();

private:
    bool fieldOfPool(const UISourceControlData& data, size_t k, UIValuePool pool, int32_t& index) const;

    std::vector<std::string> animations_;
    std::vector<std::string> groupNames_;
    // form index -> element index -> the 25 values.
    std::vector<std::vector<std::vector<int16_t>>> layoutValues_;
    std::map<std::string, std::map<std::string, UIDataIndex>> index_;
    std::map<std::string, BlockTreeData*> roots_;
    std::vector<std::unique_ptr<BlockTreeData>> nodes_;

    std::vector<UISourceControlType> schemas_;
    std::map<std::string, UIControlMap> controls_;
    std::vector<std::string> strings_;
    std::vector<int32_t> ints_;
    std::vector<uint32_t> uints_;
    std::vector<float> floats_;
    std::unordered_map<std::string, int32_t> stringIndex_;
    std::unordered_map<int32_t, int32_t> intIndex_;
    std::unordered_map<uint32_t, int32_t> uintIndex_;
    std::unordered_map<int32_t, int32_t> floatIndex_;  // keyed by the hundredths as stored
};

}  // namespace fw
