#pragma once
// What the game tells the framework at start-up: the scenes of the game states, the widget and form
// creators of the UI manager, the callbacks of the tutorial's teach source types; and the way through
// the loading transition to the next scene.
#include <functional>

#include "qelCore/base/SingletonT.h"

namespace qel {

class RuntimeConfigManager : public fw::SingletonT<RuntimeConfigManager> {
public:
    // Game states 2 (title), 4 (level), 3 (world map), 5 (loading transition) and 6 (tower), in that order.
    void registerScenes();
    // Switches to the loading transition (state 5), which runs next one second after it appears.
    // False when the transition cannot be shown.
    bool enterToNextScene(std::function<void()> next);
    // The UI manager's widget creators by source-control type and the game's forms by layout name.
    void registerUI();
    // The tutorial manager's callbacks of the teach source types 0, 1, 2, 4, 3, 6, 7 and 8.
    void registerTeachType();

private:
    friend class fw::SingletonT<RuntimeConfigManager>;
    RuntimeConfigManager() = default;
};

}  // namespace qel
