#include "app/RuntimeConfigManager.h"

namespace qel {

void RuntimeConfigManager::registerUI() {
    fw::registerUIDefaultCreater();
    // The game form classes register here, in the order of the form table, as they are built.
}

}  // namespace qel
