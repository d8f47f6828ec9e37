#pragma once
// The first scene: a cover picture while every data file and manager of the game comes up, one numbered
// step per frame, ending in the switch to the title (game state 2).
#include <cstdint>

#include "qelCore/base/CreateT.h"
#include "qelCore/scene/BaseScene.h"

namespace qel {

class PreloadScene : public fw::CreateT<PreloadScene, fw::BaseScene> {
public:
    // The step of the switch to the title; later updates only count.
    static constexpr int kLastStep = 60;

    // The black layer, the cover picture, the seeded random generator, the sound limits, the reading of
    // the UI layout files on a thread (step 7 takes the tables), and the per-frame update 0.5 s later.
    bool init() override;
    // Waits for the UI files' reading that init started, when step 7 has not taken it.
    ~PreloadScene() override;
    // Runs the step numbered stepFrame (if any), then counts the frame.
    void update(float delta) override;
    // Reads the language list and switches to the saved language; step 30 runs it once the player data
    // (with the language the player chose last) is loaded.
    static void initLanguage();

    int32_t getStepFrame() const { return stepFrame; }
    // Runs the calls of one step (the update's table); false for a number without a step.
    static bool runStep(int step);

private:
    int32_t stepFrame = 0;
};

}  // namespace qel
