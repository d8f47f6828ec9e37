#pragma once
// The game states: state number -> the creator of its scene, and the switch of the engine's running
// scene to the scene of a state.
#include <functional>
#include <map>

#include "qelCore/base/SingletonT.h"

namespace engine {
class Scene;
}

namespace fw {

class GameStateManager : public SingletonT<GameStateManager> {
public:
    using Creator = std::function<engine::Scene*()>;
    using Wrap = std::function<engine::Scene*(engine::Scene*)>;

    // Files the creator under the state, replacing an earlier one.
    void regiterGameState(int state, Creator&& creator);
    // Creates the state's scene and hands it to the director: as the first scene when runAsFirst,
    // otherwise in place of the running one (wrap(scene) when a wrap is given). False, and nothing
    // changes, when the state is unknown or its creator gives no scene.
    bool setGameState(int state, bool runAsFirst = false, const Wrap& wrap = Wrap());

    bool hasGameState(int state) const { return sceneCreators.count(state) != 0; }
    // Forgets every creator (tests).
    void clear() { sceneCreators.clear(); }

private:
    friend class SingletonT<GameStateManager>;
    GameStateManager() = default;
    std::map<int, Creator> sceneCreators;
};

}  // namespace fw
