// On Android the app's System.loadLibrary hands the library its JavaVM here.
#if defined(__ANDROID__)
#include <jni.h>

#include "engine/platform/jni/JniHelper.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    engine::jni::setJavaVM(vm);
    return JNI_VERSION_1_6;
}
#endif
