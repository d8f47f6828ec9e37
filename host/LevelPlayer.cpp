// Host tooling: --play-level N plays level N on its real boards: in a window the mouse drags pieces
// (the mouse is touch 0), headless a --script of touches plays it. A small head-up line shows moves,
// score, stars and targets until the level's own screens exist; the end of the level is printed
// ("level N: won, score S, 2 stars, 5 moves left"). --play-seed S sets the run's seed (default: the
// level's own seed), so a recorded touch script replays the same game.
#include <memory>
#include <string>

#include "Host.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "board/play/LevelController.h"
#include "board/play/LevelPresenter.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "qelCore/component/editorData/EditorDataManager.h"

namespace gdhost {
namespace {

using namespace engine;

const char* resultText(LevelController::Result r) {
    switch (r) {
        case LevelController::Result::Won: return "won";
        case LevelController::Result::OutOfMoves: return "out of moves";
        case LevelController::Result::FailedByShuffle: return "failed (no move after 20 shuffles)";
        default: return "playing";
    }
}

// The head-up line of the host: labels in place of the level screen's form.
class HostHud : public LevelPresenter {
public:
    void attach(Label* top, Label* bottom) {
        top_ = top;
        bottom_ = bottom;
    }
    void updateMoveCountUI(LevelController& l) override { refresh(l); }
    void updateScoreUI(LevelController& l) override { refresh(l); }
    void updateTargetInfo(LevelController& l) override { refresh(l); }
    void starReached(LevelController& l, int) override { refresh(l); }
    void playComboAnimation(LevelController& l, int combo) override { say(l, "combo " + std::to_string(combo) + "!"); }
    void lowMovesWarning(LevelController& l) override { say(l, "5 moves left"); }
    void showWin(LevelController& l) override { say(l, "level won"); }
    void showMoreForm(LevelController& l) override { say(l, "out of moves"); }
    void showFailFormByShuffle(LevelController& l) override { say(l, "no more moves: level failed"); }

    void refresh(LevelController& l) {
        if (!top_) return;
        std::string targets;
        for (const LevelTarget& t : l.targets) {
            const int left = t.required - std::min(t.collected, t.required);
            targets += "  " + kindName(t.type) + " " + (t.type == 131 ? std::to_string(t.collected) + "/" + std::to_string(t.required)
                                                                  : std::to_string(left));
        }
        top_->setString("moves " + std::to_string(l.movesLeft) + "   score " + std::to_string(l.score) + "   stars " +
                        std::to_string(l.stars) + "\n" + (targets.empty() ? "no targets" : "left:" + targets));
    }
    void say(LevelController& l, const std::string& text) {
        refresh(l);
        if (bottom_) bottom_->setString(text);
    }

private:
    static std::string kindName(int t) {
        static const char* colours[] = {"red", "orange", "yellow", "green", "blue", "purple"};
        if (t >= 1 && t <= 6) return colours[t - 1];
        if (t == 131) return "score";
        return "kind " + std::to_string(t);
    }
    Label* top_ = nullptr;
    Label* bottom_ = nullptr;
};

class LevelPlayerExtension : public HostExtension {
public:
    const char* name() const override { return "level player"; }
    std::vector<OptionSpec> options() const override {
        return {{"play-level", "N", "play level N on its boards (mouse in a window, or a --script)", "mode"},
                {"play-seed", "S", "seed of the run of --play-level (default: the level's seed)", "", "play-level"}};
    }

    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("play-level")) return true;
        const std::string arg = ctx.options.get("play-level");
        long n = 0;
        if (!parseWholeNumber(arg, 1, 1000000, n)) {
            ctx.print("level " + arg + ": not a level number");
            ctx.exitCode = 2;
            return false;
        }
        if (ctx.options.has("play-seed")) {
            long s = 0;
            if (!parseWholeNumber(ctx.options.get("play-seed"), 0, 4294967295L, s)) {
                ctx.print("seed " + ctx.options.get("play-seed") + ": not a seed (0..4294967295)");
                ctx.exitCode = 2;
                return false;
            }
            seed_ = static_cast<uint32_t>(s);
            seedGiven_ = true;
        }
        number_ = int(n);
        const std::string head = "level " + std::to_string(number_) + ": ";
        if (!fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin")) {
            ctx.print(head + "cannot be played: the game data \"gamedata.bin\" is missing or damaged");
            ctx.exitCode = 1;
            return false;
        }
        qel::RunDataManager::getInstance().initDatas();
        fw::ExtendParticleDataManager::getInstance().initWithFile("ParticleEx/particle.bin");
        LevelManager* lm = LevelManager::getInstance();
        std::unique_ptr<Level> probe(lm->getLevel(number_));
        if (!probe) {
            ctx.print(head + "cannot be read (the levels are 1.." + std::to_string(lm->getLevelCount()) + ")");
            ctx.exitCode = 1;
            return false;
        }
        if (!seedGiven_) seed_ = static_cast<uint32_t>(probe->seed);
        return true;
    }

    void afterLaunch(HostContext& ctx) override {
        if (number_ == 0) return;
        SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        Director& d = Director::getInstance();
        Size vs = d.getVisibleSize();
        Vec2 vo = d.getVisibleOrigin();
        if (vs.width <= 0 || vs.height <= 0) vs = Size(720, 1280);
        Scene* scene = Scene::create();
        scene->setName("LevelPlayer");
        if (Sprite* bg = Sprite::create("img/gamebg.jpg")) {
            bg->setPosition(vo.x + vs.width / 2, vo.y + vs.height / 2);
            scene->addChild(bg, -10);
        } else {
            scene->addChild(LayerColor::create(Color4B(20, 40, 90, 255), vs.width, vs.height), -10);
        }
        // The boards' layer: a 684-unit field at 0.96 scale, centred across.
        Layer* layer = Layer::create();
        layer->setPosition(vo.x + (vs.width - 684.f * 0.96f) / 2.f + 2.f, vo.y + vs.height * 0.5f - 684.f * 0.96f / 2.f);
        scene->addChild(layer);
        Label* top = Label::createWithSystemFont("", "Arial", 30, Size(vs.width - 40, 0), TextHAlignment::CENTER);
        Label* bottom = Label::createWithSystemFont("drag a piece onto a neighbour", "Arial", 28, Size(vs.width - 40, 0),
                                                    TextHAlignment::CENTER);
        if (top) {
            top->setPosition(vo.x + vs.width / 2, vo.y + vs.height - 110);
            scene->addChild(top, 5);
        }
        if (bottom) {
            bottom->setPosition(vo.x + vs.width / 2, vo.y + 150);
            scene->addChild(bottom, 5);
        }
        hud_.attach(top, bottom);
        if (d.getRunningScene()) d.replaceScene(scene);
        else d.runWithScene(scene);
        level_ = std::make_unique<LevelController>(number_, layer, &hud_);
        if (!level_->isValid()) {
            ctx.print("level " + std::to_string(number_) + ": cannot be read");
            ctx.exitCode = 1;
            ctx.quit = true;
            return;
        }
        level_->setRunSeed(seed_);
        level_->startLevel();
        hud_.refresh(*level_);
        ctx.print("level " + std::to_string(number_) + ": playing, " + std::to_string(level_->movesLeft) +
                  " moves, run seed " + std::to_string(seed_));
    }

    void afterFrame(HostContext& ctx) override {
        if (!level_ || reported_ || level_->result() == LevelController::Result::Playing) return;
        // The end is printed once the board has come to rest.
        if (level_->isHaveCandyRunning() || level_->isWaiting) return;
        report(ctx);
    }

    // A run that stops before the level ends prints where it stands.
    void tearDown(HostContext& ctx) override {
        if (level_ && level_->isValid() && !reported_) report(ctx);
        level_.reset();
    }

    void report(HostContext& ctx) {
        reported_ = true;
        ctx.print("level " + std::to_string(number_) + ": " + resultText(level_->result()) + ", score " +
                  std::to_string(level_->score) + ", " + std::to_string(level_->stars) + " stars, " +
                  std::to_string(level_->movesLeft) + " moves left after " + std::to_string(level_->movesMade) + " moves");
    }

private:
    int number_ = 0;
    uint32_t seed_ = 0;
    bool seedGiven_ = false;
    bool reported_ = false;
    HostHud hud_;
    std::unique_ptr<LevelController> level_;
};

GD_HOST_EXTENSION(LevelPlayerExtension);

}  // namespace
}  // namespace gdhost
