// The natives of com.android.client.Tavo. Each runs on a Java thread: it returns at once while the gate is
// closed (pr, rr and nd are held instead), copies its arguments (Java strings as owned UTF-8 copies) and
// posts a closure that fires the slot on the GL thread at the next tick. The Java thread never waits.
#include <jni.h>

#include <string>
#include <utility>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/jni/JniHelper.h"
#include "platform/QelSDK.h"
#include "platform/QelSDKHeld.h"

namespace {

// The acquire load pairs with the store that opens the gate, so a Java thread that sees true also
// sees everything start-up wrote before that store.
bool gateOpen() { return QelSDK::isInit_.load(std::memory_order_acquire); }

// Must run inside the native call itself: a jstring argument is a local reference that dies when
// the native returns, and env belongs to the calling thread. Neither may be carried into a posted
// closure, only the resulting std::string.
std::string copy(JNIEnv* env, jstring s) { return engine::jni::toStdString(env, s); }

// A jboolean is an unsigned byte, so any non-zero value counts as true, not just JNI_TRUE.
bool flag(jboolean b) { return b != JNI_FALSE; }

// Posts slot(args...) for the next tick; the slot is read there (a copy, so it may replace itself).
template <typename Slot, typename... A>
void post(Slot& slot, A... args) {
    // The slot is captured by reference and the arguments by value. The reference outlives the
    // call because the slots are static members; a local std::function passed here would dangle by
    // the next tick. For the same reason a const char* must not be an argument, since only the
    // pointer would be copied.
    engine::MainThreadQueue::getInstance().post([&slot, args...]() {
        auto fn = slot;
        // A slot that is still empty at the tick drops the result silently; one set between the
        // native call and the tick still gets it.
        if (fn) fn(args...);
    });
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_android_client_Tavo_networkstatus(JNIEnv*, jclass, jboolean connected) {
    // The gate is tested on arrival only. A closure already queued still fires if the gate closes
    // before the tick.
    if (!gateOpen()) return;
    post(QelSDK::onNetworkStatusChanged_Globle_, flag(connected));
}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_adloaded(JNIEnv*, jclass, jint kind) {
    if (!gateOpen()) return;
    post(QelSDK::onADLoaded_Globle_, static_cast<int>(kind));
}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_pimbraeiconclicked(JNIEnv* env, jclass, jstring a, jstring b) {
    if (!gateOpen()) return;
    // The init-captures are evaluated here, on the Java thread, so both strings are owned by the
    // closure before the native returns.
    engine::MainThreadQueue::getInstance().post([a = copy(env, a), b = copy(env, b)]() {
        auto fn = QelSDK::onPimbraeIconClickedCallback_;
        // The pointers belong to the closure and are valid only during the call; a slot that keeps
        // the text must copy it.
        if (fn) fn(a.c_str(), b.c_str());
    });
}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_gr(JNIEnv*, jclass, jint id, jboolean ok) {
    if (!gateOpen()) return;
    post(QelSDK::achieveCallBack_, static_cast<int>(id), flag(ok));
}

// Has no gate test of its own, because submit() decides between holding and posting. The pay id
// comes first here but second in the slots: pr(7, 0) is stored as a = 7, b = 0 and reaches
// paymentCallback_ as (0, 7). The text stays empty, which marks a result without an order id.
JNIEXPORT void JNICALL Java_com_android_client_Tavo_pr(JNIEnv*, jclass, jint payId, jint status) {
    qelsdk::HeldResult r;
    r.kind = qelsdk::HeldResult::Kind::Payment;
    r.a = payId;
    r.b = status;
    qelsdk::submit(std::move(r));
}

// A purchase with the store's order id. The id is copied whole up to kMaxOrderIdBytes; a longer one is
// no id the store could have made, and the result goes on without it (logged).
JNIEXPORT void JNICALL Java_com_android_client_Tavo_pro(JNIEnv* env, jclass, jint payId, jint status, jstring orderId) {
    constexpr size_t kMaxOrderIdBytes = 512;
    qelsdk::HeldResult r;
    r.kind = qelsdk::HeldResult::Kind::Payment;
    r.a = payId;
    r.b = status;
    r.text = copy(env, orderId);
    // The limit counts UTF-8 bytes, not characters: 512 pass, 513 do not. An id with a zero byte
    // inside is refused too, since anything reading it as a C string would see a shorter,
    // different id.
    if (r.text.size() > kMaxOrderIdBytes || r.text.find('\0') != std::string::npos) {
        engine::logError("QelSDK: a purchase result of %d carries an order id of %zu bytes; taken without it",
                         static_cast<int>(payId), r.text.size());
        // Cleared only after the log line has read the size. The purchase itself is still
        // submitted, and the empty text makes it travel like a plain pr result.
        r.text.clear();
    }
    qelsdk::submit(std::move(r));
}

// The flag comes before the id, the reverse of gr. A failed video is submitted as well, so
// rewardAdCallback_ can learn of it with ok = false.
JNIEXPORT void JNICALL Java_com_android_client_Tavo_rr(JNIEnv*, jclass, jboolean ok, jint id) {
    qelsdk::HeldResult r;
    r.kind = qelsdk::HeldResult::Kind::RewardVideo;
    r.ok = flag(ok);
    r.a = id;
    qelsdk::submit(std::move(r));
}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_sns(JNIEnv*, jclass, jint a, jboolean ok, jint b) {
    if (!gateOpen()) return;
    post(QelSDK::snsCallback_, static_cast<int>(a), flag(ok), static_cast<int>(b));
}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_lb(JNIEnv* env, jclass, jboolean a, jboolean b, jstring c,
                                                       jstring d) {
    if (!gateOpen()) return;
    // The captures reuse the parameter names, so inside the closure a to d are the converted,
    // owned values and not the JNI arguments.
    engine::MainThreadQueue::getInstance().post([a = flag(a), b = flag(b), c = copy(env, c), d = copy(env, d)]() {
        auto fn = QelSDK::leaderBoardCallback_;
        if (fn) fn(a, b, c.c_str(), d.c_str());
    });
}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_sr(JNIEnv* env, jclass, jint id, jboolean ok, jstring data) {
    if (!gateOpen()) return;
    engine::MainThreadQueue::getInstance().post([id = static_cast<int>(id), ok = flag(ok), data = copy(env, data)]() {
        auto fn = QelSDK::serverCallback_;
        if (fn) fn(id, ok, data.c_str());
    });
}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_url(JNIEnv* env, jclass, jint id, jboolean ok, jstring data) {
    if (!gateOpen()) return;
    engine::MainThreadQueue::getInstance().post([id = static_cast<int>(id), ok = flag(ok), data = copy(env, data)]() {
        auto fn = QelSDK::cacheCallback_;
        if (fn) fn(id, ok, data.c_str());
    });
}

}  // extern "C"

namespace {
// Shared by aws, awc and awd. The slot must be one of the static members, as the closure keeps a
// reference to it until the tick. post() cannot serve here: it hands its captured values on
// unchanged, and a std::string does not convert to the const char* the slot takes.
void postKindTag(std::function<void(int, const char*)>& slot, JNIEnv* env, jint kind, jstring tag) {
    if (!gateOpen()) return;
    engine::MainThreadQueue::getInstance().post([&slot, kind = static_cast<int>(kind), tag = copy(env, tag)]() {
        auto fn = slot;
        if (fn) fn(kind, tag.c_str());
    });
}

// The one-string counterpart of postKindTag, with the same demand on the slot's lifetime; used by
// pe and ps. Notification data does not come this way, because it must survive a closed gate.
void postText(std::function<void(const char*)>& slot, JNIEnv* env, jstring data) {
    if (!gateOpen()) return;
    engine::MainThreadQueue::getInstance().post([&slot, data = copy(env, data)]() {
        auto fn = slot;
        if (fn) fn(data.c_str());
    });
}
}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_android_client_Tavo_aws(JNIEnv* env, jclass, jint kind, jstring tag) {
    postKindTag(QelSDK::adshowdCallback_, env, kind, tag);
}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_awc(JNIEnv* env, jclass, jint kind, jstring tag) {
    postKindTag(QelSDK::adclickedCallback_, env, kind, tag);
}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_awd(JNIEnv* env, jclass, jint kind, jstring tag) {
    postKindTag(QelSDK::adclosedCallback_, env, kind, tag);
}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_lar(JNIEnv* env, jclass, jstring tag, jboolean ok) {
    if (!gateOpen()) return;
    engine::MainThreadQueue::getInstance().post([tag = copy(env, tag), ok = flag(ok)]() {
        auto fn = QelSDK::adloadCallback_;
        if (fn) fn(tag.c_str(), ok);
    });
}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_pe(JNIEnv* env, jclass, jstring data) {
    postText(QelSDK::paymentErrorCallback_, env, data);
}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_ps(JNIEnv* env, jclass, jstring data) {
    postText(QelSDK::receiveBillPricesCallback_, env, data);
}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_nd(JNIEnv* env, jclass, jstring data) {
    qelsdk::HeldResult r;
    r.kind = qelsdk::HeldResult::Kind::NotificationData;
    r.text = copy(env, data);
    qelsdk::submit(std::move(r));
}

// Does nothing, but has to exist: a Java call to a native method without a binding throws
// UnsatisfiedLinkError.
JNIEXPORT void JNICALL Java_com_android_client_Tavo_hal(JNIEnv*, jclass) {}

JNIEXPORT void JNICALL Java_com_android_client_Tavo_pv(JNIEnv*, jclass) {}

}  // extern "C"

// Binds in two steps: the table every SDK class must satisfy, then pro on its own. Each signature
// string has to agree with the C++ parameters, for example "(ZI)V" for rr's jboolean and jint. The
// casts to void* hide a mismatch from the compiler, and the arguments would then be misread at run
// time.
bool QelSDK::registerNatives(JNIEnv* env, jclass cls) {
    if (!env || !cls) return false;
    static const JNINativeMethod methods[] = {
        {const_cast<char*>("networkstatus"), const_cast<char*>("(Z)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_networkstatus)},
        {const_cast<char*>("adloaded"), const_cast<char*>("(I)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_adloaded)},
        {const_cast<char*>("pimbraeiconclicked"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_pimbraeiconclicked)},
        {const_cast<char*>("gr"), const_cast<char*>("(IZ)V"), reinterpret_cast<void*>(&Java_com_android_client_Tavo_gr)},
        {const_cast<char*>("pr"), const_cast<char*>("(II)V"), reinterpret_cast<void*>(&Java_com_android_client_Tavo_pr)},
        {const_cast<char*>("rr"), const_cast<char*>("(ZI)V"), reinterpret_cast<void*>(&Java_com_android_client_Tavo_rr)},
        {const_cast<char*>("sns"), const_cast<char*>("(IZI)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_sns)},
        {const_cast<char*>("lb"), const_cast<char*>("(ZZLjava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_lb)},
        {const_cast<char*>("sr"), const_cast<char*>("(IZLjava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_sr)},
        {const_cast<char*>("url"), const_cast<char*>("(IZLjava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_url)},
        {const_cast<char*>("aws"), const_cast<char*>("(ILjava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_aws)},
        {const_cast<char*>("awc"), const_cast<char*>("(ILjava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_awc)},
        {const_cast<char*>("awd"), const_cast<char*>("(ILjava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_awd)},
        {const_cast<char*>("lar"), const_cast<char*>("(Ljava/lang/String;Z)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_lar)},
        {const_cast<char*>("pe"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_pe)},
        {const_cast<char*>("ps"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_ps)},
        {const_cast<char*>("nd"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_nd)},
        {const_cast<char*>("hal"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Java_com_android_client_Tavo_hal)},
        {const_cast<char*>("pv"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Java_com_android_client_Tavo_pv)},
    };
    // The count comes from the array size, so a new native needs only a new row. A row whose name
    // or signature the class does not declare as native makes the whole call fail.
    jint r = env->RegisterNatives(cls, methods, static_cast<jint>(sizeof methods / sizeof methods[0]));
    // The exception check stands first so that it runs whatever r is; a pending exception would
    // make the next JNI calls illegal. On failure pro is not attempted.
    if (engine::jni::clearPendingException(env, "RegisterNatives") || r != JNI_OK) {
        return GD_FAIL("QelSDK: cannot bind the natives of the SDK class");
    }
    // The purchase result with an order id is newer than the rest: an SDK class without it keeps the others.
    static const JNINativeMethod withOrder[] = {
        {const_cast<char*>("pro"), const_cast<char*>("(IILjava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_android_client_Tavo_pro)},
    };
    r = env->RegisterNatives(cls, withOrder, 1);
    // A missing pro leaves NoSuchMethodError pending, which is cleared here so it does not surface
    // later in Java. The outcome is only a warning, and the function still returns true.
    if (engine::jni::clearPendingException(env, "RegisterNatives pro") || r != JNI_OK)
        engine::logWarning("QelSDK: the SDK class has no purchase result with order ids (pro); results come without");
    return true;
}

bool QelSDK::registerNatives(JNIEnv* env, const char* className) {
    if (!env || !className) return false;
    // FindClass uses the class loader of the calling Java method. On a natively attached thread
    // with no Java frame Android falls back to the system loader, which does not know application
    // classes; a caller there should pass a jclass to the other overload.
    engine::jni::LocalRef<jclass> cls(env, env->FindClass(className));
    if (env->ExceptionCheck() || !cls) {
        // A failed lookup leaves an exception pending, so it is cleared before anything else
        // touches JNI.
        env->ExceptionClear();
        engine::logWarning("QelSDK: no class %s; its natives are not bound", className);
        return false;
    }
    // The reference is only lent: cls releases it after this call returns.
    return registerNatives(env, cls.get());
}
