// The board's effects through the framework: animations play in fw::AniPlayer nodes (clip or skeletal,
// by which animation files exist); particle effects are the groups of "ParticleEx/particle.bin"
// (fw::ExtendParticleDataManager), none for a name the file lacks.
#pragma once

#include "board/BoardSeams.h"

class FwBoardFx : public BoardFx {
public:
    static FwBoardFx& instance();
    engine::Node* createAnimation(const fw::AnimationID& id) override;
    engine::Node* createAnimation(const std::string& name, int action, int sequence, bool selfUpdate,
                                  fw::AniPlayState state, fw::AniPlayType type) override;
    void setPlayState(engine::Node* animation, fw::AniPlayState state) override;
    void resetAnimation(engine::Node* animation, const fw::AnimationID& id) override;
    void setPlayOverFunction(engine::Node* animation, std::function<void()> fn) override;
    engine::Node* createParticle(const std::string& name) override;
};
