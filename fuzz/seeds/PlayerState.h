#pragma once
// The managers of the player's saved state as a fresh process has them (the saved-state fuzz target and
// its seeds start from here): each one loads from the settings store when asked.
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "features/SignInManager.h"
#include "shop/PaymentLogic.h"
#include "tutorial/GuideManager.h"

inline void freshPlayerState() {
    GameData::resetInstanceForTests();
    LevelManager::resetInstanceForTests();
    MissionSystem::resetInstanceForTests();
    GuideManager::resetInstanceForTests();
    SignInManager::resetInstanceForTests();
    PaymentLogic::resetInstanceForTests();
}
