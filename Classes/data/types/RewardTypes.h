// Shared reward and booster types: what a reward grants (ItemType), which booster
// a stock or a time-limited entry belongs to (GamePropsType), and one reward
// (RewardInfo). Every grant in the game goes through GameData::setHaving.
#pragma once

#include <cstdint>
#include <vector>

// Booster kind: index into GameData's booster stock and key of its time-limited
// booster lists. Kinds 0..8 have a stock; 9 is unused; 10 is no booster (the
// board's normal swap touch mode) and never has a stock.
enum GamePropsType : int32_t {
    GAME_PROPS_HAMMER = 0,        // breaks one piece
    GAME_PROPS_CROSS = 1,         // clears a row and a column
    GAME_PROPS_COLOR = 2,         // removes every piece of one colour
    GAME_PROPS_REVIVE = 3,        // revive item
    GAME_PROPS_REFRESH = 4,       // reshuffles the board
    GAME_PROPS_EXCHANGE = 5,      // swaps two pieces without a match test
    GAME_PROPS_PRE_LINE = 6,      // pre-level line piece
    GAME_PROPS_PRE_BOMB = 7,      // pre-level bomb
    GAME_PROPS_PRE_COLORBOMB = 8, // pre-level colour bomb
    GAME_PROPS_NONE = 10,         // no booster: normal swap touch mode
};

// Number of booster kinds with a stock (0..8).
constexpr int kGamePropsStockCount = 9;

inline bool isStockedProp(int kind) { return kind >= 0 && kind < kGamePropsStockCount; }

// Kind of a reward or of goods; also the index of the item records of the
// runtime item table (picture and name of each item).
enum ItemType : int32_t {
    ITEM_GOLD = 0,               // coins
    ITEM_PROP_HAMMER = 1,        // boosters of kind 0..5 (type - 1)
    ITEM_PROP_CROSS = 2,
    ITEM_PROP_COLOR = 3,
    ITEM_PROP_REVIVE = 4,
    ITEM_PROP_REFRESH = 5,
    ITEM_PROP_EXCHANGE = 6,
    ITEM_NO_EFFECT_7 = 7,        // no effect on the save (flies in a straight line)
    ITEM_FILL_CHECK_CARD = 8,    // make-up sign-in card
    ITEM_TURNTABLE_TICKET = 9,   // turntable ticket
    ITEM_NO_EFFECT_10 = 10,      // no effect on the save
    ITEM_PROP_PRE_LINE = 11,     // boosters of kind 6..8 (type - 5)
    ITEM_PROP_PRE_BOMB = 12,
    ITEM_PROP_PRE_COLORBOMB = 13,
    ITEM_BOUNDLESS_POWER = 14,   // unlimited energy, count in minutes
    ITEM_SECONDARY_GOLD = 15,    // second currency
    ITEM_POWER = 16,             // energy units
};

// One reward: what, how many (minutes for ITEM_BOUNDLESS_POWER), and for booster
// types whether it grants one-hour time-limited boosters instead of stock.
struct RewardInfo {
    ItemType type = ITEM_GOLD;
    int32_t count = 0;
    bool flag = false;

    RewardInfo() = default;
    RewardInfo(ItemType t, int32_t c, bool f = false) : type(t), count(c), flag(f) {}

    bool operator==(const RewardInfo& o) const { return type == o.type && count == o.count && flag == o.flag; }
    bool operator!=(const RewardInfo& o) const { return !(*this == o); }
};

using RewardList = std::vector<RewardInfo>;

// Booster kind that a booster item type grants, or -1 when the type is no booster.
inline int propKindOfItemType(int type) {
    if (type >= ITEM_PROP_HAMMER && type <= ITEM_PROP_EXCHANGE) return type - 1;
    if (type >= ITEM_PROP_PRE_LINE && type <= ITEM_PROP_PRE_COLORBOMB) return type - 5;
    return -1;
}
