#pragma once
// JNI access for the whole engine and game: the process's JavaVM, an env for the calling thread,
// static-method lookup and calls with plain C++ arguments, and string conversion both ways.
//
// Rules kept by every helper here:
// - a pending Java exception never survives a helper: it is logged and cleared;
// - every local reference a helper creates (classes, strings, results) is deleted before it returns;
// - a null Java string reads as "".
#include <jni.h>

#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace jni {

// The registry of the process's JavaVM. Set by JNI_OnLoad on Android and by the embedded JVM on the desktop.
void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();

// The env of the calling thread, or nullptr without a VM. A thread the VM does not know is attached on
// demand and detached again when the thread exits.
JNIEnv* getEnv();

// When an exception is pending: logs it (with `context`) and clears it, returning true.
bool clearPendingException(JNIEnv* env, const char* context);

// Java string -> UTF-8 (null -> ""). Unpaired surrogates become U+FFFD.
std::string toStdString(JNIEnv* env, jstring str);
// UTF-8 -> new local Java string; invalid bytes become U+FFFD. nullptr (exception cleared) when the VM
// cannot allocate it.
jstring newJString(JNIEnv* env, const std::string& utf8);
// The same conversions without a VM, shared with the tests.
std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const char16_t* text, size_t length);

// Owns one local reference and deletes it on destruction.
template <typename T>
class LocalRef {
public:
    LocalRef() = default;
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    LocalRef(LocalRef&& o) noexcept : env_(o.env_), ref_(o.ref_) { o.ref_ = nullptr; }
    LocalRef& operator=(LocalRef&& o) noexcept {
        if (this != &o) {
            reset();
            env_ = o.env_;
            ref_ = o.ref_;
            o.ref_ = nullptr;
        }
        return *this;
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    ~LocalRef() { reset(); }
    void reset() {
        if (env_ && ref_) env_->DeleteLocalRef(ref_);
        ref_ = nullptr;
    }
    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    JNIEnv* env_ = nullptr;
    T ref_ = nullptr;
};

// A looked-up static method; owns the local reference of its class.
struct StaticMethod {
    JNIEnv* env = nullptr;
    LocalRef<jclass> cls;
    jmethodID id = nullptr;
};

// Looks up className (slashes: "com/android/client/Tavo") and its static method. On failure the pending
// exception is cleared, the miss is logged (once per method) and false is returned.
bool getStaticMethodInfo(StaticMethod& out, const char* className, const char* methodName, const char* signature);

// How a static call went.
enum class CallStatus {
    Ok,          // the method ran and returned normally (with a non-null object, for object results)
    NullResult,  // the method ran and returned null (object results only)
    NoMethod,    // no VM, no class, no such method, or arguments that do not fit the signature
    Threw,       // the method threw; the exception was logged and cleared
};

// The arguments of one call as jvalues; the Java strings it creates are its own local references.
class ArgList {
public:
    explicit ArgList(JNIEnv* env) : env_(env) {}
    ~ArgList();
    ArgList(const ArgList&) = delete;
    ArgList& operator=(const ArgList&) = delete;

    void add(int v) { push('I').i = v; }
    void add(bool v) { push('Z').z = v ? JNI_TRUE : JNI_FALSE; }
    void add(double v) { push('D').d = v; }
    void add(float v) { push('F').f = v; }
    void add(long long v) { push('J').j = static_cast<jlong>(v); }
    void add(const std::string& v);
    void add(const char* v);  // nullptr passes a Java null
    void add(jobject v) { push('L').l = v; }  // borrowed

    const jvalue* data() const { return values_.data(); }
    // False when a Java string could not be made.
    bool ok() const { return ok_; }
    // True when the argument kinds are exactly the parameters of the JNI signature.
    bool matches(const char* signature) const;

private:
    jvalue& push(char kind);
    JNIEnv* env_;
    std::vector<jvalue> values_;
    std::string kinds_;
    std::vector<jobject> owned_;
    bool ok_ = true;
};

namespace detail {
CallStatus finish(JNIEnv* env, const char* cls, const char* name);

template <typename... A>
void addAll(ArgList& list, const A&... a) {
    (list.add(a), ...);
}
}  // namespace detail

// Static calls. Each looks the method up at the call, converts the arguments (std::string and const char*
// become Java strings, int I, bool Z, double D, float F, long long J, jobject L), makes the call and
// returns how it went. The out value is written only on CallStatus::Ok.
template <typename... A>
CallStatus callStaticVoidMethod(const char* cls, const char* name, const char* sig, const A&... a) {
    StaticMethod m;
    if (!getStaticMethodInfo(m, cls, name, sig)) return CallStatus::NoMethod;
    ArgList args(m.env);
    detail::addAll(args, a...);
    if (!args.ok() || !args.matches(sig)) return CallStatus::NoMethod;
    m.env->CallStaticVoidMethodA(m.cls.get(), m.id, args.data());
    return detail::finish(m.env, cls, name);
}

template <typename... A>
CallStatus callStaticIntMethod(int& out, const char* cls, const char* name, const char* sig, const A&... a) {
    StaticMethod m;
    if (!getStaticMethodInfo(m, cls, name, sig)) return CallStatus::NoMethod;
    ArgList args(m.env);
    detail::addAll(args, a...);
    if (!args.ok() || !args.matches(sig)) return CallStatus::NoMethod;
    jint r = m.env->CallStaticIntMethodA(m.cls.get(), m.id, args.data());
    CallStatus s = detail::finish(m.env, cls, name);
    if (s == CallStatus::Ok) out = r;
    return s;
}

template <typename... A>
CallStatus callStaticBooleanMethod(bool& out, const char* cls, const char* name, const char* sig, const A&... a) {
    StaticMethod m;
    if (!getStaticMethodInfo(m, cls, name, sig)) return CallStatus::NoMethod;
    ArgList args(m.env);
    detail::addAll(args, a...);
    if (!args.ok() || !args.matches(sig)) return CallStatus::NoMethod;
    jboolean r = m.env->CallStaticBooleanMethodA(m.cls.get(), m.id, args.data());
    CallStatus s = detail::finish(m.env, cls, name);
    if (s == CallStatus::Ok) out = r != JNI_FALSE;
    return s;
}

template <typename... A>
CallStatus callStaticDoubleMethod(double& out, const char* cls, const char* name, const char* sig, const A&... a) {
    StaticMethod m;
    if (!getStaticMethodInfo(m, cls, name, sig)) return CallStatus::NoMethod;
    ArgList args(m.env);
    detail::addAll(args, a...);
    if (!args.ok() || !args.matches(sig)) return CallStatus::NoMethod;
    jdouble r = m.env->CallStaticDoubleMethodA(m.cls.get(), m.id, args.data());
    CallStatus s = detail::finish(m.env, cls, name);
    if (s == CallStatus::Ok) out = r;
    return s;
}

// Object result: on Ok, out owns the returned local reference; on NullResult out is empty.
template <typename... A>
CallStatus callStaticObjectMethod(LocalRef<jobject>& out, const char* cls, const char* name, const char* sig,
                                  const A&... a) {
    StaticMethod m;
    if (!getStaticMethodInfo(m, cls, name, sig)) return CallStatus::NoMethod;
    ArgList args(m.env);
    detail::addAll(args, a...);
    if (!args.ok() || !args.matches(sig)) return CallStatus::NoMethod;
    jobject r = m.env->CallStaticObjectMethodA(m.cls.get(), m.id, args.data());
    CallStatus s = detail::finish(m.env, cls, name);
    if (s != CallStatus::Ok) {
        if (r) m.env->DeleteLocalRef(r);
        return s;
    }
    if (!r) return CallStatus::NullResult;
    out = LocalRef<jobject>(m.env, r);
    return CallStatus::Ok;
}

// String result converted to UTF-8; the Java string is released before the call returns.
template <typename... A>
CallStatus callStaticStringMethod(std::string& out, const char* cls, const char* name, const char* sig,
                                  const A&... a) {
    LocalRef<jobject> r;
    CallStatus s = callStaticObjectMethod(r, cls, name, sig, a...);
    if (s != CallStatus::Ok) return s;
    JNIEnv* env = getEnv();
    out = toStdString(env, static_cast<jstring>(r.get()));
    return CallStatus::Ok;
}

}  // namespace jni
}  // namespace engine
