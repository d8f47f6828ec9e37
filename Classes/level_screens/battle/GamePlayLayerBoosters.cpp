// The battle layer's boosters and item flights: a click on a booster button of the HUD (the aiming form
// "item_use", the aiming mark on a random piece, the touches forwarded to the board's touch mode, or the
// booster shop when none is left), and the flights that put the pre-level and revive items onto the
// board: sprites that fly from the screen centre onto chosen pieces (which turn into those specials) or
// onto the moves counter.
//
// The flights of one useProps call share one batch: the level waits (update stopped, touches and the back
// key off) until the last sprite has left the scene, then the finish step runs once; the gift boxes of
// the batch go with it.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "board/pieces/BoxSprite.h"
#include "board/pieces/PieceKinds.h"
#include "board/play/Board.h"
#include "board/play/InteractionController.h"
#include "data/player/GameData.h"
#include "data/rundata/RDItemData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Sprite.h"
#include "level_screens/battle/BattleServices.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/hud/UIFormPropButtonGroup.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"

using namespace engine;

namespace {

// Name shared by the pop-up call, the child lookups and the removal in closeUsePropRect, so
// opening and closing refer to the same form.
constexpr const char* kAimForm = "item_use";

// Maps a booster kind to the item row whose texts and animation the aiming form shows. The default
// shares type 1 with the hammer, so a kind without its own case would show the hammer's row.
ItemType itemOfProp(GamePropsType kind) {
    switch (kind) {
        case GAME_PROPS_HAMMER: return ItemType(1);
        case GAME_PROPS_CROSS: return ItemType(2);
        case GAME_PROPS_COLOR: return ItemType(3);
        case GAME_PROPS_REFRESH: return ItemType(5);
        case GAME_PROPS_EXCHANGE: return ItemType(6);
        default: return ItemType(1);
    }
}

// The result can be null when the group cannot be made, so callers test it before they position or
// attach it.
Node* particle(const char* name) { return fw::ExtendParticleDataManager::getInstance().createParticleGroupByName(name); }

// Piece kinds that may receive the random aiming mark. This set is wider than the one for item
// flights, which accept plain colours and colour balls but no line, bomb, elf or butterfly.
bool isAimKind(int k) {
    return candy::isNormalColor(k) || candy::isLineOrBomb(k) || candy::isColorBall(k) || candy::isElf(k) ||
           candy::isButterfly(k);
}

}  // namespace

// The flights of one useProps call.
struct GamePlayLayer::FlightBatch {
    // Raised when a flight is launched and lowered when its sprite exits the scene. Items that
    // cannot fly are left out of the count, so they cannot hold the level back.
    int pending = 0;       // sprites still in flight
    bool started = false;  // every flight of the call has been started
    bool finished = false;
    std::function<void()> finish;
    // One flight left the scene (or the call ended): the finish step once the last one is gone.
    void settle() {
        // The started flag covers the launch loop: if the first of two sprites left before the
        // second was counted, pending would drop to 0 and the level would resume too early. It
        // also lets a call with no flights finish through the closing settle.
        if (finished || !started || pending > 0) return;
        // Set before the callback runs, so a settle that arrives while finish is working returns
        // at the check above instead of running it twice.
        finished = true;
        if (finish) finish();
    }
};

// ---- The booster click ----

bool GamePlayLayer::hasProp(GamePropsType kind) {
    // A booster counts as owned either through its permanent stock or through at least one
    // time-limited entry; onClickPropsBtn applies the same two tests.
    GameData* data = GameData::getInstance();
    return data->getProp(kind) > 0 || !data->getTimeLimitPropByType(kind).empty();
}

bool GamePlayLayer::isBoosterTeach(GamePropsType type) { return battleServices().isItemTeach(type); }

// Clears the flag that onClickPropsBtn raises. Cancelling clears it in its own callback, while the
// confirm button leaves it set when it closes the aiming.
void GamePlayLayer::boosterUseEnded() { qel::UIFormPropButtonGroup::_isPopItemUse = false; }

// The refusals come first, then the shop branch, then aiming. In the aiming branch the mode is
// selected before the form is built, and the mark is drawn last because displayUsePropRect chooses
// its drawing from currentPropType.
bool GamePlayLayer::onClickPropsBtn(GamePropsType kind) {
    LevelController* lc = levelController.get();
    if (!lc || lc->isHaveCandyRunning() || lc->isGoalAttainment()) return false;
    // The board reaches this layer through the BoosterServices interface for the tutorial question
    // and for closing the aiming, so the context is pointed here before a touch mode is chosen.
    lc->context().setBoosters(this);
    fw::UIManager& ui = fw::UIManager::getInstance();
    GameData* data = GameData::getInstance();
    // The shop opens when the stock is below 1, no time-limited entry exists and the booster is
    // not being taught. A tutorial therefore reaches the aiming form even with an empty stock.
    if (data->getProp(kind) < 1 && data->getTimeLimitPropByType(kind).empty() && !isBoosterTeach(kind)) {
        fw::UIBase* shop = ui.popUpFormByName("itemshop_1", false);
        if (!shop) {
            // Reported as nothing opened, so the booster buttons stay live.
            engine::logError("GamePlayLayer: the booster shop \"itemshop_1\" cannot be made");
            return false;
        }
        battleServices().initPropShop(shop, kind);
        return true;
    }
    qel::UIFormPropButtonGroup::_isPopItemUse = true;
    lc->currentPropType = kind;
    if (lc->interactionController) lc->interactionController->setInteraction(kind);
    if (fw::UIBase* frame = hudElement("or19")) frame->setVisible(true);
    fw::UIBase* form = ui.popUpFormByName(kAimForm, false);
    if (!form) {
        engine::logError("GamePlayLayer: the aiming form \"%s\" cannot be made", kAimForm);
        // The mode, the kind and the HUD frame are already switched at this point, so a failed
        // form has to undo them, or the board would stay in booster mode with no way to cancel.
        closeUsePropRect();
        qel::UIFormPropButtonGroup::_isPopItemUse = false;
        return false;
    }
    auto* items = qel::RunDataManager::getInstance().getTable<qel::RDItemData>(qel::RunDataManager::ITEM);
    // A missing table, row or label leaves the form with the texts it was built with; aiming goes
    // on all the same.
    if (const qel::Item* item = items ? items->getItemByType(itemOfProp(kind)) : nullptr) {
        if (auto* l = dynamic_cast<fw::UILabelBase*>(form->findChildByName(kAimForm, "tb5"))) l->setString(item->text2);
        if (auto* l = dynamic_cast<fw::UILabelBase*>(form->findChildByName(kAimForm, "tb4"))) l->setString(item->text3);
        if (fw::UIBase* box = form->findChildByName(kAimForm, "or6"))
            if (fw::AniPlayer* a = fw::AniPlayer::create(item->anim4)) box->addChild(a);
    }
    std::weak_ptr<void> token = lifeToken();
    // One cancel action shared by bt1, bt3 and the registered back function. It takes the life
    // token because the callbacks are kept by UI objects that can outlast the layer.
    auto cancel = [token, this] {
        if (token.expired()) return;
        closeUsePropRect();
        qel::UIFormPropButtonGroup::_isPopItemUse = false;
    };
    if (fw::UIBase* hud = hudForm()) {
        // The earlier registration is removed first, so that repeated booster clicks do not pile
        // up cancel callbacks under this name.
        ui.removeUIRefreshByNameFunction("UpdateFuncForBack");
        ui.registerUIRefreshFunctionWithName("UpdateFuncForBack", hud, cancel);
    }
    // The exchange booster shows bt3 alone, which cancels. The other kinds show bt1 to cancel and
    // bt2 to use the booster on the current target. Touch is switched together with visibility, so
    // a hidden button does not take input.
    const bool exchange = kind == GAME_PROPS_EXCHANGE;
    fw::UIBase* bt1 = form->findChildByName(kAimForm, "bt1");
    fw::UIBase* bt2 = form->findChildByName(kAimForm, "bt2");
    fw::UIBase* bt3 = form->findChildByName(kAimForm, "bt3");
    for (fw::UIBase* b : {bt1, bt2})
        if (b) {
            b->setVisible(!exchange);
            b->setEnableUserTouch(!exchange);
        }
    if (bt3) {
        bt3->setVisible(exchange);
        bt3->setEnableUserTouch(exchange);
        bt3->setTouchEndCallback([cancel](fw::UIBase*) { cancel(); });
    }
    if (bt1) bt1->setTouchEndCallback([cancel](fw::UIBase*) { cancel(); });
    if (bt2)
        bt2->setTouchEndCallback([token, this](fw::UIBase*) {
            if (token.expired()) return;
            LevelController* c = levelController.get();
            // The mode is used before closeUsePropRect, because closing resets the interaction to
            // the normal swap and the booster mode would no longer be the current one.
            if (c && c->interactionController)
                if (BaseInteraction* mode = c->interactionController->getCurrentInteraction()) mode->useProp();
            closeUsePropRect();
        });
    listenAimTouches(bt1 ? bt1 : form);
    displayUsePropRect();
    return true;
}

// Needs a node for its priority and does nothing without one. closeUsePropRect removes the
// listener again.
void GamePlayLayer::listenAimTouches(Node* priorityNode) {
    EventDispatcher* dispatcher = getEventDispatcher();
    if (!dispatcher || !priorityNode) return;
    // The previous listener is dropped first; with two registered, a single touch could be
    // forwarded to the mode twice.
    if (aimTouches_ && aimTouches_->isRegistered()) dispatcher->removeEventListener(aimTouches_.get());
    aimTouches_ = EventListenerTouchOneByOne::create();
    std::weak_ptr<void> token = lifeToken();
    // The touch in the current board's space, handed to the current touch mode.
    auto forward = [token, this](Touch* t, void (BaseInteraction::*step)(Vec2&)) {
        // The board and the mode are looked up on each touch instead of being captured, so the
        // handler follows a later change of either. When one is missing the touch is dropped.
        if (token.expired() || !levelController) return false;
        Board* board = levelController->currentBoard();
        InteractionController* ic = levelController->interactionController.get();
        BaseInteraction* mode = ic ? ic->getCurrentInteraction() : nullptr;
        if (!board || !mode) return false;
        Vec2 p = board->convertTouchToNodeSpace(t);
        (mode->*step)(p);
        return true;
    };
    // Returns true whatever forward reports, which claims the touch so that its move and end
    // events are delivered to this listener as well.
    aimTouches_->onTouchBegan = [forward](Touch* t, Event*) {
        forward(t, &BaseInteraction::handleTouchBegin);
        return true;
    };
    aimTouches_->onTouchMoved = [forward](Touch* t, Event*) { forward(t, &BaseInteraction::handleTouchMove); };
    aimTouches_->onTouchEnded = [forward](Touch* t, Event*) { forward(t, &BaseInteraction::handleTouchEnd); };
    dispatcher->addEventListenerWithSceneGraphPriority(aimTouches_.get(), priorityNode);
}

// Gives the player a starting suggestion by marking one piece. Without a board, an interaction
// controller or a fitting piece the aiming stays open and simply has no mark.
void GamePlayLayer::displayUsePropRect() {
    LevelController* lc = levelController.get();
    Board* board = lc ? lc->currentBoard() : nullptr;
    if (!board || !lc->interactionController) return;
    // A uniformly random piece that can take the mark, drawn from the level's rule source; none: no mark.
    std::vector<BoxSprite*> fit;
    for (int i = 0; i < kBoardCells; ++i) {
        const int r = cellIndexRow(i), c = cellIndexCol(i);
        BoxSprite* p = board->getCandy(r, c);
        // The cell must hold a piece, be no hole and be movable, and the piece must be of an
        // aimable kind; failing one of these keeps it out of the draw.
        if (p && !board->cell(r, c).isHole && board->cell(r, c).isMovable() && isAimKind(p->type)) fit.push_back(p);
    }
    if (fit.empty()) return;
    BoxSprite* piece = fit[static_cast<size_t>(lc->context().random().random(static_cast<int>(fit.size())))];
    InteractionController& ic = *lc->interactionController;
    // Hammer, cross and colour also store the piece as the target of their mode, so the bt2 button
    // has something to act on before the board is touched. Exchange gets the drawing alone, and
    // the remaining kinds get neither.
    switch (lc->currentPropType) {
        case GAME_PROPS_HAMMER:
            ic.hammerInteraction->target = piece;
            board->drawSingleHammer(piece);
            break;
        case GAME_PROPS_CROSS:
            ic.crossInteraction->target = piece;
            board->drawCrossHammer(piece);
            break;
        case GAME_PROPS_COLOR:
            ic.colorInteraction->target = piece;
            board->drawOneColorHammer(piece);
            break;
        case GAME_PROPS_EXCHANGE: board->drawExchangeItem(piece); break;
        default: break;
    }
}

// Returns from aiming to normal play. It also runs when the aiming form could not be made, so each
// step copes with a missing frame, controller, board or listener.
void GamePlayLayer::closeUsePropRect() {
    if (fw::UIBase* frame = hudElement("or19")) frame->setVisible(false);
    if (LevelController* lc = levelController.get()) {
        lc->currentPropType = GAME_PROPS_NONE;
        if (lc->interactionController) lc->interactionController->setInteraction(GAME_PROPS_NONE);
        if (Board* board = lc->currentBoard()) board->closePropUseRect();
    }
    // The listener may already have been unregistered elsewhere, hence the check before removal.
    // Our reference is dropped in either case, and the next aiming creates a new listener.
    if (aimTouches_ && aimTouches_->isRegistered() && getEventDispatcher())
        getEventDispatcher()->removeEventListener(aimTouches_.get());
    aimTouches_ = nullptr;
    fw::UIManager& ui = fw::UIManager::getInstance();
    ui.removePopUpFormByName(kAimForm);
    ui.callUIRefreshFunctionsWithName("ClosePopUpForm", true);
}

// ---- Item flights ----

int GamePlayLayer::getColorType(CandyAndTargetID id) {
    if (candy::isNormalColor(id) || id == candy::kColorBomb || id == 140) return id;
    if (candy::isVerticalLine(id)) return id - 49;
    if (candy::isHorizontalLine(id)) return id - 59;
    if (candy::isBomb(id)) return id - 69;
    if (candy::isColorBall(id)) return id - 189;
    return 1;
}

// The result runs parallel to ids, with null standing for an item that found no piece, so useProps
// can index both lists together. Every chosen piece leaves the pool, which keeps two items of one
// call from landing on the same piece.
std::vector<Node*> GamePlayLayer::getCandyConvertToSpecial(const std::vector<CandyAndTargetID>& ids) {
    std::vector<Node*> targets;
    LevelController* lc = levelController.get();
    Board* board = lc ? lc->currentBoard() : nullptr;
    std::vector<BoxSprite*> candidates;
    if (board)
        for (int i = 0; i < kBoardCells; ++i) {
            const int r = i / 9, c = i % 9;
            BoxSprite* p = board->getCandy(r, c);
            // Existing lines and bombs are not candidates, so an item does not overwrite a special
            // of those kinds.
            if (p && (candy::isNormalColor(p->type) || candy::isColorBall(p->type)) && !board->cell(r, c).isHole &&
                board->cell(r, c).isMovable())
                candidates.push_back(p);
        }
    // The picks come from the level's rule source.
    if (candidates.size() > 2 && lc) lc->context().random().shuffle(candidates);
    // Draws one entry from a list that must not be empty and erases it from the shared pool. The
    // pointer is copied out before the erase because the list passed in may be the pool itself.
    auto take = [&](std::vector<BoxSprite*>& from) -> BoxSprite* {
        const int k = lc ? lc->context().random().random(static_cast<int>(from.size())) : 0;
        BoxSprite* p = from[static_cast<size_t>(k)];
        candidates.erase(std::find(candidates.begin(), candidates.end(), p));
        return p;
    };
    for (CandyAndTargetID id : ids) {
        if (id == 140) {
            // The extra moves fly to the HUD element and use up no piece, so they get a target
            // even on a board without candidates.
            targets.push_back(hudElement("tb7"));
            continue;
        }
        if (candidates.empty()) {
            targets.push_back(nullptr);
            continue;
        }
        // A colour bomb belongs to no colour, so it takes any candidate instead of going through
        // the colour match below.
        if (id == candy::kColorBomb) {
            targets.push_back(take(candidates));
            continue;
        }
        const int colour = getColorType(id);
        std::vector<BoxSprite*> same, other;
        for (BoxSprite* p : candidates) (getColorType(p->type) == colour ? same : other).push_back(p);
        // Prefers a piece of the item's colour. For an item of colour 3 and candidates 3, 5, 3 the
        // draw is between the two 3s; with candidates 5, 5 it falls back to those. As the pool is
        // not empty here, one of the two lists has an entry.
        targets.push_back(take(same.empty() ? other : same));
    }
    return targets;
}

// Lines, bombs and colour bombs come back as a real BoxSprite, whose type propFly reads on arrival
// to know what to make. For 140 the result is a plain picture chosen by n, so n = 5 loads
// "img/5move.png". Other ids give null.
Sprite* GamePlayLayer::createFrontPropSprite(CandyAndTargetID id, int n) {
    if (candy::isLineOrBomb(id) || id == candy::kColorBomb) {
        BoxSprite* piece = createPieceOfKind(id, 0);
        if (!piece || !piece->initWithType(id)) {
            engine::logError("GamePlayLayer: no piece picture for the item %d", id);
            return nullptr;
        }
        return piece;
    }
    if (id == 140) {
        char path[32];
        std::snprintf(path, sizeof path, "img/%dmove.png", n);
        Sprite* s = Sprite::create(path);
        if (!s) engine::logError("GamePlayLayer: the extra-moves picture \"%s\" is missing", path);
        return s;
    }
    return nullptr;
}

// Prepares the burst now and returns a function to run later. When a burst is already on the
// scene, or there is no node or scene, the returned function is empty, so callers test it before
// calling.
std::function<void()> GamePlayLayer::showAddMoveFlyEffect(Node* node, int z) {
    Scene* scene = Director::getInstance().getRunningScene();
    if (!node || !scene || scene->getChildByTag(kAddMoveBurstTag)) return {};
    RefPtr<Node> held(node);
    return [held, z] {
        Scene* s = Director::getInstance().getRunningScene();
        if (!s) return;
        if (Node* burst = particle("get_key")) {
            // Read when the function runs, not when it was prepared, so the burst appears where
            // the sprite ended its flight.
            burst->setPosition(held->getPosition());
            burst->setTag(kAddMoveBurstTag);
            s->addChild(burst, z);
        }
        fw::SoundManager::getInstance().playSound("sounds/battle_5step_add.mp3");
    };
}

// First half of a flight: the sprite stays hidden for 0.8 s while the gift box plays, rises 300
// while growing to 1.8 in 0.5 s, waits 0.1 s and is then handed to propFly.
void GamePlayLayer::propGoTarget(Sprite* sprite, Node* target) {
    if (!sprite || !target) return;
    sprite->setVisible(false);
    sprite->setScale(1.f);
    Scene* scene = Director::getInstance().getRunningScene();
    const Size win = Director::getInstance().getWinSize();
    if (fw::AniPlayer* box = fw::AniPlayer::create("lihedonghua", 4, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD)) {
        if (fw::BaseAniPlayer* p = box->getPlayer()) p->setPlayState(fw::ANI_PLAY_ONCE, true);
        box->setPosition(win.width / 2, win.height / 2);
        // The tag is how the batch's finish step finds the boxes again and removes them.
        box->setTag(kGiftBoxTag);
        if (scene) scene->addChild(box, 1000);
    } else {
        engine::logWarning("GamePlayLayer: the gift box \"lihedonghua\" cannot be made");
    }
    std::weak_ptr<void> token = lifeToken();
    RefPtr<Sprite> s(sprite);
    RefPtr<Node> t(target);
    // propFly starts at 1.4 s as a second action on the same sprite, so the shrink back to scale 1
    // runs during the flight. The shrink ends at 1.9 s, the flight at 2.0 s, and the sprite is
    // removed at about 2.1 s.
    sprite->runAction(Sequence::create(
        {DelayTime::create(0.8f), Show::create(),
         Spawn::create({ScaleTo::create(0.5f, 1.8f), EaseExponentialOut::create(MoveBy::create(0.5f, Vec2(0, 300)))}),
         DelayTime::create(0.1f), CallFunc::create([token, this, s, t] {
             if (!token.expired()) propFly(s.get(), t.get());
         }),
         ScaleTo::create(0.5f, 1.f)}));
}

// Second half of a flight, also used by the mascot's item. Removing the sprite at the end triggers
// its exit callback, and through that the batch count.
void GamePlayLayer::propFly(Sprite* sprite, Node* target) {
    if (!sprite || !target) return;
    if (Node* trail = particle("guanqian")) {
        trail->setPosition(38, 38);
        trail->setTag(10);
        sprite->addChild(trail, -1);
    }
    auto* piece = dynamic_cast<BoxSprite*>(target);
    BezierConfig path;
    path.controlPoint1 = sprite->getPosition();
    path.controlPoint2 = (target->getPosition() + sprite->getPosition()) * 0.5f;
    // The sprite lives on the scene, so the end point is taken in world space. A piece target is
    // entered 38, 38 from its origin, the same offset at which the trail sits on the flying
    // sprite.
    path.endPosition = target->convertToWorldSpace(Vec2()) + (piece ? Vec2(38, 38) : Vec2());
    PieceRef aimed(piece);
    RefPtr<Sprite> s(sprite);
    // Converts the aimed piece when both ends are pieces of the needed classes. If the target is
    // gone or is no ColorBoxSprite by then, the flying sprite disappears without changing the
    // board.
    auto arrive = [s, aimed] {
        auto* flying = dynamic_cast<BoxSprite*>(s.get());
        auto* onBoard = dynamic_cast<ColorBoxSprite*>(aimed.get());
        if (!flying || !onBoard) return;  // the extra moves were added when the flights started
        BoxSprite* made = onBoard->changeBoxSprite(flying->type, false);
        if (Node* glow = made ? particle("guanqian") : nullptr) {
            glow->setPosition(38, 38);
            made->addChild(glow, 100);
        }
    };
    sprite->runAction(Sequence::create({EaseIn::create(BezierTo::create(0.6f, path), 1.f), CallFunc::create(arrive),
                                        Hide::create(), DelayTime::create(0.1f), RemoveSelf::create()}));
}

// Stops the level, launches the flights and leaves the restart to the batch. An empty call returns
// before anything is locked, since no flight would follow to unlock it.
void GamePlayLayer::useProps(const std::vector<CandyAndTargetID>& items, int moves, int extra) {
    if (extra == 0 && items.empty()) return;
    LevelController* lc = levelController.get();
    if (!lc) return;
    qel::CommonTools::get().backKeyBlocked = true;
    setAllTouchEnable(false);
    qel::UIFormPropButtonGroup::_isPopupForm = true;
    lc->stopUpdate();

    std::vector<CandyAndTargetID> all = items;
    // The mascot's item goes last, so an index of n or more identifies it in the loop. Both
    // sources share one target selection and cannot pick the same piece.
    if (extra != 0) all.push_back(extra);
    const size_t n = items.size();

    auto batch = std::make_shared<FlightBatch>();
    std::weak_ptr<void> token = lifeToken();
    // Undoes the locks set above, in one place for every way the batch can end. The move counter
    // is refreshed here, after the flights, and the level is marked settled before its update
    // starts again.
    batch->finish = [token, this] {
        ++propFinishRuns;
        if (Scene* scene = Director::getInstance().getRunningScene())
            while (Node* box = scene->getChildByTag(kGiftBoxTag)) box->removeFromParent();
        if (token.expired()) return;
        updateMoveCountUI();
        setAllTouchEnable(true);
        qel::UIFormPropButtonGroup::_isPopupForm = false;
        if (levelController) {
            levelController->isSettled = true;
            levelController->startUpdate();
        }
        qel::CommonTools::get().backKeyBlocked = false;
    };
    // Builds the exit callback of one sprite. The burst comes before the count goes down, so it
    // has been added before the finish step can run.
    auto landed = [batch](std::function<void()> burst) {
        return [batch, burst] {
            if (burst) burst();
            --batch->pending;
            batch->settle();
        };
    };

    const std::vector<Node*> targets = getCandyConvertToSpecial(all);
    Scene* scene = Director::getInstance().getRunningScene();
    const Size win = Director::getInstance().getWinSize();
    for (size_t i = 0; i < all.size(); ++i) {
        const CandyAndTargetID id = all[i];
        Node* target = i < targets.size() ? targets[i] : nullptr;
        if (i >= n) {
            useClothSkill(target, id, batch);
            continue;
        }
        // The moves are credited at launch, before the sprite is tested, so a missing picture or
        // counter costs the animation but not the moves.
        if (id == 140) lc->addMoves(moves, false);
        Sprite* sprite = createFrontPropSprite(id, moves);
        if (!sprite || !target || !scene) continue;  // this item does not fly
        // Spreads the items in a row centred on the screen, 100 apart: three items stand at -100,
        // 0 and 100 from the centre, two at -50 and 50.
        sprite->setPosition(win.width / 2 + 100.f * float(i) - 50.f * float(n - 1), win.height / 2 + 50.f);
        scene->addChild(sprite, 1000);
        propGoTarget(sprite, target);
        ++batch->pending;
        sprite->setOnExitCallback(landed(id == 140 ? showAddMoveFlyEffect(sprite, 1000) : std::function<void()>()));
        ++itemsFlown;
    }
    batch->started = true;
    // When no item could fly, pending is still 0 and this call runs the finish step at once;
    // otherwise the last sprite to leave does.
    batch->settle();
}

// Without a batch the skill plays on its own and does not stop or resume the level.
void GamePlayLayer::useClothSkill(Node* target, CandyAndTargetID id) { useClothSkill(target, id, nullptr); }

// The mascot plays its action and throws one item after 0.5 s. The early returns come before the
// batch is counted up, so a missing target, mascot or animation does not keep the level waiting.
void GamePlayLayer::useClothSkill(Node* target, CandyAndTargetID id, const std::shared_ptr<FlightBatch>& batch) {
    fw::UIBase* mascot = hudElement("tb21");
    if (!target || !mascot) return;
    fw::AniPlayer* player = qel::CommonTools::changeAniAction(mascot, 4);
    if (!player) return;
    if (fw::BaseAniPlayer* p = player->getPlayer()) p->setPlayState(fw::ANI_PLAY_ONCE, true);
    RefPtr<fw::AniPlayer> heldPlayer(player);
    // Once the single play is over, the mascot goes back to action 0 in a loop instead of resting
    // on its last frame.
    player->setPlayOverFunction([heldPlayer](void*) {
        if (fw::BaseAniPlayer* p = heldPlayer->getPlayer()) {
            p->setActionID(0, true, 0);
            p->setPlayState(fw::ANI_PLAY_LOOP, true);
        }
    });
    // Counted now and not when the sprite appears: the sprite comes 0.5 s later, and the settle at
    // the end of useProps would otherwise finish the batch before it exists.
    if (batch) ++batch->pending;
    std::weak_ptr<void> token = lifeToken();
    RefPtr<Node> t(target);
    RefPtr<fw::UIBase> m(mascot);
    auto done = [batch] {
        if (!batch) return;
        --batch->pending;
        batch->settle();
    };
    player->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([token, this, t, m, id, done] {
        if (token.expired()) return;
        // The mascot's 140 is worth one move, credited when the item is thrown, and its picture is
        // requested with the same 1.
        if (id == 140 && levelController) levelController->addMoves(1, false);
        Sprite* sprite = createFrontPropSprite(id, 1);
        Scene* scene = Director::getInstance().getRunningScene();
        if (!sprite || !scene) {
            // No sprite means no exit callback, so the count taken above is given back here;
            // otherwise the level would stay stopped.
            done();
            return;
        }
        std::function<void()> burst = id == 140 ? showAddMoveFlyEffect(sprite, 1000) : std::function<void()>();
        sprite->setOnExitCallback([burst, done] {
            if (burst) burst();
            done();
        });
        // The mascot's position is relative to its parent while the sprite is added to the scene,
        // so it is converted to world space first and then placed 80 lower.
        sprite->setPosition(m->getParent() ? m->getParent()->convertToWorldSpace(m->getPosition()) + Vec2(0, -80)
                                           : m->getPosition());
        scene->addChild(sprite, 1000);
        RefPtr<Sprite> s(sprite);
        // Unlike in propGoTarget, the shrink finishes before propFly starts: 0.5 s up by 160, 0.5
        // s back to scale 1, then the flight.
        sprite->runAction(Sequence::create(
            {Spawn::create({ScaleTo::create(0.5f, 1.8f), EaseExponentialOut::create(MoveBy::create(0.5f, Vec2(0, 160)))}),
             ScaleTo::create(0.5f, 1.f), CallFunc::create([token, this, s, t] {
                 if (!token.expired()) propFly(s.get(), t.get());
             })}));
    })}));
}
