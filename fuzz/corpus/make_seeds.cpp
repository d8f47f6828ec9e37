// Writes the seed inputs of fuzz/corpus/ for the tiled-map reader (with the map writer of tools/lib)
// and for sound decoding (libsndfile); the XML and manifest seeds are plain text written by hand.
// The skeleton seeds (skeleton_json, skeleton_atlas) are demo skeletons compiled by gd_skelc, copied from
// the assets folder (build/<preset>/assets/EFFECT/).
// Not part of the build; regenerate from the repository root with
//   g++ -std=c++17 -Itools/lib fuzz/corpus/make_seeds.cpp tools/lib/tmx_writer.cpp -lsndfile -lz -o /tmp/make_seeds
//   /tmp/make_seeds fuzz/corpus
#include <sndfile.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "tmx_writer.h"

static void put(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
}

static void tone(const std::string& path, int format, int rate, int channels, int frames) {
    SF_INFO info{};
    info.samplerate = rate; info.channels = channels; info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) { fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr)); return; }
    std::vector<float> buf(size_t(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) buf[size_t(i * channels + c)] = 0.5f * std::sin(float(i) * 0.3f * float(c + 1));
    sf_writef_float(f, buf.data(), frames);
    sf_close(f);
}

int main(int, char** argv) {
    std::string root = argv[1];
    for (const char* d : {"/tmx_reader", "/audio_decode"}) std::filesystem::create_directories(root + d);
    // Tiled maps: one small map in every encoding, plus an object-only map with flips and properties.
    tools::TmxMapSpec m;
    m.width = 4; m.height = 3; m.tileWidth = 16; m.tileHeight = 16;
    tools::TmxTilesetSpec ts;
    ts.name = "tiles"; ts.tileWidth = 16; ts.tileHeight = 16; ts.spacing = 1; ts.margin = 1;
    ts.image = "tiles.png"; ts.imageWidth = 52; ts.imageHeight = 35;
    ts.properties = {{"kind", "ground"}};
    m.tilesets.push_back(ts);
    tools::TmxTilesetSpec ts2;
    ts2.firstGid = 7; ts2.name = "more"; ts2.tileWidth = 32; ts2.tileHeight = 32; ts2.tileCount = 4; ts2.columns = 2;
    ts2.image = "more.png"; ts2.imageWidth = 64; ts2.imageHeight = 64;
    m.tilesets.push_back(ts2);
    tools::TmxLayerSpec l;
    l.name = "ground";
    l.gids = {1, 2, 3, 0, 4, 5 | 0x80000000u, 6 | 0x40000000u, 7 | 0x20000000u, 8, 9, 10 | 0xE0000000u, 0};
    l.properties = {{"z", "1"}};
    m.layers.push_back(l);
    tools::TmxLayerSpec l2 = l;
    l2.name = "top"; l2.opacity = 0.5f; l2.visible = false;
    m.layers.push_back(l2);
    tools::TmxObjectGroupSpec g;
    g.objects.push_back(tools::tmxObjectAt("", "", 10, 20, 48));
    g.objects.push_back(tools::tmxObjectAt("spark", "idle", 30, 5, 48, 8, 8));
    g.objects.push_back(tools::tmxObjectAt("glow", "", 40, 10, 48));
    tools::TmxObjectSpec tile;
    tile.name = "chest"; tile.x = 16; tile.y = 32; tile.gid = 8 | 0x80000000u; tile.width = 32; tile.height = 32;
    tile.properties = {{"gift", "3"}};
    g.objects.push_back(tile);
    m.objectGroups.push_back(g);
    const char* names[] = {"xml", "csv", "base64", "zlib", "gzip"};
    tools::TmxEncoding encs[] = {tools::TmxEncoding::Xml, tools::TmxEncoding::Csv, tools::TmxEncoding::Base64,
                                 tools::TmxEncoding::Base64Zlib, tools::TmxEncoding::Base64Gzip};
    for (int i = 0; i < 5; ++i) put(root + "/tmx_reader/map_" + names[i] + ".tmx", tools::writeTmx(m, encs[i]));
    tools::TmxMapSpec o;
    o.width = 2; o.height = 2; o.layersBeforeGroups = false;
    tools::TmxLayerSpec e; e.gids = {0, 0, 0, 0};
    o.layers.push_back(e);
    o.objectGroups.push_back(g);
    o.objectGroups[0].objects.resize(3);
    o.properties = {{"title", "ground"}};
    put(root + "/tmx_reader/objects_only.tmx", tools::writeTmx(o, tools::TmxEncoding::Csv));

    // Sounds: a few dozen frames in the formats the game ships and a few others libsndfile reads.
    std::string a = root + "/audio_decode/";
    tone(a + "pcm16_mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 64);
    tone(a + "float_stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 2, 32);
    tone(a + "ulaw.aiff", SF_FORMAT_AIFF | SF_FORMAT_ULAW, 8000, 1, 64);
    tone(a + "tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 1, 64);
    tone(a + "tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 8000, 1, 64);

    tone(a + "tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 8000, 1, 1152);

    return 0;
}
