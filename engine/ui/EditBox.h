#pragma once
// EditBox: a one-line text field over a nine-slice background (one picture each for the normal, pressed
// and disabled states). A tap opens it for typing: it attaches to TextInput, which feeds it the typed
// text (the SDL window's text input on the desktop, the host script headless); a tap outside, the return
// key, closeKeyboard() or leaving the scene closes it.
//
// Text is UTF-8; the maximum length counts characters (code points), not bytes, and cuts typed and set
// text alike (0 or less: no limit). The input mode filters what can be typed (NUMERIC digits, DECIMAL
// digits and one point, PHONE_NUMBER digits and "+-() ", every mode but ANY drops line breaks); the
// PASSWORD flag shows each character as a dot; the caps flags change typed letters (ASCII). Without
// text the placeholder shows in its own font and colour.
//
// The delegate hears: editing began (opened), text changed (after each typed change), editing ended
// (with RETURN when the return key closed it) and then, for the return key, return.
#include <string>

#include "engine/base/Color.h"
#include "engine/nodes/Label.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Widget.h"

namespace engine {
class Scale9Sprite;
class Sprite;
namespace ui {

class EditBox;

class EditBoxDelegate {
public:
    enum class EditBoxEndAction { UNKNOWN, TAB_TO_NEXT, TAB_TO_PREVIOUS, RETURN };
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxEditingDidEndWithAction(EditBox*, EditBoxEndAction) {}
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

class EditBox : public Widget, public TextInputTarget {
public:
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO, NEXT };
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class InputFlag {
        PASSWORD,
        SENSITIVE,
        INITIAL_CAPS_WORD,
        INITIAL_CAPS_SENTENCE,
        INITIAL_CAPS_ALL_CHARACTERS,
        LOWERCASE_ALL_CHARACTERS
    };
    static constexpr float kPadding = 6;

    static EditBox* create(const Size& size, const std::string& normalBackground,
                           TextureResType type = TextureResType::LOCAL);
    static EditBox* create(const Size& size, const std::string& normalBackground, const std::string& pressedBackground,
                           const std::string& disabledBackground = "", TextureResType type = TextureResType::LOCAL);
    EditBox();
    ~EditBox() override;
    bool init() override;
    bool initWithSizeAndBackground(const Size& size, const std::string& normal, const std::string& pressed,
                                   const std::string& disabled, TextureResType type);

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    // What the field shows for the text (dots for a password).
    std::string getDisplayedText() const;
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }

    void setFont(const std::string& name, int size);
    void setFontName(const std::string& name);
    void setFontSize(int size);
    void setFontColor(const Color3B& color) { setFontColor(Color4B(color.r, color.g, color.b, 255)); }
    void setFontColor(const Color4B& color);
    const Color4B& getFontColor() const { return fontColor_; }
    const std::string& getFontName() const { return fontName_; }
    int getFontSize() const { return fontSize_; }
    void setPlaceholderFont(const std::string& name, int size);
    void setPlaceholderFontName(const std::string& name);
    void setPlaceholderFontSize(int size);
    void setPlaceholderFontColor(const Color3B& color) {
        setPlaceholderFontColor(Color4B(color.r, color.g, color.b, 255));
    }
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const { return placeholderColor_; }
    int getPlaceholderFontSize() const { return placeholderSize_; }

    void setMaxLength(int maxLength);
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setTextHorizontalAlignment(TextHAlignment alignment);

    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // Starts / ends editing (as a tap on the box / outside it does).
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return editing_; }

    Label* getTextLabel() const { return textLabel_; }
    Label* getPlaceholderLabel() const { return placeholderLabel_; }
    Node* getBackground() const;

    // TextInputTarget.
    void insertText(const std::string& text) override;
    void deleteBackward(size_t count) override;
    void returnPressed() override;
    void detachedFromTextInput() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void adaptRenderers() override;
    void onPressStateChangedToNormal() override { showBackground(); }
    void onPressStateChangedToPressed() override { showBackground(); }
    void onPressStateChangedToDisabled() override { showBackground(); }

private:
    std::string filterTyped(const std::string& text) const;
    std::string applyCaps(const std::string& text) const;
    // Cuts text to the maximum length (characters).
    std::string limit(const std::string& text) const;
    void refreshLabels();
    void rebuildLabel(Label*& label, const std::string& font, int size, const Color4B& color, int z);
    void showBackground();
    void endEditing(EditBoxDelegate::EditBoxEndAction action);

    std::string text_, placeholder_;
    std::string fontName_ = "Arial", placeholderFont_ = "Arial";
    int fontSize_ = 20, placeholderSize_ = 20;
    Color4B fontColor_ = Color4B::WHITE, placeholderColor_ = Color4B(128, 128, 128, 255);
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::SINGLE_LINE;
    InputFlag inputFlag_ = InputFlag::SENSITIVE;
    KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
    TextHAlignment alignment_ = TextHAlignment::LEFT;
    EditBoxDelegate* delegate_ = nullptr;
    bool editing_ = false;
    bool ending_ = false;
    std::string bgFiles_[3];
    TextureResType bgType_ = TextureResType::LOCAL;
    Node* backgrounds_[3] = {nullptr, nullptr, nullptr};  // parts: normal, pressed, disabled
    Label* textLabel_ = nullptr;                          // parts
    Label* placeholderLabel_ = nullptr;
    Sprite* caret_ = nullptr;
    float blink_ = 0;
};

}  // namespace ui
}  // namespace engine
