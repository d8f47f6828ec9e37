#pragma once
// "loading": the short waiting overlay. It ticks every 0.5 s; the fourth tick (about 2 s after it opened)
// runs the callback registered last, once, and removes the pop-up. The rewarded-video button opens it
// before the video; the gift-code form opens it without a callback.
#include <functional>

#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormNetLoading : public fw::CreateSimpleT<UIFormNetLoading, fw::UICustomBase> {
public:
    static constexpr float kTickSeconds = 0.5f;

    explicit UIFormNetLoading(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormNetLoading() override;

    void registerTickEndCallBack(std::function<void()> callback) { _tickEndCallback = std::move(callback); }
    void updateRewardADLoading(float dt);
    int tickCount() const { return _tickCount; }

private:
    int32_t _tickCount = 0;
    std::function<void()> _tickEndCallback;
};

}  // namespace qel
