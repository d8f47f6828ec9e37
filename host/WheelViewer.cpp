// Host tooling: --show-wheel N shows the lucky wheel (the control "or41" of "win_coin" with the entries of
// the wheel table) over an empty scene on the player's save, and spins it N times one after the other,
// printing each stop: the slot, the entry and its number. The spins count on the save as in the game, so
// the first two stop on their forced entries for a new player.
#include <cstdio>
#include <string>

#include "Host.h"
#include "HostStartUp.h"
#include "ViewerScene.h"
#include "data/player/GameData.h"
#include "engine/core/Scene.h"
#include "level_screens/older/Turntable.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"

namespace gdhost {
namespace {

using namespace engine;

class WheelViewerExtension : public HostExtension {
public:
    const char* name() const override { return "wheel viewer"; }
    std::vector<OptionSpec> options() const override {
        return {{"show-wheel", "N", "show the lucky wheel and spin it N times (0: only show it)", "mode"}};
    }

    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("show-wheel")) return true;
        long n = 0;
        if (!parseWholeNumber(ctx.options.get("show-wheel"), 0, 100, n)) {
            ctx.print("wheel: --show-wheel wants a number of spins 0..100");
            ctx.exitCode = 2;
            return false;
        }
        spins_ = static_cast<int>(n);
        enabled_ = true;
        return true;
    }

    void afterLaunch(HostContext& ctx) override {
        if (!enabled_) return;
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        useGameClipPictures();
        auto& actions = fw::TavoActionDataManager::getInstance();
        if (actions.getControlActionCount() == 0 && actions.initWithFile("gameaction.bin"))
            fw::TavoActionCreater::getInstance().init();
        startPlayerData();
        ViewArea area;
        Scene* scene = createViewerScene("WheelViewer", Color4B(40, 22, 30, 255), area);
        fw::UIManager::getInstance().initUISystem(scene);
        wheel_ = qel::Turntable::create();
        if (!wheel_) {
            ctx.print("wheel: the wheel cannot be built");
            ctx.exitCode = 1;
            ctx.quit = true;
            return;
        }
        scene->addChild(wheel_);
        ctx.print("wheel: " + std::to_string(wheel_->slotCount()) + " slots, " +
                  std::to_string(GameData::getInstance()->winCoinTurntableTurnOnTimes) + " spins before");
        showViewerScene(scene);
    }

    void afterFrame(HostContext& ctx) override {
        if (!wheel_ || spinning_ || done_ >= spins_) return;
        if (++idle_ < 30) return;  // a moment of the idle turn first
        idle_ = 0;
        spinning_ = wheel_->turnOn([this, &ctx](const qel::WinCoinTurntableItem& e) {
            char line[120];
            std::snprintf(line, sizeof line, "wheel: spin %d stops on slot %d: entry %d (x%d)", done_ + 1,
                          wheel_->targetSlot(), e.slot - 1, e.slot);
            ctx.print(line);
            spinning_ = false;
            ++done_;
        });
        if (!spinning_) {
            ctx.print("wheel: nothing to draw");
            done_ = spins_;
        }
    }

private:
    bool enabled_ = false;
    int spins_ = 0;
    int done_ = 0;
    int idle_ = 0;
    bool spinning_ = false;
    qel::Turntable* wheel_ = nullptr;  // a child of the viewer scene, which lives until the host ends
};

GD_HOST_EXTENSION(WheelViewerExtension);

}  // namespace
}  // namespace gdhost
