// The effect node of the big combinations: one skeleton animation played once, with particle groups
// riding on named bones while it plays, after which the node removes itself. Which skeleton, animation,
// bones and groups it uses comes from the effect tables by the special's kind and the effect type.
// A part the data or the skeleton do not hold is left out; the node is still made.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "level/CandyAndTargetID.h"
#include "engine/core/Node.h"

class BoardFx;

class SpineParticleEffect : public engine::Node {
public:
    enum SPEffectType : int {
        SP_LINE = 0,            // the plain effect of a line piece
        SP_LINE_AND_BOMB = 1,   // the line-and-bomb combination
        SP_FIVE_AND_FIVE = 2,   // the two-colour-bomb combination
    };

    // The skeletons and particle groups come from `fx`, which must outlive the node.
    static SpineParticleEffect* create(CandyAndTargetID id, SPEffectType type, BoardFx& fx);
    bool init(CandyAndTargetID id, SPEffectType type, BoardFx& fx);
    ~SpineParticleEffect() override;

    // Fills the names from the effect tables.
    void initMember(CandyAndTargetID id);
    // Appends the non-empty names of a comma-separated bone list.
    void praseBoneName(const std::string& list);
    void playAnimation();
    void onEnter() override;
    void update(float dt) override;

    // True once its animation plays: the node will remove itself at its end. False for a node whose
    // skeleton or animation is missing (such a node stays until its parent removes it).
    bool endsByItself() const { return playing_; }

    engine::Node* spine = nullptr;
    std::vector<std::string> boneNames;
    std::vector<std::pair<std::string, engine::Node*>> boneParticles;
    std::string spineName;
    std::string animationName;
    std::string particleName;
    SPEffectType effectType = SP_LINE;
    std::string boneParticleName;

private:
    BoardFx* fx_ = nullptr;
    bool playing_ = false;
};
