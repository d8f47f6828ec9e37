// The shop's part of the player-state dump: whether ads are shown, the sale flags of the limited
// products, the server packs bought, the rewarded videos watched and today's interstitials.
#pragma once

#include <string>

namespace shopdump {

// Reads the current settings store and starts the behaviour store on the current writable path for
// the video counts (closed again afterwards); loads the catalogue to know the products' names.
std::string describe();

}  // namespace shopdump
