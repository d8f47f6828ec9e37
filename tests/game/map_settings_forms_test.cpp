// The settings, language, rating, notice, new-version and waiting forms on the demo layouts, with taps
// through the director, the real settings store, the sound manager and the demo language files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/PreloadScene.h"
#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "common/OpenAddress.h"
#include "data/player/GameData.h"
#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/window/InputEvent.h"
#include "game/demo_ui.h"
#include "map/SettingsForms.h"
#include "qelCore/i18n/MultiLanguageManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UICheckBox.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "shop/UIFormNetLoading.h"
#include "support/TempDir.h"
#include "support/UiDriver.h"
#include "ui/CommonTools.h"

namespace {

// Drives the settings pop-ups by name through the demo layouts and checks each tap by its effect
// on the live object, on the key in the store and on what the form shows. The fixture points the
// process-wide singletons at a temporary folder before the forms start, and puts the shared state
// back afterwards, since it outlives a single test. Tests that imitate a restart overwrite the
// values in memory, leave the store alone and then run the code that loads it. The host here is a
// counter that stands in for the home screen, and the last test needs none of this setup.
class CountingHost : public qel::UIHost {
public:
    int rates = 0;
    int mails = 0;
    void playerRate() override { ++rates; }
    int mailCount() override { return mails; }
};

class SettingsFormsTest : public ::testing::Test {
protected:
    // The director is reset first, and the search paths and the store's file are set before the
    // forms start, so they find the demo assets and a store inside this test's own folder. Sound,
    // music and the language code are set explicitly because an earlier test may have left them
    // changed.
    void SetUp() override {
        auto& d = engine::Director::getInstance();
        d.reset();
        files().setSearchPaths({GD_ASSETS_DIR});
        files().setWritablePath(tmp.path());
        store().setFilePath(tmp.file("settings.txt"));
        fw::MultiLanguageManager::getInstance().changeLanguageByTag("en");
        ASSERT_NO_FATAL_FAILURE(gdtest::demoui::startForms());
        qel::connectAppServices();
        qel::CommonTools::get().setHost(&host);
        scene = gdtest::demoui::runScene();
        fw::SoundManager::getInstance().setMusicCanPlay(true);
        fw::SoundManager::getInstance().setSoundCanPlay(true);
        GameData::getInstance()->currGameLanguage = 0;
    }
    void TearDown() override {
        // The host is a member of the fixture and is destroyed after this method, so the shared
        // tools must drop their pointer to it here.
        qel::CommonTools::get().setHost(nullptr);
        engine::WallClock::setOverride(nullptr);
        fw::UILabelTTF::globalUseSystemFont = false;
        fw::MultiLanguageManager::getInstance().changeLanguageByTag("en");
        fw::UIManager::getInstance().resetForTests();
        engine::Director::getInstance().reset();
        files().reset();
        // Moves the store off the settings file that this test has written, so its keys do not
        // stay the current ones.
        store().setFilePath(tmp.file("unused.txt"));
    }
    static engine::FileUtils& files() { return engine::FileUtils::getInstance(); }
    static engine::UserDefault& store() { return engine::UserDefault::getInstance(); }
    static void frames(int n) { gdtest::uiFrames(n); }
    // Opens the pop-up and lets its enter action end; the form object itself.
    template <class T>
    T* open(const std::string& name) {
        return gdtest::uiOpen<T>(name);
    }
    // The fatal assertion leaves only this helper, not the calling test. After a missing element
    // the test runs on, and its later expectations report the missing effect as well.
    static void tap(fw::UIBase* form, const std::string& element) {
        fw::UIBase* e = form->findChildByName(form->getFormName(), element);
        ASSERT_NE(e, nullptr) << element;
        gdtest::uiTap(e);
    }
    // An element that is missing counts as not visible. A false result therefore does not tell a
    // hidden element from an absent one, while a true result proves both that it exists and that
    // it shows.
    static bool visible(fw::UIBase* form, const std::string& element) {
        fw::UIBase* e = form->findChildByName(form->getFormName(), element);
        return e && e->isVisible();
    }
    // A missing label gives "(none)" instead of an empty string, so it can't be mistaken for a
    // label without text.
    static std::string text(fw::UIBase* form, const std::string& element) {
        auto* l = form->findChildByName<fw::UILabelBase>(form->getFormName(), element);
        return l ? l->getString() : std::string("(none)");
    }

    gdtest::TempDir tmp;
    CountingHost host;
    engine::Scene* scene = nullptr;
};

// The switches reach the sound manager and the store, and a reload of the player data brings them back.
TEST_F(SettingsFormsTest, SoundAndMusicSwitchesAreSavedAndRead) {
    auto* form = open<qel::UIFormOption>("option_1");
    ASSERT_NE(form, nullptr);
    auto* music = form->findChildByName<fw::UICheckBox>("option_1", "bt2");
    ASSERT_NE(music, nullptr);
    // The box is ticked when the music is off: it starts unticked while the manager allows music,
    // and one tap ticks it and forbids music.
    EXPECT_FALSE(music->isChecked());
    tap(form, "bt2");
    EXPECT_TRUE(music->isChecked());
    EXPECT_FALSE(fw::SoundManager::getInstance().isMusicCanPlay());
    // The default passed here is the opposite of the expected value. If the tap had stored
    // nothing, the read would give true and the check would fail.
    EXPECT_FALSE(store().getBoolForKey("Music", true));
    tap(form, "bt3");
    EXPECT_FALSE(fw::SoundManager::getInstance().isSoundCanPlay());
    EXPECT_FALSE(store().getBoolForKey("Sound", true));
    EXPECT_EQ(text(form, "tb6"), GameData::getInstance()->appVersion);

    // A new start: the sound manager starts on, the player data's load switches it as saved.
    fw::UIManager::getInstance().removePopUpFormByName("option_1");
    frames(30);
    // Both switches are forced on by hand, so only the load from the store can turn them off again
    // below.
    fw::SoundManager::getInstance().setMusicCanPlay(true);
    fw::SoundManager::getInstance().setSoundCanPlay(true);
    GameData::getInstance()->load();
    EXPECT_FALSE(fw::SoundManager::getInstance().isMusicCanPlay());
    EXPECT_FALSE(fw::SoundManager::getInstance().isSoundCanPlay());
    // The second settings form is a different class on a different layout, yet its box must show
    // the same saved state. One tap then has to undo what the first form stored.
    auto* again = open<qel::UIFormOption_B>("option_b");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->findChildByName<fw::UICheckBox>("option_b", "bt2")->isChecked());
    tap(again, "bt2");
    EXPECT_TRUE(fw::SoundManager::getInstance().isMusicCanPlay());
    EXPECT_TRUE(store().getBoolForKey("Music", false));
}

TEST_F(SettingsFormsTest, RedDotsGoForGoodAndTheSocialButtonCountsAsFollowed) {
    // The starting value 7 shows that the social button sets the count to 3 and does not add to
    // it: adding one would give 8.
    store().setIntegerForKey("FollowCloseTimes", 7);
    auto* form = open<qel::UIFormOption>("option_1");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(visible(form, "or13"));
    tap(form, "bt5");
    EXPECT_FALSE(visible(form, "or13"));
    EXPECT_TRUE(store().getBoolForKey("LanguageClicked", false));
    tap(form, "bt4");
    EXPECT_EQ(store().getIntegerForKey("FollowCloseTimes", 0), 3);
    EXPECT_FALSE(visible(form, "or12"));
    EXPECT_FALSE(visible(form, "or32"));
    fw::UIManager::getInstance().removePopUpFormByName("option_1");
    frames(30);
    // The form is opened afresh, so the dots have to be hidden from what was kept and not from the
    // state of the old form object.
    auto* later = open<qel::UIFormOption>("option_1");
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(visible(later, "or13"));
    EXPECT_FALSE(visible(later, "or12"));
    EXPECT_TRUE(visible(later, "or14"));

    // The mail tip of the home screen's settings follows the mailbox.
    fw::UIManager::getInstance().removePopUpFormByName("option_1");
    frames(30);
    // Set before the form opens, so that the count is already there when the form first decides
    // about its tip.
    host.mails = 1;
    auto* b = open<qel::UIFormOption_B>("option_b");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(visible(b, "or14"));
}

// Each language button switches the texts and the font setting, and the choice comes back at a new start.
TEST_F(SettingsFormsTest, LanguageButtonsSwitchTheTextsAndTheChoiceIsKept) {
    ASSERT_TRUE(fw::MultiLanguageManager::getInstance().initWithFile("i18n/i18n.bin"));
    auto* form = open<qel::UIFormLanguage>("language");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(visible(form, "or15"));
    EXPECT_FALSE(visible(form, "or17"));
    // One row per language: the button to tap, the code expected in the player data and the store,
    // the mark that must show and the translated title.
    struct Case {
        const char* button;
        int code;
        const char* mark;
        const char* title;
    };
    // The form already starts in English, so English comes last. Its row then has to bring back
    // the title, the mark and the font flag from another language, where a first row would pass
    // without any change.
    for (const Case& c : std::vector<Case>{{"bt3", 1, "or16", "Sprachen"},
                                          {"bt4", 7, "or17", "Språk"},
                                          {"bt6", 2, "or19", "Langues"},
                                          {"bt2", 0, "or15", "Languages"}}) {
        SCOPED_TRACE(c.button);
        tap(form, c.button);
        EXPECT_EQ(GameData::getInstance()->currGameLanguage, c.code);
        // The default -1 is none of the codes in the table, so a key that was never written can't
        // pass, not even in the row for code 0.
        EXPECT_EQ(store().getIntegerForKey("CurrGameLanguage", -1), c.code);
        EXPECT_TRUE(visible(form, c.mark));
        EXPECT_EQ(fw::UILabelTTF::globalUseSystemFont, c.code != 0);
        EXPECT_EQ(text(form, "tb1"), c.title);
        // Counts the marks that show, each adding 1, to prove that the mark of the previous
        // language went away when the new one appeared.
        int marks = 0;
        for (const char* m : {"or15", "or16", "or17", "or18", "or19", "or20", "or21", "or23", "or25", "or26"})
            marks += visible(form, m);
        EXPECT_EQ(marks, 1);
    }
    // The loop ended on code 0, which is also the value that the reset below puts in memory.
    // Choosing code 1 again makes the saved value differ from it, so the restart check can fail.
    tap(form, "bt3");

    // A new start reads the choice back when the player data comes up (the preload's step 30); the
    // language was lost at every start before.
    fw::MultiLanguageManager::getInstance().changeLanguageByTag("en");
    GameData::getInstance()->currGameLanguage = 0;
    ASSERT_TRUE(qel::PreloadScene::runStep(30));
    EXPECT_EQ(fw::MultiLanguageManager::getInstance().getCurrentLanguageTag(), "de");
    EXPECT_EQ(GameData::getInstance()->currGameLanguage, 1);
}

TEST_F(SettingsFormsTest, RatingStarsAndOneSubmission) {
    auto* form = open<qel::UIFormFiveStar>("5star");
    ASSERT_NE(form, nullptr);
    // The form opens with five stars chosen and all five lit. The third button then lowers the
    // choice to two, which leaves "or11" lit and puts "or12" out.
    EXPECT_EQ(GameData::getInstance()->pointStarNum, 5);
    for (const char* m : {"or10", "or11", "or12", "or13", "or14"}) EXPECT_TRUE(visible(form, m)) << m;
    tap(form, "bt3");
    EXPECT_EQ(GameData::getInstance()->pointStarNum, 2);
    EXPECT_TRUE(visible(form, "or11"));
    EXPECT_FALSE(visible(form, "or12"));
    // Submitted twice in a row on the same form: the second call must not reach the host again, so
    // the count stays at 1.
    form->submit();
    form->submit();
    EXPECT_EQ(host.rates, 1);
    EXPECT_EQ(store().getIntegerForKey("PointStarNum", 0), 2);
    EXPECT_FALSE(GameData::getInstance()->isDisplayRateForm);
}

TEST_F(SettingsFormsTest, NoticeCountsRefusalsAndAFollow) {
    // Each refusal uses a newly opened form, so the count has to build up in the store: 1 after
    // the first round, 2 after the second.
    for (int i = 0; i < 2; ++i) {
        auto* form = open<qel::UIFormNotice>("facebook");
        ASSERT_NE(form, nullptr);
        tap(form, "bt1");
        frames(30);
        fw::UIManager::getInstance().removePopUpFormByName("facebook");
        frames(30);
    }
    EXPECT_EQ(store().getIntegerForKey("FollowCloseTimes", 0), 2);
    auto* form = open<qel::UIFormNotice>("facebook");
    ASSERT_NE(form, nullptr);
    tap(form, "bt2");
    // Following takes the count from 2 to 3, the same value that the social button of "option_1"
    // leaves behind.
    EXPECT_EQ(store().getIntegerForKey("FollowCloseTimes", 0), 3);
}

TEST_F(SettingsFormsTest, NewVersionPromptStoresItsTimeUnlessUnticked) {
    // A fixed clock makes the stored time predictable. The value still fits a signed 32-bit
    // integer, whose limit is 2147483647, and the fixture removes the override afterwards.
    engine::WallClock::setOverride([] { return 1766800000.0; });
    ASSERT_NE(open<qel::UIFormVersionUpdateTips>("update"), nullptr);
    fw::UIManager::getInstance().removePopUpFormByName("update");
    frames(40);
    // The key is read only after the form is removed, its frames have run and the autorelease pool
    // is emptied, so that a form still held by the pool is released first.
    engine::AutoreleasePool::current().clear();
    EXPECT_EQ(store().getIntegerForKey("NotPopNewVersionTipsTimestamp", 0), 1766800000);

    // A small marker replaces the time saved by the first half. If the unticked form stored the
    // clock's time after all, 5 would turn into 1766800000.
    store().setIntegerForKey("NotPopNewVersionTipsTimestamp", 5);
    auto* form = open<qel::UIFormVersionUpdateTips>("update");
    ASSERT_NE(form, nullptr);
    tap(form, "bt3");
    EXPECT_FALSE(form->dontShowAgain());
    fw::UIManager::getInstance().removePopUpFormByName("update");
    frames(40);
    engine::AutoreleasePool::current().clear();
    EXPECT_EQ(store().getIntegerForKey("NotPopNewVersionTipsTimestamp", 0), 5);
}

// The waiting overlay runs the callback registered last, once, at its fourth tick and closes.
TEST_F(SettingsFormsTest, WaitingOverlayRunsOneCallbackOnItsFourthTick) {
    // As the callers do: pop up and register before the first tick.
    fw::UIBase* f = fw::UIManager::getInstance().popUpFormByName("loading", false);
    auto* form = dynamic_cast<qel::UIFormNetLoading*>(f);
    // The manager may hand back an outer node with the form as its first child, so the cast is
    // tried on that child when the node itself is not the form. A null result skips this step and
    // fails the assertion below.
    if (!form && f && !f->getChildren().empty()) form = dynamic_cast<qel::UIFormNetLoading*>(f->getChildren().front());
    ASSERT_NE(form, nullptr);
    int first = 0, second = 0;
    form->registerTickEndCallBack([&] { ++first; });
    form->registerTickEndCallBack([&] { ++second; });
    auto& d = engine::Director::getInstance();
    // Three ticks of 0.5 make 1.5 seconds, and the callback must still be waiting. The next tick
    // brings the total to 2 seconds and runs it.
    for (int i = 0; i < 3; ++i) d.tick(0.5f);
    EXPECT_EQ(second, 0);
    d.tick(0.5f);  // the fourth tick
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    // Six more ticks give the overlay time to close and would show a callback that repeats.
    for (int i = 0; i < 6; ++i) d.tick(0.5f);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(fw::UIManager::getInstance().getTopPopUpForm(), nullptr);
}

TEST(OpenAddress, OnlyHttpsPagesOfPublicHostsAndStoreAddresses) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The scheme is matched without regard to case, and only https and the store scheme pass.
    // Among https addresses the table rejects localhost, numeric hosts with or without a port, a
    // bracketed IPv6 host, a user name before the host, a host name without a dot and a space in
    // the path.
    for (const Case& c : std::vector<Case>{{"https://www.example.com/glimmerdeep", true},
                                          {"HTTPS://example.com", true},
                                          {"market://details?id=x", true},
                                          {"http://example.com/", false},
                                          {"file:///data/data/kelGame.db", false},
                                          {"https://localhost/x", false},
                                          {"https://127.0.0.1/x", false},
                                          {"https://192.168.1.4/", false},
                                          {"https://10.0.0.1:8443/", false},
                                          {"https://[::1]/", false},
                                          {"https://user@example.com/", false},
                                          {"https://intranet/", false},
                                          {"javascript:alert(1)", false},
                                          {"", false},
                                          {"https://example.com/a b", false}}) {
        EXPECT_EQ(qel::isOpenableAddress(c.url), c.ok) << c.url;
    }
}

}  // namespace
