/*
 * Turns marked-up text into a list of elements and lays them out as labels, sprites and custom
 * nodes in rows. initWithXML wraps the text in the current font settings and parses it;
 * MyXMLVisitor keeps a stack of style records, finds tag handlers in a process-wide table and
 * appends elements. Changes to the list set a dirty flag, on which formatText rebuilds the nodes
 * and formatRenderers positions them. While wrapping, leftSpaceWidth_ carries the room left on the
 * current row from one element to the next. Linked nodes carry a touch component that leads to
 * openUrl.
 */
#include "qelCore/ui/richtext/RichText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <unordered_map>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/base/ParseInt.h"
#include "engine/base/Utf8.h"
#include "engine/core/Director.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/OpenUrl.h"

namespace fw {

using engine::Color3B;
using engine::Node;
using engine::Size;
using engine::Value;
using engine::ValueMap;
using engine::Vec2;

// These strings key two kinds of maps: the settings in defaults_ and the style a tag handler
// returns. The font colour, size and face keys serve in both; vertical space and wrap mode are
// settings only.
const std::string RichText::KEY_VERTICAL_SPACE("KEY_VERTICAL_SPACE");
const std::string RichText::KEY_WRAP_MODE("KEY_WRAP_MODE");
const std::string RichText::KEY_FONT_COLOR_STRING("KEY_FONT_COLOR_STRING");
const std::string RichText::KEY_FONT_SIZE("KEY_FONT_SIZE");
const std::string RichText::KEY_FONT_SMALL("KEY_FONT_SMALL");
const std::string RichText::KEY_FONT_BIG("KEY_FONT_BIG");
const std::string RichText::KEY_FONT_FACE("KEY_FONT_FACE");
const std::string RichText::KEY_TEXT_BOLD("KEY_TEXT_BOLD");
const std::string RichText::KEY_TEXT_ITALIC("KEY_TEXT_ITALIC");
const std::string RichText::KEY_TEXT_LINE("KEY_TEXT_LINE");
const std::string RichText::VALUE_TEXT_LINE_NONE("VALUE_TEXT_LINE_NONE");
const std::string RichText::VALUE_TEXT_LINE_DEL("VALUE_TEXT_LINE_DEL");
const std::string RichText::VALUE_TEXT_LINE_UNDER("VALUE_TEXT_LINE_UNDER");
// One key holds the effect, so a single style map can name an outline, a shadow or a glow, but not
// two of them. Text gets several effects by nesting tags.
const std::string RichText::KEY_TEXT_STYLE("KEY_TEXT_STYLE");
const std::string RichText::VALUE_TEXT_STYLE_NONE("VALUE_TEXT_STYLE_NONE");
const std::string RichText::VALUE_TEXT_STYLE_OUTLINE("VALUE_TEXT_STYLE_OUTLINE");
const std::string RichText::VALUE_TEXT_STYLE_SHADOW("VALUE_TEXT_STYLE_SHADOW");
const std::string RichText::VALUE_TEXT_STYLE_GLOW("VALUE_TEXT_STYLE_GLOW");
const std::string RichText::KEY_TEXT_OUTLINE_COLOR("KEY_TEXT_OUTLINE_COLOR");
const std::string RichText::KEY_TEXT_OUTLINE_SIZE("KEY_TEXT_OUTLINE_SIZE");
const std::string RichText::KEY_TEXT_SHADOW_COLOR("KEY_TEXT_SHADOW_COLOR");
const std::string RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH("KEY_TEXT_SHADOW_OFFSET_WIDTH");
const std::string RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT("KEY_TEXT_SHADOW_OFFSET_HEIGHT");
const std::string RichText::KEY_TEXT_SHADOW_BLUR_RADIUS("KEY_TEXT_SHADOW_BLUR_RADIUS");
const std::string RichText::KEY_TEXT_GLOW_COLOR("KEY_TEXT_GLOW_COLOR");
// Used in a tag's style map. Its presence alone gives the text the anchor look, even when the
// address stored under it is empty.
const std::string RichText::KEY_URL("KEY_URL");
// The anchor keys are settings: the visitor reads them through the getters when a tag's style
// holds KEY_URL.
const std::string RichText::KEY_ANCHOR_FONT_COLOR_STRING("KEY_ANCHOR_FONT_COLOR_STRING");
const std::string RichText::KEY_ANCHOR_TEXT_BOLD("KEY_ANCHOR_TEXT_BOLD");
const std::string RichText::KEY_ANCHOR_TEXT_ITALIC("KEY_ANCHOR_TEXT_ITALIC");
const std::string RichText::KEY_ANCHOR_TEXT_LINE("KEY_ANCHOR_TEXT_LINE");
const std::string RichText::KEY_ANCHOR_TEXT_STYLE("KEY_ANCHOR_TEXT_STYLE");
const std::string RichText::KEY_ANCHOR_TEXT_OUTLINE_COLOR("KEY_ANCHOR_TEXT_OUTLINE_COLOR");
const std::string RichText::KEY_ANCHOR_TEXT_OUTLINE_SIZE("KEY_ANCHOR_TEXT_OUTLINE_SIZE");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_COLOR("KEY_ANCHOR_TEXT_SHADOW_COLOR");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH("KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT("KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS("KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS");
const std::string RichText::KEY_ANCHOR_TEXT_GLOW_COLOR("KEY_ANCHOR_TEXT_GLOW_COLOR");

namespace {

constexpr const char* kFallbackFace = "fonts/Marker Felt.ttf";
constexpr float kFallbackSize = 12.f;

// A tag's handler, with the flag that decides whether startElement pushes a style record for the
// tag and endElement pops one.
struct TagEntry {
    bool isFontElement = false;
    RichText::TagHandler handler;
};

// Shared by the whole process, so a tag set through one caller holds for every RichText. As a
// function-local static the map is built on first use, whenever that comes.
std::unordered_map<std::string, TagEntry>& tagTable() {
    static std::unordered_map<std::string, TagEntry> table;
    return table;
}

// Starts with https alone. openUrl lower-cases a link's scheme before looking here, so an entry
// must be in lower case to match.
std::set<std::string>& schemes() {
    static std::set<std::string> s{"https"};
    return s;
}

// Gives 0 to 15 for a hex digit of either case and -1 for any other character, which
// color3BWithString uses to reject malformed strings.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value as a float, whatever type the caller stored it as.
float numberOf(const ValueMap& m, const std::string& key, float def) {
    auto it = m.find(key);
    return it == m.end() ? def : it->second.asFloat();
}

std::string stringOf(const ValueMap& m, const std::string& key, const std::string& def) {
    auto it = m.find(key);
    return it == m.end() ? def : it->second.asString();
}

bool boolOf(const ValueMap& m, const std::string& key, bool def) {
    auto it = m.find(key);
    return it == m.end() ? def : it->second.asBool();
}

// The size the way a text stream writes it: 24, 22.5.
std::string shortNumber(float v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

// Text-attribute escaping for the wrapping font tag.
std::string escapeAttribute(const std::string& s) {
    // Characters are read from the source and appended to a new string, so the ampersand that an
    // escape adds is not escaped a second time.
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

// ---- elements ----

bool RichElement::init(int t, const Color3B& c, uint8_t o) {
    tag = t;
    color = c;
    opacity = o;
    return true;
}

// Stores every style value as given, whatever the flags say. The flags decide later, in makeLabel,
// which of them reach the label, so an outline size without OUTLINE_FLAG has no effect.
RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize, uint32_t flags,
                                         const std::string& url, const Color3B& outlineColor, int outlineSize,
                                         const Color3B& shadowColor, const Size& shadowOffset, int shadowBlurRadius,
                                         const Color3B& glowColor) {
    auto* e = new RichElementText();
    e->init(tag, color, opacity);
    e->text = text;
    e->fontName = fontName;
    e->fontSize = fontSize;
    e->flags = flags;
    e->url = url;
    e->outlineColor = outlineColor;
    e->outlineSize = outlineSize;
    e->shadowColor = shadowColor;
    e->shadowOffset = shadowOffset;
    e->shadowBlurRadius = shadowBlurRadius;
    e->glowColor = glowColor;
    return engine::autoreleased(e);
}

// Width and height are not parameters; the img tag sets them afterwards, and the layout takes a
// value of 0 or less as the picture's natural size.
RichElementImage* RichElementImage::create(int tag, const Color3B& color, uint8_t opacity,
                                           const std::string& filePath, const std::string& url) {
    auto* e = new RichElementImage();
    e->init(tag, color, opacity);
    e->filePath = filePath;
    e->url = url;
    return engine::autoreleased(e);
}

// A null node gives a null element. insertElement and pushBackElement ignore null, so the result
// can be passed straight on to them.
RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, uint8_t opacity, Node* node) {
    if (!node) return nullptr;
    auto* e = new RichElementCustomNode();
    e->init(tag, color, opacity);
    e->customNode = node;
    return engine::autoreleased(e);
}

// Carries nothing to draw. formatText answers it by starting a new row, also in the mode that does
// not wrap.
RichElementNewLine* RichElementNewLine::create(int tag, const Color3B& color, uint8_t opacity) {
    auto* e = new RichElementNewLine();
    e->init(tag, color, opacity);
    return engine::autoreleased(e);
}

// ---- rich text ----

RichText::RichText() {
    // Keys without an entry here fall back to the default in their getter: the anchor outline
    // size, for instance, reads as -1 until setAnchorTextOutline or setDefaults stores one.
    defaults_[KEY_VERTICAL_SPACE] = 0.f;
    defaults_[KEY_WRAP_MODE] = int(WRAP_PER_WORD);
    defaults_[KEY_FONT_COLOR_STRING] = "#ffffff";
    defaults_[KEY_FONT_SIZE] = 12.f;
    defaults_[KEY_FONT_FACE] = "Verdana";
    defaults_[KEY_ANCHOR_FONT_COLOR_STRING] = "#0000FF";
    defaults_[KEY_ANCHOR_TEXT_BOLD] = false;
    defaults_[KEY_ANCHOR_TEXT_ITALIC] = false;
    defaults_[KEY_ANCHOR_TEXT_LINE] = VALUE_TEXT_LINE_NONE;
    defaults_[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_NONE;
}

RichText::~RichText() = default;

RichText* RichText::create() {
    return engine::createInit(new RichText(), [](RichText& r) { return r.init(); });
}

RichText* RichText::createWithXML(const std::string& xml, const ValueMap& defaults, const OpenUrlHandler& handler) {
    return engine::createInit(new RichText(), [&](RichText& r) { return r.initWithXML(xml, defaults, handler); });
}

bool RichText::init() { return Widget::init(); }

// The defaults go in before the wrapper is built, because the wrapper reads face, size and colour
// back from them, and before parsing, because links read the anchor settings then. The text itself
// is inserted unescaped, so it must be a well-formed XML fragment. Elements are appended as the
// parser meets them, so those before a syntax error are already in the list when false is
// returned.
bool RichText::initWithXML(const std::string& xml, const ValueMap& defaults, const OpenUrlHandler& handler) {
    if (!Widget::init()) return false;
    setDefaults(defaults);
    setOpenUrlHandler(handler);
    // The settings become the outermost style, and the text gets one root element.
    std::string doc = "<font face=\"" + escapeAttribute(getFontFace()) + "\" size=\"" + shortNumber(getFontSize()) +
                      "\" color=\"" + escapeAttribute(getFontColor()) + "\">" + xml + "</font>";
    MyXMLVisitor visitor(this);
    engine::SaxParser parser(&visitor);
    return parser.parse(doc);
}

// The index is clamped to the list: in a list of three, -1 inserts at the front and 99 at the end.
void RichText::insertElement(RichElement* element, int index) {
    if (!element) return;
    richElements_.insert(size_t(std::clamp(index, 0, int(richElements_.size()))), element);
    formatTextDirty_ = true;
}

void RichText::pushBackElement(RichElement* element) {
    if (!element) return;
    richElements_.pushBack(element);
    formatTextDirty_ = true;
}

// An index outside the list is ignored and leaves the layout as it is, without marking it dirty.
void RichText::removeElement(int index) {
    if (index < 0 || index >= int(richElements_.size())) return;
    richElements_.erase(size_t(index));
    formatTextDirty_ = true;
}

void RichText::removeElement(RichElement* element) {
    if (!richElements_.contains(element)) return;
    richElements_.eraseObject(element);
    formatTextDirty_ = true;
}

void RichText::removeAllElements() {
    richElements_.clear();
    formatTextDirty_ = true;
}

// ---- settings ----

void RichText::setVerticalSpace(float space) { defaults_[KEY_VERTICAL_SPACE] = space; }
float RichText::getVerticalSpace() const { return numberOf(defaults_, KEY_VERTICAL_SPACE, 0); }
// The same mode again returns early, which spares a rebuild of all nodes.
void RichText::setWrapMode(WrapMode mode) {
    if (getWrapMode() == mode) return;
    defaults_[KEY_WRAP_MODE] = int(mode);
    formatTextDirty_ = true;
}
RichText::WrapMode RichText::getWrapMode() const {
    return WrapMode(int(numberOf(defaults_, KEY_WRAP_MODE, 0)));
}
// Elements keep their own font, size and colour, so these settings do not restyle elements already
// in the list. They take effect when initWithXML wraps the next text.
void RichText::setFontColor(const std::string& color) { defaults_[KEY_FONT_COLOR_STRING] = color; }
std::string RichText::getFontColor() const { return stringOf(defaults_, KEY_FONT_COLOR_STRING, "#ffffff"); }
Color3B RichText::getFontColor3B() const { return color3BWithString(getFontColor()); }
void RichText::setFontSize(float size) { defaults_[KEY_FONT_SIZE] = size; }
float RichText::getFontSize() const { return numberOf(defaults_, KEY_FONT_SIZE, 12); }
void RichText::setFontFace(const std::string& face) { defaults_[KEY_FONT_FACE] = face; }
std::string RichText::getFontFace() const { return stringOf(defaults_, KEY_FONT_FACE, "Verdana"); }
// The anchor settings are read while a link tag is parsed, so they have to be in place before
// that; the defaults passed to initWithXML are.
void RichText::setAnchorFontColor(const std::string& color) { defaults_[KEY_ANCHOR_FONT_COLOR_STRING] = color; }
std::string RichText::getAnchorFontColor() const {
    return stringOf(defaults_, KEY_ANCHOR_FONT_COLOR_STRING, "#0000FF");
}
Color3B RichText::getAnchorFontColor3B() const { return color3BWithString(getAnchorFontColor()); }
void RichText::setAnchorTextBold(bool on) { defaults_[KEY_ANCHOR_TEXT_BOLD] = on; }
bool RichText::isAnchorTextBoldEnabled() const { return boolOf(defaults_, KEY_ANCHOR_TEXT_BOLD, false); }
void RichText::setAnchorTextItalic(bool on) { defaults_[KEY_ANCHOR_TEXT_ITALIC] = on; }
bool RichText::isAnchorTextItalicEnabled() const { return boolOf(defaults_, KEY_ANCHOR_TEXT_ITALIC, false); }

// Strikethrough and underline share one key, so switching one on replaces the other. Switching off
// clears the key only if it holds this value: with underline set, turning strikethrough off leaves
// the underline alone.
void RichText::setAnchorTextDel(bool on) {
    if (on)
        defaults_[KEY_ANCHOR_TEXT_LINE] = VALUE_TEXT_LINE_DEL;
    else if (isAnchorTextDelEnabled())
        defaults_[KEY_ANCHOR_TEXT_LINE] = VALUE_TEXT_LINE_NONE;
}
bool RichText::isAnchorTextDelEnabled() const {
    return stringOf(defaults_, KEY_ANCHOR_TEXT_LINE, "") == VALUE_TEXT_LINE_DEL;
}
void RichText::setAnchorTextUnderline(bool on) {
    if (on)
        defaults_[KEY_ANCHOR_TEXT_LINE] = VALUE_TEXT_LINE_UNDER;
    else if (isAnchorTextUnderlineEnabled())
        defaults_[KEY_ANCHOR_TEXT_LINE] = VALUE_TEXT_LINE_NONE;
}
bool RichText::isAnchorTextUnderlineEnabled() const {
    return stringOf(defaults_, KEY_ANCHOR_TEXT_LINE, "") == VALUE_TEXT_LINE_UNDER;
}

// Outline, shadow and glow share the style key, so the last one switched on wins. Switching off
// resets the style only while it is an outline; the stored colour and size stay behind and have no
// effect until the style is an outline again.
void RichText::setAnchorTextOutline(bool on, const Color3B& color, int size) {
    if (on) {
        defaults_[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_OUTLINE;
        defaults_[KEY_ANCHOR_TEXT_OUTLINE_COLOR] = stringWithColor3B(color);
        defaults_[KEY_ANCHOR_TEXT_OUTLINE_SIZE] = size;
    } else if (isAnchorTextOutlineEnabled()) {
        defaults_[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_NONE;
    }
}
bool RichText::isAnchorTextOutlineEnabled() const {
    return stringOf(defaults_, KEY_ANCHOR_TEXT_STYLE, "") == VALUE_TEXT_STYLE_OUTLINE;
}
Color3B RichText::getAnchorTextOutlineColor3B() const {
    return color3BWithString(stringOf(defaults_, KEY_ANCHOR_TEXT_OUTLINE_COLOR, "#ffffff"));
}
int RichText::getAnchorTextOutlineSize() const { return int(numberOf(defaults_, KEY_ANCHOR_TEXT_OUTLINE_SIZE, -1)); }

// Follows the outline's pattern on the same style key: turning the shadow on replaces an outline
// or glow, and turning it off does not touch them.
void RichText::setAnchorTextShadow(bool on, const Color3B& color, const Size& offset, int blurRadius) {
    if (on) {
        defaults_[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_SHADOW;
        defaults_[KEY_ANCHOR_TEXT_SHADOW_COLOR] = stringWithColor3B(color);
        defaults_[KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH] = offset.width;
        defaults_[KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT] = offset.height;
        defaults_[KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS] = blurRadius;
    } else if (isAnchorTextShadowEnabled()) {
        defaults_[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_NONE;
    }
}
bool RichText::isAnchorTextShadowEnabled() const {
    return stringOf(defaults_, KEY_ANCHOR_TEXT_STYLE, "") == VALUE_TEXT_STYLE_SHADOW;
}
Color3B RichText::getAnchorTextShadowColor3B() const {
    return color3BWithString(stringOf(defaults_, KEY_ANCHOR_TEXT_SHADOW_COLOR, "#000000"));
}
// Without stored values the offset is 2 to the right and 2 down, the same pair that getShadow
// gives when no record has a shadow.
Size RichText::getAnchorTextShadowOffset() const {
    return Size(numberOf(defaults_, KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH, 2),
                numberOf(defaults_, KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT, -2));
}
int RichText::getAnchorTextShadowBlurRadius() const {
    return int(numberOf(defaults_, KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS, 0));
}

// Also shares the style key, so a glow replaces an anchor outline or shadow.
void RichText::setAnchorTextGlow(bool on, const Color3B& color) {
    if (on) {
        defaults_[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_GLOW;
        defaults_[KEY_ANCHOR_TEXT_GLOW_COLOR] = stringWithColor3B(color);
    } else if (isAnchorTextGlowEnabled()) {
        defaults_[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_NONE;
    }
}
bool RichText::isAnchorTextGlowEnabled() const {
    return stringOf(defaults_, KEY_ANCHOR_TEXT_STYLE, "") == VALUE_TEXT_STYLE_GLOW;
}
Color3B RichText::getAnchorTextGlowColor3B() const {
    return color3BWithString(stringOf(defaults_, KEY_ANCHOR_TEXT_GLOW_COLOR, "#ffffff"));
}

// Takes over just the keys listed below, each converted to the type its setting uses, so a size
// given as text becomes a float. A key missing from the map keeps its present value, and unknown
// keys are ignored.
void RichText::setDefaults(const ValueMap& d) {
    auto copyFloat = [&](const std::string& k) {
        if (d.count(k)) defaults_[k] = d.at(k).asFloat();
    };
    auto copyInt = [&](const std::string& k) {
        if (d.count(k)) defaults_[k] = d.at(k).asInt();
    };
    auto copyString = [&](const std::string& k) {
        if (d.count(k)) defaults_[k] = d.at(k).asString();
    };
    auto copyBool = [&](const std::string& k) {
        if (d.count(k)) defaults_[k] = d.at(k).asBool();
    };
    copyFloat(KEY_VERTICAL_SPACE);
    // Wrapping changes where rows break, so a map that names the wrap mode marks the layout dirty,
    // even if the value is the same as before.
    if (d.count(KEY_WRAP_MODE)) {
        copyInt(KEY_WRAP_MODE);
        formatTextDirty_ = true;
    }
    copyString(KEY_FONT_COLOR_STRING);
    copyFloat(KEY_FONT_SIZE);
    copyString(KEY_FONT_FACE);
    copyString(KEY_ANCHOR_FONT_COLOR_STRING);
    copyBool(KEY_ANCHOR_TEXT_BOLD);
    copyBool(KEY_ANCHOR_TEXT_ITALIC);
    copyString(KEY_ANCHOR_TEXT_LINE);
    copyString(KEY_ANCHOR_TEXT_STYLE);
    copyString(KEY_ANCHOR_TEXT_OUTLINE_COLOR);
    copyInt(KEY_ANCHOR_TEXT_OUTLINE_SIZE);
    copyString(KEY_ANCHOR_TEXT_SHADOW_COLOR);
    copyFloat(KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH);
    copyFloat(KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT);
    copyInt(KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS);
    copyString(KEY_ANCHOR_TEXT_GLOW_COLOR);
}

// Reads #rgb, #rrggbb or #rrggbbaa and gives white for anything else, including an empty string, a
// missing # or a wrong length. The alpha of the long form is dropped.
Color3B RichText::color3BWithString(const std::string& s) {
    if (s.empty() || s[0] != '#') return Color3B::WHITE;
    const std::string hex = s.substr(1);
    // All characters are checked first, so the conversions below cannot meet the -1 that hexValue
    // gives for a bad digit.
    for (char c : hex)
        if (hexValue(c) < 0) return Color3B::WHITE;
    auto pair = [&](size_t i) { return uint8_t(hexValue(hex[i]) * 16 + hexValue(hex[i + 1])); };
    if (hex.size() == 3) {
        // Multiplying by 17 doubles the digit: f is 15 * 17 = 255 and 8 is 8 * 17 = 136, so #f80
        // gives (255, 136, 0), the same as #ff8800.
        auto one = [&](size_t i) { return uint8_t(hexValue(hex[i]) * 17); };
        return Color3B(one(0), one(1), one(2));
    }
    if (hex.size() == 6 || hex.size() == 8) return Color3B(pair(0), pair(2), pair(4));
    return Color3B::WHITE;
}

// Writes two lower-case digits a channel, so (255, 136, 0) becomes #ff8800, a form that
// color3BWithString reads back unchanged. The anchor setters store colours this way.
std::string RichText::stringWithColor3B(const Color3B& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

// Alpha comes last, and it is lost if the string is read back through color3BWithString.
std::string RichText::stringWithColor4B(const engine::Color4B& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return buf;
}

// ---- tags ----

void RichText::setTagDescription(const std::string& tag, bool isFontElement, TagHandler handler) {
    tagTable()[tag] = TagEntry{isFontElement, std::move(handler)};
}

void RichText::removeTagDescription(const std::string& tag) { tagTable().erase(tag); }

// Null means the tag is unknown, and isFontElement is then left untouched, so callers set it
// beforehand. The pointer leads into the shared table and ends with its entry: do not keep it
// across removeTagDescription.
const RichText::TagHandler* RichText::tagHandler(const std::string& tag, bool* isFontElement) {
    auto it = tagTable().find(tag);
    if (it == tagTable().end()) return nullptr;
    if (isFontElement) *isFontElement = it->second.isFontElement;
    return &it->second.handler;
}

// ---- links ----

void RichText::setAllowedUrlSchemes(std::set<std::string> s) { schemes() = std::move(s); }
const std::set<std::string>& RichText::allowedUrlSchemes() { return schemes(); }

// Returned by reference so that the opener can be replaced. An empty function is allowed too:
// openUrl then opens nothing.
std::function<bool(const std::string&)>& RichText::platformOpenUrl() {
    static std::function<bool(const std::string&)> fn = [](const std::string& url) { return engine::openURL(url); };
    return fn;
}

void RichText::openUrl(const std::string& url) {
    // A handler of this RichText takes over completely: it gets the link as written, before the
    // scheme check, so what to allow is up to the handler.
    if (openUrlHandler_) {
        openUrlHandler_(url);
        return;
    }
    // Only addresses of an allowed scheme leave the game.
    const auto colon = url.find(':');
    // The scheme is the part before the first colon, so HTTPS: is looked up as https. A link
    // without a colon has an empty scheme and is refused below.
    std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (scheme.empty() || !schemes().count(scheme)) {
        engine::logWarning("RichText: link \"%s\" not opened: scheme not allowed", url.c_str());
        return;
    }
    if (platformOpenUrl()) platformOpenUrl()(url);
}

// ---- formatting ----

void RichText::ignoreContentAdaptWithSize(bool ignore) {
    // The two modes lay rows out differently, so a real change needs a new layout. The comparison
    // has to come before the base call, which changes the value it reads.
    if (isIgnoreContentAdaptWithSize() != ignore) formatTextDirty_ = true;
    Widget::ignoreContentAdaptWithSize(ignore);
}

// Opens an empty row and gives it the whole custom width as free room. Both have to happen
// together, since the wrapping methods trust leftSpaceWidth_ to describe the last row of
// elementRenders_.
void RichText::addNewLine() {
    leftSpaceWidth_ = getCustomSize().width;
    elementRenders_.emplace_back();
}

void RichText::pushToContainer(Node* node) {
    // Makes sure there is a row to append to, as back() on an empty list is undefined.
    if (elementRenders_.empty()) addNewLine();
    elementRenders_.back().emplace_back(node);
}

engine::Label* RichText::makeLabel(const std::string& text, const std::string& fontName, float fontSize,
                                   uint32_t flags, const std::string& url, const Color3B& outlineColor,
                                   int outlineSize, const Color3B& shadowColor, const Size& shadowOffset,
                                   int shadowBlurRadius, const Color3B& glowColor) {
    // A font name that exists as a file is loaded as a TrueType font; any other name is handed
    // over as a system font name.
    engine::Label* label = engine::FileUtils::getInstance().isFileExist(fontName)
                               ? engine::Label::createWithTTF(text, fontName, fontSize)
                               : engine::Label::createWithSystemFont(text, fontName, fontSize);
    if (!label) return nullptr;
    if (flags & RichElementText::ITALICS_FLAG) label->enableItalics();
    if (flags & RichElementText::BOLD_FLAG) label->enableBold();
    if (flags & RichElementText::UNDERLINE_FLAG) label->enableUnderline();
    if (flags & RichElementText::STRIKETHROUGH_FLAG) label->enableStrikethrough();
    // The listener belongs to the label, so a link broken over several rows gets one on each
    // piece.
    if (flags & RichElementText::URL_FLAG) addLinkListener(label, url);
    if (flags & RichElementText::OUTLINE_FLAG) label->enableOutline(engine::Color4B(outlineColor, 255), outlineSize);
    if (flags & RichElementText::SHADOW_FLAG)
        label->enableShadow(engine::Color4B(shadowColor, 255), shadowOffset, shadowBlurRadius);
    if (flags & RichElementText::GLOW_FLAG) label->enableGlow(engine::Color4B(glowColor, 255));
    // A label's box ends at its last glyph; white space at the end still takes room before the next run.
    if (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        // Measuring with a bar behind the text and taking the bar off again makes the trailing
        // space count. If the label is 40 wide, the text with the bar 50 and the bar 4, the box
        // grows to 46. The box is only ever widened here.
        const float withMark = label->measureText(text + "|").width;
        const float mark = label->measureText("|").width;
        const Size s = label->getContentSize();
        if (withMark - mark > s.width) label->setContentSize(Size(withMark - mark, s.height));
    }
    return label;
}

void RichText::addLinkListener(Node* node, const std::string& url) {
    // An empty address gets no listener, so callers can pass the url of an element that is not a
    // link.
    if (!node || url.empty()) return;
    // The closure holds a plain pointer to this RichText, so the node with its component must not
    // outlive it.
    auto* c = ListenerComponent::create(node, url, [this](const std::string& u) { openUrl(u); });
    if (c) node->addComponent(c);
}

// Returns how many characters of text stay on the current row, breaking at spaces and punctuation.
// 0 means nothing fits and the whole text should move to a new row; that answer is given only when
// the row already holds something, so that a fresh row makes progress.
int RichText::findSplitPositionForWord(engine::Label* label, const std::string& text) {
    // The caller has already taken the label's width off leftSpaceWidth_; adding it back gives the
    // room there was before. With 50 free and a label of 200, leftSpaceWidth_ is -150 and
    // available is 50.
    const float available = leftSpaceWidth_ + label->getContentSize().width;
    // Room for the full custom width means that nothing has used up space on this row yet.
    const bool startOfRow = available >= getCustomSize().width;
    const std::u32string chars = engine::utf8::toUtf32(text);
    const int length = int(chars.size());
    auto isBoundary = [](char32_t c) { return engine::utf8::isSpace(c) || engine::utf8::isPunctuation(c); };
    // A single unbroken word cannot be split. It stays whole on a fresh row, even if it sticks
    // out, and otherwise moves to the next one.
    if (std::none_of(chars.begin(), chars.end(), isBoundary)) return startOfRow ? length : 0;
    int p = length;
    while (p > 0) {
        // The next boundary walking back from p.
        int q = p - 1;
        while (q >= 0 && !isBoundary(chars[size_t(q)])) --q;
        // No boundary is left before p, so the first word alone is too wide. On a fresh row it is
        // placed anyway: in "hello world" with no room for "hello", p is 5 by now and 5 is
        // returned.
        if (q < 0) return startOfRow ? p : 0;
        if (q == 0) {
            // A split before the first character places nothing. On a row of its own the first word (up
            // to the first space) stays whole on it; otherwise the text goes to the next row.
            if (!startOfRow) return 0;
            int end = 1;
            while (end < length && !engine::utf8::isSpace(chars[size_t(end)])) ++end;
            return end;
        }
        // Measures the text before the boundary, without the boundary character itself. In "hello
        // world" q is 5 and "hello" is measured; the caller then drops the space. A punctuation
        // mark at q would open the next row.
        const float w = label->measureSubstring(size_t(q)).width;
        if (w <= available) return q;
        p = q;
    }
    return startOfRow ? p : 0;
}

// Returns how many characters fit in the row's remaining room, breaking anywhere. The result is at
// least 1, even when that character is too wide, so the caller's text gets shorter on each pass.
int RichText::findSplitPositionForChar(engine::Label* label, const std::string& text) {
    const float width = label->getContentSize().width;
    const int length = int(engine::utf8::length(text));
    const float available = leftSpaceWidth_ + width;
    const float overflow = -leftSpaceWidth_;
    // A first guess by proportion, to save measuring from the start: 10 characters 200 wide with
    // 50 free overflow by 150, which gives 10 * (1 - 0.75) = 2.5, cut to 2.
    int n = width > 0 ? int(float(length) * (1.f - overflow / width)) : 1;
    // Glyphs differ in width, so the loops below correct the guess by measuring: down while the
    // part is too wide, then up while one more character still fits.
    n = std::clamp(n, 1, length);
    while (n > 1 && label->measureSubstring(size_t(n)).width > available) --n;
    while (n < length && label->measureSubstring(size_t(n + 1)).width <= available) ++n;
    return std::max(n, 1);
}

// Lays one text element out over as many rows as it needs, starting in the room the previous
// element left. Each row gets a label of its own with the full style, so the pieces look alike.
void RichText::handleTextRenderer(const std::string& text, const std::string& fontName, float fontSize,
                                  const Color3B& color, uint8_t opacity, uint32_t flags, const std::string& url,
                                  const Color3B& outlineColor, int outlineSize, const Color3B& shadowColor,
                                  const Size& shadowOffset, int shadowBlurRadius, const Color3B& glowColor) {
    std::string rest = text;
    // Each pass places what fits on the current row and starts a new row for the rest.
    for (int guard = 0; guard < 100000; ++guard) {
        engine::Label* label = makeLabel(rest, fontName, fontSize, flags, url, outlineColor, outlineSize,
                                         shadowColor, shadowOffset, shadowBlurRadius, glowColor);
        if (!label) return;
        // The width comes off before the test, and the split methods count on that when they work
        // out the free room. Moving this line below them would break their sums.
        leftSpaceWidth_ -= label->getContentSize().width;
        if (leftSpaceWidth_ >= 0) {
            label->setColor(color);
            label->setOpacity(opacity);
            pushToContainer(label);
            return;
        }
        const int split = getWrapMode() == WRAP_PER_CHAR ? findSplitPositionForChar(label, rest)
                                                          : findSplitPositionForWord(label, rest);
        const std::u32string chars = engine::utf8::toUtf32(rest);
        std::string left = engine::utf8::substr(rest, 0, size_t(split));
        size_t rightStart = size_t(split);
        // One space at the break is dropped so that the next row does not begin with it: "hello
        // world" split at 5 gives "hello" and "world". Further spaces are kept.
        if (rightStart < chars.size() && engine::utf8::isSpace(chars[rightStart])) ++rightStart;
        std::string right = engine::utf8::substr(rest, rightStart, chars.size() - std::min(rightStart, chars.size()));
        // A split of 0 places nothing here; the text goes on to a fresh row in the next pass.
        if (split > 0) {
            engine::Label* leftLabel = makeLabel(left, fontName, fontSize, flags, url, outlineColor, outlineSize,
                                                 shadowColor, shadowOffset, shadowBlurRadius, glowColor);
            if (leftLabel) {
                leftLabel->setColor(color);
                leftLabel->setOpacity(opacity);
                pushToContainer(leftLabel);
            }
        }
        // Nothing left (a word wider than a whole row kept whole, or the last character): no empty row
        // after it; the next element still wraps, since this row has no space left.
        if (right.empty()) return;
        addNewLine();
        rest = std::move(right);
    }
}

// Adds a picture in the wrapping mode. A width or height of 0 or less leaves that direction at its
// natural size, so giving one of them alone stretches the picture. A file that gives no sprite is
// skipped.
void RichText::handleImageRenderer(const std::string& file, const Color3B& color, uint8_t opacity, int width,
                                   int height, const std::string& url) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite) return;
    const Size natural = sprite->getContentSize();
    float sx = 1, sy = 1;
    if (width > 0 && natural.width > 0) sx = float(width) / natural.width;
    if (height > 0 && natural.height > 0) sy = float(height) / natural.height;
    sprite->setScaleX(sx);
    sprite->setScaleY(sy);
    // Rows are measured by content size, so the scaled size is stored there. A picture of 40 by 40
    // with a width of 20 gets the scale 0.5 and takes 20 of the row.
    sprite->setContentSize(Size(natural.width * sx, natural.height * sy));
    sprite->setColor(color);
    sprite->setOpacity(opacity);
    handleCustomRenderer(sprite);
    addLinkListener(sprite, url);
}

// Places a node that cannot be split: on the current row if it fits, otherwise on a new one. With
// 30 of 100 free, a node of 50 opens a new row and leaves 50 there.
void RichText::handleCustomRenderer(Node* node) {
    const float w = node->getContentSize().width;
    leftSpaceWidth_ -= w;
    if (leftSpaceWidth_ >= 0) {
        pushToContainer(node);
        return;
    }
    addNewLine();
    pushToContainer(node);
    // addNewLine has reset the room, so the width is taken off again. For a node wider than the
    // row the result is negative, which sends the next element with a width to another row.
    leftSpaceWidth_ -= w;
}

void RichText::formatText() {
    // Without a change since the last layout the existing nodes stay as they are.
    if (!formatTextDirty_) return;
    // Takes out just the nodes that the last layout placed; other protected children are not
    // touched. This must come before rendered_ is cleared, as that list is the record of them.
    for (Node* n : rendered_) removeProtectedChild(n, true);
    rendered_.clear();
    laidOutRows_.clear();
    elementRenders_.clear();
    addNewLine();
    // Without a size to adapt to there is no width to wrap at: each element becomes one node, and
    // rows end only at line-break elements.
    if (isIgnoreContentAdaptWithSize()) {
        for (RichElement* e : richElements_) {
            Node* node = nullptr;
            switch (e->type) {
                case RichElement::Type::TEXT: {
                    auto* t = static_cast<RichElementText*>(e);
                    node = makeLabel(t->text, t->fontName, t->fontSize, t->flags, t->url, t->outlineColor,
                                     t->outlineSize, t->shadowColor, t->shadowOffset, t->shadowBlurRadius,
                                     t->glowColor);
                    break;
                }
                case RichElement::Type::IMAGE: {
                    auto* im = static_cast<RichElementImage*>(e);
                    auto* s = engine::Sprite::create(im->filePath);
                    if (s && (im->width > 0 || im->height > 0)) {
                        const Size natural = s->getContentSize();
                        float sx = im->width > 0 && natural.width > 0 ? float(im->width) / natural.width : 1.f;
                        float sy = im->height > 0 && natural.height > 0 ? float(im->height) / natural.height : 1.f;
                        s->setScaleX(sx);
                        s->setScaleY(sy);
                        s->setContentSize(Size(natural.width * sx, natural.height * sy));
                        addLinkListener(s, im->url);
                    }
                    node = s;
                    break;
                }
                case RichElement::Type::CUSTOM:
                    // Labels and sprites are made anew for each layout, but a custom node is the
                    // caller's own object and is used again each time.
                    node = static_cast<RichElementCustomNode*>(e)->customNode.get();
                    break;
                case RichElement::Type::NEWLINE:
                    addNewLine();
                    break;
            }
            // Line breaks have no node, and a label or sprite that could not be created is left
            // out without ending the layout.
            if (!node) continue;
            // In this mode the element's colour and opacity go to custom nodes too; in the
            // wrapping mode handleCustomRenderer leaves a custom node's own values alone.
            node->setColor(e->color);
            node->setOpacity(e->opacity);
            pushToContainer(node);
        }
    } else {
        for (RichElement* e : richElements_) {
            switch (e->type) {
                case RichElement::Type::TEXT: {
                    auto* t = static_cast<RichElementText*>(e);
                    // The handlers of this branch set the colours and open new rows themselves, so
                    // nothing is left to do here once they return.
                    handleTextRenderer(t->text, t->fontName, t->fontSize, t->color, t->opacity, t->flags, t->url,
                                       t->outlineColor, t->outlineSize, t->shadowColor, t->shadowOffset,
                                       t->shadowBlurRadius, t->glowColor);
                    break;
                }
                case RichElement::Type::IMAGE: {
                    auto* im = static_cast<RichElementImage*>(e);
                    handleImageRenderer(im->filePath, im->color, im->opacity, im->width, im->height, im->url);
                    break;
                }
                case RichElement::Type::CUSTOM:
                    handleCustomRenderer(static_cast<RichElementCustomNode*>(e)->customNode.get());
                    break;
                case RichElement::Type::NEWLINE:
                    addNewLine();
                    break;
            }
        }
    }
    formatRenderers();
    formatTextDirty_ = false;
}

// Turns the collected rows into positioned children and records the measured size. It uses up
// elementRenders_, so it has to follow a fresh filling by formatText.
void RichText::formatRenderers() {
    const float verticalSpace = getVerticalSpace();
    auto place = [&](Node* node, const Vec2& at) {
        // With the anchor at the lower left corner, the position given by the row sums below is
        // that corner, whatever anchor a custom node had before.
        node->setAnchorPoint(Vec2(0, 0));
        node->setPosition(at);
        // A custom node may still hang in another parent and has to be detached before it can be
        // added here. No cleanup is asked for, since the node stays in use.
        if (node->getParent()) node->removeFromParentAndCleanup(false);
        addProtectedChild(node, 1);
        rendered_.push_back(node);
        laidOutRows_.back().push_back(node);
    };
    if (isIgnoreContentAdaptWithSize()) {
        float totalWidth = 0, totalHeight = 0, y = 0;
        for (auto& row : elementRenders_) {
            laidOutRows_.emplace_back();
            float rowHeight = 0, x = 0;
            for (auto& n : row) rowHeight = std::max(rowHeight, n->getContentSize().height);
            // y becomes the bottom of the row, counted down from 0: rows of height 20 and 30 lie
            // at -20 and -50. The later shift by the total of 50 puts them at 30 and 0.
            y -= rowHeight;
            for (auto& n : row) {
                place(n.get(), Vec2(x, y));
                x += n->getContentSize().width;
                totalWidth += n->getContentSize().width;
            }
            totalHeight += rowHeight;
        }
        // Rows below the first hang below the origin; move everything up so the text starts at (0, 0).
        for (Node* n : rendered_) n->setPositionY(n->getPositionY() + totalHeight);
        realSize_ = Size(totalWidth, totalHeight);
        renderRowCount_ = 1;
        elementRenders_.clear();
        // The qualified call goes straight to the node's version and skips any override of
        // setContentSize in the classes between.
        engine::Node::setContentSize(realSize_);
        return;
    }
    // In the wrapping mode rows are stacked down from the top edge of the custom size. Rows that
    // need more than its height get positions below 0.
    float y = getCustomSize().height;
    float widest = 0, totalHeight = 0;
    for (auto& row : elementRenders_) {
        laidOutRows_.emplace_back();
        float rowHeight = 0, rowWidth = 0;
        for (auto& n : row) rowHeight = std::max(rowHeight, n->getContentSize().height);
        // With a height of 100, a vertical space of 5 and rows of 20 and 30, the row bottoms lie
        // at 75 and 40.
        y -= rowHeight + verticalSpace;
        float x = 0;
        for (auto& n : row) {
            const float h = n->getContentSize().height;
            // Lower nodes are centred in their row: a label of height 20 in a row of 30 is raised
            // by 5.
            place(n.get(), Vec2(x, y + (rowHeight - h) / 2));
            x += n->getContentSize().width;
        }
        rowWidth = x;
        widest = std::max(widest, rowWidth);
        totalHeight += rowHeight;
    }
    // The text's own extent, widest row by summed row heights, is kept apart from the node's size,
    // which stays the custom size set by the caller.
    realSize_ = Size(widest, totalHeight);
    renderRowCount_ = int32_t(elementRenders_.size());
    elementRenders_.clear();
    engine::Node::setContentSize(getCustomSize());
}

// ---- visitor ----

namespace {

ValueMap toValueMap(const engine::XmlAttributes& attributes) {
    ValueMap m;
    for (const auto& [k, v] : attributes) m[k] = v;
    return m;
}

// An optional sign and digits (of any length), nothing else.
bool isIntegerText(const std::string& s) {
    // The scan has to end at the end of the string, so "12px" is refused, and the digits test
    // refuses an empty string.
    const engine::IntScan r = engine::scanInt(s, LLONG_MIN, LLONG_MAX, engine::kIntExact);
    return r.digits && r.end == s.size();
}

}  // namespace

// Runs from the visitor's constructor, so each new visitor writes these entries into the shared
// table again and replaces any handler registered earlier under the same names. The handlers only
// describe a style or build an element; startElement applies the result. Tags marked true put a
// style record around their content, while img and br give an element and no record.
void MyXMLVisitor::registerBuiltInTags() {
    using R = RichText;
    // Only attributes that are present go into the style. A missing one stays unset in the record,
    // so the value of an enclosing tag shows through.
    auto font = [](const ValueMap& a) {
        ValueMap s;
        if (a.count("size")) s[R::KEY_FONT_SIZE] = a.at("size").asFloat();
        if (a.count("color")) s[R::KEY_FONT_COLOR_STRING] = a.at("color").asString();
        if (a.count("face")) s[R::KEY_FONT_FACE] = a.at("face").asString();
        return R::StyleResult(s, nullptr);
    };
    // Makes a handler that returns one fixed key and value and ignores the tag's attributes.
    auto flag = [](const std::string& key, Value v) {
        return [key, v](const ValueMap&) {
            ValueMap s;
            s[key] = v;
            return R::StyleResult(s, nullptr);
        };
    };
    R::setTagDescription("font", true, font);
    R::setTagDescription("b", true, flag(R::KEY_TEXT_BOLD, true));
    R::setTagDescription("i", true, flag(R::KEY_TEXT_ITALIC, true));
    R::setTagDescription("del", true, flag(R::KEY_TEXT_LINE, R::VALUE_TEXT_LINE_DEL));
    R::setTagDescription("u", true, flag(R::KEY_TEXT_LINE, R::VALUE_TEXT_LINE_UNDER));
    R::setTagDescription("small", true, flag(R::KEY_FONT_SMALL, true));
    R::setTagDescription("big", true, flag(R::KEY_FONT_BIG, true));
    // Without a src, or with an empty one, the element is null and the tag adds nothing.
    R::setTagDescription("img", false, [](const ValueMap& a) {
        RichElementImage* image = nullptr;
        auto src = a.find("src");
        if (src != a.end() && !src->second.asString().empty()) {
            image = RichElementImage::create(0, Color3B::WHITE, 255, src->second.asString());
            auto h = a.find("height");
            // Sizes have to be plain integers of 0 or more. "50%" and "-1" are ignored, which
            // leaves that direction unset.
            if (h != a.end() && isIntegerText(h->second.asString()) && h->second.asInt() >= 0)
                image->setHeight(h->second.asInt());
            auto w = a.find("width");
            if (w != a.end() && isIntegerText(w->second.asString()) && w->second.asInt() >= 0)
                image->setWidth(w->second.asInt());
        }
        return R::StyleResult(ValueMap(), image);
    });
    R::setTagDescription("a", true, [](const ValueMap& a) {
        ValueMap s;
        // The key is set even without an href, so the text still gets the anchor look. An empty
        // address makes no link of its own.
        s[R::KEY_URL] = a.count("href") ? a.at("href").asString() : std::string();
        return R::StyleResult(s, nullptr);
    });
    R::setTagDescription("br", false, [](const ValueMap&) {
        return R::StyleResult(ValueMap(), RichElementNewLine::create(0, Color3B::WHITE, 255));
    });
    // The style names the effect even when no attribute is given; colour and size then keep the
    // defaults of the new style record.
    R::setTagDescription("outline", true, [](const ValueMap& a) {
        ValueMap s;
        s[R::KEY_TEXT_STYLE] = R::VALUE_TEXT_STYLE_OUTLINE;
        if (a.count("color")) s[R::KEY_TEXT_OUTLINE_COLOR] = a.at("color").asString();
        if (a.count("size")) s[R::KEY_TEXT_OUTLINE_SIZE] = a.at("size").asInt();
        return R::StyleResult(s, nullptr);
    });
    // Each offset is taken separately, so giving offsetWidth alone leaves the height at the
    // record's default.
    R::setTagDescription("shadow", true, [](const ValueMap& a) {
        ValueMap s;
        s[R::KEY_TEXT_STYLE] = R::VALUE_TEXT_STYLE_SHADOW;
        if (a.count("color")) s[R::KEY_TEXT_SHADOW_COLOR] = a.at("color").asString();
        if (a.count("offsetWidth")) s[R::KEY_TEXT_SHADOW_OFFSET_WIDTH] = a.at("offsetWidth").asFloat();
        if (a.count("offsetHeight")) s[R::KEY_TEXT_SHADOW_OFFSET_HEIGHT] = a.at("offsetHeight").asFloat();
        if (a.count("blurRadius")) s[R::KEY_TEXT_SHADOW_BLUR_RADIUS] = a.at("blurRadius").asInt();
        return R::StyleResult(s, nullptr);
    });
    R::setTagDescription("glow", true, [](const ValueMap& a) {
        ValueMap s;
        s[R::KEY_TEXT_STYLE] = R::VALUE_TEXT_STYLE_GLOW;
        if (a.count("color")) s[R::KEY_TEXT_GLOW_COLOR] = a.at("color").asString();
        return R::StyleResult(s, nullptr);
    });
}

MyXMLVisitor::MyXMLVisitor(RichText* richText) : stack_(20), richText_(richText) { registerBuiltInTags(); }

// Searches from the innermost record outwards, so a nested tag overrides its surroundings. An
// empty face counts as unset, and the fallback serves when no record names one.
std::string MyXMLVisitor::getFace() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (!it->face.empty()) return it->face;
    return kFallbackFace;
}

// Here -1 marks a record that sets no size, so the search passes over it to the next one out.
float MyXMLVisitor::getFontSize() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (it->fontSize != -1) return it->fontSize;
    return kFallbackSize;
}

bool MyXMLVisitor::hasColor() const {
    return std::any_of(stack_.begin(), stack_.end(), [](const Attributes& a) { return a.hasColor; });
}

// Uses a separate flag for "unset", since every colour value, white included, is a valid choice.
Color3B MyXMLVisitor::getColor() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (it->hasColor) return it->color;
    return Color3B::WHITE;
}

// One bold record anywhere on the stack is enough, so an inner tag cannot switch bold off again;
// italics work the same way.
bool MyXMLVisitor::getBold() const {
    return std::any_of(stack_.begin(), stack_.end(), [](const Attributes& a) { return a.bold; });
}

bool MyXMLVisitor::getItalics() const {
    return std::any_of(stack_.begin(), stack_.end(), [](const Attributes& a) { return a.italics; });
}

MyXMLVisitor::StyleLine MyXMLVisitor::getLine() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (it->line != StyleLine::NONE) return it->line;
    return StyleLine::NONE;
}

// Empty addresses are passed over, so a link tag without an href inside another link inherits the
// outer address.
std::string MyXMLVisitor::getURL() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (!it->url.empty()) return it->url;
    return std::string();
}

// Each effect is searched for on its own. A record holds one effect, but a glow tag inside an
// outline tag gives the text both. Without an outline the flag is false and the other values are
// placeholders for the element.
std::tuple<bool, Color3B, int> MyXMLVisitor::getOutline() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (it->effect == StyleEffect::OUTLINE) return {true, it->outlineColor, it->outlineSize};
    return {false, Color3B::WHITE, -1};
}

std::tuple<bool, Color3B, Size, int> MyXMLVisitor::getShadow() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (it->effect == StyleEffect::SHADOW) return {true, it->shadowColor, it->shadowOffset, it->shadowBlurRadius};
    return {false, Color3B::BLACK, Size(2, -2), 0};
}

std::tuple<bool, Color3B> MyXMLVisitor::getGlow() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (it->effect == StyleEffect::GLOW) return {true, it->glowColor};
    return {false, Color3B::WHITE};
}

// Runs the tag's handler, turns the returned style into a record on the stack and appends the
// returned element. An unknown tag is skipped, but text inside it still arrives in textHandler and
// takes the surrounding style.
void MyXMLVisitor::startElement(const std::string& name, const engine::XmlAttributes& xmlAttributes) {
    bool isFont = false;
    const RichText::TagHandler* handler = RichText::tagHandler(name, &isFont);
    if (!handler || !*handler) return;
    // The handler may replace table entries (a tag registering others); keep a copy while it runs.
    const RichText::TagHandler fn = *handler;
    auto [style, element] = fn(toValueMap(xmlAttributes));
    using R = RichText;
    if (isFont) {
        Attributes a;
        if (style.count(R::KEY_FONT_SIZE)) a.fontSize = style[R::KEY_FONT_SIZE].asFloat();
        // Small and big scale the size in force around the tag, as the new record is not on the
        // stack yet. Inside size 24 they give 19.2 and 30, and nested tags multiply: small within
        // small gives 15.36.
        if (style.count(R::KEY_FONT_SMALL)) a.fontSize = getFontSize() * 0.8f;
        if (style.count(R::KEY_FONT_BIG)) a.fontSize = getFontSize() * 1.25f;
        if (style.count(R::KEY_FONT_COLOR_STRING)) {
            a.color = R::color3BWithString(style[R::KEY_FONT_COLOR_STRING].asString());
            a.hasColor = true;
        }
        if (style.count(R::KEY_FONT_FACE)) a.face = style[R::KEY_FONT_FACE].asString();
        if (style.count(R::KEY_TEXT_BOLD)) a.bold = true;
        if (style.count(R::KEY_TEXT_ITALIC)) a.italics = true;
        if (style.count(R::KEY_TEXT_LINE)) {
            const std::string v = style[R::KEY_TEXT_LINE].asString();
            if (v == R::VALUE_TEXT_LINE_DEL) a.line = StyleLine::STRIKETHROUGH;
            else if (v == R::VALUE_TEXT_LINE_UNDER) a.line = StyleLine::UNDERLINE;
        }
        // The anchor look is written after the handler's own colour, so the link colour replaces
        // it within this record. Tags nested inside the link can still override it with records of
        // their own.
        if (style.count(R::KEY_URL)) {
            a.url = style[R::KEY_URL].asString();
            a.color = richText_->getAnchorFontColor3B();
            a.hasColor = true;
            if (richText_->isAnchorTextBoldEnabled()) a.bold = true;
            if (richText_->isAnchorTextItalicEnabled()) a.italics = true;
            if (richText_->isAnchorTextUnderlineEnabled()) a.line = StyleLine::UNDERLINE;
            if (richText_->isAnchorTextDelEnabled()) a.line = StyleLine::STRIKETHROUGH;
            // The chain mirrors the settings, where one key holds the anchor's effect, so at most
            // one branch applies.
            if (richText_->isAnchorTextOutlineEnabled()) {
                a.effect = StyleEffect::OUTLINE;
                a.outlineColor = richText_->getAnchorTextOutlineColor3B();
                a.outlineSize = richText_->getAnchorTextOutlineSize();
            } else if (richText_->isAnchorTextShadowEnabled()) {
                a.effect = StyleEffect::SHADOW;
                a.shadowColor = richText_->getAnchorTextShadowColor3B();
                a.shadowOffset = richText_->getAnchorTextShadowOffset();
                a.shadowBlurRadius = richText_->getAnchorTextShadowBlurRadius();
            } else if (richText_->isAnchorTextGlowEnabled()) {
                a.effect = StyleEffect::GLOW;
                a.glowColor = richText_->getAnchorTextGlowColor3B();
            }
        }
        // Comes after the link part, so an effect named by the handler itself beats the anchor's
        // effect in the same record.
        if (style.count(R::KEY_TEXT_STYLE)) {
            const std::string v = style[R::KEY_TEXT_STYLE].asString();
            if (v == R::VALUE_TEXT_STYLE_OUTLINE) {
                a.effect = StyleEffect::OUTLINE;
                if (style.count(R::KEY_TEXT_OUTLINE_COLOR))
                    a.outlineColor = R::color3BWithString(style[R::KEY_TEXT_OUTLINE_COLOR].asString());
                if (style.count(R::KEY_TEXT_OUTLINE_SIZE)) a.outlineSize = style[R::KEY_TEXT_OUTLINE_SIZE].asInt();
            } else if (v == R::VALUE_TEXT_STYLE_SHADOW) {
                a.effect = StyleEffect::SHADOW;
                if (style.count(R::KEY_TEXT_SHADOW_COLOR))
                    a.shadowColor = R::color3BWithString(style[R::KEY_TEXT_SHADOW_COLOR].asString());
                if (style.count(R::KEY_TEXT_SHADOW_OFFSET_WIDTH))
                    a.shadowOffset.width = style[R::KEY_TEXT_SHADOW_OFFSET_WIDTH].asFloat();
                if (style.count(R::KEY_TEXT_SHADOW_OFFSET_HEIGHT))
                    a.shadowOffset.height = style[R::KEY_TEXT_SHADOW_OFFSET_HEIGHT].asFloat();
                if (style.count(R::KEY_TEXT_SHADOW_BLUR_RADIUS))
                    a.shadowBlurRadius = style[R::KEY_TEXT_SHADOW_BLUR_RADIUS].asInt();
            } else if (v == R::VALUE_TEXT_STYLE_GLOW) {
                a.effect = StyleEffect::GLOW;
                if (style.count(R::KEY_TEXT_GLOW_COLOR))
                    a.glowColor = R::color3BWithString(style[R::KEY_TEXT_GLOW_COLOR].asString());
            }
        }
        // The record is pushed before the element is handled below, so an element returned by a
        // font tag already sees that tag's own colour and link.
        pushBackFontElement(a);
    }
    if (element) {
        // Handlers do not know the stack, so the current colour and link are filled in here.
        // Custom nodes and texts built by a handler keep the values it gave them.
        if (element->equalType(RichElement::Type::IMAGE)) {
            element->setColor(getColor());
            static_cast<RichElementImage*>(element)->setUrl(getURL());
        } else if (element->equalType(RichElement::Type::NEWLINE)) {
            element->setColor(getColor());
        }
        richText_->pushBackElement(element);
    }
}

void MyXMLVisitor::endElement(const std::string& name) {
    bool isFont = false;
    // Pops only for tags whose start pushes a record. The font flag of a tag must therefore stay
    // the same while its content is parsed, or the stack gets out of step.
    if (RichText::tagHandler(name, &isFont) && isFont) popBackFontElement();
}

// Fixes the style in force at this moment into one text element, so records popped later do not
// affect it. Empty text adds nothing.
void MyXMLVisitor::textHandler(const std::string& text) {
    if (text.empty()) return;
    uint32_t flags = 0;
    if (getItalics()) flags |= RichElementText::ITALICS_FLAG;
    if (getBold()) flags |= RichElementText::BOLD_FLAG;
    // Underline and strikethrough count when any record of the stack sets them.
    for (const auto& a : stack_) {
        if (a.line == StyleLine::UNDERLINE) flags |= RichElementText::UNDERLINE_FLAG;
        if (a.line == StyleLine::STRIKETHROUGH) flags |= RichElementText::STRIKETHROUGH_FLAG;
    }
    const std::string url = getURL();
    // The link flag follows from the address found, so text in the anchor look without an address
    // stays plain text to makeLabel.
    if (!url.empty()) flags |= RichElementText::URL_FLAG;
    auto [hasOutline, outlineColor, outlineSize] = getOutline();
    auto [hasShadow, shadowColor, shadowOffset, shadowBlur] = getShadow();
    auto [hasGlow, glowColor] = getGlow();
    if (hasOutline) flags |= RichElementText::OUTLINE_FLAG;
    if (hasShadow) flags |= RichElementText::SHADOW_FLAG;
    if (hasGlow) flags |= RichElementText::GLOW_FLAG;
    auto* e = RichElementText::create(0, getColor(), 255, text, getFace(), getFontSize(), flags, url, outlineColor,
                                      outlineSize, shadowColor, shadowOffset, shadowBlur, glowColor);
    richText_->pushBackElement(e);
}

// ---- link listener ----

const std::string ListenerComponent::COMPONENT_NAME("rich_text_link_listener");

// The handler is called with the address when a touch both begins and ends on the parent node.
ListenerComponent* ListenerComponent::create(Node* parent, const std::string& url, ClickHandler handler) {
    return engine::createInit(new ListenerComponent(parent, url, std::move(handler)),
                              [](ListenerComponent& c) { return c.init(); });
}

ListenerComponent::ListenerComponent(Node* parent, const std::string& url, ClickHandler handler)
    : parent_(parent), url_(url), handler_(std::move(handler)) {
    setName(COMPONENT_NAME);
    auto* l = engine::EventListenerTouchOneByOne::create();
    // Touches are passed on, so other listeners under or around the link still get them.
    l->setSwallowTouches(false);
    // Only a touch that begins inside is claimed, so one that merely slides onto the link and ends
    // there does not count as a click.
    l->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return inside(t); };
    l->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
        // Tested again at the end, so a finger that moves off the link before lifting cancels the
        // click.
        if (inside(t) && handler_) handler_(url_);
    };
    setTouchListener(l, -1);
}

// Compares in the node's own space, where its box runs from (0, 0) to the content size, edges
// included: for a label of 100 by 20, (100, 20) is a hit and (101, 5) is not. Without a parent or
// touch it is a miss.
bool ListenerComponent::inside(engine::Touch* touch) const {
    if (!parent_ || !touch) return false;
    const Vec2 p = parent_->convertToNodeSpace(touch->getLocation());
    const Size s = parent_->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

}  // namespace fw
