// The static calls of the bridge into the platform SDK class, against the Java test double.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/QelSDK.h"
#include "support/platform/TestJvm.h"

namespace {

// Gives bool results the same text form as the table's fallback column.
std::string b(bool v) { return v ? "true" : "false"; }

// Text calls are made through their in-out form, starting from "prev".
std::string textCall(const std::function<bool(std::string&)>& f) {
    // "prev" is none of the table's fallbacks. A row that ends in "{}" or "" therefore shows that
    // a failed call replaced the caller's text, while a null answer would leave "prev".
    std::string v = "prev";
    f(v);
    return v;
}

// One row serves three tests: the call arriving with its arguments, the method being absent, and
// the method throwing.
struct CallCase {
    // Spelt as in Java, since it is also the key for setThrows: postEmail is "PostEmail" here.
    const char* method;              // the Java method
    // Deferred, so that a test can first set answers, exceptions or class names and then make the
    // call.
    std::function<std::string()> call;  // makes the call, renders its result
    std::string record;              // what the double records
    std::string fallback;            // the result when the method is missing or throws
};

// A new call of the SDK class needs a row here and a higher count in the first test. Doubles are
// rendered with to_string on both sides, so the fallback for 0.0 compares equal as text.
std::vector<CallCase> allCalls() {
    // The double's format: text in quotes, numbers and bools bare, arguments separated by a comma
    // and a space. Quotes inside a text are not escaped, as the showNativeBanner row shows.
    const std::string pushSig = "pushLocalMessage(\"PowerMessage\", \"Energy\", \"Full again\", 2592000, 0, false, \"\", \"\")";
    return {
        {"getConfig", [] { return textCall([](std::string& v) { return QelSDK::getConfig(2, v); }); }, "getConfig(2)", "{}"},
        {"getExtraData", [] { return textCall([](std::string& v) { return QelSDK::getExtraData(v); }); }, "getExtraData()", "{}"},
        {"getPaymentDatas", [] { return textCall([](std::string& v) { return QelSDK::getPaymentDatas(v); }); },
         "getPaymentDatas()", "{}"},
        {"getRemoteConfigBoolean", [] { return b(QelSDK::getRemoteConfigBoolean("win_showads")); },
         "getRemoteConfigBoolean(\"win_showads\")", "false"},
        {"getRemoteConfigInt", [] { return std::to_string(QelSDK::getRemoteConfigInt("win_showads_level")); },
         "getRemoteConfigInt(\"win_showads_level\")", "0"},
        {"getRemoteConfigDouble", [] { return std::to_string(QelSDK::getRemoteConfigDouble("task_showvideo_percent")); },
         "getRemoteConfigDouble(\"task_showvideo_percent\")", std::to_string(0.0)},
        {"getRemoteConfigString",
         [] { return textCall([](std::string& v) { return QelSDK::getRemoteConfigString("NewVersion", v); }); },
         "getRemoteConfigString(\"NewVersion\")", ""},
        {"trackEvent", [] { return b(QelSDK::trackEvent("EnterGame", "default,default")); },
         "trackEvent(\"EnterGame\", \"default,default\")", "false"},
        {"logFinishTutorial", [] { return b(QelSDK::logFinishTutorial("UnlockLevel_30")); },
         "logFinishTutorial(\"UnlockLevel_30\")", "false"},
        {"logFinishLevel", [] { return b(QelSDK::logFinishLevel("PassLevel_300")); }, "logFinishLevel(\"PassLevel_300\")",
         "false"},
        {"pushLocalMessage",
         [] { return b(QelSDK::pushLocalMessage("PowerMessage", "Energy", "Full again", 2592000, 0, false, "", "")); },
         pushSig, "false"},
        {"showBanner", [] { return b(QelSDK::showBanner(2)); }, "showBanner(2)", "false"},
        {"closeBanner", [] { return b(QelSDK::closeBanner()); }, "closeBanner()", "false"},
        {"showNativeBanner", [] { return b(QelSDK::showNativeBanner("native", 10, 20, 300, 250, "{\"k\":1}")); },
         "showNativeBanner(\"native\", 10, 20, 300, 250, \"{\"k\":1}\")", "false"},
        {"closeNativeBanner", [] { return b(QelSDK::closeNativeBanner("native")); }, "closeNativeBanner(\"native\")",
         "false"},
        {"showFullAd", [] { return b(QelSDK::showFullAd("passlevel")); }, "showFullAd(\"passlevel\")", "false"},
        {"showRewardAd", [] { return b(QelSDK::showRewardAd("passlevel", 7)); }, "showRewardAd(\"passlevel\", 7)", "false"},
        {"hasRewardAd", [] { return b(QelSDK::hasRewardAd("freevideo")); }, "hasRewardAd(\"freevideo\")", "false"},
        {"hasPimbraBannerAd", [] { return b(QelSDK::hasPimbraBannerAd()); }, "hasPimbraBannerAd()", "false"},
        {"showPimbraBannerAd", [] { return b(QelSDK::showPimbraBannerAd(1, 2, 3, 4, "pimbra/pimbra.json")); },
         "showPimbraBannerAd(1, 2, 3, 4, \"pimbra/pimbra.json\")", "false"},
        {"closePimbraBannerAd", [] { return b(QelSDK::closePimbraBannerAd()); }, "closePimbraBannerAd()", "false"},
        {"hasPimbraIconAd", [] { return b(QelSDK::hasPimbraIconAd()); }, "hasPimbraIconAd()", "false"},
        {"showPimbraIconAd", [] { return b(QelSDK::showPimbraIconAd(5, 6, 70, 80, "pimbra/pimbra.json")); },
         "showPimbraIconAd(5, 6, 70, 80, \"pimbra/pimbra.json\")", "false"},
        {"closePimbraIconAd", [] { return b(QelSDK::closePimbraIconAd()); }, "closePimbraIconAd()", "false"},
        {"pay", [] { return b(QelSDK::pay(60)); }, "pay(60)", "false"},
        {"login", [] { return b(QelSDK::login()); }, "login()", "false"},
        {"logout", [] { return b(QelSDK::logout()); }, "logout()", "false"},
        {"rate", [] { return b(QelSDK::rate()); }, "rate()", "false"},
        {"onQuit", [] { return b(QelSDK::onQuit()); }, "onQuit()", "false"},
        {"hasNotch", [] { return b(QelSDK::hasNotch()); }, "hasNotch()", "false"},
        {"PostEmail", [] { return b(QelSDK::postEmail("support@glimmerdeep.invalid", "Feedback 2.0.0")); },
         "PostEmail(\"support@glimmerdeep.invalid\", \"Feedback 2.0.0\")", "false"},
    };
}

class StaticCalls : public gdtest::JvmTest {};

TEST_F(StaticCalls, EveryCallReachesTheDoubleWithItsArguments) {
    auto calls = allCalls();
    // Guards against a row being lost from the table, which would otherwise go unnoticed. It is an
    // EXPECT, so the rows that exist are still tried.
    EXPECT_EQ(calls.size(), 31u) << "30 methods of the SDK class and PostEmail";
    for (const auto& c : calls) {
        c.call();
        // Taking the record empties it, so each row is compared with its own call alone. The
        // call's result is ignored here, as the fallback column covers only failures.
        EXPECT_EQ(gdtest::tavo::takeCalls(), c.record) << c.method;
    }
}

TEST_F(StaticCalls, ResultsComeFromTheDouble) {
    using gdtest::tavo::setAnswer;
    // A key with an argument applies to that argument alone and wins over the plain key:
    // getConfig(2) gives the address, getConfig(9) falls to "other".
    setAnswer("getConfig:2", "http://127.0.0.1:9/api/");
    setAnswer("getConfig", "other");
    setAnswer("getExtraData", "{\"openGift\":1}");
    setAnswer("getPaymentDatas", "{\"60\":{\"price\":\"$0.99\"}}");
    setAnswer("getRemoteConfigBoolean:win_showads", "true");
    // Answers are set as text and the double turns them into the method's own type, so "-42" comes
    // back as the int -42.
    setAnswer("getRemoteConfigInt", "-42");
    setAnswer("getRemoteConfigDouble", "0.25");
    // A three-byte character checks that text results are converted as UTF-8 on their way back.
    setAnswer("getRemoteConfigString", "2.1.\xE6\xB0\xB4");
    setAnswer("hasRewardAd", "true");
    setAnswer("showNativeBanner", "true");
    setAnswer("hasPimbraBannerAd", "true");
    setAnswer("hasPimbraIconAd", "true");
    setAnswer("hasNotch", "true");

    EXPECT_EQ(QelSDK::getConfig(2), "http://127.0.0.1:9/api/");
    EXPECT_EQ(QelSDK::getConfig(9), "other");
    EXPECT_EQ(QelSDK::getExtraData(), "{\"openGift\":1}");
    EXPECT_EQ(QelSDK::getPaymentDatas(), "{\"60\":{\"price\":\"$0.99\"}}");
    EXPECT_TRUE(QelSDK::getRemoteConfigBoolean("win_showads"));
    // The answer was set for "win_showads" only; another key gets false, so the argument does
    // reach the decision.
    EXPECT_FALSE(QelSDK::getRemoteConfigBoolean("lose_showads"));
    EXPECT_EQ(QelSDK::getRemoteConfigInt("win_showads_level"), -42);
    EXPECT_DOUBLE_EQ(QelSDK::getRemoteConfigDouble("task_showvideo_percent"), 0.25);
    EXPECT_EQ(QelSDK::getRemoteConfigString("NewVersion"), "2.1.\xE6\xB0\xB4");
    EXPECT_TRUE(QelSDK::hasRewardAd("freevideo"));
    EXPECT_TRUE(QelSDK::showNativeBanner("t", 0, 0, 1, 1, ""));
    EXPECT_TRUE(QelSDK::hasPimbraBannerAd());
    EXPECT_TRUE(QelSDK::hasPimbraIconAd());
    // 1 stands for a notch and 0 for none or no answer; the field behind it is -1 until the first
    // query.
    EXPECT_EQ(QelSDK::queryNotchState(), 1);
    // The double now says the opposite, so a second query to Java would show as 0.
    setAnswer("hasNotch", "false");
    EXPECT_EQ(QelSDK::queryNotchState(), 1) << "asked once, then kept";
    // Discards what the calls above recorded, since only their results matter here.
    gdtest::tavo::takeCalls();
}

TEST_F(StaticCalls, NullTextKeepsTheCallersValue) {
    for (const char* m : {"getConfig", "getExtraData", "getPaymentDatas", "getRemoteConfigString"}) {
        // The double returns a Java null for this word.
        gdtest::tavo::setAnswer(m, "<null>");
    }
    std::string v = "prev";
    // False tells the caller that v was not replaced. A null answer thus differs from a missing or
    // throwing method, which writes the default.
    EXPECT_FALSE(QelSDK::getConfig(11, v));
    EXPECT_EQ(v, "prev");
    EXPECT_FALSE(QelSDK::getExtraData(v));
    EXPECT_FALSE(QelSDK::getPaymentDatas(v));
    EXPECT_FALSE(QelSDK::getRemoteConfigString("NewVersion", v));
    EXPECT_EQ(v, "prev");
    // The plain forms start from the default.
    EXPECT_EQ(QelSDK::getConfig(11), "{}");
    EXPECT_EQ(QelSDK::getRemoteConfigString("NewVersion"), "");
    // An empty answer is an answer.
    gdtest::tavo::setAnswer("getConfig", "");
    // An empty string returns true and replaces "prev"; testing the text for emptiness instead of
    // null would break this.
    EXPECT_TRUE(QelSDK::getConfig(11, v));
    EXPECT_EQ(v, "");
    gdtest::tavo::takeCalls();
}

TEST_F(StaticCalls, MissingMethodsGiveTheirDefaults) {
    // Both names must lead to the same defaults, whichever step of the lookup fails.
    for (const char* cls : {"com/android/client/TavoBare", "com/android/client/NoSuchSdk"}) {
        QelSDK::setSdkClassName(cls);
        // PostEmail is not one of the SDK class's methods, so the activity's class is switched
        // too; otherwise a row answered there would give no fallback.
        QelSDK::setMainActivityClassName(cls);
        for (const auto& c : allCalls()) {
            EXPECT_EQ(c.call(), c.fallback) << cls << " " << c.method;
            // A failed lookup raises a Java exception; left pending, it would disturb the next
            // row's JNI calls.
            EXPECT_FALSE(env_->ExceptionCheck()) << c.method;
        }
        EXPECT_EQ(QelSDK::queryNotchState(), 0);
        // The answer is kept after the first query, so it goes back to "not asked" to make the
        // second class name count.
        QelSDK::notchState_ = -1;
    }
    QelSDK::setSdkClassName("com/android/client/Tavo");
    // An empty record also shows that no class or method found earlier was used again after the
    // names changed.
    EXPECT_EQ(gdtest::tavo::takeCalls(), "") << "nothing reached the double";
}

TEST_F(StaticCalls, ThrowingMethodsGiveTheirDefaults) {
    gdtest::tavo::setAnswer("getConfig", "unused");
    // An answer that differs from the fallback: should the exception be ignored, hasRewardAd would
    // give true instead of false.
    gdtest::tavo::setAnswer("hasRewardAd", "true");
    for (const auto& c : allCalls()) {
        // Stays set for the rows already done, which does no harm as each row is called once.
        gdtest::tavo::setThrows(c.method, true);
        EXPECT_EQ(c.call(), c.fallback) << c.method;
        EXPECT_FALSE(env_->ExceptionCheck()) << c.method;
        // The double records before it throws. This separates a method that was called and threw
        // from one that was never found, as both give the same fallback.
        EXPECT_EQ(gdtest::tavo::takeCalls(), c.record) << "the method was called: " << c.method;
    }
}

TEST_F(StaticCalls, WorkFromAnotherThreadToo) {
    // The game calls from the GL thread; a helper thread is attached on demand all the same.
    std::string got;
    gdtest::tavo::setAnswer("getConfig", "from-thread");
    // Writes got by reference; the join below makes that write visible before the main thread
    // reads it.
    std::thread t([&] { got = QelSDK::getConfig(1); });
    t.join();
    EXPECT_EQ(got, "from-thread");
    // The argument is checked as well, because attaching the thread and passing its arguments are
    // separate steps.
    EXPECT_EQ(gdtest::tavo::takeCalls(), "getConfig(1)");
}

}  // namespace
