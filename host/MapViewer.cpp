// Host tooling: --show-map N shows the world-map tiled map "background/backgroundN.tmx" in the design
// resolution, scrolling slowly upward over it, with a labelled marker on each object of its object
// groups (the level buttons). It only looks at the content: nothing can be tapped.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Host.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RunDataManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "map/ScrollMap.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"
#include "ViewerScene.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/tilemap/TmxMapInfo.h"
#include "engine/tilemap/TmxTiledMap.h"

namespace gdhost {
namespace {

using namespace engine;

// Divides the scroll range to give the length of one sweep, so a taller map takes longer and does
// not move faster.
constexpr float kScrollSpeed = 60.f;  // design points per second
constexpr float kPause = 1.f;         // seconds held at each end before turning

// Rounds to whole units for the object list, so 100.4 and 250.6 become "(100, 251)".
std::string fmtPoint(float x, float y) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", double(x), double(y));
    return buf;
}

// An unnamed object shows its id, such as "#7". The printed list and the markers share this text,
// so an entry can be matched to its marker.
std::string objectLabel(const TmxObject& o) { return o.name.empty() ? "#" + std::to_string(o.id) : o.name; }

// setUp checks the option and records one of two modes, world_ for 0 or file_ for 1 to 5.
// afterLaunch acts on that record and does nothing when neither is set.
class MapViewerExtension : public HostExtension {
public:
    const char* name() const override { return "map viewer"; }
    std::vector<OptionSpec> options() const override {
        return {{"show-map", "N",
                 "show the world map background/backgroundN.tmx (1..5), scrolling, with its objects; 0: the game's "
                 "world map with its level buttons (drag to scroll, a tap opens the pre-level form)",
                 "mode"}};
    }

    bool setUp(HostContext& ctx) override {
        // Without the option the other extensions carry on, and the untouched members keep
        // afterLaunch idle.
        if (!ctx.options.has("show-map")) return true;
        const std::string arg = ctx.options.get("show-map");
        long n = 0;
        if (!parseWholeNumber(arg, 0, 5, n)) {
            ctx.print("map: --show-map wants a map number 0..5, not \"" + arg + "\"");
            // Exit code 2 marks a bad argument; content that cannot be read or shown ends with 1.
            ctx.exitCode = 2;
            return false;
        }
        if (n == 0) {
            world_ = true;
            return true;
        }
        file_ = "background/background" + std::to_string(n) + ".tmx";
        // This parse serves only the check and the printed list, so an unreadable map stops the
        // run before launch. createScene loads the file again as a node.
        TmxMapInfo info;
        if (!info.loadFile(file_)) {
            ctx.print("map: " + file_ + " cannot be read: " + info.lastError());
            ctx.exitCode = 1;
            return false;
        }
        size_t objects = 0;
        for (const TmxObjectGroup& g : info.getObjectGroups()) objects += g.objects.size();
        char line[256];
        std::snprintf(line, sizeof line, "map: %s %.0fx%.0f, %zu objects", file_.c_str(),
                      double(info.getPixelWidth()), double(info.getPixelHeight()), objects);
        ctx.print(line);
        for (const TmxObjectGroup& g : info.getObjectGroups()) {
            std::string text = "map:   group \"" + g.name + "\": " + std::to_string(g.objects.size()) + " objects";
            for (const TmxObject& o : g.objects) text += " " + objectLabel(o) + fmtPoint(o.x, o.y);
            ctx.print(text);
        }
        return true;
    }

    void afterLaunch(HostContext& ctx) override {
        if (world_) {
            showWorldMap(ctx);
            return;
        }
        if (file_.empty()) return;
        Scene* scene = createScene();
        if (!scene) {
            ctx.print("map: " + file_ + " cannot be shown");
            ctx.exitCode = 1;
            // afterLaunch has no result to return, so a failure here ends the run through quit,
            // where setUp returns false.
            ctx.quit = true;
            return;
        }
        showViewerScene(scene);
    }

private:
    // The game's world map in a plain holder, on the player's save (the highest unlocked level).
    void showWorldMap(HostContext& ctx) {
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        useGameClipPictures();
        // The level count comes from the editor data; the highest unlocked level from the save.
        fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin");
        qel::RunDataManager::getInstance().initDatas();
        LevelManager::getInstance()->load();
        ViewArea area;
        Scene* scene = createViewerScene("WorldMapViewer", Color4B(12, 16, 28, 255), area);
        // A tap on a level button opens a form, so the UI system is given this scene before the
        // map is built.
        fw::UIManager::getInstance().initUISystem(scene);
        qel::ScrollMap* map = qel::ScrollMap::create();
        if (!map) {
            ctx.print("map: the world map cannot be built");
            ctx.exitCode = 1;
            ctx.quit = true;
            return;
        }
        // createViewerScene has filled area by now; its origin is the lower-left corner of the
        // view.
        map->setPosition(area.origin);
        scene->addChild(map);
        // Scrolling is set up once the map is placed in the scene, and only then is the map moved
        // to the player's level.
        map->initScroll();
        const int top = LevelManager::getInstance()->currentLevel;
        map->jumpToLevelId(top);
        char line[160];
        std::snprintf(line, sizeof line, "map: the world map, %d levels on %d tiles, level %d in view",
                      LevelManager::getInstance()->getLevelCount(), map->getTileCount(), top);
        ctx.print(line);
        showViewerScene(scene);
    }

    bool world_ = false;

    // Returns null only when the map node cannot be created; a label that fails is just left out.
    // The caller shows the scene.
    Scene* createScene() const {
        TmxTiledMap* map = TmxTiledMap::create(file_);
        if (!map) return nullptr;
        ViewArea area;
        Scene* scene = createViewerScene("MapViewer", Color4B(12, 16, 28, 255), area);
        const Size vs = area.size;
        const Vec2 vo = area.origin;

        // The map fills the width; the view runs from its bottom to its top and back.
        const Size px = map->getContentSize();
        // A map 1440 wide in a view 720 wide gets scale 0.5, and a height of 5000 then shows as
        // 2500. The test keeps a map without width from dividing by zero.
        const float scale = px.width > 0 ? vs.width / px.width : 1.f;
        const float shown = px.height * scale;
        // With the anchor at the lower-left corner, scaling leaves that corner in place and
        // setPosition sets it directly.
        map->setAnchorPoint(Vec2());
        map->setScale(scale);
        // A map shorter than the view is centred: 1000 shown in 1280 starts 140 above the origin.
        // For a taller one the difference is negative and max makes it 0.
        const float bottom = vo.y + std::max(0.f, (vs.height - shown) / 2);
        map->setPosition(vo.x, bottom);
        scene->addChild(map);

        // Markers ride on the map; their size stays the same on screen.
        const float inv = 1.f / scale;
        for (const TmxObjectGroup& g : map->getObjectGroups()) {
            for (const TmxObject& o : g.objects) {
                // The centre of the object's rectangle in unscaled map units, since the marker is
                // a child of the map: x 100 with width 60 gives 130.
                const Vec2 at(o.x + o.width / 2, o.y + o.height / 2);
                auto* mark = DrawNode::create(2.f);
                mark->drawSolidCircle(Vec2(), 22, 0, 32, Color4F(1.f, 0.85f, 0.2f, 0.55f));
                mark->drawCircle(Vec2(), 22, 0, 32, false, Color4F(1.f, 1.f, 1.f, 1.f));
                mark->drawDot(Vec2(), 3, Color4F(0.9f, 0.1f, 0.1f, 1.f));
                mark->setPosition(at);
                mark->setScale(inv);
                // Labels go one level higher, at 101, so a neighbouring marker cannot cover them.
                map->addChild(mark, 100);
                if (Label* l = Label::createWithSystemFont(objectLabel(o), "Arial", 22)) {
                    l->setTextColor(Color4B(255, 255, 255, 255));
                    l->enableOutline(Color4B(0, 0, 0, 255), 2);
                    // The offset is in map units too. At scale 0.5 inv is 2, so 72 map units come
                    // out as 36 points on screen.
                    l->setPosition(at + Vec2(0, 36 * inv));
                    l->setScale(inv);
                    map->addChild(l, 101);
                }
            }
        }

        const std::string title = file_;
        if (Label* t = Label::createWithSystemFont(title, "Arial", 26)) {
            t->setTextColor(Color4B(255, 240, 200, 255));
            t->enableOutline(Color4B(0, 0, 0, 255), 2);
            // The title belongs to the scene and not to the map, so it stays put while the map
            // scrolls.
            t->setPosition(vo.x + vs.width / 2, vo.y + vs.height - 30);
            scene->addChild(t, 10);
        }

        // The distance the map can travel: 2500 shown in a view of 1280 leaves 1220. At 0 nothing
        // is scheduled and the map rests at bottom.
        const float range = std::max(0.f, shown - vs.height);
        if (range > 0) {
            // Ping-pong at a fixed speed with a pause at each end; driven by the frame count so that
            // screenshots of the same frame always match.
            const float leg = range / kScrollSpeed;
            // Two sweeps and two pauses. A range of 1220 gives a leg of about 20.33 seconds and a
            // period of about 42.67.
            const float period = 2 * (leg + kPause);
            // The numbers are captured by value because these locals are gone by the time the
            // callback runs.
            map->schedule(
                [map, vo, range, leg, period](float) {
                    // Each frame counts as 1/60 second whatever the real delta. Frame 1800 is t =
                    // 30, which lies in the downward sweep of the example: up = 1220 - (30 - 20.33
                    // - 1) * 60 = 700.
                    const float t = std::fmod(float(Director::getInstance().getTotalFrames()) / 60.f, period);
                    float up;
                    if (t < leg) up = t * kScrollSpeed;
                    else if (t < leg + kPause) up = range;
                    else if (t < 2 * leg + kPause) up = range - (t - leg - kPause) * kScrollSpeed;
                    else up = 0;
                    // Lowering the map brings its upper part into view; at up = range its top edge
                    // meets the top of the view. Only a map taller than the view gets here, so
                    // bottom equals vo.y.
                    map->setPosition(vo.x, vo.y - up);
                },
                "scroll");
        }
        return scene;
    }

    // Empty unless setUp has read a map numbered 1 to 5; afterLaunch takes empty as nothing to
    // show.
    std::string file_;
};

GD_HOST_EXTENSION(MapViewerExtension);

}  // namespace
}  // namespace gdhost
