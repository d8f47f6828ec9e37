/*
 * Supplies the default service answers, the token that limits an offer to one grant, and the
 * bookkeeping of a won level. An offer runs in order: a tap takes the token, a result event grants
 * with it, and watchPendingOffer() gives it back when the answer brought nothing. For a won level,
 * recordRunStars() has to run before disposeWonLevel(), because both raise the same stored best
 * and the new stars are the difference to the old one. LevelManager and GameData hold the shared
 * record.
 */
#include "level_screens/results/ResultTools.h"

#include <algorithm>

#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/core/Node.h"
#include "engine/platform/UserDefault.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/entry/StageGiftNode.h"
#include "level_screens/results/ResultServices.h"
#include "platform/QelSDK.h"
#include "qelCore/ui/UIManager.h"
#include "ui/CommonTools.h"
#include "ui/SharedUI.h"
#include "qelCore/ui/widgets/UILabel.h"

namespace qel {

namespace {
ResultServices* installed = nullptr;
constexpr const char* kWatchKey = "offerwatch";
constexpr float kWatchInterval = 0.25f;
}  // namespace

// ---- services ----

void ResultServices::registerEvent(const std::string& event, fw::UIBase* owner, std::function<void()> fn) {
    fw::UIManager::getInstance().registerUIRefreshFunctionWithName(event, owner, std::move(fn));
}

void ResultServices::registerPurchase(int payId, fw::UIBase* owner, std::function<void()> fn) {
    // Product 105 is filed as "Pay_105", so a purchase has to be reported under exactly that name
    // to reach fn.
    fw::UIManager::getInstance().registerUIRefreshFunctionWithName("Pay_" + std::to_string(payId), owner,
                                                                   std::move(fn));
}

void ResultServices::addStageGiftBar(fw::UIBase* form, fw::UIBase* holder, int topLevelAtOpen) {
    // A null holder creates no bar at all, while a null form still gets the bar, only without its
    // movement.
    StageGiftNode* bar = holder ? StageGiftNode::create(topLevelAtOpen) : nullptr;
    if (!bar) return;
    holder->addChild(bar);
    if (form) bar->barMove(form);
}

bool ResultServices::hasRewardAd() { return QelSDK::hasRewardAd("freevideo"); }

bool ResultServices::showRewards(const RewardList& rewards, bool offerDouble, std::function<void()> shown,
                                 std::function<void()> pressed, std::function<void()> doubled,
                                 std::function<void()> onClosed) {
    (void)offerDouble, (void)shown, (void)pressed, (void)doubled;
    // The default pop-up grants no doubling, so of the four callbacks only onClosed is passed on.
    return CommonTools::get().sharedUI().showRewards(rewards, std::move(onClosed));
}

ResultServices& resultServices() {
    static ResultServices none;
    // The choice is made on each call, so a reference kept from before an install still points at
    // the earlier services.
    return installed ? *installed : none;
}

void installResultServices(ResultServices* services) { installed = services; }

// ---- offers ----

bool OfferToken::take() {
    if (state_ != State::Idle) return false;
    state_ = State::Pending;
    // Stays set after release(), which is how grantLate() tells an offer given back from one that
    // was never tapped.
    taken_ = true;
    return true;
}

bool OfferToken::grantLate() {
    // take(), release(), grantLate() gives true once; a second grantLate() finds Spent and gives
    // false.
    if (state_ == State::Spent || !taken_) return false;
    state_ = State::Spent;
    return true;
}

bool OfferToken::grant() {
    // After release() the state is Idle, so a result that comes then is refused here and only
    // grantLate() would accept it.
    if (state_ != State::Pending) return false;
    state_ = State::Spent;
    return true;
}

void OfferToken::release() {
    if (state_ == State::Pending) state_ = State::Idle;
}

void watchPendingOffer(engine::Node* node, std::shared_ptr<OfferToken> token, std::function<bool()> stillPending,
                       std::function<void()> released, float giveUpSeconds) {
    if (!node || !token) return;
    auto seen = std::make_shared<bool>(false);
    auto waited = std::make_shared<float>(0.f);
    // There is one key per node, so a new watch replaces the one before it and a node can watch
    // only one offer at a time.
    node->unschedule(kWatchKey);
    node->schedule(
        [node, token, stillPending, released, giveUpSeconds, seen, waited](float) {
            // A granted token ends the watch here without running released().
            if (!token->pending()) {
                node->unschedule(kWatchKey);
                return;
            }
            *waited += kWatchInterval;
            // Once the answer was seen pending there is no time limit; giveUpSeconds counts only
            // for a request that never showed up, which with 15 s means 60 ticks.
            if (stillPending && stillPending()) {
                *seen = true;
                return;
            }
            if (!*seen && *waited < giveUpSeconds) return;  // the request may not have left yet
            // The token is Idle again before released() runs, so a button that released() brings
            // back can take it at once.
            token->release();
            node->unschedule(kWatchKey);
            if (released) released();
        },
        kWatchInterval, kWatchKey);
}

// The default is true, so a day whose key was never written still has its revive and nothing has
// to be reset overnight.
bool freeReviveToday() { return engine::UserDefault::getInstance().getBoolForKey(GameData::todayKey("FreeRevive"), true); }

void useFreeReviveToday() { engine::UserDefault::getInstance().setBoolForKey(GameData::todayKey("FreeRevive"), false); }

GamePlayLayer* runningLayer() { return GamePlayLayer::_instance; }

LevelController* runningLevel() { return GamePlayLayer::runningController(); }

// ---- elements ----

void setShown(fw::UIBase* root, const std::string& form, const std::string& element, bool on) {
    if (!root) return;
    if (fw::UIBase* e = root->findChildByName(form, element)) e->setVisible(on);
}

void setButton(fw::UIBase* root, const std::string& form, const std::string& element, bool on) {
    if (!root) return;
    if (fw::UIBase* e = root->findChildByName(form, element)) {
        e->setVisible(on);
        e->setEnableUserTouch(on);
    }
}

void setLabel(fw::UIBase* root, const std::string& form, const std::string& element, const std::string& text) {
    if (!root) return;
    if (auto* l = root->findChildByName<fw::UILabelBase>(form, element)) l->setString(text);
}

fw::UIBase* addControl(engine::Node* parent, const std::string& layout, const std::string& control) {
    if (!parent) return nullptr;
    fw::UIBase* c = fw::UIManager::getInstance().createUIControlByName(layout, control, true);
    if (!c) {
        engine::logError("%s: the control \"%s\" is missing", layout.c_str(), control.c_str());
        return nullptr;
    }
    c->setVisible(true);
    c->setPosition(engine::Vec2(0, 0));
    parent->addChild(c);
    return c;
}

namespace {
// Levels count from 1 and the lists from 0, so this check must come before any index of level - 1;
// level 0 would wrap to a huge one.
bool inList(int level, size_t size) { return level >= 1 && size_t(level) <= size; }
}  // namespace

int guideTypeForUnlocked(int level) {
    switch (level) {
        case 4: return 1;
        case 5: return 5;
        case 6: return 6;
        case 7: return 7;
        case 8: return 8;
        default: return 0;
    }
}

void setWonReturnMode(int level, int topLevelAtOpen) {
    LevelManager* lm = LevelManager::getInstance();
    // topLevelAtOpen must be read before disposeWonLevel(): winning level 12 as the newest raises
    // currentLevel to 13, and comparing with 13 would choose mode 3 instead of 2.
    if (level != topLevelAtOpen) {
        lm->mapReturnMode = 3;
    } else if (level == lm->getLevelCount()) {
        lm->mapReturnMode = 0;
        lm->allLevelsCompleted = true;
    } else {
        lm->mapReturnMode = 2;
    }
}

int recordRunStars(int level, int runStars) {
    LevelManager* lm = LevelManager::getInstance();
    const int count = std::max(runStars, 1);
    const bool listed = inList(level, lm->levelStars.size());
    const int old = listed ? lm->levelStars[size_t(level - 1)] : 0;
    // With a best of 2, a run of 3 earns 1 new star; with a best of 3, a run of 1 earns 0 and the
    // best stays. A level outside the list has an old best of 0 and stores nothing.
    lm->lastEarnedStars = int8_t(std::max(count - old, 0));
    if (listed) lm->levelStars[size_t(level - 1)] = int8_t(std::max(old, count));
    return count;
}

bool disposeWonLevel(int level, int runStars, int runScore) {
    LevelManager* lm = LevelManager::getInstance();
    GameData* data = GameData::getInstance();
    // Winning level 30 as the newest makes top 31 and logs "UnlockLevel_30"; a later replay of 30
    // is below currentLevel and skips the whole block.
    if (level == lm->currentLevel && level < lm->getLevelCount()) {
        lm->currentLevel = level + 1;
        const int top = lm->currentLevel;
        if (top == 31) QelSDK::logFinishTutorial("UnlockLevel_30");
        if (top == 301) QelSDK::logFinishLevel("PassLevel_300");
        if (top <= 8) data->currentGuideType = guideTypeForUnlocked(top);
        data->newLevelUnlocked = true;
    }
    if (inList(level, lm->levelStars.size())) {
        int8_t& best = lm->levelStars[size_t(level - 1)];
        // runStars has no floor of 1 here, but the maximum keeps what recordRunStars() already
        // stored.
        best = int8_t(std::max<int>(best, runStars));
    }
    bool newBest = false;
    if (inList(level, lm->levelScores.size())) {
        int32_t& best = lm->levelScores[size_t(level - 1)];
        // An equal score is not a new best.
        if (best < runScore) {
            newBest = true;
            best = runScore;
        }
    } else {
        // Without an entry for the level, a score above 0 is reported as a new best but not
        // stored.
        newBest = runScore > 0;
    }
    lm->save();
    resultServices().saveGuide();
    data->save(GAME_DATA_SAVE_ALL);
    return newBest;
}

}  // namespace qel
