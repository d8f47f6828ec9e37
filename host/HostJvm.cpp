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
    engine::log("platform SDK: desktop stand-in from %s", GD_JAVA_JAR);
    return true;
}

void stopPlatformSdk() {
    if (!g_running) return;
    engine::jni::callStaticVoidMethod(QelSDK::sdkClassName().c_str(), "shutdown", "()V");
    g_running = false;
}

}  // namespace host
