// The board side of the five in-level boosters: which pieces each accepts, the aiming marks, the use
// animation and the effect, and how a use is counted and paid for.
#include <algorithm>
#include <vector>

#include "board/play/Board.h"
#include "board/play/InteractionController.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "board/play/PlayEffectLogic.h"
#include "board/play/SpecialItemLogic.h"
#include "data/analytics/DcUtil.h"
#include "data/analytics/GameInfoStats.h"
#include "data/analytics/PlayerClassify.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/MissionSystem.h"
#include "data/rundata/RDGeneralData.h"
#include "data/rundata/RDPropData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/teach/TeachManager.h"

using namespace engine;

namespace {

// Null until the general settings table can be had, so callers test the result before they read a
// column.
const qel::General* general() {
    auto* t = qel::RunDataManager::getInstance().getTable<qel::RDGeneralData>(qel::RunDataManager::GENERAL);
    return t ? t->getGeneralData() : nullptr;
}

// Null when the table is missing; usePropAfterAni then takes its path without an animation.
const qel::Prop* propRecord(int type) {
    auto* t = qel::RunDataManager::getInstance().getTable<qel::RDPropData>(qel::RunDataManager::PROP);
    return t ? t->getPropByType(type) : nullptr;
}

// The aiming mark of a general-settings column.
enum MarkColumn { MARK_CELL = 0, MARK_HAMMER = 1, MARK_CROSS = 2, MARK_COLOR = 3, MARK_EXCHANGE = 5 };

// Column n maps to field anim(n + 1), so MARK_EXCHANGE = 5 gives anim6. The result points into the
// settings record itself and is not a copy. Without settings it is null, and addMark then draws
// nothing.
const fw::AnimationID* markAnimation(MarkColumn column) {
    const qel::General* g = general();
    if (!g) return nullptr;
    switch (column) {
        case MARK_CELL: return &g->anim1;
        case MARK_HAMMER: return &g->anim2;
        case MARK_CROSS: return &g->anim3;
        case MARK_COLOR: return &g->anim4;
        case MARK_EXCHANGE: return &g->anim6;
    }
    return nullptr;
}

// These strings are the item names sent with the level's use statistics in countAndPayProp, so
// changing one splits the counts of that booster. A type outside the five gives an empty name.
const char* popCountName(GamePropsType type) {
    switch (type) {
        case GAME_PROPS_HAMMER: return "item01";
        case GAME_PROPS_CROSS: return "item02";
        case GAME_PROPS_COLOR: return "item03";
        case GAME_PROPS_REFRESH: return "item04";
        case GAME_PROPS_EXCHANGE: return "item05";
        default: return "";
    }
}

// True means refused. The test looks at the piece's kind first and then at the cover kind of its
// cell, where a charge box is the one cover that refuses; other covers are accepted. A piece
// outside the grid has no cell to ask, so its kind alone decides.
bool hammerAndCrossRefuse(const Board& b, const BoxSprite* piece) {
    if (!piece || piece->type == candy::kTreasure || piece->type == candy::kColorBomb) return true;
    const CellInfo* c = Board::inBoard(piece->row, piece->col) ? &b.cell(piece->row, piece->col) : nullptr;
    return c && c->topType == candy::kChargeBox;
}

}  // namespace

// ---- Acceptance ----

bool Board::canUseHammer(BoxSprite* piece) const { return !hammerAndCrossRefuse(*this, piece); }

// Judges the aimed piece alone, by the hammer's rule; what stands on the rest of the row and
// column has no say.
bool Board::canUseCross(BoxSprite* piece) const { return !hammerAndCrossRefuse(*this, piece); }

// Needs a coloured kind, because the effect is run with that kind, and a cell that is movable. The
// grid test stands before cell(), which indexes the array without a check of its own.
bool Board::canUseColor(BoxSprite* piece) const {
    return piece && inBoard(piece->row, piece->col) && candy::isColoredKind(piece->type) &&
           cell(piece->row, piece->col).isMovable();
}

// Piece and cell are asked separately: the piece must be movable, and so must the cell, except
// that a stick cover passes even on a cell that is not. The neighbour it is exchanged with gets no
// such exception, see getExchangeDirectionBoxSprite.
bool Board::canUseExchange(BoxSprite* piece) const {
    if (!piece || !inBoard(piece->row, piece->col) || !piece->isMovable()) return false;
    const CellInfo& c = cell(piece->row, piece->col);
    return c.isMovable() || candy::isStick(c.topType);
}

// A miss leaves col and row at -1, but the slot is filled in either way. Without a level
// controller the board gives its own slot. The cast is there because convertToNodeSpace is called
// on a non-const node.
IntPos Board::touchAt(const Vec2& worldPoint) const {
    IntPos at;
    at.slot = levelController ? levelController->currentBoardSlot : slot_;
    const Vec2 p = const_cast<Board*>(this)->convertToNodeSpace(worldPoint);
    if (BoxSprite* piece = getTouchBoxSprite(candies, p)) {
        at.col = piece->col;
        at.row = piece->row;
    }
    return at;
}

// ---- Aiming marks ----

namespace {

// Adds one looping mark at the cell's centre and returns it, or returns null when nothing was
// drawn: outside the grid, on a hole, or without a layer, context or animation. Most callers
// ignore the result, so a hole simply leaves a gap in the pattern.
Node* addMark(Board& b, MarkColumn column, int row, int col) {
    if (!b.aimLayer || !Board::inBoard(row, col) || b.cell(row, col).isHole || !b.context()) return nullptr;
    const fw::AnimationID* id = markAnimation(column);
    if (!id) return nullptr;
    BoardFx& fx = b.context()->fx();
    Node* mark = fx.createAnimation(*id);
    if (!mark) return nullptr;
    fx.setPlayState(mark, fw::ANI_PLAY_LOOP);
    mark->setPosition(cellCenter(row, col));
    b.aimLayer->addChild(mark);
    return mark;
}

}  // namespace

// The old marks go before the null test, so a call with null just clears the aim. The other draw
// functions keep this order too.
void Board::drawSingleHammer(BoxSprite* piece) {
    closePropUseRect();
    if (!piece) return;
    addMark(*this, MARK_CELL, piece->row, piece->col);
    addMark(*this, MARK_HAMMER, piece->row, piece->col);
}

void Board::drawCrossHammer(BoxSprite* piece) {
    closePropUseRect();
    if (!piece) return;
    // The row is marked in full, then the column without the crossing cell, which would otherwise
    // get two marks. For a piece at row 2, column 5 that is 9 + 8 = 17 cell marks, less one for
    // each hole, and then the cross mark on the piece.
    for (int c = 0; c < kBoardSize; ++c) addMark(*this, MARK_CELL, piece->row, c);
    for (int r = 0; r < kBoardSize; ++r)
        if (r != piece->row) addMark(*this, MARK_CELL, r, piece->col);
    addMark(*this, MARK_CROSS, piece->row, piece->col);
}

void Board::drawOneColorHammer(BoxSprite* piece) {
    closePropUseRect();
    if (!piece) return;
    const int colour = candy::colorOf(piece->type);
    // Colour 0 means no colour. Without this test a colourless piece would mark the other
    // colourless pieces on the board; now it gets just its own mark below.
    if (colour != 0) {
        for (int i = 0; i < kBoardCells; ++i) {
            const int r = cellIndexRow(i), c = cellIndexCol(i);
            BoxSprite* p = getCandy(r, c);
            const int top = cell(r, c).topType;
            // Pieces under a cover or a charge box are passed over even when their colour matches.
            if (!p || candy::colorOf(p->type) != colour || candy::isCover(top) || top == candy::kChargeBox) continue;
            addMark(*this, MARK_CELL, r, c);
        }
    }
    addMark(*this, MARK_COLOR, piece->row, piece->col);
}

// Gives the neighbour only when it can really move: its cell must be in the grid, no hole and
// movable, and must hold a movable piece. At row 0, EXCHANGE_DOWN leads to row -1 and returns
// null; the grid test has to come first because cell() would index outside the array.
BoxSprite* Board::getExchangeDirectionBoxSprite(BoxSprite* piece, int direction) const {
    if (!piece) return nullptr;
    int r = piece->row, c = piece->col;
    switch (direction) {
        case EXCHANGE_LEFT: --c; break;
        case EXCHANGE_UP: ++r; break;
        case EXCHANGE_RIGHT: ++c; break;
        case EXCHANGE_DOWN: --r; break;
        default: return nullptr;
    }
    if (!inBoard(r, c) || cell(r, c).isHole || !cell(r, c).isMovable()) return nullptr;
    BoxSprite* n = getCandy(r, c);
    return n && n->isMovable() ? n : nullptr;
}

void Board::drawExchangeItem(BoxSprite* piece) {
    closePropUseRect();
    // While a tutorial runs, the old marks are cleared but no new ones are drawn.
    if (!piece || fw::TeachManager::getInstance().isTeachRunning()) return;
    std::vector<BoxSprite*> neighbours;
    // Relies on the four directions being numbered 0 to 3 without a gap. Their order is also the
    // order in which the arrow visits the neighbours.
    for (int d = EXCHANGE_LEFT; d <= EXCHANGE_DOWN; ++d)
        if (BoxSprite* n = getExchangeDirectionBoxSprite(piece, d)) {
            neighbours.push_back(n);
            addMark(*this, MARK_CELL, n->row, n->col);
        }
    // Without a neighbour there is no arrow either, which also keeps an empty sequence out of the
    // endless repeat below.
    if (neighbours.empty()) return;
    Node* arrow = addMark(*this, MARK_EXCHANGE, piece->row, piece->col);
    if (!arrow) return;
    const Vec2 home = cellCenter(piece->row, piece->col);
    std::vector<FiniteTimeAction*> loop;
    for (BoxSprite* n : neighbours) {
        // Each neighbour adds three steps: a one-second glide with a fade to opacity 50, a jump
        // home and full opacity again. The jump is needed because MoveTo starts from where the
        // arrow stands. Four neighbours make 12 steps and a round of 4 seconds.
        loop.push_back(Spawn::create({MoveTo::create(1.0f, cellCenter(n->row, n->col)), FadeTo::create(1.0f, 50)}));
        loop.push_back(Place::create(home));
        loop.push_back(FadeTo::create(0.f, 255));
    }
    arrow->runAction(RepeatForever::create(Sequence::create(loop)));
}

// ---- Use ----

void Board::usePropAfterAni(GamePropsType type, BoxSprite* piece) {
    // Accepts the hammer, cross and colour boosters, by their order in the enum. Leaving here is
    // free of side effects: no hold has been taken and nothing is paid.
    if (!piece || type < GAME_PROPS_HAMMER || type > GAME_PROPS_COLOR) return;
    PieceRef aimed(piece);
    // The steps below run from the board's own actions or from its child animation, so the board lives
    // while they run (they hold no reference to it, which would keep it alive past the level).
    Board* board = this;
    // The effect on the aimed piece, when it is still on this board.
    auto apply = [board, aimed, type] {
        BoxSprite* p = aimed.get();
        // The piece can be matched or removed while the animation plays, so it is looked up again
        // at the moment of use. If it is gone, nothing is paid, since payment sits inside the use
        // functions. The end of the use must be reported here, because those functions would have
        // done it.
        if (!p || !board->candies.contains(p)) {
            engine::logWarning("Board: the piece aimed at by booster %d left the board before its use", int(type));
            if (board->context()) board->context()->boosters().boosterUseEnded();
            return;
        }
        if (type == GAME_PROPS_HAMMER) board->useSingleHammer(p);
        else if (type == GAME_PROPS_CROSS) board->useCrossHammer(p);
        else board->useColorHammer(p);
    };
    if (type == GAME_PROPS_HAMMER) fw::SoundManager::getInstance().playSound("sounds/battle_use_item1.mp3");

    const qel::Prop* record = propRecord(type);
    Node* animation = record && context_ ? context_->fx().createAnimation(record->useAnimation) : nullptr;
    // One hold covers the wait, and each path below releases it exactly once. A new path must do
    // the same, or the board stays busy.
    holdTriggering();
    if (!animation) {
        // Without its animation the booster still acts: the hammer at its hit time, the others at once.
        engine::logWarning("Board: booster %d has no use animation; it acts without one", int(type));
        if (type == GAME_PROPS_HAMMER) {
            // The effect comes before the release, so the board stays busy until the hammer has
            // struck.
            runAction(Sequence::create({DelayTime::create(kHammerHitDelay), CallFunc::create([board, apply] {
                                            apply();
                                            board->releaseTriggering();
                                        })}));
        } else {
            // Here the release precedes the effect, as in the animated path for the cross and
            // colour boosters; the hammer does it the other way round.
            releaseTriggering();
            apply();
        }
        return;
    }
    BoardFx& fx = context_->fx();
    animation->setPosition(cellCenter(piece->row, piece->col));
    addChild(animation, kUseAnimationZ);
    fx.setPlayState(animation, fw::ANI_PLAY_ONCE);
    // Hidden at once, removed on a later frame (never from inside its own callback).
    auto finish = [animation] {
        animation->setVisible(false);
        // The reference keeps the node alive until the deferred call runs, even if its parent lets
        // go of it first.
        RefPtr<Node> keep(animation);
        Scheduler::runOnMainThread([keep] { keep->removeFromParent(); });
    };
    // The hammer strikes at a fixed 0.66 seconds into its animation, not at the end, and the
    // animation is hidden right after. The other two wait for the player to report the end.
    if (type == GAME_PROPS_HAMMER) {
        animation->runAction(Sequence::create({DelayTime::create(kHammerHitDelay), CallFunc::create([board, apply, finish] {
                                                   apply();
                                                   board->releaseTriggering();
                                                   finish();
                                               })}));
    } else {
        // The flag is shared because a std::function can be copied, and a plain captured bool
        // would then differ between copies. A second pass would release a hold that belongs to
        // another effect and apply the booster twice.
        auto done = std::make_shared<bool>(false);
        fx.setPlayOverFunction(animation, [board, apply, finish, done] {
            if (*done) return;  // once, also should the player report its end again
            *done = true;
            board->releaseTriggering();
            apply();
            finish();
        });
    }
}

void Board::countAndPayProp(GamePropsType type) {
    // Stands before the two early returns, so tutorial uses and uses already paid for are counted
    // in this statistic but in none of those below.
    GameInfoStats::getInstance().statsEvent(4, type);
    LevelContext* ctx = context_;
    if (ctx && ctx->boosters().isBoosterTeach(type)) return;
    // Asked after the tutorial test, so a tutorial use never takes the aim's payment. A board
    // without an interaction controller skips the question and pays.
    if (interactionController && !interactionController->takeAimPayment()) {
        engine::logWarning("Board: booster %d was already paid for this aim", int(type));
        return;
    }
    if (qel::RDBehaviorData* store = qel::UserBehaviorAnalyze::getInstance().getBehaviorData()) {
        store->setTrait(qel::RDGameTrait::BoostersUsed, store->trait(qel::RDGameTrait::BoostersUsed) + 1);
        store->save(qel::SaveType::Behavior);
    }
    PlayerClassify::getInstance().StartCheckEventByType(4, -1);
    const int levelNumber = levelController ? levelController->levelNumber() : 0;
    DcUtil::statsLevelPopCount(levelNumber, popCountName(type), 1);
    MissionSystem::getInstance().changeMissionTypeFinish(MissionSystem::MISSION_USE_PROP,
                                                         MissionSystem::MISSION_INDEX_USE_PROP, 1);
    GameData* data = GameData::getInstance();
    // The stock is touched only when no time-limited item could be used. A stock of 3 becomes 2,
    // and a stock of 0 stays 0 because max(0, -1) is 0.
    if (!data->useTimeLimitPropByType(type)) data->setProp(type, std::max(0, data->getProp(type) - 1));
}

namespace {
void endUse(Board& b) {
    if (b.context()) b.context()->boosters().boosterUseEnded();
}
}  // namespace

void Board::useSingleHammer(BoxSprite* piece) {
    countAndPayProp(GAME_PROPS_HAMMER);
    if (piece) {
        // Both flags are set before the removal, while the piece is still in play, and only on a
        // board that has collecting floors.
        if (!collectFloors.empty()) {
            isCollectFloorRunning = true;
            piece->floorCollectMark = true;
        }
        // The last argument leaves out the die sound; the hammer's own sound was started in
        // usePropAfterAni.
        deleteBoxSprite(piece, -1, true, -1, true, true, false);
        shakeNode(Director::getInstance().getRunningScene(), 0.3f, 0.f, PlayEffectLogic::lookDraws(this));
    }
    endUse(*this);
}

void Board::useCrossHammer(BoxSprite* piece) {
    countAndPayProp(GAME_PROPS_CROSS);
    if (piece && context_) {
        const bool floors = !collectFloors.empty();
        // This flag is static and so shared by all boards. It is raised only around the line
        // effect and lowered afterwards, or later line effects would collect floors too.
        if (floors) SpecialItemLogic::forceFloorCollect = true;
        // The colours of the two lines are drawn from the level's rule source, the horizontal first.
        const CandyAndTargetID horizontal = candy::kHorizontalFirst + context_->random().random(6);
        // Two separate statements fix the order of the draws. As arguments of one call they could
        // be evaluated in either order, and the same random sequence would then give other
        // colours.
        const CandyAndTargetID vertical = candy::kVerticalFirst + context_->random().random(6);
        context_->specials().doLineAndLineLogicWithEffect(*this, piece->row, piece->col, horizontal, vertical);
        if (floors) {
            isCollectFloorRunning = true;
            piece->floorCollectMark = true;
            SpecialItemLogic::forceFloorCollect = false;
        }
        // The aimed piece gets a removal of its own, besides what the two lines do.
        deleteBoxSprite(piece, -1, true, -1, true, true, false);
    }
    endUse(*this);
}

void Board::useColorHammer(BoxSprite* piece) {
    countAndPayProp(GAME_PROPS_COLOR);
    if (piece && context_ && candy::isColoredKind(piece->type)) {
        // The kind of the aimed piece is handed over as the target colour, which is why a kind
        // without colour is kept out.
        context_->specials().doFiveItemLogicWithCloud(*this, piece->row, piece->col, piece->type);
        if (!collectFloors.empty()) isCollectFloorRunning = true;
    }
    endUse(*this);
}

void Board::useRefreshHammer() {
    countAndPayProp(GAME_PROPS_REFRESH);
    isCollectFloorRunning = true;
    std::vector<BoxSprite*> pieces;
    for (int i = 0; i < kBoardCells; ++i) {
        const int r = cellIndexRow(i), c = cellIndexCol(i);
        if (cell(r, c).isHole) continue;
        BoxSprite* p = getCandy(r, c);
        const int top = cell(r, c).topType;
        // Only plain coloured pieces take part, on cells that are uncovered or have just a stick.
        // Everything else keeps its place.
        if (p && candy::isNormalColor(p->type) && (top == 0 || candy::isStick(top))) pieces.push_back(p);
    }
    std::vector<std::pair<int, int>> cells;
    // The cells are copied before any piece moves, then shuffled, and piece k takes cell k. With
    // A, B, C on columns 0, 1, 2 and a shuffled list 2, 0, 1, A goes to 2, B to 0 and C to 1. The
    // list holds the same cells as before, so none is lost or used twice.
    for (BoxSprite* p : pieces) cells.emplace_back(p->row, p->col);
    if (cells.size() >= 2 && context_) context_->random().shuffle(cells);
    holdTriggering();
    for (size_t k = 0; k < pieces.size(); ++k) {
        BoxSprite* p = pieces[k];
        const int r = cells[k].first, c = cells[k].second;
        // The piece's cell changes at once, so the board never holds two pieces on one cell.
        p->row = r;
        p->col = c;
        // The node jumps to its new cell while its scale is 0, so the move is not seen. It then
        // grows to 0.9 and settles at 0.8.
        p->runAction(Sequence::create({ScaleTo::create(0.5f, 0.f), CallFunc::create([p, r, c] { p->setPos(r, c); }),
                                       EaseBounceOut::create(ScaleTo::create(0.3f, 0.9f)), ScaleTo::create(0.2f, 0.8f)}));
    }
    RefPtr<Board> self(this);
    // The delay matches the pieces' animation, 0.5 + 0.3 + 0.2 = 1 second. If one is changed the
    // other must follow, or the board is freed while pieces are still moving.
    runAction(Sequence::create({DelayTime::create(kRefreshSeconds), CallFunc::create([self] {
                                    self->setTouchEnabled(true);
                                    self->releaseTriggering();
                                })}));
    // Reported at once, while the pieces still shrink and grow; for the rest of that second the
    // hold keeps the board busy.
    endUse(*this);
}

void Board::useExchangeHammer(BoxSprite* first, BoxSprite* second) {
    countAndPayProp(GAME_PROPS_EXCHANGE);
    // Calls swap directly and not trySwapItem, and asks nothing here about whether the exchange
    // makes a match.
    if (first && second) swap(first, second);
    if (context_) context_->boosters().closeUsePropRect();
    isCollectFloorRunning = true;
    endUse(*this);
}
