#include "board/play/InteractionController.h"

#include "board/play/Board.h"
#include "board/play/LevelController.h"

bool BaseInteraction::touchGuard() const {
    LevelController* lc = levelController;
    Board* board = lc ? lc->currentBoard() : nullptr;
    return board && board->getBoardState() == 0 && !lc->isSuperTime && !lc->isWaiting;
}

BoxSprite* BaseInteraction::pieceAt(const engine::Vec2& point) const {
    Board* board = levelController ? levelController->currentBoard() : nullptr;
    return board ? board->getTouchBoxSprite(board->candies, point) : nullptr;
}

void NormalSwapInteraction::handleTouchBegin(engine::Vec2& point) {
    first = nullptr;
    second = nullptr;
    touchStart = engine::Vec2();
    hasStart = false;
    if (!touchGuard()) return;
    BoxSprite* p = pieceAt(point);
    if (p && p->isMovable()) {
        touchStart = point;
        hasStart = true;
    }
}

void NormalSwapInteraction::handleTouchMove(engine::Vec2& point) {
    if (!touchGuard() || !hasStart) return;
    first = pieceAt(touchStart);
    BoxSprite* q = pieceAt(point);
    if (!q || !q->isMovable() || !first || q == first) return;
    if (q->row == first->row && q->col == first->col) return;
    Board* board = levelController->currentBoard();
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

std::unique_ptr<InteractionController> InteractionController::create(LevelController* level) {
    return std::make_unique<InteractionController>(level);
}

InteractionController::InteractionController(LevelController* level) : levelController(level) {
    normalSwapInteraction = std::make_unique<NormalSwapInteraction>(level, this);
}

InteractionController::~InteractionController() = default;

void InteractionController::init() { setInteraction(GAME_PROPS_NONE); }

void InteractionController::setInteraction(BaseInteraction* mode) {
    if (!mode) return;
    if (currentInteraction) currentInteraction->onExit();
    currentInteraction = mode;
    currentInteraction->onEnter();
}

void InteractionController::setInteraction(GamePropsType type) {
    if (type == GAME_PROPS_NONE) {
        setInteraction(normalSwapInteraction.get());
        return;
    }
    auto it = modes_.find(type);
    if (it != modes_.end()) setInteraction(it->second.get());
}

void InteractionController::setMode(GamePropsType type, std::unique_ptr<BaseInteraction> mode) {
    if (type == GAME_PROPS_NONE) return;
    BaseInteraction* old = modes_.count(type) ? modes_[type].get() : nullptr;
    if (old && old == currentInteraction) setInteraction(normalSwapInteraction.get());
    modes_[type] = std::move(mode);
}

void InteractionController::onInteractionComplete(const Interaction& i) {
    Board* board = levelController ? levelController->currentBoard() : nullptr;
    if (!board) return;
    board->resetPos();
    const GamePropsType type = levelController->currentPropType;
    if (type == GAME_PROPS_NONE) {
        board->trySwapItem(i.first, i.second);
        setInteraction(GAME_PROPS_NONE);
    } else if (boosterHandler_) {
        boosterHandler_(type, i);
    }
}
