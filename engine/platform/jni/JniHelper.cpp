/*
 * Connects native code to the Java VM: it finds or attaches the calling thread's JNIEnv, looks up
 * static methods, packs arguments, converts strings and turns Java exceptions into log lines.
 * setJavaVM() has to come first, since until then getEnv() answers null and lookups fail. The VM
 * pointer is shared by all threads, while an attachment belongs to one thread and ends with it.
 * Strings cross as UTF-16, with malformed text replaced by U+FFFD instead of being rejected.
 */
#include "engine/platform/jni/JniHelper.h"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <set>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"

namespace engine {
namespace jni {

namespace {

std::atomic<JavaVM*> g_vm{nullptr};
// A non-null value under this key marks a thread that getEnv() attached. Threads attached
// elsewhere get no mark here, so they are not detached by this code.
pthread_key_t g_attachedKey;
pthread_once_t g_keyOnce = PTHREAD_ONCE_INIT;

// Runs at the exit of a thread that getEnv() attached.
void detachAtThreadExit(void*) {
    JavaVM* vm = g_vm.load();
    if (vm) vm->DetachCurrentThread();
}

void makeKey() { pthread_key_create(&g_attachedKey, detachAtThreadExit); }

// Logs a missing class or method once per name, so a query asked every frame does not flood the log.
void logMissOnce(const char* cls, const char* name, const char* sig) {
    static std::mutex mutex;
    static std::set<std::string> seen;
    // The signature is part of the key, so overloads are logged separately.
    std::string key = std::string(cls) + "." + name + sig;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!seen.insert(key).second) return;
    }
    engine::logWarning("JNI: no static method %s; calls of it use their defaults", key.c_str());
}

// Expects no pending exception, because the lookups and the call below are not permitted with one.
// toString() is Java code and may throw as well; that second exception is dropped for a fixed
// text.
std::string describeThrowable(JNIEnv* env, jthrowable t) {
    LocalRef<jclass> cls(env, env->GetObjectClass(t));
    jmethodID toString = cls ? env->GetMethodID(cls.get(), "toString", "()Ljava/lang/String;") : nullptr;
    if (!toString) {
        env->ExceptionClear();
        return "(exception)";
    }
    LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(t, toString)));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return "(exception)";
    }
    return toStdString(env, text.get());
}

// Takes a code point that is not a surrogate; utf16ToUtf8() replaces those first. Example: U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

void setJavaVM(JavaVM* vm) {
    // The key exists before the VM is published.
    pthread_once(&g_keyOnce, makeKey);
    g_vm.store(vm);
}

JavaVM* getJavaVM() { return g_vm.load(); }

// The result is valid on the calling thread only, so it must not be kept for use on another one.
JNIEnv* getEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (r == JNI_OK) return env;
    if (r != JNI_EDETACHED) {
        engine::logError("JNI: GetEnv failed (%d)", static_cast<int>(r));
        return nullptr;
    }
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("native"), nullptr};
#if defined(__ANDROID__)
    // Android's jni.h declares this parameter as JNIEnv**, the desktop JDK's as void**.
    r = vm->AttachCurrentThread(&env, &args);
#else
    r = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
    if (r != JNI_OK || !env) {
        engine::logError("JNI: cannot attach the thread to the VM (%d)", static_cast<int>(r));
        return nullptr;
    }
    pthread_once(&g_keyOnce, makeKey);
    // The value only has to be non-null: pthreads skips the key's destructor for a null value, and
    // the thread would then exit still attached.
    pthread_setspecific(g_attachedKey, reinterpret_cast<void*>(1));
    return env;
}

bool clearPendingException(JNIEnv* env, const char* context) {
    if (!env || !env->ExceptionCheck()) return false;
    jthrowable t = env->ExceptionOccurred();
    // Cleared before describing, since describeThrowable() makes JNI calls that are illegal while
    // an exception is pending.
    env->ExceptionClear();
    std::string what = t ? describeThrowable(env, t) : std::string("(exception)");
    if (t) env->DeleteLocalRef(t);
    engine::logError("JNI: %s threw %s", context ? context : "call", what.c_str());
    return true;
}

// Decodes standard UTF-8 by hand because JNI's NewStringUTF expects a modified form that differs
// for zero and for characters above U+FFFF.
std::u16string utf8ToUtf16(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size(), i = 0;
    while (i < n) {
        unsigned char b = p[i];
        char32_t c = 0xFFFD;
        // An invalid lead byte keeps these defaults: one replacement character, one byte consumed,
        // so the loop still advances.
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xF4) {
            // Number of continuation bytes. Leads C0 and C1 were excluded above, which already
            // rules out overlong two-byte forms.
            size_t need = b < 0xE0 ? 1 : (b < 0xF0 ? 2 : 3);
            char32_t v = b & (need == 1 ? 0x1F : (need == 2 ? 0x0F : 0x07));
            size_t k = 1;
            for (; k <= need && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) v = (v << 6) | (p[i + k] & 0x3F);
            if (k == need + 1) {
                // A complete but illegal sequence is consumed whole: E0 80 80 decodes to 0, is
                // overlong, and yields a single U+FFFD.
                bool overlong = (need == 2 && v < 0x800) || (need == 3 && v < 0x10000);
                bool surrogate = v >= 0xD800 && v <= 0xDFFF;
                if (!overlong && !surrogate && v <= 0x10FFFF) c = v;
                len = need + 1;
            } else {
                len = k;  // a cut sequence: one replacement for what was read
            }
        }
        i += len;
        if (c >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves F600, whose top bits give D83D and low
            // ten bits DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* t, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        char32_t c = t[i];
        // Only a high surrogate directly followed by a low one is joined; a lone half becomes
        // U+FFFD below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string toStdString(JNIEnv* env, jstring str) {
    if (!env || !str) return std::string();
    jsize n = env->GetStringLength(str);
    if (n <= 0) return std::string();
    std::u16string buf(static_cast<size_t>(n), u'\0');
    // Copies the text into our buffer, so there is nothing to release afterwards.
    env->GetStringRegion(str, 0, n, reinterpret_cast<jchar*>(&buf[0]));
    if (clearPendingException(env, "GetStringRegion")) return std::string();
    return utf16ToUtf8(buf.data(), buf.size());
}

// The caller owns the returned local reference. Null means there was no env or the string could
// not be made.
jstring newJString(JNIEnv* env, const std::string& utf8) {
    if (!env) return nullptr;
    std::u16string u = utf8ToUtf16(utf8);
    jstring s = env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
    if (clearPendingException(env, "NewString")) {
        if (s) env->DeleteLocalRef(s);
        return nullptr;
    }
    return s;
}

bool getStaticMethodInfo(StaticMethod& out, const char* className, const char* methodName, const char* signature) {
    // Reset first, so a failed lookup cannot leave an earlier method's id behind.
    out = StaticMethod();
    JNIEnv* env = getEnv();
    if (!env || !className || !methodName || !signature) return false;
    // An exception some earlier JNI user left behind would make every call below invalid.
    clearPendingException(env, "an earlier JNI call");
    LocalRef<jclass> cls(env, env->FindClass(className));
    if (env->ExceptionCheck() || !cls) {
        env->ExceptionClear();
        logMissOnce(className, methodName, signature);
        return false;
    }
    jmethodID id = env->GetStaticMethodID(cls.get(), methodName, signature);
    if (env->ExceptionCheck() || !id) {
        // A failed lookup leaves a Java error pending; it is dropped here because the miss is
        // logged by name instead.
        env->ExceptionClear();
        logMissOnce(className, methodName, signature);
        return false;
    }
    out.env = env;
    // The class reference moves into the result, so it stays alive for the call.
    out.cls = std::move(cls);
    out.id = id;
    return true;
}

// Frees the strings made by add() right away; on a native thread that does not return to Java,
// local references would otherwise pile up.
ArgList::~ArgList() {
    for (jobject o : owned_) env_->DeleteLocalRef(o);
}

jvalue& ArgList::push(char kind) {
    kinds_ += kind;
    values_.emplace_back();
    // Clears the full 64 bits, so a narrower member written later leaves no stray bits.
    values_.back().j = 0;
    return values_.back();
}

void ArgList::add(const std::string& v) {
    jstring s = newJString(env_, v);
    // A failed conversion still pushes a null, which keeps later arguments in position; ok_
    // records the failure.
    if (!s) ok_ = false;
    else owned_.push_back(s);
    push('L').l = s;
}

void ArgList::add(const char* v) {
    // A null pointer is passed as Java null and does not count as a failure.
    if (!v) {
        push('L').l = nullptr;
        return;
    }
    add(std::string(v));
}

// Compares the kinds pushed so far with the signature: "(I[ILjava/lang/String;)V" reduces to
// "ILL". The class of an object and the return type are not checked. A malformed signature answers
// false.
bool ArgList::matches(const char* sig) const {
    // Parameter kinds of "(...)R": arrays and objects count as 'L'.
    std::string kinds;
    const char* p = sig;
    if (!p || *p != '(') return false;
    ++p;
    while (*p && *p != ')') {
        bool array = false;
        while (*p == '[') {
            array = true;
            ++p;
        }
        if (*p == 'L') {
            while (*p && *p != ';') ++p;
            if (!*p) return false;
            kinds += 'L';
        } else if (*p) {
            // An array is passed as a reference whatever its element type, so "[I" counts as 'L'.
            kinds += array ? 'L' : *p;
        } else {
            return false;
        }
        ++p;
    }
    if (*p != ')') return false;
    GD_FAIL_IF(kinds != kinds_, "JNI: arguments \"%s\" do not fit the signature %s", kinds_.c_str(), sig);
    return true;
}

namespace detail {
// Has to follow the Java call directly, before further JNI use, as an exception stays pending
// until cleared. The names serve only the log line.
CallStatus finish(JNIEnv* env, const char* cls, const char* name) {
    if (!env->ExceptionCheck()) return CallStatus::Ok;
    std::string context = std::string(cls) + "." + name;
    clearPendingException(env, context.c_str());
    return CallStatus::Threw;
}
}  // namespace detail

}  // namespace jni
}  // namespace engine
