// The game's teach step types 6 (element guide), 7 (cell guide) and 8 (swap guide) over the real HUD
// "battleui_b" and a running fixture level, on the fixed clock with touches through the director; the
// cell-list reader; the faulty teach data that must end the teach.
#include <fstream>
#include <map>

#include "TeachFileWriter.h"
#include "support/UiDriver.h"
#include "app/AppServices.h"
#include "app/RuntimeConfigManager.h"
#include "battle_layer_fixture.h"
#include "board/play/InteractionController.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/window/InputEvent.h"
#include "level_screens/hud/UIFormGame.h"
#include "level_screens/hud/UIFormPropButtonGroup.h"
#include "platform/QelSDK.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/TeachStepHelpers.h"
#include "qelCore/teach/UITeachLayerBase.h"
#include "support/platform/TestJvm.h"
#include "tutorial/GameTeachTypes.h"

namespace battletest {
namespace {

using tools::TeachField;
using tools::TeachFile;
using tools::TeachStep;

// One kind per step field, 30 in all, in the order in which guide() fills them. The two lists are
// edited together: a 2 stands where guide() puts a string, and the last two are the form name (28)
// and the target (29).
const std::vector<int16_t> kGuideKinds = {8, 1, 2, 4, 6, 6, 5, 7, 6, 6, 1, 1, 8, 2, 3,
                                          7, 2, 5, 7, 7, 7, 4, 6, 6, 8, 8, 2, 7, 2, 2};
// The same pairing for swap(), with 31 entries. The layout is not kGuideKinds plus one: extra
// fields sit in the middle, so an index valid for a type 6 or 7 step can mean another field here.
const std::vector<int16_t> kSwapKinds = {8, 1, 2, 4, 6, 6, 5, 8, 4, 7, 6, 6, 1, 1, 8, 2,
                                         3, 7, 2, 5, 7, 7, 7, 4, 6, 6, 2, 7, 2, 2, 2};

TeachField n(int v) { return TeachField::number(v); }
TeachField s(const std::string& t) { return TeachField::string(t); }

// A type 6 or 7 step on `target`: mask with holes, no finger, no bubble, exits -1; `set` overrides fields.
TeachStep guide(int type, const std::string& target, std::map<int, TeachField> set = {}) {
    // The defaults keep a step passive, and a test switches on just what it examines. For example
    // {24, n(1)} lets a tap on the target through, and {11, n(120)} ends the step by time.
    TeachStep st;
    st.sourceType = int16_t(type);
    st.fields = {n(1), n(160), s(""), n(50), n(-1), n(-1), TeachField::pair(-1, -1), TeachField::pair(0, 0), n(-1), n(-1),
                 n(0), n(0), n(0), s(""), TeachField::rect(0, 0, 0, 0), TeachField::pair(0, 0), s(""),
                 TeachField::pair(-1, -1), TeachField::pair(0, 0), TeachField::pair(0, 0), TeachField::pair(0, 0), n(0),
                 n(-1), n(-1), n(0), n(0), s(""), TeachField::pair(0, 0), s("battleui"), s(target)};
    // The keys are zero-based positions in the list above and are not range-checked, so they must
    // stay below 30.
    for (auto& [i, f] : set) st.fields[size_t(i)] = f;
    return st;
}

// A type 8 step: `highlight` lists the cells to uncover (field 29) and `pair` the two cells to
// swap (field 30), the first being where the drag has to start. `minFrames` goes to field 12, and
// drags before that many frames do not count.
TeachStep swap(const std::string& highlight, const std::string& pair, int minFrames, std::map<int, TeachField> set = {}) {
    TeachStep st;
    st.sourceType = 8;
    st.fields = {n(1), n(160), s(""), n(50), n(-1), n(-1), TeachField::pair(-1, -1), n(0), n(80), TeachField::pair(0, 0),
                 n(-1), n(-1), n(minFrames), n(0), n(0), s(""), TeachField::rect(0, 0, 0, 0), TeachField::pair(0, 0), s(""),
                 TeachField::pair(-1, -1), TeachField::pair(0, 0), TeachField::pair(0, 0), TeachField::pair(0, 0), n(0),
                 n(-1), n(-1), s(""), TeachField::pair(0, 0), s("battleui"), s(highlight), s(pair)};
    for (auto& [i, f] : set) st.fields[size_t(i)] = f;
    return st;
}

// Column first, as the teach data writes it: cell(3, 4) gives "3_4". Board lookups such as
// getCandy take the row first.
std::string cell(int col, int row) { return std::to_string(col) + "_" + std::to_string(row); }

// Fixture for the teach steps: start() brings up the HUD and a settled level, runTeach() builds a
// teach file in memory and starts it, and the helpers then send touches and read the layer's
// state. start() has to come first, because it registers the teach types and sets `hud`, which
// centreOf() dereferences.
class TeachTypesTest : public BattleLayerTest {
protected:
    void SetUp() override {
        BattleLayerTest::SetUp();
        gdtest::startTestJvm();
        gdtest::tavo::reset();
        fw::TeachManager::getInstance().resetForTests();
        GameData* d = GameData::getInstance();
        // Every prop starts at zero, so a test that needs one grants it itself, as the hammer test
        // does.
        for (int k = 0; k < 9; ++k) d->setProp(GamePropsType(k), 0);
        d->timeLimitBoosters.clear();
        LevelManager::getInstance()->currentLevel = 40;
        LevelManager::getInstance()->playingLevel = 7;
        qel::UIFormPropButtonGroup::_isPopupForm = false;
        qel::UIFormPropButtonGroup::_isPopItemUse = false;
        qel::installTeachLevelHost();
        // A fatal failure here only leaves SetUp. The framework then skips the test body, but the
        // faulty-data test calls SetUp itself and would carry on with its case.
        ASSERT_TRUE(fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin"));
        fw::TavoActionCreater::getInstance().init();
    }
    void TearDown() override {
        // The teach manager, its data and the level host are global and outlive a test, so they
        // are emptied before the base fixture is torn down.
        fw::TeachManager::getInstance().resetForTests();
        fw::TeachManager::data().clear();
        qel::TeachLevelHost::install(nullptr);
        fw::TavoActionDataManager::getInstance().clear();
        BattleLayerTest::TearDown();
    }
    // The HUD over a running fixture level (without a level: the HUD alone).
    qel::UIFormGame* start(bool withLevel = true) {
        ui().resetForTests();
        EXPECT_TRUE(ui().initUIDataWithFile(std::string(GD_ASSETS_DIR) + "/UI/uiform.bin"));
        EXPECT_TRUE(ui().initUIControlDataWithFile(std::string(GD_ASSETS_DIR) + "/UI/uicontrol.bin"));
        qel::RuntimeConfigManager::registerUI();
        qel::RuntimeConfigManager::registerTeachType();
        ui().initUISystem(scene);
        // The level layer is created before the form runs and is hung into the HUD afterwards.
        // Without a level only the services are installed, which is the state the "no running
        // level" cases need.
        if (withLevel) layer = GamePlayLayer::createWithLevel(readLevel(plainLevel(20, 6, 0)));
        else installBattleServices(&services);
        ui().runWithFormByName("battleui_b", 0);
        hud = ui().getFormByName<qel::UIFormGame>("battleui_b", 0);
        EXPECT_NE(hud, nullptr);
        // EXPECT_NE does not stop the function, hence the second check of hud. The negative z
        // order draws the board behind tb1's own content.
        if (withLevel && hud) hudElement("tb1")->addChild(layer, -1);
        tick();
        if (!withLevel) {
            // No level: the HUD made none either.
            if (GamePlayLayer::_instance) GamePlayLayer::_instance->removeFromParent();
            tick();
            return hud;
        }
        // Tests read hint pairs and pieces straight after start(), so it returns with the goal
        // popup closed and the board at rest.
        untilPlaying();
        closeGoal();
        until([&] { return lc().isSettled && !lc().isHaveCandyRunning(); }, 600);
        return hud;
    }
    // Runs teach 0 of a file with these steps.
    void runTeach(std::vector<std::vector<TeachStep>> teaches) {
        TeachFile f;
        // A type's number is its position in this list. Six fillers, 0 to 5, put the element guide
        // at 6, the cell guide at 7 and the swap guide at 8, matching the sourceType values of
        // guide() and swap().
        for (int i = 0; i < 6; ++i) f.types.push_back({"fw" + std::to_string(i), {6}});
        f.types.push_back({"elementGuide", kGuideKinds});
        f.types.push_back({"cellGuide", kGuideKinds});
        f.types.push_back({"swapGuide", kSwapKinds});
        f.teaches = std::move(teaches);
        const std::vector<uint8_t> bytes = tools::buildTeachFile(f);
        ASSERT_TRUE(fw::TeachManager::data().initWithData(bytes.data(), bytes.size(), "teachData.bin"));
        // The index comes from teachToRun, which is 0 unless a test sets it before the call. The
        // tick afterwards lets the first step begin.
        fw::TeachManager::getInstance().runTeachByIndex(int(teachToRun));
        tick();
    }
    // Null once the teach has ended, so callers check it or make sure that a step is running.
    fw::UITeachLayerBase* teachLayer() { return fw::TeachManager::getInstance().getCurrentLayer(); }
    int holes() {
        fw::UITeachLayerBase* l = teachLayer();
        if (!l) return 0;
        int k = 0;
        // Holes are the stencil children tagged 11; each comparison adds 0 or 1. Without a layer
        // the count is 0, so an expected count of 1 also shows that a step is up.
        for (engine::Node* c : l->getStencil()->getChildren()) k += c->getTag() == 11;
        return k;
    }
    static void touch(engine::InputEvent::Kind kind, const engine::Vec2& at) {
        engine::Director::getInstance().dispatchInput(engine::InputEvent::touch(kind, 0, at));
    }
    // Both events arrive before the tick, so no frame passes between press and release.
    void tap(const engine::Vec2& at) {
        touch(engine::InputEvent::Kind::TouchBegan, at);
        touch(engine::InputEvent::Kind::TouchEnded, at);
        tick();
    }
    engine::Vec2 centreOf(int col, int row) { return hud->convertIntPosToPos(IntPos{col, row, 0}); }
    // Frames the current step has run.
    int frames() { return teachLayer() ? teachLayer()->getStepFrames() : -1; }
    // Counts frames of the current step, not since the teach began, and gives up when the layer
    // goes, so a teach that ends early cannot hang the test.
    void untilFrames(int n) {
        while (teachLayer() && frames() < n) tick();
    }
    // Keeps just the teach_skip events from the recorded calls, each cut at its line end and
    // closed with a semicolon. Taking the calls empties the record, so a second call reports only
    // what came later.
    std::string skipCalls() {
        std::string all = gdtest::tavo::takeCalls(), out;
        size_t at = 0;
        while ((at = all.find("trackEvent(\"teach_skip", at)) != std::string::npos) {
            const size_t end = all.find('\n', at);
            out += all.substr(at, end == std::string::npos ? std::string::npos : end - at) + ";";
            at = end == std::string::npos ? all.size() : end;
        }
        return out;
    }

    qel::UIFormGame* hud = nullptr;
    size_t teachToRun = 0;
};

TEST_F(TeachTypesTest, CellListsTakeASignAndLeadingDigitsDropEmptyItemsAndRefuseLongLists) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<std::pair<int, int>> cells;
    };
    // The list is built before the cases because one of them keeps a pointer into it; changing the
    // string afterwards could leave that pointer dangling.
    std::string tooLong;
    for (int i = 0; i < 82; ++i) tooLong += "1_1,";
    // Digits are read up to the first other character, so "3x" is 3 and "x7" is 0, and a number
    // too large stops at 2147483647. An item without an underscore refuses the whole list: "3_4,8"
    // yields no cells, not even the valid first one.
    const Case cases[] = {
        {"-1_2", true, {{-1, 2}}},
        {"3x_4", true, {{3, 4}}},
        {",,", true, {}},
        {"3_4,,5_4,", true, {{3, 4}, {5, 4}}},
        {"+2_x7", true, {{2, 0}}},
        {"99999999999_1", true, {{2147483647, 1}}},
        {"7", false, {}},
        {"3_4,8", false, {}},
        {tooLong.c_str(), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<IntPos> out;
        // The slot argument, 2 here, must turn up in every parsed cell.
        EXPECT_EQ(qel::parseTeachCells(c.text, 2, out), c.ok);
        ASSERT_EQ(out.size(), c.cells.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].col, c.cells[i].first);
            EXPECT_EQ(out[i].row, c.cells[i].second);
            EXPECT_EQ(out[i].slot, 2);
        }
    }
}

TEST_F(TeachTypesTest, AnElementGuideWithATimedEndEndsOnThatFrame) {
    start();
    // The second step makes the end visible as a move to step 1; with a single step the teach
    // would simply stop.
    runTeach({{guide(6, "tb7", {{11, n(120)}}), guide(6, "tb7")}});
    ASSERT_EQ(fw::TeachManager::getInstance().getCurrentStep(), 0);
    EXPECT_EQ(holes(), 1);
    untilFrames(120);
    EXPECT_EQ(fw::TeachManager::getInstance().getCurrentStep(), 0);
    tick(2);
    EXPECT_EQ(fw::TeachManager::getInstance().getCurrentStep(), 1) << "the next step starts on the following tick";
    EXPECT_EQ(holes(), 1) << "only the new step's hole";
}

TEST_F(TeachTypesTest, TapsInTheFirstTwentyFramesReachNobodyAndLaterOnesPassThrough) {
    start();
    // The pause button, with the tap passed through to it.
    runTeach({{guide(6, "bt1", {{24, n(1)}})}});
    fw::UIBase* pause = hudElement("bt1");
    // Touches enter through the director in world coordinates, so the rectangle is taken in world
    // space and not relative to the button's parent.
    const engine::Rect r = pause->getTouchRectInWorldTransform();
    const engine::Vec2 c(r.getMidX(), r.getMidY());
    untilFrames(10);
    tap(c);
    tick(2);
    EXPECT_EQ(openCount("option_2"), 0);
    EXPECT_TRUE(fw::TeachManager::getInstance().isTeachRunning());
    untilFrames(25);
    tap(c);
    tick(2);
    EXPECT_EQ(openCount("option_2"), 1);
    EXPECT_FALSE(fw::TeachManager::getInstance().isTeachRunning());
}

TEST_F(TeachTypesTest, ACellGuidePassesATapOnItsCellToTheBoardAndTakesBothHoles) {
    start();
    GameData::getInstance()->setProp(GAME_PROPS_HAMMER, 1);
    runTeach({{guide(7, "3_4,5_4", {{24, n(1)}, {10, n(30)}}), guide(6, "tb7")}});
    EXPECT_EQ(holes(), 2);
    // The hammer aims at a random piece; a tap on cell (5, 4) through the layer moves the aim there.
    ASSERT_TRUE(layer->onClickPropsBtn(GAME_PROPS_HAMMER));
    // Waits past the 30 set in field 10 as well as the opening frames in which taps are ignored.
    untilFrames(35);
    // Row first: this is the piece in column 5, row 4, the second cell of the list.
    BoxSprite* target = board().getCandy(4, 5);
    ASSERT_NE(target, nullptr);
    auto* aim = dynamic_cast<TargetInteraction*>(lc().interactionController->getCurrentInteraction());
    ASSERT_NE(aim, nullptr);
    // If the random aim already sat on this piece, the later equality would prove nothing, so the
    // test stops here.
    ASSERT_NE(aim->target.get(), target);
    tap(centreOf(5, 4));
    tick(2);
    EXPECT_EQ(aim->target.get(), target) << "the hammer aims at the tapped piece: the tap reached the board";
    EXPECT_EQ(fw::TeachManager::getInstance().getCurrentStep(), 1);
    EXPECT_EQ(holes(), 1) << "both holes of the cell step went";
}

TEST_F(TeachTypesTest, ATapOutsideEveryTargetIsSwallowedAndKeepsTheStep) {
    start();
    runTeach({{guide(7, "3_4", {{24, n(1)}})}});
    untilFrames(30);
    // Field 24 is on, yet it opens only the target: cell (7, 1) is outside the hole at (3, 4).
    tap(centreOf(7, 1));
    tick(2);
    EXPECT_TRUE(fw::TeachManager::getInstance().isTeachRunning());
    EXPECT_EQ(holes(), 1);
}

TEST_F(TeachTypesTest, ASwapGuideCountsOnlyADragFromAAfterItsFramesAndOnlyASwapTheBoardTook) {
    start();
    BoxSprite *p = nullptr, *q = nullptr;
    ASSERT_TRUE(board().findHintPair(p, q));
    const std::string a = cell(p->col, p->row), b = cell(q->col, q->row);
    // Step 0 pairs two plain neighbours whose swap makes no line; step 1 the playable pair.
    const std::string refused = cell(0, 5) + "," + cell(1, 5);
    runTeach({{swap(refused, refused, 30), swap(a + "," + b, a + "," + b, 30)}});
    // Waiting beyond the 30 frames first means that the board's refusal, not the frame limit, is
    // what keeps step 0.
    untilFrames(35);
    auto drag = [&](const engine::Vec2& from, const engine::Vec2& to) {
        touch(engine::InputEvent::Kind::TouchBegan, from);
        touch(engine::InputEvent::Kind::TouchMoved, to);
        touch(engine::InputEvent::Kind::TouchEnded, to);
        tick();
    };
    drag(centreOf(0, 5), centreOf(1, 5));
    tick(3);
    EXPECT_EQ(fw::TeachManager::getInstance().getCurrentStep(), 0) << "a refused swap keeps the step";
    // Skip to the playable pair.
    fw::TeachManager::getInstance().runNextTeachData();
    tick();
    ASSERT_EQ(fw::TeachManager::getInstance().getCurrentStep(), 1);
    // The frame count restarted with step 1, so 10 is again under the limit of 30 and the right
    // drag comes too early.
    untilFrames(10);
    drag(centreOf(p->col, p->row), centreOf(q->col, q->row));
    tick(2);
    EXPECT_EQ(fw::TeachManager::getInstance().getCurrentStep(), 1) << "too early";
    // The early drag must not reach the board either; otherwise the swap would play while the
    // guide still waits for it.
    EXPECT_FALSE(lc().isHaveCandyRunning());
    untilFrames(35);
    // Starts on the second cell of the pair, by now late enough, so only the starting point can be
    // the reason for the refusal.
    drag(centreOf(q->col, q->row) + engine::Vec2(0, 0), centreOf(7, 0));
    tick(2);
    EXPECT_EQ(fw::TeachManager::getInstance().getCurrentStep(), 1) << "a drag from elsewhere";
    drag(centreOf(p->col, p->row), centreOf(q->col, q->row));
    // Checked straight after the drag's own tick, while the swapped pieces are still moving.
    EXPECT_TRUE(lc().isHaveCandyRunning()) << "the board took the swap";
    tick(2);
    EXPECT_FALSE(fw::TeachManager::getInstance().isTeachRunning());
}

TEST_F(TeachTypesTest, SkipReportsTheTeachBeforeItsLastStepOnly) {
    start();
    const std::map<int, TeachField> bubble = {{12, n(1)}, {13, s("Hello")}, {14, TeachField::rect(0, 0, 300, 80)},
                                              {26, s("demo/ui_ball.png")}, {27, TeachField::pair(0, 0)}};
    // The skip button's position is relative to the bubble, so the bubble converts it to world
    // space. A teach layer must be up when this is called.
    auto skipAt = [&]() {
        engine::Node* b = teachLayer()->getChildByTag(fw::teach::kBubbleTag);
        engine::Node* skip = b ? b->getChildByName("skip") : nullptr;
        EXPECT_NE(skip, nullptr);
        return skip ? b->convertToWorldSpace(skip->getPosition()) : engine::Vec2();
    };
    std::vector<std::vector<TeachStep>> teaches(4);
    // The first three teaches stay empty. Running index 3 shows that the event carries the teach's
    // number in two digits, "teach_skip_03".
    teaches[3] = {guide(6, "tb7", bubble), guide(6, "tb7", bubble)};
    teachToRun = 3;
    runTeach(teaches);
    untilFrames(25);
    tap(skipAt());
    tick(2);
    EXPECT_FALSE(fw::TeachManager::getInstance().isTeachRunning());
    EXPECT_EQ(skipCalls(), "trackEvent(\"teach_skip_03\", \"default,default\");");
    // On the last step: no report.
    fw::TeachManager::getInstance().runTeachByIndex(3);
    tick();
    // Moves on to step 1, the last of two, where the same tap ends the teach without an event.
    fw::TeachManager::getInstance().runNextTeachData();
    tick();
    untilFrames(25);
    tap(skipAt());
    tick(2);
    EXPECT_FALSE(fw::TeachManager::getInstance().isTeachRunning());
    EXPECT_EQ(skipCalls(), "");
}

// Faulty teach data end the teach with a log line; nothing crashes and no teach runs afterwards.
TEST_F(TeachTypesTest, EveryFaultyStepEndsTheTeach) {
    struct Case {
        const char* name;
        TeachStep step;
        bool level;
    };
    std::string tooLong;
    for (int i = 0; i < 82; ++i) tooLong += "1_1,";
    const Case cases[] = {
        {"no such form", guide(6, "tb7", {{28, s("nothing")}}), true},
        {"no such element", guide(6, "nothing"), true},
        {"a bad cell item", guide(7, "3_4,5"), true},
        {"no cell", guide(7, ",,"), true},
        {"type 8 with one cell", swap("3_4", "3_4", 0), true},
        {"type 8 with no pair", swap("3_4", "", 0), true},
        {"no running level (type 7)", guide(7, "3_4"), false},
        {"no running level (type 8)", swap("3_4", "3_4,4_4", 0), false},
        {"a list longer than the board", guide(7, tooLong), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once, so each case tears down first and then
        // builds afresh. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        std::vector<std::string> errors;
        // The sink holds a reference to this pass's `errors`, so it has to be removed before the
        // loop body ends.
        engine::setLogSink([&](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Error) errors.push_back(line);
        });
        start(c.level);
        runTeach({{c.step}});
        tick(3);
        // Each tap also advances a frame, which gives a teach that had survived or restarted time
        // to show itself.
        for (int i = 0; i < 30; ++i) tap(engine::Vec2(360, 640));
        engine::setLogSink(nullptr);
        EXPECT_FALSE(fw::TeachManager::getInstance().isTeachRunning());
        bool logged = false;
        // Other errors may be logged too; one line that says the teach ends is enough.
        for (const std::string& e : errors) logged = logged || e.find("the teach ends") != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

}  // namespace
}  // namespace battletest
