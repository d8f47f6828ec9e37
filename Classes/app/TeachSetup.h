#pragma once
// The tutorials at the game's start-up:
//   preload step 6:  qel::RunDataManager::initDatas() builds the teach table (index 8) with the others;
//   preload step 8:  qel::loadTeachData() reads "teachData.bin" and registers the step types;
//   preload step 32: GuideManager::getInstance()->load() reads the done list.
#include <string>

namespace qel {

// Reads the teach file into fw::TeachDataManager, then registers the step types
// (qel::RuntimeConfigManager::registerTeachType). A missing or bad file is logged and leaves no teach:
// every tutorial request then starts nothing.
void loadTeachData(const std::string& path = "teachData.bin");

}  // namespace qel
