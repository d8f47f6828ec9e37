#pragma once
// Boxes that show one visual inside a form element: fw::UIParticleBox (type 17, a particle group or a
// particle file), fw::UIScale9SpriteBox (type 18, a nine-slice picture that can be a modal backdrop,
// with the dissolve effect), fw::UIVideoPlayBox (type 19, with the pause cache fw::UIVideoPlayBoxCache),
// fw::UIClipBox (type 20, clips the box's child elements with a stencil) and fw::UIBGSprite (type 22, a
// picture repeated or clamped across the box).
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/base/Color.h"
#include "qelCore/ui/UIBase.h"
#include "qelCore/ui/UIData.h"
#include "qelCore/ui/UIManager.h"

namespace engine {
class ParticleSystemQuad;
class Scale9Sprite;
class ClippingNode;
class LayerColor;
class Sprite;
namespace ui {
class VideoPlayer;
}
}  // namespace engine

namespace fw {

class ParticleGroup;

class UIParticleBox : public CreateSimpleT<UIParticleBox, UIBase> {
public:
    UIParticleBox() = default;
    UIParticleBox(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;
    void reset();
    void setVisible(bool v) override;
    engine::ParticleSystemQuad* getParticleSystem() const { return system_; }
    ParticleGroup* getParticleGroup() const { return group_; }

private:
    engine::ParticleSystemQuad* system_ = nullptr;
    ParticleGroup* group_ = nullptr;
    bool autoRemove_ = false;
    UISourceControlData data_;
};

class UIScale9SpriteBox : public CreateSimpleT<UIScale9SpriteBox, UIBase> {
public:
    static constexpr const char* kDissolveTexture = "CodeUse/dissolve.png";
    static constexpr const char* kDissolveShader = "shader/dissolve.fsh";
    UIScale9SpriteBox() = default;
    UIScale9SpriteBox(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;
    engine::GLProgramState* getBaseGLProgramState() const override;
    void onFormReadyLogic() override;
    engine::Scale9Sprite* getSprite() const { return sprite_; }
    engine::LayerColor* getBackdrop() const { return backdrop_; }
    int getBoxTouchMode() const { return touchMode_; }

private:
    engine::Scale9Sprite* sprite_ = nullptr;
    engine::LayerColor* backdrop_ = nullptr;
    int touchMode_ = 0;
    int outsideActionId_ = -1;
    UISourceControlData data_;
};

class UIVideoPlayBox : public CreateSimpleT<UIVideoPlayBox, UIBase> {
public:
    enum SourceType : int32_t { FileName = 0, URL = 1 };
    UIVideoPlayBox() = default;
    UIVideoPlayBox(const std::string& form, const std::string& element, const UISourceControlData& data);
    ~UIVideoPlayBox() override;
    bool initFromForm() override;
    void playVideo(SourceType type, const std::string& source, std::function<void()> onComplete);
    engine::ui::VideoPlayer* getPlayer() const { return player_; }
    bool isCompleteActionRun() const { return completeActionRun_; }
    // What the player's completed event does (also reachable for tests and tools).
    void onCompleted();

private:
    void listen(std::function<void()> onComplete);
    SourceType sourceType_ = FileName;
    std::string source_;
    bool loop_ = false;
    int32_t completeActionId_ = -1;
    bool completeActionRun_ = false;
    engine::ui::VideoPlayer* player_ = nullptr;
    std::function<void()> onComplete_;
    UISourceControlData data_;
};

class UIVideoPlayBoxCache {
public:
    static UIVideoPlayBoxCache& getInstance();
    void add(UIVideoPlayBox* box) { marks_[box] = 0; }
    void remove(UIVideoPlayBox* box) { marks_.erase(box); }
    void pauseAllVideoBoxPlayingStatus();
    void resumeAllVideoBoxStatus();
    void clear() { marks_.clear(); }
    size_t size() const { return marks_.size(); }
    int markOf(UIVideoPlayBox* box) const {
        auto it = marks_.find(box);
        return it == marks_.end() ? -1 : it->second;
    }

private:
    std::unordered_map<UIVideoPlayBox*, int> marks_;
};

class UIClipBox : public CreateSimpleT<UIClipBox, UIBase> {
public:
    UIClipBox() = default;
    UIClipBox(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;
    void onChildCreateComplete() override;
    engine::ClippingNode* getClippingNode() const { return clip_; }

private:
    float alphaThreshold_ = 1;
    bool inverted_ = false;
    engine::ClippingNode* clip_ = nullptr;
    engine::LayerColor* colour_ = nullptr;
    engine::Sprite* stencil_ = nullptr;
    int width_ = 0, height_ = 0;
    UISourceControlData data_;
};

class UIBGSprite : public CreateSimpleT<UIBGSprite, UIBase> {
public:
    UIBGSprite() = default;
    UIBGSprite(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;
    engine::Sprite* getSprite() const { return sprite_; }
    int getWrapS() const { return wrapS_; }
    int getWrapT() const { return wrapT_; }
    // A wrap mode the GL ES 2 texture takes for a texture of that size: repeat and mirrored repeat need
    // power-of-two sides; clamp to border does not exist there; unknown values clamp to edge.
    static int validWrapMode(int mode, int sidePixels);

private:
    std::string picture_;
    int32_t wrapS_ = 0, wrapT_ = 0;
    engine::Color4B borderColor_;
    engine::Sprite* sprite_ = nullptr;
    UISourceControlData data_;
};

}  // namespace fw
