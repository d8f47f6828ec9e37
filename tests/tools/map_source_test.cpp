// The content compiler's map and AI sources: the demo sources compile to what the readers take, and
// sources the readers could not take are refused with the place in the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContentSource.h"
#include "qelCore/component/editorData/AIDataManager.h"
#include "qelCore/component/map/MapData.h"
#include "support/Files.h"

namespace {

const std::string kSources = std::string(GD_SOURCE_DIR) + "/content/map/";

// Compiles one demo source and checks that the format found in it is the one wanted. Failures are
// recorded without stopping, so the caller may get empty or partial bytes and its own reader
// checks then fail as well.
std::vector<uint8_t> compile(const std::string& file, tools::ContentFormat want) {
    std::vector<uint8_t> out;
    std::string error;
    tools::ContentFormat format;
    EXPECT_TRUE(tools::compileContent(gdtest::readText(kSources + file), file, out, error, &format)) << error;
    EXPECT_EQ(format, want);
    return out;
}

TEST(MapSources, DemoSourcesCompileToWhatTheReadersTake) {
    const std::vector<uint8_t> map = compile("demo_map.json", tools::ContentFormat::Map);
    const std::vector<uint8_t> items = compile("demo_mitem.json", tools::ContentFormat::MapItem);
    const std::vector<uint8_t> builds = compile("demo_bitem.json", tools::ContentFormat::BuildItem);
    fw::MapData d;
    // One MapData is filled by three calls: the map, then its items, then its builds. Each is an
    // ASSERT because the checks below read what all three loaded.
    ASSERT_TRUE(d.initWithData(map.data(), map.size(), "demo.map")) << d.lastError;
    ASSERT_TRUE(d.initMapItemData(items.data(), items.size(), "demo.mitem")) << d.lastError;
    ASSERT_TRUE(d.initBuildItemData(builds.data(), builds.size(), "demo.bitem")) << d.lastError;
    EXPECT_EQ(d.mapItemFileName, "demo");
    EXPECT_EQ(d.widthTiles, 30);
    EXPECT_EQ(d.heightTiles, 50);
    EXPECT_EQ(d.layerCount, 4);
    // layerCount is 4 while layers holds 3 entries, so layerCount must not be used as the bound
    // for a loop over layers.
    ASSERT_EQ(d.layers.size(), 3u);
    EXPECT_EQ(d.layers[0].tiles[17][0], 3);  // [column][row]: the sand beside the river in the top row
    EXPECT_EQ(d.mapTextureNames, std::vector<std::string>{"map_ground"});
    EXPECT_EQ(d.builds.size(), 3u);
    // The compiled files are the ones in the assets.
    EXPECT_EQ(map, gdtest::readBytes(std::string(GD_ASSETS_DIR) + "/MAP/demo.map"));
    const std::vector<uint8_t> ai = compile("demo_ai.json", tools::ContentFormat::AI);
    fw::AIDataManager m;
    // The AI source is tested through its own reader, and finding the type by name shows that the
    // name survived compiling.
    ASSERT_TRUE(m.initWithData(ai.data(), ai.size(), "demo.ai")) << m.lastError();
    ASSERT_NE(m.getAITypeByName("walker"), nullptr);
    // The dump does not print these formats.
    std::string json, error;
    // Compiling works for maps but dumping must fail, with the format's name in quotes in the
    // message.
    EXPECT_FALSE(tools::dumpContent(map, tools::ContentFormat::Map, json, error));
    EXPECT_NE(error.find("\"map\""), std::string::npos);
}

// Each source breaks one rule that depends on numbers elsewhere in it or on a fixed range. A map
// of height 2 with one row of tiles is refused; so is item [1, 0] when the only module has index
// 0. A condition type declaring two kinds takes two parameters, so params [5] is one short.
TEST(MapSources, SourcesTheReadersCouldNotTakeAreRefused) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {R"({"format": "map", "mapItems": "a", "buildItems": "a", "width": 2, "height": 2,
             "layers": [{"type": 0, "tiles": [[0, 0]]}]})",
         "src: layer 0 \"tiles\": must be 2 rows"},
        {R"({"format": "map", "mapItems": "a", "buildItems": "a", "width": 2, "height": 1, "tileWidth": 200})",
         "src \"tileWidth\": must be a whole number in 1..127"},
        {R"({"format": "map", "mapItems": "a", "buildItems": "a", "width": 1, "height": 1, "layer": []})",
         "src"},
        {R"({"format": "mapitem", "textures": ["t"], "modules": [[0, 0, 0, 8, 8]], "items": [[1, 0]]})",
         "src: item 0: no such module or transform"},
        {R"({"format": "builditem", "textures": ["t"], "modules": [[0, 0, 0, 8, 8]], "builds": [[[0, 0, 0, 9]]]})",
         "src: build 0 part 0: no such module or transform"},
        {R"({"format": "ai", "conditions": [{"type": 1, "kinds": [0, 1]}],
             "types": [{"name": "t", "states": [{"name": "s", "blocks": [{"conditions": [{"type": 1, "params": [5]}]}]}]}]})",
         "src: type 0 state 0 block 0 conditions 0: type 1 takes 2 parameters"},
        {R"({"format": "ai", "actions": [{"type": 1, "kinds": [7]}]})", "src: actions 0 \"kinds\"[0]"},
    };
    for (const Case& c : cases) {
        // The checks below do not say which case they belong to, so the trace adds the source text
        // to a failure.
        SCOPED_TRACE(c.source);
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(tools::compileContent(c.source, "src", out, error));
        // The expected text is only a part of the message, so the wording after it may change
        // freely. "src" is the name passed to the compiler, which shows that messages start from
        // the caller's file name.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
