#pragma once
// The platform SDK bridge.
//
// Java -> native: the natives Java_com_android_client_Tavo_<name> (QelSDKNatives.cpp) copy their
// arguments and post a closure to the GL thread (engine::MainThreadQueue), which fires one of the slots
// below at the next tick. Until `isInit_` is set every native is dropped, except the results that must not
// be lost: a purchase result (pr, pro), a rewarded-video result (rr) and notification data (nd) are held,
// in order, and delivered once the gate is open and their slot is set.
//
// Purchases: an SDK that knows the store's order ids reports a purchase with "pro(payId, status,
// orderId)" and delivers it again (at start-up, or later) until the game calls confirmPurchase(orderId),
// which the game does once the goods are saved. The plain "pr(payId, status)" of an older SDK carries
// no id and is never delivered again. An order result goes to paymentOrderCallback_ when it is set,
// else to paymentCallback_ without its id.
//
// native -> Java: the static methods of the SDK class, each with the default its callers use when the
// method is missing or throws. Text results come in two forms: `bool getX(args, std::string& value)`
// writes the answer into value and returns true; a null answer leaves value as it was; a missing or
// throwing method sets value to the default. `std::string getX(args)` is the same with the default as the
// previous value.
//
// Slots, maps and static calls belong to the GL thread; only `isInit_` is read from Java threads.
#include <jni.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QelSDK {
public:
    // The gate of the natives; start-up opens it (QelSDK::isInit_ = true) once the game can take results.
    static std::atomic<bool> isInit_;
    // -1 not asked yet; then 1 (notch) or 0 (no notch, or no answer). See queryNotchState().
    static int32_t notchState_;

    static std::function<void(int, bool)> achieveCallBack_;                  // gr
    static std::function<void(int status, int payId)> paymentCallback_;      // pr (status 0 = purchased)
    static std::function<void(int status, int payId, const std::string& orderId)> paymentOrderCallback_;  // pro
    static std::map<int, std::function<void(bool)>> paymentListeners_;       // pr, by pay id, one shot
    static std::function<void(bool ok, int id)> rewardAdCallback_;          // rr
    static std::map<int, std::function<void()>> rewardListeners_;           // rr, by id, one shot, ok only
    static std::function<void(int, bool, int)> snsCallback_;                // sns
    static std::function<void(bool, bool, const char*, const char*)> leaderBoardCallback_;  // lb
    static std::function<void(int, bool, const char*)> serverCallback_;     // sr
    static std::function<void(int, bool, const char*)> cacheCallback_;      // url
    static std::function<void(int, const char*)> adshowdCallback_;          // aws
    static std::function<void(int, const char*)> adclickedCallback_;        // awc
    static std::function<void(int, const char*)> adclosedCallback_;         // awd
    static std::function<void(const char*, bool)> adloadCallback_;          // lar
    static std::function<void(const char*)> paymentErrorCallback_;          // pe
    static std::function<void(const char*)> receiveBillPricesCallback_;     // ps
    static std::function<void(const char*)> receiveNotificationDataCallback_;  // nd
    static std::function<void(bool)> onNetworkStatusChanged_Globle_;        // networkstatus
    static std::function<void(int)> onADLoaded_Globle_;                     // adloaded
    static std::function<void(const char*, const char*)> onPimbraeIconClickedCallback_;  // pimbraeiconclicked

    // ---- static methods of the SDK class (GL thread) ----
    // Configuration: 1 application id, 2 game-server base address, 3 API version, 6 language, 7 country,
    // 8 version code, 9 game version, 11 device id. Default "{}".
    static bool getConfig(int key, std::string& value);
    static std::string getConfig(int key);
    static bool getExtraData(std::string& value);  // default "{}"
    static std::string getExtraData();
    static bool getPaymentDatas(std::string& value);  // default "{}"
    static std::string getPaymentDatas();
    static bool getRemoteConfigBoolean(const std::string& key);   // default false
    static int getRemoteConfigInt(const std::string& key);        // default 0
    static double getRemoteConfigDouble(const std::string& key);  // default 0.0
    static bool getRemoteConfigString(const std::string& key, std::string& value);  // default ""
    static std::string getRemoteConfigString(const std::string& key);

    // The calls without a result return true when the method ran without throwing.
    static bool trackEvent(const std::string& event, const std::string& value);
    static bool logFinishTutorial(const std::string& name);
    static bool logFinishLevel(const std::string& name);
    static bool pushLocalMessage(const std::string& key, const std::string& title, const std::string& text,
                                 int delaySeconds, int a, bool b, const std::string& c, const std::string& d);

    static bool showBanner(int position);
    static bool closeBanner();
    static bool showNativeBanner(const std::string& tag, int x, int y, int width, int height,
                                 const std::string& config);  // default false
    static bool closeNativeBanner(const std::string& tag);
    static bool showFullAd(const std::string& tag);
    static bool showRewardAd(const std::string& tag, int id);  // the outcome arrives through rr
    static bool hasRewardAd(const std::string& tag);           // default false
    static bool hasPimbraBannerAd();                           // default false
    static bool showPimbraBannerAd(int x, int y, int width, int height, const std::string& config);
    static bool closePimbraBannerAd();
    static bool hasPimbraIconAd();  // default false
    static bool showPimbraIconAd(int x, int y, int width, int height, const std::string& config);
    static bool closePimbraIconAd();

    static bool pay(int payId);  // the outcome arrives through pr or pro
    // Tells the store that the purchase of this order id is granted and saved, so it is not delivered
    // again; an SDK without the method does nothing.
    static bool confirmPurchase(const std::string& orderId);
    static bool login();         // the outcome arrives through sns
    static bool logout();
    static bool rate();
    static bool onQuit();
    static bool hasNotch();  // default false
    // notchState_ once known; asks hasNotch() the first time.
    static int32_t queryNotchState();

    // PostEmail(address, subject) on the application's main activity class.
    static bool postEmail(const std::string& address, const std::string& subject);

    // ---- set-up ----
    // JNI names of the SDK class ("com/android/client/Tavo") and the main activity class (a build
    // setting, GD_MAIN_ACTIVITY_CLASS).
    static void setSdkClassName(const std::string& name);
    static const std::string& sdkClassName();
    static void setMainActivityClassName(const std::string& name);
    static const std::string& mainActivityClassName();

    // Binds the natives to the given Java class. An Android app finds them by their exported names; the
    // desktop host and the tests, whose natives live in the executable, register them here.
    static bool registerNatives(JNIEnv* env, const char* className = "com/android/client/Tavo");
    static bool registerNatives(JNIEnv* env, jclass cls);

    // Back to the start state: gate closed, slots and maps empty, held results dropped, notch unknown.
    static void resetForTesting();

    // How many results wait for the gate or for their slot.
    static size_t heldResultCount();
    // How many purchase, video and notification results have come from the SDK since the start (any
    // thread; the host waits on it for the stand-in's answer).
    static uint64_t arrivedResultCount();
};
