#pragma once
// What the game tells the framework at start-up: the scenes of the game states, the widget creators of
// the UI manager by source-control type (the framework's own table, fw::registerUIDefaultCreater) and the
// game's form classes by layout name (registerUI<T>), the callbacks of the tutorial's teach source types;
// and the way through the loading transition to the next scene. A form name without a registered class
// is built as the generic element tree.
#include <functional>

#include "qelCore/ui/UIManager.h"

namespace qel {

class RuntimeConfigManager {
public:
    // Game states 2 (title), 4 (level), 3 (world map), 5 (loading transition) and 6 (tower), in that order.
    static void registerScenes();
    // Switches to the loading transition (state 5), which runs next one second after it appears.
    // False when the transition cannot be shown.
    static bool enterToNextScene(std::function<void()> next);
    // The widget creators, then the game forms that exist, in the order of the form table.
    static void registerUI();
    // The tutorial step types with fw::TeachManager: the framework's (0, 1, 2, 4, 3), then the game's.
    static void registerTeachType();

    // Files the creator of form class T under (name, name).
    template <class T>
    static void registerUI(const char* name) {
        fw::UIManager::getInstance().registUICustomControlCreateFunc(name, name, fw::makeUIFormCreater<T>());
    }
};

}  // namespace qel
