#include "host/HostJvm.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/jni/EmbeddedJvm.h"
#include "engine/platform/jni/JniHelper.h"
#include "platform/QelSDK.h"

// A sanitizer build of the host embeds the JVM too, which handles SIGSEGV (and its siblings) itself.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:allow_user_segv_handler=1";
}

extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libjava.so\nleak:libjli.so\nleak:libzip.so\nleak:libnio.so\nleak:libnet.so\n";
}

namespace host {

namespace {
bool envSet(const char* name) {
    const char* v = getenv(name);
    return v && *v && strcmp(v, "0") != 0;
}
bool g_running = false;
// Loads and initialises the stand-in's class and the Java classes its calls use (its settings, its
// scheduler, string building), and has the JVM run its getters once, before the first frame: the first
// SDK calls of the preload then find everything loaded instead of spending their frame on class
// loading. Only getters run (no result reaches the game, nothing is sent).

void warmUpSdk() {
    const std::string cls = QelSDK::sdkClassName();
    std::string s;
    bool b = false;
    int n = 0;
    engine::jni::callStaticStringMethod(s, cls.c_str(), "getConfig", "(I)Ljava/lang/String;", 0);
    engine::jni::callStaticStringMethod(s, cls.c_str(), "getExtraData", "()Ljava/lang/String;");
    engine::jni::callStaticIntMethod(n, cls.c_str(), "getRemoteConfigInt", "(Ljava/lang/String;)I", std::string("warmup"));
    engine::jni::callStaticBooleanMethod(b, cls.c_str(), "hasNotch", "()Z");
}
}  // namespace

bool startPlatformSdk(const std::string& assetsDir, const std::string& writableDir) {
    const char* const noSdk = "platform SDK: none; every SDK call uses its missing-method default";
    if (envSet("GLIMMERDEEP_NO_JVM")) {
        engine::log("%s (GLIMMERDEEP_NO_JVM)", noSdk);
        return false;
    }
    engine::jni::EmbeddedJvmOptions o;
    o.classPath = {GD_JAVA_JAR};
    o.libjvmPath = GD_JVM_LIBRARY;
    o.checkJni = envSet("GLIMMERDEEP_CHECK_JNI");
    o.extraOptions = {"-Dglimmerdeep.sdk.config=" + assetsDir + "/sdk/desktop-sdk.properties"};
    // The stand-in store keeps the purchases the game has not confirmed beside the player's save.
    if (!writableDir.empty()) o.extraOptions.push_back("-Dglimmerdeep.sdk.orders=" + writableDir + "/sdk-orders.txt");
    if (!engine::jni::EmbeddedJvm::start(o)) {
        engine::log("%s (no JDK found)", noSdk);
        return false;
    }
    JNIEnv* env = engine::jni::getEnv();
    if (!env || !QelSDK::registerNatives(env, QelSDK::sdkClassName().c_str())) {
        engine::log("%s (the desktop stand-in %s is missing)", noSdk, GD_JAVA_JAR);
        return false;
    }
    g_running = true;
    warmUpSdk();
    engine::log("platform SDK: desktop stand-in from %s", GD_JAVA_JAR);
    return true;
}

void stopPlatformSdk() {
    if (!g_running) return;
    engine::jni::callStaticVoidMethod(QelSDK::sdkClassName().c_str(), "shutdown", "()V");
    g_running = false;
}

}  // namespace host
