/*
 * Builds the bare scene a viewer draws in, puts it on the director, and loads game content into
 * shared singletons. The caller adds its own nodes between creating the scene and showing it.
 * loadLevelSceneContent already covers useGameClipPictures, so a viewer needs only one of the two.
 */
#include "ViewerScene.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/SpriteFrame.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/config/GlobleConfig.h"

namespace gdhost {

engine::Scene* createViewerScene(const std::string& name, const engine::Color4B& backdrop, ViewArea& area) {
    engine::Director& d = engine::Director::getInstance();
    area.size = d.getVisibleSize();
    area.origin = d.getVisibleOrigin();
    if (area.size.width <= 0 || area.size.height <= 0) {
        area.size = engine::Size(720, 1280);
        area.origin = engine::Vec2();
    }
    engine::Scene* scene = engine::Scene::create();
    scene->setName(name);
    // The origin is added twice so the backdrop covers the margins on both sides: a visible width
    // of 720 at x 40 needs 800. Its z of -10 keeps it behind children at the default 0.
    scene->addChild(engine::LayerColor::create(backdrop, area.size.width + area.origin.x * 2,
                                               area.size.height + area.origin.y * 2),
                    -10);
    return scene;
}

void showViewerScene(engine::Scene* scene) {
    engine::Director& d = engine::Director::getInstance();
    if (d.getRunningScene()) d.replaceScene(scene);
    else d.runWithScene(scene);
}

void useGameClipPictures() {
    fw::GlobleConfig::getInstance().usePackedImages = true;
    fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config");
}

void loadLevelSceneContent() {
    useGameClipPictures();
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
    fw::ExtendParticleDataManager::getInstance().initWithFile("ParticleEx/particle.bin");
    auto& actions = fw::TavoActionDataManager::getInstance();
    // Actions already loaded are kept, and the creater starts only after a successful read.
    if (actions.getControlActionCount() == 0 && actions.initWithFile("gameaction.bin"))
        fw::TavoActionCreater::getInstance().init();
}

}  // namespace gdhost
