// The scene-coordinate node and the design-coordinate flip.
#include <gtest/gtest.h>

#include "qelCore/config/GlobleConfig.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "qelCore/node/SceneNode.h"
#include "qelCore/tools/Tools.h"

namespace {

// Scene coordinates count y downwards from the top of the design area, engine coordinates upwards
// from the bottom. With a height of 1280, scene y 0 becomes 1280 and scene y 100 becomes 1180.
TEST(SceneNodeTest, PlacedInSceneCoordinatesWithPinnedZOrder) {
    auto& g = fw::GlobleConfig::getInstance();
    g.setDesignSize(720, 1280);
    auto& d = engine::Director::getInstance();
    d.reset();
    auto* scene = engine::Scene::create();
    auto* node = fw::SceneNode::create();
    ASSERT_NE(node, nullptr);
    auto* other = engine::Node::create();
    scene->addChild(node);
    scene->addChild(other);
    node->setScenePosition(100, 0);
    node->setForceZOrder(3);
    EXPECT_EQ(node->getLocalZOrder(), 3);
    int visits = 0;
    d.runWithScene(scene);
    // The position is checked after a frame, once the node has been drawn.
    d.tick(1.f / 60);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 1280.f);  // drawn without a visit callback

    node->setVisitCallback([&](fw::SceneNode* n) {
        ++visits;
        EXPECT_EQ(n, node);
    });
    // The next frame must put the order back to the forced 3, so a plain setLocalZOrder does not
    // last on this node.
    node->setLocalZOrder(9);  // something else changes the order
    node->setScenePosition(10, 100);
    d.tick(1.f / 60);
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(node->getLocalZOrder(), 3);
    EXPECT_FLOAT_EQ(node->getPositionY(), 1180.f);
    d.reset();
    g.resetToDefaults();
}

// The flip subtracts y from the design height and leaves x alone, so applying it twice returns the
// start: 1280 - 100 = 1180 and 1280 - 1180 = 100.
TEST(SceneNodeTest, DesignCoordinateFlip) {
    auto& g = fw::GlobleConfig::getInstance();
    g.setDesignSize(720, 1280);
    engine::Vec2 p = fw::Tools::ConvertPointFromGL(engine::Vec2(10, 100));
    EXPECT_FLOAT_EQ(p.x, 10.f);
    EXPECT_FLOAT_EQ(p.y, 1180.f);
    p = fw::Tools::ConvertPointToGL(p);
    EXPECT_FLOAT_EQ(p.y, 100.f);
    g.resetToDefaults();
}

}  // namespace
