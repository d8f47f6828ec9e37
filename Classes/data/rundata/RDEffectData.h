#pragma once
// Special-piece effects: seven records from editor table 6, and the effect variants of editor table 20 in six
// groups (by column 0): 0 vertical and 1 horizontal line pieces, 2 two bombs, 3 two colour bombs, 4 and 5 the
// plain line effects; the index inside a group is the colour.
#include <string>
#include <vector>

#include "qelCore/component/editorData/AnimationID.h"
#include "data/rundata/RunDataManager.h"

namespace qel {

struct Effect {
    std::string name;           // col 0
    fw::AnimationID animation;  // col 1
    std::string sound;          // col 2: sound file name
    std::string effectName;     // col 3: skeletal / particle effect name (rows 0 and 5)
};

struct NewEffect {
    fw::AnimationID animation;  // col 1
    std::string skeleton;       // col 2: skeleton name
    std::string animationName;  // col 3
    std::string particle;       // col 4: particle group name
    std::string bones;          // col 5: bone names, each followed by a comma
    std::string boneParticle;   // col 6: per-bone particle group name
};

class RDEffectData : public RDDelegate {
public:
    static constexpr int kEditorTable = 6;
    static constexpr int kVariantTable = 20;
    static constexpr int kEffectCount = 7;
    static constexpr int kGroupCount = 6;
    bool init() override;
    // The i-th effect, null outside 0..6.
    const Effect* getEffectByType(int i) const;
    // A copy of the variant: group 3 always its first variant, other groups the one at index. A group
    // outside 0..5 or an index outside the group gives an empty effect (no animation, empty texts).
    NewEffect getNewEffectByType(int group, int index) const;
    const std::vector<Effect>& getEffects() const { return effects_; }
    const std::vector<NewEffect>& getGroup(int group) const;
    size_t getGroupCount() const { return groups_.size(); }

private:
    std::vector<Effect> effects_;
    std::vector<std::vector<NewEffect>> groups_;
};

}  // namespace qel
