#pragma once
// Driving the UI framework from a game test: ticks of the director at 1/60 s, a finger down and up on
// the middle of an element, and a pop-up opened by name with its enter action run out.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/window/InputEvent.h"
#include "qelCore/ui/UIManager.h"

namespace gdtest {

inline void uiFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(1.f / 60);
}

// Taps the middle of the element's touch rectangle and runs one frame.
inline void uiTap(fw::UIBase* e) {
    if (!e) {
        ADD_FAILURE() << "no element to tap";
        return;
    }
    const engine::Rect r = e->getTouchRectInWorldTransform();
    const engine::Vec2 c(r.getMidX(), r.getMidY());
    auto& d = engine::Director::getInstance();
    d.dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchBegan, 0, c));
    d.dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchEnded, 0, c));
    uiFrames(1);
}

// Pops the form up and lets its enter action end; the form object of class T (the pop-up or its first
// child), or null.
template <class T>
T* uiOpen(const std::string& name, int settleFrames = 40) {
    fw::UIBase* f = fw::UIManager::getInstance().popUpFormByName(name, false);
    auto* form = dynamic_cast<T*>(f);
    if (!form && f && !f->getChildren().empty()) form = dynamic_cast<T*>(f->getChildren().front());
    uiFrames(settleFrames);
    return form;
}

}  // namespace gdtest
