#pragma once
// Text: TrueType fonts through FreeType (with outline, shadow and glow), bitmap fonts from ".fnt" files,
// and system fonts (a font name; a free font stands in when the name is not installed). Lines break at
// '\n' and, with a maximum line width (or dimensions), at spaces (CJK text anywhere); a word longer
// than the width breaks between characters. The content size is computed by the same layout that
// draws, so it is exactly the box the text is drawn in (outlines included).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/RenderCommand.h"

namespace engine {

class FontAtlas;
struct BitmapFontData;
class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12.f;
    bool distanceFieldEnabled = false;  // kept for callers; glyphs are always plain bitmaps
    int outlineSize = 0;
    TTFConfig() = default;
    TTFConfig(const std::string& file, float size = 12.f, int outline = 0)
        : fontFilePath(file), fontSize(size), outlineSize(outline) {}
};

class Label : public Node {
public:
    enum class Type { TTF, BMFONT, SYSTEM };

    static Label* create();
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(), TextHAlignment h = TextHAlignment::LEFT,
                                TextVAlignment v = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment h = TextHAlignment::LEFT, float maxLineWidth = 0);
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size(), TextHAlignment h = TextHAlignment::LEFT,
                                       TextVAlignment v = TextVAlignment::TOP);
    // Null (logged) when the font file or its pages cannot be read.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment h = TextHAlignment::LEFT, float maxLineWidth = 0);
    Label();
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return ttf_; }
    bool setBMFontFilePath(const std::string& fntFile, float fontSize = 0);
    const std::string& getBMFontFilePath() const { return bmFile_; }
    void setBMFontSize(float size);
    float getBMFontSize() const { return bmSize_; }
    void setSystemFontName(const std::string& name);
    const std::string& getSystemFontName() const { return systemFont_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return ttf_.fontSize; }
    Type getLabelType() const { return type_; }

    void setTextColor(const Color4B& c);
    const Color4B& getTextColor() const { return textColor_; }
    void enableOutline(const Color4B& color, int outlineSize = -1);
    // A blur radius above 0 softens the shadow (TrueType and system fonts).
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2), int blur = 0);
    // A soft halo of the colour around the glyphs (TrueType and system fonts).
    void enableGlow(const Color4B& color);
    void enableBold();
    void enableItalics();
    void enableUnderline();
    void enableStrikethrough();
    void disableEffect();

    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    // Dimensions fix the box: width 0 means as wide as the text, height 0 as high as the lines.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setWidth(float w) { setDimensions(w, dimensions_.height); }
    void setMaxLineWidth(float w);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void enableWrap(bool on);
    bool isWrapEnabled() const { return wrap_; }
    void setLineSpacing(float s);
    float getLineSpacing() const { return lineSpacing_; }
    void setAdditionalKerning(float k);
    float getAdditionalKerning() const { return kerning_; }
    float getLineHeight() const { return lineHeight_; }
    int getStringNumLines() const { return int(lines_); }
    int getStringLength() const;

    // The size a label of this font and style would take for text: one line per '\n', no wrapping, no
    // fixed dimensions (effects included), laid out exactly as a label draws it. For splitting text.
    Size measureText(const std::string& text) const;
    // The same for the first `count` characters (code points) of the label's string.
    Size measureSubstring(size_t count) const;

    // Lays the text out now (it is laid out on every change already; kept for callers).
    void updateContent() { layout(); }
    bool isOpacityModifyRGB() const override { return true; }
    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

    // The union of the glyph rectangles drawn (node space), for tests.
    Rect getInkBounds() const { return ink_; }

protected:
    void updateColor() override { colorsDirty_ = true; }

private:
    struct GlyphRun {
        uint32_t texture = 0;
        RefPtr<Texture2D> keep;
        std::vector<Quad> quads;
        Color4B color;  // straight
        int pass = 0;   // 0 shadow, 1 glow, 2 outline, 3 fill, 4 lines
    };
    void layout();
    void addQuad(int pass, Texture2D* tex, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                 float v1, const Color4B& color);
    void applyColors();

    Type type_ = Type::TTF;
    std::string text_;
    TTFConfig ttf_;
    std::string systemFont_;
    std::string bmFile_;
    float bmSize_ = 0;
    std::shared_ptr<BitmapFontData> bmFont_;
    // A bitmap font's page: its own picture, or a frame of a sprite sheet named as the picture file
    // (its glyphs then lie moved by the frame's corner, and the label draws from the sheet's texture).
    struct BitmapPage {
        RefPtr<Texture2D> texture;
        float x = 0, y = 0;
    };
    std::vector<BitmapPage> bmPages_;
    Color4B textColor_ = Color4B::WHITE;
    bool outline_ = false, shadow_ = false, glow_ = false, bold_ = false, italics_ = false;
    bool underline_ = false, strike_ = false;
    Color4B outlineColor_, shadowColor_, glowColor_;
    int outlineSize_ = 0;
    int shadowBlur_ = 0;
    Size shadowOffset_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Size dimensions_;
    float maxLineWidth_ = 0;
    bool wrap_ = true;
    float lineSpacing_ = 0, kerning_ = 0, lineHeight_ = 0;
    size_t lines_ = 0;
    std::vector<GlyphRun> runs_;
    Rect ink_;
    bool colorsDirty_ = true;
};

}  // namespace engine
