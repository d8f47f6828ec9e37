/*
 * Keeps one program-wide table of UI callbacks, filled with harmless defaults on first use.
 */
#include "ui/FeatureServices.h"

#include <memory>

namespace {

void install(FeatureServices& s) {
    s = FeatureServices();
    s.showRewards = [](const RewardList&, std::function<void()>) { return false; };
    // Shared by the two lambdas below; each install starts a fresh flag at false.
    auto blocked = std::make_shared<bool>(false);
    s.setBackKeyBlocked = [blocked](bool v) { *blocked = v; };
    s.isBackKeyBlocked = [blocked] { return *blocked; };
    s.changeAnimation = [](engine::Node*, const fw::AnimationID&) {};
}

}  // namespace

FeatureServices& FeatureServices::get() {
    static FeatureServices* s = [] {
        auto* p = new FeatureServices();
        install(*p);
        return p;
    }();
    return *s;
}

// Overwrites the object in place, so references from get() stay valid.
void FeatureServices::reset() { install(get()); }
