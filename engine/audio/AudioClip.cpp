/*
 * Decodes a sound held in memory to 16-bit samples with libsndfile. The library reads through
 * callbacks that move a cursor, MemoryFile, over the caller's bytes. decodeAudio opens that
 * stream, checks the format, then reads chunk by chunk, counting frames and keeping samples if
 * asked, up to kMaxClipSamples. It fills the caller's clip except for path, which it leaves alone.
 */
#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Borrows the bytes, which must stay alive until sf_close.
struct MemoryFile {
    const uint8_t* data;
    sf_count_t size;
    sf_count_t pos;
};

sf_count_t vLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t vSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->size;
    sf_count_t to = base + offset;
    // Seeks out of range are clamped, not refused, so pos stays within 0..size and vRead can
    // subtract it.
    if (to < 0) to = 0;
    if (to > f->size) to = f->size;
    f->pos = to;
    return f->pos;
}

sf_count_t vRead(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // Near the end the count shrinks to what is left: with 10 bytes remaining, a request for 64
    // gives 10 and the next one 0.
    sf_count_t n = std::max<sf_count_t>(0, std::min(count, f->size - f->pos));
    if (n > 0) std::memcpy(ptr, f->data + f->pos, static_cast<size_t>(n));
    f->pos += n;
    return n;
}

sf_count_t vWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t vTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

}  // namespace

bool decodeAudio(const uint8_t* data, size_t size, const std::string& name, bool keepSamples, AudioClip& out) {
    // Cleared before any check, so a reused clip holds no old samples after a failure.
    out.samples.clear();
    out.frames = 0;
    GD_FAIL_IF(!data || size == 0, "audio: %s is empty", name.c_str());
    MemoryFile mf{data, static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io{vLength, vSeek, vRead, vWrite, vTell};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &mf);
    // There is no handle to ask yet; given null, sf_strerror reports the failed open.
    GD_FAIL_IF(!sf, "audio: cannot decode %s: %s", name.c_str(), sf_strerror(nullptr));
    // Also bounds what follows: no division by zero channels, and a buffer of at most 4096 * 16 =
    // 65536 samples.
    if (info.channels <= 0 || info.channels > 16 || info.samplerate <= 0 || info.samplerate > 384000) {
        logError("audio: %s has an unusable format (%d channels, %d Hz)", name.c_str(), info.channels, info.samplerate);
        sf_close(sf);
        return false;
    }
    out.channels = info.channels;
    out.sampleRate = info.samplerate;
    // The header's frame count is only a hint (compressed formats estimate it): count what decodes.
    const sf_count_t chunkFrames = 4096;
    std::vector<int16_t> buf(static_cast<size_t>(chunkFrames * info.channels));
    // The limit is in samples over all channels, so stereo gets 33554432 / 2 = 16777216 frames.
    const size_t maxFrames = kMaxClipSamples / static_cast<size_t>(info.channels);
    bool cut = false;
    for (;;) {
        sf_count_t n = sf_readf_short(sf, buf.data(), chunkFrames);
        if (n <= 0) break;
        if (static_cast<size_t>(out.frames + n) > maxFrames) {
            // Keeps just the frames that still fit, possibly 0 if the chunk before filled the
            // limit exactly.
            n = static_cast<sf_count_t>(maxFrames) - out.frames;
            cut = true;
        }
        if (keepSamples) out.samples.insert(out.samples.end(), buf.begin(), buf.begin() + n * info.channels);
        out.frames += n;
        if (cut) break;
    }
    // Must be asked before sf_close frees the handle.
    int err = sf_error(sf);
    sf_close(sf);
    if (cut) logWarning("audio: %s is longer than the decoding limit; cut", name.c_str());
    // An error after some frames is tolerated and the part decoded so far is kept. No frames and
    // no error also succeeds, with a duration of 0.
    if (err != SF_ERR_NO_ERROR && out.frames == 0) {
        logError("audio: decoding %s failed: %s", name.c_str(), sf_error_number(err));
        out.samples.clear();
        return false;
    }
    return true;
}

}  // namespace engine
