#include "app/RuntimeConfigManager.h"

#include "qelCore/ui/widgets/UIWidgets.h"

namespace qel {

void RuntimeConfigManager::registerUI() {
    fw::addUIWidgetCreaters();
    fw::registerUIDefaultCreater();
    // The game form classes register here, in the order of the form table, as they are built.
}

}  // namespace qel
