#pragma once
// The entry screens' nodes each carry one control of a layout as their only child, shown at (0, 0).
#include "qelCore/ui/UIManager.h"

namespace entryui {

// The control built with its children and added to the owner; null (the owner stays empty) when the
// layout has no such control.
inline fw::UIBase* attachControl(engine::Node* owner, const char* layout, const char* control) {
    fw::UIBase* c = fw::UIManager::getInstance().createUIControlByName(layout, control, true);
    if (!c) return nullptr;
    c->setVisible(true);
    c->setPosition(engine::Vec2(0, 0));
    owner->addChild(c);
    return c;
}

}  // namespace entryui
