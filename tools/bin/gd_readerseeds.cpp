// Writes the seed inputs of fuzz/corpus/ in the shapes real tools write (prefixed "real_"): tiled maps
// with image-collection tilesets, unsized and keyed tileset pictures and object templates (the files a map
// names follow it as "--- <name>" parts, see fuzz/tmx_reader.cpp); bitmap fonts in the text, XML and
// binary forms; 16-bit PNGs and CMYK/YCCK JPEGs; levels with many targets and a large weight total; a
// scene config with a flag byte of 2 and an editor-data file with a negative second count; a base
// language file that lists no language (count 0, the default tag still there).
// Usage: gd_readerseeds FUZZ_CORPUS_DIR (e.g. build/release/tools/gd_readerseeds fuzz/corpus).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BitmapFontWriter.h"
#include "GameDataWriter.h"
#include "LanguageFileWriter.h"
#include "LevelWriter.h"
#include "PictureWriter.h"
#include "SceneConfigWriter.h"
#include "tmx_writer.h"

static void put(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
}
static void putBytes(const std::string& path, const std::vector<uint8_t>& data) {
    put(path, std::string(data.begin(), data.end()));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gd_readerseeds FUZZ_CORPUS_DIR\n");
        return 2;
    }
    const std::string root = argv[1];
    for (const char* d : {"tmx_reader", "fnt_font", "image_decode", "level_file", "sceneconfig", "gamedata", "lang_file"})
        std::filesystem::create_directories(root + "/" + d);

    // Tiled maps.
    tools::TmxMapSpec m;
    m.width = 3; m.height = 2; m.tileWidth = m.tileHeight = 16;
    tools::TmxTilesetSpec props;
    props.name = "props"; props.tileWidth = props.tileHeight = 64; props.tileCount = 3;
    props.tileImages = {{0, "rock.png", 32, 48}, {3, "tree.png", 64, 64}, {13, "bush.png", 0, 0}};
    tools::TmxTilesetSpec ground;
    ground.firstGid = 15; ground.name = "ground"; ground.tileWidth = ground.tileHeight = 16;
    ground.image = "tiles.png"; ground.trans = "ff00ff";
    tools::TmxTilesetSpec deco;
    deco.firstGid = 20; deco.name = "deco"; deco.image = "deco.png"; deco.imageWidth = deco.imageHeight = 64;
    deco.tileCount = 4; deco.columns = 2; deco.externalSource = "deco.tsx";
    m.tilesets = {props, ground, deco};
    tools::TmxLayerSpec l;
    l.gids = {14, 15, 18, 1, 0, 4 | 0x80000000u};
    m.layers = {l};
    tools::TmxObjectGroupSpec g;
    tools::TmxObjectSpec plain; plain.templateFile = "chest.tx"; plain.x = 16; plain.y = 24;
    tools::TmxObjectSpec over = plain; over.name = "big"; over.width = over.height = 64; over.properties = {{"gold", "99"}};
    tools::TmxObjectSpec sign; sign.templateFile = "sign.tx"; sign.x = 4; sign.y = 30;
    g.objects = {plain, over, sign};
    m.objectGroups = {g};
    tools::TmxTemplateSpec chest;
    chest.tilesetSource = "deco.tsx";
    chest.object.name = "chest"; chest.object.type = "loot"; chest.object.gid = 2 | 0x80000000u;
    chest.object.width = chest.object.height = 32; chest.object.properties = {{"gold", "10"}};
    tools::TmxTemplateSpec signTpl;
    signTpl.object.name = "sign"; signTpl.object.width = 40; signTpl.object.height = 20;
    tools::TmxTilesetSpec decoBody = deco;
    decoBody.externalSource.clear();
    const std::string files = "\n--- deco.tsx\n" + tools::writeTsx(decoBody) + "\n--- chest.tx\n" + tools::writeTx(chest) +
                              "\n--- sign.tx\n" + tools::writeTx(signTpl);
    put(root + "/tmx_reader/real_collection_templates.tmx", tools::writeTmx(m, tools::TmxEncoding::Csv) + files);
    put(root + "/tmx_reader/real_collection_zlib.tmx", tools::writeTmx(m, tools::TmxEncoding::Base64Zlib) + files);

    // Bitmap fonts.
    engine::BitmapFontData font;
    tools::makeBlockFont(U"AB 1\u00E9", 6, 8, 2, "block.png", font);
    font.kernings[(uint64_t('A') << 32) | 'B'] = -1;
    put(root + "/fnt_font/real_text.fnt", tools::writeBitmapFontText(font));
    put(root + "/fnt_font/real_xml.fnt", tools::writeBitmapFontXml(font));
    put(root + "/fnt_font/real_binary.fnt", tools::writeBitmapFontBinary(font));

    // Pictures.
    std::vector<uint16_t> samples;
    for (int i = 0; i < 5 * 4 * 4; ++i) samples.push_back(uint16_t((i * 4099) & 0xFFFF));
    std::vector<uint8_t> png;
    tools::encodePng16(std::vector<uint16_t>(samples.begin(), samples.begin() + 20), 5, 4, tools::Png16Color::Gray,
                       false, tools::PngColorChunk::None, png);
    putBytes(root + "/image_decode/real_gray16.png", png);
    tools::encodePng16(std::vector<uint16_t>(samples.begin(), samples.begin() + 60), 5, 4, tools::Png16Color::Rgb,
                       false, tools::PngColorChunk::Gamma45, png);
    putBytes(root + "/image_decode/real_rgb16_gamma.png", png);
    tools::encodePng16(samples, 5, 4, tools::Png16Color::Rgba, true, tools::PngColorChunk::Srgb, png);
    putBytes(root + "/image_decode/real_rgba16_interlaced_srgb.png", png);
    tools::Canvas c(16, 8, 0xFFFFFFFF);
    c.fillRect(0, 0, 8, 8, 0x2040C0FF);
    std::vector<uint8_t> jpg;
    tools::encodeJpegInk(c, 80, tools::JpegInk::Cmyk, jpg);
    putBytes(root + "/image_decode/real_cmyk.jpg", jpg);
    tools::encodeJpegInk(c, 80, tools::JpegInk::CmykAdobe, jpg);
    putBytes(root + "/image_decode/real_cmyk_adobe.jpg", jpg);
    tools::encodeJpegInk(c, 80, tools::JpegInk::YcckAdobe, jpg);
    putBytes(root + "/image_decode/real_ycck_adobe.jpg", jpg);

    // Levels.
    tools::LevelDesc d;
    d.moves = 20;
    for (int i = 0; i < 65; ++i) d.targets.emplace_back(i % 2 ? 10 : 1, i);
    d.weights = {{1, 30000}, {2, 30000}, {3, 20000}};
    d.plainBoard(0, 0);
    putBytes(root + "/level_file/real_65_targets_big_weights.bin", tools::levelBytes(d));

    // Editor data.
    tools::SceneConfigFile sc;
    sc.classes = {{"piece_red", false, 0, 0, 0, 2}, {"piece_blue", true, 1, 0, 0, 0}};
    sc.scenes = {{"map", "", "", ""}};
    sc.images = {{"red.png", false, 2}};
    putBytes(root + "/sceneconfig/real_flag_byte_2.config", tools::buildSceneConfig(sc));
    tools::GameDataFile gd;
    gd.tables.resize(2);
    gd.tables[1].name = "Prop";
    gd.tables[1].columns = {{1, 0, "price"}};
    gd.tables[1].rows.resize(1);
    gd.tables[1].rows[0].cells = {tools::GameDataCell::Int(7)};
    gd.secondCount = -3;
    putBytes(root + "/gamedata/real_negative_second.bin", tools::buildGameData(gd));

    // Languages: the fuzz target reads the first half as the base file, the whole as a language file.
    tools::LanguageBase base;
    base.tags = {"en"};
    base.languageCountOverride = 0;
    base.fonts = {{"en", {"fonts/a.ttf"}}};
    base.textIds[1] = {{"Play", 1}};
    std::vector<uint8_t> lang;
    tools::writeLanguageBase(base, lang);
    lang.resize(lang.size() * 2, 0);
    putBytes(root + "/lang_file/real_no_language.bin", lang);
    return 0;
}
