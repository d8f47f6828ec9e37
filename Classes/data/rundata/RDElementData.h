#pragma once
// Piece kinds (editor table 0): one record per piece type, keyed by column 6; a later row with the same type
// replaces the earlier one.
#include <map>
#include <string>

#include "qelCore/component/editorData/AnimationID.h"
#include "data/rundata/RunDataManager.h"

namespace qel {

struct Element {
    std::string name;                       // col 0: picture; the sprite frame is "bubbles/%s.png"
    fw::AnimationID animation;              // col 1: the piece's animation (also goal icon, hole particle)
    fw::AnimationID deadAnimation;          // col 2: played when the piece finishes flying / is removed
    int value = 0;                          // col 3
    std::string deadSound;                  // col 4: sound file path, may be empty
    fw::AnimationID openAnimation;          // col 5: opening effect of floors and ice
    int type = 0;                           // col 6: the piece type (CandyAndTargetID), key of the table
    std::string deadParticle;               // col 7: particle group name, may be empty
    std::string createSound;                // col 8: sound when the board creates such a piece
    fw::AnimationID pathFindingAnimation;   // col 9
};

class RDElementData : public RDDelegate {
public:
    static constexpr int kEditorTable = 0;
    bool init() override;
    // The record of that piece type, null when none.
    const Element* getElementByType(int type) const;
    const std::map<int, Element>& getElements() const { return elements_; }

private:
    std::map<int, Element> elements_;
};

}  // namespace qel
