#include "app/PreloadScene.h"

#include <future>
#include <map>
#include <memory>
#include <string>

#include "app/GameScenes.h"
#include "app/RuntimeConfigManager.h"
#include "app/TeachSetup.h"
#include "data/analytics/GameInfoStats.h"
#include "data/analytics/PlayerClassify.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "features/ClothesManager.h"
#include "features/MailSystem.h"
#include "features/RecallSystem.h"
#include "features/RoadGiftManager.h"
#include "features/SignInManager.h"
#include "online/Network.h"
#include "platform/QelSDK.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/ClipAniPlayer.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/i18n/MultiLanguageManager.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleDataManager.h"
#include "qelCore/scene/GameStateManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Math.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "shop/ADs.h"
#include "shop/PaymentLogic.h"
#include "tutorial/GuideManager.h"
#include "ui/CommonTools.h"
#include "ui/ResourceManager.h"

namespace qel {
namespace {

// With the number of the engine's frame now running (from 1), so a run shows which frame carried which
// load.
// Starts decoding, on the image loader's thread, the picture files the controls of a form name, so the
// frame that builds the form finds them made. Names that are no file (frames of a sheet) are skipped.
void preloadFormPictures(const std::string& form) {
    fw::UIManager& ui = fw::UIManager::getInstance();
    const fw::UIControlMap* controls = ui.getFormControls(form);
    if (!controls) return;
    engine::FileUtils& files = engine::FileUtils::getInstance();
    for (const auto& entry : *controls) {
        const fw::UISourceControlData& data = entry.second;
        for (size_t k = 0; k < data.fieldCount(); ++k) {
            if (fw::poolOfKind(data.fieldKinds[k]) != fw::UIValuePool::Text) continue;
            const std::string name = ui.getFieldString(data, k);
            const size_t dot = name.rfind('.');
            const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
            if (ext != ".png" && ext != ".jpg") continue;
            if (files.isFileExist(name)) engine::TextureCache::getInstance().addImageAsync(name);
        }
    }
}

// Starts decoding, on the image loader's thread, the pictures of the clip animations a form's widgets
// play (animation boxes, buttons, bars and the like name theirs in the layout's animation values), so
// the frame that first draws them (a hidden button shown later too) decodes none. Their descriptions
// are read here.
void preloadFormAnimations(const std::string& form) {
    fw::UIManager& ui = fw::UIManager::getInstance();
    const fw::UIControlMap* controls = ui.getFormControls(form);
    if (!controls) return;
    for (const auto& entry : *controls) {
        if (!ui.getUIDataIndexByName(form, entry.first).valid()) continue;  // no layout: not built
        for (fw::FormDataType k : {fw::kLayoutAni1Id, fw::kLayoutAni2Id, fw::kLayoutAni3Id}) {
            const int id = ui.getBlockDataByType(form, entry.first, k);
            if (id < 0) continue;
            const std::string& name = ui.getAniFileNameByUIAniID(id);
            if (fw::BaseAniPlayer::getPlayerTypeByName(name) == fw::BaseAniPlayer::kClipPlayer)
                fw::ClipAniPlayer::preloadPictures(name);
        }
    }
}

// The UI layout files, read and parsed on a thread of their own from the scene's start, half a second
// and seven frames before step 7 takes the tables (the files are the same whichever thread reads them).
constexpr const char* kUiFormFile = "UI/uiform.bin";
constexpr const char* kUiControlFile = "UI/uicontrol.bin";
std::future<std::unique_ptr<fw::UILayoutData>>& stagedUiTables() {
    static std::future<std::unique_ptr<fw::UILayoutData>> staged;
    return staged;
}

void stageUiTables() {
    // A manager that holds tables already (a second start in one process) reads the files into them
    // at step 7, as without staging.
    if (!fw::UIManager::getInstance().empty()) return;
    stagedUiTables() = std::async(std::launch::async, [] {
        auto tables = std::make_unique<fw::UILayoutData>();
        tables->initUIDataWithFile(kUiFormFile);  // logged when missing or damaged
        tables->initUIControlDataWithFile(kUiControlFile);
        return tables;
    });
}

// Step 7's tables: the staged ones when the manager holds none yet (the usual start), else the files
// read here, into what the manager holds, as without staging.
void takeUiTables() {
    fw::UIManager& ui = fw::UIManager::getInstance();
    std::future<std::unique_ptr<fw::UILayoutData>>& staged = stagedUiTables();
    if (staged.valid()) {
        std::unique_ptr<fw::UILayoutData> tables = staged.get();  // long done by now
        if (tables && ui.adoptTables(std::move(*tables))) return;
    }
    ui.initUIDataWithFile(kUiFormFile);
    ui.initUIControlDataWithFile(kUiControlFile);
}

void stepLog(int step, const char* what) {
    engine::log("preload: step %d (frame %llu): %s", step,
                static_cast<unsigned long long>(engine::Director::getInstance().getTotalFrames() + 1), what);
}
}  // namespace

bool PreloadScene::init() {
    if (!fw::BaseScene::init()) return false;
    setName("PreloadScene");
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 255)));
    if (engine::Sprite* cover = engine::Sprite::create("img/loading_cover.jpg")) {
        const engine::Size win = engine::Director::getInstance().getWinSize();
        cover->setPosition(engine::Vec2(win.width / 2, win.height / 2));
        addChild(cover, 10);
    }
    // The picture of the sheet that step 20 loads is decoded meanwhile on the image loader's thread, so
    // that step finds it made and no preload frame decodes a picture.
    engine::SpriteFrameCache::getInstance().preloadSheetTexture("bubbles.plist");
    // Likewise the UI layout files that step 7 takes.
    stageUiTables();
    Math::randomize();
    fw::SoundManager& sound = fw::SoundManager::getInstance();
    sound.setFrameLimit(1);
    sound.setFrameLimitOn(true);
    sound.setMusicVolume(0.5f);
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { scheduleUpdate(); })}));
    return true;
}

PreloadScene::~PreloadScene() {
    // A scene gone before its step 7 leaves no thread reading behind it.
    stagedUiTables() = {};
}

void PreloadScene::update(float) {
    runStep(stepFrame);
    ++stepFrame;
}

bool PreloadScene::runStep(int step) {
    switch (step) {
        case 0:
            stepLog(0,
                    "platform callbacks on, network configuration, recall notice, start-up statistics, "
                    "behaviour analysis");
            QelSDK::isInit_ = true;
            Network::getInstance().initConfig();
            RecallSystem::getInstance().cleanAllRecall();
            GameInfoStats::getInstance().statsEnterGameEventWithTime();
            UserBehaviorAnalyze::getInstance().init();
            fw::UILabelTTF::_isGlobalUseSystemFontEnable = true;
            return true;
        case 1:
            stepLog(1, "gamedata.bin");
            fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin");
            return true;
        case 2:
            stepLog(2, "Scene/questvar.bin");
            fw::EditorDataManager::getInstance().initSystemVariatesAndQuestVarWithFile("Scene/questvar.bin");
            return true;
        case 3:
            stepLog(3, "Scene/flyer.bin, Scene/scene.config");
            fw::ParticleDataManager::getInstance().initWithFile("Scene/flyer.bin");
            fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config");
            return true;
        case 4:
            stepLog(4, "Scene/music.bin");
            fw::SoundManager::getInstance().initWithFile("Scene/music.bin");
            return true;
        case 5:
            stepLog(5, "ParticleEx/particle.bin");
            fw::ExtendParticleDataManager::getInstance().initWithFile("ParticleEx/particle.bin");
            return true;
        case 6:
            stepLog(6, "runtime-data tables");
            RunDataManager::getInstance().initDatas();
            return true;
        case 7:
            stepLog(7, "UI/uiform.bin, UI/uicontrol.bin");
            takeUiTables();
            // The title's pictures are decoded meanwhile, so the frame that builds the title decodes none.
            preloadFormPictures(CoverScene::kFormName);
            preloadFormAnimations(CoverScene::kFormName);
            return true;
        case 8:
            stepLog(8, "teachData.bin, teach types");
            loadTeachData("teachData.bin");
            return true;
        case 9:
            stepLog(9, "form and widget creators, game states");
            RuntimeConfigManager::registerUI();
            RuntimeConfigManager::registerScenes();
            return true;
        case 10:
            stepLog(10, "gameaction.bin, action factory");
            fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin");
            fw::TavoActionCreater::getInstance().init();
            return true;
        case 11:
            stepLog(11, "payments");
            PaymentLogic::getInstance().init();
            return true;
        case 20:
            stepLog(20, "bubbles.plist");
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
            return true;
        case 21:
            stepLog(21, "resourceConfig.json");
            ResourceManager::getInstance().loadResourceConfig("resourceConfig.json");
            return true;
        case 30: {
            stepLog(30, "player data");
            GameData* data = GameData::getInstance();
            data->load();
            engine::UserDefault& ud = engine::UserDefault::getInstance();
            if (data->isNewPlayer && !ud.getBoolForKey("IsNewPlayerT", false))
                ud.setBoolForKey("IsNewPlayerT", true);
            // The language the player chose last time, with the language list it is looked up in.
            data->currGameLanguage = ud.getIntegerForKey("CurrGameLanguage", 0);
            initLanguage();
            return true;
        }
        case 31:
            stepLog(31, "levels");
            LevelManager::getInstance()->load();
            // Purchase and video results that came before the player data was loaded are granted now.
            PaymentLogic::getInstance().onPlayerDataLoaded();
            return true;
        case 32:
            stepLog(32, "tutorial progress, guide type");
            GuideManager::getInstance()->load();
            GameData::getInstance()->loadGuideType();
            return true;
        case 33:
            stepLog(33, "road gift");
            RoadGiftManager::getInstance().load();
            return true;
        case 34:
            stepLog(34, "player classification");
            PlayerClassify::getInstance().load();
            return true;
        case 36:
            stepLog(36, "ad callbacks, back-key forms");
            ADs::getInstance().registerAdOperateCallback();
            CommonTools::get().initPopFormName();
            return true;
        case 41:
            stepLog(41, "mailbox");
            MailSystem::getInstance().load();
            return true;
        case 43:
            stepLog(43, "sign-in");
            SignInManager::getInstance().load();
            return true;
        case 44:
            stepLog(44, "costumes");
            ClothesManager::getInstance().load();
            return true;
        case 45:
            stepLog(45, "daily missions");
            MissionSystem::getInstance().load();
            return true;
        case 47:
            stepLog(47, "recall");
            RecallSystem::getInstance().load();
            return true;
        case kLastStep:
            stepLog(kLastStep, "to the title");
            fw::GameStateManager::getInstance().setGameState(2, false);
            return true;
        default:
            return false;
    }
}

void PreloadScene::initLanguage() {
    fw::MultiLanguageManager& lang = fw::MultiLanguageManager::getInstance();
    lang.initWithFile("i18n/i18n.bin");
    engine::UserDefault& ud = engine::UserDefault::getInstance();
    GameData* data = GameData::getInstance();
    int language = data->currGameLanguage;
    bool found = false;
    if (ud.getIntegerForKey("CurrGameLanguage", -1) != -1 && language != 0) {
        const std::map<int, std::string> tags(lang.getLanguageTagsByIndex().begin(),
                                              lang.getLanguageTagsByIndex().end());
        fw::UILabelTTF::globalUseSystemFont = true;
        auto it = tags.find(language);
        if (it != tags.end()) {
            lang.changeLanguageByTag(it->second);
            found = true;
        }
    }
    if (!found) {
        // The first language: the game's own fonts.
        fw::UILabelTTF::globalUseSystemFont = false;
        language = 0;
    }
    data->currGameLanguage = language;
    ud.setIntegerForKey("CurrGameLanguage", language);
}

}  // namespace qel
