#pragma once
// General settings (editor table 4, row 0 only). Fields keep the column they come from in their comment.
#include <string>

#include "qelCore/component/editorData/AnimationID.h"
#include "data/rundata/RunDataManager.h"

namespace qel {

struct General {
    fw::AnimationID anim1;   // col 0  (booster aiming marks: cols 0, 1, 2, 3 and 5)
    fw::AnimationID anim2;   // col 1
    fw::AnimationID anim3;   // col 2
    fw::AnimationID anim4;   // col 3
    fw::AnimationID anim5;   // col 4
    fw::AnimationID anim6;   // col 5
    std::string mapMusic;    // col 6: music of the world map
    std::string levelMusic;  // col 7: music played in a level
    fw::AnimationID anim7;   // col 8
    fw::AnimationID anim8;   // not read: always no animation
    fw::AnimationID anim9;   // col 9: level-clear animation
    std::string swapSound;   // col 10: sound of a tried swap
    std::string text11;      // col 11
    fw::AnimationID anim10;  // col 12: shuffle animation
    fw::AnimationID anim11;  // col 13
    fw::AnimationID anim12;  // col 14
    std::string text15;      // col 15: particle group of the super-time effect
    std::string text16;      // col 16
    std::string text17;      // col 17
    int levelCount = 0;      // col 18: number of levels
    int value19 = 0;         // col 19
};

class RDGeneralData : public RDDelegate {
public:
    static constexpr int kEditorTable = 4;
    bool init() override;
    const General* getGeneralData() const { return &general_; }

private:
    General general_;
};

}  // namespace qel
