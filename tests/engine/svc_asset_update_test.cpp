/*
 * Runs the asset updater against a local HTTP server and a temporary folder, and checks the
 * digest, version and path rules it depends on. Each updater test writes a local manifest, scripts
 * the server's replies, calls update() and pumps the main-thread queue until a closing event has
 * been recorded. The listener collects event codes in the fixture, and the tests compare these
 * with the files on disk and the manifest version. The recorded codes must be cleared before a
 * second run, or the wait ends at once on the old ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/network/AssetUpdater.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/util/Md5.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace {

using Code = engine::AssetUpdateEvent::Code;

TEST(Md5, KnownDigests) {
    EXPECT_EQ(engine::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(engine::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // 80 bytes, so the message itself runs past one 64-byte block.
    EXPECT_EQ(engine::md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
    // 56 bytes fill one block only in part, but the padding byte and the 8-byte length make 65, so
    // the padding has to spill into a second block.
    EXPECT_EQ(engine::md5Hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
}

TEST(AssetManifestRules, VersionsAndPaths) {
    // Parts compare as numbers: 10 beats 9, although as text "1.10" sorts before "1.9".
    EXPECT_TRUE(engine::isNewerVersion("1.10", "1.9"));
    EXPECT_TRUE(engine::isNewerVersion("2", "1.99.99"));
    EXPECT_TRUE(engine::isNewerVersion("1.0.1", "1.0"));
    // Missing parts count as zero, so "1.0.0" equals "1" and is not newer.
    EXPECT_FALSE(engine::isNewerVersion("1.0.0", "1"));
    EXPECT_FALSE(engine::isNewerVersion("1.2", "1.2"));
    EXPECT_FALSE(engine::isNewerVersion("0.9", "1.0"));
    // Twenty nines exceed an unsigned 64-bit integer; a part that long must still compare as
    // larger than 9.
    EXPECT_TRUE(engine::isNewerVersion("99999999999999999999", "9"));
    for (const char* ok : {"a.bin", "export/level_1.bin", "x/y/z.png"}) EXPECT_TRUE(engine::isSafeAssetPath(ok)) << ok;
    // Refused are the empty path, absolute paths, dot segments, empty segments, backslashes and
    // colons. "a/../../b" shows that a leading folder does not excuse climbing above the root.
    for (const char* bad : {"", "/etc/passwd", "../up.bin", "a/../../b", "a//b", "a\\b", "./a", "c:x"})
        EXPECT_FALSE(engine::isSafeAssetPath(bad)) << bad;
}

class AssetUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        engine::HttpClient::destroyInstance();
        engine::FileUtils::getInstance().reset();
        // With the temporary folder as the only search path, the relative name
        // "manifests/project.manifest" resolves to the file that the test writes there.
        engine::FileUtils::getInstance().setSearchPaths({tmp.path()});
        engine::FileUtils::getInstance().createDirectory(tmp.file("manifests"));
    }
    void TearDown() override {
        engine::HttpClient::destroyInstance();
        engine::Director::getInstance().reset();
        engine::FileUtils::getInstance().reset();
    }
    // The second string of each pair is the asset's content, not its digest: the digest and size
    // are computed here, so the server must serve the same bytes for a download to pass. Strings
    // go into the JSON unescaped and must not contain quotes or backslashes.
    static std::string manifest(const std::string& version, const std::string& url,
                                const std::vector<std::pair<std::string, std::string>>& assets) {
        std::string s = "{\"version\":\"" + version + "\",\"remoteManifestUrl\":\"" + url +
                        "/project.manifest\",\"packageUrl\":\"" + url + "/files\",\"assets\":{";
        for (size_t i = 0; i < assets.size(); ++i) {
            if (i) s += ",";
            s += "\"" + assets[i].first + "\":{\"md5\":\"" + engine::md5Hex(assets[i].second) + "\",\"size\":" +
                 std::to_string(assets[i].second.size()) + "}";
        }
        return s + "}}";
    }
    // Listens as a processor would (fixed priority 1) and records the codes.
    void listen(engine::AssetUpdater* u) {
        auto* l = engine::EventListenerCustom::create(u->getEventName(), [this](engine::EventCustom* e) {
            auto* ev = static_cast<engine::AssetUpdateEvent*>(e->getUserData());
            codes.push_back(ev->code);
            if (ev->code == Code::UpdatingError) errors.push_back(ev->assetId);
            // Overwritten by each event, so after a run it holds the percentage of the last one.
            lastPercent = ev->percent;
        });
        engine::Director::getInstance().getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    }
    // UpdatingError is not a closing code: one asset may fail while others are still loading, and
    // the run ends later with UpdateFailed.
    bool ended() const {
        for (Code c : codes) {
            if (c == Code::UpdateFinished || c == Code::UpdateFailed || c == Code::AlreadyUpToDate ||
                c == Code::ManifestDownloadError || c == Code::ManifestParseError || c == Code::NoLocalManifest)
                return true;
        }
        return false;
    }
    gdtest::TempDir tmp;
    std::vector<Code> codes;
    std::vector<std::string> errors;
    float lastPercent = -1;
};

TEST_F(AssetUpdaterTest, DownloadsChangedAssetsChecksThemAndRetriesFailures) {
    gdtest::HttpTestServer server;
    const std::string base = server.baseUrl();
    // The explicit length of 15 keeps the zero byte and the 5 bytes after it; without it the
    // string would stop at "level one". The file comparison below thus covers binary content.
    const std::string level1 = std::string("level one\0bytes", 15), level2 = "level two", same = "unchanged";
    // Against the remote manifest, level_1.bin has another digest, keep.bin the same one, and the
    // other two entries are missing here.
    engine::FileUtils::getInstance().writeStringToFile(
        manifest("1.0", base, {{"export/level_1.bin", "old"}, {"keep.bin", same}}), tmp.file("manifests/project.manifest"));
    server.route("/project.manifest",
                 gdtest::ScriptedReply(200, manifest("1.1", base, {{"export/level_1.bin", level1},
                                                                    {"export/new/level_2.bin", level2},
                                                                    {"keep.bin", same},
                                                                    {"../escape.bin", "x"}})));
    server.route("/files/export/level_1.bin", gdtest::ScriptedReply(200, level1));
    server.route("/files/export/new/level_2.bin", gdtest::ScriptedReply(404, "no"));

    engine::RefPtr<engine::AssetUpdater> u(engine::AssetUpdater::create("manifests/project.manifest", tmp.file("download")));
    ASSERT_TRUE(u->isLocalManifestLoaded());
    listen(u.get());
    u->update();
    ASSERT_TRUE(gdtest::drainMainThreadUntil([&] { return ended(); }));
    EXPECT_EQ(codes.front(), Code::NewVersionFound);
    EXPECT_EQ(codes.back(), Code::UpdateFailed);
    // Sorted so that the check does not depend on the order in which the failures arrive.
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string>{"../escape.bin", "export/new/level_2.bin"}));
    // An asset that arrived intact stays in the storage folder although the update as a whole
    // failed.
    EXPECT_EQ(engine::FileUtils::getInstance().getStringFromFile(tmp.file("download/export/level_1.bin")), level1);
    EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist(tmp.file("escape.bin")));
    for (const auto& r : server.requests()) EXPECT_NE(r.path, "/files/keep.bin");  // unchanged: not fetched
    EXPECT_EQ(u->getLocalManifest().version, "1.0");  // not installed while something failed

    // The server mends the file, except that the first answer is corrupt: the digest catches it.
    server.route("/files/export/new/level_2.bin", gdtest::ScriptedReply(200, level2));
    // "level twX" is as long as "level two", so a size check alone would let it through. The route
    // would serve the right bytes on a further request, so the failure below also shows that one
    // call does not retry by itself.
    server.enqueueReply(gdtest::ScriptedReply(200, "level twX"));
    codes.clear();
    errors.clear();
    u->downloadFailedAssets();  // "../escape.bin" fails again without a request, the corrupt one too
    ASSERT_TRUE(gdtest::drainMainThreadUntil([&] { return ended(); }));
    EXPECT_EQ(codes.back(), Code::UpdateFailed);
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string>{"../escape.bin", "export/new/level_2.bin"}));
    EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist(tmp.file("download/export/new/level_2.bin")));
}

TEST_F(AssetUpdaterTest, FinishedUpdateInstallsTheManifestAndFrontsTheStorageFolder) {
    gdtest::HttpTestServer server;
    const std::string base = server.baseUrl();
    engine::FileUtils::getInstance().writeStringToFile(manifest("1.0", base, {}), tmp.file("manifests/project.manifest"));
    server.route("/project.manifest", gdtest::ScriptedReply(200, manifest("1.2", base, {{"a/b.txt", "bee"}})));
    server.route("/files/a/b.txt", gdtest::ScriptedReply(200, "bee"));
    engine::RefPtr<engine::AssetUpdater> u(engine::AssetUpdater::create("manifests/project.manifest", tmp.file("download")));
    listen(u.get());
    u->update();
    ASSERT_TRUE(gdtest::drainMainThreadUntil([&] { return ended(); }));
    EXPECT_EQ(codes, (std::vector<Code>{Code::NewVersionFound, Code::AssetUpdated, Code::Progress, Code::UpdateFinished}));
    EXPECT_FLOAT_EQ(lastPercent, 100);
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths().front(), tmp.file("download/"));
    EXPECT_EQ(engine::FileUtils::getInstance().getStringFromFile("a/b.txt"), "bee");

    // A new updater starts from the saved manifest and finds itself up to date.
    codes.clear();
    // The manifest under the search path still says 1.0, so 1.2 can only come from the copy saved
    // in the storage folder.
    engine::RefPtr<engine::AssetUpdater> again(
        engine::AssetUpdater::create("manifests/project.manifest", tmp.file("download")));
    EXPECT_EQ(again->getLocalManifest().version, "1.2");
    listen(again.get());
    again->update();
    ASSERT_TRUE(gdtest::drainMainThreadUntil([&] { return ended(); }));
    EXPECT_EQ(codes, std::vector<Code>{Code::AlreadyUpToDate});
}

TEST_F(AssetUpdaterTest, ManifestProblemsAndAnUpdaterThatDiesMidway) {
    gdtest::HttpTestServer server;
    const std::string base = server.baseUrl();
    // No local manifest.
    engine::RefPtr<engine::AssetUpdater> none(engine::AssetUpdater::create("manifests/none.manifest", tmp.file("d")));
    EXPECT_FALSE(none->isLocalManifestLoaded());
    listen(none.get());
    none->update();
    // Checked without pumping the queue: this event is sent before update() returns.
    EXPECT_EQ(codes, std::vector<Code>{Code::NoLocalManifest});

    engine::FileUtils::getInstance().writeStringToFile(manifest("1.0", base, {}), tmp.file("manifests/project.manifest"));
    // The third reply is valid JSON without a version and counts as a parse error. The fourth
    // offers 0.9 against the local 1.0, and an older version is reported as up to date, not
    // installed.
    struct Case {
        gdtest::ScriptedReply reply;
        Code expect;
    } cases[] = {{gdtest::ScriptedReply(500, "oops"), Code::ManifestDownloadError},
                 {gdtest::ScriptedReply(200, "{not json"), Code::ManifestParseError},
                 {gdtest::ScriptedReply(200, "{\"assets\":{}}"), Code::ManifestParseError},
                 {gdtest::ScriptedReply(200, manifest("0.9", base, {})), Code::AlreadyUpToDate}};
    // No case installs a manifest, so each new updater starts from 1.0 again even though they
    // share one storage folder.
    for (const auto& c : cases) {
        codes.clear();
        server.enqueueReply(c.reply);
        engine::RefPtr<engine::AssetUpdater> u(engine::AssetUpdater::create("manifests/project.manifest", tmp.file("d")));
        listen(u.get());
        u->update();
        ASSERT_TRUE(gdtest::drainMainThreadUntil([&] { return ended(); }));
        EXPECT_EQ(codes, std::vector<Code>{c.expect});
    }

    // Dropped while its manifest request is on the wire: no event, no crash.
    codes.clear();
    // Version 2.0 would raise NewVersionFound in a living updater, which gives the empty list at
    // the end its meaning.
    server.enqueueReply(gdtest::ScriptedReply(200, manifest("2.0", base, {}), 200));
    {
        // Earlier cases have already made requests, so the wait counts from here.
        size_t before = server.requestCount();
        engine::RefPtr<engine::AssetUpdater> u(engine::AssetUpdater::create("manifests/project.manifest", tmp.file("d")));
        listen(u.get());
        u->update();
        // Leaving the block only after the server has the request ensures the updater is dropped
        // with the request under way, not before it was sent.
        ASSERT_TRUE(server.waitForRequests(before + 1));
    }
    // The pool may still hold a reference after the RefPtr is gone; clearing it lets the updater
    // go before the reply is handled.
    engine::AutoreleasePool::current().clear();
    // The condition is never true, so the queue is pumped for the whole limit and a late event
    // would have time to show up.
    gdtest::drainMainThreadUntil([] { return false; }, 500);
    EXPECT_TRUE(codes.empty());
}

}  // namespace
