// The readable clip source: compile and dump round trips (also for every demo clip), the compiler's
// refusals, every demo clip loading through the game's reader with its pictures present, and the
// packing of clip pictures onto shared sheets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ActorWriter.h"
#include "ClipSheets.h"
#include "ClipSource.h"
#include "ContentSource.h"
#include "DemoWidgetPictures.h"
#include "engine/nodes/SpriteSheet.h"
#include "qelCore/component/editorData/AnimationData.h"
#include "support/Files.h"

namespace {

using gdtest::readText;

TEST(ClipSource, DemoClipsCompileDumpBackAndLoad) {
    const std::string dir = std::string(GD_SOURCE_DIR) + "/content/clips";
    int clips = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".json") continue;
        SCOPED_TRACE(e.path().string());
        ++clips;
        std::vector<uint8_t> bytes, again;
        std::string error, json;
        tools::ContentFormat format;
        ASSERT_TRUE(tools::compileContent(readText(e.path().string()), e.path().filename().string(), bytes, error, &format))
            << error;
        EXPECT_EQ(format, tools::ContentFormat::Clip);
        ASSERT_TRUE(tools::dumpContent(bytes, tools::ContentFormat::Clip, json, error)) << error;
        ASSERT_TRUE(tools::compileContent(json, "dump", again, error)) << error;
        EXPECT_EQ(again, bytes);  // compile(dump(file)) is the file
        std::string json2;
        ASSERT_TRUE(tools::dumpContent(again, tools::ContentFormat::Clip, json2, error));
        EXPECT_EQ(json2, json);
        // The built asset is the same file with its pictures on the shared sheets, its reader accepts it
        // and its pictures were painted.
        ASSERT_TRUE(tools::compilePackedClipSource(readText(e.path().string()), e.path().filename().string(),
                                                   tools::demoClipSheetCells(), bytes, error))
            << error;
        const std::string name = e.path().stem().string();
        std::ifstream built(std::string(GD_ASSETS_DIR) + "/ANIMATION/" + name + ".actor", std::ios::binary);
        std::vector<uint8_t> asset((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
        EXPECT_EQ(asset, bytes);
        auto data = fw::AnimationData::createWithData(asset.data(), asset.size(), name);
        ASSERT_TRUE(data);
        EXPECT_GT(data->actionCount, 0);
        for (const std::string& path : data->imagePaths) {
            std::string packed = path.substr(0, path.rfind('.')) + ".bin";
            EXPECT_TRUE(std::filesystem::exists(std::string(GD_ASSETS_DIR) + "/" + packed)) << packed;
        }
    }
    EXPECT_GE(clips, 7);
}

TEST(ClipSource, EveryFieldRoundTrips) {
    tools::ActorFile f;
    f.header = 5;
    f.images = {{"a.png", {"a_gold"}}, {"b.png", {}}};
    f.clips = {{0, 1, 2, 3, 4}, {1, 0, 0, 8, 8}};
    f.reservedA1 = {1, -2};
    f.reservedA2 = {3, 4, 5};
    f.reservedB = {-6};
    tools::ActorLayer l = tools::actorLayer(1, -3, 4, 6, 0);
    l.reserved1 = 1;
    l.reserved2 = 2;
    l.reserved3 = 3;
    f.layers = {l, tools::actorLayer(0, 0, 0)};
    f.pictures = {{1, 2, 2, 0}};
    tools::ActorSequence s = tools::actorSequence(0, 9, 3);
    s.base = {{1, 0, -1, 2}};
    s.custom = {{7, -7}};
    s.zones = {{1, 2, 3, 4, 5}};
    s.reserved4 = 4;
    s.reserved5 = 5;
    f.sequences = {s};
    f.actions = {{9, 1, 0}};
    f.collisionBoxes = {{0, 0, 1, 1}, {1, 1, 2, 2}};
    f.attackBoxes = {{0, 0, 1, 1}, {1, 1, 2, 2}, {3, 3, 4, 4}};
    f.reservedC = {1, 2, 3, 4, 5};
    f.effects = {{-45, 150, 75, 0x80FF0000u}};
    tools::layOut(f);
    std::vector<uint8_t> bytes = tools::writeActor(f), again;
    std::string json, error;
    ASSERT_TRUE(tools::dumpClip(bytes, json, error)) << error;
    ASSERT_TRUE(tools::compileClipSource(json, "x", again, error)) << error << "\n" << json;
    EXPECT_EQ(again, bytes);
    // A file whose layer table is not laid out picture by picture cannot be printed as a source.
    f.pictures[0].firstLayer = 1;
    f.pictures[0].layerCount = 1;
    EXPECT_FALSE(tools::dumpClip(tools::writeActor(f), json, error));
    EXPECT_NE(error.find("not laid out"), std::string::npos);
}

TEST(ClipSource, CompilerRefusesWhatTheGameCouldNotRead) {
    const std::string base = R"({"format": "clip", "images": [{"name": "a.png"}], "clips": [[0, 0, 0, 4, 4]],
        "pictures": [{"layers": [{"clip": CLIP, "x": 0, "y": 0}]}],
        "actions": [{"sequences": [{"picture": PIC, "duration": DUR}]}] EXTRA})";
    struct Case {
        const char* clip;
        const char* pic;
        const char* dur;
        const char* extra;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"0", "0", "1", "", nullptr},
        {"1", "0", "1", "", "names clip 1 of 1"},
        {"0", "1", "1", "", "shows picture 1 of 1"},
        {"0", "0", "256", "", "outside 0..255"},
        {"0", "0", "1", ", \"colour\": 1", "unknown key \"colour\""},
        {"0", "0", "1", ", \"effects\": [{\"color\": \"red\"}]", "#AARRGGBB"},
        {"0", "0", "\"x\"", "", "whole number"},
    };
    for (const Case& c : cases) {
        std::string src = base;
        src.replace(src.find("CLIP"), 4, c.clip);
        src.replace(src.find("PIC"), 3, c.pic);
        src.replace(src.find("DUR"), 3, c.dur);
        src.replace(src.find("EXTRA"), 5, c.extra);
        std::vector<uint8_t> out;
        std::string error;
        const bool ok = tools::compileClipSource(src, "t.json", out, error);
        if (!c.message) {
            EXPECT_TRUE(ok) << error;
            continue;
        }
        EXPECT_FALSE(ok) << src;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.rfind("t.json", 0), 0u) << error;
    }
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(tools::compileClipSource(R"({"format": "clip", "images": [{"name": "../a.png"}], "clips": [],
        "pictures": [], "actions": []})", "t.json", out, error));
    EXPECT_NE(error.find("leaves the assets"), std::string::npos) << error;
}

// Clips of pictures on a shared sheet are cut from the sheet at the picture's cell; the pictures that
// share it become one image entry, a picture with suits keeps its own (a suit replaces the whole
// picture), and a clip that leaves its cell is refused rather than cutting a neighbour.
TEST(ClipSheets, ClipsOfPackedPicturesAreCutFromTheSheet) {
    const std::vector<tools::SheetCell> cells = {{"a.png", "s.png", 0, 0, 32, 32}, {"b.png", "s.png", 32, 0, 16, 16},
                                                 {"c.png", "s.png", 0, 32, 16, 16}};
    tools::ActorFile f;
    f.images = {{"b.png", {}}, {"other.png", {}}, {"a.png", {}}, {"c.png", {"c_gold"}}};
    f.clips = {{0, 2, 3, 8, 8}, {1, 5, 5, 4, 4}, {2, 0, 0, 32, 32}, {3, 1, 1, 4, 4}};
    std::string error;
    ASSERT_TRUE(tools::packClipImages(f, cells, error)) << error;
    ASSERT_EQ(f.images.size(), 3u);
    EXPECT_EQ(f.images[0].name, "s.png");
    EXPECT_EQ(f.images[1].name, "other.png");
    EXPECT_EQ(f.images[2].name, "c.png");
    EXPECT_EQ(f.images[2].suits, std::vector<std::string>{"c_gold"});
    const int16_t want[4][5] = {{0, 34, 3, 8, 8}, {1, 5, 5, 4, 4}, {0, 0, 0, 32, 32}, {2, 1, 1, 4, 4}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(f.clips[size_t(k)].image, want[k][0]);
        EXPECT_EQ(f.clips[size_t(k)].x, want[k][1]);
        EXPECT_EQ(f.clips[size_t(k)].y, want[k][2]);
        EXPECT_EQ(f.clips[size_t(k)].width, want[k][3]);
        EXPECT_EQ(f.clips[size_t(k)].height, want[k][4]);
    }
    tools::ActorFile wide;
    wide.images = {{"b.png", {}}};
    wide.clips = {{0, 10, 0, 8, 8}};  // reaches x 18 of a 16-wide picture: into whatever lies beside it
    EXPECT_FALSE(tools::packClipImages(wide, cells, error));
    EXPECT_NE(error.find("leaves its picture b.png"), std::string::npos) << error;
    // The demo's cells lie apart on their sheets.
    const auto& demo = tools::demoClipSheetCells();
    for (size_t i = 0; i < demo.size(); ++i)
        for (size_t j = i + 1; j < demo.size(); ++j) {
            const auto &p = demo[i], &q = demo[j];
            const bool apart = p.sheet != q.sheet || p.x + p.width <= q.x || q.x + q.width <= p.x ||
                               p.y + p.height <= q.y || q.y + q.height <= p.y;
            EXPECT_TRUE(apart) << p.picture << " and " << q.picture;
        }
    // The form pictures' frames lie on their sheets, apart from the clips' cells and from each other, a
    // repeated border by a clear pixel beyond it: a clip or a frame drawn scaled samples one pixel past
    // its edge, which must be its own border or clear, never a neighbour's picture. A frame without a
    // repeated border is clear at its edges (the digit page).
    const auto& frames = tools::demoSheetFrameCells();
    engine::BitmapFontData font;
    tools::Canvas page(1, 1);
    ASSERT_TRUE(tools::demoDigitFont(font, page));
    for (int x = 0; x < page.width; ++x)
        EXPECT_TRUE((page.get(x, 0) & 0xFF) == 0 && (page.get(x, page.height - 1) & 0xFF) == 0) << x;
    for (int y = 0; y < page.height; ++y)
        EXPECT_TRUE((page.get(0, y) & 0xFF) == 0 && (page.get(page.width - 1, y) & 0xFF) == 0) << y;
    auto grown = [](const tools::SheetFrameCell& f) {
        tools::SheetCell c = f.cell;
        const int g = f.extrude ? 2 : 0;
        c.x -= g;
        c.y -= g;
        c.width += 2 * g;
        c.height += 2 * g;
        return c;
    };
    auto apart = [](const tools::SheetCell& p, const tools::SheetCell& q) {
        return p.sheet != q.sheet || p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y ||
               q.y + q.height <= p.y;
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        const tools::SheetCell g = grown(frames[i]);
        int w = 0, h = 0;
        tools::sheetSize(demo, frames[i].cell.sheet, w, h);
        EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.width <= w && g.y + g.height <= h) << g.picture;
        for (const auto& c : demo) EXPECT_TRUE(apart(g, c)) << g.picture << " and " << c.picture;
        for (size_t j = i + 1; j < frames.size(); ++j)
            EXPECT_TRUE(apart(g, frames[j].cell)) << g.picture << " and " << frames[j].cell.picture;
    }
    // The frame list names each frame of the sheet at its cell.
    engine::SpriteSheetData list;
    const std::string text = tools::sheetFrameList(frames, "clip_ui.png", 512, 512);
    ASSERT_TRUE(engine::parseSpriteSheet(text.data(), text.size(), list));
    ASSERT_EQ(list.frames.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(list.frames[i].name, frames[i].cell.picture);
        EXPECT_EQ(list.frames[i].x, float(frames[i].cell.x));
        EXPECT_EQ(list.frames[i].y, float(frames[i].cell.y));
        EXPECT_EQ(list.frames[i].width, float(frames[i].cell.width));
        EXPECT_EQ(list.frames[i].height, float(frames[i].cell.height));
    }
}

}  // namespace
