#include "app/RuntimeConfigManager.h"

#include "qelCore/teach/TeachStepHelpers.h"
#include "qelCore/ui/widgets/UIWidgets.h"

namespace qel {

void RuntimeConfigManager::registerUI() {
    fw::addUIWidgetCreaters();
    fw::registerUIDefaultCreater();
    // The game form classes register here, in the order of the form table, as they are built.
}

void RuntimeConfigManager::registerTeachType() {
    fw::registerUIDefaultTeachType();
    // The game's step types (6, 7, 8) register here when the level screen they guide is built.
}

}  // namespace qel
