// The embedded JVM of the desktop host and the tests.
#include <dlfcn.h>
#include <jni.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/platform/jni/EmbeddedJvm.h"
#include "engine/platform/jni/JniHelper.h"

namespace engine {
namespace jni {

namespace {

using CreateJavaVMFn = jint(JNICALL*)(JavaVM**, void**, void*);

// Guards g_createdVm and is held for the whole of start(), so two threads starting at once cannot
// both reach JNI_CreateJavaVM.
std::mutex g_startMutex;
JavaVM* g_createdVm = nullptr;

// Separate from g_startMutex: the JVM may print while start() still holds that one, and
// captureOutput() must not wait for it.
std::mutex g_outputMutex;
std::string g_output;

// Everything the JVM prints itself goes through here (not System.out/err of Java code).
jint JNICALL captureOutput(FILE* fp, const char* format, va_list args) {
    va_list copy;
    // Formatting consumes a va_list, and long text is formatted twice, so the first pass works on
    // a copy and leaves args intact for the second.
    va_copy(copy, args);
    char small[512];
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string text;
    if (n < 0) return n;
    // n excludes the terminator: 511 characters fit the 512-byte buffer, while 512 would lose
    // their last one and take the second pass.
    if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        // One extra byte for the terminator vsnprintf writes; the resize after it cuts that byte
        // off again.
        text.resize(static_cast<size_t>(n) + 1);
        vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    {
        std::lock_guard<std::mutex> lock(g_outputMutex);
        g_output += text;
    }
    fwrite(text.data(), 1, text.size(), fp ? fp : stderr);
    return n;
}

bool fileExists(const std::string& p) { return !p.empty() && access(p.c_str(), R_OK) == 0; }

std::string fromJavaHome(std::string home) {
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (home.empty()) return std::string();
    std::string p = home + "/lib/server/libjvm.so";
    return fileExists(p) ? p : std::string();
}

// The JDK of the first `java` (or `javac`) on the PATH: <home>/bin/java -> <home>/lib/server/libjvm.so.
std::string fromPath() {
    const char* path = getenv("PATH");
    if (!path) return std::string();
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        for (const char* tool : {"java", "javac"}) {
            std::string candidate = dir + "/" + tool;
            char real[PATH_MAX];
            if (!fileExists(candidate) || !realpath(candidate.c_str(), real)) continue;
            std::string r(real);
            // The link is resolved first, so /usr/bin/java pointing to /opt/jdk/bin/java gives the
            // home /opt/jdk, not /usr. A tool whose home has no libjvm.so is passed over and the
            // search goes on.
            size_t binPos = r.rfind("/bin/");
            if (binPos == std::string::npos) continue;
            std::string lib = fromJavaHome(r.substr(0, binPos));
            if (!lib.empty()) return lib;
        }
    }
    return std::string();
}

}  // namespace

// Tries the hint, JAVA_HOME, the PATH and a default directory in that order; a candidate that is
// not readable falls through to the next. Returns "" when none fits.
std::string EmbeddedJvm::findLibjvm(const std::string& hint) {
    if (fileExists(hint)) return hint;
    if (const char* home = getenv("JAVA_HOME")) {
        std::string p = fromJavaHome(home);
        if (!p.empty()) return p;
    }
    std::string p = fromPath();
    if (!p.empty()) return p;
    return fromJavaHome("/usr/lib/jvm/default-java");
}

// Once a VM runs, further calls return true and their options are ignored. A failed attempt leaves
// g_createdVm null, so a later call tries again from the start.
bool EmbeddedJvm::start(const EmbeddedJvmOptions& options) {
    std::lock_guard<std::mutex> lock(g_startMutex);
    if (g_createdVm) return true;

    std::string lib = findLibjvm(options.libjvmPath);
    if (lib.empty()) {
        engine::logWarning("JVM: no JDK found (libjvm.so); set JAVA_HOME to embed one");
        return false;
    }
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        engine::logWarning("JVM: cannot load %s: %s", lib.c_str(), dlerror());
        return false;
    }
    auto create = reinterpret_cast<CreateJavaVMFn>(dlsym(handle, "JNI_CreateJavaVM"));
    if (!create) {
        engine::logWarning("JVM: %s has no JNI_CreateJavaVM", lib.c_str());
        return false;
    }

    std::string classPath = "-Djava.class.path=";
    for (size_t i = 0; i < options.classPath.size(); ++i) {
        if (i) classPath += ':';
        classPath += options.classPath[i];
    }
    // -Xrs: the host keeps its own SIGINT/SIGTERM handling. A small serial heap keeps the VM light.
    std::vector<std::string> texts = {classPath, "-Xrs", "-XX:+UseSerialGC", "-Xmx256m"};
    if (options.checkJni) texts.push_back("-Xcheck:jni");
    for (const auto& o : options.extraOptions) texts.push_back(o);

    std::vector<JavaVMOption> vmOptions;
    // The options point into the strings of texts, so texts must not grow or change from here
    // until create() has returned.
    for (auto& t : texts) vmOptions.push_back(JavaVMOption{const_cast<char*>(t.c_str()), nullptr});
    // "vfprintf" is the JNI option name whose extraInfo carries the hook that replaces the VM's
    // own printing.
    vmOptions.push_back(JavaVMOption{const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureOutput)});

    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An option the VM does not know makes creation fail instead of being skipped, and that
    // includes extraOptions.
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint r = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (r != JNI_OK || !vm) {
        return GD_FAIL("JVM: JNI_CreateJavaVM failed (%d) with %s", static_cast<int>(r), lib.c_str());
    }
    g_createdVm = vm;
    setJavaVM(vm);
    engine::log("JVM: started from %s", lib.c_str());
    return true;
}

bool EmbeddedJvm::isRunning() {
    std::lock_guard<std::mutex> lock(g_startMutex);
    return g_createdVm != nullptr;
}

// Swapping under the lock hands over the text and empties the buffer in one step, so each piece is
// returned once and none is lost between two calls.
std::string EmbeddedJvm::takeOutput() {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    std::string out;
    out.swap(g_output);
    return out;
}

}  // namespace jni
}  // namespace engine
