/*
 * Default host answers that pass through to the steady clock, the common icon builder and the
 * platform SDK.
 */
#include "ui/UIHost.h"

#include <chrono>

#include "platform/QelSDK.h"
#include "ui/CommonTools.h"

namespace qel {

// The clock's starting point is arbitrary, so only differences between readings mean anything.
int64_t UIHost::monotonicSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

engine::Node* UIHost::makeIcon(ItemType type, bool second) { return CommonTools::defaultIcon(type, second); }

}  // namespace qel

namespace qel {

void UIHost::playerRate() { QelSDK::rate(); }

}  // namespace qel
