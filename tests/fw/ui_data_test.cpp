// The two UI layout files: what the reader keeps, every query's answer for absent names, and damaged
// files (each refused whole with a logged error).
#include "ui_fixture.h"

namespace uitest {
namespace {

using tools::UIFieldValue;

class UIData : public UITest {};

TEST_F(UIData, ElementValuesTreeAndIndex) {
    ASSERT_TRUE(load({{"f",
                       {{"f", "", 0, {{1, 7}}},
                        {"bt2", "", 0, {{0, 3}, {22, 1}, {23, 2}, {24, 3}, {9, 10}, {10, 20}, {11, 30}, {12, 40}}},
                        {"bt10", "", 0, {{1, 5}}},
                        {"kid", "bt2", 0, {}},
                        {"dup", "", 0, {{1, 1}}},
                        {"dup", "bt10", 0, {{1, 2}}},
                        {"orphan", "nobody", 0, {}},
                        {"underRoot", "f", 0, {}}}}}));
    fw::UIManager& m = ui();
    // Kind 3 carries values 22-24; another kind reads them as -1.
    EXPECT_EQ(m.getBlockDataByType("f", "bt2", 22), 1);
    EXPECT_EQ(m.getBlockDataByType("f", "bt2", 24), 3);
    EXPECT_EQ(m.getBlockDataByType("f", "bt10", 22), -1);
    EXPECT_EQ(m.getBlockDataByType("f", "bt10", 1), 5);
    EXPECT_EQ(m.getBlockRect("f", "bt2").size.height, 40.f);
    EXPECT_EQ(m.getBlockRect("f", "bt2").origin.x, 10.f);
    // Element 0 has an index entry and values, but no tree node.
    EXPECT_EQ(m.getBlockDataByType("f", "f", 1), 7);
    EXPECT_EQ(m.getBlockTreeDataByName("f", "f"), nullptr);
    // Children in byte-wise name order.
    fw::BlockTreeData* root = m.getFormTree("f");
    ASSERT_NE(root, nullptr);
    std::vector<std::string> order;
    for (auto& c : root->children) order.push_back(c.first);
    EXPECT_EQ(order, (std::vector<std::string>{"bt10", "bt2"}));
    EXPECT_NE(m.getBlockTreeDataByName("f", "kid"), nullptr);
    // Duplicates: the index keeps the first, the tree the last (under bt10).
    EXPECT_EQ(m.getUIDataIndexByName("f", "dup").elementIndex, 4);
    EXPECT_EQ(m.getBlockDataByType("f", "dup", 1), 1);
    EXPECT_EQ(root->children.count("dup"), 0u);
    EXPECT_EQ(root->children.at("bt10")->children.count("dup"), 1u);
    // Unknown parents (and element 0's name) leave an element out of the tree, not out of the index.
    EXPECT_EQ(m.getBlockTreeDataByName("f", "orphan"), nullptr);
    EXPECT_EQ(m.getBlockTreeDataByName("f", "underRoot"), nullptr);
    EXPECT_EQ(m.getUIDataIndexByName("f", "orphan").elementIndex, 6);
    EXPECT_EQ(m.getBlockFatherName("f", "orphan"), "nobody");
    EXPECT_EQ(m.getAniFileNameByUIAniID(1), "ani_b");
}

// An element that names itself as its parent is reported and left out of the tree with its children;
// it never becomes its own child (a cycle that a search below it would never leave).
TEST_F(UIData, AnElementThatIsItsOwnParentIsReportedAndLeftOut) {
    ASSERT_TRUE(load({{"f", {{"f", "", 0, {}}, {"bt1", "", 0, {}}, {"self", "self", 0, {}}, {"kid", "self", 0, {}}}}}));
    EXPECT_TRUE(logged("element \"self\" of form \"f\" is its own parent"));
    EXPECT_EQ(ui().getBlockTreeDataByName("f", "self"), nullptr);
    EXPECT_EQ(ui().getBlockTreeDataByName("f", "kid"), nullptr);
    EXPECT_EQ(ui().getBlockTreeDataByName("f", "nothing"), nullptr);
    EXPECT_NE(ui().getBlockTreeDataByName("f", "bt1"), nullptr);
    EXPECT_EQ(ui().getBlockFatherName("f", "self"), "self");
}

TEST_F(UIData, AbsentAnswers) {
    ASSERT_TRUE(load({{"f", {{"f", ""}, {"a", ""}}}}));
    fw::UIManager& m = ui();
    EXPECT_EQ(m.getBlockDataByType(-1, 0, 1), 0);
    EXPECT_EQ(m.getBlockDataByType(0, 99, 1), 0);
    EXPECT_EQ(m.getBlockDataByType(5, 0, 1), 0);
    EXPECT_EQ(m.getBlockDataByType("f", "zz", 1), 0);
    EXPECT_EQ(m.getBlockRect("nope", "a").size.width, 0.f);
    EXPECT_EQ(m.getAniFileNameByUIAniID(-1), "unknownFile");
    EXPECT_EQ(m.getAniFileNameByUIAniID(2), "unknownFile");
    EXPECT_FALSE(m.getUIDataIndexByName("f", "zz").valid());
    EXPECT_EQ(m.getUIDataIndexByName("f", "zz").parentName, "");
    EXPECT_EQ(m.getBlockTreeDataByName("nope", "a"), nullptr);
    EXPECT_EQ(m.getBlockTreeDataByName("f", "zz"), nullptr);
    EXPECT_EQ(m.getUISourceControlData("f", "zz").type, -1);
    EXPECT_EQ(m.getUISourceControlData("nope", "a").fieldCount(), 0u);
    EXPECT_EQ(m.getControlIntDataByFindIndex(99), 0);
    EXPECT_EQ(m.getControlUIntDataByFindIndex(-1), 0u);
    EXPECT_EQ(m.getControlFloatDataByFindIndex(99), 0.f);
    EXPECT_EQ(m.getControlStringDataByFindIndex(99), "");
}

TEST_F(UIData, ControlsPoolsAndKinds) {
    ASSERT_TRUE(load({{"f",
                       {{"f", "", 0, {}, {I(0), I(1), I(2)}},
                        {"t1", "", 1, {}, {S("hello"), {5, "", 150}, {4, "", 0xFF102030}, {6, "", -4}}},
                        {"t2", "", 1, {}, {S("hello"), {5, "", 150}}},
                        {"neg", "", -1},
                        {"odd", "", 2, {}, {I(7), {9, "", 0}, I(8)}},
                        {"after", "", 0, {}, {I(4)}}}}}));
    fw::UIManager& m = ui();
    const auto& t1 = m.getUISourceControlData("f", "t1");
    const auto& t2 = m.getUISourceControlData("f", "t2");
    EXPECT_EQ(t1.type, 1);
    EXPECT_EQ(t1.fieldIndexes[0], t2.fieldIndexes[0]);  // equal texts share one entry
    EXPECT_EQ(m.getControlStringDataByFindIndex(t2.fieldIndexes[0]), "hello");
    EXPECT_FLOAT_EQ(m.getFieldFloat(t1, 1), 1.5f);
    EXPECT_EQ(m.getFieldUInt(t1, 2), 0xFF102030u);
    EXPECT_EQ(m.getFieldInt(t1, 3), -4);
    EXPECT_EQ(m.getFieldString(t2, 0), "hello");
    // A negative type stores nothing and the next record follows directly.
    EXPECT_EQ(m.getUISourceControlData("f", "neg").type, -1);
    EXPECT_EQ(m.getFieldInt(m.getUISourceControlData("f", "after"), 0), 4);
    // A kind outside 1-6 keeps its slot: field 2 is still field 2.
    const auto& odd = m.getUISourceControlData("f", "odd");
    ASSERT_EQ(odd.fieldCount(), 3u);
    EXPECT_EQ(odd.fieldIndexes[1], -1);
    EXPECT_EQ(m.getFieldInt(odd, 2), 8);
    // Absent field: the default, no log; another kind's getter: the default and a log line.
    logs.clear();
    EXPECT_EQ(m.getFieldInt(t2, 3, 42), 42);
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(m.getFieldInt(t1, 0, 9), 9);
    EXPECT_EQ(m.getFieldString(t1, 1, "d"), "d");
    EXPECT_TRUE(logged("read as"));
}

// Tables read elsewhere (the preload reads the files on a thread) are taken whole by a holder without
// tables, and answer there as they did; one that holds tables already takes nothing.
TEST_F(UIData, TablesReadElsewhereAreTakenWhole) {
    fw::UILayoutData staged;
    std::vector<uint8_t> layout, controls;
    buildFiles({{"f", {{"f", "", 0, {}}, {"bt2", "", 1, {{1, 5}, {9, 10}}, {S("hello"), {5, "", 150}}}}}},
               layout, controls);
    ASSERT_TRUE(staged.loadLayout(layout.data(), layout.size(), "uiform.bin"));
    ASSERT_TRUE(staged.loadControls(controls.data(), controls.size(), "uicontrol.bin"));
    fw::UIManager& m = ui();
    ASSERT_TRUE(m.empty());
    ASSERT_TRUE(m.adoptTables(std::move(staged)));
    EXPECT_TRUE(staged.empty());
    EXPECT_EQ(staged.getFormTree("f"), nullptr);
    EXPECT_EQ(m.getBlockDataByType("f", "bt2", 1), 5);
    EXPECT_EQ(m.getBlockRect("f", "bt2").origin.x, 10.f);
    ASSERT_NE(m.getFormTree("f"), nullptr);
    EXPECT_EQ(m.getBlockTreeDataByName("f", "bt2"), m.getFormTree("f")->children.at("bt2"));
    const fw::UISourceControlData& bt2 = m.getUISourceControlData("f", "bt2");
    EXPECT_EQ(m.getFieldString(bt2, 0), "hello");
    EXPECT_FLOAT_EQ(m.getFieldFloat(bt2, 1), 1.5f);

    fw::UILayoutData other;
    ASSERT_TRUE(other.loadLayout(layout.data(), layout.size(), "uiform.bin"));
    EXPECT_FALSE(m.adoptTables(std::move(other)));
    EXPECT_FALSE(other.empty());
    EXPECT_EQ(m.getBlockDataByType("f", "bt2", 1), 5);
}

TEST_F(UIData, MissingFilesAreLogged) {
    EXPECT_FALSE(ui().initUIDataWithFile("UI/no_such_form.bin"));
    EXPECT_TRUE(logged("LoadFile :UI/no_such_form.bin Failed!"));
    EXPECT_FALSE(ui().initUIControlDataWithFile("UI/no_such_control.bin"));
    EXPECT_TRUE(logged("LoadFile :UI/no_such_control.bin Failed!"));
    EXPECT_EQ(ui().createFormByName("f", false), nullptr);
}

TEST_F(UIData, TruncatedFilesAreRefusedAtEveryCut) {
    std::vector<uint8_t> layout, controls;
    buildFiles({{"f", {{"f", "", 0, {{0, 3}}}, {"a", "", 1, {}, {S("x"), {5, "", 1}}}}}}, layout, controls);
    for (size_t cut = 0; cut < layout.size(); ++cut) {
        logs.clear();
        ui().resetForTests();
        EXPECT_FALSE(ui().loadLayout(layout.data(), cut, "uiform.bin")) << "cut " << cut;
        EXPECT_FALSE(logs.empty()) << "cut " << cut;
        EXPECT_EQ(ui().getFormTree("f"), nullptr);
        EXPECT_TRUE(ui().getAnimationNames().empty()) << "cut " << cut;
    }
    for (size_t cut = 0; cut < controls.size(); ++cut) {
        logs.clear();
        ui().resetForTests();
        EXPECT_FALSE(ui().loadControls(controls.data(), cut, "uicontrol.bin")) << "cut " << cut;
        EXPECT_FALSE(logs.empty()) << "cut " << cut;
        EXPECT_EQ(ui().getFormControls("f"), nullptr);
        EXPECT_TRUE(ui().getSchemas().empty());
        EXPECT_EQ(ui().getStringPoolSize(), 0u);
    }
}

TEST_F(UIData, CorruptControlFilesAreRefused) {
    struct Case {
        const char* what;
        tools::UIControlRecord record;
        const char* message;
    } cases[] = {
        {"type id at the schema count", {"a", 3, {}}, "past the 3 widget types"},
        {"more values than fields", {"a", 0, {I(1), I(2), I(3), I(4)}}, "4 values"},
    };
    for (const Case& c : cases) {
        logs.clear();
        ui().resetForTests();
        tools::UIControlFile f;
        f.schemas = testSchemas();
        f.sections.push_back({"f", {{"ok", 0, {I(1)}}, c.record}});
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeUIControlFile(f, bytes, error));
        EXPECT_FALSE(ui().loadControls(bytes.data(), bytes.size(), "uicontrol.bin")) << c.what;
        EXPECT_TRUE(logged(c.message)) << c.what;
        EXPECT_EQ(ui().getFormControls("f"), nullptr) << c.what;
    }
    // A count that cannot fit in the bytes left is refused before anything is allocated.
    const std::vector<uint8_t> huge = {0x7F, 0xFF, 0, 0};
    EXPECT_FALSE(ui().loadLayout(huge.data(), huge.size(), "uiform.bin"));
    EXPECT_TRUE(logged("cannot fit"));
}

TEST_F(UIData, WriterRoundTrip) {
    std::vector<uint8_t> layout, controls;
    buildFiles({{"f", {{"f", "", 0, {{0, 3}, {22, 4}}}, {"a", "", 1, {}, {S("x"), {5, "", 250}}}}}}, layout, controls);
    tools::UILayoutFile lf;
    tools::UIControlFile cf;
    std::string error;
    ASSERT_TRUE(tools::readUILayoutFile(layout, lf, error)) << error;
    ASSERT_TRUE(tools::readUIControlFile(controls, cf, error)) << error;
    std::vector<uint8_t> l2, c2;
    ASSERT_TRUE(tools::writeUILayoutFile(lf, l2, error));
    ASSERT_TRUE(tools::writeUIControlFile(cf, c2, error));
    EXPECT_EQ(l2, layout);
    EXPECT_EQ(c2, controls);
}

}  // namespace
}  // namespace uitest
