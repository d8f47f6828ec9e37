#pragma once
// The ranking forms and the ranking row.
//
// "ranking" (UIFormRanking): three tabs ("bt1"/"bt5"/"bt8" -> "or15", "bt2"/"bt6"/"bt9" -> "or16",
// "bt3"/"bt7"/"bt10" -> "or17") and a list in "tb1" of one first-place item and 99 slots. The list is filled
// from a pool of 14 rows (RankingItem) that move from slot to slot as the list scrolls, each refilled from
// qel::RankManager's row list for its slot. "rk_change" (UIFormRankChange): the skeleton "xbs_ph_s" in "or2"
// with the particle group "test_xbs_ph_s_zsr" on its bone "dbs_phs_kuang". "play_opt"
// (UIFormRankPlayerInfo): a ranking record's card. "portraits" (UIFormRankPortraits) and the gift form
// (UIFormRankFBGift): their layouts only. The data-conflict form (UIFormRankDataConflict) compares the local
// progress with the player's record on the data server.
//
// Country flags are the pictures "flag/<code>@2x.png" of the assets; a code is used only when it is two
// letters.
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "online/RankManager.h"
#include "qelCore/ui/UIManager.h"

namespace engine {
namespace ui {
class ListView;
}
}  // namespace engine

class RankingItem : public engine::Node {
public:
    static RankingItem* create();
    bool init() override;

    // Builds the row control on the first call ("or21" for index 0, else "or28" of "ranking") and fills the
    // row for list index `index` (0: first place). A row whose index has no record is hidden, so it never
    // shows the values of an earlier index.
    void initNode(int index);
    void changeAni(const std::string& element, int action);
    void regesterLaudBtn(const std::string& element, bool enabled);
    void changeCountry(const std::string& element, const std::string& code);
    void showUI(const std::string& element, bool visible);

    fw::UIBase* getControl() const { return control_; }
    // The index the row was last filled for (-1 before).
    int index() const { return index_; }

private:
    fw::UIBase* find(const std::string& element) const;
    void setText(const std::string& element, const std::string& text);

    fw::UIBase* control_ = nullptr;  // a child of this row
    int index_ = -1;
};

namespace qel {

class UIFormRanking : public fw::CreateSimpleT<UIFormRanking, fw::UICustomBase> {
public:
    enum RankForm : int { Rank0 = 0, Rank1 = 1, Rank2 = 2 };
    static constexpr int kSlots = 99;

    explicit UIFormRanking(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormRanking() override;

    void initUI();
    void registerCheckoutBtn(const std::string& element, RankForm tab);
    void checkoutRank(int tab, bool show);
    void showRankForm(const std::string& element, bool show);
    void initMember();
    void initListview();
    void updateListview();
    void updateListviewItem(int from, int to);
    void updateNodeInfo(RankingItem* node, int index);

    int currentTab() const { return tab_; }
    engine::ui::ListView* listView() const { return list_; }
    const std::vector<RankingItem*>& pool() const { return pool_; }
    RankingItem* firstRow() const { return first_; }

private:
    fw::UIBase* element(const std::string& name);
    void placeInSlot(RankingItem* row, int slot, int z);

    int tab_ = Rank0;
    engine::ui::ListView* list_ = nullptr;
    std::vector<RankingItem*> pool_;  // retained
    RankingItem* first_ = nullptr;    // retained
    int8_t poolCount_ = 12;
    int8_t slotCount_ = kSlots;
    engine::Size rowSize_;
    int lastTop_ = 0;
    int lastBottom_ = 0;
    int initialTop_ = 0;
    int initialBottom_ = 0;
};

class UIFormRankChange : public fw::CreateSimpleT<UIFormRankChange, fw::UICustomBase> {
public:
    explicit UIFormRankChange(fw::CustomControlCreateFuncParameters&& params);
    void initUI();
};

class UIFormRankPlayerInfo : public fw::CreateSimpleT<UIFormRankPlayerInfo, fw::UICustomBase> {
public:
    explicit UIFormRankPlayerInfo(fw::CustomControlCreateFuncParameters&& params);
    void initUI(const RankInfo& record);
    void registerRenameBtn(const std::string& element, bool mine);
    void initItem(fw::UIBase* item, int index, bool selected);
};

class UIFormRankDataConflict : public fw::CreateSimpleT<UIFormRankDataConflict, fw::UICustomBase> {
public:
    explicit UIFormRankDataConflict(fw::CustomControlCreateFuncParameters&& params);
    void initUI();
};

class UIFormRankPortraits : public fw::CreateSimpleT<UIFormRankPortraits, fw::UICustomBase> {
public:
    explicit UIFormRankPortraits(fw::CustomControlCreateFuncParameters&& params);
};

class UIFormRankFBGift : public fw::CreateSimpleT<UIFormRankFBGift, fw::UICustomBase> {
public:
    explicit UIFormRankFBGift(fw::CustomControlCreateFuncParameters&& params);
};

}  // namespace qel
