// What the level run shows: the HUD values (moves, score, stars, targets), combo praise, the low-moves
// warning and the hand-offs at the end of a level. The level run decides everything in its own logic
// (targets are counted, moves spent and stars reached when the pieces go) and then tells the presenter,
// so a level runs to its end with no presenter at all. The battle layer implements this for the HUD
// form; RecordingPresenter records the calls for tests and the headless host.
#pragma once

#include "level/CandyAndTargetID.h"

namespace engine {
class Node;
}
class BoxSprite;
class LevelController;

class LevelPresenter {
public:
    virtual ~LevelPresenter() = default;

    // HUD values changed.
    virtual void updateMoveCountUI(LevelController& level) { (void)level; }
    virtual void updateScoreUI(LevelController& level) { (void)level; }
    virtual void updateTargetInfo(LevelController& level) { (void)level; }
    // The score reached star n (1..3) for the first time in this run.
    virtual void starReached(LevelController& level, int stars) { (void)level, (void)stars; }
    // Combo praise for combo >= 3 at the end of a cascade.
    virtual void playComboAnimation(LevelController& level, int combo) { (void)level, (void)combo; }
    // A move was spent at exactly 6 moves left (once per run).
    virtual void lowMovesWarning(LevelController& level) { (void)level; }
    // The last move was spent: the booster buttons stop taking clicks.
    virtual void movesExhausted(LevelController& level) { (void)level; }
    // Every idle pass ends here (the HUD may prompt a booster when 3 moves are left).
    virtual void promptItem(LevelController& level) { (void)level; }

    // End of the level. The run has already set its result and stopped taking touches.
    virtual void showWin(LevelController& level) { (void)level; }
    // Called on every idle pass of the end-of-level bonus until the bonus is over.
    virtual void processSuperTime(LevelController& level) { (void)level; }
    virtual void changeSkipSettleBtnState(LevelController& level, bool on) { (void)level, (void)on; }
    // The bonus is over (or skipped) and the board settled: the won-level screen.
    virtual void showWinLayer(LevelController& level) { (void)level; }
    virtual void showMoreForm(LevelController& level) { (void)level; }
    virtual void showFailFormByShuffle(LevelController& level) { (void)level; }
    // An elf left the board: the same level-failed form as after too many shuffles, by default.
    virtual void showFailFormByElf(LevelController& level) { showFailFormByShuffle(level); }

    // A piece left the board (before its score counts): the layer keeps its cell for the flying stars.
    virtual void pieceCleared(BoxSprite& piece) { (void)piece; }
    // Presentation of one removed piece: its score popup, and the flight of a copy of `kind` to the
    // icon of target i (the target was already counted). The pieces draw both on levelForm().
    virtual void showScorePopup(BoxSprite& piece, int score) { (void)piece, (void)score; }
    virtual void flyToGoal(BoxSprite& piece, CandyAndTargetID kind, int targetIndex) {
        (void)piece, (void)kind, (void)targetIndex;
    }
    // The level screen's form that score popups and goal flights are drawn on, or null (then nothing
    // is drawn). The default is the form the start-up configuration names, found through the UI manager.
    virtual engine::Node* levelForm() const;
    // The icon of target i on that form, or null.
    virtual engine::Node* getTargetItemImage(int targetIndex) const {
        (void)targetIndex;
        return nullptr;
    }

    // The idle hint waits while a tutorial runs or a pop-up form is open.
    virtual bool isHintBlocked() const { return false; }
};
