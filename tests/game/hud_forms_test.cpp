// The level's HUD form "battleui_b" (qel::UIFormGame), its booster buttons, the pause form "option_2" and
// the paid-level quit notice "tower_fail", on fixture levels under the real HUD on the fixed clock, with
// taps through the director.
#include <fstream>

#include "support/UiDriver.h"
#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "data/player/PlayerNeighbours.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/sound/SoundManager.h"
#include "battle_layer_fixture.h"
#include "board/play/InteractionController.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/base/Clock.h"
#include "level_screens/hud/LevelPauseForms.h"
#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/TeachStepHelpers.h"
#include "level_screens/hud/UIFormGame.h"
#include "level_screens/hud/UIFormPropButtonGroup.h"
#include "qelCore/ui/widgets/UICheckBox.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"
#include "ui/UIHost.h"

namespace battletest {
namespace {

using qel::UIFormGame;
using qel::UIFormPropButtonGroup;

// The saved switches are the sound manager's, as the game connects them.
struct ManagerSwitches : PlayerSoundSwitches {
    bool getMusicCanPlay() override { return fw::SoundManager::getInstance().isMusicCanPlay(); }
    void setMusicCanPlay(bool on) override { fw::SoundManager::getInstance().setMusicCanPlay(on); }
    bool getSoundCanPlay() override { return fw::SoundManager::getInstance().isSoundCanPlay(); }
    void setSoundCanPlay(bool on) override { fw::SoundManager::getInstance().setSoundCanPlay(on); }
};

// Records the leave to the map instead of switching scenes.
struct MapHost : qel::UIHost {
    // The callback is dropped without being run, so a test sees a leave only as a count, and the
    // HUD and its forms stay in place to be checked afterwards.
    bool enterToNextScene(std::function<void()>) override {
        ++leaves;
        return true;
    }
    int leaves = 0;
};

// The wall clock and the frames are separate here: tick() moves frame time, 60 ticks to a second,
// while the wall clock stands still until a test assigns to now. Several tests loop over cases by
// calling TearDown() and SetUp() themselves, so SetUp has to put back whatever a case may have
// changed.
class HudTest : public BattleLayerTest {
protected:
    void SetUp() override {
        BattleLayerTest::SetUp();
        // The lambda holds this and reads now at every call, so changing now takes effect at once.
        // TearDown has to remove the override before the fixture goes.
        engine::WallClock::setOverride([this] { return now; });
        // The fixture object is the same for all cases of a looping test, so the count would
        // otherwise carry over from one case to the next.
        host.leaves = 0;
        qel::CommonTools::get().setHost(&host);
        GameData::setSoundSwitches(&switches);
        ASSERT_TRUE(fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin"));
        fw::TavoActionCreater::getInstance().init();
        qel::CommonTools::get().backKeyBlocked = false;
        // Both flags are static and shared by all the booster buttons. Left on by an earlier case,
        // _isPopupForm would make taps be ignored and _isPopItemUse would stop time-limited
        // boosters from expiring.
        UIFormPropButtonGroup::_isPopupForm = false;
        UIFormPropButtonGroup::_isPopItemUse = false;
        fw::TeachManager::getInstance().resetForTests();
        GameData* d = GameData::getInstance();
        // Stock and time-limited entries start empty, so a test sets up just the counts it is
        // about. Whatever the HUD should be built with must be set after SetUp and before start().
        for (int k = 0; k < 9; ++k) d->setProp(GamePropsType(k), 0);
        d->timeLimitBoosters.clear();
        // Every booster unlocked (no booster's teach level reaches the highest level).
        LevelManager::getInstance()->currentLevel = 40;
        // Differs from currentLevel on purpose: the HUD's level label shows this one, the
        // unlocking of boosters goes by the other.
        LevelManager::getInstance()->playingLevel = 7;
    }
    void TearDown() override {
        // The host is a member of this fixture and the tools keep a plain pointer to it, so it is
        // taken back before anything else is torn down.
        qel::CommonTools::get().setHost(nullptr);
        engine::WallClock::setOverride({});
        fw::TavoActionDataManager::getInstance().clear();
        BattleLayerTest::TearDown();
    }
    // The demo UI plus a stand-in booster shop, with the game's form classes; the HUD is the root form
    // over a running fixture level (built first, so the HUD leaves it in place).
    UIFormGame* start(int moves = 20) {
        // The shop is made by copying the "item_tips" form under the name "itemshop_1", in the
        // layouts as well as in the controls. Both lists are written to temporary files and loaded
        // from there, so the forms go through the ordinary readers. The result is null if the HUD
        // did not come up; otherwise the level is already being played and the goal form is
        // closed.
        tools::UILayoutFile file;
        std::string error;
        EXPECT_TRUE(tools::readUILayoutFile(gdtest::readBytes(std::string(GD_ASSETS_DIR) + "/UI/uiform.bin"), file, error));
        for (const tools::UIFormRecord& f : file.forms)
            if (f.name == "item_tips") {
                // A full copy is taken because f refers into file.forms. The push_back below may
                // move that vector's storage, which would leave f and the loop's iterator
                // dangling, so the loop ends right after it.
                tools::UIFormRecord shop = f;
                shop.name = "itemshop_1";
                for (auto& e : shop.elements)
                    if (e.name == "item_tips") e.name = "itemshop_1";
                file.forms.push_back(shop);
                break;
            }
        tools::UIControlFile controls;
        EXPECT_TRUE(tools::readUIControlFile(gdtest::readBytes(std::string(GD_ASSETS_DIR) + "/UI/uicontrol.bin"), controls, error));
        for (const tools::UIControlSection& c : controls.sections)
            if (c.form == "item_tips") {
                // Same steps as for the layout: copy, rename the section and its namesake control,
                // append, and leave the loop before the moved storage is touched.
                tools::UIControlSection shop = c;
                shop.form = "itemshop_1";
                for (auto& r : shop.controls)
                    if (r.name == "item_tips") r.name = "itemshop_1";
                controls.sections.push_back(shop);
                break;
            }
        std::vector<uint8_t> bytes, controlBytes;
        EXPECT_TRUE(tools::writeUILayoutFile(file, bytes, error)) << error;
        EXPECT_TRUE(tools::writeUIControlFile(controls, controlBytes, error)) << error;
        const std::string path = tmp.path() + "uiform_hud.bin", controlPath = tmp.path() + "uicontrol_hud.bin";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read back below.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::ofstream(controlPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(controlBytes.data()), std::streamsize(controlBytes.size()));
        ui().resetForTests();
        EXPECT_TRUE(ui().initUIDataWithFile(path));
        EXPECT_TRUE(ui().initUIControlDataWithFile(controlPath));
        qel::RuntimeConfigManager::registerUI();
        qel::UISystem::connectServices();
        ui().initUISystem(scene);
        layer = GamePlayLayer::createWithLevel(readLevel(plainLevel(moves, 6, 0)));
        ui().runWithFormByName("battleui_b", 0);
        UIFormGame* f = ui().getFormByName<UIFormGame>("battleui_b", 0);
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        // The layer is created without a parent and is hung under "tb1" by hand, at order -1 so
        // that it lies behind that element's other children.
        hudElement("tb1")->addChild(layer, -1);
        tick();
        untilPlaying();
        closeGoal();
        tick(2);
        return f;
    }
    UIFormPropButtonGroup* button(UIFormGame* f, GamePropsType k) { return f->buttonOf(k); }
    // The hint is a child node named "PromptAni". A missing node, a hidden one and a null button
    // all count as no hint.
    static bool hinted(UIFormPropButtonGroup* b) {
        engine::Node* n = b ? b->getChildByName("PromptAni") : nullptr;
        return n && n->isVisible();
    }
    // An element the button does not have gives false just like a hidden one, so a false result
    // alone does not prove that the name exists.
    static bool shown(UIFormPropButtonGroup* b, const char* e) {
        fw::UIBase* n = b->element(e);
        return n && n->isVisible();
    }
    static std::string text(UIFormPropButtonGroup* b, const char* e) {
        auto* l = dynamic_cast<fw::UILabelBase*>(b->element(e));
        return l ? l->getString() : "<none>";
    }
    // Ticks until the board rests.
    void settle() {
        // Waits at most 600 ticks, about 10 seconds of frame time. The extra tick afterwards gives
        // the HUD a frame in which it sees the resting board.
        until([&] { return lc().isSettled && !lc().isHaveCandyRunning(); }, 600);
        tick();
    }

    // Seconds, kept whole because int(now) is used as the stamp of time-limited entries; 1.7e9
    // still fits a 32-bit int. SetUp does not put it back, so a change lasts through the later
    // cases of a looping test.
    double now = 1.7e9;
    MapHost host;
    ManagerSwitches switches;
};

TEST_F(HudTest, TheHudBuildsTheBoardTheButtonsAndTheLevelNumber) {
    UIFormGame* f = start();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(layer->getParent(), hudElement("tb1"));
    // The order of the buttons is part of the contract: button i has kinds[i] and sits in the
    // holder "or" + (24 + i), so the hammer is in "or24" and the last one,
    // GAME_PROPS_PRE_COLORBOMB, in "or31".
    ASSERT_EQ(f->buttons().size(), 8u);
    const GamePropsType kinds[] = {GAME_PROPS_HAMMER, GAME_PROPS_CROSS, GAME_PROPS_COLOR, GAME_PROPS_REFRESH,
                                   GAME_PROPS_EXCHANGE, GAME_PROPS_PRE_LINE, GAME_PROPS_PRE_BOMB, GAME_PROPS_PRE_COLORBOMB};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f->buttons()[i]->getKind(), kinds[i]);
        EXPECT_EQ(f->buttons()[i]->getParent(), hudElement("or" + std::to_string(24 + i)));
    }
    auto* level = dynamic_cast<fw::UILabelBase*>(hudElement("tb3"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getString(), "7");
    // "or36" and "bt12" make up the offer to skip the bonus. At the start it must be hidden and
    // its button must not take touches.
    EXPECT_FALSE(hudElement("or36")->isVisible());
    EXPECT_FALSE(hudElement("bt12")->getEnableUserTouch());
    // Stock 0 and no entries: the buy button, no badge.
    EXPECT_TRUE(shown(f->buttons()[0], "bt2"));
    EXPECT_FALSE(shown(f->buttons()[0], "or3"));
    // A granted booster lands in the badge through the player data's refresh event.
    GameData::getInstance()->setProp(GAME_PROPS_HAMMER, 2);
    tick(2);
    EXPECT_TRUE(shown(f->buttons()[0], "or3"));
    EXPECT_EQ(text(f->buttons()[0], "tb1"), "2");
    EXPECT_FALSE(shown(f->buttons()[0], "bt2"));
    // The seconds counter.
    const int before = f->secondsPlayed;
    // 120 ticks are 2 seconds of frames. The wall clock does not move meanwhile, so this also
    // shows that the counter runs on frame time.
    tick(120);
    EXPECT_EQ(f->secondsPlayed, before + 2);
    // The skip offer hides every button.
    layer->changeSkipSettleBtnState(true);
    for (UIFormPropButtonGroup* b : f->buttons()) EXPECT_FALSE(b->getControl()->isVisible());
}

// A button whose state changes shows the badges of its counts at once, not only at the next refresh.
TEST_F(HudTest, AChangedStateShowsTheCountsAtOnce) {
    GameData::getInstance()->setProp(GAME_PROPS_CROSS, 3);
    UIFormGame* f = start();
    UIFormPropButtonGroup* b = button(f, GAME_PROPS_CROSS);
    // No tick follows either change, so the checks below see what changeState itself did. With a
    // stock of 3 and no time-limited entry, only the stock badge "or3" may show.
    b->changeState(UIFormPropButtonGroup::PROP_BTN_LOCKED);
    b->changeState(UIFormPropButtonGroup::PROP_BTN_NORMAL);
    EXPECT_TRUE(shown(b, "or3"));
    EXPECT_FALSE(shown(b, "or4"));
    EXPECT_FALSE(shown(b, "or5"));
    EXPECT_FALSE(shown(b, "bt2"));
}

TEST_F(HudTest, TheHintShowsOnceAtThreeMovesAndAgainOnlyAfterTheReset) {
    // The hammer is the only booster in stock, so the hint can be expected on it. The level starts
    // with 4 moves, one above the limit, to show that nothing appears too early.
    GameData::getInstance()->setProp(GAME_PROPS_HAMMER, 1);
    UIFormGame* f = start(4);
    settle();
    UIFormPropButtonGroup* hammer = button(f, GAME_PROPS_HAMMER);
    EXPECT_FALSE(hinted(hammer)) << "4 moves";
    // The count is set directly instead of playing moves, so the board and the stock stay as they
    // were.
    lc().movesLeft = 3;
    settle();
    EXPECT_TRUE(hinted(hammer));
    EXPECT_TRUE(f->promptShown);
    // A continue adds moves; at 3 again there is no second hint before the reset.
    ui().callUIRefreshFunctionsWithName("ClosePopUpForm", false);
    f->clearPromptAni();
    // clearPromptAni only posts the removal of the hint, so ticks are needed before it is gone.
    // promptShown stays true, and that is what holds back a second hint below.
    tick(2);
    EXPECT_FALSE(hinted(hammer));
    lc().movesLeft = 3;
    settle();
    EXPECT_FALSE(hinted(hammer));
    // This event clears promptShown. The moves are still at 3, so the next settled board brings
    // the hint back.
    ui().callUIRefreshFunctionsWithName("ResetAlreadyPromptItem", false);
    EXPECT_FALSE(f->promptShown);
    settle();
    EXPECT_TRUE(hinted(hammer));
    lc().movesLeft = 2;
    settle();
    EXPECT_TRUE(hinted(hammer)) << "the hint stays once shown";
}

TEST_F(HudTest, TheHintGoesToTheBoosterWithTheMostAndNeverToALockedOne) {
    struct Case {
        const char* name;
        int hammer, cross, colour;
        int timedCross;
        bool allLocked;
        GamePropsType expected;  // GAME_PROPS_NONE: no hint
    };
    // The choice goes by time-limited entries first, then by stock. One entry for the cross beats
    // 9 colour boosters in stock, while stocks of 0, 2 and 2 without entries are a tie that goes
    // to colour, the higher kind.
    const Case cases[] = {
        {"ties go to the higher kind", 0, 2, 2, 0, false, GAME_PROPS_COLOR},
        {"the most stock", 1, 5, 2, 0, false, GAME_PROPS_CROSS},
        {"time-limited entries first", 0, 0, 9, 1, false, GAME_PROPS_CROSS},
        {"nothing at all: the hammer", 0, 0, 0, 0, false, GAME_PROPS_HAMMER},
        {"all locked", 3, 3, 3, 0, true, GAME_PROPS_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new level and HUD, because a HUD that has shown its hint does not show
        // another. The test framework's own final TearDown pairs with the last SetUp made here.
        TearDown();
        SetUp();
        GameData* d = GameData::getInstance();
        d->setProp(GAME_PROPS_HAMMER, c.hammer);
        d->setProp(GAME_PROPS_CROSS, c.cross);
        d->setProp(GAME_PROPS_COLOR, c.colour);
        if (c.timedCross) d->setTimeLimitPropByType(GAME_PROPS_CROSS, int(now));
        // 5 moves are above the limit, which leaves time to lock the buttons before the drop to 3
        // calls for a hint.
        UIFormGame* f = start(5);
        ASSERT_NE(f, nullptr);
        if (c.allLocked)
            for (GamePropsType k : {GAME_PROPS_HAMMER, GAME_PROPS_CROSS, GAME_PROPS_COLOR})
                button(f, k)->changeState(UIFormPropButtonGroup::PROP_BTN_LOCKED);
        lc().movesLeft = 3;
        settle();
        // Checks the losers as well as the winner. GAME_PROPS_NONE equals none of the three kinds,
        // so the locked case demands that no button is hinted.
        for (GamePropsType k : {GAME_PROPS_HAMMER, GAME_PROPS_CROSS, GAME_PROPS_COLOR})
            EXPECT_EQ(hinted(button(f, k)), k == c.expected) << int(k);
    }
}

TEST_F(HudTest, ATimeLimitedBoosterCountsDownItsHourAndThenShowsTheStockOrTheBuyButton) {
    GameData::getInstance()->setTimeLimitPropByType(GAME_PROPS_COLOR, int(now));
    UIFormGame* f = start();
    UIFormPropButtonGroup* b = button(f, GAME_PROPS_COLOR);
    // 61 ticks are just over one second, enough for the once-a-second refresh of the label to have
    // run.
    tick(61);
    EXPECT_EQ(text(b, "tb2"), "1 h");
    EXPECT_TRUE(shown(b, "or4"));
    EXPECT_EQ(text(b, "tb3"), "1");
    now += 1;
    tick(61);
    EXPECT_EQ(text(b, "tb2"), "59:59");
    // While a booster is aimed nothing expires.
    now += 3600;
    UIFormPropButtonGroup::_isPopItemUse = true;
    // By now 3601 seconds have passed on the wall clock, so the hour is over. The entry is kept
    // and its label stops at "00:00", because a booster being aimed must not vanish from under the
    // player.
    tick(130);
    EXPECT_EQ(GameData::getInstance()->getTimeLimitPropByType(GAME_PROPS_COLOR).size(), 1u);
    EXPECT_EQ(text(b, "tb2"), "00:00");
    UIFormPropButtonGroup::_isPopItemUse = false;
    tick(130);
    // Once the aim ends the next refresh drops the entry. The stock is 0, so the buy button takes
    // the place of the badges.
    EXPECT_TRUE(GameData::getInstance()->getTimeLimitPropByType(GAME_PROPS_COLOR).empty());
    EXPECT_FALSE(shown(b, "or4"));
    EXPECT_FALSE(shown(b, "or5"));
    EXPECT_TRUE(shown(b, "bt2"));
    // The argument is the seconds gone by, not those left: 1 leaves 3600 - 1 = 3599 seconds, which
    // is 59:59. A negative value counts as nothing gone by, and a spent hour gives an empty text.
    // The button's label differs at both ends, with "1 h" and "00:00".
    EXPECT_EQ(UIFormGame::countdownText(0), "01:00");
    EXPECT_EQ(UIFormGame::countdownText(1), "59:59");
    EXPECT_EQ(UIFormGame::countdownText(3600), "");
    EXPECT_EQ(UIFormGame::countdownText(-50), "01:00");
}

TEST_F(HudTest, WithNothingLeftATapAsksForTheShopAndHoldsTheButtonsUntilItCloses) {
    UIFormGame* f = start();
    settle();
    UIFormPropButtonGroup* b = button(f, GAME_PROPS_CROSS);
    gdtest::uiTap(b->element("bt1"));
    EXPECT_EQ(openCount("itemshop_1"), 1);
    EXPECT_TRUE(UIFormPropButtonGroup::_isPopupForm);
    // The second tap goes to the buy button, which asks for the same shop, so this shows that
    // _isPopupForm holds back both ways in.
    gdtest::uiTap(b->element("bt2"));
    tick(2);
    EXPECT_EQ(openCount("itemshop_1"), 1) << "a second tap is ignored";
    // Only the event is sent here, and the flag falls with it: the buttons are released by the
    // refresh event.
    ui().callUIRefreshFunctionsWithName("ClosePopUpForm", false);
    EXPECT_FALSE(UIFormPropButtonGroup::_isPopupForm);
}

TEST_F(HudTest, ALockedTapOpensTheTipOnlyOutsideATeach) {
    UIFormGame* f = start();
    settle();
    UIFormPropButtonGroup* b = button(f, GAME_PROPS_EXCHANGE);
    // The state is forced, since at level 40 SetUp has every booster unlocked.
    b->changeState(UIFormPropButtonGroup::PROP_BTN_LOCKED);
    EXPECT_TRUE(shown(b, "or7"));
    EXPECT_FALSE(shown(b, "bt2"));
    // In a teach step (the runner's current teach set), nothing.
    fw::TeachManager::data().initWithFile("teachData.bin");
    fw::registerUIDefaultTeachType();
    fw::TeachManager::getInstance().runTeachByIndex(0);
    ASSERT_TRUE(fw::TeachManager::getInstance().isTeachRunning());
    // The handler is called directly, so the outcome does not depend on what a running teach does
    // with touches.
    b->clickPropBtn();
    tick(2);
    EXPECT_EQ(openCount("item_tips"), 0);
    fw::TeachManager::getInstance().resetForTests();
    b->clickPropBtn();
    tick(2);
    ASSERT_EQ(openCount("item_tips"), 1);
    fw::UIBase* tip = ui().getTopPopUpForm();
    auto* l = dynamic_cast<fw::UILabelBase*>(tip->findChildByName("item_tips", "tb2"));
    ASSERT_NE(l, nullptr);
    // The text names the level at which this kind of booster unlocks; the highest level reached,
    // 40, plays no part in it.
    EXPECT_EQ(l->getString(), "Unlocks at level 14");
    // Unlike the shop, the tip does not hold the other buttons.
    EXPECT_FALSE(UIFormPropButtonGroup::_isPopupForm);
}

TEST_F(HudTest, PauseOpensOnlyOnASettledBoardWhileTheLevelGoesOn) {
    start();
    settle();
    // Pieces moving: the decoy swap runs.
    BoxSprite *p = nullptr, *q = nullptr;
    // Any swap the board itself would suggest will do. A single tick after it leaves the pieces in
    // motion when the pause button is tapped.
    ASSERT_TRUE(board().findHintPair(p, q));
    lc().interactionController->onInteractionComplete(Interaction{p, q});
    tick();
    gdtest::uiTap(hudElement("bt1"));
    EXPECT_EQ(openCount("option_2"), 0) << "pieces move";
    settle();
    // Each obstacle is set alone on a settled board and taken away before the next. The last tap,
    // with none left, succeeds and so proves that the obstacles were what stopped the earlier
    // ones.
    qel::CommonTools::get().backKeyBlocked = true;
    gdtest::uiTap(hudElement("bt1"));
    EXPECT_EQ(openCount("option_2"), 0) << "back key blocked";
    qel::CommonTools::get().backKeyBlocked = false;
    lc().isLevelEnding = true;
    gdtest::uiTap(hudElement("bt1"));
    EXPECT_EQ(openCount("option_2"), 0) << "the goal is reached";
    lc().isLevelEnding = false;
    gdtest::uiTap(hudElement("bt1"));
    EXPECT_EQ(openCount("option_2"), 1);
}

TEST_F(HudTest, QuitShowsTheNoticeForAPaidLevelAndElseGoesToTheMap) {
    struct Case {
        const char* name;
        bool paid, unlimited;
        bool notice;
    };
    // The notice warns of lost energy, so it needs a level that was paid for and no unlimited
    // energy. The second case has both, and goes straight to the map.
    for (const Case& c : {Case{"paid", true, false, true}, Case{"unlimited", true, true, false}, Case{"free", false, false, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        GameData::getInstance()->levelEnergyPaid = c.paid;
        GameData::getInstance()->isBoundlessPower = c.unlimited;
        // Any streak above 0 would do; it makes the reset to 0 on the way to the map visible.
        LevelManager::getInstance()->winStreak = 4;
        start();
        auto* pause = gdtest::uiOpen<qel::UIFormPause>("option_2");
        ASSERT_NE(pause, nullptr);
        gdtest::uiTap(pause->findChildByName("option_2", "bt4"));
        tick(60);
        EXPECT_EQ(openCount("tower_fail"), c.notice ? 1 : 0);
        EXPECT_EQ(host.leaves, c.notice ? 0 : 1);
        // The notice replaces the pause form; the way to the map leaves it to the scene change.
        EXPECT_EQ(openCount("option_2"), c.notice ? 0 : 1);
        if (!c.notice) {
            // Checked only on the direct way out, because with the notice open the player has not
            // left the level yet.
            EXPECT_EQ(LevelManager::getInstance()->winStreak, 0);
        }
    }
}

TEST_F(HudTest, TheSwitchesAreStoredAtOnce) {
    start();
    // Both switches start on, so the boxes have a known state. The boxes work the other way round:
    // unchecked means on, and checking one turns its sound off.
    fw::SoundManager::getInstance().setSoundCanPlay(true);
    fw::SoundManager::getInstance().setMusicCanPlay(true);
    auto* pause = gdtest::uiOpen<qel::UIFormPause>("option_2");
    ASSERT_NE(pause, nullptr);
    auto* sound = pause->findChildByName<fw::UICheckBox>("option_2", "bt3");
    auto* music = pause->findChildByName<fw::UICheckBox>("option_2", "bt2");
    auto* notices = pause->findChildByName<fw::UICheckBox>("option_2", "bt5");
    ASSERT_TRUE(sound && music && notices);
    EXPECT_FALSE(sound->isChecked());
    sound->setChecked(true);
    music->setChecked(true);
    // The notice switch has no fixed starting value here, so it is toggled and compared with what
    // it was.
    const bool noticeBefore = services.recallButtonState();
    notices->setChecked(!notices->isChecked());
    EXPECT_FALSE(fw::SoundManager::getInstance().isSoundCanPlay());
    EXPECT_FALSE(fw::SoundManager::getInstance().isMusicCanPlay());
    EXPECT_NE(services.recallButtonState(), noticeBefore);
    // The default is true, so a key that was never written would fail the check instead of passing
    // for a stored off.
    EXPECT_FALSE(engine::UserDefault::getInstance().getBoolForKey("Sound", true));
    EXPECT_FALSE(engine::UserDefault::getInstance().getBoolForKey("Music", true));
}

TEST_F(HudTest, TheNoticeCountsTheLossOnlyAfterThirtySecondsAndAlwaysReachesTheMap) {
    struct Case {
        const char* name;
        int seconds;
        bool withHeart;
        int losses;
    };
    const Case cases[] = {{"20 s", 20, true, 0}, {"31 s", 31, true, 1}, {"no heart holder", 31, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        qel::UserBehaviorAnalyze::getInstance().init();
        qel::RDBehaviorData* store = qel::UserBehaviorAnalyze::getInstance().getBehaviorData();
        ASSERT_NE(store, nullptr);
        UIFormGame* f = start();
        // Set directly to spare the test some 1860 ticks.
        f->secondsPlayed = c.seconds;
        // The two counters start at different values, so a mix-up between them would show: a
        // counted loss makes them 3 and 6.
        store->setTrait(qel::RDGameTrait::LevelFailures, 2);
        store->setTrait(qel::RDGameTrait::LevelFailures2, 5);
        auto* notice = gdtest::uiOpen<qel::UIFormTowerFail>("tower_fail");
        ASSERT_NE(notice, nullptr);
        // "or6" holds the heart. Without it the way to the map must still finish, and the loss
        // must still be counted.
        if (!c.withHeart) notice->findChildByName("tower_fail", "or6")->removeFromParent();
        gdtest::uiTap(notice->findChildByName("tower_fail", "bt1"));
        // Stops at the first leave, or after 600 ticks if none comes, so a broken way out fails
        // the check below instead of hanging the test.
        for (int i = 0; i < 600 && host.leaves == 0; ++i) tick();
        EXPECT_EQ(host.leaves, 1);
        EXPECT_EQ(store->trait(qel::RDGameTrait::LevelFailures), 2 + c.losses);
        EXPECT_EQ(store->trait(qel::RDGameTrait::LevelFailures2), 5 + c.losses);
    }
}

TEST_F(HudTest, TheBannerClosesUnderAPopUpAndComesBackTwiceAfterTheLast) {
    struct Ads : RecordingServices {
        bool isAdsDisplay() override { return true; }
        void showBanner(int) override { ++shows; }
        int shows = 0;
    } ads;
    installBattleServices(&ads);
    UIFormGame* f = start();
    // The HUD may already have asked for a banner while starting, so later requests are counted
    // from here.
    const int base = ads.shows;
    ui().popUpFormByName("item_tips", false);
    // 13 ticks are about 0.217 seconds, just past the HUD's 0.2-second check.
    tick(13);
    EXPECT_FALSE(f->bannerShown) << "within 0.2 s";
    ui().removeAllPopUpForm();
    tick(13);
    EXPECT_TRUE(f->bannerShown);
    EXPECT_EQ(ads.shows, base + 1);
    tick(13);
    EXPECT_EQ(ads.shows, base + 2) << "again 0.2 s later";
    // ads lives on this test's stack, so the fixture's services go back before it ends. An ASSERT
    // placed between the two installs could return early and leave a dangling pointer behind.
    installBattleServices(&services);
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

// A posted skip of the bonus runs on the layer of its moment, and a posted hint removal on its node: when
// they are gone by then, nothing happens (no freed layer or node is touched).
TEST_F(HudTest, PostedStepsWhoseNodeHasGoneDoNothing) {
    GameData::getInstance()->setProp(GAME_PROPS_HAMMER, 1);
    // Starting at 3 moves brings the hint as soon as the board settles, with no change to the move
    // count.
    UIFormGame* f = start(3);
    settle();
    UIFormPropButtonGroup* hammer = button(f, GAME_PROPS_HAMMER);
    ASSERT_TRUE(hinted(hammer));
    f->clearPromptAni();
    hammer->removeFromParent();  // the button (and its hint) go before the posted removal runs
    fw::UIBase* skip = hudElement("bt12");
    // The skip offer is normally off at this point, so its button and panel are switched on by
    // hand.
    skip->setEnableUserTouch(true);
    hudElement("or36")->setVisible(true);
    // The tap posts the skip; the level goes before the next tick runs it.
    const engine::Rect r = skip->getTouchRectInWorldTransform();
    const engine::Vec2 c(r.getMidX(), r.getMidY());
    // The touch is sent as two raw events with no tick of the test's own between them and the
    // removal of the level, so the skip is still waiting when its layer goes.
    engine::Director::getInstance().dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchBegan, 0, c));
    engine::Director::getInstance().dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchEnded, 0, c));
    layer->removeFromParent();
    // The pointer would dangle after the removal, so it is cleared before the fixture can use it
    // again.
    layer = nullptr;
    tick(3);
    // The null instance shows that the layer really was destroyed, not just detached. The offer is
    // hidden all the same, so that part does not depend on the layer.
    EXPECT_EQ(GamePlayLayer::_instance, nullptr);
    EXPECT_FALSE(hudElement("or36")->isVisible());
}

}  // namespace
}  // namespace battletest
