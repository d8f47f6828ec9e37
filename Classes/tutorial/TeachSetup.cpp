/*
 * Loads the teach data from a file, then registers the framework's default step types, which can
 * also be registered alone.
 */
#include "tutorial/TeachSetup.h"

#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/teach/TeachStepHelpers.h"

namespace qel {

void loadTeachData(const std::string& path) {
    fw::TeachManager::data().initWithFile(path);
    registerTeachTypes();
}

void registerTeachTypes() { fw::registerUIDefaultTeachType(); }

}  // namespace qel
