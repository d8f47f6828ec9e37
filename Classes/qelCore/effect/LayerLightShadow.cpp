/*
 * Composes a darkness picture from light sprites and lays it over the scene. The add methods only
 * create sprites and record them in one of three maps; placing, scaling and drawing them is left
 * to update(), which the timer set up in initWithSize() calls. The sprites hang under a hidden
 * node, so the normal scene pass skips them and they reach the screen only through the render
 * target. The maps hold references too, so removing a light means both detaching its sprite and
 * erasing its entry.
 */
#include "qelCore/effect/LayerLightShadow.h"

#include <vector>

#include "engine/base/Fail.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/render/TextureCache.h"
#include "qelCore/camera/GameCameraManager.h"
#include "qelCore/object/BaseObject.h"

namespace fw {

namespace {
// Multiplies what is already on screen by the target's colour: black gives black, white leaves the
// scene unchanged.
const engine::BlendFunc kMultiply{0x0306 /* DST_COLOR */, 0 /* ZERO */};
}  // namespace

LayerLightShadow* LayerLightShadow::create(const engine::Size& size, const std::string& lightImage) {
    return engine::createInit(new LayerLightShadow(),
                              [&](LayerLightShadow& l) { return l.initWithSize(size, lightImage); });
}

bool LayerLightShadow::initWithSize(const engine::Size& size, const std::string& lightImage) {
    lightImage_ = lightImage;
    renderTarget_ = engine::RenderTexture::create(int(size.width), int(size.height));
    if (!renderTarget_) return GD_FAIL("light layer: no render target of %.0f x %.0f", double(size.width),
                                       double(size.height));
    setContentSize(size);
    renderTarget_->setPosition(size.width / 2, size.height / 2);
    if (renderTarget_->getSprite()) renderTarget_->getSprite()->setBlendFunc(kMultiply);
    addChild(renderTarget_);
    lights_ = engine::Node::create();
    lights_->setVisible(false);  // drawn only into the target
    addChild(lights_);
    schedule([this](float dt) { update(dt); }, 0.1f, "light_shadow");
    return true;
}

// Asks the cache first and loads the picture only on a miss. The new sprite has no position or
// scale of its own until the next update().
engine::Sprite* LayerLightShadow::makeLight() {
    engine::Texture2D* t = engine::TextureCache::getInstance().getTextureForKey(lightImage_);
    if (!t) t = engine::TextureCache::getInstance().addImage(lightImage_);
    if (!t) {
        GD_FAIL("light layer: the light picture %s cannot be loaded", lightImage_.c_str());
        return nullptr;
    }
    engine::Sprite* s = engine::Sprite::createWithTexture(t);
    if (!s) return nullptr;
    // Overlapping lights add up instead of covering one another.
    s->setBlendFunc(engine::BlendFunc::ADDITIVE);
    lights_->addChild(s);
    return s;
}

bool LayerLightShadow::addObjectLight(BaseObject* object) {
    if (!object) return false;
    // A second call for the same object keeps the existing light and still reports success.
    if (objectLights_.count(object)) return true;
    engine::Sprite* s = makeLight();
    if (!s) return false;
    objectLights_[object] = {object, s};
    return true;
}

void LayerLightShadow::removeObjectLight(BaseObject* object) {
    auto it = objectLights_.find(object);
    if (it == objectLights_.end()) return;
    // Detached before the erase, which drops the entry's references to the sprite and the object.
    it->second.second->removeFromParent();
    objectLights_.erase(it);
}

bool LayerLightShadow::addPointLight(const engine::Vec2& point) {
    // The key is the exact pair of floats, so removal and lookup need the same values that were
    // added.
    const auto key = std::make_pair(point.x, point.y);
    if (pointLights_.count(key)) return true;
    engine::Sprite* s = makeLight();
    if (!s) return false;
    pointLights_[key] = s;
    return true;
}

void LayerLightShadow::removePointLight(const engine::Vec2& point) {
    auto it = pointLights_.find(std::make_pair(point.x, point.y));
    if (it == pointLights_.end()) return;
    it->second->removeFromParent();
    pointLights_.erase(it);
}

bool LayerLightShadow::addTempLight(const engine::Vec2& worldPosition, float scale, float decay) {
    engine::Sprite* s = makeLight();
    if (!s) return false;
    TempLight t;
    t.sprite = s;
    t.position = worldPosition;
    t.scale = scale;
    t.decay = decay;
    // The sprite's address can serve as the key because the entry holds a reference to it, which
    // keeps the address from being reused.
    tempLights_[s] = t;
    return true;
}

engine::Sprite* LayerLightShadow::getPointLight(const engine::Vec2& point) const {
    auto it = pointLights_.find(std::make_pair(point.x, point.y));
    return it == pointLights_.end() ? nullptr : it->second.get();
}

engine::Sprite* LayerLightShadow::getObjectLight(BaseObject* object) const {
    auto it = objectLights_.find(object);
    return it == objectLights_.end() ? nullptr : it->second.second.get();
}

void LayerLightShadow::update(float) {
    flicker_ += flickerStep_;
    // The step turns round at either bound, so the flicker swings between about -1 and 1; from 0
    // it takes some 20 updates, or two seconds, to reach the first bound.
    if (flicker_ >= 1.f || flicker_ <= -1.f) flickerStep_ = -flickerStep_;
    renderTarget_->beginWithClear(0, 0, 0, 1);
    for (auto& [object, light] : objectLights_) {
        engine::Sprite* s = light.second.get();
        s->setPosition(light.first->getObjectScreenPosition() + engine::Vec2(0, 80));
        // With the flicker between -1 and 1 the width factor runs from 17 to 19 and the height
        // factor from 19 to 21.
        s->setScale(flicker_ + 18.f, flicker_ + 20.f);
        renderTarget_->renderNode(s);
    }
    for (auto& [point, s] : pointLights_) {
        // Points are used as they are, without the camera offset that temporary lights get below.
        s->setPosition(point.first, point.second);
        s->setScale(flicker_ + 5.f, flicker_ + 9.f);
        renderTarget_->renderNode(s.get());
    }
    std::vector<engine::Sprite*> gone;
    const engine::Vec2 offset = GameCameraManager::getInstance().getCameraOffset();
    for (auto& [sprite, t] : tempLights_) {
        // The scale is tested before it shrinks: with scale 1 and decay 0.25 the light is drawn at
        // 1, 0.75, 0.5 and 0.25, and the fifth update finds 0 and drops it. A decay of 0 keeps it
        // for good.
        if (t.scale <= 0.f) gone.push_back(sprite);
        sprite->setPosition(t.position - offset);
        sprite->setScale(t.scale);
        t.scale -= t.decay;
        renderTarget_->renderNode(sprite);
    }
    // Erasing waits until the loop above is over, because it would invalidate the iterator the
    // loop stands on.
    for (engine::Sprite* s : gone) {
        engine::RefPtr<engine::Sprite> held(s);
        s->setVisible(false);
        tempLights_.erase(s);
        // The step captures its own reference and not the layer, so the sprite outlives the erase
        // and the layer may be gone by the time it runs.
        engine::runOnMainThread([held] {
            if (held->getParent()) held->removeFromParent();
        });
    }
    renderTarget_->end();
}

}  // namespace fw
