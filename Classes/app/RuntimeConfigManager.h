#pragma once
// What the game tells the UI framework at start-up: the widget creators by source-control type (the
// framework's own table, fw::registerUIDefaultCreater) and then each game form class under its layout
// name (registerUI<T>). A form name without a registered class is built as the generic element tree.
#include "qelCore/ui/UIManager.h"

namespace qel {

class RuntimeConfigManager {
public:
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
