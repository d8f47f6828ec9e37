#pragma once
// Reward items (editor table 11): exactly 17 records, rows 0..16, index = ItemType 0..16.
#include <string>
#include <vector>

#include "qelCore/component/editorData/AnimationID.h"
#include "data/types/RewardTypes.h"
#include "data/rundata/RunDataManager.h"

namespace qel {

struct Item {
    fw::AnimationID anim1;          // col 1: list icon animation
    std::string name;               // col 0
    std::string text2;              // col 2: text of the booster aiming form
    std::string text3;              // col 3: text of the booster aiming form
    fw::AnimationID anim4;          // col 4: animation of the booster aiming form
    fw::AnimationID picture;        // col 5: icon in reward lists, the bag, fly animations and pop-ups
    fw::AnimationID secondPicture;  // col 6: alternative icon (daily tasks, sign-in cells, reward icon)
};

class RDItemData : public RDDelegate {
public:
    static constexpr int kEditorTable = 11;
    static constexpr int kItemCount = 17;
    bool init() override;
    // The record of that item type, null outside 0..16.
    const Item* getItemByType(ItemType type) const;
    const Item* getItemByType(int type) const { return getItemByType(static_cast<ItemType>(type)); }
    const std::vector<Item>& getItems() const { return items_; }

private:
    std::vector<Item> items_;
};

}  // namespace qel
