#pragma once
// The headless backend: draws nothing, keeps what each frame held so tests can look at it.
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    struct Frame {
        std::vector<RenderCommand> commands;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        std::vector<std::string> labels;  // copies of the command labels ("" when none)
        std::vector<uint32_t> drawOrder;  // the order a drawing backend draws the commands in
        RenderStats stats;
    };

    const char* backendName() const override { return "null"; }

    // The last frame drawn (empty before the first).
    const Frame& lastFrame() const { return last_; }
    uint64_t framesRendered() const { return rendered_; }
    // When set, custom callbacks run during render() (they must not touch GL).
    void setRunCustomCallbacks(bool on) { runCustom_ = on; }
    // When off, frames are counted but not copied (benchmarks).
    void setKeepFrames(bool on) { keep_ = on; }

protected:
    void render() override;

private:
    Frame last_;
    uint64_t rendered_ = 0;
    bool runCustom_ = false;
    bool keep_ = true;
};

}  // namespace engine
