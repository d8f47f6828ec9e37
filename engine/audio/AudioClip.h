#pragma once
// Decoded sound data. Decoding goes through libsndfile (WAV, Ogg Vorbis, FLAC, MP3 and more),
// from bytes read through FileUtils, so the game's file layer applies to sounds too.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string path;  // the resolved path, the key of the cache
    int sampleRate = 0;
    int channels = 0;
    int64_t frames = 0;
    // Interleaved 16-bit samples; empty when only the length was wanted.
    std::vector<int16_t> samples;

    double getDuration() const { return sampleRate > 0 ? double(frames) / double(sampleRate) : 0.0; }
};

// Upper bound of decoded samples kept for one clip (all channels): about six minutes of stereo
// sound at 44.1 kHz. Longer sounds are cut there, with a warning.
constexpr size_t kMaxClipSamples = 32u << 20;

// Decodes a whole file held in memory. keepSamples false decodes only to learn the exact length.
// False (error logged, naming nameForLog) when the bytes are no sound libsndfile can read.
bool decodeAudio(const uint8_t* data, size_t size, const std::string& nameForLog, bool keepSamples, AudioClip& out);

}  // namespace engine
