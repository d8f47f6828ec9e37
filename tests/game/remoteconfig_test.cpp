// The remote-configuration values, the behaviour events and the identity values read through the real
// platform SDK bridge, with the Java test double answering and with an SDK class that lacks the methods.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/analytics/AnalyticsPlatform.h"
#include "data/analytics/DcUtil.h"
#include "data/analytics/PlayerClassify.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "engine/platform/UserDefault.h"
#include "online/Network.h"
#include "platform/QelSDK.h"
#include "support/platform/TestJvm.h"
#include "support/TempDir.h"

namespace {

using qel::UserBehaviorAnalyze;

// Sends reads of remote values, behaviour events and identity values through the SDK bridge and
// compares the results with what the Java double recorded. The SDK class name decides who answers:
// "Tavo" has the methods, "TavoBare" lacks them. That name, the DcUtil values and the UserDefault
// path are static or singleton state, so SetUp puts them in a known condition and TearDown puts
// them back before the JVM base class finishes. Tests set answers first, read next, and then drain
// the call log with takeCalls().
class RemoteConfigTest : public gdtest::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        qel::setAnalyticsPlatform(nullptr);  // the bridge itself
        QelSDK::setSdkClassName("com/android/client/Tavo");
        engine::UserDefault::getInstance().setFilePath(tmp.file("settings.txt"));
        DcUtil::reset();
    }
    void TearDown() override {
        QelSDK::setSdkClassName("com/android/client/Tavo");
        DcUtil::reset();
        engine::UserDefault::getInstance().setFilePath(tmp.file("unused.txt"));
        JvmTest::TearDown();
    }
    // Holds until the name is set again, so a test can switch in the middle; TearDown restores the
    // full class for the next test.
    void bare() { QelSDK::setSdkClassName("com/android/client/TavoBare"); }

    gdtest::TempDir tmp;
    UserBehaviorAnalyze analyze;  // a store-less instance: remote values need no store
};

// One row describes one read under both conditions, so the two table tests share it. A row with an
// unknown index or an unused getter leaves answerKey and call empty, because the value has to come
// from the native side alone.
struct RemoteCase {
    std::string what;
    // Turns its result into text, so that bool, int, double and string getters can be compared in
    // one column.
    std::function<std::string(const UserBehaviorAnalyze&)> read;
    std::string answerKey;  // "" when the SDK must not be asked
    std::string answer;
    std::string call;       // what the double records
    std::string expected;   // with the double answering
    std::string missing;    // with the methods missing
};

// Unknown indexes have their own fallbacks: getIsShow(5) gives true even with the methods missing,
// while a known switch drops to false there. Doubles pass through std::to_string on both sides, so
// 0.35 is compared as "0.350000". The answer for "bool 1" equals its fallback, so only the call
// column shows that the SDK was really asked.
std::vector<RemoteCase> remoteTable() {
    // The row lambdas capture this helper by value because they outlive the function; a reference
    // would dangle once the table is returned.
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    return {
        {"bool 0", [b](const UserBehaviorAnalyze& a) { return b(a.getIsShow(qel::CONTROL_WIN_SHOWADS)); },
         "getRemoteConfigBoolean:win_showads", "true", "getRemoteConfigBoolean(\"win_showads\")", "true", "false"},
        {"bool 1", [b](const UserBehaviorAnalyze& a) { return b(a.getIsShow(qel::CONTROL_LOSE_SHOWADS)); },
         "getRemoteConfigBoolean:lose_showads", "false", "getRemoteConfigBoolean(\"lose_showads\")", "false", "false"},
        {"bool 2", [b](const UserBehaviorAnalyze& a) { return b(a.getIsShow(qel::CONTROL_REVIVAL_SHOWVIDEO)); },
         "getRemoteConfigBoolean:revival_showvideo", "true", "getRemoteConfigBoolean(\"revival_showvideo\")", "true",
         "false"},
        {"bool unknown", [b](const UserBehaviorAnalyze& a) { return b(a.getIsShow(5)); }, "", "", "", "true", "true"},
        {"int 0", [](const UserBehaviorAnalyze& a) { return std::to_string(a.getValueInt(qel::CONTROL_WIN_SHOWADS_LEVEL)); },
         "getRemoteConfigInt:win_showads_level", "12", "getRemoteConfigInt(\"win_showads_level\")", "12", "0"},
        {"int 1", [](const UserBehaviorAnalyze& a) { return std::to_string(a.getValueInt(qel::CONTROL_WIN_SHOWADS_TIMES)); },
         "getRemoteConfigInt:win_showads_times", "3", "getRemoteConfigInt(\"win_showads_times\")", "3", "0"},
        {"int 2", [](const UserBehaviorAnalyze& a) { return std::to_string(a.getValueInt(qel::CONTROL_LOSE_SHOWADS_LEVEL)); },
         "getRemoteConfigInt:lose_showads_level", "20", "getRemoteConfigInt(\"lose_showads_level\")", "20", "0"},
        {"int 3", [](const UserBehaviorAnalyze& a) { return std::to_string(a.getValueInt(qel::CONTROL_LOSE_SHOWADS_TIMES)); },
         "getRemoteConfigInt:lose_showads_times", "-2", "getRemoteConfigInt(\"lose_showads_times\")", "-2", "0"},
        {"int unknown", [](const UserBehaviorAnalyze& a) { return std::to_string(a.getValueInt(4)); }, "", "", "", "0", "0"},
        {"double 0",
         [](const UserBehaviorAnalyze& a) { return std::to_string(a.getValueDouble(qel::CONTROL_REVIVAL_SHOWVIDEO_PERCENT)); },
         "getRemoteConfigDouble:revival_showvideo_percent", "0.35",
         "getRemoteConfigDouble(\"revival_showvideo_percent\")", std::to_string(0.35), std::to_string(0.0)},
        {"double 1",
         [](const UserBehaviorAnalyze& a) { return std::to_string(a.getValueDouble(qel::CONTROL_TASK_SHOWVIDEO_PERCENT)); },
         "getRemoteConfigDouble:task_showvideo_percent", "1", "getRemoteConfigDouble(\"task_showvideo_percent\")",
         std::to_string(1.0), std::to_string(0.0)},
        {"double 2",
         [](const UserBehaviorAnalyze& a) { return std::to_string(a.getValueDouble(qel::CONTROL_EXITEM_DISCOUNT_PERCENT)); },
         "getRemoteConfigDouble:exitem_discount_percent", "0.05", "getRemoteConfigDouble(\"exitem_discount_percent\")",
         std::to_string(0.05), std::to_string(0.0)},
        {"double unknown", [](const UserBehaviorAnalyze& a) { return std::to_string(a.getValueDouble(3)); }, "", "", "",
         std::to_string(0.0), std::to_string(0.0)},
        {"string 0", [](const UserBehaviorAnalyze& a) { return a.getValueString(qel::CONTROL_NEW_VERSION); },
         "getRemoteConfigString:NewVersion", "2.1.0 é", "getRemoteConfigString(\"NewVersion\")", "2.1.0 é", ""},
        {"string unknown", [](const UserBehaviorAnalyze& a) { return a.getValueString(1); }, "", "", "", "", ""},
        {"long", [](const UserBehaviorAnalyze& a) { return std::to_string(a.getValueLong(0)); }, "", "", "", "0", "0"},
        {"long other", [](const UserBehaviorAnalyze& a) { return std::to_string(a.getValueLong(7)); }, "", "", "", "0", "0"},
    };
}

TEST_F(RemoteConfigTest, EveryControlValueWithTheDoubleAnswering) {
    for (const RemoteCase& c : remoteTable()) {
        // All answers are in place before the first read, so a getter that asked for another row's
        // key would show up with the wrong value or call text.
        if (!c.answerKey.empty()) gdtest::tavo::setAnswer(c.answerKey, c.answer);
    }
    for (const RemoteCase& c : remoteTable()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.read(analyze), c.expected);
        // Draining the log on each pass ties the text to this one read: a second or different call
        // in the same row would fail the comparison.
        EXPECT_EQ(gdtest::tavo::takeCalls(), c.call);  // unknown values never ask the SDK
    }
}

// Each getter must come back with its fallback instead of failing on the absent Java method. One
// check of the log after the loop is enough, since no row may leave a call behind.
TEST_F(RemoteConfigTest, EveryControlValueWithTheMethodsMissing) {
    bare();
    for (const RemoteCase& c : remoteTable()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.read(analyze), c.missing);
    }
    EXPECT_EQ(gdtest::tavo::takeCalls(), "");
}

// Changes the answer between two reads of the same key. A kept value would return 2 again and
// leave one line in the log; the test demands 5 and two lines.
TEST_F(RemoteConfigTest, NothingIsCached) {
    gdtest::tavo::setAnswer("getRemoteConfigInt:win_showads_times", "2");
    EXPECT_EQ(analyze.getValueInt(qel::CONTROL_WIN_SHOWADS_TIMES), 2);
    gdtest::tavo::setAnswer("getRemoteConfigInt:win_showads_times", "5");
    EXPECT_EQ(analyze.getValueInt(qel::CONTROL_WIN_SHOWADS_TIMES), 5);
    EXPECT_EQ(gdtest::tavo::takeCalls(),
              "getRemoteConfigInt(\"win_showads_times\")\ngetRemoteConfigInt(\"win_showads_times\")");
}

TEST_F(RemoteConfigTest, BehaviourEventsGoThroughTrackEvent) {
    analyze.userBehaviorStats(qel::SHOW_TVVIDEO_SUCCESS);
    analyze.userBehaviorStats(qel::SHOW_LV8INTER_SUCCESS);
    analyze.userBehaviorStats(qel::INTERAD_IMPRESSIONS);
    // These three ids have no event name, so the log below must hold just the three lines of the
    // ids before them.
    analyze.userBehaviorStats(42);
    analyze.userBehaviorStats(43);
    analyze.userBehaviorStats(-1);
    EXPECT_EQ(gdtest::tavo::takeCalls(),
              "trackEvent(\"show_TVvideo_success\", \"default,default\")\n"
              "trackEvent(\"show_lv8inter_success\", \"default,default\")\n"
              "trackEvent(\"Interad_Impressions\", \"default,default\")");
    bare();
    analyze.userBehaviorStats(qel::SHOW_HEARTVIDEO);  // nothing to call, nothing breaks
    EXPECT_EQ(gdtest::tavo::takeCalls(), "");
}

TEST_F(RemoteConfigTest, IdentityValuesFromTheBridgeAndNoPlaceholderWhenMissing) {
    gdtest::tavo::setAnswer("getConfig:1", "app1");
    // The double gives no value for this key, which getUid() turns into an empty string.
    gdtest::tavo::setAnswer("getConfig:11", "<null>");
    gdtest::tavo::setAnswer("getConfig:9", "1.0.4");
    EXPECT_EQ(DcUtil::getAppid(), "app1");
    EXPECT_EQ(DcUtil::getUid(), "");  // no answer: asked again next time
    EXPECT_EQ(DcUtil::getVersion(), "1.0.4");
    gdtest::tavo::setAnswer("getConfig:11", "device-7");
    EXPECT_EQ(DcUtil::getUid(), "device-7");
    // getConfig(11) appears twice: the empty first result was not kept, so the second getUid()
    // asked again and got "device-7".
    EXPECT_EQ(gdtest::tavo::takeCalls(), "getConfig(1)\ngetConfig(11)\ngetConfig(9)\ngetConfig(11)");

    // The values read above must be dropped before the switch, so that the empty strings below
    // come from the bare class and not from earlier answers.
    DcUtil::reset();
    bare();
    EXPECT_EQ(DcUtil::getAppid(), "");
    EXPECT_EQ(DcUtil::getUid(), "");
    // The network configuration built from the same missing answers must stay empty too, with no
    // made-up id or server address.
    Network net;
    net.initConfig();
    EXPECT_EQ(net.getAppId(), "");
    EXPECT_EQ(net.getServerBase(), "");
    EXPECT_EQ(net.getUserId(), "");
}

// A label becomes 1 only when its event could be sent; until then it stays -1 and can be tried
// again. The test takes one label from a missing method to a working one, then lets the method
// throw for another label.
TEST_F(RemoteConfigTest, ClassificationLabelsWaitForAWorkingTrackEvent) {
    PlayerClassify pc;
    pc.initMapData();
    bare();
    pc.setFinishedByClassifyType(CLASSIFY_SIGN_3DAYS);
    EXPECT_EQ(pc.getValueByClassifyType(CLASSIFY_SIGN_3DAYS), -1);
    QelSDK::setSdkClassName("com/android/client/Tavo");
    pc.setFinishedByClassifyType(CLASSIFY_SIGN_3DAYS);
    // The label is already 1 after the previous call, so this one sends nothing and the log below
    // holds a single event.
    pc.setFinishedByClassifyType(CLASSIFY_SIGN_3DAYS);
    EXPECT_EQ(pc.getValueByClassifyType(CLASSIFY_SIGN_3DAYS), 1);
    EXPECT_EQ(gdtest::tavo::takeCalls(), "trackEvent(\"CoutinueSign3days\", \"default,default\")");
    // A method that exists but throws counts as not sent, just like a missing one, so the 5-day
    // label stays -1.
    gdtest::tavo::setThrows("trackEvent", true);
    pc.setFinishedByClassifyType(CLASSIFY_SIGN_5DAYS);
    EXPECT_EQ(pc.getValueByClassifyType(CLASSIFY_SIGN_5DAYS), -1);
    gdtest::tavo::takeCalls();
}

}  // namespace
