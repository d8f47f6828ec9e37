// "Scene/scene.config" (class ids, flagged classes, additive images), one scene file, and the animation
// description caches that look names up through it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneConfigWriter.h"
#include "qelCore/component/editorData/AnimationDescriptionCache.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "engine/platform/FileUtils.h"
#include "support/TempDir.h"

namespace {

// All tests here share this one instance, so each test that depends on the configuration loads it
// first.
fw::SceneCommonDataManager& scm() { return fw::SceneCommonDataManager::getInstance(); }

tools::SceneConfigFile fixture() {
    tools::SceneConfigFile f;
    f.head[0] = 3;
    f.classes = {{"hero", false, 1, 2, 3}, {"coin", true, 0, 0, 0}, {"hero", false, 0, 0, 0}, {"star", true, 2, 0, 0}};
    f.scenes = {{"level_a", "x", "y", "z"}, {"level_b", "", "", ""}};
    f.images = {{"glow.png", true}, {"plain.png", false}, {"spark.png", true}};
    return f;
}

// The manager gets a temporary copy that is freed on return, so it must not keep pointers into the
// buffer. Empty input is passed explicitly as a null pointer with size 0, because data() of an
// empty vector may or may not be null.
bool loadConfig(const std::vector<uint8_t>& bytes) {
    std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    return scm().initWithData(copy.empty() ? nullptr : copy.data(), copy.size(), "scene.config");
}

TEST(SceneConfig, ClassIdRules) {
    ASSERT_TRUE(loadConfig(tools::buildSceneConfig(fixture())));
    EXPECT_EQ(scm().getClassCount(), 4);
    EXPECT_EQ(scm().getAniFileNameByClassID(1), "coin");
    // Valid ids are 0 to 3, so -1 and 4 probe both sides of the range and give the marker name
    // instead of an empty string.
    EXPECT_EQ(scm().getAniFileNameByClassID(-1), "__cantFind__");
    EXPECT_EQ(scm().getAniFileNameByClassID(4), "__cantFind__");
    // a name that occurs twice maps to its last class; an unknown name gives -1
    EXPECT_EQ(scm().getClassIDByAniFileName("hero"), 2);
    EXPECT_EQ(scm().getClassIDByAniFileName("star"), 3);
    EXPECT_EQ(scm().getClassIDByAniFileName("nobody"), -1);
    // flags false, true, false, true number the flagged classes 1 and 3
    EXPECT_EQ(scm().getFlaggedClassCount(), 2);
    // The argument is a position among the flagged classes and the result is a class id; past the
    // last one the result is -1.
    EXPECT_EQ(scm().getFlaggedClassID(0), 1);
    EXPECT_EQ(scm().getFlaggedClassID(1), 3);
    EXPECT_EQ(scm().getFlaggedClassID(2), -1);
    EXPECT_EQ(scm().getClassResType(3), 2);
    EXPECT_EQ(scm().getSceneFileName(1), "level_b");
    EXPECT_EQ(scm().getSceneFileName(2), "");
    EXPECT_EQ(scm().getHeadValues()[0], 3);

    // Additive images are looked up by full path including "vfs/", so the bare file name further
    // down is not found.
    EXPECT_TRUE(scm().isImageNeedBlendAdditive("vfs/glow.png"));
    EXPECT_TRUE(scm().isImageNeedBlendAdditive("vfs/spark.png"));
    EXPECT_FALSE(scm().isImageNeedBlendAdditive("vfs/plain.png"));
    EXPECT_FALSE(scm().isImageNeedBlendAdditive("glow.png"));
    // The order of these three checks matters: asking for the path builds and records it, so the
    // existence query is false before that call and true after it.
    EXPECT_FALSE(scm().isClipAnimationTextureFullPathExist("plain.png"));
    EXPECT_EQ(scm().getClipAnimationTextureFullPath("plain.png"), "vfs/plain.png");
    EXPECT_TRUE(scm().isClipAnimationTextureFullPathExist("plain.png"));
}

TEST(SceneConfig, BadFilesLeaveTheConfigurationEmpty) {
    const std::vector<uint8_t> good = tools::buildSceneConfig(fixture());
    // Every proper prefix of a good file is tried, from 0 bytes to one byte short. The good file
    // is reloaded each round, so the empty state checked afterwards proves that a failed load
    // discards earlier data.
    for (size_t n = 0; n < good.size(); ++n) {
        ASSERT_TRUE(loadConfig(good));
        EXPECT_FALSE(loadConfig(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)))) << n;
        EXPECT_EQ(scm().getClassCount(), 0);
        EXPECT_EQ(scm().getAniFileNameByClassID(0), "__cantFind__");
        EXPECT_FALSE(scm().isImageNeedBlendAdditive("vfs/glow.png"));
    }
    tools::SceneConfigFile negative = fixture();
    // A negative count must make the load fail rather than be taken as a size or as an empty list.
    negative.imageCountOverride = -1;
    EXPECT_FALSE(loadConfig(tools::buildSceneConfig(negative)));
    EXPECT_FALSE(scm().initWithFile("/nonexistent/scene.config"));
    EXPECT_EQ(scm().getClassCount(), 0);
}

TEST(SceneFile, ObjectsAndPackedObjectInfo) {
    gdtest::TempDir dir;
    tools::SceneConfigFile cfg = fixture();
    // Scene id 0 now names "demo", which links the configuration to the file saved below as
    // Scene/demo.sc.
    cfg.scenes[0][0] = "demo";
    tools::SceneFile sc;
    sc.name = "demo";
    sc.value = 42;
    sc.classes = {{5, 1, 2, "Tree"}, {-3, 0, 1, "Rock"}};
    tools::SceneFileObject obj;
    obj.classId = 1;
    // Object 0 gets 14 values: 0, -1, -2 and so on down to -12, then 5 at index 13.
    for (int i = 0; i <= 13; ++i) obj.base.push_back(static_cast<int16_t>(i == 13 ? 5 : -i));
    obj.dataType = 2;
    tools::SceneFileObject small;
    small.base = {1, 2};
    small.dataType = 1;
    sc.objects = {obj, small};
    tools::OutputStream out;
    out.WriteBytes(tools::buildSceneFile(sc));
    ASSERT_TRUE(out.saveToFile(dir.file("Scene/demo.sc")));
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // The search paths belong to a shared instance, so they are saved here and put back at the end
    // of the test.
    const std::vector<std::string> searchPaths = files.getSearchPaths();
    // The scene is later looked up by a relative name, which resolves only once the temporary
    // directory is a search path.
    files.addSearchPath(dir.path(), true);
    ASSERT_TRUE(loadConfig(tools::buildSceneConfig(cfg)));

    fw::SceneDataManager& sdm = fw::SceneDataManager::getInstance();
    std::vector<unsigned char> bytes = tools::buildSceneFile(sc);
    ASSERT_TRUE(sdm.initWithData(bytes.data(), bytes.size()));
    EXPECT_EQ(sdm.getObjectCount(), 2);
    EXPECT_EQ(sdm.getObjectClassName(0), "Tree");
    EXPECT_EQ(sdm.getObjectClassAIID(1), -3);
    EXPECT_EQ(sdm.getObjectBaseInfo(0, 1), -1);
    // Object 0 ends at index 13 and object 2 does not exist; both reads give 0 instead of failing.
    EXPECT_EQ(sdm.getObjectBaseInfo(0, 14), 0);
    EXPECT_EQ(sdm.getObjectBaseInfo(2, 0), 0);
    // The last two arguments are a start and an offset: 10 + 3 = 13, the index that holds 5.
    EXPECT_EQ(sdm.getObjectExInfo(0, 10, 3), 5);
    // Values are kept in 16 bits, so 70000 wraps to 70000 - 65536 = 4464.
    sdm.setObjectBaseInfo(1, 0, 70000);
    EXPECT_EQ(sdm.getObjectBaseInfo(1, 0), 4464);
    EXPECT_EQ(sdm.getObjectDataTypeByActorID(0), 2);

    // A file cut at any length must be rejected, including one that lacks only its last byte.
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(sdm.initWithData(bytes.data(), n)) << n;

    // The last initWithData call above failed, yet this succeeds, because the objects come from
    // the scene file named by the id and not from data loaded earlier.
    const std::vector<int32_t> info = sdm.loadSceneObjectInfo(0);
    ASSERT_EQ(info.size(), 2u);
    // Each entry packs two 16-bit halves. Object 0 has 5 above and 2 below, giving 327682. The
    // object with just two base values has 0xFFFF above, which is -1 as a signed 16-bit number, so
    // the whole entry is negative.
    EXPECT_EQ(info[0], 5 * 65536 + 2);
    EXPECT_EQ(info[1], static_cast<int32_t>(0xFFFFu * 65536u + 1u));
    EXPECT_TRUE(sdm.loadSceneObjectInfo(7).empty());
    EXPECT_TRUE(sdm.initWithSceneID(0));
    EXPECT_EQ(sdm.getSceneName(), "demo");
    EXPECT_FALSE(sdm.initWithSceneID(1));  // no such file: nothing read
    // The load before this one succeeded, so a count of 0 shows that the failed load dropped the
    // old objects.
    EXPECT_EQ(sdm.getObjectCount(), 0);
    files.setSearchPaths(searchPaths);
}

struct Desc {
    std::string name;
};

TEST(AnimationDescriptionCaches, LoadOnceAndRetryAfterAFailure) {
    fw::AnimationDescriptionCache<Desc> cache;
    int loads = 0;
    // The counter is the evidence for caching: "hero" is loaded once for two requests, while
    // "missing" is loaded both times, giving 3. A null result is not stored, so the cache ends
    // with one entry.
    auto loader = [&loads](const std::string& n) -> std::shared_ptr<Desc> {
        ++loads;
        if (n == "missing") return nullptr;
        return std::make_shared<Desc>(Desc{n});
    };
    auto a = cache.get("hero", loader);
    auto b = cache.get("hero", loader);
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(cache.get("missing", loader));
    EXPECT_FALSE(cache.get("missing", loader));
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(cache.size(), 1u);
}

// Counts what the manager asks of the animation parsers; it never parses anything.
class CountingLoader : public fw::AnimationDescriptionLoader {
public:
    // Requests are recorded in call order, so the test can check both the exact names and how
    // often the manager asked.
    std::vector<std::string> clipPaths, spineNames;
    std::shared_ptr<fw::AnimationData> loadClipAnimation(const std::string& path, const std::string&) override {
        clipPaths.push_back(path);
        return nullptr;
    }
    std::shared_ptr<fw::SpineAnimationData> loadSpineAnimation(const std::string& name) override {
        spineNames.push_back(name);
        return nullptr;
    }
    // This differs from the -1 expected later, so a duration of 1 would reveal that the manager
    // asked without having any animation data.
    float getSpineAnimationDuration(const fw::SpineAnimationData&, int) override { return 1.0f; }
};

TEST(AnimationDescriptionCaches, ManagerAsksTheParsersByFileNameAndCachesNothingOnFailure) {
    ASSERT_TRUE(loadConfig(tools::buildSceneConfig(fixture())));
    auto loader = std::make_shared<CountingLoader>();
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    // The manager is shared as well; entries cached earlier would keep requests from reaching the
    // counting loader.
    edm.clearAnimationCaches();
    edm.setAnimationDescriptionLoader(loader);
    // Id 1 and the name "coin" lead to the same path. Seeing it twice in the record shows that the
    // first failure was not cached.
    EXPECT_FALSE(edm.getAnimationDataBy(1));
    EXPECT_FALSE(edm.getAnimationDataBy("coin"));
    EXPECT_EQ(loader->clipPaths, (std::vector<std::string>{"ANIMATION/coin.actor", "ANIMATION/coin.actor"}));
    // an id the configuration does not list names "__cantFind__", which loads nothing
    EXPECT_FALSE(edm.getAnimationDataBy(99));
    EXPECT_FALSE(edm.getSpineAnimationDataBy(-1));
    EXPECT_EQ(loader->clipPaths.size(), 2u);
    EXPECT_TRUE(loader->spineNames.empty());
    // Spine animations are requested by bare name, while clips are requested by full path with
    // folder and extension.
    EXPECT_FALSE(edm.getSpineAnimationDataBy(3));
    EXPECT_EQ(loader->spineNames, (std::vector<std::string>{"star"}));
    // With no data loaded for class 3, the duration is reported as -1.
    EXPECT_FLOAT_EQ(edm.getSpineAnimationDurationBy(3, 0), -1.0f);
    EXPECT_EQ(edm.getCachedAnimationDataCount(), 0u);
    // Removing the loader keeps the shared manager from calling this test's object in later tests.
    edm.setAnimationDescriptionLoader(nullptr);
}

}  // namespace
