// Match rules, the cascade step with special-piece creation, the colour-change ball re-roll and the
// single removal entry of every piece.
#include <algorithm>
#include <cstdio>
#include <string>

#include "board/play/Board.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "board/play/PlayEffectLogic.h"
#include "data/rundata/RDElementData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"

using namespace engine;

namespace {

// The most passes of one cascade step (each pass resolves at least one group, so a board needs far
// fewer; the bound only stops a cell whose cover keeps taking the hits).
constexpr int kMaxCascadePasses = kBoardCells;

// One run or cross found in a scan pass. It holds strong references because removing one group can
// destroy pieces that are still listed in it or in a later group.
struct Group {
    std::vector<RefPtr<BoxSprite>> members;
    BoxSprite* key = nullptr;
    // Two counts packed in decimal, as getCanBeBrokenCandys returns them: the horizontal partners
    // in the units and the vertical ones in the tens, the key piece itself in neither. 23 means
    // three partners in the row and two in the column, so weight() is 5. The packing needs the
    // horizontal count to stay below 10.
    int code = 0;
    int weight() const { return code % 10 + code / 10; }
    bool contains(const BoxSprite* p) const {
        for (const auto& m : members)
            if (m.get() == p) return true;
        return false;
    }
};

}  // namespace

// Compares colour and state but not distance, so callers must walk cell by cell to be sure that
// two pieces are joined. Both pieces must be idle, which keeps a piece already being removed or
// transformed out of a second match.
bool Board::canMatching(BoxSprite* a, BoxSprite* b) const {
    if (!a || !b) return false;
    if (!candy::isColoredKind(a->type) || !candy::isColoredKind(b->type)) return false;
    if (candy::colorOf(a->type) != candy::colorOf(b->type)) return false;
    if (a->state != PIECE_IDLE || b->state != PIECE_IDLE) return false;
    if (!inBoard(a->row, a->col) || !inBoard(b->row, b->col)) return false;
    return cell(a->row, a->col).isMatching() && cell(b->row, b->col).isMatching();
}

// The cell form answers false for cells outside the board and for empty cells, so a walk can use
// it as its stop condition.
bool Board::canMatching(int r1, int c1, int r2, int c2) const {
    if (!inBoard(r1, c1) || !inBoard(r2, c2)) return false;
    if (!cell(r1, c1).isMatching() || !cell(r2, c2).isMatching()) return false;
    BoxSprite* a = getCandy(r1, c1);
    BoxSprite* b = getCandy(r2, c2);
    if (!a || !b) return false;
    return canMatching(a, b);
}

// Measures the straight runs through the piece in both axes and fills matchList with the piece
// first, then its partners. An axis with fewer than two partners counts as 0 and adds nothing: two
// to the left and one above give 2 and a list of three pieces.
int Board::getCanBeBrokenCandys(BoxSprite* piece) {
    if (!piece) return 0;
    const int r = piece->row, c = piece->col;
    std::vector<BoxSprite*> left, right, down, up;
    auto walk = [&](int dr, int dc, std::vector<BoxSprite*>& out) {
        // The walk stops at the first gap or mismatch, so only an unbroken run counts. Each
        // candidate is compared with the starting piece, not with its neighbour.
        for (int rr = r + dr, cc = c + dc; inBoard(rr, cc); rr += dr, cc += dc) {
            BoxSprite* q = getCandy(rr, cc);
            if (!q || !canMatching(piece, q)) break;
            out.push_back(q);
        }
    };
    walk(0, -1, left);
    walk(0, 1, right);
    walk(-1, 0, down);
    walk(1, 0, up);
    const int h = int(left.size() + right.size()), v = int(down.size() + up.size());
    // Without a match matchList keeps what an earlier call left in it, so a caller must look at
    // the returned code before it reads the list.
    if (h < 2 && v < 2) return 0;
    matchList.clear();
    matchList.pushBack(piece);
    if (h >= 2) {
        for (BoxSprite* q : left) matchList.pushBack(q);
        for (BoxSprite* q : right) matchList.pushBack(q);
    }
    if (v >= 2) {
        for (BoxSprite* q : down) matchList.pushBack(q);
        for (BoxSprite* q : up) matchList.pushBack(q);
    }
    return (h >= 2 ? h : 0) + 10 * (v >= 2 ? v : 0);
}

// The same run test as getCanBeBrokenCandys, but it leaves matchList alone, so it can be asked at
// any time. Two partners in one axis are enough, on one side or split over both; one in each axis
// is not.
bool Board::hasMatch(int row, int col) const {
    auto count = [&](int dr, int dc) {
        int n = 0;
        for (int rr = row + dr, cc = col + dc; inBoard(rr, cc); rr += dr, cc += dc) {
            if (!canMatching(row, col, rr, cc)) break;
            ++n;
        }
        return n;
    };
    if (count(0, -1) + count(0, 1) >= 2) return true;
    return count(-1, 0) + count(1, 0) >= 2;
}

bool Board::hasMatch() const {
    for (BoxSprite* p : candies)
        if (candy::isColoredKind(p->type) && inBoard(p->row, p->col) && hasMatch(p->row, p->col)) return true;
    return false;
}

// Each pass first collects the groups of the whole board and only then removes them, so that one
// removal cannot change what the scan finds. Passes repeat until a scan finds no group; the result
// tells whether any pass removed something.
bool Board::processBoard() {
    LevelController* lc = levelController;
    bool resolvedAny = false;
    for (int pass = 0; pass < kMaxCascadePasses; ++pass) {
        std::vector<Group> groups;
        std::vector<RefPtr<BoxSprite>> treasures;
        for (int i = 0; i < kBoardCells; ++i) {
            BoxSprite* piece = getCandy(cellIndexRow(i), cellIndexCol(i));
            if (!piece) continue;
            if (piece->type == candy::kTreasure) {
                treasures.emplace_back(piece);
                // A treasure on its exit is collected by its own removal; it never takes the match
                // list of an earlier test as a group of its own.
                if (piece->state == PIECE_IDLE && cell(piece->row, piece->col).isTreasureExit) piece->destroy();
                continue;
            }
            const int code = getCanBeBrokenCandys(piece);
            // Codes are 0 or have at least one count of 2 or more, so this skips just the pieces
            // without a match and guards the stale matchList.
            if (code / 10 == 0 && code % 10 < 2) continue;
            if (piece->state != PIECE_IDLE) continue;
            Group g;
            g.key = piece;
            g.code = code;
            for (BoxSprite* m : matchList) g.members.emplace_back(m);
            bool dropped = false;
            // Every piece of a run finds that run again, so overlapping groups compete by weight.
            // In an L of threes an arm scanned first weighs 2, and the corner with code 22 weighs
            // 4 and replaces it. On a tie the earlier group stays, so a row of four is kept once,
            // from its first scanned piece.
            for (const auto& m : g.members) {
                auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& o) { return o.contains(m.get()); });
                if (it == groups.end()) continue;
                if (it->weight() >= g.weight()) {
                    dropped = true;
                    break;
                }
                groups.erase(it);
            }
            if (dropped || g.members.empty()) continue;
            groups.push_back(std::move(g));
            // Called as soon as a group is accepted, so a group that a heavier one replaces later
            // in the scan has made its call too.
            if (lc) lc->addCombo();
        }
        if (groups.empty()) break;

        for (Group& g : groups) {
            // The scan left the list of whichever piece matched last, perhaps of a dropped group,
            // so it is rebuilt for the group being resolved.
            matchList.clear();
            // Each group is one match: a charge box beside it takes one hit from it.
            const int32_t serial = ++matchSerial;
            for (const auto& m : g.members) {
                matchList.pushBack(m.get());
                m->matchId = serial;
            }
            // Where the special piece is made.
            BoxSprite* target = nullptr;
            // A swapped piece comes first as the place of the special piece, so the special
            // appears where the player moved. The pointer is cleared once used, so no later group
            // or pass takes it again.
            if (swapFirst && g.contains(swapFirst)) {
                target = swapFirst;
                swapFirst = nullptr;
            } else if (swapSecond && g.contains(swapSecond)) {
                target = swapSecond;
                swapSecond = nullptr;
            } else {
                for (const auto& m : g.members)
                    if (m->hasFallen) target = m.get();
                // Without a swapped piece the key wins if it has fallen, otherwise the last fallen
                // member; the key also serves when nothing in the group fell.
                if (!target || g.key->hasFallen) target = g.key;
            }
            const int h = g.code % 10, v = g.code / 10;
            const int k = candy::colorOf(target->type);
            CandyAndTargetID special = 0;
            // The order of these tests is the ranking, since a later one overwrites an earlier
            // one. Code 3 gives a vertical line piece and code 30 a horizontal one; code 23 is
            // first a vertical line piece and then a bomb; code 42 is first a bomb and then a
            // colour bomb. Colour 1 maps to the first kind of each range.
            if (h == 3) special = candy::kVerticalFirst - 1 + k;
            if (v == 3) special = candy::kHorizontalFirst - 1 + k;
            if (h >= 2 && v >= 2) {
                special = candy::kBombFirst - 1 + k;
                if (lc) lc->reduceCombo();
            }
            if (h >= 4 || v >= 4) special = candy::kColorBomb;

            if (lc && lc->combo > 0) {
                char path[64];
                // The cap keeps the name within the seven numbered sounds: a combo of 9 plays
                // number 7.
                std::snprintf(path, sizeof path, "sounds/battle_normal_hit%d.mp3", std::min(lc->combo, 7));
                fw::SoundManager::getInstance().playSound(path);
            }
            bool onGold = false;
            for (const auto& m : g.members)
                if (inBoard(m->row, m->col) && cell(m->row, m->col).bottomType == candy::kGoldenFloor) onGold = true;
            // One member on golden floor is enough to pass it on to the cells of the whole group.
            if (onGold)
                for (const auto& m : g.members)
                    if (inBoard(m->row, m->col)) cell(m->row, m->col).setBottomTypeAsGoldenFloor(candy::kGoldenSpread);
            for (const auto& t : treasures) t->destroy();

            const int targetIndex = cellIndex(target->row, target->col);
            if (special != 0) {
                // The unsigned index is tested before it is lowered, so the loop ends after member
                // 0 without wrapping.
                for (size_t i = g.members.size(); i-- > 0;) {
                    RefPtr<BoxSprite> m = g.members[i];
                    m->removedByMatch = true;
                    // Tested before the target, so a covered piece only passes a hit to its cell,
                    // and a covered target makes no special piece.
                    const bool covered = inBoard(m->row, m->col) && !cell(m->row, m->col).isMovable();
                    if (covered) {
                        deleteBoxSprite(m.get(), 0, true, -1, true, true, false);
                    } else if (m.get() == target) {
                        // No longer idle, so the following passes cannot match the target while
                        // its change effect plays.
                        m->state = PIECE_TRANSFORMED;
                        auto* elements =
                            qel::RunDataManager::getInstance().getTable<qel::RDElementData>(qel::RunDataManager::ELEMENT);
                        const qel::Element* e = elements ? elements->getElementByType(special) : nullptr;
                        if (e && !e->createSound.empty()) fw::SoundManager::getInstance().playSound(e->createSound);
                        if (context_) PlayEffectLogic::showParticleEffect(context_->fx(), this, "shencheng", m->getPosition(), 13);
                        m->showChangeEffect(special);
                        const int tr = m->row, tc = m->col;
                        RefPtr<Board> self(this);
                        // The delay equals the 0.2 second flight in deleteBoxSprite, so the
                        // special piece appears as the other members arrive. The action runs on
                        // the board because the target is removed in it, and the cell is noted
                        // beforehand for the new piece.
                        runAction(Sequence::create({DelayTime::create(0.2f), CallFunc::create([self, m, special, tr, tc] {
                                                        self->deleteBoxSprite(m.get(), -1, true, -1, true, true, false);
                                                        BoxSprite* made = self->createBoxSprite(special);
                                                        if (!made) return;
                                                        made->setPos(tr, tc);
                                                        LevelController* l = self->levelController;
                                                        // During super time the new piece is fired at once
                                                        // through the same removal entry.
                                                        if (l && l->isSuperTime)
                                                            self->deleteBoxSprite(made, -1, true, -1, true, true, false);
                                                    })}));
                    } else if (m->type <= 10) {
                        // These pieces fly to the target's cell and are destroyed on arrival; the
                        // score of -1 asks for the cascade score.
                        deleteBoxSprite(m.get(), -1, true, targetIndex, true, true, false);
                    } else {
                        // Other members, such as specials caught in the match, stay in place for a
                        // moment before they go. This state keeps them out of the next passes,
                        // while deleteBoxSprite still accepts it, so the delayed call takes
                        // effect.
                        m->state = PIECE_REMOVED;
                        const float wait = candy::isBomb(m->type) ? 0.3f : 0.1f;
                        RefPtr<Board> self(this);
                        m->runAction(Sequence::create({DelayTime::create(wait), CallFunc::create([self, m] {
                                                           self->deleteBoxSprite(m.get(), 0, true, -1, true, true, false);
                                                       })}));
                    }
                }
            } else {
                // Reached only with codes 2 and 20, as every larger group makes a special piece,
                // so the group has three members here.
                const int cs = lc ? lc->cascadeScore : 10;
                int sum = 0;
                const size_t n = g.members.size();
                for (size_t i = n; i-- > 0;) {
                    BoxSprite* m = g.members[i].get();
                    m->removedByMatch = true;
                    sum += cs;
                    int credit = 0;
                    // One member carries the points. At 10 a piece the walk goes 2, 1, 0, and
                    // member 1 is given the running sum of 20 while the others get 0.
                    if (n == 3 ? i == 1 : i == 0) credit = sum;
                    deleteBoxSprite(m, credit, true, -1, true, true, false);
                }
            }
        }
        matchList.clear();
        resolvedAny = true;
    }
    // Cleared only after the last pass, since all passes use the marks to choose where a special
    // piece is made.
    for (BoxSprite* p : candies) p->hasFallen = false;
    return resolvedAny;
}

// Gives every ball a new random colour, then rolls all of them again while the board holds a
// match, up to kMaxBallRerolls rolls. The animation starts only afterwards, so it shows the final
// colours and no intermediate ones.
void Board::disposeChangeColorBalls() {
    LevelController* lc = levelController;
    for (int roll = 0; roll < kMaxBallRerolls; ++roll) {
        bool anyBall = false;
        for (int i = 0; i < kBoardCells; ++i) {
            BoxSprite* ball = getCandy(cellIndexRow(i), cellIndexCol(i));
            if (!ball || !candy::isColorBall(ball->type)) continue;
            anyBall = true;
            const int r = ball->row, c = ball->col;
            // Keeps the old ball alive through the steps below, as leaving the candies list may
            // drop a reference it depends on.
            RefPtr<BoxSprite> old(ball);
            forgetPiece(ball);
            candies.eraseObject(ball);
            ball->removeFromParent();
            const int colour = lc && lc->level ? lc->level->getRandNormalColorId() : 1;
            // The kind is the colour plus 189, so colour 3 gives 192. The new ball takes the cell
            // that was read before the old one left.
            if (BoxSprite* fresh = createBoxSprite(colour + 189)) fresh->setPos(r, c);
        }
        // A board whose match does not involve a ball never gets rid of it by re-rolling: stop here.
        if (!anyBall || !hasMatch()) break;
    }
    for (int i = 0; i < kBoardCells; ++i) {
        BoxSprite* ball = getCandy(cellIndexRow(i), cellIndexCol(i));
        if (ball && candy::isColorBall(ball->type)) showChangeColorSpriteAnimation(ball, ball->type);
    }
}

// Decoration only: a missing context, a cell that is not movable or an animation that cannot be
// built just means that nothing is shown.
void Board::showChangeColorSpriteAnimation(BoxSprite* ball, CandyAndTargetID kind) {
    if (!ball || !context_ || !inBoard(ball->row, ball->col) || !cell(ball->row, ball->col).isMovable()) return;
    // Maps a colour to the action number of the animation, so colour 3 plays action 5. The colour
    // must lie in 0 to 6, the bounds of the table.
    static const int actionByColour[7] = {0, 4, 2, 5, 1, 0, 3};
    const int colour = candy::colorOf(kind);
    BoardFx& fx = context_->fx();
    Node* ani = fx.createAnimation("huanseqiu", actionByColour[colour], 0, true, fw::ANI_PLAY_ONCE, fw::ANI_PLAY_FORWARD);
    if (!ani) return;
    ani->setPosition(cellCenter(ball->row, ball->col));
    addChild(ani, 10);
    RefPtr<Node> hold(ani);
    // The node is not removed inside its own completion call; the removal is handed on, and the
    // captured reference keeps the node alive until then.
    fx.setPlayOverFunction(ani, [hold] { fw::Tools::pushFunctionToTavoThread([hold] { hold->removeFromParent(); }); });
}

// Works outwards in: a cover takes the hit and spares the piece, then destroyPiece false passes
// the hit to the floor, and only then is the piece itself removed. A score of -1 means the cascade
// score, and a flyToIndex of -1 means no flight.
void Board::deleteBoxSprite(BoxSprite* piece, int score, bool trigger, int flyToIndex, bool playDead,
                            bool destroyPiece, bool playDieSound) {
    // A piece claimed by an effect, or one whose removal has started, takes no further removal (a
    // special piece fires once).
    if (!piece || piece->state == PIECE_CLAIMED || piece->destroyed) return;
    RefPtr<BoxSprite> hold(piece);
    piece->state = PIECE_REMOVED;
    piece->playDeadEffect = playDead;
    const bool inside = inBoard(piece->row, piece->col);
    if (inside) {
        const int top = cell(piece->row, piece->col).topType;
        if (top == candy::kMask || candy::isCover(top) || top == candy::kChargeBox) {
            if (BoxSprite* cover = getTop(piece->row, piece->col)) cover->destroy();
            // The cover has used up the hit, so the piece is playable again; it neither fires nor
            // scores.
            piece->state = PIECE_IDLE;
            return;
        }
    }
    if (!destroyPiece) {
        if (inside) {
            const int bottom = cell(piece->row, piece->col).bottomType;
            if (candy::isBoardFloor(bottom) || bottom == candy::kIce)
                if (BoxSprite* floor = getBottom(piece->row, piece->col)) floor->destroy();
        }
        piece->state = PIECE_IDLE;
        return;
    }
    if (trigger) {
        // Paired with the release in the delayed call, so the board counts as triggering from now
        // until the effect has been started. chargerBoxsRun waits for this.
        holdTriggering();
        // Kind and cell are copied because the piece may be destroyed before the 0.02 seconds are
        // over.
        const CandyAndTargetID kind = piece->type;
        const int r = piece->row, c = piece->col;
        RefPtr<Board> self(this);
        runAction(Sequence::create({DelayTime::create(0.02f), CallFunc::create([self, kind, r, c] {
                                        self->doSpecialItemLogic(kind, r, c);
                                        self->releaseTriggering();
                                    })}));
    }
    piece->score = score == -1 ? (levelController ? levelController->cascadeScore : 10) : score;
    if (playDieSound)
        piece->cleanCallback = [] { fw::SoundManager::getInstance().playSound("sounds/battle_normal_die.mp3"); };
    if (flyToIndex == -1) {
        piece->destroy();
    } else {
        const Vec2 to(float(cellIndexCol(flyToIndex)) * kCellPitch + kCellHalf, float(cellIndexRow(flyToIndex)) * kCellPitch + kCellHalf);
        // The piece stays on the board as removed during its flight and is destroyed only on
        // landing. Its effect, if any, starts well before that.
        piece->runAction(Sequence::create({MoveTo::create(0.2f, to), CallFunc::create([hold] { hold->destroy(); })}));
    }
}
