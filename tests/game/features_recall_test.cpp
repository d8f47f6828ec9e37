// Recall notifications against the Java test double of the platform SDK: the energy notification's
// identifier, title, text and delay, the notification switch on the real settings store, and the
// notification-sound flag from the launch extras.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/player/GameData.h"
#include "data/player/PlayerServices.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/UserDefault.h"
#include "features/RecallSystem.h"
#include "platform/QelSDK.h"
#include "support/platform/TestJvm.h"
#include "support/TempDir.h"

namespace {

// Builds the exact text the Java double records for one scheduled notification. Tests compare it
// whole, so quoting and spacing matter: the delay is a bare number, and pushed("Hi", 60) contains
// "Hi", 60, 0, false.
std::string pushed(const std::string& text, int delay) {
    return "pushLocalMessage(\"PowerMessage\", \"Energy Full\", \"" + text + "\", " + std::to_string(delay) +
           ", 0, false, \"\", \"\")";
}

class RecallTest : public gdtest::JvmTest {
protected:
    // The settings path is switched before the singleton is dropped, so that a later load() reads
    // this test's file and no flags carry over from an earlier test.
    void SetUp() override {
        JvmTest::SetUp();
        QelSDK::setSdkClassName("com/android/client/Tavo");
        engine::UserDefault::getInstance().setFilePath(tmp.file("settings.txt"));
        RecallSystem::resetInstanceForTests();
    }
    // Puts the class name back because a test may have switched it, and points the store away from
    // settings.txt while the directory still exists.
    void TearDown() override {
        QelSDK::setSdkClassName("com/android/client/Tavo");
        engine::UserDefault::getInstance().setFilePath(tmp.file("unused.txt"));
        JvmTest::TearDown();
    }
    // A member of the fixture, which gtest builds anew for each test, so every test starts without
    // stored settings.
    gdtest::TempDir tmp;
};

TEST_F(RecallTest, EveryStartSchedulesTheEnergyNotificationWhateverTheSwitch) {
    for (bool stored : {false, true}) {
        engine::UserDefault::getInstance().setBoolForKey("RecallButtonState", stored);
        RecallSystem::resetInstanceForTests();
        RecallSystem& r = RecallSystem::getInstance();
        r.cleanAllRecall();
        r.load();
        // 2592000 s is 30 days of 86400 s. The whole record must equal one push, so a second call
        // from cleanAllRecall() or load() would fail here.
        EXPECT_EQ(gdtest::tavo::takeCalls(), pushed("Sign in now to receive full energy.", 2592000));
        EXPECT_EQ(r.recallButtonState, stored);
        EXPECT_FALSE(r.popRecallUI);
    }
    // Not random: the same call as at start-up.
    RecallSystem::getInstance().refreshRecallTime(false);
    EXPECT_EQ(gdtest::tavo::takeCalls(), pushed("Sign in now to receive full energy.", 2592000));
}

TEST_F(RecallTest, ARandomRecallUsesOneOfTheFourTextsInSixtySeconds) {
    std::set<std::string> seen;
    engine::RandomGenerator::getInstance().setSeed(7);
    for (int i = 0; i < 64; ++i) {
        RecallSystem::getInstance().refreshRecallTime(true);
        // Taking the calls also empties the record, so each entry holds the calls of one refresh
        // only.
        seen.insert(gdtest::tavo::takeCalls());
    }
    std::set<std::string> all;
    for (int i = 0; i < RecallSystem::kRecallTextCount; ++i) all.insert(pushed(RecallSystem::recallText(i), 60));
    // Equal sets prove both directions: each text came up at least once in the 64 draws, and no
    // other text or delay did.
    EXPECT_EQ(seen, all);
}

TEST_F(RecallTest, TheSwitchAndTheNoticeFlagAreStored) {
    RecallSystem& r = RecallSystem::getInstance();
    r.setRecallButtonState(true);
    r.setIsPopRecallUI(true);
    engine::UserDefault::getInstance().reload();  // as the next run reads the file
    // Without a new instance the flags would still be in memory and the checks would prove nothing
    // about the store.
    RecallSystem::resetInstanceForTests();
    RecallSystem::getInstance().load();
    EXPECT_TRUE(RecallSystem::getInstance().recallButtonState);
    EXPECT_TRUE(RecallSystem::getInstance().popRecallUI);
}

TEST_F(RecallTest, TheNotificationSoundComesFromTheLaunchExtras) {
    struct Case {
        const char* extras;
        bool before;
        bool after;
    };
    // Only a JSON boolean sets the flag. Another type under the key reads as false (1 turns true
    // into false), while a missing key, broken text or a non-object root keeps the earlier value.
    const Case cases[] = {
        {"{\"notificationsound\": true}", false, true},   {"{\"notificationsound\": false}", true, false},
        {"{\"notificationsound\": \"true\"}", true, false}, {"{\"notificationsound\": 1}", true, false},
        {"{}", true, true},                                {"{}", false, false},
        {"not json", true, true},                          {"[true]", true, true},
        {"{\"notificationsound\": tru", true, true},
    };
    RecallSystem& r = RecallSystem::getInstance();
    for (const Case& c : cases) {
        gdtest::tavo::setAnswer("getExtraData", c.extras);
        r.notificationSound = c.before;
        r.readNotificationSound();
        EXPECT_EQ(r.notificationSound, c.after) << c.extras;
        EXPECT_EQ(gdtest::tavo::takeCalls(), "getExtraData()");
    }
}

// Launch extras nested 2,000,000 deep (the recursive read ran out of stack and killed the process):
// both readers of the extras refuse them with a logged line and keep what they had.
TEST_F(RecallTest, DeeplyNestedLaunchExtrasAreRefusedWithALogLine) {
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) logged.push_back(line);
    });
    // The flag stands before the deep part, so a reader that kept what it had parsed so far would
    // return true.
    std::string deep = "{\"notificationsound\":true,\"x\":" + std::string(2000000, '[') + std::string(2000000, ']') + "}";
    RecallSystem& r = RecallSystem::getInstance();
    r.notificationSound = false;
    EXPECT_FALSE(RecallSystem::notificationSoundFrom(deep, false));
    gdtest::tavo::setAnswer("getExtraData", deep);
    r.readNotificationSound();
    EXPECT_FALSE(r.notificationSound);
    // The 24 characters after the brace are "notificationsound":true with its quotes; the deep
    // part stays as it was.
    deep.replace(1, 24, "\"openGift\":1");
    PlayerServices::get().getExtraData = [&deep] { return deep; };
    GameData::getInstance()->openGift = true;
    GameData::getInstance()->readFormGiftConfig();
    // Unlike the sound flag, openGift does not survive the refusal: it was true before and ends
    // false.
    EXPECT_FALSE(GameData::getInstance()->openGift);
    PlayerServices::reset();
    // The sink holds a reference to a local, so it is removed before the first ASSERT that could
    // leave the test early.
    engine::setLogSink(nullptr);
    // One line per refused read: the direct parse, readNotificationSound() and
    // readFormGiftConfig().
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_NE(logged[0].find("nest deeper"), std::string::npos) << logged[0];
    // Within the bound the extras still read.
    const std::string nested = "{\"x\":" + std::string(60, '[') + std::string(60, ']') + ",\"notificationsound\":true}";
    // The key follows the nested part, so true is returned only if the reader gets through all 60
    // arrays.
    EXPECT_TRUE(RecallSystem::notificationSoundFrom(nested, false));
    gdtest::tavo::takeCalls();
}

TEST_F(RecallTest, WithoutTheMethodsNothingIsScheduledOrRead) {
    QelSDK::setSdkClassName("com/android/client/TavoBare");
    RecallSystem& r = RecallSystem::getInstance();
    // Starts as true so that a fallback to false would show.
    r.notificationSound = true;
    r.cleanAllRecall();
    r.refreshRecallTime(true);
    r.readNotificationSound();
    EXPECT_TRUE(r.notificationSound);
    EXPECT_EQ(gdtest::tavo::takeCalls(), "");
}

}  // namespace
