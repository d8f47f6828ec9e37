#pragma once
// Draws nodes into a texture of its own. Between begin() (or beginWithClear) and end(), visit nodes
// into getRenderer() (or call renderNode); outside a frame, end() draws at once, inside a frame the
// drawing happens in order with the rest of the frame. The node shows the result through getSprite()
// (its child). With the null backend the texture stays empty and saved pictures are transparent.
#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/nodes/Sprite.h"

namespace engine {

class Image;

class RenderTexture : public Node {
public:
    // Null (logged) for sizes outside 1..8192.
    static RenderTexture* create(int width, int height);
    RenderTexture();
    ~RenderTexture() override;
    bool initWithSize(int width, int height);

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Visits node (with its own transform) into the texture; only between begin and end.
    void renderNode(Node* node);
    void end();
    // Clears the texture to the colour now.
    void clear(float r, float g, float b, float a);

    Renderer* getRenderer() const;
    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const;
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }

    // Reads the texture back (rows top to bottom, premultiplied); false without GL.
    bool newImage(Image& out) const;
    // Writes the texture as PNG to the path (a relative path goes to the writable path); the callback
    // gets this node and the full path once the file is written.
    bool saveToFile(const std::string& path, bool withAlpha = true,
                    std::function<void(RenderTexture*, const std::string&)> callback = nullptr);

private:
    // The director's renderer; when it is another one than the target was made on, the target is made
    // again there (the texture starts empty).
    Renderer* liveRenderer();
    void makeTarget();
    int width_ = 0, height_ = 0;
    uint32_t target_ = 0;
    Renderer* owner_ = nullptr;
    Sprite* sprite_ = nullptr;
    bool began_ = false;
    bool ownFrame_ = false;
    RefPtr<Texture2D> placeholder_;
};

}  // namespace engine
