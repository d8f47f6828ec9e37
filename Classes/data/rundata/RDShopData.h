#pragma once
// Shop goods (editor table 7): one entry per row, in row order.
#include <string>
#include <vector>

#include "qelCore/component/editorData/AnimationID.h"
#include "data/rundata/RunDataManager.h"

namespace qel {

struct GoodsInfo {
    std::string name;       // col 0
    fw::AnimationID icon;   // col 1
    int value = 0;          // col 3 of the row that the first link points to (the pay id); 0 without a link
};

class RDShopData : public RDDelegate {
public:
    static constexpr int kEditorTable = 7;
    bool init() override;
    const std::vector<GoodsInfo>& getGoods() const { return goods_; }

private:
    std::vector<GoodsInfo> goods_;
};

}  // namespace qel
