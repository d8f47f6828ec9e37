#pragma once
#include <string>
// The game's start-up steps that the host's viewers need before they show a screen that reads the player
// data (editor data, runtime tables, behaviour store, payments, player data, levels, ad callbacks, daily
// missions), in the game's order; nothing when the player data is loaded already.
namespace gdhost {

void startPlayerData(const std::string& editorData = "gamedata.bin");

}  // namespace gdhost
