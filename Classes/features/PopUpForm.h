#pragma once
// The form object of a pop-up container as fw::UIManager::popUpFormByName returns it: the container
// itself when it is of class T, else its first child when that is; null otherwise.
#include "engine/core/Node.h"

namespace qel {

template <class T>
T* popUpFormOf(engine::Node* popUp) {
    if (!popUp) return nullptr;
    if (auto* f = dynamic_cast<T*>(popUp)) return f;
    if (popUp->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(popUp->getChildren().front());
}

}  // namespace qel
