#include "support/platform/TestJvm.h"

#include <unistd.h>

#include <cstdlib>

#include "engine/base/MainThreadQueue.h"
#include "engine/platform/jni/EmbeddedJvm.h"
#include "platform/MacSDK.h"
#include "platform/QelSDK.h"

namespace gdtest {

namespace {
const char* const kDouble = "com/android/client/Tavo";

pid_t g_jvmProcess = 0;

// The process ends with the VM shut down in order. Left running, its own threads go on while the process
// exits: under -Xcheck:jni a watcher thread compares the signal handlers with the table libjvm keeps
// every few milliseconds, and once libjvm's statics are destroyed it reads the freed table, reports a
// "modified" handler and frees it twice (the process aborts after every test passed). Registered after
// the VM starts, this runs before those statics and before the output buffer the VM prints into go. A
// forked child has none of the VM's threads and leaves it alone.
void destroyJvmAtExit() {
    if (getpid() != g_jvmProcess) return;
    JavaVM* vm = engine::jni::getJavaVM();
    if (!vm) return;
    engine::jni::setJavaVM(nullptr);  // what runs after this finds no VM and uses its defaults
    vm->DestroyJavaVM();
}

void expectOk(engine::jni::CallStatus s, const char* what) {
    EXPECT_EQ(s, engine::jni::CallStatus::Ok) << "test double call failed: " << what;
}
}  // namespace

bool startTestJvm() {
    static int state = 0;  // 0 not tried, 1 running, 2 failed
    if (state == 0) {
        engine::jni::EmbeddedJvmOptions o;
        o.classPath = {GD_JAVA_TEST_JAR};
        o.checkJni = true;
        o.libjvmPath = GD_JVM_LIBRARY;
        state = 2;
        if (engine::jni::EmbeddedJvm::start(o)) {
            JNIEnv* env = engine::jni::getEnv();
            if (env && QelSDK::registerNatives(env, kDouble)) state = 1;
            g_jvmProcess = getpid();
            std::atexit(destroyJvmAtExit);
        }
        std::string startup = engine::jni::EmbeddedJvm::takeOutput();
        if (!startup.empty()) ADD_FAILURE() << "the JVM printed at start-up:\n" << startup;
    }
    return state == 1;
}

namespace tavo {
void reset() { expectOk(engine::jni::callStaticVoidMethod(kDouble, "reset", "()V"), "reset"); }

std::string takeCalls() {
    std::string out;
    expectOk(engine::jni::callStaticStringMethod(out, kDouble, "takeCalls", "()Ljava/lang/String;"), "takeCalls");
    return out;
}

void setAnswer(const std::string& key, const std::string& value) {
    expectOk(engine::jni::callStaticVoidMethod(kDouble, "setAnswer", "(Ljava/lang/String;Ljava/lang/String;)V", key,
                                               value),
             "setAnswer");
}

void setThrows(const std::string& method, bool doThrow) {
    expectOk(engine::jni::callStaticVoidMethod(kDouble, "setThrows", "(Ljava/lang/String;Z)V", method, doThrow),
             "setThrows");
}

void fire(const std::string& script) {
    expectOk(engine::jni::callStaticVoidMethod(kDouble, "fire", "(Ljava/lang/String;)V", script), "fire");
}

void fireConcurrently(const std::string& script, int threads) {
    expectOk(engine::jni::callStaticVoidMethod(kDouble, "fireConcurrently", "(Ljava/lang/String;I)V", script, threads),
             "fireConcurrently");
}

void fireInBackground(const std::string& script, int threads) {
    expectOk(engine::jni::callStaticVoidMethod(kDouble, "fireInBackground", "(Ljava/lang/String;I)V", script, threads),
             "fireInBackground");
}

void awaitBackground() { expectOk(engine::jni::callStaticVoidMethod(kDouble, "awaitBackground", "()V"), "await"); }

void collectGarbage() { expectOk(engine::jni::callStaticVoidMethod(kDouble, "collectGarbage", "()V"), "gc"); }

std::string completePurchase(int payId, int status) {
    std::string id;
    expectOk(engine::jni::callStaticStringMethod(id, kDouble, "completePurchase", "(II)Ljava/lang/String;", payId, status),
             "completePurchase");
    return id;
}

void redeliver() { expectOk(engine::jni::callStaticVoidMethod(kDouble, "redeliver", "()V"), "redeliver"); }

std::string unconfirmedOrders() {
    std::string out;
    expectOk(engine::jni::callStaticStringMethod(out, kDouble, "unconfirmedOrders", "()Ljava/lang/String;"),
             "unconfirmedOrders");
    return out;
}
}  // namespace tavo

void JvmTest::SetUp() {
    ASSERT_TRUE(startTestJvm()) << "no JVM: is a JDK installed?";
    env_ = engine::jni::getEnv();
    ASSERT_NE(env_, nullptr);
    engine::MainThreadQueue::getInstance().clear();
    engine::MainThreadQueue::getInstance().setMainThread(std::this_thread::get_id());
    QelSDK::resetForTesting();
    MacSDK::resetForTesting();
    tavo::reset();
    engine::jni::EmbeddedJvm::takeOutput();
}

void JvmTest::TearDown() {
    if (env_) {
        EXPECT_FALSE(env_->ExceptionCheck()) << "a Java exception was left pending";
    }
    std::string out = engine::jni::EmbeddedJvm::takeOutput();
    EXPECT_TRUE(out.empty()) << "the JVM reported:\n" << out;
    engine::MainThreadQueue::getInstance().clear();
    QelSDK::resetForTesting();
}

size_t JvmTest::tick() { return engine::MainThreadQueue::getInstance().drain(); }

}  // namespace gdtest
