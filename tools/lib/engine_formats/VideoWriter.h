#pragma once
// Writes video clips for tests and the demo content: RGBA frames encoded as MPEG-4 part 2 (4:2:0) in
// an MP4 (or, by the path's extension, AVI or Matroska) file, with FFmpeg's libraries.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct VideoClipSpec {
    int width = 64, height = 48;  // even sizes
    int fps = 30;
    // One RGBA picture (width x height x 4 bytes) per frame.
    std::vector<std::vector<uint8_t>> frames;
};

// False (with the reason in error) when the clip cannot be encoded or written.
bool writeVideoFile(const std::string& path, const VideoClipSpec& clip, std::string& error);

// A moving test pattern: colour bars sliding right by `step` pixels a frame, with a white square that
// crosses the picture (frame i is recognisable by the square's place).
VideoClipSpec makePatternClip(int width, int height, int fps, int frameCount, int step = 2);

}  // namespace tools
