// Host tooling: --show-form of the road gift's, the item tip's and the wardrobe's forms ("roadgift",
// "road_view", "dailygift", "tips_1", "war_conf", "wardrobe", "war_option", "war_help", "war_gift")
// shows them with their form classes on the player's save in the writable folder: the start-up steps
// they read (editor data, runtime tables, payments, player data, levels, road gifts, costumes) run
// first. The road gift is switched off in the game, so the viewer puts a chain in memory (never saved)
// from the highest unlocked level; "road_view" shows stage 1, "dailygift" the chest of stage 0,
// "tips_1" 100 coins to collect, "war_conf" the Christmas outfit. A script's taps then act through the
// form and what they grant is saved like any other grant.
#include <set>
#include <string>

#include "Host.h"
#include "HostStartUp.h"
#include "data/player/LevelManager.h"
#include "engine/base/Clock.h"
#include "features/ClothesManager.h"
#include "features/PopUpForm.h"
#include "features/RoadGiftForms.h"
#include "features/RoadGiftManager.h"
#include "features/UIFormPropTip.h"
#include "features/WardrobeForms.h"
#include "qelCore/ui/UIManager.h"

namespace gdhost {
namespace {

const std::set<std::string>& formNames() {
    static const std::set<std::string> names = {"roadgift", "road_view", "dailygift", "tips_1", "war_conf",
                                                "wardrobe", "war_option", "war_help", "war_gift"};
    return names;
}

class RoadGiftFormsHostExtension : public HostExtension {
public:
    const char* name() const override { return "road gift and wardrobe forms"; }
    int order() const override { return 10; }  // the player data before the form viewer builds the form; filled after it

    bool setUp(HostContext& ctx) override {
        name_ = shownFormName(ctx.options);
        if (!formNames().count(name_)) {
            name_.clear();
            return true;
        }
        startFormPlayerData();
        RoadGiftManager& road = RoadGiftManager::getInstance();
        road.load();
        ClothesManager& clothes = ClothesManager::getInstance();
        clothes.load();
        // A chain in memory from the highest unlocked level, started an hour ago.
        const int top = LevelManager::getInstance()->currentLevel;
        road.startLevel = top;
        road.startTime = static_cast<int32_t>(engine::WallClock::nowSeconds()) - 3600;
        const int offsets[RoadGiftManager::kStageCount] = {2, 6, 12};
        for (int i = 0; i < RoadGiftManager::kStageCount; ++i) road.stages[static_cast<size_t>(i)] = {top + offsets[i], true};
        ctx.print("road gift forms: a chain in memory at levels " + road.levelsText() + " costume " +
                  std::to_string(clothes.currentCloth) + " of " + std::to_string(clothes.clothes.size()) + " worn");
        return true;
    }

    void afterLaunch(HostContext& ctx) override {
        if (name_.empty()) return;
        fw::UIManager& m = fw::UIManager::getInstance();
        fw::UIBase* shown = m.getTopPopUpForm();
        if (!shown) shown = m.getCurrentForm(0);
        if (!shown) return;
        if (auto* view = qel::popUpFormOf<qel::UIFormRoadGiftShow>(shown)) {
            view->initWithStage(RoadGiftManager::ROAD_GIFT_STAGE_1);
            ctx.print("road_view: stage 1, " + std::to_string(RoadGiftManager::getInstance().getStageRewards(1).size()) + " rewards");
        } else if (auto* chest = qel::popUpFormOf<qel::UIFormDailyGift>(shown)) {
            chest->initUI(RoadGiftManager::ROAD_GIFT_STAGE_0);
            ctx.print("dailygift: the chest of stage 0");
        } else if (auto* tip = qel::popUpFormOf<qel::UIFormPropTip>(shown)) {
            tip->initWithTypeAndCount(ITEM_GOLD, 100, true, qel::FROM_UI_NONE, nullptr);
            ctx.print("tips_1: 100 coins to collect");
        } else if (auto* got = qel::popUpFormOf<qel::UIFormClothGetTip>(shown)) {
            got->initWithClothID(qel::UIFormChristmasGift::kCostume);
            ctx.print("war_conf: the Christmas outfit");
        }
    }

private:
    std::string name_;
};

GD_HOST_EXTENSION(RoadGiftFormsHostExtension);

}  // namespace
}  // namespace gdhost
