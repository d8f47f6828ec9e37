// The level entry screens on the demo layouts: the shared-forms fixture (the real settings store, the
// fixed clock, the UI system with every form registered and a running scene) with the demo level files
// and a recording of the game states switched to.
#pragma once

#include <string>
#include <vector>

#include "data/player/EnergyTimerManager.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/core/Scene.h"
#include "engine/nodes/SpriteFrame.h"
#include "game/shared_forms_fixture.h"
#include "level_screens/entry/EnergyTimerNode.h"
#include "level_screens/entry/EnterItemNode.h"
#include "level_screens/entry/EntryServices.h"
#include "level_screens/entry/StageGiftNode.h"
#include "level_screens/entry/UIFormEnergyShop_B.h"
#include "level_screens/entry/UIFormStandby_B.h"
#include "qelCore/scene/GameStateManager.h"
#include "support/UiDriver.h"

namespace gdtest {

class EntryTest : public SharedFormsTest {
protected:
    void SetUp() override {
        SharedFormsTest::SetUp();
        startGame();
        LevelManager::setLevelCountSource([] { return 33; });
        fw::GameStateManager& states = fw::GameStateManager::getInstance();
        states.clear();
        // The level scene stands in as an empty scene that starts the UI system, as the game's scenes do.
        states.regiterGameState(4, [this] {
            statesEntered.push_back(4);
            engine::Scene* s = engine::Scene::create();
            fw::UIManager::getInstance().initUISystem(s);
            return s;
        });
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        levels().flyPropIds.clear();
        levels().flyPropFromVideo.clear();
        levels().boostersQueued = false;
        frame();
    }
    void TearDown() override {
        EnterItemNode::setColourSource({});
        fw::GameStateManager::getInstance().clear();
        EnergyTimerManager::resetInstanceForTests();
        SharedFormsTest::TearDown();
    }
    LevelManager& levels() { return *LevelManager::getInstance(); }
    bool popUpOpen(const std::string& name) { return fw::UIManager::getInstance().isPopUpFormExit(name); }
    int second() { return gd().newSaveData[NEW_SAVE_SECONDARY_GOLD]; }
    int shownSecond() { return gd().getNewSaveData(NEW_SAVE_SECONDARY_GOLD); }

    std::vector<int> statesEntered;
};

}  // namespace gdtest
