#pragma once
// The settings and prompt forms of the world map and the title:
//   "option_1" (UIFormOption)            sound and music switches, version, back to the title, the social
//                                         page, red-dot tips that go at the first tap
//   "option_b" (UIFormOption_B)          the home screen's settings: sound, music, social page, mail tip
//   "language" (UIFormLanguage)          ten language buttons with their check marks
//   "5star"    (UIFormFiveStar)          one to five stars, submit to the store's rating page
//   "facebook" (UIFormNotice)            the invitation to follow the social page
//   "suggestion" (UIFormSuggestion)      a feedback mail through the main activity
//   "update"   (UIFormVersionUpdateTips) a newer version in the store, with its do-not-show-again box
// A ticked sound or music box means off. Outside addresses are opened only when they are https pages of a
// public host or store addresses (common/OpenAddress.h).
#include <string>

#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormOption : public fw::CreateSimpleT<UIFormOption, fw::UICustomBase> {
public:
    explicit UIFormOption(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormOption() override;
    void initUI();
    void registerCloseBtn(const std::string& element);
};

class UIFormOption_B : public fw::CreateSimpleT<UIFormOption_B, fw::UICustomBase> {
public:
    explicit UIFormOption_B(fw::CustomControlCreateFuncParameters&& params);
    void initUI();
    void onEnter() override;
    void onExit() override;
};

class UIFormLanguage : public fw::CreateSimpleT<UIFormLanguage, fw::UICustomBase> {
public:
    explicit UIFormLanguage(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormLanguage() override;
    void initUI();
    // The language of code c, as a tap on its button.
    void chooseLanguage(int code, fw::UIBase* mark);

    fw::UIBase* currentMark() const { return _currentMark; }

private:
    fw::UIBase* _currentMark = nullptr;
    bool _markFound = false;
};

class UIFormFiveStar : public fw::CreateSimpleT<UIFormFiveStar, fw::UICustomBase> {
public:
    explicit UIFormFiveStar(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormFiveStar() override;
    void initUI();
    void refreshUI(int stars);
    void submit();

private:
    bool submitted_ = false;
};

class UIFormNotice : public fw::CreateSimpleT<UIFormNotice, fw::UICustomBase> {
public:
    explicit UIFormNotice(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormNotice() override;
    void initUI();
};

class UIFormSuggestion : public fw::CreateSimpleT<UIFormSuggestion, fw::UICustomBase> {
public:
    explicit UIFormSuggestion(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormSuggestion() override;
    void initUI();
};

class UIFormVersionUpdateTips : public fw::CreateSimpleT<UIFormVersionUpdateTips, fw::UICustomBase> {
public:
    explicit UIFormVersionUpdateTips(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormVersionUpdateTips() override;
    void initUI();
    bool dontShowAgain() const { return _dontShowAgain; }

private:
    bool _dontShowAgain = true;
};

}  // namespace qel
