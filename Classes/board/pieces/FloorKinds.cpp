// The floor tiles under the pieces: layered board floors, gold and honey floors, cleared or laid by the
// removals above them, and the dyeing and collect floors, which act on the piece above them when the
// board's obstacle turn runs them. Nothing here waits for an animation: a dyed piece is idle again on
// its own clock, so a floor whose animation or sound is missing never holds the turn.
#include "board/pieces/PieceKinds.h"

#include "board/play/Board.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "data/rundata/RDElementData.h"
#include "engine/actions/Actions.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"

using namespace engine;

namespace {

int topKindAt(const BoxSprite& p) {
    return p.board && Board::inBoard(p.row, p.col) ? p.board->cell(p.row, p.col).topType : 0;
}

// A floor acts on its piece only on a cell of the board that no cover, mask or charge box closes.
bool floorCanAct(const BoxSprite& floor) {
    if (!floor.board || !Board::inBoard(floor.row, floor.col)) return false;
    const int top = floor.board->cell(floor.row, floor.col).topType;
    return !(candy::isCover(top) || top == candy::kMask || top == candy::kChargeBox);
}

// The floor's own dead animation, played once on the board at its position; false without one.
bool playFloorAnimation(BoxSprite& floor, int z) {
    LevelContext* ctx = floor.context();
    if (!ctx || !floor.element || floor.element->deadAnimation.aniID == -1) return false;
    BoardFx& fx = ctx->fx();
    Node* ani = fx.createAnimation(floor.element->deadAnimation);
    if (!ani) return false;
    fx.setPlayState(ani, fw::ANI_PLAY_ONCE);
    ani->setPosition(floor.getPosition());
    floor.board->addChild(ani, z);
    RefPtr<Node> hold(ani);
    fx.setPlayOverFunction(ani, [hold] { fw::Tools::pushFunctionToTavoThread([hold] { hold->removeFromParent(); }); });
    return true;
}

}  // namespace

void BoardBoxSprite::destroy() {
    if (topKindAt(*this) == candy::kChargeBox) {
        BoxSprite::destroy();
        return;
    }
    if (destroyed) return;
    fw::SoundManager::getInstance().playSound("sounds/battle_wood_break.mp3");
    const bool inside = board && Board::inBoard(row, col);
    if (type > candy::kBoardFloorFirst && type <= candy::kBoardFloorLast) {
        if (inside) board->cell(row, col).bottomType = type - 1;
        showDeadEffect(nullptr);
        initWithType(type - 1);
        state = PIECE_IDLE;
        return;
    }
    if (inside) board->cell(row, col).bottomType = 0;
    BoxSprite::destroy();
}

void GoldenFloorBoxSprite::playOpenEffect() {
    Node* ani = getAnimation();
    LevelContext* ctx = context();
    if (ani && ctx && element && element->openAnimation.aniID != -1) {
        ctx->fx().resetAnimation(ani, element->openAnimation);
        ctx->fx().setPlayState(ani, fw::ANI_PLAY_ONCE);
        if (LevelController* lc = levelController()) lc->delay(0.3f);
        return;
    }
    const float to = getScaleX();
    setScale(0.f);
    runAction(ScaleTo::create(0.2f, to));
}

void HoneyFloorSprite::destroy() {
    if (topKindAt(*this) != candy::kChargeBox) {
        if (destroyed) return;
        if (board && Board::inBoard(row, col)) board->cell(row, col).bottomType = 0;
    }
    BoxSprite::destroy();
}

void DyeingFloorSprite::run() {
    if (!floorCanAct(*this)) return;
    BoxSprite* piece = board->getCandy(row, col);
    if (!piece) return;
    const int k = piece->type;
    CandyAndTargetID to = 0;
    if (candy::isNormalColor(k)) to = type - 159;
    else if (candy::isVerticalLine(k)) to = type - 110;
    else if (candy::isHorizontalLine(k)) to = type - 100;
    else if (candy::isBomb(k)) to = type - 90;
    else if (candy::isButterfly(k)) to = type + 260;
    else return;
    playFloorAnimation(*this, 5);
    fw::SoundManager::getInstance().playSound("sounds/battle_ranse.mp3");

    piece->countsForGoal = false;
    piece->playDeadEffect = false;
    piece->hitsNeighbours = false;
    piece->playDeadSound = false;
    piece->score = 0;
    piece->state = PIECE_TRANSFORMED;
    RefPtr<BoxSprite> old(piece);
    RefPtr<Board> b(board);
    const int r = row, c = col;
    auto replace = [old, b, r, c, to] {
        // A piece that an effect took meanwhile is not dyed back onto the cell.
        if (old->destroyed) return;
        old->destroy();
        if (b->getCandy(r, c)) return;
        BoxSprite* fresh = b->createBoxSprite(to);
        if (!fresh) return;
        fresh->setPos(r, c);
        fresh->state = PIECE_TRANSFORMED;
        const float sx = fresh->getScaleX(), sy = fresh->getScaleY();
        fresh->setScaleY(0.f);
        fresh->runAction(Sequence::create({ScaleTo::create(kGrowSeconds, sx, sy), DelayTime::create(kRestSeconds),
                                           CallFunc::create([fresh] { fresh->state = PIECE_IDLE; })}));
    };
    piece->runAction(Sequence::create({ScaleTo::create(kShrinkSeconds, piece->getScaleX(), 0.f), CallFunc::create(replace)}));
}

bool CollectFloorSprite::run() {
    if (!floorCanAct(*this)) return false;
    BoxSprite* piece = board->getCandy(row, col);
    if (!piece) return false;
    const int colour = type - 169;
    const int k = piece->type;
    const bool plain = candy::isNormalColor(k) && k == colour;
    const bool special = candy::isLineOrBomb(k) && candy::colorOf(k) == colour;
    if (!plain && !special) return false;
    RefPtr<BoxSprite> hold(piece);
    if (playFloorAnimation(*this, 7)) piece->hideDelay = 0.6f;
    if (plain) {
        piece->hideDelay = 0.6f;
        piece->floorCollectMark = true;
        piece->hitsNeighbours = false;
        piece->destroy();
    } else {
        board->deleteBoxSprite(piece, -1, true, -1, true, true, false);
    }
    fw::SoundManager::getInstance().playSound("sounds/battle_collected.mp3");
    return true;
}
