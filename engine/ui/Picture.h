#pragma once
// The pictures widgets show: a plain sprite stretched to a size, or a nine-slice that keeps its corners.
// Both come from a picture file or a frame of the sprite-frame cache.
#include <string>

#include "engine/base/Geometry.h"
#include "engine/ui/Widget.h"

namespace engine {
class Node;
namespace ui {
namespace picture {

// A Sprite (scale9 off) or a Scale9Sprite (on); null (logged by the loaders) when the picture is missing.
Node* make(const std::string& file, Widget::TextureResType type, bool scale9, const Rect& capInsets);
// The picture's own size (a nine-slice's original size).
Size naturalSize(Node* picture);
// Fits the picture to size: a nine-slice takes it as its size, a sprite is scaled (scale 1 when it has no size).
void fit(Node* picture, const Size& size);

}  // namespace picture
}  // namespace ui
}  // namespace engine
