// The widget base, the factory and the UI manager: creation order and alignment, the registries,
// main forms, the pop-up stack with its blur, refresh events, enter and out actions, and the editor
// actions' way into the manager.
#include <memory>

#include "action_fixture.h"
#include "engine/actions/ActionInterval.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/window/InputEvent.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/object/GameObjectManager.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

std::vector<std::string>* gEvents = nullptr;

// A widget that places itself from the layout, reads fields 0-2 (anchor, enter, out) and records its
// construction and its alignment call.
class RecWidget : public fw::UIBase {
public:
    RecWidget(const std::string& form, const std::string& control, const fw::UISourceControlData& data) {
        setUIElementName(form, control);
        placeFromLayout();
        fw::UIManager& m = fw::UIManager::getInstance();
        setEnterActionId(m.getFieldInt(data, 1, -1));
        setOutActionId(m.getFieldInt(data, 2, -1));
        if (gEvents) gEvents->push_back("create " + control);
    }
    void onChildCreateComplete() override {
        if (gEvents) gEvents->push_back("complete " + getElementName());
        fw::UIBase::onChildCreateComplete();
    }
};

// A game form built by a custom creator.
class TestForm : public fw::UICustomBase {
public:
    explicit TestForm(fw::CustomControlCreateFuncParameters&& p) { initWith(std::move(p)); }
};

class UIFactory : public UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        gEvents = &events;
        ui().registerUIControlCreateFunc(0, fw::makeUIControlCreater<RecWidget>());
        ui().initUISystem(scene);
    }
    void TearDown() override {
        gEvents = nullptr;
        UITest::TearDown();
    }
    // A form "f" with three top-level elements out of name order and a child.
    bool loadSimple() {
        return load({{"f",
                      {{"f", ""},
                       {"bt2", "", 0, {{9, 100}, {10, 200}, {11, 50}, {12, 60}}},
                       {"bt10", "", 0},
                       {"kid", "bt2", 0},
                       {"noRecord", "", kNoControl},
                       {"underNoRecord", "noRecord", 0}}},
                     {"g", {{"g", ""}, {"bt2", "", 0}}}});
    }
    std::vector<std::string> events;
};

TEST_F(UIFactory, CreationOrderAndPostOrderAlignment) {
    ASSERT_TRUE(loadSimple());
    fw::UIBase* form = ui().createFormByName("f", false);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"create bt10", "complete bt10", "create bt2", "create kid",
                                                "complete kid", "complete bt2"}));
    EXPECT_EQ(form->findChildByName("f", "kid")->getElementName(), "kid");
    // No control record: neither the element nor its children are built.
    EXPECT_EQ(form->findChildByName("f", "noRecord"), nullptr);
    EXPECT_EQ(form->findChildByName("f", "underNoRecord"), nullptr);
    // Placement: centre of the editor rectangle in engine coordinates.
    fw::UIBase* bt2 = form->findChildByName("f", "bt2");
    EXPECT_EQ(bt2->getPosition(), engine::Vec2(125, 1280 - 230));
    // A pair without an index entry is not found even when names match.
    EXPECT_EQ(form->findChildByName("f", "zz"), nullptr);
}

TEST_F(UIFactory, RegistriesAndUnknownTypes) {
    EXPECT_FALSE(ui().registerUIControlCreateFunc(5, nullptr));
    EXPECT_TRUE(logged("empty widget creator"));
    EXPECT_FALSE(ui().registUICustomControlCreateFunc("f", "f", nullptr));
    EXPECT_FALSE(ui().hasUICustomControlCreateFunc("f", "f"));
    ASSERT_TRUE(load({{"f", {{"f", ""}, {"a", "", 1}, {"b", "", 0}, {"c", "b", 2}}}}));
    logs.clear();
    fw::UIBase* form = ui().createFormByName("f", false);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChildByName("f", "a"), nullptr);  // type 1 has no class: left out, logged
    EXPECT_NE(form->findChildByName("f", "b"), nullptr);
    EXPECT_TRUE(logged("no widget class for type 1"));
    // createUIControlBySourceControlType without a creator: a plain element.
    EXPECT_NE(ui().createUIControlBySourceControlType(7, "f", "a", ui().getUISourceControlData("f", "a")), nullptr);
    // The default table: ids without a class are named in the log, never a crash.
    logs.clear();
    engine::setLogLevel(engine::LogLevel::Info);
    std::vector<std::string> all;
    engine::setLogSink([&](engine::LogLevel, const std::string& l) { all.push_back(l); });
    fw::registerUIDefaultCreater();
    engine::setLogSink(nullptr);
    int named = 0;
    for (const std::string& l : all)
        if (l.find("have no class yet") != std::string::npos)
            for (int t = 0; t < fw::kUISourceControlTypeCount; ++t)
                named += l.find(std::string("fw::") + fw::uiSourceControlClassName(t)) != std::string::npos;
    EXPECT_EQ(named, fw::kUISourceControlTypeCount);
    // A class that adds itself to the table is registered by the next call.
    fw::addUIDefaultCreater(3, "UILabelFNT", fw::makeUIControlCreater<RecWidget>());
    fw::registerUIDefaultCreater();
    EXPECT_TRUE(ui().hasUIControlCreateFunc(3));
    fw::removeUIDefaultCreater(3);
}

TEST_F(UIFactory, CustomCreatorsAndSingleControls) {
    ASSERT_TRUE(loadSimple());
    // A custom creator for one control of one form replaces that widget only.
    int customCalls = 0;
    ui().registUICustomControlCreateFunc("f", "bt2", [&](fw::CustomControlCreateFuncParameters&& p) {
        ++customCalls;
        EXPECT_EQ(p.type, 0);
        EXPECT_EQ(p.controlName, "bt2");
        fw::UIBase* b = fw::UIBase::create();
        b->setUIElementName(p.formName, p.controlName);
        p.parent->addElement(b);
    });
    fw::UIBase* f = ui().createFormByName("f", false);
    fw::UIBase* g = ui().createFormByName("g", false);
    EXPECT_EQ(customCalls, 1);
    EXPECT_EQ(dynamic_cast<RecWidget*>(f->findChildByName("f", "bt2")), nullptr);
    EXPECT_NE(dynamic_cast<RecWidget*>(g->findChildByName("g", "bt2")), nullptr);
    // A game form under (name, name): the container's first child, named with an empty element name.
    ui().registUICustomControlCreateFunc("g", "g", fw::makeUIFormCreater<TestForm>());
    fw::UIBase* g2 = ui().createFormByName("g", false);
    ASSERT_EQ(g2->getElements().size(), 1u);
    auto* tf = dynamic_cast<TestForm*>(g2->getElements().front());
    ASSERT_NE(tf, nullptr);
    EXPECT_EQ(tf->getFormName(), "g");
    EXPECT_TRUE(tf->getElementName().empty());
    EXPECT_NE(tf->findChildByName("g", "bt2"), nullptr);
    // Single controls: independent copies; without children no alignment call.
    events.clear();
    RecWidget* a = ui().createUIControlByName<RecWidget>("f", "bt10", false);
    RecWidget* b = ui().createUIControlByName<RecWidget>("f", "bt10", false);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"create bt10", "create bt10"}));
    ui().unregistUICustomControlCreateFunc("f", "bt2");
    auto* withKids = ui().createUIControlByName<RecWidget>("f", "bt2", true);
    ASSERT_NE(withKids, nullptr);
    EXPECT_NE(withKids->findChildByName("f", "kid"), nullptr);
    EXPECT_EQ(ui().createUIControlByName<RecWidget>("f", "noRecord", true), nullptr);
    EXPECT_EQ(ui().createUIControlByName<RecWidget>("f", "nothing", true), nullptr);
}

TEST_F(UIFactory, AnchorTableAndAlignment) {
    const engine::Size s(40, 20);
    const std::pair<int, engine::Vec2> table[] = {
        {0, {-20, -10}}, {1, {0, -20}},   {2, {0, 0}},     {3, {-40, -20}}, {4, {-40, 0}},
        {5, {-20, -20}}, {6, {-20, 0}}, {7, {0, -10}}, {8, {-40, -10}},
    };
    for (auto [type, origin] : table)
        EXPECT_EQ(fw::UIBase::anchorOffset(static_cast<fw::UIBase::UIAnchorType>(type), s), origin) << type;

    // Alignment against a form (the window, 720x1280 here) by flags.
    ASSERT_TRUE(load({{"f",
                       {{"f", ""},
                        {"left", "", 0, {{5, 1 | 8}, {9, 100}, {10, 100}, {11, 20}, {12, 20}}},
                        {"zero", "", 0, {{5, 0}, {9, 100}, {10, 100}, {11, 20}, {12, 20}}},
                        {"right", "", 0, {{5, 4 | 32}, {9, 600}, {10, 1200}, {11, 20}, {12, 20}}}}}}));
    struct Case {
        bool notch;
        const char* element;
        engine::Vec2 pos;
    } cases[] = {
        {false, "left", {110, 1280 - 110}},
        {true, "left", {110, 1280 - 180}},
        {false, "zero", {0, 1280}},
        {false, "right", {610, 1280 - 1210}},
    };
    for (const Case& c : cases) {
        ui().setNotchQuery([n = c.notch] { return n; });
        fw::UIBase* form = ui().createFormByName("f", false);
        EXPECT_EQ(form->findChildByName("f", c.element)->getPosition(), c.pos) << c.element << c.notch;
    }
    EXPECT_EQ(fw::UIBase::createUIEaseAction(30, nullptr), nullptr);
    engine::ActionInterval* move = engine::MoveBy::create(1, engine::Vec2(1, 1));
    EXPECT_EQ(fw::UIBase::createUIEaseAction(30, move), move);
    EXPECT_NE(fw::UIBase::createUIEaseAction(4, move), move);
}

TEST_F(UIFactory, ElementsAndTouchHideLayer) {
    fw::UIBase* a = fw::UIBase::create();
    fw::UIBase* b = fw::UIBase::create();
    scene->addChild(a);
    engine::Node* other = engine::Node::create();
    other->addChild(b);
    a->addElement(b);  // already has a parent: not listed, not moved
    EXPECT_TRUE(a->getElements().empty());
    EXPECT_FALSE(a->isSwallowTouches());

    a->setContentSize(engine::Size(720, 1280));
    a->setTouchEnable(false);
    engine::LayerColor* layer = a->getTouchHideLayer();
    a->setTouchEnable(false);
    EXPECT_EQ(a->getTouchHideLayer(), layer);
    EXPECT_FALSE(a->isTouchEnable());
    // While the layer exists every touch is taken by it.
    int reached = 0;
    auto* below = engine::EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++reached, true; };
    engine::Director::getInstance().getEventDispatcher()->addEventListenerWithFixedPriority(below, 10);
    engine::Director::getInstance().dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchBegan, 1, engine::Vec2(5, 5)));
    engine::Director::getInstance().dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchEnded, 1, engine::Vec2(5, 5)));
    tick();
    EXPECT_EQ(reached, 0);
    a->setTouchEnable(true);
    EXPECT_TRUE(a->isTouchEnable());
    EXPECT_EQ(layer->getParent(), a);  // gone on the next step
    tick();
    EXPECT_EQ(a->getChildrenCount(), 0u);
    engine::Director::getInstance().dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchBegan, 2, engine::Vec2(5, 5)));
    tick();
    EXPECT_EQ(reached, 1);
    // A step posted for an element that is gone does nothing.
    fw::UIBase* c = fw::UIBase::create();
    scene->addChild(c);
    c->setTouchEnable(false);
    c->setTouchEnable(true);
    c->removeFromParent();
    tick(2);
}

TEST(UIDelegate, OrderAndHandlersAddedDuringACall) {
    fw::Delegate<void, fw::UIBase*> d;
    std::vector<int> calls;
    d += [&](fw::UIBase*) { calls.push_back(1); };
    d += [&](fw::UIBase*) {
        calls.push_back(2);
        d += [&](fw::UIBase*) { calls.push_back(3); };
    };
    d += nullptr;  // refused
    d(nullptr);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    calls.clear();
    d(nullptr);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

// ---------------------------------------------------------------- the manager with editor actions

class UIManagerTest : public actiontest::ActionTest {
public:
    void SetUp() override {
        actiontest::ActionTest::SetUp();
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        ui().resetForTests();
        ui().registerUIControlCreateFunc(0, fw::makeUIControlCreater<RecWidget>());
        ui().initUISystem(scene);
        ui().installActionHost();
        // Actions: 0 enter (move by +10 x), 1 out (move by -10 x), 2 opens "pop" as a pop-up.
        ASSERT_TRUE(load(R"({"number": 0, "action": {"type": "MoveBy", "slots": [0.1, [10, 0]]}},
                            {"number": 1, "action": {"type": "MoveBy", "slots": [0.1, [-10, 0]]}},
                            {"number": 2, "action": {"type": "PopUpForm", "slots": ["pop"]}})",
                         3));
        std::vector<uint8_t> layout, controls;
        buildFiles({{"main", {{"main", ""}, {"panel", "", 0, {}, {I(0), I(0), I(1)}}}},
                    {"other", {{"other", ""}, {"panel", "", 0, {}, {I(0), I(0), I(1)}}}},
                    {"pop", {{"pop", ""}, {"box", "", 0, {}, {I(0), I(-1), I(-1)}}}},
                    {"pop2", {{"pop2", ""}, {"box", "", 0}}}},
                   layout, controls);
        ASSERT_TRUE(ui().loadLayout(layout.data(), layout.size(), "uiform.bin"));
        ASSERT_TRUE(ui().loadControls(controls.data(), controls.size(), "uicontrol.bin"));
    }
    void TearDown() override {
        ui().resetForTests();
        fw::GlobleConfig::getInstance().resetToDefaults();
        actiontest::ActionTest::TearDown();
    }
    static fw::UIManager& ui() { return fw::UIManager::getInstance(); }
    // Counts the posted blur switches by watching the holder.
    engine::Node* holder() const { return ui().getBlurHolder(); }
};

TEST_F(UIManagerTest, MainFormsRunEnterAndOutActions) {
    EXPECT_EQ(ui().getFormByName<fw::UIBase>("main"), nullptr);
    ui().runWithFormByName("main", 0);
    fw::UIBase* main = ui().getFormContainerByName("main", 0);
    ASSERT_NE(main, nullptr);
    fw::UIBase* panel = main->findChildByName("main", "panel");
    const engine::Vec2 home = panel->getHomePosition();
    runFor(0.1f);
    EXPECT_NEAR(panel->getPosition().x, home.x + 10, 0.01);
    // Again: the enter action runs again from the home position; no out action, not added twice.
    ui().runWithFormByName("main", 0);
    EXPECT_EQ(panel->getPosition(), home);
    EXPECT_EQ(ui().getMainLayer()->getChildrenCount(), 1u);
    runFor(0.1f);
    // Another form: the first runs its out action and stays in the scene.
    ui().runWithFormByName("other", 0);
    runFor(0.1f);
    EXPECT_NEAR(panel->getPosition().x, home.x, 0.01);
    EXPECT_EQ(ui().getMainLayer()->getChildrenCount(), 2u);
    EXPECT_EQ(ui().getCurrentForm(0)->getFormName(), "other");
    // The skip registry: no enter action for the pair.
    ui().registerSkipEnterActionElement("main", "panel");
    ui().runWithFormByName("main", 0);
    runFor(0.1f);
    EXPECT_NEAR(panel->getPosition().x, home.x, 0.01);
    ui().unRegisterSkipEnterActionElement("main", "panel");
    EXPECT_FALSE(ui().isElementSkipEnterAction("main", "panel"));
    // Dropped from the map: the next run builds it anew.
    ui().removeExistFormFromMapByName("main", -1);
    ui().runWithFormByName("main", 0);
    EXPECT_NE(ui().getFormContainerByName("main", 0), main);
    EXPECT_EQ(ui().createFormByName("nothing", true), nullptr);
}

TEST_F(UIManagerTest, PopUpStackAndBlur) {
    EXPECT_EQ(ui().popUpFormByName("nothing", true), nullptr);
    fw::UIBase* a = ui().popUpFormByName("pop", true);
    fw::UIBase* b = ui().popUpFormByName("pop2", true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(holder(), nullptr);  // posted
    tick();
    ASSERT_NE(holder(), nullptr);
    EXPECT_TRUE(holder()->isVisible());
    EXPECT_EQ(holder()->getLocalZOrder(), -1);
    // One blur-on step for the two pop-ups: one holder with one picture.
    EXPECT_EQ(holder()->getChildrenCount(), 1u);
    // The screenshot and the blurred picture are two textures.
    ASSERT_TRUE(ui().getBlurShotTexture() && ui().getBlurTexture());
    EXPECT_NE(ui().getBlurShotTexture(), ui().getBlurTexture());
    EXPECT_NE(ui().getBlurShotTexture()->getTexture(), ui().getBlurTexture()->getTexture());
    EXPECT_EQ(ui().getTopPopUpForm(), b);
    EXPECT_TRUE(ui().isPopUpFormExit("pop"));
    // A second "pop": removing by name takes the newest one only.
    engine::RefPtr<fw::UIBase> a2(ui().popUpFormByName("pop", false));
    ui().removePopUpFormByName("pop");
    ASSERT_EQ(ui().popUpFormStack.size(), 2u);
    EXPECT_EQ(ui().popUpFormStack[0].get(), a);
    EXPECT_EQ(a2->getParent(), ui().getPopUpLayer());  // its removal waits for the next step
    tick();
    EXPECT_EQ(a2->getParent(), nullptr);
    ui().removePopUpFormByName("absent");
    EXPECT_EQ(ui().popUpFormStack.size(), 2u);
    ui().removePopUpForm();
    ui().removePopUpForm();
    tick();
    runFor(0.2f);
    EXPECT_FALSE(holder()->isVisible());
    ui().removePopUpForm();  // empty: nothing
}

// Where the game objects have their node, the blur behind pop-ups fades it out, and the end of the blur
// fades it in again.
TEST_F(UIManagerTest, BlurFadesTheGameObjectsNode) {
    fw::GameObjectManager& objects = fw::GameObjectManager::getInstance();
    objects.init(scene);
    engine::Node* node = objects.getObjectsNode();
    ASSERT_NE(node, nullptr);
    ui().popUpFormByName("pop", true);
    tick();
    runFor(0.5f);
    EXPECT_EQ(node->getOpacity(), 0);
    ui().removePopUpForm();
    tick();
    runFor(0.5f);
    EXPECT_EQ(node->getOpacity(), 255);
    objects.clear();
}

TEST_F(UIManagerTest, RemoveAllTurnsTheBlurOffAndHoldsContainers) {
    ui().popUpFormByName("pop", true);
    ui().popUpFormByName("pop2", false);
    tick();
    ASSERT_TRUE(holder() && holder()->isVisible());
    engine::RefPtr<fw::UIBase> watched(ui().popUpFormStack[1].get());
    ui().removeAllPopUpForm();
    EXPECT_TRUE(ui().popUpFormStack.empty());
    // Another remover takes the container out before the posted removal runs: the step still has it.
    watched->removeFromParent();
    const uint32_t refs = watched->getReferenceCount();
    EXPECT_GE(refs, 2u);
    tick();
    runFor(0.2f);
    EXPECT_FALSE(holder()->isVisible());
    EXPECT_EQ(ui().getPopUpLayer()->getChildrenCount(), 1u);  // the holder only
}

TEST_F(UIManagerTest, ShownPopUpLimit) {
    ui().setShownPopUpLimit(1);
    fw::UIBase* a = ui().popUpFormByName("pop", false);
    fw::UIBase* b = ui().popUpFormByName("pop2", false);
    fw::UIBase* c = ui().popUpFormByName("pop", false);
    runFor(1.0f);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(c->isVisible());
    ui().removePopUpForm();
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
}

TEST_F(UIManagerTest, RefreshEventsAreCoalescedOncePerFrame) {
    fw::UIBase* owner = fw::UIBase::create();
    scene->addChild(owner);
    int first = 0, second = 0;
    EXPECT_TRUE(ui().registerUIRefreshFunctionWithName("e", owner, [&] { ++first; }));
    EXPECT_FALSE(ui().registerUIRefreshFunctionWithName("e", owner, [&] { ++second; }));
    EXPECT_FALSE(ui().registerUIRefreshFunctionWithName("e", owner, nullptr));
    ui().callUIRefreshFunctionsWithName("e", true);
    ui().callUIRefreshFunctionsWithName("e", true);
    ui().callUIRefreshFunctionsWithName("e", true);
    EXPECT_EQ(first, 0);
    tick();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    ui().callUIRefreshFunctionsWithName("e", false);
    EXPECT_EQ(first, 2);
    ui().callUIRefreshFunctionsWithName("nobody", false);
    // Leaving the scene removes the owner's functions.
    owner->removeFromParent();
    EXPECT_FALSE(ui().hasUIRefreshFunctionWithName("e", owner));
    int plain = 0;
    fw::UIBase* p = fw::UIBase::create();
    ui().registerUIRefreshFunction(p, [&] { ++plain; });
    ui().callUIRefreshFunctions(true);
    ui().callUIRefreshFunctions(true);
    tick();
    EXPECT_EQ(plain, 1);
    // A new scene: the scene-bound registries are emptied and the scene start hooks run.
    int starts = 0;
    ui().addSceneStartHook([&] { ++starts; });
    ui().addSceneStartHook(nullptr);
    ui().initUISystem(scene);
    EXPECT_EQ(starts, 1);
    ui().callUIRefreshFunctions(false);
    EXPECT_EQ(plain, 1);
}

TEST_F(UIManagerTest, EditorActionOpensAndClosesForms) {
    engine::Node* n = addNode();
    fw::TavoActionDataManager::getInstance().runActionByNode(n, 2);
    tick(2);
    ASSERT_EQ(ui().popUpFormStack.size(), 1u);
    EXPECT_EQ(ui().getTopPopUpForm()->getFormName(), "pop");
    EXPECT_FALSE(logged("not installed"));
    // The host's view: the container is a widget with the form's name; its elements are found.
    fw::UIActionHost& host = ui().actionHost();
    fw::UIBase* top = ui().getTopPopUpForm();
    EXPECT_TRUE(host.isWidget(top));
    EXPECT_EQ(host.getFormName(top), "pop");
    EXPECT_NE(host.findChildByName(top, "pop", "box"), nullptr);
    host.removePopUpFormByName("pop");
    EXPECT_TRUE(ui().popUpFormStack.empty());
    host.runWithFormByName("main", 0);
    EXPECT_EQ(host.getFormByName("main", 0), ui().getFormContainerByName("main", 0));
    host.clearCurrentForm(host.getFormByName("main", 0), 0);
    EXPECT_EQ(ui().getCurrentForm(0), nullptr);
}

}  // namespace
}  // namespace uitest
