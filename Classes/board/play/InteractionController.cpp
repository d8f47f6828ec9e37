/*
 * Turns touches on the current board into swaps and booster aims. A mode's handlers pass
 * touchGuard, find the piece under the point and, when the touch is complete, call handleComplete,
 * which hands the pieces to onInteractionComplete. That method chooses the board call by the
 * level's currentPropType and not by the mode that reported, so the two must agree. The aimed
 * boosters have a second step: useProp acts later on the remembered piece, which is checked again
 * because the board may have changed meanwhile.
 */
#include "board/play/InteractionController.h"

#include "board/play/Board.h"
#include "board/play/LevelController.h"
#include "engine/actions/Actions.h"
#include "qelCore/sound/SoundManager.h"

using namespace engine;

namespace {
void play(const char* sound) { fw::SoundManager::getInstance().playSound(sound); }
}  // namespace

// A missing level or board fails the guard too, so a handler that has passed it uses
// levelController and currentBoard() without further tests.
bool BaseInteraction::touchGuard() const {
    LevelController* lc = levelController;
    Board* board = lc ? lc->currentBoard() : nullptr;
    return board && board->getBoardState() == 0 && !lc->isSuperTime && !lc->isWaiting;
}

BoxSprite* BaseInteraction::pieceAt(const Vec2& point) const {
    Board* board = levelController ? levelController->currentBoard() : nullptr;
    return board ? board->getTouchBoxSprite(board->candies, point) : nullptr;
}

// ---- Normal swap ----

void NormalSwapInteraction::handleTouchBegin(Vec2& point) {
    // The last drag is cleared before the guard, so a refused touch leaves no old start point for
    // handleTouchMove to act on.
    first = nullptr;
    second = nullptr;
    touchStart = Vec2();
    hasStart = false;
    if (!touchGuard()) return;
    BoxSprite* p = pieceAt(point);
    if (p && p->isMovable()) {
        touchStart = point;
        hasStart = true;
    }
}

void NormalSwapInteraction::handleTouchMove(Vec2& point) {
    if (!touchGuard() || !hasStart) return;
    // The first piece is looked up again from the start point on each move, so it is whatever lies
    // there now, not what lay there when the touch began.
    first = pieceAt(touchStart);
    BoxSprite* q = pieceAt(point);
    if (!q || !q->isMovable() || !first || q == first) return;
    if (q->row == first->row && q->col == first->col) return;
    Board* board = levelController->currentBoard();
    // A refused partner leaves hasStart set, so the same drag can go on and try another piece.
    if (board->canBeSwaped(first, q) > 0) {
        second = q;
        hasStart = false;  // one swap per drag
        handleComplete();
    }
}

void NormalSwapInteraction::handleComplete() {
    interactionController->onInteractionComplete(Interaction{first, second});
    onEnter();
}

// ---- Hammer, cross, colour ----

void TargetInteraction::handleTouchBegin(Vec2& point) {
    if (!touchGuard()) return;
    BoxSprite* p = pieceAt(point);
    // A touch on a piece that is not accepted returns before target is written, so an earlier aim
    // stays in force.
    if (!p || !accepts(*p)) return;
    target = p;
    handleComplete();
}

void TargetInteraction::handleComplete() {
    interactionController->onInteractionComplete(Interaction{target, nullptr});
    onEnter();
}

BoxSprite* TargetInteraction::liveTarget() const {
    Board* board = levelController ? levelController->currentBoard() : nullptr;
    // The aim may be older than the piece: only a piece still on the board is used.
    BoxSprite* p = target.get();
    // A piece can be alive and yet no longer in candies; the reference alone would not show that.
    return board && p && board->candies.contains(p) ? p : nullptr;
}

void TargetInteraction::useProp() {
    Board* board = levelController ? levelController->currentBoard() : nullptr;
    // The board is called even when the aim is gone; it then receives a null piece.
    if (board) board->usePropAfterAni(propType, liveTarget());
    play(useSound());
}

void HammerInteraction::useProp() {
    BoxSprite* piece = liveTarget();
    TargetInteraction::useProp();
    Board* board = levelController ? levelController->currentBoard() : nullptr;
    if (!board || !piece) return;
    const Vec2 at = piece->getPosition();
    // The burst follows 0.28 seconds later as an action of the board. It captures the position by
    // value, so it does not need the piece to exist by then, and it tests the context again
    // because the controller's destructor takes it away.
    board->runAction(Sequence::create({DelayTime::create(0.28f), CallFunc::create([board, at] {
                                           if (!board->context()) return;
                                           if (Node* p = board->context()->fx().createParticle("xinbaoshi_small_poom")) {
                                               p->setPosition(at);
                                               board->addChild(p, 1000);
                                           }
                                       })}));
}

bool HammerInteraction::accepts(BoxSprite& piece) const {
    return piece.isDestroyable() && piece.getBoard() && piece.getBoard()->canUseHammer(&piece);
}

bool CrossInteraction::accepts(BoxSprite& piece) const {
    return piece.isDestroyable() && piece.getBoard() && piece.getBoard()->canUseCross(&piece);
}

bool ColorInteraction::accepts(BoxSprite& piece) const {
    // Unlike the hammer and the cross, this does not ask isDestroyable; canUseColor alone decides.
    return piece.getBoard() && piece.getBoard()->canUseColor(&piece);
}

// ---- Refresh ----

void RefreshInteraction::useProp() {
    // This mode has no aim: it overrides no touch handler, so touches do nothing and the use
    // button acts on the whole board at once.
    if (Board* board = levelController ? levelController->currentBoard() : nullptr) board->useRefreshHammer();
    play("sounds/sound_shuffle.mp3");
}

// ---- Exchange ----

void ExchangeInteraction::handleTouchBegin(Vec2& point) {
    if (!touchGuard()) return;
    BoxSprite* p = pieceAt(point);
    if (!p || !p->isMovable()) return;
    // The piece itself is remembered here, where the normal swap keeps the start point, so the
    // drag stays tied to it wherever it goes.
    first = p;
    second = nullptr;
    levelController->currentBoard()->drawExchangeItem(first);
}

void ExchangeInteraction::handleTouchMove(Vec2& point) {
    if (!touchGuard() || !first.get()) return;
    Board* board = levelController->currentBoard();
    BoxSprite* q = pieceAt(point);
    if (!q || !q->isMovable() || q == first) return;
    if (q->row == first->row && q->col == first->col) return;
    if (board->canBeSwaped(first, q) > 0) {
        second = q;
        handleComplete();
    }
}

void ExchangeInteraction::handleComplete() {
    // The pieces are copied out before the references are cleared. With first null, the remaining
    // moves of this drag stop at the top of handleTouchMove.
    BoxSprite* a = first.get();
    BoxSprite* b = second.get();
    first = nullptr;  // one exchange per drag
    second = nullptr;
    interactionController->onInteractionComplete(Interaction{a, b});
    play("sounds/sound_item6.mp3");
    onEnter();
}

// ---- The controller ----

std::unique_ptr<InteractionController> InteractionController::create(LevelController* level) {
    return std::make_unique<InteractionController>(level);
}

InteractionController::InteractionController(LevelController* level) : levelController(level) {
    normalSwapInteraction = std::make_unique<NormalSwapInteraction>(level, this);
    hammerInteraction = std::make_unique<HammerInteraction>(level, this);
    crossInteraction = std::make_unique<CrossInteraction>(level, this);
    colorInteraction = std::make_unique<ColorInteraction>(level, this);
    refreshInteraction = std::make_unique<RefreshInteraction>(level, this);
    exchangeInteraction = std::make_unique<ExchangeInteraction>(level, this);
}

InteractionController::~InteractionController() = default;

void InteractionController::init() { setInteraction(GAME_PROPS_NONE); }

void InteractionController::dispose() {
    // currentInteraction does not own its mode, so it must be cleared before the object is
    // destroyed. The booster modes stay, and setting the normal swap afterwards changes nothing,
    // as its lookup gives null.
    if (currentInteraction == normalSwapInteraction.get()) currentInteraction = nullptr;
    normalSwapInteraction.reset();
}

BaseInteraction* InteractionController::interactionFor(GamePropsType type) const {
    switch (type) {
        case GAME_PROPS_HAMMER: return hammerInteraction.get();
        case GAME_PROPS_CROSS: return crossInteraction.get();
        case GAME_PROPS_COLOR: return colorInteraction.get();
        case GAME_PROPS_REFRESH: return refreshInteraction.get();
        case GAME_PROPS_EXCHANGE: return exchangeInteraction.get();
        case GAME_PROPS_NONE: return normalSwapInteraction.get();
        default: return nullptr;
    }
}

void InteractionController::setInteraction(BaseInteraction* mode) {
    // A kind without a mode arrives here as null and leaves the current mode in place, without an
    // exit or an enter.
    if (!mode) return;
    if (currentInteraction) currentInteraction->onExit();
    currentInteraction = mode;
    // Entering a booster mode again, even the one already current, opens a new aim, so the next
    // takeAimPayment returns true once more.
    if (mode != normalSwapInteraction.get()) aimOpen_ = true;
    currentInteraction->onEnter();
}

void InteractionController::setInteraction(GamePropsType type) { setInteraction(interactionFor(type)); }

bool InteractionController::takeAimPayment() {
    if (!aimOpen_) return false;
    aimOpen_ = false;
    return true;
}

void InteractionController::onInteractionComplete(const Interaction& i) {
    Board* board = levelController ? levelController->currentBoard() : nullptr;
    if (!board) return;
    board->resetPos();
    // For the three aimed boosters this only passes the aim to a draw call, and useProp acts
    // later; the exchange and the swap act at once with both pieces. Refresh falls to the default,
    // since it completes no touch.
    switch (levelController->currentPropType) {
        case GAME_PROPS_HAMMER: board->drawSingleHammer(i.first); break;
        case GAME_PROPS_CROSS: board->drawCrossHammer(i.first); break;
        case GAME_PROPS_COLOR: board->drawOneColorHammer(i.first); break;
        case GAME_PROPS_EXCHANGE: board->useExchangeHammer(i.first, i.second); break;
        case GAME_PROPS_NONE:
            board->trySwapItem(i.first, i.second);
            setInteraction(GAME_PROPS_NONE);
            break;
        default: break;
    }
}
