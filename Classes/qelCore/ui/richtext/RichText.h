#pragma once
// fw::RichText: markup text (fonts, colours, bold and italics, lines, outline, shadow, glow, pictures,
// custom nodes, line breaks) shown as one widget and broken into rows that fit its width.
//
// The markup is read by fw::MyXMLVisitor on the engine's SAX parser into a list of fw::RichElement;
// formatText() turns the elements into labels, sprites and custom nodes laid out in rows. Each node is
// centred vertically in its row; after a layout realSize (the laid-out text) and renderRowCount (rows)
// say what was shown.
//
// Tags: one table for the whole program (setTagDescription). The built-in tags are font, b, i, del, u,
// small, big, img, a, br, outline, shadow and glow; unknown tags are ignored and their text keeps the
// surrounding style. Links: an "a" tag's text gets a fw::ListenerComponent; a click calls the rich
// text's open-URL handler, or, without one, opens the address on the platform only when its scheme is
// in the allowed list (https by default).
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/base/Value.h"
#include "engine/core/Component.h"
#include "engine/ui/Widget.h"
#include "engine/xml/SaxParser.h"

namespace engine {
class Label;
}

namespace fw {

class RichElement : public engine::Ref {
public:
    enum class Type { TEXT = 0, IMAGE = 1, CUSTOM = 2, NEWLINE = 3 };

    bool init(int tag, const engine::Color3B& color, uint8_t opacity);
    bool equalType(Type t) const { return type == t; }
    void setColor(const engine::Color3B& c) { color = c; }

    Type type = Type::TEXT;
    int32_t tag = 0;
    engine::Color3B color = engine::Color3B::WHITE;
    uint8_t opacity = 255;

protected:
    explicit RichElement(Type t) : type(t) {}
};

class RichElementText : public RichElement {
public:
    enum : uint32_t {
        ITALICS_FLAG = 1,
        BOLD_FLAG = 2,
        UNDERLINE_FLAG = 4,
        STRIKETHROUGH_FLAG = 8,
        URL_FLAG = 16,
        OUTLINE_FLAG = 32,
        SHADOW_FLAG = 64,
        GLOW_FLAG = 128,
    };
    static RichElementText* create(int tag, const engine::Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize, uint32_t flags = 0,
                                   const std::string& url = "",
                                   const engine::Color3B& outlineColor = engine::Color3B::WHITE, int outlineSize = -1,
                                   const engine::Color3B& shadowColor = engine::Color3B::BLACK,
                                   const engine::Size& shadowOffset = engine::Size(2, -2), int shadowBlurRadius = 0,
                                   const engine::Color3B& glowColor = engine::Color3B::WHITE);
    RichElementText() : RichElement(Type::TEXT) {}

    std::string text;
    std::string fontName;
    float fontSize = 0;
    uint32_t flags = 0;
    std::string url;
    engine::Color3B outlineColor = engine::Color3B::WHITE;
    int32_t outlineSize = -1;
    engine::Color3B shadowColor = engine::Color3B::BLACK;
    engine::Size shadowOffset = engine::Size(2, -2);
    int32_t shadowBlurRadius = 0;
    engine::Color3B glowColor = engine::Color3B::WHITE;
};

class RichElementImage : public RichElement {
public:
    static RichElementImage* create(int tag, const engine::Color3B& color, uint8_t opacity,
                                    const std::string& filePath, const std::string& url = "");
    RichElementImage() : RichElement(Type::IMAGE) {}
    void setWidth(int w) { width = w; }
    void setHeight(int h) { height = h; }
    void setUrl(const std::string& u) { url = u; }

    std::string filePath;
    std::string url;
    int32_t width = -1;
    int32_t height = -1;
};

class RichElementCustomNode : public RichElement {
public:
    static RichElementCustomNode* create(int tag, const engine::Color3B& color, uint8_t opacity, engine::Node* node);
    RichElementCustomNode() : RichElement(Type::CUSTOM) {}

    engine::RefPtr<engine::Node> customNode;
};

class RichElementNewLine : public RichElement {
public:
    static RichElementNewLine* create(int tag, const engine::Color3B& color, uint8_t opacity);
    RichElementNewLine() : RichElement(Type::NEWLINE) {}
};

class RichText : public engine::ui::Widget {
public:
    enum WrapMode { WRAP_PER_WORD = 0, WRAP_PER_CHAR = 1 };
    enum class HorizontalAlignment { LEFT };

    using OpenUrlHandler = std::function<void(const std::string& url)>;
    // Style values a tag handler returns, and the element it inserts (or null).
    using StyleResult = std::pair<engine::ValueMap, RichElement*>;
    using TagHandler = std::function<StyleResult(const engine::ValueMap& attributes)>;

    static const std::string KEY_VERTICAL_SPACE;
    static const std::string KEY_WRAP_MODE;
    static const std::string KEY_FONT_COLOR_STRING;
    static const std::string KEY_FONT_SIZE;
    static const std::string KEY_FONT_SMALL;
    static const std::string KEY_FONT_BIG;
    static const std::string KEY_FONT_FACE;
    static const std::string KEY_TEXT_BOLD;
    static const std::string KEY_TEXT_ITALIC;
    static const std::string KEY_TEXT_LINE;
    static const std::string VALUE_TEXT_LINE_NONE;
    static const std::string VALUE_TEXT_LINE_DEL;
    static const std::string VALUE_TEXT_LINE_UNDER;
    static const std::string KEY_TEXT_STYLE;
    static const std::string VALUE_TEXT_STYLE_NONE;
    static const std::string VALUE_TEXT_STYLE_OUTLINE;
    static const std::string VALUE_TEXT_STYLE_SHADOW;
    static const std::string VALUE_TEXT_STYLE_GLOW;
    static const std::string KEY_TEXT_OUTLINE_COLOR;
    static const std::string KEY_TEXT_OUTLINE_SIZE;
    static const std::string KEY_TEXT_SHADOW_COLOR;
    static const std::string KEY_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_TEXT_GLOW_COLOR;
    static const std::string KEY_URL;
    static const std::string KEY_ANCHOR_FONT_COLOR_STRING;
    static const std::string KEY_ANCHOR_TEXT_BOLD;
    static const std::string KEY_ANCHOR_TEXT_ITALIC;
    static const std::string KEY_ANCHOR_TEXT_LINE;
    static const std::string KEY_ANCHOR_TEXT_STYLE;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_COLOR;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_SIZE;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_COLOR;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_ANCHOR_TEXT_GLOW_COLOR;

    static RichText* create();
    // Null when the markup does not parse.
    static RichText* createWithXML(const std::string& xml, const engine::ValueMap& defaults = {},
                                   const OpenUrlHandler& handler = nullptr);
    RichText();
    ~RichText() override;
    bool init() override;
    bool initWithXML(const std::string& xml, const engine::ValueMap& defaults = {},
                     const OpenUrlHandler& handler = nullptr);

    // ---- elements ----
    void insertElement(RichElement* element, int index);
    void pushBackElement(RichElement* element);
    void removeElement(int index);
    void removeElement(RichElement* element);
    void removeAllElements();
    const std::vector<RichElement*>& getElements() const { return richElements_.data(); }

    // ---- settings ----
    void setVerticalSpace(float space);
    float getVerticalSpace() const;
    void setWrapMode(WrapMode mode);
    WrapMode getWrapMode() const;
    void setFontColor(const std::string& color);
    std::string getFontColor() const;
    engine::Color3B getFontColor3B() const;
    void setFontSize(float size);
    float getFontSize() const;
    void setFontFace(const std::string& face);
    std::string getFontFace() const;
    void setAnchorFontColor(const std::string& color);
    std::string getAnchorFontColor() const;
    engine::Color3B getAnchorFontColor3B() const;
    void setAnchorTextBold(bool on);
    bool isAnchorTextBoldEnabled() const;
    void setAnchorTextItalic(bool on);
    bool isAnchorTextItalicEnabled() const;
    void setAnchorTextDel(bool on);
    bool isAnchorTextDelEnabled() const;
    void setAnchorTextUnderline(bool on);
    bool isAnchorTextUnderlineEnabled() const;
    void setAnchorTextOutline(bool on, const engine::Color3B& color = engine::Color3B::WHITE, int size = -1);
    bool isAnchorTextOutlineEnabled() const;
    engine::Color3B getAnchorTextOutlineColor3B() const;
    int getAnchorTextOutlineSize() const;
    void setAnchorTextShadow(bool on, const engine::Color3B& color = engine::Color3B::BLACK,
                             const engine::Size& offset = engine::Size(2, -2), int blurRadius = 0);
    bool isAnchorTextShadowEnabled() const;
    engine::Color3B getAnchorTextShadowColor3B() const;
    engine::Size getAnchorTextShadowOffset() const;
    int getAnchorTextShadowBlurRadius() const;
    void setAnchorTextGlow(bool on, const engine::Color3B& color = engine::Color3B::WHITE);
    bool isAnchorTextGlowEnabled() const;
    engine::Color3B getAnchorTextGlowColor3B() const;
    // Copies only the known settings present in the map.
    void setDefaults(const engine::ValueMap& defaults);
    engine::ValueMap getDefaults() const { return defaults_; }

    static engine::Color3B color3BWithString(const std::string& color);
    static std::string stringWithColor3B(const engine::Color3B& color);
    static std::string stringWithColor4B(const engine::Color4B& color);

    // ---- tags (shared by every rich text) ----
    static void setTagDescription(const std::string& tag, bool isFontElement, TagHandler handler);
    static void removeTagDescription(const std::string& tag);
    // Null when the tag is not in the table.
    static const TagHandler* tagHandler(const std::string& tag, bool* isFontElement = nullptr);

    // ---- links ----
    void setOpenUrlHandler(const OpenUrlHandler& handler) { openUrlHandler_ = handler; }
    void openUrl(const std::string& url);
    // The URL schemes a link may open on the platform when no handler is set ("https" by default).
    static void setAllowedUrlSchemes(std::set<std::string> schemes);
    static const std::set<std::string>& allowedUrlSchemes();
    // The platform's open-URL service (tests replace it).
    static std::function<bool(const std::string&)>& platformOpenUrl();

    // ---- layout ----
    void ignoreContentAdaptWithSize(bool ignore) override;
    void formatText();
    bool isFormatTextDirty() const { return formatTextDirty_; }
    const engine::Size& getRealSize() const { return realSize_; }
    int getRenderRowCount() const { return renderRowCount_; }
    // The rendered nodes, row by row, of the last layout (for tests).
    const std::vector<std::vector<engine::Node*>>& lastRows() const { return laidOutRows_; }

private:
    void addNewLine();
    void pushToContainer(engine::Node* node);
    void handleTextRenderer(const std::string& text, const std::string& fontName, float fontSize,
                            const engine::Color3B& color, uint8_t opacity, uint32_t flags, const std::string& url,
                            const engine::Color3B& outlineColor, int outlineSize, const engine::Color3B& shadowColor,
                            const engine::Size& shadowOffset, int shadowBlurRadius,
                            const engine::Color3B& glowColor);
    void handleImageRenderer(const std::string& file, const engine::Color3B& color, uint8_t opacity, int width,
                             int height, const std::string& url);
    void handleCustomRenderer(engine::Node* node);
    void formatRenderers();
    engine::Label* makeLabel(const std::string& text, const std::string& fontName, float fontSize, uint32_t flags,
                             const std::string& url, const engine::Color3B& outlineColor, int outlineSize,
                             const engine::Color3B& shadowColor, const engine::Size& shadowOffset,
                             int shadowBlurRadius, const engine::Color3B& glowColor);
    int findSplitPositionForWord(engine::Label* label, const std::string& text);
    int findSplitPositionForChar(engine::Label* label, const std::string& text);
    void addLinkListener(engine::Node* node, const std::string& url);

    bool formatTextDirty_ = true;
    engine::RefVector<RichElement> richElements_;
    std::vector<std::vector<engine::RefPtr<engine::Node>>> elementRenders_;
    float leftSpaceWidth_ = 0;
    engine::ValueMap defaults_;
    OpenUrlHandler openUrlHandler_;
    engine::Size realSize_;
    int32_t renderRowCount_ = 0;
    std::vector<std::vector<engine::Node*>> laidOutRows_;
    std::vector<engine::Node*> rendered_;
};

// Reads markup into a rich text: the SAX handler with the stack of text attributes.
class MyXMLVisitor : public engine::SaxDelegate {
public:
    enum class StyleLine { NONE = 0, UNDERLINE = 1, STRIKETHROUGH = 2 };
    enum class StyleEffect { NONE = 0, OUTLINE = 1, SHADOW = 2, GLOW = 3 };
    struct Attributes {
        std::string face;
        std::string url;
        float fontSize = -1;
        engine::Color3B color = engine::Color3B::WHITE;
        bool hasColor = false;
        bool bold = false;
        bool italics = false;
        StyleLine line = StyleLine::NONE;
        StyleEffect effect = StyleEffect::NONE;
        engine::Color3B outlineColor = engine::Color3B::WHITE;
        int32_t outlineSize = -1;
        engine::Color3B shadowColor = engine::Color3B::BLACK;
        engine::Size shadowOffset;
        int32_t shadowBlurRadius = 0;
        engine::Color3B glowColor = engine::Color3B::WHITE;
    };

    explicit MyXMLVisitor(RichText* richText);

    void startElement(const std::string& name, const engine::XmlAttributes& attributes) override;
    void endElement(const std::string& name) override;
    void textHandler(const std::string& text) override;

    // The current attributes (what the next text gets), for tests.
    std::string getFace() const;
    float getFontSize() const;
    bool hasColor() const;
    engine::Color3B getColor() const;
    bool getBold() const;
    bool getItalics() const;
    StyleLine getLine() const;
    std::string getURL() const;
    std::tuple<bool, engine::Color3B, int> getOutline() const;
    std::tuple<bool, engine::Color3B, engine::Size, int> getShadow() const;
    std::tuple<bool, engine::Color3B> getGlow() const;

private:
    static void registerBuiltInTags();
    void pushBackFontElement(const Attributes& a) { stack_.push_back(a); }
    void popBackFontElement() {
        if (stack_.size() > 1) stack_.pop_back();
    }

    std::vector<Attributes> stack_;
    RichText* richText_;
};

// A touch listener on a node that calls the handler with the url on a click inside the node.
class ListenerComponent : public engine::Component {
public:
    static const std::string COMPONENT_NAME;
    using ClickHandler = std::function<void(const std::string& url)>;

    static ListenerComponent* create(engine::Node* parent, const std::string& url, ClickHandler handler);
    ListenerComponent(engine::Node* parent, const std::string& url, ClickHandler handler);

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setClickHandler(ClickHandler h) { handler_ = std::move(h); }

private:
    bool inside(engine::Touch* touch) const;

    engine::Node* parent_;
    std::string url_;
    ClickHandler handler_;
};

}  // namespace fw
