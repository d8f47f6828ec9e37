#include "board/pieces/PieceKinds.h"

#include <memory>

#include "board/play/Board.h"
#include "board/pieces/BoxSpritesFluctuationManager.h"
#include "board/play/PlayEffectLogic.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "data/rundata/RDElementData.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "qelCore/sound/SoundManager.h"

namespace {

using namespace engine;
using candy::inRange;

// The gold sound never overlaps itself: set while it plays, cleared by its finish callback.
bool g_goldSoundPlaying = false;

int topAt(const BoxSprite& p) {
    return p.board && Board::inBoard(p.row, p.col) ? p.board->cell(p.row, p.col).topType : 0;
}

}  // namespace

// ---- Coloured pieces ----

bool ColorBoxSprite::initWithType(CandyAndTargetID kind) {
    if (!BoxSprite::initWithType(kind)) return false;
    movable = true;
    return true;
}

void ColorBoxSprite::destroy() { colorDestroy(); }

void ColorBoxSprite::colorDestroy() {
    if (topAt(*this) == candy::kChargeBox) {
        BoxSprite::destroy();
        return;
    }
    if (board && !board->collectFloors.empty() && candy::isNormalColor(type) && !floorCollectMark) {
        const int bottom = Board::inBoard(row, col) ? board->cell(row, col).bottomType : 0;
        countsForGoal = countsForGoal && bottom == 169 + type;
    }
    if (destroyed) return;
    if (score > kMaxPieceScore) score = kMaxPieceScore;
    if (score != 0) showScoreEffect();
    if (hitsNeighbours) {
        deleteBlock();
        deleteBottom();
        deleteTop();
    } else {
        deleteBottom();
    }
    BoxSprite::destroy();
}

void ColorBoxSprite::showScoreEffect() {
    if (LevelContext* ctx = context()) ctx->presenter().showScorePopup(*this, score);
}

Color4B ColorBoxSprite::getColortype(CandyAndTargetID kind) {
    static const uint8_t rgb[6][3] = {{236, 51, 45}, {248, 154, 56}, {247, 232, 53},
                                      {54, 187, 181}, {46, 167, 203}, {176, 111, 191}};
    const int c = candy::colorOf(kind);
    if (c < 1 || c > 6) return Color4B(231, 56, 56, 255);
    return Color4B(rgb[c - 1][0], rgb[c - 1][1], rgb[c - 1][2], 255);
}

void ColorBoxSprite::deleteBottom() {
    if (!board || !Board::inBoard(row, col)) return;
    CellInfo& cell = board->cell(row, col);
    if (inRange(cell.bottomType, 20, 22))
        if (BoxSprite* floor = board->getBottom(row, col)) floor->destroy();
    if (cell.bottomType == candy::kGoldenSpread) {
        if (BoxSprite* gold = board->createBottomSprite(candy::kGoldenFloor)) {
            gold->setScale(0.8f);
            gold->setPos(row, col);
            cell.bottomType = candy::kGoldenFloor;
            gold->playOpenEffect();
            if (!g_goldSoundPlaying) {
                const int id = fw::SoundManager::getInstance().playSound("sounds/battle_gold_generate.mp3");
                // The flag is set only for a sound that started, so a refused sound never blocks later ones.
                if (id >= 0) {
                    g_goldSoundPlaying = true;
                    AudioEngine::getInstance().setFinishCallback(
                        id, [](int, const std::string&) { g_goldSoundPlaying = false; });
                }
            }
        }
    }
    if (cell.bottomType == candy::kIce)
        if (BoxSprite* ice = board->getBottom(row, col)) ice->destroy();
    if (cell.bottomType == candy::kHoneyFloor)
        if (BoxSprite* honey = board->getBottom(row, col)) honey->destroy();
}

void ColorBoxSprite::deleteBlock() {
    if (!board) return;
    static const int dr[4] = {1, -1, 0, 0}, dc[4] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
        const int r = row + dr[i], c = col + dc[i];
        if (!Board::inBoard(r, c)) continue;
        BoxSprite* p = board->getCandy(r, c);
        if (!p || board->cell(r, c).topType == candy::kChargeBox) continue;
        const int k = p->type;
        if (inRange(k, 10, 13) || k == candy::kRock || k == candy::kAddMoves || k == candy::kHoneyPot ||
            k == candy::kShell)
            board->deleteBoxSprite(p, -1, true, -1, true, true, false);
    }
}

void ColorBoxSprite::deleteTop() {
    if (!board) return;
    static const int dr[4] = {1, -1, 0, 0}, dc[4] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
        const int r = row + dr[i], c = col + dc[i];
        if (!Board::inBoard(r, c)) continue;
        const int top = board->cell(r, c).topType;
        const bool cover = inRange(top, 110, 113);
        if (!cover && !(top == candy::kChargeBox && removedByMatch)) continue;
        if (BoxSprite* t = board->getTop(r, c)) t->destroy();
    }
}

void ColorBoxSprite::deleteOthers() {
    if (hitsNeighbours) {
        deleteBlock();
        deleteBottom();
        deleteTop();
    } else {
        deleteBottom();
    }
}

void ColorBoxSprite::showPathFindingEffect() {
    if (!element || element->pathFindingAnimation.aniID == -1 || !board || !board->effectLayer) return;
    board->showAnimationEffect(board->effectLayer, element->pathFindingAnimation, getPosition(), 20, false, nullptr);
}

BoxSprite* ColorBoxSprite::changeBoxSprite(CandyAndTargetID kind, bool hitNeighbours) {
    fw::SoundManager::getInstance().playSound("sounds/battle_normal_change_special.mp3");
    score = 50;
    RefPtr<BoxSprite> self(this);
    Board* b = board;
    if (b) b->candies.eraseObject(this, true);
    // A converted piece stops counting for its goal before its removal (which counts at once).
    countsForGoal = false;
    if (hitNeighbours) destroy();
    else BoxSprite::destroy();
    if (!b) return nullptr;
    BoxSprite* made = b->createBoxSprite(kind);
    if (made) made->setPos(row, col);
    return made;
}

void VerticalBoxSprite::destroy() {
    if (destroyed) return;
    randomDeadVariant = false;
    colorDestroy();
}

void HorizontalBoxSprite::destroy() {
    if (destroyed) return;
    randomDeadVariant = false;
    colorDestroy();
}

void BombBoxSprite::destroy() {
    if (topAt(*this) == candy::kChargeBox) {
        BoxSprite::destroy();
        return;
    }
    if (destroyed) return;
    randomDeadVariant = false;
    if (playDeadEffect) {
        // The screen shakes for 0.3 s and the pieces around the blast ripple.
        shakeNode(Director::getInstance().getRunningScene(), 0.3f, 0.f, PlayEffectLogic::lookDraws(board));
        BoxSpritesFluctuationManager::getInstance().bombFluctuating(this, 1.f);
    }
    colorDestroy();
}

void FiveBoxSprite::destroy() {
    if (topAt(*this) == candy::kChargeBox) {
        BoxSprite::destroy();
        return;
    }
    if (destroyed) return;
    colorDestroy();
}

void ChanegColorBallSprite::destroy() {
    if (topAt(*this) == candy::kChargeBox) {
        BoxSprite::destroy();
        return;
    }
    if (destroyed) return;
    colorDestroy();
}

// ---- Other kinds ----

void TreasureBoxSprite::destroy() {
    if (topAt(*this) == candy::kChargeBox) {
        BoxSprite::destroy();
        return;
    }
    if (destroyed || !board || !Board::inBoard(row, col) || !board->cell(row, col).isTreasureExit) return;
    fw::SoundManager::getInstance().playSound("sounds/battle_treasure_land.mp3");
    if (LevelController* lc = levelController()) lc->movesSinceTreasure = 0;
    removeAndCount();
}

void AddMovesSprite::destroy() {
    if (topAt(*this) != candy::kChargeBox) {
        if (destroyed) return;
        // The moves are given in the logic; the flight to the moves counter only shows it.
        LevelController* lc = levelController();
        if (lc && !lc->isLevelEnding) lc->addMoves(3, true);
    }
    BoxSprite::destroy();
}

bool CollectFloorSprite::initWithType(CandyAndTargetID kind) {
    if (!BoxSprite::initWithType(kind)) return false;
    playDeadEffect = false;
    return true;
}

bool IConvoyer::initWithType(CandyAndTargetID kind, bool flag) {
    (void)flag;
    if (!BoxSprite::initWithType(kind)) return false;
    setScale(getScaleX() * 0.955f);
    return true;
}

// ---- The class of a kind ----

BoxSprite* createPieceOfKind(CandyAndTargetID k, int layer) {
    if (layer == 0) {
        if (inRange(k, 1, 6)) return createPiece<ColorBoxSprite>();
        if (inRange(k, 10, 13)) return createPiece<BlockBoxSprite>();
        if (k == 30) return createPiece<TreasureBoxSprite>();
        if (inRange(k, 50, 55)) return createPiece<VerticalBoxSprite>();
        if (inRange(k, 60, 65)) return createPiece<HorizontalBoxSprite>();
        if (inRange(k, 70, 75)) return createPiece<BombBoxSprite>();
        if (k == 80) return createPiece<FiveBoxSprite>();
        if (k == 90) return createPiece<RockBoxSprite>();
        if (k == 92) return createPiece<AddMovesSprite>();
        if (k == 100) return createPiece<CrownBoxSprite>();
        if (k == 150) return createPiece<HoneyPotSprite>();
        if (inRange(k, 190, 195)) return createPiece<ChanegColorBallSprite>();
        if (k == 280) return createPiece<InfectionBlockBoxSprite>();
        if (inRange(k, 300, 305)) return createPiece<ElfBoxSprite>();
        if (k == 410) return createPiece<ShellObstacleSprite>();
        if (inRange(k, 420, 425)) return createPiece<ButterflyBoxSprite>();
        return nullptr;
    }
    if (layer == 1) {
        if (inRange(k, 20, 22)) return createPiece<BoardBoxSprite>();
        if (k == 40) return createPiece<IceBoxSprite>();
        if (k == 130) return createPiece<GoldenFloorBoxSprite>();
        if (k == 151) return createPiece<HoneyFloorSprite>();
        if (inRange(k, 160, 165)) return createPiece<DyeingFloorSprite>();
        if (inRange(k, 170, 175)) return createPiece<CollectFloorSprite>();
        switch (k) {
            case 290: return createPiece<ConvoyerBoxSpriteCR>();
            case 291: return createPiece<ConvoyerBoxSpriteR>();
            case 292: return createPiece<ConvoyerBoxSpriteCD>();
            case 293: return createPiece<ConvoyerBoxSpriteD>();
            case 294: return createPiece<ConvoyerBoxSpriteCL>();
            case 295: return createPiece<ConvoyerBoxSpriteL>();
            case 296: return createPiece<ConvoyerBoxSpriteCU>();
            case 297: return createPiece<ConvoyerBoxSpriteU>();
            case 2900: return createPiece<ConvoyerBoxSpriteAgainstD>();
            case 2901: return createPiece<ConvoyerBoxSpriteAgainstR>();
            case 2902: return createPiece<ConvoyerBoxSpriteAgainstU>();
            case 2903: return createPiece<ConvoyerBoxSpriteAgainstL>();
            default: return nullptr;
        }
    }
    if (layer == 2) {
        if (inRange(k, 110, 113)) return createPiece<TBoxBoxSprite>();
        if (k == 120) return createPiece<MaskBoxSprite>();
        if (inRange(k, 200, 214)) return createPiece<NoExchangeStickSprite>();
        if (k == 430) return createPiece<ChargeBoxSprite>();
        return nullptr;
    }
    // Display copies: coloured kinds (and the unused 56..59, 66..69) as a normal piece, the others that a
    // copy may show by the class of their layer.
    if (inRange(k, 1, 6) || inRange(k, 56, 59) || inRange(k, 66, 69) || inRange(k, 190, 195) ||
        inRange(k, 300, 305) || inRange(k, 420, 425))
        return createPiece<ColorBoxSprite>();
    const bool copyable = inRange(k, 10, 13) || inRange(k, 20, 22) || k == 30 || k == 40 || inRange(k, 50, 55) ||
                          inRange(k, 60, 65) || inRange(k, 70, 75) || k == 80 || k == 90 || k == 92 || k == 100 ||
                          inRange(k, 110, 113) || k == 120 || k == 130 || k == 151 || k == 410;
    if (!copyable) return nullptr;
    for (int l = 0; l < 3; ++l)
        if (BoxSprite* p = createPieceOfKind(k, l)) return p;
    return nullptr;
}
