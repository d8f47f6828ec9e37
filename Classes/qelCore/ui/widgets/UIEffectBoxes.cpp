/*
 * Builds the form elements that show a single effect or picture. Each constructor only stores the
 * source data; initFromForm() then reads its fields by number, places the box and adds the visual
 * as a child. A visual that cannot be created leaves its pointer null and the build still returns
 * true, so later methods test for null. Video boxes also register in one shared cache, through
 * which their players are paused and resumed together. The clip box finishes its work later, when
 * its child elements exist and can be moved under the clipping node.
 */
#include "qelCore/ui/widgets/UIEffectBoxes.h"

#include <algorithm>

#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Scene.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/VideoPlayer.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/shader/ShaderManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UISheetFrames.h"
#include "qelCore/ui/widgets/WidgetSupport.h"

namespace fw {

using engine::Rect;
using engine::Size;
using engine::Vec2;
using namespace widget;

namespace {
// The common placement, the enter and out actions, anchor type 0 and the hidden flag.
void commonBuild(UIBase* box, int enter, int out) {
    box->placeFromLayout();
    box->setEnterActionId(enter);
    box->setOutActionId(out);
}
// Only ever hides: any layout value other than 1 leaves the visibility as it was.
void hideByLayout(UIBase* box) {
    if (layoutValue(box, kLayoutHidden) == 1) box->setVisible(false);
}
std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    // Cannot fail here, because a non-blank character was found above. For "  ab " a is 2 and b is
    // 3, so two characters are kept; blanks inside the text stay.
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}
}  // namespace

// ---------------------------------------------------------------- particle box

UIParticleBox::UIParticleBox(const std::string& form, const std::string& element,
                             const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

UIParticleBox::~UIParticleBox() = default;

// One field names either a particle group or a particle file, and the group is tried first. A name
// that is neither leaves the box empty.
bool UIParticleBox::initFromForm() {
    const UISourceControlData& d = data_;
    commonBuild(this, fieldInt(d, 0, -1), fieldInt(d, 1, -1));
    const float delay = fieldFloat(d, 2);
    effectName_ = fieldString(d, 3);
    autoRemove_ = fieldInt(d, 4) != 0;
    ExtendParticleDataManager& pm = ExtendParticleDataManager::getInstance();
    if (!effectName_.empty() && pm.hasParticleGroup(effectName_)) {
        group_ = pm.createParticleGroupByName(effectName_);
        if (group_) {
            group_->setPosition(Vec2::ZERO);
            addChild(group_.get());
            if (delay > 0) {
                // Hidden and held still until the delay runs out, so that it then starts from its beginning.
                group_->setVisible(false);
                group_->setPauseEmissions(true);
                // While this is set, setVisible() does not call showGroup(). With a delay of 2
                // seconds, a setVisible(true) after 0.5 seconds therefore leaves the group hidden
                // until the 2 seconds are over.
                delayPending_ = true;
                runAction(engine::Sequence::create({engine::DelayTime::create(delay), engine::CallFunc::create([this] {
                                                        delayPending_ = false;
                                                        showGroup();
                                                    })}));
            }
        }
    } else if (!effectName_.empty() && engine::FileUtils::getInstance().isFileExist(effectName_)) {
        system_ = engine::ParticleSystemQuad::create(effectName_);
        if (system_) {
            // Clamped before the cast so that it names one of the values 0 to 2: a field of 7
            // becomes 2 and -1 becomes 0.
            const int pos = std::max(0, std::min(2, fieldInt(d, 5)));
            system_->setPositionType(static_cast<engine::ParticleSystemQuad::PositionType>(pos));
            system_->setPosition(Vec2::ZERO);
            addChild(system_.get());
            if (delay > 0) {
                // A stopped, empty system with auto-remove goes at its next step: the flag waits for the start.
                system_->stopSystem();
                runAction(engine::Sequence::create({engine::DelayTime::create(delay), engine::CallFunc::create([this] {
                                                        // The system may have been taken out of the box
                                                        // during the delay; it is then left alone.
                                                        if (system_->getParent() != this) return;
                                                        system_->resetSystem();
                                                        system_->setAutoRemoveOnFinish(autoRemove_);
                                                    })}));
            } else {
                system_->setAutoRemoveOnFinish(autoRemove_);
            }
        }
    }
    hideByLayout(this);
    return true;
}

// With auto-remove, a finished system leaves its parent while system_ still refers to it.
// Comparing the parent makes callers see null instead of a detached node.
engine::ParticleSystemQuad* UIParticleBox::getParticleSystem() const {
    return system_ && system_->getParent() == this ? system_.get() : nullptr;
}

ParticleGroup* UIParticleBox::getParticleGroup() const {
    return group_ && group_->getParent() == this ? group_.get() : nullptr;
}

// Starts the group over. If it is no longer a child of this box, a new one of the same name takes
// its place; if that cannot be created, group_ keeps its old value and the next call tries again.
void UIParticleBox::showGroup() {
    if (!group_) return;
    if (group_->getParent() != this) {
        ParticleGroup* fresh = ExtendParticleDataManager::getInstance().createParticleGroupByName(effectName_);
        if (!fresh) return;
        group_ = fresh;
        group_->setPosition(Vec2::ZERO);
        addChild(group_.get());
    }
    // Emission is released first, so the restart in the next step does not begin with a paused
    // group.
    group_->setPauseEmissions(false);
    group_->setVisible(true);  // also restarts it
}

void UIParticleBox::reset() {
    // Acts on a particle file only, never on a group. A system with auto-remove is not restarted,
    // and the getter rules out a null or detached one.
    if (!autoRemove_ && getParticleSystem()) system_->resetSystem();
}

void UIParticleBox::setVisible(bool v) {
    UIBase::setVisible(v);
    // Every setVisible(true) restarts the group once the delay is over, even if the box was
    // visible already. A particle file is not restarted here.
    if (v && group_ && !delayPending_) showGroup();
}

// ---------------------------------------------------------------- nine-slice box

UIScale9SpriteBox::UIScale9SpriteBox(const std::string& form, const std::string& element,
                                     const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

bool UIScale9SpriteBox::initFromForm() {
    const UISourceControlData& d = data_;
    placeFromLayout();
    const uint32_t backdrop = fieldUInt(d, 7);
    // A colour value of 0 means that there is no backdrop.
    if (backdrop != 0) {
        const Size ds = GlobleConfig::getInstance().designSize;
        backdrop_ = engine::LayerColor::create(rgbaOf(backdrop), ds.width, ds.height);
        if (backdrop_) {
            backdrop_->setCascadeColorEnabled(true);
            backdrop_->setCascadeOpacityEnabled(true);
            // Makes the centred anchor count, so that the layer sits on the middle of the box and
            // the scale below grows it evenly to all sides.
            backdrop_->setIgnoreAnchorPointForPosition(false);
            backdrop_->setAnchorPoint(Vec2(0.5f, 0.5f));
            backdrop_->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
            // Large enough to cover the screen wherever the box lies: a design width of 1000
            // becomes 10,000,000 units. The z order of -1 keeps the layer behind the picture.
            backdrop_->setScale(10000.f);
            addChild(backdrop_, -1);
        }
    }
    touchMode_ = fieldInt(d, 8);
    outsideActionId_ = fieldInt(d, 9, -1);
    if (touchMode_ == 1 || touchMode_ == 2) {
        // The callbacks are tested when a touch comes, not now, so touchEnter_ and touchEnd_ can
        // be set or cleared after the build.
        listenBoxTouches(
            this, touchMode_, outsideActionId_, false, [this] { if (touchEnter_) touchEnter_(this); },
            [this] { if (touchEnd_) touchEnd_(this); });
    } else if (touchMode_ != 0) {
        // Other modes: a listener that takes nothing.
        auto* l = addOneByOne(this, true);
        l->onTouchBegan = [](engine::Touch*, engine::Event*) { return false; };
        widget::listen(this, l);
        setTouchListener(l);
    }
    setEnterActionId(fieldInt(d, 0, -1));
    setOutActionId(fieldInt(d, 1, -1));
    const std::string picture = fieldString(d, 2);
    // A picture that lies on the clip sheet draws from its frame there (the insets are the picture's,
    // measured in the frame), so the box's quads join the form's clips in one draw. The dissolve samples
    // its map at the picture's own texture coordinates, so a dissolving box keeps the picture's file.
    const bool dissolves = layoutValue(this, kLayoutNineSlice) == 1;
    engine::SpriteFrame* frame = dissolves ? nullptr : uiSheetFrame(picture);
    if (frame) {
        sprite_ = engine::Scale9Sprite::createWithSpriteFrame(frame);
    } else if (!picture.empty() && engine::FileUtils::getInstance().isFileExist(picture)) {
        sprite_ = engine::Scale9Sprite::create(picture);
    }
    if (sprite_) {
        sprite_->setInsetLeft(fieldFloat(d, 3));
        sprite_->setInsetRight(fieldFloat(d, 4));
        sprite_->setInsetTop(fieldFloat(d, 5));
        sprite_->setInsetBottom(fieldFloat(d, 6));
        sprite_->setContentSize(getContentSize());
        sprite_->setCascadeColorEnabled(true);
        sprite_->setCascadeOpacityEnabled(true);
        sprite_->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
        if (dissolves) {
            engine::Texture2D* tex = engine::TextureCache::getInstance().addImage(kDissolveTexture);
            if (engine::GLProgramState* st = ShaderManager::getInstance().getOrCreateWithGLProgram(kDissolveShader, true)) {
                sprite_->setGLProgramState(st);
                // The map is bound only if its file loaded. The values set here stay reachable
                // through getBaseGLProgramState(), which returns the sprite's state, or null for a
                // box without a picture.
                if (tex) st->setUniformTexture("_DissolveMap", tex);
                st->setUniformFloat("_DissolveThreshold", 0.f);
                st->setUniformVec4("_Color", 0, 0, 0, 0);
            }
        }
        addChild(sprite_);
    }
    hideByLayout(this);
    return true;
}

engine::GLProgramState* UIScale9SpriteBox::getBaseGLProgramState() const {
    return sprite_ ? sprite_->getGLProgramState() : nullptr;
}

void UIScale9SpriteBox::onFormReadyLogic() {
    Size scaled;
    // A result below 2 leaves the size alone. Otherwise the picture has to follow by hand, since
    // its size and centre were copied from the box at build time: a new size of 200 x 80 puts it
    // at (100, 40).
    if (relayoutFromLayout(this, scaled) < 2) return;
    setContentSize(scaled);
    if (sprite_) {
        sprite_->setContentSize(getContentSize());
        sprite_->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
    }
}

// ---------------------------------------------------------------- video box and its cache

UIVideoPlayBoxCache& UIVideoPlayBoxCache::getInstance() {
    // Never deleted, so a box destroyed while the program ends can still call remove() on it.
    static auto* cache = new UIVideoPlayBoxCache();
    return *cache;
}

void UIVideoPlayBoxCache::pauseAllVideoBoxPlayingStatus() {
    // The keys are raw pointers. They stay valid because a box adds itself in initFromForm() and
    // its destructor takes it out. A box without a player is still marked.
    for (auto& [box, mark] : marks_) {
        if (box->getPlayer()) box->getPlayer()->pause();
        mark = 1;
    }
}

void UIVideoPlayBoxCache::resumeAllVideoBoxStatus() {
    // The mark is not consulted: every registered box is resumed, including one added after the
    // pause.
    for (auto& [box, mark] : marks_) {
        if (box->getPlayer()) box->getPlayer()->resume();
        mark = 0;
    }
}

UIVideoPlayBox::UIVideoPlayBox(const std::string& form, const std::string& element,
                               const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

// Erasing a box that was never added does nothing, so this also suits a box whose initFromForm()
// did not run.
UIVideoPlayBox::~UIVideoPlayBox() { UIVideoPlayBoxCache::getInstance().remove(this); }

bool UIVideoPlayBox::initFromForm() {
    const UISourceControlData& d = data_;
    commonBuild(this, fieldInt(d, 3, -1), fieldInt(d, 4, -1));
    // Any value other than 1 is read as a file name.
    sourceType_ = fieldInt(d, 0) == 1 ? URL : FileName;
    source_ = fieldString(d, 1);
    loop_ = fieldInt(d, 2) == 1;
    completeActionId_ = fieldInt(d, 5, -1);
    player_ = engine::ui::VideoPlayer::create();
    if (player_) {
        const Size cs = getContentSize();
        player_->setAnchorPoint(Vec2(0.5f, 0.5f));
        player_->setContentSize(cs);
        player_->setPosition(Vec2::ZERO);
        addChild(player_);
        if (sourceType_ == URL) player_->setURL(source_);
        else player_->setFileName(source_);
        player_->play();
        // The listener is needed even without a callback, because looping and the complete action
        // both start from its event.
        listen(nullptr);
    }
    UIVideoPlayBoxCache::getInstance().add(this);
    hideByLayout(this);
    return true;
}

// Needs a player: both callers check for one first. Each call replaces the earlier callback.
void UIVideoPlayBox::listen(std::function<void()> onComplete) {
    onComplete_ = std::move(onComplete);
    // The event may arrive after the box is gone. The weak token shows this before anything
    // reaches through the captured this.
    std::weak_ptr<NullClass> alive = lifeToken();
    player_->addEventListener([this, alive](engine::Ref*, engine::ui::VideoPlayer::EventType type) {
        if (type != engine::ui::VideoPlayer::EventType::COMPLETED || alive.expired()) return;
        onCompleted();
    });
}

void UIVideoPlayBox::onCompleted() {
    if (!completeActionRun_ && completeActionId_ >= 0) {
        // Set before the action runs, so the action starts once in the life of the box. A looping
        // video runs it after the first pass only, while onComplete_ is called after every pass.
        completeActionRun_ = true;
        TavoActionDataManager::getInstance().runActionByNodeBy(this, completeActionId_, nullptr, -1);
    }
    if (onComplete_) onComplete_();
    // This method is public and can be called on a box that has no player; the action and the
    // callback above still run then.
    if (!player_) return;
    if (loop_) {
        player_->seekTo(0);
        player_->play();
    } else {
        player_->stop();
    }
}

// Switches the source and the callback but keeps loop_ and completeActionRun_, so a complete
// action that has already run does not run again for the new video. Without a player the call does
// nothing and the callback is dropped.
void UIVideoPlayBox::playVideo(SourceType type, const std::string& source, std::function<void()> onComplete) {
    if (!player_) return;
    sourceType_ = type;
    source_ = source;
    if (type == URL) player_->setURL(source);
    else player_->setFileName(source);
    player_->play();
    listen(std::move(onComplete));
}

// ---------------------------------------------------------------- clip box

UIClipBox::UIClipBox(const std::string& form, const std::string& element, const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

bool UIClipBox::initFromForm() {
    const UISourceControlData& d = data_;
    commonBuild(this, fieldInt(d, 2, -1), fieldInt(d, 3, -1));
    alphaThreshold_ = fieldFloat(d, 0, 1);
    inverted_ = fieldInt(d, 5) == 1;
    // The fraction is cut off: a width of 100.7 becomes 100.
    width_ = int(getContentSize().width);
    height_ = int(getContentSize().height);
    clip_ = engine::ClippingNode::create();
    if (!clip_) return true;
    clip_->setAlphaThreshold(alphaThreshold_);
    clip_->setInverted(inverted_);
    const uint32_t colour = fieldUInt(d, 1);
    // 0 means no fill. The fill is a child of the clipping node, so the stencil cuts it like the
    // other content.
    if (colour != 0) {
        colour_ = engine::LayerColor::create(rgbaOf(colour), float(width_), float(height_));
        if (colour_) clip_->addChild(colour_);
    }
    const std::string stencil = fieldString(d, 4);
    if (!stencil.empty()) stencil_ = engine::Sprite::create(stencil);
    addChild(clip_);
    if (stencil_) {
        // Whole-number division keeps the stencil on whole units: a width of 101 gives 50, not
        // 50.5.
        stencil_->setPosition(Vec2(float(width_ / 2), float(height_ / 2)));
        clip_->setStencil(stencil_);
    }
    hideByLayout(this);
    return true;
}

// Only nodes below clip_ are clipped, while the elements were created as children of the box, so
// each one is moved there. The move is queued because it also appends to elements_, which should
// not happen while this loop walks the elements.
void UIClipBox::onChildCreateComplete() {
    UIBase::onChildCreateComplete();
    if (!clip_) return;
    std::weak_ptr<NullClass> alive = lifeToken();
    for (UIBase* e : getElements()) {
        // Keeps the element alive until the queued function has run.
        engine::RefPtr<UIBase> keep(e);
        Tools::pushFunctionToTavoThread([this, alive, keep] {
            // Skips the move if the box has been destroyed or the element has left it in the
            // meantime.
            if (alive.expired() || keep->getParent() != this) return;
            // Moved without clean-up: its schedules, actions and refresh registrations stay.
            keep->moveToParent(clip_, keep->getLocalZOrder(), false);
            // Keeps the element in the box's own list although its parent is now clip_.
            elements_.push_back(keep.get());
            // Started after the move, so the action plays inside the clipped area.
            keep->runEnterAction();
        });
    }
}

// ---------------------------------------------------------------- background sprite

UIBGSprite::UIBGSprite(const std::string& form, const std::string& element, const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

int UIBGSprite::validWrapMode(int mode, int side) {
    using T = engine::Texture2D;
    // A power of two has a single bit set, so side & (side - 1) is 0: 256 & 255 gives 0, but 300 &
    // 299 gives 296. The test for side > 0 is needed because 0 would pass the bit test.
    const bool pot = side > 0 && (side & (side - 1)) == 0;
    if (mode == T::kRepeat || mode == T::kMirroredRepeat) return pot ? mode : T::kClampToEdge;
    return T::kClampToEdge;
}

bool UIBGSprite::initFromForm() {
    const UISourceControlData& d = data_;
    setUIElementName(getFormName(), getElementName());
    const int z = layoutValue(this, kLayoutZOrder);
    const int x = layoutValue(this, kLayoutX), y = layoutValue(this, kLayoutY);
    const int w = layoutValue(this, kLayoutWidth), h = layoutValue(this, kLayoutHeight);
    setUIZOrder(z);
    setLocalZOrder(z);
    layoutRect_ = Rect(float(x), float(y), float(w), float(h));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    const float dh = GlobleConfig::getInstance().designSize.height;
    // The layout gives the top left corner with y running down, while the node is placed by its
    // centre with y running up. With a design height of 640, x 100, y 40, w 200 and h 80 give
    // (200, 560).
    setPosition(Vec2(x + w / 2.f, dh - (y + h / 2.f)));
    // Taken after setPosition(), so that it holds the converted centre and not the layout's
    // corner.
    homePosition_ = getPosition();
    setContentSize(Size(float(w), float(h)));
    setEnterActionId(fieldInt(d, 0, -1));
    // The out action has its own field; field 3 is the horizontal wrap mode.
    setOutActionId(fieldInt(d, 1, -1));
    // Trimmed so that a field of blanks counts as no picture.
    picture_ = trimmed(fieldString(d, 2));
    wrapS_ = fieldInt(d, 3);
    wrapT_ = fieldInt(d, 4);
    borderColor_ = rgbaOf(fieldUInt(d, 5));
    if (!picture_.empty()) sprite_ = engine::Sprite::create(picture_);
    if (sprite_) {
        engine::Texture2D* tex = sprite_->getTexture();
        const float tw = tex ? float(tex->getPixelsWide()) : 0, th = tex ? float(tex->getPixelsHigh()) : 0;
        // The rectangle has the size of the box and is centred on the picture. A box 384 wide over
        // a texture of 128 starts at -128 and ends at 256, so a repeating texture shows three
        // copies and a clamped one stretches its edge pixels. A box 64 wide shows the middle, from
        // 32 to 96.
        sprite_->setTextureRect(Rect(-(w - tw) / 2, -(h - th) / 2, float(w), float(h)));
        if (tex) {
            engine::Texture2D::TexParams p;
            p.minFilter = p.magFilter = engine::Texture2D::kLinear;
            // GL ES 2: no border colour, and repeat needs power-of-two sides (else clamp to edge).
            p.wrapS = validWrapMode(wrapS_, tex->getPixelsWide());
            // Each axis is checked by its own side, so a texture of 256 x 300 can repeat across
            // but is clamped down.
            p.wrapT = validWrapMode(wrapT_, tex->getPixelsHigh());
            // These settings belong to the texture, not the sprite, so other sprites drawing from
            // the same texture get them too.
            tex->setTexParameters(p);
        }
        sprite_->setPosition(Vec2(w / 2.f, h / 2.f));
        addChild(sprite_);
    }
    hideByLayout(this);
    return true;
}

}  // namespace fw
