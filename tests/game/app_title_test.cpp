// The title scene with its form "cover" from a layout built by the writer: the resources load one per
// frame and then the start appears; a sign-in result (as the start button) leads through the loading
// transition into the first level for a new player and to the world map for a returning one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PictureWriter.h"
#include "UIFormWriter.h"
#include "app/GameScenes.h"
#include "ui/ResourceManager.h"
#include "app/RuntimeConfigManager.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/platform/UserDefault.h"
#include "game/app_fixture.h"
#include "data/player/EnergyTimerManager.h"
#include "map/UIFormCover.h"
#include "platform/QelSDK.h"
#include "player_fixture.h"
#include "qelCore/scene/GameStateManager.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIAniBox.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "qelCore/ui/widgets/UIProgressBar.h"

namespace {

using apptest::frames;
using apptest::running;
using engine::Director;

// The title needs a saved player, a layout, registered scenes and forms, and a resource list, and
// SetUp builds them in that order. Most of these live in singletons, so they are cleared on both
// sides of a test.
class TitleScene : public gdtest::PlayerStoreTest {
protected:
    void SetUp() override {
        PlayerStoreTest::SetUp();
        apptest::freshDirectorWithPhoneView();
        fw::UIManager::getInstance().resetForTests();
        fw::GameStateManager::getInstance().clear();
        ResourceManager::getInstance().clear();
        EnergyTimerManager::resetInstanceForTests();
        // The sign-in callback is static. Emptying it first means that a test which finds it set
        // knows its own title did so.
        QelSDK::snsCallback_ = nullptr;
        loadCoverLayout();
        qel::RuntimeConfigManager::registerScenes();
        qel::RuntimeConfigManager::registerUI();
        // The layout's plain elements (the widget classes are not part of this build).
        fw::UIManager::getInstance().registerUIControlCreateFunc(
            0, [](const std::string& form, const std::string& control, const fw::UISourceControlData&) {
                // Every control in the built layout has type 0, so this creator makes them all, as
                // plain UIBase objects. A cast to a label or a bar would give null on them.
                fw::UIBase* b = fw::UIBase::create();
                b->setUIElementName(form, control);
                return b;
            });
        std::filesystem::create_directories(tmp.path() + "assets");
        tools::Canvas c(4, 4, 0x00FF00FF);
        ASSERT_TRUE(tools::writePngFile(tmp.path() + "assets/a.png", c));
        ASSERT_TRUE(tools::writePngFile(tmp.path() + "assets/b.png", c));
        // The list names two pictures, and at one per frame the loader needs two frames. The
        // tests' frame counts rest on this number.
        std::ofstream(tmp.path() + "assets/resourceConfig.json") << R"({"png": ["a.png", "b.png"]})";
        ResourceManager::getInstance().loadResourceConfig("resourceConfig.json");
    }
    void TearDown() override {
        // The callback goes first, so that nothing set by this test's title can be called once its
        // scene and form are gone.
        QelSDK::snsCallback_ = nullptr;
        Director::getInstance().reset();
        fw::UIManager::getInstance().resetForTests();
        fw::GameStateManager::getInstance().clear();
        ResourceManager::getInstance().clear();
        EnergyTimerManager::resetInstanceForTests();
        PlayerStoreTest::TearDown();
    }
    static void loadCoverLayout() {
        tools::UILayoutFile lf;
        tools::UIControlFile cf;
        cf.schemas = {{"Box", {2}}};
        // Only the names the tests look up matter here. The transition's form has or6 as an
        // element, although the random pictures leave it out.
        const std::vector<std::pair<std::string, std::vector<std::string>>> forms = {
            {"cover", {"bt1", "bt2", "or3", "or12"}},
            {"zhuanchang", {"or3", "or4", "or5", "or6", "or7", "or8", "or9", "or10", "or11", "or12"}}};
        for (const auto& [name, elements] : forms) {
            tools::UIFormRecord form;
            form.name = name;
            tools::UIControlSection sec;
            sec.form = name;
            // The form's own name comes first because element 0 stands for the form itself, so
            // "cover" gets five elements and "zhuanchang" eleven.
            std::vector<std::string> all = {name};
            all.insert(all.end(), elements.begin(), elements.end());
            for (const std::string& el : all) {
                tools::UIElementRecord e;
                e.name = el;
                e.parent = "";  // element 0 is the form; the others hang from the top
                e.values[5] = -1;
                form.elements.push_back(e);
                tools::UIControlRecord r;
                r.name = el;
                r.type = 0;
                r.values = {{2, "", 0}};
                sec.controls.push_back(r);
            }
            lf.forms.push_back(form);
            cf.sections.push_back(sec);
        }
        std::vector<uint8_t> layout, controls;
        std::string error;
        ASSERT_TRUE(tools::writeUILayoutFile(lf, layout, error)) << error;
        ASSERT_TRUE(tools::writeUIControlFile(cf, controls, error)) << error;
        // Both tables are loaded straight from memory, the layout before its controls, and the
        // element names must be the same in the two.
        ASSERT_TRUE(fw::UIManager::getInstance().loadLayout(layout.data(), layout.size(), "uiform.bin"));
        ASSERT_TRUE(
            fw::UIManager::getInstance().loadControls(controls.data(), controls.size(), "uicontrol.bin"));
    }
    // Gives null when the title's form is not open as well as when it has no such element, so
    // tests check the first lookup before using it. The form is looked up anew each time, and no
    // pointer is kept.
    static fw::UIBase* element(const char* name) {
        auto* form = fw::UIManager::getInstance().getFormByName<qel::UIFormCover>("cover", 0);
        return form ? form->findChildByName("cover", name) : nullptr;
    }
};

TEST_F(TitleScene, TheStartAppearsWhenTheResourcesAreLoaded) {
    GameData::getInstance()->load();
    // No frame has run yet, but the form can already be found and its buttons are hidden.
    ASSERT_TRUE(fw::GameStateManager::getInstance().setGameState(2, true));
    // The form is made with the scene; its loader starts with it.
    auto* form = fw::UIManager::getInstance().getFormByName<qel::UIFormCover>("cover", 0);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(element("bt1"), nullptr);
    EXPECT_FALSE(element("bt1")->isVisible());
    EXPECT_FALSE(element("bt2")->isVisible());
    frames(1);  // the first of the two pictures
    ASSERT_EQ(running(), "CoverScene");
    EXPECT_FALSE(form->isLoaded());
    EXPECT_FALSE(element("bt1")->isVisible());
    // The second picture completes the list. In the same frame the start appears, or3 goes, and
    // or12 begins to fade in: its opacity is below 255 now and full within twenty more frames.
    frames(1);
    EXPECT_TRUE(form->isLoaded());
    EXPECT_TRUE(element("bt1")->isVisible());
    EXPECT_FALSE(element("or3")->isVisible());
    EXPECT_TRUE(element("or12")->isVisible());
    EXPECT_LT(element("or12")->getOpacity(), 255);
    frames(20);
    EXPECT_EQ(element("or12")->getOpacity(), 255);
    EXPECT_FALSE(element("bt2")->isVisible());
}

// The demo title with its widgets: the version text, the loading bar, and the title animation playing its
// entrance (action 0) once and then 1 and 2 in turn.
TEST_F(TitleScene, TheDemoTitleShowsTheVersionTheBarAndStepsItsAnimation) {
    fw::UIManager& m = fw::UIManager::getInstance();
    // This drops the layout and the creators from SetUp, the plain one for type 0 included. That
    // is why the files are read and registerUI is called again before the scene is made.
    m.resetForTests();
    engine::FileUtils::getInstance().addSearchPath(GD_ASSETS_DIR);
    ASSERT_TRUE(m.initUIDataWithFile("UI/uiform.bin"));
    ASSERT_TRUE(m.initUIControlDataWithFile("UI/uicontrol.bin"));
    qel::RuntimeConfigManager::registerUI();
    GameData::getInstance()->load();
    ASSERT_TRUE(fw::GameStateManager::getInstance().setGameState(2, true));
    frames(1);
    // The cast succeeds only if the control was made as a real label; a plain element would give
    // null. The bar and the animation box below are checked the same way.
    auto* version = dynamic_cast<fw::UILabelTTF*>(element("tb1"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getString(), "Ver:" + GameData::getInstance()->appVersion);
    EXPECT_NE(dynamic_cast<fw::UIProgressBar*>(element("or3")), nullptr);
    auto* box = dynamic_cast<fw::UIAniBox*>(element("or11"));
    // Each link is tested before the next is followed, so a missing player fails the test and does
    // not crash it.
    ASSERT_TRUE(box && box->getAniPlayer() && box->getAniPlayer()->getPlayer());
    fw::BaseAniPlayer* title = box->getAniPlayer()->getPlayer();
    EXPECT_EQ(title->getActionID(), 0);
    std::vector<int> seen = {0};
    // The action is read once per frame and noted only when it changes. The loop ends at five
    // entries, or after 400 frames if the animation stops changing.
    for (int i = 0; i < 400 && seen.size() < 5; ++i) {
        frames(1);
        if (title->getActionID() != seen.back()) seen.push_back(title->getActionID());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 1, 2}));
    EXPECT_TRUE(box->isVisible());
}

TEST_F(TitleScene, ANewPlayerGoesThroughTheTransitionIntoTheFirstLevelWithBoostersAndOneEnergyLess) {
    GameData::getInstance()->load();
    // Nothing has been saved yet, so loading gives a new player.
    ASSERT_TRUE(GameData::getInstance()->isNewPlayer);
    fw::GameStateManager::getInstance().setGameState(2, true);
    // Two frames load the pictures and one more is spare, so the title is ready for the sign-in
    // result.
    frames(3);
    ASSERT_TRUE(QelSDK::snsCallback_);
    QelSDK::snsCallback_(0, true, 0);  // a sign-in result starts the game like the start button
    frames(1);
    EXPECT_EQ(running(), "LoadingScene");
    // The transition appeared in the frame before. These 62 cover its delay of about 60 frames and
    // the switch to the level.
    frames(62);
    EXPECT_EQ(running(), "GameScene");
    GameData* gd = GameData::getInstance();
    EXPECT_FALSE(gd->isNewPlayer);
    for (GamePropsType p :
         {GAME_PROPS_HAMMER, GAME_PROPS_CROSS, GAME_PROPS_COLOR, GAME_PROPS_REFRESH, GAME_PROPS_EXCHANGE})
        EXPECT_EQ(gd->getProp(p), 1) << p;
    // Four are left because entering the level took one energy, and levelEnergyPaid records that
    // it was paid.
    EXPECT_EQ(gd->towerPower, 4);
    EXPECT_TRUE(gd->levelEnergyPaid);
    // After the restart the values are read from the saved store and not from memory. Its entries
    // carry their type in front, b for a bool and i for an integer.
    restart();
    EXPECT_EQ(disk()["IsNewPlayer"], "b:0");
    EXPECT_EQ(disk()["TowerPower"], "i:4");
}

TEST_F(TitleScene, AReturningPlayerGoesToTheWorldMapAndASignInResultAfterTheTitleStillStarts) {
    // The flag has to be stored before load reads it; without it the player would count as new and
    // be sent into the first level.
    store().setBoolForKey("IsNewPlayer", false);
    restart();
    GameData::getInstance()->load();
    fw::GameStateManager::getInstance().setGameState(2, true);
    frames(3);
    // A copy of the function is kept, so it can be called again after the title has gone, whatever
    // the static slot holds by then.
    auto start = QelSDK::snsCallback_;
    ASSERT_TRUE(start);
    start(0, true, 0);
    // One frame to show the transition and 62 for its delay and the switch, as for the new player.
    frames(63);
    EXPECT_EQ(running(), "MainScene");
    EXPECT_NE(disk().count("FirstEnterDays"), 0u);
    // The title is gone; the sign-in slot still leads through the transition.
    start(0, true, 0);
    frames(63);
    EXPECT_EQ(running(), "MainScene");
    // The second start went from the map through the transition without bringing the title's form
    // back.
    EXPECT_EQ(fw::UIManager::getInstance().getFormByName<qel::UIFormCover>("cover", 0), nullptr);
}

TEST_F(TitleScene, TheLoadingTransitionShowsThePictureTheCGeneratorPicks) {
    // 3 mod 9 is 3, which is or7; 71 mod 9 is 8, the last index, which is or12.
    for (int draw : {3, 9 * 7 + 8}) {
        SCOPED_TRACE(draw);
        // The picture is drawn while setGameState makes the scene, so the override has to be in
        // place before that call.
        engine::setCRandOverride([draw] { return draw; });
        ASSERT_TRUE(fw::GameStateManager::getInstance().setGameState(5, true, {}));
        // The scene exists but becomes the running one only in the next frame, so it is fetched as
        // the next scene.
        auto* scene = dynamic_cast<qel::LoadingScene*>(Director::getInstance().getNextScene());
        ASSERT_NE(scene, nullptr);
        const std::string want = draw == 3 ? "or7" : "or12";
        EXPECT_EQ(scene->getShownPicture(), want);
        fw::UIBase* form = fw::UIManager::getInstance().getFormContainerByName("zhuanchang", 0);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->findChildByName("zhuanchang", want)->isVisible());
        frames(1);
        // The next round again enters its state with true, so it must start with no scene running.
        Director::getInstance().reset();
    }
    // The override holds for the whole process; left in place, it would fix the draws of later
    // tests.
    engine::setCRandOverride({});
}

}  // namespace
