/*
 * Runs one level from building its boards to its result. Construction installs the runtime hooks,
 * seeds the random sources and builds the boards; startLevel shows them, plays the camera tour and
 * only then starts update. On each frame update takes the current board through stages: falling
 * and refilling, matches, combo, level ending, goals, then the next board or idle work. A stage
 * that still has work returns, so the later ones see a board at rest. routeIndex and
 * currentBoardSlot tell which board is played and must change together.
 */
#include "board/play/LevelController.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "board/play/FwBoardFx.h"
#include "board/play/InteractionController.h"
#include "level/Level.h"
#include "level/LevelRuntime.h"
#include "level/RandomObject.h"
#include "board/play/SpecialItemLogic.h"
#include "data/analytics/PlayerClassify.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/LevelManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "qelCore/sound/SoundManager.h"

using namespace engine;

namespace {
constexpr float kBoardPitch = 684.f * 1.5f;  // 1026: the distance between two boards in the view
}

LevelController::LevelController(int levelNumber, Node* layer, LevelPresenter* presenter) {
    levelNumber_ = levelNumber;
    gamePlayLayer = layer;
    context_.setPresenter(presenter);
    // The level model eases the colour weights while a level screen runs: the hooks come first.
    installRuntime();
    // The unique_ptr takes ownership of the level that getLevel returns. When it is null,
    // construction still finishes, but without boards, and startLevel then does nothing.
    std::unique_ptr<Level> lv(LevelManager::getInstance()->getLevel(levelNumber));
    if (!lv) engine::logError("LevelController: level %d cannot be read; nothing is played", levelNumber);
    construct(std::move(lv), layer, presenter);
}

LevelController::LevelController(std::unique_ptr<Level> lv, Node* layer, LevelPresenter* presenter) {
    levelNumber_ = lv ? lv->levelNumber : 0;
    installRuntime();
    construct(std::move(lv), layer, presenter);
}

void LevelController::construct(std::unique_ptr<Level> lv, Node* layer, LevelPresenter* presenter) {
    level = std::move(lv);
    gamePlayLayer = layer;
    context_.controller = this;
    context_.setPresenter(presenter);
    context_.setFx(&FwBoardFx::instance());
    context_.setSpecials(&SpecialItemEffects::instance());
    scheduler_ = Director::getInstance().getScheduler();
    // The context's sources get a new seed for each run, while the level's own random object below
    // is seeded from the level data.
    setRunSeed(static_cast<uint32_t>(RandomGenerator::getInstance().randomInt(1, INT_MAX)));
    random.reset(RandomObject::create());
    // Everything above is set up even without a level; targets, moves and boards need one and stay
    // empty.
    if (!level) return;
    random->randSeed(level->seed);
    for (const Target& t : level->targets) targets.emplace_back(t);
    movesLeft = level->movesLimit;
    currentBoardSlot = routeSlot(0);
    buildBoards();
}

// Gives the level model access to this run. It holds a plain reference to the controller, which is
// why the destructor uninstalls it.
class LevelController::Runtime : public LevelRuntime {
public:
    explicit Runtime(LevelController& lc) : lc_(lc) {}
    RandomObject* levelRandom() override { return lc_.random.get(); }
    bool levelScreenRunning() override { return true; }
    int currentScore() override { return lc_.score; }
    int playRand() override { return lc_.context_.random().next(); }
    Board* currentBoard() override { return lc_.currentBoard(); }
    int failedAttemptsSinceWin() override {
        qel::RDBehaviorData* store = qel::UserBehaviorAnalyze::getInstance().getBehaviorData();
        // -1 tells the caller that there is no store, as distinct from 0 failures.
        if (!store) return -1;
        store->loadEveryLevel<qel::RDGameTrait::LevelFailures>(lc_.levelNumber_, qel::EVERY_LEVEL_FAIL);
        return store->trait(qel::RDGameTrait::LevelFailures);
    }

private:
    LevelController& lc_;
};

void LevelController::installRuntime() {
    runtime_ = std::make_unique<Runtime>(*this);
    LevelRuntime::install(runtime_.get());
}

LevelController::~LevelController() {
    // Whatever could call back into this object is cut first: the scheduler entry, the actions and
    // the boards' pointers to the controller and its context. Boards are reference counted and may
    // outlive this object if something else holds them, so releasing them alone would not be
    // enough.
    if (scheduler_) scheduler_->unscheduleUpdate(this);
    for (Board* b : boards_) {
        if (!b) continue;
        b->setTouchEnabled(false);
        b->stopAllActions();
        b->levelController = nullptr;
        b->setContext(nullptr);
        for (BoxSprite* p : b->candies) p->stopAllActions();
    }
    if (boardView) {
        // The camera tour on this node captures the controller and must not run after it.
        boardView->stopAllActions();
        boardView->removeFromParent();
    }
    boardBySlot_.clear();
    boards_.clear();
    LevelRuntime::install(nullptr);
}

void LevelController::setRunSeed(uint32_t seed) {
    // Both of the context's sources restart here, so setting the same seed again repeats their
    // draws from the beginning.
    runSeed_ = seed;
    context_.seed(seed);
}

int LevelController::routeSlot(int routePos) const {
    // -1 stands for a position past the end of the route, or for no level at all.
    if (!level || routePos < 0 || routePos >= static_cast<int>(level->routeOrder.size())) return -1;
    return level->routeOrder[static_cast<size_t>(routePos)];
}

Board* LevelController::boardInSlot(int slot) const {
    // routeSlot's -1 can be passed straight in; it gives null like any other slot out of range.
    if (slot < 0 || slot >= static_cast<int>(boardBySlot_.size())) return nullptr;
    return boardBySlot_[static_cast<size_t>(slot)];
}

void LevelController::buildBoards() {
    // The table keeps a null for a slot without a board, so it can be indexed by slot; boards_
    // holds the references that keep the boards alive.
    boardBySlot_.assign(kLevelBoardSlots, nullptr);
    for (int s = 0; s < kLevelBoardSlots; ++s) {
        const LevelBoard* record = level->boardInSlot(s);
        if (!record) continue;
        Board* b = Board::createFromRecord(*record);
        if (!b) continue;
        // The board gets its controller and context only after createFromRecord, so nothing done
        // during creation can rely on them.
        b->levelController = this;
        b->setContext(&context_);
        boards_.pushBack(b);
        boardBySlot_[static_cast<size_t>(s)] = b;
    }
    // Portal links join the boards' own cells.
    for (const PortalLink& l : level->portalLinks) {
        Board* a = boardInSlot(l.slotA);
        Board* b = boardInSlot(l.slotB);
        if (!a || !b) continue;
        CellInfo& ca = a->cell(l.rowA, l.colA);
        CellInfo& cb = b->cell(l.rowB, l.colB);
        // The link is kept at both ends, from A to B, as plain pointers into the two boards, so
        // both boards must live as long as the link is used. The boards are all built before this
        // loop, because a link may name any two slots.
        cb.portalFrom = &ca;
        ca.portalTo = &cb;
    }
}

void LevelController::initInteractionController() {
    if (!interactionController) interactionController = InteractionController::create(this);
    interactionController->init();
}

Vec2 LevelController::viewPositionFor(int slot) const {
    // The boards lie in a grid three wide, and the view moves the opposite way to bring one on
    // screen. Slot 4 is column 1, row 1, which gives (-1026, -1026).
    return Vec2(-float(slot % 3) * kBoardPitch, -float(slot / 3) * kBoardPitch);
}

void LevelController::startLevel() {
    if (!level || started_) return;
    started_ = true;
    // This must come before drawBoards, which hands the interaction controller to each board.
    initInteractionController();
    boardView = Layer::create();
    boardView->setContentSize(Size(2052.f, 3078.f));
    if (gamePlayLayer) gamePlayLayer->addChild(boardView);
    std::vector<int> route;
    for (int k = 0; k < kLevelBoardSlots; ++k) {
        const int s = routeSlot(k);
        // The first negative slot ends the route, while a slot without a board is only skipped, so
        // route holds just the boards that exist.
        if (s < 0) break;
        if (boardInSlot(s)) route.push_back(s);
    }
    for (size_t k = 0; k < route.size(); ++k) {
        Board* b = boardInSlot(route[k]);
        b->setLocalZOrder(int(k) + 1);
        // Each hold taken here is given back by the last step of the tour; a new way out of the
        // tour would have to release them too.
        b->holdTriggering();
    }
    if (!route.empty()) boardView->setPosition(viewPositionFor(route.back()));
    drawBoards();
    checkBoard();
    // The camera tour: from the last board of the route back to the first, then play starts.
    std::vector<FiniteTimeAction*> tour{DelayTime::create(0.5f)};
    // k runs from the last index down to 1 and each step moves to the board before it. With three
    // boards the view goes from the third to the second and then to the first; with one board it
    // does not move.
    for (size_t k = route.size(); k-- > 1;) {
        tour.push_back(MoveTo::create(1.0f, viewPositionFor(route[k - 1])));
        tour.push_back(DelayTime::create(0.3f));
    }
    tour.push_back(CallFunc::create([this, route] {
        for (int s : route) boardInSlot(s)->releaseTriggering();
        if (Board* b = currentBoard()) {
            b->drawBGCoverImage();
            b->setTouchEnabled(true);
        }
        startUpdate();
    }));
    boardView->runAction(Sequence::create(tour));
}

void LevelController::drawBoards() {
    for (int s = 0; s < kLevelBoardSlots; ++s) {
        Board* b = boardInSlot(s);
        if (!b) continue;
        b->initBoard(this, interactionController.get());
        // The offset is read after initBoard. Slot 4 with a zero offset lands at (1024, 1006),
        // which the view position of -1026 on both axes brings back to (-2, -20).
        const Vec2 offset = b->getBoardOffsetPos();
        b->setPosition(offset.x + float(int(float(s % 3) * kBoardPitch)) - 2.f,
                       offset.y + float(int(float(s / 3) * kBoardPitch)) - 20.f);
        b->setScale(0.96f);
        // A second call does not add a board to the view twice.
        if (b->getParent() != boardView) boardView->addChild(b, b->getLocalZOrder());
    }
}

void LevelController::startUpdate() {
    // Pauses are counted: after two calls of stopUpdate the first startUpdate leaves the count at
    // 1 and the loop still, and the second starts it.
    if (pauseCount_ > 0) --pauseCount_;
    if (pauseCount_ > 0 || ended_ || updating_ || !scheduler_) return;
    updating_ = true;
    scheduler_->scheduleUpdate(this, 0, false, [this](float dt) { update(dt); });
}

void LevelController::stopUpdate() {
    ++pauseCount_;
    if (updating_ && scheduler_) scheduler_->unscheduleUpdate(this);
    updating_ = false;
}

void LevelController::endUpdate() {
    // This is final, unlike stopUpdate: startUpdate tests ended_ and will not schedule the loop
    // again.
    ended_ = true;
    if (updating_ && scheduler_) scheduler_->unscheduleUpdate(this);
    updating_ = false;
}

void LevelController::delay(float seconds) {
    // The flag holds off fillBoard in update and, through touchGuard, the player's touches.
    isWaiting = true;
    Node* on = boardView ? boardView : static_cast<Node*>(Director::getInstance().getRunningScene());
    // With no node to run the action nothing would ever clear the flag, so it is cleared at once.
    if (!on) {
        isWaiting = false;
        return;
    }
    on->runAction(Sequence::create({DelayTime::create(seconds), CallFunc::create([this] { isWaiting = false; })}));
}

int LevelController::starsForScore(int s) const {
    int n = 0;
    if (level)
        for (int32_t threshold : level->starScores)
            if (s >= threshold) ++n;
    // The thresholds are counted in any order: with 100, 200 and 300, a score of 250 gives 2. More
    // than three thresholds still give 3 stars.
    return std::min(n, 3);
}

void LevelController::addScore(int n) {
    score += n;
    const int reached = starsForScore(score);
    context_.presenter().updateScoreUI(*this);
    // Each star is reported separately, so a jump from none to two calls starReached with 1 and
    // then with 2. A falling score takes no star back.
    while (stars < reached) {
        ++stars;
        context_.presenter().starReached(*this, stars);
    }
}

void LevelController::reduceMoveCount() {
    if (movesLeft < 1) return;
    // The test comes before the decrement, so the warning sounds on the move that leaves five.
    if (movesLeft == 6 && !isLevelEnding && isLowMovesWarningArmed) {
        isLowMovesWarningArmed = false;
        fw::SoundManager::getInstance().playSound("sounds/battle_last_5step.mp3");
        context_.presenter().lowMovesWarning(*this);
    }
    --movesLeft;
    // Running out is only announced here; whether the level is lost is decided in update, once the
    // board has come to rest.
    if (movesLeft == 0) context_.presenter().movesExhausted(*this);
    context_.presenter().updateMoveCountUI(*this);
}

void LevelController::addMoves(int delta, bool refresh) {
    isLevelEnding = false;
    // A failed level returns to play, but a win is kept.
    if (result_ != Result::Won) result_ = Result::Playing;
    movesLeft += delta;
    if (refresh) context_.presenter().updateMoveCountUI(*this);
}

void LevelController::buyMoreMoves() {
    isLevelEnding = false;
    if (result_ != Result::Won) result_ = Result::Playing;
    // The effect equals addMoves(5, false): the move counter on the HUD is not refreshed.
    movesLeft += 5;
}

void LevelController::failByElf() {
    // The first result stands; an elf cannot turn an ending level into a loss.
    if (result_ != Result::Playing || isLevelEnding) return;
    endLevel(Result::FailedByElf);
    context_.presenter().showFailFormByElf(*this);
}

void LevelController::onCandyAcquired(CandyAndTargetID kind) {
    // The piece is offered to each unfinished target, so one piece may count for more than one.
    for (LevelTarget& t : targets)
        if (t.collected < t.required) t.accept(kind);
}

bool LevelController::isGoalAttainment() const {
    for (const LevelTarget& t : targets)
        if (t.collected < t.required) return false;
    return true;
}

int LevelController::getLoseTargetCount() const {
    int n = 0;
    // Surplus is cut off so that it cannot hide a shortage elsewhere: 12 of 10 and 2 of 5 leave 0
    // + 3 = 3 missing.
    for (const LevelTarget& t : targets) n += t.required - std::min(t.collected, t.required);
    return n;
}

float LevelController::getTargetCountPersent() const {
    int required = 0;
    for (const LevelTarget& t : targets) required += t.required;
    // This is the share still missing, not the share done: 3 missing of 15 gives 0.2. A level
    // without targets gives 0.
    return required > 0 ? float(getLoseTargetCount()) / float(required) : 0.f;
}

int LevelController::getChargeReleaseItemCount() const { return level ? level->chargeReleaseCount : 3; }

Vec2 LevelController::getGameItemWorldPosInView(int col, int row) const {
    Board* b = currentBoard();
    return b ? b->convertToWorldSpace(cellCenter(row, col)) : Vec2();
}

void LevelController::setBoardTouchEnable(bool on) {
    if (Board* b = currentBoard()) b->setTouchEnabled(on);
}

bool LevelController::isHaveCandyRunning() const {
    Board* b = currentBoard();
    return b && b->getBoardState() != 0;
}

void LevelController::settle() {
    setBoardTouchEnable(false);
    endUpdate();
    context_.presenter().showWinLayer(*this);
}

void LevelController::resetMovesTink() { context_.presenter().updateMoveCountUI(*this); }

void LevelController::clearAllBoardsBGCoverImage() {
    for (int s = 0; s < kLevelBoardSlots; ++s)
        if (Board* b = boardInSlot(s)) b->clearBGCoverImage();
}

bool LevelController::checkHasFilling() const {
    Board* b = currentBoard();
    if (!b) return false;
    auto* self = const_cast<LevelController*>(this);
    for (int i = 0; i < kBoardCells; ++i) {
        const int r = cellIndexRow(i), c = cellIndexCol(i);
        if (b->cell(r, c).isHole || b->getCandy(r, c)) continue;
        // An empty cell counts only if a piece already falling could enter it; holes and occupied
        // cells were passed over above.
        for (BoxSprite* p : b->candies)
            if (p->state == PIECE_FALLING && self->c1CanToC2(&b->cell(p->row, p->col), &b->cell(r, c))) return true;
    }
    return false;
}

int LevelController::getTreasureCountInScreen() const {
    Board* b = currentBoard();
    int n = 0;
    if (b)
        for (BoxSprite* p : b->candies) n += p->type == candy::kTreasure ? 1 : 0;
    return n;
}

int LevelController::getTreasureTargetCount() const {
    int need = 0;
    for (const LevelTarget& t : targets)
        if (t.type == candy::kTreasure) need += t.required - std::min(t.collected, t.required);
    return need;
}

void LevelController::endLevel(Result r) {
    result_ = r;
    // The update loop keeps running, because its ending branch still has to play the super time
    // and show the win layer.
    isLevelEnding = true;
    setBoardTouchEnable(false);
}

void LevelController::update(float dt) {
    ++frames;
    // Assumed until a stage below finds something still moving or waiting.
    isSettled = true;
    hintTimer += dt;
    Board* board = currentBoard();
    if (!board) return;
    const int state = board->getBoardState();
    // Falling is the one busy state let through, since fillBoard has to run on while pieces fall.
    if (board->isTriggering() || !board->removingPieces.empty() || isSettleSkipped ||
        (state != 0 && state != PIECE_FALLING)) {
        isSettled = false;
        return;
    }
    if (!isWaiting) {
        const bool moved = fillBoard();
        landSoundTimer += dt;
        if (fillReady()) {
            // The landing sound plays at most once in 0.3 seconds. Its variant is drawn from
            // looks(), so that the choice does not shift the draws that decide play.
            if (landSoundTimer >= 0.3f) {
                char path[64];
                std::snprintf(path, sizeof path, "sounds/battle_normal_land%d.mp3", context_.looks().random(5) + 1);
                fw::SoundManager::getInstance().playSound(path);
                landSoundTimer = 0.f;
            }
            hintTimer = 0.f;
        }
        if (moved) {
            PlayerClassify::getInstance().addCreateItemCountByRound();
            isSettled = false;
            return;
        }
    }
    // The state is read again because fillBoard may have changed it, and falling, allowed above,
    // is not allowed past this point.
    if (board->getBoardState() != 0) {
        isSettled = false;
        return;
    }
    // Matches are looked for only after a pass in which nothing was filled. Each successful pass
    // adds 5 to cascadeScore, so three in a row add 15, and the delay holds the next fill back for
    // 0.2 seconds.
    if (board->processBoard()) {
        isSettled = false;
        delay(0.2f);
        hintTimer = 0.f;
        cascadeScore += 5;
        return;
    }
    // A delay skips the fill but not the match check above; the stages below wait until it is
    // over.
    if (isWaiting) {
        isSettled = false;
        return;
    }
    // This point is reached only when the cascade has run out, so combo holds its full length;
    // below 3 it is dropped without an animation.
    if (combo < 3) combo = 0;
    else if (!isLevelEnding) {
        context_.presenter().playComboAnimation(*this, combo);
        combo = 0;
    }
    // While the level ends no goals are tested. A lost level keeps returning here until addMoves
    // or buyMoreMoves clears isLevelEnding.
    if (isLevelEnding) {
        if (isSuperTime && !isSuperTimeOver) {
            context_.presenter().processSuperTime(*this);
        } else if (isSuperTimeOver && board->getBoardState() == 0) {
            context_.presenter().changeSkipSettleBtnState(*this, false);
            setBoardTouchEnable(false);
            endUpdate();
            context_.presenter().showWinLayer(*this);
        }
        return;
    }
    if (!board->hasEnoughCells) return;
    bool allDone = true;
    for (const LevelTarget& t : targets) {
        if (t.collected >= t.required) continue;
        allDone = false;
        // Having no moves left is not yet a loss while chargers, collecting floors or dye floors
        // are still at work.
        if (movesLeft <= 0 && !board->hasChargerBoxsRun() && !board->hasCollectFloorRunning() &&
            !board->hasDyeFloorRunning()) {
            endLevel(Result::OutOfMoves);
            context_.presenter().showMoreForm(*this);
        } else if (shuffleCount >= 20) {
            endLevel(Result::FailedByShuffle);
            context_.presenter().showFailFormByShuffle(*this);
        }
        // One unfinished target settles that the level is not won; stopping here also keeps a
        // second one from ending the level twice.
        break;
    }
    if (allDone) {
        endLevel(Result::Won);
        context_.presenter().showWin(*this);
    }
    board->doSpecilBoxSpriteLogic();
    const bool noMatch = !board->isShuffleDelayed && board->getBoardState() == 0 && board->isNoMatch();
    if (noMatch) board->isSwapTurn = true;
    // A level that ended in this same frame does not move on to the next board.
    if (board->isNoTarget() && !isLevelEnding) {
        moveOnIdle(noMatch);
        return;
    }
    if (noMatch) {
        board->processNoMatch();
        // Only shuffles in a row count: a pass that finds a possible move sets the counter back to
        // 0, and 20 with a goal still open fails the level.
        ++shuffleCount;
    } else {
        shuffleCount = 0;
    }
    idleTail();
}

void LevelController::moveOnIdle(bool noMatch) {
    const int i = routeIndex;
    // Index and slot advance before it is known that a next board exists; the paths that do not
    // move put both back.
    routeIndex = i + 1;
    // With no further board to show, the pass goes on like any other: shuffle counter, hint, prompt.
    auto stay = [&] {
        routeIndex = i;
        currentBoardSlot = routeSlot(i);
        Board* b = currentBoard();
        if (noMatch && b) {
            b->processNoMatch();
            ++shuffleCount;
        } else {
            shuffleCount = 0;
        }
        idleTail();
    };
    if (i >= kLevelBoardSlots - 1) {
        stay();
        return;
    }
    const int next = routeSlot(i + 1);
    currentBoardSlot = next;
    if (next < 0 || !boardInSlot(next)) {
        stay();
        return;
    }
    Board* old = boardInSlot(routeSlot(i));
    // True means the old board still has work of its own, so the move is called off and tried
    // again on a later idle frame.
    if (old && old->processNoTarget()) {
        routeIndex = i;
        currentBoardSlot = routeSlot(i);
        if (noMatch) old->processNoMatch();
        return;
    }
    Board* fresh = boardInSlot(next);
    // Both boards are held during the slide, but only the new one is released at its end; the old
    // one stays held.
    if (old) old->holdTriggering();
    fresh->holdTriggering();
    boardView->runAction(Sequence::create({CallFunc::create([this] { clearAllBoardsBGCoverImage(); }),
                                           MoveTo::create(1.2f, viewPositionFor(next)), CallFunc::create([old, fresh] {
                                               fresh->releaseTriggering();
                                               fresh->drawBGCoverImage();
                                               if (old) old->setTouchEnabled(false);
                                               fresh->setTouchEnabled(true);
                                           })}));
    shuffleCount = noMatch ? shuffleCount + 1 : 0;
    idleTail();
}

void LevelController::idleTail() {
    // Falls and matches reset the timer, so a hint needs more than five quiet seconds and then
    // repeats at that pace.
    if (hintTimer > 5.0f) {
        hintTimer = 0.f;
        if (Board* b = currentBoard()) b->showHint();
    }
    // This runs on every idle frame, not once per pause.
    context_.presenter().promptItem(*this);
}
