// The running level as boards and pieces reach it: the level run controller, the presenter of the HUD,
// the seams of the effects and obstacle rules, and the run's two seeded random sources. The level run
// controller owns one and hands it to every board it builds; pieces reach it through their board. With
// nothing installed every seam does nothing, so a level runs headless with no battle layer.
#pragma once

#include <cstdint>

#include "board/play/BoardSeams.h"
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
    ObstacleTurns& obstacles() const { return obstacles_ ? *obstacles_ : nullObstacles(); }
    // Installs an implementation (not owned; it must outlive the run). Null: the default that does
    // nothing.
    void setPresenter(LevelPresenter* p) { presenter_ = p; }
    void setFx(BoardFx* f) { fx_ = f; }
    void setSpecials(SpecialEffects* s) { specials_ = s; }
    void setObstacles(ObstacleTurns* o) { obstacles_ = o; }

    // Draws that decide play.
    PlayRandom& random() { return play_; }
    // Draws that only vary what is shown.
    PlayRandom& looks() { return looks_; }
    // Seeds both sources from one run seed.
    void seed(uint32_t runSeed) {
        play_.setSeed(runSeed);
        looks_.setSeed(runSeed ^ 0x9e3779b9u);
    }

    static LevelPresenter& nullPresenter();
    static BoardFx& nullFx();
    static SpecialEffects& nullSpecials();
    static ObstacleTurns& nullObstacles();

private:
    LevelPresenter* presenter_ = nullptr;
    BoardFx* fx_ = nullptr;
    SpecialEffects* specials_ = nullptr;
    ObstacleTurns* obstacles_ = nullptr;
    PlayRandom play_;
    PlayRandom looks_;
};
