// ADs: the game's one ads object and the only code that talks to the ad side of the platform SDK:
// banners, interstitials (paced: a remote rule after each level, at least 10 s between two, one in
// three for players who took the ad hint), rewarded videos (with or without the waiting form), the
// native and house-ad banners, the rating page and the sign-in calls. It keeps the remove-ads flag that
// a purchase clears and stamps every call that sends the player out of the game, so that the next
// switch to the background is known to be caused by an ad or the store.
//
// Rewarded videos are only started here; PaymentLogic receives their result. Each video started here is
// a request waiting for its result (by placement): a result that no request waits for grants nothing,
// and one request is answered once. The waiting requests are saved ("RewardVideoRequests"), so a result
// that comes after a restart still finds its request.
//
// A process-wide instance, GL thread only. "Now" is the wall clock (engine::WallClock) with microseconds.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine {
class Node;
}

class ADs {
public:
    // The offer or mail form whose closing could pop a back ad.
    enum EnterFormType : int32_t {
        ENTER_FORM_NONE = 0,
        ENTER_FORM_CLOTH_OPTION = 3,
        ENTER_FORM_MAIL_BOX = 4,
        ENTER_FORM_GIFT_EVENT = 5,
        ENTER_FORM_GIFT_7 = 6,
        ENTER_FORM_GIFT_1 = 8,
        ENTER_FORM_GIFT_2 = 9,
        ENTER_FORM_GIFT_9 = 10,
        ENTER_FORM_BEGINNER = 14,
    };

    static constexpr const char* kPassLevelTag = "passlevel";
    static constexpr const char* kFreeVideoTag = "freevideo";
    static constexpr int kInterstitialAdType = 1;

    static ADs& getInstance();
    // Replaces the instance by a fresh one, built from the settings store as at start (tests).
    static void resetInstanceForTests();

    ADs();
    ~ADs();
    ADs(const ADs&) = delete;
    ADs& operator=(const ADs&) = delete;

    // Interstitials.
    void showAds(const char* tag, float delay);
    void showADsForPass(bool win, bool levelFlag);
    // Rewarded videos.
    void showRewardAD(const char* tag, int placement);
    void showRewardADWithLoading(const char* tag, int placement);
    void showRewardADNoLoading(const char* tag, int placement);
    void showRewardADWithFullAd(const char* tag, int placement, bool countAsAfterLevelAd);
    // The result of a rewarded video of this placement has come: true (and the request is answered)
    // when a request was waiting for it.
    bool takeRewardRequest(int placement);
    int waitingRewardRequests(int placement) const;
    // The stored text of the waiting requests ("placement-count,"), and back (false when a piece did not
    // read as a known placement with a count within the bounds; the rest is kept).
    static std::string requestsText(const std::map<int, int>& waiting);
    static bool requestsFromText(const std::string& text, std::map<int, int>& waiting);
    // Banners.
    void showBanner(int position);
    void showPimbraBannerAd(engine::Node* holder);
    void showNativeBannerAD(const char* tag, int x, int y, int w, int h, const char* config);
    void closeNativeBanner(const char* tag);
    void showNative(engine::Node* holder);
    // Calls that send the player out of the game.
    void PlayerRate();
    void PlayerPay(int payId);
    void PlayerLogin();
    void PlayerLoginOut();
    // The application's background and foreground handlers.
    void enterBackground();
    void enterForeground();
    // Installs the ad shown, clicked and closed callbacks of the bridge (start-up).
    void registerAdOperateCallback();

    bool isAdsDisplay() const { return adsDisplay; }
    void setAdsDisplay(bool display);
    bool isCanPopRemoveAD();
    void setIsFirstShowFull(bool on);
    bool isFirstShowFull() const { return firstShowFull; }

    // Back ads.
    static int isNeendPopBackADForBackBtn(const std::string& formName);
    void registerBackADType(EnterFormType type) { backADType = type; }
    void popBackAD(EnterFormType type, bool, float delay);
    void runPopBackAD();

    bool checkIsPassLevelAds(const char* tag) const;
    double getCurrentTime() const;
    void pauseVoiceForAD(bool) {}
    bool checkPopLoseVideo();

    // ---- state (read by tests and the player-state dump) ----
    double interstitialGap = 10.0;   // least time from lastAdTime to a scheduled interstitial firing
    double resumeAwayTime = 40.0;    // least background time for the resume mark
    double lastAdTime = 0;           // last call that sent the player out, or last background switch
    bool adOnScreen = false;
    bool inBackground = false;
    bool adsDisplay = true;
    bool nativeBannerShown = false;
    bool resumeAdDue = false;
    bool backAdPending = true;
    EnterFormType backADType = ENTER_FORM_NONE;
    bool loseVideoDue = false;
    bool firstShowFull = false;

    // A request for more results of one placement than this is not recorded (logged).
    static constexpr int kMaxWaitingRequests = 64;
    static constexpr const char* kWaitingRequestsKey = "RewardVideoRequests";
    // Placements of the rewarded videos (the screens that offer one).
    static constexpr int kLastRewardPlacement = 19;

private:
    void fireInterstitial(const std::string& tag);
    void installPlayerHooks();
    void loadRewardRequests();
    void saveRewardRequests();
    std::map<int, int> waitingRequests_;
    // Closures posted to the run-queue reach this object only while it lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
