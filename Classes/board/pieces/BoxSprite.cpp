/*
 * Carries a piece from its set-up to its removal. Moves write the new row and col at once and let
 * actions bring the node after them, so the cell can be ahead of the picture while a move runs.
 * Swap and fall also set a state that their closing callback puts back only if nothing else
 * changed it meanwhile. Removal goes from destroy() through removeAndCount() to _clean(), which
 * takes the piece out of the board's lists and counts it for the goals at once; finalRemoval()
 * drops the node later, when the delays have passed. The flight to a goal icon uses a separate
 * copy and changes no count.
 */
#include "board/pieces/BoxSprite.h"

#include <cstdio>
#include <set>
#include <string>

#include "board/play/Board.h"
#include "board/pieces/BoxSpritesFluctuationManager.h"
#include "board/pieces/PieceKinds.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "data/player/MissionSystem.h"
#include "data/rundata/RDElementData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/sound/SoundManager.h"

namespace {

using namespace engine;

// Null when the table is not loaded or holds no record of the kind, so callers test the result.
const qel::Element* elementOf(CandyAndTargetID kind) {
    auto* table = qel::RunDataManager::getInstance().getTable<qel::RDElementData>(qel::RunDataManager::ELEMENT);
    return table ? table->getElementByType(kind) : nullptr;
}

// Floor sounds (kinds 20..22) never overlap: set while one plays, cleared by its finish callback.
bool g_floorSoundPlaying = false;

}  // namespace

// Null for a piece without a board; callers then fall back to LevelContext::nullFx() or leave the
// effect out.
LevelContext* BoxSprite::context() const { return board ? board->context() : nullptr; }

LevelController* BoxSprite::levelController() const { return board ? board->levelController : nullptr; }

const qel::Element* BoxSprite::getAnimationElement(CandyAndTargetID kind) const {
    return elementOf(kind == 0 ? type : kind);
}

bool BoxSprite::initWithType(CandyAndTargetID kind) {
    // These fields are written before the record is tested: after a false return the piece already
    // has the new kind, with element null. A score other than 10 has to be set after this call.
    score = 10;
    type = kind;
    state = PIECE_IDLE;
    element = elementOf(kind);
    if (!element) return false;
    const std::string frameName = "bubbles/" + element->name + ".png";
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (frame) {
        initWithSpriteFrame(frame);
    } else {
        // A piece without its picture still plays: it keeps a cell-sized box to be touched.
        static std::set<std::string> reported;
        // insert() reports true only for a name not yet in the set, so each missing picture is
        // logged once, however many pieces want it.
        if (reported.insert(frameName).second) logWarning("piece picture %s is missing", frameName.c_str());
        setContentSize(Size(kBareSize, kBareSize));
    }
    // For a bare piece this gives 95 * 0.8 = 76, exactly one cell pitch.
    setScale(0.8f);
    // A piece may be initialised again for another kind; without this the old idle animation would
    // go on playing beside the new one.
    removeChildByName("element_ani");
    if (element->animation.aniID != -1) {
        LevelContext* ctx = context();
        BoardFx& fx = ctx ? ctx->fx() : LevelContext::nullFx();
        if (Node* ani = fx.createAnimation(element->animation)) {
            fx.setPlayState(ani, fw::ANI_PLAY_LOOP);
            ani->setPosition(getPosition() + Vec2(50, 50));
            ani->setName("element_ani");
            addChild(ani, 10);
        }
    }
    return true;
}

void BoxSprite::setPos(int r, int c) {
    row = r;
    col = c;
    setPosition(cellCenter(r, c));
}

// Logic runs ahead of the node here: after steps to rows 4 and 3 are queued, row is already 3
// while the picture has not moved. The test for equal steps includes the portal flag, so a portal
// step and a plain step to the same cell can both be queued.
bool BoxSprite::addNextPt(const PathPos& step) {
    for (const PathPos& q : pathQueue)
        if (q == step) return false;
    if (step.portal) {
        // The piece belongs to the board it comes out on; a slot with no board keeps the owner.
        LevelController* lc = levelController();
        Board* owner = lc ? lc->boardInSlot(step.ownerSlot) : nullptr;
        // Only the owner changes now; the node moves to the new board's layer when goNextPt()
        // reaches this step.
        if (owner) board = owner;
    }
    // Taken again with each queued step, so goNextPt() starts from where the node stood when the
    // last one was added.
    pathStartPosition = getPosition();
    row = step.row;
    col = step.col;
    pathQueue.push_back(step);
    return true;
}

// Turns the whole queue into one action sequence. The state held before the fall is kept in the
// closing callback, which puts it back on landing.
void BoxSprite::goNextPt() {
    const int32_t remembered = state;
    state = PIECE_FALLING;
    // Ends a bounce or ripple as well as an earlier move; the position is then reset, so an offset
    // left by them is not carried into the fall.
    stopAllActions();
    setOpacity(255);
    setPosition(pathStartPosition);
    hasFallen = true;
    std::vector<FiniteTimeAction*> steps;
    bool anyPortal = false;
    for (const PathPos& p : pathQueue) anyPortal = anyPortal || p.portal;
    // Only the first fall without a portal waits: two plain steps take 0.05 + 2 * 0.08 = 0.21
    // seconds then, and 0.16 in later runs.
    if (fallRuns == 0 && !anyPortal) steps.push_back(DelayTime::create(0.05f));
    ++fallRuns;
    LevelController* lc = levelController();
    for (const PathPos& p : pathQueue) {
        if (p.portal) {
            // Out of the entrance and onto the board it comes out on, upstream of the exit cell.
            const Vec2 target = cellCenter(p.entryRow, p.entryCol);
            Board* to = lc ? lc->boardInSlot(p.ownerSlot) : nullptr;
            // Holds the board until the sequence is gone, since the step may run well after this
            // method returns.
            RefPtr<Board> hold(to);
            steps.push_back(CallFunc::create([this, hold, target] {
                if (!hold || !hold->candyLayer) return;
                // Leaving the old layer can drop the last reference to the piece, so one is held
                // until the new layer has it. The removal is done without cleanup because this
                // very callback belongs to an action of the piece, and the steps after it must
                // still run.
                RefPtr<BoxSprite> self(this);
                if (getParent() != hold->candyLayer) {
                    removeFromParentAndCleanup(false);
                    hold->candyLayer->addChild(this);
                }
                setPosition(target);
            }));
        } else {
            // Plain steps go to absolute cell centres, so errors do not add up over a long path. A
            // portal step takes no time.
            steps.push_back(MoveTo::create(0.08f, cellCenter(p.row, p.col)));
        }
    }
    steps.push_back(CallFunc::create([this, remembered] {
        if (type == candy::kTreasure) destroy();
        // A removal that started during the fall keeps its own state.
        if (state == PIECE_FALLING) state = remembered;
    }));
    runAction(Sequence::create(steps));
    // The callbacks hold copies of what they need from the steps, so the queue can be emptied now
    // and filled for the next fall.
    pathQueue.clear();
}

void BoxSprite::upspring() {
    if (!Board::inBoard(row, col) || !board) return;
    const int code = board->cell(row, col).pathCode;
    Vec2 first, second;
    switch (code) {
        case kPathLeft: first = Vec2(6, 0), second = Vec2(3, 0); break;
        case kPathRight: first = Vec2(-6, 0), second = Vec2(-3, 0); break;
        case kPathUp: first = Vec2(0, -6), second = Vec2(0, -3); break;
        case kPathDown: first = Vec2(0, 6), second = Vec2(0, 3); break;
        default: return;
    }
    const Vec2 c = cellCenter(row, col);
    // The bounce wins over a ripple still pushing the piece: the ripple's relative moves would shift
    // the bounce off the centre.
    stopActionByTag(BoxSpriteFluctuationAbstract::kTag);
    stopActionByTag(kBounceTag);
    Action* a = runAction(Sequence::create({MoveTo::create(0.08f, c + first), MoveTo::create(0.08f, c),
                                            MoveTo::create(0.02f, c + second), MoveTo::create(0.02f, c)}));
    if (a) a->setTag(kBounceTag);
}

void BoxSprite::endBounce() {
    // The landing bounce and the ripple are only looks; a move that starts during one starts from the
    // cell centre, or the two would add up and leave the piece off its cell.
    if (!getActionByTag(kBounceTag) && !getActionByTag(BoxSpriteFluctuationAbstract::kTag)) return;
    stopActionByTag(kBounceTag);
    stopActionByTag(BoxSpriteFluctuationAbstract::kTag);
    setPosition(cellCenter(row, col));
}

void BoxSprite::go(int r, int c) {
    // Has to come before row and col change: endBounce() snaps to the centre of the stored cell,
    // which must still be the one the piece leaves.
    endBounce();
    row = r;
    col = c;
    state = PIECE_MOVING;
    runAction(Sequence::create({MoveTo::create(0.2f, cellCenter(r, c)), CallFunc::create([this] {
                                    // An effect or removal that took the piece during the 0.2
                                    // seconds has set its own state, which must not be turned back
                                    // to idle.
                                    if (state == PIECE_MOVING) state = PIECE_IDLE;
                                })}));
}

void BoxSprite::collideStick(int direction) {
    const Vec2 c = cellCenter(row, col);
    Vec2 d;
    switch (direction) {
        case SLIDE_UP: d = Vec2(0, 25); break;
        case SLIDE_DOWN: d = Vec2(0, -25); break;
        case SLIDE_LEFT: d = Vec2(-25, 0); break;
        case SLIDE_RIGHT: d = Vec2(25, 0); break;
        default: break;
    }
    endBounce();
    state = PIECE_MOVING;
    runAction(Sequence::create({MoveTo::create(0.1f, c + d), MoveTo::create(0.1f, c), CallFunc::create([this] {
                                    if (state == PIECE_MOVING) state = PIECE_IDLE;
                                })}));
}

void BoxSprite::showSwapEffect() {
    if (!board) return;
    Texture2D* tex = TextureCache::getInstance().addImage("img/star.png");
    if (!tex) return;
    Sprite* flash = Sprite::createWithTexture(tex, Rect(0, 0, 60, 64));
    if (!flash) return;
    std::vector<FiniteTimeAction*> frames;
    for (int i = 1; i < 12; ++i) {
        // The sheet has four pictures of 60 x 64 in a row: picture 5 is column 1, row 1, so its
        // corner is at (60, 64).
        const Rect r(float(i % 4) * 60.f, float(i / 4) * 64.f, 60.f, 64.f);
        frames.push_back(DelayTime::create(0.04f));
        frames.push_back(CallFunc::create([flash, r] { flash->setTextureRect(r); }));
    }
    // Gives the last picture its own 0.04 seconds, which makes 12 * 0.04 = 0.48 for the whole
    // flash.
    frames.push_back(DelayTime::create(0.04f));
    frames.push_back(RemoveSelf::create());
    flash->setPosition(getPosition());
    board->addChild(flash, 12);
    flash->runAction(Sequence::create(frames));
}

// Only a look: the copy grows to 1.3 and shrinks to nothing within half a second, and the piece's
// own kind is left alone.
void BoxSprite::showChangeEffect(CandyAndTargetID kind) {
    if (!board) return;
    BoxSprite* copy = board->createAllTargetCopySprite(kind);
    if (!copy) return;
    copy->setPosition(getPosition());
    copy->setScale(0.f);
    board->addChild(copy, 100);
    copy->runAction(Sequence::create({ScaleTo::create(0.2f, 1.3f), ScaleTo::create(0.3f, 0.f), RemoveSelf::create()}));
}

// Plain colours are silent here. The floor flag is shared by all pieces, so several floors that
// break together give one sound.
void BoxSprite::showDeadSound() {
    if (!playDeadSound || candy::isNormalColor(type) || !element || element->deadSound.empty()) return;
    const bool floor = candy::isBoardFloor(type);
    if (floor && g_floorSoundPlaying) return;
    const int id = fw::SoundManager::getInstance().playSound(element->deadSound);
    // Only a sound that really started can clear the flag again.
    if (floor && id >= 0) {
        g_floorSoundPlaying = true;
        AudioEngine::getInstance().setFinishCallback(id, [](int, const std::string&) { g_floorSoundPlaying = false; });
    }
}

// Runs `done` at once when there is nothing to play, and otherwise hands it to the board with the
// animation. With playDeadEffect off, particles and sound are left out too, which is why
// removeAndCount() calls showDeadSound() itself in that case.
void BoxSprite::showDeadEffect(std::function<void()> done) {
    if (!playDeadEffect) {
        if (done) done();
        return;
    }
    if (!element || element->deadAnimation.aniID == -1) {
        if (done) done();
    } else {
        fw::AnimationID ani = element->deadAnimation;
        if (randomDeadVariant) {
            LevelContext* ctx = context();
            ani.actionID += ctx ? ctx->looks().random(3) : 0;
        }
        if (board)
            board->showAnimationEffect(board, ani, getPosition(), 20, false, std::move(done));
        else if (done)
            done();
    }
    if (element && !element->deadParticle.empty() && board) {
        LevelContext* ctx = context();
        BoardFx& fx = ctx ? ctx->fx() : LevelContext::nullFx();
        if (Node* p = fx.createParticle(element->deadParticle)) {
            const bool line = candy::isVerticalLine(type) || candy::isHorizontalLine(type);
            Scene* scene = Director::getInstance().getRunningScene();
            // A line's particles belong to the scene, at order 4000, instead of the board, so the
            // position has to go through world space. Other particles are children of the board
            // and take the piece's position unchanged.
            if (line && scene) {
                p->setPosition(scene->convertToNodeSpace(getParent() ? getParent()->convertToWorldSpace(getPosition())
                                                                     : getPosition()));
                scene->addChild(p, 4000);
            } else {
                p->setPosition(getPosition());
                board->addChild(p, 30);
            }
        }
    }
    showDeadSound();
}

void BoxSprite::destroy() {
    if (board && Board::inBoard(row, col) && board->cell(row, col).topType == candy::kChargeBox) {
        // The charge box takes the hit; the box itself (or a cover node on its cell) is never handed
        // its own hit again.
        BoxSprite* box = board->getTop(row, col);
        if (box && box != this && box->type == candy::kChargeBox) {
            // The match number is passed on only if a match removed the piece; any other hit goes
            // in as 0, no match.
            if (auto* charge = dynamic_cast<ChargeBoxSprite*>(box)) charge->hitByMatch(removedByMatch ? matchId : 0);
            else box->destroy();
        }
        // The hit was spent on the cover: this piece stays on the board, uncounted, and is idle
        // again.
        state = PIECE_IDLE;
        return;
    }
    removeAndCount();
}

void BoxSprite::removeAndCount() {
    destroyed = true;
    LevelController* lc = levelController();
    if (lc && !lc->isLevelEnding) {
        MissionSystem::getInstance().collectEle(MissionSystem::MISSION_COLLECT, type, 1);
        MissionSystem::getInstance().changeMissionTypeFinish(MissionSystem::MISSION_COLLECT, MissionSystem::MISSION_INDEX_COLLECT, 1);
    }
    if (lc) {
        for (const LevelTarget& t : lc->targets) {
            const bool same = t.type == type || (t.type == candy::kAnyElfTarget && candy::isElf(type));
            // A filled target is passed over, so a later one of the same kind can still claim the
            // piece. The line and bomb groups that _clean() accepts are not tested here, so their
            // dead effect is not cut short by those targets.
            if (!same || t.collected >= t.required) continue;
            // A plain colour that must not count gets the normal dead effect, since no copy will
            // fly for it.
            if (candy::isNormalColor(type) && !countsForGoal) break;
            // The piece flies to its goal: no dead animation, the clean-up at once.
            showDeadSound();
            _clean();
            return;
        }
    }
    if (playDeadEffect) {
        // With a callback set, the clean-up and thus the callback wait for the animation's end,
        // and the reference keeps the piece until then. Without one, effect and clean-up start
        // together.
        if (cleanCallback) {
            RefPtr<BoxSprite> self(this);
            showDeadEffect([self] { self->_clean(); });
        } else {
            showDeadEffect(nullptr);
            _clean();
        }
    } else {
        showDeadSound();
        _clean();
    }
}

void BoxSprite::finalRemoval() {
    // The list and the parent may hold the last two references; without this one the piece could
    // be deleted while its own method still runs.
    RefPtr<BoxSprite> self(this);
    if (board) board->removingPieces.eraseObject(this);
    removeFromParentAndCleanup(true);
}

void BoxSprite::_clean() {
    // With hideDelay 0.2 and removeDelay 0.5 the piece disappears at 0.2 seconds and the node goes
    // at 0.2 + 0.7 = 0.9. The removal is an action of the piece itself, so stopping all its
    // actions would also stop that.
    runAction(Sequence::create({DelayTime::create(hideDelay), Hide::create(),
                                DelayTime::create(hideDelay + removeDelay),
                                CallFunc::create([this] { finalRemoval(); })}));
    // Runs while the piece is still in the board's lists.
    if (cleanCallback) cleanCallback();
    LevelController* lc = levelController();
    if (board) {
        RefPtr<BoxSprite> self(this);
        // This list keeps the hidden node owned after the lists below let go of it, until
        // finalRemoval() takes it out. The test keeps a second entry from being added.
        if (!board->removingPieces.contains(this)) board->removingPieces.pushBack(this);
        board->clearLayerKind(this);
        board->forgetPiece(this);
        board->tops.eraseObject(this, true);
        board->candies.eraseObject(this, true);
        board->bottoms.eraseObject(this, true);
    }
    if (!lc) return;
    lc->context().presenter().pieceCleared(*this);
    // Score is given even if the piece does not count for the goal or the goal is already reached.
    lc->addScore(score);
    if (!countsForGoal || lc->isGoalAttainment()) return;
    CandyAndTargetID k = type;
    LevelContext& ctx = lc->context();
    for (size_t i = 0; i < lc->targets.size(); ++i) {
        const int t = lc->targets[i].type;
        if (t == candy::kScoreTarget) {
            lc->onCandyAcquired(k);
            ctx.presenter().updateTargetInfo(*lc);
            continue;
        }
        // A coloured special piece serves a plain colour target as that colour: a line whose
        // colour is 3 counts for target kind 3. The change lasts for the targets after it in the
        // loop.
        if (candy::isNormalColor(t) && candy::isColoredKind(k) && candy::colorOf(k) == t) k = t;
        const bool match = t == k || (t == candy::kAnyElfTarget && candy::isElf(k)) ||
                           (t == candy::kVerticalTarget && candy::isVerticalLine(k)) ||
                           (t == candy::kHorizontalTarget && candy::isHorizontalLine(k)) ||
                           (t == candy::kBombTarget && candy::isBomb(k));
        if (!match) continue;
        // A match with a full target ends the search, while a match that counted goes on to the
        // next target.
        if (lc->targets[i].collected >= lc->targets[i].required) break;
        // The goal counts now, in the logic; the flight of a copy to the goal icon only shows it.
        lc->onCandyAcquired(k);
        ctx.presenter().updateTargetInfo(*lc);
        ctx.presenter().flyToGoal(*this, k, static_cast<int>(i));
        startGoalFlight(k, static_cast<int>(i));
    }
}

void BoxSprite::startGoalFlight(CandyAndTargetID kind, int targetIndex) {
    LevelContext* ctx = context();
    Node* form = ctx ? ctx->presenter().levelForm() : nullptr;
    if (!form || !board) return;
    BoxSprite* copy = board->createAllTargetCopySprite(kind);
    if (!copy) return;
    // A form can only have come from a context, so ctx needs no test here.
    if (kind == candy::kCrown)
        if (Node* ani = copy->getAnimation())
            if (copy->element) ctx->fx().resetAnimation(ani, fw::AnimationID(copy->element->animation.aniID, 0));
    form->addChild(copy);
    copy->setVisible(false);
    // A delay of up to one frame at 60 per second is treated as none, and the flight starts at
    // once.
    if (hideDelay > 1.f / 60.f) {
        // The flight starts from where the piece stood when it was hidden: the piece may be gone by then.
        const Vec2 start = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
        RefPtr<BoxSprite> self(this);
        copy->runAction(Sequence::create({DelayTime::create(hideDelay), CallFunc::create([self, copy, kind, targetIndex, start] {
                                              if (Node* f = copy->getParent()) self->flyFrom(f, copy, kind, targetIndex, start);
                                          })}));
    } else {
        _fly(form, copy, kind, targetIndex);
    }
}

void BoxSprite::_fly(Node* form, BoxSprite* copy, CandyAndTargetID kind, int targetIndex) {
    flyFrom(form, copy, kind, targetIndex, getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition());
}

// The copy is a child of the form, so both ends are converted to the form's space. Without an icon
// the end stays at (0, 0), the form's origin.
void BoxSprite::flyFrom(Node* form, BoxSprite* copy, CandyAndTargetID kind, int targetIndex, const Vec2& worldStart) {
    if (!form || !copy) return;
    LevelContext* ctx = context();
    const Vec2 s = form->convertToNodeSpace(worldStart);
    Node* icon = ctx ? ctx->presenter().getTargetItemImage(targetIndex) : nullptr;
    Vec2 e;
    if (icon) {
        const Size is = icon->getContentSize();
        e = form->convertToNodeSpace(icon->convertToWorldSpace(Vec2(is.width / 2, is.height / 2)));
    }
    copy->setPosition(s);
    copy->setScale(0.64f);
    // The random part gives copies that leave together different arrival times.
    const float seconds = 1.2f + 0.1f * float(ctx ? ctx->looks().random(4) : 0);
    // One point serves as both controls and lies 100 below the start: from (100, 500) to (300,
    // 900) it is (200, 400), so the copy dips before it rises.
    const Vec2 control((s.x + e.x) / 2, s.y - 100);
    // The shadow under the copy, when the kind has one.
    char shadowFile[32];
    std::snprintf(shadowFile, sizeof shadowFile, "img/yy_%d.png", kind);
    if (FileUtils::getInstance().isFileExist(shadowFile))
        if (Sprite* shadow = Sprite::create(shadowFile)) {
            shadow->setAnchorPoint(Vec2(0, 0));
            shadow->setPosition(Vec2(-15, -15));
            copy->addChild(shadow, -1);
            shadow->runAction(ScaleTo::create(0.8f, 0.8f));
        }
    const bool crown = kind == candy::kCrown;
    copy->setVisible(!crown);
    RefPtr<Node> iconHold(icon);
    // The callbacks keep the context as a bare pointer and may outlast the level; this token tells
    // them whether it still exists.
    const std::weak_ptr<void> alive = ctx ? ctx->lifeToken() : std::weak_ptr<void>();
    copy->runAction(Sequence::create(
        {DelayTime::create(crown ? 0.3f : 0.f), Show::create(),
         EaseSineOut::create(BezierTo::create(seconds, BezierConfig{control, control, e})),
         CallFunc::create([copy, iconHold, ctx, alive] {
             fw::SoundManager::getInstance().playSound("sounds/battle_goal_get.mp3");
             if (Node* ic = iconHold.get()) {
                 // Taken before the copy leaves its parent below; afterwards the form could no
                 // longer be reached through it.
                 RefPtr<Node> formHold(copy->getParent());
                 ic->runAction(Sequence::create(
                     {ScaleTo::create(0.1f, 1.1f), ScaleTo::create(0.05f, 0.8f), ScaleTo::create(0.05f, 1.f),
                      CallFunc::create([ic, formHold, ctx, alive] {
                          // The level may be over by now: its context is then gone.
                          if (alive.expired() || !formHold) return;
                          if (Node* p = ctx->fx().createParticle("get_target")) {
                              const Size is = ic->getContentSize();
                              p->setPosition(formHold->convertToNodeSpace(
                                  ic->convertToWorldSpace(Vec2(is.width / 2, is.height / 2))));
                              formHold->addChild(p, 1000);
                          }
                          if (ctx->controller) ctx->presenter().updateTargetInfo(*ctx->controller);
                      })}));
             }
             copy->removeFromParent();
         })}));
}

// Marks a plain piece that shares its colour with `kind`, on boards with collecting floors. The
// offsets bring line and bomb kinds back to their plain colour: a piece of type 3 is marked by 3,
// 52, 62 and 72. A butterfly marks every plain colour.
void BoxSprite::setFloorCollectWithCandyType(CandyAndTargetID kind) {
    if (!board || board->collectFloors.empty()) return;
    if (!candy::isNormalColor(type)) return;
    if (candy::isButterfly(kind)) {
        floorCollectMark = true;
        return;
    }
    int c = 0;
    if (candy::isNormalColor(kind)) c = kind;
    else if (candy::isVerticalLine(kind)) c = kind - 49;
    else if (candy::isHorizontalLine(kind)) c = kind - 59;
    else if (candy::isBomb(kind)) c = kind - 69;
    if (c == type) floorCollectMark = true;
}

Node* BoxSprite::getAnimation() const { return getChildByName("element_ani"); }
