#pragma once
// A picture drawn through a grid mesh whose texture coordinates are bent by a simulated water surface:
// ripples started at points spread and fade. The simulation steps at a fixed interval from the per-frame
// update (while the sprite is in a running scene), on two preallocated height fields with one cell of
// border; a step rewrites only the texture coordinates. A ripple near the edge touches only the cells
// inside the grid. The mesh is drawn as one triangles command through the renderer.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/Texture2D.h"

namespace fw {

struct PhysicsRippleSpriteConfig {
    int32_t quadCountX = 60;
    int32_t quadCountY = 60;
    int32_t touchRadius = 1;
    float updateInterval = 1.f / 30.f;
};

class PhysicsRippleSprite : public engine::Node {
public:
    // None (logged) without a texture or with a grid the renderer cannot draw in one command.
    static PhysicsRippleSprite* create(const std::string& fileName, const PhysicsRippleSpriteConfig& config);
    static PhysicsRippleSprite* create(engine::Texture2D* texture, const PhysicsRippleSpriteConfig& config);
    bool init(const std::string& fileName, const PhysicsRippleSpriteConfig& config);
    bool init(engine::Texture2D* texture, const PhysicsRippleSpriteConfig& config);

    // Starts a ripple at a point of the content (radius touch radius x strength, at least 1).
    void addRipple(const engine::Vec2& point, float strength);
    // Calms the surface.
    void reset();
    void update(float dt) override;
    void draw(engine::Renderer& renderer, const engine::Mat4& transform, uint32_t flags) override;

    // One simulation step (what update runs once the interval has passed).
    void step();
    // The ripple shape of radius r ((2r + 1) x (2r + 1), row by row), made on first use.
    const std::vector<float>& rippleCoeff(int r);
    // Height of cell (x, y) of the grid (0 .. X - 1, 0 .. Y - 1) in the field the next step reads.
    float height(int x, int y) const;
    const PhysicsRippleSpriteConfig& getConfig() const { return config_; }
    int getVertexCount() const { return int(mesh_.size()); }
    const engine::Vertex& vertex(int i) const { return mesh_[size_t(i)]; }
    float getElapsed() const { return elapsed_; }
    engine::Texture2D* getTexture() const { return texture_.get(); }

protected:
    void updateColor() override;

private:
    void initRippleBuffer();
    void initRippleMesh();
    size_t cell(int x, int y) const { return size_t(y) * size_t(config_.quadCountX + 2) + size_t(x); }

    PhysicsRippleSpriteConfig config_;
    engine::RefPtr<engine::Texture2D> texture_;
    std::vector<engine::Vertex> mesh_;  // positions fixed after initRippleMesh; texture coordinates per step
    std::vector<uint16_t> indices_;
    std::map<int, std::vector<float>> rippleCoeffs_;
    std::vector<float> current_, previous_;
    float elapsed_ = 0.f;
};

}  // namespace fw
