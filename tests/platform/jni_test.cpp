// The engine's JNI layer against the embedded JVM (-Xcheck:jni).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/jni/EmbeddedJvm.h"
#include "engine/platform/jni/JniHelper.h"
#include "support/platform/TestJvm.h"
#include "support/TempDir.h"

namespace {

using engine::jni::CallStatus;
// Slash-separated, the form FindClass takes; a dotted name would not be found.
const char* const kProbe = "com/glimmerdeep/jni/JniProbe";

// Holds what the latest native call brought, plus a count, so that one call can be told from
// several with equal values.
struct Reply {
    std::string text;
    int number = 0;
    std::thread::id thread;
    int count = 0;
};
Reply g_reply;

// Writes g_reply without a lock. That relies on Java calling it before ping returns and on the
// same thread, so the test reads the fields only after they are written.
void JNICALL probeReply(JNIEnv* env, jclass, jstring text, jint number) {
    g_reply.text = engine::jni::toStdString(env, text);
    g_reply.number = number;
    g_reply.thread = std::this_thread::get_id();
    ++g_reply.count;
}

class Jni : public gdtest::JvmTest {
protected:
    // The base SetUp comes first because the lines below use the env_ inherited from it.
    void SetUp() override {
        gdtest::JvmTest::SetUp();
        // Registered natives stay bound to the class for as long as it is loaded, so one
        // registration serves the later tests of the process. The flag is set only after success,
        // which lets the next test try again after a failure.
        static bool bound = false;
        if (!bound) {
            engine::jni::LocalRef<jclass> cls(env_, env_->FindClass(kProbe));
            ASSERT_TRUE(cls);
            // The descriptor must match the parameters of probeReply that follow env and class: a
            // String, an int, and no result. The casts are needed where jni.h declares these
            // fields as plain char pointers.
            JNINativeMethod m{const_cast<char*>("reply"), const_cast<char*>("(Ljava/lang/String;I)V"),
                              reinterpret_cast<void*>(&probeReply)};
            ASSERT_EQ(env_->RegisterNatives(cls.get(), &m, 1), JNI_OK);
            bound = true;
        }
        // Starts the count at 0 again; otherwise a reply to an earlier test could satisfy this
        // one.
        g_reply = Reply();
    }
};

// With 21 sent, the reply carries 42 and the call returns 22. The three numbers differ, so
// argument, reply and result cannot be mistaken for one another.
TEST_F(Jni, StaticCallReceivesNativeCallBackOnTheMainThread) {
    int result = 0;
    ASSERT_EQ(engine::jni::callStaticIntMethod(result, kProbe, "ping", "(Ljava/lang/String;I)I", "hello", 21),
              CallStatus::Ok);
    EXPECT_EQ(result, 22);
    EXPECT_EQ(g_reply.count, 1);
    EXPECT_EQ(g_reply.text, "hello!");
    EXPECT_EQ(g_reply.number, 42);
    EXPECT_EQ(g_reply.thread, std::this_thread::get_id());
}

TEST_F(Jni, StringsRoundTripThroughJava) {
    // JNI's own "modified UTF-8" encodes NUL and characters outside the BMP differently from
    // standard UTF-8, so those two entries would expose its use. The length 10 is 3 + 1 + 6;
    // without it the constructor would stop at the NUL.
    const std::vector<std::string> texts = {
        "",
        "plain",
        std::string("nul\0inside", 10),
        "\xC3\xA9t\xC3\xA9 \xE6\xB0\xB4",      // two- and three-byte characters
        "\xF0\x9F\x92\x8E gem",                // a character outside the BMP (a surrogate pair in Java)
    };
    for (const auto& t : texts) {
        // A start value that is none of the texts: for the empty text it proves that the call
        // wrote its result.
        std::string back = "unchanged";
        ASSERT_EQ(engine::jni::callStaticStringMethod(back, kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;",
                                                      t),
                  CallStatus::Ok);
        EXPECT_EQ(back, t);
    }
    // Invalid UTF-8 does not reach Java as such: each bad byte becomes U+FFFD.
    std::string back;
    // FF gives one replacement character, and the cut sequence E6 B0 gives one for its two bytes
    // together. The literal is split before "b" because a hex escape would swallow that letter as
    // another digit.
    ASSERT_EQ(engine::jni::callStaticStringMethod(back, kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;",
                                                  std::string("a\xFF" "b\xE6\xB0")),
              CallStatus::Ok);
    EXPECT_EQ(back, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST_F(Jni, NullResultAndNullArgument) {
    std::string back = "kept";
    // The cast gives the null a text type, so it can stand for the String argument. A null coming
    // back has its own status and leaves the caller's variable alone.
    EXPECT_EQ(engine::jni::callStaticStringMethod(back, kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;",
                                                  static_cast<const char*>(nullptr)),
              CallStatus::NullResult);
    EXPECT_EQ(back, "kept");
    EXPECT_EQ(engine::jni::toStdString(env_, nullptr), "");
}

TEST_F(Jni, FailedLookupsAndThrowingMethodsLeaveNoPendingException) {
    // One variable runs through all the failing calls; still being 7 at the end shows that none of
    // them wrote to it.
    int r = 7;
    // A missing class gives the same status as a missing method. FindClass leaves an exception
    // pending when it fails, and few JNI calls are allowed until that is cleared, hence the check
    // after each failure.
    EXPECT_EQ(engine::jni::callStaticIntMethod(r, "com/glimmerdeep/NoSuchClass", "ping", "(Ljava/lang/String;I)I",
                                               "x", 1),
              CallStatus::NoMethod);
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_EQ(engine::jni::callStaticIntMethod(r, kProbe, "noSuchMethod", "()I"), CallStatus::NoMethod);
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_EQ(engine::jni::callStaticIntMethod(r, kProbe, "ping", "(I)I", 1), CallStatus::NoMethod);  // wrong signature
    EXPECT_FALSE(env_->ExceptionCheck());
    // Here the lookup succeeds and the Java method itself throws, which callers can tell apart by
    // the status.
    EXPECT_EQ(engine::jni::callStaticIntMethod(r, kProbe, "fail", "(Ljava/lang/String;)I", "on purpose"),
              CallStatus::Threw);
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_EQ(r, 7);
    // Arguments that do not fit the signature are refused before the VM sees them.
    EXPECT_EQ(engine::jni::callStaticIntMethod(r, kProbe, "ping", "(Ljava/lang/String;I)I", 1, "x"),
              CallStatus::NoMethod);
    // One argument short of the two in the signature. Passed on, the VM would read an argument
    // that was never given.
    EXPECT_EQ(engine::jni::callStaticIntMethod(r, kProbe, "ping", "(Ljava/lang/String;I)I", "x"),
              CallStatus::NoMethod);
    // An exception left pending by other code is cleared before the next call.
    engine::jni::LocalRef<jclass> errorClass(env_, env_->FindClass("java/lang/RuntimeException"));
    ASSERT_TRUE(errorClass);
    // The class was looked up before this line, since FindClass must not be called with an
    // exception pending.
    env_->ThrowNew(errorClass.get(), "left behind");
    EXPECT_EQ(engine::jni::callStaticIntMethod(r, kProbe, "ping", "(Ljava/lang/String;I)I", "x", 1), CallStatus::Ok);
    // 1 was sent and ping adds one, so the call really ran and its result was stored.
    EXPECT_EQ(r, 2);
    EXPECT_FALSE(env_->ExceptionCheck());
}

TEST_F(Jni, ManyCallsLeaveNoLocalReferenceBehind) {
    // -Xcheck:jni warns once more than its capacity of local references is alive on this thread; the
    // fixture fails on any warning.
    for (int i = 0; i < 200; ++i) {
        // Each round takes four different exits: an int result, a text result, a thrown exception
        // and a failed lookup. A reference left by just one of them would add up to 200.
        int r = 0;
        std::string s;
        ASSERT_EQ(engine::jni::callStaticIntMethod(r, kProbe, "ping", "(Ljava/lang/String;I)I", "n", i),
                  CallStatus::Ok);
        ASSERT_EQ(engine::jni::callStaticStringMethod(s, kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;",
                                                      "text"),
                  CallStatus::Ok);
        ASSERT_EQ(engine::jni::callStaticIntMethod(r, kProbe, "fail", "(Ljava/lang/String;)I", "again"),
                  CallStatus::Threw);
        ASSERT_EQ(engine::jni::callStaticIntMethod(r, kProbe, "missing", "()I"), CallStatus::NoMethod);
    }
    // An explicit check as well: a frame with room for 16 references still fits after all those calls.
    ASSERT_EQ(env_->PushLocalFrame(16), JNI_OK);
    // Matches the push above; null because no reference has to outlive the frame.
    env_->PopLocalFrame(nullptr);
}

TEST_F(Jni, CheckJniWarningsReachTheFixture) {
    // The fixture's "the JVM printed nothing" gate is only worth something if -Xcheck:jni output is
    // captured: a deliberate misuse (a JNI call with an exception pending) must show up.
    engine::jni::LocalRef<jclass> errorClass(env_, env_->FindClass("java/lang/RuntimeException"));
    ASSERT_TRUE(errorClass);
    // Drops earlier output, so that a warning found below can only come from this misuse.
    engine::jni::EmbeddedJvm::takeOutput();
    env_->ThrowNew(errorClass.get(), "pending on purpose");
    engine::jni::LocalRef<jclass> misuse(env_, env_->FindClass("java/lang/String"));
    // Cleared before anything else calls JNI on this thread, which would add further misuse.
    env_->ExceptionClear();
    // Taking the output also keeps the deliberate warning from the fixture's own check.
    const std::string out = engine::jni::EmbeddedJvm::takeOutput();
    EXPECT_NE(out.find("WARNING"), std::string::npos) << "-Xcheck:jni said nothing:\n" << out;
}

TEST_F(Jni, OtherThreadsAreAttachedOnDemandAndDetachedAtExit) {
    // -1 cannot be a real count, so a call that failed to store its result would show up in the
    // comparisons.
    int before = -1;
    ASSERT_EQ(engine::jni::callStaticIntMethod(before, kProbe, "threadsNamed", "(Ljava/lang/String;)I", "native"),
              CallStatus::Ok);
    int inside = -1;
    // A failed ASSERT leaves only this lambda, not the test; inside then stays -1 and the
    // comparison below fails as well.
    std::thread t([&] {
        JNIEnv* env = engine::jni::getEnv();
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(engine::jni::getEnv(), env);  // the same env for the thread's next calls
        engine::jni::callStaticIntMethod(inside, kProbe, "threadsNamed", "(Ljava/lang/String;)I", "native");
    });
    // The thread detaches when it ends, so the second count is meaningful only after the join.
    t.join();
    int after = -1;
    ASSERT_EQ(engine::jni::callStaticIntMethod(after, kProbe, "threadsNamed", "(Ljava/lang/String;)I", "native"),
              CallStatus::Ok);
    // Compared with the first count instead of a fixed number, so other threads of that name do
    // not matter.
    EXPECT_EQ(inside, before + 1);
    EXPECT_EQ(after, before);
}

// Uses no fixture: the conversions need no running VM.
TEST(JniText, Utf8AndUtf16Conversions) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x92\x8E", u"\U0001F48E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::jni::utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(engine::jni::utf16ToUtf8(c.utf16.data(), c.utf16.size()), c.utf8);
    }
    // Overlong forms, encoded surrogates, cut sequences and lone surrogates become U+FFFD.
    EXPECT_EQ(engine::jni::utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
    EXPECT_EQ(engine::jni::utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD");
    EXPECT_EQ(engine::jni::utf8ToUtf16("x\xE2\x82"), u"x\uFFFD");
    // The high surrogate has no partner, and the "b" after it must survive. The array has no
    // terminator, so the length is passed.
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    EXPECT_EQ(engine::jni::utf16ToUtf8(lone, 3), "a\xEF\xBF\xBD" "b");
}

}  // namespace

namespace {

TEST(EmbeddedJvmStart, OncePerProcessAndLibjvmSearch) {
    ASSERT_TRUE(gdtest::startTestJvm());
    JavaVM* vm = engine::jni::getJavaVM();
    engine::jni::EmbeddedJvmOptions again;
    // A class path that could not work: start() still succeeds because it returns the running VM
    // without needing these options.
    again.classPath = {"/nonexistent.jar"};
    EXPECT_TRUE(engine::jni::EmbeddedJvm::start(again)) << "a running VM is reused";
    EXPECT_EQ(engine::jni::getJavaVM(), vm);
    EXPECT_TRUE(engine::jni::EmbeddedJvm::isRunning());

    // A hint that names an existing library is returned as it stands.
    EXPECT_EQ(engine::jni::EmbeddedJvm::findLibjvm(GD_JVM_LIBRARY), GD_JVM_LIBRARY);
    // Without a usable hint, $JAVA_HOME decides.
    gdtest::TempDir home;
    ASSERT_TRUE(engine::FileUtils::getInstance().createDirectory(home.file("lib/server")));
    // An empty file is enough, as the search goes by presence and loads nothing.
    std::ofstream(home.file("lib/server/libjvm.so")) << "";
    const char* old = getenv("JAVA_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("JAVA_HOME", home.path().c_str(), 1);
    EXPECT_EQ(engine::jni::EmbeddedJvm::findLibjvm("/nonexistent/libjvm.so"), home.file("lib/server/libjvm.so"));
    // A variable that was unset must become unset again, not empty.
    if (old) setenv("JAVA_HOME", saved.c_str(), 1);
    else unsetenv("JAVA_HOME");
}

}  // namespace
