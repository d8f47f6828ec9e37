// Pixel tests of skeletons on the GL ES 2 backend (off-screen): regions land where the pose puts them,
// additive slots add, a flip mirrors. A missing EGL context fails these tests.
#include <gtest/gtest.h>

#include <memory>

#include "engine/skeleton/SkeletonNode.h"
#include "skeleton_fixture.h"
#include "support/GlPixels.h"

using namespace engine;
using namespace skeltest;

namespace {

constexpr int W = 128, H = 96;

class SkeletonPixels : public gdtest::GlPixels<W, H> {
protected:
    // A red 20 x 10 region on bone "arm" (at 20, 0 from the root, turned by `angle`) and a green 10 x 10
    // region on the root, drawn over it with `blend`.
    std::shared_ptr<SkeletonData> twoSlots(const std::string& blend, float angle = 0) {
        tools::SkeletonSpec s;
        s.bones = {bone("root"), bone("arm", "root", 20, 0, angle)};
        s.slots = {slot("red", "arm", "red"), slot("green", "root", "green", blend)};
        tools::SkelSkin skin;
        skin.name = "default";
        skin.attachments = {region("red", "red", 20, 10), region("green", "green", 10, 10, 14, 0)};
        s.skins = {skin};
        s.animations = {animation("lift", {timeline("arm", "translate", {key(0, 0, 0), key(1, 0, 30)})})};
        // The data keeps the atlas (and its textures): they go with it inside the GL thread.
        return load(s, makeAtlas({{"red", 8, 8, 0xFF0000FF}, {"green", 8, 8, 0x00FF00FF}}));
    }
};

TEST_F(SkeletonPixels, RegionsLandWherePoseSaysAndAdditiveSlotsAdd) {
    onGL([&] {
        auto normal = twoSlots("normal");
        auto additive = twoSlots("additive");
        ASSERT_TRUE(normal && additive);
        SkeletonNode* a = SkeletonNode::createWithData(normal.get());
        a->setPosition(30, 30);  // red covers x 40..60, y 25..35; green x 39..49, y 25..35
        root->addChild(a);
        SkeletonNode* b = SkeletonNode::createWithData(additive.get());
        b->setPosition(30, 70);
        root->addChild(b);
        Image img = frame();
        // Normal: red alone, green over red, nothing outside.
        uint32_t p = px(img, 55, 30);
        EXPECT_EQ(ch(p, 0), 255);
        EXPECT_EQ(ch(p, 1), 0);
        p = px(img, 45, 30);
        EXPECT_LT(ch(p, 0), 8);
        EXPECT_GT(ch(p, 1), 247);
        EXPECT_EQ(px(img, 62, 30) >> 8, 0u);
        EXPECT_EQ(px(img, 50, 37) >> 8, 0u);
        // Additive: green added onto red gives yellow; green alone on black stays green.
        p = px(img, 45, 70);
        EXPECT_GT(ch(p, 0), 247);
        EXPECT_GT(ch(p, 1), 247);
        p = px(img, 41, 70);
        EXPECT_GT(ch(p, 0), 247);  // still over red (from 40)
        p = px(img, 55, 70);
        EXPECT_EQ(ch(p, 0), 255);
        EXPECT_EQ(ch(p, 1), 0);

        // The pose moves the region: half way through "lift" the arm is 15 higher.
        a->setAnimation(0, "lift", false);
        a->update(0.5f);
        img = frame();
        EXPECT_EQ(px(img, 55, 30) >> 8, 0u);
        EXPECT_EQ(ch(px(img, 55, 45), 0), 255);
    });
}

TEST_F(SkeletonPixels, AFlipMirrorsTheSkeletonAboutItsOrigin) {
    onGL([&] {
        auto data = twoSlots("normal", 90);  // the arm turned up: red is 10 wide, 20 high at x 20
        ASSERT_TRUE(data);
        SkeletonNode* n = SkeletonNode::createWithData(data.get());
        n->setPosition(64, 40);
        root->addChild(n);
        Image img = frame();
        EXPECT_EQ(ch(px(img, 84, 48), 0), 255);  // right of the origin
        EXPECT_EQ(px(img, 44, 48) >> 8, 0u);
        n->setFlippedX(true);
        img = frame();
        EXPECT_EQ(ch(px(img, 44, 48), 0), 255);  // mirrored to the left
        EXPECT_EQ(px(img, 84, 48) >> 8, 0u);
        EXPECT_GT(ch(px(img, 64 - 14, 40), 1), 247);  // green mirrored too
    });
}

}  // namespace
