// Motion paths of particle effect nodes: chains of moves (straight or cubic Bezier) with optional
// rotation, scaling and skewing, eased, with events at the start of each step, as engine actions.
#include <cmath>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/particle/ParticleRandom.h"
#include "qelCore/tools/Tools.h"

namespace fw {

namespace {

// Passes of a path that asks for new values every repetition are built ahead; beyond this many the
// repetition count is capped.
constexpr int32_t kMaxBuiltRepeats = 1000;

// A relative move by a 3-D vector.
class PathMoveBy : public engine::ActionInterval {
public:
    // The action is autoreleased, so the caller has to hand it to a node or a containing action
    // soon.
    static PathMoveBy* create(float d, const engine::Vec3& delta) {
        auto* a = new PathMoveBy();
        a->initWithDuration(d);
        a->delta_ = delta;
        return engine::autoreleased(a);
    }
    PathMoveBy* clone() const override { return create(duration_, delta_); }
    void startWithTarget(engine::Node* target) override {
        ActionInterval::startWithTarget(target);
        // The start is read when the move begins, not when it is built. A step therefore goes on
        // from where the one before ended, and a move of 10 repeated three times ends 30 away.
        start_ = engine::Vec3(target->getPositionX(), target->getPositionY(), target->getPositionZ());
    }
    // Works from the start instead of adding small amounts, so rounding errors do not pile up:
    // start 100, delta 40 and t 0.25 give 110. Other changes to x or y during the move are
    // overwritten; z is left alone when delta_.z is 0.
    void update(float t) override {
        if (!target_) return;
        target_->setPosition(start_.x + delta_.x * t, start_.y + delta_.y * t);
        if (delta_.z != 0.f) target_->setPositionZ(start_.z + delta_.z * t);
    }

private:
    engine::Vec3 delta_, start_;
};

// Spreads a value evenly over v - var to v + var: with v 10 and var 3, a random number of 0 gives
// 7, 0.5 gives 10 and close to 1 gives nearly 13. A number is drawn even if var is 0.
float vary(float v, float var) { return v + var * (2.f * ParticleRandom::uniform01() - 1.f); }
engine::Vec3 vary(const engine::Vec3& v, const engine::Vec3& var) {
    return engine::Vec3(vary(v.x, var.x), vary(v.y, var.y), vary(v.z, var.z));
}

// Turns the node's own origin into the coordinates of the owner's parent, so that something added
// beside the owner appears at the node. Without an owner or parent the world position is returned.
engine::Vec2 eventPosition(engine::Node* node, engine::Node* owner) {
    engine::Vec2 world = node->convertToWorldSpace(engine::Vec2(0.f, 0.f));
    engine::Node* parent = owner ? owner->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : world;
}

}  // namespace

engine::ActionInterval* ExtendParticleDataManager::createEaseAction(int32_t ease, engine::ActionInterval* action) {
    return createEaseAction(static_cast<EaseType>(ease), action);
}

engine::ActionInterval* ExtendParticleDataManager::createEaseAction(EaseType ease, engine::ActionInterval* action) {
    using C = engine::ActionEase::Curve;
    // Passing null through lets callers wrap a move that may not have been created.
    if (!action) return nullptr;
    C c;
    // Only the elastic curves below change this; the others leave it at 0.
    float param = 0.f;
    switch (ease) {
        case EaseType::None: return action;
        case EaseType::BackIn: c = C::BackIn; break;
        case EaseType::BackInOut: c = C::BackInOut; break;
        case EaseType::BackOut: c = C::BackOut; break;
        case EaseType::BounceIn: c = C::BounceIn; break;
        case EaseType::BounceInOut: c = C::BounceInOut; break;
        case EaseType::BounceOut: c = C::BounceOut; break;
        case EaseType::CircleIn: c = C::CircleIn; break;
        case EaseType::CircleInOut: c = C::CircleInOut; break;
        case EaseType::CircleOut: c = C::CircleOut; break;
        case EaseType::CubicIn: c = C::CubicIn; break;
        case EaseType::CubicInOut: c = C::CubicInOut; break;
        case EaseType::CubicOut: c = C::CubicOut; break;
        case EaseType::ElasticIn: c = C::ElasticIn; param = 0.3f; break;
        case EaseType::ElasticInOut: c = C::ElasticInOut; param = 0.3f; break;
        case EaseType::ElasticOut: c = C::ElasticOut; param = 0.3f; break;
        case EaseType::ExponentialIn: c = C::ExpoIn; break;
        case EaseType::ExponentialInOut: c = C::ExpoInOut; break;
        case EaseType::ExponentialOut: c = C::ExpoOut; break;
        case EaseType::QuadraticIn: c = C::QuadIn; break;
        case EaseType::QuadraticInOut: c = C::QuadInOut; break;
        case EaseType::QuadraticOut: c = C::QuadOut; break;
        case EaseType::QuarticIn: c = C::QuartIn; break;
        case EaseType::QuarticInOut: c = C::QuartInOut; break;
        case EaseType::QuarticOut: c = C::QuartOut; break;
        case EaseType::QuinticIn: c = C::QuintIn; break;
        case EaseType::QuinticInOut: c = C::QuintInOut; break;
        case EaseType::QuinticOut: c = C::QuintOut; break;
        case EaseType::SineIn: c = C::SineIn; break;
        case EaseType::SineInOut: c = C::SineInOut; break;
        case EaseType::SineOut: c = C::SineOut; break;
        // An unknown ease number gives null, and the callers then leave out the action it was
        // meant for.
        default: return nullptr;
    }
    return engine::ActionEase::make(c, action, param);
}

// Builds one pass of the path, drawing new random values at each call. Each point becomes one step
// and the steps run one after another. Null means there is nothing to run: no node, an unknown
// name, no points or no usable step.
engine::ActionInterval* ExtendParticleDataManager::getPathAction(const std::string& name, engine::Node* node) {
    if (!node) return nullptr;
    auto it = paths_.find(name);
    if (it == paths_.end() || it->second.points.empty()) return nullptr;
    const PathData& path = it->second;
    std::vector<engine::FiniteTimeAction*> steps;
    for (const PathPointData& p : path.points) {
        // The variation can push a short duration below zero, for example 0.2 with a variation of
        // 0.5 down to -0.3; such a step takes no time.
        const float d = std::max(0.f, vary(p.duration, p.durationVar));
        engine::ActionInterval* move = nullptr;
        if (p.moveKind == 0) {
            move = PathMoveBy::create(d, vary(p.target, p.targetVar));
        } else if (p.moveKind == 1) {
            // The curve is flat: z values are drawn for its points but not used, so this kind of
            // move leaves the node's z as it is.
            engine::BezierConfig bc;
            engine::Vec3 end = vary(p.target, p.targetVar), c1 = vary(p.control1, p.control1Var),
                         c2 = vary(p.control2, p.control2Var);
            bc.endPosition = engine::Vec2(end.x, end.y);
            bc.controlPoint1 = engine::Vec2(c1.x, c1.y);
            bc.controlPoint2 = engine::Vec2(c2.x, c2.y);
            move = engine::BezierBy::create(d, bc);
        }
        move = createEaseAction(p.moveEase, move);
        // A point that only moves needs no Spawn around it. If its move is missing too, the point
        // is passed over.
        if (p.events.empty() && !p.rotateOn && !p.scaleOn && !p.skewOn) {
            if (move) steps.push_back(move);
            continue;
        }
        std::vector<engine::FiniteTimeAction*> members;
        if (move) members.push_back(move);
        if (p.rotateOn) {
            engine::Vec3 r = vary(p.rotation, p.rotationVar);
            // The cast gives both branches a common type, which the conditional operator needs for
            // two different action classes.
            engine::ActionInterval* a = p.rotateRelative ? static_cast<engine::ActionInterval*>(engine::RotateBy::create(d, r))
                                                         : engine::RotateTo::create(d, r);
            // The assignment is intended: an unknown ease drops the rotation alone, and the other
            // members of the step still run.
            if ((a = createEaseAction(p.rotateEase, a))) members.push_back(a);
        }
        if (p.scaleOn) {
            engine::Vec3 s = vary(p.scale, p.scaleVar);
            engine::ActionInterval* a = p.scaleRelative ? static_cast<engine::ActionInterval*>(engine::ScaleBy::create(d, s.x, s.y))
                                                        : engine::ScaleTo::create(d, s.x, s.y);
            if ((a = createEaseAction(p.scaleEase, a))) members.push_back(a);
        }
        if (p.skewOn) {
            float sx = vary(p.skewX, p.skewVarX), sy = vary(p.skewY, p.skewVarY);
            engine::ActionInterval* a = p.skewRelative ? static_cast<engine::ActionInterval*>(engine::SkewBy::create(d, sx, sy))
                                                       : engine::SkewTo::create(d, sx, sy);
            if ((a = createEaseAction(p.skewEase, a))) members.push_back(a);
        }
        for (const EventData& e : p.events) {
            // The event is copied into the action, so it does not depend on the path table while
            // the action waits. Inside the Spawn it fires as the step begins, beside the moves.
            members.push_back(engine::CallFunc::create([this, e, node]() {
                const int id = static_cast<int>(e.id);
                if (!getEventHandler(id)) return;
                auto* pn = dynamic_cast<ParticleNode*>(node);
                // Event id 0, or a node that is not a ParticleNode, is reported without an owner
                // and at position (0, 0).
                engine::Node* owner = (id == 0 || !pn) ? nullptr : pn->owner;
                engine::Vec2 at = owner ? eventPosition(node, owner) : engine::Vec2(0.f, 0.f);
                fireEvent(e, node, owner, at.x, at.y);
            }));
        }
        if (!members.empty()) steps.push_back(engine::Spawn::create(members));
    }
    if (steps.empty()) return nullptr;
    engine::ActionInterval* seq = engine::Sequence::create(steps);
    // Eases the pass as a whole, on top of the easing each step has of its own.
    return createEaseAction(path.pathEase, seq);
}

// Puts the node at the start of the path and runs it. A path already running is not stopped here;
// the reset() methods do that first, using the tag.
void ExtendParticleDataManager::runPathToNode(const std::string& name, ParticleNode* node) {
    if (!node || name.empty()) return;
    auto it = paths_.find(name);
    if (it == paths_.end() || it->second.points.empty()) return;  // a path with no points runs nothing
    const PathData& path = it->second;
    // Measured from origin and not from the present position, so running a path again does not let
    // the node drift away.
    engine::Vec3 start = node->origin + vary(path.startOffset, path.startVar);
    node->setPosition(start.x, start.y);
    node->setPositionZ(start.z);
    engine::ActionInterval* pass = getPathAction(name, node);
    if (!pass) return;
    engine::Action* run = nullptr;
    const bool timed = pass->getDuration() > 0.f;
    if (path.loopForever && timed) {
        // With new values the pass ends by calling this method again, which draws another pass and
        // returns the node to a new start position. RepeatForever keeps the same values, and its
        // straight moves go on from where the last pass ended.
        if (path.newRandomEachRepeat) {
            run = engine::Sequence::create(
                {pass, engine::CallFunc::create([this, name, node]() { runPathToNode(name, node); })});
        } else {
            run = engine::RepeatForever::create(pass);
        }
    } else if (path.loopForever) {
        run = pass;  // a pass that takes no time plays once instead of looping within one frame
    } else {
        int32_t count = path.repeatCount;
        // The node has been moved to the start position by now and simply stays there.
        if (count <= 0) return;
        if (path.newRandomEachRepeat) {
            if (count > kMaxBuiltRepeats) {
                engine::logWarning("particle path \"%s\": %d repetitions with new values; capped at %d", name.c_str(),
                                   count, kMaxBuiltRepeats);
                count = kMaxBuiltRepeats;
            }
            // The passes are chained in advance, so a count of 3 builds three of them. Unlike the
            // endless case, the node does not go back to the start between passes.
            std::vector<engine::FiniteTimeAction*> passes;
            passes.push_back(pass);
            for (int32_t i = 1; i < count; ++i) {
                engine::ActionInterval* more = getPathAction(name, node);
                if (more) passes.push_back(more);
            }
            run = createEaseAction(path.pathEase, engine::Sequence::create(passes));
        } else {
            run = engine::Repeat::create(pass, unsigned(count));
        }
    }
    if (!run) return;
    // The reset() methods of layer and group find the action by this tag.
    run->setTag(kPathActionTag);
    node->runAction(run);
}

// Reads points separated by "|", each with 48 fields separated by "&". A piece with another number
// of fields is skipped and the rest are kept. Old points are cleared first, so empty text leaves a
// path that runs nothing.
void PathData::parseStringToPathPointData(const std::string& text) {
    points.clear();
    for (const std::string& piece : Tools::split(text, "|")) {
        std::vector<std::string> f = Tools::split(piece, "&");
        if (f.size() != 48) continue;
        PathPointData p;
        size_t i = 0;
        // These helpers each take the next field and move i on, so the order of the statements
        // below is the field order and must not change.
        auto I = [&]() { return Tools::toInt(f[i++]); };
        auto F = [&]() { return Tools::toFloat(f[i++]); };
        // Exactly 1 means true; other numbers count as false.
        auto B = [&]() { return Tools::toInt(f[i++]) == 1; };
        auto V = [&](engine::Vec3& v) {
            v.x = F();
            v.y = F();
            v.z = F();
        };
        p.moveKind = I();
        p.duration = F();
        p.durationVar = F();
        p.moveEase = I();
        V(p.target);
        V(p.targetVar);
        V(p.control1);
        V(p.control1Var);
        V(p.control2);
        V(p.control2Var);
        // Fields 22 to 30, after 4 for the move and 18 for its vectors. Scaling follows in 31 to
        // 39 and skewing in 40 to 46, each block with its relative flag before its on flag.
        p.rotateRelative = B();
        p.rotateOn = B();
        p.rotateEase = I();
        V(p.rotation);
        V(p.rotationVar);
        p.scaleRelative = B();
        p.scaleOn = B();
        p.scaleEase = I();
        V(p.scale);
        V(p.scaleVar);
        p.skewRelative = B();
        p.skewOn = B();
        p.skewEase = I();
        p.skewX = F();
        p.skewY = F();
        p.skewVarX = F();
        p.skewVarY = F();
        // The last field holds the events, five parts each, separated by "#". Ten parts make two
        // events; with a count that is not a multiple of five, such as 12, none are read and the
        // point is kept without events.
        std::vector<std::string> ev = Tools::split(f[47], "#");
        if (!ev.empty() && ev.size() % 5 == 0) {
            for (size_t k = 0; k < ev.size(); k += 5) {
                EventData e;
                // The id is held as a float and cast back to int when the event fires, which is
                // exact for whole numbers up to 16777216.
                e.id = static_cast<float>(Tools::toInt(ev[k]));
                e.text1 = ev[k + 1];
                e.value = Tools::toInt(ev[k + 2]);
                e.value2 = Tools::toFloat(ev[k + 3]);
                e.text2 = ev[k + 4];
                p.events.push_back(std::move(e));
            }
        }
        points.push_back(std::move(p));
    }
}

}  // namespace fw
