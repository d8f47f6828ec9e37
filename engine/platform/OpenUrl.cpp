/*
 * Screens an address, then passes it to the one installed handler or, without one, logs it.
 */
#include "engine/platform/OpenUrl.h"

#include "engine/base/Fail.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
// Built on first use, so a handler can be installed even during static initialization.
std::function<bool(const std::string&)>& handler() {
    static std::function<bool(const std::string&)> h;
    return h;
}
}  // namespace

bool openURL(const std::string& url) {
    GD_FAIL_IF(url.empty(), "openURL: no address");
    for (unsigned char c : url)
        GD_FAIL_IF(c < 0x20 || c == 0x7F, "openURL: the address has a control character; refused");
    if (auto& h = handler()) {
        // A handler may replace itself through setOpenUrlHandler; the copy keeps the running one
        // alive.
        auto copy = h;
        return copy(url);
    }
    log("openURL: %s (no opener on this platform)", url.c_str());
    return true;
}

void setOpenUrlHandler(std::function<bool(const std::string&)> h) { handler() = std::move(h); }

}  // namespace engine
