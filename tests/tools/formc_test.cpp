// The form compiler: the demo forms compile to the built files, the dump gives them back byte for byte,
// and each authoring rule refuses a broken source with the file, form, element and field in the message.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ActionSource.h"
#include "UIFormSource.h"
#include "support/Files.h"

namespace {

using gdtest::readText;
using gdtest::readBytes;

// Form paths from ui.json are relative to this directory, so it is put in front of each one before
// reading.
const std::string kUI = std::string(GD_SOURCE_DIR) + "/content/ui/";
const std::string kAssets = GD_ASSETS_DIR;

// Parses the demo actions for the tests that need them. The check is EXPECT_TRUE because the
// ASSERT forms work only in functions returning void, so after a parse failure the test is marked
// failed but the caller still gets whatever f holds.
tools::ActionFile demoActions() {
    tools::ActionFile f;
    std::string error;
    EXPECT_TRUE(tools::parseActionSource(readText(std::string(GD_SOURCE_DIR) + "/content/actions/gameaction.json"),
                                         "gameaction.json", f, error))
        << error;
    return f;
}

// Makes two round trips from one compile. The forms compile to layout and controls, which are
// compared with the built assets; then they are dumped and recompiled twice, first with the field
// names from ui.json and then without them. Each recompile must give the same two byte arrays.
TEST(FormCompiler, DemoFormsCompileToTheBuiltFilesAndDumpBackExactly) {
    const std::string set = readText(kUI + "ui.json");
    std::vector<std::string> paths;
    std::string error;
    ASSERT_TRUE(tools::listUIFormFiles(set, "ui.json", paths, error)) << error;
    // The count is exact, so adding a form to ui.json or removing one means changing this number
    // too.
    EXPECT_EQ(paths.size(), 62u);  // the game's layouts and controls, the widget showcase "widgets" and "rich_text"
    std::vector<tools::UIFormSourceFile> forms;
    // The path is kept as listed, without the directory, beside the text read from it.
    for (const std::string& p : paths) forms.push_back({p, readText(kUI + p)});
    const tools::ActionFile actions = demoActions();
    std::vector<uint8_t> layout, controls;
    ASSERT_TRUE(tools::compileUIForms(set, "ui.json", forms, &actions, layout, controls, error)) << error;
    EXPECT_EQ(layout, readBytes(kAssets + "/UI/uiform.bin"));
    EXPECT_EQ(controls, readBytes(kAssets + "/UI/uicontrol.bin"));

    std::string dumpedSet;
    std::vector<tools::UIFormSourceFile> dumped;
    ASSERT_TRUE(tools::dumpUIForms(layout, controls, set, dumpedSet, dumped, error)) << error;
    // The recompiled bytes go into their own vectors, so layout and controls keep the first
    // compile's result as the reference for both round trips.
    std::vector<uint8_t> l2, c2;
    ASSERT_TRUE(tools::compileUIForms(dumpedSet, "dump", dumped, &actions, l2, c2, error)) << error;
    EXPECT_EQ(l2, layout);
    EXPECT_EQ(c2, controls);
    // Without the schemas the fields are named by number; the bytes are the same.
    ASSERT_TRUE(tools::dumpUIForms(layout, controls, "", dumpedSet, dumped, error)) << error;
    // dumped still holds the named forms of the first dump when the second one starts, so looking
    // in element 0 relies on the call replacing the list and not appending to it.
    EXPECT_NE(dumped[0].json.find("\"f1\""), std::string::npos);
    // No action file is passed this time, so this recompile has to succeed without looking any
    // action up.
    ASSERT_TRUE(tools::compileUIForms(dumpedSet, "dump", dumped, nullptr, l2, c2, error)) << error;
    EXPECT_EQ(l2, layout);
    EXPECT_EQ(c2, controls);
}

// One control type with seven fields. A field's place in this list is its index in a compiled
// record's values: anchor is 0, colour 5 and scale 6, which the tests below depend on. Only enter
// and out are marked as actions.
const char* const kSet = R"({"format": "uiset", "animations": ["a", "b"],
  "types": [{"type": 0, "name": "Box", "fields": [{"name": "anchor", "kind": 2}, {"name": "enter", "kind": 2, "action": true},
                                                  {"name": "out", "kind": 2, "action": true}, {"name": "text", "kind": 1},
                                                  {"name": "size", "kind": 3}, {"name": "colour", "kind": 4},
                                                  {"name": "scale", "kind": 5}]}],
  "forms": ["p.json"]})";

// A pop-up "p" whose panel closes it with action 2 of the demo actions; the case replaces `from` by `to`.
const char* const kForm = R"({"format": "uiform", "form": "p", "popup": true, "elements": [
  {"name": "p", "rect": [0, 0, 720, 1280], "control": {"type": "Box", "fields": {"anchor": 0}}},
  {"name": "panel", "rect": [60, 400, 600, 480], "animation": {"file": "a"},
   "control": {"type": "Box", "fields": {"enter": 1, "out": 2, "text": "hi", "size": 3, "colour": "#FF102030", "scale": 1.25}}},
  {"name": "kid", "parent": "panel", "control": {"type": 0}}]})";

// Compiles one form text as p.json, the only form kSet lists. The output pointers may be null, and
// when given they are filled even if the compile fails, so a caller should look at them only after
// a true result.
bool compile(const std::string& form, std::string& error, std::vector<uint8_t>* controlsOut = nullptr,
             std::vector<uint8_t>* layoutOut = nullptr, const tools::ActionFile* with = nullptr) {
    // Parsed once, on the first call, and shared by all later ones. A test that needs other
    // actions passes its own through `with` instead of changing these.
    static const tools::ActionFile actions = demoActions();
    std::vector<uint8_t> layout, controls;
    const bool ok =
        tools::compileUIForms(kSet, "set.json", {{"p.json", form}}, with ? with : &actions, layout, controls, error);
    if (controlsOut) *controlsOut = controls;
    if (layoutOut) *layoutOut = layout;
    return ok;
}

// Returns kForm with the first occurrence of `from` replaced. A fragment that is no longer in
// kForm fails the test here; otherwise a case that expects success could pass on the unedited
// form.
std::string replaced(const std::string& from, const std::string& to) {
    std::string s = kForm;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

// The unedited form must compile first. That way a refusal in a case built by replaced() comes
// from its one edit and not from the base form.
TEST(FormCompiler, TheAuthoringRules) {
    std::string error;
    std::vector<uint8_t> controls;
    ASSERT_TRUE(compile(kForm, error, &controls)) << error;
    tools::UIControlFile cf;
    ASSERT_TRUE(tools::readUIControlFile(controls, cf, error)) << error;
    // Record 1 is the panel, after the form's own element. It sets six fields and leaves out
    // anchor, yet the record holds a value for each of the type's seven fields, so the indexes
    // stay fixed.
    ASSERT_EQ(cf.sections[0].controls[1].values.size(), 7u);
    EXPECT_EQ(cf.sections[0].controls[1].values[5].number, 0xFF102030);
    // A decimal is stored in hundredths: 1.25 becomes 125. The value 1.255 would need 125.5, which
    // is why the case below is refused.
    EXPECT_EQ(cf.sections[0].controls[1].values[6].number, 125);
    struct Case {
        const char* what;
        std::string source;
        std::vector<std::string> inMessage;
    } cases[] = {
        {"element 0 not named after the form", replaced(R"({"name": "p", "rect")", R"({"name": "q", "rect")"),
         {"p.json", "form \"p\"", "element \"q\"", "named after the form"}},
        {"element 0 with a relayout", replaced(R"("rect": [0, 0, 720, 1280],)", R"("rect": [0, 0, 720, 1280], "relayout": 1,)"),
         {"element \"p\"", "relayout 0"}},
        {"a top-level parent named after the form", replaced(R"("parent": "panel")", R"("parent": "p")"),
         {"element \"kid\"", "parent \"\""}},
        {"a parent that names no element", replaced(R"("parent": "panel")", R"("parent": "nobody")"),
         {"element \"kid\"", "names no element"}},
        {"a field of the wrong kind", replaced(R"("text": "hi")", R"("text": 5)"),
         {"element \"panel\"", "field \"text\"", "kind 1"}},
        {"a 16-bit field out of range", replaced(R"("size": 3)", R"("size": 70000)"), {"field \"size\"", "16-bit"}},
        {"a decimal with three places", replaced(R"("scale": 1.25)", R"("scale": 1.255)"), {"field \"scale\"", "two places"}},
        {"an unknown field", replaced(R"("size": 3)", R"("sise": 3)"), {"field \"sise\"", "no such field"}},
        {"an action that does not exist", replaced(R"("enter": 1)", R"("enter": 470)"), {"field \"enter\"", "action 470"}},
        {"an animation file not listed", replaced(R"({"file": "a"})", R"({"file": "zz"})"),
         {"element \"panel\"", "animation", "\"zz\""}},
        {"a third animation without kind 3", replaced(R"("animation": {"file": "a"})", R"("animation3": {"file": "a"})"),
         {"element \"panel\"", "kind 3"}},
        {"a pop-up whose out action does not close it", replaced(R"("out": 2)", R"("out": 4)"),
         {"p.json", "form \"p\"", "out action closes it"}},
        {"a form without a control record",
         R"({"format": "uiform", "form": "p", "elements": [{"name": "p"}, {"name": "a"}]})", {"no control record"}},
        {"an element name twice", replaced(R"({"name": "kid")", R"({"name": "panel")"), {"element \"panel\"", "second element"}},
    };
    for (const Case& c : cases) {
        // Cleared so that text left by the previous case cannot satisfy this one. Every listed
        // part must appear, which ties the message to the right element and field as well as to
        // the rule.
        error.clear();
        EXPECT_FALSE(compile(c.source, error)) << c.what;
        for (const std::string& part : c.inMessage) EXPECT_NE(error.find(part), std::string::npos) << c.what << ": " << error;
    }
}

// An element without "align" gets align -1 (placed by its rectangle alone); 0 would move it to its
// parent's corner.
TEST(FormCompiler, AnElementWithoutAlignGetsAlignMinusOne) {
    std::string error;
    std::vector<uint8_t> layout;
    ASSERT_TRUE(compile(replaced(R"({"name": "kid", "parent": "panel",)", R"({"name": "kid", "parent": "panel", "align": 0,)"),
                        error, nullptr, &layout))
        << error;
    tools::UILayoutFile lf;
    ASSERT_TRUE(tools::readUILayoutFile(layout, lf, error)) << error;
    // Element 2 is the kid and values[5] is its align. A written 0 must stay 0 and not be taken
    // for a missing value.
    EXPECT_EQ(lf.forms[0].elements[2].values[5], 0);
    ASSERT_TRUE(compile(kForm, error, nullptr, &layout)) << error;
    ASSERT_TRUE(tools::readUILayoutFile(layout, lf, error)) << error;
    // Checked before the loop, which would pass without testing anything if the list were empty.
    ASSERT_EQ(lf.forms[0].elements.size(), 3u);
    for (const tools::UIElementRecord& e : lf.forms[0].elements) EXPECT_EQ(e.values[5], -1) << e.name;
}

// A pop-up whose closing out action is action 0 is accepted: action 0 is an action like any other.
TEST(FormCompiler, APopUpMayCloseWithActionZero) {
    // A local copy, so the change to slot 0 does not reach the actions shared by the other tests.
    tools::ActionFile actions = demoActions();
    ASSERT_GT(actions.actions.size(), 2u);
    ASSERT_TRUE(actions.actions[2].hasTree);
    // Action 2 is the out action with which the unedited form is accepted. Copied into slot 0, it
    // makes action 0 one that closes the pop-up, so a refusal could only come from treating 0 as
    // no action.
    actions.actions[0] = actions.actions[2];
    std::string error;
    EXPECT_TRUE(compile(replaced(R"("out": 2)", R"("out": 0)"), error, nullptr, nullptr, &actions)) << error;
}

}  // namespace
