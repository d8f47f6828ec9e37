/*
 * Passes typed text, backspaces and return presses on to the one attached target, and tells the
 * caller whether there was a target to take them.
 */
#include "engine/ui/TextInput.h"

namespace engine {
namespace ui {

TextInput& TextInput::getInstance() {
    static TextInput instance;
    return instance;
}

void TextInput::attach(TextInputTarget* target) {
    if (target == attached_) return;
    TextInputTarget* old = attached_;
    // The slot changes before the old target hears of it. If that target attaches another in
    // response, the check below skips this call's now outdated hook.
    attached_ = target;
    if (old) old->detachedFromTextInput();
    if (keyboardHook_ && attached_ == target) keyboardHook_(target != nullptr);
}

void TextInput::detach(TextInputTarget* target) {
    if (!target || target != attached_) return;
    attached_ = nullptr;
    target->detachedFromTextInput();
    if (keyboardHook_) keyboardHook_(false);
}

bool TextInput::insertText(const std::string& text) {
    if (!attached_) return false;
    attached_->insertText(text);
    return true;
}

bool TextInput::deleteBackward(size_t count) {
    if (!attached_) return false;
    attached_->deleteBackward(count);
    return true;
}

bool TextInput::pressReturn() {
    if (!attached_) return false;
    attached_->returnPressed();
    return true;
}

}  // namespace ui
}  // namespace engine
