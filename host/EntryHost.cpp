// Host tooling: --show-form standby_b (or "standby_b:popup") opens the level entry form for a level
// (--entry-level N, default the highest unlocked one) with its form class on the player's save in the
// writable folder, as the world map's level button opens it; --show-form tower_tl shows the energy shop
// with its class. --entry-energy E sets the energy first (as a purchase would, saved). The play button
// then starts the level in the level scene ("entry: level N started ..."), and with no energy it opens
// the energy shop ("entry: no energy, the energy shop opened").
#include <string>

#include "Host.h"
#include "HostStartUp.h"
#include "ViewerScene.h"
#include "app/RuntimeConfigManager.h"
#include "data/player/EnergyTimerManager.h"
#include "engine/base/Clock.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/nodes/SpriteFrame.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/entry/UIFormEnergyShop_B.h"
#include "level_screens/entry/UIFormStandby_B.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/ui/UIManager.h"
#include "ui/CommonTools.h"

namespace gdhost {
namespace {

class EntryHostExtension : public HostExtension {
public:
    const char* name() const override { return "level entry"; }
    int order() const override { return -10; }  // after the UI system, before the form viewer builds the form
    std::vector<OptionSpec> options() const override {
        return {{"entry-level", "N", "the level that --show-form standby_b opens (default: the highest unlocked)", "",
                 "show-form"},
                {"entry-energy", "E", "the energy (0..99) set before --show-form standby_b or tower_tl opens", "",
                 "show-form"}};
    }

    bool setUp(HostContext& ctx) override {
        const std::string form = shownFormName(ctx.options);
        if (form != qel::UIFormStandby_B::kFormName && form != qel::UIFormEnergyShop_B::kFormName) return true;
        entry_ = form == qel::UIFormStandby_B::kFormName;
        qel::RuntimeConfigManager::registerUI<qel::UIFormStandby_B>(qel::UIFormStandby_B::kFormName);
        qel::RuntimeConfigManager::registerUI<qel::UIFormEnergyShop_B>(qel::UIFormEnergyShop_B::kFormName);
        startFormPlayerData();
        qel::RuntimeConfigManager::registerScenes();  // play switches to the level scene
        LevelManager* levels = LevelManager::getInstance();
        level_ = levels->currentLevel;
        if (ctx.options.has("entry-level")) {
            long n = 0;
            if (!parseWholeNumber(ctx.options.get("entry-level"), 1, levels->getLevelCount(), n)) {
                ctx.print("entry: --entry-level takes a level from 1 to " + std::to_string(levels->getLevelCount()));
                ctx.exitCode = 2;
                return false;
            }
            level_ = static_cast<int>(n);
        }
        GameData* data = GameData::getInstance();
        if (ctx.options.has("entry-energy")) {
            long e = 0;
            if (!parseWholeNumber(ctx.options.get("entry-energy"), 0, 99, e)) {
                ctx.print("entry: --entry-energy takes a number from 0 to 99");
                ctx.exitCode = 2;
                return false;
            }
            data->setTowerPower(static_cast<int>(e));
            data->lastTowerPowerTime = static_cast<int32_t>(engine::WallClock::nowSeconds());  // no refill at once
            data->save(GAME_DATA_SAVE_ENERGY);
        }
        ctx.print("entry: energy " + std::to_string(data->towerPower) + (data->isBoundlessPower ? ", unlimited" : "") +
                  ", second currency " + std::to_string(data->getNewSaveData(NEW_SAVE_SECONDARY_GOLD)));
        return true;
    }

    void afterLaunch(HostContext& ctx) override {
        if (level_ == 0) return;
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        fw::ExtendParticleDataManager::getInstance().initWithFile("ParticleEx/particle.bin");
        EnergyTimerManager::getInstance().init();
    }

    void afterFrame(HostContext& ctx) override {
        if (level_ == 0) return;
        fw::UIManager& ui = fw::UIManager::getInstance();
        if (entry_ && !filled_) {
            // The form viewer built the form at launch: filled as the level button fills it.
            filled_ = true;
            fw::UIBase* form = ui.getPopUpForm<fw::UIBase>(qel::UIFormStandby_B::kFormName);
            if (!form) form = ui.getCurrentForm(0);
            qel::UIHost& host = qel::CommonTools::get().host();
            const bool ok = form && (host.initLevelEntry(form, level_) ||
                                     (!form->getElements().empty() && host.initLevelEntry(form->getElements().front(), level_)));
            ctx.print(ok ? "entry: \"standby_b\" for level " + std::to_string(level_)
                         : std::string("entry: \"standby_b\" has no level entry form class"));
            if (!ok) ctx.exitCode = 1;
        }
        if (!shopReported_ && entry_ && ui.isPopUpFormExit(qel::UIFormEnergyShop_B::kFormName)) {
            shopReported_ = true;
            ctx.print("entry: no energy, the energy shop opened");
        }
        if (!startReported_ && GamePlayLayer::_instance) {
            startReported_ = true;
            const GameData* data = GameData::getInstance();
            ctx.print("entry: level " + std::to_string(LevelManager::getInstance()->playingLevel) + " started, energy " +
                      std::to_string(data->towerPower) + (data->levelEnergyPaid ? ", paid" : ", free"));
        }
    }

private:
    int level_ = 0;
    bool entry_ = false;
    bool filled_ = false;
    bool shopReported_ = false;
    bool startReported_ = false;
};

GD_HOST_EXTENSION(EntryHostExtension);

}  // namespace
}  // namespace gdhost
