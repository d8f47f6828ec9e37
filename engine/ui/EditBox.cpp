/*
 * Implements a text field from background pictures, two labels and a blinking caret. The real text
 * lives in text_, and the labels are derived from it: setters change a field and then refresh or
 * rebuild what shows it. Opening the keyboard attaches the box to the shared TextInput, after
 * which typed text is filtered, capitalised and cut to length before it is appended. Editing stops
 * through one routine, whatever the cause, so the input is released and the delegate told in a
 * fixed order. Delegate calls come after the box's own state is settled, with a reference held
 * during the call.
 */
#include "engine/ui/EditBox.h"

#include <cctype>

#include "engine/base/Utf8.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Picture.h"

namespace engine {
namespace ui {

namespace {
const char* const kPasswordDot = "\xE2\x97\x8F";  // U+25CF
// The caret is shown for this long and then hidden for as long.
constexpr float kBlinkSeconds = 0.5f;

Label* makeLabel(const std::string& font, int size) {
    // A font counts as a file only by a lower-case suffix with something before it. If the file is
    // missing or the label cannot be made from it, the same name is tried as a system font.
    const bool file = font.size() > 4 && (font.compare(font.size() - 4, 4, ".ttf") == 0 ||
                                          font.compare(font.size() - 4, 4, ".otf") == 0);
    if (file && FileUtils::getInstance().isFileExist(font))
        if (Label* l = Label::createWithTTF("", font, float(size))) return l;
    return Label::createWithSystemFont("", font, float(size));
}
}  // namespace

EditBox* EditBox::create(const Size& size, const std::string& normal, TextureResType type) {
    return create(size, normal, "", "", type);
}

EditBox* EditBox::create(const Size& size, const std::string& normal, const std::string& pressed,
                         const std::string& disabled, TextureResType type) {
    // init must come first: it creates the labels and the caret that the sizing step then
    // positions.
    return createInit(new EditBox(), [&](EditBox& e) {
        return e.init() && e.initWithSizeAndBackground(size, normal, pressed, disabled, type);
    });
}

EditBox::EditBox() = default;

// TextInput was handed a plain pointer to this box, which must not outlive it.
EditBox::~EditBox() { TextInput::getInstance().detach(this); }

bool EditBox::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    // The caret does not exist yet while the labels are built, and rebuilding already runs
    // refreshLabels, hence the pointer tests there.
    rebuildLabel(textLabel_, fontName_, fontSize_, fontColor_, 1);
    rebuildLabel(placeholderLabel_, placeholderFont_, placeholderSize_, placeholderColor_, 1);
    caret_ = Sprite::create();
    // Anchored at its left edge, so its x can be set directly to where the text ends.
    caret_->setAnchorPoint(Vec2(0, 0.5f));
    caret_->setVisible(false);
    addProtectedChild(caret_, 2);
    // Needed for update, which does the blinking.
    scheduleUpdate();
    return true;
}

bool EditBox::initWithSizeAndBackground(const Size& size, const std::string& normal, const std::string& pressed,
                                        const std::string& disabled, TextureResType type) {
    bgType_ = type;
    const std::string files[3] = {normal, pressed, disabled};
    // Slots are 0 normal, 1 pressed, 2 disabled. Old pictures are removed first, so this can be
    // called again on a live box; the file names are kept for cloning. The z of -1 puts pictures
    // below the labels at 1 and the caret at 2.
    for (int i = 0; i < 3; ++i) {
        bgFiles_[i] = files[i];
        if (backgrounds_[i]) removeProtectedChild(backgrounds_[i]);
        backgrounds_[i] = picture::make(files[i], type, true, Rect());
        if (backgrounds_[i]) addProtectedChild(backgrounds_[i], -1);
    }
    setContentSize(size);
    showBackground();
    return true;
}

Node* EditBox::getBackground() const { return backgrounds_[0]; }

void EditBox::showBackground() {
    // Disabled wins over everything, and a box being edited keeps its pressed look. A state with
    // no picture falls back to the normal one.
    int state = !enabled_ ? 2 : (highlighted_ || editing_) ? 1 : 0;
    if (!backgrounds_[state]) state = 0;
    for (int i = 0; i < 3; ++i)
        if (backgrounds_[i]) backgrounds_[i]->setVisible(i == state);
}

// Takes the member by reference and replaces it, carrying the old string over. If no label can be
// made the member is left null, which the other methods allow for.
void EditBox::rebuildLabel(Label*& label, const std::string& font, int size, const Color4B& color, int z) {
    std::string keep = label ? label->getString() : std::string();
    if (label) removeProtectedChild(label);
    label = makeLabel(font, size);
    if (!label) return;
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setTextColor(color);
    label->setString(keep);
    addProtectedChild(label, z);
    adaptRenderers();
}

void EditBox::adaptRenderers() {
    for (Node* bg : backgrounds_)
        if (bg) {
            bg->setAnchorPoint(Vec2(0.5f, 0.5f));
            bg->setPosition(contentSize_.width / 2, contentSize_.height / 2);
            picture::fit(bg, contentSize_);
        }
    refreshLabels();
}

void EditBox::refreshLabels() {
    const float inner = contentSize_.width - 2 * kPadding;
    auto place = [&](Label* l) {
        if (!l) return;
        const float w = l->getContentSize().width;
        float x = kPadding;
        // Overflowing text ignores the alignment. With a box width of 200, a padding of 5 and a
        // text width of 250, x is -55, so the text ends at 195 and its start is clipped by visit.
        if (w > inner) x = contentSize_.width - kPadding - w;  // the end of a long text shows
        else if (alignment_ == TextHAlignment::CENTER) x = (contentSize_.width - w) / 2;
        else if (alignment_ == TextHAlignment::RIGHT) x = contentSize_.width - kPadding - w;
        l->setPosition(x, contentSize_.height / 2);
    };
    if (textLabel_) {
        textLabel_->setString(getDisplayedText());
        textLabel_->setVisible(!text_.empty());
        place(textLabel_);
    }
    if (placeholderLabel_) {
        placeholderLabel_->setString(placeholder_);
        // The opposite of the text label's test, so the two labels are not shown together.
        placeholderLabel_->setVisible(text_.empty());
        place(placeholderLabel_);
    }
    if (caret_) {
        const float h = float(fontSize_);
        caret_->setTextureRect(Rect(0, 0, 2, h));
        float x = kPadding;
        if (textLabel_ && !text_.empty()) x = textLabel_->getPositionX() + textLabel_->getContentSize().width;
        // Capped at the right padding so that the caret stays within the box.
        caret_->setPosition(std::min(x, contentSize_.width - kPadding), contentSize_.height / 2);
        caret_->setColor(Color3B(fontColor_.r, fontColor_.g, fontColor_.b));
    }
}

std::string EditBox::getDisplayedText() const {
    if (inputFlag_ != InputFlag::PASSWORD) return text_;
    std::string out;
    // Counts characters, not bytes, so a two-byte letter gives one dot. Only the label gets the
    // dots; text_ and the delegate keep the real text.
    for (size_t i = 0, n = utf8::length(text_); i < n; ++i) out += kPasswordDot;
    return out;
}

std::string EditBox::limit(const std::string& text) const {
    // Zero or a negative limit means unlimited. The length is in characters, so a cut does not
    // split a multi-byte sequence.
    if (maxLength_ <= 0 || utf8::length(text) <= size_t(maxLength_)) return text;
    return utf8::substr(text, 0, size_t(maxLength_));
}

// Unlike insertText, this applies the length limit only: no filtering, no capitals and no delegate
// call.
void EditBox::setText(const std::string& text) {
    text_ = limit(text);
    refreshLabels();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabels();
}

void EditBox::setFont(const std::string& name, int size) {
    fontName_ = name;
    // A size of zero or less keeps the current one.
    fontSize_ = size > 0 ? size : fontSize_;
    rebuildLabel(textLabel_, fontName_, fontSize_, fontColor_, 1);
}
void EditBox::setFontName(const std::string& name) { setFont(name, fontSize_); }
void EditBox::setFontSize(int size) { setFont(fontName_, size); }
void EditBox::setFontColor(const Color4B& c) {
    fontColor_ = c;
    if (textLabel_) textLabel_->setTextColor(c);
    // The caret takes its colour from the font colour, so it has to be refreshed too.
    refreshLabels();
}
void EditBox::setPlaceholderFont(const std::string& name, int size) {
    placeholderFont_ = name;
    placeholderSize_ = size > 0 ? size : placeholderSize_;
    rebuildLabel(placeholderLabel_, placeholderFont_, placeholderSize_, placeholderColor_, 1);
}
void EditBox::setPlaceholderFontName(const std::string& name) { setPlaceholderFont(name, placeholderSize_); }
void EditBox::setPlaceholderFontSize(int size) { setPlaceholderFont(placeholderFont_, size); }
void EditBox::setPlaceholderFontColor(const Color4B& c) {
    placeholderColor_ = c;
    if (placeholderLabel_) placeholderLabel_->setTextColor(c);
}

void EditBox::setMaxLength(int maxLength) {
    maxLength_ = maxLength;
    // Trims the present text at once: "hello" with a limit of 3 becomes "hel", and raising the
    // limit later does not bring the rest back.
    setText(text_);
}

void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    // Only the password display changes for text already entered; the capitals flags act on later
    // typing.
    refreshLabels();
}

void EditBox::setTextHorizontalAlignment(TextHAlignment a) {
    alignment_ = a;
    refreshLabels();
}

// ---- Editing ----

void EditBox::openKeyboard() {
    if (editing_ || !enabled_) return;
    editing_ = true;
    // Restarting the blink gives a full visible phase first.
    blink_ = 0;
    TextInput::getInstance().attach(this);
    showBackground();
    if (caret_) caret_->setVisible(true);
    // The delegate may drop the last outside reference to this box; this one keeps it alive until
    // the method returns.
    RefPtr<EditBox> keep(this);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() { endEditing(EditBoxDelegate::EditBoxEndAction::UNKNOWN); }

void EditBox::endEditing(EditBoxDelegate::EditBoxEndAction action) {
    if (!editing_ || ending_) return;
    // Detaching can call back into detachedFromTextInput. With ending_ set and editing_ already
    // cleared, that call does nothing, so the delegate hears of the end once.
    ending_ = true;
    editing_ = false;
    TextInput::getInstance().detach(this);
    ending_ = false;
    showBackground();
    if (caret_) caret_->setVisible(false);
    RefPtr<EditBox> keep(this);
    if (delegate_) delegate_->editBoxEditingDidEndWithAction(this, action);
    // The end of editing is reported before the return. The delegate is tested again because the
    // first callback may have cleared it.
    if (action == EditBoxDelegate::EditBoxEndAction::RETURN && delegate_) delegate_->editBoxReturn(this);
}

void EditBox::detachedFromTextInput() {
    // Another field took the input.
    if (editing_ && !ending_) endEditing(EditBoxDelegate::EditBoxEndAction::UNKNOWN);
}

std::string EditBox::filterTyped(const std::string& text) const {
    std::string out;
    // A point already in the box counts: with "1.5" entered in DECIMAL mode, typing ".2" adds just
    // "2".
    bool hasPoint = text_.find('.') != std::string::npos;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        // Moves i past one whole character, so the append below copies its original bytes
        // unchanged.
        char32_t c = utf8::next(text, i);
        bool keep = true;
        switch (inputMode_) {
            case InputMode::NUMERIC: keep = c >= '0' && c <= '9'; break;
            case InputMode::DECIMAL:
                keep = (c >= '0' && c <= '9') || (c == '.' && !hasPoint);
                if (c == '.' && keep) hasPoint = true;
                break;
            case InputMode::PHONE_NUMBER:
                keep = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '(' || c == ')' || c == ' ';
                break;
            default: break;
        }
        // A line feed survives only in ANY mode; a carriage return is dropped in every mode by the
        // next test.
        if (inputMode_ != InputMode::ANY && (c == '\n' || c == '\r')) keep = false;
        if (c < 0x20 && c != '\n') keep = false;  // other control characters never
        if (keep) out.append(text, start, i - start);
    }
    return out;
}

std::string EditBox::applyCaps(const std::string& text) const {
    std::string out = text;
    auto startOfWord = [&](size_t pos) {
        // Typed text is appended, so the character before its first one is the last of text_.
        if (pos == 0) return text_.empty() || text_.back() == ' ';
        return out[pos - 1] == ' ';
    };
    auto startOfSentence = [&](size_t pos) {
        // Looks back past spaces for a sentence end. With "Hi. " in the box, typing "you" gives
        // "You": the first letter finds the point, the second finds the "Y".
        std::string before = text_ + out.substr(0, pos);
        size_t k = before.find_last_not_of(' ');
        return k == std::string::npos || before[k] == '.' || before[k] == '!' || before[k] == '?';
    };
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        // Bytes of multi-byte characters are left alone, since changing them one by one would
        // corrupt the UTF-8.
        if (c >= 0x80) continue;
        switch (inputFlag_) {
            case InputFlag::INITIAL_CAPS_ALL_CHARACTERS: out[i] = char(std::toupper(c)); break;
            case InputFlag::LOWERCASE_ALL_CHARACTERS: out[i] = char(std::tolower(c)); break;
            case InputFlag::INITIAL_CAPS_WORD:
                if (startOfWord(i)) out[i] = char(std::toupper(c));
                break;
            case InputFlag::INITIAL_CAPS_SENTENCE:
                if (startOfSentence(i)) out[i] = char(std::toupper(c));
                break;
            default: break;
        }
    }
    return out;
}

void EditBox::insertText(const std::string& typed) {
    if (!editing_) return;
    std::string add = applyCaps(filterTyped(typed));
    if (add.empty()) return;
    std::string next = limit(text_ + add);
    // In a full box the limit cuts off all that was added, so there is no change to report.
    if (next == text_) return;
    text_ = next;
    refreshLabels();
    RefPtr<EditBox> keep(this);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::deleteBackward(size_t count) {
    if (!editing_ || text_.empty() || count == 0) return;
    size_t n = utf8::length(text_);
    // Removes whole characters: 2 from "abcde" leaves "abc", and a count beyond the length empties
    // the text instead of wrapping below zero.
    text_ = utf8::substr(text_, 0, n > count ? n - count : 0);
    refreshLabels();
    RefPtr<EditBox> keep(this);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::returnPressed() { endEditing(EditBoxDelegate::EditBoxEndAction::RETURN); }

bool EditBox::onTouchBegan(Touch* touch, Event* event) {
    if (Widget::onTouchBegan(touch, event)) return true;
    // A touch elsewhere ends the editing (and is not claimed).
    if (editing_) closeKeyboard();
    return false;
}

void EditBox::onTouchEnded(Touch* touch, Event* event) {
    // Read before the base class handles the release, as that may reset the highlight.
    const bool click = highlighted_;
    RefPtr<EditBox> keep(this);
    Widget::onTouchEnded(touch, event);
    if (click) openKeyboard();
}

void EditBox::onExit() {
    // Ends editing before the box leaves the scene, so TextInput does not go on feeding a box that
    // is no longer shown.
    closeKeyboard();
    Widget::onExit();
}

void EditBox::update(float dt) {
    if (!editing_ || !caret_) return;
    blink_ += dt;
    // Even half-second steps show the caret and odd ones hide it: 0.7 s is step 1, hidden; 1.2 s
    // is step 2, visible.
    caret_->setVisible(int(blink_ / kBlinkSeconds) % 2 == 0);
}

void EditBox::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Leaving here, before the scissor is pushed, keeps push and pop paired.
    if (!visible_) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // The text stays inside the box.
    renderer.pushScissor(modelView_, Rect(0, 0, contentSize_.width, contentSize_.height), "edit-box");
    visitContent(renderer, flags);
    renderer.popScissor();
}

Widget* EditBox::createCloneInstance() {
    // Runs init alone; size and pictures follow in copySpecialProperties.
    return createInit(new EditBox(), [&](EditBox& e) { return e.init(); });
}

void EditBox::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<EditBox*>(model);
    // A model of another type leaves this box as it is.
    if (!m) return;
    initWithSizeAndBackground(m->getContentSize(), m->bgFiles_[0], m->bgFiles_[1], m->bgFiles_[2], m->bgType_);
    setFont(m->fontName_, m->fontSize_);
    setFontColor(m->fontColor_);
    setPlaceholderFont(m->placeholderFont_, m->placeholderSize_);
    setPlaceholderFontColor(m->placeholderColor_);
    setPlaceHolder(m->placeholder_);
    setMaxLength(m->maxLength_);
    setInputMode(m->inputMode_);
    setInputFlag(m->inputFlag_);
    setReturnType(m->returnType_);
    setTextHorizontalAlignment(m->alignment_);
    // Comes after the length limit and input flag, so the text is cut and displayed under the
    // copied settings. Whether the model is being edited is not copied.
    setText(m->text_);
    // Both boxes now report to the same delegate.
    delegate_ = m->delegate_;
}

}  // namespace ui
}  // namespace engine
