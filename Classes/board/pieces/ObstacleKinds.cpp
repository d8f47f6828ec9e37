// The blockers, covers and growing obstacles: what each answers and does when it is hit, and how rock,
// ice and infection find the cell they grow onto. The turn that makes them grow, and its order, is the
// board's (BoardObstacles.cpp).
#include "board/pieces/PieceKinds.h"

#include "board/play/Board.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "data/rundata/RDElementData.h"
#include "engine/actions/Actions.h"
#include "qelCore/sound/SoundManager.h"

using namespace engine;

namespace {

int topKindAt(const BoxSprite& p) {
    return p.board && Board::inBoard(p.row, p.col) ? p.board->cell(p.row, p.col).topType : 0;
}

// A cell without a cover over its piece: no top, or only a no-exchange stick.
bool uncovered(int top) { return top <= 0 || candy::isStick(top); }

void playSound(const char* path) { fw::SoundManager::getInstance().playSound(path); }

// The neighbours a growing obstacle looks at, in order: up, down, right, left.
constexpr int kGrowRow[4] = {1, -1, 0, 0};
constexpr int kGrowCol[4] = {0, 0, 1, -1};

// A layered obstacle loses one layer and stays on its cell, idle, showing the next kind.
void loseLayer(BoxSprite& node) {
    node.showDeadEffect(nullptr);
    node.initWithType(node.type - 1);
    node.state = PIECE_IDLE;
}

}  // namespace

void LevelGrowth::grew(Board& board, CandyAndTargetID kind) {
    LevelController* lc = board.levelController;
    if (!lc) return;
    bool any = false;
    for (LevelTarget& t : lc->targets) {
        if (t.type != kind) continue;
        // One more to clear; a count never goes below nothing collected.
        t.collected = std::max(0, std::min(t.required, t.collected) - 1);
        any = true;
    }
    if (any) lc->context().presenter().updateTargetInfo(*lc);
}

bool LevelGrowth::allowed(const Board& board) {
    const LevelController* lc = board.levelController;
    // A won or lost level keeps its targets: nothing grows once it is decided.
    return !lc || (lc->result() == LevelController::Result::Playing && !lc->isLevelEnding && !lc->isGoalAttainment());
}

// ---- Blocks, treasure, crown, shell ----

void BlockBoxSprite::destroy() {
    if (topKindAt(*this) == candy::kChargeBox) {
        BoxSprite::destroy();
        return;
    }
    if (destroyed) return;
    playSound("sounds/battle_wood_break.mp3");
    if (type > candy::kBlockFirst && type <= candy::kBlockLast) {
        loseLayer(*this);
        return;
    }
    BoxSprite::destroy();
}

void CrownBoxSprite::destroy() {
    if (destroyed) return;
    playSound("sounds/battle_treasure_get_box.mp3");
    BoxSprite::destroy();
}

void ShellObstacleSprite::destroy() {
    if (destroyed) return;
    BoxSprite::destroy();
}

void HoneyPotSprite::destroy() {
    // Under a charge box the box takes the hit and the pot stays as it was (hidden and claimed, it
    // would hold the board busy for good).
    if (topKindAt(*this) == candy::kChargeBox) {
        BoxSprite::destroy();
        return;
    }
    randomDeadVariant = false;
    Board* b = board;
    const int r = row, c = col;
    // The honey is laid when the clean-up runs (after the dead animation).
    cleanCallback = [b, r, c] {
        if (!b || !Board::inBoard(r, c)) return;
        CellInfo& cell = b->cell(r, c);
        if (cell.bottomType != 0 || cell.isHole) return;
        if (BoxSprite* honey = b->createBottomSprite(candy::kHoneyFloor)) {
            honey->setScale(0.8f);
            honey->setPos(r, c);
            cell.bottomType = candy::kHoneyFloor;
        }
    };
    state = PIECE_CLAIMED;
    setVisible(false);
    BoxSprite::destroy();
}

// ---- Covers ----

void TBoxBoxSprite::destroy() {
    if (topKindAt(*this) == candy::kChargeBox) {
        BoxSprite::destroy();
        return;
    }
    if (destroyed) return;
    const bool inside = board && Board::inBoard(row, col);
    if (type > candy::kCoverFirst && type <= candy::kCoverLast) {
        if (inside) board->cell(row, col).topType = type - 1;
        loseLayer(*this);
        return;
    }
    if (inside) {
        // The last layer takes a crown under it along.
        if (BoxSprite* piece = board->getCandy(row, col))
            if (piece->type == candy::kCrown) piece->destroy();
        board->cell(row, col).topType = 0;
    }
    BoxSprite::destroy();
}

// ---- Ice ----

void IceBoxSprite::playOpenEffect() {
    Node* ani = getAnimation();
    LevelContext* ctx = context();
    if (ani && ctx && element && element->openAnimation.aniID != -1) {
        BoardFx& fx = ctx->fx();
        fx.resetAnimation(ani, element->openAnimation);
        fx.setPlayState(ani, fw::ANI_PLAY_ONCE);
        if (Node* leaves = fx.createParticle("xxbs_yezi_01")) ani->addChild(leaves, 10);
        return;
    }
    const float to = getScaleX();
    setScale(0.f);
    runAction(ScaleTo::create(0.2f, to));
}

bool IceBoxSprite::makeIceNeighbour() {
    if (!board) return false;
    for (int i = 0; i < 4; ++i) {
        const int r = row + kGrowRow[i], c = col + kGrowCol[i];
        if (!Board::inBoard(r, c)) continue;
        CellInfo& cell = board->cell(r, c);
        BoxSprite* piece = board->getCandy(r, c);
        if (cell.isHole || !piece || board->getBottom(r, c) || !piece->isMovable()) continue;
        BoxSprite* ice = board->createBottomSprite(candy::kIce);
        if (!ice) return false;
        ice->setPos(r, c);
        cell.bottomType = candy::kIce;
        ice->playOpenEffect();
        LevelGrowth::grew(*board, candy::kIce);
        return true;
    }
    return false;
}

// ---- Rock and infection ----

void RockBoxSprite::destroy() {
    if (destroyed) return;
    if (board) board->isRockDestroyed = true;
    BoxSprite::destroy();
}

void RockBoxSprite::playOpenEffect() {
    setScale(0.5f);
    runAction(ScaleTo::create(0.2f, 0.8f));
}

bool RockBoxSprite::makeRockNeighbour() {
    if (!board) return false;
    for (int i = 0; i < 4; ++i) {
        const int r = row + kGrowRow[i], c = col + kGrowCol[i];
        if (!Board::inBoard(r, c)) continue;
        BoxSprite* piece = board->getCandy(r, c);
        if (!piece || !candy::isColoredKind(piece->type) || !uncovered(board->cell(r, c).topType)) continue;
        Board* b = board;
        // The piece goes at once: no effect, no score, no goal.
        b->takeOutPiece(piece);
        if (BoxSprite* rock = b->createBoxSprite(candy::kRock)) {
            rock->setPos(r, c);
            rock->playOpenEffect();
        }
        LevelGrowth::grew(*b, candy::kRock);
        return true;
    }
    return false;
}

std::vector<BoxSprite*> InfectionBlockBoxSprite::getCanInfectBoxSprite() const {
    std::vector<BoxSprite*> out;
    if (!board) return out;
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            if (dr == 0 && dc == 0) continue;
            const int r = row + dr, c = col + dc;
            if (!Board::inBoard(r, c)) continue;
            BoxSprite* piece = board->getCandy(r, c);
            if (piece && candy::isColoredKind(piece->type) && uncovered(board->cell(r, c).topType)) out.push_back(piece);
        }
    }
    return out;
}
