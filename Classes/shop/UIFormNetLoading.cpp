#include "shop/UIFormNetLoading.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace qel {

UIFormNetLoading::UIFormNetLoading(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    setName("UIFormNetLoading");
    schedule([this](float dt) { updateRewardADLoading(dt); }, kTickSeconds, "UIFormNetLoading");
}

UIFormNetLoading::~UIFormNetLoading() = default;

void UIFormNetLoading::updateRewardADLoading(float) {
    if (_tickCount++ <= 2) return;
    unschedule("UIFormNetLoading");
    // Taken out first: the callback runs once even if it opens another overlay.
    std::function<void()> done = std::move(_tickEndCallback);
    _tickEndCallback = nullptr;
    if (done) done();
    fw::UIManager::getInstance().removePopUpFormByName("loading");
}

}  // namespace qel
