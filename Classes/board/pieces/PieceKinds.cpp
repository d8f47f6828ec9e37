/*
 * Carries out what happens when a coloured piece, special or other board element is hit, and picks
 * the class that stands for a kind on a given layer. Coloured pieces and specials meet in
 * colorDestroy, which settles the goal and score, strikes the side neighbours and the floor below,
 * and only then lets BoxSprite::destroy remove the node. Overrides add their own effect or
 * condition before joining that path or the base one. They share the board's cell records, whose
 * topType and bottomType decide what a hit reaches, and the destroyed flag, which stops a second
 * removal. The charge box stands apart: hits raise its energy and change its look instead of
 * removing it.
 */
#include "board/pieces/PieceKinds.h"

#include <algorithm>
#include <memory>
#include <string>

#include "board/play/Board.h"
#include "board/pieces/BoxSpritesFluctuationManager.h"
#include "board/play/PlayEffectLogic.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "data/rundata/RDElementData.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "qelCore/sound/SoundManager.h"

namespace {

using namespace engine;

// The gold sound never overlaps itself: set while it plays, cleared by its finish callback.
bool g_goldSoundPlaying = false;

// Gives 0, the value for no top, when the piece has no board or stands outside it, so callers can
// compare the result without checking first.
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

// The work sits in colorDestroy so that the special pieces can take their own steps first and then
// join the common removal.
void ColorBoxSprite::destroy() { colorDestroy(); }

void ColorBoxSprite::colorDestroy() {
    if (topAt(*this) == candy::kChargeBox) {
        BoxSprite::destroy();
        return;
    }
    // While the board has collect floors, a normal colour counts for its goal only on the floor
    // kind 169 + type: a type of 3 would need bottomType 172. The && can only withdraw the count,
    // never restore it, and floorCollectMark exempts a piece from the test. Outside the board the
    // floor reads as 0.
    if (board && !board->collectFloors.empty() && candy::isNormalColor(type) && !floorCollectMark) {
        const int bottom = Board::inBoard(row, col) ? board->cell(row, col).bottomType : 0;
        countsForGoal = countsForGoal && bottom == 169 + type;
    }
    if (destroyed) return;
    // The cap comes before the popup so that the number shown is the capped one; a score of 0
    // shows nothing.
    if (score > kMaxPieceScore) score = kMaxPieceScore;
    if (score != 0) showScoreEffect();
    // These hits read this piece's board, row and col, so they come before the base removal. A
    // piece that does not hit its neighbours still clears the floor under itself.
    if (hitsNeighbours) {
        deleteBlock();
        deleteBottom();
        deleteTop();
    } else {
        deleteBottom();
    }
    BoxSprite::destroy();
}

// Asks the presenter for its popup, then adds a label of its own to the level form. Without a
// context neither appears; without a form only the presenter's call is made.
void ColorBoxSprite::showScoreEffect() {
    LevelContext* ctx = context();
    if (!ctx) return;
    ctx->presenter().showScorePopup(*this, score);
    Node* form = ctx->presenter().levelForm();
    if (!form) return;
    Label* label = Label::createWithTTF(std::to_string(score), "fonts/san.ttf", 45.f);
    if (!label) return;
    label->enableOutline(Color4B(255, 255, 255, 255), 2);
    label->setTextColor(getColortype(type));
    label->setScale(0.f);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The label hangs on the form and not on the piece's parent, so the position goes through
    // world space to land on the same spot.
    const Vec2 world = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
    label->setPosition(form->convertToNodeSpace(world));
    form->addChild(label, kScorePopupZ);
    // The label grows for 0.2 s, holds for 0.3 s, then rises 30 units while fading for 0.4 s, and
    // removes itself after 0.9 s in all. Nothing else here keeps track of it.
    label->runAction(Sequence::create({ScaleTo::create(0.2f, 1.f), DelayTime::create(0.3f),
                                       Spawn::create({MoveBy::create(0.4f, Vec2(0, 30)), FadeOut::create(0.4f)}),
                                       RemoveSelf::create()}));
}

Color4B ColorBoxSprite::getColortype(CandyAndTargetID kind) {
    static const uint8_t rgb[6][3] = {{236, 51, 45}, {248, 154, 56}, {247, 232, 53},
                                      {54, 187, 181}, {46, 167, 203}, {176, 111, 191}};
    // Colours run from 1 to 6 and the table from 0, so colour 3 reads row 2, (247, 232, 53). A
    // kind whose colour is outside that range gets the fixed red instead of reading past the
    // table.
    const int c = candy::colorOf(kind);
    if (c < 1 || c > 6) return Color4B(231, 56, 56, 255);
    return Color4B(rgb[c - 1][0], rgb[c - 1][1], rgb[c - 1][2], 255);
}

void ColorBoxSprite::deleteBottom() {
    if (!board || !Board::inBoard(row, col)) return;
    // A reference, not a copy: each test below sees bottomType as the steps before it left it.
    CellInfo& cell = board->cell(row, col);
    if (candy::isBoardFloor(cell.bottomType))
        if (BoxSprite* floor = board->getBottom(row, col)) floor->destroy();
    if (cell.bottomType == candy::kGoldenSpread) {
        // The cell's kind changes only once the sprite exists, so a failed creation leaves the
        // cell as it was and a later removal on it can try again.
        if (BoxSprite* gold = board->createBottomSprite(candy::kGoldenFloor)) {
            gold->setScale(0.8f);
            gold->setPos(row, col);
            cell.bottomType = candy::kGoldenFloor;
            gold->playOpenEffect();
            // The flag is shared by every piece, so several cells turning gold together start one
            // sound; the floors themselves are laid either way.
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

// Strikes the obstacles on the four sides, not the diagonals. Coloured neighbours are not among
// the kinds tested, so a removal does not spread through them from here.
void ColorBoxSprite::deleteBlock() {
    if (!board) return;
    static const int dr[4] = {1, -1, 0, 0}, dc[4] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
        const int r = row + dr[i], c = col + dc[i];
        if (!Board::inBoard(r, c)) continue;
        BoxSprite* p = board->getCandy(r, c);
        // A piece under a charge box is shielded; the box itself is dealt with in deleteTop.
        if (!p || board->cell(r, c).topType == candy::kChargeBox) continue;
        const int k = p->type;
        if (candy::isBlock(k) || k == candy::kRock || k == candy::kAddMoves || k == candy::kHoneyPot ||
            k == candy::kShell)
            board->deleteBoxSprite(p, -1, true, -1, true, true, false);
    }
}

// Hits what lies over the four side neighbours, not over this piece's own cell. A cover is hit by
// any removal that gets here, a charge box only when this piece went in a match.
void ColorBoxSprite::deleteTop() {
    if (!board) return;
    static const int dr[4] = {1, -1, 0, 0}, dc[4] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
        const int r = row + dr[i], c = col + dc[i];
        if (!Board::inBoard(r, c)) continue;
        const int top = board->cell(r, c).topType;
        const bool cover = candy::isCover(top);
        if (!cover && !(top == candy::kChargeBox && removedByMatch)) continue;
        BoxSprite* t = board->getTop(r, c);
        // The cast of a null top is null too, so a cell whose top sprite is absent falls through
        // both branches. The charge box gets the match's id so that it can tell several pieces of
        // one match from several matches.
        if (auto* box = dynamic_cast<ChargeBoxSprite*>(t)) box->hitByMatch(matchId);
        else if (t) t->destroy();
    }
}

// Makes the same hits as colorDestroy but leaves out score, goal and the removal of this piece.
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
    // An aniID of -1 means the kind has no such animation, so nothing is shown.
    if (!element || element->pathFindingAnimation.aniID == -1 || !board || !board->effectLayer) return;
    board->showAnimationEffect(board->effectLayer, element->pathFindingAnimation, getPosition(), 20, false, nullptr);
}

// Removes this piece and puts a new one of the given kind on its cell. The result is null when
// there is no board or the new piece could not be made, and the old piece has been sent for
// removal by then, so callers must handle null.
BoxSprite* ColorBoxSprite::changeBoxSprite(CandyAndTargetID kind, bool hitNeighbours) {
    fw::SoundManager::getInstance().playSound("sounds/battle_normal_change_special.mp3");
    score = 50;
    // Erasing the piece from candies can drop the last reference to it. This one keeps it alive
    // through the removal and until row and col are read for the new piece; the board pointer is
    // saved for the same span.
    RefPtr<BoxSprite> self(this);
    Board* b = board;
    if (b) b->candies.eraseObject(this, true);
    // A converted piece stops counting for its goal before its removal (which counts at once).
    countsForGoal = false;
    // The argument only picks the route: destroy() runs the kind's full removal, where
    // hitsNeighbours still decides about the neighbours, while the base call skips the popup and
    // the hits on blocks, floor and tops.
    if (hitNeighbours) destroy();
    else BoxSprite::destroy();
    if (!b) return nullptr;
    BoxSprite* made = b->createBoxSprite(kind);
    if (made) made->setPos(row, col);
    return made;
}

void VerticalBoxSprite::destroy() {
    if (destroyed) return;
    // Set before colorDestroy because that call ends in the base removal. The charge box test is
    // left to colorDestroy as well.
    randomDeadVariant = false;
    colorDestroy();
}

void HorizontalBoxSprite::destroy() {
    if (destroyed) return;
    randomDeadVariant = false;
    colorDestroy();
}

void BombBoxSprite::destroy() {
    // Tested here although colorDestroy tests it again: the shake and ripple come first, and a
    // bomb shielded by a charge box must not set them off. The destroyed test likewise keeps a
    // second hit from shaking the screen again.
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
    // Matches and blasts leave a treasure alone until it stands on an exit cell. There it is taken
    // out through removeAndCount, and the count of moves since the last treasure starts again.
    if (destroyed || !board || !Board::inBoard(row, col) || !board->cell(row, col).isTreasureExit) return;
    fw::SoundManager::getInstance().playSound("sounds/battle_treasure_land.mp3");
    if (LevelController* lc = levelController()) lc->movesSinceTreasure = 0;
    removeAndCount();
}

void AddMovesSprite::destroy() {
    // Under a charge box no moves are given, but the base call still has to be made. Otherwise the
    // destroyed test ensures that one piece gives its 3 moves once. While the level is ending the
    // piece goes without giving any.
    if (topAt(*this) != candy::kChargeBox) {
        if (destroyed) return;
        // The moves are given in the logic; the flight to the moves counter only shows it.
        LevelController* lc = levelController();
        if (lc && !lc->isLevelEnding) {
            lc->addMoves(3, true);
            fly();
        }
    }
    BoxSprite::destroy();
}

void IceBoxSprite::destroy() {
    if (destroyed) return;
    // The cell's floor kind is cleared by the clean-up; no ice spreads in this turn.
    if (board) board->isIceDestroyed = true;
    BoxSprite::destroy();
}

void MaskBoxSprite::destroy() {
    if (destroyed) return;
    // The piece under the mask can be swapped again at once.
    if (board && Board::inBoard(row, col)) board->cell(row, col).topType = 0;
    BoxSprite::destroy();
}

void ChargeBoxSprite::destroy() {
    // A hit never removes the box and never reaches another piece.
    state = PIECE_IDLE;
    LevelController* lc = levelController();
    // Hits within kHitBusySeconds of a counted one are dropped, so three blasts at the same moment
    // raise energy by 1, not 3. The timer runs as an action on this node, which is why the
    // callback can use this.
    if (hitBusy || (lc && lc->isLevelEnding)) return;
    hitBusy = true;
    runAction(Sequence::create({DelayTime::create(kHitBusySeconds), CallFunc::create([this] { hitBusy = false; })}));
    ++energy;
    changeStatus();
}

void ChargeBoxSprite::hitByMatch(int matchId) {
    // Only positive ids are remembered. If three pieces of match 7 touch the box, the first stores
    // 7 and the other two return here; an id of 0 or less goes straight to destroy each time.
    if (matchId > 0) {
        // The pieces of one match may go in different frames (the piece that becomes a special goes
        // later): the match has charged the box once already.
        if (std::find(countedMatches.begin(), countedMatches.end(), matchId) != countedMatches.end()) return;
        countedMatches.push_back(matchId);
        // The list holds the latest 16 ids: the 17th pushes out the oldest, which keeps it from
        // growing through a long level.
        if (countedMatches.size() > 16) countedMatches.erase(countedMatches.begin());
    }
    destroy();
}

// The release count is read once and kept, so the box must already be able to reach its level
// controller to get the level's figure; otherwise it is 3.
int ChargeBoxSprite::initWithCopyType(CandyAndTargetID kind) {
    copyType = kind;
    LevelController* lc = levelController();
    releaseCount = lc ? lc->getChargeReleaseItemCount() : 3;
    return releaseCount;
}

// Starts one action of the box's animation. A negative thenLoop loops that action itself;
// otherwise it plays once and thenLoop follows as the loop, so playAction(3, 1) plays 3 once and
// then repeats 1.
void ChargeBoxSprite::playAction(int action, int thenLoop) {
    Node* ani = getAnimation();
    LevelContext* ctx = context();
    if (!ani || !ctx || !element) return;
    BoardFx& fx = ctx->fx();
    // A copy, so changing actionID leaves the element's shared data alone.
    fw::AnimationID id = element->animation;
    id.actionID = action;
    fx.resetAnimation(ani, id);
    if (thenLoop < 0) {
        fx.setPlayState(ani, fw::ANI_PLAY_LOOP);
        return;
    }
    fx.setPlayState(ani, fw::ANI_PLAY_ONCE);
    // Must be set before the callback is made, since the lambda captures id by value and would
    // otherwise repeat the first action.
    id.actionID = thenLoop;
    // The animation is this node's child: it calls back only while the box holds it.
    fx.setPlayOverFunction(ani, [this, id] {
        Node* a = getAnimation();
        LevelContext* c = context();
        if (!a || !c) return;
        c->fx().resetAnimation(a, id);
        c->fx().setPlayState(a, fw::ANI_PLAY_LOOP);
    });
}

// Brings the look in line with energy: 0 loops action 0, 1 and 2 play a transition and then their
// own loop, and 3 or more loops action 5.
void ChargeBoxSprite::changeStatus() {
    LevelContext* ctx = context();
    // Without a context the null effects object stands in, so the reference is valid in either
    // case.
    BoardFx& fx = ctx ? ctx->fx() : LevelContext::nullFx();
    auto bubbles = [this, &fx](const char* group, const char* name) {
        if (Node* p = fx.createParticle(group)) {
            // The name is how a later stage finds the particle: going to energy 2 removes the
            // small bubbles by it before the larger ones are added.
            p->setName(name);
            p->setPosition(Vec2(50, 50));
            addChild(p, 100);
        }
    };
    switch (energy) {
        case 0: playAction(0, -1); break;
        case 1:
            playAction(3, 1);
            bubbles("chongneng_xiaoqipao", "xiaoPaoPao");
            break;
        case 2:
            playAction(4, 2);
            removeChildByName("xiaoPaoPao");
            bubbles("chongneng_qipao", "daPaoPao");
            break;
        default: playAction(5, -1); break;
    }
}

bool CollectFloorSprite::initWithType(CandyAndTargetID kind) {
    if (!BoxSprite::initWithType(kind)) return false;
    playDeadEffect = false;
    return true;
}

// ---- The class of a kind ----

BoxSprite* createPieceOfKind(CandyAndTargetID k, int layer) {
    // Layer 0 holds the pieces, 1 the floors and 2 the tops; any other value asks for a display
    // copy. A kind that does not belong to the layer gives null. Only the class is chosen here:
    // the kind is not handed to the new object, so it still has to be initialised with it.
    if (layer == 0) {
        if (candy::isNormalColor(k)) return createPiece<ColorBoxSprite>();
        if (candy::isBlock(k)) return createPiece<BlockBoxSprite>();
        if (k == candy::kTreasure) return createPiece<TreasureBoxSprite>();
        if (candy::isVerticalLine(k)) return createPiece<VerticalBoxSprite>();
        if (candy::isHorizontalLine(k)) return createPiece<HorizontalBoxSprite>();
        if (candy::isBomb(k)) return createPiece<BombBoxSprite>();
        if (k == candy::kColorBomb) return createPiece<FiveBoxSprite>();
        if (k == candy::kRock) return createPiece<RockBoxSprite>();
        if (k == candy::kAddMoves) return createPiece<AddMovesSprite>();
        if (k == candy::kCrown) return createPiece<CrownBoxSprite>();
        if (k == candy::kHoneyPot) return createPiece<HoneyPotSprite>();
        if (candy::isColorBall(k)) return createPiece<ChanegColorBallSprite>();
        if (k == candy::kInfectionBlock) return createPiece<InfectionBlockBoxSprite>();
        if (candy::isElf(k)) return createPiece<ElfBoxSprite>();
        if (k == candy::kShell) return createPiece<ShellObstacleSprite>();
        if (candy::isButterfly(k)) return createPiece<ButterflyBoxSprite>();
        return nullptr;
    }
    if (layer == 1) {
        if (candy::isBoardFloor(k)) return createPiece<BoardBoxSprite>();
        if (k == candy::kIce) return createPiece<IceBoxSprite>();
        if (k == candy::kGoldenFloor) return createPiece<GoldenFloorBoxSprite>();
        if (k == candy::kHoneyFloor) return createPiece<HoneyFloorSprite>();
        if (candy::isDyeingFloor(k)) return createPiece<DyeingFloorSprite>();
        if (candy::isCollectFloor(k)) return createPiece<CollectFloorSprite>();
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
        if (candy::isCover(k)) return createPiece<TBoxBoxSprite>();
        if (k == candy::kMask) return createPiece<MaskBoxSprite>();
        if (candy::isStick(k)) return createPiece<NoExchangeStickSprite>();
        if (k == candy::kChargeBox) return createPiece<ChargeBoxSprite>();
        return nullptr;
    }
    // Display copies: coloured kinds (and the unused 56..59, 66..69) as a normal piece, the others that a
    // copy may show by the class of their layer.
    if (candy::isNormalColor(k) || candy::isSpareLineKind(k) || candy::isColorBall(k) ||
        candy::isElf(k) || candy::isButterfly(k))
        return createPiece<ColorBoxSprite>();
    // Kinds missing from this list, such as the honey pot or the charge box, get no copy even
    // though their own layer can build them.
    const bool copyable = candy::isBlock(k) || candy::isBoardFloor(k) || k == candy::kTreasure || k == candy::kIce || candy::isVerticalLine(k) ||
                          candy::isHorizontalLine(k) || candy::isBomb(k) || k == candy::kColorBomb || k == candy::kRock || k == candy::kAddMoves || k == candy::kCrown ||
                          candy::isCover(k) || k == candy::kMask || k == candy::kGoldenFloor || k == candy::kHoneyFloor || k == candy::kShell;
    if (!copyable) return nullptr;
    // The first layer that knows the kind wins: for ice, layer 0 gives null and layer 1 gives an
    // IceBoxSprite. The recursion is one level deep, as calls with layers 0 to 2 return before
    // reaching this loop.
    for (int l = 0; l < 3; ++l)
        if (BoxSprite* p = createPieceOfKind(k, l)) return p;
    return nullptr;
}
