#include "shop/PaymentLogic.h"

#include <cstdlib>
#include <utility>

#include "common/TimeSystem.h"
#include "data/analytics/GameInfoStats.h"
#include "data/analytics/PlayerClassify.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/MissionSystem.h"
#include "data/player/SaveText.h"
#include "data/rundata/EditorTables.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Node.h"
#include "engine/platform/UserDefault.h"
#include "platform/QelSDK.h"
#include "shop/ADs.h"
#include "shop/ShopServices.h"

namespace {

std::unique_ptr<PaymentLogic>& instance() {
    static std::unique_ptr<PaymentLogic> p;
    return p;
}

engine::UserDefault& store() { return engine::UserDefault::getInstance(); }

constexpr int kCatalogueTable = 39;
constexpr int kRewardTable = 15;

float decimal(const std::string& s) { return std::strtof(s.c_str(), nullptr); }

std::string enableKey(int payId) { return "PayIDEnable_" + std::to_string(payId); }

// What a watched video of a placement (0-16) sends and fires; 17-19 only count.
struct VideoPlacement {
    int stats;  // UserBehaviorStats value, -1 none
    const char* events[2];
};
const VideoPlacement kVideoPlacements[17] = {
    {qel::SHOW_REVIVALVIDEO_SUCCESS, {"RewardAD_ADRevival", nullptr}},
    {-1, {"RewardAD_DoubleAD", nullptr}},
    {-1, {"RewardAD_FreeTowerEnergy", nullptr}},
    {qel::SHOW_TVVIDEO_SUCCESS, {"RewardAD_WatchAD", "UpdateMapSaleProducts"}},
    {qel::SHOW_TVVIDEO_SUCCESS, {"RewardAD_WatchAD", "UpdateMapSaleProducts"}},
    {qel::SHOW_TVVIDEO_SUCCESS, {"RewardAD_WatchAD", "UpdateMapSaleProducts"}},
    {qel::SHOW_TVVIDEO_SUCCESS, {"RewardAD_WatchAD_Form", "UpdateMapSaleProducts"}},
    {qel::SHOW_RETRYVIDEO_SUCCESS, {"RewardAD_Retry", nullptr}},
    {-1, {"RewardAD_DoubleAD", nullptr}},
    {qel::SHOW_STARVIDEO_SUCCESS, {"RewardAD_DoubleAD", nullptr}},
    {-1, {"RewardAD_WinCoin", nullptr}},
    {-1, {"RewardAD_WinCoin_Turntable", nullptr}},
    {-1, {"RewardAD_WinCoin_Tips", nullptr}},
    {-1, {"RewardAD_Lose_Video", nullptr}},
    {-1, {"RewardAD_Mission_Video", nullptr}},
    {-1, {"RewardAD_SingIn7Day_Video", nullptr}},
    {-1, {"RewardAD_MailGetDouble_Video", nullptr}},
};
constexpr int kLastVideoPlacement = 19;

}  // namespace

PaymentLogic& PaymentLogic::getInstance() {
    if (!instance()) instance() = std::make_unique<PaymentLogic>();
    return *instance();
}

void PaymentLogic::resetInstanceForTests() {
    instance().reset();
    instance() = std::make_unique<PaymentLogic>();
}

PaymentLogic::PaymentLogic() = default;
PaymentLogic::~PaymentLogic() = default;

// ---- start-up --------------------------------------------------------------------------------------

void PaymentLogic::init() {
    ADs::getInstance();  // the ads object keeps the remove-ads flag that the player data loads later
    load();
    registerPaymentEvent();
    registerRewardADEvent();
    loadPaymentData();
    loadNotificationData();
}

void PaymentLogic::registerPaymentEvent() {
    QelSDK::paymentCallback_ = [](int status, int payId) { PaymentLogic::getInstance().onPaymentResult(status, payId); };
}

void PaymentLogic::registerRewardADEvent() {
    QelSDK::rewardAdCallback_ = [](bool finished, int placement) {
        PaymentLogic::getInstance().onRewardVideoResult(finished, placement);
    };
}

void PaymentLogic::loadNotificationData() {
    QelSDK::receiveNotificationDataCallback_ = [](const char* text) {
        PaymentLogic::getInstance().onNotificationData(text ? text : "");
    };
}

void PaymentLogic::onPlayerDataLoaded() {
    playerDataLoaded_ = true;
    // In the order they came.
    while (!queued_.empty()) {
        Result r = std::move(queued_.front());
        queued_.pop_front();
        handle(r);
    }
}

void PaymentLogic::onPaymentResult(int status, int payId) {
    Result r;
    r.kind = Result::Kind::Payment;
    r.a = status;
    r.b = payId;
    queueOrHandle(std::move(r));
}

void PaymentLogic::onRewardVideoResult(bool finished, int placement) {
    Result r;
    r.kind = Result::Kind::Video;
    r.a = placement;
    r.ok = finished;
    queueOrHandle(std::move(r));
}

void PaymentLogic::onNotificationData(const std::string& text) {
    Result r;
    r.kind = Result::Kind::Notification;
    r.text = text;
    queueOrHandle(std::move(r));
}

void PaymentLogic::queueOrHandle(Result r) {
    if (playerDataLoaded_) {
        handle(r);
        return;
    }
    if (queued_.size() >= kMaxQueuedResults) {
        GD_FAIL("PaymentLogic: %zu results wait for the player data already; this one is dropped (kind %d, %d, %d)",
                queued_.size(), static_cast<int>(r.kind), r.a, r.b);
        return;
    }
    queued_.push_back(std::move(r));
}

void PaymentLogic::handle(const Result& r) {
    switch (r.kind) {
        case Result::Kind::Payment: {
            const int status = r.a, payId = r.b;
            if (status != 0) return;  // failed or cancelled: nothing changes
            const PayConfig cfg = getPayConfig(static_cast<PAY_ID>(payId));
            GameData* gd = GameData::getInstance();
            if (cfg.payId != -1) {
                qel::UserBehaviorAnalyze::getInstance().recordPayBehavior(cfg.price);
                for (const RewardInfo& g : cfg.goods) gd->setHaving(g.type, g.count, false);
                if (cfg.removesAds) {
                    ADs::getInstance().setAdsDisplay(false);
                    gd->save(GAME_DATA_SAVE_AD_BANNER);
                }
                clearSaleFlagsAfterPurchase(payId);
            }
            auto pack = payInfos.find(payId);
            if (pack != payInfos.end()) {
                const PayInfo info = pack->second;
                fire("ExtraPayAbout", FiringResult::Kind::Purchase, payId);
                GameInfoStats::getInstance().statsExtraPayEvent(payId);
                PlayerClassify::getInstance().StartCheckEventByType(CLASSIFY_EVENT_PAY, payId);
                ShopServices::get().coinEffect();
                for (const RewardInfo& g : info.goods) gd->setHaving(g.type, g.count, false);
                buyCompleteFunc(info.key);
                if (engine::Node* tip = ShopServices::get().popUpForm("tips_3")) {
                    std::weak_ptr<int> alive = alive_;
                    tip->setOnExitCallback([this, alive, payId] {
                        if (!alive.expired()) fire("UpdateMapSaleProducts", FiringResult::Kind::Purchase, payId);
                    });
                }
            } else if (!cfg.eventName.empty()) {
                // A product without a catalogue row has no event: nothing registered under "" is told.
                fire(cfg.eventName, FiringResult::Kind::Purchase, payId);
            }
            GameInfoStats::getInstance().statsLevelForFirstPayment();
            return;
        }
        case Result::Kind::Video: {
            const bool finished = r.ok;
            const int placement = r.a;
            if (placement < 0 || placement > kLastVideoPlacement) {
                engine::logWarning("PaymentLogic: rewarded video result for unknown placement %d ignored", placement);
                return;
            }
            if (!ADs::getInstance().takeRewardRequest(placement)) {
                engine::logWarning("PaymentLogic: rewarded video result for placement %d, which no request waits for: ignored",
                                   placement);
                return;
            }
            if (!finished) return;  // skipped or closed early: the screen offers it again
            auto& uba = qel::UserBehaviorAnalyze::getInstance();
            if (placement < static_cast<int>(sizeof(kVideoPlacements) / sizeof(kVideoPlacements[0]))) {
                const VideoPlacement& v = kVideoPlacements[placement];
                if (v.stats >= 0) uba.userBehaviorStats(v.stats);
                for (const char* e : v.events) {
                    if (e) fire(e, FiringResult::Kind::Video, placement);
                }
            }
            uba.recordVideoCompleteBehavior();
            fire("UpdateDailyTaskUI", FiringResult::Kind::Video, placement);
            MissionSystem::getInstance().changeMissionTypeFinish(MissionSystem::MISSION_WATCH_VIDEO,
                                                                 MissionSystem::MISSION_INDEX_VIDEO, 1);
            return;
        }
        case Result::Kind::Notification: praseNotificationDataInfo(r.text); return;
    }
}

void PaymentLogic::clearSaleFlagsAfterPurchase(int payId) {
    switch (payId) {
        case PAY_ID_VALUE_GIFT:
        case PAY_ID_SUPER_GIFT:
        case PAY_ID_REVIVAL_GIFT:
        case PAY_ID_FIRST_VALUE_GIFT: setPayIDEnable(static_cast<PAY_ID>(payId), false); break;
        case PAY_ID_FIRST_SUPER_GIFT:
            // The larger first-purchase offer takes the smaller one off sale with it.
            setPayIDEnable(PAY_ID_FIRST_SUPER_GIFT, false);
            setPayIDEnable(PAY_ID_FIRST_VALUE_GIFT, false);
            break;
        default: break;
    }
}

void PaymentLogic::fire(const std::string& event, FiringResult::Kind kind, int id) {
    std::weak_ptr<int> alive = alive_;
    // One queued call per result: two results in one frame run the functions twice.
    engine::runOnMainThread([this, alive, event, kind, id] {
        if (alive.expired()) return;
        const FiringResult before = firing_;
        firing_ = FiringResult{kind, id};
        ShopServices::get().runEvent(event);
        if (!alive.expired()) firing_ = before;
    });
}

// ---- catalogue -------------------------------------------------------------------------------------

void PaymentLogic::load() {
    readPayConfig();
    refreshPayIDEnable();
    const std::string saved = store().getStringForKey("PAYINFOSAVE", "");
    for (const std::string& piece : savetext::split(saved, ',')) {
        const std::vector<std::string> parts = savetext::split(piece, '-');
        if (parts.size() < 2) continue;
        boughtFlags.emplace(parts[0], parts[1] == "true");
    }
}

void PaymentLogic::save() {
    std::string text;
    for (const auto& [key, bought] : boughtFlags) text += key + "-" + (bought ? "true" : "false") + ",";
    store().setStringForKey("PAYINFOSAVE", text);
    savetext::commit();
}

void PaymentLogic::buyCompleteFunc(const std::string& key) {
    boughtFlags[key] = true;
    save();
}

void PaymentLogic::readPayConfig() {
    const EditorTables& t = EditorTables::current();
    const int rows = t.rowCount(kCatalogueTable);
    for (int r = 0; r < rows; ++r) {
        PayConfig c;
        c.price = decimal(t.text(kCatalogueTable, r, 0));
        c.removesAds = t.value(kCatalogueTable, r, 1) != 0;
        c.payId = t.value(kCatalogueTable, r, 3);
        c.eventName = t.text(kCatalogueTable, r, 4);
        c.shopOrder = t.value(kCatalogueTable, r, 2);
        c.originalPrice = decimal(t.text(kCatalogueTable, r, 5));
        const std::string ratio = t.text(kCatalogueTable, r, 6);
        if (!ratio.empty()) c.discountRatio = decimal(ratio);
        const int links = t.linkCount(kCatalogueTable, r);
        for (int l = 0; l < links; ++l) {
            const int j = t.linkIndex(kCatalogueTable, r, l);
            RewardInfo g;
            g.type = static_cast<ItemType>(t.value(kRewardTable, j, 1));
            g.count = t.value(kRewardTable, j, 2);
            g.flag = false;
            c.goods.push_back(g);
        }
        payConfigs.emplace(static_cast<PAY_ID>(c.payId), std::move(c));  // the first row of an id wins
    }
    readLocalPrice();
}

PaymentLogic::PayConfig PaymentLogic::getPayConfig(PAY_ID id) const {
    auto it = payConfigs.find(id);
    return it == payConfigs.end() ? PayConfig() : it->second;
}

void PaymentLogic::pay(int payId) {
    engine::runOnMainThread([payId] { QelSDK::pay(payId); });
}

void PaymentLogic::registerEventCallback(const std::string& event, engine::Node* owner, Callback fn) {
    ShopServices::get().registerEvent(event, owner, std::move(fn));
}

void PaymentLogic::registerEventCallback(PAY_ID id, engine::Node* owner, Callback fn) {
    registerEventCallback(getPayConfig(id).eventName, owner, std::move(fn));
}

// ---- sale flags ------------------------------------------------------------------------------------

bool PaymentLogic::isPayIDEnable(PAY_ID id) const {
    auto it = payIdEnabled.find(id);
    return it == payIdEnabled.end() || it->second;
}

void PaymentLogic::setPayIDEnable(PAY_ID id, bool enable) {
    auto it = payIdEnabled.find(id);
    if (it == payIdEnabled.end() || it->second == enable) return;
    it->second = enable;
    store().setBoolForKey(enableKey(id), enable);
    savetext::commit();
}

void PaymentLogic::refreshPayIDEnable() {
    const int today = TimeSystem::getInstance()->getDays();
    const int stored = store().getIntegerForKey("PayIDEnableRefreshDays", 0);
    // Once a day: on sale again on the first start of a new day.
    for (PAY_ID id : {PAY_ID_VALUE_GIFT, PAY_ID_SUPER_GIFT, PAY_ID_REVIVAL_GIFT}) {
        const bool flag = today == stored ? store().getBoolForKey(enableKey(id), true) : true;
        payIdEnabled.emplace(id, flag);
        store().setBoolForKey(enableKey(id), flag);
    }
    // Once ever.
    for (PAY_ID id : {PAY_ID_FIRST_VALUE_GIFT, PAY_ID_FIRST_SUPER_GIFT})
        payIdEnabled.emplace(id, store().getBoolForKey(enableKey(id), true));
    if (today != stored) store().setIntegerForKey("PayIDEnableRefreshDays", today);
    savetext::commit();
}
