/*
 * Turns actors of the scene data into objects through registered creators and tracks them in maps
 * of counted references. Creators have to be registered before objects are made, and init has to
 * run before objects are added, since adding needs the objects node. Creating and adding are
 * separate steps. Removing an object detaches it from the scene graph later, if at all, depending
 * on its actor id and clone index.
 */
#include "qelCore/object/GameObjectManager.h"

#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/MainThreadQueue.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"

namespace fw {

namespace {
// Hides the node and removes it from its parent at the start of the next tick (it is held until then).
void removeNextFrame(BaseObject* object) {
    object->setVisible(false);
    // The lambda's copy of this reference keeps the object alive until the queue runs. The parent
    // is checked there because something else may have detached the object meanwhile.
    engine::RefPtr<BaseObject> held(object);
    engine::runOnMainThread([held] {
        if (held->getParent()) held->removeFromParent();
    });
}
}  // namespace

void GameObjectManager::init(engine::Node* parent) {
    const GlobleConfig& g = GlobleConfig::getInstance();
    rootNode_ = engine::Node::create();
    rootNode_->setCascadeColorEnabled(true);
    rootNode_->setCascadeOpacityEnabled(true);
    if (parent) parent->addChild(rootNode_.get());
    objectsNode_ = engine::Node::create();
    objectsNode_->setCascadeColorEnabled(true);
    objectsNode_->setCascadeOpacityEnabled(true);
    objectsNode_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    objectsNode_->setPosition(g.designCenter);
    objectsNode_->setContentSize(g.designSize);
    rootNode_->addChild(objectsNode_.get());
}

void GameObjectManager::clear() {
    allObjects_.clear();
    sourceObjects_.clear();
    activeObjects_.clear();
    collidableObjects_.clear();
    objectsNode_.reset();
    rootNode_.reset();
}

BaseObject* GameObjectManager::createGameObjectByAIID(int aiId) {
    auto it = creators_.find(aiId);
    if (it == creators_.end() || !it->second) return nullptr;
    return it->second();
}

BaseObject* GameObjectManager::make(int actorId, const std::function<void(BaseObject&)>& between) {
    if (actorId < 0) return nullptr;
    const SceneDataManager& sd = SceneDataManager::getInstance();
    const int aiId = sd.getObjectClassAIID(sd.getObjectBaseInfo(actorId, 1));
    BaseObject* o = createGameObjectByAIID(aiId);
    if (!o) return nullptr;
    o->initWithActorID(actorId);
    // Runs after initWithActorID, which would overwrite the data type and value 13, and before
    // initAfterCreate, so a derived class's hook already sees the adjusted values.
    if (between) between(*o);
    o->initAfterCreate();
    return o;
}

BaseObject* GameObjectManager::createGameObjectByActorID(int actorId) { return make(actorId, nullptr); }

BaseObject* GameObjectManager::createGameObjectByActorID(int actorId, int dataType, int value13) {
    return make(actorId, [&](BaseObject& o) {
        o.setDataType(dataType);
        o.setValue13(value13);
    });
}

BaseObject* GameObjectManager::cloneGameObjectByActorID(int actorId, int cloneIndex) {
    return make(actorId, [&](BaseObject& o) { o.setCloneIndex(cloneIndex); });
}

void GameObjectManager::createAndAddAllSceneGameObejctToSceneNode() {
    const int n = SceneDataManager::getInstance().getObjectCount();
    for (int id = 0; id < n; ++id) addGameObjectToScene(createGameObjectByActorID(id));
}

void GameObjectManager::addGameObjectToScene(BaseObject* object) {
    if (!object || !objectsNode_) return;
    if (!object->getParent()) objectsNode_->addChild(object);
    // Clones and objects without an actor are not sources. A later source object with the same
    // actor id replaces the earlier entry.
    if (object->getActorID() >= 0 && object->getCloneIndex() < 0) sourceObjects_[object->getActorID()] = object;
    allObjects_[object] = object;
}

BaseObject* GameObjectManager::getSrcObjectByActorID(int actorId) const {
    auto it = sourceObjects_.find(actorId);
    return it == sourceObjects_.end() ? nullptr : it->second.get();
}

void GameObjectManager::removeGameObject(BaseObject* object) {
    if (!object) return;
    // The maps may hold the last references, so this one keeps the object valid until the method
    // returns.
    engine::RefPtr<BaseObject> keep(object);
    allObjects_.erase(object);
    unRegisterActivedGameObject(object);
    if (object->getActorID() < 0) removeNextFrame(object);
}

void GameObjectManager::registerActivedGameObject(BaseObject* object) {
    if (object) activeObjects_[object] = object;
}

void GameObjectManager::unRegisterActivedGameObject(BaseObject* object) {
    if (!object) return;
    engine::RefPtr<BaseObject> keep(object);
    activeObjects_.erase(object);
    // An object with a positive actor id and clone index also leaves the registry here, so
    // deactivating it is enough to remove it: it is hidden at once and detached after 1 second.
    if (object->getActorID() > 0 && object->getCloneIndex() > 0) {
        allObjects_.erase(object);
        object->setVisible(false);
        object->runAction(engine::Sequence::create({engine::DelayTime::create(1.f), engine::RemoveSelf::create()}));
    }
}

void GameObjectManager::registerCollidableGameObject(BaseObject* object) {
    if (object) collidableObjects_[object] = object;
}

void GameObjectManager::unRegisterCollidableGameObject(BaseObject* object) {
    if (object) collidableObjects_.erase(object);
}

}  // namespace fw
