// The host's desktop stand-in of the platform SDK (the desktop jar), loaded beside the test double in a
// class loader of its own and bound to the same natives.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/jni/JniHelper.h"
#include "platform/QelSDK.h"
#include "support/platform/TestJvm.h"
#include "support/TempDir.h"

namespace {

using engine::jni::CallStatus;
using engine::jni::LocalRef;

// Runs the desktop jar's class through raw JNI calls against a properties file written for each
// test. SetUp writes the file, names it in a system property, loads the class and binds the
// natives, in that order; the tests then call its static methods by name and signature. Answers
// that come later reach the callbacks of QelSDK, which append lines to log_, and waitFor ticks
// until enough lines are there.
class DesktopStandIn : public gdtest::JvmTest {
protected:
    void SetUp() override {
        gdtest::JvmTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before env_ is used.
        if (HasFatalFailure()) return;
        const std::string props = dir_.file("sdk.properties");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before Java code can open it.
        std::ofstream(props) << "config.2=http://127.0.0.1:1/api/\n"
                                "remote.win_showads_level=7\n"
                                "purchaseDelayMs=20\nrewardDelayMs=20\nadDelayMs=20\nloginDelayMs=20\n";
        std::string previous;
        CallStatus s = engine::jni::callStaticStringMethod(previous, "java/lang/System", "setProperty",
                                                           "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                                                           "glimmerdeep.sdk.config", props);
        // setProperty returns the value it replaces, which is null when the property was not set
        // before, so both results mean success.
        ASSERT_TRUE(s == CallStatus::Ok || s == CallStatus::NullResult);
        LocalRef<jobject> cls;
        ASSERT_EQ(engine::jni::callStaticObjectMethod(cls, "com/glimmerdeep/jni/IsolatedLoader", "load",
                                                      "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/Class;",
                                                      GD_JAVA_JAR, "com.android.client.Tavo"),
                  CallStatus::Ok);
        // The local reference ends with SetUp; the global one keeps the class usable in the test
        // body until TearDown deletes it.
        cls_ = static_cast<jclass>(env_->NewGlobalRef(cls.get()));
        ASSERT_TRUE(QelSDK::registerNatives(env_, cls_));
    }

    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, so cls_ may still be null. The
        // shutdown call needs the class, so it comes before the reference is deleted.
        if (cls_) {
            call("shutdown", "()V");
            env_->DeleteGlobalRef(cls_);
        }
        gdtest::JvmTest::TearDown();
    }

    jmethodID method(const char* name, const char* sig) {
        jmethodID id = env_->GetStaticMethodID(cls_, name, sig);
        // A failed lookup leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared. The caller gets null and must test it before calling.
        if (env_->ExceptionCheck()) env_->ExceptionClear();
        EXPECT_NE(id, nullptr) << name;
        return id;
    }

    void check(const char* what) { EXPECT_FALSE(engine::jni::clearPendingException(env_, what)) << what; }

    void call(const char* name, const char* sig) {
        if (jmethodID id = method(name, sig)) env_->CallStaticVoidMethod(cls_, id);
        check(name);
    }

    std::string text(const char* name, int arg) {
        jmethodID id = method(name, "(I)Ljava/lang/String;");
        // "?" keeps a missing method apart from an empty answer, which is a valid result for an
        // unknown number.
        if (!id) return "?";
        LocalRef<jstring> r(env_, static_cast<jstring>(env_->CallStaticObjectMethod(cls_, id, static_cast<jint>(arg))));
        // Clears a pending exception before the string is converted with further JNI calls.
        check(name);
        return engine::jni::toStdString(env_, r.get());
    }

    // Ticks until the log holds n lines (a few seconds at most).
    void waitFor(size_t n) {
        // Running out of time is no failure here: the caller's comparison of log_ then shows which
        // lines are absent.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (log_.size() < n && std::chrono::steady_clock::now() < end) {
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    gdtest::TempDir dir_;
    jclass cls_ = nullptr;
    std::vector<std::string> log_;
};

TEST_F(DesktopStandIn, AnswersFromItsPropertiesAndIsAFriendlyStore) {
    EXPECT_EQ(text("getConfig", 2), "http://127.0.0.1:1/api/");
    EXPECT_EQ(text("getConfig", 99), "");
    {
        LocalRef<jstring> tag(env_, engine::jni::newJString(env_, "freevideo"));
        jmethodID has = method("hasRewardAd", "(Ljava/lang/String;)Z");
        ASSERT_NE(has, nullptr);
        EXPECT_TRUE(env_->CallStaticBooleanMethod(cls_, has, tag.get()));
        check("hasRewardAd");
        jmethodID level = method("getRemoteConfigInt", "(Ljava/lang/String;)I");
        LocalRef<jstring> key(env_, engine::jni::newJString(env_, "win_showads_level"));
        ASSERT_NE(level, nullptr);
        // The key is given without the "remote." prefix it has in the properties file:
        // remote.win_showads_level=7 is read as win_showads_level and gives 7.
        EXPECT_EQ(env_->CallStaticIntMethod(cls_, level, key.get()), 7);
        check("getRemoteConfigInt");
    }

    QelSDK::isInit_ = true;
    QelSDK::paymentCallback_ = [&](int status, int payId) {
        log_.push_back("pay " + std::to_string(payId) + " status " + std::to_string(status));
    };
    QelSDK::rewardAdCallback_ = [&](bool ok, int id) {
        log_.push_back(std::string("video ") + std::to_string(id) + (ok ? " done" : " failed"));
    };
    QelSDK::adshowdCallback_ = [&](int kind, const char* tag) { log_.push_back("shown " + std::to_string(kind) + " " + tag); };
    QelSDK::adclosedCallback_ = [&](int kind, const char* tag) {
        log_.push_back("closed " + std::to_string(kind) + " " + tag);
    };

    jmethodID pay = method("pay", "(I)V");
    ASSERT_NE(pay, nullptr);
    env_->CallStaticVoidMethod(cls_, pay, static_cast<jint>(60));
    check("pay");
    // No tick has run since the call, so a purchase answered inside pay itself would fail here.
    EXPECT_TRUE(log_.empty()) << "the purchase takes a moment";
    waitFor(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"pay 60 status 0"}));

    log_.clear();
    jmethodID video = method("showRewardAd", "(Ljava/lang/String;I)V");
    ASSERT_NE(video, nullptr);
    LocalRef<jstring> place(env_, engine::jni::newJString(env_, "passlevel"));
    env_->CallStaticVoidMethod(cls_, video, place.get(), static_cast<jint>(7));
    check("showRewardAd");
    waitFor(3);
    // The number and the tag given to showRewardAd come back in the callbacks, and the reward must
    // arrive between shown and closed.
    EXPECT_EQ(log_, (std::vector<std::string>{"shown 2 passlevel", "video 7 done", "closed 2 passlevel"}));
}

}  // namespace
