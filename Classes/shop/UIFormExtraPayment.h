#pragma once
// "gift_event" (UIFormExtraPayment): the server's limited-time gift packs. It shows the first pack, by
// gift id, that can be bought today (a sale window of non-zero days, not bought yet): its picture in
// "or7" (the child "payImg") and its purchase on "bt2". The picture is the one the payment object saved
// on the device (decoded off the main thread) or registered in the texture cache, scaled down to fit its
// holder when it is larger; a pack without either
// shows nothing, its button buys nothing, and the form closes itself 3 s after it opened. With no pack
// for sale it shows nothing and stays. A pack bought ("ExtraPayAbout", fired after the grant) closes it.
// "bt2" starts one purchase at a time: taps before the store answers start no second one.
#include "qelCore/ui/UIManager.h"
#include "shop/PaymentLogic.h"

namespace engine {
class Texture2D;
}

namespace qel {

class UIFormExtraPayment : public fw::CreateSimpleT<UIFormExtraPayment, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "gift_event";
    static constexpr const char* kPictureName = "payImg";
    static constexpr float kPictureCheckDelay = 3.0f;

    explicit UIFormExtraPayment(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormExtraPayment() override;

    void initUI();
    void initBtn(const std::string& button, const std::string& holder, const PaymentLogic::PayInfo& pack);
    // The gift id of the pack shown (0: none).
    int shownPack() const { return shown_; }

private:
    void addPicture(const std::string& holder, engine::Texture2D* texture);
    int shown_ = 0;
};

}  // namespace qel
