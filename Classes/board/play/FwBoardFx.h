// The board's effects through the framework: animations play in fw::AniPlayer nodes (clip or skeletal,
// by which animation files exist); skeletons are fw::Spine nodes of "EFFECT/<name>"; particle effects
// are the groups of "ParticleEx/particle.bin" (fw::ExtendParticleDataManager), none for a name the file
// lacks.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "board/play/BoardSeams.h"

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
    void preloadPictures(const std::vector<std::string>& skeletons) override;
    bool preloadSkeleton(const std::string& name) override;
    engine::Node* createSpine(const std::string& name) override;
    bool setSpineAnimation(engine::Node* spine, int track, const std::string& name, bool loop) override;
    void setSpineCompleteListener(engine::Node* spine, std::function<void()> fn) override;
    bool findBone(engine::Node* spine, const std::string& bone, engine::Vec2& position) override;

private:
    std::map<std::string, std::vector<std::string>> skeletonPictures_;  // by skeleton: its atlas pages
};
