// Host tooling: --show-teach N runs teach N of "teachData.bin" over a screen of plain buttons, with the
// editor actions of "gameaction.bin", as a level start would. Each step and the end are printed
// ("teach: step S (type T)", "teach: ended"); the buttons print the touches that reach them. With a
// script, taps and drags go through the same touch entry as a player's.
#include <cstdio>
#include <string>

#include "Host.h"
#include "ViewerScene.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UIManager.h"
#include "app/TeachSetup.h"

namespace gdhost {
namespace {

using namespace engine;

class TeachViewerExtension : public HostExtension {
public:
    const char* name() const override { return "teach viewer"; }
    std::vector<OptionSpec> options() const override {
        return {
            {"show-teach", "N", "run teach N of teachData.bin over a screen of buttons (0..6 in the demo)", "mode"}};
    }

    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("show-teach")) return true;
        long n = 0;
        if (!parseWholeNumber(ctx.options.get("show-teach"), 0, 32766, n)) {
            ctx.print("teach: --show-teach wants a teach number, not \"" + ctx.options.get("show-teach") +
                      "\"");
            ctx.exitCode = 2;
            return false;
        }
        fw::GlobleConfig::getInstance().designSize = Size(720, 1280);
        fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin");
        fw::TavoActionCreater::getInstance().init();
        qel::loadTeachData();
        const int count = fw::TeachManager::data().getTeachDataCount();
        if (n >= count) {
            ctx.print("teach: teachData.bin has " + std::to_string(count) + " teaches, no teach " +
                      std::to_string(n));
            ctx.exitCode = 2;
            return false;
        }
        teach_ = int(n);
        return true;
    }

    void afterLaunch(HostContext& ctx) override {
        if (teach_ < 0) return;
        ViewArea area;
        Scene* scene = createViewerScene("teach", Color4B(40, 60, 90, 255), area);
        // Buttons where the demo teaches point (design rectangles, top-left origin).
        const Rect buttons[] = {Rect(260, 900, 200, 120), Rect(160, 800, 120, 120), Rect(440, 800, 120, 120),
                                Rect(40, 1120, 120, 120)};
        int i = 0;
        for (const Rect& r : buttons) {
            auto* b = LayerColor::create(Color4B(230, 180, 60, 255), r.size.width, r.size.height);
            b->setPosition(fw::Tools::ConvertPointToGL(Vec2(r.getMinX(), r.getMaxY())));
            scene->addChild(b);
            auto* l = EventListenerTouchOneByOne::create();
            const std::string name = "button " + std::to_string(i++);
            HostContext* c = &ctx;
            l->onTouchBegan = [b, name, c](Touch* t, Event*) {
                const Vec2 p = t->getLocation() - b->getPosition();
                if (p.x < 0 || p.y < 0 || p.x > b->getContentSize().width || p.y > b->getContentSize().height)
                    return false;
                c->print("teach: " + name + " touched");
                return true;
            };
            Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, b);
        }
        // The UI layers of the scene: the teach layer sits on the tutorial layer, above the pop-ups.
        fw::UIManager::getInstance().initUISystem(scene);
        showViewerScene(scene);
        ctx_ = &ctx;
    }

    void afterFrame(HostContext& ctx) override {
        if (teach_ < 0) return;
        fw::TeachManager& runner = fw::TeachManager::getInstance();
        if (!started_ && Director::getInstance().getRunningScene()) {
            started_ = true;
            runner.teachEndCallBack_ = [this] { ctx_->print("teach: ended"); };
            runner.runTeachByIndex(teach_);
        }
        const int step = runner.getCurrentTeach() >= 0 ? runner.getCurrentStep() : -1;
        if (step != lastStep_ && step >= 0) {
            ctx.print("teach: step " + std::to_string(step) + " (type " +
                      std::to_string(fw::TeachManager::data().getTeachDataSourceTypeByIndex(teach_, step)) +
                      ")");
        }
        lastStep_ = step;
    }

private:
    int teach_ = -1;
    bool started_ = false;
    int lastStep_ = -1;
    HostContext* ctx_ = nullptr;
};

}  // namespace
GD_HOST_EXTENSION(TeachViewerExtension);
}  // namespace gdhost
