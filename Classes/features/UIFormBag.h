#pragma once
// "bag" (qel::UIFormBag): the boosters the player owns, on a grid of 5 rows of 3 cells (list "tb2", rows
// control "or7" of "bag", cells control "or1" of "bag_list": picture button "tb1", count "tb2"). The cells
// are filled once, in order: the stock of the boosters 0-5 that the player has, then the running
// time-limited boosters of kinds 0, 1, 2, 4 and 5 with their number of entries. Touching a cell shows
// the detail panel (control "or1" of "nbag_elist") for 3 s, with the page of its item and, for a
// time-limited one, the time left on the oldest entry counting down each second. Scrolling,
// "UpdateFuncForBack" and the close button "bt1" hide the panel. The bag only shows.
#include <vector>

#include "data/types/RewardTypes.h"
#include "qelCore/ui/UIManager.h"

namespace fw {
class UILabelBase;
}

namespace qel {

class UIFormBag : public fw::CreateSimpleT<UIFormBag, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "bag";
    static constexpr int kCells = 15;
    static constexpr int kColumns = 3;
    static constexpr int kTimeLimitSeconds = 3600;
    static constexpr float kPanelSeconds = 3.0f;
    static constexpr float kPanelFadeSeconds = 0.3f;

    struct BagInfo {
        fw::UIBase* cell = nullptr;  // owned by the list
        ItemType type = ITEM_GOLD;   // 0 while the cell is empty
        int start = -1;              // oldest time-limited entry shown; -1 a stock item or empty
    };

    explicit UIFormBag(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormBag() override;

    void initListView();
    void initUI();
    void initItem(int index, ItemType item, int count, int start);
    void changeItemInfo(int index);
    void updateTimeLimitItemTime(float dt);
    // The cell tap: the detail panel of that cell.
    void showItemInfo(int index);

    const std::vector<BagInfo>& cells() const { return cells_; }
    fw::UIBase* detailPanel() const { return panel_; }
    fw::UILabelBase* countdownLabel() const { return countdown_; }
    // The text of the time left of an entry that started at `start`.
    static std::string timeLeftText(int start);
    // The detail page and countdown label numbers of an item type (0 for none).
    static int pageOf(ItemType type, bool timeLimited);
    static int countdownLabelOf(ItemType type);

private:
    void hidePanel();
    std::vector<BagInfo> cells_;
    fw::UIBase* panel_ = nullptr;             // a child of the form
    fw::UILabelBase* countdown_ = nullptr;    // in the panel
    int countdownStart_ = 0;
    bool countdownOn_ = false;
    float cellHeight_ = 0;
};

}  // namespace qel
