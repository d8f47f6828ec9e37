#pragma once
// A darkness layer: ten times a second an off-screen render target is cleared to opaque black and light
// sprites are drawn into it (additively): lights that follow objects, lights at points, and temporary
// lights that shrink by their decay until they are gone. The target is shown multiplied over what lies
// below, so the scene shows only where the lights are. A gentle flicker sways the object and point lights.
//
// The owner fills the lights. Objects are held by reference while they have a light. GL thread only.
#include <map>
#include <string>
#include <utility>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"

namespace fw {

class BaseObject;

class LayerLightShadow : public engine::Node {
public:
    struct TempLight {
        engine::RefPtr<engine::Sprite> sprite;
        engine::Vec2 position;  // world
        float scale = 1.f;
        float decay = 0.f;  // taken from the scale at each update
    };

    // A layer of `size` whose lights use the picture `lightImage`. Null (logged) for a bad size.
    static LayerLightShadow* create(const engine::Size& size, const std::string& lightImage);
    bool initWithSize(const engine::Size& size, const std::string& lightImage);

    // The 0.1-second step: flicker, then the target is drawn anew.
    void update(float dt) override;

    // Lights; false when the light picture cannot be loaded (or the object is null).
    bool addObjectLight(BaseObject* object);
    void removeObjectLight(BaseObject* object);
    bool addPointLight(const engine::Vec2& point);
    void removePointLight(const engine::Vec2& point);
    bool addTempLight(const engine::Vec2& worldPosition, float scale, float decay);

    float getFlicker() const { return flicker_; }
    size_t getObjectLightCount() const { return objectLights_.size(); }
    size_t getPointLightCount() const { return pointLights_.size(); }
    size_t getTempLightCount() const { return tempLights_.size(); }
    engine::Sprite* getPointLight(const engine::Vec2& point) const;
    engine::Sprite* getObjectLight(BaseObject* object) const;
    engine::RenderTexture* getRenderTarget() const { return renderTarget_; }
    const std::string& getLightImage() const { return lightImage_; }

private:
    engine::Sprite* makeLight();

    std::string lightImage_;
    engine::RenderTexture* renderTarget_ = nullptr;  // a child
    engine::Node* lights_ = nullptr;  // a hidden child holding the light sprites
    std::map<BaseObject*, std::pair<engine::RefPtr<BaseObject>, engine::RefPtr<engine::Sprite>>> objectLights_;
    std::map<std::pair<float, float>, engine::RefPtr<engine::Sprite>> pointLights_;
    std::map<engine::Sprite*, TempLight> tempLights_;
    float flicker_ = 0.f;
    float flickerStep_ = 0.05f;
};

}  // namespace fw
