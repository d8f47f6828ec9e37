// The game-object registry and the scene object node read from the scene data.
#include <gtest/gtest.h>

#include "SceneConfigWriter.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "qelCore/camera/GameCameraManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/object/GameObjectManager.h"

namespace {

using fw::BaseObject;
using fw::GameObjectManager;

class GameObjects : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        engine::MainThreadQueue::getInstance().clear();
        fw::GlobleConfig::getInstance().resetToDefaults();
        // Classes: 0 "hero" (AI 7), 1 "crate" (AI 8, no creator). Actors 0..5: base values 0..13.
        tools::SceneFile f;
        f.name = "demo";
        f.classes = {{7, 1, 0, "hero"}, {8, 0, 0, "crate"}};
        for (int a = 0; a < 6; ++a) {
            tools::SceneFileObject o;
            o.classId = int16_t(a == 3 ? 1 : 0);
            // 1 class, 2 .. 6 values, 7 8 camera position, 9 .. 12 box corners, 13
            o.base = {0, int16_t(a == 3 ? 1 : 0), 2, 3, 4, 5, 6, int16_t(100 + a), 200, int16_t(90 + a), 190, 130, 260, 13};
            o.dataType = int8_t(a);
            f.objects.push_back(o);
        }
        const std::vector<uint8_t> bytes = tools::buildSceneFile(f);
        ASSERT_TRUE(fw::SceneDataManager::getInstance().initWithData(bytes.data(), bytes.size()));
        mgr().clear();
        mgr().registerCreator(7, [this] {
            ++made;
            return BaseObject::create();
        });
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        tick();
    }
    void TearDown() override {
        mgr().clear();
        mgr().registerCreator(7, nullptr);
        fw::SceneDataManager::getInstance().clear();
        engine::Director::getInstance().reset();
        engine::MainThreadQueue::getInstance().clear();
    }
    static GameObjectManager& mgr() { return GameObjectManager::getInstance(); }
    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(1.f / 60.f);
    }
    engine::Scene* scene = nullptr;
    int made = 0;
};

TEST_F(GameObjects, ActorMinusOneAndClassesWithoutCreatorMakeNothing) {
    EXPECT_EQ(mgr().createGameObjectByActorID(-1), nullptr);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(mgr().createGameObjectByActorID(3), nullptr);  // AI 8 has no creator
    EXPECT_EQ(mgr().createGameObjectByAIID(99), nullptr);
    BaseObject* o = BaseObject::create();
    o->initWithActorID(-1);
    EXPECT_EQ(o->getActorID(), -1);
    EXPECT_EQ(o->getClassName(), "");
    EXPECT_TRUE(o->getObjectCameraPosition() == engine::Vec2());
    // Before init there is no objects node: adding does nothing.
    mgr().addGameObjectToScene(o);
    EXPECT_EQ(o->getParent(), nullptr);
    EXPECT_FALSE(mgr().isAdded(o));
}

TEST_F(GameObjects, ObjectsReadTheirActorAndLandUnderTheObjectsNode) {
    mgr().init(scene);
    ASSERT_NE(mgr().getObjectsNode(), nullptr);
    EXPECT_TRUE(mgr().getObjectsNode()->getPosition() == fw::GlobleConfig::getInstance().designCenter);
    mgr().createAndAddAllSceneGameObejctToSceneNode();
    EXPECT_EQ(made, 5);  // actor 3 has no creator
    EXPECT_EQ(mgr().getObjectCount(), 5u);
    BaseObject* o = mgr().getSrcObjectByActorID(2);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getParent(), mgr().getObjectsNode());
    EXPECT_EQ(o->getClassName(), "hero");
    EXPECT_EQ(o->getDataType(), 2);
    EXPECT_EQ(o->getValue13(), 13);
    EXPECT_EQ(o->getBaseValue(5), 5);
    EXPECT_TRUE(o->getObjectCameraPosition() == engine::Vec2(102, 200));
    EXPECT_TRUE(o->getBoxRect().equals(engine::Rect(92 - 102, 190 - 200, 130 - 92, 260 - 190)));
    EXPECT_EQ(mgr().getSrcObjectByActorID(3), nullptr);
    EXPECT_EQ(mgr().getSrcObjectByActorID(40), nullptr);
    // Properties: a key never set is left alone by a change.
    o->changeObjectProperty(4, 1.f);
    EXPECT_FALSE(o->hasObjectProperty(4));
    o->setObjectProperty(4, 2.f);
    o->changeObjectProperty(4, 0.5f);
    EXPECT_FLOAT_EQ(o->getObjectProperty(4), 2.5f);
    o->setDead(true);
    EXPECT_FALSE(o->isVisible());
    EXPECT_EQ(o->getObjectTypeString(), "baseObject");
    // The screen position is the node position less the game camera's offset (none without a camera).
    EXPECT_TRUE(o->getObjectScreenPosition() == o->getPosition());

    BaseObject* typed = mgr().createGameObjectByActorID(1, 9, 77);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getDataType(), 9);
    EXPECT_EQ(typed->getValue13(), 77);
}

// A clone (clone index 2) of actor 5 is not the actor's source object; unregistering it as active hides it
// and takes it out of the scene one second later. A run-time object (negative actor id) goes the next frame.
TEST_F(GameObjects, ClonesAndRunTimeObjectsLeaveTheScene) {
    mgr().init(scene);
    BaseObject* clone = mgr().cloneGameObjectByActorID(5, 2);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getCloneIndex(), 2);
    mgr().addGameObjectToScene(clone);
    EXPECT_EQ(mgr().getSrcObjectByActorID(5), nullptr);
    EXPECT_TRUE(mgr().isAdded(clone));
    mgr().registerActivedGameObject(clone);
    mgr().registerCollidableGameObject(clone);
    EXPECT_TRUE(mgr().isActive(clone));
    engine::RefPtr<BaseObject> held(clone);
    mgr().unRegisterActivedGameObject(clone);
    EXPECT_FALSE(clone->isVisible());
    EXPECT_FALSE(mgr().isAdded(clone));
    tick(30);
    EXPECT_NE(clone->getParent(), nullptr);
    tick(40);
    EXPECT_EQ(clone->getParent(), nullptr);
    mgr().unRegisterCollidableGameObject(clone);
    EXPECT_FALSE(mgr().isCollidable(clone));

    BaseObject* runtime = BaseObject::create();
    runtime->initWithActorID(-1);
    engine::RefPtr<BaseObject> held2(runtime);
    mgr().addGameObjectToScene(runtime);
    EXPECT_TRUE(mgr().isAdded(runtime));
    mgr().removeGameObject(runtime);
    EXPECT_FALSE(runtime->isVisible());
    EXPECT_NE(runtime->getParent(), nullptr);
    tick();
    EXPECT_EQ(runtime->getParent(), nullptr);
}

}  // namespace
