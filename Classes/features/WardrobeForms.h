#pragma once
// The wardrobe: the costumes of ClothesManager in a list, the costume worn, and the purchase of the
// Christmas costume (costume 1).
//   "war_conf"   (UIFormClothGetTip)        a costume was obtained; "bt2" wears it and opens the wardrobe
//                                           behind the curtain
//   "wardrobe"   (UIFormWardrobe)           the backdrop: gold ("tb1"), the hint of a locked costume ("or10")
//   "war_option" (UIFormClothSelectOption)  the list (entries: control "or2" of layout "war_list"), the
//                                           selected costume's texts, wear ("bt3"), buy ("bt4"), shop
//                                           ("bt5"), close behind the curtain ("bt6")
//   "war_help"   (UIFormWardrobeHelp)       the help pages: "bt1" shows them all, then closes
//   "war_gift"   (UIFormChristmasGift)      the offer of the Christmas pack: "bt3" buys it; the purchase
//                                           unlocks costume 1 and saves it before anything is shown
// The curtain ("cldonghua", CommonTools::runCurtain) blocks the back key while it plays; where it
// cannot play, the step it covers runs at once and nothing stays blocked.
#include <vector>

#include "features/ClothesManager.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormClothGetTip : public fw::CreateSimpleT<UIFormClothGetTip, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "war_conf";
    explicit UIFormClothGetTip(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormClothGetTip() override;
    static UIFormClothGetTip* fromPopUp(engine::Node* popUp);
    void initWithClothID(ClothesManager::ClothID id);
};

class UIFormWardrobe : public fw::CreateSimpleT<UIFormWardrobe, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "wardrobe";
    explicit UIFormWardrobe(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormWardrobe() override;
    void initUI();
    void previewCloth(signed char id);
    void showTip(signed char id);
    void registerOptionBtn(const std::string& name);
};

class UIFormClothSelectOption : public fw::CreateSimpleT<UIFormClothSelectOption, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "war_option";
    static constexpr const char* kEntryLayout = "war_list";
    static constexpr const char* kPreviewEvent = " RefreshPreviewClothUI";
    explicit UIFormClothSelectOption(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormClothSelectOption() override;
    void onExit() override;
    static UIFormClothSelectOption* fromPopUp(engine::Node* popUp);

    void initUI();
    void initClothGroup(fw::UIBase* entry, int position);
    // The select variant of the curtain for the entry at position.
    void select(int position);
    // The selection handler: the detail of the selected costume and the marks of every entry.
    void refreshSelection();
    // The costume at a position of the order list (-1 outside it).
    int costumeAt(int position) const;

    int selectedPosition() const { return _selected; }
    const std::vector<int>& order() const { return _order; }
    const std::vector<fw::UIBase*>& entries() const { return _entries; }

private:
    bool unlocked(int costume) const;
    int _selected = 0;
    int _shown = 0;
    std::vector<int> _order;
    std::vector<fw::UIBase*> _entries;  // children of the list view: live as long as the form
};

class UIFormWardrobeHelp : public fw::CreateSimpleT<UIFormWardrobeHelp, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "war_help";
    explicit UIFormWardrobeHelp(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormWardrobeHelp() override;
    void initUI();
    void jumpFunc();
    void showUI();
    bool finished() const { return _finished; }

private:
    bool _finished = false;
};

class UIFormChristmasGift : public fw::CreateSimpleT<UIFormChristmasGift, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "war_gift";
    // The store product of the Christmas pack (its catalogue row names its price and extra goods).
    static constexpr int kPayId = 110;
    static constexpr ClothesManager::ClothID kCostume = 1;

    explicit UIFormChristmasGift(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormChristmasGift() override;
    static UIFormChristmasGift* fromPopUp(engine::Node* popUp);

    void initUI();
    void showDiscountAni();
    // A completed purchase of the pack.
    void payCallback(int payId);

    // Set while the form was not opened by the wardrobe's buy button.
    bool openedOutsideWardrobe = true;
};

}  // namespace qel
