/*
 * Checks TMX map loading at three depths: the values the reader returns, the vertices a map node
 * submits, and the pixels GL ES 2 produces. Most tests fill a spec struct in memory, let the tools
 * writer turn it into file text under a temporary folder, load that by relative name and compare
 * the result with the spec or with numbers worked out by hand. The last test reads shipped map
 * files instead. FileUtils, TextureCache, Director and the log sink are process-wide, so the
 * fixtures reset what they touch before and after a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/tilemap/TmxMapInfo.h"
#include "support/TempDir.h"
#include "tmx_writer.h"

namespace {

using engine::TmxMapInfo;
using tools::TmxEncoding;

// A 10x20 map of 32-pixel tiles (640 high), two tilesets (one external), two layers with flips,
// and the object group the world map reads.
tools::TmxMapSpec worldTile() {
    // Many expectations below are computed from these numbers, and the bad-file cases search the
    // written text for fragments such as width="10" height="20", so a changed size or id has to be
    // followed through the tests.
    tools::TmxMapSpec m;
    m.width = 10;
    m.height = 20;
    tools::TmxTilesetSpec a;
    a.firstGid = 1;
    a.name = "ground";
    a.image = "ground.png";
    // With 32-pixel tiles, 128x64 gives 4 columns and 2 rows, so this tileset owns gids 1 to 8.
    // Columns and tile count are left unset here so that the reader has to derive them.
    a.imageWidth = 128;
    a.imageHeight = 64;
    a.properties = {{"kind", "grass"}};
    tools::TmxTilesetSpec b;
    // Follows directly on the 8 tiles of the first tileset. With 4 tiles it covers gids 9 to 12,
    // which makes 13 the lowest id that no tileset provides.
    b.firstGid = 9;
    b.name = "deco";
    b.image = "../shared/deco.png";
    b.imageWidth = 64;
    b.imageHeight = 64;
    b.tileCount = 4;
    b.columns = 2;
    b.externalSource = "deco.tsx";
    m.tilesets = {a, b};
    tools::TmxLayerSpec ground;
    ground.name = "ground";
    // Cells are stored row by row and cycle through gids 1 to 8. Cell (3, 1) is index 1 * 10 + 3 =
    // 13 and holds 1 + 13 % 8 = 6.
    for (int i = 0; i < 200; ++i) ground.gids.push_back(uint32_t(1 + i % 8));
    tools::TmxLayerSpec deco;
    deco.name = "deco";
    // Gid 0 marks an empty cell.
    deco.gids.assign(200, 0);
    deco.gids[0] = 9;
    // Index 13 is cell (3, 1) and 12 is the last tile of the second tileset. The flip flags share
    // the 32-bit value with the gid, so a lookup has to strip them first.
    deco.gids[13] = 12 | engine::kTmxFlipHorizontal;
    // Index 199 is cell (9, 19), the last one of the map, with two flags combined.
    deco.gids[199] = 10 | engine::kTmxFlipVertical | engine::kTmxFlipDiagonal;
    deco.opacity = 0.5f;
    m.layers = {ground, deco};
    tools::TmxObjectGroupSpec g;
    g.name = "object";
    // In the file y runs down from the map's top edge. Every id is 0 here, yet the objects are
    // expected back with ids 1 to 5 in this order, so inserting or moving an entry shifts the
    // expected table too.
    g.objects = {
        {0, "", "", 100, 200, 0, 0, 0, {}, true, ""},                        // level button
        {0, "fish", "swim", 50, 100, 30, 20, 0, {{"speed", "2"}}, true, ""},   // spine
        {0, "", "", 300, 500, 0, 0, 0, {}, false, ""},                       // level button, size left out
        {0, "sparkle", "", 10, 20, 0, 0, 0, {}, true, ""},                    // particle effect
        {0, "post", "", 64, 300, 32, 32, 10, {}, true, ""},                   // tile object
    };
    m.objectGroups = {g};
    m.properties = {{"theme", "deep"}};
    return m;
}

// Base fixture for the tests that load generated maps. The temporary folder is the single search
// path, so "background/map.tmx" names the file that writeFile has just put there.
class TileMapReader : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance().reset();
        engine::FileUtils::getInstance().setSearchPaths({tmp.path()});
        ASSERT_TRUE(engine::FileUtils::getInstance().createDirectory(tmp.file("background")));
        // The shared map refers to deco.tsx by name, so that file has to exist before a test loads
        // the map. It is built from the same tileset spec, which keeps both in step.
        tools::TmxTilesetSpec deco = worldTile().tilesets[1];
        writeFile("background/deco.tsx", tools::writeTsx(deco));
    }
    void TearDown() override { engine::FileUtils::getInstance().reset(); }

    // The path is relative to the temporary folder and its directory must already exist. A fatal
    // assertion in a helper leaves just the helper: the test is marked failed but carries on.
    void writeFile(const std::string& rel, const std::string& text) {
        ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile(text, tmp.file(rel)));
    }

    // GoogleTest constructs a new fixture object per test, so each test works with its own
    // TempDir.
    gdtest::TempDir tmp;
};

// Runs one set of checks over every encoding in the list, so a decoder that loses, reorders or
// sign-extends a gid shows up against the same expected values.
TEST_F(TileMapReader, EveryDataEncodingGivesTheSameTilesAndObjects) {
    const tools::TmxMapSpec spec = worldTile();
    const TmxEncoding encodings[] = {TmxEncoding::Xml, TmxEncoding::Csv, TmxEncoding::Base64,
                                     TmxEncoding::Base64Zlib, TmxEncoding::Base64Gzip};
    for (TmxEncoding enc : encodings) {
        SCOPED_TRACE(static_cast<int>(enc));
        writeFile("background/map.tmx", tools::writeTmx(spec, enc));
        TmxMapInfo map;
        ASSERT_TRUE(map.loadFile("background/map.tmx")) << map.lastError();
        EXPECT_EQ(map.getWidth(), 10);
        EXPECT_EQ(map.getHeight(), 20);
        EXPECT_FLOAT_EQ(map.getPixelWidth(), 320);
        EXPECT_FLOAT_EQ(map.getPixelHeight(), 640);
        EXPECT_EQ(map.getProperties().at("theme"), "deep");

        ASSERT_EQ(map.getTilesets().size(), 2u);
        const auto& ground = map.getTilesets()[0];
        // Image names are resolved against the folder of the file that mentions them:
        // "background/" plus "ground.png".
        EXPECT_EQ(ground.imagePath, "background/ground.png");
        EXPECT_EQ(ground.columns, 4);  // derived from the image
        EXPECT_EQ(ground.tileCount, 8);
        EXPECT_EQ(ground.properties.at("kind"), "grass");
        const auto& deco = map.getTilesets()[1];
        EXPECT_EQ(deco.firstGid, 9u);
        EXPECT_EQ(deco.name, "deco");
        EXPECT_EQ(deco.imagePath, "shared/deco.png");  // relative to the external file's folder
        // Starting at -1 means an output that was never written cannot pass for a real origin.
        int x = -1, y = -1;
        // Takes a local id, not a gid. With 4 columns, id 5 is column 5 % 4 = 1 and row 5 / 4 = 1,
        // so its corner is at (32, 32). Local ids run from 0 to 7, which makes 8 the first one
        // refused.
        EXPECT_TRUE(ground.tileOrigin(5, x, y));
        EXPECT_EQ(x, 32);
        EXPECT_EQ(y, 32);
        EXPECT_FALSE(ground.tileOrigin(8, x, y));

        ASSERT_EQ(map.getLayers().size(), 2u);
        const engine::TmxLayer* g = map.getLayer("ground");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->tiles, spec.layers[0].gids);
        EXPECT_EQ(g->gidAt(3, 1), uint32_t(1 + 13 % 8));
        // Column 10 is just past the right edge. Without a range check, index 10 would silently
        // return the first tile of the next row, gid 3.
        EXPECT_EQ(g->gidAt(10, 0), 0u);
        const engine::TmxLayer* d = map.getLayer("deco");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->tiles, spec.layers[1].gids);
        // gidAt returns the id without its flip flags; rawAt keeps them, which drawing needs.
        EXPECT_EQ(d->gidAt(3, 1), 12u);
        EXPECT_EQ(d->rawAt(3, 1), 12u | engine::kTmxFlipHorizontal);
        EXPECT_FLOAT_EQ(d->opacity, 0.5f);
        // The lookup accepts a raw value: without its flags this is gid 10, inside 9 to 12. The
        // comparison is by address, so the result has to be the element held by the map rather
        // than a copy.
        EXPECT_EQ(map.getTilesetForGid(d->rawAt(9, 19)), &deco);
        EXPECT_EQ(map.getTilesetForGid(8), &ground);
        EXPECT_EQ(map.getTilesetForGid(13), nullptr);

        const engine::TmxObjectGroup* objects = map.getObjectGroup("object");
        ASSERT_NE(objects, nullptr);
        ASSERT_EQ(objects->objects.size(), 5u);
        // The reader turns y to count upward from the bottom edge and to mean the object's lower
        // side. A plain object becomes 640 - y - height, so "fish" gives 640 - 100 - 20 = 520. A
        // tile object's file y is already its lower side, so "post" gives 640 - 300 = 340 with no
        // height taken off.
        struct Want {
            const char* name;
            const char* type;
            float x, y, w, h;
        } want[] = {{"", "", 100, 440, 0, 0},
                    {"fish", "swim", 50, 520, 30, 20},
                    {"", "", 300, 140, 0, 0},
                    {"sparkle", "", 10, 620, 0, 0},
                    {"post", "", 64, 340, 32, 32}};
        for (size_t i = 0; i < 5; ++i) {
            const auto& o = objects->objects[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(o.name, want[i].name);
            EXPECT_EQ(o.type, want[i].type);
            EXPECT_FLOAT_EQ(o.x, want[i].x);
            EXPECT_FLOAT_EQ(o.y, want[i].y);
            EXPECT_FLOAT_EQ(o.width, want[i].w);
            EXPECT_FLOAT_EQ(o.height, want[i].h);
            // The spec leaves ids at 0, so the numbers 1 to 5 come from the order of the objects.
            EXPECT_EQ(o.id, int(i + 1));
        }
        EXPECT_EQ(objects->objects[1].properties.at("speed"), "2");
        EXPECT_EQ(objects->objects[4].gid, 10u);
        // Objects can also be found by name.
        EXPECT_NE(objects->getObject("sparkle"), nullptr);
    }
}

// A map read again is taken as read before only while its files are unchanged: a map and then its external
// tileset rewritten under the same name are read anew (the old tiles and sizes would show otherwise).
TEST_F(TileMapReader, AMapWhoseFilesChangedIsReadAgain) {
    tools::TmxMapSpec spec = worldTile();
    writeFile("background/again.tmx", tools::writeTmx(spec, TmxEncoding::Csv));
    TmxMapInfo first;
    ASSERT_TRUE(first.loadFile("background/again.tmx")) << first.lastError();
    EXPECT_EQ(first.getHeight(), 20);
    // Height and cell count must change together: 10 * 24 = 240 cells in both layers. Otherwise
    // the load would fail on the tile count and say nothing about reading again.
    spec.height = 24;
    spec.layers[0].gids.resize(240, 1);
    spec.layers[1].gids.resize(240, 0);
    writeFile("background/again.tmx", tools::writeTmx(spec, TmxEncoding::Csv));
    TmxMapInfo second;
    ASSERT_TRUE(second.loadFile("background/again.tmx")) << second.lastError();
    EXPECT_EQ(second.getHeight(), 24);
    ASSERT_NE(second.getLayer("ground"), nullptr);
    EXPECT_EQ(second.getLayer("ground")->tiles.size(), 240u);

    tools::TmxTilesetSpec deco = worldTile().tilesets[1];
    deco.name = "deco_new";
    // The map file stays as it is; just the external tileset changes. Checking the .tmx alone for
    // changes would therefore still return the old name.
    writeFile("background/deco.tsx", tools::writeTsx(deco));
    TmxMapInfo third;
    ASSERT_TRUE(third.loadFile("background/again.tmx")) << third.lastError();
    ASSERT_EQ(third.getTilesets().size(), 2u);
    EXPECT_EQ(third.getTilesets()[1].name, "deco_new");
    // Unchanged, it reads the same.
    TmxMapInfo fourth;
    ASSERT_TRUE(fourth.loadFile("background/again.tmx"));
    EXPECT_EQ(fourth.getTilesets()[1].name, "deco_new");
    EXPECT_EQ(fourth.getHeight(), 24);
}

TEST_F(TileMapReader, ObjectsPlacedByReaderCoordinatesReadBackTheSame) {
    tools::TmxMapSpec spec = worldTile();
    // tmxObjectAt goes the opposite way to the reader: it takes a y counted from the bottom plus
    // the map height of 640, and returns a spec with the file's y.
    spec.objectGroups[0].objects = {tools::tmxObjectAt("", "", 100, 200, 640),
                                    tools::tmxObjectAt("fish", "swim", 30, 40, 640, 20, 10)};
    writeFile("background/placed.tmx", tools::writeTmx(spec, TmxEncoding::Csv));
    TmxMapInfo map;
    ASSERT_TRUE(map.loadFile("background/placed.tmx"));
    const auto& objs = map.getObjectGroup("object")->objects;
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_FLOAT_EQ(objs[0].x, 100);
    EXPECT_FLOAT_EQ(objs[0].y, 200);
    EXPECT_FLOAT_EQ(objs[1].y, 40);
    // fileY keeps the number as it stands in the file: 640 - 40 - 10 = 590. The reader turns it
    // back with 640 - 590 - 10 = 40.
    EXPECT_FLOAT_EQ(objs[1].fileY, 590);
}

TEST_F(TileMapReader, MissingObjectGroupIsANullLookupNotAFailure) {
    tools::TmxMapSpec spec = worldTile();
    // Renaming the group keeps the map valid, so loading must succeed and the absence shows up in
    // the lookup alone.
    spec.objectGroups[0].name = "decorations";
    writeFile("background/map.tmx", tools::writeTmx(spec, TmxEncoding::Csv));
    TmxMapInfo map;
    ASSERT_TRUE(map.loadFile("background/map.tmx"));
    EXPECT_EQ(map.getObjectGroup("object"), nullptr);
    EXPECT_NE(map.getObjectGroup("decorations"), nullptr);
    EXPECT_EQ(map.getLayer("nope"), nullptr);
}

TEST_F(TileMapReader, BadFilesFailWithAClearError) {
    std::vector<std::string> logged;
    // The sink keeps a reference to the local vector, so it is removed at the end of the test.
    // Filtering on Error keeps notices and warnings out of the comparison with lastError().
    engine::setLogSink([&](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) logged.push_back(line);
    });
    // Makes faults that a spec can express. The writer puts out an inconsistent spec as it is,
    // such as 199 tiles for 200 cells, and leaves the judgement to the reader.
    auto variant = [](auto change, TmxEncoding enc = TmxEncoding::Csv) {
        tools::TmxMapSpec m = worldTile();
        change(m);
        return tools::writeTmx(m, enc);
    };
    const std::string good = tools::writeTmx(worldTile(), TmxEncoding::Base64Zlib);
    // Makes faults that exist only in the text. It changes the first match, so a pattern has to be
    // long enough to hit the intended element: including tilewidth selects the map tag, not a
    // layer with the same width and height. The EXPECT catches a pattern the writer no longer
    // produces, which would otherwise leave a good file in the case.
    auto replaced = [&](const std::string& from, const std::string& to, const std::string& src) {
        std::string s = src;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    const std::string csv = tools::writeTmx(worldTile(), TmxEncoding::Csv);
    // Each case holds one fault, so the expected fragment shows which check fired. Some values are
    // chosen to look valid after careless parsing: 4294967298 is 2^32 + 2 and would wrap to tile 2
    // in 32 bits, and 1e999 is beyond the range of a double. Tile 13 is one past the last gid of
    // the map.
    struct Case {
        const char* what;
        std::string text;
        const char* expect;  // part of the error
    } cases[] = {
        {"no tilesets", variant([](tools::TmxMapSpec& m) { m.tilesets.clear(); }),
         "which no tileset provides"},
        {"missing external tileset",
         variant([](tools::TmxMapSpec& m) { m.tilesets[1].externalSource = "gone.tsx"; }), "gone.tsx"},
        {"tile beyond the tileset", variant([](tools::TmxMapSpec& m) { m.layers[1].gids[5] = 13; }),
         "uses tile 13"},
        {"too few CSV values", variant([](tools::TmxMapSpec& m) { m.layers[0].gids.pop_back(); }),
         "199 tiles for 200"},
        {"too many XML tiles",
         variant([](tools::TmxMapSpec& m) { m.layers[0].gids.push_back(1); }, TmxEncoding::Xml),
         "more tiles"},
        {"short base64 layer",
         variant([](tools::TmxMapSpec& m) { m.layers[0].gids.resize(150); }, TmxEncoding::Base64),
         "150 tiles"},
        {"corrupt zlib", replaced("compression=\"zlib\">\n   eN", "compression=\"zlib\">\n   AA", good),
         "zlib"},
        {"bad base64", replaced("compression=\"zlib\">\n   ", "compression=\"zlib\">\n   !!", good),
         "base64"},
        {"unknown compression", replaced("\"zlib\"", "\"zstd\"", good), "zstd"},
        {"isometric", variant([](tools::TmxMapSpec& m) { m.orientation = "isometric"; }), "isometric"},
        {"infinite", replaced("infinite=\"0\"", "infinite=\"1\"", csv), "infinite"},
        {"no width", replaced(" width=\"10\" height=\"20\" tilewidth", " height=\"20\" tilewidth", csv),
         "needs width"},
        {"huge map",
         replaced("width=\"10\" height=\"20\" tilewidth", "width=\"100000\" height=\"20\" tilewidth", csv),
         "not a number in"},
        {"negative tile size", replaced("tilewidth=\"32\"", "tilewidth=\"-32\"", csv), "tilewidth"},
        {"bad CSV", replaced("1,2,3", "1,,3", csv), "empty CSV value"},
        {"image outside the assets",
         variant([](tools::TmxMapSpec& m) { m.tilesets[0].image = "../../outside.png"; }),
         "outside the assets"},
        {"external tileset outside the assets",
         variant([](tools::TmxMapSpec& m) { m.tilesets[1].externalSource = "../../../etc/t.tsx"; }),
         "outside the assets"},
        {"CSV ending in a comma", replaced("\n</data>", ",\n</data>", csv), "CSV ends with a comma"},
        {"CSV values without a comma", replaced("1,2,3", "1,2 3", csv), "without a comma"},
        {"CSV id beyond 32 bits", replaced("1,2,3", "1,4294967298,3", csv), "out of range"},
        {"not xml", "<map width=\"1\"", "not well-formed"},
        {"not a map", "<tileset/>", "no <map>"},
        {"bad object number", replaced("x=\"100\"", "x=\"1e999\"", csv), "not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("background/bad.tmx", c.text);
        // Cleared per case, so the last line belongs to this load and not to the previous one.
        logged.clear();
        TmxMapInfo map;
        EXPECT_FALSE(map.loadFile("background/bad.tmx"));
        EXPECT_NE(map.lastError().find(c.expect), std::string::npos) << map.lastError();
        // The message must name the map file too, since a caller may load many maps and see just
        // the log.
        EXPECT_NE(map.lastError().find("background/bad.tmx"), std::string::npos);
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.back(), map.lastError());
        // A failed load leaves no half-read content behind, even when the fault comes after
        // tilesets or layers that parsed well.
        EXPECT_TRUE(map.getLayers().empty());
        EXPECT_TRUE(map.getTilesets().empty());
    }
    // A file that does not exist goes through the same failure path, with its own message.
    TmxMapInfo missing;
    EXPECT_FALSE(missing.loadFile("background/none.tmx"));
    EXPECT_NE(missing.lastError().find("cannot be read"), std::string::npos);
    engine::setLogSink(nullptr);
}

// A map in the shapes the map editor writes and our first maps did not use: an image-collection tileset
// (ids 0, 3, 13 after tiles were deleted), a tileset image without a size, object templates.
tools::TmxMapSpec editorShapes() {
    tools::TmxMapSpec m;
    m.width = 3;
    m.height = 2;
    m.tileWidth = m.tileHeight = 16;
    tools::TmxTilesetSpec props;
    props.name = "props";
    props.tileWidth = props.tileHeight = 64;
    props.tileCount = 3;
    // In an image collection each tile has its own picture and the ids have gaps. With first gid 1
    // these are gids 1, 4 and 14; gids 2 and 3 fall inside the range but name nothing. The third
    // picture carries no size.
    props.tileImages = {{0, "rock.png", 32, 48}, {3, "tree.png", 64, 64}, {13, "bush.png", 0, 0}};
    tools::TmxTilesetSpec ground;
    // The next tileset starts after the highest id, 13, and not after the count of 3 tiles.
    // Deriving the range from tileCount would put gid 14 outside the collection.
    ground.firstGid = 15;
    ground.name = "ground";
    ground.tileWidth = ground.tileHeight = 16;
    ground.image = "tiles.png";  // no width, no height
    tools::TmxTilesetSpec deco = worldTile().tilesets[1];  // external, background/deco.tsx
    // In this map the tileset starts at 20, while the template further down numbers the same file
    // from 1. That difference forces a gid from a template to be converted.
    deco.firstGid = 20;
    m.tilesets = {props, ground, deco};
    tools::TmxLayerSpec l;
    l.name = "ground";
    // In rows of three: bush, ground tiles 0 and 3, then rock, an empty cell and the tree flipped.
    // The drawing test relies on this order for its vertex offsets.
    l.gids = {14, 15, 18, 1, 0, 4 | engine::kTmxFlipHorizontal};
    m.layers = {l};
    return m;
}

// Sets just the template and the position. Whatever else stays at its default is meant to be
// filled from the template, and a test overrides single fields afterwards.
tools::TmxObjectSpec instance(const std::string& tx, float x, float y) {
    tools::TmxObjectSpec o;
    o.templateFile = tx;
    o.x = x;
    o.y = y;
    return o;
}

TEST_F(TileMapReader, EditorShapesRead) {
    tools::TmxTemplateSpec chest;
    chest.tilesetFirstGid = 1;
    chest.tilesetSource = "deco.tsx";
    chest.object.name = "chest";
    chest.object.type = "loot";
    // Gid 2 counts from the template's own first gid 1, so it is local tile 1 of deco.tsx. The map
    // has that file at 20, so the object should arrive as 20 + 1 = 21 with the flip flag kept.
    chest.object.gid = 2 | engine::kTmxFlipHorizontal;
    chest.object.width = chest.object.height = 32;
    chest.object.properties = {{"gold", "10"}, {"wood", "oak"}};
    writeFile("background/chest.tx", tools::writeTx(chest));
    tools::TmxTemplateSpec sign;
    sign.object.name = "sign";
    sign.object.type = "info";
    sign.object.width = 40;
    sign.object.height = 20;
    // A subfolder shows that a template name is resolved from the map's folder, including a
    // directory part.
    ASSERT_TRUE(engine::FileUtils::getInstance().createDirectory(tmp.file("background/tpl")));
    writeFile("background/tpl/sign.tx", tools::writeTx(sign));

    tools::TmxMapSpec spec = editorShapes();
    tools::TmxObjectGroupSpec g;
    // Overrides name, size and one of the two properties. Properties merge key by key, so "gold"
    // changes to 99 while "wood" still comes from the template.
    tools::TmxObjectSpec big = instance("chest.tx", 0, 32);
    big.name = "big";
    big.width = big.height = 64;
    big.properties = {{"gold", "99"}};
    // This gid is already in the map's numbering and must not be converted again.
    tools::TmxObjectSpec tile = instance("chest.tx", 8, 16);
    tile.gid = 21;  // the instance's own tile wins too
    g.objects = {instance("chest.tx", 16, 24), big, instance("tpl/sign.tx", 4, 30), tile};
    // The group's name is left at the spec's default, which the lookup below expects to be
    // "object".
    spec.objectGroups = {g};
    writeFile("background/shapes.tmx", tools::writeTmx(spec, TmxEncoding::Csv));

    TmxMapInfo map;
    ASSERT_TRUE(map.loadFile("background/shapes.tmx")) << map.lastError();
    ASSERT_EQ(map.getTilesets().size(), 3u);
    const auto& props = map.getTilesets()[0];
    EXPECT_TRUE(props.isImageCollection());
    EXPECT_EQ(map.getTilesetForGid(14), &props);  // tile 13 of a collection counting 3 tiles
    // Gid 4 is local id 3, the tree: the lookup goes by the ids present and not by position in the
    // list.
    EXPECT_EQ(map.getTilesetForGid(4), &props);
    EXPECT_EQ(map.getTilesetForGid(2), nullptr);  // id 1 was deleted
    EXPECT_EQ(props.tileImages.at(13).path, "background/bush.png");
    // A size given in the file is kept at load time, before the picture is opened.
    EXPECT_EQ(props.tileImages.at(0).height, 48);
    const auto& ground = map.getTilesets()[1];
    EXPECT_EQ(ground.imageWidth, 0);  // the picture gives it when drawn
    EXPECT_EQ(map.getTilesetForGid(18), &ground);

    const auto& objs = map.getObjectGroup("object")->objects;
    ASSERT_EQ(objs.size(), 4u);
    // Without overrides: all from the template, its tile moved into the map's "deco" tileset.
    EXPECT_EQ(objs[0].name, "chest");
    EXPECT_EQ(objs[0].type, "loot");
    // The template's gid 2 becomes 21 and the horizontal flip survives the conversion.
    EXPECT_EQ(objs[0].gid, 21u | engine::kTmxFlipHorizontal);
    EXPECT_FLOAT_EQ(objs[0].width, 32);
    EXPECT_FLOAT_EQ(objs[0].y, 32 - 24);  // a tile object stands on its y
    EXPECT_EQ(objs[0].properties.at("gold"), "10");
    EXPECT_EQ(objs[0].templateFile, "background/chest.tx");
    // With overrides: the instance's name, size and property win, the rest comes from the template.
    EXPECT_EQ(objs[1].name, "big");
    EXPECT_EQ(objs[1].type, "loot");
    EXPECT_FLOAT_EQ(objs[1].width, 64);
    EXPECT_EQ(objs[1].properties.at("gold"), "99");
    EXPECT_EQ(objs[1].properties.at("wood"), "oak");
    // A template in another folder, without a tileset.
    EXPECT_EQ(objs[2].name, "sign");
    EXPECT_EQ(objs[2].gid, 0u);
    // The map is 2 * 16 = 32 high. The height of 20 comes from the template, so it has to be
    // merged before y is turned; the result, -18, lies below the map and is not clamped.
    EXPECT_FLOAT_EQ(objs[2].y, 32 - 30 - 20);
    // Equal to plain 21: the template's flip flag does not leak into a gid the instance sets
    // itself.
    EXPECT_EQ(objs[3].gid, 21u);
    EXPECT_EQ(objs[3].type, "loot");
}

TEST_F(TileMapReader, EditorShapesRefusedWithAClearError) {
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel, const std::string& line) { logged.push_back(line); });
    tools::TmxTemplateSpec noTiles;
    // This tileset is neither written to disk nor listed in the map. The template's gid therefore
    // has no place in the map's numbering.
    noTiles.tilesetSource = "elsewhere.tsx";
    noTiles.object.gid = 1;
    writeFile("background/lost.tx", tools::writeTx(noTiles));
    writeFile("background/broken.tx", "<template><tileset firstgid=\"1\" source=\"deco.tsx\"/></template>");
    // Starts from a map that loads, so the template is the sole cause of the failure.
    auto withObject = [](const std::string& tx) {
        tools::TmxMapSpec m = editorShapes();
        tools::TmxObjectGroupSpec g;
        g.objects = {instance(tx, 0, 0)};
        m.objectGroups = {g};
        return m;
    };
    // Tile 3 is local id 2, inside the collection's range but absent from 0, 3 and 13, so a plain
    // range check would let it through.
    struct Case {
        const char* what;
        tools::TmxMapSpec map;
        const char* expect;
    } cases[] = {
        {"a deleted tile of an image collection",
         [] { auto m = editorShapes(); m.layers[0].gids[4] = 3; return m; }(), "uses tile 3"},
        {"a missing template", withObject("gone.tx"), "'background/gone.tx' is missing"},
        {"a template outside the assets", withObject("../../../t.tx"), "outside the assets"},
        {"a template whose tileset the map lacks", withObject("lost.tx"), "which the map does not name"},
        {"a template without an object", withObject("broken.tx"), "holds no object"},
        {"a transparent colour that is no colour",
         [] { auto m = editorShapes(); m.tilesets[1].trans = "magenta"; return m; }(), "not rrggbb"},
        {"a tile picture outside the assets",
         [] { auto m = editorShapes(); m.tilesets[0].tileImages[1].image = "../../x.png"; return m; }(),
         "outside the assets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("background/bad.tmx", tools::writeTmx(c.map, TmxEncoding::Xml));
        logged.clear();
        TmxMapInfo map;
        EXPECT_FALSE(map.loadFile("background/bad.tmx"));
        EXPECT_NE(map.lastError().find(c.expect), std::string::npos) << map.lastError();
        ASSERT_FALSE(logged.empty());
        // Object groups parsed before the failure are dropped as well.
        EXPECT_TRUE(map.getObjectGroups().empty());
    }
    engine::setLogSink(nullptr);
}

// A ".." removes the folder before it. When a relative path has none left, the ".." stays in front
// and so shows that the path leaves its root; below an absolute root it is dropped. An absolute
// second part replaces the base altogether.
TEST(TmxPaths, JoinFoldsDotSegments) {
    EXPECT_EQ(engine::tmxJoinPath("background/", "tiles.png"), "background/tiles.png");
    EXPECT_EQ(engine::tmxJoinPath("background/", "../img/./x.png"), "img/x.png");
    EXPECT_EQ(engine::tmxJoinPath("", "../x.png"), "../x.png");
    EXPECT_EQ(engine::tmxJoinPath("/data/maps", "/abs/y.png"), "/abs/y.png");
    EXPECT_EQ(engine::tmxJoinPath("/data/maps/", "../../../y.png"), "/y.png");
}

}  // namespace

#include "PictureWriter.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/TextureCache.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/tilemap/TmxTiledMap.h"

namespace {

// Adds what a drawn map needs: a clean Director and texture cache, and a real picture. Vertices
// are then inspected without a GPU.
class TileMapNode : public TileMapReader {
protected:
    void SetUp() override {
        // Comes first because it sets the search path and creates the folder that the picture is
        // written to.
        TileMapReader::SetUp();
        engine::Director::getInstance().reset();
        // Tests reuse picture names, so a texture cached earlier under the same name could hide
        // the file written here.
        engine::TextureCache::getInstance().removeAllTextures();
        tools::Canvas c(32, 32, 0xFFFFFFFF);
        ASSERT_TRUE(tools::writePngFile(tmp.file("background/tiles.png"), c));
    }
    void TearDown() override {
        engine::Director::getInstance().reset();
        engine::TextureCache::getInstance().removeAllTextures();
        // Detaches a test's sink even when a failed assertion ended the test early.
        engine::setLogSink(nullptr);
        TileMapReader::TearDown();
    }
    // A 3x2 map of 16-pixel tiles on a 2x2-tile picture.
    tools::TmxMapSpec small() {
        tools::TmxMapSpec m;
        m.width = 3;
        m.height = 2;
        m.tileWidth = m.tileHeight = 16;
        tools::TmxTilesetSpec t;
        t.name = "tiles";
        t.tileWidth = t.tileHeight = 16;
        t.image = "tiles.png";
        t.imageWidth = t.imageHeight = 32;
        m.tilesets = {t};
        tools::TmxLayerSpec l;
        l.name = "ground";
        // The top row has two tiles and a gap, the bottom row three tiles, two of them flipped.
        // That makes five quads, and the gap shifts the bottom row's vertex offsets.
        l.gids = {1, 2, 0, 3 | engine::kTmxFlipHorizontal, 4 | engine::kTmxFlipVertical | engine::kTmxFlipDiagonal, 1};
        tools::TmxLayerSpec top;
        top.name = "top";
        top.gids = {0, 0, 4, 0, 0, 0};
        top.opacity = 0.5f;
        m.layers = {l, top};
        tools::TmxObjectGroupSpec g;
        g.objects = {{0, "", "", 8, 8, 0, 0, 0, {}, true, ""}};
        m.objectGroups = {g};
        return m;
    }
    // Puts the node in a new scene and runs one tick. The cast is unchecked and holds while the
    // Director's renderer is the null one. The returned frame belongs to that renderer, so read it
    // before drawing again or resetting the Director.
    const engine::NullRenderer::Frame& drawOnce(engine::Node* n) {
        auto& d = engine::Director::getInstance();
        auto* scene = engine::Scene::create();
        scene->addChild(n);
        d.runWithScene(scene);
        d.tick(1.f / 60);
        return static_cast<engine::NullRenderer*>(d.getRenderer())->lastFrame();
    }
};

TEST_F(TileMapNode, DrawsEachLayerAsOneBatchOfTileQuads) {
    writeFile("background/small.tmx", tools::writeTmx(small(), TmxEncoding::Base64Zlib));
    engine::TmxTiledMap* map = engine::TmxTiledMap::create("background/small.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->getContentSize().width, 48);
    EXPECT_FLOAT_EQ(map->getContentSize().height, 32);
    ASSERT_EQ(map->getLayers().size(), 2u);
    ASSERT_NE(map->getLayer("ground"), nullptr);
    EXPECT_EQ(map->getLayer("ground")->getQuadCount(), 5u);
    EXPECT_EQ(map->getLayer("ground")->getTileGIDAt(0, 1), 3u);
    const engine::TmxObjectGroup* objects = map->getObjectGroup("object");
    ASSERT_NE(objects, nullptr);
    // A point object 8 below the top edge: 32 - 8 = 24.
    EXPECT_FLOAT_EQ(objects->objects[0].y, 24);

    const auto& frame = drawOnce(map);
    ASSERT_EQ(frame.commands.size(), 2u);  // ground, then top: one command each
    EXPECT_EQ(frame.labels[0], "tmx layer");
    // Five quads of four vertices; the empty cell adds none.
    EXPECT_EQ(frame.commands[0].vertexCount, 20u);
    EXPECT_EQ(frame.commands[1].vertexCount, 4u);
    // Each quad's vertices go top-left, bottom-left, top-right, bottom-right. Rows are emitted
    // from the top and cell (2, 0) is empty, so cell (0, 1) is the third quad, starting at v[8],
    // and cell (1, 1) starts at v[12].
    const auto& v = frame.vertices;
    // Cell (0, 0), the top row: tile 1 at (0, 16)-(16, 32), the picture's top-left quarter.
    EXPECT_FLOAT_EQ(v[1].position.x, 0);
    EXPECT_FLOAT_EQ(v[1].position.y, 16);
    EXPECT_FLOAT_EQ(v[2].position.x, 16);
    EXPECT_FLOAT_EQ(v[2].position.y, 32);
    EXPECT_FLOAT_EQ(v[0].texCoords.u, 0);
    EXPECT_FLOAT_EQ(v[0].texCoords.v, 0);
    EXPECT_FLOAT_EQ(v[3].texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(v[3].texCoords.v, 0.5f);
    // Cell (0, 1): tile 3 (bottom-left quarter) flipped horizontally, at (0, 0).
    const engine::Vertex* q = &v[8];
    EXPECT_FLOAT_EQ(q[1].position.y, 0);
    EXPECT_FLOAT_EQ(q[0].texCoords.u, 0.5f);  // top-left shows the tile's top-right
    EXPECT_FLOAT_EQ(q[0].texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(q[2].texCoords.u, 0.0f);
    // Cell (1, 1): tile 4 flipped diagonally, then vertically: top-left shows the tile's top-right.
    q = &v[12];
    // The order of the flips matters. The diagonal flip swaps the top-right and bottom-left
    // corners, then the vertical one swaps top and bottom, so the top-left shows (1, 0.5). Done
    // the other way round it would show (0.5, 1).
    EXPECT_FLOAT_EQ(q[0].texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(q[0].texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(q[3].texCoords.u, 0.5f);  // bottom-right shows the tile's bottom-left
    EXPECT_FLOAT_EQ(q[3].texCoords.v, 1.0f);
    // The half-opaque layer: premultiplied colour at alpha 128.
    EXPECT_EQ(v[20].color.a, 128);
    // The second layer follows the first layer's 20 vertices. Opacity 0.5 gives 0.5 * 255 = 127.5,
    // rounded to 128, and white multiplied by that alpha is 128 as well.
    EXPECT_EQ(v[20].color.r, 128);
}

TEST_F(TileMapNode, CollectionTilesAndUnsizedPicturesDraw) {
    // The bush has no size in the map file, so 24x40 can be learned from this picture alone. Its
    // size differs from both the cell and the tileset's 64x64, so a wrong source would show.
    tools::Canvas rock(32, 48, 0xFFFFFFFF), tree(64, 64, 0xFFFFFFFF), bush(24, 40, 0xFFFFFFFF);
    ASSERT_TRUE(tools::writePngFile(tmp.file("background/rock.png"), rock));
    ASSERT_TRUE(tools::writePngFile(tmp.file("background/tree.png"), tree));
    ASSERT_TRUE(tools::writePngFile(tmp.file("background/bush.png"), bush));
    writeFile("background/shapes.tmx", tools::writeTmx(editorShapes(), TmxEncoding::Base64));
    engine::TmxTiledMap* map = engine::TmxTiledMap::create("background/shapes.tmx");
    ASSERT_NE(map, nullptr);
    // Cells: bush (13), tiles.png tile 0, tiles.png tile 3, rock (0), empty, tree (3) flipped.
    EXPECT_EQ(map->getLayer("ground")->getQuadCount(), 5u);
    const auto& frame = drawOnce(map);
    // Vertices follow the cells: bush at 0, the two tiles.png quads at 4 and 8, rock at 12 and
    // tree at 16.
    ASSERT_EQ(frame.commands.size(), 4u);  // bush, tiles.png, rock, tree: one batch per picture
    const auto& v = frame.vertices;
    // The bush stands on the bottom of cell (0, 0) at its picture's size, 24x40.
    EXPECT_FLOAT_EQ(v[1].position.x, 0);
    EXPECT_FLOAT_EQ(v[1].position.y, 16);
    EXPECT_FLOAT_EQ(v[2].position.x, 24);
    // The lower edge of the top row is at 16, so a 40-high picture reaches 56, above the map's own
    // height of 32. Oversized tiles are neither scaled nor clipped to the cell.
    EXPECT_FLOAT_EQ(v[2].position.y, 56);
    EXPECT_FLOAT_EQ(v[3].texCoords.u, 1);
    // tiles.png (32x32, no size in the file) is cut in 2x2: tile 3 is its bottom-right quarter.
    const engine::Vertex* q = &v[8];
    EXPECT_FLOAT_EQ(q[0].texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(q[0].texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(q[3].texCoords.u, 1.0f);
    // The rock at the size the file gives, 32x48, in cell (0, 1).
    q = &v[12];
    EXPECT_FLOAT_EQ(q[1].position.y, 0);
    EXPECT_FLOAT_EQ(q[2].position.x, 32);
    EXPECT_FLOAT_EQ(q[2].position.y, 48);
}

TEST_F(TileMapNode, MissingPictureObjectGroupOrFileGiveClearErrors) {
    std::vector<std::string> errors;
    engine::setLogSink([&](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) errors.push_back(line);
    });
    tools::TmxMapSpec m = small();
    // Parsing does not need the picture, so this fault appears when the node is built, whereas an
    // invalid map makes create return null.
    m.tilesets[0].image = "nowhere.png";
    m.objectGroups.clear();
    writeFile("background/broken.tmx", tools::writeTmx(m, TmxEncoding::Csv));
    engine::TmxTiledMap* map = engine::TmxTiledMap::create("background/broken.tmx");
    ASSERT_NE(map, nullptr);  // the map loads; its layers draw nothing
    EXPECT_EQ(map->getLayer("ground")->getQuadCount(), 0u);
    bool namedPicture = false;
    // Other errors may be logged too; one of them must name the resolved path.
    for (const auto& e : errors) namedPicture |= e.find("background/nowhere.png") != std::string::npos;
    EXPECT_TRUE(namedPicture);
    // From here on the list holds just what the group lookup logs. The node reports a group it
    // lacks as one error besides returning null.
    errors.clear();
    EXPECT_EQ(map->getObjectGroup("object"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("has no object group 'object'"), std::string::npos);
    EXPECT_TRUE(drawOnce(map).commands.empty());

    // Starts again from the good map, since the spec above was changed. Its layers now use gids
    // that no tileset provides, so loading fails.
    m = small();
    m.tilesets.clear();
    writeFile("background/notiles.tmx", tools::writeTmx(m, TmxEncoding::Csv));
    EXPECT_EQ(engine::TmxTiledMap::create("background/notiles.tmx"), nullptr);
    EXPECT_EQ(engine::TmxTiledMap::create("background/absent.tmx"), nullptr);
}

}  // namespace

#include "engine/image/Image.h"
#include "engine/render/gles2/Gles2Renderer.h"

namespace {

// Drawn off-screen with GL ES 2 and probed at known pixels.
class TileMapPixels : public TileMapReader {
protected:
    // Exactly 4x2 cells of 16 pixels, so one map unit is one pixel and the map fills the frame.
    static constexpr int W = 64, H = 32;
    void SetUp() override {
        TileMapReader::SetUp();
        engine::TextureCache::getInstance().removeAllTextures();
        renderer = engine::Gles2Renderer::createOffscreen(W, H);
        ASSERT_NE(renderer, nullptr) << "EGL gave no off-screen GL ES 2 context";
        // Opaque black, so an empty cell reads back as 0x000000FF.
        renderer->setClearColor(engine::Color4F(0, 0, 0, 1));
    }
    void TearDown() override {
        // The order matters: nodes waiting in the pool hold textures, and GL textures have to be
        // deleted while their context exists. The pool goes first, then the cache, then the
        // renderer.
        engine::AutoreleasePool::current().clear();
        engine::TextureCache::getInstance().removeAllTextures();
        renderer.reset();
        TileMapReader::TearDown();
    }
    // Visits the node directly, without Director or scene. The projection puts (0, 0) at the
    // bottom-left corner with one unit per pixel.
    engine::Image frame(engine::Node* n) {
        renderer->beginFrame(engine::Mat4::orthographic(0, W, 0, H, -1024, 1024));
        n->visit(*renderer, engine::Mat4(), 0);
        renderer->endFrame();
        engine::Image img;
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function that
        // returns void.
        EXPECT_TRUE(renderer->readFrame(img));
        return img;
    }
    // Takes y counted from the bottom, like map positions, while the image counts rows from the
    // top: y = 24 reads row 32 - 1 - 24 = 7.
    static uint32_t px(const engine::Image& img, int x, int y) { return img.pixelAt(x, H - 1 - y); }
    std::unique_ptr<engine::Gles2Renderer> renderer;
};

TEST_F(TileMapPixels, TilesLandInTheirCellsWithTheirFlips) {
    // Tile 1: left half red, right half green. Tile 2: blue.
    tools::Canvas c(32, 16, 0x0000FFFF);
    // Different colours on the two halves make a horizontal flip visible; a tile of one colour
    // would look the same either way.
    c.fillRect(0, 0, 8, 16, 0xFF0000FF);
    c.fillRect(8, 0, 8, 16, 0x00FF00FF);
    ASSERT_TRUE(tools::writePngFile(tmp.file("background/px.png"), c));
    tools::TmxMapSpec m;
    m.width = 4;
    m.height = 2;
    m.tileWidth = m.tileHeight = 16;
    tools::TmxTilesetSpec t;
    t.tileWidth = t.tileHeight = 16;
    t.image = "px.png";
    t.imageWidth = 32;
    t.imageHeight = 16;
    m.tilesets = {t};
    tools::TmxLayerSpec l;
    // Top row: tile 1, tile 1 flipped horizontally, empty, tile 2. Bottom row: tile 2, then empty.
    l.gids = {1, 1 | engine::kTmxFlipHorizontal, 0, 2, 2, 0, 0, 0};
    m.layers = {l};
    writeFile("background/px.tmx", tools::writeTmx(m, TmxEncoding::Csv));
    engine::TmxTiledMap* map = engine::TmxTiledMap::create("background/px.tmx");
    ASSERT_NE(map, nullptr);
    engine::Image img = frame(map);
    // The probes sit in the middle of an 8-pixel half or a 16-pixel cell, away from edges where
    // filtering could mix colours.
    EXPECT_EQ(px(img, 4, 24), 0xFF0000FFu);   // cell (0, 0): red left
    EXPECT_EQ(px(img, 12, 24), 0x00FF00FFu);  // ... green right
    EXPECT_EQ(px(img, 20, 24), 0x00FF00FFu);  // cell (1, 0) flipped: green left
    EXPECT_EQ(px(img, 28, 24), 0xFF0000FFu);  // ... red right
    EXPECT_EQ(px(img, 40, 24), 0x000000FFu);  // empty cell
    EXPECT_EQ(px(img, 56, 24), 0x0000FFFFu);  // cell (3, 0): blue
    EXPECT_EQ(px(img, 8, 8), 0x0000FFFFu);    // cell (0, 1), the bottom row
    EXPECT_EQ(px(img, 24, 8), 0x000000FFu);
    // Four tiles from one picture go out in a single draw call.
    EXPECT_EQ(renderer->lastFrameTiming().drawCalls, 1);
}

TEST_F(TileMapPixels, TheTransparentColourIsKeyedOut) {
    // Tile 1: magenta with a green square in the middle; no alpha channel in the picture.
    tools::Canvas c(16, 16, 0xFF00FFFF);
    // Leaves a magenta border 4 pixels wide around the green square.
    c.fillRect(4, 4, 8, 8, 0x00FF00FF);
    // Written without alpha, so any transparency in the result has to come from the colour key.
    ASSERT_TRUE(tools::writePngFile(tmp.file("background/keyed.png"), c, false));
    tools::TmxMapSpec m;
    m.width = 4;
    m.height = 2;
    m.tileWidth = m.tileHeight = 16;
    tools::TmxTilesetSpec t;
    t.tileWidth = t.tileHeight = 16;
    t.image = "keyed.png";
    t.imageWidth = t.imageHeight = 16;
    t.trans = "ff00ff";
    m.tilesets = {t};
    tools::TmxLayerSpec l;
    l.gids = {1, 0, 0, 0, 0, 0, 0, 0};
    m.layers = {l};
    writeFile("background/keyed.tmx", tools::writeTmx(m, TmxEncoding::Csv));
    // Blue instead of black: keyed pixels wrongly drawn as opaque black would otherwise look just
    // like the background.
    renderer->setClearColor(engine::Color4F(0, 0, 1, 1));
    engine::TmxTiledMap* map = engine::TmxTiledMap::create("background/keyed.tmx");
    ASSERT_NE(map, nullptr);
    engine::Image img = frame(map);
    EXPECT_EQ(px(img, 1, 30), 0x0000FFFFu);  // magenta keyed out: the clear colour shows
    EXPECT_EQ(px(img, 8, 24), 0x00FF00FFu);  // the green middle stays
    // The plain picture in the cache is not changed by the key.
    engine::Texture2D* plain = engine::TextureCache::getInstance().addImage("background/keyed.png");
    ASSERT_NE(plain, nullptr);
    // The keyed texture must be kept apart from the plain one, or a sprite using the same picture
    // would lose its magenta.
    EXPECT_FALSE(plain->hasAlpha());
}

}  // namespace

namespace {

// The world map's tile files in the demo content.
TEST(WorldMapContent, GroundAndRepeatingTilesLoadWithTheirButtons) {
    // There is no fixture here, so the test sets the shared search path itself and resets it again
    // at the end.
    engine::FileUtils::getInstance().reset();
    engine::FileUtils::getInstance().setSearchPaths({std::string(GD_ASSETS_DIR) + "/"});
    for (int i = 1; i <= 5; ++i) {
        std::string name = "background/background" + std::to_string(i) + ".tmx";
        SCOPED_TRACE(name);
        engine::TmxMapInfo map;
        ASSERT_TRUE(map.loadFile(name)) << map.lastError();
        EXPECT_FLOAT_EQ(map.getPixelWidth(), 720);
        ASSERT_FALSE(map.getTilesets().empty());
        EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(map.getTilesets()[0].imagePath));
        const engine::TmxObjectGroup* g = map.getObjectGroup("object");
        ASSERT_NE(g, nullptr);
        if (i == 1) continue;  // the ground map holds no buttons
        EXPECT_GE(map.getPixelHeight(), 1280);  // taller than the view
        // 6 to 10 level buttons (objects without a name), numbered upward; the named ones are decorations.
        const int expectedButtons[] = {0, 0, 8, 6, 10, 8};
        int buttons = 0;
        // Below any valid position, so a first button at y = 0 still passes. The comparison is
        // strict, so two buttons at the same height fail.
        float lastY = -1;
        for (const auto& o : g->objects) {
            if (!o.name.empty()) continue;
            ++buttons;
            EXPECT_GT(o.y, lastY);  // numbered upward
            lastY = o.y;
        }
        EXPECT_EQ(buttons, expectedButtons[i]);
    }
    engine::FileUtils::getInstance().reset();
}

}  // namespace
