/*
 * Runs the title screen from loading to the first scene. The constructor wires the elements, then
 * starts the loader, whose completion swaps the progress bar for the start button. A tap on that
 * button and a successful sign-in both lead to startGame(), where started_ lets only the first
 * through. Callbacks that may outlive the form carry its life token and do nothing once it has
 * expired. The title animation runs beside this, with each action's end requesting the next
 * through update().
 */
#include "map/UIFormCover.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/CommonTools.h"
#include "ui/LoadResourceProcessor.h"
#include "common/TimeSystem.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/UserDefault.h"
#include "data/player/EnergyTimerManager.h"
#include "platform/QelSDK.h"
#include "qelCore/scene/GameStateManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/ui/widgets/UIAniBox.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "qelCore/ui/widgets/UIProgressBar.h"

namespace qel {
namespace {

constexpr int kNewVersionPromptGap = 86400;

// The element of the form, or null.
fw::UIBase* element(fw::UIBase* form, const char* name) {
    return form->findChildByName(form->getFormName(), name);
}

}  // namespace

UIFormCover::UIFormCover(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    EnergyTimerManager::getInstance().init();
    // Must come before the loader starts: it hides the start button that onResourcesLoaded() shows
    // again.
    initUI();
    // Without the bar in the layout nothing is loaded and the start stays hidden.
    if (!fw::UIManager::getInstance().getUIDataIndexByName(getFormName(), "or3").valid()) return;
    auto* loader = new LoadResourceProcessor();
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    loader->progressCallback = [this, alive](float percent) {
        if (alive.expired()) return;
        if (auto* bar = dynamic_cast<fw::UIProgressBar*>(element(this, "or3"))) bar->setPercent(percent, true);
    };
    loader->completionCallback = [this, alive] {
        if (!alive.expired()) onResourcesLoaded();
    };
    loader->start();
}

UIFormCover::~UIFormCover() {
    // A sign-in result after the title has gone (in the map or mid-level) switches no scene.
    QelSDK::snsCallback_ = nullptr;
}

// The end-of-play callback only sets a flag, and the action is changed here, outside the player's
// own callback. Action 0 plays once as the opening, then 1 and 2 alternate: 0, 1, 2, 1, 2. Updates
// without the flag set do nothing.
void UIFormCover::update(float) {
    if (!_titleAniStepDue || !_titleAni || !_titleAni->getPlayer()) return;
    _titleAniStepDue = false;
    fw::BaseAniPlayer* player = _titleAni->getPlayer();
    player->setPlayState(fw::ANI_PLAY_ONCE, true);
    player->setActionID(player->getActionID() == 1 ? 2 : 1, true, 0);
}

void UIFormCover::onResourcesLoaded() {
    loaded_ = true;
    engine::log("cover: the resources are loaded (frame %llu); the start button shows",
                static_cast<unsigned long long>(engine::Director::getInstance().getTotalFrames() + 1));
    if (fw::UIBase* start = element(this, "bt1")) start->setVisible(true);
    if (fw::UIBase* bar = element(this, "or3")) bar->setVisible(false);
    if (fw::UIBase* glow = element(this, "or12")) {
        glow->setVisible(true);
        // Starts from invisible, so the fade has something to do.
        glow->setOpacity(0);
        glow->runAction(engine::FadeIn::create(0.2f));
    }
}

void UIFormCover::initUI() {
    if (fw::UIBase* start = element(this, "bt1")) {
        start->setVisible(false);
        start->setTouchEndCallback([this](fw::UIBase*) {
            setEnableUserTouch(false);  // no second tap
            startGame();
        });
    }
    // Only a successful sign-in while this title form exists starts the game.
    std::weak_ptr<fw::NullClass> signInAlive = lifeToken();
    // A static slot that captures this form, which is why the destructor empties it. A failed
    // sign-in leaves the screen as it was and the player can still start by tapping.
    QelSDK::snsCallback_ = [this, signInAlive](int, bool ok, int) {
        if (!ok || signInAlive.expired()) return;
        setEnableUserTouch(false);
        startGame();
    };
    if (fw::UIBase* signIn = element(this, "bt2")) {
        signIn->setVisible(false);
        signIn->setTouchEndCallback([](fw::UIBase*) { QelSDK::login(); });
    }
    if (auto* version = dynamic_cast<fw::UILabelTTF*>(element(this, "tb1")))
        version->setString("Ver:" + GameData::getInstance()->appVersion);
    if (auto* box = dynamic_cast<fw::UIAniBox*>(element(this, "or11"))) {
        _titleAni = box->getAniPlayer();
        if (_titleAni && _titleAni->getPlayer()) {
            // Each action plays once; its end picks the next one.
            _titleAni->getPlayer()->setPlayState(fw::ANI_PLAY_ONCE, true);
            _titleAni->getPlayer()->setActionID(0, true, 0);
            std::weak_ptr<fw::NullClass> alive = lifeToken();
            _titleAni->setPlayOverFunction([this, alive](void*) {
                if (alive.expired()) return;
                _titleAniStepDue = true;
                scheduleUpdate();
            });
        } else {
            // Null tells update() that there is no animation to step.
            _titleAni = nullptr;
        }
    }
    showNewVer();
}

void UIFormCover::showNewVer() {
    const std::string remote = UserBehaviorAnalyze::getInstance().getValueString(0);
    if (isNewerVersion(remote, GameData::getInstance()->appVersion)) showNewVerTips();
}

namespace {

// The numeric parts of a version text ("2.0.10" -> 2, 0, 10); false for an empty text, a part that is
// not a number of at most 9 digits, or more than 16 parts.
bool versionParts(const std::string& text, std::vector<long>& out) {
    out.clear();
    if (text.empty()) return false;
    size_t at = 0;
    while (true) {
        const size_t dot = text.find('.', at);
        const std::string part = text.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        // The digits test keeps std::stol from throwing, and nine digits, at most 999999999, fit
        // even a 32-bit long. An empty part fails too, so "2." and "2..1" are refused.
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        out.push_back(std::stol(part));
        if (out.size() > 16) return false;
        if (dot == std::string::npos) return true;
        at = dot + 1;
    }
}

}  // namespace

bool UIFormCover::isNewerVersion(const std::string& remote, const std::string& local) {
    std::vector<long> r, l;
    if (!versionParts(remote, r)) return false;
    // The clear matters because a failed parse can leave parts behind: "2.x" stops with 2 already
    // in the list.
    if (!versionParts(local, l)) l.clear();  // an unreadable local version: any readable remote is newer
    for (size_t i = 0; i < std::max(r.size(), l.size()); ++i) {
        // Parts are compared as numbers from the left and a missing part counts as 0. "2.0.10" is
        // newer than "2.0.9", which a text comparison would get wrong, while "2.1" and "2.1.0" are
        // equal and give false.
        const long a = i < r.size() ? r[i] : 0, b = i < l.size() ? l[i] : 0;
        if (a != b) return a > b;
    }
    return false;
}

void UIFormCover::showNewVerTips() {
    const int64_t now = static_cast<int64_t>(engine::WallClock::now());
    const int last = engine::UserDefault::getInstance().getIntegerForKey("NotPopNewVersionTipsTimestamp", 0);
    // A difference of exactly 86400 still holds the prompt back; 86401 lets it through. With no
    // stored time the value is 0, so the prompt is not held back.
    if (now - last > kNewVersionPromptGap) fw::UIManager::getInstance().popUpFormByName("update", false);
}

void UIFormCover::startGame() {
    // Disabling touch does not stop a sign-in result from arriving after a tap, so this flag
    // guards both ways in. It is not reset: a form starts the game once.
    if (started_) return;
    started_ = true;
    // Captures nothing from the form, so it can run after the title is gone.
    auto next = [] {
        GameData* gd = GameData::getInstance();
        fw::GameStateManager& states = fw::GameStateManager::getInstance();
        if (gd->isNewPlayer) {
            for (GamePropsType p : {GAME_PROPS_HAMMER, GAME_PROPS_CROSS, GAME_PROPS_COLOR, GAME_PROPS_REFRESH,
                                    GAME_PROPS_EXCHANGE})
                gd->setProp(p, 1);
            // Looked up with find, so a version without an entry does not gain one. Where there is
            // an entry, the gift counts as received.
            auto gift = gd->newVerGiftGet.find(gd->appVersion);
            if (gift != gd->newVerGiftGet.end()) gift->second = true;
            gd->isNewPlayer = false;
            gd->setNewSaveDataBool(NEW_SAVE_BOOL_UPDATE_COMPENSAT, false);
            gd->setNewSaveDataBool(NEW_SAVE_BOOL_UPDATE_ENERGY_REDRESS, false);
            gd->lastTowerPowerTime = static_cast<int32_t>(engine::WallClock::now());
            // The new player goes straight to state 4 instead of 3, so one unit of energy is taken
            // here and levelEnergyPaid records that it has been. The saves follow once all values
            // are set, so they store the finished state.
            gd->setTowerPower(gd->towerPower - 1);
            gd->levelEnergyPaid = true;
            for (GameDataSaveType g :
                 {GAME_DATA_SAVE_PROPS, GAME_DATA_SAVE_NEW_PLAYER, GAME_DATA_SAVE_NEW_VER_GIFT,
                  GAME_DATA_SAVE_FIRST_ENTER_DAYS, GAME_DATA_SAVE_ENERGY})
                gd->save(g);
            states.setGameState(4, false);
            return;
        }
        // A missing value and a stored 0 look alike, and both get the day before today: on day
        // 200, 199 is stored. Any other stored value is kept.
        if (engine::UserDefault::getInstance().getIntegerForKey("FirstEnterDays", 0) == 0) {
            gd->firstEnterDays = TimeSystem::getInstance()->getDays() - 1;
            gd->save(GAME_DATA_SAVE_FIRST_ENTER_DAYS);
        }
        states.setGameState(3, false);
    };
    CommonTools::get().host().enterToNextScene(next);
}

}  // namespace qel
