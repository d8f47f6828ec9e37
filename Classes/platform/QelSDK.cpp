/*
 * Calls the Java SDK through static JNI methods and hands results that come back to the game's
 * callback slots. A result enters through submit, waits while isInit_ is false, then moves to the
 * GL thread, where it waits again until the slot for its kind is set. One pump, posted to the
 * main-thread queue again as long as something is held, empties both stores. Calls in the other
 * direction go to the class named by sdkClassStorage, except postEmail, which uses the activity
 * class. Their return values tell only how the call itself went or what Java answered.
 */
#include "platform/QelSDK.h"

#include <deque>
#include <mutex>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/jni/JniHelper.h"
#include "platform/QelSDKHeld.h"

#ifndef GD_MAIN_ACTIVITY_CLASS
// Used only when the build defines no other class. JNI class names are written with slashes.
#define GD_MAIN_ACTIVITY_CLASS "com/glimmerdeep/app/MainActivity"
#endif

// The gate: while it is false, submit keeps results in g_beforeGate and none reaches a slot.
std::atomic<bool> QelSDK::isInit_{false};
// -1 means not asked yet; queryNotchState replaces it with 0 or 1.
int32_t QelSDK::notchState_ = -1;
std::function<void(int, bool)> QelSDK::achieveCallBack_;
std::function<void(int, int)> QelSDK::paymentCallback_;
std::function<void(int, int, const std::string&)> QelSDK::paymentOrderCallback_;
// One-shot listeners by payment id; deliver removes an entry when a result for that id is
// delivered.
std::map<int, std::function<void(bool)>> QelSDK::paymentListeners_;
std::function<void(bool, int)> QelSDK::rewardAdCallback_;
std::map<int, std::function<void()>> QelSDK::rewardListeners_;
std::function<void(int, bool, int)> QelSDK::snsCallback_;
std::function<void(bool, bool, const char*, const char*)> QelSDK::leaderBoardCallback_;
std::function<void(int, bool, const char*)> QelSDK::serverCallback_;
std::function<void(int, bool, const char*)> QelSDK::cacheCallback_;
std::function<void(int, const char*)> QelSDK::adshowdCallback_;
std::function<void(int, const char*)> QelSDK::adclickedCallback_;
std::function<void(int, const char*)> QelSDK::adclosedCallback_;
std::function<void(const char*, bool)> QelSDK::adloadCallback_;
std::function<void(const char*)> QelSDK::paymentErrorCallback_;
std::function<void(const char*)> QelSDK::receiveBillPricesCallback_;
std::function<void(const char*)> QelSDK::receiveNotificationDataCallback_;
std::function<void(bool)> QelSDK::onNetworkStatusChanged_Globle_;
std::function<void(int)> QelSDK::onADLoaded_Globle_;
std::function<void(const char*, const char*)> QelSDK::onPimbraeIconClickedCallback_;

// ---------------------------------------------------------------------------------------------------------
// Held results
// ---------------------------------------------------------------------------------------------------------
namespace qelsdk {
namespace {

using Kind = HeldResult::Kind;
// A bound against a runaway SDK; real results before start-up or before their slot are a handful.
constexpr size_t kMaxHeld = 1024;

std::mutex g_gateMutex;
std::vector<HeldResult> g_beforeGate;  // guarded by g_gateMutex; arrived while the gate was closed
// True from the time a pump is posted until one finds nothing left to hold, so that submit and
// arrive do not post a second one.
bool g_pumpPosted = false;             // guarded by g_gateMutex
std::deque<HeldResult> g_waiting;      // GL thread; past the gate, waiting for their slot
// Counts each submitted result, the dropped ones included. resetForTesting leaves it running, so
// compare differences and not absolute values.
std::atomic<uint64_t> g_arrived{0};

// The result indexes blocked[3] in deliverWaiting, so kinds have to stay within 0..2; a new kind
// needs a larger array there and a case in slotSet and deliver.
int index(Kind k) { return static_cast<int>(k); }

// Either payment callback is enough. The per-id listeners do not count: a result that has only a
// listener keeps waiting until a callback for its kind is set.
bool slotSet(Kind k) {
    switch (k) {
        case Kind::Payment:
            return static_cast<bool>(QelSDK::paymentCallback_) || static_cast<bool>(QelSDK::paymentOrderCallback_);
        case Kind::RewardVideo: return static_cast<bool>(QelSDK::rewardAdCallback_);
        case Kind::NotificationData: return static_cast<bool>(QelSDK::receiveNotificationDataCallback_);
    }
    return false;
}

// Fires the slot (a copy, so a slot may replace itself), then the one-shot listener of the id.
void deliver(const HeldResult& r) {
    switch (r.kind) {
        case Kind::Payment: {
            const int payId = r.a, status = r.b;
            auto withOrder = QelSDK::paymentOrderCallback_;
            auto fn = QelSDK::paymentCallback_;
            // One of the two callbacks fires, never both. With both set, an order text of "A1"
            // goes to the order callback alone, and an empty text goes to the plain one. If just
            // one is set it gets the result either way, the plain one without the text. Both take
            // status before payment id.
            if (!r.text.empty() && withOrder) {
                withOrder(status, payId, r.text);
            } else if (fn) {
                fn(status, payId);
            } else if (withOrder) {
                withOrder(status, payId, std::string());
            }
            auto it = QelSDK::paymentListeners_.find(payId);
            if (it != QelSDK::paymentListeners_.end()) {
                // Moved out and erased before it is called, so a listener may register itself or
                // another one under the same id without losing it.
                auto listener = std::move(it->second);
                QelSDK::paymentListeners_.erase(it);
                // Listeners get a yes or no: status 0 is success, any other value is failure.
                if (listener) listener(status == 0);
            }
            break;
        }
        case Kind::RewardVideo: {
            auto fn = QelSDK::rewardAdCallback_;
            if (fn) fn(r.ok, r.a);
            auto it = QelSDK::rewardListeners_.find(r.a);
            if (it != QelSDK::rewardListeners_.end()) {
                auto listener = std::move(it->second);
                QelSDK::rewardListeners_.erase(it);
                // A failed video uses up the listener too, but does not call it; only the callback
                // learns of the failure.
                if (r.ok && listener) listener();
            }
            break;
        }
        case Kind::NotificationData: {
            auto fn = QelSDK::receiveNotificationDataCallback_;
            // The pointer belongs to the held result, so a slot that needs the text after it
            // returns must copy it.
            if (fn) fn(r.text.c_str());
            break;
        }
    }
}

void pump();

// The caller must hold g_gateMutex, which guards the flag.
void schedulePumpLocked() {
    if (g_pumpPosted) return;
    g_pumpPosted = true;
    engine::MainThreadQueue::getInstance().post(pump);
}

// Delivers, in arrival order, what can be delivered; a kind whose slot is empty keeps all of its results
// (later ones included) so their order holds.
void deliverWaiting() {
    std::deque<HeldResult> items;
    // Works on a swapped-out list, so what has to stay can be put back into g_waiting in the old
    // order while the loop runs.
    items.swap(g_waiting);
    bool blocked[3] = {false, false, false};
    for (auto& r : items) {
        // With payment P1, video V1 and payment P2 waiting and only the video slot set, V1 is
        // delivered and P1, P2 stay in that order. Should V1's callback set the payment slot, P2
        // still waits for the next tick, because delivering it now would put it ahead of P1.
        if (blocked[index(r.kind)] || !slotSet(r.kind)) {
            blocked[index(r.kind)] = true;
            g_waiting.push_back(std::move(r));
            continue;
        }
        deliver(r);
    }
}

// Runs at each tick while something is held: takes over what waited for the gate once it is open,
// delivers what it can, and comes back next tick when something still waits.
void pump() {
    std::vector<HeldResult> passed;
    {
        // The lock covers only the swap. Delivery runs without it, since a callback that ends up
        // in submit would otherwise lock the same mutex twice.
        std::lock_guard<std::mutex> lock(g_gateMutex);
        if (QelSDK::isInit_.load()) passed.swap(g_beforeGate);
    }
    for (auto& r : passed) g_waiting.push_back(std::move(r));
    deliverWaiting();
    // The check and the clearing of the flag share one lock with submit. A result added before it
    // is seen here, and one added after it finds the flag false and posts a new pump.
    std::lock_guard<std::mutex> lock(g_gateMutex);
    if (!g_beforeGate.empty() || !g_waiting.empty()) {
        engine::MainThreadQueue::getInstance().post(pump);
    } else {
        g_pumpPosted = false;
    }
}

// GL thread: a result that came through the open gate.
void arrive(HeldResult r) {
    // A waiting result of the same kind is older, so the new one has to queue behind it even when
    // the slot is set by now.
    bool sameKindWaits = false;
    for (const auto& w : g_waiting) sameKindWaits = sameKindWaits || w.kind == r.kind;
    if (!sameKindWaits && slotSet(r.kind)) {
        deliver(r);
        return;
    }
    // When full, the newcomer is dropped and the older results stay.
    if (g_waiting.size() >= kMaxHeld) {
        engine::logError("QelSDK: too many results wait for their slot; one is dropped");
        return;
    }
    g_waiting.push_back(std::move(r));
    // Taken only for the flag; g_waiting needs no lock because only the GL thread touches it.
    std::lock_guard<std::mutex> lock(g_gateMutex);
    schedulePumpLocked();
}

}  // namespace

// May be called from any thread. No callback runs inside it: the result is either stored or posted
// to the GL thread.
void submit(HeldResult result) {
    std::lock_guard<std::mutex> lock(g_gateMutex);
    // Counted before the gate and the limit are looked at, so dropped results are included.
    g_arrived.fetch_add(1);
    if (!QelSDK::isInit_.load()) {
        if (g_beforeGate.size() >= kMaxHeld) {
            engine::logError("QelSDK: too many results arrived before start-up; one is dropped");
            return;
        }
        g_beforeGate.push_back(std::move(result));
        schedulePumpLocked();
        return;
    }
    // The lambda is mutable so that it can move the result out of its capture.
    engine::MainThreadQueue::getInstance().post([r = std::move(result)]() mutable { arrive(std::move(r)); });
}

}  // namespace qelsdk

// Call on the GL thread: the mutex guards g_beforeGate but not g_waiting. Results posted by submit
// whose arrive has not run yet are in neither store and are not counted.
size_t QelSDK::heldResultCount() {
    std::lock_guard<std::mutex> lock(qelsdk::g_gateMutex);
    return qelsdk::g_beforeGate.size() + qelsdk::g_waiting.size();
}

uint64_t QelSDK::arrivedResultCount() { return qelsdk::g_arrived.load(); }

void QelSDK::resetForTesting() {
    {
        // The gate closes and the early results go under one lock, so a submit on another thread
        // sees both or neither.
        std::lock_guard<std::mutex> lock(qelsdk::g_gateMutex);
        isInit_ = false;
        qelsdk::g_beforeGate.clear();
        qelsdk::g_pumpPosted = false;
    }
    qelsdk::g_waiting.clear();
    notchState_ = -1;
    achieveCallBack_ = nullptr;
    paymentCallback_ = nullptr;
    paymentOrderCallback_ = nullptr;
    paymentListeners_.clear();
    rewardAdCallback_ = nullptr;
    rewardListeners_.clear();
    snsCallback_ = nullptr;
    leaderBoardCallback_ = nullptr;
    serverCallback_ = nullptr;
    cacheCallback_ = nullptr;
    adshowdCallback_ = nullptr;
    adclickedCallback_ = nullptr;
    adclosedCallback_ = nullptr;
    adloadCallback_ = nullptr;
    paymentErrorCallback_ = nullptr;
    receiveBillPricesCallback_ = nullptr;
    receiveNotificationDataCallback_ = nullptr;
    onNetworkStatusChanged_Globle_ = nullptr;
    onADLoaded_Globle_ = nullptr;
    onPimbraeIconClickedCallback_ = nullptr;
    setSdkClassName("com/android/client/Tavo");
    setMainActivityClassName(GD_MAIN_ACTIVITY_CLASS);
}

// ---------------------------------------------------------------------------------------------------------
// Static calls
// ---------------------------------------------------------------------------------------------------------
namespace {

using engine::jni::CallStatus;

// A static inside a function exists from its first use, so the name can be set or read while other
// statics are still being set up.
std::string& sdkClassStorage() {
    static std::string name = "com/android/client/Tavo";
    return name;
}

std::string& activityClassStorage() {
    static std::string name = GD_MAIN_ACTIVITY_CLASS;
    return name;
}

// The pointer holds until setSdkClassName changes the name, so fetch it for each call and do not
// keep it.
const char* sdk() { return sdkClassStorage().c_str(); }

// Turns a JNI outcome into value and a success flag. An answer replaces value and gives true. A
// null answer gives false and leaves value alone. A missing method or an exception gives false and
// sets the fallback, so getConfig on a value of "x" leaves "x" after a null but "{}" after an
// exception.
bool applyText(CallStatus s, std::string& answer, std::string& value, const char* fallback) {
    switch (s) {
        case CallStatus::Ok: value = std::move(answer); return true;
        case CallStatus::NullResult: return false;  // the caller keeps what it had
        case CallStatus::NoMethod:
        case CallStatus::Threw: value = fallback; return false;
    }
    return false;
}

template <typename... A>
bool voidCall(const char* name, const char* sig, const A&... a) {
    // True says that the call went through, not that the ad was shown or the purchase made.
    return engine::jni::callStaticVoidMethod(sdk(), name, sig, a...) == CallStatus::Ok;
}

template <typename... A>
bool boolCall(const char* name, const char* sig, const A&... a) {
    bool r = false;
    // A failed call and a Java answer of false look the same to the caller.
    if (engine::jni::callStaticBooleanMethod(r, sdk(), name, sig, a...) != CallStatus::Ok) return false;
    return r;
}

const char* const kNoArgsV = "()V";
const char* const kNoArgsZ = "()Z";
const char* const kTextV = "(Ljava/lang/String;)V";
const char* const kTextZ = "(Ljava/lang/String;)Z";
const char* const kNoArgsText = "()Ljava/lang/String;";

}  // namespace

// Takes effect at the next call, because each call reads the name afresh.
void QelSDK::setSdkClassName(const std::string& name) { sdkClassStorage() = name; }
const std::string& QelSDK::sdkClassName() { return sdkClassStorage(); }
void QelSDK::setMainActivityClassName(const std::string& name) { activityClassStorage() = name; }
const std::string& QelSDK::mainActivityClassName() { return activityClassStorage(); }

bool QelSDK::getConfig(int key, std::string& value) {
    std::string answer;
    auto s = engine::jni::callStaticStringMethod(answer, sdk(), "getConfig", "(I)Ljava/lang/String;", key);
    return applyText(s, answer, value, "{}");
}

std::string QelSDK::getConfig(int key) {
    // Starts as "{}" because a null answer leaves it untouched; a null and a failure thus both end
    // as an empty JSON object.
    std::string v = "{}";
    getConfig(key, v);
    return v;
}

bool QelSDK::getExtraData(std::string& value) {
    std::string answer;
    auto s = engine::jni::callStaticStringMethod(answer, sdk(), "getExtraData", kNoArgsText);
    return applyText(s, answer, value, "{}");
}

std::string QelSDK::getExtraData() {
    std::string v = "{}";
    getExtraData(v);
    return v;
}

bool QelSDK::getPaymentDatas(std::string& value) {
    std::string answer;
    auto s = engine::jni::callStaticStringMethod(answer, sdk(), "getPaymentDatas", kNoArgsText);
    return applyText(s, answer, value, "{}");
}

std::string QelSDK::getPaymentDatas() {
    std::string v = "{}";
    getPaymentDatas(v);
    return v;
}

bool QelSDK::getRemoteConfigBoolean(const std::string& key) { return boolCall("getRemoteConfigBoolean", kTextZ, key); }

int QelSDK::getRemoteConfigInt(const std::string& key) {
    int r = 0;
    // A failed call gives 0, which cannot be told from a configured 0.
    if (engine::jni::callStaticIntMethod(r, sdk(), "getRemoteConfigInt", "(Ljava/lang/String;)I", key) !=
        CallStatus::Ok)
        return 0;
    return r;
}

double QelSDK::getRemoteConfigDouble(const std::string& key) {
    double r = 0.0;
    if (engine::jni::callStaticDoubleMethod(r, sdk(), "getRemoteConfigDouble", "(Ljava/lang/String;)D", key) !=
        CallStatus::Ok)
        return 0.0;
    return r;
}

bool QelSDK::getRemoteConfigString(const std::string& key, std::string& value) {
    std::string answer;
    auto s = engine::jni::callStaticStringMethod(answer, sdk(), "getRemoteConfigString",
                                                 "(Ljava/lang/String;)Ljava/lang/String;", key);
    return applyText(s, answer, value, "");
}

std::string QelSDK::getRemoteConfigString(const std::string& key) {
    // Starts empty, so here a null answer and a failed call both give an empty text.
    std::string v;
    getRemoteConfigString(key, v);
    return v;
}

bool QelSDK::trackEvent(const std::string& event, const std::string& value) {
    return voidCall("trackEvent", "(Ljava/lang/String;Ljava/lang/String;)V", event, value);
}

bool QelSDK::logFinishTutorial(const std::string& name) { return voidCall("logFinishTutorial", kTextV, name); }
bool QelSDK::logFinishLevel(const std::string& name) { return voidCall("logFinishLevel", kTextV, name); }

bool QelSDK::pushLocalMessage(const std::string& key, const std::string& title, const std::string& text,
                              int delaySeconds, int a, bool b, const std::string& c, const std::string& d) {
    // The signature follows the argument order: three texts, two ints (delaySeconds and a), the
    // boolean b, then two texts. A change to the parameters has to be made in both.
    return voidCall("pushLocalMessage",
                    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IIZLjava/lang/String;Ljava/lang/String;)V",
                    key, title, text, delaySeconds, a, b, c, d);
}

bool QelSDK::showBanner(int position) { return voidCall("showBanner", "(I)V", position); }
bool QelSDK::closeBanner() { return voidCall("closeBanner", kNoArgsV); }

bool QelSDK::showNativeBanner(const std::string& tag, int x, int y, int width, int height,
                              const std::string& config) {
    return boolCall("showNativeBanner", "(Ljava/lang/String;IIIILjava/lang/String;)Z", tag, x, y, width, height,
                    config);
}

bool QelSDK::closeNativeBanner(const std::string& tag) { return voidCall("closeNativeBanner", kTextV, tag); }
bool QelSDK::showFullAd(const std::string& tag) { return voidCall("showFullAd", kTextV, tag); }
bool QelSDK::showRewardAd(const std::string& tag, int id) {
    return voidCall("showRewardAd", "(Ljava/lang/String;I)V", tag, id);
}
bool QelSDK::hasRewardAd(const std::string& tag) { return boolCall("hasRewardAd", kTextZ, tag); }
bool QelSDK::hasPimbraBannerAd() { return boolCall("hasPimbraBannerAd", kNoArgsZ); }
bool QelSDK::showPimbraBannerAd(int x, int y, int width, int height, const std::string& config) {
    return voidCall("showPimbraBannerAd", "(IIIILjava/lang/String;)V", x, y, width, height, config);
}
bool QelSDK::closePimbraBannerAd() { return voidCall("closePimbraBannerAd", kNoArgsV); }
bool QelSDK::hasPimbraIconAd() { return boolCall("hasPimbraIconAd", kNoArgsZ); }
bool QelSDK::showPimbraIconAd(int x, int y, int width, int height, const std::string& config) {
    return voidCall("showPimbraIconAd", "(IIIILjava/lang/String;)V", x, y, width, height, config);
}
bool QelSDK::closePimbraIconAd() { return voidCall("closePimbraIconAd", kNoArgsV); }

// Only starts the payment. Its outcome is not in the return value; payment results come through
// submit and reach the callbacks in deliver.
bool QelSDK::pay(int payId) { return voidCall("pay", "(I)V", payId); }
bool QelSDK::confirmPurchase(const std::string& orderId) { return voidCall("confirmPurchase", kTextV, orderId); }
bool QelSDK::login() { return voidCall("login", kNoArgsV); }
bool QelSDK::logout() { return voidCall("logout", kNoArgsV); }
bool QelSDK::rate() { return voidCall("rate", kNoArgsV); }
bool QelSDK::onQuit() { return voidCall("onQuit", kNoArgsV); }
bool QelSDK::hasNotch() { return boolCall("hasNotch", kNoArgsZ); }

int32_t QelSDK::queryNotchState() {
    // Asks Java once and keeps the answer. A failed call counts as no notch and is kept as 0 as
    // well, until resetForTesting.
    if (notchState_ == -1) notchState_ = hasNotch() ? 1 : 0;
    return notchState_;
}

bool QelSDK::postEmail(const std::string& address, const std::string& subject) {
    // Goes to the activity class and not to sdk(), so setMainActivityClassName decides where it
    // lands.
    return engine::jni::callStaticVoidMethod(activityClassStorage().c_str(), "PostEmail",
                                             "(Ljava/lang/String;Ljava/lang/String;)V", address,
                                             subject) == CallStatus::Ok;
}
