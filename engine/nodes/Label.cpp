/*
 * Lays text out into textured quads and draws them. Setters store a value and call layout(), which
 * rebuilds everything from the members: it picks the glyph source, breaks and measures lines, then
 * places quads pass by pass. addQuad() gathers the quads into runs_ that share texture, pass and
 * colour. layout() marks the colours dirty, and the next draw() has applyColors() write them into
 * the vertices before the runs are submitted. measureText() runs the same layout on a temporary
 * label, so its metrics follow the same rules.
 */
#include "engine/nodes/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/text/BitmapFontCache.h"
#include "engine/text/BitmapFontData.h"
#include "engine/text/FontAtlas.h"

namespace engine {

namespace {
constexpr size_t kMaxTextLength = 65536;  // code points laid out per label

// Characters that layout() may break a line before or after without a space.
bool isCJK(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

// One glyph in a common form, so the placing code need not know whether it came from a font atlas
// or a bitmap font.
struct GlyphInfo {
    bool drawable = false;
    float advance = 0;
    float left = 0, top = 0, width = 0, height = 0;  // from the pen on the baseline; y up
    Texture2D* texture = nullptr;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

GlyphInfo atlasGlyph(FontAtlas& atlas, uint32_t cp) {
    const AtlasGlyph& g = atlas.glyph(cp);
    GlyphInfo i;
    // The advance is set before the validity test, so a glyph without a picture still moves the
    // pen.
    i.advance = g.advance;
    if (!g.valid) return i;
    i.drawable = true;
    i.left = float(g.left);
    i.top = float(g.top);
    i.width = float(g.width);
    i.height = float(g.height);
    i.texture = atlas.texture(g.page);  // its new glyphs reach it at the end of the layout
    const float P = float(FontAtlas::kPageSize);
    i.u0 = float(g.x) / P;
    i.v0 = float(g.y) / P;
    i.u1 = float(g.x + g.width) / P;
    i.v1 = float(g.y + g.height) / P;
    return i;
}
}  // namespace

Label::Label() { anchor_ = Vec2(0.5f, 0.5f); }
Label::~Label() = default;

Label* Label::create() {
    auto* l = new Label();
    l->ttf_.fontFilePath = "";
    l->type_ = Type::SYSTEM;
    return autoreleased(l);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    // The members are filled before setTTFConfig(), because that call runs the layout that reads
    // them.
    return createInit(new Label(), [&](Label& l) {
        l.hAlign_ = h;
        l.vAlign_ = v;
        l.dimensions_ = dimensions;
        l.text_ = text;
        return l.setTTFConfig(TTFConfig(fontFile, fontSize));
    });
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment h, float maxLineWidth) {
    return createInit(new Label(), [&](Label& l) {
        l.hAlign_ = h;
        l.maxLineWidth_ = maxLineWidth;
        l.text_ = text;
        if (!l.setTTFConfig(config)) return false;
        if (config.outlineSize > 0) l.enableOutline(Color4B::BLACK, config.outlineSize);
        return true;
    });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    auto* l = new Label();
    l->hAlign_ = h;
    l->vAlign_ = v;
    l->dimensions_ = dimensions;
    l->text_ = text;
    l->systemFont_ = fontName;
    l->ttf_ = TTFConfig(fontName, fontSize);
    l->type_ = Type::SYSTEM;
    // The result of the font lookup is not checked here: if it yields no atlas, layout() leaves a
    // label of zero size with nothing to draw.
    l->layout();
    return autoreleased(l);
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                               float maxLineWidth) {
    return createInit(new Label(), [&](Label& l) {
        l.hAlign_ = h;
        l.maxLineWidth_ = maxLineWidth;
        l.text_ = text;
        return l.setBMFontFilePath(fntFile);
    });
}

void Label::setString(const std::string& text) {
    // An unchanged text skips the costly layout.
    if (text == text_) return;
    text_ = text;
    layout();
}

bool Label::setTTFConfig(const TTFConfig& config) {
    // Tries the font before touching any member, so a failed call leaves the label as it was.
    if (!FontAtlasCache::get(config.fontFilePath, config.fontSize)) return false;
    ttf_ = config;
    type_ = Type::TTF;
    layout();
    return true;
}

bool Label::setBMFontFilePath(const std::string& fntFile, float fontSize) {
    // Labels of a font share its description and pages: only the first reads the file.
    std::shared_ptr<const BitmapFont> font = BitmapFontCache::get(fntFile);
    if (!font) return false;
    // Pages are collected in a local list and stored after the loop, together with the font they
    // belong to.
    std::vector<BitmapPage> pages(font->pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        // A page without a file name keeps a null texture, and layout() treats its glyphs as not
        // drawable.
        if (font->data->pages[i].empty()) continue;
        // A page that lies on a loaded sheet (an upright frame holding the whole page) draws from there.
        SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(font->folder + font->data->pages[i]);
        // Glyph coordinates are only shifted by the frame's origin, so the frame must be upright
        // and at least as large as the page.
        if (f && f->getTexture() && !f->isRotated() && f->getRect().size.width >= float(font->data->scaleW) &&
            f->getRect().size.height >= float(font->data->scaleH)) {
            pages[i] = {f->getTexture(), f->getRect().origin.x, f->getRect().origin.y};
            continue;
        }
        pages[i].texture = BitmapFontCache::page(*font, i);
        GD_FAIL_IF(!pages[i].texture, "Label: page \"%s\" of \"%s\" is missing", font->data->pages[i].c_str(),
                   fntFile.c_str());
    }
    bmFont_ = font->data;
    bmPages_ = std::move(pages);
    bmFile_ = fntFile;
    // A size of zero or less keeps the size set earlier.
    if (fontSize > 0) bmSize_ = fontSize;
    type_ = Type::BMFONT;
    layout();
    return true;
}

void Label::setBMFontSize(float size) {
    bmSize_ = size;
    layout();
}

void Label::setSystemFontName(const std::string& name) {
    systemFont_ = name;
    ttf_.fontFilePath = name;
    type_ = Type::SYSTEM;
    layout();
}

void Label::setSystemFontSize(float size) {
    if (size > 0) ttf_.fontSize = size;
    layout();
}

void Label::setTextColor(const Color4B& c) {
    // The colour is stored in the runs, so a change needs a new layout, not just a recolouring.
    textColor_ = c;
    layout();
}

void Label::enableOutline(const Color4B& color, int size) {
    outline_ = true;
    outlineColor_ = color;
    // A positive size is capped at 32. Zero or less keeps the current size, raised to at least 1.
    outlineSize_ = size > 0 ? std::min(size, 32) : std::max(outlineSize_, 1);
    layout();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blur) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlur_ = blur < 0 ? 0 : (blur > 16 ? 16 : blur);
    layout();
}

void Label::enableGlow(const Color4B& color) {
    glow_ = true;
    glowColor_ = color;
    layout();
}

void Label::enableBold() {
    bold_ = true;
    layout();
}
void Label::enableItalics() {
    italics_ = true;
    layout();
}
void Label::enableUnderline() {
    underline_ = true;
    layout();
}
void Label::enableStrikethrough() {
    strike_ = true;
    layout();
}

void Label::disableEffect() {
    // Sizes and colours stay stored, so a later enableOutline() with size 0 takes up the former
    // width.
    outline_ = shadow_ = glow_ = bold_ = italics_ = underline_ = strike_ = false;
    layout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h;
    vAlign_ = v;
    layout();
}
void Label::setHorizontalAlignment(TextHAlignment h) {
    hAlign_ = h;
    layout();
}
void Label::setVerticalAlignment(TextVAlignment v) {
    vAlign_ = v;
    layout();
}
void Label::setDimensions(float w, float h) {
    dimensions_ = Size(std::max(0.f, w), std::max(0.f, h));
    layout();
}
void Label::setMaxLineWidth(float w) {
    maxLineWidth_ = std::max(0.f, w);
    layout();
}
void Label::enableWrap(bool on) {
    wrap_ = on;
    layout();
}
void Label::setLineSpacing(float s) {
    lineSpacing_ = s;
    layout();
}
void Label::setAdditionalKerning(float k) {
    kerning_ = k;
    layout();
}

// Counts code points, not bytes, and includes line breaks.
int Label::getStringLength() const { return int(utf8ToUtf32(text_).size()); }

// Appends one rectangle, opening a new run when texture, pass or colour differs from the last run.
// Only the last run is compared: merging into an older one would change the paint order. (x0, y0)
// is the bottom left corner, while v0 belongs to the top edge, as texture rows count downwards.
void Label::addQuad(int pass, Texture2D* tex, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1, const Color4B& color) {
    uint32_t id = tex ? tex->getId() : 0;
    if (runs_.empty() || runs_.back().texture != id || runs_.back().pass != pass ||
        runs_.back().color != color) {
        GlyphRun r;
        r.texture = id;
        r.keep = tex;
        r.pass = pass;
        r.color = color;
        runs_.push_back(std::move(r));
    }
    Quad q;
    q.bl.position = Vec3(x0, y0, 0);
    q.br.position = Vec3(x1, y0, 0);
    q.tl.position = Vec3(x0, y1, 0);
    q.tr.position = Vec3(x1, y1, 0);
    q.tl.texCoords = Tex2F(u0, v0);
    q.tr.texCoords = Tex2F(u1, v0);
    q.bl.texCoords = Tex2F(u0, v1);
    q.br.texCoords = Tex2F(u1, v1);
    runs_.back().quads.push_back(q);
}

// Rebuilds runs_, line count, ink box and content size from the current members. Lines are broken
// first, then measured, and only then placed, because alignment needs the width of each line and
// the box needs the widest. Coordinates have y up with the origin at the bottom left of the box.
// Without a usable font it returns early with a zero size and no runs.
void Label::layout() {
    runs_.clear();
    lines_ = 0;
    ink_ = Rect();
    colorsDirty_ = true;
    std::u32string cps = utf8ToUtf32(text_);
    if (cps.size() > kMaxTextLength) cps.resize(kMaxTextLength);

    // The glyph source.
    std::shared_ptr<FontAtlas> atlas, effectAtlas, shadowAtlas, glowAtlas;
    float ascender = 0, lh = 0, bmScale = 1;
    // An outline takes precedence over bold; bold alone is an outline of size 1, later drawn in
    // the text colour.
    int effectSize = outline_ ? outlineSize_ : (bold_ ? 1 : 0);
    const int kGlowSize = 2, kGlowBlur = 3;
    if (type_ == Type::BMFONT) {
        if (!bmFont_) {
            Node::setContentSize(Size());
            return;
        }
        // A font made at size 32 and shown at 48 gets a scale of 1.5, which applies to metrics and
        // glyph boxes but not to texture coordinates.
        if (bmSize_ > 0 && bmFont_->size > 0) bmScale = bmSize_ / float(bmFont_->size);
        ascender = float(bmFont_->base) * bmScale;
        lh = float(bmFont_->lineHeight) * bmScale;
        effectSize = 0;  // bitmap fonts carry their own look
    } else {
        atlas = FontAtlasCache::get(ttf_.fontFilePath, ttf_.fontSize);
        if (!atlas) {
            Node::setContentSize(Size());
            return;
        }
        if (effectSize > 0) effectAtlas = FontAtlasCache::get(ttf_.fontFilePath, ttf_.fontSize, effectSize);
        // Without its atlas the effect is not drawn, so no padding is reserved for it.
        if (!effectAtlas) effectSize = 0;
        if (shadow_ && shadowBlur_ > 0) shadowAtlas = FontAtlasCache::get(ttf_.fontFilePath, ttf_.fontSize, 0, shadowBlur_);
        if (glow_) glowAtlas = FontAtlasCache::get(ttf_.fontFilePath, ttf_.fontSize, kGlowSize, kGlowBlur);
        // The halo reaches past the glyphs; the box grows to hold it.
        if (glowAtlas) effectSize = std::max(effectSize, kGlowSize + kGlowBlur);
        ascender = atlas->font()->getAscender();
        lh = atlas->font()->getLineHeight();
    }
    lineHeight_ = lh;
    // Gives the glyph from whichever source is active. A missing glyph comes back with zero
    // advance and not drawable.
    auto glyph = [&](uint32_t cp) -> GlyphInfo {
        if (atlas) return atlasGlyph(*atlas, cp);
        GlyphInfo i;
        const BitmapGlyph* g = bmFont_->glyph(cp);
        if (!g) return i;
        i.advance = float(g->xAdvance) * bmScale;
        // A glyph without area, such as a space, still returns its advance.
        if (g->width <= 0 || g->height <= 0) return i;
        size_t page = size_t(g->page);
        if (page >= bmPages_.size() || !bmPages_[page].texture) return i;
        Texture2D* t = bmPages_[page].texture.get();
        const float px = bmPages_[page].x, py = bmPages_[page].y;
        i.drawable = true;
        i.left = float(g->xOffset) * bmScale;
        // Turns an offset measured down from the line's top into a height above the baseline: base
        // 26 and yOffset 6 give 20.
        i.top = float(bmFont_->base - g->yOffset) * bmScale;
        i.width = float(g->width) * bmScale;
        i.height = float(g->height) * bmScale;
        i.texture = t;
        // The page may sit at (px, py) inside a larger sheet, so its origin is added before
        // dividing by the texture's size.
        i.u0 = (px + float(g->x)) / t->getContentWidth();
        i.v0 = (py + float(g->y)) / t->getContentHeight();
        i.u1 = (px + float(g->x + g->width)) / t->getContentWidth();
        i.v1 = (py + float(g->y + g->height)) / t->getContentHeight();
        return i;
    };
    auto kern = [&](uint32_t a, uint32_t b) -> float {
        if (atlas) return atlas->font()->getKerning(a, b);
        return float(bmFont_->kerning(a, b)) * bmScale;
    };

    const float pad = float(effectSize);
    // A fixed box width takes precedence over maxLineWidth_. If neither is positive, only line
    // feeds break the text.
    float maxW = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    const bool wrapping = wrap_ && maxW > 0;
    // Padding is taken off both sides. The minimum of 1 keeps the width positive when the padding
    // exceeds the box.
    const float avail = std::max(1.f, maxW - 2 * pad);

    // Break into lines.
    std::vector<std::u32string> lines;
    {
        std::u32string cur;
        float width = 0;
        size_t lastBreak = std::u32string::npos;  // index in cur after which a break may come
        // Goes one step past the end, which acts like a line feed and stores the last line. A text
        // ending in a line feed therefore yields an empty last line.
        for (size_t i = 0; i <= cps.size(); ++i) {
            if (i == cps.size() || cps[i] == U'\n') {
                lines.push_back(cur);
                cur.clear();
                width = 0;
                lastBreak = std::u32string::npos;
                continue;
            }
            uint32_t c = cps[i];
            if (c == U'\r') continue;
            float adv = glyph(c).advance + kerning_ + (cur.empty() ? 0 : kern(cur.back(), c));
            // A space may hang over the edge, as trailing spaces are not measured. An empty line
            // takes its first character however wide it is, so the loop cannot stall.
            if (wrapping && !cur.empty() && width + adv > avail && c != U' ') {
                // Moves the part after the last break to the next line. If the d of "ab cd"
                // overflows, cur is "ab c" and lastBreak is 3: the line becomes "ab", and "c"
                // starts the next one.
                if (lastBreak != std::u32string::npos && lastBreak < cur.size()) {
                    std::u32string rest = cur.substr(lastBreak);
                    std::u32string head = cur.substr(0, lastBreak);
                    while (!head.empty() && head.back() == U' ') head.pop_back();
                    while (!rest.empty() && rest.front() == U' ') rest.erase(rest.begin());
                    lines.push_back(head);
                    cur = rest;
                } else {
                    // Either the line has no break point and is cut right here, or the break lies
                    // at its very end and nothing has to move.
                    std::u32string head = cur;
                    while (!head.empty() && head.back() == U' ') head.pop_back();
                    lines.push_back(head);
                    cur.clear();
                }
                lastBreak = std::u32string::npos;
                // The carried part is measured afresh, since its first character no longer has a
                // neighbour to kern with. The advance of c is renewed for the same reason.
                width = 0;
                for (size_t k = 0; k < cur.size(); ++k)
                    width += glyph(cur[k]).advance + kerning_ + (k ? kern(cur[k - 1], cur[k]) : 0);
                adv = glyph(c).advance + kerning_ + (cur.empty() ? 0 : kern(cur.back(), c));
            }
            // Allows a break before this character; the test after the push allows one behind it.
            if (isCJK(c) && !cur.empty()) lastBreak = cur.size();
            cur.push_back(c);
            width += adv;
            if (c == U' ' || isCJK(c)) lastBreak = cur.size();
        }
    }
    // An empty text has produced one empty line, which must not count towards the height.
    if (cps.empty()) lines.clear();

    // Measure each line exactly as it will be placed: pen advances and ink, trailing spaces excluded.
    struct Placed {
        uint32_t cp;
        float x;
        GlyphInfo g;
    };
    std::vector<std::vector<Placed>> placed(lines.size());
    std::vector<float> widths(lines.size(), 0);
    float widest = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        float pen = 0, right = 0;
        const auto& ln = lines[li];
        size_t end = ln.size();
        while (end > 0 && ln[end - 1] == U' ') --end;
        for (size_t k = 0; k < end; ++k) {
            if (k) pen += kern(ln[k - 1], ln[k]);
            GlyphInfo g = glyph(ln[k]);
            placed[li].push_back({ln[k], pen, g});
            // Takes the further of advance and ink, and leaves out the kerning after the last
            // glyph. Two glyphs of advance 10 with kerning_ 2 measure 22, not 24.
            right = std::max(right, pen + g.advance);
            if (g.drawable) right = std::max(right, pen + g.left + g.width);
            pen += g.advance + kerning_;
        }
        widths[li] = std::max(0.f, right);
        widest = std::max(widest, widths[li]);
    }
    lines_ = lines.size();
    const size_t n = lines.size();
    // Spacing lies between lines only: three lines of 20 with spacing 4 make 68.
    const float textH = n ? float(n) * lh + float(n - 1) * lineSpacing_ : 0.f;
    // A fixed dimension is used as it stands; otherwise the box wraps the text plus padding on
    // both sides.
    const float W = dimensions_.width > 0 ? dimensions_.width : (n ? widest + 2 * pad : 0.f);
    const float H = dimensions_.height > 0 ? dimensions_.height : (n ? textH + 2 * pad : 0.f);
    float top = H - pad;
    if (dimensions_.height > 0) {
        // top is the upper edge of the first line. With H 100 and textH 68 it is 84, which leaves
        // 16 above and 16 below.
        if (vAlign_ == TextVAlignment::CENTER) top = (H + textH) / 2.f;
        else if (vAlign_ == TextVAlignment::BOTTOM) top = textH + pad;
    }

    // Quads, pass by pass so the fill lies on top.
    std::vector<GlyphInfo> effectGlyphs;
    // Slants each quad about its baseline: a corner 20 above it moves 4 to the right, one below it
    // moves left.
    const float shear = italics_ ? 0.2f : 0.f;
    bool inkSet = false;
    auto emit = [&](int pass, const GlyphInfo& g, float x, float baseline, float dx, float dy, const Color4B& col) {
        if (!g.drawable) return;
        float x0 = x + g.left + dx, y1 = baseline + g.top + dy;
        float x1 = x0 + g.width, y0 = y1 - g.height;
        addQuad(pass, g.texture, x0, y0, x1, y1, g.u0, g.v0, g.u1, g.v1, col);
        if (shear != 0) {
            Quad& q = runs_.back().quads.back();
            q.tl.position.x += shear * (y1 - baseline);
            q.tr.position.x += shear * (y1 - baseline);
            q.bl.position.x += shear * (y0 - baseline);
            q.br.position.x += shear * (y0 - baseline);
        }
        // Shadow and glow stay out of the ink box, which covers outline and fill.
        if (pass >= 2) {
            Rect r(x0, y0, x1 - x0, y1 - y0);
            ink_ = inkSet ? ink_.unionWithRect(r) : r;
            inkSet = true;
        }
    };
    // From back to front: shadow, glow, outline or bold, fill. Finishing a pass for all lines
    // before the next keeps one line's effects from covering another's fill.
    const int passes[] = {0, 1, 2, 3};
    for (int pass : passes) {
        if (pass == 0 && !shadow_) continue;
        if (pass == 1 && !glowAtlas) continue;
        if (pass == 2 && !((outline_ || bold_) && effectAtlas)) continue;
        for (size_t li = 0; li < n; ++li) {
            float lineTop = top - float(li) * (lh + lineSpacing_);
            float baseline = lineTop - ascender;
            float x0 = pad;
            // Each line is aligned by its own width within the full box. Centring needs no padding
            // term, as it is equal on both sides.
            if (hAlign_ == TextHAlignment::CENTER) x0 = (W - widths[li]) / 2.f;
            else if (hAlign_ == TextHAlignment::RIGHT) x0 = W - pad - widths[li];
            for (const Placed& p : placed[li]) {
                if (pass == 0) {
                    // A shadow without blur reuses the fill glyph, merely shifted and recoloured.
                    GlyphInfo sg = shadowAtlas ? atlasGlyph(*shadowAtlas, p.cp) : p.g;
                    emit(0, sg, x0 + p.x, baseline, shadowOffset_.width, shadowOffset_.height, shadowColor_);
                } else if (pass == 3) {
                    emit(3, p.g, x0 + p.x, baseline, 0, 0, textColor_);
                } else if (pass == 1) {
                    emit(1, atlasGlyph(*glowAtlas, p.cp), x0 + p.x, baseline, 0, 0, glowColor_);
                } else {
                    Color4B col = outline_ ? outlineColor_ : textColor_;
                    emit(2, atlasGlyph(*effectAtlas, p.cp), x0 + p.x, baseline, 0, 0, col);
                }
            }
            if (pass == 3 && (underline_ || strike_) && widths[li] > 0) {
                // One sixteenth of the line height, rounded, but at least 1: a height of 40 gives
                // 3.
                float thick = std::max(1.f, std::round(lh / 16.f));
                float y = strike_ && !underline_ ? baseline + ascender * 0.3f : baseline - thick * 1.5f;
                Texture2D* white = TextureCache::getInstance().getWhiteTexture();
                // The bar is a stretched white texture tinted with the text colour. Pass number 4
                // keeps it in a run apart from the glyphs.
                addQuad(4, white, x0, y, x0 + widths[li], y + thick, 0, 0, 1, 1, textColor_);
            }
        }
    }
    // Atlas pages are refreshed once all glyphs of the text are in.
    if (atlas)
        for (int p = 0; p < atlas->pageCount(); ++p) atlas->pageTexture(p);
    for (auto* a : {effectAtlas.get(), shadowAtlas.get(), glowAtlas.get()})
        if (a)
            for (int p = 0; p < a->pageCount(); ++p) a->pageTexture(p);
    Node::setContentSize(Size(W, H));
}

// Lays the text out on a temporary label with this label's font and effects and returns its box.
// Colours are left out because they do not affect the size. Any new setting that changes metrics
// must be copied here too, or measured and drawn sizes will drift apart.
Size Label::measureText(const std::string& text) const {
    Label probe;
    probe.type_ = type_;
    probe.ttf_ = ttf_;
    probe.systemFont_ = systemFont_;
    probe.bmFile_ = bmFile_;
    probe.bmSize_ = bmSize_;
    probe.bmFont_ = bmFont_;
    probe.bmPages_ = bmPages_;
    probe.outline_ = outline_;
    probe.shadow_ = shadow_;
    probe.glow_ = glow_;
    probe.bold_ = bold_;
    probe.italics_ = italics_;
    probe.underline_ = underline_;
    probe.strike_ = strike_;
    probe.outlineSize_ = outlineSize_;
    probe.shadowBlur_ = shadowBlur_;
    probe.shadowOffset_ = shadowOffset_;
    probe.lineSpacing_ = lineSpacing_;
    probe.kerning_ = kerning_;
    // Wrapping is off, and dimensions_ and maxLineWidth_ are not copied, so the result is the
    // natural size of the text.
    probe.wrap_ = false;
    probe.text_ = text;
    probe.layout();
    return probe.getContentSize();
}

Size Label::measureSubstring(size_t count) const { return measureText(utf8::substr(text_, 0, count)); }

// Combines each run's own colour with the node's displayed colour and opacity, premultiplied. The
// run's colour stays untouched, so repeated calls do not fade it. Red 200 at alpha 255, with a
// white node at opacity 128, gives alpha 128 and red 100.
void Label::applyColors() {
    colorsDirty_ = false;
    const unsigned op = displayedOpacity_;
    for (GlyphRun& r : runs_) {
        unsigned a = unsigned(r.color.a) * op / 255;
        Color4B c(uint8_t(r.color.r * displayedColor_.r / 255 * a / 255),
                  uint8_t(r.color.g * displayedColor_.g / 255 * a / 255),
                  uint8_t(r.color.b * displayedColor_.b / 255 * a / 255), uint8_t(a));
        for (Quad& q : r.quads) q.tl.color = q.tr.color = q.bl.color = q.br.color = c;
    }
}

void Label::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
    if (runs_.empty()) return;
    // Done here rather than in the setters, so several changes between two frames cost one pass
    // over the quads.
    if (colorsDirty_) applyColors();
    for (const GlyphRun& r : runs_) {
        if (r.quads.empty()) continue;
        RenderMaterial m;
        m.texture = r.texture;
        m.program = kProgramPositionTextureColor;
        m.blend = BlendFunc::ALPHA_PREMULTIPLIED;
        // One command holds at most 16383 quads (16-bit indices).
        for (size_t first = 0; first < r.quads.size(); first += 16383) {
            // 20000 quads go out as 16383 and 3617. A full command has 65532 vertices.
            size_t cnt = std::min<size_t>(16383, r.quads.size() - first);
            renderer.addQuads(m, transform, r.quads.data() + first, uint32_t(cnt), "label");
        }
    }
}

}  // namespace engine
