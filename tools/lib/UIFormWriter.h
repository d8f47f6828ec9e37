#pragma once
// The writer of the two UI layout files, "UI/uiform.bin" (forms and their elements) and
// "UI/uicontrol.bin" (widget field schemas and each form's control settings); the layout of both is
// described in qelCore/ui/UILayoutData.h. The writer writes what it is given (tests build damaged files
// with it); the form compiler (UIFormSource.h) checks the authoring rules before it calls it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct UIElementRecord {
    std::string name;
    std::string parent;
    // The 25 layout values; 22-24 are written only when value 0 is 3.
    std::array<int16_t, 25> values{};
    UIElementRecord() { values.fill(0); values[22] = values[23] = values[24] = -1; }
};

struct UIFormRecord {
    std::string name;
    std::vector<UIElementRecord> elements;
};

struct UIGroupRecord {
    std::vector<int16_t> values;
    std::string name;
};

struct UILayoutFile {
    std::vector<std::string> animations;
    std::vector<UIGroupRecord> groups;
    std::vector<UIFormRecord> forms;
};

// One control value; kind says how it is written (1 str, 2 i32, 3 i16, 4 u32, 5 i32 hundredths, 6 i16;
// any other kind writes nothing). number holds integers, colours and hundredths.
struct UIFieldValue {
    int kind = 2;
    std::string text;
    int64_t number = 0;
};

struct UIControlRecord {
    std::string name;
    int type = 0;  // negative: the record ends after the type id
    std::vector<UIFieldValue> values;
};

struct UIControlSection {
    std::string form;
    std::vector<UIControlRecord> controls;
};

struct UISchemaRecord {
    std::string typeName;
    std::vector<int16_t> kinds;
};

struct UIControlFile {
    std::vector<UISchemaRecord> schemas;
    std::vector<UIControlSection> sections;
};

// False (with the reason) when a list or text is longer than the format allows.
bool writeUILayoutFile(const UILayoutFile& file, std::vector<uint8_t>& out, std::string& error);
bool writeUIControlFile(const UIControlFile& file, std::vector<uint8_t>& out, std::string& error);

// Reads the files back in the writer's terms (for the dump); false with the reason on damaged data.
bool readUILayoutFile(const std::vector<uint8_t>& bytes, UILayoutFile& file, std::string& error);
bool readUIControlFile(const std::vector<uint8_t>& bytes, UIControlFile& file, std::string& error);

}  // namespace tools
