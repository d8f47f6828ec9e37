/*
 * Loads the tutorial data, then registers the step types even when the file could not be read.
 */
#include "app/TeachSetup.h"

#include "app/RuntimeConfigManager.h"
#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/TeachManager.h"

namespace qel {

void loadTeachData(const std::string& path) {
    fw::TeachManager::data().initWithFile(path);
    RuntimeConfigManager::registerTeachType();
}

}  // namespace qel
