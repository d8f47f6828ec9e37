// PaymentLogic: the game's one payment object. It holds the product catalogue of the editor data
// (table 39), starts purchases through the platform SDK, receives purchase results and grants the
// goods into the player's stock, removes the ads where a product says so, and tells the screens that a
// product was bought by firing the product's event name. It also keeps the sale flags of the one-time
// and once-a-day products, answers rewarded-video results with the event of the screen that asked,
// keeps the server's gift packs and their pictures, takes the notification rewards and turns store
// prices into display texts.
//
// Start-up: init() at the preload's payment step installs the purchase, video and notification handlers
// and loads the catalogue; onPlayerDataLoaded() once GameData and LevelManager have loaded. Results
// that arrive before that are queued in order (at most kMaxQueuedResults) and handled then, so a
// result can never be granted into player data that is not loaded yet and then overwrite the save.
//
// Purchases exactly once: a successful purchase result is written to the purchase journal
// ("PurchaseJournal") before anything else. Its grant is one commit of the settings store: every good,
// the sale flags, the ads flag, a server pack's bought flag, the order id among the granted ones
// ("PurchaseOrdersGranted") and the entry taken off the journal reach the disk together. Only then is
// the store told (QelSDK::confirmPurchase), so it stops delivering the order again. At start-up, once
// the player data is loaded, the entries still in the journal (a kill came between the two writes) are
// granted. A result whose order id was granted before grants nothing; results without an id (an older
// SDK) are each a purchase of their own. A journalled server pack waits for the server's pack list.
//
// The free-coins video (placement 6, the form "watchad") grants its gold here, in the same commit that
// answers the video's request, so a video is paid once whether or not its form is still open and
// whatever the moment of a kill; the form only shows what came.
//
// Events: each result fires its events one tick later, one call per result (never merged with another
// result of the same name), through ShopServices. While a result's event runs, firingResult() tells
// which pay id or placement it is for.
//
// A process-wide instance, GL thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/types/RewardTypes.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "shop/PackServer.h"

namespace engine {
class Node;
}

// The store products (the number is the store's product id).
enum PAY_ID : int32_t {
    PAY_ID_100COINS = 60,
    PAY_ID_550COINS = 61,
    PAY_ID_1200COINS = 62,
    PAY_ID_2500COINS = 63,
    PAY_ID_3900COINS = 64,
    PAY_ID_7000COINS = 65,
    PAY_ID_15000COINS = 66,
    PAY_ID_VALUE_GIFT = 100,            // once a day
    PAY_ID_SUPER_GIFT = 101,            // once a day
    PAY_ID_REVIVAL_GIFT = 102,          // once a day
    PAY_ID_SUPER_REVIVAL_GIFT = 103,
    PAY_ID_FIRST_VALUE_GIFT = 104,      // once ever
    PAY_ID_FIRST_SUPER_GIFT = 105,      // once ever
};

class PaymentLogic {
public:
    struct PayConfig {
        int payId = -1;
        float price = 0.f;
        bool removesAds = false;
        RewardList goods;
        std::string eventName;
        int shopOrder = 0;
        float originalPrice = 0.f;
        float discountRatio = 1.f;
        std::string storePrice;
        std::string storeOriginalPrice;
    };

    struct PayInfo {
        std::string key;  // title followed by the gift id
        int giftId = 0;
        std::string imageUrl;
        RewardList goods;
        int startDay = 0;
        int endDay = 0;
    };

    // What a firing event answers.
    struct FiringResult {
        enum class Kind { None, Purchase, Video } kind = Kind::None;
        int id = 0;  // pay id or placement
    };

    using Callback = std::function<void()>;
    using PictureFetcher = std::function<void(const std::string& url, engine::HttpResponseCallback done)>;

    static PaymentLogic& getInstance();
    // Replaces the instance by a fresh one (tests; the bridge's slots are left as they are).
    static void resetInstanceForTests();

    PaymentLogic();
    ~PaymentLogic();
    PaymentLogic(const PaymentLogic&) = delete;
    PaymentLogic& operator=(const PaymentLogic&) = delete;

    // ---- start-up ----
    void init();
    void onPlayerDataLoaded();
    bool isPlayerDataLoaded() const { return playerDataLoaded_; }
    size_t queuedResultCount() const { return queued_.size(); }
    void registerPaymentEvent();
    void registerRewardADEvent();
    void loadNotificationData();

    // ---- catalogue and purchases ----
    void load();
    void save();
    void buyCompleteFunc(const std::string& key);
    void readPayConfig();
    PayConfig getPayConfig(PAY_ID id) const;
    void pay(int payId);
    // What a buy button does: the store purchase of the product at once, when the product is for sale
    // (isPayIDEnable); false (logged) when it is sold out.
    bool payIfForSale(PAY_ID id);
    // The store purchase of a server gift pack, unless one of it was started and its result (bought,
    // failed or cancelled) has not come yet: false (logged) then, so a pack is never paid twice by taps
    // that come before the store answers.
    bool payOnce(int payId);
    bool isPurchasePending(int payId) const { return awaitingResult_.count(payId) > 0; }
    // Registers fn under the event names of the products: it runs with the pay id of the purchase that
    // fired, and only for these products, so products that share an event name each reach their own.
    void registerPurchaseCallbacks(const std::vector<PAY_ID>& ids, engine::Node* owner, std::function<void(int)> fn);
    void registerEventCallback(const std::string& event, engine::Node* owner, Callback fn);
    void registerEventCallback(PAY_ID id, engine::Node* owner, Callback fn);
    bool isPayIDEnable(PAY_ID id) const;
    void setPayIDEnable(PAY_ID id, bool enable);
    void refreshPayIDEnable();
    // The handlers the bridge calls (status 0 = purchased; finished = watched to the end).
    void onPaymentResult(int status, int payId);
    void onPaymentResult(int status, int payId, const std::string& orderId);
    // A purchase result in the journal: its serial, the product and the store's order id ("" none).
    struct JournalEntry {
        int serial = 0;
        int payId = 0;
        std::string orderId;
    };
    // The stored texts of the journal and of the granted order ids, and back: the readers keep what reads
    // (at most `limit` entries) and answer false when a piece did not read.
    static std::string journalText(const std::vector<JournalEntry>& entries);
    static bool journalFromText(const std::string& text, std::vector<JournalEntry>& entries, size_t limit);
    static std::string ordersText(const std::vector<std::string>& orderIds);
    static bool ordersFromText(const std::string& text, std::vector<std::string>& orderIds);
    // Purchases journalled and not granted yet; whether an order id was granted.
    size_t journalledPurchaseCount();
    bool isOrderGranted(const std::string& orderId);
    void onRewardVideoResult(bool finished, int placement);
    void onNotificationData(const std::string& text);
    const FiringResult& firingResult() const { return firing_; }

    // ---- server gift packs and notification rewards ----
    void loadPaymentData();
    void prasePayInfo(const std::string& json);
    static std::vector<int> praseDate(const std::string& text);
    static int stringToDateDays(const std::string& text);
    bool checkIsCanBeBuy(const PayInfo& info) const;
    bool checkHasNoBuyPay() const;
    bool checkIsBetweenDate(const PayInfo& info) const;
    bool checkActivityBetweenDate() const;
    int getTimeFrame() const;
    void praseNotificationDataInfo(const std::string& text);
    // Grants the waiting notification rewards (the returning-player notice calls it), remembers them as
    // granted and empties the list; returns what was granted.
    RewardList grantNotificationRewards();
    // Where a pack's picture is saved (writable path, named by the gift id) and its texture cache key.
    static std::string packPicturePath(const PayInfo& info);
    static std::string packTextureKey(const PayInfo& info);
    // Replaces how pictures are fetched (tests); empty restores the pack server's.
    void setPictureFetcher(PictureFetcher fetcher) { pictureFetcher_ = std::move(fetcher); }
    // The game server's client for the packs (not owned; app/ installs it); null sends nothing.
    void setPackServer(PackServer* server) { packServer_ = server; }

    // ---- store prices and the shop listing ----
    void readLocalPrice();
    void readLocalPrice(const std::string& storeData);
    std::string getPayIDPrice(PAY_ID id) const;
    std::string getPayIDOriginalPrice(PAY_ID id) const;
    std::vector<PayConfig> getPayConfigInShop() const;
    void popGiftBeforeShop();

    // ---- state ----
    std::map<int, PayInfo> payInfos;
    std::map<std::string, bool> boughtFlags;
    bool notificationPending = false;
    RewardList notificationRewards;
    std::map<PAY_ID, PayConfig> payConfigs;
    std::map<PAY_ID, bool> payIdEnabled;

    // Limits of what comes from outside.
    static constexpr size_t kMaxQueuedResults = 1024;
    static constexpr int kMaxOutsideGoodCount = 100000;  // per good of a server pack or notification
    // The limit of one good's count from outside (server packs, notifications, redeem codes): the
    // setting "Redeem.MaxGoodCount", at most kMaxOutsideGoodCount.
    static constexpr const char* kMaxGoodCountKey = "Redeem.MaxGoodCount";
    static int maxOutsideGoodCount();
    static constexpr size_t kMaxOutsideGoods = 32;       // goods per pack or notification
    static constexpr size_t kMaxServerPacks = 64;
    static constexpr int kMaxOutsideJsonDepth = 64;  // notification data nested deeper are refused
    static constexpr size_t kMaxPictureBytes = 2u << 20;
    static constexpr size_t kRememberedNotifications = 64;
    static constexpr size_t kRememberedOrders = 256;
    static constexpr const char* kJournalKey = "PurchaseJournal";
    static constexpr const char* kJournalSerialKey = "PurchaseJournalSerial";
    static constexpr const char* kGrantedOrdersKey = "PurchaseOrdersGranted";
    // The setting that lists the hosts pack pictures may come from (comma separated; https only).
    static constexpr const char* kPictureHostsKey = "Server.PackPictureHosts";
    static constexpr const char* kGrantedNotificationsKey = "NotificationRewardsGranted";
    // The free-coins video: its placement, its gold, and the day's count of such videos.
    static constexpr int kFreeCoinsPlacement = 6;
    static constexpr int kFreeCoinsGold = 10;
    static constexpr const char* kFreeCoinsCountSuffix = "FreeAdTimes";  // after today's "%dY_%dM_%dD_"

private:
    struct Result {
        enum class Kind { Payment, Video, Notification } kind = Kind::Payment;
        int a = 0;  // status / placement / payment: journal serial
        int b = 0;  // pay id
        bool ok = false;
        std::string text;
    };
    void queueOrHandle(Result r);
    void handle(const Result& r);
    void loadJournal();
    void writeJournal();
    void writeGrantedOrders();
    JournalEntry* findJournalled(int serial);
    void dropJournalled(int serial);
    // Grants one journalled purchase (see the top); false when it waits for the server's pack list.
    bool grantJournalled(JournalEntry entry);
    void grantWaitingJournal();
    void fire(const std::string& event, FiringResult::Kind kind, int id);
    void clearSaleFlagsAfterPurchase(int payId);
    // The free-coins video's goods and counts, into the open commit.
    void grantFreeCoinsVideo();
    void startPicturePass();
    void onPicture(int giftId, const std::string& path, const std::string& cacheKey, engine::HttpResponse* r);
    static bool pictureUrlAllowed(const std::string& url);

    bool playerDataLoaded_ = false;
    bool journalLoaded_ = false;
    bool packsKnown_ = false;  // the server's pack list has been read
    std::vector<JournalEntry> journal_;
    std::vector<std::string> grantedOrders_;  // oldest first
    std::deque<Result> queued_;
    FiringResult firing_;
    // Digests of notification texts taken in this run (pending) and granted before (stored).
    std::set<std::string> takenNotifications_;
    std::vector<std::string> pendingNotificationDigests_;
    PictureFetcher pictureFetcher_;
    std::set<int> awaitingResult_;  // pay ids started by payOnce whose result has not come
    PackServer* packServer_ = nullptr;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
