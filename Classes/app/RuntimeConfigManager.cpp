/*
 * Hands the framework the factories it later looks up: scene creators by game-state number and
 * form creators by layout name. Preload step 9 runs registerUI and then registerScenes, and the
 * final step enters state 2, so that state has to be registered by then. The tutorial step types
 * take a separate route through loadTeachData one step earlier. Nothing is stored in this class;
 * each method passes its data on to framework singletons or free functions.
 */
#include "app/RuntimeConfigManager.h"

#include "app/AppServices.h"
#include "app/GameScenes.h"
#include "features/DailySignInForms.h"
#include "features/UIFormDailyTask.h"
#include "features/GiftForms.h"
#include "features/UIFormCDkey.h"
#include "features/UIFormDoubleTip.h"
#include "features/UIFormMailTip.h"
#include "features/UIFormMailbox.h"
#include "level_screens/entry/UIFormEnergyShop_B.h"
#include "level_screens/entry/UIFormStandby_B.h"
#include "level_screens/hud/LevelPauseForms.h"
#include "level_screens/hud/UIFormGame.h"
#include "map/SettingsForms.h"
#include "tutorial/GameTeachTypes.h"
#include "map/UIFormCover.h"
#include "map/UIFormMainMenu_B.h"
#include "online/RankingForms.h"
#include "shop/UIFormAdDialogs.h"
#include "shop/UIFormNetLoading.h"
#include "shop/UIFormRemoveAD.h"
#include "shop/UIFormShop.h"
#include "qelCore/scene/GameStateManager.h"
#include "qelCore/teach/TeachStepHelpers.h"
#include "qelCore/ui/richtext/UIRichTextSimple.h"
#include "qelCore/ui/widgets/UIWidgets.h"

namespace qel {

void RuntimeConfigManager::registerScenes() {
    fw::GameStateManager& g = fw::GameStateManager::getInstance();
    // The number is the key that setGameState is given later, so it must match the callers: 2 in
    // the preload's last step, 5 in enterToNextScene. The cast gives every factory the same return
    // type whichever scene class it creates.
    g.regiterGameState(2, [] { return static_cast<engine::Scene*>(CoverScene::create()); });
    g.regiterGameState(4, [] { return static_cast<engine::Scene*>(GameScene::create()); });
    g.regiterGameState(3, [] { return static_cast<engine::Scene*>(MainScene::create()); });
    g.regiterGameState(5, [] { return static_cast<engine::Scene*>(LoadingScene::create()); });
    g.regiterGameState(6, [] { return static_cast<engine::Scene*>(TowerScene::create()); });
    installUIHost();
}

bool RuntimeConfigManager::enterToNextScene(std::function<void()> next) {
    // State 5 must have been registered by registerScenes. The lambda receives the scene and
    // returns the same pointer, so it only adds the callback and never substitutes another scene.
    return fw::GameStateManager::getInstance().setGameState(
        5, false, [next](engine::Scene* s) -> engine::Scene* {
            // The callback is captured by value, so it outlives the caller's argument. If the
            // scene is not a LoadingScene, the cast yields null and next is dropped without a
            // message.
            if (auto* loading = dynamic_cast<LoadingScene*>(s)) loading->nextSceneCallback = next;
            return s;
        });
}

void RuntimeConfigManager::registerUI() {
    fw::addUIWidgetCreaters();
    fw::addUIRichTextCreater();
    fw::registerUIDefaultCreater();
    // The game form classes, in the order of the form table (each form's screen adds its line).
    registerUI<UIFormCover>("cover");
    // The explicit template argument selects the one-form overload, which uses this name for both
    // keys. Forms that pass kFormName follow a change of that constant, while the quoted names
    // have to be kept equal to the layout's by hand.
    registerUI<UIFormMainMenu_B>(UIFormMainMenu_B::kFormName);
    registerUI<UIFormRanking>("ranking");
    registerUI<UIFormRankChange>("rk_change");
    registerUI<UIFormRankPlayerInfo>("play_opt");
    registerUI<UIFormRankPortraits>("portraits");
    registerUI<UIFormOption>("option_1");
    registerUI<UIFormOption_B>("option_b");
    registerUI<UIFormLanguage>("language");
    registerUI<UIFormFiveStar>("5star");
    registerUI<UIFormNotice>("facebook");
    registerUI<UIFormSuggestion>("suggestion");
    registerUI<UIFormVersionUpdateTips>("update");
    registerUI<UIFormNetLoading>("loading");
    registerUI<UIFormMailTip>("mail_get");
    registerUI<UIFormDoubleTip>("ad_double");
    registerUI<UIFormDailySignIn>(UIFormDailySignIn::kFormName);
    registerUI<UIFormDailyTask>(UIFormDailyTask::kFormName);
    registerUI<UIFormReturnGift>("gift_3");
    registerUI<UIFormNewVerGift>("gift_5");
    registerUI<UIFormMailbox>("mail_box");
    registerUI<UIFormCDkey>("code");
    registerUI<UIFormReturnGift_Notification>("back_gift");
    registerUI<UIFormShop_New>("shop");
    registerUI<UIFormRemoveAD>("gift_4");
    registerUI<UIFormAdTips>("ad_tips");
    registerUI<UIFormWatchAD>("watchad");
    registerUI<UIFormStandby_B>(UIFormStandby_B::kFormName);
    registerUI<UIFormEnergyShop_B>(UIFormEnergyShop_B::kFormName);
    registerUI<UIFormGame>(UIFormGame::kFormName);
    registerUI<UIFormPause>(UIFormPause::kFormName);
    registerUI<UIFormTowerFail>(UIFormTowerFail::kFormName);
}

void RuntimeConfigManager::registerTeachType() {
    // Runs at preload step 8, before registerUI, so nothing here may count on the form creators
    // being registered.
    fw::registerUIDefaultTeachType();
    registerUICustomizeTeachType();
}

}  // namespace qel
