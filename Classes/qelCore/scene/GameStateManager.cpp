/*
 * Switches the running scene by state number: creators are filed in a map, and setGameState calls
 * the matching one and passes its scene to the director. A state must be registered before it is
 * set.
 */
#include "qelCore/scene/GameStateManager.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"

namespace fw {

void GameStateManager::regiterGameState(int state, Creator&& creator) {
    sceneCreators[state] = std::move(creator);
}

bool GameStateManager::setGameState(int state, bool runAsFirst, const Wrap& wrap) {
    auto it = sceneCreators.find(state);
    // An empty creator can be registered too, and calling it would throw, so it counts as unknown.
    if (it == sceneCreators.end() || !it->second) {
        engine::logError("GameStateManager: no scene for game state %d", state);
        return false;
    }
    engine::Scene* scene = it->second();
    if (!scene) {
        engine::logError("GameStateManager: the scene of game state %d could not be made", state);
        return false;
    }
    engine::Director& d = engine::Director::getInstance();
    if (runAsFirst) {
        d.runWithScene(scene);
        return true;
    }
    // The wrap is used only when replacing; a first scene runs as created.
    engine::Scene* shown = wrap ? wrap(scene) : scene;
    if (!shown) {
        engine::logError("GameStateManager: the wrap of game state %d gave no scene", state);
        return false;
    }
    d.replaceScene(shown);
    return true;
}

}  // namespace fw
