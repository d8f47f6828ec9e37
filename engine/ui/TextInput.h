#pragma once
// The text-entry seam: the one place where typed text reaches the engine. A text field (the edit box)
// attaches itself while it is being edited; the platform side feeds what the player types: on the
// desktop the SDL window's text input (installSdlTextInput), headless the host script. At most one field
// is attached; attaching another detaches the first.
#include <functional>
#include <string>

namespace engine {
namespace ui {

class TextInputTarget {
public:
    virtual ~TextInputTarget() = default;
    // UTF-8 text typed at the end of the field.
    virtual void insertText(const std::string& text) = 0;
    // Removes the last `count` characters (code points).
    virtual void deleteBackward(size_t count) = 0;
    // The return key.
    virtual void returnPressed() = 0;
    // The field lost the input (another field took it, or it was detached).
    virtual void detachedFromTextInput() = 0;
};

class TextInput {
public:
    static TextInput& getInstance();

    void attach(TextInputTarget* target);
    // Detaches the target if it is the attached one.
    void detach(TextInputTarget* target);
    TextInputTarget* getAttached() const { return attached_; }

    // From the platform: false when no field is attached (the input is dropped).
    bool insertText(const std::string& text);
    bool deleteBackward(size_t count = 1);
    bool pressReturn();

    // Told when a field takes (true) or gives up (false) the input: a platform shows its keyboard here.
    void setKeyboardHook(std::function<void(bool shown)> hook) { keyboardHook_ = std::move(hook); }

private:
    TextInputTarget* attached_ = nullptr;
    std::function<void(bool)> keyboardHook_;
};

// Desktop: forwards the SDL window's typed text, Backspace and Return to TextInput (with an SDL event
// watch, so the window's own event loop is untouched). Call once a window exists.
void installSdlTextInput();

}  // namespace ui
}  // namespace engine
