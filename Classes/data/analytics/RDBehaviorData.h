#pragma once
// qel::RDBehaviorData: the player's behaviour record (payments, rewarded-video offers and views, days
// played, daily counters, per-level failure counters, counters that other features keep here) and the
// mailbox, kept in five two-key tables of the save database "kelGame.db":
//
//   StorageType  table                 key0                              key1            value
//   0            "Behavior"            0                                 trait index     the trait
//   1            "EveryDayBehavior"    today's day number - first day    daily item      the item
//   2            "EveryLevelBehavior"  level number (1 and up)           EveryLevelInfo  the counter
//   3            "UserMailBox"         mail position from 0              0..3            text
//   4            "UserMission"         (created and loaded, never written)
//
// Integers and booleans are stored as decimal text (booleans as 0 or 1). Features read and change the
// counters with trait()/setTrait() and then call save(). The one instance belongs to
// qel::UserBehaviorAnalyze. GL thread only.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/analytics/AnalyticsServices.h"

namespace fw {
class KVStorage2D;
}

namespace qel {

enum class StorageType : int { Behavior = 0, EveryDay = 1, EveryLevel = 2, MailBox = 3, Mission = 4 };

enum class SaveType : int { All = 0, Behavior = 1, EveryDay = 2, MailBox = 3 };

enum EveryLevelInfo : uint32_t { EVERY_LEVEL_FAIL = 0, EVERY_LEVEL_FAIL_2 = 1 };

struct RDGameTrait {
    enum Index : int {
        FirstPlayDay = 0,            // day number of the first play; 0 until set
        UserType = 1,                // see UserBehaviorAnalyze
        PayTotal = 2,                // paid total, whole currency units
        VideosPerOffer = 3,          // videos watched per offer shown (integer ratio)
        OffersShown = 4,             // rewarded-video offers shown
        OffersPerDay = 5,            // offers shown per recorded day
        VideosWatched = 6,           // rewarded videos watched to the end
        VideosPerDay = 7,            // videos watched per recorded day
        PaysBelow3 = 8,              // purchases below 3
        PaysFrom3 = 9,               // purchases of 3 or more
        TodayOffersShown = 10,       // daily
        TodayVideosWatched = 11,     // daily
        TodayPaid = 12,              // daily
        WinsSinceInterstitial = 13,  // not saved
        LossesSinceInterstitial = 14,// not saved
        ContinuousWins = 15,         // not saved
        ContinuousLosses = 16,       // not saved
        Trait17 = 17,
        RewardVideosStarted = 18,
        Trait19 = 19,
        Trait20 = 20,
        Trait21 = 21,
        DailyItem4 = 22,             // daily
        DailyItem5 = 23,             // daily
        EnterDays = 24,              // days on which the game was started
        EnteredToday = 25,           // daily, bool
        Trait26 = 26,
        Trait27 = 27,
        Trait28 = 28,
        RewardVideoRequests = 29,
        Trait30 = 30,
        Trait31 = 31,
        Trait32 = 32,
        LevelFailures = 33,          // per level, EveryLevelInfo 0
        SevenDaySignFinishedToday = 34,  // daily, bool
        SevenDaySignShownToday = 35,     // daily, bool
        InterstitialsToday = 36,         // daily
        DiscountReviveToday = 37,        // daily, bool, starts true
        LevelFailures2 = 38,             // per level, EveryLevelInfo 1
        Revives = 39,
        BoostersUsed = 40,
        Count = 41
    };
};

class RDBehaviorData {
public:
    RDBehaviorData();
    ~RDBehaviorData();
    RDBehaviorData(const RDBehaviorData&) = delete;
    RDBehaviorData& operator=(const RDBehaviorData&) = delete;

    // Opens the tables, clears the traits, loads, and counts today as a day of play.
    void init();
    void initStorage();
    void load();
    void save(SaveType type = SaveType::All);
    void saveBehavior();
    void saveEveryDay();
    void saveMailBox();
    void loadMailBox();
    void countEnterDays();
    int checkUserType() const;

    void recordPayBehavior(float amount);
    void recordADShowBehavior();
    void recordVideoCompleteBehavior();

    template <RDGameTrait::Index T>
    void saveEveryLevel(int level, EveryLevelInfo info) {
        static_assert(T == RDGameTrait::LevelFailures || T == RDGameTrait::LevelFailures2,
                      "per-level counters are traits 33 and 38");
        saveEveryLevelTrait(T, level, info);
    }
    template <RDGameTrait::Index T>
    void loadEveryLevel(int level, EveryLevelInfo info) {
        static_assert(T == RDGameTrait::LevelFailures || T == RDGameTrait::LevelFailures2,
                      "per-level counters are traits 33 and 38");
        loadEveryLevelTrait(T, level, info);
    }

    int trait(RDGameTrait::Index i) const;
    void setTrait(RDGameTrait::Index i, int value);
    // Adds delta, saturating at the 32-bit range.
    void addTrait(RDGameTrait::Index i, int delta);
    bool traitBool(RDGameTrait::Index i) const { return trait(i) != 0; }
    void setTraitBool(RDGameTrait::Index i, bool v) { setTrait(i, v ? 1 : 0); }

    const std::string& displayName() const { return displayName_; }
    void setDisplayName(const std::string& name) { displayName_ = name; }

    const std::string& tableName(StorageType t) const;
    // The table, or null before initStorage().
    fw::KVStorage2D* storage(StorageType t) const;
    // Held by jobs that must not outlive this record.
    std::weak_ptr<void> lifeToken() const { return token_; }

    // Mailbox text form of one mail: key1 0..3 as written to "UserMailBox".
    static std::array<std::string, 4> mailToRow(const BehaviorMail& mail);
    static BehaviorMail mailFromRow(const std::string& kind, const std::string& types, const std::string& counts,
                                    const std::string& flags);

private:
    int dayIndex() const;
    void saveEveryLevelTrait(RDGameTrait::Index t, int level, EveryLevelInfo info);
    void loadEveryLevelTrait(RDGameTrait::Index t, int level, EveryLevelInfo info);
    void commit(StorageType t);

    // While init() runs, the tables' commits wait here and are written together at its end (one sync
    // of the disk instead of one per table).
    bool deferCommits_ = false;
    std::vector<StorageType> deferred_;
    std::array<int, RDGameTrait::Count> traits_{};
    std::string displayName_;
    std::map<StorageType, std::string> tableNames_;
    std::map<StorageType, std::shared_ptr<fw::KVStorage2D>> storages_;
    std::shared_ptr<int> token_;
};

}  // namespace qel
