// The demo particle effects: "ParticleEx/particle.bin" and "Scene/flyer.bin" load from the assets, every
// effect name the game fires (in code and in the demo editor data) is there, and each plays to its end
// and leaves its parent.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/play/FwBoardFx.h"
#include "data/rundata/RDEffectData.h"
#include "data/rundata/RDElementData.h"
#include "data/rundata/RDGeneralData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/particle/ParticleRandom.h"

namespace {

using RDM = qel::RunDataManager;
// The directory comes from a build macro and has no slash at its end here; each use adds its own.
const std::string kAssets = GD_ASSETS_DIR;

// The names that game code passes to createParticleGroupByName.
const char* const kFiredNames[] = {
    "get_out", "get_in", "shencheng", "get_target", "xinbaoshi_small_poom", "xbs_guanqia_xing",
    "truntable_fireflower", "xbs_js", "guanqian", "get_key", "item_effect", "diamond_01", "xxbs_yezi_01",
    "chongneng_xiaoqipao", "chongneng_qipao", "chongneng_waiguang", "yeti_jianshe", "chongneng_bianhuan", "+3",
    "4xiao_shu_new", "4xiao_heng_new", "vd_xiayu", "vic", "poom_big_green", "poom_small_green", "poom_big_blue",
    "poom_small_blue", "poom_big_purple", "poom_small_purple", "stars", "bk_guangxz_1", "followgift",
};

// Loads the effect file anew for each test, because the effect manager, the director and the file
// utilities are shared instances that would carry state from one test to the next.
class DemoParticles : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        engine::FileUtils::getInstance().reset();
        // The path has to be set before initWithFile, which is given a name relative to the
        // assets.
        engine::FileUtils::getInstance().setSearchPaths({kAssets + "/"});
        mgr().reset();
        // A fatal failure in SetUp makes the test framework skip the test body, while TearDown
        // still runs.
        ASSERT_TRUE(mgr().initWithFile("ParticleEx/particle.bin"));
    }
    void TearDown() override {
        // The director lets go of its running scene before the effect data is reset.
        engine::Director::getInstance().reset();
        engine::FileUtils::getInstance().reset();
        mgr().reset();
    }
    static fw::ExtendParticleDataManager& mgr() { return fw::ExtendParticleDataManager::getInstance(); }
};

TEST_F(DemoParticles, EveryNameTheGameFiresExists) {
    // Names come from the fixed list, the element table, the effect groups and one general text.
    // The set merges those that occur more than once.
    std::set<std::string> names(std::begin(kFiredNames), std::end(kFiredNames));
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    ASSERT_TRUE(edm.initGameDataWithFile(kAssets + "/gamedata.bin"));
    // Cleared before filling, so rows left by another test are not mixed with those of the demo
    // data.
    RDM::getInstance().clear();
    RDM::getInstance().initDatas();
    for (const auto& e : RDM::getInstance().getTable<qel::RDElementData>(RDM::ELEMENT)->getElements())
        if (!e.second.deadParticle.empty()) names.insert(e.second.deadParticle);
    auto* effects = RDM::getInstance().getTable<qel::RDEffectData>(RDM::EFFECT);
    for (int g = 0; g < qel::RDEffectData::kGroupCount; ++g)
        for (const auto& v : effects->getGroup(g)) {
            // A row can name two effects, and an empty text means that it has none.
            if (!v.particle.empty()) names.insert(v.particle);
            if (!v.boneParticle.empty()) names.insert(v.boneParticle);
        }
    // This refers into the table itself, so it must not be used after the clear() at the end of
    // the test.
    const std::string& superTime = RDM::getInstance().getTable<qel::RDGeneralData>(RDM::GENERAL)->getGeneralData()->text15;
    if (!superTime.empty()) names.insert(superTime);
    // A missing name does not stop the loop, so one run reports them all.
    for (const auto& n : names) EXPECT_TRUE(mgr().hasParticleGroup(n)) << "no effect named \"" << n << "\"";
    // Every description belongs to an emitter of a group, and every emitter has its description.
    for (const auto& g : mgr().getParticleGroups())
        for (const auto& l : g.second.layers)
            for (const auto& e : l.second.emitters) {
                EXPECT_NE(mgr().getParticleDataByNamePath(e.second.namePath), nullptr) << e.second.namePath;
                // Child emitters have descriptions of their own; they are checked one level deep.
                for (const auto& c : e.second.children)
                    EXPECT_NE(mgr().getParticleDataByNamePath(c.second.namePath), nullptr) << c.second.namePath;
            }
    RDM::getInstance().clear();
}

TEST_F(DemoParticles, EachEffectPlaysAndLeavesItsParent) {
    // A fixed seed makes the particles the same in each run.
    fw::ParticleRandom::setSeed(3);
    auto* scene = engine::Scene::create();
    engine::Director::getInstance().runWithScene(scene);
    // Holds a reference to each group. Without it a group could be freed on leaving the scene, and
    // the check of its parent at the end would read a dead object.
    std::vector<engine::RefPtr<fw::ParticleGroup>> playing;
    for (const auto& g : mgr().getParticleGroups()) {
        fw::ParticleGroup* fx = mgr().playParticleGroupOnNode(g.first, scene, engine::Vec2(360, 640));
        ASSERT_NE(fx, nullptr) << g.first;
        playing.emplace_back(fx);
    }
    bool drewParticles = false;
    // 600 steps of 1/60 second are 10 seconds of game time, within which each effect has to
    // finish; an endless one fails the last check.
    for (int t = 0; t < 600; ++t) {
        engine::Director::getInstance().tick(1.f / 60);
        // After 11 steps, about 0.18 seconds, the effects must still be on stage. This keeps one
        // that vanishes at once from passing as finished.
        if (t == 10) {
            for (auto& fx : playing) EXPECT_TRUE(fx->isRunning()) << fx->getName();
        }
        // Gathers over the frames, since the effects have ended by the last one; a single frame
        // that drew quads is enough.
        drewParticles |= engine::Director::getInstance().getRenderer()->stats().quads > 0;
    }
    EXPECT_TRUE(drewParticles);
    for (auto& fx : playing) EXPECT_EQ(fx->getParent(), nullptr) << fx->getName() << " is still on stage";
}

TEST_F(DemoParticles, TheBoardGetsItsEffectsFromTheParticleFile) {
    engine::RefPtr<engine::Node> out(FwBoardFx::instance().createParticle("get_out"));
    ASSERT_NE(out.get(), nullptr);
    EXPECT_EQ(out->getName(), "get_out");
    // A plain node with the right name would pass the check above, so the type is tested too.
    EXPECT_NE(dynamic_cast<fw::ParticleGroup*>(out.get()), nullptr);
    EXPECT_EQ(FwBoardFx::instance().createParticle("no_such_effect"), nullptr);
    // No frame is run in this test, so the pool is emptied by hand. The effect lives on through
    // the reference in out.
    engine::AutoreleasePool::current().clear();
}

TEST(DemoFlyer, TheTableLoads) {
    auto& m = fw::ParticleDataManager::getInstance();
    // This test does not use the fixture, so it resets the shared manager and sets the search path
    // itself.
    m.reset();
    engine::FileUtils::getInstance().setSearchPaths({kAssets + "/"});
    ASSERT_TRUE(m.initWithFile("Scene/flyer.bin"));
    EXPECT_EQ(m.getRowCount(), 2);
    EXPECT_EQ(m.getRows()[0][0].name, "coin_fly");
    // The particle settings named by the table must be found under their path and be a dictionary.
    EXPECT_TRUE(m.getParticleValueMapBy("particles/sparkle_glow.plist")->isDict());
    // Leaves neither the table nor the assets path behind for later tests.
    m.reset();
    engine::FileUtils::getInstance().reset();
}

}  // namespace
