#pragma once
// "ad_double" (qel::UIFormDoubleTip): the offer to grant the rewards just received a second time for a
// rewarded video (placement 1, event "RewardAD_DoubleAD"). "mail_get" opens it on closing; the doubled
// rewards are granted once and shown in a new "mail_get" that offers no further doubling. Boosters come
// back as one-hour time-limited entries, whatever the first grant was.
//
// Once only: the video button starts one video; the grant runs for the first result of that video only
// (a "RewardAD_DoubleAD" of another screen's video, or a second one, grants nothing), and then the
// registration ends and the form closes through its out action.
#include <functional>
#include <memory>
#include <vector>

#include "data/types/RewardTypes.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormDoubleTip : public fw::CreateSimpleT<UIFormDoubleTip, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "ad_double";
    static constexpr const char* kRewardEvent = "RewardAD_DoubleAD";
    static constexpr int kPlacement = 1;

    using Callback = std::function<void()>;

    explicit UIFormDoubleTip(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormDoubleTip() override;

    // The form of a pop-up container (the form or its first child); null when it holds none.
    static UIFormDoubleTip* fromPopUp(engine::Node* popUp);

    // Arms the offer: onShown runs at once, onVideoButton on the video button's tap, onDoubled before
    // the doubled grant. Each may be empty.
    void initWithReward(std::vector<RewardInfo> rewards, Callback onShown, Callback onVideoButton, Callback onDoubled);

    // The doubled grant: what the video's result runs (once; later calls do nothing).
    void grantDoubled(const std::vector<RewardInfo>& rewards, const Callback& onDoubled);

    bool isGranted() const { return _granted; }
    bool isVideoRequested() const { return _videoRequested; }
    engine::Node* videoButton() const { return _videoButton; }

private:
    bool _granted = false;
    bool _videoRequested = false;        // this form started its video and waits for the result
    engine::Node* _videoButton = nullptr;  // a child of "or13": lives as long as the form
};

}  // namespace qel
