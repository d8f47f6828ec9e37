// What the common UI tools ask of the screens above them. The tools hold one UIHost; app/ installs the
// game's (CommonTools::setHost), and until then the defaults below answer: no ad after a pop-up
// closes by the back key.
#pragma once

#include <functional>
#include <string>

namespace qel {

class UIHost {
public:
    virtual ~UIHost() = default;
    // A pop-up closed by the back button (byKey) or by the outfit curtain; the ad bridge may show its
    // back ad after `delay` seconds.
    virtual void afterBackClose(const std::string& form, bool byKey, float delay) {}
    // Leaves the running scene through the loading transition, which runs next once it is shown (the
    // scenes are app/'s); false when the transition cannot be shown.
    virtual bool enterToNextScene(std::function<void()> next) { return false; }
};

}  // namespace qel
