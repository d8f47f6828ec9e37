// Host tooling: --play-level N plays level N on its real boards: in a window the mouse drags pieces
// (the mouse is touch 0), headless a --script of touches plays it. A small head-up line shows moves,
// score, stars and targets until the level's own screens exist; the end of the level is printed
// ("level N: won, score S, 2 stars, 5 moves left"). --play-seed S sets the run's seed (default: the
// level's own seed), so a recorded touch script replays the same game.
//
// Boosters: the row of buttons under the board aims one (hammer, cross, colour, shuffle, swap) with a
// mark on a random piece; a tap on a piece moves the aim there (a drag to a neighbour makes the swap)
// and "use" applies it. A script does the same with "F booster NAME", "F aim ROW COL", "F aim-drag ROW COL ROW2 COL2" and
// "F use-booster" (and "F cancel-booster"); each booster spends one of the player's stock.
#include <memory>
#include <string>
#include <vector>

#include "Host.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "board/play/Board.h"
#include "board/play/InteractionController.h"
#include "board/play/LevelController.h"
#include "board/play/LevelPresenter.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"

namespace gdhost {
namespace {

using namespace engine;

// The default branch covers a level still being played, which happens when tearDown reports a run
// that was stopped early.
const char* resultText(LevelController::Result r) {
    switch (r) {
        case LevelController::Result::Won: return "won";
        case LevelController::Result::OutOfMoves: return "out of moves";
        case LevelController::Result::FailedByShuffle: return "failed (no move after 20 shuffles)";
        case LevelController::Result::FailedByElf: return "failed (an elf left the board)";
        default: return "playing";
    }
}

// The head-up line of the host: labels in place of the level screen's form.
class HostHud : public LevelPresenter, public BoosterServices {
public:
    // The exchange was made: back to the normal swap.
    void closeUsePropRect() override {
        // closeAim stays empty until afterLaunch sets it, and calling an empty std::function
        // throws, hence the test.
        if (closeAim) closeAim();
    }
    // Set by the extension to its own closeAim, so the level code can end the aim through the
    // presenter without knowing the extension.
    std::function<void()> closeAim;
    void attach(Label* top, Label* bottom, Node* form) {
        top_ = top;
        bottom_ = bottom;
        form_ = form;
    }
    // The goal icons under the head-up line, one per target, made once the boards exist.
    void addGoalIcons(LevelController& l) {
        // Needs a current board, because the board makes the icon sprites; for that reason
        // afterLaunch calls this only after startLevel.
        Board* b = l.currentBoard();
        if (!form_ || !b || !top_) return;
        const float step = 70.f, y = top_->getPositionY() - 90.f;
        // Centres the row on the head-up line: with three targets the icons stand at -70, 0 and
        // +70 from the label's x.
        const float x0 = top_->getPositionX() - step * float(l.targets.size() - 1) / 2.f;
        for (size_t i = 0; i < l.targets.size(); ++i) {
            BoxSprite* icon = b->createAllTargetCopySprite(l.targets[i].type);
            if (!icon) {
                // A target without a sprite still takes a slot, so that icons_[i] keeps matching
                // targets[i] for getTargetItemImage.
                icons_.push_back(nullptr);
                continue;
            }
            icon->setScale(0.5f);
            icon->setPosition(x0 + step * float(i), y);
            // The form layer holds the icon as its child; icons_ keeps only plain pointers, which
            // are good for as long as that layer lives.
            form_->addChild(icon, 1);
            icons_.push_back(icon);
        }
    }
    // Score popups and goal flights are drawn on the host's own form layer.
    Node* levelForm() const override { return form_; }
    // Gives null for an index out of range, for a target without an icon, and for every index
    // until addGoalIcons has run.
    Node* getTargetItemImage(int i) const override {
        return i >= 0 && size_t(i) < icons_.size() ? icons_[size_t(i)] : nullptr;
    }
    // The number updates all rebuild the whole head-up line from the controller's fields, so no
    // partial state is kept here that could go stale.
    void updateMoveCountUI(LevelController& l) override { refresh(l); }
    void updateScoreUI(LevelController& l) override { refresh(l); }
    void updateTargetInfo(LevelController& l) override { refresh(l); }
    void starReached(LevelController& l, int) override { refresh(l); }
    void playComboAnimation(LevelController& l, int combo) override { say(l, "combo " + std::to_string(combo) + "!"); }
    void lowMovesWarning(LevelController& l) override { say(l, "5 moves left"); }
    void showWin(LevelController& l) override { say(l, "level won"); }
    void showMoreForm(LevelController& l) override { say(l, "out of moves"); }
    void showFailFormByShuffle(LevelController& l) override { say(l, "no more moves: level failed"); }

    // Reads everything afresh from the controller, so it may be called at any time and in any
    // order; it does nothing when the top label could not be made.
    void refresh(LevelController& l) {
        if (!top_) return;
        std::string targets;
        for (const LevelTarget& t : l.targets) {
            // Collected can pass required, so it is capped first: required 10 and collected 12
            // give 10 - 10 = 0 left, not -2.
            const int left = t.required - std::min(t.collected, t.required);
            // The score target (131) counts up and shows progress, such as "score 1200/5000"; the
            // others show only what is left, such as "red 4".
            targets += "  " + kindName(t.type) + " " + (t.type == 131 ? std::to_string(t.collected) + "/" + std::to_string(t.required)
                                                                  : std::to_string(left));
        }
        top_->setString("moves " + std::to_string(l.movesLeft) + "   score " + std::to_string(l.score) + "   stars " +
                        std::to_string(l.stars) + "\n" + (targets.empty() ? "no targets" : "left:" + targets));
    }
    // Messages go to the bottom label and stay until the next one replaces them; the top line is
    // refreshed too, so both describe the same moment.
    void say(LevelController& l, const std::string& text) {
        refresh(l);
        if (bottom_) bottom_->setString(text);
    }

private:
    // Types 1 to 6 index the colour table at t - 1, so 1 is "red" and 6 is "purple"; a type
    // without a name here still shows its number.
    static std::string kindName(int t) {
        static const char* colours[] = {"red", "orange", "yellow", "green", "blue", "purple"};
        if (t >= 1 && t <= 6) return colours[t - 1];
        if (t == 131) return "score";
        return "kind " + std::to_string(t);
    }
    Label* top_ = nullptr;
    Label* bottom_ = nullptr;
    Node* form_ = nullptr;
    std::vector<Node*> icons_;  // children of form_
};

// Drives one level from option to report. setUp checks the arguments and loads the data,
// afterLaunch builds the scene and starts the controller, and then script commands and button taps
// both go through aim, useAimed and closeAim. afterFrame prints the result when the board rests,
// and tearDown prints it if that has not happened. level_ stays null when the mode is not asked
// for, which is what the later hooks test.
class LevelPlayerExtension : public HostExtension {
public:
    const char* name() const override { return "level player"; }
    std::vector<OptionSpec> options() const override {
        return {{"play-level", "N", "play level N on its boards (mouse in a window, or a --script)", "mode"},
                {"play-seed", "S", "seed of the run of --play-level (default: the level's seed)", "", "play-level"}};
    }

    bool setUp(HostContext& ctx) override {
        // Returning true with number_ still 0 lets the host carry on with its other modes;
        // afterLaunch then builds nothing.
        if (!ctx.options.has("play-level")) return true;
        const std::string arg = ctx.options.get("play-level");
        long n = 0;
        if (!parseWholeNumber(arg, 1, 1000000, n)) {
            ctx.print("level " + arg + ": not a level number");
            // Exit code 2 marks a bad argument; 1 is used below for data or a level that cannot be
            // read.
            ctx.exitCode = 2;
            return false;
        }
        if (ctx.options.has("play-seed")) {
            long s = 0;
            // The upper bound is the largest 32-bit unsigned value, so the cast to uint32_t below
            // loses nothing.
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
        // The clip animations of the pieces, the boosters' marks and their use animations.
        fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config");
        fw::GlobleConfig::getInstance().usePackedImages = true;
        LevelManager* lm = LevelManager::getInstance();
        // Loaded only to prove that the level can be read and to take its seed; it is freed when
        // setUp returns, and afterLaunch gives the controller the level number, not this object.
        std::unique_ptr<Level> probe(lm->getLevel(number_));
        if (!probe) {
            ctx.print(head + "cannot be read (the levels are 1.." + std::to_string(lm->getLevelCount()) + ")");
            ctx.exitCode = 1;
            return false;
        }
        // A seed from --play-seed wins, including an explicit 0, which is why seedGiven_ exists
        // rather than a test for zero.
        if (!seedGiven_) seed_ = static_cast<uint32_t>(probe->seed);
        return true;
    }

    // The order matters: the labels and form are attached before the controller receives the
    // presenter, the seed and booster services are set before startLevel, and the goal icons come
    // after it because they need a board.
    void afterLaunch(HostContext& ctx) override {
        if (number_ == 0) return;
        SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        Director& d = Director::getInstance();
        Size vs = d.getVisibleSize();
        Vec2 vo = d.getVisibleOrigin();
        // Falls back to the 720 x 1280 portrait size, since all positions below are worked out
        // from vs.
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
        // The field is 684 * 0.96 = 656.64 units wide and high. On a 720 x 1280 view with origin 0
        // the layer lands at x = 63.36 / 2 + 2 = 33.68 and y = 640 - 328.32 = 311.68.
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
        // In place of the level screen's form: the layer the popups and goal flights are drawn on.
        Layer* form = Layer::create();
        // Order 6 puts popups and goal flights above the labels at 5 and below the booster buttons
        // at 7.
        scene->addChild(form, 6);
        hud_.attach(top, bottom, form);
        // runWithScene is for the first scene only; when one is already running it has to be
        // replaced.
        if (d.getRunningScene()) d.replaceScene(scene);
        else d.runWithScene(scene);
        // The controller is given the address of hud_, so hud_ must outlive level_.
        level_ = std::make_unique<LevelController>(number_, layer, &hud_);
        if (!level_->isValid()) {
            ctx.print("level " + std::to_string(number_) + ": cannot be read");
            ctx.exitCode = 1;
            ctx.quit = true;
            return;
        }
        // Has to come before startLevel, so that the start of the run already uses this seed and a
        // recorded script meets the same game.
        level_->setRunSeed(seed_);
        level_->context().setBoosters(&hud_);
        // Capturing this is sound because hud_ is a member of the same object and cannot outlive
        // it.
        hud_.closeAim = [this] { closeAim(); };
        addBoosterButtons(scene, vo, vs);
        level_->startLevel();
        hud_.addGoalIcons(*level_);
        hud_.refresh(*level_);
        ctx.print("level " + std::to_string(number_) + ": playing, " + std::to_string(level_->movesLeft) +
                  " moves, run seed " + std::to_string(seed_));
    }

    std::vector<ScriptVerb> scriptVerbs() const override {
        return {{"booster", 1, "booster NAME   aims a booster (hammer, cross, colour, refresh, exchange)"},
                {"aim", 2, "aim ROW COL   touches a cell of the board with the aimed booster"},
                {"aim-drag", 4, "aim-drag ROW COL ROW2 COL2   drags from a cell to a neighbour (the exchange)"},
                {"use-booster", 0, "use-booster   applies the aimed booster"},
                {"cancel-booster", 0, "cancel-booster   ends the aim"}};
    }

    void runScriptCommand(HostContext& ctx, const ScriptCommand& c) override {
        // Without a level there is nothing to act on, so the command is dropped silently.
        if (!level_) return;
        if (c.verb == "booster") {
            const int kind = boosterByName(c.args[0]);
            if (kind < 0) ctx.print("booster " + c.args[0] + ": not a booster");
            else aim(GamePropsType(kind));
        } else if (c.verb == "aim" || c.verb == "aim-drag") {
            std::vector<long> v;
            for (const std::string& a : c.args) {
                long n = 0;
                // Rows and columns run from 0 to 8. One bad argument abandons the whole command
                // before any touch is sent.
                if (!parseWholeNumber(a, 0, 8, n)) {
                    ctx.print("aim: " + a + " is not a row or column (0..8)");
                    return;
                }
                v.push_back(n);
            }
            // "aim" has two arguments and "aim-drag" four; -1 for the second cell tells touchCell
            // to make a tap instead of a drag.
            touchCell(int(v[0]), int(v[1]), v.size() == 4 ? int(v[2]) : -1, v.size() == 4 ? int(v[3]) : -1);
        } else if (c.verb == "use-booster") {
            // Read before useAimed, because that ends with closeAim, which resets currentPropType,
            // and the message below still needs the name.
            const GamePropsType kind = level_->currentPropType;
            if (kind == GAME_PROPS_NONE) {
                ctx.print("use-booster: no booster is aimed");
                return;
            }
            useAimed();
            ctx.print(std::string("booster ") + boosterName(kind) + " used");
        } else if (c.verb == "cancel-booster") {
            closeAim();
        }
    }

    static const char* boosterName(GamePropsType kind) {
        // Indexed by the enum's value, so the order must follow GamePropsType; value 3 has no name
        // here and gives an empty string.
        static const char* names[] = {"hammer", "cross", "colour", "", "refresh", "exchange"};
        return kind >= 0 && kind <= 5 ? names[kind] : "";
    }

    // Takes the script names as well as the button labels, so "refresh" and "shuffle" mean the
    // same booster, as do "exchange" and "swap"; -1 makes the caller print an error.
    static int boosterByName(const std::string& n) {
        if (n == "hammer") return GAME_PROPS_HAMMER;
        if (n == "cross") return GAME_PROPS_CROSS;
        if (n == "colour" || n == "color") return GAME_PROPS_COLOR;
        if (n == "refresh" || n == "shuffle") return GAME_PROPS_REFRESH;
        if (n == "exchange" || n == "swap") return GAME_PROPS_EXCHANGE;
        return -1;
    }

    // Aims a booster: its touch mode and a mark on a random piece (none for the shuffle).
    void aim(GamePropsType kind) {
        Board* b = level_->currentBoard();
        InteractionController* ic = level_->interactionController.get();
        // Aiming is refused while pieces move or once the level has ended; the state stays as it
        // was and the player only sees the message.
        if (!b || !ic || level_->isHaveCandyRunning() || level_->result() != LevelController::Result::Playing) {
            hud_.say(*level_, "wait for the board to rest");
            return;
        }
        GameData* data = GameData::getInstance();
        // Tops up only an empty stock: 0 becomes 3, while 2 stays 2. Aiming itself takes nothing
        // from it.
        if (data->getProp(kind) < 1) data->setProp(kind, 3);  // the host's player always has some
        // Never cleared, so tearDown prints the remaining stock even if the aim was later
        // cancelled.
        boostersAimed_ = true;
        level_->currentPropType = kind;
        ic->setInteraction(kind);
        std::vector<BoxSprite*> fit;
        for (int i = 0; i < kBoardCells; ++i) {
            BoxSprite* p = b->getCandy(cellIndexRow(i), cellIndexCol(i));
            // Only coloured pieces in movable cells qualify for the first mark; blockers and empty
            // cells are passed over.
            if (p && b->cell(p->row, p->col).isMovable() && candy::isColoredKind(p->type)) fit.push_back(p);
        }
        // The pick draws from the level context's random source, not a separate one, so an aim is
        // part of the sequence that a replay has to repeat. With no fitting piece there is no draw
        // and no mark, but the touch mode is already set and a tap can still follow.
        BoxSprite* piece = fit.empty() ? nullptr : fit[size_t(level_->context().random().random(int(fit.size())))];
        if (piece) {
            // The first three modes need their target set along with the drawn mark, so that "use"
            // works without a tap. The exchange gets only a mark, as its pieces come from the
            // drag, and the shuffle gets neither.
            switch (kind) {
                case GAME_PROPS_HAMMER: ic->hammerInteraction->target = piece; b->drawSingleHammer(piece); break;
                case GAME_PROPS_CROSS: ic->crossInteraction->target = piece; b->drawCrossHammer(piece); break;
                case GAME_PROPS_COLOR: ic->colorInteraction->target = piece; b->drawOneColorHammer(piece); break;
                case GAME_PROPS_EXCHANGE: b->drawExchangeItem(piece); break;
                default: break;
            }
        }
        // Also indexed by the enum's value, but with the button wording ("shuffle", "swap") rather
        // than the script names that boosterName returns.
        static const char* names[] = {"hammer", "cross", "colour", "", "shuffle", "swap"};
        hud_.say(*level_, std::string(names[kind]) + (kind == GAME_PROPS_EXCHANGE   ? ": drag a piece onto a neighbour"
                                                      : kind == GAME_PROPS_REFRESH ? ": press use"
                                                                                   : ": tap a piece, then use"));
    }

    // Feeds touches straight to the current interaction, past the event dispatcher and the
    // buttons. It does not check that a booster is aimed: whichever mode is current receives them.
    void touchCell(int r, int c, int r2, int c2) {
        InteractionController* ic = level_->interactionController.get();
        BaseInteraction* mode = ic ? ic->getCurrentInteraction() : nullptr;
        if (!mode) return;
        Vec2 p = cellCenter(r, c);
        mode->handleTouchBegin(p);
        // A negative second row means a tap, with begin and end on the same point; otherwise the
        // touch moves to the second cell's centre and ends there.
        if (r2 >= 0) {
            Vec2 q = cellCenter(r2, c2);
            mode->handleTouchMove(q);
            mode->handleTouchEnd(q);
        } else {
            mode->handleTouchEnd(p);
        }
    }

    void useAimed() {
        InteractionController* ic = level_->interactionController.get();
        if (!ic || level_->currentPropType == GAME_PROPS_NONE) return;
        // useProp must run before closeAim, which switches the controller back to the normal mode
        // and would leave no booster mode to apply.
        if (BaseInteraction* mode = ic->getCurrentInteraction()) mode->useProp();
        closeAim();
    }

    // The single way out of an aim, reached from "use", from a cancel and from the board's
    // finished exchange. It resets the prop type, the touch mode and the drawn mark together, so
    // that none of them outlasts the others.
    void closeAim() {
        if (!level_) return;
        level_->currentPropType = GAME_PROPS_NONE;
        if (level_->interactionController) level_->interactionController->setInteraction(GAME_PROPS_NONE);
        if (Board* b = level_->currentBoard()) b->closePropUseRect();
        hud_.say(*level_, "drag a piece onto a neighbour");
    }

    // The booster buttons under the board, tapped with the mouse (before the board takes the touch).
    void addBoosterButtons(Scene* scene, const Vec2& vo, const Size& vs) {
        Node* row = Node::create();
        scene->addChild(row, 7);
        static const char* labels[] = {"hammer", "cross", "colour", "shuffle", "swap", "USE"};
        // Runs parallel to labels; -1 stands for the USE button, which applies the aim instead of
        // choosing a booster.
        static const int kinds[] = {GAME_PROPS_HAMMER, GAME_PROPS_CROSS, GAME_PROPS_COLOR, GAME_PROPS_REFRESH,
                                    GAME_PROPS_EXCHANGE, -1};
        const float step = vs.width / 6.f;
        std::vector<std::pair<Label*, int>> buttons;
        for (int i = 0; i < 6; ++i) {
            Label* l = Label::createWithSystemFont(labels[i], "Arial", 26);
            // A label that could not be made is skipped; the kind is stored beside its label, so
            // the remaining buttons keep their meaning.
            if (!l) continue;
            // Each button sits in the middle of its sixth of the width: at 720 units the step is
            // 120 and the centres are 60, 180 and so on up to 660.
            l->setPosition(vo.x + step * (float(i) + 0.5f), vo.y + 70.f);
            row->addChild(l);
            buttons.emplace_back(l, kinds[i]);
        }
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        // The list is captured by value because the local vector is gone by the time a touch
        // arrives; the labels themselves are kept alive by row.
        listener->onTouchBegan = [this, buttons](Touch* t, Event*) {
            for (const auto& [label, kind] : buttons) {
                const Rect box = label->getBoundingBox();
                // Widens the tap area by 10 units on the left and right and by 20 above and below,
                // since the text alone is a small target.
                const Rect wide(box.origin.x - 10, box.origin.y - 20, box.size.width + 20, box.size.height + 40);
                // The bounding box is in the parent's coordinates, so the touch has to be
                // converted into the parent's space, not the label's.
                if (!wide.containsPoint(label->getParent()->convertTouchToNodeSpace(t))) continue;
                if (kind < 0) useAimed();
                else aim(GamePropsType(kind));
                // True claims the touch even when aim refused it, so a tap on a button does not
                // also reach the board; a touch outside every button returns false and passes on.
                return true;
            }
            return false;
        };
        scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, row);
    }

    void afterFrame(HostContext& ctx) override {
        // reported_ keeps the result from being printed again on every later frame.
        if (!level_ || reported_ || level_->result() == LevelController::Result::Playing) return;
        // The end is printed once the board has come to rest.
        if (level_->isHaveCandyRunning() || level_->isWaiting) return;
        report(ctx);
    }

    // A run that stops before the level ends prints where it stands.
    void tearDown(HostContext& ctx) override {
        // A level that failed to load was already reported in afterLaunch, so isValid keeps a
        // meaningless result line from following it.
        if (level_ && level_->isValid() && !reported_) report(ctx);
        if (level_ && boostersAimed_) {
            GameData* data = GameData::getInstance();
            ctx.print("boosters left: hammer " + std::to_string(data->getProp(GAME_PROPS_HAMMER)) + ", cross " +
                      std::to_string(data->getProp(GAME_PROPS_CROSS)) + ", colour " +
                      std::to_string(data->getProp(GAME_PROPS_COLOR)) + ", refresh " +
                      std::to_string(data->getProp(GAME_PROPS_REFRESH)) + ", exchange " +
                      std::to_string(data->getProp(GAME_PROPS_EXCHANGE)));
        }
        // Comes last because the report above still reads the controller; it also drops the
        // controller while the hud_ it points to is alive.
        level_.reset();
    }

    void report(HostContext& ctx) {
        // Set here rather than by the callers, so that afterFrame and tearDown together print one
        // report for a run.
        reported_ = true;
        ctx.print("level " + std::to_string(number_) + ": " + resultText(level_->result()) + ", score " +
                  std::to_string(level_->score) + ", " + std::to_string(level_->stars) + " stars, " +
                  std::to_string(level_->movesLeft) + " moves left after " + std::to_string(level_->movesMade) + " moves");
    }

private:
    // 0 means that --play-level was not given; valid numbers start at 1.
    int number_ = 0;
    uint32_t seed_ = 0;
    bool seedGiven_ = false;
    bool reported_ = false;
    bool boostersAimed_ = false;
    // Declared before level_ on purpose to keep: members are destroyed in reverse order, so the
    // controller goes before the presenter it points to.
    HostHud hud_;
    std::unique_ptr<LevelController> level_;
};

GD_HOST_EXTENSION(LevelPlayerExtension);

}  // namespace
}  // namespace gdhost
