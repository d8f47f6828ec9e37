#pragma once
// Pieces the level result forms share: the one-grant token of an offer, the daily free revive, and the
// small element helpers.
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Node;
}
namespace fw {
class UIBase;
}
class GamePlayLayer;
class LevelController;

namespace qel {

// One grant per offer. The tap takes the token (false while one is pending or already spent), the
// result grants with it once (false without a taken token: a late, repeated or unasked-for result
// grants nothing), and an answer that brought nothing gives it back, so the offer can be taken again.
class OfferToken {
public:
    enum class State { Idle, Pending, Spent };
    bool take();
    bool grant();
    // A late answer (a purchase that came after the wait was given up): grants when the token is
    // pending, or was taken and given back without a grant.
    bool grantLate();
    void release();
    bool pending() const { return state_ == State::Pending; }
    bool spent() const { return state_ == State::Spent; }
    State state() const { return state_; }

private:
    State state_ = State::Idle;
    bool taken_ = false;
};

// Watches a pending token on node (every 0.25 s): once the answer it waits for is no longer pending
// (after it was seen pending, or after giveUpSeconds when it never was), the token is released and
// released() runs. Ends when the token is no longer pending or the node leaves.
void watchPendingOffer(engine::Node* node, std::shared_ptr<OfferToken> token, std::function<bool()> stillPending,
                       std::function<void()> released, float giveUpSeconds = 15.f);

// Today's free revive (a per-day flag in the settings store, available until used that day).
bool freeReviveToday();
void useFreeReviveToday();

// The running level's layer and controller (null outside a level).
GamePlayLayer* runningLayer();
LevelController* runningLevel();

// ---- a won level's record (the level-won forms) ----
// The stars shown for a won run (the run's, at least 1): LevelManager's new-star count becomes what they
// add to the level's best, and the best becomes their maximum. Returns the stars shown.
int recordRunStars(int level, int runStars);
// The unlock of the next level when the newest one below the level count was won (with the milestones
// at 31 and 301, the guide type of a new level up to 8 and the new-level flag), the best stars and the
// best score, then the saves of the levels, the tutorials and the player data. True when the score is a
// new best (recorded before the save, so a restart right after keeps it).
bool disposeWonLevel(int level, int runStars, int runScore);
// The world map's return mode after a won level: 3 for an older level than the highest at the form's
// opening, 0 (with the last-level flag) for the last level, 2 otherwise.
void setWonReturnMode(int level, int topLevelAtOpen);
// The guide type that a newly unlocked level (at most 8) starts.
int guideTypeForUnlocked(int level);

// Element helpers: null-safe visibility, user touch and label text.
void setShown(fw::UIBase* root, const std::string& form, const std::string& element, bool on);
void setButton(fw::UIBase* root, const std::string& form, const std::string& element, bool on);
void setLabel(fw::UIBase* root, const std::string& form, const std::string& element, const std::string& text);
// A control template of a layout, built with its children, visible at (0, 0) under parent; null when the
// layout lacks it.
fw::UIBase* addControl(engine::Node* parent, const std::string& layout, const std::string& control);

}  // namespace qel
