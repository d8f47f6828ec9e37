// The common UI tools: the order of a reward flight's callbacks (and that they still run when nothing
// can fly), the icon offsets, the back-key decision table and its data file, the countdown digits, the
// repeated check and the fade events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UIFormWriter.h"
#include "board/play/LevelController.h"
#include "engine/base/Clock.h"
#include "engine/core/Engine.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/ui/UIManager.h"
#include "shop/ShopServices.h"
#include "ui/CommonTools.h"
#include "app/AppServices.h"
#include "app/UISystem.h"

namespace {

using engine::Vec2;
using qel::CommonTools;

// Exercises CommonTools on a real director, scene and UIManager, with forms built in memory and
// TestHost answering for the rest of the game. loadForms() writes the layout and control data,
// loads both and starts the UI system; a test then opens forms by name, calls a tool and ticks,
// because flights, closings and fade events finish over later frames. The back-key tests also move
// the fixture's clock, since a second press within the same second has no effect. The tools and
// the UIManager are shared by the process and are reset around each test.
constexpr float kDt = 1.f / 60.f;

// The rest of the game as the tools see it: each read goes to the function the test set.
struct TestHost : qel::UIHost {
    // With the defaults no teach runs (-1) and no level is open, so neither influences the back
    // key until a test says so.
    std::function<int()> teach = [] { return -1; };
    std::function<const LevelController*()> level = [] { return nullptr; };
    std::function<int64_t()> clock;  // empty: the real steady clock
    std::function<engine::Node*(ItemType, bool)> icon = CommonTools::defaultIcon;
    int teachIndex() override { return teach(); }
    const LevelController* currentLevel() override { return level(); }
    int64_t monotonicSeconds() override { return clock ? clock() : UIHost::monotonicSeconds(); }
    engine::Node* makeIcon(ItemType type, bool second) override { return icon(type, second); }
};

class CommonToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        tick();
        ui().resetForTests();
        tools().resetForTests();
        tools().setHost(&host);
        // The tools' time comes from the fixture: it starts at 1000 and stands still, however many
        // frames tick, until a test changes it.
        host.clock = [this] { return now; };
    }
    void TearDown() override {
        // The override is global and would reach later tests if it stayed set.
        engine::WallClock::setOverride(nullptr);
        tools().resetForTests();
        // The host is a member of the fixture while the tools live on, so the pointer has to be
        // taken back before the fixture is destroyed.
        tools().setHost(nullptr);
        tools().backKeyBlocked = false;
        ui().resetForTests();
        // The hook test leaves shop services installed; they must not outlast it.
        ShopServices::reset();
        engine::Director::getInstance().reset();
    }
    static fw::UIManager& ui() { return fw::UIManager::getInstance(); }
    static CommonTools& tools() { return CommonTools::get(); }
    TestHost host;
    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(kDt);
    }
    // Forms of one root element each; "flyform" also has the elements "from" and "to".
    void loadForms(const std::vector<std::string>& names) {
        tools::UILayoutFile lf;
        tools::UIControlFile cf;
        cf.schemas = {{"Box", {2}}};
        for (const std::string& n : names) {
            tools::UIFormRecord form;
            form.name = n;
            std::vector<std::string> elements{n};
            if (n == "flyform") elements = {n, "from", "to"};
            tools::UIControlSection sec;
            sec.form = n;
            for (size_t i = 0; i < elements.size(); ++i) {
                tools::UIElementRecord er;
                er.name = elements[i];
                er.parent = "";  // element 0 is the form; the others hang from its root
                er.values[5] = -1;
                if (elements[i] == "from") er.values[9] = 100, er.values[10] = 1000, er.values[11] = 10, er.values[12] = 10;
                if (elements[i] == "to") er.values[9] = 500, er.values[10] = 200, er.values[11] = 10, er.values[12] = 10;
                form.elements.push_back(er);
                sec.controls.push_back({elements[i], 0, {{2, "", 0}}});
            }
            lf.forms.push_back(form);
            cf.sections.push_back(sec);
        }
        std::vector<uint8_t> layout, controls;
        std::string error;
        ASSERT_TRUE(tools::writeUILayoutFile(lf, layout, error)) << error;
        ASSERT_TRUE(tools::writeUIControlFile(cf, controls, error)) << error;
        ASSERT_TRUE(ui().loadLayout(layout.data(), layout.size(), "uiform.bin"));
        ASSERT_TRUE(ui().loadControls(controls.data(), controls.size(), "uicontrol.bin"));
        // Type 0 is the type each element was given above, so every element of these forms becomes
        // a plain fw::UIBase. The name has to be set before placeFromLayout(), which takes no
        // argument and needs it to find the element's record.
        ui().registerUIControlCreateFunc(0, [](const std::string& f, const std::string& c,
                                               const fw::UISourceControlData&) -> fw::UIBase* {
            fw::UIBase* b = fw::UIBase::create();
            b->setUIElementName(f, c);
            b->placeFromLayout();
            return b;
        });
        // Comes last, once layout, controls and the create function are in place.
        ui().initUISystem(scene);
    }
    // Lists the open pop-ups from bottom to top, so a comparison checks their order as well as
    // their names.
    std::vector<std::string> openNames() const {
        std::vector<std::string> out;
        for (auto& c : ui().popUpFormStack) out.push_back(c->getFormName());
        return out;
    }
    engine::Scene* scene = nullptr;
    int64_t now = 1000;
};

// ---------------------------------------------------------------- flights

struct Recorder {
    std::vector<std::string> calls;
    // The callback keeps a pointer to this Recorder, which must therefore outlive any flight still
    // under way; the tests tick flights to their end before it goes out of scope.
    CommonTools::Callback cb(const std::string& name) {
        return [this, name] { calls.push_back(name); };
    }
};

TEST_F(CommonToolsTest, FlightCallbackOrder) {
    loadForms({"flyform"});
    fw::UIBase* form = ui().popUpFormByName("flyform", false);
    ASSERT_NE(form, nullptr);
    int built = 0;
    host.icon = [&](ItemType, bool) -> engine::Node* {
        ++built;
        return engine::Node::create();
    };
    struct Case {
        int count;
        bool single;
        int icons;
        std::vector<std::string> order;
    };
    // A flight shows at most ten icons, so a count of 25 builds 10, and the single flag brings
    // that down to 1. C and A run once each before the first D, D runs once for each icon, and B
    // closes the list.
    const Case cases[] = {
        {1, false, 1, {"C", "A", "D", "B"}},
        {3, false, 3, {"C", "A", "D", "D", "D", "B"}},
        {25, false, 10, {"C", "A", "D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "B"}},
        {25, true, 1, {"C", "A", "D", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        built = 0;
        Recorder r;
        tools().flyItem(RewardInfo(ITEM_GOLD, c.count), form, "from", "to", r.cb("A"), r.cb("B"), r.cb("C"),
                        Vec2(), c.single, r.cb("D"));
        EXPECT_EQ(built, c.icons);
        // While icons can fly, flyItem() itself runs no callback; the whole order comes from later
        // frames.
        EXPECT_TRUE(r.calls.empty());
        // A tenth of a second per icon plus 0.95 s: ten icons take 1.95 s or about 117 frames, one
        // icon 1.05 s or about 63. The five extra frames make up for the rounding down by int().
        tick(int((0.1f * float(c.icons) + 0.1f + 0.85f) / kDt) + 5);
        EXPECT_EQ(r.calls, c.order);
    }
}

TEST_F(CommonToolsTest, WhenNothingCanFlyTheRewardIsGrantedAndTheFormClosesAtOnce) {
    loadForms({"flyform"});
    fw::UIBase* form = ui().popUpFormByName("flyform", false);
    ASSERT_NE(form, nullptr);
    host.icon = [](ItemType, bool) -> engine::Node* { return engine::Node::create(); };
    struct Case {
        const char* name;
        int count;
        const char* to;
        bool icons;
    };
    const Case cases[] = {
        {"count 0", 0, "to", true},
        {"count -3", -3, "to", true},
        {"missing element", 3, "nowhere", true},
        {"no icon", 3, "to", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host keeps this function for the following rounds, so a case without icons has to
        // stay at the end of the table.
        if (!c.icons) host.icon = [](ItemType, bool) -> engine::Node* { return nullptr; };
        Recorder r;
        tools().flyItem(RewardInfo(ITEM_GOLD, c.count), form, "from", c.to, r.cb("A"), r.cb("B"), r.cb("C"), Vec2(),
                        false, r.cb("D"));
        // No tick comes before this check: A and B must have run inside flyItem(), in that order,
        // while C and D are left out because there is no flight.
        EXPECT_EQ(r.calls, (std::vector<std::string>{"A", "B"}));
    }
    // Some icons cannot be built: the ones that can carry the grant and the close.
    int n = 0;
    // Calls 1 and 3 get a node, calls 2 and 4 get null, so two of the four icons fly.
    host.icon = [&n](ItemType, bool) -> engine::Node* { return n++ % 2 ? nullptr : engine::Node::create(); };
    Recorder r;
    tools().flyItem(RewardInfo(ITEM_GOLD, 4), form, "from", "to", r.cb("A"), r.cb("B"), nullptr, Vec2(), false,
                    nullptr);
    // 120 frames are two seconds; by the formula of the order test four icons need 1.35 s.
    tick(120);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"A", "B"}));
}

TEST_F(CommonToolsTest, AFormClosedMidFlightStillGrantsOnceAndClosesOnce) {
    loadForms({"flyform"});
    fw::UIBase* form = ui().popUpFormByName("flyform", false);
    ASSERT_NE(form, nullptr);
    host.icon = [](ItemType, bool) -> engine::Node* { return engine::Node::create(); };
    Recorder r;
    tools().flyItem(RewardInfo(ITEM_GOLD, 3), form, "from", "to", r.cb("A"), r.cb("B"), r.cb("C"), Vec2(), false,
                    nullptr);
    // Ten frames are a sixth of a second. C has not run by then, and the expected list shows that
    // closing the form does not make up for it; A and B still come once each.
    tick(10);
    ui().removePopUpFormByName("flyform");
    tick(120);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"A", "B"}));
}

TEST_F(CommonToolsTest, CurveAndIconOffsets) {
    // From a start at the origin the point lies halfway across, at y -100 when the target is
    // higher and at y 100 otherwise. The second call shows that equal height counts as not higher.
    EXPECT_EQ(CommonTools::curveControlPoint(Vec2(0, 0), Vec2(100, 50)), Vec2(50, -100));  // target above
    EXPECT_EQ(CommonTools::curveControlPoint(Vec2(0, 0), Vec2(100, 0)), Vec2(50, 100));
    EXPECT_EQ(CommonTools::curveControlPoint(Vec2(0, 0), Vec2(100, -50)), Vec2(50, 100));

    auto near = [](const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
        // ASSERT_EQ returns from the lambda when the sizes differ, which keeps the loop from
        // indexing past the end of the shorter list.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 0.05) << i;
            EXPECT_NEAR(got[i].y, want[i].y, 0.05) << i;
        }
    };
    near(CommonTools::getPosWithCount(0), {});
    near(CommonTools::getPosWithCount(-1), {});
    near(CommonTools::getPosWithCount(1), {Vec2(0, 0)});
    near(CommonTools::getPosWithCount(2), {Vec2(-100, 0), Vec2(100, 0)});
    // The icons stand on a circle of radius 100, starting at the top and going clockwise by 120
    // degrees: the second is at sin 120 * 100 = 86.6 and cos 120 * 100 = -50.
    near(CommonTools::getPosWithCount(3), {Vec2(0, 100), Vec2(86.6f, -50), Vec2(-86.6f, -50)});
    const auto seven = CommonTools::getPosWithCount(7);
    ASSERT_EQ(seven.size(), 7u);
    const float r7 = 180;
    // The step is the whole number 51, so icon 6 stands at 306 degrees and x is about -145.6. An
    // exact seventh of the circle would give about -140.7, far outside the tolerance.
    EXPECT_NEAR(seven[6].x, std::sin(306 * M_PI / 180) * r7, 0.05);  // step 51 degrees, not 360/7
    // With two counts the icons form two rows at y 100 and y -100, each centred on x 0 with a
    // spacing of 100. The next check shows that the lower row keeps its height when the upper one
    // is empty.
    near(CommonTools::getPosWithCount(3, 2),
         {Vec2(-100, 100), Vec2(0, 100), Vec2(100, 100), Vec2(-50, -100), Vec2(50, -100)});
    near(CommonTools::getPosWithCount(0, 1), {Vec2(0, -100)});
}

// ---------------------------------------------------------------- back key

TEST_F(CommonToolsTest, PopFormFileTable) {
    struct Case {
        const char* name;
        const char* text;
        bool loaded;
        std::vector<std::string> top, first;
        std::map<std::string, std::vector<std::string>> second;
    };
    // In the first case X has a second-level list but is no first-level form, so its list is not
    // kept. A text that is refused leaves all three containers empty: "missing member" has a
    // usable FirstLevel, yet none of it stays.
    const Case cases[] = {
        {"complete", R"({"TopestLevel":["T"],"FirstLevel":["A","B"],"HasSecondLevel":{"A":["C"],"X":["Y"]}})", true,
         {"T"}, {"A", "B"}, {{"A", {"C"}}}},
        {"missing member", R"({"TopestLevel":[],"FirstLevel":["A"]})", false, {}, {}, {}},
        {"array for the object", R"({"TopestLevel":[],"FirstLevel":["A"],"HasSecondLevel":[]})", false, {}, {}, {}},
        {"string for an array", R"({"TopestLevel":"T","FirstLevel":["A"],"HasSecondLevel":{}})", false, {}, {}, {}},
        {"root array", R"([1,2])", false, {}, {}, {}},
        {"bad JSON", R"({"TopestLevel":[)", false, {}, {}, {}},
        {"empty", "", false, {}, {}, {}},
        {"non-strings skipped", R"({"TopestLevel":[1,"T",null],"FirstLevel":["A",{}],"HasSecondLevel":{"A":["C",2]}})",
         true, {"T"}, {"A"}, {{"A", {"C"}}}},
        {"member not an array skipped", R"({"TopestLevel":[],"FirstLevel":["A"],"HasSecondLevel":{"A":"C"}})", true,
         {}, {"A"}, {}},
        {"duplicates keep the first list", R"({"TopestLevel":[],"FirstLevel":["A","A"],"HasSecondLevel":{"A":["C"]}})",
         true, {}, {"A", "A"}, {{"A", {"C"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round because loading adds to the lists already there.
        tools().resetForTests();
        EXPECT_EQ(tools().loadPopFormText(c.text), c.loaded);
        EXPECT_EQ(tools().topLevelForms, c.top);
        EXPECT_EQ(tools().firstLevelForms, c.first);
        EXPECT_EQ(tools().secondLevelForms, c.second);
    }
    // The loader appends.
    tools().resetForTests();
    ASSERT_TRUE(tools().loadPopFormText(R"({"TopestLevel":["T"],"FirstLevel":["A"],"HasSecondLevel":{"A":["C"]}})"));
    ASSERT_TRUE(tools().loadPopFormText(R"({"TopestLevel":["U"],"FirstLevel":["A","B"],"HasSecondLevel":{"A":["Z"],"B":["D"]}})"));
    EXPECT_EQ(tools().topLevelForms, (std::vector<std::string>{"T", "U"}));
    EXPECT_EQ(tools().firstLevelForms, (std::vector<std::string>{"A", "A", "B"}));
    // A is listed twice as a first-level form, but its second-level list stays the one loaded
    // first, so Z is not added. B is new in the second text and gets its list.
    EXPECT_EQ(tools().secondLevelForms.at("A"), (std::vector<std::string>{"C"}));
    EXPECT_EQ(tools().secondLevelForms.at("B"), (std::vector<std::string>{"D"}));
}

class BackKeyTest : public CommonToolsTest {
protected:
    void SetUp() override {
        CommonToolsTest::SetUp();
        loadForms({"A", "B", "C", "D", "T", "option_2", "battleui_b", "lucky_shop", "bag"});
        // C appears in two roles: as a form on top of A and as a first-level form of its own. It
        // needs the second role for its list with D to be kept, and that list makes the chain A,
        // C, D possible.
        ASSERT_TRUE(tools().loadPopFormText(
            R"({"TopestLevel":["T"],"FirstLevel":["A","B","lucky_shop","bag","C"],"HasSecondLevel":{"A":["C"],"C":["D"]}})"));
    }
    // Lets the out actions (none here) and the removal after them run.
    void settle() { tick(3); }
};

TEST_F(BackKeyTest, DecisionTable) {
    // First-level order wins over opening order.
    ui().popUpFormByName("B", false);
    ui().popUpFormByName("A", false);
    EXPECT_TRUE(tools().funcForBack());
    settle();
    EXPECT_EQ(openNames(), (std::vector<std::string>{"B"}));

    // Same second: consumed without effect; a second later it works.
    EXPECT_TRUE(tools().funcForBack());
    settle();
    EXPECT_EQ(openNames(), (std::vector<std::string>{"B"}));
    now += 1;
    EXPECT_TRUE(tools().funcForBack());
    settle();
    EXPECT_TRUE(openNames().empty());

    // A chain: A with C on it and D on C closes D first.
    now += 1;
    ui().popUpFormByName("A", false);
    ui().popUpFormByName("C", false);
    ui().popUpFormByName("D", false);
    // A is the first open form in the list; C, from A's list, is open on it, and D, from C's list,
    // on that. The innermost one closes, one form for each press.
    EXPECT_TRUE(tools().funcForBack());
    settle();
    EXPECT_EQ(openNames(), (std::vector<std::string>{"A", "C"}));
    now += 1;
    EXPECT_TRUE(tools().funcForBack());  // then C
    settle();
    EXPECT_EQ(openNames(), (std::vector<std::string>{"A"}));

    // Topmost form: nothing closes.
    now += 1;
    ui().popUpFormByName("T", false);
    EXPECT_TRUE(tools().funcForBack());
    settle();
    EXPECT_EQ(openNames(), (std::vector<std::string>{"A", "T"}));
    // T goes away so that the checks below depend on the teach and the block, not on a topmost
    // form.
    ui().removePopUpFormByName("T");

    // Tutorial and block: consumed, nothing closes.
    now += 1;
    // Index 0 is a running teach; a test for a value above 0 would let this press through.
    host.teach = [] { return 0; };
    EXPECT_TRUE(tools().funcForBack());
    host.teach = [] { return -1; };
    tools().backKeyBlocked = true;
    EXPECT_TRUE(tools().funcForBack());
    settle();
    EXPECT_EQ(openNames(), (std::vector<std::string>{"A"}));
    tools().backKeyBlocked = false;

    // No pop-up outside a level: not consumed (the map asks to quit).
    ui().removeAllPopUpForm();
    EXPECT_FALSE(tools().funcForBack());
}

TEST_F(BackKeyTest, TheLuckyOfferIsClosedByItsRealNameWithItsEvent) {
    int refreshed = 0;
    fw::UIBase* owner = fw::UIBase::create();
    scene->addChild(owner);
    // Counts the event that goes with the closing. The list of open forms alone would not show
    // whether it was sent.
    ui().registerUIRefreshFunctionWithName("RefreshForGamelayer", owner, [&] { ++refreshed; });
    ui().popUpFormByName("lucky_shop", false);
    EXPECT_TRUE(tools().funcForBack());
    settle();
    EXPECT_TRUE(openNames().empty());
    EXPECT_EQ(refreshed, 1);
}

TEST_F(BackKeyTest, PauseFormInALevel) {
    // Runs as the base form and not as a pop-up, so openNames() stays empty until the pause form
    // opens.
    ui().runWithFormByName("battleui_b");
    LevelController level(std::unique_ptr<Level>(), nullptr);
    host.level = [&level] { return &level; };
    struct Case {
        const char* name;
        bool settled, ending, superTime, skipped;
        bool opens;
    };
    // The pause form needs a settled board and the three other flags off. Each refused row differs
    // from the first in one flag, so each condition is tested by itself.
    const Case cases[] = {
        {"settled board", true, false, false, false, true},
        {"not settled", false, false, false, false, false},
        {"level ending", true, true, false, false, false},
        {"super time over", true, false, true, false, false},
        {"settle skipped", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves past the second of the last press, so that a refusal below comes from the flags
        // and not from the time test.
        now += 2;
        level.isSettled = c.settled;
        level.isLevelEnding = c.ending;
        level.isSuperTimeOver = c.superTime;
        level.isSettleSkipped = c.skipped;
        EXPECT_EQ(tools().funcForBack(), c.opens);
        EXPECT_EQ(openNames(), c.opens ? std::vector<std::string>{"option_2"} : std::vector<std::string>{});
        // Where nothing opened there is nothing to close, and the next round starts with no
        // pop-up.
        if (!c.opens) continue;
        // Back again: the pause form closes through its out action; the answer is false.
        now += 1;
        EXPECT_FALSE(tools().funcForBack());
        settle();
        EXPECT_TRUE(openNames().empty());
    }
    // A tutorial runs: nothing.
    now += 2;
    level.isSettled = true;
    // The flags now equal those of the row that opens the form, so the running teach alone holds
    // it back.
    level.isLevelEnding = level.isSuperTimeOver = level.isSettleSkipped = false;
    host.teach = [] { return 3; };
    // Called directly, without funcForBack() in front: the pause function has to look at the teach
    // itself.
    EXPECT_FALSE(tools().popOrClosePauseForm());
    EXPECT_TRUE(openNames().empty());
}

TEST_F(BackKeyTest, TheTimeTestIgnoresTheWallClock) {
    // An empty clock makes TestHost fall back to UIHost::monotonicSeconds(), so now has no effect
    // in this test.
    host.clock = nullptr;  // the real steady clock
    ui().popUpFormByName("A", false);
    ui().popUpFormByName("B", false);
    // If the press time came from this clock, the second press would seem to be 3600 s before the
    // first and the key would stay dead for about an hour.
    engine::WallClock::setOverride([] { return 1.7e9; });
    EXPECT_TRUE(tools().funcForBack());
    settle();
    // The device's clock is set back an hour; a second later the key still works.
    engine::WallClock::setOverride([] { return 1.7e9 - 3600; });
    // Moving the stored time back spares the test a real wait of a second.
    tools().lastBackTime -= 1;  // as if a second had passed
    EXPECT_TRUE(tools().funcForBack());
    settle();
    EXPECT_TRUE(openNames().empty());
}

TEST_F(BackKeyTest, TheBlockIsClearedOnSceneStartAndWithoutTheCurtain) {
    // The hooks are connected before initUISystem() is called below, which then has to clear the
    // block.
    qel::UISystem::connectHooks();
    tools().backKeyBlocked = true;
    EXPECT_TRUE(tools().backKeyBlocked);
    ui().initUISystem(scene);
    EXPECT_FALSE(tools().backKeyBlocked);

    // The curtain animation is not there: the outfit forms close and the key is free.
    loadForms({"wardrobe", "war_option"});
    ui().popUpFormByName("wardrobe", false);
    ui().popUpFormByName("war_option", false);
    // Naming the wardrobe takes war_option away with it, and both are gone without a tick in
    // between.
    tools().runBackFunction("wardrobe");
    EXPECT_FALSE(tools().backKeyBlocked);
    EXPECT_TRUE(openNames().empty());
}

// ---------------------------------------------------------------- digits, checks, fades

TEST_F(CommonToolsTest, ClockTimeNeedsEnoughDigits) {
    std::vector<fw::UIBase*> five(5, nullptr);
    // An hour needs six digits, HHMMSS. With five elements the call gives up and returns an empty
    // text, which is why null elements do here.
    EXPECT_EQ(CommonTools::clockTime(five, "", 3600, true), "");
    std::vector<fw::UIBase*> six;
    for (int i = 0; i < 6; ++i) six.push_back(fw::UIBase::create());
    EXPECT_EQ(CommonTools::clockTime(six, "", 3600, true), "010000");
    // 3599 s are 00 hours, 59 minutes and 59 seconds. The second argument is the text shown
    // before.
    EXPECT_EQ(CommonTools::clockTime(six, "010000", 3599, true), "005959");
    // A previous text shorter than the new one is not read past its end.
    EXPECT_EQ(CommonTools::clockTime(six, "01", 3599, true), "005959");
    // Hours of four digits: eight characters for six elements; only six are touched.
    EXPECT_EQ(CommonTools::clockTime(six, "00000000", 1000 * 3600, true), "10000000");
    std::vector<fw::UIBase*> four(six.begin(), six.begin() + 4);
    // With false the hours are left out: 65 s become 01 and 05, and four elements are enough.
    EXPECT_EQ(CommonTools::clockTime(four, "", 65, false), "0105");
}

TEST_F(CommonToolsTest, RepeatedCheckRunsRepeatPlusOneTimesAndIsReplaced) {
    engine::Node* node = engine::Node::create();
    scene->addChild(node);
    int calls = 0;
    // The comma operator counts the call and then answers false, so the check does not end itself.
    // A repeat of 2 means one run and two more, hence 3.
    CommonTools::runCheckNetSchedule(node, [&] { return ++calls, false; }, 5.0f, 2);
    tick(int(20 / kDt));
    EXPECT_EQ(calls, 3);
    int other = 0;
    calls = 0;
    CommonTools::runCheckNetSchedule(node, [&] { return ++calls, false; }, 1.0f, 5);
    // The same node again: this check takes the place of the one started just before, whose
    // counter stays at 0 through ten seconds. A repeat of 5 would allow six runs, but the second
    // one answers true and ends it.
    CommonTools::runCheckNetSchedule(node, [&] { return ++other, other == 2; }, 1.0f, 5);
    tick(int(10 / kDt));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(other, 2);  // stops once the check answers true
}

TEST_F(CommonToolsTest, FadeEventsFollowThePopUpCount) {
    loadForms({"A"});
    int in = 0, out = 0;
    fw::UIBase* owner = fw::UIBase::create();
    scene->addChild(owner);
    ui().registerUIRefreshFunctionWithName("UIFadeInForPopForm", owner, [&] { ++in; });
    ui().registerUIRefreshFunctionWithName("UIFadeOutForPopForm", owner, [&] { ++out; });
    ui().popUpFormByName("A", false);
    // Two calls with the same form open give one fade-out, so calling again without a change in
    // the pop-ups does no harm.
    tools().changeUIFadeState();
    tools().changeUIFadeState();
    tick(2);
    EXPECT_EQ(out, 1);
    ui().removeAllPopUpForm();
    // While the guard answers true the fade-in is held back, although no pop-up is open any more.
    tools().fadeGuard = [] { return true; };
    tools().changeUIFadeState();
    tick(2);
    EXPECT_EQ(in, 0);
    tools().fadeGuard = nullptr;
    // The call that was held back used nothing up: with the guard gone, the same call sends the
    // fade-in once.
    tools().changeUIFadeState();
    tick(2);
    EXPECT_EQ(in, 1);
}

TEST_F(CommonToolsTest, HooksAreConnected) {
    qel::UISystem::connectHooks();
    // Puts the game's own host in place of the fixture's TestHost, so the teach index at the end
    // is expected to match TeachManager.
    qel::installUIHost();
    tools().backKeyBlocked = true;
    EXPECT_TRUE(tools().backKeyBlocked);
    tools().backKeyBlocked = false;
    EXPECT_FALSE(tools().backKeyBlocked);
    ASSERT_TRUE(ShopServices::installed());
    ShopServices::get().coinEffect();  // no scene particles in tests; must not fail
    EXPECT_EQ(tools().host().teachIndex(), fw::TeachManager::getInstance().getCurrentTeach());
}

}  // namespace
