#pragma once
// The open-URL service: asks the platform to show an address (a link tapped in rich text). Without a
// handler (the desktop host) the address is logged and nothing is opened; a platform that can open
// addresses installs a handler. Empty addresses and addresses with control characters are refused.
#include <functional>
#include <string>

namespace engine {

// True when the handler took the address (or, without one, when it was logged).
bool openURL(const std::string& url);
// The platform's opener; an empty function goes back to logging.
void setOpenUrlHandler(std::function<bool(const std::string& url)> handler);

}  // namespace engine
