// Resource preloading: "resourceConfig.json" into the lists by kind, one resource per frame with the
// progress the title's bar shows, the completion in the frame of the last entry, and what a missing,
// empty or odd file gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "SkeletonAtlasWriter.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/image/ImageLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "fw/silent_sound_player.h"
#include "qelCore/component/editorData/DefaultAnimationLoader.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ParticleDataManager.h"
#include "qelCore/sound/SoundManager.h"
#include "support/HeldImageLoader.h"
#include "support/TempDir.h"
#include "ui/FrameLoader.h"
#include "ui/LoadResourceProcessor.h"
#include "ui/ResourceManager.h"

namespace {

// Records what the sound manager preloads.
class RecordingPlayer : public gdtest::SilentSoundPlayer {
public:
    explicit RecordingPlayer(std::vector<std::string>* log) : log_(log) {}
    void preload(const std::string& path) override { log_->push_back("sound " + path); }

private:
    std::vector<std::string>* log_;
};

class ResourcePreload : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        auto& fu = engine::FileUtils::getInstance();
        fu.reset();
        fu.setSearchPaths({tmp.path()});
        ResourceManager::getInstance().clear();
        fw::SoundManager::getInstance().setPlayer(std::make_unique<RecordingPlayer>(&loaded));
    }
    void TearDown() override {
        fw::SoundManager::getInstance().setPlayer(nullptr);
        ResourceManager::getInstance().clear();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::FileUtils::getInstance().reset();
        engine::Director::getInstance().reset();
    }
    void config(const std::string& json) { std::ofstream(tmp.path() + "resourceConfig.json") << json; }
    void picture(const std::string& name) {
        tools::Canvas c(4, 4, 0xFF0000FF);
        if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(tools::encodeJpeg(c, 90, bytes));
            ASSERT_TRUE(tools::writeBytes(tmp.path() + name, bytes));
        } else {
            ASSERT_TRUE(tools::writePngFile(tmp.path() + name, c));
        }
    }
    // Starts a processor that records progress and completion.
    void start() {
        auto* p = new LoadResourceProcessor();
        p->progressCallback = [this](float percent) { progress.push_back(percent); };
        p->completionCallback = [this] { ++completed; };
        p->start();
    }
    static void frame() { engine::Director::getInstance().tick(1.f / 60); }

    gdtest::TempDir tmp;
    std::vector<std::string> loaded;
    std::vector<float> progress;
    int completed = 0;
};

TEST_F(ResourcePreload, TheListsComeInKindOrderWhateverTheFileOrder) {
    config(
        R"({"png": ["a.png", "b.png"], "skeleton": ["yun"], "jpg": ["c.jpg"], "music": ["m1.ogg", "m2.ogg"],
               "plist": ["p.plist"], "sound": ["ignored.wav"], "other": 3})");
    ResourceManager& rm = ResourceManager::getInstance();
    rm.loadResourceConfig("resourceConfig.json");
    const auto& lists = rm.getResourceLists();
    ASSERT_EQ(lists.size(), 11u);
    EXPECT_EQ(lists[kFrameLoaderPlist], (std::vector<std::string>{"p.plist"}));
    EXPECT_EQ(lists[kFrameLoaderMusic], (std::vector<std::string>{"m1.ogg", "m2.ogg"}));
    EXPECT_EQ(lists[kFrameLoaderPng], (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(lists[kFrameLoaderJpg], (std::vector<std::string>{"c.jpg"}));
    EXPECT_EQ(lists[kFrameLoaderSkeleton], (std::vector<std::string>{"yun"}));
    EXPECT_TRUE(lists[kFrameLoaderSound].empty());
    // A loader gets particle descriptions, music, PNG, JPG, skeletons.
    FrameLoader* l = new FrameLoader();
    rm.initFrameLoader(l);
    std::vector<std::string> order;
    for (const auto& r : l->resources) order.push_back(std::to_string(r.type) + ":" + r.name);
    EXPECT_EQ(order, (std::vector<std::string>{"1:p.plist", "4:m1.ogg", "4:m2.ogg", "7:a.png", "7:b.png",
                                               "8:c.jpg", "10:yun"}));
    l->resources.clear();
    l->load();  // no entries: completes and deletes itself
    // A second read appends the names again.
    rm.loadResourceConfig("resourceConfig.json");
    EXPECT_EQ(rm.getResourceLists()[kFrameLoaderMusic].size(), 4u);
}

// Each damage of the file is one error line naming it (an empty object is no damage).
TEST_F(ResourcePreload, FilesThatGiveNothing) {
    const struct {
        const char* text;
        const char* said;  // in the one line logged; null: no line
    } cases[] = {
        {"", "missing or empty"},
        {"[\"a.png\"]", "not a JSON object"},
        {"{\"png\": \"a.png\"}", "\"png\" is not a list"},
        {"{\"png\": [1, 2]}", "2 entries of \"png\" are not file names"},
        {"{\"png\": [\"a.png\"", "not JSON"},
        {"{}", nullptr},
        {"not json", "not JSON"},
    };
    std::vector<std::string> lines;
    engine::setLogSink([&lines](engine::LogLevel level, const std::string& line) {
        if (level >= engine::LogLevel::Warning) lines.push_back(line);
    });
    for (const auto& c : cases) {
        const char* text = c.text;
        SCOPED_TRACE(text);
        ResourceManager::getInstance().clear();
        config(text);
        lines.clear();
        ResourceManager::getInstance().loadResourceConfig("resourceConfig.json");
        if (c.said) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("resourceConfig.json"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());
        }
        for (const auto& list : ResourceManager::getInstance().getResourceLists()) EXPECT_TRUE(list.empty());
        progress.clear();
        completed = 0;
        start();  // completes inside start, without a progress report
        EXPECT_EQ(completed, 1);
        EXPECT_TRUE(progress.empty());
    }
    ResourceManager::getInstance().clear();
    lines.clear();
    ResourceManager::getInstance().loadResourceConfig("missing.json");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("missing.json"), std::string::npos) << lines[0];
    EXPECT_EQ(ResourceManager::getInstance().getResourceLists().size(), 11u);
    ResourceManager::getInstance().loadResourceConfig(nullptr);
    engine::setLogSink(nullptr);
}

TEST_F(ResourcePreload, OneResourcePerFrameWithTheProgressOfTheBar) {
    picture("a.png");
    picture("c.jpg");
    std::ofstream(tmp.path() + "p.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>maxParticles</key>"
           "<integer>5</integer></dict></plist>";
    config(R"({"png": ["a.png"], "jpg": ["c.jpg"], "music": ["m.ogg"], "plist": ["p.plist"]})");
    ResourceManager::getInstance().loadResourceConfig("resourceConfig.json");
    const size_t descriptions = fw::ParticleDataManager::getInstance().cachedDescriptionCount();
    start();
    EXPECT_TRUE(progress.empty());  // nothing before the first frame
    frame();
    EXPECT_EQ(progress, (std::vector<float>{0.f}));
    EXPECT_EQ(fw::ParticleDataManager::getInstance().cachedDescriptionCount(), descriptions + 1);
    frame();
    EXPECT_EQ(loaded, (std::vector<std::string>{"sound m.ogg"}));
    EXPECT_EQ(engine::TextureCache::getInstance().getTextureForKey("a.png"), nullptr);
    frame();
    EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(completed, 0);
    frame();
    EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey("c.jpg"), nullptr);
    // Completion follows the last report in the same frame.
    EXPECT_EQ(progress, (std::vector<float>{0.f, 25.f, 50.f, 75.f}));
    EXPECT_EQ(completed, 1);
    frame();
    EXPECT_EQ(progress.size(), 4u);
}

TEST_F(ResourcePreload, ThirdsAreNotRoundedAndAMissingResourceDoesNotStopTheRun) {
    config(R"({"png": ["missing1.png", "missing2.png", "missing3.png"]})");
    ResourceManager::getInstance().loadResourceConfig("resourceConfig.json");
    start();
    for (int i = 0; i < 5; ++i) frame();
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_FLOAT_EQ(progress[1], 33.333332f);
    EXPECT_EQ(progress[1], 100.f / 3.f);
    EXPECT_EQ(progress[2], 200.f / 3.f);
    EXPECT_EQ(completed, 1);
}

// A skeleton's atlas pages decode on the loader thread from the start of the run; the skeleton's frame
// waits by frame while they are on their way (nothing is read or decoded in that frame, the progress
// holds), then loads it from the cached pages, the entries in their order.
TEST_F(ResourcePreload, ASkeletonWaitsByFrameForItsAtlasPages) {
    const std::string atlasPath = fw::GlobleConfig::getInstance().getSpineAtlasDataPath("yun");
    const std::string folder = atlasPath.substr(0, atlasPath.rfind('/') + 1);
    tools::PackedAtlas packed;
    ASSERT_TRUE(
        tools::packSkeletonAtlas({{"cloud", tools::Canvas(8, 6, 0xFFFFFFFF)}}, "yun", 64, 64, packed));
    ASSERT_EQ(packed.pages.size(), 1u);
    std::filesystem::create_directories(tmp.path() + folder);
    std::ofstream(tmp.path() + atlasPath) << tools::writeSkeletonAtlas(packed.data);
    ASSERT_TRUE(tools::writePngFile(tmp.path() + folder + packed.data.pages[0].file, packed.pages[0]));
    const std::string page = folder + packed.data.pages[0].file;
    fw::EditorDataManager::getInstance().clearAnimationCaches();
    fw::DefaultAnimationLoader::setSkeletalReaders(
        [this](const std::string& name) -> std::shared_ptr<fw::SpineAnimationData> {
            loaded.push_back("skeleton " + name);
            return nullptr;
        },
        nullptr);
    gdtest::HeldImageLoader held;  // "on its way" for as long as the test needs
    config(R"({"skeleton": ["yun"], "music": ["m.ogg"]})");
    ResourceManager::getInstance().loadResourceConfig("resourceConfig.json");
    start();
    auto& cache = engine::TextureCache::getInstance();
    EXPECT_TRUE(cache.isLoading(page));
    frame();
    EXPECT_EQ(loaded, (std::vector<std::string>{"sound m.ogg"}));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(loaded, (std::vector<std::string>{"sound m.ogg"}));  // the skeleton's frame waits
    EXPECT_EQ(progress, (std::vector<float>{0.f}));
    EXPECT_EQ(completed, 0);
    held.open();
    engine::ImageLoader::getInstance().wait();
    frame();
    EXPECT_EQ(loaded, (std::vector<std::string>{"sound m.ogg", "skeleton yun"}));
    EXPECT_EQ(progress, (std::vector<float>{0.f, 50.f}));
    EXPECT_EQ(completed, 1);
    engine::Texture2D* t = cache.getTextureForKey(page);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), packed.pages[0].width);
    fw::DefaultAnimationLoader::setSkeletalReaders(nullptr, nullptr);
    fw::EditorDataManager::getInstance().clearAnimationCaches();
    engine::MainThreadQueue::getInstance().drain();
}

// A run the engine drops before it completed (a reset, the end of the program) takes its loader and
// processor with it: nothing is left behind, and its completion never runs.
TEST_F(ResourcePreload, ARunDroppedUnfinishedLeavesNothingBehind) {
    config(R"({"music": ["m1.ogg", "m2.ogg", "m3.ogg"]})");
    ResourceManager::getInstance().loadResourceConfig("resourceConfig.json");
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> alive = token;
    auto* p = new LoadResourceProcessor();
    p->progressCallback = [token](float) {};
    p->completionCallback = [this] { ++completed; };
    p->start();
    token.reset();
    frame();
    EXPECT_FALSE(alive.expired());
    engine::Director::getInstance().reset();
    EXPECT_TRUE(alive.expired());  // the processor's callbacks went with it
    EXPECT_EQ(completed, 0);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(completed, 0);
}

}  // namespace
