// The running level as boards and pieces reach it: the level run controller, the presenter of the HUD,
// the seams of the effects, and the run's two seeded random sources. The level run
// controller owns one and hands it to every board it builds; pieces reach it through their board. With
// nothing installed every seam does nothing, so a level runs headless with no battle layer.
#pragma once

#include <cstdint>
#include <memory>

#include "board/play/BoardSeams.h"
#include "board/play/BoosterServices.h"
#include "board/play/LevelPresenter.h"
#include "level/PlayRandom.h"

class LevelController;

class LevelContext {
public:
    LevelContext() = default;
    LevelContext(const LevelContext&) = delete;
    LevelContext& operator=(const LevelContext&) = delete;

    LevelController* controller = nullptr;

    LevelPresenter& presenter() const { return presenter_ ? *presenter_ : nullPresenter(); }
    BoardFx& fx() const { return fx_ ? *fx_ : nullFx(); }
    SpecialEffects& specials() const { return specials_ ? *specials_ : nullSpecials(); }
    BoosterServices& boosters() const { return boosters_ ? *boosters_ : nullBoosters(); }
    // Installs an implementation (not owned; it must outlive the run). Null: the default that does
    // nothing.
    void setPresenter(LevelPresenter* p) { presenter_ = p; }
    void setFx(BoardFx* f) { fx_ = f; }
    void setSpecials(SpecialEffects* s) { specials_ = s; }
    void setBoosters(BoosterServices* b) { boosters_ = b; }

    // Draws that decide play.
    PlayRandom& random() { return play_; }
    // Draws that only vary what is shown.
    PlayRandom& looks() { return looks_; }
    // Seeds both sources from one run seed.
    void seed(uint32_t runSeed) {
        play_.setSeed(runSeed);
        looks_.setSeed(runSeed ^ 0x9e3779b9u);
    }

    // Expires with the context: steps that may run after the level (a flight on a form that outlives
    // it) hold this and check it first.
    std::weak_ptr<void> lifeToken() const { return life_; }

    static LevelPresenter& nullPresenter();
    static BoardFx& nullFx();
    static SpecialEffects& nullSpecials();
    static BoosterServices& nullBoosters();

private:
    LevelPresenter* presenter_ = nullptr;
    BoardFx* fx_ = nullptr;
    SpecialEffects* specials_ = nullptr;
    BoosterServices* boosters_ = nullptr;
    PlayRandom play_;
    PlayRandom looks_;
    std::shared_ptr<void> life_ = std::make_shared<char>(0);
};
