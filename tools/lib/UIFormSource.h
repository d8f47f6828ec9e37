#pragma once
// The readable sources of the UI layout files, their compiler (with the authoring rules), and the dump.
//
// A set file names the UI animation list, the ignored groups, the widget schemas with field names, and
// the form files (paths relative to the set file), in form order:
//   { "format": "uiset",
//     "animations": ["boosters", "loading"],                     UI animation id = position
//     "groups": [{"name": "g", "values": [1, 2]}],                 optional
//     "types": [ {"type": 0, "name": "UIAniBox", "fields": [
//                   {"name": "anchor", "kind": 2}, {"name": "enter", "kind": 2, "action": true}, ...]}, ...],
//     "forms": ["forms/cover.json", ...] }
// One file per form:
//   { "format": "uiform", "form": "cover", "popup": false,
//     "elements": [                                                element 0 first: named after the form
//       {"name": "cover", "rect": [0, 0, 720, 1280], "control": {"type": "UIAniBox", "fields": {"enter": 3}}},
//       {"name": "title", "parent": "", "kind": 0, "z": 2, "rect": [x, y, w, h], "align": ["centreX", "top"],
//        "animation": {"file": "loading", "action": 0, "sequence": 0}, "animation2": ..., "animation3": ...,
//        "hidden": false, "scale": [100, 100], "relayout": 1, "nineSlice": 0, "unread": {"6": 0},
//        "control": {"type": "UIButton", "fields": {"anchor": 0, "enter": 18, "click": 7}}}, ... ] }
// Element keys default to: parent "", kind 0, z 0, animations none (-1, -1, -1), align -1 (none), hidden 0,
// rect [0, 0, 0, 0], scale [100, 100], relayout 0, nineSlice 0, unread values 0. "align" is a number or
// a list of "left" 1, "centreX" 2, "right" 4, "top" 8 (70 lower under a notch), "centreY" 16, "bottom"
// 32, "topFixed" 64. "animation3" needs kind 3. A "control" writes the element's control record: "type" a
// schema name or number (negative: a record without values); "fields" by schema field name (or "f<k>");
// the record holds the fields up to the last one given (missing ones below it are 0 / "", and -1 for
// an action field). Field values by
// kind: 1 text, 2 integer, 3 and 6 16-bit integer, 4 unsigned (a number or "#AARRGGBB"), 5 a decimal with
// at most two places; a field of another kind takes null.
//
// The rules (errors name the file, form, element and field): element 0 is named after the form and its
// relayout is 0; elements whose parent is the form use the parent ""; a parent names another element of
// the form; element names are unique in a form; a form has at least one control record; a field's value
// fits its kind; an animation names a listed file (or an id below the list length); an action field names
// -1 or an action of the actions source (when one is given); a pop-up ("popup": true) has an element whose
// out action closes it (a ClosePopUp, or a ClosePopUpByName of its own name, in the action's tree).
//
// The dump writes the set file and the form files back; compile(dump(files)) gives the files byte for
// byte (the dump refuses files whose control records are not one per element in element order).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ActionFileWriter.h"
#include "UIFormWriter.h"

namespace tools {

struct UIFormSourceFile {
    std::string path;  // as named in the set file
    std::string json;
};

// Compiles the set with its form files. actions: the editor actions to check action fields against
// (null: not checked). False with the first error.
bool compileUIForms(const std::string& setJson, const std::string& setName, const std::vector<UIFormSourceFile>& forms,
                    const ActionFile* actions, std::vector<uint8_t>& layout, std::vector<uint8_t>& controls,
                    std::string& error);
// The form file paths the set file names.
bool listUIFormFiles(const std::string& setJson, const std::string& setName, std::vector<std::string>& paths,
                     std::string& error);
// schemaSetJson (may be empty): a set file whose field names the dump uses for types of equal name and
// kinds; other fields are named "f<k>".
bool dumpUIForms(const std::vector<uint8_t>& layout, const std::vector<uint8_t>& controls,
                 const std::string& schemaSetJson, std::string& setJson, std::vector<UIFormSourceFile>& forms,
                 std::string& error);

}  // namespace tools
