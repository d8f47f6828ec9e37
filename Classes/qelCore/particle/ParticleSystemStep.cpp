// ParticleSystemExtend: the frame step (emission schedule, cycle, events, deaths, motion, colour, size,
// rotation), the lifecycle operations and the drawing order.
#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleSystemExtend.h"

using fw::ExtendParticleData;
using fw::ExtendParticleDataManager;

namespace {
constexpr float kDegToRad = 0.017453292f;
}

// Age is life minus time left: with a life of 4 and 3 left the line is read at age 1. Time left
// must therefore be lowered before lines are read, which the step does first.
float ParticleSystemExtend::ageLine(int type, int32_t i) {
    const float L = particles_.lifeTime[i];
    return lineValue(type, L - particles_.timeToLive[i], L);
}

// Gathers what is the same for all particles of one pass, so drawnPosition need not fetch the
// emitter position or the inverse transform per particle. The result goes stale once the node
// moves.
ParticleSystemExtend::DrawFrame ParticleSystemExtend::drawFrame() const {
    DrawFrame f;
    f.type = positionType_;
    f.cp = currentPosition();
    if (f.type == Free) {
        f.worldToNode = getWorldToNodeTransform();
        f.p1 = f.worldToNode.transformPoint(f.cp);
    }
    return f;
}

engine::Vec2 ParticleSystemExtend::drawnPosition(const DrawFrame& f, int32_t i) const {
    const ParticleDataExtend& P = particles_;
    switch (f.type) {
        case Relative:
            // The particle is shifted back by the distance the emitter has moved since its birth.
            // Born with the emitter at x 10, now at 30, with posX 5, it gives 5 - (30 - 10) = -15,
            // which is still 5 to the right of the birth point.
            return engine::Vec2(P.posX[i] - (f.cp.x - P.startPosX[i]), P.posY[i] - (f.cp.y - P.startPosY[i]));
        case Free: {
            // Born where the emitter is now: no correction.
            if (P.startPosX[i] == f.cp.x && P.startPosY[i] == f.cp.y) return engine::Vec2(P.posX[i], P.posY[i]);
            // The same shift as in Relative, but both points first go into node space, so a
            // rotated or scaled parent is accounted for.
            engine::Vec2 p2 = f.worldToNode.transformPoint(engine::Vec2(P.startPosX[i], P.startPosY[i]));
            return engine::Vec2(P.posX[i] - (f.p1.x - p2.x), P.posY[i] - (f.p1.y - p2.y));
        }
        default: return engine::Vec2(P.posX[i], P.posY[i]);
    }
}

// ---- lifecycle ------------------------------------------------------------------------------------------

void ParticleSystemExtend::resetSystem() {
    // Finishing unschedules the update, so a restart has to schedule it again.
    scheduleUpdateWithPriority(1);
    // The old path action goes first; otherwise two of them would move the node at once.
    stopActionByTag(ExtendParticleDataManager::kPathActionTag);
    if (extendData_ && !extendData_->pathName.empty())
        ExtendParticleDataManager::getInstance().runPathToNode(extendData_->pathName, this);
    burstTimer_ = 0.f;
    paused_ = false;
    loopsDone_ = 0;
    active_ = true;
    emitCounter_ = 0.f;
    elapsed_ = lastElapsed_ = 0.f;
    // Live particles are dropped here without death effects, because those are spawned only by the
    // death pass of update.
    particleCount_ = 0;
    finished_ = false;
    // Together with lastElapsed_ at 0 this lets emitter events with trigger 0 fire again.
    cycleStart_ = true;
    // The children restart too, which also clears their pause.
    for (auto& e : childEmitters_)
        for (auto* c : e.second) c->resetSystem();
}

void ParticleSystemExtend::stopSystem() {
    // With active_ off, update skips emission, emitter events and cycle counting, while particles
    // already born go on ageing and moving.
    active_ = false;
    paused_ = true;
    elapsed_ = duration_;
    loopsDone_ = loopCount_;
    emitCounter_ = 0.f;
    for (auto& e : childEmitters_)
        for (auto* c : e.second) c->stopSystem();
}

void ParticleSystemExtend::pauseEmissions() {
    // In the step this flag holds back emitter events and the counting of finished cycles;
    // elapsed_ keeps running, which the finish test relies on.
    paused_ = true;
    for (auto& e : childEmitters_)
        for (auto* c : e.second) c->pauseEmissions();
}

void ParticleSystemExtend::resumeEmissions() {
    paused_ = false;
    for (auto& e : childEmitters_)
        for (auto* c : e.second) c->resumeEmissions();
}

void ParticleSystemExtend::onEnter() {
    scheduleUpdateWithPriority(1);
    Node::onEnter();
    // The instance list holds one reference per entry, given back in onExit.
    retain();
    allInstances_.push_back(this);
}

void ParticleSystemExtend::onExit() {
    unscheduleUpdate();
    Node::onExit();
    auto it = std::find(allInstances_.begin(), allInstances_.end(), this);
    if (it != allInstances_.end()) {
        allInstances_.erase(it);
        // Comes last and only when an entry was found, so it pairs with the retain in onEnter. It
        // may destroy this object, so no member may be touched after it.
        release();
    }
}

void ParticleSystemExtend::visit(engine::Renderer& renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    sortAllChildren();
    // Children first (child emitters, death effects), then the particles of this system on top.
    for (size_t i = 0; i < children_.size(); ++i)
        if (engine::Node* c = children_[i]) c->visit(renderer, modelView_, flags);  // null: removed meanwhile
    draw(renderer, modelView_, flags);
}

// ---- events and death effects ---------------------------------------------------------------------------

void ParticleSystemExtend::fireEvents(const std::vector<fw::EventData>& events, float p0, float p1, bool atStart,
                                      float x, float y) {
    // No time has passed, so no trigger can have been crossed.
    if (!(p1 > p0) && !atStart) return;
    auto& mgr = ExtendParticleDataManager::getInstance();
    for (const auto& e : events) {
        // The interval is open at p0 and closed at p1, so adjoining steps never fire an event
        // twice: with steps 40 to 50 and 50 to 60, trigger 50 fires in the first only. Trigger 0
        // lies outside every interval that begins at 0, hence the atStart case.
        const bool due = (e.trigger > p0 && e.trigger <= p1) || (atStart && e.trigger <= 0.f && p1 > p0);
        if (!due) continue;
        const int id = static_cast<int>(e.id);
        if (!mgr.getEventHandler(id)) continue;
        float px = 0.f, py = 0.f;
        // The handler gets the point in the space of the owner's parent, the space the owner's own
        // position is in. Without an owner, or for id 0, it gets 0, 0.
        if (owner && e.id != 0.f) {
            engine::Vec2 world = convertToWorldSpace(engine::Vec2(x, y));
            engine::Node* parent = owner->getParent();
            engine::Vec2 local = parent ? parent->convertToNodeSpace(world) : world;
            px = local.x;
            py = local.y;
        }
        mgr.fireEvent(e, this, owner, px, py);
    }
}

void ParticleSystemExtend::spawnDeathEffect(int32_t slot, bool tagged) {
    if (!extendData_ || extendData_->deathEffectName.empty()) return;
    auto& mgr = ExtendParticleDataManager::getInstance();
    fw::ParticleGroup* g = mgr.spawnParticleGroup(extendData_->deathEffectName, this);
    if (!g) return;
    if (mgr.isEditorMode()) {
        compactChildren();
        // Clears away effects that finished earlier and were only hidden in editor mode. Going
        // backwards keeps the indices still to be visited valid after a removal; the child at
        // index 0 is not examined.
        for (size_t k = children_.size(); k-- > 1;) {
            engine::Node* c = children_[k];
            if (c && !c->isVisible() && c->getTag() != kZoneShowTag) c->removeFromParent();
        }
    }
    if (tagged) g->setTag(ExtendParticleDataManager::kSpawnedGroupTag);
    // The effect lands where the particle is drawn.
    g->setPosition(drawnPosition(drawFrame(), slot));
    addChild(g);
}

// ---- frame step -----------------------------------------------------------------------------------------

void ParticleSystemExtend::update(float dt) {
    // During a global pause a step still runs while pauseStepTime_ is at least 1, which permits
    // stepping by hand.
    if ((allPause_ && pauseStepTime_ < 1) || !extendData_) return;
    engine::RefPtr<ParticleSystemExtend> keep(this);  // callbacks below may remove this system from its parent
    auto& mgr = ExtendParticleDataManager::getInstance();
    if (mgr.isEditorMode() && mgr.displayKey >= 0 && extendData_->editorName == mgr.selectedName)
        createAndUpdateCreateZoneShow(mgr.displayKey);
    float d = globleTimeScale_ * dt;
    // One NaN or infinite step would stay in every accumulated position, colour and timer, so it
    // counts as no time.
    if (!std::isfinite(d)) d = 0.f;
    ParticleDataExtend& P = particles_;

    if (active_) {
        // Emission.
        float want = emitterLine(ExtendParticleData::EmissionCount) * totalParticleCountFactor_;
        // The limit is applied while the value is still a float, since converting a float beyond
        // the int range is undefined. The second min covers a large capacity that rounds up as a
        // float.
        int32_t n = std::isfinite(want) && want > 0.f ? int32_t(std::min<float>(want, float(allocatedParticles_))) : 0;
        n = std::min(n, allocatedParticles_);
        const int32_t room = allocatedParticles_ - particleCount_;
        if (continuousEmission_) {
            // A life of 0 would make the rate infinite: such an emitter emits nothing.
            emissionRate_ = life_ > 0.f ? float(n) / life_ : 0.f;
            if (emissionRate_ > 0.f && std::isfinite(emissionRate_)) {
                // Example: 100 particles with a life of 2 give a rate of 50 and an interval of
                // 0.02. A step of 0.05 emits 2 and leaves 0.01 in the counter for the next step.
                const float interval = 1.f / emissionRate_;
                // A full system gathers no emission time, so freed slots are not flooded by a
                // backlog.
                if (particleCount_ < allocatedParticles_) {
                    emitCounter_ += d;
                    if (emitCounter_ < 0.f) emitCounter_ = 0.f;
                }
                int32_t k = int32_t(std::min(emitCounter_ / interval, float(room)));
                // The first step of a cycle emits at least one particle, even when the step is
                // shorter than the interval.
                if (room > 0 && k < 1 && elapsed_ <= 0.f) k = 1;
                if (k >= 1) {
                    addParticles(k);
                    emitCounter_ -= interval * float(k);
                }
            }
        } else {
            const int32_t k = std::min(room, n);
            if (hasLine(ExtendParticleData::BurstInterval)) {
                const float T = emitterLine(ExtendParticleData::BurstInterval);
                // The timer is tested before it grows, so the burst comes in the step after the
                // one that reached T. With no free slot the timer runs on and the burst follows as
                // soon as there is room.
                if (k >= 1 && burstTimer_ >= T) {
                    addParticles(k);
                    burstTimer_ = 0.f;
                } else {
                    burstTimer_ += d;
                }
            } else {
                if (k >= 1) addParticles(k);
                burstTimer_ += d;
            }
        }

        // Emitter events over (p0, p1]; events at 0 once at the start of a cycle.
        elapsed_ = std::max(0.f, elapsed_ + d);
        if (!paused_ && duration_ > 0.f && !extendData_->emitterEvents.empty()) {
            // Times become percent of the duration: with a duration of 2, going from 0.9 to 1.1
            // covers 45 to 55.
            const float p0 = lastElapsed_ * 100.f / duration_, p1 = elapsed_ * 100.f / duration_;
            fireEvents(extendData_->emitterEvents, p0, p1, cycleStart_ && lastElapsed_ <= 0.f, 0.f, 0.f);
            // A step of zero length leaves the flag set, so start events wait for the first step
            // that moves time.
            if (p1 > p0) cycleStart_ = false;
        }

        // Cycle end.
        if (loopForever_) {
            if (elapsed_ > duration_) {
                elapsed_ = 0.f;
                emitCounter_ = 0.f;
                burstTimer_ = 0.f;
                cycleStart_ = true;
            }
        } else if (elapsed_ > duration_) {
            // Once paused, elapsed_ is no longer set back. After the last counted cycle it runs
            // from 0 past duration_ a second time and stays there, and only then can the finish
            // test below pass.
            if (!paused_) {
                elapsed_ = 0.f;
                ++loopsDone_;
                burstTimer_ = 0.f;
                cycleStart_ = true;
            }
            if (loopsDone_ >= loopCount_) pauseEmissions();
        }
        // Taken after a possible reset, so the next cycle's interval starts at 0 and not at the
        // old end.
        lastElapsed_ = elapsed_;
    }

    // Ageing and particle events over (q0, q1] of each life.
    const bool particleEvents = !extendData_->particleEvents.empty();
    DrawFrame frame;
    if (particleEvents) frame = drawFrame();
    for (int32_t i = 0; i < particleCount_; ++i) {
        P.timeToLive[i] -= d;
        if (particleEvents) {
            const float L = P.lifeTime[i];
            if (L > 0.f) {
                const float q0 = (L - P.lastTimeToLive[i]) * 100.f / L, q1 = (L - P.timeToLive[i]) * 100.f / L;
                engine::Vec2 at = drawnPosition(frame, i);
                fireEvents(extendData_->particleEvents, q0, q1, q0 <= 0.f, at.x, at.y);
            }
        }
        P.lastTimeToLive[i] = P.timeToLive[i];
    }

    // Deaths: the last live particle moves into the dead one's slot.
    for (int32_t j = 0; j < particleCount_;) {
        if (P.timeToLive[j] > 0.f) {
            ++j;
            continue;
        }
        // The effect must be spawned before the slot is overwritten, because it reads the dead
        // particle's position.
        spawnDeathEffect(j, true);
        // Dead particles at the tail are removed first, so the one moved into j is alive and ++j
        // skips no death. With times left 1, -0.1, 0.5, -0.2 and j = 1, index 3 is dropped, index
        // 2 moves to 1, and two remain.
        while (particleCount_ >= 2 && particleCount_ - 1 != j && P.timeToLive[particleCount_ - 1] <= 0.f) {
            const int32_t k = particleCount_ - 1;
            forEachChildAt(k, [](ParticleSystemExtend* c) { c->pauseEmissions(); });
            spawnDeathEffect(k, false);
            --particleCount_;
        }
        const int32_t last = particleCount_ - 1;
        if (j == last) {
            forEachChildAt(j, [](ParticleSystemExtend* c) { c->pauseEmissions(); });
        } else {
            P.copyParticle(j, last);
            for (auto& entry : childEmitters_) {
                auto& list = entry.second;
                if (list.size() < size_t(particleCount_)) break;
                list[size_t(j)]->pauseEmissions();
                // A swap keeps each child emitter with its particle, and the dead one's paused
                // emitter stays in the list behind the live ones.
                std::swap(list[size_t(j)], list[size_t(last)]);
            }
        }
        --particleCount_;
        ++j;
    }

    // Finish.
    if (!loopForever_ && elapsed_ > duration_ && particleCount_ == 0 && loopsDone_ >= loopCount_ && !finished_) {
        finished_ = true;
        unscheduleUpdate();
        if (finishCallback) {
            // The call runs on a copy, since the callback may replace or clear the member while it
            // is running.
            auto fn = finishCallback;
            fn();
        }
        if (!extendData_->autoRemoveOnFinish) return;
        if (removeCallback) {
            auto fn = removeCallback;
            fn();
        }
        if (mgr.isEditorMode())
            setVisible(false);
        else
            removeFromParentAndCleanup(true);
        return;
    }

    if (emitterMode_ != 0) {
        // Radius mode.
        for (int32_t i = 0; i < particleCount_; ++i) {
            P.orbitAngle[i] += P.orbitSpeed[i] * d;
            // SpeedScale is in percent and affects only the change of radius; the turning speed
            // above is left unscaled.
            P.orbitRadius[i] += ageLine(ExtendParticleData::SpeedScale, i) / 100.f * d * P.deltaOrbitRadius[i];
            P.prevX[i] = P.posX[i];
            P.posX[i] = -std::cos(P.orbitAngle[i]) * P.orbitRadius[i];
            P.prevY[i] = P.posY[i];
            P.posY[i] = -std::sin(P.orbitAngle[i]) * P.orbitRadius[i] * float(yCoordFlipped_);
            forEachChildAt(i, [&](ParticleSystemExtend* c) { c->setPosition(P.posX[i], P.posY[i]); });
        }
    } else {
        // Gravity mode.
        gravity_ = engine::Vec2(emitterLine(ExtendParticleData::GravityX), emitterLine(ExtendParticleData::GravityY));
        const float sr = emitterLine(ExtendParticleData::RadialAccelScale) / 100.f;
        const float st = emitterLine(ExtendParticleData::TangentialAccelScale) / 100.f;
        const bool turn = hasLine(ExtendParticleData::DirectionTurn);
        for (int32_t i = 0; i < particleCount_; ++i) {
            float rx = 0.f, ry = 0.f;
            const float len = std::sqrt(P.posX[i] * P.posX[i] + P.posY[i] * P.posY[i]);
            // At the origin there is no outward direction; rx and ry stay 0, so both accelerations
            // vanish instead of dividing by zero.
            if (len >= 2e-37f && std::isfinite(len)) {
                rx = P.posX[i] / len;
                ry = P.posY[i] / len;
            }
            const float ar = sr * P.radialAccel[i], at = st * P.tangentialAccel[i];
            // The outward unit vector is (rx, ry) and the tangent (-ry, rx): at (3, 4) they are
            // (0.6, 0.8) and (-0.8, 0.6). Velocity changes before position, so this step already
            // moves with it.
            P.dirX[i] += d * (gravity_.x + rx * ar - ry * at);
            P.dirY[i] += d * (gravity_.y + ry * ar + rx * at);
            if (rotationIsDir_) P.rotation[i] = std::atan2(P.dirY[i], P.dirX[i]) * -57.29578f;
            const float s = ageLine(ExtendParticleData::SpeedScale, i) / 100.f;
            if (turn) {
                const float a = ageLine(ExtendParticleData::DirectionTurn, i);
                if (a != 0.f) {
                    const float E = std::sqrt(P.dirX[i] * P.dirX[i] + P.dirY[i] * P.dirY[i]);
                    float b = std::atan2(P.dirX[i], P.dirY[i]) * 57.29578f;
                    if (b < 0.f) b += 360.f;
                    // Turns the direction clockwise by a degrees at equal speed. For (1, 0) and a
                    // = 90, b is 90 and phi 90 degrees, giving (0, -1). The result is stored, so
                    // the next step turns on from there.
                    const float phi = (b - 90.f + a) * kDegToRad;
                    P.dirX[i] = E * std::cos(phi);
                    P.dirY[i] = -E * std::sin(phi);
                }
            }
            P.prevX[i] = P.posX[i];
            P.prevY[i] = P.posY[i];
            P.posX[i] += s * d * P.dirX[i] * float(yCoordFlipped_);
            P.posY[i] += s * d * P.dirY[i] * float(yCoordFlipped_);
            forEachChildAt(i, [&](ParticleSystemExtend* c) { c->setPosition(P.posX[i], P.posY[i]); });
        }
    }

    // Colour, size, rotation.
    const bool alphaLine = hasLine(ExtendParticleData::AlphaOverLife);
    for (int32_t i = 0; i < particleCount_; ++i) {
        P.colorR[i] += P.deltaColorR[i] * d;
        P.colorG[i] += P.deltaColorG[i] * d;
        P.colorB[i] += P.deltaColorB[i] * d;
        P.colorA[i] += P.deltaColorA[i] * d;
        if (alphaLine) {
            const float v = ageLine(ExtendParticleData::AlphaOverLife, i);
            // Replaces the alpha just stepped by its delta; a negative line value leaves that one
            // in force.
            if (v >= 0.f) P.colorA[i] = v / 255.f;
        }
    }
    if (separateSizeXY_) {
        for (int32_t i = 0; i < particleCount_; ++i) {
            // A shrinking particle stops at 0, as a negative size would mirror its quad.
            P.sizeX[i] = std::max(0.f, P.sizeX[i] + P.deltaSizeX[i] * d);
            P.sizeY[i] = std::max(0.f, P.sizeY[i] + P.deltaSizeY[i] * d);
        }
    } else {
        for (int32_t i = 0; i < particleCount_; ++i) P.size[i] = std::max(0.f, P.size[i] + P.deltaSize[i] * d);
    }
    for (int32_t i = 0; i < particleCount_; ++i) P.rotation[i] += P.deltaRotation[i] * d;

    // Runs after motion, colour, size and rotation, so the quads show this step's values.
    updateParticleQuads();
    transformSystemDirty_ = false;
    if (isVisible()) postStep();
}
