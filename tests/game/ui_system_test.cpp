// The game's UI start-up entry: the layout files are read, the editor actions reach the UI manager, the
// player data's refresh events and the daily features' reward pop-up "mail_get" go through it.
#include <gtest/gtest.h>

#include "UIFormWriter.h"
#include "data/player/PlayerServices.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "ui/CommonTools.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/richtext/RichText.h"
#include "qelCore/ui/richtext/UIRichTextSimple.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UICheckBox.h"
#include "shop/ShopServices.h"
#include "app/UISystem.h"

namespace {

// The tests drive process-wide singletons (director, UI manager, player and shop services), so the
// fixture clears them around each test; otherwise a form, hook or registered event could carry
// over into the next one. Each test then brings in its own forms, either from the demo assets or
// from bytes written in memory, connects the hooks, and checks that a call made on one side
// (player data, shared UI or shop) arrives at the UI manager or a widget. Time moves only when a
// test ticks the director, so effects that need a frame are checked after a tick.
class UISystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        engine::Director::getInstance().tick(1.f / 60);
        ui().resetForTests();
    }
    // The action creator's host is an object reached through the UI manager, so that pointer is
    // cleared before the manager is reset.
    void TearDown() override {
        fw::TavoActionCreater::getInstance().setUIHost(nullptr);
        ui().resetForTests();
        PlayerServices::reset();
        qel::CommonTools::get().setSharedUI(nullptr);
        ShopServices::reset();
        engine::FileUtils::getInstance().reset();
        engine::Director::getInstance().reset();
    }
    static fw::UIManager& ui() { return fw::UIManager::getInstance(); }
    engine::Scene* scene = nullptr;
};

TEST_F(UISystemTest, StartReadsTheDemoFormsAndInstallsTheActionHost) {
    engine::FileUtils::getInstance().setSearchPaths({GD_ASSETS_DIR});
    EXPECT_TRUE(qel::UISystem::start());
    // The form tree can be looked up as soon as start() returns; no form has to be opened first.
    EXPECT_NE(ui().getFormTree("mail_get"), nullptr);
    EXPECT_EQ(fw::TavoActionCreater::getInstance().getUIHost(), &ui().actionHost());

    // The rich-text widget (type 12) is built from the demo form's data.
    ui().initUISystem(scene);
    fw::UIBase* form = ui().popUpFormByName("rich_text", false);
    ASSERT_NE(form, nullptr);
    // The lookup takes the form name and then the element name, and the cast fails with null if
    // the element was built as another widget type.
    auto* text = form->findChildByName<fw::UIRichTextSimple>("rich_text", "or1");
    ASSERT_NE(text, nullptr);
    EXPECT_FLOAT_EQ(text->getRichText()->getFontSize(), 36);
    EXPECT_FLOAT_EQ(text->getRichText()->getVerticalSpace(), 6);
    // At least three rows within a width of 500 shows that the text wraps instead of running on in
    // one long row.
    EXPECT_GE(text->getRenderElementsRowCount(), 3);
    EXPECT_LE(text->getRealSize().width, 500);

    // The netImage allow-list comes from the setting.
    EXPECT_FALSE(fw::UIRichTextSimple::isNetImageAllowed("https://cdn.example.com/a.png"));
    // The setting takes effect without a restart: the address refused just above is accepted by
    // the very next call.
    engine::UserDefault::getInstance().setStringForKey("UI.NetImagePrefixes", "https://cdn.example.com/,");
    EXPECT_TRUE(fw::UIRichTextSimple::isNetImageAllowed("https://cdn.example.com/a.png"));
    // The stored setting and the static netImage settings are not covered by TearDown, so both are
    // emptied here to keep later tests from seeing this prefix.
    engine::UserDefault::getInstance().setStringForKey("UI.NetImagePrefixes", "");
    fw::UIRichTextSimple::netImageSettings() = {};
}

TEST_F(UISystemTest, RefreshEventsAndTheRewardPopUp) {
    // Only the hooks are connected; start() is not called, so "mail_get" is still unknown to the
    // UI manager at this point.
    qel::UISystem::connectHooks();
    // Without the form the pop-up cannot open.
    bool closed = false;
    EXPECT_FALSE(qel::CommonTools::get().sharedUI().showRewards(RewardList(), [&] { closed = true; }));

    // The smallest form that can open: one element bearing the form's own name, described under
    // that same name in the layout and in the controls.
    tools::UILayoutFile lf;
    tools::UIFormRecord form;
    form.name = "mail_get";
    form.elements.resize(1);
    form.elements[0].name = "mail_get";
    lf.forms.push_back(form);
    tools::UIControlFile cf;
    cf.schemas = {{"Box", {2}}};
    cf.sections = {{"mail_get", {{"mail_get", 0, {{2, "", 0}}}}}};
    std::vector<uint8_t> layout, controls;
    std::string error;
    ASSERT_TRUE(tools::writeUILayoutFile(lf, layout, error));
    ASSERT_TRUE(tools::writeUIControlFile(cf, controls, error));
    ASSERT_TRUE(ui().loadLayout(layout.data(), layout.size(), "uiform.bin"));
    ASSERT_TRUE(ui().loadControls(controls.data(), controls.size(), "uicontrol.bin"));
    ui().initUISystem(scene);

    int calls = 0;
    fw::UIBase* owner = fw::UIBase::create();
    scene->addChild(owner);
    ui().registerUIRefreshFunctionWithName("updateCoinUI", owner, [&] { ++calls; });
    // Two events before the tick count as one refresh: the counter is 1 after the frame, not 2.
    PlayerServices::fire("updateCoinUI");
    PlayerServices::fire("updateCoinUI");
    engine::Director::getInstance().tick(1.f / 60);
    EXPECT_EQ(calls, 1);

    int closedCount = 0;
    RewardList rewards(2);
    EXPECT_TRUE(qel::CommonTools::get().sharedUI().showRewards(rewards, [&] { ++closedCount; }));
    // The list handed to showRewards stays readable through shownRewards() while the pop-up is
    // open.
    EXPECT_EQ(qel::UISystem::shownRewards().size(), 2u);
    // Despite its name, isPopUpFormExit returns true while the form is open.
    ASSERT_TRUE(ui().isPopUpFormExit("mail_get"));
    engine::Director::getInstance().tick(1.f / 60);
    // A frame passing with the form open must not run the close callback; only the removal below
    // leads to it.
    EXPECT_EQ(closedCount, 0);
    ui().removePopUpFormByName("mail_get");
    engine::Director::getInstance().tick(1.f / 60);
    EXPECT_EQ(closedCount, 1);
    // The callback of the refused first call was dropped, not queued: closing the later pop-up has
    // not run it.
    EXPECT_FALSE(closed);
}

// The shop's forms and events reach the UI manager; owners that are no UI element keep the shop's own
// registry; connecting twice does not run an event twice; the waiting form ends once, 2 s after it opened.
TEST_F(UISystemTest, ShopFormsAndEventsGoThroughTheUIManager) {
    tools::UILayoutFile lf;
    for (const char* name : {"loading", "tips_2"}) {
        tools::UIFormRecord form;
        form.name = name;
        form.elements.resize(1);
        form.elements[0].name = name;
        lf.forms.push_back(form);
    }
    tools::UIControlFile cf;
    cf.schemas = {{"Box", {2}}};
    cf.sections = {{"loading", {{"loading", 0, {{2, "", 0}}}}}, {"tips_2", {{"tips_2", 0, {{2, "", 0}}}}}};
    std::vector<uint8_t> layout, controls;
    std::string error;
    ASSERT_TRUE(tools::writeUILayoutFile(lf, layout, error));
    ASSERT_TRUE(tools::writeUIControlFile(cf, controls, error));
    ASSERT_TRUE(ui().loadLayout(layout.data(), layout.size(), "uiform.bin"));
    ASSERT_TRUE(ui().loadControls(controls.data(), controls.size(), "uicontrol.bin"));
    ui().initUISystem(scene);
    qel::UISystem::connectHooks();
    qel::UISystem::connectHooks();
    ShopServices& shop = ShopServices::get();

    int uiCalls = 0, plainCalls = 0;
    fw::UIBase* owner = fw::UIBase::create();
    scene->addChild(owner);
    engine::Node* plain = engine::Node::create();
    scene->addChild(plain);
    // One event name gets two owners of different kinds, so a single runEvent has to reach both
    // registries.
    shop.registerEvent("UpdateMapSaleProducts", owner, [&] { ++uiCalls; });
    shop.registerEvent("UpdateMapSaleProducts", plain, [&] { ++plainCalls; });
    EXPECT_TRUE(ui().hasUIRefreshFunctionWithName("UpdateMapSaleProducts", owner));
    shop.runEvent("UpdateMapSaleProducts");
    // No tick comes between the event and these checks: both functions have run by the time
    // runEvent returns.
    EXPECT_EQ(uiCalls, 1);
    EXPECT_EQ(plainCalls, 1);
    shop.forgetOwner(owner);
    shop.forgetOwner(plain);
    shop.runEvent("UpdateMapSaleProducts");
    // Each function ran once before its owner was forgotten, so a sum still at 1 + 1 = 2 proves
    // that neither registry called its function again.
    EXPECT_EQ(uiCalls + plainCalls, 2);

    EXPECT_EQ(shop.popUpForm("no_such_form"), nullptr);
    engine::Node* wait = shop.popUpForm("loading");
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(ui().isPopUpFormExit("loading"));
    // A node that is not the waiting form is refused, and the caller learns it from the return
    // value.
    EXPECT_FALSE(shop.setWaitEndCallback(plain, [] {}));
    int ended = 0;
    ASSERT_TRUE(shop.setWaitEndCallback(wait, [&] { ++ended; }));
    // 119 ticks of 1/60 s make about 1.98 s, just short of the 2 s limit. The ten further ticks
    // reach 2.15 s, which passes the limit with room for float rounding and would also expose a
    // second call.
    for (int i = 0; i < 119; ++i) engine::Director::getInstance().tick(1.f / 60);
    EXPECT_EQ(ended, 0);
    for (int i = 0; i < 10; ++i) engine::Director::getInstance().tick(1.f / 60);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(ui().isPopUpFormExit("loading"));

    // The shop's interface hands out plain engine nodes, so the caller casts back to the UI type
    // to read the element name.
    fw::UIBase* tips = dynamic_cast<fw::UIBase*>(shop.popUpForm("tips_2"));
    ASSERT_NE(tips, nullptr);
    auto* element = dynamic_cast<fw::UIBase*>(shop.findElement(tips, "tips_2", "tips_2"));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getElementName(), "tips_2");
    EXPECT_EQ(shop.createControl("tips_2", "no_such_control"), nullptr);
}

// The button nodes of the shop reach the framework's buttons and check boxes; other nodes are refused.
TEST_F(UISystemTest, ShopButtonsAndCheckBoxesAreTheFrameworkWidgets) {
    qel::UISystem::connectHooks();
    ShopServices& shop = ShopServices::get();
    fw::UIButton* button = fw::UIButton::create();
    fw::UICheckBox* box = fw::UICheckBox::create();
    engine::Node* plain = engine::Node::create();
    // The casts give the braced list a single element type; without them the loop would not
    // compile.
    for (engine::Node* n : {static_cast<engine::Node*>(button), static_cast<engine::Node*>(box), plain}) scene->addChild(n);

    EXPECT_TRUE(shop.isButton(button));
    // A check box does not count as a button for the shop, so the two kinds need their separate
    // calls.
    EXPECT_FALSE(shop.isButton(box));
    EXPECT_FALSE(shop.isButton(plain));
    int taps = 0;
    EXPECT_FALSE(shop.setTapCallback(plain, [&] { ++taps; }));
    ASSERT_TRUE(shop.setTapCallback(button, [&] { ++taps; }));

    int changes = 0;
    EXPECT_FALSE(shop.bindCheckBox(button, true, [&] { ++changes; }));
    // The second argument is the starting state: the box is ticked during binding, without a call
    // to the change function.
    ASSERT_TRUE(shop.bindCheckBox(box, true, [&] { ++changes; }));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(changes, 0);  // ticking it from the shop is no change of the player's
    // Changing the widget directly, past the shop, does run the bound function, once for this one
    // change.
    box->setChecked(false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(changes, 1);
}

}  // namespace
