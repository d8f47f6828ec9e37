// Remote-config defaults read from "raw/default.json".
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/platform/FileUtils.h"
#include "platform/MacSDK.h"
#include "support/TempDir.h"

namespace {

// Each test reads real files from its own directory. FileUtils and MacSDK keep state beyond a
// test, so both are reset before and after.
class RemoteConfig : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance().reset();
        engine::FileUtils::getInstance().addSearchPath(dir_.path());
        // An ofstream creates no directories, so without this write() would silently produce
        // nothing.
        engine::FileUtils::getInstance().createDirectory(dir_.file("raw"));
        MacSDK::resetForTesting();
    }
    void TearDown() override {
        MacSDK::resetForTesting();
        engine::FileUtils::getInstance().reset();
    }
    // Replaces the file's content. The temporary stream closes at the end of the statement, so the
    // text is on disk before the next lookup.
    void write(const std::string& text) { std::ofstream(dir_.file("raw/default.json"), std::ios::binary) << text; }
    gdtest::TempDir dir_;
};

TEST_F(RemoteConfig, WholeKeyFirstThenDottedPath) {
    // "a.b" exists both as a key (4) and as a path (3); getting 4 shows which is tried first.
    write(R"({"remoteconfig": {"a": {"b": 3, "c": {"d": "deep"}}, "a.b": 4, "n": 1}})");
    const rapidjson::Value* v = MacSDK::getRemoteConfig("a.b");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetInt(), 4);
    v = MacSDK::getRemoteConfig("a.c.d");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->GetString(), "deep");
    v = MacSDK::getRemoteConfig("n");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetInt(), 1);
    // Misses of different kinds: unknown names, a step into a number, and empty path segments.
    // Each gives null instead of the last value reached.
    for (const char* miss : {"x", "a.x", "n.m", "a.b.c", "a..b", "a."}) {
        EXPECT_EQ(MacSDK::getRemoteConfig(miss), nullptr) << miss;
    }
    // Null and empty both ask for the whole "remoteconfig" object.
    for (const char* whole : {static_cast<const char*>(nullptr), ""}) {
        v = MacSDK::getRemoteConfig(whole);
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->IsObject());
        EXPECT_TRUE(v->HasMember("a.b"));
    }
}

TEST_F(RemoteConfig, DottedPathWithoutWholeKey) {
    write(R"({"remoteconfig": {"a": {"b": 3}}})");
    const rapidjson::Value* v = MacSDK::getRemoteConfig("a.b");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetInt(), 3);
}

// Only a document that parsed is kept; each failure leaves the next lookup free to read the file
// again.
TEST_F(RemoteConfig, BadFilesGiveNullAndAreReadAgainUntilTheyParse) {
    EXPECT_EQ(MacSDK::getRemoteConfig("a"), nullptr);  // no file
    write("{}");                                        // under 3 characters
    EXPECT_EQ(MacSDK::getRemoteConfig("a"), nullptr);
    write(R"({"remoteconfig": {"a": )");                // cut
    EXPECT_EQ(MacSDK::getRemoteConfig("a"), nullptr);
    write(R"({"remoteconfig": {"a": 5}})");             // mended: read again
    const rapidjson::Value* v = MacSDK::getRemoteConfig("a");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetInt(), 5);
    write(R"({"remoteconfig": {"a": 6}})");             // parsed once: kept
    EXPECT_EQ(MacSDK::getRemoteConfig("a")->GetInt(), 5);
}

TEST_F(RemoteConfig, TopLevelThatIsNoObjectIsKeptWithoutContent) {
    // Valid JSON, so it counts as parsed and is kept although it holds no configuration.
    write(R"([1, 2, 3])");
    EXPECT_EQ(MacSDK::getRemoteConfig("a"), nullptr);
    write(R"({"remoteconfig": {"a": 5}})");
    EXPECT_EQ(MacSDK::getRemoteConfig("a"), nullptr) << "the kept document is not read again";
    const rapidjson::Value* whole = MacSDK::getRemoteConfig("");
    // The pointer is not null but the value it points to is, so callers must test both before
    // using members.
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->IsNull());
}

TEST_F(RemoteConfig, MissingRemoteConfigMember) {
    write(R"({"other": 1})");
    // "other" stands beside "remoteconfig", not in it, and top-level keys are not searched.
    EXPECT_EQ(MacSDK::getRemoteConfig("other"), nullptr);
    const rapidjson::Value* whole = MacSDK::getRemoteConfig(nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->IsNull());
}

TEST_F(RemoteConfig, DemoContentHasTheKnownKeys) {
    engine::FileUtils::getInstance().reset();
    // Nothing was written to the temporary directory, so the value can only come from the real
    // assets. Just its type is checked, which leaves the number free to change.
    engine::FileUtils::getInstance().addSearchPath(GD_ASSETS_DIR);
    const rapidjson::Value* v = MacSDK::getRemoteConfig("win_showads_level");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->IsInt());
}

}  // namespace
