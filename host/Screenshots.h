#pragma once
// Screenshots of the host: every N frames and/or at named moments ("first", "last", and the name of
// every scene the director switches to), written as PNG files into an output folder.
//   --screenshot every=30 | 30    frame_000030.png, frame_000060.png, ...
//   --screenshot at=first,last    first.png, last.png (also --screenshot-at first,last with the above)
//   --screenshot at=forms         form_001_NAME.png, ...: the frame after each change of the form on top
//   --screenshot-dir DIR          where they go (default "screenshots")
#include <cstdint>
#include <set>
#include <string>

namespace engine {
class Image;
}

namespace host {

class Screenshots {
public:
    // Adds one shot description ("every=N", "at=..."); false when it cannot be read.
    bool addSpec(const std::string& spec);
    void setOutputFolder(const std::string& dir) { outDir_ = dir; }
    const std::string& outputFolder() const { return outDir_; }
    bool enabled() const { return every_ > 0 || !moments_.empty(); }
    bool wantsFrame(uint64_t frame) const { return every_ > 0 && frame % uint64_t(every_) == 0; }
    bool wantsMoment(const std::string& name) const { return moments_.count(name) || moments_.count("all"); }
    bool writeFrame(uint64_t frame, const engine::Image& img);
    bool writeMoment(const std::string& name, const engine::Image& img);
    int written() const { return written_; }

private:
    bool write(const std::string& file, const engine::Image& img);
    std::string outDir_ = "screenshots";
    int every_ = 0;
    std::set<std::string> moments_;
    int written_ = 0;
};

// A file name part made of letters, digits, '-', '_' and '.' only.
std::string safeFileName(const std::string& name);

}  // namespace host
