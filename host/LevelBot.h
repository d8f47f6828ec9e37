#pragma once
// The host's small level bot: when the running level's board rests and no pop-up is open, it plays the
// first playable pair (the board's hint). --show-level and the road scripts' "F bot on" use it.
#include "board/play/Board.h"
#include "board/play/InteractionController.h"
#include "board/play/LevelController.h"
#include "qelCore/ui/UIManager.h"

namespace gdhost {

// True when it played a move.
inline bool playHintMove(LevelController& lc) {
    Board* b = lc.currentBoard();
    if (!b || fw::UIManager::getInstance().isPopUpFormExit() || !lc.isSettled || lc.isWaiting || lc.isLevelEnding ||
        b->getBoardState() != 0 || b->isTriggering() || !b->removingPieces.empty() || !b->isTouchEnabled())
        return false;
    BoxSprite *p = nullptr, *q = nullptr;
    if (!b->findHintPair(p, q)) return false;
    lc.interactionController->onInteractionComplete(Interaction{p, q});
    return true;
}

}  // namespace gdhost
