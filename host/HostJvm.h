#pragma once
// The host's platform SDK: the embedded JVM running the desktop stand-in of the SDK class.
#include <string>

namespace host {

// Starts the JVM with the desktop jar when a JDK is present and binds the bridge's natives. Without one
// (or with GLIMMERDEEP_NO_JVM=1 in the environment) every SDK call gets its missing-method default; the
// host says which in its output. GLIMMERDEEP_CHECK_JNI=1 adds -Xcheck:jni. Call on the GL thread.
bool startPlatformSdk(const std::string& assetsDir, const std::string& writableDir = std::string());

// Stops the stand-in's delayed results, so nothing calls into the game while the host exits.
void stopPlatformSdk();

}  // namespace host
