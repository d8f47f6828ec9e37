/*
 * Turns what the platform SDK reports (purchases, rewarded videos, notification texts) into goods,
 * saved flags and events. A successful purchase is written to a saved journal first;
 * grantJournalled then saves the goods and takes the entry off in one commit, and only after that
 * confirms the order. Results that come before onPlayerDataLoaded wait in queued_ and are handled
 * there in order. fire queues each event on the main thread and sets firing_ while the listeners
 * run, so they can tell which product or video it concerns. init comes first: it reads the
 * catalogue and sale flags and sets the SDK callbacks.
 */
#include "shop/PaymentLogic.h"

#include <algorithm>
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
#include "engine/base/Clock.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Node.h"
#include "engine/platform/UserDefault.h"
#include "platform/QelSDK.h"
#include "shop/ADs.h"
#include "shop/ShopServices.h"

namespace {

// The holder is a function-local static, built on first use, and hands out the pointer itself so
// that resetInstanceForTests can replace the object.
std::unique_ptr<PaymentLogic>& instance() {
    static std::unique_ptr<PaymentLogic> p;
    return p;
}

engine::UserDefault& store() { return engine::UserDefault::getInstance(); }

// Table indexes in EditorTables: a row of the catalogue table links to the rows of the reward
// table that list its goods.
constexpr int kCatalogueTable = 39;
constexpr int kRewardTable = 15;

// Reads the leading number of the text; text that starts with no number gives 0, so an empty price
// cell is a price of 0.
float decimal(const std::string& s) { return std::strtof(s.c_str(), nullptr); }

// Key of a product's saved sale flag: pay id 5 is kept under "PayIDEnable_5".
std::string enableKey(int payId) { return "PayIDEnable_" + std::to_string(payId); }

// What a watched video of a placement (0-16) sends and fires; 17-19 only count.
struct VideoPlacement {
    int stats;  // UserBehaviorStats value, -1 none
    const char* events[2];
};
// Indexed by placement, so the position of a row is its meaning: moving or inserting a row changes
// what every later placement sends. Placement 3, for example, counts SHOW_TVVIDEO_SUCCESS and
// fires both "RewardAD_WatchAD" and "UpdateMapSaleProducts".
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
constexpr int kLastVideoPlacement = ADs::kLastRewardPlacement;

// Order ids are the store's texts: kept hex-encoded in the saved lists, whose separators they may hold.
std::string hexOf(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    // Bytes are taken as unsigned: a negative char would give a negative index into the digits.
    // "A-1" becomes "412d31", which holds neither '-' nor ','.
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The reverse of hexOf, for lower-case digits only. An odd length or any other character returns
// false and leaves out untouched, since the text is built in a local first; "2d" gives 2 * 16 + 13
// = 45, the '-'.
bool fromHex(const std::string& h, std::string& out) {
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (h.size() % 2) return false;
    std::string s;
    for (size_t i = 0; i < h.size(); i += 2) {
        const int hi = nibble(h[i]), lo = nibble(h[i + 1]);
        if (hi < 0 || lo < 0) return false;
        s += static_cast<char>(hi * 16 + lo);
    }
    out = std::move(s);
    return true;
}

}  // namespace

PaymentLogic& PaymentLogic::getInstance() {
    if (!instance()) instance() = std::make_unique<PaymentLogic>();
    return *instance();
}

void PaymentLogic::resetInstanceForTests() {
    // The old object goes before the new one is built, so the two never exist together; its alive_
    // token expires with it, and events it still has queued then do nothing.
    instance().reset();
    instance() = std::make_unique<PaymentLogic>();
}

PaymentLogic::PaymentLogic() = default;
PaymentLogic::~PaymentLogic() = default;

// ---- start-up --------------------------------------------------------------------------------------

void PaymentLogic::init() {
    ADs::getInstance();  // the ads object keeps the remove-ads flag that the player data loads later
    // The catalogue and sale flags are read before the callbacks are set, so the first result can
    // already look up its product.
    load();
    registerPaymentEvent();
    registerRewardADEvent();
    loadPaymentData();
    loadNotificationData();
}

void PaymentLogic::registerPaymentEvent() {
    // The SDK callbacks look the instance up on each call instead of capturing this, so they stay
    // valid when the instance is replaced. A result from this callback has no order id and can't
    // be recognised as a repeat.
    QelSDK::paymentCallback_ = [](int status, int payId) { PaymentLogic::getInstance().onPaymentResult(status, payId); };
    QelSDK::paymentOrderCallback_ = [](int status, int payId, const std::string& orderId) {
        PaymentLogic::getInstance().onPaymentResult(status, payId, orderId);
    };
}

void PaymentLogic::registerRewardADEvent() {
    QelSDK::rewardAdCallback_ = [](bool finished, int placement) {
        PaymentLogic::getInstance().onRewardVideoResult(finished, placement);
    };
}

void PaymentLogic::loadNotificationData() {
    QelSDK::receiveNotificationDataCallback_ = [](const char* text) {
        // A null text is passed on as an empty one, because a std::string must not be built from a
        // null pointer.
        PaymentLogic::getInstance().onNotificationData(text ? text : "");
    };
}

void PaymentLogic::onPlayerDataLoaded() {
    // Set before the queue is emptied: a result that comes in while the others are handled goes
    // straight to handle.
    playerDataLoaded_ = true;
    // First what an earlier run journalled and did not save the grant of, then what came before the
    // load, in the order it came.
    loadJournal();
    // Purchases of this run are in the journal and in the queue alike. Those in the queue are left
    // out of the first pass so that they keep their place among the other results: with serials 4,
    // 5 and 6 journalled and 6 queued, 4 and 5 are granted first and 6 on its turn.
    std::set<int> queuedSerials;
    for (const Result& r : queued_)
        if (r.kind == Result::Kind::Payment && r.a > 0) queuedSerials.insert(r.a);
    // A copy, because grantJournalled erases from journal_ while this loop runs.
    const std::vector<JournalEntry> earlier = journal_;
    for (const JournalEntry& e : earlier)
        if (!queuedSerials.count(e.serial)) grantJournalled(e);
    while (!queued_.empty()) {
        Result r = std::move(queued_.front());
        queued_.pop_front();
        handle(r);
    }
}

void PaymentLogic::onPaymentResult(int status, int payId) { onPaymentResult(status, payId, std::string()); }

void PaymentLogic::onPaymentResult(int status, int payId, const std::string& orderId) {
    // Any result, good or bad, ends the wait that payOnce began, so the product can be bought
    // again even if the checks below turn this result away.
    awaitingResult_.erase(payId);
    if (status != 0) {
        // Failed or cancelled: nothing changes (it takes its place in the early queue all the same).
        Result r;
        r.kind = Result::Kind::Payment;
        r.b = payId;
        queueOrHandle(std::move(r));
        return;
    }
    if (payId <= 0) {
        GD_FAIL("PaymentLogic: a purchase result names pay id %d, which no product has; ignored", payId);
        return;
    }
    // The saved journal has to be in memory before a new entry is added, since writeJournal
    // replaces the whole stored text. This can run before the player data is loaded.
    loadJournal();
    if (!orderId.empty()) {
        if (isOrderGranted(orderId)) {
            // Delivered again by the store: the goods are saved already; tell the store once more.
            engine::logWarning("PaymentLogic: purchase %d of order %s was granted before; nothing more is granted",
                               payId, orderId.c_str());
            QelSDK::confirmPurchase(orderId);
            return;
        }
        // An order can be journalled but not granted yet, for instance while the player data or
        // the pack list is awaited. The entry already there will bring the goods, so a second one
        // would only repeat them.
        for (const JournalEntry& e : journal_) {
            if (e.orderId == orderId) {
                engine::logWarning("PaymentLogic: purchase %d of order %s came again before its grant; taken once",
                                   payId, orderId.c_str());
                return;
            }
        }
    }
    // The same bound as the limit loadJournal reads with, so a journal written here is never cut
    // short when it is read back.
    if (journal_.size() >= kMaxQueuedResults) {
        GD_FAIL("PaymentLogic: %zu purchases wait in the journal already; purchase %d is dropped", journal_.size(),
                payId);
        return;
    }
    JournalEntry entry;
    auto& ud = store();
    // Serials are positive, as 0 in a Result means there is no journal entry. The last one used is
    // saved, so numbers don't repeat after a restart while older entries still wait.
    entry.serial = ud.getIntegerForKey(kJournalSerialKey, 0) + 1;
    if (entry.serial <= 0) entry.serial = 1;
    entry.payId = payId;
    entry.orderId = orderId;
    {
        // The serial counter and the entry are saved together, and before the result is handled:
        // if the game ends before the grant, the next onPlayerDataLoaded finds the entry and
        // grants it.
        savetext::CommitScope one;
        ud.setIntegerForKey(kJournalSerialKey, entry.serial);
        journal_.push_back(entry);
        writeJournal();
    }
    savetext::checkpoint("journal");
    Result r;
    r.kind = Result::Kind::Payment;
    r.a = entry.serial;
    r.b = payId;
    queueOrHandle(std::move(r));
}

// ---- the purchase journal ----------------------------------------------------------------------------
// "PurchaseJournal": "serial-payId-orderHex," per purchase waiting for its grant, oldest first (orderHex
// is empty for a result without an order id). "PurchaseOrdersGranted": "orderHex," per granted order,
// the last kRememberedOrders of them. Unreadable pieces are skipped with a logged error.

std::string PaymentLogic::journalText(const std::vector<JournalEntry>& entries) {
    // Serial 7, pay id 12 and order "A-1" are written as "7-12-412d31,"; without an order id the
    // entry is "7-12-,".
    std::string text;
    for (const JournalEntry& e : entries)
        text += std::to_string(e.serial) + "-" + std::to_string(e.payId) + "-" + hexOf(e.orderId) + ",";
    return text;
}

bool PaymentLogic::journalFromText(const std::string& text, std::vector<JournalEntry>& entries, size_t limit) {
    bool whole = true;
    for (const std::string& piece : savetext::split(text, ',')) {
        // Exactly three parts, the last one (the order id) possibly empty.
        std::vector<std::string> parts;
        // Cuts at each dash and keeps empty parts: "7-12-" gives "7", "12" and "", which is a
        // valid entry without an order, while "7-12" gives two parts and is refused below.
        for (size_t at = 0;;) {
            const size_t dash = piece.find('-', at);
            parts.push_back(piece.substr(at, dash == std::string::npos ? std::string::npos : dash - at));
            if (dash == std::string::npos) break;
            at = dash + 1;
        }
        JournalEntry e;
        if (parts.size() != 3 || !savetext::parseWholeInt(parts[0], e.serial) || e.serial <= 0 ||
            !savetext::parseWholeInt(parts[1], e.payId) || e.payId <= 0 || !fromHex(parts[2], e.orderId)) {
            GD_FAIL("PaymentLogic: unreadable purchase journal entry \"%s\" skipped", piece.c_str());
            whole = false;
            continue;
        }
        // The limit counts what entries held on the call as well. What was read up to here stays
        // in the vector, although the result is false.
        if (entries.size() >= limit) {
            GD_FAIL("PaymentLogic: the purchase journal holds more than %zu entries; the rest are skipped", limit);
            return false;
        }
        entries.push_back(std::move(e));
    }
    return whole;
}

std::string PaymentLogic::ordersText(const std::vector<std::string>& orderIds) {
    std::string text;
    for (const std::string& id : orderIds) text += hexOf(id) + ",";
    return text;
}

bool PaymentLogic::ordersFromText(const std::string& text, std::vector<std::string>& orderIds) {
    bool whole = true;
    for (const std::string& piece : savetext::split(text, ',')) {
        std::string id;
        // An empty id is refused too, since isOrderGranted never matches a result that has no
        // order.
        if (!fromHex(piece, id) || id.empty()) {
            GD_FAIL("PaymentLogic: unreadable granted order \"%s\" skipped", piece.c_str());
            whole = false;
            continue;
        }
        orderIds.push_back(std::move(id));
    }
    return whole;
}

void PaymentLogic::loadJournal() {
    if (journalLoaded_) return;
    // Set before reading, so the saved lists are read once per instance; later calls must not
    // overwrite what has changed in memory since.
    journalLoaded_ = true;
    journal_.clear();
    grantedOrders_.clear();
    auto& ud = store();
    journalFromText(ud.getStringForKey(kJournalKey, ""), journal_, kMaxQueuedResults);
    ordersFromText(ud.getStringForKey(kGrantedOrdersKey, ""), grantedOrders_);
}

void PaymentLogic::writeJournal() {
    store().setStringForKey(kJournalKey, journalText(journal_));
    savetext::commit();
}

void PaymentLogic::writeGrantedOrders() {
    // New orders are added at the end, so the oldest are cut from the front: one order over the
    // bound removes just the first. An order cut off is no longer recognised by isOrderGranted.
    if (grantedOrders_.size() > kRememberedOrders)
        grantedOrders_.erase(grantedOrders_.begin(), grantedOrders_.end() - static_cast<long>(kRememberedOrders));
    store().setStringForKey(kGrantedOrdersKey, ordersText(grantedOrders_));
    savetext::commit();
}

size_t PaymentLogic::journalledPurchaseCount() {
    loadJournal();
    return journal_.size();
}

bool PaymentLogic::isOrderGranted(const std::string& orderId) {
    loadJournal();
    return !orderId.empty() && std::find(grantedOrders_.begin(), grantedOrders_.end(), orderId) != grantedOrders_.end();
}

// The pointer leads into journal_ and holds only until the vector next changes, so use it at once
// or copy the entry.
PaymentLogic::JournalEntry* PaymentLogic::findJournalled(int serial) {
    for (JournalEntry& e : journal_)
        if (e.serial == serial) return &e;
    return nullptr;
}

void PaymentLogic::dropJournalled(int serial) {
    journal_.erase(std::remove_if(journal_.begin(), journal_.end(), [serial](const JournalEntry& e) { return e.serial == serial; }),
                   journal_.end());
    writeJournal();
}

// Tries every waiting entry again, such as those grantJournalled left in place because the server
// packs weren't known. It walks a copy, as each grant erases its entry from journal_.
void PaymentLogic::grantWaitingJournal() {
    loadJournal();
    const std::vector<JournalEntry> waiting = journal_;
    for (const JournalEntry& e : waiting) grantJournalled(e);
}

// Returns false when the entry must stay in the journal, true when it has been taken off. The
// entry is passed by value on purpose: handle passes an element of journal_, which dropJournalled
// erases, and the order id is still needed afterwards for the confirmation.
bool PaymentLogic::grantJournalled(JournalEntry entry) {
    const int payId = entry.payId;
    const PayConfig cfg = getPayConfig(static_cast<PAY_ID>(payId));
    auto pack = payInfos.find(payId);
    const bool isPack = pack != payInfos.end();
    if (cfg.payId == -1 && !isPack && !packsKnown_) return false;  // may be a server pack: wait for the list
    // True for an order whose goods were saved before: the entry is then only cleared and the
    // order confirmed again, with no goods, statistics or events.
    const bool known = isOrderGranted(entry.orderId);
    PayInfo info;
    if (isPack) info = pack->second;
    GameData* gd = GameData::getInstance();
    bool saved = true;
    {
        // One commit: the goods, the flags, the granted order and the journal entry taken off.
        savetext::CommitScope one;
        if (!known) {
            // A pay id can be a catalogue product and a server pack at once; both blocks then run
            // and both sets of goods are given.
            if (cfg.payId != -1) {
                for (const RewardInfo& g : cfg.goods) {
                    gd->setHaving(g.type, g.count, false);
                    savetext::checkpoint("good");
                }
                if (cfg.removesAds) {
                    ADs::getInstance().setAdsDisplay(false);
                    gd->save(GAME_DATA_SAVE_AD_BANNER);
                }
                clearSaleFlagsAfterPurchase(payId);
            }
            if (isPack) {
                for (const RewardInfo& g : info.goods) {
                    gd->setHaving(g.type, g.count, false);
                    savetext::checkpoint("good");
                }
                buyCompleteFunc(info.key);
            }
            // Reached only once the pack list is known. The entry is still taken off the journal
            // below, and its order is remembered, so an id that matches nothing doesn't come back
            // at each start.
            if (cfg.payId == -1 && !isPack)
                GD_FAIL("PaymentLogic: purchase of %d, which is no product and no server pack; nothing granted", payId);
            if (!entry.orderId.empty()) {
                grantedOrders_.push_back(entry.orderId);
                writeGrantedOrders();
            }
        }
        dropJournalled(entry.serial);
        // Closes the commit and tells whether it reached the disk; the confirmation below depends
        // on it.
        saved = one.done();
    }
    savetext::checkpoint("saved");
    // The store hears of the grant only after it is saved. Confirmed earlier, a purchase could
    // lose its goods if the game ended in between.
    if (!entry.orderId.empty() && saved) {
        QelSDK::confirmPurchase(entry.orderId);
        savetext::checkpoint("confirmed");
    }
    if (known) return true;
    // What the purchase tells the rest of the game, once its goods are saved.
    if (cfg.payId != -1) qel::UserBehaviorAnalyze::getInstance().recordPayBehavior(cfg.price);
    // For a server pack the pack events replace the product's own event, even when the id has a
    // catalogue row as well.
    if (isPack) {
        fire("ExtraPayAbout", FiringResult::Kind::Purchase, payId);
        GameInfoStats::getInstance().statsExtraPayEvent(payId);
        PlayerClassify::getInstance().StartCheckEventByType(CLASSIFY_EVENT_PAY, payId);
        ShopServices::get().coinEffect();
        if (engine::Node* tip = ShopServices::get().popUpForm("tips_3")) {
            // The form can outlive this object, so its exit callback checks the token before it
            // touches this.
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
    return true;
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

// Handles the result at once or, before the player data is there, keeps it in order of arrival. A
// purchase dropped because the queue is full still has its journal entry, and onPlayerDataLoaded
// grants it from there, since its serial isn't among the queued ones.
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
            // The journal entry of the result (serial 0: a failed one); gone when the start-up granted it.
            JournalEntry* e = r.a > 0 ? findJournalled(r.a) : nullptr;
            if (e) grantJournalled(*e);
            return;
        }
        case Result::Kind::Video: {
            const bool finished = r.ok;
            const int placement = r.a;
            if (placement < 0 || placement > kLastVideoPlacement) {
                engine::logWarning("PaymentLogic: rewarded video result for unknown placement %d ignored", placement);
                return;
            }
            // The request answered and the video counted for the missions reach the disk together.
            savetext::CommitScope one;
            // Asked before finished is looked at: a video closed early answers its request too, so
            // a later result needs a new request. A second result for the same single request
            // stops here and grants nothing.
            if (!ADs::getInstance().takeRewardRequest(placement)) {
                engine::logWarning("PaymentLogic: rewarded video result for placement %d, which no request waits for: ignored",
                                   placement);
                return;
            }
            if (!finished) return;  // skipped or closed early: the screen offers it again
            if (placement == kFreeCoinsPlacement) grantFreeCoinsVideo();
            auto& uba = qel::UserBehaviorAnalyze::getInstance();
            // The table ends before the last placement does: 17 to 19 pass the range check above
            // but have no row, and go on to the common counting below.
            if (placement < static_cast<int>(sizeof(kVideoPlacements) / sizeof(kVideoPlacements[0]))) {
                const VideoPlacement& v = kVideoPlacements[placement];
                if (v.stats >= 0) uba.userBehaviorStats(v.stats);
                for (const char* e : v.events) {
                    // fire only queues the event, so the commit around this block isn't held open
                    // by the listeners.
                    if (e) fire(e, FiringResult::Kind::Video, placement);
                }
            }
            uba.recordVideoCompleteBehavior();
            fire("UpdateDailyTaskUI", FiringResult::Kind::Video, placement);
            MissionSystem::getInstance().changeMissionTypeFinish(MissionSystem::MISSION_WATCH_VIDEO,
                                                                 MissionSystem::MISSION_INDEX_VIDEO, 1);
            one.done();
            savetext::checkpoint("saved");
            return;
        }
        case Result::Kind::Notification: praseNotificationDataInfo(r.text); return;
    }
}

// Runs inside the commit that handle opened, so the gold, the day's count and the click time are
// saved together with the answered request.
void PaymentLogic::grantFreeCoinsVideo() {
    GameData* gd = GameData::getInstance();
    gd->setHaving(ITEM_GOLD, kFreeCoinsGold, false);
    savetext::checkpoint("good");
    auto& ud = store();
    // The key begins with the day, so each day counts from 0 without a reset.
    const std::string countKey = savetext::dayPrefix() + kFreeCoinsCountSuffix;
    const int count = ud.getIntegerForKey(countKey, 0);
    // At the largest int the count stays where it is, because adding 1 would overflow.
    ud.setIntegerForKey(countKey, count < INT32_MAX ? count + 1 : count);
    gd->lastClickFreeBtnTime = static_cast<int>(engine::WallClock::nowSeconds());
    gd->save(GAME_DATA_SAVE_FREE_BTN_TIME);
    GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_WATCH_AD, 3);
}

// Called within the grant's commit, so a one-time offer goes off sale together with the goods it
// gave. Products not listed here stay on sale after a purchase.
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
        // Listeners read firing_ through firingResult. The earlier value is put back afterwards,
        // so an event run inside another one doesn't leave the outer one with the wrong id.
        const FiringResult before = firing_;
        firing_ = FiringResult{kind, id};
        ShopServices::get().runEvent(event);
        // A listener may have replaced the instance; firing_ is then gone with the old object and
        // must not be written.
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
        // Anything but "true" reads as not bought. emplace keeps a flag that is already in memory,
        // and of two pieces with the same key the first counts.
        boughtFlags.emplace(parts[0], parts[1] == "true");
    }
}

void PaymentLogic::save() {
    std::string text;
    // The whole map is written each time, as "key-true," or "key-false,", which is the form load
    // reads.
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
        // An empty cell leaves the ratio at the default of PayConfig, where decimal would have
        // made it 0.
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

// An id without a row gives a default PayConfig; callers tell it by a payId of -1 and an empty
// eventName.
PaymentLogic::PayConfig PaymentLogic::getPayConfig(PAY_ID id) const {
    auto it = payConfigs.find(id);
    return it == payConfigs.end() ? PayConfig() : it->second;
}

void PaymentLogic::pay(int payId) {
    engine::runOnMainThread([payId] { QelSDK::pay(payId); });
}

// Checks the sale flag only. It doesn't mark the purchase as awaited, so payOnce doesn't count it
// as pending.
bool PaymentLogic::payIfForSale(PAY_ID id) {
    if (!isPayIDEnable(id)) {
        engine::logWarning("PaymentLogic: product %d is sold out; no purchase is started", static_cast<int>(id));
        return false;
    }
    QelSDK::pay(id);
    return true;
}

bool PaymentLogic::payOnce(int payId) {
    if (isPurchasePending(payId)) {
        engine::logWarning("PaymentLogic: a purchase of %d waits for its result; no second one is started", payId);
        return false;
    }
    // Marked before the SDK is called: if the result came back within the call, onPaymentResult
    // would find the mark and remove it.
    awaitingResult_.insert(payId);
    QelSDK::pay(payId);
    return true;
}

void PaymentLogic::registerPurchaseCallbacks(const std::vector<PAY_ID>& ids, engine::Node* owner,
                                             std::function<void(int)> fn) {
    // One function per event name (a second registration of an owner and name replaces the first); it
    // answers the pay id the result is for.
    std::map<std::string, std::set<int>> byEvent;
    // Ids that share an event name are gathered under it: two products with one event get a single
    // registration whose set holds both ids, where two registrations would leave only the second.
    for (PAY_ID id : ids) byEvent[getPayConfig(id).eventName].insert(id);
    // The registrations share one function object, so any state it keeps is common to all the
    // events.
    auto shared = std::make_shared<std::function<void(int)>>(std::move(fn));
    for (auto& [event, members] : byEvent) {
        if (event.empty()) continue;  // no catalogue row: nothing fires for it
        registerEventCallback(event, owner, [shared, members = members] {
            const FiringResult& r = PaymentLogic::getInstance().firingResult();
            // The same event can also be fired by a video or by a product outside the list; fn is
            // called only for a purchase of one of the ids asked for.
            if (r.kind != FiringResult::Kind::Purchase || !members.count(r.id)) return;
            (*shared)(r.id);
        });
    }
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
    // An id without a flag is ignored, and an unchanged flag causes no write to the store.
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
        // If the stored day is today, the saved flag holds, so an offer bought this morning stays
        // off sale after a restart. On any other day it is true, whatever was saved, and the line
        // after next writes that back.
        const bool flag = today == stored ? store().getBoolForKey(enableKey(id), true) : true;
        payIdEnabled.emplace(id, flag);
        store().setBoolForKey(enableKey(id), flag);
    }
    // Once ever.
    for (PAY_ID id : {PAY_ID_FIRST_VALUE_GIFT, PAY_ID_FIRST_SUPER_GIFT})
        payIdEnabled.emplace(id, store().getBoolForKey(enableKey(id), true));
    // Written after the flags have been worked out from the old day, and committed together with
    // them.
    if (today != stored) store().setIntegerForKey("PayIDEnableRefreshDays", today);
    savetext::commit();
}
