// Host tooling: --show-ground NAME shows the framework map "MAP/NAME.map" (the demo map is "demo") through
// the map manager: its ground and build layers under the game camera, which glides over the map and back;
// a pond of the ripple sprite that ripples under the mouse (and by itself now and then); and the darkness
// of the light-shadow layer over all of it, with a light under the mouse, a light on a walker that crosses
// the map, and a short-lived light where the mouse was pressed.
#include <cctype>
#include <cmath>
#include <memory>
#include <cstdio>
#include <string>

#include "Host.h"
#include "ViewerScene.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "qelCore/camera/GameCameraManager.h"
#include "qelCore/component/map/MapManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/effect/LayerLightShadow.h"
#include "qelCore/effect/PhysicsRippleSprite.h"
#include "qelCore/object/BaseObject.h"

namespace gdhost {
namespace {

using namespace engine;

constexpr float kLegSeconds = 6.f;  // one glide across the map

class GroundViewerExtension : public HostExtension {
public:
    const char* name() const override { return "ground viewer"; }
    std::vector<OptionSpec> options() const override {
        return {{"show-ground", "NAME",
                 "show the framework map MAP/NAME.map (demo) with its layers, a ripple under the mouse and its lights",
                 "mode"}};
    }

    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("show-ground")) return true;
        name_ = ctx.options.get("show-ground");
        bool plain = !name_.empty();
        for (char c : name_) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
        if (!plain) {
            ctx.print("ground: --show-ground wants a map name, not \"" + name_ + "\"");
            ctx.exitCode = 2;
            return false;
        }
        const std::string file = "MAP/" + name_ + ".map";
        fw::MapManager& mm = fw::MapManager::getInstance();
        mm.clear();
        if (!mm.initWithFile(file)) {
            ctx.print("ground: " + file + " cannot be read: " + mm.getMapData().lastError);
            ctx.exitCode = 1;
            return false;
        }
        const fw::MapData& d = mm.getMapData();
        char line[256];
        std::snprintf(line, sizeof line, "ground: %s %dx%d tiles of %dx%d, %d layers (%zu kept), %zu builds",
                      file.c_str(), d.widthTiles, d.heightTiles, d.tileWidth, d.tileHeight, d.layerCount,
                      d.layers.size(), d.builds.size());
        ctx.print(line);
        for (const fw::MulitLayerData& l : d.layers) {
            std::snprintf(line, sizeof line, "ground:   layer %d: %s%s", l.index, l.type == 0 ? "ground" : "build",
                          l.type == 0 && l.isEmptyGroundLayer() ? " (empty)" : "");
            ctx.print(line);
        }
        return true;
    }

    void afterLaunch(HostContext& ctx) override {
        if (name_.empty()) return;
        showViewerScene(createScene(ctx));
    }

    void tearDown(HostContext&) override {
        if (name_.empty()) return;
        fw::GameCameraManager::getInstance().clear();
        fw::MapManager::getInstance().clear();
    }

private:
    Scene* createScene(HostContext& ctx) {
        ViewArea area;
        Scene* scene = createViewerScene("GroundViewer", Color4B(10, 14, 24, 255), area);
        fw::MapManager& mm = fw::MapManager::getInstance();
        // The framework's design size is the view's (the game sets it at launch; the viewers run without it).
        Size design = area.size;
        if (GLView* view = Director::getInstance().getOpenGLView()) design = view->getDesignResolutionSize();
        fw::GlobleConfig::getInstance().setDesignSize(design.width, design.height);
        const fw::GlobleConfig& g = fw::GlobleConfig::getInstance();
        const float W = float(mm.getMapWidthByPixel()), H = float(mm.getMapHeightByPixel());

        fw::GameCameraManager& cam = fw::GameCameraManager::getInstance();
        cam.init(scene);
        // Scene coordinates run down from the top of the design height; the map hangs from there.
        cam.setSceneRect(Rect(0, 0, W, H));
        cam.setFollowMode(2);
        cam.setMoveMode(2);
        cam.setSmoothDivisor(8.f);
        // The map's back and front nodes go into a node of their own above the viewer's backdrop.
        Node* world = Node::create();
        scene->addChild(world, 0);
        mm.createMapLayer(world);

        // The pond: the ripple sprite sits on the map a little below the top.
        fw::PhysicsRippleSpriteConfig cfg;
        cfg.quadCountX = cfg.quadCountY = 48;
        cfg.touchRadius = 3;
        fw::PhysicsRippleSprite* pond = fw::PhysicsRippleSprite::create("vfs/map_water.png", cfg);
        if (pond) {
            pond->setPosition(64, g.designSize.height - 64 - 256);
            scene->addChild(pond, 5);
            ctx.print("ground: a 48x48 ripple pond at (64, 64) from the top-left");
        }
        // The walker, carrying a light across the map.
        fw::BaseObject* walker = fw::BaseObject::create();
        walker->initWithActorID(-1);
        auto* body = DrawNode::create(2.f);
        body->drawSolidCircle(Vec2(), 10, 0, 20, Color4F(0.95f, 0.8f, 0.3f, 1.f));
        walker->addChild(body);
        scene->addChild(walker, 20);

        // What stays on screen: the darkness layer and the title, on a node that follows the camera.
        Node* hud = Node::create();
        scene->addChild(hud, 100);
        fw::LayerLightShadow* dark = fw::LayerLightShadow::create(area.size, "vfs/map_light.png");
        if (dark) {
            dark->setPosition(area.origin);
            hud->addChild(dark);
            dark->addObjectLight(walker);
            dark->addPointLight(Vec2(area.size.width * 0.5f, area.size.height * 0.5f));
            ctx.print("ground: the light layer with a light under the mouse and one on the walker");
        }
        if (Label* t = Label::createWithSystemFont("MAP/" + name_ + ".map", "Arial", 26)) {
            t->setTextColor(Color4B(255, 240, 200, 255));
            t->enableOutline(Color4B(0, 0, 0, 255), 2);
            t->setPosition(area.origin.x + area.size.width / 2, area.origin.y + area.size.height - 30);
            hud->addChild(t, 10);
        }

        // The mouse: a ripple in the pond under it, the light follows it, a press leaves a fading light.
        auto mouse = std::make_shared<Vec2>(area.size.width * 0.5f, area.size.height * 0.5f);
        auto toPond = [scene, pond](const Vec2& screen, float strength) {
            if (!pond) return;
            const Vec2 world = scene->getDefaultCamera().unproject(screen);
            const Vec2 p = pond->convertToNodeSpace(world);
            const Size s = pond->getContentSize();
            if (p.x >= 0 && p.y >= 0 && p.x < s.width && p.y < s.height) pond->addRipple(p, strength);
        };
        auto moveLight = [dark, mouse, area](const Vec2& screen) {
            if (!dark) return;
            dark->removePointLight(*mouse);
            *mouse = screen - area.origin;
            dark->addPointLight(*mouse);
        };
        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [=](Touch* t, Event*) {
            toPond(t->getLocation(), 2.f);
            moveLight(t->getLocation());
            if (dark) dark->addTempLight(scene->getDefaultCamera().unproject(t->getLocation()), 4.f, 0.2f);
            return true;
        };
        touch->onTouchMoved = [=](Touch* t, Event*) {
            toPond(t->getLocation(), 1.f);
            moveLight(t->getLocation());
        };
        scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene);

        // Each frame: the camera glides to the far corner and back, the layers follow it, the walker walks,
        // and (without a mouse) a drop falls into the pond every 40 frames. Driven by the frame count so
        // that screenshots of one frame always match.
        const float designH = g.designSize.height;
        scene->schedule(
            [W, H, designH, hud, walker, pond](float) {
                const uint64_t frame = Director::getInstance().getTotalFrames();
                const float t = std::fmod(float(frame) / 60.f, 2 * kLegSeconds) / kLegSeconds;
                const float k = t < 1 ? t : 2 - t;
                const float ease = k * k * (3 - 2 * k);
                fw::GameCameraManager& c = fw::GameCameraManager::getInstance();
                c.setFixedPoint(Vec2(W * ease, designH - H * ease));
                c.update();
                fw::MapManager::getInstance().doLogic();
                const float s = c.getCameraScale() > 0 ? c.getCameraScale() : 1.f;
                hud->setScale(1.f / s);
                hud->setPosition(c.getCameraOffset());
                walker->setPosition(W * (0.15f + 0.7f * ease), designH - H * (0.25f + 0.5f * ease));
                if (frame % 40 == 5 && pond) {
                    const Size ps = pond->getContentSize();
                    pond->addRipple(Vec2(ps.width * (0.3f + 0.4f * float(frame % 120) / 120.f), ps.height * 0.5f), 2.f);
                }
            },
            "ground_viewer");
        return scene;
    }

    std::string name_;
};

GD_HOST_EXTENSION(GroundViewerExtension);

}  // namespace
}  // namespace gdhost
