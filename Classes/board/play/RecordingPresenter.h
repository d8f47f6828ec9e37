// A presenter that writes down what the level run shows, one line per call ("moves 19", "score 40",
// "star 1", "targets red 3/15", "combo 4", "win", ...), for tests and the headless host. The score
// popups and goal flights are counted, not listed.
#pragma once

#include <string>
#include <vector>

#include "board/play/LevelController.h"
#include "board/play/LevelPresenter.h"

// Turns presenter calls into a flat list of text lines that can be compared in order, while the
// calls for popups, flights, prompts and bonus passes raise counters instead. Score and target
// lines are written when their text or value differs from the last one seen, whereas a move line
// is written on every call. The hooks that are not overridden here keep the base class behaviour.
class RecordingPresenter : public LevelPresenter {
public:
    void updateMoveCountUI(LevelController& l) override { add("moves " + std::to_string(l.movesLeft)); }
    void updateScoreUI(LevelController& l) override {
        // The last score starts at 0, so refreshes with scores 0, 0, 40, 40 leave one line, "score
        // 40".
        if (l.score != lastScore_) add("score " + std::to_string(l.score));
        lastScore_ = l.score;
    }
    void updateTargetInfo(LevelController& l) override {
        // Each target adds type:collected/required in list order, so type 3 with 5 of 15 gives
        // "targets 3:5/15". An empty target list still writes "targets" once, because that differs
        // from the empty start value.
        std::string s = "targets";
        for (const LevelTarget& t : l.targets)
            s += " " + std::to_string(t.type) + ":" + std::to_string(t.collected) + "/" + std::to_string(t.required);
        if (s != lastTargets_) add(s);
        lastTargets_ = s;
    }
    void starReached(LevelController&, int stars) override { add("star " + std::to_string(stars)); }
    void playComboAnimation(LevelController&, int combo) override { add("combo " + std::to_string(combo)); }
    void lowMovesWarning(LevelController&) override { add("low-moves"); }
    void movesExhausted(LevelController&) override { add("moves-exhausted"); }
    void promptItem(LevelController&) override { ++prompts; }
    void showWin(LevelController&) override { add("win"); }
    void processSuperTime(LevelController&) override { ++superTimePasses; }
    void changeSkipSettleBtnState(LevelController&, bool on) override { add(on ? "skip-on" : "skip-off"); }
    void showWinLayer(LevelController&) override { add("win-layer"); }
    void showMoreForm(LevelController&) override { add("out-of-moves"); }
    void showFailFormByShuffle(LevelController&) override { add("failed-by-shuffle"); }
    void showFailFormByElf(LevelController&) override { add("failed-by-elf"); }
    void showScorePopup(BoxSprite&, int) override { ++popups; }
    void flyToGoal(BoxSprite&, CandyAndTargetID, int) override { ++flights; }
    bool isHintBlocked() const override { return hintBlocked; }

    void add(const std::string& line) { events.push_back(line); }
    // The events containing `word`.
    std::vector<std::string> only(const std::string& word) const {
        // This is a substring match, so "win" also returns "win-layer"; the order of the events is
        // kept.
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.find(word) != std::string::npos) out.push_back(e);
        return out;
    }

    std::vector<std::string> events;
    int popups = 0;
    int flights = 0;
    int prompts = 0;
    int superTimePasses = 0;
    // Set from outside to choose what isHintBlocked answers.
    bool hintBlocked = false;

private:
    int lastScore_ = 0;
    std::string lastTargets_;
};
