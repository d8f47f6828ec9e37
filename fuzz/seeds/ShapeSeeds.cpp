// Seeds in the shapes other tools write, and small layout files of every kind (see SeedMaker.h).
#include "SeedMaker.h"

#include <cstdio>
#include <string>
#include <vector>

#include "BitmapFontWriter.h"
#include "GameDataWriter.h"
#include "LanguageFileWriter.h"
#include "LevelWriter.h"
#include "PictureWriter.h"
#include "SceneConfigWriter.h"
#include "tmx_writer.h"

#include "UIFormWriter.h"

namespace seeds {

// Each block fills a description in memory, passes it to a tools writer and hands the result to
// put, whose first argument becomes the directory under OUT. The result of put is not looked at,
// so a seed that cannot be written is only logged and the later ones still follow.
void readerShapeSeeds() {
    // Tiled maps.
    tools::TmxMapSpec m;
    m.width = 3; m.height = 2; m.tileWidth = m.tileHeight = 16;
    tools::TmxTilesetSpec props;
    props.name = "props"; props.tileWidth = props.tileHeight = 64; props.tileCount = 3;
    // The tile ids have gaps, so the highest id, 13, is far above the tile count of 3. Counting
    // from a first gid of 1, id 13 is gid 14, which is why ground starts at 15.
    props.tileImages = {{0, "rock.png", 32, 48}, {3, "tree.png", 64, 64}, {13, "bush.png", 0, 0}};
    tools::TmxTilesetSpec ground;
    ground.firstGid = 15; ground.name = "ground"; ground.tileWidth = ground.tileHeight = 16;
    ground.image = "tiles.png"; ground.trans = "ff00ff";
    tools::TmxTilesetSpec deco;
    deco.firstGid = 20; deco.name = "deco"; deco.image = "deco.png"; deco.imageWidth = deco.imageHeight = 64;
    deco.tileCount = 4; deco.columns = 2; deco.externalSource = "deco.tsx";
    m.tilesets = {props, ground, deco};
    tools::TmxLayerSpec l;
    // Six gids fill the 3 by 2 map. Zero is an empty cell, and the top bit on 4 is Tiled's
    // horizontal flip flag, which a reader must mask off before looking up the tile.
    l.gids = {14, 15, 18, 1, 0, 4 | 0x80000000u};
    m.layers = {l};
    tools::TmxObjectGroupSpec g;
    tools::TmxObjectSpec plain; plain.templateFile = "chest.tx"; plain.x = 16; plain.y = 24;
    // Starts as a copy of plain, so it keeps the template and position but sets its own name, size
    // and gold. In Tiled the object's own value wins, here 99 over the 10 in chest.tx.
    tools::TmxObjectSpec over = plain; over.name = "big"; over.width = over.height = 64; over.properties = {{"gold", "99"}};
    tools::TmxObjectSpec sign; sign.templateFile = "sign.tx"; sign.x = 4; sign.y = 30;
    g.objects = {plain, over, sign};
    m.objectGroups = {g};
    tools::TmxTemplateSpec chest;
    chest.tilesetSource = "deco.tsx";
    // A template's gid counts within the tileset the template itself names, here deco.tsx, and not
    // within the map, where gid 2 falls in the range of props.
    chest.object.name = "chest"; chest.object.type = "loot"; chest.object.gid = 2 | 0x80000000u;
    chest.object.width = chest.object.height = 32; chest.object.properties = {{"gold", "10"}};
    tools::TmxTemplateSpec signTpl;
    signTpl.object.name = "sign"; signTpl.object.width = 40; signTpl.object.height = 20;
    tools::TmxTilesetSpec decoBody = deco;
    // This copy stands for the content of deco.tsx itself, so it drops the reference that deco
    // keeps inside the map.
    decoBody.externalSource.clear();
    // The side files travel in the same input as the map, each after a line of dashes with its
    // name. Those names must stay equal to externalSource, tilesetSource and templateFile above,
    // or the references lead nowhere.
    const std::string files = "\n--- deco.tsx\n" + tools::writeTsx(decoBody) + "\n--- chest.tx\n" + tools::writeTx(chest) +
                              "\n--- sign.tx\n" + tools::writeTx(signTpl);
    put("tmx_reader", "real_collection_templates.tmx", tools::writeTmx(m, tools::TmxEncoding::Csv) + files);
    put("tmx_reader", "real_collection_zlib.tmx", tools::writeTmx(m, tools::TmxEncoding::Base64Zlib) + files);

    // World-map tiles: the version line, then a tile of buttons, a skeleton and an effect (point objects
    // as the editor writes them), and one whose object lost its position.
    tools::TmxMapSpec tile;
    tile.width = 15; tile.height = 30; tile.tileWidth = tile.tileHeight = 48;
    tools::TmxTilesetSpec world;
    world.name = "world"; world.tileWidth = world.tileHeight = 48; world.image = "world_tiles.png";
    tile.tilesets = {world};
    tools::TmxLayerSpec floor;
    floor.gids.assign(15 * 30, 1);
    tile.layers = {floor};
    tools::TmxObjectGroupSpec objects;
    for (int i = 0; i < 3; ++i) {
        // Gives the points (100, 200), (160, 600) and (220, 1000). The 1440 is the map's height in
        // pixels, 30 rows of 48.
        tools::TmxObjectSpec b = tools::tmxObjectAt("", "", 100.f + 60 * i, 200.f + 400 * i, 1440);
        b.writeZeroSize = false;
        objects.objects.push_back(b);
    }
    objects.objects.push_back(tools::tmxObjectAt("map_flag", "wave", 300, 700, 1440));
    objects.objects.push_back(tools::tmxObjectAt("sparkle", "", 500, 900, 1440));
    tile.objectGroups = {objects};
    const std::string tileText = tools::writeTmx(tile, tools::TmxEncoding::Csv);
    put("map_tile", "tile_newer.txt", "2.0.10 2.0.9\n" + tileText);
    put("map_tile", "tile_same.txt", "2.1.0 2.1.0\n" + tools::writeTmx(tile, tools::TmxEncoding::Base64Zlib));
    std::string lost = tileText;
    // The search starts at the first object because an x attribute matters only there; the
    // trailing space in the pattern keeps it from matching objectgroup. If there is no object,
    // both searches give npos and the text stays whole.
    const size_t x = lost.find(" x=\"", lost.find("<object "));
    // Skipping 4 characters passes the space, x, equals sign and opening quote, so the next quote
    // found closes the value. For x="100" with its leading space, 8 characters go and the y
    // attribute stays.
    if (x != std::string::npos) lost.erase(x, lost.find('"', x + 4) + 1 - x);
    put("map_tile", "tile_lost_position.txt", "2.x 2.0\n" + lost);

    // Bitmap fonts.
    engine::BitmapFontData font;
    tools::makeBlockFont(U"AB 1\u00E9", 6, 8, 2, "block.png", font);
    // The key holds A in the upper 32 bits and B in the lower. The cast must come before the
    // shift, since a plain char would be shifted as an int, too narrow for 32 places.
    font.kernings[(uint64_t('A') << 32) | 'B'] = -1;
    put("fnt_font", "real_text.fnt", tools::writeBitmapFontText(font));
    put("fnt_font", "real_xml.fnt", tools::writeBitmapFontXml(font));
    put("fnt_font", "real_binary.fnt", tools::writeBitmapFontBinary(font));

    // Pictures.
    std::vector<uint16_t> samples;
    // Makes 80 samples, enough for 5 by 4 pixels of four channels; gray takes the first 20 and RGB
    // the first 60. The step of 4099 changes both bytes of a sample, and the mask wraps it: sample
    // 16 is 65584, stored as 48.
    for (int i = 0; i < 5 * 4 * 4; ++i) samples.push_back(uint16_t((i * 4099) & 0xFFFF));
    std::vector<uint8_t> png;
    tools::encodePng16(std::vector<uint16_t>(samples.begin(), samples.begin() + 20), 5, 4, tools::Png16Color::Gray,
                       false, tools::PngColorChunk::None, png);
    put("image_decode", "real_gray16.png", png);
    tools::encodePng16(std::vector<uint16_t>(samples.begin(), samples.begin() + 60), 5, 4, tools::Png16Color::Rgb,
                       false, tools::PngColorChunk::Gamma45, png);
    put("image_decode", "real_rgb16_gamma.png", png);
    tools::encodePng16(samples, 5, 4, tools::Png16Color::Rgba, true, tools::PngColorChunk::Srgb, png);
    put("image_decode", "real_rgba16_interlaced_srgb.png", png);
    tools::Canvas c(16, 8, 0xFFFFFFFF);
    // Paints the left half only, so the colour edge falls on the border between two 8 by 8 JPEG
    // blocks.
    c.fillRect(0, 0, 8, 8, 0x2040C0FF);
    std::vector<uint8_t> jpg;
    tools::encodeJpegInk(c, 80, tools::JpegInk::Cmyk, jpg);
    put("image_decode", "real_cmyk.jpg", jpg);
    tools::encodeJpegInk(c, 80, tools::JpegInk::CmykAdobe, jpg);
    put("image_decode", "real_cmyk_adobe.jpg", jpg);
    tools::encodeJpegInk(c, 80, tools::JpegInk::YcckAdobe, jpg);
    put("image_decode", "real_ycck_adobe.jpg", jpg);

    // Levels.
    tools::LevelDesc d;
    d.moves = 20;
    // Kinds 1 and 10 alternate, so both repeat many times, and the amount equals the index: the
    // first target asks for 0 and the last for 64.
    for (int i = 0; i < 65; ++i) d.targets.emplace_back(i % 2 ? 10 : 1, i);
    // Each weight fits a signed 16-bit number, but their sum, 80000, does not fit even an unsigned
    // one.
    d.weights = {{1, 30000}, {2, 30000}, {3, 20000}};
    d.plainBoard(0, 0);
    put("level_file", "real_65_targets_big_weights.bin", tools::levelBytes(d));
    // Every obstacle and floor kind in its own layer, and the same board with one kind in the wrong
    // layer and one colourless line, which the reader's lint refuses.
    tools::LevelDesc obstacles;
    obstacles.moves = 20;
    obstacles.stars = {100, 200, 300};
    obstacles.targets = {{20, 5}, {40, 5}, {90, 5}, {100, 2}, {130, 9}, {151, 4}, {410, 3}};
    obstacles.weights = {{1, 20}, {2, 20}, {3, 20}};
    tools::LevelBoardDesc& ob = obstacles.plainBoard(0, 0);
    const int16_t pieces[] = {10, 11, 12, 13, 30, 90, 100, 150, 280, 410, 92, 190};
    const int16_t floors[] = {20, 21, 22, 40, 130, 131, 151, 160, 163, 170, 175};
    const int16_t covers[] = {110, 111, 112, 113, 120, 200, 207, 214};
    // The three lists use separate cells: pieces 0 to 11, floors 20 to 30, covers 40 to 47. A
    // longer list must not run into the next range or into cells 60 and 61, used below.
    for (size_t i = 0; i < sizeof pieces / sizeof pieces[0]; ++i) ob.cells[i].candy = pieces[i];
    for (size_t i = 0; i < sizeof floors / sizeof floors[0]; ++i) ob.cells[20 + i].bottom = floors[i];
    for (size_t i = 0; i < sizeof covers / sizeof covers[0]; ++i) ob.cells[40 + i].top = covers[i];
    ob.exits = {{0, 0}, {4, 0}};
    put("level_file", "real_every_obstacle_kind.bin", tools::levelBytes(obstacles));
    // Kind 40 stands among the floors above, so as a candy it is in the wrong layer. The change is
    // made on the same board, so it must come after the valid level has been written.
    ob.cells[60].candy = 40;
    ob.cells[61].candy = 57;
    put("level_file", "real_wrong_layer_and_colourless_line.bin", tools::levelBytes(obstacles));
    // The kinds that move: every belt kind (one on the edge pointing off the board, which the reader
    // notes and keeps), elves, a charge box over a piece, add-moves pieces and butterflies.
    tools::LevelDesc moving;
    moving.moves = 20;
    moving.stars = {100, 200, 300};
    moving.chargeRelease = 4;
    moving.butterflyLimit = 2;
    moving.targets = {{306, 3}, {1, 10}};
    moving.weights = {{1, 20}, {2, 20}, {3, 20}};
    tools::LevelBoardDesc& mv = moving.plainBoard(0, 0);
    const int16_t belts[] = {290, 291, 292, 293, 294, 295, 296, 297, 2900, 2901, 2902, 2903};
    for (size_t i = 0; i < sizeof belts / sizeof belts[0]; ++i) mv.cells[9 + i].bottom = belts[i];
    // The loop has already put 291 in cell 10; this second one, just before the run of cells 9 to
    // 20, is the belt at the edge.
    mv.cells[8].bottom = 291;
    const int16_t movers[] = {300, 301, 305, 92, 420, 425};
    for (size_t i = 0; i < sizeof movers / sizeof movers[0]; ++i) mv.cells[40 + i].candy = movers[i];
    mv.cells[50].top = 430;
    put("level_file", "real_moving_kinds.bin", tools::levelBytes(moving));

    // Editor data.
    tools::SceneConfigFile sc;
    sc.classes = {{"piece_red", false, 0, 0, 0, 2}, {"piece_blue", true, 1, 0, 0, 0}};
    sc.scenes = {{"map", "", "", ""}};
    sc.images = {{"red.png", false, 2}};
    put("sceneconfig", "real_flag_byte_2.config", tools::buildSceneConfig(sc));
    tools::GameDataFile gd;
    // Only the second table is filled in; the first stays as constructed.
    gd.tables.resize(2);
    gd.tables[1].name = "Prop";
    gd.tables[1].columns = {{1, 0, "price"}};
    gd.tables[1].rows.resize(1);
    gd.tables[1].rows[0].cells = {tools::GameDataCell::Int(7)};
    // The negative count has to be caught before it is used as a size: as an unsigned 32-bit
    // number, -3 would be 4294967293.
    gd.secondCount = -3;
    put("gamedata", "real_negative_second.bin", tools::buildGameData(gd));

    // Languages: the fuzz target reads the first half as the base file, the whole as a language file.
    tools::LanguageBase base;
    base.tags = {"en"};
    // The count disagrees with the rest of the file on purpose: a tag, a font entry and a text id
    // are still there.
    base.languageCountOverride = 0;
    base.fonts = {{"en", {"fonts/a.ttf"}}};
    base.textIds[1] = {{"Play", 1}};
    std::vector<uint8_t> lang;
    tools::writeLanguageBase(base, lang);
    // Doubling the length with zeros puts the middle exactly at the end of the base file: 100
    // bytes would become 200 and split at 100.
    lang.resize(lang.size() * 2, 0);
    put("lang_file", "real_no_language.bin", lang);
}

// Writes one layout file and one control file. Both go through the same byte buffer, so the first
// must be stored before the second is built.
void uiLayoutSeeds() {
    tools::UILayoutFile lf;
    lf.animations = {"buttons", "title"};
    lf.groups = {{{1, 2, 3}, "group"}};
    tools::UIFormRecord f;
    f.name = "f";
    // Pairs of element name and parent name. They cover no parent, a parent in the same form, one
    // name used twice under different parents, a parent that does not exist, and a parent named
    // like the form itself.
    const char* names[][2] = {{"f", ""}, {"bt2", ""}, {"bt10", ""}, {"kid", "bt2"}, {"dup", ""}, {"dup", "bt10"},
                              {"orphan", "nobody"}, {"under0", "f"}};
    for (auto& n : names) {
        tools::UIElementRecord e;
        e.name = n[0];
        e.parent = n[1];
        e.values[5] = 1 | 8;
        e.values[11] = 40;
        e.values[12] = 20;
        f.elements.push_back(e);
    }
    // Index 1 is bt2, by its place in the names list, so reordering that list would move these
    // values to another element.
    f.elements[1].values[0] = 3;
    f.elements[1].values[22] = 1;
    // The second form is a full copy under another name, so every element name occurs in both
    // forms.
    lf.forms = {f, f};
    lf.forms[1].name = "g";
    std::vector<uint8_t> bytes;
    std::string error;
    tools::writeUILayoutFile(lf, bytes, error);
    put("ui_form_file", "kinds_and_parents.bin", bytes);

    tools::UIControlFile cf;
    // Each schema lists the field kinds of a control in order, and a control picks its schema by
    // index. Odd puts kind 9, outside the 1 to 6 used elsewhere, between two ordinary fields.
    cf.schemas = {{"Box", {2, 2, 2}}, {"Text", {1, 5, 4, 6, 3}}, {"Odd", {2, 9, 2}}};
    tools::UIControlSection s;
    s.form = "f";
    // t1 fills all five fields of schema 1, while t2 stops after the first. The control neg has
    // index -1, which matches no schema, and odd carries a field after its kind 9.
    s.controls = {{"f", 0, {{2, "", 0}, {2, "", 3}, {2, "", 4}}},
                  {"t1", 1, {{1, "hello", 0}, {5, "", 150}, {4, "", 0xFF102030}, {6, "", -4}, {3, "", 7}}},
                  {"t2", 1, {{1, "hello", 0}}},
                  {"neg", -1, {}},
                  {"odd", 2, {{2, "", 7}, {9, "", 0}, {2, "", 8}}}};
    cf.sections = {s};
    tools::writeUIControlFile(cf, bytes, error);
    put("ui_control_file", "kinds.bin", bytes);
}

}  // namespace seeds
