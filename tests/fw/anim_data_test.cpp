// The ".actor" reader: every section of a file made by the writer, the lookups, and files that must be
// refused whole (bad counts, indices past their tables, names leaving the assets, every truncation).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ActorWriter.h"
#include "OutputStream.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/component/editorData/AnimationData.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "support/TempDir.h"

namespace {

using tools::ActorFile;

// Two images (the second with two suits), three clips, two pictures, two actions.
ActorFile sample() {
    ActorFile f;
    f.header = -3;
    f.images = {{"hero/body.png", {}}, {"hero/hat.png", {"hat_red", "hat_blue"}}};
    f.clips = {{0, 0, 0, 30, 40}, {1, 30, 0, 12, 16}, {1, 42, 0, 8, 8}};
    f.reservedA1 = {};           // n = 0 still carries one int16 in block A2
    f.reservedA2 = {0x1234};
    f.reservedB = {7, -8};
    tools::ActorLayer body = tools::actorLayer(0, 10, 20, 0, -1);
    tools::ActorLayer hat = tools::actorLayer(1, -5, 30, 3, 0);
    hat.reserved1 = 11;
    hat.reserved3 = 13;
    tools::ActorLayer dot = tools::actorLayer(2, 0, 0, 6, 1);
    f.layers = {body, hat, dot};
    f.pictures = {{0, 1, 2, 0}, {1, 0, 1, 2}};
    tools::ActorSequence s0 = tools::actorSequence(0, 3, 2);
    tools::ActorSequence s1 = tools::actorSequence(1, 0, -1);
    s1.base = {{0, 5, 0, -7}};
    tools::ActorSequence s2 = tools::actorSequence(0, 4, -1);
    s2.zones = {{9, 1, 2, 3, 4}};
    tools::ActorSequence s3 = tools::actorSequence(1, 2, -1);
    s3.custom = {{4, 44}, {-2, 22}};
    f.sequences = {s0, s1, s2, s3};
    f.actions = {{0xAB, 2, 0}, {0, 2, 2}};
    f.collisionBoxes = {{-10, -20, 10, 0}, {0, 0, 4, 4}};
    f.attackBoxes = {{0, 0, 0, 0}, {5, -5, 25, 15}, {1, 1, 2, 2}};
    f.reservedC = {1, 2, 3, 4, 5};
    f.effects = {{15, 150, 50, 0x80FF0000u}, {-30, 100, 200, 0xFF102030u}};
    tools::layOut(f);
    return f;
}

std::shared_ptr<fw::AnimationData> parse(const std::vector<uint8_t>& bytes) {
    return fw::AnimationData::createWithData(bytes.data(), bytes.size(), "test.actor");
}

class ActorReader : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([this](engine::LogLevel l, const std::string& line) {
            if (l == engine::LogLevel::Error) errors.push_back(line);
        });
    }
    void TearDown() override { engine::setLogSink(nullptr); }
    std::vector<std::string> errors;
};

TEST_F(ActorReader, ReadsEverySection) {
    auto d = parse(tools::writeActor(sample()));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->header, -3);
    ASSERT_EQ(d->imageCount, 2);
    EXPECT_EQ(d->imageNames[1], "hero/hat.png");
    EXPECT_EQ(d->imagePaths[0], "vfs/hero/body.png");
    EXPECT_EQ(d->suitPaths[1], (std::vector<std::string>{"vfs/hat_red.png", "vfs/hat_blue.png"}));
    ASSERT_EQ(d->clipCount, 3);
    EXPECT_EQ(d->clipImages[2], 1);
    EXPECT_EQ(d->clipRects[1], engine::Rect(30, 0, 12, 16));
    EXPECT_EQ(d->reservedCountA, 0);
    EXPECT_EQ(d->reservedCountB, 2);
    ASSERT_EQ(d->pictureCount, 2);
    EXPECT_EQ(d->pictureLayerCounts, (std::vector<uint8_t>{2, 1}));
    EXPECT_EQ(d->pictureFirstLayers, (std::vector<uint16_t>{0, 2, 3}));
    EXPECT_EQ(d->maxLayerCount, 2);
    ASSERT_EQ(d->layerCount, 3);
    EXPECT_EQ(d->layerPositions[0], engine::Vec2(10, -20));  // y is kept negated
    EXPECT_EQ(d->layerTransforms[1], 3);
    EXPECT_EQ(d->layerReserved1[1], 11);
    EXPECT_EQ(d->layerReserved3[1], 13);
    EXPECT_EQ(d->layerEffects, (std::vector<int16_t>{-1, 0, 1}));
    ASSERT_EQ(d->actionCount, 2);
    EXPECT_EQ(d->actionReserved[0], 0xAB);
    EXPECT_EQ(d->actionFirstSequences, (std::vector<int16_t>{0, 2, 4}));
    ASSERT_EQ(d->sequenceCount, 4);
    EXPECT_EQ(d->sequenceDurations, (std::vector<uint8_t>{3, 0, 4, 2}));
    EXPECT_EQ(d->sequenceSounds[0], 2);
    // key-frame data marks: none / base values / one zone / custom values
    EXPECT_EQ(d->hasKeyFrame, (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(d->collisionBoxes[0], engine::Rect(-10, -20, 20, 20));  // (left, top, right - left, bottom - top)
    EXPECT_EQ(d->attackBoxes[1], engine::Rect(5, -5, 20, 20));
    EXPECT_EQ(d->reservedC, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    ASSERT_EQ(d->effectCount, 2);
    EXPECT_EQ(d->effectRotations[0], 15);
    EXPECT_FLOAT_EQ(d->effectScaleX[0], 1.5f);
    EXPECT_FLOAT_EQ(d->effectScaleY[0], 0.5f);
    EXPECT_EQ(d->effectAlphas[0], 128);
    EXPECT_EQ(d->effectColors[0], engine::Color3B(255, 0, 0));
    EXPECT_EQ(d->effectColors[1], engine::Color3B(0x10, 0x20, 0x30));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ActorReader, Lookups) {
    auto d = parse(tools::writeActor(sample()));
    ASSERT_TRUE(d);
    // base values: (action 0, sequence 1) carries types 1 and 3
    EXPECT_EQ(d->getKeyFrameBaseData(0, 1, 1), 5);
    EXPECT_EQ(d->getKeyFrameBaseData(0, 1, 3), -7);
    EXPECT_EQ(d->getKeyFrameBaseData(0, 1, 0), 0);
    EXPECT_TRUE(d->isKeyFrameBaseDataExist(0, 1, 3));
    EXPECT_FALSE(d->isKeyFrameBaseDataExist(0, 1, 0));
    EXPECT_FALSE(d->isKeyFrameBaseDataExist(5, 0, 1));  // an action outside the table
    // custom values of (action 1, sequence 1) = sequence index 3
    EXPECT_EQ(d->getKeyFrameCustomData(1, 1, 4), 44);
    EXPECT_TRUE(d->isKeyFrameCustomDataExist(1, 1, 4));
    EXPECT_FALSE(d->isKeyFrameCustomDataExist(1, 1, -2));  // negative arguments answer false
    EXPECT_FALSE(d->isKeyFrameCustomDataExist(-1, 1, 4));
    EXPECT_FALSE(d->isKeyFrameCustomDataExist(2, 0, 4));
    // zones of (action 1, sequence 0)
    EXPECT_EQ(d->getKeyFrameCustomZoneData(1, 0, 9), engine::Rect(1, 2, 3, 4));
    EXPECT_TRUE(d->isKeyFrameCustomZoneDataExist(1, 0, 9));
    EXPECT_EQ(d->getKeyFrameCustomZoneData(1, 1, 9), engine::Rect(-1, -1, -1, -1));
    EXPECT_FALSE(d->isKeyFrameCustomZoneDataExist(7, 0, 9));
    // boxes: the sequence's picture's pair; picture 0 for an action outside the table
    EXPECT_EQ(d->getCollisionBox(0, 1), engine::Rect(0, 0, 4, 4));     // picture 1 -> collision box 1
    EXPECT_EQ(d->getAttackBox(0, 0), engine::Rect(5, -5, 20, 20));     // picture 0 -> attack box 1
    EXPECT_EQ(d->getAttackBox(-1, 0), engine::Rect(5, -5, 20, 20));
    EXPECT_EQ(d->getSequenceCount(1), 2);
    EXPECT_EQ(d->getSequenceCount(2), 0);
    EXPECT_EQ(d->sequenceIndex(1, 1), 3);
    EXPECT_EQ(d->sequenceIndex(1, 2), -1);
    // The lookups read the action's first sequence plus the sequence as the editor numbers them: a
    // sequence past the action's own count reads the following action's.
    EXPECT_EQ(d->getKeyFrameCustomData(0, 3, 4), 44);  // sequence index 3
    EXPECT_TRUE(d->isKeyFrameCustomDataExist(0, 3, 4));
    EXPECT_EQ(d->getKeyFrameCustomZoneData(0, 2, 9), engine::Rect(1, 2, 3, 4));  // index 2: action 1's first
    EXPECT_TRUE(d->isKeyFrameCustomZoneDataExist(0, 2, 9));
    EXPECT_EQ(d->getCollisionBox(0, 2), d->getCollisionBox(1, 0));
    EXPECT_EQ(d->getKeyFrameCustomData(1, 2, 4), 0);  // index 4: past the sequence table
    EXPECT_EQ(d->getCollisionBox(1, 2), engine::Rect());
}

TEST_F(ActorReader, EmptyAnimationAndBoxesPastTheirTables) {
    ActorFile f;
    tools::layOut(f);
    auto d = parse(tools::writeActor(f));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->maxLayerCount, 0);
    EXPECT_EQ(d->actionCount, 0);
    // A picture whose box indices point past the (empty) box tables reads as empty boxes.
    tools::ActorBuilder b;
    b.clip(b.image("a.png"), 0, 0, 4, 4);
    b.action({tools::actorSequence(b.picture({tools::actorLayer(0, 0, 0)}, 7, 9), 1)});
    auto e = parse(b.bytes());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getCollisionBox(0, 0), engine::Rect());
    EXPECT_EQ(e->getAttackBox(0, 0), engine::Rect());
}

// Each case breaks one rule; the whole file is refused with one logged line naming it.
TEST_F(ActorReader, RefusesCorruptFilesWhole) {
    struct Case {
        const char* what;
        std::function<void(ActorFile&)> breakIt;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"absolute image name", [](ActorFile& f) { f.images[0].name = "/etc/passwd"; }, "leaves the assets"},
        {"image name climbing out", [](ActorFile& f) { f.images[0].name = "../x.png"; }, "leaves the assets"},
        {"suit climbing out", [](ActorFile& f) { f.images[1].suits[0] = "a/../../b"; }, "leaves the assets"},
        {"backslash", [](ActorFile& f) { f.images[0].name = "a\\b.png"; }, "leaves the assets"},
        {"clip image past the images", [](ActorFile& f) { f.clips[0].image = 2; }, "names image"},
        {"negative clip image", [](ActorFile& f) { f.clips[0].image = -1; }, "names image"},
        {"negative clip size", [](ActorFile& f) { f.clips[0].width = -1; }, "negative size"},
        {"layer clip past the clips", [](ActorFile& f) { f.layers[2].clip = 3; }, "names clip"},
        {"layer effect past the effects", [](ActorFile& f) { f.layers[0].effect = 2; }, "names effect"},
        {"layer effect below -1", [](ActorFile& f) { f.layers[0].effect = -2; }, "names effect"},
        {"picture layers past the layers", [](ActorFile& f) { f.pictures[1].layerCount = 2; }, "pass the 3 layers"},
        {"sequence picture past the pictures", [](ActorFile& f) { f.sequences[2].picture = 2; }, "shows picture"},
        {"negative sequence picture", [](ActorFile& f) { f.sequences[2].picture = -1; }, "shows picture"},
        {"action sequences past the sequences", [](ActorFile& f) { f.actions[1].sequenceCount = 3; }, "pass the 4"},
        {"negative first sequence", [](ActorFile& f) { f.actions[0].firstSequence = -1; }, "pass the 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActorFile f = sample();
        c.breakIt(f);
        errors.clear();
        EXPECT_FALSE(parse(tools::writeActor(f)));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("LoadFile :test.actor Failed!"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
}

// Counts that the bytes cannot hold: a huge count is refused before anything is allocated for it.
TEST_F(ActorReader, RefusesCountsBeyondTheBytes) {
    const std::vector<uint8_t> good = tools::writeActor(sample());
    ASSERT_FALSE(good.empty());
    // Every cut of the file is refused (and never read past its end).
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        EXPECT_FALSE(parse(cut)) << "cut at " << n;
    }
    // A clip count of 65535 in an otherwise tiny file.
    tools::OutputStream o;
    o.WriteInt8(0);
    o.WriteUInt8(0);
    o.WriteJUInt16(0xFFFF);
    errors.clear();
    EXPECT_FALSE(parse(o.bytes()));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("clips"), std::string::npos);
    // Negative counts of signed sections.
    for (int section = 0; section < 3; ++section) {
        ActorFile f;
        tools::layOut(f);
        std::vector<uint8_t> bytes = tools::writeActor(f);
        // header(1) images(1) clips(2) A(2) A2(2) B(2) P(2) P-end(2) L(2) A-count at offset 16
        const size_t at = section == 0 ? 4 : section == 1 ? 8 : 16;
        bytes[at] = 0x80;
        EXPECT_FALSE(parse(bytes)) << "section " << section;
    }
}

TEST(ActorFiles, MissingFileLogsAndTheCachesLoadThroughTheReader) {
    gdtest::TempDir tmp;
    auto& fu = engine::FileUtils::getInstance();
    fu.reset();
    fu.addSearchPath(tmp.path());
    tools::OutputStream o;
    o.WriteBytes(tools::writeActor(sample()));
    ASSERT_TRUE(o.saveToFile(tmp.file("ANIMATION/hero.actor")));
    std::vector<std::string> errors;
    engine::setLogSink([&](engine::LogLevel l, const std::string& line) {
        if (l == engine::LogLevel::Error) errors.push_back(line);
    });
    EXPECT_FALSE(fw::AnimationData::createWithFileName("ANIMATION/none.actor"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("LoadFile :ANIMATION/none.actor Failed!"), std::string::npos);

    // The editor data's cache parses with the default loader, once, and names the description.
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    edm.setAnimationDescriptionLoader(nullptr);
    edm.clearAnimationCaches();
    auto a = edm.getAnimationDataBy("hero");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "hero");
    EXPECT_EQ(edm.getAnimationDataBy("hero"), a);
    EXPECT_EQ(edm.getCachedAnimationDataCount(), 1u);
    EXPECT_FALSE(edm.getAnimationDataBy("none"));
    EXPECT_EQ(edm.getCachedAnimationDataCount(), 1u);
    // No skeletal reader is built in: a skeletal description loads nothing and says so.
    EXPECT_FALSE(edm.getSpineAnimationDataBy("hero"));
    edm.clearAnimationCaches();
    engine::setLogSink(nullptr);
    fu.reset();
}

}  // namespace
