#pragma once
// Inside the bridge: the results that are held instead of dropped (purchase, rewarded video,
// notification data) until the gate is open and their slot is set.
#include <string>

namespace qelsdk {

struct HeldResult {
    enum class Kind { Payment, RewardVideo, NotificationData };
    Kind kind = Kind::Payment;
    int a = 0;  // payment: pay id; reward video: id
    int b = 0;  // payment: status
    bool ok = false;  // reward video
    std::string text;  // notification data; payment: the store's order id (empty: none)
};

// From a native on a Java thread: held while the gate is closed, else posted to the GL thread, where it
// is delivered at once when nothing of its kind waits and its slot is set, and waits otherwise.
void submit(HeldResult result);

}  // namespace qelsdk
