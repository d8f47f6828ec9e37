// Makes the demo sounds: the editor's sound table "Scene/music.bin" (positions are the sound ids that
// animation key frames play) and the short effects it names, synthesised here as 16-bit mono WAV files.
// Usage: gd_sounds <assets folder>   (writes <folder>/Scene/music.bin, <folder>/sounds/*.wav and the
// board's obstacle sounds)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "OutputStream.h"
#include "SoundListWriter.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// One tone of the effect: frequency glide from f0 to f1 over the given seconds.
struct Tone {
    double f0, f1, seconds;
};

std::vector<int16_t> synthesise(const std::vector<Tone>& tones, double gain) {
    std::vector<int16_t> out;
    double phase = 0;
    for (const Tone& t : tones) {
        const int n = static_cast<int>(t.seconds * kRate);
        for (int i = 0; i < n; ++i) {
            const double u = double(i) / double(n);
            phase += 2 * kPi * (t.f0 + (t.f1 - t.f0) * u) / kRate;
            // A quick attack and a smooth decay, so no effect clicks at its ends.
            const double env = std::min(1.0, u * 40.0) * (1.0 - u) * (1.0 - u);
            out.push_back(static_cast<int16_t>(std::lround(32767.0 * gain * env * std::sin(phase))));
        }
    }
    return out;
}

// RIFF/WAVE, PCM, 16-bit mono, little-endian.
std::vector<uint8_t> wav(const std::vector<int16_t>& samples) {
    tools::OutputStream os;
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    os.WriteBytes("RIFF", 4);
    os.WriteInt32(static_cast<int32_t>(36 + data));
    os.WriteBytes("WAVEfmt ", 8);
    os.WriteInt32(16);
    os.WriteInt16(1);  // PCM
    os.WriteInt16(1);  // mono
    os.WriteInt32(kRate);
    os.WriteInt32(kRate * 2);
    os.WriteInt16(2);
    os.WriteInt16(16);
    os.WriteBytes("data", 4);
    os.WriteInt32(static_cast<int32_t>(data));
    for (int16_t s : samples) os.WriteInt16(s);
    return os.bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const struct {
        const char* name;
        std::vector<Tone> tones;
        double gain;
    } sounds[] = {
        {"click.wav", {{1400, 1100, 0.05}}, 0.5},
        {"match.wav", {{660, 660, 0.08}, {880, 990, 0.12}}, 0.6},
        {"combo.wav", {{523, 523, 0.07}, {659, 659, 0.07}, {784, 784, 0.07}, {1047, 1100, 0.16}}, 0.6},
    };
    std::vector<std::string> names;
    for (const auto& s : sounds) {
        tools::OutputStream file;
        file.WriteBytes(wav(synthesise(s.tones, s.gain)));
        if (!file.saveToFile(dir + "sounds/" + s.name)) {
            std::fprintf(stderr, "gd_sounds: cannot write %ssounds/%s\n", dir.c_str(), s.name);
            return 1;
        }
        names.push_back(s.name);
    }
    // The board's obstacle sounds, under the names the game plays them by. They hold WAV data: the
    // decoder reads the format from the data, not from the name.
    const struct {
        const char* path;
        std::vector<Tone> tones;
    } board[] = {
        {"sounds/battle_wood_break.mp3", {{220, 160, 0.09}}},
        {"sounds/battle_treasure_land.mp3", {{523, 784, 0.10}, {1047, 1047, 0.10}}},
        {"sounds/battle_treasure_get_box.mp3", {{784, 1175, 0.14}}},
        {"sounds/battle_ice_generate.mp3", {{1760, 2093, 0.08}}},
        {"sounds/battle_crzk_generate.mp3", {{110, 90, 0.12}}},
        {"sounds/battle_gold_generate.mp3", {{1319, 1568, 0.10}}},
        {"sounds/battle_ranse.mp3", {{392, 587, 0.12}}},
        {"sounds/battle_collected.mp3", {{880, 1320, 0.09}}},
        {"sound/block.mp3", {{196, 150, 0.08}}},
        {"sound/floor.mp3", {{330, 262, 0.07}}},
        {"sound/treasure.mp3", {{659, 988, 0.12}}},
        {"sound/ice.mp3", {{2093, 1568, 0.08}}},
        {"sound/rock.mp3", {{98, 82, 0.12}}},
        {"sound/crown.mp3", {{988, 1319, 0.12}}},
        {"sound/cover.mp3", {{440, 330, 0.08}}},
        {"sound/mask.mp3", {{587, 440, 0.08}}},
        {"sound/gold.mp3", {{1175, 1568, 0.10}}},
        {"sound/honey.mp3", {{262, 220, 0.12}}},
        {"sound/infection.mp3", {{147, 123, 0.12}}},
        {"sound/shell.mp3", {{740, 554, 0.09}}},
    };
    for (const auto& s : board) {
        tools::OutputStream file;
        file.WriteBytes(wav(synthesise(s.tones, 0.5)));
        const std::string path = dir + s.path;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (!file.saveToFile(path)) {
            std::fprintf(stderr, "gd_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::vector<uint8_t> table;
    tools::OutputStream list;
    bool ok = tools::writeSoundList(names, table);
    if (ok) {
        list.WriteBytes(table);
        ok = list.saveToFile(dir + "Scene/music.bin");
    }
    if (!ok) {
        std::fprintf(stderr, "gd_sounds: cannot write %sScene/music.bin\n", dir.c_str());
        return 1;
    }
    return 0;
}
