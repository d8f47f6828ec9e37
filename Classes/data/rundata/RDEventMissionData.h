#pragma once
// Event missions: registered at index 11 and holds nothing.
#include "data/rundata/RunDataManager.h"

namespace qel {

class RDEventMissionData : public RDDelegate {
public:
    bool init() override { return true; }
};

}  // namespace qel
