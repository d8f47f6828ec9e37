// Pixel test of a demo skeleton ("yun_san" of the built demo content, with its ".sp" table) played
// through fw::AniPlayer on the off-screen GL ES 2 renderer: the player draws what the engine's skeleton
// node draws for the same animation at the same time, and mirrors it with the flip. A missing EGL
// context fails this test.
#include <gtest/gtest.h>

#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/skeleton/SkeletonNode.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/animation/SpineAniPlayer.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "support/GlPixels.h"

using namespace engine;

namespace {

constexpr int W = 128, H = 96;

class SpinePixels : public gdtest::GlPixels<W, H> {
protected:
    void SetUp() override {
        auto& fu = FileUtils::getInstance();
        fu.reset();
        fu.addSearchPath(std::string(GD_ASSETS_DIR) + "/");
        fw::GlobleConfig::getInstance().resetToDefaults();
        fw::EditorDataManager::getInstance().setAnimationDescriptionLoader(nullptr);
        fw::EditorDataManager::getInstance().clearAnimationCaches();
    }
    void TearDown() override {
        fw::EditorDataManager::getInstance().clearAnimationCaches();
        TextureCache::getInstance().removeAllTextures();
        FileUtils::getInstance().reset();
    }
    static int lit(const Image& img) {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if ((px(img, x, y) & 0xFFFFFF00u) != 0) ++n;
        return n;
    }
};

TEST_F(SpinePixels, DemoSkeletonThroughTheFacadeDrawsAsTheSkeletonNode) {
    onGL([&] {
        fw::AniPlayer* a = fw::AniPlayer::create("yun_san", 0, 0, false, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->getPlayerType(), 2);
        auto* p = dynamic_cast<fw::SpineAniPlayer*>(a->getPlayer());
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->getSkeleton(), nullptr);
        a->setPosition(64, 48);
        a->setScale(0.15f);
        root->addChild(a);
        const Image viaPlayer = frame();
        const int n = lit(viaPlayer);
        EXPECT_GT(n, 300);  // the glow, the stars and the clouds
        EXPECT_LT(n, W * H);

        // the same skeleton, animation and time straight through the engine's node
        a->removeFromParent();
        SkeletonNode* s = SkeletonNode::createWithFile("EFFECT/yun_san.json", "EFFECT/yun_san.atlas");
        ASSERT_NE(s, nullptr);
        s->setAnimation(0, "animation", true);
        s->update(p->getSkeleton()->getCurrent(0)->getTrackTime());
        s->setPosition(64, 48);
        s->setScale(0.15f);
        root->addChild(s);
        const Image direct = frame();
        int differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(ch(px(viaPlayer, x, y), c) - ch(px(direct, x, y), c)) > 2) ++differ;
        EXPECT_EQ(differ, 0);

        // mirrored by the player's flip: the left half becomes the right half
        s->removeFromParent();
        root->addChild(a);
        a->getPlayer()->setFlippedX(true);
        const Image flipped = frame();
        int mismatched = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (std::abs(ch(px(viaPlayer, x, y), 0) - ch(px(flipped, W - 1 - x, y), 0)) > 24) ++mismatched;
        EXPECT_LT(mismatched, W * H / 50) << "of " << n;
    });
}

}  // namespace
