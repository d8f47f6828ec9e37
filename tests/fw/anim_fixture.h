/*
 * Rebuilds the engine's shared state for each test, because the director, search paths,
 * configuration, sound manager and caches are singletons that outlive a single test. Set-up points
 * the file search at the temporary folder first, since the sound list is written there and read
 * back by relative name, and starts the scene last. A test then saves its clips and pictures,
 * creates players and advances frames. Sound paths and log lines collect in two vectors for the
 * test to compare.
 */
#pragma once
// Shared set-up of the animation tests: a fresh director and scene, a temporary assets folder holding
// the clip files the test writes (".actor" by the writer, pictures under "vfs/"), a scene configuration
// that names them, a three-entry sound table played through a recording player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ActorWriter.h"
#include "OutputStream.h"
#include "PictureWriter.h"
#include "SceneConfigWriter.h"
#include "SoundListWriter.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Engine.h"
#include "fw/silent_sound_player.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/sound/SoundManager.h"
#include "support/TempDir.h"

namespace animtest {

class SoundLog : public gdtest::SilentSoundPlayer {
public:
    // The vector is borrowed: it must outlive this player, so TearDown sets the manager's player
    // to null while the fixture still exists.
    explicit SoundLog(std::vector<std::string>* played) : played_(played) {}
    int play(const std::string& path, bool, float, const engine::AudioProfile*) override {
        played_->push_back(path);
        // The result is the new length of the list, so the first sound returns 1 and the second 2.
        return int(played_->size());
    }

private:
    std::vector<std::string>* played_;
};

class AnimTest : public ::testing::Test {
protected:
    // Animation classes of the scene configuration, in id order.
    std::vector<std::string> classes = {"walk", "jump", "both", "sponly", "broken"};

    void SetUp() override {
        engine::Director::getInstance().reset();
        engine::MainThreadQueue::getInstance().clear();
        auto& fu = engine::FileUtils::getInstance();
        fu.reset();
        fu.addSearchPath(tmp.path());
        fw::GlobleConfig::getInstance().resetToDefaults();
        tools::SceneConfigFile cfg;
        // Names are read here once, so a derived fixture that changes them must do so before
        // calling this SetUp.
        for (const std::string& c : classes) cfg.classes.push_back({c, false, 0, 0, 0});
        cfg.images = {{"glow.png", true}, {"plain.png", false}};
        std::vector<uint8_t> bytes = tools::buildSceneConfig(cfg);
        // A failed assertion leaves only this function; a derived SetUp that called it still runs
        // on.
        ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithData(bytes.data(), bytes.size()));
        std::vector<uint8_t> sounds;
        ASSERT_TRUE(tools::writeSoundList({"s0.wav", "s1.wav", "s2.wav"}, sounds));
        save("Scene/music.bin", sounds);
        auto& sm = fw::SoundManager::getInstance();
        sm.resetState();
        sm.setPlayer(std::make_unique<SoundLog>(&played));
        ASSERT_TRUE(sm.initWithFile("Scene/music.bin"));
        fw::EditorDataManager::getInstance().setAnimationDescriptionLoader(nullptr);
        // Clips are cached by name, so a "walk" parsed in an earlier test could otherwise stand in
        // for the one this test writes.
        fw::EditorDataManager::getInstance().clearAnimationCaches();
        engine::setLogSink([this](engine::LogLevel l, const std::string& line) {
            // Warnings are kept as well as errors, but only from here on; messages from the
            // loading above are not in the list.
            if (l >= engine::LogLevel::Warning) logged.push_back(line);
        });
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        tick();
    }
    void TearDown() override {
        engine::Director::getInstance().reset();
        engine::MainThreadQueue::getInstance().clear();
        // The sink captures this fixture and must be gone before the object is destroyed.
        engine::setLogSink(nullptr);
        fw::EditorDataManager::getInstance().clearAnimationCaches();
        fw::SceneCommonDataManager::getInstance().clear();
        auto& sm = fw::SoundManager::getInstance();
        sm.setPlayer(nullptr);
        sm.resetState();
        engine::TextureCache::getInstance().removeAllTextures();
        fw::GlobleConfig::getInstance().resetToDefaults();
        engine::FileUtils::getInstance().reset();
    }
    void save(const std::string& name, const std::vector<uint8_t>& bytes) {
        tools::OutputStream o;
        o.WriteBytes(bytes);
        ASSERT_TRUE(o.saveToFile(tmp.file(name)));
    }
    void saveClip(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_FALSE(bytes.empty());
        save("ANIMATION/" + name + ".actor", bytes);
    }
    // The name carries its extension, unlike saveClip's. The colour has red in the top byte and
    // alpha in the lowest: 0xFF0000FF is opaque red.
    void savePicture(const std::string& name, int w, int h, uint32_t rgba) {
        std::vector<uint8_t> png;
        ASSERT_TRUE(tools::encodePngCanvas(tools::Canvas(w, h, rgba), png));
        save("vfs/" + name, png);
    }
    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(1.f / 60.f);
    }
    // The position equals the configuration's id because SetUp adds the classes in this order:
    // "walk" gives 0, "sponly" 3, an unlisted name -1.
    int classId(const std::string& name) const {
        for (size_t i = 0; i < classes.size(); ++i)
            if (classes[i] == name) return int(i);
        return -1;
    }

    gdtest::TempDir tmp;
    engine::Scene* scene = nullptr;
    std::vector<std::string> played;
    std::vector<std::string> logged;
};

}  // namespace animtest
