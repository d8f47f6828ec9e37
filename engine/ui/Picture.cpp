/*
 * Makes, measures and sizes the node that shows a widget's picture, hiding from callers whether it
 * is a sprite or a nine-slice; the kind is chosen in make and found again later by dynamic_cast.
 */
#include "engine/ui/Picture.h"

#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

namespace engine {
namespace ui {
namespace picture {

Node* make(const std::string& file, Widget::TextureResType type, bool scale9, const Rect& capInsets) {
    // An empty name means no picture, and naturalSize and fit accept the null that results.
    if (file.empty()) return nullptr;
    const bool frame = type == Widget::TextureResType::PLIST;
    if (scale9)
        return frame ? static_cast<Node*>(Scale9Sprite::createWithSpriteFrameName(file, capInsets))
                     : static_cast<Node*>(Scale9Sprite::create(file, capInsets));
    return frame ? static_cast<Node*>(Sprite::createWithSpriteFrameName(file)) : static_cast<Node*>(Sprite::create(file));
}

Size naturalSize(Node* p) {
    if (!p) return Size();
    if (auto* s9 = dynamic_cast<Scale9Sprite*>(p)) return s9->getOriginalSize();
    return p->getContentSize();
}

void fit(Node* p, const Size& size) {
    if (!p) return;
    if (auto* s9 = dynamic_cast<Scale9Sprite*>(p)) {
        s9->setScale(1);
        s9->setContentSize(size);
        return;
    }
    // The scale is set from the unscaled size, so repeated fits do not add up: a 50 by 20 picture
    // fitted to 100 by 10 gets scales 2 and 0.5.
    const Size n = p->getContentSize();
    p->setScaleX(n.width > 0 ? size.width / n.width : 1.f);
    p->setScaleY(n.height > 0 ? size.height / n.height : 1.f);
}

}  // namespace picture
}  // namespace ui
}  // namespace engine
