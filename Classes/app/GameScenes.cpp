#include "app/GameScenes.h"

#include "app/SceneUI.h"
#include "common/StartupConfig.h"
#include "data/player/LevelManager.h"
#include "qelCore/ui/UIManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "qelCore/ui/UIManager.h"
#include "platform/QelSDK.h"

namespace qel {
namespace {

enum class BackKind { Level, Quitting };

// Only the back key (6), on release; the quitting kind asks the platform to end the application when
// the common handler does not take the key.
void addBackKeyListener(engine::Scene* scene, BackKind kind) {
    auto* l = engine::EventListenerKeyboard::create();
    l->onKeyReleased = [kind](engine::KeyCode code, engine::Event*) {
        if (code != engine::KeyCode::Back) return;
        const bool taken = sceneui::handleBack();
        if (kind == BackKind::Quitting && !taken) QelSDK::onQuit();
    };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
}

}  // namespace

bool CoverScene::init() {
    if (!fw::BaseScene::init()) return false;
    setName("CoverScene");
    sceneui::showRootForm(this, kFormName);
    return true;
}

bool MainScene::init() {
    if (!fw::BaseScene::init()) return false;
    setName("MainScene");
    // The home screen's form builds the world map into its "tb1" when it enters.
    sceneui::showRootForm(this, "map_b");
    addBackKeyListener(this, BackKind::Quitting);
    return true;
}

bool TowerScene::init() {
    if (!fw::BaseScene::init()) return false;
    setName("TowerScene");
    sceneui::showRootForm(this, "tower");
    addBackKeyListener(this, BackKind::Quitting);
    return true;
}

bool GameScene::init() {
    if (!fw::BaseScene::init()) return false;
    setName("GameScene");
    // The level form ("battleui_b", qel::UIFormGame) builds the battle layer under its "tb1" when it
    // enters the scene.
    const std::string form = StartupConfig::getInstance().levelFormName;
    sceneui::showRootForm(this, form);
    if (!fw::UIManager::getInstance().getFormContainerByName(form, 0))
        engine::logError("GameScene: the level form \"%s\" cannot be made; no level is played", form.c_str());
    addBackKeyListener(this, BackKind::Level);
    return true;
}

const char* const LoadingScene::kPictureNames[9] = {"or3", "or4",  "or5",  "or7", "or8",
                                                    "or9", "or10", "or11", "or12"};

bool LoadingScene::init() {
    if (!fw::BaseScene::init()) return false;
    setName("LoadingScene");
    sceneui::showRootForm(this, "zhuanchang");
    const char* pick = kPictureNames[engine::crand() % 9];
    if (sceneui::showFormChild("zhuanchang", pick)) shownPicture_ = pick;
    return true;
}

void LoadingScene::onEnter() {
    sceneui::fireEvent("CloseBannerForLoadingScene", true);
    QelSDK::closeBanner();
    fw::BaseScene::onEnter();
    runAction(engine::Sequence::create({engine::DelayTime::create(1.0f), engine::CallFunc::create([this] {
                                            if (nextSceneCallback) nextSceneCallback();
                                        })}));
}

}  // namespace qel
