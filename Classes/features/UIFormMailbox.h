#pragma once
// "mail_box" (UIFormMailbox): the player's mails, one pooled row per mail ("or2" of layout "mail_list")
// with the kind's icon and title and one cell per reward ("or1" of layout "micon_list"). A row's "bt1"
// collects that mail (the reward pop-up "mail_get" shows what it granted); "bt2" collects them all
// (the notice "tips_7"). With no mails "or9" shows and "or7" and "bt2" go. The form rebuilds itself,
// one tick after a collect, from the mail list as it is then.
#include <string>
#include <vector>

#include "data/types/RewardTypes.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormMailbox : public fw::CreateSimpleT<UIFormMailbox, fw::UICustomBase> {
public:
    explicit UIFormMailbox(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormMailbox() override;

    void initUI();
    void initListviewItemUI(fw::UIBase* row, int index);
    static std::string getIconUINameByItemType(ItemType type);
    // The text of a reward's count: unlimited energy (minutes) as hours, anything else as a number.
    static std::string countText(const RewardInfo& reward);

    // Helpers of the layout that nothing calls.
    static int get_length(int n);
    static std::vector<int> getItemTagByItemCount(int n);
    static void refreshItemUI(fw::UIBase* row);
    static void itemAction(engine::Node* node, bool toLeft, std::function<void()> done);

    int mailCount() const { return _mailCount; }
    static constexpr const char* kRowLayout = "mail_list";
    static constexpr const char* kCellLayout = "micon_list";

private:
    fw::UIBase* makeRow();
    void collectOne(int index);
    void collectAll();
    // Empties the list and builds the form again, one tick later (after the touch that asked).
    void rebuildLater(bool touchOnAfter);

    float _rowWidth = 0;
    float _rowHeight = 0;
    int _mailCount = 0;
};

}  // namespace qel
