// Host tooling: --show-level N plays level N through the game's level scene: the level form
// "battleui_b" with the battle layer under it, from the goal form to the result form. A small bot closes
// the goal form after a moment (as its button would) and then takes the first playable pair whenever the
// board rests. The host prints the level's numbers, the goal form, the result form that opens and the
// end ("level N: won, score S, 3 stars"); with --frames or --script it ends two seconds after the result
// form, in a window it stays. --level-moves M gives the run M moves once the goal form closed (a small M
// loses the level: the out-of-moves form shows); --give-up then gives up on that form a second after it
// opened, so the level-failed form follows (each result form is reported as it opens).
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Host.h"
#include "LevelBot.h"
#include "ViewerScene.h"
#include "app/GameScenes.h"
#include "board/play/Board.h"
#include "board/play/InteractionController.h"
#include "board/play/LevelController.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/SpriteFrame.h"
#include "level/CandyAndTargetID.h"
#include "level/Level.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/results/UIFormMore.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/ui/UIManager.h"

namespace gdhost {
namespace {

using namespace engine;

const char* const kColourNames[] = {"red", "orange", "yellow", "green", "blue", "purple"};

std::string targetName(int type) {
    if (type >= 1 && type <= 6) return kColourNames[type - 1];
    switch (type) {
        case 20: return "floor";
        case 30: return "treasure";
        case 40: return "ice";
        case candy::kColorBomb: return "colorbomb";
        case candy::kRock: return "rock";
        case candy::kCrown: return "crown";
        case candy::kGoldenFloor: return "gold";
        case candy::kHoneyFloor: return "honey";
        case candy::kScoreTarget: return "score";
        case candy::kVerticalTarget: return "vertical";
        case candy::kHorizontalTarget: return "horizontal";
        case candy::kBombTarget: return "bomb";
        case candy::kAnyElfTarget: return "elf";
        case candy::kShell: return "shell";
        default: return "kind" + std::to_string(type);
    }
}

std::string joinTargets(const Level& level, const char* sep) {
    std::string s;
    for (const Target& t : level.targets) {
        if (!s.empty()) s += sep;
        s += targetName(t.type) + " " + std::to_string(t.count);
    }
    return s.empty() ? "none" : s;
}

std::string joinStars(const Level& level, const char* sep) {
    std::string s;
    for (int32_t v : level.starScores) {
        if (!s.empty()) s += sep;
        s += std::to_string(v);
    }
    return s.empty() ? "none" : s;
}

// The forms that end a level.
const char* const kResultForms[] = {"win_b", "more_5", "retry_1"};

class LevelViewerExtension : public HostExtension {
public:
    const char* name() const override { return "level viewer"; }
    std::vector<OptionSpec> options() const override {
        return {{"show-level", "N", "play level N in the level scene, from its goal form to its result form", "mode"},
                {"level-moves", "M", "the run of --show-level gets M moves when its goal form closed", "", "show-level"},
                {"give-up", "", "give up on the out-of-moves form of --show-level (the failed form follows)", "",
                 "show-level"}};
    }

    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("show-level")) return true;
        const std::string arg = ctx.options.get("show-level");
        long n = 0;
        if (!parseWholeNumber(arg, 1, 1000000, n)) {
            ctx.print("level " + arg + ": not a level number");
            ctx.exitCode = 2;
            return false;
        }
        number_ = int(n);
        if (ctx.options.has("level-moves")) {
            long m = 0;
            if (!parseWholeNumber(ctx.options.get("level-moves"), 1, 1000, m)) {
                ctx.print("--level-moves " + ctx.options.get("level-moves") + ": not a number of moves (1..1000)");
                ctx.exitCode = 2;
                return false;
            }
            moves_ = int(m);
        }
        giveUp_ = ctx.options.has("give-up");
        const std::string head = "level " + std::to_string(number_) + ": ";
        if (!fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin")) {
            ctx.print(head + "cannot be read: the game data \"gamedata.bin\" is missing or damaged");
            ctx.exitCode = 1;
            return false;
        }
        qel::RunDataManager::getInstance().initDatas();
        LevelManager* lm = LevelManager::getInstance();
        level_.reset(lm->getLevel(number_));
        if (!level_) {
            ctx.print(head + "cannot be read (the levels are 1.." + std::to_string(lm->getLevelCount()) + ")");
            ctx.exitCode = 1;
            return false;
        }
        hardMode_ = lm->isHardMode(number_);
        const int boards = level_->boardCount();
        ctx.print(head + std::to_string(boards) + (boards == 1 ? " board, " : " boards, ") +
                  std::to_string(level_->movesLimit) + " moves, targets " + joinTargets(*level_, ", ") +
                  ", stars " + joinStars(*level_, " "));
        return true;
    }

    void afterLaunch(HostContext& ctx) override {
        if (!level_) return;
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        loadLevelSceneContent();
        LevelManager::getInstance()->playingLevel = number_;
        qel::GameScene* scene = qel::GameScene::create();
        // The level form ("battleui_b") builds the battle layer when the scene enters.
        Director& d = Director::getInstance();
        if (scene) {
            if (d.getRunningScene()) d.replaceScene(scene);
            else d.runWithScene(scene);
        }
        if (!scene) {
            ctx.print("level " + std::to_string(number_) + ": the level scene could not be built");
            ctx.exitCode = 1;
            ctx.quit = true;
            return;
        }
        stopAfterResult_ = !ctx.options.realtime;
    }

    void afterFrame(HostContext& ctx) override {
        if (!level_ || done_) return;
        ++frames_;
        fw::UIManager& ui = fw::UIManager::getInstance();
        GamePlayLayer* layer = GamePlayLayer::_instance;
        if (!entered_) {
            // The scene enters on the first frame; its level form has built the battle layer by then.
            if (!layer) {
                ctx.print("level " + std::to_string(number_) + ": the level scene could not be built");
                ctx.exitCode = 1;
                ctx.quit = true;
                done_ = true;
                return;
            }
            entered_ = true;
            ctx.print("level " + std::to_string(number_) + ": goal form" +
                      (ui.isPopUpFormExit("goal") ? " open" : " missing"));
        }
        if (!layer || !layer->levelController) return;
        LevelController& lc = *layer->levelController;
        // The goal form closes after 1.5 s, as its close button would.
        if (frames_ == 90 && ui.isPopUpFormExit("goal")) {
            ui.removePopUpFormByName("goal");
            if (moves_ > 0) lc.movesLeft = moves_;
        }
        for (const char* form : kResultForms) {
            if (shown_.count(form) || !ui.isPopUpFormExit(form)) continue;
            shown_.insert(form);
            reported_ = true;
            resultFrame_ = frames_;
            const std::string head = "level " + std::to_string(number_) + ": ";
            ctx.print(head + "result form \"" + form + "\" after " + std::to_string(frames_) + " frames");
            ctx.print(head + (lc.result() == LevelController::Result::Won ? "won" : "lost") + ", score " +
                      std::to_string(lc.score) + ", " + std::to_string(lc.stars) + (lc.stars == 1 ? " star" : " stars"));
        }
        if (reported_) {
            if (giveUp_ && frames_ == resultFrame_ + 60) {
                if (auto* more = ui.getPopUpForm<qel::UIFormMore>("more_5")) more->onGiveUp();
            }
            const bool more = giveUp_ && shown_.count("more_5") && !shown_.count("retry_1");
            if (stopAfterResult_ && !more && frames_ >= resultFrame_ + 120) {
                done_ = true;
                ctx.quit = true;
            }
            return;
        }
        playHintMove(lc);
    }

    void tearDown(HostContext&) override { level_.reset(); }

private:
    int number_ = 0;
    bool hardMode_ = false;
    std::unique_ptr<Level> level_;
    long frames_ = 0;
    long resultFrame_ = 0;
    bool reported_ = false;
    std::set<std::string> shown_;  // the result forms reported
    int moves_ = 0;
    bool giveUp_ = false;
    bool done_ = false;
    bool entered_ = false;
    bool stopAfterResult_ = false;
};

GD_HOST_EXTENSION(LevelViewerExtension);

}  // namespace
}  // namespace gdhost
