#pragma once
// The form the player sees on top, for the host's traces and screenshots: the newest pop-up, else the
// running scene's main form.
#include <string>

namespace gdhost {

// "" when the UI manager shows no form.
std::string topFormName();

}  // namespace gdhost
