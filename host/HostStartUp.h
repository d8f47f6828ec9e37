#pragma once
#include <string>

#include "Host.h"
// The game's start-up steps that the host's viewers need before they show a screen that reads the player
// data (editor data, runtime tables, behaviour store, payments, player data, levels, ad callbacks, daily
// missions), in the game's order; nothing when the player data is loaded already.
namespace gdhost {

void startPlayerData(const std::string& editorData = "gamedata.bin");

// startPlayerData, then what the game's start-up has set by the time its forms open: the pop-up forms'
// names and the app's services.
void startFormPlayerData();

// The layout that --show-form names ("NAME" or "NAME:MODE"); empty without --show-form.
std::string shownFormName(const HostOptions& options);

}  // namespace gdhost
