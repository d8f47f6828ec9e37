/*
 * Decides when interstitials, rewarded videos and banners may appear and hands the requests to
 * QelSDK. Interstitials pass through the scheduler and then the main-thread queue; the delayed
 * functions that use the object hold a weak pointer to alive_ and stop once it has expired.
 * lastAdTime is shared: ads and calls that leave the game stamp it, fireInterstitial() measures
 * its gap from it, and enterBackground() uses it to tell an ad from the player leaving. Started
 * videos are counted per placement in waitingRequests_, which is saved on each change, and
 * takeRewardRequest() uses the counts up.
 */
#include "shop/ADs.h"

#include <cmath>
#include <utility>

#include "common/StartupConfig.h"
#include "common/TimeSystem.h"
#include "data/analytics/GameInfoStats.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/BeginnerGiftConfig.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/SaveText.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/UserDefault.h"
#include "platform/QelSDK.h"
#include "shop/ShopServices.h"

namespace {

// A function-local static is built on first use, so no start-up order between source files
// matters. It stays null until getInstance() or the test reset fills it.
std::unique_ptr<ADs>& instance() {
    static std::unique_ptr<ADs> p;
    return p;
}

engine::UserDefault& store() { return engine::UserDefault::getInstance(); }

// Wall-clock seconds with the microseconds: the fraction is formed in single precision, then widened.
double nowWithMicros() {
    // For 100.25 the whole part is 100, micros is 250000 and the result 100 + 0.25. Only the
    // fraction passes through float: a float holds every whole number only up to 16,777,216, so
    // the seconds stay in double.
    const double t = engine::WallClock::now();
    const double whole = std::floor(t);
    const int micros = static_cast<int>((t - whole) * 1e6);
    return whole + static_cast<double>(static_cast<float>(micros) * 1e-6f);
}

// Counts one in a counter of the behaviour store, when there is one.
void countInStore(qel::RDGameTrait::Index trait) {
    if (qel::RDBehaviorData* d = qel::UserBehaviorAnalyze::getInstance().getBehaviorData()) d->addTrait(trait, 1);
}

// The after-level interstitials of the whole-life record.
constexpr qel::RDGameTrait::Index kAfterLevelInterstitials = qel::RDGameTrait::RewardVideosStarted;

// Building a std::string from a null pointer is undefined, so a null tag becomes an empty string
// here.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }

engine::Size frameSize() {
    // Without a view the size comes from the start-up configuration, so callers get a size either
    // way.
    if (engine::GLView* view = engine::Director::getInstance().getOpenGLView()) return view->getFrameSize();
    return StartupConfig::getInstance().getFrameSize();
}

engine::Rect framePixels(engine::Node* holder) {
    return StartupConfig::getInstance().convertToAdaptiveRect(ShopServices::get().layoutRect(holder));
}

}  // namespace

ADs& ADs::getInstance() {
    if (!instance()) instance() = std::make_unique<ADs>();
    return *instance();
}

void ADs::resetInstanceForTests() {
    // Timers are scheduled with the object as their target, so they are removed while that pointer
    // is still valid.
    if (instance()) {
        if (engine::Scheduler* s = engine::Director::getInstance().getScheduler()) s->unscheduleAllForTarget(instance().get());
    }
    // Emptied first so that the old object is gone before the new constructor reads the store;
    // assigning alone would build the new one while the old still lives.
    instance().reset();
    instance() = std::make_unique<ADs>();
}

ADs::ADs() {
    firstShowFull = store().getBoolForKey("firstShowFullAd", false);
    loadRewardRequests();
    installPlayerHooks();
}

// "placement-count," per placement that waits; pieces that do not read as a known placement and a
// count within the bounds are skipped (logged).
bool ADs::requestsFromText(const std::string& text, std::map<int, int>& waiting) {
    bool whole = true;
    for (const std::string& piece : savetext::split(text, ',')) {
        const std::vector<std::string> parts = savetext::split(piece, '-');
        int placement = -1, count = 0;
        // The size test must come first, since the later ones read parts[0] and parts[1].
        // "3-2,5-1" gives placement 3 a count of 2 and placement 5 a count of 1. A placement
        // already in the map is refused, so the first of two duplicates wins and the caller must
        // pass a cleared map.
        if (parts.size() != 2 || !savetext::parseWholeInt(parts[0], placement) ||
            !savetext::parseWholeInt(parts[1], count) || placement < 0 || placement > kLastRewardPlacement ||
            count < 1 || count > kMaxWaitingRequests || waiting.count(placement)) {
            engine::logError("ADs: saved rewarded-video request \"%s\" is unreadable; skipped", piece.c_str());
            whole = false;
            continue;
        }
        waiting[placement] = count;
    }
    return whole;
}

// The inverse of requestsFromText(): counts 2 for placement 3 and 1 for placement 5 give
// "3-2,5-1,". Counts below 1 are left out because the reader would refuse them.
std::string ADs::requestsText(const std::map<int, int>& waiting) {
    std::string text;
    for (const auto& [placement, count] : waiting)
        if (count > 0) text += std::to_string(placement) + "-" + std::to_string(count) + ",";
    return text;
}

void ADs::loadRewardRequests() {
    waitingRequests_.clear();
    // The result is ignored on purpose of the format: an unreadable piece loses only itself and
    // the others still load.
    requestsFromText(store().getStringForKey(kWaitingRequestsKey, ""), waitingRequests_);
}

void ADs::saveRewardRequests() {
    // A video's result is granted only against a waiting request: the request is on disk (a commit of
    // its own, durable with the settings written behind the frame too) before the video can answer.
    savetext::CommitScope one;
    store().setStringForKey(kWaitingRequestsKey, requestsText(waitingRequests_));
}

ADs::~ADs() = default;

namespace {

// The player's saved state keeps the remove-ads flag and reads the first-day flag through here.
class AdFlagsForPlayer : public PlayerAdFlags {
public:
    bool getAdsDisplay() override { return ADs::getInstance().isAdsDisplay(); }
    void setAdsDisplay(bool v) override { ADs::getInstance().setAdsDisplay(v); }
    bool getIsFirstShowFull() override { return ADs::getInstance().isFirstShowFull(); }
    void setIsFirstShowFull(bool v) override { ADs::getInstance().setIsFirstShowFull(v); }
};

}  // namespace

void ADs::installPlayerHooks() {
    // Static, so the address handed over outlives a replaced ADs object; the methods look up the
    // current instance on each call.
    static AdFlagsForPlayer flags;
    // This runs inside the constructor, before instance() holds the object. The flags must not be
    // read until it has finished, because their methods call getInstance(), which would begin
    // building another object.
    GameData::setAdFlags(&flags);
}

double ADs::getCurrentTime() const { return nowWithMicros(); }

bool ADs::checkIsPassLevelAds(const char* tag) const { return text(tag) == kPassLevelTag; }

// ---- interstitials ---------------------------------------------------------------------------------

void ADs::showAds(const char* tag, float delay) {
    if (!adsDisplay) return;
    engine::Scheduler* scheduler = engine::Director::getInstance().getScheduler();
    if (!scheduler) return;
    std::weak_ptr<int> alive = alive_;
    // One shot: after `delay` seconds, or after 0.02 s when there is no delay.
    scheduler->schedule(
        [this, alive, tag = text(tag)](float) {
            if (!alive.expired()) fireInterstitial(tag);
        },
        this, 0.02f, 0, delay, false, "showAds");
}

void ADs::fireInterstitial(const std::string& tag) {
    // With a gap of 30 and the last stamp at 100, a request at 120 is dropped and one at 130 goes
    // through. The counter and the stamp come after the test, so a dropped request does not push
    // the next one back.
    const double now = nowWithMicros();
    // The gap is measured when the request fires; a request within it is dropped, not queued.
    if (now - lastAdTime < interstitialGap) return;
    if (tag == kPassLevelTag) countInStore(kAfterLevelInterstitials);
    lastAdTime = now;
    // Captures only the tag and not the object, which is why no alive test is needed here.
    engine::runOnMainThread([tag] {
        qel::UserBehaviorAnalyze::getInstance().userBehaviorStats(qel::INTERAD_IMPRESSIONS);
        QelSDK::showFullAd(tag);
    });
}

// A chain of gates: ads still on, the remote switch for this result, the level, the number of wins
// or losses. A call stopped by one of them returns before anything is recorded.
void ADs::showADsForPass(bool win, bool levelFlag) {
    if (!adsDisplay) return;
    qel::UserBehaviorAnalyze& uba = qel::UserBehaviorAnalyze::getInstance();
    if (!uba.getIsShow(win ? qel::CONTROL_WIN_SHOWADS : qel::CONTROL_LOSE_SHOWADS)) return;
    const long long level = LevelManager::getInstance()->currentLevel;
    // With a configured level of 5, a win needs level 5 when levelFlag is set and 6 otherwise; a
    // loss needs 6. The sum is made in long long so that adding 1 to the largest int cannot
    // overflow.
    const long long least = win ? static_cast<long long>(uba.getValueInt(qel::CONTROL_WIN_SHOWADS_LEVEL)) + (levelFlag ? 0 : 1)
                                : static_cast<long long>(uba.getValueInt(qel::CONTROL_LOSE_SHOWADS_LEVEL)) + 1;
    if (level < least) return;
    const int times = uba.getValueInt(win ? qel::CONTROL_WIN_SHOWADS_TIMES : qel::CONTROL_LOSE_SHOWADS_TIMES);
    if (uba.getWinOrLoseTimes(win) < times) return;
    uba.recordWinOrLoseBehavior(win, true);
    GameInfoStats::getInstance().statsFullShouldShowTimes(win ? 0 : 1);
    if (firstShowFull) {
        // While the ad hint was taken only every third eligible level end shows an interstitial.
        const int n = store().getIntegerForKey("firstDayShowFull", 0);
        // Stored values 0 and 1 become 1 and 2 and end the call below; a stored 2 wraps to 0 and
        // goes on to the ad. The commit comes before the return so that the skipped turns are kept
        // too.
        store().setIntegerForKey("firstDayShowFull", n < 2 ? n + 1 : 0);
        savetext::commit();
        if (n < 2) return;
    }
    GameData* gd = GameData::getInstance();
    // Stops at the largest value because signed overflow is undefined. It counts the request,
    // ahead of the gap test that fireInterstitial() makes later.
    if (gd->passLvVideoAdTimes < INT32_MAX) ++gd->passLvVideoAdTimes;  // written with the next save
    showAds(kPassLevelTag, 0);
}

// ---- rewarded videos -------------------------------------------------------------------------------

void ADs::showRewardAD(const char* tag, int placement) {
    if (text(tag) == kPassLevelTag) countInStore(kAfterLevelInterstitials);
    // Stamped before the SDK is called, so that if the video sends the game to the background,
    // enterBackground() already finds a fresh time.
    lastAdTime = nowWithMicros();
    if (!QelSDK::showRewardAd(text(tag), placement)) return;  // no SDK method: no video will answer
    // operator[] creates the entry with 0 for a placement's first request. It comes after the SDK
    // test so that a refused call leaves no empty entry.
    int& waiting = waitingRequests_[placement];
    if (waiting >= kMaxWaitingRequests) {
        engine::logWarning("ADs: %d rewarded videos of placement %d wait already; this one is not counted", waiting,
                           placement);
        return;
    }
    ++waiting;
    saveRewardRequests();
}

// Uses up one waiting request and tells whether there was one. With a count of 2, two calls return
// true, the second erasing the entry, and a third returns false without writing to the store.
bool ADs::takeRewardRequest(int placement) {
    auto it = waitingRequests_.find(placement);
    if (it == waitingRequests_.end() || it->second <= 0) return false;
    if (--it->second == 0) waitingRequests_.erase(it);
    saveRewardRequests();
    return true;
}

int ADs::waitingRewardRequests(int placement) const {
    // Looked up with find() because operator[] would insert an entry and cannot be used in a const
    // method.
    auto it = waitingRequests_.find(placement);
    return it == waitingRequests_.end() ? 0 : it->second;
}

void ADs::showRewardADNoLoading(const char* tag, int placement) {
    countInStore(qel::RDGameTrait::RewardVideoRequests);
    std::weak_ptr<int> alive = alive_;
    engine::runOnMainThread([this, alive, tag = text(tag), placement] {
        qel::UserBehaviorAnalyze::getInstance().userBehaviorStats(qel::VIDEOAD_IMPRESSIONS);
        if (!alive.expired()) showRewardAD(tag.c_str(), placement);
    });
}

void ADs::showRewardADWithLoading(const char* tag, int placement) {
    countInStore(qel::RDGameTrait::RewardVideoRequests);
    // While this is set, enterForeground() does not act on a return to the game; the wait-end
    // callback clears it before the video is asked for.
    resumeAdDue = true;
    ShopServices& ui = ShopServices::get();
    engine::Node* form = ui.popUpForm("loading");
    if (!form) return;
    std::weak_ptr<int> alive = alive_;
    ui.setWaitEndCallback(form, [this, alive, tag = text(tag), placement] {
        // Tested here and again on the main thread, because the object may go away between the two
        // steps.
        if (alive.expired()) return;
        resumeAdDue = false;
        engine::runOnMainThread([this, alive, tag, placement] {
            qel::UserBehaviorAnalyze::getInstance().userBehaviorStats(qel::VIDEOAD_IMPRESSIONS);
            // Asked once: a video that is not ready now is not waited for.
            if (QelSDK::hasRewardAd(tag)) {
                if (!alive.expired()) showRewardAD(tag.c_str(), placement);
            } else {
                ShopServices::get().popUpForm("tips_2");
            }
        });
    });
}

void ADs::showRewardADWithFullAd(const char* tag, int placement, bool countAsAfterLevelAd) {
    // Unlike the two requests above, this one stops once ads are removed. It also drops a video
    // that is not ready without telling the player.
    if (!adsDisplay) return;
    std::weak_ptr<int> alive = alive_;
    engine::runOnMainThread([this, alive, tag = text(tag), placement, countAsAfterLevelAd] {
        qel::UserBehaviorAnalyze::getInstance().userBehaviorStats(qel::VIDEOAD_IMPRESSIONS);
        if (!QelSDK::hasRewardAd(tag) || alive.expired()) return;
        if (countAsAfterLevelAd) {
            GameData* gd = GameData::getInstance();
            if (gd->passLvVideoAdTimes < INT32_MAX) ++gd->passLvVideoAdTimes;
        }
        showRewardAD(tag.c_str(), placement);
    });
}

// ---- banners ---------------------------------------------------------------------------------------

void ADs::showBanner(int position) {
    // Closed before the flag is tested, so a banner already on screen goes away even when no new
    // one may be shown.
    QelSDK::closeBanner();
    if (adsDisplay) QelSDK::showBanner(position);
}

void ADs::showPimbraBannerAd(engine::Node* holder) {
    if (!QelSDK::hasPimbraBannerAd()) return;
    if (!holder || !adsDisplay) return;
    const engine::Size f = frameSize();
    const engine::Rect r = framePixels(holder);
    // Only the height comes from the holder; the banner spans the frame. With a 1080 by 1920 frame
    // and a holder 150 high, the call gets x 0, y 1770, width 1080 and height 150.
    const int height = static_cast<int>(r.size.height);
    QelSDK::showPimbraBannerAd(0, static_cast<int>(f.height) - height, static_cast<int>(f.width), height,
                               "pimbra/pimbra.json");
}

void ADs::showNativeBannerAD(const char* tag, int x, int y, int w, int h, const char* config) {
    // While this is set, enterForeground() does not mark a resume ad as due.
    nativeBannerShown = true;
    lastAdTime = nowWithMicros();
    QelSDK::showNativeBanner(text(tag), x, y, w, h, text(config));
}

void ADs::closeNativeBanner(const char* tag) {
    nativeBannerShown = false;
    QelSDK::closeNativeBanner(text(tag));
}

void ADs::showNative(engine::Node* holder) {
    if (!holder) return;
    const engine::Rect r = framePixels(holder);
    showNativeBannerAD("native", static_cast<int>(r.origin.x), static_cast<int>(r.origin.y),
                       static_cast<int>(r.size.width), static_cast<int>(r.size.height), "config.json");
}

// ---- calls that leave the game ---------------------------------------------------------------------

void ADs::PlayerRate() {
    // The stamp lets enterBackground() recognise the page that opens next as one the game called
    // up; pay, login and logout do the same.
    lastAdTime = nowWithMicros();
    QelSDK::rate();
}

void ADs::PlayerPay(int payId) {
    lastAdTime = nowWithMicros();
    QelSDK::pay(payId);
}

void ADs::PlayerLogin() {
    lastAdTime = nowWithMicros();
    QelSDK::login();
}

void ADs::PlayerLoginOut() {
    lastAdTime = nowWithMicros();
    QelSDK::logout();
}

// ---- background and foreground ---------------------------------------------------------------------

void ADs::enterBackground() {
    const double now = nowWithMicros();
    // After a stamp at 100, leaving at 100.8 counts as an ad and keeps the stamp. Leaving at 200
    // moves the stamp to 200, from which enterForeground() then measures the time away.
    if (now - lastAdTime < 1.5) {
        adOnScreen = true;  // an ad, the store or the rating page took the screen
    } else {
        lastAdTime = now;
    }
    inBackground = true;
}

void ADs::enterForeground() {
    // inBackground is cleared below on every call, so a second call with no background in between
    // cannot mark an ad as due.
    if (nowWithMicros() - lastAdTime > resumeAwayTime && !adOnScreen && inBackground && !nativeBannerShown &&
        !resumeAdDue) {
        resumeAdDue = true;
    }
    inBackground = false;
}

void ADs::registerAdOperateCallback() {
    // The callbacks capture nothing and ask getInstance() each time, so they stay valid when the
    // instance is replaced. adOnScreen is cleared for every ad type, before the filter that lets
    // only interstitials be counted.
    QelSDK::adclosedCallback_ = [](int adType, const char*) {
        ADs::getInstance().adOnScreen = false;
        if (adType != kInterstitialAdType) return;
        if (!qel::UserBehaviorAnalyze::getInstance().getBehaviorData()) return;
        // Today's closed interstitials, saved with the day's record.
        BeginnerGiftConfig::getInstance().addFullAdTimes();
    };
    QelSDK::adshowdCallback_ = [](int, const char*) { ADs::getInstance().adOnScreen = true; };
    QelSDK::adclickedCallback_ = [](int, const char*) {};
}

// ---- remove-ads state ------------------------------------------------------------------------------

void ADs::setAdsDisplay(bool display) {
    adsDisplay = display;
    // Only switching off acts on the banner; after switching on, showBanner() has to be called
    // again.
    if (!display) QelSDK::closeBanner();
}

// Asking uses up the day's turn: the first call of a day marks its key and returns true, later
// ones return false. Call it only when the offer will really be shown.
bool ADs::isCanPopRemoveAD() {
    if (!adsDisplay) return false;
    const std::string key = TimeSystem::getInstance()->getTodayKey("LockScreen");
    if (store().getBoolForKey(key.c_str(), false)) return false;
    store().setBoolForKey(key.c_str(), true);
    savetext::commit();
    return true;
}

void ADs::setIsFirstShowFull(bool on) {
    firstShowFull = on;
    store().setBoolForKey("firstShowFullAd", on);
    savetext::commit();
}

// ---- back ads --------------------------------------------------------------------------------------

int ADs::isNeendPopBackADForBackBtn(const std::string& formName) {
    // The position in this table is the result: "mail_box" gives 1, "gift_1" gives 5, "gift_9"
    // gives 7 and an unknown form 0. Reordering the names changes what callers receive.
    static const char* const kForms[] = {"mail_box", "gift_event", "gift_7", "gift_10", "gift_1", "gift_2", "gift_9"};
    for (size_t i = 0; i < sizeof(kForms) / sizeof(kForms[0]); ++i) {
        if (formName == kForms[i]) return static_cast<int>(i) + 1;
    }
    return 0;
}

void ADs::popBackAD(EnterFormType, bool, float) {}

void ADs::runPopBackAD() {
    const GameData* gd = GameData::getInstance();
    // Nothing is shown during the first session on the player's first day. backAdPending is left
    // as it is, so a later call can still use it.
    if (gd->enterGameTimes == 1 && gd->firstEnterDays == TimeSystem::getInstance()->getDays()) return;
    if (!backAdPending) return;
    backAdPending = false;
    showAds(kPassLevelTag, 0);
}

bool ADs::checkPopLoseVideo() {
    const LevelManager* lm = LevelManager::getInstance();
    const int n = lm->playingLevel;
    // Levels count from 1 and the list from 0, so level 1 reads element 0 and level size() the
    // last. Testing n >= 1 first keeps a zero or negative level from wrapping to a huge index in
    // the cast.
    if (n >= 1 && static_cast<size_t>(n) <= lm->loseVideoCanPop.size() && lm->loseVideoCanPop[static_cast<size_t>(n) - 1]) {
        loseVideoDue = true;
        return true;
    }
    return false;
}
