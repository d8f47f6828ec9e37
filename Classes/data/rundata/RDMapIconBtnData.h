#pragma once
// Side buttons of the world map (editor table 42): one record per button kind (MapSaleProductType, column 4);
// when two rows have the same kind the first one wins.
#include <map>
#include <string>

#include "qelCore/component/editorData/AnimationID.h"
#include "data/rundata/RunDataManager.h"

namespace qel {

struct MapIconBtnInfo {
    fw::AnimationID buttonAnimation;  // col 0: shown on the button "bt5"
    fw::AnimationID labelAnimation;   // col 1: shown on the child "or13"
    std::string form;                 // col 2: the form a tap opens
    int action = -1;                  // col 3: game action run on the child "or12"; -1 none
    int type = 0;                     // col 4: MapSaleProductType, key of the table
    bool flag = false;                // col 5: not 0
};

class RDMapIconBtnData : public RDDelegate {
public:
    static constexpr int kEditorTable = 42;
    bool init() override;
    // The record of that button kind (a MapSaleProductType value), null when none.
    const MapIconBtnInfo* getIconBtnInfo(int type) const;
    const std::map<int, MapIconBtnInfo>& getButtons() const { return buttons_; }

private:
    std::map<int, MapIconBtnInfo> buttons_;
};

}  // namespace qel
