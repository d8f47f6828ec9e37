#pragma once
// Video decoding for the video player: frames one after another as RGBA (straight alpha, opaque), each
// with its presentation time. Builds with FFmpeg's libraries decode what they decode; builds without
// them answer every clip with an error (the player then reports it completed).
//
// A clip comes from its bytes (a file read through the engine's file layer) or from an http(s) address.
// Only MP4 (MOV) clips and video codecs are read, so a file cannot lead the decoder into playlist,
// subtitle, image or other container demuxers. Readers of outside data: sizes are capped (kMaxDimension a side), a stream that yields no frame after
// kMaxPacketsWithoutFrame packets ends, and every failure is an error text, never a crash.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace ui {

struct VideoFrame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    double pts = 0;  // seconds from the start
};

class VideoDecoder {
public:
    static constexpr int kMaxDimension = 4096;
    static constexpr int kMaxPacketsWithoutFrame = 4096;
    static constexpr size_t kMaxClipBytes = size_t(512) << 20;

    virtual ~VideoDecoder() = default;
    // Null (error set) when the bytes are not a clip this build decodes.
    static std::unique_ptr<VideoDecoder> openMemory(std::vector<uint8_t> bytes, std::string& error);
    // Only http:// and https:// addresses; blocks while connecting (callers run it off the main thread).
    static std::unique_ptr<VideoDecoder> openUrl(const std::string& url, std::string& error);
    // Whether this build decodes video at all.
    static bool available();

    virtual int width() const = 0;
    virtual int height() const = 0;
    // Seconds (0 when the clip does not say).
    virtual double duration() const = 0;
    // The time one frame shows (from the frame rate; 1/30 s when unknown).
    virtual double frameDuration() const = 0;
    // The next frame; false at the end of the clip or on an error.
    virtual bool nextFrame(VideoFrame& out) = 0;
    // Back to the first frame; false when the clip cannot be read again.
    virtual bool rewind() = 0;
};

}  // namespace ui
}  // namespace engine
