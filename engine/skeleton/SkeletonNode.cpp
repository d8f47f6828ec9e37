/*
 * Plays a skeletal animation inside the scene tree and draws the posed result. update() advances
 * the skeleton and the animation state by scaled time, applies the state to the bones and then
 * recomputes their world transforms. draw() reads that finished pose and submits triangles slot by
 * slot, with bone and bounding box outlines on top when debugging is on. Both drawing methods
 * refill the same scratch buffers, vertices_, indices_ and world_. initWithData() must have
 * succeeded before anything else is called, because the other methods use the skeleton and state
 * without checking them.
 */
#include "engine/skeleton/SkeletonNode.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/SkeletonJson.h"

namespace engine {
namespace {

constexpr uint32_t kGlOne = 1, kGlOneMinusSrcColor = 0x0301, kGlSrcAlpha = 0x0302, kGlOneMinusSrcAlpha = 0x0303,
                   kGlDstColor = 0x0306;

// Maps 0..1 to 0..255 with rounding, so 0.5 becomes 128. The negated test also sends NaN to 0, and
// values of 1 or more stop at 255, since converting an out-of-range float to uint8_t is undefined.
uint8_t toByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return uint8_t(v * 255.f + 0.5f);
}

}  // namespace

SkeletonNode::SkeletonNode() = default;
SkeletonNode::~SkeletonNode() {
    // The state goes before the skeleton and the data it points into.
    state_.reset();
    stateData_.reset();
    // keep_ is released with the other members after this body, so shared data is still there
    // while these three are torn down.
    skeleton_.reset();
}

// The node takes no ownership here: the caller must keep the data alive for as long as the node.
SkeletonNode* SkeletonNode::createWithData(const SkeletonData* data) {
    return createInit(new SkeletonNode(), [&](SkeletonNode& s) { return s.initWithData(data); });
}

SkeletonNode* SkeletonNode::createWithData(std::shared_ptr<const SkeletonData> data) {
    auto* n = new SkeletonNode();
    // Read before the move below. Arguments are evaluated in no fixed order, so data.get() inside
    // the call could see an already emptied pointer.
    const SkeletonData* raw = data.get();
    if (!n->initWithData(raw, std::move(data))) {
        // Not yet autoreleased, so a failed node has to be freed by hand.
        delete n;
        return nullptr;
    }
    return autoreleased(n);
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& jsonPath, const std::string& atlasPath) {
    std::shared_ptr<SkeletonAtlas> atlas = SkeletonAtlas::createFromFile(atlasPath);
    if (!atlas) return nullptr;
    std::shared_ptr<const SkeletonData> data = readSkeletonFile(jsonPath, atlas);
    if (!data) return nullptr;
    // Moving the shared pointer picks the overload that stores it in the node. Passing data.get()
    // would leave the node with a dangling pointer once this function returns.
    return createWithData(std::move(data));
}

bool SkeletonNode::initWithData(const SkeletonData* data, std::shared_ptr<const SkeletonData> keep) {
    if (!data || !Node::init()) return false;
    data_ = data;
    keep_ = std::move(keep);
    skeleton_ = std::make_unique<Skeleton>(*data);
    stateData_ = std::make_unique<AnimationStateData>(*data);
    state_ = std::make_unique<AnimationState>(*stateData_);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// ---- Animations ----

TrackEntry* SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    RefPtr<SkeletonNode> keep(this);  // a listener may remove the node
    TrackEntry* e = state_->setAnimation(track, name, loop);
    if (!e) return nullptr;
    // Keeps the entry readable while listeners run below. This reference counts as one itself, so
    // a count of 1 at the return means nobody else owns the entry, and null is returned.
    RefPtr<TrackEntry> hold(e);
    // No time passes, but the new pose is applied now, so a draw before the next update() already
    // shows it.
    state_->update(0);
    updateWorldTransform();
    // Gone when a listener cleared it again, or removed the node (only `keep` holds it then).
    return e->getReferenceCount() > 1 && getReferenceCount() > 1 ? e : nullptr;
}

// Unlike setAnimation(), this leaves the current pose alone; the entry shows up through later
// updates.
TrackEntry* SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    RefPtr<SkeletonNode> keep(this);
    return state_->addAnimation(track, name, loop, delay);
}

TrackEntry* SkeletonNode::getCurrent(int track) const { return state_->getCurrent(track); }

void SkeletonNode::clearTrack(int track) {
    RefPtr<SkeletonNode> keep(this);
    state_->clearTrack(track);
}

void SkeletonNode::clearTracks() {
    RefPtr<SkeletonNode> keep(this);
    state_->clearTracks();
}

bool SkeletonNode::setMix(const std::string& from, const std::string& to, float duration) {
    return stateData_->setMix(from, to, duration);
}

void SkeletonNode::setDefaultMix(float duration) { stateData_->setDefaultMix(duration); }

SkeletalAnimation* SkeletonNode::findAnimation(const std::string& name) const { return data_->findAnimation(name); }

void SkeletonNode::setStartListener(TrackEntry::Listener fn) { state_->setStartListener(std::move(fn)); }
void SkeletonNode::setInterruptListener(TrackEntry::Listener fn) { state_->setInterruptListener(std::move(fn)); }
void SkeletonNode::setEndListener(TrackEntry::Listener fn) { state_->setEndListener(std::move(fn)); }
void SkeletonNode::setDisposeListener(TrackEntry::Listener fn) { state_->setDisposeListener(std::move(fn)); }
void SkeletonNode::setCompleteListener(TrackEntry::Listener fn) { state_->setCompleteListener(std::move(fn)); }
void SkeletonNode::setEventListener(TrackEntry::EventListener fn) { state_->setEventListener(std::move(fn)); }

void SkeletonNode::update(float dt) {
    RefPtr<SkeletonNode> keep(this);
    // The skeleton and the state get the same scaled time: with timeScale_ 0.5, a 0.016 s frame
    // advances both by 0.008 s.
    dt *= timeScale_;
    skeleton_->update(dt);
    state_->update(dt);
    updateWorldTransform();
}

void SkeletonNode::updateWorldTransform() {
    // Must come first: the world transforms are computed from the pose written here, and in the
    // other order drawing would lag one update behind.
    state_->apply(*skeleton_);
    skeleton_->updateWorldTransform();
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// ---- Skeleton ----

Bone* SkeletonNode::findBone(const std::string& name) const { return skeleton_->findBone(name); }
Slot* SkeletonNode::findSlot(const std::string& name) const { return skeleton_->findSlot(name); }

bool SkeletonNode::setSkin(const std::string& name) {
    if (!skeleton_->setSkin(name)) {
        return GD_FAIL("skeleton %s has no skin \"%s\"", data_->name.c_str(), name.c_str());
    }
    // What the state does not key shows the new skin at once.
    updateWorldTransform();
    return true;
}

bool SkeletonNode::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    // No world update is needed, as draw() asks each slot for its current attachment and computes
    // the vertices from bones already placed.
    return skeleton_->setAttachment(slotName, attachmentName);
}

void SkeletonNode::setToSetupPose() {
    // The state is not applied here, since a playing animation would overwrite the setup pose at
    // once. The next update() applies it again.
    skeleton_->setToSetupPose();
    skeleton_->updateWorldTransform();
}

void SkeletonNode::setFlippedX(bool f) {
    skeleton_->flipX = f;
    skeleton_->updateWorldTransform();
}
bool SkeletonNode::isFlippedX() const { return skeleton_->flipX; }
void SkeletonNode::setFlippedY(bool f) {
    skeleton_->flipY = f;
    skeleton_->updateWorldTransform();
}
bool SkeletonNode::isFlippedY() const { return skeleton_->flipY; }

Rect SkeletonNode::getBoundingBox() const {
    Rect r;
    // With nothing to measure, the result is an empty rectangle at the node's position.
    if (!skeleton_->getBounds(r)) return Rect(getPosition(), Size());
    const Mat4& m = getNodeToParentTransform();
    // All four corners are needed once the node is rotated. A 10 by 10 square turned 45 degrees is
    // about 14.14 wide, yet its corners (0,0) and (10,10) both land on x = 0.
    const Vec2 c[4] = {m.transformPoint(Vec2(r.getMinX(), r.getMinY())), m.transformPoint(Vec2(r.getMaxX(), r.getMinY())),
                       m.transformPoint(Vec2(r.getMinX(), r.getMaxY())), m.transformPoint(Vec2(r.getMaxX(), r.getMaxY()))};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// ---- Drawing ----

void SkeletonNode::setBlendFunc(const BlendFunc& b) {
    blend_ = b;
    customBlend_ = true;
}

BlendFunc SkeletonNode::getBlendFunc() const { return customBlend_ ? blend_ : BlendFunc::ALPHA_PREMULTIPLIED; }

// Picks the blend factors for one slot. A custom function replaces only the Normal mode; the other
// modes keep their own factors. A missing texture counts as premultiplied.
BlendFunc SkeletonNode::blendFor(SlotBlendMode mode, const Texture2D* texture) const {
    const bool pma = !texture || texture->hasPremultipliedAlpha();
    switch (mode) {
        // Premultiplied colour already contains alpha, so it is added as it is. Straight colour
        // 0.8 at alpha 0.5 needs the alpha factor to add the same 0.4.
        case SlotBlendMode::Additive: return BlendFunc{pma ? kGlOne : kGlSrcAlpha, kGlOne};
        case SlotBlendMode::Multiply: return BlendFunc{kGlDstColor, kGlOneMinusSrcAlpha};
        case SlotBlendMode::Screen: return BlendFunc{kGlOne, kGlOneMinusSrcColor};
        case SlotBlendMode::Normal: break;
    }
    if (customBlend_) return blend_;
    return pma ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void SkeletonNode::draw(Renderer& renderer, const Mat4& transform, uint32_t flags) {
    const SkeletonAtlas* atlas = data_->atlas.get();
    const Color3B& nc = getDisplayedColor();
    const float nodeA = float(getDisplayedOpacity()) / 255.f;
    const SkeletonColor& sc = skeleton_->color;
    const float baseR = sc.r * float(nc.r) / 255.f, baseG = sc.g * float(nc.g) / 255.f, baseB = sc.b * float(nc.b) / 255.f;
    const float baseA = sc.a * nodeA;
    RenderMaterial mat;
    mat.program = programState_ ? programState_->getGLProgram()->getId() : kProgramPositionTextureColor;
    mat.programState = programState_.get();

    for (Slot* slot : skeleton_->getDrawOrder()) {
        Attachment* a = slot->getAttachment();
        const AtlasRegion* region = nullptr;
        const SkeletonColor* ac = nullptr;
        if (a && a->getType() == AttachmentType::Region) {
            auto* r = static_cast<RegionAttachment*>(a);
            region = r->region;
            ac = &r->color;
        } else if (a && a->getType() == AttachmentType::Mesh) {
            auto* m = static_cast<MeshAttachment*>(a);
            region = m->region;
            ac = &m->color;
        }
        Texture2D* tex = region && atlas ? atlas->getPageTexture(region->page) : nullptr;
        // Stays 0 for an empty slot or an attachment type that is not drawn. Otherwise the factors
        // multiply: node opacity 128 with slot alpha 0.5 ends up as byte 64.
        const float alpha = ac ? baseA * slot->color.a * ac->a : 0.f;
        if (tex && alpha > 0) {
            const bool pma = tex->hasPremultipliedAlpha();
            // The vertex colour must match the texture's alpha form. White at alpha 0.5 becomes
            // (128,128,128,128) for a premultiplied page and (255,255,255,128) for a straight one.
            const float m = pma ? alpha : 1.f;
            const Color4B col(toByte(baseR * slot->color.r * ac->r * m), toByte(baseG * slot->color.g * ac->g * m),
                              toByte(baseB * slot->color.b * ac->b * m), toByte(alpha));
            vertices_.clear();
            indices_.clear();
            if (a->getType() == AttachmentType::Region) {
                auto* r = static_cast<RegionAttachment*>(a);
                float w[8];
                r->computeWorldVertices(slot->getBone(), w);
                for (int i = 0; i < 4; ++i)
                    vertices_.push_back(Vertex{Vec3(w[i * 2], w[i * 2 + 1], 0), col, Tex2F(r->uvs[i * 2], r->uvs[i * 2 + 1])});
                // Two triangles that share the diagonal from corner 0 to corner 2.
                const uint16_t q[6] = {0, 1, 2, 2, 3, 0};
                indices_.assign(q, q + 6);
            } else {
                auto* mesh = static_cast<MeshAttachment*>(a);
                // Two floats per vertex, sized beforehand because the call below writes through a
                // raw pointer.
                world_.resize(size_t(mesh->vertexCount) * 2);
                mesh->computeWorldVertices(*skeleton_, *slot, world_.data());
                for (int i = 0; i < mesh->vertexCount; ++i)
                    vertices_.push_back(Vertex{Vec3(world_[size_t(i) * 2], world_[size_t(i) * 2 + 1], 0), col,
                                               Tex2F(mesh->uvs[size_t(i) * 2], mesh->uvs[size_t(i) * 2 + 1])});
                // The mesh's indices can be used unshifted because vertices_ was cleared and
                // starts at this mesh's vertex 0.
                indices_ = mesh->triangles;
            }
            mat.texture = tex->getId();
            mat.blend = blendFor(slot->getData().blend, tex);
            renderer.addTriangles(mat, transform, vertices_.data(), uint32_t(vertices_.size()), indices_.data(),
                                  uint32_t(indices_.size()), "skeleton");
        }
        // Called for every slot, even one that drew nothing, and before the next slot, so whatever
        // it submits falls between the two in order.
        drowSlotNode(renderer, transform, flags, slot);
    }
    if (debugBones_) drawDebug(renderer, transform);
}

void SkeletonNode::drawDebug(Renderer& renderer, const Mat4& transform) {
    vertices_.clear();
    indices_.clear();
    // Turns a segment into a quad of the given width, appended to the shared buffers.
    auto line = [this](float x0, float y0, float x1, float y1, float width, Color4B c) {
        // Indices are 16 bits wide, so lines are dropped once four more vertices would pass 65535;
        // 16383 lines fit.
        if (vertices_.size() + 4 > 65535) return;
        float dx = x1 - x0, dy = y1 - y0;
        const float len = std::sqrt(dx * dx + dy * dy);
        // A segment without length has no direction, and the next line would divide by zero.
        if (len <= 0) return;
        // The direction turned by 90 degrees and scaled to half the width: from (0,0) to (10,0) at
        // width 3 the offset is (0,1.5), giving edges at y = 1.5 and -1.5.
        const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
        const uint16_t b = uint16_t(vertices_.size());
        vertices_.push_back(Vertex{Vec3(x0 + nx, y0 + ny, 0), c, Tex2F()});
        vertices_.push_back(Vertex{Vec3(x0 - nx, y0 - ny, 0), c, Tex2F()});
        vertices_.push_back(Vertex{Vec3(x1 - nx, y1 - ny, 0), c, Tex2F()});
        vertices_.push_back(Vertex{Vec3(x1 + nx, y1 + ny, 0), c, Tex2F()});
        const uint16_t q[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b};
        indices_.insert(indices_.end(), q, q + 6);
    };
    for (const Slot* s : skeleton_->getDrawOrder()) {
        const Attachment* a = s->getAttachment();
        if (!a || a->getType() != AttachmentType::BoundingBox) continue;
        skeleton_->computeWorldVertices(*s, world_);
        const size_t n = world_.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // Wraps round to close the outline: with 4 points, the last edge runs from 3 to 0.
            const size_t j = (i + 1) % n;
            line(world_[i * 2], world_[i * 2 + 1], world_[j * 2], world_[j * 2 + 1], 1.5f, Color4B(0, 255, 0, 255));
        }
    }
    for (const Bone& b : skeleton_->getBones()) {
        const float len = b.getData().length;
        // The bone's tip is the local point (len, 0) carried into skeleton space, so only A and C
        // of the bone's matrix matter.
        const float x1 = b.getWorldX() + b.getA() * len, y1 = b.getWorldY() + b.getC() * len;
        if (len > 0) line(b.getWorldX(), b.getWorldY(), x1, y1, 3.f, Color4B(255, 64, 64, 255));
        line(b.getWorldX() - 3, b.getWorldY(), b.getWorldX() + 3, b.getWorldY(), 6.f, Color4B(64, 128, 255, 255));
    }
    if (vertices_.empty()) return;
    RenderMaterial mat;
    mat.program = kProgramPositionColor;
    mat.blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    renderer.addTriangles(mat, transform, vertices_.data(), uint32_t(vertices_.size()), indices_.data(),
                          uint32_t(indices_.size()), "skeleton debug");
}

}  // namespace engine
