#pragma once
// Combo praise (editor table 5): exactly ten records; rows 0-4 and 5-9 are two variants of five praise levels.
#include <string>
#include <vector>

#include "qelCore/component/editorData/AnimationID.h"
#include "data/rundata/RunDataManager.h"

namespace qel {

struct Combo {
    fw::AnimationID animation;  // col 0: praise animation over the board
    std::string sound;          // col 1: sound played with it
    int value = 0;              // col 2
};

class RDComboData : public RDDelegate {
public:
    static constexpr int kEditorTable = 5;
    static constexpr int kComboCount = 10;
    bool init() override;
    // Draws one C-library rand() (engine::crand): odd takes record n + 5, even record n; null outside the records.
    const Combo* getComboByType(int n) const;
    const std::vector<Combo>& getCombos() const { return combos_; }

private:
    std::vector<Combo> combos_;
};

}  // namespace qel
