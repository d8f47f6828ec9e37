// "gameaction.bin" as the action data manager reads it (fixtures from tools/lib's writer), the value pools,
// the cache and clones, the start state, the wrap rule, and damaged files cut at every length.
#include <gtest/gtest.h>

#include <cstring>

#include "ActionFileWriter.h"
#include "action_fixture.h"
#include "engine/actions/ActionInterval.h"
#include "qelCore/base/InputStream.h"

namespace {

using namespace actiontest;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Vec2;
using tools::ActionEntry;
using tools::ActionFile;
using tools::ActionNode;
using tools::ActionSlot;

std::vector<uint8_t> bytesOf(const ActionFile& f) {
    tools::OutputStream out;
    std::string error;
    EXPECT_TRUE(tools::writeActionFile(f, out, &error)) << error;
    return out.bytes();
}

ActionNode node(int16_t type, std::vector<ActionSlot> slots = {}, std::vector<ActionNode> children = {}) {
    ActionNode n;
    n.type = type;
    n.slots = std::move(slots);
    n.children = std::move(children);
    return n;
}
ActionEntry entry(ActionNode tree) {
    ActionEntry e;
    e.hasTree = true;
    e.tree = std::move(tree);
    return e;
}

// Types: 0 sequence, 1 (int32, int16, float, point, pointFloat, point3, string), 2 (int16, an unknown kind 9,
// float), 3 move-by (float, pointFloat).
ActionFile smallFile() {
    ActionFile f;
    f.types = {{"seq", {}}, {"all", {1, 2, 3, 4, 5, 6, 7}}, {"gap", {2, 9, 3}}, {"move", {3, 5}}};
    return f;
}

class ActionFile_ : public ActionTest {};

TEST_F(ActionFile_, SlotsAreReadByTheSchemaIntoSharedPools) {
    ActionFile f = smallFile();
    // Action 0: a node of every kind; action 1: the same values again (7 as int16) and a gap slot.
    f.actions.push_back(entry(node(1, {ActionSlot::Int(7), ActionSlot::Int(-3), ActionSlot::FloatRaw(50),
                                       ActionSlot::Point(10, 20), ActionSlot::Point(1050, -250),
                                       ActionSlot::Point3(1, 2, 3), ActionSlot::Text("hi")})));
    f.actions.push_back(entry(node(2, {ActionSlot::Int(7), ActionSlot::None(), ActionSlot::FloatRaw(50)})));
    const std::vector<uint8_t> b = bytesOf(f);
    ASSERT_TRUE(manager().initWithData(b.data(), b.size()));
    ASSERT_EQ(manager().getControlActionCount(), 2);
    const fw::ActionData& a = manager().getControlAction(0)->actionData;
    const fw::ActionData& g = manager().getControlAction(1)->actionData;
    EXPECT_TRUE(a.hasAction);
    EXPECT_EQ(a.actionType, 1);
    EXPECT_EQ(manager().getIntDataByFindIndex(a.slotIndex(0)), 7);
    EXPECT_EQ(manager().getIntDataByFindIndex(a.slotIndex(1)), -3);
    EXPECT_FLOAT_EQ(manager().getFloatDataByFindIndex(a.slotIndex(2)), 0.5f);
    EXPECT_EQ(manager().getVec2DataByFindIndex(a.slotIndex(3)), Vec2(10, 20));
    EXPECT_EQ(manager().getVec2DataByFindIndex(a.slotIndex(4)), Vec2(10.5f, -2.5f));
    EXPECT_EQ(manager().getVec3DataByFindIndex(a.slotIndex(5)), engine::Vec3(1, 2, 3));
    EXPECT_EQ(manager().getStringDataByFindIndex(a.slotIndex(6)), "hi");
    // 7 as int32 and as int16 share one integer; 0.5 twice is one float; indices count per pool.
    EXPECT_EQ(g.slotIndex(0), a.slotIndex(0));
    EXPECT_EQ(g.slotIndex(2), a.slotIndex(2));
    EXPECT_EQ(manager().getIntPoolSize(), 2u);
    EXPECT_EQ(manager().getFloatPoolSize(), 1u);
    EXPECT_EQ(manager().getVec2PoolSize(), 2u);
    EXPECT_EQ(a.slotIndex(3), 0);
    EXPECT_EQ(a.slotIndex(4), 1);
    // The unknown kind reads nothing and holds index 0 of no pool.
    EXPECT_EQ(g.slotIndex(1), 0);
    EXPECT_EQ(g.slotPool(1), fw::ActionSlotPool::None);
    // Absent indices give each pool's default.
    EXPECT_EQ(manager().getIntDataByFindIndex(99), 0);
    EXPECT_EQ(manager().getFloatDataByFindIndex(-1), 0.f);
    EXPECT_EQ(manager().getVec2DataByFindIndex(5), Vec2());
    EXPECT_EQ(manager().getStringDataByFindIndex(5), "");
}

TEST_F(ActionFile_, NodeLayoutEdges) {
    // A slot count past the schema reads no bytes for the extra slots (the next field is the child
    // count); a negative type takes exactly two bytes; a negative slot count reads no slots.
    ActionFile f = smallFile();
    ActionNode wide = node(3, {ActionSlot::FloatRaw(100), ActionSlot::Point(0, 0), ActionSlot::None(), ActionSlot::None()},
                           {node(-1)});
    ActionNode negativeSlots = node(3, {}, {node(-5)});
    negativeSlots.slotCountOverride = -2;
    f.actions.push_back(entry(node(0, {}, {wide, negativeSlots})));
    const std::vector<uint8_t> b = bytesOf(f);
    ASSERT_TRUE(manager().initWithData(b.data(), b.size()));
    const fw::ActionData& root = manager().getControlAction(0)->actionData;
    ASSERT_EQ(root.childActions.size(), 2u);
    const fw::ActionData& w = root.childActions[0];
    EXPECT_EQ(w.dataIndexes.size(), 4u);
    EXPECT_EQ(w.slotIndex(3), 0);
    ASSERT_EQ(w.childActions.size(), 1u);
    EXPECT_EQ(w.childActions[0].actionType, -1);
    EXPECT_TRUE(w.childActions[0].dataIndexes.empty());
    const fw::ActionData& n = root.childActions[1];
    EXPECT_TRUE(n.dataIndexes.empty());
    ASSERT_EQ(n.childActions.size(), 1u);
    EXPECT_EQ(n.childActions[0].actionType, -5);
    // A node read on its own consumes exactly its bytes: type -1 is two bytes.
    const unsigned char two[] = {0xFF, 0xFF, 0x12};
    fw::InputStream in(two, 3);
    fw::ActionData d;
    ASSERT_TRUE(manager().readActionData(in, d));
    EXPECT_EQ(d.actionType, -1);
    EXPECT_EQ(in.tell(), 2u);
}

TEST_F(ActionFile_, StartStateIsReadAndAppliedAsAnOffset) {
    ActionFile f = smallFile();
    ActionEntry e;
    e.hasInit = true;
    e.init.x = 30;
    e.init.y = -10;
    e.init.scaleX = 150;
    e.init.scaleY = 50;
    e.init.rotX = 10;
    e.init.rotY = -20;
    e.init.rotZ = 45;
    e.init.argb = 0x80FF0000u;  // alpha 128, red
    f.actions.push_back(e);     // a start state and no tree
    f.actions.push_back(ActionEntry());
    const std::vector<uint8_t> b = bytesOf(f);
    ASSERT_TRUE(manager().initWithData(b.data(), b.size()));
    Node* n = addNode(Vec2(100, 100));
    EXPECT_TRUE(manager().setInitDataTo(n, 0));
    EXPECT_EQ(n->getPosition(), Vec2(130, 90));
    EXPECT_EQ(n->getColor(), engine::Color3B(255, 0, 0));
    EXPECT_EQ(n->getOpacity(), 128);
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f);
    EXPECT_EQ(n->getRotation3D(), engine::Vec3(10, -20, 45));
    // Running it again adds the offset again; the number builds nothing, so only the start state applies.
    manager().runActionByNode(n, 0);
    EXPECT_EQ(n->getPosition(), Vec2(160, 80));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    // No start state, a number out of range, a null node: false and no change.
    EXPECT_FALSE(manager().setInitDataTo(n, 1));
    EXPECT_FALSE(manager().setInitDataTo(n, 2));
    EXPECT_FALSE(manager().setInitDataTo(n, -1));
    EXPECT_FALSE(manager().setInitDataTo(nullptr, 0));
    EXPECT_EQ(n->getPosition(), Vec2(160, 80));
}

TEST_F(ActionFile_, ClonesAreIndependentAndTheCachedActionNeverRuns) {
    ASSERT_TRUE(load(R"({"number": 0, "action": {"type": "MoveBy", "slots": [1, [60, 0]]}})"));
    Node* a = addNode();
    Node* b = addNode();
    manager().runActionByNode(a, 0);
    runFor(0.5f);
    manager().runActionByNode(b, 0);
    runFor(0.25f);
    EXPECT_NEAR(a->getPosition().x, 46.f, 0.01f);  // 46 frames of 1/60 s into its second
    EXPECT_NEAR(b->getPosition().x, 15.f, 0.01f);
    EXPECT_EQ(manager().getCachedActionCount(), 1u);
    FiniteTimeAction* cached = manager().getCachedAction(0);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->getTarget(), nullptr);
    FiniteTimeAction* c1 = manager().getGameActionBy(0);
    FiniteTimeAction* c2 = manager().getGameActionBy(0);
    EXPECT_NE(c1, c2);
    EXPECT_NE(c1, cached);
    // Two runs of the same number on one node are two independent copies.
    Node* n = addNode();
    manager().runActionByNode(n, 0);
    manager().runActionByNode(n, 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    runFor(1.f);
    EXPECT_NEAR(n->getPosition().x, 120.f, 0.01f);
}

TEST_F(ActionFile_, NumbersWithoutAnActionRunNothingAndNeverReachTheWrap) {
    // 0: no tree; 1: a root type without a builder; 2: a tree that builds nothing; 3: a move.
    ASSERT_TRUE(load(R"({"number": 0, "start": {"position": [5, 0]}},
                        {"number": 1, "action": {"type": 64}},
                        {"number": 2, "action": {"type": "Sequence"}},
                        {"number": 3, "action": {"type": "MoveBy", "slots": [0.5, [10, 0]]}})",
                     4));
    int wrapped = 0;
    auto wrap = [&](FiniteTimeAction* a) -> FiniteTimeAction* {
        ++wrapped;
        EXPECT_NE(a, nullptr);
        return engine::Sequence::create({a, engine::DelayTime::create(0.5f)});
    };
    Node* n = addNode();
    for (int number : {0, 1, 2, 4, -1}) manager().runActionByNodeBy(n, number, wrap, 5);
    EXPECT_EQ(wrapped, 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(n->getPosition(), Vec2(5, 0));  // only number 0's start state
    EXPECT_EQ(manager().getCachedActionCount(), 0u);
    EXPECT_EQ(manager().getGameActionBy(1), nullptr);
    // The wrap's result runs, tagged.
    manager().runActionByNodeBy(n, 3, wrap, 5);
    EXPECT_EQ(wrapped, 1);
    engine::Action* running = n->getActionByTag(5);
    ASSERT_TRUE(running);
    EXPECT_FLOAT_EQ(static_cast<FiniteTimeAction*>(running)->getDuration(), 1.f);
    // A wrap that returns null runs nothing; tag -1 leaves the action's tag alone.
    manager().runActionByNodeBy(n, 3, [](FiniteTimeAction*) { return static_cast<FiniteTimeAction*>(nullptr); }, 6);
    EXPECT_EQ(n->getActionByTag(6), nullptr);
    manager().runActionByNode(n, 3, -1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    // The invalid id is logged.
    EXPECT_EQ(manager().getGameActionBy(fw::GameActionID::InvalidValue), nullptr);
    EXPECT_TRUE(logged("InvalidValue Used"));
    EXPECT_NE(manager().getGameActionBy(fw::GameActionID(3)), nullptr);
    manager().runActionByNode(nullptr, 3);  // nothing
}

TEST_F(ActionFile_, ASlotOfAnotherKindGivesTheDefaultAndALogLine) {
    // A schema that stores move-by's delta as a string: the builder reads its default (0, 0) and says so.
    // Action 0 puts a point at index 0 of the 2-D pool, where the string's index 0 would lead otherwise.
    ActionFile f;
    f.types.resize(6);
    f.types[4] = {"MoveTo", {3, 5}};
    f.types[5] = {"MoveBy", {3, 7}};
    f.actions.push_back(entry(node(4, {ActionSlot::FloatRaw(50), ActionSlot::Point(20000, 0)})));
    f.actions.push_back(entry(node(5, {ActionSlot::FloatRaw(50), ActionSlot::Text("far")})));
    const std::vector<uint8_t> b = bytesOf(f);
    ASSERT_TRUE(manager().initWithData(b.data(), b.size()));
    ASSERT_EQ(manager().getControlAction(1)->actionData.slotIndex(1), 0);
    FiniteTimeAction* a = manager().getGameActionBy(1);
    ASSERT_TRUE(a);
    EXPECT_TRUE(logged("slot 1 holds a string where a 2-D vector is read"));
    Node* n = addNode(Vec2(3, 4));
    n->runAction(a);
    runFor(0.5f);
    EXPECT_EQ(n->getPosition(), Vec2(3, 4));
    // A slot the node does not have (fewer slots than the builder reads) gives the default quietly.
    logs.clear();
    ASSERT_TRUE(load(R"({"number": 0, "action": {"type": "MoveBy", "slots": [0.5]}})"));
    EXPECT_TRUE(manager().getGameActionBy(0));
    EXPECT_TRUE(logs.empty());
}

TEST_F(ActionFile_, EmptyMissingAndZeroCountFiles) {
    EXPECT_FALSE(manager().initWithFile("no/such/gameaction.bin"));
    EXPECT_TRUE(logged("LoadFile :no/such/gameaction.bin Failed!"));
    EXPECT_EQ(manager().getGameActionBy(0), nullptr);
    EXPECT_FALSE(manager().initWithData(nullptr, 0));
    // Zero types and zero control actions load; every number is then nothing.
    const std::vector<uint8_t> b = bytesOf(ActionFile());
    ASSERT_TRUE(manager().initWithData(b.data(), b.size()));
    EXPECT_EQ(manager().getControlActionCount(), 0);
    EXPECT_EQ(manager().getGameActionBy(0), nullptr);
    // A negative type or control-action count is noise, not "none": the file is refused with a line
    // naming the count (random bytes would otherwise load as thousands of control actions).
    const struct {
        std::vector<uint8_t> bytes;
        const char* what;
    } negatives[] = {{{0xFF, 0xFE, 0x80, 0x00}, "action type count -2 at byte 0 is negative"},
                     {{0x00, 0x00, 0x80, 0x00}, "control action count -32768 at byte 2 is negative"},
                     {{0x80, 0x00, 0x00, 0x14}, "action type count -32768"}};
    for (const auto& c : negatives) {
        SCOPED_TRACE(c.what);
        logs.clear();
        EXPECT_FALSE(manager().initWithData(c.bytes.data(), c.bytes.size(), "gameaction.bin"));
        EXPECT_TRUE(logged(c.what)) << join(logs);
        EXPECT_TRUE(logged("gameaction.bin"));
        EXPECT_EQ(manager().getControlActionCount(), 0);
    }
}

TEST_F(ActionFile_, CutAtEveryLengthIsRefusedWholeWithoutACrash) {
    ActionFile f = smallFile();
    ActionEntry e = entry(node(0, {}, {node(1, {ActionSlot::Int(1), ActionSlot::Int(2), ActionSlot::FloatRaw(3),
                                                ActionSlot::Point(4, 5), ActionSlot::Point(6, 7),
                                                ActionSlot::Point3(8, 9, 10), ActionSlot::Text("abc")}),
                                       node(-1), node(3, {ActionSlot::FloatRaw(100), ActionSlot::Point(100, 0)})}));
    e.hasInit = true;
    f.actions.push_back(e);
    f.actions.push_back(ActionEntry());
    const std::vector<uint8_t> whole = bytesOf(f);
    ASSERT_TRUE(manager().initWithData(whole.data(), whole.size()));
    ASSERT_EQ(manager().getControlActionCount(), 2);
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        logs.clear();
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_FALSE(manager().initWithData(part.data(), part.size()));
        EXPECT_EQ(manager().getControlActionCount(), 0);
        EXPECT_EQ(manager().getIntPoolSize() + manager().getFloatPoolSize() + manager().getStringPoolSize(), 0u);
        EXPECT_TRUE(logged("LoadFile :gameaction.bin Failed!"));
    }
}

TEST_F(ActionFile_, CountsBeyondTheBytesAndTreesTooDeepAreRefused) {
    struct Bad {
        std::string what;
        std::vector<uint8_t> bytes;
        std::string reason;
    };
    std::vector<Bad> bad;
    {
        ActionFile f = smallFile();
        f.actions.push_back(entry(node(0)));
        f.actions.back().tree.childCountOverride = 30000;
        bad.push_back({"a child count far beyond the file", bytesOf(f), "child count 30000"});
    }
    {
        ActionFile f;
        f.types = {{"a", {}}};
        std::vector<uint8_t> b = bytesOf(f);
        b[0] = 0x7F;  // 32513 types in a file of a few bytes
        bad.push_back({"a type count beyond the file", b, "action type count 32513"});
    }
    {
        ActionFile f;
        std::vector<uint8_t> b = bytesOf(f);
        b[2] = 0x40;  // 16384 control actions, no bytes for them
        bad.push_back({"a control action count beyond the file", b, "control action count 16384"});
    }
    {
        ActionFile f;
        f.types = {{"a", {1}}};
        std::vector<uint8_t> b = bytesOf(f);
        b[5] = 0x7F;  // the element count of the only type
        b[6] = 0x00;
        bad.push_back({"an element count beyond the file", b, "element count"});
    }
    {
        ActionFile f = smallFile();
        ActionNode deep = node(0);
        for (int i = 0; i < fw::TavoActionDataManager::kMaxTreeDepth; ++i) deep = node(0, {}, {deep});
        f.actions.push_back(entry(deep));
        tools::OutputStream out;
        ASSERT_TRUE(tools::writeActionFile(f, out));
        bad.push_back({"a tree one level deeper than the limit", out.bytes(), "nested deeper than 64"});
    }
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        logs.clear();
        EXPECT_FALSE(manager().initWithData(b.bytes.data(), b.bytes.size()));
        EXPECT_EQ(manager().getControlActionCount(), 0);
        EXPECT_TRUE(logged(b.reason)) << (logs.empty() ? "" : logs.back());
    }
    // The deepest tree that is allowed loads and builds.
    ActionFile f = smallFile();
    ActionNode deep = node(3, {ActionSlot::FloatRaw(10), ActionSlot::Point(100, 0)});
    for (int i = 1; i < fw::TavoActionDataManager::kMaxTreeDepth; ++i) deep = node(0, {}, {deep});
    f.actions.push_back(entry(deep));
    const std::vector<uint8_t> ok = bytesOf(f);
    ASSERT_TRUE(manager().initWithData(ok.data(), ok.size()));
    EXPECT_EQ(manager().getControlActionCount(), 1);
}

TEST_F(ActionFile_, HugeSlotCountsCostNoMemory) {
    // Slots past a schema cost no bytes; only a few of them are kept per node.
    ActionFile f = smallFile();
    ActionNode n = node(3, {ActionSlot::FloatRaw(100), ActionSlot::Point(1, 2)});
    n.slotCountOverride = 32767;
    ActionNode root = node(0);
    for (int i = 0; i < 2000; ++i) root.children.push_back(n);
    f.actions.push_back(entry(root));
    const std::vector<uint8_t> b = bytesOf(f);
    ASSERT_TRUE(manager().initWithData(b.data(), b.size()));
    const fw::ActionData& c = manager().getControlAction(0)->actionData.childActions[1999];
    EXPECT_EQ(c.dataIndexes.size(), fw::ActionData::kKeptSlots);
    EXPECT_EQ(c.slotIndex(30000), 0);
    EXPECT_EQ(manager().getVec2DataByFindIndex(c.slotIndex(1)), Vec2(0.01f, 0.02f));
}

// The demo file: every schema, every number the game's code and the layouts name.
TEST_F(ActionFile_, TheDemoFileLoadsAndEveryNamedNumberBuilds) {
    ASSERT_TRUE(manager().initWithFile(std::string(GD_ASSETS_DIR) + "/gameaction.bin"));
    EXPECT_GE(manager().getSourceActionTypes().size(), 64u);
    for (size_t t = 0; t < 64; ++t) EXPECT_FALSE(manager().getSourceActionTypes()[t].name.empty()) << t;
    EXPECT_EQ(manager().getControlActionCount(), 481);
    // Numbers the game's code runs (wheel disc, level-won form, level button, rewards, missions, HUD) and
    // the layouts' catalogue (pop-up and form enter/out, buttons, close buttons, settings forms, map
    // buttons, tutorial exit) and the sample of each type.
    std::vector<int> numbers = {122, 176, 242, 314, 316, 460, 463, 466, 480};
    for (int n = 1; n <= 83; ++n) numbers.push_back(n);
    for (int n : numbers) {
        SCOPED_TRACE("action " + std::to_string(n));
        logs.clear();
        FiniteTimeAction* a = manager().getGameActionBy(n);
        EXPECT_NE(a, nullptr);
        EXPECT_TRUE(logs.empty()) << logs.front();  // no slot of the wrong kind
    }
    // The close buttons close through types 47 and 54.
    EXPECT_EQ(manager().getControlAction(7)->actionData.childActions.back().actionType, 47);
    EXPECT_EQ(manager().getControlAction(10)->actionData.actionType, 54);
    // Number 0 is an empty entry: it occupies its number and runs nothing.
    EXPECT_EQ(manager().getGameActionBy(0), nullptr);
}

}  // namespace
