#pragma once
// Cell readers shared by the runtime-data tables: an integer column, a text column, and an animation column
// (a pair cell that becomes an fw::AnimationID, or no animation when the cell is not a pair).
#include <string>

#include "qelCore/component/editorData/AnimationID.h"
#include "qelCore/component/editorData/EditorDataManager.h"

namespace qel {

inline fw::EditorDataManager& editorData() { return fw::EditorDataManager::getInstance(); }

inline int cellInt(int type, int row, int column) { return editorData().getValue<int>(type, row, column); }
inline const std::string& cellText(int type, int row, int column) {
    return editorData().getString(type, row, column);
}
inline fw::AnimationID cellAnim(int type, int row, int column) {
    return fw::AnimationID::fromPair(editorData().getVector<int>(type, row, column));
}

}  // namespace qel

#include "data/types/RewardTypes.h"

namespace qel {

// Editor table of reward rows: column 1 the item type, column 2 the count.
constexpr int kRewardTable = 15;

// Whether an item type is a booster (the only types a reward can make time-limited).
inline bool isBoosterItemType(int type) { return (type >= 1 && type <= 6) || (type >= 11 && type <= 13); }

// One reward from row `row` of `table` (item type column 1, count column 2); value1 non-zero marks a booster
// reward time-limited.
inline RewardInfo rewardFromRow(int table, int row, int value1) {
    const int type = cellInt(table, row, 1);
    const int count = cellInt(table, row, 2);
    return RewardInfo(static_cast<ItemType>(type), count, isBoosterItemType(type) && value1 != 0);
}

// The reward that link `link` of (type, row) points to, following the link's own table and row.
inline RewardInfo rewardFromLink(int type, int row, int link) {
    return rewardFromRow(editorData().getLinkDataType(type, row, link), editorData().getLinkDataIndex(type, row, link),
                         editorData().getLinkDataValue1(type, row, link));
}

}  // namespace qel
