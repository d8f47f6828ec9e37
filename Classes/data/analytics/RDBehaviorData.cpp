/*
 * Holds the player's counters in one in-memory array, traits_, and copies parts of it to and from
 * two-key tables. init() has to run first: it creates the tables, loads them and counts the day.
 * The record methods then raise counters, recompute the ratios that depend on them, let
 * UserBehaviorAnalyze reclassify the player, and save. Each save method fills its table and ends
 * in commit(), which writes at once or, while init() runs, only queues the table. Daily rows are
 * keyed by the distance from FirstPlayDay, so the Behavior table must be read before the daily
 * one.
 */
#include "data/analytics/RDBehaviorData.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/analytics/UserBehaviorAnalyze.h"
#include "engine/base/Log.h"
#include "engine/base/ParseInt.h"
#include "qelCore/storage/KVStorage2D.h"

namespace qel {

namespace {
using T = RDGameTrait;

// Traits saved in "Behavior" (key0 0, key1 = index).
constexpr int kSavedTraits[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18, 19, 20, 21, 24, 26, 27, 28, 29, 30, 39, 40};

// Daily items of "EveryDayBehavior" (key1) and their traits; item 0 is the date text.
struct DailyItem {
    uint32_t item;
    T::Index trait;
    bool isBool;
};
// The item numbers are stored keys and differ from the trait indexes, so renumbering an entry
// would load old rows into the wrong trait. isBool matters only on loading, where a stored
// non-zero value becomes 1.
constexpr DailyItem kDailyItems[] = {
    {1, T::TodayOffersShown, false},        {2, T::TodayVideosWatched, false},
    {3, T::TodayPaid, false},               {4, T::DailyItem4, false},
    {5, T::DailyItem5, false},              {6, T::EnteredToday, true},
    {11, T::SevenDaySignFinishedToday, true}, {12, T::SevenDaySignShownToday, true},
    {13, T::InterstitialsToday, false},     {14, T::DiscountReviveToday, true},
};

// Pieces between commas, empty pieces dropped.
std::vector<std::string> splitList(const std::string& text) {
    // The trailing comma that mailToRow() writes adds no piece: "3,7," gives "3" and "7".
    std::vector<std::string> out;
    std::string piece;
    for (char c : text) {
        if (c == ',') {
            if (!piece.empty()) out.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.empty()) out.push_back(piece);
    return out;
}

int today() { return AnalyticsServices::get().todayDayNumber(); }

// The range is tested in 64 bits before the narrowing cast, so callers can pass sums and quotients
// that no longer fit an int.
int clampInt(long long v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int>(v)); }

// Whole part of a + amount, within the 32-bit range.
int addAmount(int a, float amount) {
    // A double holds every 32-bit int exactly, which a float does not. The fraction is dropped on
    // each call: 7 + 2.99 gives 9, and 0 + 0.99 stays 0.
    const double v = static_cast<double>(a) + static_cast<double>(amount);
    if (!(v == v)) return a;  // NaN price
    // Both limits are tested before the cast because converting an out-of-range double to int is
    // undefined behaviour.
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(v);
}

// Whole part of a / b; 0 when b is 0 (a counter read back from a damaged row may be anything).
int ratio(long long a, long long b) {
    // The 64-bit parameters also cover INT32_MIN / -1, whose result, 2147483648, does not fit an
    // int and is clamped to INT32_MAX.
    if (b == 0) return 0;
    return clampInt(a / b);
}
}  // namespace

// token_ carries no data, only a lifetime: weak pointers handed out by lifeToken() expire with
// this object. The names set here also decide which tables exist, since initStorage() creates one
// for each entry.
RDBehaviorData::RDBehaviorData() : token_(std::make_shared<int>(0)) {
    tableNames_[StorageType::Behavior] = "Behavior";
    tableNames_[StorageType::EveryDay] = "EveryDayBehavior";
    tableNames_[StorageType::EveryLevel] = "EveryLevelBehavior";
    tableNames_[StorageType::MailBox] = "UserMailBox";
    tableNames_[StorageType::Mission] = "UserMission";
}

RDBehaviorData::~RDBehaviorData() = default;

const std::string& RDBehaviorData::tableName(StorageType t) const {
    // Static, so the reference returned for an unknown type stays valid after the call.
    static const std::string kNone;
    auto it = tableNames_.find(t);
    return it == tableNames_.end() ? kNone : it->second;
}

fw::KVStorage2D* RDBehaviorData::storage(StorageType t) const {
    auto it = storages_.find(t);
    return it == storages_.end() ? nullptr : it->second.get();
}

int RDBehaviorData::trait(RDGameTrait::Index i) const {
    // An index outside the array reads as 0 without a message, whereas setTrait() logs it and
    // changes nothing.
    if (i < 0 || i >= RDGameTrait::Count) return 0;
    return traits_[static_cast<size_t>(i)];
}

void RDBehaviorData::setTrait(RDGameTrait::Index i, int value) {
    if (i < 0 || i >= RDGameTrait::Count) {
        engine::logError("RDBehaviorData: no trait %d", static_cast<int>(i));
        return;
    }
    traits_[static_cast<size_t>(i)] = value;
}

void RDBehaviorData::addTrait(RDGameTrait::Index i, int delta) {
    // The sum is made in 64 bits, so a counter at INT32_MAX stays there instead of wrapping to a
    // negative value.
    setTrait(i, clampInt(static_cast<long long>(trait(i)) + delta));
}

void RDBehaviorData::init() {
    // The tables are created and the first saves of the day (and of the first play) written in one
    // transaction, so a start syncs the disk once.
    const bool saved = fw::KVStorage2D::createAndSaveTogether([this] {
        initStorage();
        // load() overwrites only the traits it finds in the tables, so everything must be cleared
        // first or values from an earlier run of init() would survive.
        traits_.fill(0);
        displayName_.clear();
        // Set before load() so that a day without a stored row starts with true, while a 0 already
        // saved today still replaces it.
        setTraitBool(T::DiscountReviveToday, true);
        // Switched on before load(), because load() itself saves the Behavior table on a first
        // play.
        deferCommits_ = true;
        deferred_.clear();
        load();
        // The flag comes from today's row. The first start of a day finds no row, reads 0 and adds
        // a day; a second start reads 1 and adds nothing.
        if (!traitBool(T::EnteredToday)) {
            addTrait(T::EnterDays, 1);
            setTraitBool(T::EnteredToday, true);
            save(SaveType::All);
        }
        // From here on commit() writes directly again; left on, later saves would only pile up in
        // deferred_.
        deferCommits_ = false;
        std::vector<fw::KVStorage2D*> tables;
        for (StorageType t : deferred_)
            if (fw::KVStorage2D* s = storage(t)) tables.push_back(s);
        deferred_.clear();
        return tables;
    });
    if (!saved) engine::logError("RDBehaviorData: the store's first saves failed; they stay pending");
}

void RDBehaviorData::initStorage() {
    // Drops the old table objects before new ones are made under the same names.
    storages_.clear();
    for (const auto& [type, name] : tableNames_) storages_[type] = std::make_shared<fw::KVStorage2D>(name);
}

// Today's day number minus the first-play day; -1 (no daily rows) when a damaged first-play day puts the
// difference outside the 32-bit range.
int RDBehaviorData::dayIndex() const {
    // With a first day of 20000, day 20010 gives row 10. If the clock is set back before the
    // first-play day the result is negative, and callers then neither read nor write a daily row.
    const long long d = static_cast<long long>(today()) - trait(T::FirstPlayDay);
    return (d > INT32_MAX || d < INT32_MIN) ? -1 : static_cast<int>(d);
}

void RDBehaviorData::load() {
    if (fw::KVStorage2D* behavior = storage(StorageType::Behavior)) {
        for (int index : kSavedTraits) {
            int v = 0;
            if (behavior->get(0, static_cast<uint32_t>(index), v)) setTrait(static_cast<T::Index>(index), v);
        }
    }
    // Computed only after the Behavior loop, which supplies FirstPlayDay. On a first play that
    // trait is still 0 here, so the index is the full day number; once it is set below, today
    // becomes row 0.
    const int day = dayIndex();
    if (day >= 0) {
        if (fw::KVStorage2D* daily = storage(StorageType::EveryDay)) {
            for (const DailyItem& d : kDailyItems) {
                int v = 0;
                if (daily->get(static_cast<uint32_t>(day), d.item, v)) setTrait(d.trait, d.isBool ? (v != 0) : v);
            }
        }
    }
    loadMailBox();
    // 0 means no first day is known yet. It is set before init() saves the daily row, so that row
    // gets the right key.
    if (trait(T::FirstPlayDay) == 0) {
        setTrait(T::FirstPlayDay, today());
        saveBehavior();
    }
}

void RDBehaviorData::commit(StorageType t) {
    if (deferCommits_) {
        // A table is queued once however often it is committed. On a first play Behavior arrives
        // twice, from load() and from save(SaveType::All), but is written once.
        if (std::find(deferred_.begin(), deferred_.end(), t) == deferred_.end()) deferred_.push_back(t);
        return;
    }
    fw::KVStorage2D* s = storage(t);
    if (s && !s->save()) engine::logError("RDBehaviorData: table \"%s\" could not be saved", tableName(t).c_str());
}

void RDBehaviorData::save(SaveType type) {
    switch (type) {
        // All leaves out the EveryLevel table, whose counters are written one at a time by
        // saveEveryLevelTrait().
        case SaveType::All:
            saveBehavior();
            saveEveryDay();
            saveMailBox();
            break;
        case SaveType::Behavior: saveBehavior(); break;
        case SaveType::EveryDay: saveEveryDay(); break;
        case SaveType::MailBox: saveMailBox(); break;
    }
}

void RDBehaviorData::saveBehavior() {
    fw::KVStorage2D* behavior = storage(StorageType::Behavior);
    if (!behavior) return;
    // The trait index is also the stored key, so RDGameTrait values must keep their numbers for
    // existing saves to load correctly.
    for (int index : kSavedTraits) behavior->set(0, static_cast<uint32_t>(index), trait(static_cast<T::Index>(index)));
    commit(StorageType::Behavior);
}

void RDBehaviorData::saveEveryDay() {
    fw::KVStorage2D* daily = storage(StorageType::EveryDay);
    if (!daily) return;
    const int day = dayIndex();
    if (day >= 0) {
        const std::tm now = AnalyticsServices::get().localNow();
        char date[48];
        // The tm fields are written raw: the year counts from 1900 and the month from 0, so
        // January appears as 0. Three ints with their signs, two slashes and the terminator need
        // at most 36 bytes.
        std::snprintf(date, sizeof date, "%d/%d/%d", now.tm_year, now.tm_mon, now.tm_mday);
        const auto key0 = static_cast<uint32_t>(day);
        daily->set(key0, 0, std::string(date));
        // Later saves on the same day use the same key0 and so replace the row, keeping one row
        // per day. The per-day averages rely on that when they count rows.
        for (const DailyItem& d : kDailyItems) daily->set(key0, d.item, trait(d.trait));
    }
    commit(StorageType::EveryDay);
}

// Rewards become three parallel lists. Type 3, count 5, true and type 7, count 1, false give
// "3,7,", "5,1," and "true,false,". A mail without rewards leaves those three texts empty.
std::array<std::string, 4> RDBehaviorData::mailToRow(const BehaviorMail& mail) {
    std::array<std::string, 4> row;
    row[0] = std::to_string(mail.kind);
    for (const RewardInfo& r : mail.rewards) {
        row[1] += std::to_string(static_cast<int>(r.type)) + ",";
        row[2] += std::to_string(r.count) + ",";
        row[3] += std::string(r.flag ? "true" : "false") + ",";
    }
    return row;
}

BehaviorMail RDBehaviorData::mailFromRow(const std::string& kind, const std::string& types, const std::string& counts,
                                         const std::string& flags) {
    BehaviorMail mail;
    mail.kind = engine::leadingInt(kind);
    const auto t = splitList(types);
    const auto c = splitList(counts);
    const auto f = splitList(flags);
    // The shortest list decides, so a damaged row never indexes past an end: three types with two
    // counts and three flags give two rewards. A flag counts as true only when its text is exactly
    // "true".
    const size_t n = std::min(t.size(), std::min(c.size(), f.size()));
    mail.rewards.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        mail.rewards.emplace_back(static_cast<ItemType>(engine::leadingInt(t[i])), engine::leadingInt(c[i]),
                                  f[i] == "true");
    }
    return mail;
}

void RDBehaviorData::saveMailBox() {
    fw::KVStorage2D* box = storage(StorageType::MailBox);
    if (!box) return;
    const BehaviorMailList mails = AnalyticsServices::mailbox().getMails();
    // Rows are keyed by position, so the old ones must go first. After a shrink from five mails to
    // three, rows 3 and 4 would otherwise come back as mails on the next load.
    box->removeAll();
    uint32_t position = 0;
    for (const BehaviorMail& mail : mails) {
        const auto row = mailToRow(mail);
        for (uint32_t k = 0; k < 4; ++k) box->set(position, k, row[k]);
        ++position;
    }
    commit(StorageType::MailBox);
}

void RDBehaviorData::loadMailBox() {
    fw::KVStorage2D* box = storage(StorageType::MailBox);
    // An empty table returns before setMails(), leaving the mailbox's current contents alone.
    if (!box || box->rows().empty()) return;
    BehaviorMailList mails;
    mails.reserve(box->rows().size());
    for (const auto& entry : box->rows()) {
        const auto& row = entry.second;
        // A missing column reads as empty text, which mailFromRow() turns into a mail without
        // rewards instead of failing.
        auto field = [&row](uint32_t k) {
            auto it = row.find(k);
            return it == row.end() ? std::string() : it->second;
        };
        mails.push_back(mailFromRow(field(0), field(1), field(2), field(3)));
    }
    AnalyticsServices::mailbox().setMails(mails);
}

void RDBehaviorData::countEnterDays() {
    // The same guard as in init(): while the flag is set, repeated calls count nothing and save
    // nothing.
    if (traitBool(T::EnteredToday)) return;
    addTrait(T::EnterDays, 1);
    setTraitBool(T::EnteredToday, true);
    save(SaveType::All);
}

// Only computes the type; UserBehaviorAnalyze::checkUserType() compares it with the current one
// and stores it.
int RDBehaviorData::checkUserType() const {
    return userTypeFor(trait(T::PayTotal), trait(T::OffersShown), trait(T::VideosPerDay), trait(T::VideosPerOffer));
}

void RDBehaviorData::recordPayBehavior(float amount) {
    // The totals change before the type check below, which reads PayTotal. A payment of 2.99 adds
    // 2 to both totals and counts in PaysBelow3.
    setTrait(T::PayTotal, addAmount(trait(T::PayTotal), amount));
    setTrait(T::TodayPaid, addAmount(trait(T::TodayPaid), amount));
    if (amount < 3.f) {
        addTrait(T::PaysBelow3, 1);
    } else {
        addTrait(T::PaysFrom3, 1);
    }
    UserBehaviorAnalyze::getInstance().checkUserType();
    save(SaveType::All);
}

void RDBehaviorData::recordADShowBehavior() {
    addTrait(T::OffersShown, 1);
    // The offer is counted first, so the very first one divides by 1 and not by 0. The result is a
    // whole number: 5 videos over 2 offers give 2.
    setTrait(T::VideosPerOffer, ratio(trait(T::VideosWatched), trait(T::OffersShown)));
    addTrait(T::TodayOffersShown, 1);
    // Saved before the rows are counted so that today's row exists and is included. With 4 rows,
    // 12 offers give 3 per day and 11 give 2.
    saveEveryDay();
    fw::KVStorage2D* daily = storage(StorageType::EveryDay);
    const size_t days = daily ? daily->rows().size() : 0;
    if (days >= 1) setTrait(T::OffersPerDay, ratio(trait(T::OffersShown), static_cast<long long>(days)));
    UserBehaviorAnalyze::getInstance().checkUserType();
    // Saved last, so the ratios computed above are stored together with the counters they come
    // from.
    saveBehavior();
}

void RDBehaviorData::recordVideoCompleteBehavior() {
    addTrait(T::VideosWatched, 1);
    // With no offer shown yet the old ratio is kept rather than overwritten with 0.
    if (trait(T::OffersShown) != 0) setTrait(T::VideosPerOffer, ratio(trait(T::VideosWatched), trait(T::OffersShown)));
    addTrait(T::TodayVideosWatched, 1);
    saveEveryDay();
    fw::KVStorage2D* daily = storage(StorageType::EveryDay);
    const size_t days = daily ? daily->rows().size() : 0;
    // This average feeds the strong-video test in userTypeFor(), so it is updated before the type
    // check.
    if (days >= 1) setTrait(T::VideosPerDay, ratio(trait(T::VideosWatched), static_cast<long long>(days)));
    UserBehaviorAnalyze::getInstance().checkUserType();
    saveBehavior();
}

void RDBehaviorData::saveEveryLevelTrait(RDGameTrait::Index t, int level, EveryLevelInfo info) {
    fw::KVStorage2D* levels = storage(StorageType::EveryLevel);
    if (!levels || level <= 0) return;
    // The trait holds the counter of one level at a time; the row for the level keeps it when
    // another level is loaded.
    levels->set(static_cast<uint32_t>(level), static_cast<uint32_t>(info), trait(t));
    commit(StorageType::EveryLevel);
}

void RDBehaviorData::loadEveryLevelTrait(RDGameTrait::Index t, int level, EveryLevelInfo info) {
    fw::KVStorage2D* levels = storage(StorageType::EveryLevel);
    if (!levels || level <= 0) return;
    int v = 0;
    levels->get(static_cast<uint32_t>(level), static_cast<uint32_t>(info), v);
    // Set even when nothing is stored, unlike in load(), so the count of the previously loaded
    // level does not carry over to this one.
    setTrait(t, v);
}

}  // namespace qel
