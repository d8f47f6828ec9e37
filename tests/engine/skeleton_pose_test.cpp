// Skeleton poses: world transforms with inherit flags, curves, stepped attachments, skins and attachment
// vertices, computed by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/skeleton/AnimationState.h"
#include "skeleton_fixture.h"

using namespace engine;
using namespace skeltest;

namespace {

void expectWorld(const Bone& b, float a, float bb, float c, float d, float x, float y) {
    SCOPED_TRACE(b.getData().name);
    EXPECT_NEAR(b.getA(), a, 1e-4f);
    EXPECT_NEAR(b.getB(), bb, 1e-4f);
    EXPECT_NEAR(b.getC(), c, 1e-4f);
    EXPECT_NEAR(b.getD(), d, 1e-4f);
    EXPECT_NEAR(b.getWorldX(), x, 1e-4f);
    EXPECT_NEAR(b.getWorldY(), y, 1e-4f);
}

// root: at (10, 20), turned 90, x scale 2. mid: (5, 0) under root, y axis sheared 45. noRot: (0, 4) under
// mid, takes mid's scale but not its turn. noScale: (1, 0) under noRot, turned 30, takes the turn only.
tools::SkeletonSpec chain() {
    tools::SkeletonSpec s;
    s.name = "chain";
    tools::SkelBone root = bone("root", "", 10, 20, 90);
    root.scaleX = 2;
    tools::SkelBone mid = bone("mid", "root", 5, 0);
    mid.shearY = 45;
    tools::SkelBone noRot = bone("noRot", "mid", 0, 4);
    noRot.inheritRotation = false;
    tools::SkelBone noScale = bone("noScale", "noRot", 1, 0, 30);
    noScale.inheritScale = false;
    s.bones = {root, mid, noRot, noScale};
    return s;
}

TEST(SkeletonPose, WorldTransformsOfAChainFollowRotationScaleShearAndInheritFlags) {
    auto data = load(chain());
    ASSERT_TRUE(data);
    Skeleton sk(*data);
    sk.updateWorldTransform();
    const float h = std::sqrt(0.5f);  // sin 45 = cos 45
    // root: columns (cos 90 * 2, sin 90 * 2) and (-sin 90, cos 90).
    expectWorld(sk.getBones()[0], 0, -1, 2, 0, 10, 20);
    // mid = root x [[1, -h], [0, h]] at root x (5, 0) + (10, 20).
    expectWorld(sk.getBones()[1], 0, -h, 2, -2 * h, 10, 30);
    // noRot: diag(|mid column 1| = 2, |mid column 2| = sqrt(h^2 + 4h^2)) at mid x (0, 4) + (10, 30).
    const float s2 = std::sqrt(h * h + 4 * h * h);
    expectWorld(sk.getBones()[2], 2, 0, 0, s2, 10 - 4 * h, 30 - 8 * h);
    // noScale: noRot's unit axes (none turned) x rotation 30, at noRot x (1, 0).
    expectWorld(sk.getBones()[3], std::cos(0.5235988f), -0.5f, 0.5f, std::cos(0.5235988f), 12 - 4 * h, 30 - 8 * h);
    EXPECT_NEAR(sk.getBones()[3].getWorldRotationX(), 30, 1e-3f);
    EXPECT_NEAR(sk.getBones()[2].getWorldScaleX(), 2, 1e-4f);
    const Vec2 back = sk.getBones()[1].worldToLocal(sk.getBones()[1].localToWorld(Vec2(3, -7)));
    EXPECT_NEAR(back.x, 3, 1e-3f);
    EXPECT_NEAR(back.y, -7, 1e-3f);

    // A horizontal flip mirrors x of every world matrix and position.
    sk.flipX = true;
    sk.updateWorldTransform();
    expectWorld(sk.getBones()[0], 0, 1, 2, 0, -10, 20);
    expectWorld(sk.getBones()[1], 0, h, 2, -2 * h, -10, 30);
    expectWorld(sk.getBones()[2], -2, 0, 0, s2, -10 + 4 * h, 30 - 8 * h);
}

TEST(SkeletonPose, CurvesGiveTheirValuesAtFixedTimes) {
    // One rotate key pair 0 -> 100 degrees over 1 s per curve type.
    struct Case {
        const char* kind;
        float cx1, cy1, cx2, cy2;
        float at[4];      // times
        float angle[4];   // expected
    };
    const Case cases[] = {
        {"linear", 0, 0, 1, 1, {0, 0.25f, 0.5f, 1}, {0, 25, 50, 100}},
        {"stepped", 0, 0, 1, 1, {0, 0.5f, 0.999f, 1}, {0, 0, 0, 100}},
        // x(t) = t: the curve is y = 3t^2 - 2t^3.
        {"bezier", 1.f / 3, 0, 2.f / 3, 1, {0.25f, 0.5f, 0.75f, 1}, {15.625f, 50, 84.375f, 100}},
        // Symmetric ease: half way in time is half way in value.
        {"bezier", 0.5f, 0, 0.5f, 1, {0, 0.5f, 1, 1}, {0, 50, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        tools::SkeletonSpec s;
        s.bones = {bone("root")};
        tools::SkelKey k0 = key(0, 0), k1 = key(1, 100);
        k0.curve.kind = c.kind;
        k0.curve.cx1 = c.cx1;
        k0.curve.cy1 = c.cy1;
        k0.curve.cx2 = c.cx2;
        k0.curve.cy2 = c.cy2;
        s.animations = {animation("turn", {timeline("root", "rotate", {k0, k1})})};
        auto data = load(s);
        ASSERT_TRUE(data);
        Skeleton sk(*data);
        for (int i = 0; i < 4; ++i) {
            sk.setToSetupPose();
            data->animations[0]->getPoseTimelines()[0]->pose(sk, c.at[i], 1.f);
            EXPECT_NEAR(sk.getBones()[0].rotation, c.angle[i], 2e-3f) << "at " << c.at[i];
        }
    }
    EXPECT_FLOAT_EQ(bezierCurve(0.2f, 0.4f, 0.6f, 0.8f, 0.f), 0.f);
    EXPECT_FLOAT_EQ(bezierCurve(0.2f, 0.4f, 0.6f, 0.8f, 1.f), 1.f);

    // The timelines' quick evaluation agrees with the exact curve everywhere, also for steep and flat ends.
    const float controls[][4] = {{0, 0, 1, 1}, {0.9f, 0, 0.1f, 1}, {0, 1.5f, 0, -0.5f}, {1, 0, 1, 0}, {0.42f, 0, 0.58f, 1}};
    for (const auto& c : controls) {
        BoneTimeline tl(BoneTimeline::Rotate, 0, 2);
        const float v0 = 0, v1 = 100;
        tl.setKey(0, 0, &v0);
        tl.setKey(1, 1, &v1);
        tl.setCurve(0, CurveType::Bezier, c[0], c[1], c[2], c[3]);
        for (int i = 0; i <= 200; ++i) {
            const float f = float(i) / 200;
            float v = 0;
            ASSERT_TRUE(tl.valuesAt(f, &v));
            EXPECT_NEAR(v, 100 * bezierCurve(c[0], c[1], c[2], c[3], f), 0.05f) << c[0] << " " << c[2] << " at " << f;
        }
    }
}

TEST(SkeletonPose, SteppedAttachmentsSwitchAtTheExactKeyAndSkinsReplaceByName) {
    tools::SkeletonSpec s;
    s.bones = {bone("root")};
    s.slots = {slot("body", "root", "a")};
    tools::SkelSkin def;
    def.name = "default";
    def.attachments = {region("body", "a", 10, 10), region("body", "b", 20, 20)};
    tools::SkelSkin red;
    red.name = "red";
    def.attachments.push_back(region("body", "c", 5, 5));
    red.attachments = {region("body", "a", 30, 30)};
    s.skins = {def, red};
    s.animations = {animation("swap", {timeline("body", "attachment",
                                                {textKey(0.5f, "b"), textKey(0.75f, ""), textKey(1, "a")})})};
    auto data = load(s);
    ASSERT_TRUE(data);
    Skeleton sk(*data);
    auto shown = [&] {
        Attachment* a = sk.getSlots()[0].getAttachment();
        return a ? a->getName() + "/" + std::to_string(int(static_cast<RegionAttachment*>(a)->width)) : std::string("-");
    };
    EXPECT_EQ(shown(), "a/10");
    const Timeline* tl = data->animations[0]->getPoseTimelines()[0];
    const struct {
        float t;
        const char* want;
    } at[] = {{0.f, "a/10"}, {0.4999f, "a/10"}, {0.5f, "b/20"}, {0.7499f, "b/20"}, {0.75f, "-"}, {1.f, "a/10"}};
    for (const auto& c : at) {
        tl->pose(sk, c.t, 1.f);
        EXPECT_EQ(shown(), c.want) << "at " << c.t;
    }
    // The skin's "a" stands in for the default skin's; unknown skins change nothing.
    EXPECT_TRUE(sk.setSkin("red"));
    EXPECT_EQ(shown(), "a/30");
    EXPECT_FALSE(sk.setSkin("blue"));
    EXPECT_EQ(sk.getSkin()->getName(), "red");
    EXPECT_TRUE(sk.setAttachment("body", "c"));  // only in the default skin: still found
    EXPECT_EQ(shown(), "c/5");
    EXPECT_FALSE(sk.setAttachment("body", "zz"));
    EXPECT_FALSE(sk.setAttachment("nobody", "a"));
    EXPECT_TRUE(sk.setSkin(""));
    sk.setSlotsToSetupPose();
    EXPECT_EQ(shown(), "a/10");
}

TEST(SkeletonPose, AttachmentVerticesAndTextureCoordinatesFollowTheBoneAndTheRegion) {
    // A region turned in the atlas and one that is not; a bounding box and a mesh weighted on two bones.
    auto atlas = makeAtlas({{"flat", 8, 4, 0xFF0000FF}, {"turned", 6, 12, 0x00FF00FF, true}}, false);
    const AtlasRegion* flat = atlas->findRegion("flat");
    const AtlasRegion* turned = atlas->findRegion("turned");
    ASSERT_TRUE(flat && turned);
    EXPECT_TRUE(turned->rotated);
    EXPECT_EQ(turned->width, 12);  // stored turned: 12 wide, 6 high
    EXPECT_EQ(turned->height, 6);

    tools::SkeletonSpec s;
    s.bones = {bone("root", "", 100, 50, 90), bone("tip", "root", 10, 0)};
    s.slots = {slot("a", "root", "flat"), slot("b", "root", "turned"), slot("box", "tip", "hit"),
               slot("m", "root", "mesh")};
    tools::SkelSkin def;
    def.name = "default";
    tools::SkelAttachment r = region("a", "flat", 8, 4, 2, 0);
    tools::SkelAttachment t = region("b", "turned", 6, 12);
    tools::SkelAttachment box;
    box.slot = "box";
    box.name = "hit";
    box.type = "boundingbox";
    box.vertices = {0, 0, 4, 0, 4, 2};
    tools::SkelAttachment mesh;
    mesh.slot = "m";
    mesh.name = "mesh";
    mesh.type = "mesh";
    mesh.path = "flat";
    mesh.weights = {{{"root", 0, 0, 1}}, {{"root", 10, 0, 0.5f}, {"tip", 0, 0, 0.5f}}, {{"tip", 0, 2, 1}}};
    mesh.uvs = {0, 0, 1, 0, 1, 1};
    mesh.triangles = {0, 1, 2};
    def.attachments = {r, t, box, mesh};
    s.skins = {def};
    auto data = load(s, atlas);
    ASSERT_TRUE(data);
    Skeleton sk(*data);
    sk.updateWorldTransform();
    std::vector<float> v;
    // Region: corners (-2..6, -2..2) in bone space, bone turned 90 at (100, 50): x' = 100 - y, y' = 50 + x.
    sk.computeWorldVertices(sk.getSlots()[0], v);
    const float want[8] = {102, 48, 98, 48, 98, 56, 102, 56};  // bottom-left, top-left, top-right, bottom-right
    ASSERT_EQ(v.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(v[size_t(i)], want[i], 1e-3f) << i;
    const auto* ra = static_cast<const RegionAttachment*>(sk.getSlots()[0].getAttachment());
    const float uvFlat[8] = {flat->u, flat->v2, flat->u, flat->v, flat->u2, flat->v, flat->u2, flat->v2};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(ra->uvs[i], uvFlat[i]);
    // The turned region: the picture's bottom-left is the stored top-left.
    const auto* rt = static_cast<const RegionAttachment*>(sk.getSlots()[1].getAttachment());
    const float uvTurned[8] = {turned->u, turned->v, turned->u2, turned->v, turned->u2, turned->v2, turned->u, turned->v2};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(rt->uvs[i], uvTurned[i]);
    // Bounding box on tip (at 100, 60, turned 90).
    sk.computeWorldVertices(sk.getSlots()[2], v);
    const float wantBox[6] = {100, 60, 100, 64, 98, 64};
    ASSERT_EQ(v.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[size_t(i)], wantBox[i], 1e-3f) << i;
    // Mesh: vertex 1 is half root (10, 0) -> (100, 60), half tip (0, 0) -> (100, 60).
    sk.computeWorldVertices(sk.getSlots()[3], v);
    const float wantMesh[6] = {100, 50, 100, 60, 98, 60};
    ASSERT_EQ(v.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[size_t(i)], wantMesh[i], 1e-3f) << i;
    Rect bounds;
    ASSERT_TRUE(sk.getBounds(bounds));  // regions and mesh, not the box
    EXPECT_NEAR(bounds.getMinX(), 94, 1e-3f);
    EXPECT_NEAR(bounds.getMaxY(), 60, 1e-3f);
}

}  // namespace
