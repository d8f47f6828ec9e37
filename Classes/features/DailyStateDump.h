// The daily features' part of the player-state dump: mails, the 7-day sign-in, the road gift, the
// costume and the energy clock, as the managers see them after their start-up loads.
#pragma once

#include <string>

namespace dailydump {

// Starts the behaviour store and loads the managers in their start-up order (on whatever store and
// writable path are current), then describes them; the behaviour store is closed again afterwards.
std::string describe();

}  // namespace dailydump
