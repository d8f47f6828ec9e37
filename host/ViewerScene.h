#pragma once
// What the host's content viewers share: the scene they draw in (named, with a plain backdrop over the
// visible area) and showing it (replacing a running scene or starting the director with it).
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {
class Scene;
}

namespace gdhost {

struct ViewArea {
    engine::Size size;    // the visible size (the 720 x 1280 design size before a view exists)
    engine::Vec2 origin;  // the visible origin
};

// A new scene named `name` with a backdrop of `backdrop` at z -10, and the area it shows.
engine::Scene* createViewerScene(const std::string& name, const engine::Color4B& backdrop, ViewArea& area);
void showViewerScene(engine::Scene* scene);
// As at the game's start: clip pictures come from the packed images, and the scene configuration (the
// clips' additive pictures) is read.
void useGameClipPictures();
// What a level scene draws with, as at the game's start: the clip pictures (useGameClipPictures), the
// pieces' sprite frames "bubbles.plist", the particle effects and the editor actions.
void loadLevelSceneContent();

}  // namespace gdhost
