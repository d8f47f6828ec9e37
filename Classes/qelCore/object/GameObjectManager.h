#pragma once
// The registry of scene objects: creates objects from the scene data's actors through creator functions
// keyed by the class's AI number, puts them under one objects node, keeps the source object of each actor
// and the sets of active and collidable objects.
//
// The sets hold references (an object removed from the scene graph stays valid while a set holds it);
// clear() drops them. GL thread only. Reached through SingletonT<GameObjectManager>::getInstance().
#include <functional>
#include <map>
#include <set>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "qelCore/base/SingletonT.h"
#include "qelCore/object/BaseObject.h"

namespace fw {

class GameObjectManager : public SingletonT<GameObjectManager> {
public:
    using Creator = std::function<BaseObject*()>;

    // Makes the root node (added to parent) and the objects node in it (centred on the design area).
    void init(engine::Node* parent);
    // Empties the sets and forgets both nodes (they stay where they are); the creators stay.
    void clear();

    void registerCreator(int aiId, Creator creator) { creators_[aiId] = std::move(creator); }
    BaseObject* createGameObjectByAIID(int aiId);
    // None for a negative id or a class without a creator; a made object is initialised from the actor.
    BaseObject* createGameObjectByActorID(int actorId);
    BaseObject* createGameObjectByActorID(int actorId, int dataType, int value13);
    BaseObject* cloneGameObjectByActorID(int actorId, int cloneIndex);
    void createAndAddAllSceneGameObejctToSceneNode();

    // Nothing without an object or before init.
    void addGameObjectToScene(BaseObject* object);
    BaseObject* getSrcObjectByActorID(int actorId) const;
    void removeGameObject(BaseObject* object);
    void registerActivedGameObject(BaseObject* object);
    void unRegisterActivedGameObject(BaseObject* object);
    void registerCollidableGameObject(BaseObject* object);
    void unRegisterCollidableGameObject(BaseObject* object);

    engine::Node* getObjectsNode() const { return objectsNode_.get(); }
    engine::Node* getRootNode() const { return rootNode_.get(); }
    bool isAdded(BaseObject* o) const { return allObjects_.count(o) != 0; }
    bool isActive(BaseObject* o) const { return activeObjects_.count(o) != 0; }
    bool isCollidable(BaseObject* o) const { return collidableObjects_.count(o) != 0; }
    size_t getObjectCount() const { return allObjects_.size(); }

private:
    friend class SingletonT<GameObjectManager>;
    GameObjectManager() = default;
    // The creator of the actor's class (none for a negative id or a class without one), made and
    // initialised; `between` runs between initWithActorID and initAfterCreate.
    BaseObject* make(int actorId, const std::function<void(BaseObject&)>& between);

    engine::RefPtr<engine::Node> objectsNode_;
    engine::RefPtr<engine::Node> rootNode_;
    std::map<BaseObject*, engine::RefPtr<BaseObject>> allObjects_;
    std::map<int, engine::RefPtr<BaseObject>> sourceObjects_;
    std::map<BaseObject*, engine::RefPtr<BaseObject>> activeObjects_;
    std::map<BaseObject*, engine::RefPtr<BaseObject>> collidableObjects_;
    std::map<int, Creator> creators_;
};

}  // namespace fw
