#pragma once
// The JVM embedded in the desktop host and in the tests (an Android app gets its VM from JNI_OnLoad).
// libjvm is loaded at run time, so a machine without a JDK still runs the host: start() then fails and
// every platform call falls back to its default.
#include <string>
#include <vector>

namespace engine {
namespace jni {

struct EmbeddedJvmOptions {
    std::vector<std::string> classPath;     // jars and folders
    bool checkJni = false;                  // -Xcheck:jni
    std::vector<std::string> extraOptions;  // further VM options, e.g. "-Dkey=value"
    std::string libjvmPath;                 // empty: $JAVA_HOME, then the JDK of `java` on the PATH
};

class EmbeddedJvm {
public:
    // Creates the process's JVM and registers it with setJavaVM(). A JVM can be created only once per
    // process: later calls return true when one runs (their options are not applied).
    // The calling thread becomes attached; it is the thread that should make static calls.
    static bool start(const EmbeddedJvmOptions& options);
    static bool isRunning();

    // The JVM's own diagnostic output (-Xcheck:jni warnings, crash notes) since the last take. The lines
    // are also echoed to stderr.
    static std::string takeOutput();

    // The libjvm that start() would load, or "" when none is found.
    static std::string findLibjvm(const std::string& hint);
};

}  // namespace jni
}  // namespace engine
