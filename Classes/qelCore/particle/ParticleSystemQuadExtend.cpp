// ParticleSystemQuadExtend: every live particle becomes a textured, coloured quad; the live quads go to
// the renderer as one quad command per system. The backend owns the GPU buffers, reuses them frame after
// frame and uploads only what the frame's commands carry, so each frame uploads the live quads only.
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/base/SinCos.h"
#include "engine/nodes/Plist.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleSystemExtend.h"

using fw::ExtendParticleData;
using fw::ExtendParticleDataManager;

// Turns the particle arrays that the base class simulates into textured, coloured quads and hands
// the live ones to the renderer. Quad i belongs to particle slot i: updateParticleQuads rewrites
// corners and colours of the live slots, and draw submits the same leading range. Texture
// coordinates sit in the same quads but change on their own schedule, when a texture or rectangle
// is set or when an animated particle enters a new frame. So quads_ must be sized before
// coordinates are written, and refilling it means writing them again.
ParticleSystemQuadExtend* ParticleSystemQuadExtend::create() {
    return engine::createInit(new ParticleSystemQuadExtend(),
                              [&](ParticleSystemQuadExtend& p) { return p.init(); });
}

ParticleSystemQuadExtend* ParticleSystemQuadExtend::createWithTotalParticles(int32_t n) {
    return engine::createInit(new ParticleSystemQuadExtend(),
                              [&](ParticleSystemQuadExtend& p) { return p.initWithTotalParticles(n); });
}

ParticleSystemQuadExtend* ParticleSystemQuadExtend::create(const std::string& file) {
    return engine::createInit(new ParticleSystemQuadExtend(),
                              [&](ParticleSystemQuadExtend& p) { return p.initWithFile(file); });
}

ParticleSystemQuadExtend* ParticleSystemQuadExtend::create(const engine::PlistValue& dictionary) {
    return engine::createInit(new ParticleSystemQuadExtend(),
                              [&](ParticleSystemQuadExtend& p) { return p.initWithDictionary(dictionary); });
}

// The base runs first because allocMemory sizes the quads from totalParticles_.
bool ParticleSystemQuadExtend::initWithTotalParticles(int32_t n) {
    if (!ParticleSystemExtend::initWithTotalParticles(n)) return false;
    return allocMemory();
}

bool ParticleSystemQuadExtend::allocMemory() {
    // The clamp matters because a negative count converted to size_t would become a huge size.
    quads_.assign(size_t(std::max(0, totalParticles_)), engine::Quad());
    return true;
}

// Growing past the allocation rebuilds the store and the quads; any smaller count only lowers the
// limit and keeps the memory and the children. Both ways end in a new emission rate and a reset.
void ParticleSystemQuadExtend::setTotalParticles(int32_t n) {
    if (n < 0) n = 0;
    if (n > allocatedParticles_) {
        // Every child list grows with the slots.
        for (auto& entry : childEmitters_) {
            auto& list = entry.second;
            // The first child serves as the pattern for the new ones, so an empty list has nothing
            // to copy from.
            if (list.empty()) continue;
            ParticleSystemExtend* first = list.front();
            // Going from 10 allocated slots to 25 adds 15 children to each list that is not empty.
            const int32_t more = n - allocatedParticles_;
            for (int32_t i = 0; i < more; ++i) {
                ParticleSystemQuadExtend* c = ParticleSystemQuadExtend::create();
                if (!c) break;
                c->setName(first->getName());
                c->namePath = first->namePath;
                c->owner = owner;
                // namePath must be copied before this call, which uses it to find the description.
                c->initWithExtendParticalDataNamePath(c->namePath);
                // The new slot holds no live particle yet, so its child must not emit.
                c->pauseEmissions();
                addChild(c, first->getLocalZOrder());
                list.push_back(c);
            }
        }
        if (!particles_.init(n)) return;
        quads_.assign(size_t(n), engine::Quad());
        allocatedParticles_ = totalParticles_ = n;
        // The refill above cleared the texture coordinates, and no frame step restores them for a
        // texture without animation.
        if (texture_) initTexCoordsWithRect(engine::Rect(0, 0, texture_->getContentWidth(), texture_->getContentHeight()));
    } else {
        totalParticles_ = n;
    }
    // The rate that keeps the system full: 100 particles living 2 seconds need 50 per second. A
    // life of zero gives rate 0 instead of a division by zero.
    emissionRate_ = life_ > 0.f ? float(totalParticles_) / life_ : 0.f;
    resetSystem();
}

void ParticleSystemQuadExtend::setTexture(engine::Texture2D* texture) {
    if (!texture) {
        ParticleSystemExtend::setTexture(nullptr);
        return;
    }
    setTextureWithRect(texture, engine::Rect(0, 0, texture->getContentWidth(), texture->getContentHeight()));
}

void ParticleSystemQuadExtend::setTextureWithRect(engine::Texture2D* texture, const engine::Rect& rect) {
    // A texture with the same id is not set again, only its rectangle changes. The call names the
    // base class because the override of setTexture comes back here and would recurse without end.
    // It precedes the coordinates, which are divided by the size of texture_.
    if (!texture_ || !texture || texture_->getId() != texture->getId()) ParticleSystemExtend::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuadExtend::setDisplayFrame(engine::SpriteFrame* frame) {
    if (frame) setTextureWithRect(frame->getTexture(), frame->getRect());
}

void ParticleSystemQuadExtend::updateTexCoords() {
    if (texture_) initTexCoordsWithRect(engine::Rect(0, 0, texture_->getContentWidth(), texture_->getContentHeight()));
}

// Converts the rectangle to fractions of the texture: x 64 and width 64 in a texture 256 pixels
// wide give 0.25 to 0.5. Without a texture the rectangle's own size is the divisor. Slots without
// a live particle are filled too, so later particles find their coordinates ready.
void ParticleSystemQuadExtend::initTexCoordsWithRect(const engine::Rect& rect) {
    const float x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    float W = texture_ ? float(texture_->getPixelsWide()) : w;
    float H = texture_ ? float(texture_->getPixelsHigh()) : h;
    if (!(W > 0.f)) W = 1.f;
    if (!(H > 0.f)) H = 1.f;
    const float left = x / W, right = (x + w) / W;
    // Texture rows run top to bottom: the top of the rectangle is v = y / H.
    const float top = y / H, bottom = (y + h) / H;
    for (auto& q : quads_) {
        q.tl.texCoords = engine::Tex2F(left, top);
        q.bl.texCoords = engine::Tex2F(left, bottom);
        q.tr.texCoords = engine::Tex2F(right, top);
        q.br.texCoords = engine::Tex2F(right, bottom);
    }
}

std::string ParticleSystemQuadExtend::getDescription() const {
    char buf[96];
    // Both numbers at their longest, 11 characters each, make 77 characters, which fits the
    // buffer.
    std::snprintf(buf, sizeof buf, "<ParticleSystemQuadExtend | Tag = %d, Total Particles = %d>", getTag(),
                  totalParticles_);
    return buf;
}

void ParticleSystemQuadExtend::updateParticleQuads() {
    if (particleCount_ < 1) return;
    ParticleDataExtend& P = particles_;
    const DrawFrame frame = drawFrame();
    const bool turnAlong = emitterMode_ == 1 && radiusRotationIsDir_;
    const bool sep = separateSizeXY_;
    const int32_t n = std::min<int32_t>(particleCount_, int32_t(quads_.size()));
    auto byte = [](float v) -> uint8_t {
        // Written as a negated test so that NaN also becomes 0; converting a float outside the
        // byte range would be undefined. Fractions are cut off, so 127.5 becomes 127.
        if (!(v > 0.f)) return 0;
        if (v >= 255.f) return 255;
        return uint8_t(v);
    };
    const engine::Color3B dc = getDisplayedColor();
    const float op = float(getDisplayedOpacity());
    for (int32_t i = 0; i < n; ++i) {
        const engine::Vec2 c = drawnPosition(frame, i);
        float W, H;
        if (sep) {
            // The size lines hold percentages: a value of 50 on a size of 20 gives 10.
            W = ageLine(ExtendParticleData::WidthScale, i) / 100.f * P.sizeX[i];
            H = ageLine(ExtendParticleData::HeightScale, i) / 100.f * P.sizeY[i];
        } else {
            W = H = ageLine(ExtendParticleData::SizeScale, i) / 100.f * P.size[i];
        }
        float r;
        if (turnAlong) {
            // With x before y, atan2 measures clockwise from straight up. The added 90 degrees
            // make the image's left edge lead: moving left gives 270 + 90 = 360, no turn, and
            // moving up gives 90.
            r = std::atan2(c.x - P.prevX[i], c.y - P.prevY[i]) * 57.29578f;
            if (r < 0.f) r += 360.f;
            r += 90.f;
        } else {
            r = P.rotation[i];
        }
        float cs = 1.f, sn = 0.f;
        // r is clockwise in degrees while the corner formula turns counterclockwise, hence the
        // minus sign.
        if (r != 0.f) engine::SinCosTable::get(-r * 0.017453292f, sn, cs);
        const float hw = W * 0.5f, hh = H * 0.5f;
        engine::Quad& q = quads_[size_t(i)];
        auto corner = [&](engine::Vertex& v, float ox, float oy) {
            v.position.x = c.x + ox * cs - oy * sn;
            v.position.y = c.y + ox * sn + oy * cs;
            v.position.z = 0.f;
        };
        corner(q.bl, -hw, -hh);
        corner(q.br, hw, -hh);
        corner(q.tl, -hw, hh);
        corner(q.tr, hw, hh);
        // Colour: bytes, the same on the four corners.
        engine::Color4B col;
        // With opacityModifyRGB_ the colour is multiplied by its own alpha: red 0.5 at alpha 0.5
        // gives 63.75, stored as 63. Otherwise the node's displayed colour and opacity scale it:
        // red 0.5 under a displayed red of 200 gives 100.
        if (opacityModifyRGB_) {
            col = engine::Color4B(byte(P.colorR[i] * P.colorA[i] * 255.f), byte(P.colorG[i] * P.colorA[i] * 255.f),
                                  byte(P.colorB[i] * P.colorA[i] * 255.f), byte(P.colorA[i] * 255.f));
        } else {
            col = engine::Color4B(byte(P.colorR[i] * float(dc.r)), byte(P.colorG[i] * float(dc.g)),
                                  byte(P.colorB[i] * float(dc.b)), byte(P.colorA[i] * op));
        }
        q.tl.color = q.bl.color = q.tr.color = q.br.color = col;
    }
    // Animated texture frames, counted in frame steps.
    const ExtendParticleData* d = extendData_;
    if (!d || d->dynamicTextureName.empty() || !texture_) return;
    auto& mgr = ExtendParticleDataManager::getInstance();
    const fw::ParticleDynamicTextrueData* dyn = mgr.getParticleDynamicTextrueData(d->dynamicTextureName);
    const fw::ParticleClipTextureData* clip = dyn ? mgr.getParticleClipTextureData(dyn->clipName) : nullptr;
    if (!dyn || dyn->frames.empty() || !clip) return;
    const float TW = float(texture_->getPixelsWide()), TH = float(texture_->getPixelsHigh());
    const int nf = int(dyn->frames.size());
    for (int32_t i = 0; i < n; ++i) {
        int32_t& fi = P.frameIndex[i];
        if (fi < 0 || fi >= nf) fi = 0;
        const fw::ParticleDynamicSequenceData& f = dyn->frames[size_t(fi)];
        // A full tick count marks the first step of a frame, the only one that writes coordinates;
        // the quad keeps them for the remaining steps.
        if (P.frameTicks[i] == f.steps) {
            // The whole texture is the fallback when a packed frame has no rectangle in the table.
            float l = 0.f, t = 0.f, rgt = 1.f, b = 1.f;
            if (d->packedDataName.empty()) {
                const int C = clip->columns > 0 ? clip->columns : 1, R = clip->rows > 0 ? clip->rows : 1;
                const int cell = f.frame < 0 ? 0 : f.frame;
                // Cells count along the rows from the top left: cell 5 of 4 columns and 2 rows is
                // column 1, row 1, so l is 0.25 and t is 0.5. Rows past the last wrap to the top.
                l = float(cell % C) / float(C);
                t = float((cell / C) % R) / float(R);
                rgt = l + 1.f / float(C);
                b = t + 1.f / float(R);
            } else if (packedFrameRects_ && f.frame >= 0 && size_t(f.frame) < packedFrameRects_->size() && TW > 0.f &&
                       TH > 0.f) {
                const fw::PackedRect& pr = (*packedFrameRects_)[size_t(f.frame)];
                l = pr.x / TW;
                rgt = (pr.x + pr.width) / TW;
                t = pr.y / TH;
                b = (pr.y + pr.height) / TH;
            }
            engine::Quad& q = quads_[size_t(i)];
            q.tl.texCoords = engine::Tex2F(l, t);
            q.bl.texCoords = engine::Tex2F(l, b);
            q.tr.texCoords = engine::Tex2F(rgt, t);
            q.br.texCoords = engine::Tex2F(rgt, b);
        }
        int32_t& ticks = P.frameTicks[i];
        // Modes 0 and 1 count down: a frame of 3 steps runs through ticks 3, 2, 1, and the step at
        // 1 loads the next frame's count, whose coordinates follow on the next step. Mode 0 wraps
        // to the first frame.
        if (dyn->playMode == 0 || dyn->playMode == 1) {
            const bool last = fi == nf - 1;
            if (ticks == 1) {
                if (dyn->playMode == 1 && last) {
                    // Mode 1 ends here: -1 matches neither countdown branch, so the last frame
                    // stays.
                    ticks = -1;
                } else {
                    fi = last ? 0 : fi + 1;
                    ticks = dyn->frames[size_t(fi)].steps;
                }
            } else if (ticks > 1) {
                --ticks;
            }
        } else if (ticks == f.steps) {
            // In other modes the frame index never advances; leaving the full count keeps the
            // coordinates from being written again.
            ticks = f.steps - 1;
        }
    }
}

void ParticleSystemQuadExtend::draw(engine::Renderer& renderer, const engine::Mat4& transform, uint32_t) {
    // Cleared before the early return, so a draw with no live particles reports 0 bytes.
    lastSubmittedBytes_ = 0;
    const int32_t n = std::min<int32_t>(particleCount_, int32_t(quads_.size()));
    if (n <= 0) return;
    engine::RenderMaterial m;
    m.texture = texture_ ? texture_->getId() : 0;
    // A custom program state brings its own program; without one the standard textured, coloured
    // program is used.
    m.program = programState_ ? programState_->getGLProgram()->getId() : engine::kProgramPositionTextureColor;
    m.programState = programState_;
    m.blend = blendFunc_;
    renderer.addQuads(m, transform, quads_.data(), uint32_t(n), "particles");
    lastSubmittedBytes_ = size_t(n) * sizeof(engine::Quad);
}
