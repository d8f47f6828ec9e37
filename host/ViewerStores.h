#pragma once
#include <string>
// The game's stores for the demos and viewers, which run without the game's start-up: the start-up
// steps up to the loaded player data, in the game's order (editor data, the behaviour store, the
// payments, the player data). Once per run; nothing when the game's own start-up did them already.
namespace gdhost {

// True when a viewer started them (this call or an earlier one); false when the game's start-up did.
bool startViewerStores(const std::string& editorData = "gamedata.bin");

}  // namespace gdhost
