/*
 * Builds one booster button from a layout control and keeps its counts, countdown and buy button
 * in step with the player's data. changeState picks the normal, locked or tutorial look;
 * refreshUIState fills in the counts, but only in the normal one. It runs from the named refresh
 * event, from changeState and from the one-second countdown when the front entry has run out. A
 * tap ends in clickPropBtn, which drops it unless the level's board is settled, and otherwise
 * shows the unlock tip or hands the kind to the battle layer.
 */
#include "level_screens/hud/UIFormPropButtonGroup.h"

#include <memory>

#include "board/play/Board.h"
#include "board/play/LevelController.h"
#include "common/TimeSystem.h"
#include "data/player/GameData.h"
#include "data/rundata/RDPropData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "level_screens/battle/BattleServices.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/hud/UIFormGame.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"

namespace qel {

// Shared by all buttons, so a flow opened from one blocks the others. Once it is true,
// clickPropBtn returns before its assignment; the code that ends the flow has to reset it.
bool UIFormPropButtonGroup::_isPopupForm = false;
bool UIFormPropButtonGroup::_isPopItemUse = false;

namespace {
constexpr const char* kCountdownKey = "PropBtnTimeLimit";

void setLabel(fw::UIBase* e, const std::string& text) {
    // Null and an element that is no label both fail the cast, so callers pass the result of
    // element() unchecked.
    if (auto* l = dynamic_cast<fw::UILabelBase*>(e)) l->setString(text);
}

const Prop* propRow(GamePropsType kind) {
    auto* t = RunDataManager::getInstance().getTable<RDPropData>(RunDataManager::PROP);
    return t ? t->getPropByType(int(kind)) : nullptr;
}

// The running level's controller reports a settled board this frame and the level goes on.
bool levelTakesTaps() {
    const LevelController* lc = GamePlayLayer::runningController();
    return lc && lc->isSettled && !lc->isLevelEnding && lc->result() == LevelController::Result::Playing;
}
}  // namespace

UIFormPropButtonGroup* UIFormPropButtonGroup::create(GamePropsType kind) {
    auto* b = new UIFormPropButtonGroup();
    // Until autorelease the button belongs to this function, so a failed start is deleted
    // directly.
    if (!b->init() || !b->initWithLevelId(kind)) {
        delete b;
        return nullptr;
    }
    b->autorelease();
    return b;
}

// The scheduled lambda holds a bare this and must not outlive the button.
UIFormPropButtonGroup::~UIFormPropButtonGroup() { unschedule(kCountdownKey); }

// Succeeds even without the control: element() then gives null and the display steps skip
// themselves, leaving an empty button.
bool UIFormPropButtonGroup::initWithLevelId(GamePropsType kind) {
    kind_ = kind;
    if (!control_) {
        control_ = fw::UIManager::getInstance().createUIControlByName(kLayout, kControl, true);
        if (control_) {
            // The template keeps its layout position; the button's node places it.
            control_->setVisible(true);
            control_->setPosition(engine::Vec2(0, 0));
            addChild(control_);
        } else {
            engine::logError("booster button: the layout \"%s\" has no control \"%s\"", kLayout, kControl);
        }
    }
    return initUI();
}

fw::UIBase* UIFormPropButtonGroup::element(const std::string& name) const {
    return control_ ? control_->findChildByName(kLayout, name) : nullptr;
}

void UIFormPropButtonGroup::show(const char* name, bool on) const {
    if (fw::UIBase* e = element(name)) e->setVisible(on);
}

bool UIFormPropButtonGroup::initUI() {
    if (control_) {
        // The lambda keeps a bare this, so it first asks the control's life token; once the
        // control is gone, a late event is ignored.
        std::weak_ptr<fw::NullClass> alive = control_->lifeToken();
        fw::UIManager::getInstance().registerUIRefreshFunctionWithName("updatePropsUI", control_, [this, alive] {
            if (!alive.expired()) refreshUIState();
        });
    }
    refreshUIState();
    // Both the booster and its buy button lead to the same handler; the battle layer decides what
    // the tap means.
    for (const char* name : {"bt1", "bt2"})
        if (fw::UIBase* b = element(name)) {
            std::weak_ptr<fw::NullClass> alive = b->lifeToken();
            b->setTouchEndCallback([this, alive](fw::UIBase*) {
                if (!alive.expired()) clickPropBtn();
            });
        }
    if (fw::UIBase* holder = element("or2"))
        if (const Prop* row = propRow(kind_))
            if (fw::AniPlayer* a = fw::AniPlayer::create(row->iconAnimation)) {
                a->setScale(0.75f);
                a->setPosition(holder->getContentSize().width / 2.f, holder->getContentSize().height / 2.f);
                holder->addChild(a);
            }
    schedule([this](float dt) { updateTimeLimitProp(dt); }, 1.0f, kCountdownKey);
    return true;
}

// Sets the coarse look first. In the normal state the closing refresh then narrows it by the
// counts; in the other two that refresh returns at once, so what is set here stands.
void UIFormPropButtonGroup::changeState(PropBtnState s) {
    state_ = s;
    const bool normal = s == PROP_BTN_NORMAL;
    for (const char* n : {"or3", "or4", "or5"}) show(n, normal);
    show("or2", s != PROP_BTN_LOCKED);
    show("or7", s == PROP_BTN_LOCKED);
    // The kind's number doubles as the action number of the lock's animation.
    if (s == PROP_BTN_LOCKED)
        if (fw::UIBase* lock = element("or7")) CommonTools::changeAniAction(lock, int(kind_));
    show("or8", s == PROP_BTN_TEACH);
    if (fw::UIBase* buy = element("bt2")) {
        buy->setVisible(normal);
        buy->setEnableUserTouch(normal);
    }
    // The badges follow the counts at once (not only at the next refresh event).
    refreshUIState();
}

void UIFormPropButtonGroup::refreshUIState() {
    // Without this check a stock change would bring the count or the buy button back onto a locked
    // button.
    if (state_ != PROP_BTN_NORMAL) return;
    GameData* data = GameData::getInstance();
    const int n = data->getProp(kind_);
    const int t = static_cast<int>(data->getTimeLimitPropByType(kind_).size());
    const bool g = battleServices().isItemTeach(kind_);
    // Time-limited entries go before the stock: with 2 entries and a stock of 5 only the "2" and
    // the countdown show. With neither, the buy button shows, unless this kind is being taught.
    show("or3", t == 0 && n > 0 && !g);
    setLabel(element("tb1"), std::to_string(n));
    show("or4", t > 0);
    show("or5", t > 0);
    setLabel(element("tb3"), std::to_string(t));
    const bool buy = t == 0 && n <= 0 && !g;
    if (fw::UIBase* b = element("bt2")) {
        b->setVisible(buy);
        b->setEnableUserTouch(buy);
    }
}

void UIFormPropButtonGroup::updateTimeLimitProp(float) {
    fw::UIBase* label = element("tb2");
    fw::UIBase* holder = element("or5");
    // A refresh is asked for only while the countdown is visible. With no entry left that refresh
    // hides it, so later ticks just write the label.
    const bool countdownShown = holder && holder->isVisible();
    const std::vector<int>& entries = GameData::getInstance()->getTimeLimitPropByType(kind_);
    if (entries.empty()) {
        setLabel(label, "00:00");
        if (countdownShown) refreshUIState();
        return;
    }
    // An entry is the second it began. Begun at 1000 and read at 1600, it has the limit less 600
    // seconds left. The sum is taken in 64 bits so that it cannot overflow an int.
    const int64_t r = int64_t(entries.front()) + GameData::kTimeLimitSeconds - int64_t(engine::WallClock::nowSeconds());
    std::string text;
    // A full limit or more, as in the entry's first second or after the clock was set back, reads
    // "1 h"; a negative rest is clamped to zero below.
    if (r >= GameData::kTimeLimitSeconds) {
        text = "1 h";
    } else {
        text = TimeSystem::formatTime(r < 0 ? 0 : int(r), false, false, false);
    }
    setLabel(label, text);
    if (text == "00:00" && countdownShown) refreshUIState();
}

void UIFormPropButtonGroup::clickPropBtn() {
    if (!levelTakesTaps()) return;
    if (state_ == PROP_BTN_LOCKED) {
        // The tip stays away while a tutorial runs, so that it does not cover the tutorial's own
        // steps.
        if (fw::TeachManager::getInstance().getCurrentTeach() < 0 && !battleServices().itemTeachActive())
            showUnlockTips();
        return;
    }
    GamePlayLayer* layer = GamePlayLayer::_instance;
    if (!layer || _isPopupForm) return;
    LevelController* lc = layer->levelController.get();
    // A settled level may still have a board that is triggering; such a tap is dropped, not kept
    // for later.
    if (Board* b = lc ? lc->currentBoard() : nullptr)
        if (b->isTriggering()) return;
    // The prompt is cleared only after all checks have passed, so a dropped tap leaves it alone.
    if (auto* hud = fw::UIManager::getInstance().getFormByName<UIFormGame>(UIFormGame::kFormName, 0))
        hud->clearPromptAni();
    _isPopupForm = layer->onClickPropsBtn(kind_);
}

void UIFormPropButtonGroup::showUnlockTips() {
    const Prop* row = propRow(kind_);
    // Checked before the pop-up is made, so that no tip opens without its text.
    if (!row) return;
    fw::UIBase* tip = fw::UIManager::getInstance().popUpFormByName(kTipForm, false);
    if (!tip) {
        engine::logError("booster button: the unlock tip \"%s\" cannot be made", kTipForm);
        return;
    }
    setLabel(tip->findChildByName(kTipForm, "tb2"), row->text13);
}

void UIFormPropButtonGroup::hideForSkipSettle() {
    if (control_) control_->setVisible(false);
    for (const char* n : {"bt2", "bt1"})
        if (fw::UIBase* b = element(n)) b->setEnableUserTouch(false);
}

}  // namespace qel
