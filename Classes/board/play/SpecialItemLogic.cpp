/*
 * Works out which cells a special piece, or a combination of two, hits and when, then starts those
 * hits as timed actions on the pieces. The schedule functions give plain lists of cells and
 * delays; the line, bomb and whole-board effects feed them to hitPiece, which claims a piece at
 * once through its state and deletes it after the delay. Combinations with a long effect pause the
 * board and the level run first, and resume them after the last hits have been claimed. The colour
 * bomb has its own sequence of lifting, striking and restoring the pieces of one colour.
 * SpecialItemEffects forwards the board's calls to these static functions.
 */
#include "board/play/SpecialItemLogic.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "board/play/Board.h"
#include "board/pieces/BoxSpritesFluctuationManager.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "level/LevelRuntime.h"
#include "board/pieces/PieceKinds.h"
#include "board/play/PlayEffectLogic.h"
#include "board/play/SpineParticleEffect.h"
#include "data/rundata/RDEffectData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"

using namespace engine;

// While true, a line marks each piece it takes for floor collection, whatever the two kinds are.
// It is read once when a line starts, so it must be set before that; bombs do not look at it.
bool SpecialItemLogic::forceFloorCollect = false;

namespace {

// Seconds per cell of distance: a line reaches the piece four cells away after 0.24 s.
constexpr float kLineStep = 0.06f;
// Seconds per row of a bomb, half the step of a line.
constexpr float kBombStep = 0.03f;
constexpr float kPi = 3.14159265358979f;

bool isLine(int k) { return candy::isVerticalLine(k) || candy::isHorizontalLine(k); }
bool isBomb(int k) { return candy::isBomb(k); }

// Without a board or a context the shared null effects stand in, so callers can use the result
// with no test of their own.
BoardFx& fxOf(Board* board) {
    LevelContext* ctx = board ? board->context() : nullptr;
    return ctx ? ctx->fx() : LevelContext::nullFx();
}

const qel::Effect* effectRow(int i) {
    auto* t = qel::RunDataManager::getInstance().getTable<qel::RDEffectData>(qel::RunDataManager::EFFECT);
    return t ? t->getEffectByType(i) : nullptr;
}

// A missing table or row gives the id -1.
fw::AnimationID effectAnimation(int row) {
    const qel::Effect* e = effectRow(row);
    if (e) return e->animation;
    fw::AnimationID none;
    none.aniID = -1;
    return none;
}

std::string effectParticle(int row) {
    const qel::Effect* e = effectRow(row);
    return e ? e->effectName : std::string();
}

void playEffectSound(int row) {
    const qel::Effect* e = effectRow(row);
    if (e && !e->sound.empty()) fw::SoundManager::getInstance().playSound(e->sound);
}

// Adds to the running cascade score of the level; a board without a level controller skips it.
void addCascadeScore(Board* board, int n) {
    if (board && board->levelController) board->levelController->cascadeScore += n;
}

// The pause of a long effect: the board's busy flag and the level run's update.
void pauseBoard(Board* board) {
    // Each hold needs one matching release through endPause, so a function that pauses must return
    // early before this call or make sure its end is reached.
    board->holdTriggering();
    if (board->levelController) board->levelController->stopUpdate();
}

void endPause(Board* board) {
    board->releaseTriggering();
    if (board->levelController) board->levelController->startUpdate();
}

// The end of a pause that runs once, whichever of its triggers comes first.
std::function<void()> pauseEnder(Board* board) {
    // The flag lives on the heap because std::function objects are copied: all copies share it, so
    // the first one to run ends the pause and the others do nothing.
    auto ended = std::make_shared<bool>(false);
    return [board, ended] {
        if (*ended) return;
        *ended = true;
        endPause(board);
    };
}

void stopUpdate(Board* board) {
    // Stops the level run alone and leaves the board's trigger hold as it is, unlike pauseBoard.
    if (board->levelController) board->levelController->stopUpdate();
}

void startUpdate(Board* board) {
    if (board->levelController) board->levelController->startUpdate();
}

Vec2 windowSize() {
    // An unset size falls back to 720 by 1280, which keeps positions derived from it usable
    // without a real window.
    Size s = Director::getInstance().getWinSize();
    if (s.width <= 0 || s.height <= 0) s = Size(720, 1280);
    return Vec2(s.width, s.height);
}

Vec2 visibleSize() {
    Size s = Director::getInstance().getVisibleSize();
    if (s.width <= 0 || s.height <= 0) s = Size(720, 1280);
    return Vec2(s.width, s.height);
}

// How a hit piece's collect-floor mark is decided.
enum class FloorMark { ByKinds, Forced, PlainColour };

// The shared hit of one piece: true when the piece was taken (the effect's gold may grow from it).
bool hitPiece(Board* board, int row, int col, float delay, bool gold, CandyAndTargetID kindA, CandyAndTargetID kindB,
              FloorMark mark) {
    // A piece is taken if it is breakable and idle. The state changes here, before the delay, so a
    // second wave that crosses the same cell finds the piece no longer idle and cannot score or
    // delete it twice.
    if (!Board::inBoard(row, col)) return false;
    BoxSprite* p = board->getCandy(row, col);
    if (!p || !p->isBreakable() || p->state != PIECE_IDLE) return false;
    // The floor is dealt with now and not when the piece goes, since lineLogic looks at this cell
    // right after the call to decide whether the gold carries on.
    if (gold) board->cell(row, col).setBottomTypeAsGoldenFloor(candy::kGoldenSpread);
    p->removeDelay = 0.3f;
    p->state = PIECE_REMOVED;
    switch (mark) {
        case FloorMark::Forced: p->floorCollectMark = true; break;
        case FloorMark::PlainColour:
            if (candy::isNormalColor(p->type)) p->floorCollectMark = true;
            break;
        case FloorMark::ByKinds:
            p->setFloorCollectWithCandyType(kindA);
            p->setFloorCollectWithCandyType(kindB);
            break;
    }
    // The action belongs to the piece, a descendant of the board: it runs only while the board lives.
    p->runAction(Sequence::create({DelayTime::create(delay), CallFunc::create([board, p] {
                                       // The type is read when the delay ends, so a piece that
                                       // changed its type in the meantime is deleted by its new
                                       // one.
                                       addCascadeScore(board, 5);
                                       board->deleteBoxSprite(p, -1, true, -1, true, p->type != candy::kColorBomb, false);
                                   })}));
    return true;
}

// Runs both arms of a line outwards from the origin, which itself is not hit. Gold spreads along
// an arm from the first golden cell where a piece was taken. With a plain origin at column 4 and
// gold under column 6, column 5 stays plain while columns 7 and 8 are hit with gold; the other arm
// is unaffected.
void lineLogic(Board* board, int row, int col, CandyAndTargetID kindA, CandyAndTargetID kindB, bool vertical) {
    if (!board || !Board::inBoard(row, col)) return;
    SpecialItemLogic::createParticleOnUI(board, vertical ? "4xiao_shu_new" : "4xiao_heng_new", row, col);
    const bool own = board->cell(row, col).hasGoldenFloor();
    const FloorMark mark = SpecialItemLogic::forceFloorCollect ? FloorMark::Forced : FloorMark::ByKinds;
    bool gold = own;
    int pass = 0;
    const auto cells = vertical ? SpecialItemLogic::verticalLineCells(row, col)
                                : SpecialItemLogic::horizontalLineCells(row, col);
    for (const SpecialHit& h : cells) {
        // The second arm starts again from the origin's own floor, so gold found on the first arm
        // does not leak across.
        if (h.pass != pass) {
            pass = h.pass;
            gold = own;
        }
        // A piece falling into the line above a vertical line is taken too.
        if (vertical && pass == 1)
            if (BoxSprite* p = board->getCandy(h.row, h.col))
                if (p->state == PIECE_FALLING) p->state = PIECE_IDLE;
        // A cell where nothing was taken does not start the spread, even if its floor is golden,
        // but a spread already under way passes over it.
        if (hitPiece(board, h.row, h.col, h.delay, gold, kindA, kindB, mark))
            gold = gold || board->cell(h.row, h.col).hasGoldenFloor();
    }
    PlayEffectLogic::showBackgroundEffect(board, row, col, vertical ? LOGIC_COLUMN : LOGIC_ROW, 1, {});
}

// Moves a piece (and the cover above it) out of its layer onto the board at z, on its cell centre.
void raiseOnBoard(Board* board, BoxSprite* p, int z) {
    // The parent may own the last reference, so the piece is held while it has no parent. Passing
    // false keeps its actions running, which matters because strikePiece calls this from an action
    // of the piece itself.
    RefPtr<BoxSprite> hold(p);
    p->removeFromParentAndCleanup(false);
    board->addChild(p, z);
    // Positions are relative to the parent, so the cell centre is set again under the new one.
    p->setPosition(cellCenter(p->row, p->col));
}

// The colour bomb's lifts raise the board above its neighbours; the last one to end puts it back.
void liftBoard(Board* board) {
    // Only the first of several overlapping lifts saves the order; a second one would save the
    // raised value 100. With two lifts the count goes 0, 1, 2, the first lowerBoard leaves the
    // board raised at 1, and the second restores the saved order at 0.
    if (board->liftCount++ == 0) board->zOrderBeforeLift = board->getLocalZOrder();
    board->setLocalZOrder(100);
}

void lowerBoard(Board* board) {
    // A call without an open lift changes nothing and the count does not go below zero.
    if (board->liftCount <= 0 || --board->liftCount > 0) return;
    board->setLocalZOrder(board->zOrderBeforeLift);
}

// Every piece of the board back to the piece layer's drawing order.
void restorePieceOrder(Board* board) {
    for (int i = 0; i < kBoardCells; ++i)
        if (BoxSprite* p = board->getCandy(cellIndexRow(i), cellIndexCol(i)))
            if (p->getLocalZOrder() != 6) p->setLocalZOrder(6);
}

bool isColourTarget(Board* board, int row, int col, int colour) {
    // The cell must be no hole and let the effect through, and the piece must be idle. Colour 0
    // matches nothing, so a kind without a colour strikes no piece.
    const CellInfo& cell = board->cell(row, col);
    if (cell.isHole) return false;
    BoxSprite* p = board->getCandy(row, col);
    return p && p->state == PIECE_IDLE && colour != 0 && candy::colorOf(p->type) == colour && cell.canPenetrate();
}

// One strike of the colour bomb: raises the piece, plays the bolt, may change the piece to the
// partner's kind, and schedules its removal. The parameter w is what is left of the one-second
// strike phase after this piece's own wait.
void strikePiece(Board* board, BoxSprite* p, float w, CandyAndTargetID kind, bool gold) {
    // Time has passed since the piece was chosen, so it may have been destroyed or taken off this
    // board. Its cell is read afresh from the piece for the same reason.
    if (p->destroyed || p->board != board || !Board::inBoard(p->row, p->col)) return;
    const int r = p->row, c = p->col;
    CellInfo& cell = board->cell(r, c);
    // A floor that is already golden keeps its type; others become the spread type.
    if (gold && cell.bottomType != candy::kGoldenFloor) cell.bottomType = candy::kGoldenSpread;
    raiseOnBoard(board, p, 20);
    if (BoxSprite* top = board->getTop(r, c)) raiseOnBoard(board, top, 21);

    BoardFx& fx = fxOf(board);
    if (Node* bolt = fx.createSpine("shandian_gaoji")) {
        const Vec2 at = p->getPosition(), vs = visibleSize();
        // Tilts the bolt towards a point 300 units above the top middle of the visible area. With
        // a size of 720 by 1280 and a piece at (60, 580) that is atan(300 / 1000), about 16.7
        // degrees; a piece at x 360 gets no tilt.
        bolt->setRotation(std::atan((vs.x / 2 - at.x) / (vs.y + 300 - at.y)) * 180.f / kPi);
        bolt->setPosition(at);
        board->addChild(bolt, 2005);
        // The listener is owned by the bolt, so it keeps a plain pointer and takes a reference
        // when it runs; a stored reference would make the bolt keep itself alive. The removal is
        // queued to stay outside the skeleton's own callback.
        auto remove = [bolt] {
            RefPtr<Node> hold(bolt);
            fw::Tools::pushFunctionToTavoThread([hold] { hold->removeFromParent(); });
        };
        if (fx.setSpineAnimation(bolt, 0, "shandian", false)) fx.setSpineCompleteListener(bolt, remove);
        else remove();
    }
    fw::SoundManager::getInstance().playSound("sounds/sound_5xiao_shandian.mp3");

    // The draw is taken for line partners alone, so other partners do not advance the sequence of
    // process draws and shift the results that follow.
    const int coin = SpecialItemLogic::colourBombNeedsCoin(kind) ? LevelRuntime::processDraw() % 2 : 0;
    CandyAndTargetID made = SpecialItemLogic::colourBombNewKind(kind, p->type, coin);
    // A piece that is already a line or a bomb keeps its own kind instead of taking the partner's.
    if (made != 0 && (isLine(p->type) || isBomb(p->type))) made = p->type;
    BoxSprite* q = p;
    if (made != 0)
        if (auto* coloured = dynamic_cast<ColorBoxSprite*>(p)) {
            // The change hands back the sprite to go on with, so from here q is used and not p. It
            // has to be raised as well, since it may be a different node.
            q = coloured->changeBoxSprite(made, true);
            if (!q) return;
            raiseOnBoard(board, q, 20);
        }
    if (cell.topType == 0)
        if (Node* glow = fx.createAnimation(effectAnimation(2))) {
            // The glow is a child of the piece and loops with no end of its own; it goes when the
            // piece does. Covered cells get none.
            fx.setPlayState(glow, fw::ANI_PLAY_LOOP);
            glow->setPosition(Vec2(50, 50));
            q->addChild(glow, 20);
        }
    // Marked as removed now, so that no other hit takes the piece during the wait.
    q->state = PIECE_REMOVED;
    // The waits add up to the same moment for every piece. With v as the wait before the strike, w
    // is 1 - v, so removal comes at v + (1 - v) + 0.8 = 1.8 s after the strikes were scheduled,
    // and the whole colour goes together.
    q->runAction(Sequence::create({DelayTime::create(w + 0.8f), CallFunc::create([board, q] {
                                       board->deleteBoxSprite(q, 50, true, -1, true, true, candy::isNormalColor(q->type));
                                   })}));
}

}  // namespace

// ---- Schedules ----

std::vector<SpecialHit> SpecialItemLogic::verticalLineCells(int row, int col) {
    // From row 2 the first pass gives rows 1 and 0 at 0.06 and 0.12 s, and the second gives rows 3
    // to 8 at 0.06 to 0.36 s. The origin is left out. Cells of a pass must stay in outward order,
    // because lineLogic carries the gold from one to the next.
    std::vector<SpecialHit> out;
    for (int k = 1; k <= row; ++k) out.push_back({row - k, col, float(k) * kLineStep, 0});
    for (int k = 1; k <= 8 - row; ++k) out.push_back({row + k, col, float(k) * kLineStep, 1});
    return out;
}

std::vector<SpecialHit> SpecialItemLogic::horizontalLineCells(int row, int col) {
    // Same pattern along the row: pass 0 runs left to column 0 and pass 1 runs right to column 8.
    std::vector<SpecialHit> out;
    for (int k = 1; k <= col; ++k) out.push_back({row, col - k, float(k) * kLineStep, 0});
    for (int k = 1; k <= 8 - col; ++k) out.push_back({row, col + k, float(k) * kLineStep, 1});
    return out;
}

// Lists the square row by row, origin included, and drops cells off the board: radius 1 gives nine
// cells in the middle and four in a corner. For radius 2 the centre row comes at 0.03 s, the rows
// above at 0.06 and 0.09, and the rows below at 0.03 and 0.06.
std::vector<SpecialHit> SpecialItemLogic::bombCells(int row, int col, int radius) {
    std::vector<SpecialHit> out;
    auto rowOf = [&](int r, float delay) {
        if (r < 0 || r > 8) return;
        for (int c = col; c >= col - radius; --c)
            if (Board::inBoard(r, c)) out.push_back({r, c, delay, 0});
        for (int c = col + 1; c <= col + radius; ++c)
            if (Board::inBoard(r, c)) out.push_back({r, c, delay, 0});
    };
    for (int m = 0; m <= radius; ++m) rowOf(row - m, float(m + 1) * kBombStep);
    for (int m = 1; m <= radius; ++m) rowOf(row + m, float(m) * kBombStep);
    return out;
}

std::vector<SpecialHit> SpecialItemLogic::wholeBoardCells(int row, int col) {
    // The delay grows with the row distance plus the column distance, plus one step. From the
    // centre (4, 4) a corner comes at 9 steps, 0.54 s; from corner to opposite corner it is 17
    // steps, 1.02 s.
    std::vector<SpecialHit> out;
    for (int r = 0; r < kBoardSize; ++r)
        for (int c = 0; c < kBoardSize; ++c)
            out.push_back({r, c, float(std::abs(r - row) + std::abs(c - col) + 1) * kLineStep, 0});
    return out;
}

std::vector<float> SpecialItemLogic::colourBombStrikeDelays(int n) {
    std::vector<float> out;
    // Waits fall evenly to 0, so the last target is struck first: four targets give 0.75, 0.5,
    // 0.25 and 0. All are below 1, which strikePiece relies on for the remaining wait. No targets
    // give an empty list.
    if (n <= 0) return out;
    // Each wait from its own index: a running sum drifts and can end a hair below zero.
    out.reserve(size_t(n));
    for (int j = 1; j <= n; ++j) out.push_back(float(n - j) / float(n));
    return out;
}

bool SpecialItemLogic::colourBombNeedsCoin(CandyAndTargetID partner) { return isLine(partner); }

// Gives the kind a struck piece changes to, or 0 for no change. Horizontal and vertical lines of a
// colour lie 10 apart, so a coin of 1 flips the direction: partner 63 gives 53, and 53 gives 63. A
// coin of 0 keeps the partner's kind. A butterfly partner changes plain colours and colour balls
// and leaves other pieces as they are.
CandyAndTargetID SpecialItemLogic::colourBombNewKind(CandyAndTargetID partner, CandyAndTargetID piece, int coin) {
    if (candy::isHorizontalLine(partner)) return partner - 10 * coin;
    if (candy::isVerticalLine(partner)) return partner + 10 * coin;
    if (isBomb(partner)) return partner;
    if (candy::isButterfly(partner) && (candy::isNormalColor(piece) || candy::isColorBall(piece))) return partner;
    return 0;
}

// ---- Lines and the bomb ----

void SpecialItemLogic::doVerticalLineLogic(Board* board, int row, int col, CandyAndTargetID kindA,
                                           CandyAndTargetID kindB) {
    lineLogic(board, row, col, kindA, kindB, true);
}

void SpecialItemLogic::doHorizontalLineLogic(Board* board, int row, int col, CandyAndTargetID kindA,
                                             CandyAndTargetID kindB) {
    lineLogic(board, row, col, kindA, kindB, false);
}

void SpecialItemLogic::doBombLogic(Board* board, int row, int col, int radius, CandyAndTargetID kindA,
                                   CandyAndTargetID kindB) {
    if (!board || !Board::inBoard(row, col)) return;
    // The gold comes from the origin's floor alone and holds for the whole square; unlike on a
    // line, golden cells met on the way do not start a spread.
    const bool gold = board->cell(row, col).hasGoldenFloor();
    for (const SpecialHit& h : bombCells(row, col, radius))
        hitPiece(board, h.row, h.col, h.delay, gold, kindA, kindB, FloorMark::ByKinds);
    PlayEffectLogic::showBackgroundEffect(board, row, col, LOGIC_SQUARE, radius, {});
}

void SpecialItemLogic::createParticleOnUI(Board* board, const char* particleName, int row, int col) {
    Scene* scene = Director::getInstance().getRunningScene();
    if (!board || !scene || !particleName) return;
    Node* group = fxOf(board).createParticle(particleName);
    if (!group) return;
    // The particle hangs on the scene and not on the board, so the cell centre is converted
    // through world space into the scene's coordinates.
    group->setPosition(scene->convertToNodeSpace(board->convertToWorldSpace(cellCenter(row, col))));
    scene->addChild(group, 4000);
}

// ---- Combinations ----

void SpecialItemLogic::doLineAndLineLogicWithEffect(Board* board, int row, int col, CandyAndTargetID kindA,
                                                    CandyAndTargetID kindB) {
    if (!board) return;
    BoxSpritesFluctuationManager& wave = BoxSpritesFluctuationManager::getInstance();
    wave.crossFluctuating(row, col, 1.f, 1.f);
    // Both lines skip the crossing cell, so their hits do not overlap. There is no pause here: the
    // pieces are claimed at once and removed by their own delays.
    doVerticalLineLogic(board, row, col, kindA, kindB);
    doHorizontalLineLogic(board, row, col, kindA, kindB);
    wave.verticalLineFluctuating(row, col, 1.f, 1.f);
    wave.horizontalLineFluctuating(row, col, 1.f, 1.f);
    PlayEffectLogic::showAnimatonEffect(fxOf(board), board, effectAnimation(4), cellCenter(row, col), 20, false, {});
    playEffectSound(4);
}

void SpecialItemLogic::doLineAndBombLogicWithEffect(Board* board, int row, int col, CandyAndTargetID kindA,
                                                    CandyAndTargetID kindB) {
    if (!board) return;
    // The first kind wins if both are lines. Without a line the function returns before the pause
    // is taken, so nothing is left to release.
    const CandyAndTargetID line = isLine(kindA) ? kindA : isLine(kindB) ? kindB : 0;
    if (line == 0) return;
    const bool horizontal = candy::isHorizontalLine(line);
    pauseBoard(board);
    SpineParticleEffect* effect = SpineParticleEffect::create(line, SpineParticleEffect::SP_LINE_AND_BOMB, fxOf(board));
    if (effect) {
        playEffectSound(0);
        effect->setPosition(cellCenter(row, col));
        board->addChild(effect, 20);
    }
    // The pause ends when the effect has gone and the second wave has started, whichever comes last: a
    // skeleton shorter than the waves does not free the board while a wave is still to come, and one
    // that cannot end by itself (no skeleton or no animation) is taken away at the second wave.
    const bool endsByItself = effect && effect->endsByItself();
    // If the skeleton leaves at 1.6 s the count goes from 2 to 1, and the second wave at 2.0 s
    // brings it to 0 and ends the pause. If the skeleton outlasts the waves, its exit is the turn
    // that ends it.
    auto keys = std::make_shared<int>(endsByItself ? 2 : 1);
    std::function<void()> end = pauseEnder(board);
    auto turn = [keys, end] {
        if (*keys > 0 && --*keys == 0) end();
    };
    if (endsByItself) effect->setOnExitCallback(turn);
    auto rows = [board, row, col, kindA, kindB] {
        shakeNode(Director::getInstance().getRunningScene(), 0.3f, 0.f, PlayEffectLogic::lookDraws(board));
        // Three neighbouring rows are cleared. Rows off the board are ignored by the line logic,
        // so at row 0 it hits rows 0 and 1.
        for (int r = row - 1; r <= row + 1; ++r) {
            createParticleOnUI(board, "4xiao_heng_new", r, col);
            doHorizontalLineLogic(board, r, col, kindA, kindB);
        }
    };
    auto columns = [board, row, col, kindA, kindB] {
        shakeNode(Director::getInstance().getRunningScene(), 0.3f, 0.f, PlayEffectLogic::lookDraws(board));
        // The same for three columns, with the off-board ones ignored by the line logic.
        for (int c = col - 1; c <= col + 1; ++c) {
            createParticleOnUI(board, "4xiao_shu_new", row, c);
            doVerticalLineLogic(board, row, c, kindA, kindB);
        }
    };
    // The line's own direction goes first: a horizontal one clears its rows at 1.2 s and the
    // columns at 2.0 s, a vertical one the other way round.
    std::function<void()> first = horizontal ? std::function<void()>(rows) : std::function<void()>(columns);
    std::function<void()> second = horizontal ? std::function<void()>(columns) : std::function<void()>(rows);
    // Holds the effect just when it cannot end by itself, so that the second wave can take it
    // away; otherwise this stays null.
    RefPtr<Node> leftover(endsByItself ? nullptr : effect);
    board->runAction(Sequence::create({DelayTime::create(1.2f), CallFunc::create(first), DelayTime::create(0.8f),
                                       CallFunc::create([second, leftover, turn] {
                                           // The wave claims its pieces before the turn is
                                           // counted, so the board does not resume with those
                                           // pieces still idle.
                                           second();
                                           if (leftover) leftover->removeFromParent();
                                           turn();
                                       })}));
}

void SpecialItemLogic::doBombAndBombLogicWithEffect(Board* board, int row, int col, CandyAndTargetID kindA,
                                                    CandyAndTargetID kindB) {
    if (!board) return;
    // Takes the colour out of the first kind by removing the base of its family: 73 becomes 3, and
    // so do 63 and 53. Any other kind leaves -1 and returns before the pause begins.
    int colour = -1;
    if (candy::isHorizontalLine(kindA)) colour = kindA - 60;
    else if (candy::isVerticalLine(kindA)) colour = kindA - 50;
    else if (candy::isBomb(kindA)) colour = kindA - 70;
    if (colour < 0) return;
    pauseBoard(board);
    playEffectSound(3);
    fw::AnimationID animation;
    animation.aniID = -1;
    if (auto* t = qel::RunDataManager::getInstance().getTable<qel::RDEffectData>(qel::RunDataManager::EFFECT))
        animation = t->getNewEffectByType(2, colour).animation;
    std::function<void()> end = pauseEnder(board);
    // The bomb claims its pieces before the pause ends. Radius 2 covers up to 25 cells.
    auto blast = [board, row, col, kindA, kindB, end] {
        shakeNode(Director::getInstance().getRunningScene(), 0.3f, 0.f, PlayEffectLogic::lookDraws(board));
        doBombLogic(board, row, col, 2, kindA, kindB);
        PlayEffectLogic::showAnimatonEffect(fxOf(board), board, effectAnimation(3), cellCenter(row, col), 20, false, {});
        end();
    };
    // The blast waits for the animation to end. If no player can be built, the helper runs it on
    // the next frame, so the pause is still released.
    PlayEffectLogic::showAnimatonEffectWithParticle(fxOf(board), board, animation, cellCenter(row, col), 20, blast,
                                                    effectParticle(3));
}

void SpecialItemLogic::doFiveAndFiveLogic(Board* board, int row, int col) {
    if (!board || !Board::inBoard(row, col)) return;
    board->holdTriggering();
    shakeNode(Director::getInstance().getRunningScene(), 3.f, 0.f, PlayEffectLogic::lookDraws(board));
    stopUpdate(board);
    SpineParticleEffect* effect = SpineParticleEffect::create(candy::kColorBomb, SpineParticleEffect::SP_FIVE_AND_FIVE,
                                                              fxOf(board));
    if (effect) {
        playEffectSound(5);
        effect->setPosition(cellCenter(row, col));
        board->addChild(effect, 20);
    }
    // Without its effect the clear still comes, so the board never stays paused; an effect that cannot
    // end by itself is taken away with the clear.
    RefPtr<Node> leftover(effect && !effect->endsByItself() ? effect : nullptr);
    // The clear starts 2.8 s in, shortly before the 3 s shake is over.
    board->runAction(Sequence::create({DelayTime::create(2.8f), CallFunc::create([board, row, col, leftover] {
                                           const bool gold = board->cell(row, col).hasGoldenFloor();
                                           for (const SpecialHit& h : wholeBoardCells(row, col)) {
                                               // There is no partner colour to go by, so both kinds
                                               // are 0 and plain coloured pieces get the floor
                                               // mark.
                                               if (hitPiece(board, h.row, h.col, h.delay, gold, 0, 0, FloorMark::PlainColour))
                                                   continue;
                                               // Where no piece was taken, ice with no cover over
                                               // it is broken directly, at the time the wave
                                               // reaches its cell. Cells with a taken piece are
                                               // skipped above and left to that piece's removal.
                                               if (board->getTop(h.row, h.col) || board->cell(h.row, h.col).bottomType != candy::kIce)
                                                   continue;
                                               BoxSprite* ice = board->getBottom(h.row, h.col);
                                               if (!ice) continue;
                                               ice->runAction(Sequence::create(
                                                   {DelayTime::create(h.delay), CallFunc::create([board, ice] {
                                                        addCascadeScore(board, 5);
                                                        // Something else may have destroyed the ice during
                                                        // the delay.
                                                        if (!ice->destroyed) ice->destroy();
                                                    })}));
                                           }
                                           // Released after the loop, when the pieces to be
                                           // cleared are already marked, so the resumed board does
                                           // not treat them as idle. Their removals then run on
                                           // for up to about a second.
                                           board->releaseTriggering();
                                           startUpdate(board);
                                           PlayEffectLogic::showBackgroundEffect(board, row, col, LOGIC_WHOLE_BOARD, 1, {});
                                           if (leftover) leftover->removeFromParent();
                                       })}));
}

// ---- The colour bomb ----

void SpecialItemLogic::doFiveItemLogicWithCloud(Board* board, int row, int col, CandyAndTargetID kind) {
    if (!board) return;
    LevelController* lc = board->levelController;
    // A colour bomb set off without a partner picks a random normal colour from the level, or kind
    // 1 when there is no level.
    if (kind == 0) kind = lc && lc->level ? lc->level->getRandNormalColorId() : 1;
    // Stops the level run until finish starts it again; the board's trigger hold is not used here.
    stopUpdate(board);
    const bool gold = Board::inBoard(row, col) && board->cell(row, col).hasGoldenFloor();
    playEffectSound(6);
    BoardFx& fx = fxOf(board);
    const Vec2 centre = cellCenter(row, col);
    const std::string rideOn = effectParticle(1);
    Scene* scene = Director::getInstance().getRunningScene();
    // The backdrop on the board is its child (its exit runs while the board lives); the one on the scene
    // keeps the board alive until it ends.
    Node* onBoard = PlayEffectLogic::showSpineEffectWithParticle(fx, board, "shandian_gaoji", "z_heitianbaidi",
                                                                 "zzz_lizi", rideOn, centre, 20, {},
                                                                 [board] { restorePieceOrder(board); });
    RefPtr<Board> keep(board);
    Node* onScene = scene ? PlayEffectLogic::showSpineEffectWithParticle(fx, scene, "shandian_gaoji", "z_heitianbaidi2",
                                                                         "zzz_lizi", rideOn, centre, 2010, {},
                                                                         [keep] { restorePieceOrder(keep.get()); })
                          : nullptr;
    const bool backdrops = onBoard || onScene;
    // The cloud and the rain loop or stay with no end of their own, so references are kept until
    // finish removes them.
    RefPtr<Node> cloud(scene ? fx.createSpine("shandian_gaoji") : nullptr);
    if (cloud) {
        fx.setSpineAnimation(cloud.get(), 0, "wuyu_come", false);
        const Vec2 win = windowSize();
        cloud->setPosition(Vec2(win.x / 2, win.y));
        scene->addChild(cloud.get(), 2009);
    }
    RefPtr<Node> rain(scene ? fx.createParticle("vd_xiayu") : nullptr);
    if (rain) {
        const Vec2 win = windowSize();
        rain->setPosition(Vec2(win.x / 2, win.y / 2));
        scene->addChild(rain.get(), 1000);
    }
    const int colour = candy::colorOf(kind);

    auto lifted = std::make_shared<bool>(false);
    // Raises the matching pieces above the scene's darkened look and shakes those without a cover.
    // The shared flag makes this effect lift the board once however many pieces match, and not at
    // all when none do.
    auto lift = [board, colour, lifted] {
        for (int i = 0; i < kBoardCells; ++i) {
            const int r = cellIndexRow(i), c = cellIndexCol(i);
            if (!isColourTarget(board, r, c, colour)) continue;
            BoxSprite* p = board->getCandy(r, c);
            if (!*lifted) liftBoard(board);
            *lifted = true;
            raiseOnBoard(board, p, 2006);
            if (BoxSprite* top = board->getTop(r, c)) raiseOnBoard(board, top, 2007);
            else shakeNodeEx(p, 2.1f, 0.f, PlayEffectLogic::lookDraws(board));
        }
    };
    // Runs 1.5 s after the strikes are scheduled.
    auto finish = [board, cloud, rain, backdrops] {
        if (cloud) cloud->removeFromParent();
        if (rain) rain->removeFromParent();
        // Without a backdrop no exit puts the pieces back in order: it is done here.
        if (!backdrops) restorePieceOrder(board);
        startUpdate(board);
    };
    auto strikeAll = [board, colour, kind, gold, finish] {
        std::vector<BoxSprite*> targets;
        for (int i = 0; i < kBoardCells; ++i) {
            const int r = cellIndexRow(i), c = cellIndexCol(i);
            // The test is repeated because 0.6 s have passed since the lift: pieces that are no
            // longer idle drop out, and newly matching ones are included.
            if (!isColourTarget(board, r, c, colour)) continue;
            BoxSprite* p = board->getCandy(r, c);
            p->setFloorCollectWithCandyType(kind);
            targets.push_back(p);
        }
        const std::vector<float> waits = colourBombStrikeDelays(int(targets.size()));
        for (size_t j = 0; j < targets.size(); ++j) {
            BoxSprite* p = targets[j];
            const float v = waits[j];
            // Claimed before its strike, so no line or bomb can take the piece while it waits.
            p->state = PIECE_CLAIMED;
            p->runAction(Sequence::create({DelayTime::create(v), CallFunc::create([board, p, v, kind, gold] {
                                               // The rest of the strike phase goes along, so that
                                               // early and late strikes remove their pieces at the
                                               // same moment.
                                               strikePiece(board, p, 1.f - v, kind, gold);
                                           })}));
        }
        board->runAction(Sequence::create({DelayTime::create(1.5f), CallFunc::create(finish)}));
    };
    // The board goes back to its own drawing order once every lifted piece has been removed.
    board->runAction(Sequence::create({DelayTime::create(0.6f), CallFunc::create(lift), DelayTime::create(0.6f),
                                       CallFunc::create(strikeAll), DelayTime::create(1.9f),
                                       CallFunc::create([board, lifted] {
                                           // Counted from the start, the lift comes at 0.6 s, the
                                           // strikes from 1.2 s, finish at 2.7 s, the removals at
                                           // 3.0 s and this step at 3.1 s. Lowering the board
                                           // sooner would drop pieces that are still shown raised.
                                           // The flag keeps the lift count balanced when nothing
                                           // was lifted.
                                           if (*lifted) lowerBoard(board);
                                       })}));
}

// ---- The board's seam ----

SpecialItemEffects& SpecialItemEffects::instance() {
    // One shared object, built on first use; the forwarding methods keep no state in it.
    static SpecialItemEffects effects;
    return effects;
}

void SpecialItemEffects::doFiveItemLogicWithCloud(Board& board, int row, int col, CandyAndTargetID kind) {
    SpecialItemLogic::doFiveItemLogicWithCloud(&board, row, col, kind);
}
void SpecialItemEffects::doVerticalLineLogic(Board& board, int row, int col, CandyAndTargetID kind) {
    // A single piece has no partner, so the second kind is passed as 0.
    SpecialItemLogic::doVerticalLineLogic(&board, row, col, kind, 0);
}
void SpecialItemEffects::doHorizontalLineLogic(Board& board, int row, int col, CandyAndTargetID kind) {
    SpecialItemLogic::doHorizontalLineLogic(&board, row, col, kind, 0);
}
void SpecialItemEffects::doBombLogic(Board& board, int row, int col, int radius, CandyAndTargetID kind) {
    SpecialItemLogic::doBombLogic(&board, row, col, radius, kind, 0);
}
void SpecialItemEffects::doLineAndLineLogicWithEffect(Board& board, int row, int col, CandyAndTargetID a,
                                                      CandyAndTargetID b) {
    SpecialItemLogic::doLineAndLineLogicWithEffect(&board, row, col, a, b);
}
void SpecialItemEffects::doLineAndBombLogicWithEffect(Board& board, int row, int col, CandyAndTargetID a,
                                                      CandyAndTargetID b) {
    SpecialItemLogic::doLineAndBombLogicWithEffect(&board, row, col, a, b);
}
void SpecialItemEffects::doBombAndBombLogicWithEffect(Board& board, int row, int col, CandyAndTargetID a,
                                                      CandyAndTargetID b) {
    SpecialItemLogic::doBombAndBombLogicWithEffect(&board, row, col, a, b);
}
void SpecialItemEffects::doFiveAndFiveLogic(Board& board, int row, int col) {
    SpecialItemLogic::doFiveAndFiveLogic(&board, row, col);
}
