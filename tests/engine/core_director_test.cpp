// The director: scene changes, design resolution, clock, application hooks, random seams, UTF-8.
#include <cmath>

#include "core_fixture.h"

namespace {
using namespace coretest;
using namespace engine;

// Each life event goes as text into a vector owned by the caller, so tests can compare whole
// sequences. The vector must outlive the scene, because the destructor writes to it too and log_
// is not checked for null.
class LoggingScene : public Scene {
public:
    // The returned scene's only reference belongs to the autorelease pool, so it must be handed to
    // the director before the pool drains at the end of a tick.
    static LoggingScene* create(const std::string& name, std::vector<std::string>* log) {
        auto* s = new LoggingScene();
        s->init();
        s->setName(name);
        s->log_ = log;
        s->autorelease();
        return s;
    }
    void onEnter() override {
        // Logged before the base call, so this entry precedes anything that entering the scene
        // sets off.
        log_->push_back("enter " + getName());
        Scene::onEnter();
    }
    void onExit() override {
        log_->push_back("exit " + getName());
        Scene::onExit();
    }
    ~LoggingScene() override { log_->push_back("gone " + getName()); }

private:
    std::vector<std::string>* log_ = nullptr;
};

class DirectorScenes : public CoreTest {};

// The observer still sees the old scene; it is released right after.
TEST_F(DirectorScenes, ReplaceTakesEffectInTheNextTickAndReleasesTheOldScene) {
    // Drops the scene that the fixture's SetUp already started, so that no scene is running and
    // the first change reports "-" as its old scene.
    director().reset();
    director().addSceneObserver([this](Scene* a, Scene* b) {
        log.push_back(std::string("change ") + (a ? a->getName() : "-") + " -> " + (b ? b->getName() : "-"));
    });
    director().runWithScene(LoggingScene::create("one", &log));
    EXPECT_EQ(director().getRunningScene(), nullptr);
    tick();
    ASSERT_NE(director().getRunningScene(), nullptr);
    director().replaceScene(LoggingScene::create("two", &log));
    EXPECT_EQ(director().getRunningScene()->getName(), "one");
    tick();
    EXPECT_EQ(director().getRunningScene()->getName(), "two");
    // "gone one" comes last: the old scene has exited when the observer runs, yet its name can
    // still be read.
    EXPECT_EQ(join(log), "enter one, change - -> one, exit one, enter two, change one -> two, gone one");
    log.clear();
    director().pushScene(LoggingScene::create("three", &log));
    tick();
    director().popScene();
    tick();
    // A pushed-over scene exits but stays on the stack, hence no "gone two". Popping enters it
    // again and destroys only the scene that was on top.
    EXPECT_EQ(join(log), "exit two, enter three, change two -> three, exit three, enter two, change three -> two, gone three");
    EXPECT_EQ(director().getSceneCount(), 1u);
    log.clear();
    director().reset();
    EXPECT_EQ(join(log), "exit two, gone two");
}

TEST_F(DirectorScenes, ReplacingFromInsideTheOldScenesUpdateIsSafe) {
    director().reset();
    auto* one = LoggingScene::create("one", &log);
    director().runWithScene(one);
    tick();
    // The callback belongs to the scene being replaced. The request is only recorded here and
    // carried out later in the same tick, so "one" is not destroyed while its own callback is
    // still running.
    one->schedule([this](float) { director().replaceScene(LoggingScene::create("two", &log)); }, "go");
    tick();
    EXPECT_EQ(director().getRunningScene()->getName(), "two");
    EXPECT_EQ(join(log), "enter one, exit one, enter two, gone one");
}

TEST_F(DirectorScenes, AutoreleasedObjectsLiveUntilTheEndOfTheTick) {
    RefPtr<Node> watcher;
    Node* n = Node::create();
    EXPECT_TRUE(AutoreleasePool::current().contains(n));
    // Adds a second reference beside the pool's. Without it the end of the tick would destroy the
    // node and the count could not be read through n.
    watcher = n;
    EXPECT_EQ(n->getReferenceCount(), 2u);
    tick();
    EXPECT_EQ(n->getReferenceCount(), 1u);
    EXPECT_FALSE(AutoreleasePool::current().contains(n));
}

struct PolicyCase {
    const char* name;
    ResolutionPolicy policy;
    Size frame;
    Size winSize;      // the adjusted design size
    Size visibleSize;
    Vec2 visibleOrigin;
};

class DesignResolution : public ::testing::TestWithParam<PolicyCase> {
protected:
    // This fixture does not derive from CoreTest, so it must reset the shared director itself or
    // its view would carry over into later tests.
    void TearDown() override { Director::getInstance().reset(); }
};

TEST_P(DesignResolution, SizesFollowThePolicy) {
    const auto& c = GetParam();
    auto& d = Director::getInstance();
    d.reset();
    auto* v = GLView::create("test");
    v->setFrameSize(c.frame.width, c.frame.height);
    v->setDesignResolutionSize(720, 1280, c.policy);
    d.setOpenGLView(v);
    // Sizes come from float scaling, so they are compared within 0.01 of a point; the frame size
    // below is stored unscaled and compared exactly.
    auto near = [](const Size& a, const Size& b) {
        return std::fabs(a.width - b.width) < 0.01f && std::fabs(a.height - b.height) < 0.01f;
    };
    EXPECT_TRUE(near(d.getWinSize(), c.winSize)) << c.name << " win " << d.getWinSize().width << "x" << d.getWinSize().height;
    EXPECT_TRUE(near(d.getVisibleSize(), c.visibleSize)) << c.name << " visible " << d.getVisibleSize().width << "x"
                                                          << d.getVisibleSize().height;
    EXPECT_TRUE(d.getVisibleOrigin().fuzzyEquals(c.visibleOrigin, 0.01f)) << c.name;
    EXPECT_EQ(d.getFrameSize(), c.frame);
    // A scene made now covers the design area.
    auto* s = Scene::create();
    // A scene takes its size when it is created, so it has to be made after the view is set.
    EXPECT_TRUE(near(s->getContentSize(), c.winSize));
}

// No border uses the larger scale: 1536/720 = 2.133 against 2048/1280 = 1.6. The visible height is
// then 2048/2.133 = 960, and the 320 points cut off are split evenly, giving an origin of y = 160.
// Fixed height scales by 1.6, so the width becomes 1536/1.6 = 960.
INSTANTIATE_TEST_SUITE_P(
    Director, DesignResolution,
    ::testing::Values(
        // 480 x 854 is taller than 9:16: fixed width keeps 720 and grows the height.
        PolicyCase{"fixed_width_tall", ResolutionPolicy::FixedWidth, Size(480, 854), Size(720, 1281), Size(720, 1281), Vec2()},
        PolicyCase{"fixed_height_wide", ResolutionPolicy::FixedHeight, Size(1536, 2048), Size(960, 1280), Size(960, 1280), Vec2()},
        PolicyCase{"show_all", ResolutionPolicy::ShowAll, Size(1536, 2048), Size(720, 1280), Size(720, 1280), Vec2()},
        PolicyCase{"no_border", ResolutionPolicy::NoBorder, Size(1536, 2048), Size(720, 1280), Size(720, 960), Vec2(0, 160)},
        PolicyCase{"exact_fit", ResolutionPolicy::ExactFit, Size(100, 100), Size(720, 1280), Size(720, 1280), Vec2()}),
    [](const auto& info) { return std::string(info.param.name); });

class DirectorClock : public CoreTest {};

TEST_F(DirectorClock, FixedClockStepsOneSixtiethAndTheIntervalIsKept) {
    float seen = 0.f;
    scene->scheduleUpdate();
    scene->schedule([&](float dt) { seen = dt; }, "dt");
    // Unlike the fixture's tick(), which passes its own step, mainLoop() asks the director's clock
    // for it.
    director().mainLoop();
    EXPECT_FLOAT_EQ(seen, 1.f / 60.f);
    director().setAnimationInterval(0.016666668f);
    // The float widened to double differs slightly from 1.0/60, so this exact comparison shows the
    // interval is stored as given, not recomputed.
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), static_cast<double>(0.016666668f));
    // The interval is still about 1/60, so a step of 0.5 proves that the delta comes from the
    // clock and is not clamped.
    director().setClock(std::make_unique<FixedStepClock>(0.5));
    director().mainLoop();
    EXPECT_FLOAT_EQ(seen, 0.5f);
    EXPECT_FLOAT_EQ(director().getDeltaTime(), 0.5f);
}

class App : public Application {
public:
    explicit App(std::vector<std::string>* log) : log_(log) {}
    bool applicationDidFinishLaunching() override {
        log_->push_back("launch");
        return true;
    }
    void applicationDidEnterBackground() override {
        log_->push_back("background");
        Director::getInstance().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        log_->push_back("foreground");
        Director::getInstance().startAnimation();
    }
    std::vector<std::string>* log_;
};

TEST_F(DirectorClock, ApplicationHooksRunOncePerChange) {
    App app(&log);
    // Constructing the object is enough to register it as the current application.
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_TRUE(app.launch());
    app.enterForeground();  // not in the background: nothing
    app.enterBackground();
    // A repeated call while already in the background does not reach the hook, so "background" is
    // logged once.
    app.enterBackground();
    EXPECT_FALSE(director().isAnimating());
    app.enterForeground();
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(join(log), "launch, background, foreground");
}

TEST(RandomSeams, SeededGeneratorRepeatsAndCRandCanBeReplaced) {
    auto& g = RandomGenerator::getInstance();
    g.setSeed(1234);
    std::vector<int> a;
    for (int i = 0; i < 8; ++i) a.push_back(g.randomInt(0, 99));
    g.setSeed(1234);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g.randomInt(0, 99), a[static_cast<size_t>(i)]);
    // Integer bounds are both inclusive, while the float range excludes 1.
    for (int i = 0; i < 1000; ++i) {
        const int v = randomInt(3, 5);
        EXPECT_TRUE(v >= 3 && v <= 5);
        const float f = random01();
        EXPECT_TRUE(f >= 0.f && f < 1.f);
    }
    // A reversed range returns its first argument.
    EXPECT_EQ(g.randomInt(5, 2), 5);
    int next = 0;
    setCRandOverride([&] { return next++; });
    EXPECT_EQ(crand(), 0);
    EXPECT_EQ(crand(), 1);
    // The override is global and captures a local by reference, so it must be removed before the
    // test returns.
    setCRandOverride(nullptr);
    csrand(7);
    const int r1 = crand();
    csrand(7);
    EXPECT_EQ(crand(), r1);
}

TEST(RefContainers, HoldOneReferencePerElement) {
    auto* a = RefString::create("12");
    auto* b = RefString::create("x");
    {
        // Null elements are skipped, so the size is 2. The count of a goes from 1 (the pool) to 2
        // with v, 3 with the copy, and back to 2 after the erase.
        RefVector<RefString> v{a, b, nullptr};
        EXPECT_EQ(v.size(), 2u);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        RefVector<RefString> copy = v;
        EXPECT_EQ(a->getReferenceCount(), 3u);
        copy.eraseObject(a);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_EQ(copy.at(0), b);
        // An index past the end yields null.
        EXPECT_EQ(copy.at(5), nullptr);
        EXPECT_EQ(v.at(0)->intValue(), 12);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u);
    // No director tick runs in this test, so the pool is drained by hand; a and b are gone
    // afterwards.
    AutoreleasePool::current().clear();
}

TEST(Utf8, ConvertsAndSurvivesBadInput) {
    const std::string s = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // a é 中 😀
    EXPECT_TRUE(utf8::isValid(s));
    EXPECT_EQ(utf8::length(s), 4u);
    EXPECT_EQ(utf8::toUtf32(s), (std::u32string{U'a', 0xE9, 0x4E2D, 0x1F600}));
    EXPECT_EQ(utf8::fromUtf16(utf8::toUtf16(s)), s);
    EXPECT_EQ(utf8::toUtf16(s).size(), 5u);  // the emoji is a surrogate pair
    // Start and count are in code points, not bytes: one byte is skipped and five are taken.
    EXPECT_EQ(utf8::substr(s, 1, 2), "\xC3\xA9\xE4\xB8\xAD");
    // The overlong case spells "/" in two bytes, the surrogate encodes U+D800, and the last is
    // U+110000, one past the highest code point.
    struct Bad {
        const char* name;
        std::string bytes;
    } bad[] = {{"lone continuation", "\x80"}, {"truncated", "\xE4\xB8"}, {"overlong", "\xC0\xAF"},
               {"surrogate", "\xED\xA0\x80"}, {"too large", "\xF4\x90\x80\x80"}};
    for (auto& b : bad) {
        EXPECT_FALSE(utf8::isValid(b.bytes)) << b.name;
        const std::u32string u = utf8::toUtf32(b.bytes);
        ASSERT_FALSE(u.empty()) << b.name;
        // Only the first result is checked, so the number of replacement characters per bad
        // sequence is left open.
        EXPECT_EQ(u[0], char32_t(0xFFFD)) << b.name;
    }
    // The trimmed tail mixes an ASCII space, the three-byte ideographic space U+3000 and a
    // newline, so trimming must work on whole characters.
    EXPECT_EQ(utf8::trimRight("ab \xE3\x80\x80\n"), "ab");
}

}  // namespace
