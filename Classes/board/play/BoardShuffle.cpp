// Keeping a board playable and helping an idle player: the no-move test, the automatic shuffle, the
// idle hint and its reset.
#include "board/play/Board.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "data/rundata/RDGeneralData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"

using namespace engine;

namespace {
// Neighbours in the order of the tests: above, below, right, left.
constexpr int kDr[4] = {1, -1, 0, 0};
constexpr int kDc[4] = {0, 0, 1, -1};

// Only pieces of these kinds change places in processNoMatch; a piece of any other kind keeps its
// cell.
bool takesPartInShuffle(int k) {
    using candy::inRange;
    return inRange(k, 1, 6) || inRange(k, 50, 75) || inRange(k, 190, 195) || inRange(k, 300, 305) ||
           inRange(k, 420, 425);
}
}  // namespace

// Scans by index, with row i / 9 and column i % 9 (i = 40 is row 4, column 4), and stops at the
// first neighbouring pair whose swap is allowed. p and q are written only on success.
bool Board::findHintPair(BoxSprite*& p, BoxSprite*& q) {
    for (int i = 0; i < 81; ++i) {
        BoxSprite* a = getCandy(i / 9, i % 9);
        if (!a) continue;
        for (int d = 0; d < 4; ++d) {
            const int r = a->row + kDr[d], c = a->col + kDc[d];
            if (!inBoard(r, c)) continue;
            BoxSprite* b = getCandy(r, c);
            // Only positive codes count: 0 means the exchange makes no match, and the negative
            // ones mean it is barred.
            if (b && canSwapCandy(a, b) > 0) {
                p = a;
                q = b;
                return true;
            }
        }
    }
    return false;
}

// False also comes back while pieces are busy or the level is ending, so it does not prove that a
// move exists.
bool Board::isNoMatch() {
    if (anyPieceBusy()) return false;
    if (levelController && levelController->isLevelEnding) return false;
    BoxSprite *p = nullptr, *q = nullptr;
    return !findHintPair(p, q);
}

void Board::processNoMatch() {
    if (anyPieceBusy()) return;
    LevelController* lc = levelController;
    auto* general = qel::RunDataManager::getInstance().getTable<qel::RDGeneralData>(qel::RunDataManager::GENERAL);
    // The animation is optional: without its id, the context or the layer, the shuffle below still
    // runs.
    if (general && context_ && general->getGeneralData()->anim10.aniID != -1 && lc && lc->gamePlayLayer) {
        BoardFx& fx = context_->fx();
        if (Node* ani = fx.createAnimation(general->getGeneralData()->anim10)) {
            fx.setPlayState(ani, fw::ANI_PLAY_ONCE);
            const Vec2 centre = fw::GlobleConfig::getInstance().designCenter;
            ani->setPosition(centre.x, centre.y * 0.5f);
            lc->gamePlayLayer->addChild(ani, 3);
            // The removal is queued rather than done inside the node's own callback, and hold
            // keeps the node alive until it runs.
            RefPtr<Node> hold(ani);
            fx.setPlayOverFunction(ani, [hold] { fw::Tools::pushFunctionToTavoThread([hold] { hold->removeFromParent(); }); });
        }
    }
    // Cells are stored as row * 9 + column: row 4, column 7 becomes 43, and 43 / 9 and 43 % 9 give
    // them back.
    std::vector<int> indices;
    for (BoxSprite* p : candies)
        if (takesPartInShuffle(p->type) && inBoard(p->row, p->col) && cell(p->row, p->col).isMovable())
            indices.push_back(p->row * 9 + p->col);
    if (context_) context_->random().shuffle(indices);
    // The piece shrinks for 0.3 s, changes cell while its scale is 0, then grows to 0.8 in another
    // 0.3 s. Its state stays moving until the end.
    auto travel = [](BoxSprite* p, int index) {
        p->endBounce();
        p->state = PIECE_MOVING;
        p->runAction(Sequence::create({ScaleTo::create(0.3f, 0.f), CallFunc::create([p, index] { p->setPos(index / 9, index % 9); }),
                                       ScaleTo::create(0.3f, 0.8f), CallFunc::create([p] { p->state = PIECE_IDLE; })}));
    };
    // Each pass exchanges the pieces of the last two cells. With five cells, two pairs change
    // places and the piece of the cell at index 0 stays.
    while (indices.size() >= 2) {
        const int v = indices.back();
        indices.pop_back();
        const int u = indices.back();
        indices.pop_back();
        BoxSprite* a = getCandy(v / 9, v % 9);
        BoxSprite* b = getCandy(u / 9, u % 9);
        if (!a || !b) continue;
        travel(a, u);
        travel(b, v);
    }
    // With no move pending, the next doSpecilBoxSpriteLogic then calls collectFloorRun and
    // replaces this flag with its result.
    isCollectFloorRunning = true;
}

void Board::showHint() {
    LevelContext* ctx = context_;
    if (ctx && ctx->presenter().isHintBlocked()) return;
    BoxSprite *p = nullptr, *q = nullptr;
    if (!findHintPair(p, q)) return;
    fw::SoundManager::getInstance().playSound("sounds/battle_hint.mp3");
    const bool horizontal = p->row == q->row;
    // Each piece goes 10 units towards its partner and back, twice: 4 * 0.33 s = 1.32 s, the same
    // time the arrow waits before fading.
    auto wiggle = [horizontal](BoxSprite* piece, const BoxSprite* towards) {
        const float sign = horizontal ? (towards->col > piece->col ? 1.f : -1.f) : (towards->row > piece->row ? 1.f : -1.f);
        const Vec2 d = horizontal ? Vec2(10.f * sign, 0.f) : Vec2(0.f, 10.f * sign);
        piece->runAction(Repeat::create(Sequence::create({MoveBy::create(0.33f, d), MoveBy::create(0.33f, Vec2(-d.x, -d.y))}), 2));
    };
    wiggle(p, q);
    wiggle(q, p);
    // Cells are kept instead of pointers, so resetPos works on whatever piece stands there by
    // then.
    hintCells = {Vec2(float(p->row), float(p->col)), Vec2(float(q->row), float(q->col))};
    hintShown = true;
    if (!ctx) return;
    Node* arrow = ctx->fx().createAnimation("zhishi_jiantou", 1, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
    if (!arrow) return;
    arrow->setRotation(horizontal ? 90.f : 0.f);
    arrow->setPosition((p->getPosition() + q->getPosition()) * 0.5f);
    addChild(arrow, 10);
    hintArrow = arrow;
    arrow->runAction(Sequence::create({DelayTime::create(1.32f), FadeOut::create(0.1f), CallFunc::create([this, arrow] {
                                           // A later hint may have stored another arrow by now,
                                           // which must not be cleared.
                                           if (hintArrow == arrow) hintArrow = nullptr;
                                       }),
                                       RemoveSelf::create()}));
}

void Board::resetPos() {
    // The hinted pieces are snapped back whenever a hint was shown, also when no arrow could be made.
    if (!hintArrow && !hintShown) return;
    if (hintArrow) {
        RefPtr<Node> arrow(hintArrow);
        // This also cancels the arrow's own RemoveSelf, which is why its removal is queued here.
        arrow->stopAllActions();
        arrow->setVisible(false);
        fw::Tools::pushFunctionToTavoThread([arrow] { arrow->removeFromParent(); });
        hintArrow = nullptr;
    }
    hintShown = false;
    for (const Vec2& rc : hintCells) {
        const int r = int(rc.x), c = int(rc.y);
        if (BoxSprite* piece = getCandy(r, c)) {
            piece->stopAllActions();
            // The wiggle may have been cut off between two cells, so the piece is put back on its
            // own.
            piece->setPos(r, c);
        }
    }
}
