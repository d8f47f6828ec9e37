#pragma once
// "code" (UIFormCDkey): the player types a gift code into "tb2" and "bt2" sends it to the game server
// (FeatureServices::submitRedeemCode); the waiting overlay "loading" shows meanwhile and "bt2" takes no
// touch until the reply. Goods the server grants arrive as one mail of kind 3 in the mailbox; the notice
// "tips_4" tells the result ("tb2" done, "tb4" a wrong or used code).
//
// The reply is handled whether or not the form is still open: its mail is always sent and its notice
// shown, and the form itself is touched only while its life token lives. A reply counts only with
// "status" 200; goods count only with an item type the game grants and a count above 0, held at most at
// the setting "Redeem.MaxGoodCount" (default 100000). A code longer than the setting "Redeem.MaxCodeLength"
// (default 256 bytes) is refused at the form.
#include <string>

#include "data/types/RewardTypes.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormCDkey : public fw::CreateSimpleT<UIFormCDkey, fw::UICustomBase> {
public:
    explicit UIFormCDkey(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormCDkey() override;

    void initUI();
    // Sends what "tb2" holds (as a tap on "bt2").
    void submit();
    // The reply's goods into a mail of kind 3; true when the server accepted the code.
    static bool praseCDCodeInfo(const std::string& code, const std::string& reply);
    // The reply read: false when it is no accepted reply; goods: the usable entries, in reply order.
    static bool parseRedeemReply(const std::string& reply, RewardList& goods);
    static void popTip(bool success);

    static constexpr const char* kMaxCodeLengthKey = "Redeem.MaxCodeLength";
    static constexpr const char* kMaxGoodCountKey = "Redeem.MaxGoodCount";
    static constexpr int kDefaultMaxCodeLength = 256;
    static constexpr int kDefaultMaxGoodCount = 100000;
    static constexpr size_t kMaxGoods = 32;
    static constexpr int kMaxJsonDepth = 64;
    static size_t maxCodeLength();
    static int maxGoodCount();
};

}  // namespace qel
