#pragma once
// The managers of the player's saved state as a fresh process has them (the saved-state fuzz target and
// its seeds start from here): each one loads from the settings store when asked.
#include <string>

#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/player/PlayerNeighbours.h"
#include "features/SignInManager.h"
#include "shop/PaymentLogic.h"
#include "tutorial/GuideManager.h"

// The platform SDK as the fuzz runs see it: no configuration, no launch data, no ad (nothing reaches
// the SDK).
struct NoConfigPlatform : PlayerPlatform {
    std::string getConfig(int) override { return std::string(); }
    std::string getExtraData() override { return std::string(); }
    bool hasRewardAd(const std::string&) override { return false; }
};

inline void freshPlayerState() {
    GameData::resetInstanceForTests();
    LevelManager::resetInstanceForTests();
    MissionSystem::resetInstanceForTests();
    GuideManager::resetInstanceForTests();
    SignInManager::resetInstanceForTests();
    PaymentLogic::resetInstanceForTests();
}
