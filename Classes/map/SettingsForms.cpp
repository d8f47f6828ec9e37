/*
 * Wires the elements of the settings and prompt forms to the sound manager, the game data and the
 * stored preferences. Each form finds its elements by name while it is constructed and skips those
 * its layout lacks. Work then happens in touch and change callbacks; those that use the form hold
 * its life token and check it before touching the form. Lasting choices go to the user defaults or
 * the game data, and the follow count there is shared by the option_1 and facebook forms.
 */
#include "map/SettingsForms.h"

#include <map>

#include "common/OpenAddress.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "platform/QelSDK.h"
#include "qelCore/i18n/MultiLanguageManager.h"
#include "qelCore/scene/GameStateManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UICheckBox.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"

namespace qel {

namespace {

engine::UserDefault& store() { return engine::UserDefault::getInstance(); }

// The sound and music switches of both settings forms (a ticked box means off).
void wireSwitches(fw::UICustomBase* form) {
    fw::SoundManager& sound = fw::SoundManager::getInstance();
    if (auto* box = form->findChildByName<fw::UICheckBox>(form->getFormName(), "bt3")) {
        // The box is set before its handler is added and without the change call, so opening a
        // form saves nothing.
        box->setCheckedWithoutChangeCallFunc(!sound.isSoundCanPlay());
        // The handler captures nothing: it works on the box it is given and on singletons, so it
        // needs no life token.
        box->onCheckedChanged += [](fw::UIBase* b) {
            auto* check = static_cast<fw::UICheckBox*>(b);
            fw::SoundManager::getInstance().setSoundCanPlay(!check->isChecked());
            GameData::getInstance()->saveMusic();
        };
    }
    if (auto* box = form->findChildByName<fw::UICheckBox>(form->getFormName(), "bt2")) {
        box->setCheckedWithoutChangeCallFunc(!sound.isMusicCanPlay());
        box->onCheckedChanged += [](fw::UIBase* b) {
            auto* check = static_cast<fw::UICheckBox*>(b);
            fw::SoundManager& s = fw::SoundManager::getInstance();
            if (check->isChecked()) {
                s.setMusicPause();
            } else {
                s.setMusicResume();
            }
            s.setMusicCanPlay(!check->isChecked());
            GameData::getInstance()->saveMusic();
        };
    }
}

// A button with a red-dot tip that shows while its key is false and goes for good at the first tap.
void wireRedDot(fw::UICustomBase* form, const char* button, const char* dot, const char* key,
                std::function<void()> then = nullptr) {
    // A missing key reads as false, so the tip shows until the first tap. It is set before the
    // button is looked up and is right even when the button is absent.
    fw::UIBase* tip = form->findChildByName(form->getFormName(), dot);
    if (tip) tip->setVisible(!store().getBoolForKey(key, false));
    fw::UIBase* b = form->findChildByName(form->getFormName(), button);
    if (!b) return;
    std::weak_ptr<fw::NullClass> alive = form->lifeToken();
    // dot and key are kept as bare pointers, so callers must pass string literals or text that
    // lives as long as the callback. The tap is stored before then runs, because then may leave
    // the screen.
    b->setTouchEndCallback([form, alive, dot, key, then](fw::UIBase*) {
        if (alive.expired()) return;
        store().setBoolForKey(key, true);
        if (fw::UIBase* t = form->findChildByName(form->getFormName(), dot)) t->setVisible(false);
        if (then) then();
    });
}

void openSocialPage() { openOutsideAddress(OutsideAddresses::socialPage()); }

// The language buttons with their codes and check marks.
struct LanguageButton {
    const char* button;
    int code;
    const char* mark;
};
// Codes do not follow the button order and the marks skip numbers: bt4 is code 7, and bt9 goes
// with or23. Take the pairs from this table, don't compute them. Element names hold within one
// form only: or18 is a check mark here but a red dot in option_1.
const LanguageButton kLanguages[] = {{"bt2", 0, "or15"}, {"bt3", 1, "or16"}, {"bt4", 7, "or17"}, {"bt5", 8, "or18"},
                                     {"bt6", 2, "or19"}, {"bt7", 3, "or20"}, {"bt8", 4, "or21"}, {"bt9", 5, "or23"},
                                     {"bt10", 6, "or25"}, {"bt11", 9, "or26"}};

}  // namespace

// ---- "option_1" --------------------------------------------------------------------------------------

UIFormOption::UIFormOption(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormOption::~UIFormOption() = default;

// The callback only stops further touches; it does not start the closing itself.
void UIFormOption::registerCloseBtn(const std::string& element) {
    auto* b = findChildByName<fw::UIButton>(getFormName(), element);
    if (!b) return;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    b->setTouchEndCallback([this, alive](fw::UIBase*) {
        if (!alive.expired()) setTouchEnable(false);  // nothing more while the form closes
    });
}

void UIFormOption::initUI() {
    registerCloseBtn("bt8");
    registerCloseBtn("bt9");
    if (auto* version = findChildByName<fw::UILabelTTF>(getFormName(), "tb6"))
        version->setString(GameData::getInstance()->appVersion);
    wireSwitches(this);
    wireRedDot(this, "bt7", "or14", "MainMenuClicked", [] {
        // These steps run when the host calls them, so they capture nothing of the form. The game
        // data is loaded before the state changes to 2.
        CommonTools::get().host().enterToNextScene([] {
            LevelManager::getInstance()->mapReturnMode = 0;
            GameData::getInstance()->load();
            fw::GameStateManager::getInstance().setGameState(2, false);
        });
    });
    wireRedDot(this, "bt4", "or12", "FollowClicked", [] {
        // The same value the facebook form stores when its follow button is tapped, so both ways
        // of following leave the same count.
        store().setIntegerForKey("FollowCloseTimes", 3);
        openSocialPage();
    });
    wireRedDot(this, "bt5", "or13", "LanguageClicked");
    wireRedDot(this, "bt10", "or18", "BagClicked");
    if (fw::UIBase* e = findChildByName(getFormName(), "or32")) e->setVisible(false);
    if (auto* b = findChildByName<fw::UIButton>(getFormName(), "bt14")) b->setEnableUserTouch(false);
}

// ---- "option_b" --------------------------------------------------------------------------------------

UIFormOption_B::UIFormOption_B(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

void UIFormOption_B::initUI() {
    wireSwitches(this);
    if (auto* b = findChildByName<fw::UIButton>(getFormName(), "bt4"))
        b->setTouchEndCallback([](fw::UIBase*) { openSocialPage(); });
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // The tip's state is worked out only in this function. It is registered first and then called
    // by name, so the form opens with the right tip and later calls by that name update it the
    // same way.
    fw::UIManager::getInstance().registerUIRefreshFunctionWithName("RefreshOptionUITip", this, [this, alive] {
        if (alive.expired()) return;
        if (fw::UIBase* tip = findChildByName(getFormName(), "or14"))
            tip->setVisible(CommonTools::get().host().mailCount() > 0);
    });
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("RefreshOptionUITip", true);
}

// Hides a button of the map_b form while this form is up; onExit shows it again, so the two must
// stay a pair. The form is looked up afresh each time and may be absent.
void UIFormOption_B::onEnter() {
    CreateSimpleT::onEnter();
    if (auto* home = fw::UIManager::getInstance().getFormByName<fw::UIBase>("map_b", 0)) {
        if (fw::UIBase* b = home->findChildByName("map_b", "bt2")) b->setVisible(false);
    }
}

void UIFormOption_B::onExit() {
    CreateSimpleT::onExit();
    if (auto* home = fw::UIManager::getInstance().getFormByName<fw::UIBase>("map_b", 0)) {
        if (fw::UIBase* b = home->findChildByName("map_b", "bt2")) b->setVisible(true);
    }
}

// ---- "language" --------------------------------------------------------------------------------------

UIFormLanguage::UIFormLanguage(fw::CustomControlCreateFuncParameters&& params) {
    // The flag has to be set before initWith creates the form's labels. That is why params are not
    // handed to the base in the initializer list, which would run before this line.
    fw::UILabelTTF::globalUseSystemFont = true;
    initWith(std::move(params));
    initUI();
}

UIFormLanguage::~UIFormLanguage() = default;

void UIFormLanguage::initUI() {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    if (auto* close = findChildByName<fw::UIButton>(getFormName(), "bt1")) {
        // The constructor turned system fonts on for the whole program. Closing sets the flag back
        // to what the current language needs: off for code 0, on for the others.
        close->setTouchEndCallback([](fw::UIBase*) {
            fw::UILabelTTF::globalUseSystemFont = GameData::getInstance()->currGameLanguage != 0;
        });
    }
    const int current = GameData::getInstance()->currGameLanguage;
    for (const LanguageButton& l : kLanguages) {
        fw::UIBase* mark = findChildByName(getFormName(), l.mark);
        // Only the matching mark is switched on; the others are not touched here, so the layout
        // has to start them hidden. When no mark matches, _currentMark stays null, which
        // chooseLanguage allows for.
        if (!_markFound && mark && l.code == current) {
            mark->setVisible(true);
            _currentMark = mark;
            _markFound = true;
        }
        fw::UIBase* b = findChildByName(getFormName(), l.button);
        if (!b) continue;
        const int code = l.code;
        const std::string markName = l.mark;
        b->setTouchEndCallback([this, alive, code, markName](fw::UIBase*) {
            if (!alive.expired()) chooseLanguage(code, findChildByName(getFormName(), markName));
        });
    }
}

void UIFormLanguage::chooseLanguage(int code, fw::UIBase* mark) {
    // The font flag is set before the language changes, so text renewed by the change already
    // finds the right setting.
    fw::UILabelTTF::globalUseSystemFont = code != 0;
    GameData::getInstance()->currGameLanguage = code;
    fw::MultiLanguageManager& lang = fw::MultiLanguageManager::getInstance();
    const auto& tags = lang.getLanguageTagsByIndex();
    auto it = tags.find(code);
    if (it != tags.end()) lang.changeLanguageByTag(it->second);
    store().setIntegerForKey("CurrGameLanguage", code);
    // The old mark is hidden before the new one is shown. A tap on the language already in use
    // passes the same mark twice, and the other order would leave it hidden.
    if (_currentMark) _currentMark->setVisible(false);
    if (mark) mark->setVisible(true);
    _currentMark = mark;
    // Fetched after the change, so the title comes in the new language.
    if (auto* title = findChildByName<fw::UILabelTTF>(getFormName(), "tb1"))
        title->setString(lang.getString("Languages", fw::MultiLanguageManager::kTable1, true));
}

// ---- "5star" -----------------------------------------------------------------------------------------

UIFormFiveStar::UIFormFiveStar(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormFiveStar::~UIFormFiveStar() = default;

void UIFormFiveStar::initUI() {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    const char* stars[] = {"bt2", "bt3", "bt4", "bt5", "bt6"};
    for (int n = 1; n <= 5; ++n) {
        if (auto* b = findChildByName<fw::UIButton>(getFormName(), stars[n - 1]))
            b->setTouchEndCallback([this, alive, n](fw::UIBase*) {
                if (!alive.expired()) refreshUI(n);
            });
    }
    if (auto* b = findChildByName<fw::UIButton>(getFormName(), "bt7"))
        b->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (!alive.expired()) submit();
        });
    // This also stores 5 as the rating, so a submit without a tap on a star carries five stars.
    refreshUI(5);
}

void UIFormFiveStar::refreshUI(int stars) {
    // The stored number is held to 0 to 5, which fits the small type: 7 is stored as 5. The marks
    // need no clamp, since 3 shows or10 to or12 and 7 shows all five.
    GameData::getInstance()->pointStarNum = static_cast<int8_t>(stars < 0 ? 0 : stars > 5 ? 5 : stars);
    const char* marks[] = {"or10", "or11", "or12", "or13", "or14"};
    for (int i = 0; i < 5; ++i)
        if (fw::UIBase* m = findChildByName(getFormName(), marks[i])) m->setVisible(i < stars);
}

void UIFormFiveStar::submit() {
    // One submission per form: a second tap while it closes sends nothing more.
    if (submitted_) return;
    submitted_ = true;
    GameData* gd = GameData::getInstance();
    // The rating is saved before the host is told of it. Once the form is removed it may be gone,
    // so the last line goes through the local gd and touches no member.
    gd->save(GAME_DATA_SAVE_RATE);
    CommonTools::get().host().playerRate();
    fw::UIManager::getInstance().removePopUpFormByName("5star");
    gd->isDisplayRateForm = false;
}

// ---- "facebook" --------------------------------------------------------------------------------------

UIFormNotice::UIFormNotice(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormNotice::~UIFormNotice() = default;

void UIFormNotice::initUI() {
    if (auto* close = findChildByName<fw::UIButton>(getFormName(), "bt1"))
        close->setTouchEndCallback([](fw::UIBase*) {
            // Each close adds one to the count, starting from 0, so three closes reach the 3 that
            // following stores at once.
            store().setIntegerForKey("FollowCloseTimes", store().getIntegerForKey("FollowCloseTimes", 0) + 1);
        });
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    if (auto* follow = findChildByName<fw::UIButton>(getFormName(), "bt2"))
        follow->setTouchEndCallback([this, alive](fw::UIBase*) {
            // The count and the page need no form, so they come before the life check, which
            // guards only the closing animation.
            store().setIntegerForKey("FollowCloseTimes", 3);
            openSocialPage();
            if (!alive.expired()) runOutAction();
        });
}

// ---- "suggestion" ------------------------------------------------------------------------------------

UIFormSuggestion::UIFormSuggestion(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormSuggestion::~UIFormSuggestion() = default;

void UIFormSuggestion::initUI() {
    if (auto* send = findChildByName<fw::UIButton>(getFormName(), "bt2"))
        send->setTouchEndCallback([](fw::UIBase*) {
            // Address and subject come from OutsideAddresses at the time of the tap, and the form
            // stays open.
            QelSDK::postEmail(OutsideAddresses::supportMail(), OutsideAddresses::supportSubject());
        });
}

// ---- "update" ----------------------------------------------------------------------------------------

UIFormVersionUpdateTips::UIFormVersionUpdateTips(fw::CustomControlCreateFuncParameters&& params) {
    initWith(std::move(params));
    initUI();
}

// The time is written when the form goes, however it was closed. The flag starts true, so a player
// who never touches the box also gets the time stored; unticking it leaves the old value in place.
UIFormVersionUpdateTips::~UIFormVersionUpdateTips() {
    if (_dontShowAgain)
        store().setIntegerForKey("NotPopNewVersionTipsTimestamp", static_cast<int>(engine::WallClock::nowSeconds()));
}

void UIFormVersionUpdateTips::initUI() {
    if (auto* store_ = findChildByName<fw::UIButton>(getFormName(), "bt1"))
        store_->setTouchEndCallback([](fw::UIBase*) {
            QelSDK::rate();
            fw::UIManager::getInstance().removePopUpFormByName("update");
        });
    if (auto* box = findChildByName<fw::UICheckBox>(getFormName(), "bt3")) {
        // The handler below flips the flag instead of reading the box, so both must start equal.
        // Without this line an unticked box could stand for true.
        box->setCheckedWithoutChangeCallFunc(_dontShowAgain);
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        box->onCheckedChanged += [this, alive](fw::UIBase*) {
            if (!alive.expired()) _dontShowAgain = !_dontShowAgain;
        };
    }
}

}  // namespace qel
