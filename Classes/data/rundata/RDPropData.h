#pragma once
// Boosters (editor table 3): exactly nine records, rows 0..8, index = GamePropsType 0..8. Rows the table
// lacks give records of zeros, empty texts and no animation.
#include <string>
#include <vector>

#include "qelCore/component/editorData/AnimationID.h"
#include "data/rundata/RunDataManager.h"

namespace qel {

struct Prop {
    fw::AnimationID iconAnimation;   // col 0: in-level booster button / HUD animation
    fw::AnimationID useAnimation;    // col 1: played on the board when used
    int coinPrice = 0;               // col 2: pre-level price in secondary gold when the stock is empty
    int value3 = 0;                  // col 3
    int goodsItem = 0;               // col 4: ItemType granted by the booster shop
    int amount1 = 0;                 // col 5: amount of the first purchase option
    int amount2 = 0;                 // col 6: amount of the second purchase option
    int price1 = 0;                  // col 7: gold price of the first option
    int price2 = 0;                  // col 8: gold price of the second option
    fw::AnimationID nameAnimation;   // col 9: the booster's name (booster shops, pre-level animation)
    fw::AnimationID titleAnimation;  // col 10: booster shop title
    std::string description;         // col 11: booster shop description
    int value12 = 0;                 // col 12: coin price of the lucky offer
    std::string text13;              // col 13: unlock tip
};

class RDPropData : public RDDelegate {
public:
    static constexpr int kEditorTable = 3;
    static constexpr int kPropCount = 9;
    bool init() override;
    // The kind-th record, null outside 0..8.
    const Prop* getPropByType(int kind) const;
    const std::vector<Prop>& getProps() const { return props_; }

private:
    std::vector<Prop> props_;
};

}  // namespace qel
