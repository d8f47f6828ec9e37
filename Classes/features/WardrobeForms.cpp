/*
 * Runs the wardrobe's popup forms, which share the worn, previewed and unlocked costumes through
 * ClothesManager and tell each other of changes through named refresh events. Opening the wardrobe
 * resets the preview to the worn costume, and the option list then builds its order and selection
 * from that. A tap on an entry runs through select, the curtain's middle step and the preview
 * event to refreshSelection, which repaints the marks. A purchase ends in payCallback, which
 * unlocks first and then either wears the costume or leads the player to the form that offers it.
 * Callbacks that use a form after a delay check its life token first, since the form may be gone
 * by then.
 */
#include "features/WardrobeForms.h"

#include "common/StartupConfig.h"
#include "data/analytics/GameInfoStats.h"
#include "data/analytics/PlayerClassify.h"
#include "data/player/GameData.h"
#include "engine/actions/ActionColor.h"
#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "features/FeatureServices.h"
#include "features/PopUpForm.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "qelCore/ui/widgets/UIListView.h"
#include "ui/CommonTools.h"

namespace qel {

namespace {

fw::UIManager& ui() { return fw::UIManager::getInstance(); }

// The form's name doubles as its layout's name in the lookup. The result can be null, so callers
// test it or pass it to show or showAndTouch, which ignore null.
fw::UIBase* child(fw::UIBase* form, const std::string& name) { return form->findChildByName(form->getFormName(), name); }

void show(fw::UIBase* e, bool on) {
    if (e) e->setVisible(on);
}

void showAndTouch(fw::UIBase* e, bool on) {
    if (!e) return;
    e->setVisible(on);
    e->setEnableUserTouch(on);
}

// A layout without the named button is skipped silently, so a form still opens when a control is
// missing.
void onTap(fw::UIBase* form, const char* name, std::function<void(fw::UIBase*)> fn) {
    if (auto* b = form->findChildByName<fw::UIButton>(form->getFormName(), name)) b->setTouchEndCallback(std::move(fn));
}

// Out-of-range ids count as locked. This lets callers pass the -1 that costumeAt gives for a bad
// position without a check of their own.
bool isUnlocked(const std::vector<bool>& set, int costume) {
    return costume >= 0 && costume < static_cast<int>(set.size()) && set[static_cast<size_t>(costume)];
}

engine::Vec2 designCentre() { return fw::GlobleConfig::getInstance().designCenter; }

}  // namespace

// ---- "war_conf" --------------------------------------------------------------------------------------

UIFormClothGetTip::UIFormClothGetTip(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {}

UIFormClothGetTip::~UIFormClothGetTip() = default;

UIFormClothGetTip* UIFormClothGetTip::fromPopUp(engine::Node* popUp) { return popUpFormOf<UIFormClothGetTip>(popUp); }

// Wires the wear button for one costume. The costume is changed before the wardrobe is opened,
// because UIFormWardrobe::initUI copies the worn costume into the preview and the option list
// selects from that.
void UIFormClothGetTip::initWithClothID(ClothesManager::ClothID id) {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    onTap(this, "bt2", [this, alive, id](fw::UIBase*) {
        if (alive.expired()) return;
        setTouchEnable(false);
        ClothesManager::getInstance().changeCloth(id);
        UIFormWardrobe* wardrobe = popUpFormOf<UIFormWardrobe>(ui().popUpFormByName(UIFormWardrobe::kFormName, false));
        if (wardrobe) {
            wardrobe->setTouchEnable(false);
            // The wardrobe is created now but kept hidden and without touches, so that it appears
            // only in the curtain's middle step.
            wardrobe->setVisible(false);
            std::weak_ptr<fw::NullClass> wardrobeAlive = wardrobe->lifeToken();
            // Middle step: listeners redraw the costume and the option list is stacked over the
            // wardrobe before the wardrobe becomes visible. Touches wait for the last step, so
            // nothing can be pressed while the curtain still plays.
            auto middle = [wardrobe, wardrobeAlive] {
                ui().callUIRefreshFunctionsWithName("RefreshClothUI", true);
                ui().popUpFormByName(UIFormClothSelectOption::kFormName, false);
                if (!wardrobeAlive.expired()) wardrobe->setVisible(true);
            };
            auto last = [wardrobe, wardrobeAlive] {
                if (!wardrobeAlive.expired()) wardrobe->setTouchEnable(true);
            };
            engine::Scene* scene = engine::Director::getInstance().getRunningScene();
            // The two steps are the only places that undo the hiding and the touch lock above, so
            // when runCurtain returns false they must be called by hand, in the same order.
            if (!CommonTools::get().runCurtain(scene, designCentre(), CommonTools::kCurtainZ, middle, last)) {
                // No curtain: the wardrobe opens at once, shown and taking touches.
                engine::logWarning("war_conf: curtain animation \"cldonghua\" missing; the wardrobe opens without it");
                middle();
                last();
            }
        }
        runOutAction();
    });
}

// ---- "wardrobe" --------------------------------------------------------------------------------------

UIFormWardrobe::UIFormWardrobe(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormWardrobe::~UIFormWardrobe() = default;

// Must run before "war_option" is built: the list prefers the previewed costume over the worn one,
// so a preview left from an earlier visit would otherwise be selected again.
void UIFormWardrobe::initUI() {
    GameInfoStats::getInstance().statsShowEvent(15);
    if (FeatureServices::get().takeWardrobeGuide()) ui().callUIRefreshFunctionsWithName("RefreshGuideWardrobeUI", true);
    ClothesManager& clothes = ClothesManager::getInstance();
    clothes.previewCloth = clothes.currentCloth;
    registerOptionBtn("bt3");
    registerOptionBtn("bt6");
    if (auto* gold = findChildByName<fw::UILabelTTF>(getFormName(), "tb1")) gold->setString(GameData::getInstance()->gold);
}

// Only stores the id and redraws nothing. The option list reads it when it is next built.
void UIFormWardrobe::previewCloth(signed char id) { ClothesManager::getInstance().previewCloth = id; }

// Shows the hint only for a costume that is locked and has a hint text. An id outside the list
// gives an empty hint and therefore hides the tip.
void UIFormWardrobe::showTip(signed char id) {
    const ClothesManager& clothes = ClothesManager::getInstance();
    const bool known = id >= 0 && id < static_cast<int>(clothes.clothes.size());
    const std::string hint = known ? clothes.clothes[static_cast<size_t>(id)].hint : std::string();
    const bool locked = !isUnlocked(clothes.unlocked, id);
    if (fw::UIBase* tip = child(this, "or10")) {
        const bool on = !hint.empty() && locked;
        tip->setVisible(on);
        // A tip from the previous selection may still be fading; without the stop, two sequences
        // would change the opacity at once.
        tip->stopAllActions();
        if (on) {
            // Starts transparent, waits 0.5 s, fades in for 2 s, holds for 2 s and fades out for 1
            // s, so the hint is gone 5.5 s after the call.
            tip->setOpacity(0);
            tip->runAction(engine::Sequence::create({engine::DelayTime::create(0.5f), engine::FadeIn::create(2.f),
                                                     engine::DelayTime::create(2.f), engine::FadeOut::create(1.f)}));
        }
    }
    if (auto* label = findChildByName<fw::UILabelTTF>(getFormName(), "tb6")) label->setString(hint);
}

// Guards a button against rapid taps: it ignores touches for 0.4 s after registration and again
// after each tap. The guard is installed as the button's touch-end callback.
void UIFormWardrobe::registerOptionBtn(const std::string& name) {
    fw::UIBase* b = child(this, name);
    if (!b) return;
    auto pause = [](fw::UIBase* button) {
        button->setEnableUserTouch(false);
        // The delayed call holds its own reference, so the button still exists when its touches
        // are turned on again.
        engine::RefPtr<fw::UIBase> keep(button);
        button->runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.4f), engine::CallFunc::create([keep] { keep->setEnableUserTouch(true); })}));
    };
    pause(b);
    b->setTouchEndCallback(pause);
}

// ---- "war_option" ------------------------------------------------------------------------------------

UIFormClothSelectOption::UIFormClothSelectOption(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormClothSelectOption::~UIFormClothSelectOption() = default;

// The refresh handlers capture a bare this and are registered with the form as their key. Without
// the removal, a later event would call into a destroyed form.
void UIFormClothSelectOption::onExit() {
    ui().removeUIRefreshByNameFunction(this);
    UICustomBase::onExit();
}

UIFormClothSelectOption* UIFormClothSelectOption::fromPopUp(engine::Node* popUp) {
    return popUpFormOf<UIFormClothSelectOption>(popUp);
}

bool UIFormClothSelectOption::unlocked(int costume) const {
    return isUnlocked(ClothesManager::getInstance().unlocked, costume);
}

// Translates a list position into a costume id. With unlocked costumes 0 and 2 and locked costume
// 1 the order is {0, 2, 1}, so position 1 gives costume 2 and position 3 gives -1.
int UIFormClothSelectOption::costumeAt(int position) const {
    return position >= 0 && position < static_cast<int>(_order.size()) ? _order[static_cast<size_t>(position)] : -1;
}

// The order of steps matters: the costume order and the selection come first, then the entries,
// and the preview event last, because its handler reads all three.
void UIFormClothSelectOption::initUI() {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    for (const char* n : {"bt1", "bt2"}) onTap(this, n, [](fw::UIBase* b) { b->setEnableUserTouch(false); });
    onTap(this, "bt6", [this, alive](fw::UIBase*) {
        if (alive.expired()) return;
        setTouchEnable(false);
        CommonTools::get().closeWardrobe();
    });
    onTap(this, "bt5", [this, alive](fw::UIBase* b) {
        if (alive.expired()) return;
        b->setEnableUserTouch(false);
        // The shop opens from the exit delegate, once this form leaves, and the delegate is added
        // before runOutAction so that the exit cannot miss it. If the first way of opening the
        // shop returns false, the plain popup is used.
        onExitDelegate += [](fw::UIBase*) {
            // The shop's own close offer stays off when it opens over the wardrobe.
            if (!FeatureServices::get().openShopWithoutCloseOffer()) ui().popUpFormByName("shop", false);
        };
        runOutAction();
    });
    ui().registerUIRefreshFunctionWithName("updateCoinUI", this, [this] {
        if (auto* gold = findChildByName<fw::UILabelFNT>(getFormName(), "tb6")) gold->setString(GameData::getInstance()->gold);
    });
    // Firing the event right after registering fills the gold label through the same path that
    // later updates use.
    ui().callUIRefreshFunctionsWithName("updateCoinUI", true);

    // The order: the unlocked costumes, then the locked ones, each in ascending order.
    ClothesManager& clothes = ClothesManager::getInstance();
    // A copy, taken once: the order below and the wear button both work from this snapshot.
    const std::vector<bool> set = clothes.unlocked;
    _order.clear();
    for (size_t i = 0; i < set.size(); ++i)
        if (set[i]) {
            // The size before the push is the position this costume is about to get. With costumes
            // 0 and 2 unlocked and 2 worn, the size is 1 when i is 2, so position 1 is selected.
            if (static_cast<int>(i) == clothes.currentCloth) _selected = _shown = static_cast<int>(_order.size());
            _order.push_back(static_cast<int>(i));
        }
    for (size_t i = 0; i < set.size(); ++i)
        if (!set[i]) _order.push_back(static_cast<int>(i));
    // A previewed costume overrides the worn one, and it may be a locked one. If neither is found
    // in the order, the selection stays at position 0.
    for (size_t k = 0; k < _order.size(); ++k)
        if (_order[k] == clothes.previewCloth) {
            _selected = _shown = static_cast<int>(k);
            break;
        }

    const std::vector<ClothesManager::ClothesInfo> list = clothes.clothes;
    // The layout holds two list views, and the resolution type decides which one is filled. The
    // other is hidden.
    const bool tall = StartupConfig::getInstance().getResolutionType() == StartupConfig::kResolution3;
    auto* view = findChildByName<fw::UIListView>(getFormName(), tall ? "tb5" : "tb1");
    show(child(this, tall ? "tb1" : "tb5"), false);
    if (view) {
        for (size_t i = 0; i < list.size(); ++i) {
            fw::UIBase* entry = ui().createUIControlByName(kEntryLayout, "or2", true);
            if (!entry) continue;
            _entries.push_back(entry);
            initClothGroup(entry, static_cast<int>(i));
            view->pushBackCustomItem(entry);
        }
    }
    ui().registerUIRefreshFunctionWithName(kPreviewEvent, this, [this] { refreshSelection(); });
    // Paints the first state of the texts, buttons and marks. It has to follow the loop above,
    // since refreshSelection walks _entries.
    ui().callUIRefreshFunctionsWithName(kPreviewEvent, true);

    onTap(this, "bt3", [this, alive, set](fw::UIBase*) {
        if (alive.expired()) return;
        const int c = costumeAt(_selected);
        if (!isUnlocked(set, c)) return;  // the set as it was when the list was built
        ClothesManager::getInstance().changeCloth(static_cast<signed char>(c));
        ui().callUIRefreshFunctionsWithName("RefreshClothUI", true);
        // The worn costume has changed but the selection has not; this event moves the "or4" mark
        // to the new costume.
        ui().callUIRefreshFunctionsWithName(kPreviewEvent, true);
    });
    onTap(this, "bt4", [](fw::UIBase*) {
        // The form starts with openedOutsideWardrobe true, so the flag is cleared here after
        // creation. payCallback reads it when a purchase completes and then puts the costume on at
        // once.
        if (auto* gift = UIFormChristmasGift::fromPopUp(ui().popUpFormByName(UIFormChristmasGift::kFormName, false)))
            gift->openedOutsideWardrobe = false;
    });
}

void UIFormClothSelectOption::initClothGroup(fw::UIBase* entry, int position) {
    // The entry names its costume.
    const ClothesManager& clothes = ClothesManager::getInstance();
    if (auto* name = entry->findChildByName<fw::UILabelTTF>(kEntryLayout, "or8"))
        if (position >= 0 && position < static_cast<int>(clothes.clothes.size()))
            name->setString(clothes.clothes[static_cast<size_t>(position)].text1);
    auto* b = entry->findChildByName<fw::UIButton>(kEntryLayout, "bt1");
    if (!b) return;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // The tap passes on a position, not a costume id; select does the translation through
    // costumeAt.
    b->setTouchEndCallback([this, alive, position](fw::UIBase*) {
        if (!alive.expired()) select(position);
    });
}

// Records the selection at once but repaints only in the curtain's middle step, so the change
// happens while the curtain plays. A tap on the entry already shown returns early and starts no
// curtain.
void UIFormClothSelectOption::select(int position) {
    if (position == _shown) return;
    // Stays off until the last step runs, so a second entry cannot be chosen while the curtain
    // plays.
    setTouchEnable(false);
    _selected = _shown = position;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    auto middle = [this, alive] {
        if (alive.expired()) return;
        ui().callUIRefreshFunctionsWithName(kPreviewEvent, true);
        if (auto* w = ui().getPopUpForm<UIFormWardrobe>(UIFormWardrobe::kFormName))
            w->previewCloth(static_cast<signed char>(costumeAt(_selected)));
    };
    auto last = [this, alive] {
        if (!alive.expired()) setTouchEnable(true);
    };
    fw::UIBase* holder = child(this, "or12");
    // A missing holder counts as no curtain: the && stops before runCurtain is called with null.
    const bool curtain = holder && CommonTools::get().runCurtain(holder, engine::Vec2(), 0, middle, last);
    // Called outside the middle step, so the hint's opening delay already runs while the curtain
    // plays.
    if (auto* w = ui().getPopUpForm<UIFormWardrobe>(UIFormWardrobe::kFormName))
        w->showTip(static_cast<signed char>(costumeAt(position)));
    if (!curtain) {
        // Nowhere to play the curtain: the selection shows at once and the form takes touches again.
        middle();
        last();
    }
}

// Changes no selection state, so it can run on any preview event. Exactly one of "bt3", "bt4" and
// "or7" is shown: an unlocked costume gives "bt3", locked costume 1 gives "bt4", and other locked
// costumes or an invalid position give "or7".
void UIFormClothSelectOption::refreshSelection() {
    const ClothesManager& clothes = ClothesManager::getInstance();
    const int c = costumeAt(_selected);
    const bool known = c >= 0 && c < static_cast<int>(clothes.clothes.size());
    if (auto* l = findChildByName<fw::UILabelTTF>(getFormName(), "tb2")) l->setString(known ? clothes.clothes[static_cast<size_t>(c)].text1 : "");
    if (auto* l = findChildByName<fw::UILabelTTF>(getFormName(), "tb3")) l->setString(known ? clothes.clothes[static_cast<size_t>(c)].text2 : "");
    // Reads the live unlocked set, not the copy made in initUI, so a costume unlocked since then
    // counts as open here.
    const bool open = unlocked(c);
    showAndTouch(child(this, "bt3"), open);
    showAndTouch(child(this, "bt4"), !open && c == UIFormChristmasGift::kCostume);
    show(child(this, "or7"), !open && c != UIFormChristmasGift::kCostume);
    for (size_t k = 0; k < _entries.size(); ++k) {
        fw::UIBase* entry = _entries[k];
        const int e = costumeAt(static_cast<int>(k));
        auto mark = [entry](const char* name, bool on) { show(entry->findChildByName(kEntryLayout, name), on); };
        // "or4" and "or3" depend on the costume id, while "or6" and "or7" compare list positions
        // and are opposites, so each entry shows one of that pair.
        mark("or4", e == clothes.currentCloth);
        mark("or3", !unlocked(e));
        mark("or6", static_cast<int>(k) != _selected);
        mark("or7", static_cast<int>(k) == _selected);
    }
}

// ---- "war_help" --------------------------------------------------------------------------------------

UIFormWardrobeHelp::UIFormWardrobeHelp(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormWardrobeHelp::~UIFormWardrobeHelp() = default;

// One button serves two stages. Until 3.9 s have passed a tap calls jumpFunc to show everything;
// after that, or after such a jump, a tap closes the form.
void UIFormWardrobeHelp::initUI() {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    auto* wait = engine::Sequence::create({engine::DelayTime::create(3.9f), engine::CallFunc::create([this, alive] {
                                               if (!alive.expired()) _finished = true;
                                           })});
    // The tag lets jumpFunc find and stop this timer.
    wait->setTag(1);
    runAction(wait);
    onTap(this, "bt1", [this, alive](fw::UIBase* b) {
        if (alive.expired()) return;
        if (!_finished) {
            jumpFunc();
            return;
        }
        b->setEnableUserTouch(false);
        runOutAction();
    });
}

// Ends the waiting stage early: with _finished set, the next tap closes the form, and the timer is
// no longer needed.
void UIFormWardrobeHelp::jumpFunc() {
    _finished = true;
    stopActionByTag(1);
    // Covers "or2" to "or6". A control that is already fully opaque is left as it is, including
    // its visibility.
    for (int i = 2; i <= 6; ++i)
        if (fw::UIBase* e = child(this, "or" + std::to_string(i)))
            if (e->getOpacity() != 255) {
                e->setOpacity(255);
                e->setVisible(true);
            }
}

void UIFormWardrobeHelp::showUI() {
    show(child(this, "or9"), true);
    show(child(this, "or10"), true);
}

// ---- "war_gift" --------------------------------------------------------------------------------------

UIFormChristmasGift::UIFormChristmasGift(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    GameInfoStats::getInstance().statsShowEvent(6);
    initUI();
}

UIFormChristmasGift::~UIFormChristmasGift() = default;

UIFormChristmasGift* UIFormChristmasGift::fromPopUp(engine::Node* popUp) { return popUpFormOf<UIFormChristmasGift>(popUp); }

void UIFormChristmasGift::initUI() {
    const std::string price = FeatureServices::get().productPrice(kPayId);
    // An empty price leaves the text that the layout gave the label.
    if (auto* label = findChildByName<fw::UILabelTTF>(getFormName(), "or6"))
        if (!price.empty()) label->setString(price);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // The result of a purchase arrives here, not in the tap handler below, which only starts it.
    // Registering first means a receiver exists before the button can be pressed.
    FeatureServices::get().onPurchase(kPayId, this, [this, alive] {
        if (!alive.expired()) payCallback(kPayId);
    });
    onTap(this, "bt3", [](fw::UIBase*) {
        if (!FeatureServices::get().buyProduct(kPayId)) engine::logWarning("war_gift: the Christmas pack cannot be bought now");
    });
}

void UIFormChristmasGift::showDiscountAni() {
    setTouchEnable(false);
    fw::UIBase* holder = child(this, "or8");
    // Expects exactly one child, which must be an AniPlayer. The size is tested first so that
    // front() is not called on an empty list.
    fw::AniPlayer* ani = holder && holder->getChildren().size() == 1 ? dynamic_cast<fw::AniPlayer*>(holder->getChildren().front()) : nullptr;
    if (!ani || !ani->getPlayer()) {
        setTouchEnable(true);  // nothing to play: the form is not left without touches
        return;
    }
    holder->setVisible(true);
    ani->getPlayer()->setPlayState(fw::ANI_PLAY_ONCE, true);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // Gives the touches back when the animation ends. The holder is a child of this form, so the
    // form's life token covers it too.
    ani->setPlayOverFunction([this, alive, holder](void*) {
        if (alive.expired()) return;
        holder->setVisible(false);
        setTouchEnable(true);
    });
    ani->getPlayer()->setActionID(ani->getPlayer()->getActionID(), true, 0);
}

// Runs in a fixed order: unlock, statistics, refresh events, notice, then closing. The payId
// argument goes only to the statistics; the costume unlocked is kCostume whatever its value.
void UIFormChristmasGift::payCallback(int payId) {
    setTouchEnable(false);
    // The costume is the pack's good: it is the player's (and saved) before any notice shows.
    ClothesManager& clothes = ClothesManager::getInstance();
    clothes.unlockCloth(kCostume);
    PlayerClassify::getInstance().StartCheckEventByType(CLASSIFY_EVENT_PAY, payId);
    GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_PAY, payId);
    ui().callUIRefreshFunctionsWithName("UpdateMapSaleProducts", true);
    // Bought from the wardrobe, the costume is worn at once. Bought elsewhere, the player is asked
    // instead: closing the "tips_3" notice opens "war_conf" for it.
    if (!openedOutsideWardrobe) {
        clothes.changeCloth(kCostume);
        ui().callUIRefreshFunctionsWithName(UIFormClothSelectOption::kPreviewEvent, true);
        ui().callUIRefreshFunctionsWithName("RefreshClothUI", true);
    }
    fw::UIBase* notice = ui().popUpFormByName("tips_3", false);
    if (notice && openedOutsideWardrobe) {
        // Captures nothing from this form, because the form starts its own exit below and may be
        // gone when the notice closes.
        notice->onExitDelegate += [](fw::UIBase*) {
            if (auto* tip = UIFormClothGetTip::fromPopUp(ui().popUpFormByName(UIFormClothGetTip::kFormName, false)))
                tip->initWithClothID(kCostume);
        };
    }
    auto& stack = ui().popUpFormStack;
    // Searches from the top of the stack and closes the first option list found. The break also
    // ends the walk before the iterator could be used on a stack changed by the closing.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if ((*it)->getFormName() == UIFormClothSelectOption::kFormName) {
            if (auto* f = popUpFormOf<UIFormClothSelectOption>(it->get())) f->runOutAction();
            break;
        }
    runOutAction();
}

}  // namespace qel
