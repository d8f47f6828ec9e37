// The kinds that move on their own or fly when they go: conveyor belts, elves, the charge box's
// release, the add-moves piece's flight and the butterfly. Every step that the level run waits for
// has a fixed time of its own (a belt's pause and move, an elf's step, a charge flight, a butterfly's
// flight): the animations only show it, so a run without them plays the same game. The draws that
// decide play (targets, shapes, candidates, flight lengths) come from the run's play source, the
// looks (curve bends) from its look source.
#include "board/pieces/PieceKinds.h"

#include <algorithm>
#include <cmath>

#include "board/play/Board.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "common/GameRandom.h"
#include "data/rundata/RDElementData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"

using namespace engine;

namespace {

// Gives 0 for a piece that has no board or lies outside it, the same value as a cell without a
// cover, so the destroy methods below can compare it with kChargeBox without a test of their own.
int topKindAt(const BoxSprite& p) {
    return p.board && Board::inBoard(p.row, p.col) ? p.board->cell(p.row, p.col).topType : 0;
}

// A piece outside a level run gets the null effects object instead of a null pointer, so callers
// use the result directly and test just the nodes it creates.
BoardFx& fxOf(const BoxSprite& p) {
    LevelContext* ctx = p.context();
    return ctx ? ctx->fx() : LevelContext::nullFx();
}

// 0..n-1 from the run's play draws (the process-wide generator for a board outside a run).
int playPick(const BoxSprite& p, int n) {
    // An empty range gives 0 before any generator is touched: the modulo below would otherwise
    // divide by zero, and a run's play sequence does not advance.
    if (n < 1) return 0;
    if (LevelContext* ctx = p.context()) return ctx->random().random(n);
    return gamerand::crand() % n;
}

// Same range as playPick but drawn from the look source, so a curve bend does not shift the play
// draws. A value that decides a target, a route or a duration the level waits for belongs in
// playPick.
int lookPick(const BoxSprite& p, int n) {
    if (n < 1) return 0;
    if (LevelContext* ctx = p.context()) return ctx->looks().random(n);
    return gamerand::crand() % n;
}

// The step of a fall direction (path code), and its opposite.
void fallStep(int code, int& dr, int& dc) {
    // Both outputs are cleared first, so a code outside the four directions gives 0, 0, which
    // callers read as "no direction". Rows count upwards: kPathUp is row + 1 and kPathDown is row
    // - 1.
    dr = dc = 0;
    switch (code) {
        case kPathLeft: dc = -1; break;
        case kPathRight: dc = 1; break;
        case kPathUp: dr = 1; break;
        case kPathDown: dr = -1; break;
        default: break;
    }
}

// The angle in degrees from `from` to `to` (0 straight up, positive to the right).
float angleTo(const Vec2& from, const Vec2& to) {
    // The x difference comes first in atan2, which measures the angle from the vertical instead of
    // the x axis. An offset of (10, 10) gives 45, (-10, 0) gives -90 and (0, -10) gives 180.
    return std::atan2(to.x - from.x, to.y - from.y) * 180.f / 3.1415926f;
}

// A child node found by name anywhere below `root`.
Node* findNamed(Node* root, const std::string& name) {
    if (!root) return nullptr;
    // The search goes depth first: a child is compared before its own subtree, and the first match
    // wins when a name occurs twice. The root's own name is not compared.
    for (Node* c : root->getChildren()) {
        if (c->getName() == name) return c;
        if (Node* deeper = findNamed(c, name)) return deeper;
    }
    return nullptr;
}

}  // namespace

// ---- Conveyors ----

bool IConvoyer::directionOf(CandyAndTargetID kind, int& dr, int& dc) { return conveyorStep(kind, dr, dc); }

bool IConvoyer::initWithType(CandyAndTargetID kind, bool flag) {
    (void)flag;
    if (!BoxSprite::initWithType(kind)) return false;
    // The factor multiplies the scale that stands after the base initialisation, so it has to
    // follow that call.
    setScale(getScaleX() * 0.955f);
    return true;
}

// Takes a snapshot of the belt's load and target for the step. run calls it after its delay, not
// when the step is ordered, so whatever stands on the belt at that moment is what gets carried.
void IConvoyer::disposeData() {
    carriedPiece = board ? board->getCandy(row, col) : nullptr;
    carriedTop = board ? board->getTop(row, col) : nullptr;
    int dr = 0, dc = 0;
    directionOf(type, dr, dc);
    destinationRow = row + dr;
    destinationCol = col + dc;
    destinationCell = board ? board->cellAt(destinationRow, destinationCol) : nullptr;
    destinationPosition = cellCenter(destinationRow, destinationCol);
}

// Works in two stages: the board's triggering is held at once, and the move starts in the callback
// after runDelay. The callback releases the hold before its early returns, so a swap turn or a
// blocked belt does not leave it in place. planConveyorStep must have set the blocked flag before
// the delay ends.
void IConvoyer::run() {
    LevelController* lc = levelController();
    if (!board || (lc && lc->isLevelEnding)) return;
    RefPtr<Board> b(board);
    b->holdTriggering();
    Action* a = runAction(Sequence::create({DelayTime::create(runDelay), CallFunc::create([this, b] {
        b->releaseTriggering();
        if (b->isSwapTurn) return;
        disposeData();
        // The belt's animation, when its element has one (the step does not wait for it).
        if (element && element->deadAnimation.aniID != -1)
            b->showAnimationEffect(b.get(), element->deadAnimation, getPosition() + Vec2(3, -1), 20, false, nullptr);
        // A belt pointing off the board, or onto a cell that is not freed in this step, leaves its piece
        // and cover where they are (they would leave the board or land on another piece).
        if (!destinationCell || destinationCell->isHole || blocked) return;
        // The target is copied into locals because the landing callbacks run moveDuration later,
        // when the belt's own fields may already describe another step.
        const int toR = destinationRow, toC = destinationCol;
        CellInfo* to = destinationCell;
        CellInfo& from = b->cell(row, col);
        // The piece takes its new row and column on landing; until then it is marked as moving.
        // The callback holds a reference and tests destroyed, so a piece taken during the move is
        // not put back on the board.
        if (BoxSprite* p = carriedPiece.get()) {
            RefPtr<BoxSprite> hold(p);
            p->state = PIECE_MOVING;
            p->stopAllActions();
            p->runAction(Sequence::create({MoveTo::create(moveDuration, destinationPosition), CallFunc::create([hold, toR, toC] {
                                               if (hold->destroyed) return;
                                               hold->setPos(toR, toC);
                                               hold->state = PIECE_IDLE;
                                           })}));
        }
        if (BoxSprite* t = carriedTop.get()) {
            RefPtr<BoxSprite> hold(t);
            RefPtr<Board> bb(b);
            const CandyAndTargetID kind = t->type;
            // The cover's kind leaves its cell with it (a belt that feeds the cell writes it again).
            from.topType = 0;
            // The target's cover kind is cleared at the start and written on landing. With belts A
            // to B to C starting together, A and B may clear B's cell in either order, because the
            // kind A brings is written a whole move later.
            to->topType = 0;
            t->stopAllActions();
            t->runAction(Sequence::create({MoveTo::create(moveDuration, destinationPosition), CallFunc::create([hold, bb, toR, toC, kind] {
                                               if (hold->destroyed) return;
                                               hold->setPos(toR, toC);
                                               bb->cell(toR, toC).topType = kind;
                                           })}));
        } else {
            // A belt without a cover also clears the target's kind: a cover that stood there is
            // being carried on by its own belt, otherwise the plan would have blocked this one.
            to->topType = 0;
        }
    })}));
    if (a) a->setTag(kRunTag);
}

// Decides the blocked flag of the belts in three passes: order them by cell, let loaded belts
// claim their target cells, then spread the stops backwards along the chains. The flags are
// computed from the board before anything moves.
void Board::planConveyorStep() {
    // A belt carries its piece and cover only onto a cell that is empty after the step: a cell with no
    // piece and no cover, or the cell of a belt that carries its own on. A cell two belts point at takes
    // from the first in cell order. Closed loops all move.
    std::vector<IConvoyer*> belts;
    for (BoxSprite* p : conveyors)
        if (auto* belt = dynamic_cast<IConvoyer*>(p)) belts.push_back(belt);
    // Sorting by cell index makes the winner of a shared target independent of the order in which
    // the conveyors were stored.
    std::sort(belts.begin(), belts.end(), [](const IConvoyer* a, const IConvoyer* b) {
        return cellIndex(a->row, a->col) < cellIndex(b->row, b->col);
    });
    IConvoyer* beltOn[kBoardCells] = {};
    for (IConvoyer* belt : belts)
        if (inBoard(belt->row, belt->col)) beltOn[cellIndex(belt->row, belt->col)] = belt;
    // With loaded belts on cells 10 and 30 that both point at cell 20, the belt on 10 claims it
    // and the one on 30 is blocked. An empty belt makes no claim, so it cannot stop a loaded one.
    // A claim need not be given back if the next loop blocks its owner, since that test looks just
    // at the target cell and would stop the loser too.
    bool claimed[kBoardCells] = {};
    for (IConvoyer* belt : belts) {
        int dr = 0, dc = 0;
        IConvoyer::directionOf(belt->type, dr, dc);
        const int r = belt->row + dr, c = belt->col + dc;
        const bool hasLoad = getCandy(belt->row, belt->col) || getTop(belt->row, belt->col);
        belt->blocked = !inBoard(r, c) || cell(r, c).isHole;
        if (belt->blocked || !hasLoad) continue;
        if (claimed[cellIndex(r, c)]) belt->blocked = true;
        else claimed[cellIndex(r, c)] = true;
    }
    // Repeats until a pass changes nothing, because a stop travels backwards. If A feeds B and B
    // points at a piece on an ordinary cell, the first pass blocks B, the second blocks A when A
    // comes earlier in the order, and the last finds no change. Flags go from free to blocked and
    // not back, so the loop ends; in a closed loop of free belts nothing starts the blocking.
    for (bool changed = true; changed;) {
        changed = false;
        for (IConvoyer* belt : belts) {
            if (belt->blocked) continue;
            int dr = 0, dc = 0;
            IConvoyer::directionOf(belt->type, dr, dc);
            const int r = belt->row + dr, c = belt->col + dc;
            if (!getCandy(r, c) && !getTop(r, c)) continue;
            // An occupied target is acceptable when the belt on it moves too, because its load
            // leaves in the same step.
            IConvoyer* next = beltOn[cellIndex(r, c)];
            if (next && !next->blocked) continue;
            belt->blocked = true;
            changed = true;
        }
    }
}

// ---- Elves ----

void ElfBoxSprite::initCreateCellData() {
    // The first saved cell stays: later calls change nothing, so the elf keeps its cell of origin
    // however far it climbs.
    if (createCellSaved) return;
    createRow = row;
    createCol = col;
    createCellSaved = true;
}

// The elf climbs against the fall, so its next cell is the one that feeds its own. Null means
// there is no such cell, which run treats as the end of the climb.
CellInfo* ElfBoxSprite::nextCell() const {
    if (!board || !Board::inBoard(row, col)) return nullptr;
    CellInfo* prev = board->cell(row, col).pathPrev;
    // A cell without a path code feeds itself: there is nowhere to climb.
    return prev == &board->cell(row, col) ? nullptr : prev;
}

// Tells whether the elf can change places with what stands above it. When that is another elf, the
// answer is passed up the chain: of two stacked elves under an ordinary piece, the lower asks the
// upper, and both can step. The depth limit ends the recursion if the path cells form a ring.
bool ElfBoxSprite::willStep(int depth) {
    CellInfo* next = nextCell();
    if (!next || next->isHole || depth > kBoardCells) return false;
    BoxSprite* piece = board->getCandy(next->row, next->col);
    if (!piece || !isMoveToTopEnable() || !piece->isDropable() || candy::isBlock(piece->type) ||
        piece->type == candy::kRock)
        return false;
    if (auto* elf = dynamic_cast<ElfBoxSprite*>(piece)) return elf->willStep(depth + 1);
    return true;
}

// One turn of the elf has three outcomes: it leaves the board and fails the level, it stays where
// it is, or it changes places with the piece above. The path code is stored first because the
// failing move and the walk down the chain read it later.
void ElfBoxSprite::run() {
    if (!board || !Board::inBoard(row, col) || destroyed) return;
    cellPathCode = board->cell(row, col).pathCode;
    CellInfo* next = nextCell();
    if (!next) {
        moveEndAndShowFail();
        return;
    }
    // A hole above does not end the climb by itself. The elf fails the level when nothing is left
    // beyond the hole, and otherwise stays put for this turn.
    if (next->isHole) {
        if (isBoundaryByEmptyCell(next)) moveEndAndShowFail();
        return;
    }
    if (!willStep()) return;
    BoxSprite* piece = board->getCandy(next->row, next->col);
    BoardFx& fx = fxOf(*this);
    if (Node* ani = getAnimation())
        if (element) {
            fw::AnimationID id = element->animation;
            id.actionID = 1;
            fx.resetAnimation(ani, id);
            fx.setPlayState(ani, fw::ANI_PLAY_LOOP);
        }
    const int toR = next->row, toC = next->col;
    state = PIECE_MOVING;
    endBounce();
    Action* a = runAction(Sequence::create({EaseSineIn::create(MoveTo::create(stepDuration, cellCenter(toR, toC))),
                                            CallFunc::create([this, toR, toC] {
                                                if (destroyed) return;
                                                setPos(toR, toC);
                                                state = PIECE_IDLE;
                                                Node* ani = getAnimation();
                                                if (!ani || !element) return;
                                                fw::AnimationID back = element->animation;
                                                back.actionID = 2;
                                                BoardFx& f = fxOf(*this);
                                                // Landing does not cut the climbing animation short:
                                                // the change back to the other loop is hung on the
                                                // animation's own end.
                                                f.setPlayOverFunction(ani, [this, back] {
                                                    if (Node* n = getAnimation()) {
                                                        fxOf(*this).resetAnimation(n, back);
                                                        fxOf(*this).setPlayState(n, fw::ANI_PLAY_LOOP);
                                                    }
                                                });
                                            })}));
    if (a) a->setTag(kStepTag);
    if (dynamic_cast<ElfBoxSprite*>(piece)) return;  // it takes its own step
    // The piece goes down to the last cell of the chain of stepping elves below this one.
    int dr = 0, dc = 0;
    // With kPathDown, elves on rows 3 and 2 and a piece on row 4, the upper elf goes to row 4, the
    // lower to row 3 and the piece to row 2. Without a stepping elf below, the piece simply takes
    // this elf's cell. The walk can rely on the board because positions change on landing, not
    // when the moves start.
    fallStep(cellPathCode, dr, dc);
    int placeR = row, placeC = col;
    for (int r = row + dr, c = col + dc, n = 0; (dr || dc) && Board::inBoard(r, c) && n < kBoardCells; r += dr, c += dc, ++n) {
        auto* below = dynamic_cast<ElfBoxSprite*>(board->getCandy(r, c));
        if (!below || !below->willStep()) break;
        placeR = r;
        placeC = c;
    }
    RefPtr<BoxSprite> hold(piece);
    // The displaced piece drops its running actions and moves for the same stepDuration as the
    // elf, so both land together.
    piece->state = PIECE_MOVING;
    piece->stopAllActions();
    piece->runAction(Sequence::create({EaseSineIn::create(MoveTo::create(stepDuration, cellCenter(placeR, placeC))),
                                       CallFunc::create([hold, placeR, placeC] {
                                           if (hold->destroyed) return;
                                           hold->setPos(placeR, placeC);
                                           hold->state = PIECE_IDLE;
                                       })}));
}

// The elf stays in the moving state while it slides off, and the failure is reported after the
// slide. It needs cellPathCode, which run stores before calling here.
void ElfBoxSprite::moveEndAndShowFail() {
    state = PIECE_MOVING;
    RefPtr<BoxSprite> self(this);
    runAction(Sequence::create({EaseSineIn::create(MoveBy::create(stepDuration, failMovePos())),
                                CallFunc::create([this] { showFail(); })}));
}

// The offset points against the fall, so for kPathDown the elf leaves upwards by 38. Without a
// direction the offset is zero, yet the move still takes stepDuration before the failure is
// reported.
Vec2 ElfBoxSprite::failMovePos() const {
    switch (cellPathCode) {
        case kPathLeft: return Vec2(38, 0);
        case kPathRight: return Vec2(-38, 0);
        case kPathUp: return Vec2(0, -38);
        case kPathDown: return Vec2(0, 38);
        default: return Vec2(0, 0);
    }
}

void ElfBoxSprite::showFail() {
    // The level run ends the level and hands it to the level-failed form, once for all stuck elves.
    if (LevelController* lc = levelController()) lc->failByElf();
}

// Walks from the elf's own cell against the fall to the edge of the board; a single covered or
// immovable cell on the way, however far, stops the climb. The elf's own direction is used for the
// whole line, so bends in the path are not followed.
bool ElfBoxSprite::isMoveToTopEnable() {
    if (!board || !Board::inBoard(row, col)) return false;
    int dr = 0, dc = 0;
    fallStep(board->cell(row, col).pathCode, dr, dc);
    if (!dr && !dc) return false;
    for (int r = row, c = col, n = 0; Board::inBoard(r, c) && n < kBoardCells; r -= dr, c -= dc, ++n) {
        const CellInfo& at = board->cell(r, c);
        if (at.topType > 0 || !at.isMovable()) return false;
    }
    return true;
}

// True when no piece, floor or cover lies between the start cell and the edge, walking against the
// fall. A null cell, a cell without a feeder and one without a direction count as the boundary as
// well, since there is nothing to walk along.
bool ElfBoxSprite::isBoundaryByEmptyCell(CellInfo* start) {
    if (!board || !start || !start->pathPrev) return true;
    int dr = 0, dc = 0;
    fallStep(start->pathCode, dr, dc);
    if (!dr && !dc) return true;
    for (int r = start->row, c = start->col, n = 0; Board::inBoard(r, c) && n < kBoardCells; r -= dr, c -= dc, ++n)
        if (board->getCandy(r, c) || board->getBottom(r, c) || board->getTop(r, c)) return false;
    return true;
}

void ElfBoxSprite::destroy() {
    // Under a charge box the hit goes to the base class, and no creation cell is recorded for the
    // elf.
    if (topKindAt(*this) == candy::kChargeBox) {
        BoxSprite::destroy();
        return;
    }
    if (destroyed) return;
    randomDeadVariant = false;
    if (board) {
        // If no cell was saved earlier, this saves the present one, so the board gets a cell to
        // record in either case. It happens before the base destroy.
        initCreateCellData();
        board->addCreateElfCell(ElfCellData{createRow, createCol});
    }
    ColorBoxSprite::destroy();
}

// ---- Charge box: the release ----

bool ChargeBoxSprite::hasEnergesis() const { return energy > 2 && board && board->getCandy(row, col); }

// Turns releaseCount pieces into copies of the piece in the box, or none. True means the flights
// have started and the energy is spent; false means the box has not released.
bool ChargeBoxSprite::energesis() {
    if (!hasEnergesis()) return false;
    copyType = board->getCandy(row, col)->type;
    removeChildByName("daPaoPao");
    releaseTargets.clear();
    std::vector<std::pair<int32_t, int32_t>> candidates;
    for (int i = 0; i < kBoardCells; ++i) {
        const int r = cellIndexRow(i), c = cellIndexCol(i);
        BoxSprite* p = board->getCandy(r, c);
        // The box's own piece drops out here too, because its kind is copyType. Pieces that are
        // busy are skipped, so a release does not interfere with a move or a change in progress.
        if (!p || !candy::isNormalColor(p->type) || p->state != PIECE_IDLE || p->type == copyType) continue;
        const CellInfo& at = board->cell(r, c);
        if (!at.isMovable() || !(at.topType <= 0 || candy::isStick(at.topType))) continue;
        candidates.emplace_back(r, c);
    }
    if (LevelContext* ctx = context()) ctx->random().shuffle(candidates);
    // The release is all or nothing. With fewer candidates than flights, the energy falls back to
    // 2, just under the threshold of hasEnergesis, so another charge is needed before the next
    // try.
    if (static_cast<int>(candidates.size()) < releaseCount) {
        energy = 2;
        changeStatus();
        return false;
    }
    // The first release-count of the shuffled candidates.
    releaseTargets.assign(candidates.begin(), candidates.begin() + releaseCount);
    BoardFx& fx = fxOf(*this);
    if (Node* glow = fx.createParticle("chongneng_waiguang")) {
        glow->setPosition(Vec2(50, 50));
        addChild(glow, 100);
    }
    Node* layer = board->effectLayer ? static_cast<Node*>(board->effectLayer) : static_cast<Node*>(board);
    // Each flight picks its own target inside fly, which marks it, so the calls have to come one
    // after another.
    for (int k = 0; k < releaseCount; ++k) {
        // Without its particle group the flight still takes its time, on a bare node.
        Node* flight = fx.createParticle("yeti_jianshe");
        if (!flight) flight = Node::create();
        if (!flight) continue;
        flight->setPosition(getPosition());
        layer->addChild(flight, 99);
        fly(flight);
    }
    energy = 0;
    playAction(6, 0);
    return true;
}

// Sends one flight to the last target in the list that is still idle and marks it as transformed.
// The mark keeps the next call off the same piece: with three idle targets, three calls take the
// third, the second and the first. When none is idle, the node is removed and nothing flies.
void ChargeBoxSprite::fly(Node* node) {
    if (!node || releaseTargets.empty() || !board) return;
    BoxSprite* target = nullptr;
    for (auto it = releaseTargets.rbegin(); it != releaseTargets.rend() && !target; ++it) {
        BoxSprite* p = board->getCandy(it->first, it->second);
        if (p && p->state == PIECE_IDLE) target = p;
    }
    if (!target) {
        node->removeFromParent();
        return;
    }
    node->setScale(0.f);
    target->state = PIECE_TRANSFORMED;
    const Vec2 from = getPosition(), to = cellCenter(target->row, target->col);
    // Each axis of the control point lies 0 to 0.8 of the way to the target, drawn separately, so
    // flights to the same cell can curve differently.
    const Vec2 bend((to.x - from.x) * float(lookPick(*this, 9)) * 0.1f, (to.y - from.y) * float(lookPick(*this, 9)) * 0.1f);
    RefPtr<BoxSprite> old(target);
    RefPtr<Board> b(board);
    RefPtr<Node> flight(node);
    const int r = target->row, c = target->col;
    // The kind is fixed at launch, because copyType belongs to the box and a later release may
    // overwrite it.
    const CandyAndTargetID kind = copyType;
    auto arrive = [old, b, flight, r, c, kind] {
        // A piece that an effect took meanwhile is not replaced.
        if (old->destroyed || b->getCandy(r, c) != old.get()) return;
        // The exchange goes through takeOutPiece instead of destroy, and the copy is then set on
        // the cell recorded at launch.
        old->state = PIECE_IDLE;
        b->takeOutPiece(old.get());
        BoxSprite* made = b->createBoxSprite(kind);
        if (!made) return;
        made->setPos(r, c);
        LevelContext* ctx = made->context();
        if (Node* p = (ctx ? ctx->fx() : LevelContext::nullFx()).createParticle("chongneng_bianhuan")) {
            p->setPosition(Vec2(50, 50));
            made->addChild(p, 100);
        }
    };
    // The growing and shrinking runs beside the flight, and the change of piece waits for the
    // flight alone. The node removes itself last, after the arrival has run.
    node->runAction(Sequence::create(
        {Spawn::create({EaseSineIn::create(BezierTo::create(kFlightSeconds, BezierConfig{from, from + bend, to})),
                        Sequence::create({ScaleTo::create(0.4f, 2.f), ScaleTo::create(0.5f, 1.f)})}),
         CallFunc::create(arrive), RemoveSelf::create()}));
}

// ---- Add-moves piece ----

void AddMovesSprite::fly() {
    LevelContext* ctx = context();
    Node* form = ctx ? ctx->presenter().levelForm() : nullptr;
    Node* counter = findNamed(form, "tb7");
    // The flight is pure display: without a form, a counter or a board it is left out, and nothing
    // is reported to the caller.
    if (!form || !counter || !board) return;
    BoxSprite* copy = board->createAllTargetCopySprite(candy::kAddMoves);
    if (!copy) return;
    // The copy becomes a child of the form, so the piece's position goes through world space into
    // the form's own coordinates; so does the counter's origin below.
    const Vec2 world = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
    copy->setPosition(form->convertToNodeSpace(world));
    copy->setScale(0.64f);
    form->addChild(copy, 20);
    const Vec2 end = form->convertToNodeSpace(counter->convertToWorldSpace(Vec2(0, 0)));
    const Vec2 start = copy->getPosition();
    // The draw of 0 to 3 gives a flight of 0.7, 0.8, 0.9 or 1.0 seconds.
    const float seconds = 0.7f + 0.1f * float(lookPick(*this, 4));
    RefPtr<Node> counterHold(counter);
    // The callback keeps a plain pointer to the level context, and the form may outlive the run.
    // The token tells whether the context still exists and must be tested before ctx is used; the
    // sound does not need it.
    const std::weak_ptr<void> alive = ctx->lifeToken();
    copy->runAction(Sequence::create({EaseIn::create(BezierTo::create(seconds, BezierConfig{start, start, end}), 1.f),
                                      CallFunc::create([counterHold, ctx, alive] {
                                          fw::SoundManager::getInstance().playSound("sounds/battle_goal_get.mp3");
                                          if (alive.expired()) return;
                                          if (Node* p = ctx->fx().createParticle("+3")) counterHold->addChild(p);
                                      }),
                                      RemoveSelf::create()}));
}

// ---- Butterfly ----

int ButterflyBoxSprite::trackTypeFor(int col, float a, bool above, bool r) {
    // Angle 0 stands for a target in the same column, above or below. Going up needs no detour;
    // going down swings out to the right, or to the left in column 8, where there is no room on
    // the right.
    if (a == 0.f) return above ? 0 : (col == 8 ? 5 : 2);
    // From column 0 a target in another column lies to the right, so the angle is positive and the
    // detours go right. Column 8 is the mirror image.
    if (col == 0) {
        if (a <= 45.f) return 0;
        if (a <= 135.f) return 1;
        return 2;
    }
    if (col == 8) {
        if (a >= -45.f) return 0;
        if (a > -135.f) return 4;
        return 5;
    }
    // In the inner columns, r chooses between two routes for the same angle. At 90 degrees it
    // gives track 1, a short swing to the right, or track 6, a longer one round the left.
    if (a > 0.f && a <= 45.f) return r ? 6 : 0;
    if (a > 45.f && a <= 135.f) return r ? 1 : 6;
    if (a > 135.f) return r ? 2 : 6;
    if (a >= -45.f) return r ? 3 : 0;
    if (a >= -135.f) return r ? 4 : 3;
    return r ? 5 : 3;
}

// Lists the detour points between start and target, leaving out both. From (100, 100) with a step
// of 40, shape 3 gives (140, 140), (180, 100) and (140, 60), an arc over the top to the right and
// down; shapes 4 to 6 mirror 1 to 3. Other numbers give no points.
std::vector<Vec2> ButterflyBoxSprite::shapePoints(int t, const Vec2& p, float s) {
    switch (t) {
        case 1: return {p + Vec2(s, s)};
        case 2: return {p + Vec2(s, s), p + Vec2(2 * s, 0)};
        case 3: return {p + Vec2(s, s), p + Vec2(2 * s, 0), p + Vec2(s, -s)};
        case 4: return {p + Vec2(-s, s)};
        case 5: return {p + Vec2(-s, s), p + Vec2(-2 * s, 0)};
        case 6: return {p + Vec2(-s, s), p + Vec2(-2 * s, 0), p + Vec2(-s, -s)};
        default: return {};
    }
}

void ButterflyBoxSprite::destroy() {
    if (topKindAt(*this) == candy::kChargeBox) {
        BoxSprite::destroy();
        return;
    }
    if (destroyed) return;
    LevelController* lc = levelController();
    // While the level is ending, the butterfly goes at once without choosing a target or flying.
    if (lc && lc->isLevelEnding) {
        BoxSprite::destroy();
        leave();
        return;
    }
    // Set before the neighbours are handled and the flight begins, so a second hit during the
    // flight returns at the test above.
    destroyed = true;
    deleteOthers();
    flyToTarget();
}

void ButterflyBoxSprite::changeLayerAndCreateFlyingAni() {
    Node* ani = getAnimation();
    if (!ani || !board || !board->effectLayer) return;
    // Taking the node from its parent gives up the parent's reference; this one keeps the
    // butterfly alive until the effect layer holds it.
    RefPtr<BoxSprite> self(this);
    if (getParent() != board->effectLayer) {
        removeFromParentAndCleanup(false);
        board->effectLayer->addChild(this);
    }
    const Vec2 at = ani->getPosition();
    removeChild(ani, true);
    if (element && element->openAnimation.aniID != -1) {
        BoardFx& fx = fxOf(*this);
        if (Node* flying = fx.createAnimation(element->openAnimation)) {
            fx.setPlayState(flying, fw::ANI_PLAY_LOOP);
            flying->setPosition(at);
            flying->setName("element_ani");
            addChild(flying, 10);
        }
    }
}

// Locks the butterfly's own cell, asks the board for a target, reserves it and starts the flight.
// The lock on the start cell is released on both ways out: here when there is no target, or in
// flyComplete after landing.
void ButterflyBoxSprite::flyToTarget() {
    if (!board) {
        leave();
        return;
    }
    // Held as taken until it lands: the level run waits for the flight.
    state = PIECE_REMOVED;
    startRow = row;
    startCol = col;
    changeLayerAndCreateFlyingAni();
    board->addButterflyTargetLockVec(CurButterflyTargetData{row, col});
    // The floor is read at the start, since it affects the choice of target now and the spreading
    // of gold on landing.
    fromGoldFloor = Board::inBoard(row, col) && board->cell(row, col).bottomType == candy::kGoldenFloor;
    const CurButterflyTargetData target = board->findTarget(fromGoldFloor);
    if (target.row == -1 || target.col == -1) {
        board->deleteButterflyTargetLockVec(CurButterflyTargetData{row, col});
        leave();
        return;
    }
    targetRow = target.row;
    targetCol = target.col;
    // Reserves the target for the length of the flight. The removed state is a mark, not a
    // removal: flyComplete sets the piece back to idle before it deletes it. A treasure keeps its
    // state because the landing does not take it.
    board->changeIsCanBeTrigger(targetRow, targetCol, false);
    if (BoxSprite* p = board->getCandy(targetRow, targetCol))
        if (p->type != candy::kTreasure) p->state = PIECE_REMOVED;
    initFlyTrack();
    fly();
}

void ButterflyBoxSprite::initFlyTrack() {
    targetPosition = cellCenter(targetRow, targetCol);
    const Vec2 here = cellCenter(row, col);
    // angleTo would give 180 for a target straight below, so the same column is forced to 0 and
    // the above flag carries the difference into trackTypeFor.
    const float a = targetCol == col ? 0.f : angleTo(here, targetPosition);
    const bool above = targetRow > row;
    bool r = false;
    // One chance in three for r. The draw is made only where trackTypeFor uses it; drawing in the
    // other cases would shift the later play draws of the run.
    if (col > 0 && col < 8 && a != 0.f) r = playPick(*this, 3) == 1;
    trackType = trackTypeFor(col, a, above, r);
}

void ButterflyBoxSprite::fly() {
    fw::SoundManager::getInstance().playSound("sounds/battle_butterfly_die.mp3");
    // Tracks 1 to 6 have detour points; track 0 flies a single bent curve to the target.
    if (trackType >= 1 && trackType <= 6) curveWithPointsFly();
    else curveLineFly();
}

// Turns towards the point at once, then corrects the heading every 0.1 s, because the curve keeps
// changing the direction to the point. Any earlier timer of that name is dropped first.
void ButterflyBoxSprite::rotateToTarget(const Vec2& point) {
    currentPoint = point;
    unschedule("faceToTargetPoint");
    runAction(RotateTo::create(pointTime, angleTo(getPosition(), point)));
    schedule([this](float dt) { faceToTargetPoint(dt); }, 0.1f, "faceToTargetPoint");
}

void ButterflyBoxSprite::faceToTargetPoint(float) {
    // Within one unit of the point, the direction changes wildly with small movements, so the last
    // heading is kept.
    if (getPosition().distance(currentPoint) < 1.f) return;
    runAction(RotateTo::create(0.1f, angleTo(getPosition(), currentPoint)));
}

void ButterflyBoxSprite::faceToNextPoint(float) {
    if (getPosition().distance(currentPoint) < 1.f) return;
    runAction(RotateTo::create(0.2f, angleTo(getPosition(), currentPoint)));
}

// Moves the heading on to the next path point. It is called once directly at the start and then by
// its timer, and it stops that timer when the points run out.
void ButterflyBoxSprite::refreshTargetPoint(float) {
    if (pointIndex >= static_cast<int>(pathPoints.size())) {
        unschedule("refreshTargetPoint");
        return;
    }
    currentPoint = pathPoints[static_cast<size_t>(pointIndex++)];
    unschedule("faceToTargetPoint");
    unschedule("faceToNextPoint");
    // The difference is brought into the range -180 to 180 before its size is judged. From a
    // rotation of 170 to an angle of -170 the raw value is -340, which becomes 20, so this counts
    // as a small turn and does not get the longer time meant for turns above 80.
    float turn = angleTo(getPosition(), currentPoint) - getRotation();
    while (turn > 180.f) turn -= 360.f;
    while (turn < -180.f) turn += 360.f;
    runAction(RotateTo::create(std::fabs(turn) > 80.f ? pointTime * 1.3f : pointTime, angleTo(getPosition(), currentPoint)));
    schedule([this](float dt) { faceToNextPoint(dt); }, 0.1f, "faceToNextPoint");
}

void ButterflyBoxSprite::curveLineFly() {
    rotateToTarget(targetPosition);
    const Vec2 start = getPosition();
    const Vec2 off = targetPosition - start;
    const Vec2 bend(off.x * float(lookPick(*this, 9)) * 0.1f, off.y * float(lookPick(*this, 9)) * 0.1f);
    // The single curve takes three point times, whatever the distance.
    flightSeconds = pointTime * 3.f;
    Action* a = runAction(Sequence::create(
        {EaseSineInOut::create(BezierTo::create(flightSeconds, BezierConfig{start, start + bend, targetPosition})),
         CallFunc::create([this] { flyComplete(); })}));
    if (a) a->setTag(kFlightTag);
}

void ButterflyBoxSprite::curveWithPointsFly() {
    const Vec2 start = getPosition();
    // Shape 3 gives three detour points; with the target added, pathPoints has four entries, and
    // the spline has five because it also needs the start. The target is added even when a shape
    // has no points, so the divisions by the size below are never by zero.
    pathPoints = shapePoints(trackType, start, float(curveStep));
    pathPoints.push_back(targetPosition);
    std::vector<Vec2> spline{start};
    spline.insert(spline.end(), pathPoints.begin(), pathPoints.end());
    // The flight grows a little longer for good: 0.01..0.05 s per point, a play draw (it decides when
    // the level goes on).
    pointTime += 0.01f * float(1 + playPick(*this, 5));
    // With a pointTime of 0.3 and four points, the flight lasts 1.2 s unless minFlightTime is
    // longer. The heading timer divides the final value by the number of points, so it stays in
    // step with a flight stretched to the minimum.
    flightSeconds = std::max(minFlightTime, pointTime * float(pathPoints.size()));
    pointIndex = 0;
    refreshTargetPoint(0.f);
    schedule([this](float dt) { refreshTargetPoint(dt); }, flightSeconds / float(pathPoints.size()), "refreshTargetPoint");
    Action* a = runAction(Sequence::create({CardinalSplineTo::create(flightSeconds, spline, -1.f),
                                            CallFunc::create([this] { flyComplete(); })}));
    if (a) a->setTag(kFlightTag);
}

// Lands the butterfly: stops the heading timers, spreads gold, hits the target, runs the special
// effect, then releases the locks and leaves. The target is looked up again by its cell, since the
// piece there may have changed during the flight.
void ButterflyBoxSprite::flyComplete() {
    unschedule("faceToTargetPoint");
    unschedule("faceToNextPoint");
    unschedule("refreshTargetPoint");
    RefPtr<BoxSprite> self(this);
    RefPtr<Board> b(board);
    if (!b) return;
    const int r = targetRow, c = targetCol;
    BoxSprite* target = Board::inBoard(r, c) ? b->getCandy(r, c) : nullptr;
    // This comes before the hit because it depends on the target's kind and on the cover as they
    // stand on landing. Gold spreads to a cell with a coloured piece, no conveyor and no cover
    // other than a stick.
    if (fromGoldFloor && Board::inBoard(r, c)) {
        CellInfo& at = b->cell(r, c);
        const bool uncovered = at.topType <= 0 || candy::isStick(at.topType);
        if (uncovered && !at.hasConveyor() && target && candy::isColoredKind(target->type))
            at.bottomType = candy::kGoldenSpread;
    }
    if (target && target->type == candy::kTreasure) {
        // A treasure is never taken by a butterfly.
    } else if (target) {
        // Undoes the reservation made in flyToTarget, so the piece goes into its deletion as an
        // idle one.
        target->state = PIECE_IDLE;
        target->setFloorCollectWithCandyType(type);
        // The death sound is played here, not through the removal's clean-up: that would hold the piece
        // until its dead animation ends, so the landing would take longer where animations play.
        if (candy::isNormalColor(target->type)) fw::SoundManager::getInstance().playSound("sounds/battle_normal_die.mp3");
        b->deleteBoxSprite(target, -1, true, -1, true, true, false);
    } else if (Board::inBoard(r, c)) {
        // Without a piece, the hit goes to the cover, and to the floor only when there is no
        // cover. A golden floor is left alone.
        BoxSprite* node = b->getTop(r, c);
        if (!node) {
            node = b->getBottom(r, c);
            if (node && node->type == candy::kGoldenFloor) node = nullptr;
        }
        if (node) b->deleteBoxSprite(node, -1, true, -1, true, true, false);
    }
    // The kind is a base number plus the colour: specialType 1 with colour 2 gives 59 + 2 = 61.
    // The board effect runs even when the element or its animation is missing, so play does not
    // depend on the display.
    if (specialType >= 1 && specialType <= 3) {
        const int colour = candy::colorOf(type);
        const CandyAndTargetID kind = (specialType == 1 ? 59 : specialType == 2 ? 49 : 69) + colour;
        auto* elements = qel::RunDataManager::getInstance().getTable<qel::RDElementData>(qel::RunDataManager::ELEMENT);
        const qel::Element* e = elements ? elements->getElementByType(kind) : nullptr;
        if (e && e->deadAnimation.aniID != -1) b->showAnimationEffect(b.get(), e->deadAnimation, getPosition(), 20, false, nullptr);
        if (Board::inBoard(r, c)) b->doSpecialItemLogic(kind, r, c);
    }
    b->deleteButterflyTargetLockVec(CurButterflyTargetData{r, c});
    b->deleteButterflyTargetLockVec(CurButterflyTargetData{startRow, startCol});
    leave();
}

// Common end of the ways out in this class. A butterfly the board no longer lists is not removed
// and counted again, and the reference held here keeps it alive until the callback has returned.
void ButterflyBoxSprite::leave() {
    RefPtr<BoxSprite> self(this);
    if (!board || board->candies.contains(this)) removeAndCount();
    // The callback is moved out and the field cleared before the call, so it runs once at most,
    // even if it leads back here, and it may set a new one.
    std::function<void()> then = std::move(afterLeaving);
    afterLeaving = nullptr;
    if (then) then();
}
