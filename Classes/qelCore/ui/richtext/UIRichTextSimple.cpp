/*
 * Shows one block of marked-up, translated text inside a fixed layout box, either directly or in a
 * scrolling list. Building from layout data or from create() both end in setString(), which
 * translates, has the markup parsed and laid out by rebuild(), and then places the result with
 * setAnchorType(). Two extra tags, aniplayer and netImage, put animations and downloaded pictures
 * between the words. Because the tag table is shared by the whole program, parsingWidget() records
 * which widget is parsing, so that a picture arriving later makes the right widget lay itself out
 * again.
 */
#include "qelCore/ui/richtext/UIRichTextSimple.h"

#include <cmath>
#include <memory>

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/i18n/MultiLanguageManager.h"
#include "qelCore/online/ServerFunction.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/richtext/RichText.h"

namespace fw {

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// The widget whose text is being parsed right now: the tag handlers bind what they start to it.
UIRichTextSimple*& parsingWidget() {
    // This is a plain pointer that keeps nothing alive. It is set only while rebuild() parses, and
    // the destructor clears it if it still points at the dying widget.
    static UIRichTextSimple* w = nullptr;
    return w;
}

std::string translate(const std::string& text) {
    return MultiLanguageManager::getInstance().getString(text, MultiLanguageManager::kTable1, true);
}

// Reads the number as a double and cuts off the fraction, so "12.7" gives 12 and "12px" also gives
// 12. Missing, empty, non-numeric or non-finite values, and those beyond one million either way,
// give def. The range test has to come before the cast, since converting a double that does not
// fit an int is undefined.
int intAttribute(const engine::ValueMap& a, const char* key, int def) {
    auto it = a.find(key);
    if (it == a.end()) return def;
    const std::string s = it->second.asString();
    if (s.empty()) return def;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || !std::isfinite(v) || v > 1e6 || v < -1e6) return def;
    return int(v);
}

// There is no range limit here, but a number too large for a float becomes infinity and so gives
// def, as does text that does not start with a number.
float floatAttribute(const engine::ValueMap& a, const char* key, float def) {
    auto it = a.find(key);
    if (it == a.end()) return def;
    const std::string s = it->second.asString();
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (end == s.c_str() || !std::isfinite(v)) return def;
    return v;
}

std::string stringAttribute(const engine::ValueMap& a, const char* key) {
    auto it = a.find(key);
    return it == a.end() ? std::string() : it->second.asString();
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The host of an http(s) address, lower-case ("" when there is none).
std::string hostOf(const std::string& url) {
    // Takes what lies between "://" and the first slash, question mark or hash, then drops the
    // port: an authority of "Example.com:8080" gives "example.com". The result is lower-case, so
    // two hosts can be compared with ==.
    const auto p = url.find("://");
    if (p == std::string::npos) return "";
    size_t start = p + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (authority.find('@') != std::string::npos) return "";  // user info hides the real host
    const auto colon = authority.rfind(':');
    if (colon != std::string::npos) authority = authority.substr(0, colon);
    for (char& c : authority) c = char(std::tolower(static_cast<unsigned char>(c)));
    return authority;
}

// An element with no style change that only breaks the line. The tag handlers below return it when
// their attributes are not enough to build a node, so a bad tag still yields a valid element.
RichText::StyleResult newLine() {
    return RichText::StyleResult(engine::ValueMap(), RichElementNewLine::create(0, engine::Color3B::WHITE, 255));
}

}  // namespace

// One set of settings serves all widgets. The caller gets a reference, so a change applies from
// the next isNetImageAllowed() call on.
UIRichTextSimple::NetImageSettings& UIRichTextSimple::netImageSettings() {
    static NetImageSettings s;
    return s;
}

// The checks run from cheap to costly: characters, scheme, host, then the prefix list. Plain http
// passes only for the local machine, and even then the address must still match a prefix. With no
// prefixes configured nothing is allowed.
bool UIRichTextSimple::isNetImageAllowed(const std::string& url) {
    if (url.empty() || url.find_first_of(" \t\r\n\\") != std::string::npos) return false;
    const bool https = startsWith(url, "https://");
    const bool http = startsWith(url, "http://");
    if (!https && !http) return false;
    const std::string host = hostOf(url);
    if (host.empty()) return false;
    if (http && host != "127.0.0.1" && host != "localhost") return false;
    // The list is copied so that the prefixes from prefixSource join only this check and do not
    // pile up in the shared settings. The source is asked again on each call that gets this far.
    std::vector<std::string> prefixes = netImageSettings().allowedPrefixes;
    if (netImageSettings().prefixSource) {
        const std::vector<std::string> more = netImageSettings().prefixSource();
        prefixes.insert(prefixes.end(), more.begin(), more.end());
    }
    for (const std::string& prefix : prefixes) {
        // A prefix must name at least scheme and host, so "https://" alone allows nothing.
        if (prefix.empty() || hostOf(prefix).empty()) continue;
        // Both tests are needed. As text alone, a prefix ending in "example.com" would also match
        // a host named "example.com.other"; comparing whole hosts rules that out. The text
        // comparison is case-sensitive, unlike the host comparison.
        if (startsWith(url, prefix) && hostOf(prefix) == host) return true;
    }
    return false;
}

// This path runs initWith() instead of init(), so the layout tables are not read and the box, line
// mode and spacing come from the arguments.
UIRichTextSimple* UIRichTextSimple::create(const std::string& text, const Rect& rect, bool singleLine,
                                           float verticalSpace) {
    return engine::createInit(new UIRichTextSimple(), [&](UIRichTextSimple& w) {
        return w.initWith(text, rect, singleLine, verticalSpace);
    });
}

// Setting fromData_ here is what makes init() go on to initFromData(); data_ must therefore
// describe this control's fields before init() runs.
UIRichTextSimple::UIRichTextSimple(const std::string& form, const std::string& element,
                                   const UISourceControlData& data)
    : UIBase(form, element), data_(data), fromData_(true) {}

UIRichTextSimple::~UIRichTextSimple() {
    if (parsingWidget() == this) parsingWidget() = nullptr;
}

bool UIRichTextSimple::init() {
    if (!UIBase::init()) return false;
    if (fromData_) return initFromData();
    return true;
}

bool UIRichTextSimple::initFromData() {
    UIManager& m = UIManager::getInstance();
    const int fi = getFormIndex(), ei = getElementIndex();
    const int x = m.getBlockDataByType(fi, ei, kLayoutX), y = m.getBlockDataByType(fi, ei, kLayoutY);
    const int w = m.getBlockDataByType(fi, ei, kLayoutWidth), h = m.getBlockDataByType(fi, ei, kLayoutHeight);
    setUIZOrder(m.getBlockDataByType(fi, ei, kLayoutZOrder));
    setLocalZOrder(getUIZOrder());
    layoutRect_ = Rect(float(x), float(y), float(w), float(h));
    // The layout rectangle gives a corner, while the widget is anchored at its middle, so half the
    // size is added first: x 10 and width 101 give 60.5. Dividing by 2.f keeps the half that
    // integer division would lose.
    const Vec2 p = Tools::ConvertPointFromGL(Vec2(x + w / 2.f, y + h / 2.f));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPosition(p);
    homePosition_ = p;
    setContentSize(Size(float(w), float(h)));
    boxWidth_ = w;
    boxHeight_ = h;

    setEnterActionId(m.getFieldInt(data_, 1, -1));
    setOutActionId(m.getFieldInt(data_, 2, -1));
    const std::string translated = translate(m.getFieldString(data_, 3));
    singleLine_ = m.getFieldInt(data_, 4) == 1;
    scrollable_ = m.getFieldInt(data_, 9) == 1;
    verticalSpace_ = m.getFieldFloat(data_, 8);

    richText_ = RichText::create();
    if (!richText_) return false;
    richText_->setContentSize(getContentSize());
    richText_->setFontFace(m.getFieldString(data_, 5));
    richText_->setFontSize(m.getFieldFloat(data_, 7, 12.f));
    // The colour is packed as red, green, blue from the high byte down, and each cast keeps the
    // low eight bits: 0xff8000 becomes 255, 128, 0. A missing field means white. It is passed on
    // as a string because setFontColor() takes one.
    const unsigned rgb = m.getFieldUInt(data_, 6, 0xffffff);
    richText_->setFontColor(
        RichText::stringWithColor3B(engine::Color3B(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb))));
    richText_->setVerticalSpace(verticalSpace_);
    richText_->setCascadeOpacityEnabled(true);
    richText_->setCascadeColorEnabled(true);
    // The tags have to be in the table before setString() below parses the text, since unknown
    // tags are ignored and their pictures would not appear.
    addAniPlayerTagDescription();

    if (!scrollable_) {
        // The qualified call goes straight to the engine's node and skips any addChild() override
        // in the classes between. The list view below is added in the same way.
        engine::Node::addChild(richText_);
    } else {
        listView_ = engine::ui::ListView::create();
        listView_->setMagneticAllowedOutOfBoundary(false);
        listView_->setCascadeOpacityEnabled(true);
        listView_->setCascadeColorEnabled(true);
        listView_->setClippingEnabled(true);
        listView_->setDirection(singleLine_ ? engine::ui::ScrollView::Direction::HORIZONTAL
                                            : engine::ui::ScrollView::Direction::VERTICAL);
        listView_->setBounceEnabled(true);
        listView_->setScrollBarEnabled(true);
        listView_->setTouchEnabled(true);
        listView_->setContentSize(Size(float(boxWidth_), float(boxHeight_)));
        listView_->setPosition(Vec2(-float(boxWidth_ / 2), -float(boxHeight_ / 2)));
        listContainer_ = engine::ui::Layout::create();
        listContainer_->setTouchEnabled(true);
        listContainer_->setCascadeOpacityEnabled(true);
        listContainer_->setCascadeColorEnabled(true);
        listContainer_->addChild(richText_);
        listView_->pushBackCustomItem(listContainer_);
        engine::Node::addChild(listView_);
    }
    // This must follow the creation of the list view and its container, because setString() ends
    // in setAnchorType(), which uses both when scrollable_ is set. The anchor from the data is
    // applied afterwards and repeats only the placement, not the parsing.
    setString(translated);
    setAnchorType(static_cast<UIAnchorType>(m.getFieldInt(data_, 0)));
    if (m.getBlockDataByType(fi, ei, kLayoutHidden) == 1) setVisible(false);
    return true;
}

bool UIRichTextSimple::initWith(const std::string& text, const Rect& rect, bool singleLine, float verticalSpace) {
    if (!UIBase::init()) return false;
    setUIZOrder(0);
    boxWidth_ = int32_t(rect.size.width);
    boxHeight_ = int32_t(rect.size.height);
    layoutRect_ = rect;
    const Vec2 p = Tools::ConvertPointFromGL(
        Vec2(rect.origin.x + rect.size.width / 2.f, rect.origin.y + rect.size.height / 2.f));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPosition(p);
    homePosition_ = p;
    setContentSize(rect.size);
    setUIElementName("", "");
    verticalSpace_ = verticalSpace;
    richText_ = RichText::create();
    if (!richText_) return false;
    richText_->setContentSize(getContentSize());
    richText_->setVerticalSpace(verticalSpace);
    richText_->setCascadeOpacityEnabled(true);
    richText_->setCascadeColorEnabled(true);
    singleLine_ = singleLine;
    addAniPlayerTagDescription();
    engine::Node::addChild(richText_);
    setString(text);
    setAnchorType(Center);
    return true;
}

// Expects richText_ to exist; the setString() overloads check that first. Text that does not parse
// is only logged, and the layout still runs on whatever elements there are.
void UIRichTextSimple::rebuild(const std::string& translated) {
    richText_->removeAllElements();
    UIRichTextSimple* previous = parsingWidget();
    parsingWidget() = this;
    // The current settings stay; only the elements are made again.
    if (!richText_->initWithXML(translated, engine::ValueMap(), nullptr))
        engine::logWarning("UIRichTextSimple %s/%s: text is not well-formed markup", getFormName().c_str(),
                           getElementName().c_str());
    // Puts back the earlier widget rather than null, so if a tag handler causes another widget to
    // rebuild during parsing, the outer widget is again the current one when the inner one
    // finishes.
    parsingWidget() = previous;
    richText_->ignoreContentAdaptWithSize(singleLine_);
    richText_->formatText();
}

// The text is stored before translation, so a later setString(getString()) starts from the same
// input. The anchor is applied again because the new text usually has another size, and centring
// depends on it.
void UIRichTextSimple::setString(const std::string& text) {
    if (!richText_) return;
    text_ = text;
    rebuild(translate(text));
    setAnchorType(anchorType_);
}

void UIRichTextSimple::setString(const std::string& text, bool doTranslate) {
    if (!doTranslate) {
        setString(text);
        return;
    }
    if (!richText_) return;
    rebuild(translate(text));
}

void UIRichTextSimple::setString(int n) { setString(std::to_string(n)); }

// Adds one vertical space per row to the laid-out height: three rows, a space of 4 and a height of
// 60 give 72. The figures come from the last formatText(), so a layout must have run since the
// text or box last changed.
Size UIRichTextSimple::getRealSize() {
    if (!richText_) return Size();
    const Size real = richText_->getRealSize();
    realSizeCache_ = Size(real.width, verticalSpace_ * float(richText_->getRenderRowCount()) + real.height);
    return realSizeCache_;
}

int UIRichTextSimple::getRenderElementsRowCount() const {
    return richText_ ? richText_->getRenderRowCount() : 0;
}

// Places the widget from layoutRect_ and its parent, then places the text inside it. It can be
// called again at any time, for instance after the widget gets a parent, because it works from the
// stored rectangle and not from the current position.
void UIRichTextSimple::setAnchorType(UIAnchorType type) {
    anchorType_ = type;
    if (!richText_) return;
    Rect box = layoutRect_;
    Vec2 corner(box.origin.x, box.origin.y);
    bool relative = false;
    if (auto* parent = dynamic_cast<UIBase*>(getParent())) {
        const Rect& pr = parent->getLayoutRect();
        // A parent whose layout rectangle is all zero counts as having none, and the screen
        // conversion is used instead.
        if (pr.size.width != 0 || pr.size.height != 0 || pr.origin.x != 0 || pr.origin.y != 0) {
            // The corner is measured from the parent's centre with y turned upward. For a parent
            // at 100, 100 of size 200 by 100, the centre is 200, 150, so a box at 120, 110 gets
            // the corner -80, 40.
            corner = Vec2(box.origin.x - (pr.origin.x + pr.size.width / 2),
                          -(box.origin.y - (pr.origin.y + pr.size.height / 2)));
            relative = true;
        }
    }
    // Editor coordinates (y down from the top) into node space; relative corners are y-up already.
    auto fromEditor = [&](float ex, float ey) {
        return relative ? Vec2(ex, ey) : Tools::ConvertPointFromGL(Vec2(ex, ey));
    };
    const float sign = relative ? -1.f : 1.f;  // y grows downward in editor coordinates
    const Vec2 topLeft = fromEditor(corner.x, corner.y);
    // The sign makes "half a height down" right in both systems. Continuing the example above, a
    // box of 40 by 20 has its centre at -80 + 20, 40 - 10, which is -60, 30.
    const Vec2 centre = fromEditor(corner.x + box.size.width / 2, corner.y + sign * box.size.height / 2);
    engine::Node::setContentSize(box.size);
    // Offsets below are from the element's centre; children sit in the node space of its content box.
    const Vec2 middle(box.size.width / 2, box.size.height / 2);
    if (!scrollable_) {
        // The layout must be up to date before getRealSize(), which reads its size and row count.
        richText_->formatText();
        const Size real = getRealSize();
        if (type == TopLeft) {
            // Here the widget itself sits on the box's top left corner, so the text is moved half
            // a box right and down from it and still ends up at the centre of the layout box.
            richText_->setPosition(middle + Vec2(box.size.width / 2, -box.size.height / 2));
            setPosition(topLeft);
        } else {
            // Any type other than TopLeft is centred. The shift is half the free space: in a box
            // of 200 by 100, text of 120 by 40 moves 40 right and 30 down.
            richText_->setPosition(
                middle + Vec2((box.size.width - real.width) / 2, (real.height - box.size.height) / 2));
            setPosition(centre);
        }
    } else {
        // When scrolling, the anchor type has no effect: the list fills the box and the widget is
        // put at its centre.
        listView_->setPosition(middle + Vec2(-float(boxWidth_ / 2), -float(boxHeight_ / 2)));
        richText_->formatText();
        const Size real = richText_->getRealSize();
        const float textHeight = verticalSpace_ * float(richText_->getRenderRowCount()) + real.height;
        listContainer_->setContentSize(Size(real.width, textHeight));
        // The text is placed half a box below the container's top, so reading starts at the first
        // row: with text 300 high in a box of 100, y is 250. A single line is centred on its own
        // width instead, as it scrolls sideways.
        richText_->setPosition(Vec2(singleLine_ ? real.width / 2 : float(boxWidth_ / 2),
                                    textHeight - float(boxHeight_ / 2)));
        listView_->forceDoLayout();
        listView_->setInnerContainerSize(Size(box.size.width, textHeight));
        setPosition(centre);
    }
    homePosition_ = getPosition();
}

// Each widget registers these tags again and so replaces the handlers of the one before. That
// works because aniplayer captures nothing, and netImage turns to its captured widget only when no
// parsing is under way.
void UIRichTextSimple::addAniPlayerTagDescription() {
    std::weak_ptr<NullClass> registrar = lifeToken();
    UIRichTextSimple* self = this;
    RichText::setTagDescription("aniplayer", false, [](const engine::ValueMap& a) {
        const std::string name = stringAttribute(a, "name");
        const int action = intAttribute(a, "action", -1);
        if (name.empty() || action < 0) return newLine();
        AniPlayer* player = AniPlayer::create(name, action, 0, true, ANI_PLAY_LOOP, ANI_PLAY_FORWARD);
        if (!player) return newLine();
        Rect boxRect;
        if (player->getPlayer()) boxRect = player->getPlayer()->getCollisionBox();
        const float sx = floatAttribute(a, "scaleX", 1.f), sy = floatAttribute(a, "scaleY", 1.f);
        player->setColor(RichText::color3BWithString(a.count("color") ? a.at("color").asString() : "#ffffff"));
        // The animation is scaled, but rows are measured by the unscaled holder, so the holder
        // gets the scaled size: a collision box of 40 by 20 at scale 2 takes 80 by 40. Without an
        // inner player the size is zero.
        const Size size(sx * boxRect.size.width, sy * boxRect.size.height);
        player->setContentSize(size);
        player->setScaleX(sx);
        player->setScaleY(sy);
        player->setPosition(Vec2(size.width / 2, size.height / 2));
        engine::Node* holder = engine::Node::create();
        holder->setContentSize(size);
        holder->setCascadeOpacityEnabled(true);
        holder->addChild(player);
        return RichText::StyleResult(engine::ValueMap(),
                                     RichElementCustomNode::create(0, engine::Color3B::WHITE, 255, holder));
    });
    RichText::setTagDescription("netImage", false, [registrar, self](const engine::ValueMap& a) {
        const std::string url = stringAttribute(a, "url");
        const std::string fallback = stringAttribute(a, "default");
        const int width = intAttribute(a, "width", -1);
        const int height = intAttribute(a, "height", -1);
        engine::Sprite* sprite = engine::Sprite::create();
        if (!sprite || url.empty()) return newLine();
        engine::TextureCache& cache = engine::TextureCache::getInstance();
        engine::Texture2D* texture = cache.getTextureForKey(url);
        auto sizeSprite = [width, height](engine::Sprite* s, engine::Texture2D* t) {
            // A value of -1 means the texture's own size, and each side is treated separately
            // without keeping proportions: width 64 alone on a texture of 128 by 32 gives 64 by
            // 32.
            if (width == -1 && height == -1) return;
            const Size natural = t ? Size(t->getContentWidth(), t->getContentHeight()) : Size();
            s->setContentSize(Size(width != -1 ? float(width) : natural.width,
                                   height != -1 ? float(height) : natural.height));
        };
        // A picture already in the cache is used at once. Otherwise the default picture, if one is
        // named, is shown, and a download starts only for an allowed address.
        if (!texture) {
            texture = fallback.empty() ? nullptr : cache.addImage(fallback);
            // The widget whose text shows the picture lays it out again; the one that registered the
            // tags only when nothing is being parsed (a direct call of the handler).
            UIRichTextSimple* owner = parsingWidget() ? parsingWidget() : self;
            // The weak token is what tells the late callback whether the plain owner pointer may
            // still be used.
            std::weak_ptr<NullClass> ownerLife = parsingWidget() ? parsingWidget()->lifeToken() : registrar;
            if (isNetImageAllowed(url)) {
                // The callback holds its own reference, because the text may be rebuilt and the
                // sprite's holder dropped before the picture arrives.
                engine::RefPtr<engine::Sprite> keep(sprite);
                ServerFunction::getInstance().cacheImage(
                    url, [keep, owner, ownerLife, width, height, sizeSprite](engine::Texture2D* t) {
                        if (!t) return;
                        keep->initWithTexture(t);
                        sizeSprite(keep.get(), t);
                        // With both sides given, the space in the row was right from the start and
                        // swapping the texture is enough. Otherwise the size becomes known only
                        // now, and the owner has to parse and lay out its current text again.
                        if (width != -1 && height != -1) return;
                        if (ownerLife.expired()) return;
                        owner->setString(owner->getString());
                    });
            } else {
                engine::logWarning("netImage: \"%s\" is not on the allowed list; showing the default picture",
                                   url.c_str());
            }
        }
        if (texture) sprite->initWithTexture(texture);
        sizeSprite(sprite, texture);
        // With neither a texture nor a given size the holder is empty, so the pending picture
        // takes no room in the row.
        const Size size = texture || width != -1 || height != -1 ? sprite->getContentSize() : Size();
        engine::Node* holder = engine::Node::create();
        holder->setContentSize(size);
        holder->setCascadeOpacityEnabled(true);
        sprite->setPosition(Vec2(size.width / 2, size.height / 2));
        holder->addChild(sprite);
        return RichText::StyleResult(engine::ValueMap(),
                                     RichElementCustomNode::create(0, engine::Color3B::WHITE, 255, holder));
    });
}

// Has to run before layouts containing this control type are built, so that they can find a
// creator for it.
void addUIRichTextCreater() {
    addUIDefaultCreater(UIRichTextSimple::kSourceControlType, "UIRichTextSimple",
                        makeUIControlCreater<UIRichTextSimple>());
}

}  // namespace fw
