/*
 * Bends the progress of an inner interval action. An ActionEase takes its duration from the inner
 * action and runs in even time; update maps t through apply and hands the result on, so the inner
 * action needs no knowledge of the curve. The curve and one parameter hold the easing behaviour,
 * so the create functions of the named eases differ only in what they pass to initWithAction.
 * Start and stop reach the inner action too.
 */
#include "engine/actions/ActionEase.h"

#include "engine/actions/Tween.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"

namespace engine {

// Only In, Out, InOut and the three elastic curves use p; the others ignore it. A value without a
// case passes t through unchanged.
float ActionEase::apply(Curve c, float t, float p) {
    using namespace tween;
    switch (c) {
        case Curve::In: return easeIn(t, p);
        case Curve::Out: return easeOut(t, p);
        case Curve::InOut: return easeInOut(t, p);
        case Curve::SineIn: return sineIn(t);
        case Curve::SineOut: return sineOut(t);
        case Curve::SineInOut: return sineInOut(t);
        case Curve::ExpoIn: return expoIn(t);
        case Curve::ExpoOut: return expoOut(t);
        case Curve::ExpoInOut: return expoInOut(t);
        case Curve::BackIn: return backIn(t);
        case Curve::BackOut: return backOut(t);
        case Curve::BackInOut: return backInOut(t);
        case Curve::BounceIn: return bounceIn(t);
        case Curve::BounceOut: return bounceOut(t);
        case Curve::BounceInOut: return bounceInOut(t);
        case Curve::ElasticIn: return elasticIn(t, p);
        case Curve::ElasticOut: return elasticOut(t, p);
        case Curve::ElasticInOut: return elasticInOut(t, p);
        case Curve::CircleIn: return circleIn(t);
        case Curve::CircleOut: return circleOut(t);
        case Curve::CircleInOut: return circleInOut(t);
        case Curve::CubicIn: return cubicIn(t);
        case Curve::CubicOut: return cubicOut(t);
        case Curve::CubicInOut: return cubicInOut(t);
        case Curve::QuadIn: return quadIn(t);
        case Curve::QuadOut: return quadOut(t);
        case Curve::QuadInOut: return quadInOut(t);
        case Curve::QuartIn: return quartIn(t);
        case Curve::QuartOut: return quartOut(t);
        case Curve::QuartInOut: return quartInOut(t);
        case Curve::QuintIn: return quintIn(t);
        case Curve::QuintOut: return quintOut(t);
        case Curve::QuintInOut: return quintInOut(t);
    }
    return t;
}

bool ActionEase::initWithAction(Curve c, ActionInterval* action, float param) {
    GD_FAIL_IF(!action, "ActionEase: no action to ease");
    // Takes the inner action's duration as it is now; a later setDuration on the inner action
    // doesn't change this one.
    if (!initWithDuration(action->getDuration())) return false;
    inner_ = action;
    curve_ = c;
    param_ = param;
    return true;
}

ActionEase::~ActionEase() = default;

ActionEase* ActionEase::make(Curve c, ActionInterval* action, float param) {
    if (!action) return nullptr;
    return createInit(new ActionEase(), [&](ActionEase& a) { return a.initWithAction(c, action, param); });
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // Runs before the base stop, since target_ shows whether the inner action was started and the
    // base clears it.
    if (target_) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // An overshooting curve gives values outside 0..1, such as 1.1, which the inner action must
    // bear; FadeTo, for one, clamps its result.
    if (target_) inner_->update(apply(curve_, t, param_));
}

ActionEase* ActionEase::clone() const { return make(curve_, inner_->clone(), param_); }

ActionEase* ActionEase::reverse() const {
    // The inner action is reversed and the curve swapped as well, so that the motion retraces its
    // timing backward.
    ActionInterval* r = inner_->reverse();
    if (!r) return nullptr;
    // In becomes out and out becomes in (the time runs the other way); in-out stays.
    const int base = static_cast<int>(curve_) / 3 * 3, variant = static_cast<int>(curve_) % 3;
    // Relies on Curve listing each family in the order In, Out, InOut from value 0. Value 4 has
    // base 3 and variant 1, so it becomes 3; value 5 has variant 2 and stays 5.
    const int v = variant == 0 ? 1 : (variant == 1 ? 0 : 2);
    return make(static_cast<Curve>(base + v), r, param_);
}

// Defines create for an ease without a parameter; 0 is passed because its curve ignores it. The
// null check comes before the allocation.
#define GD_DEFINE_EASE(Name, CurveName)                                                                   \
    Name* Name::create(ActionInterval* action) {                                                          \
        if (!action) return nullptr;                                                                      \
        return createInit(new Name(),                                                                     \
                          [action](Name& e) { return e.initWithAction(Curve::CurveName, action, 0.f); }); \
    }
// The same for the curves that read a parameter.
#define GD_DEFINE_EASE_PARAM(Name, CurveName)                         \
    Name* Name::create(ActionInterval* action, float param) {         \
        if (!action) return nullptr;                                  \
        return createInit(new Name(), [action, param](Name& e) {      \
            return e.initWithAction(Curve::CurveName, action, param); \
        });                                                           \
    }

// A new ease needs a Curve value, a case in apply and a row here. A curve that uses p needs the
// _PARAM form, or it would get 0.
GD_DEFINE_EASE_PARAM(EaseIn, In)
GD_DEFINE_EASE_PARAM(EaseOut, Out)
GD_DEFINE_EASE_PARAM(EaseInOut, InOut)
GD_DEFINE_EASE(EaseSineIn, SineIn)
GD_DEFINE_EASE(EaseSineOut, SineOut)
GD_DEFINE_EASE(EaseSineInOut, SineInOut)
GD_DEFINE_EASE(EaseExponentialIn, ExpoIn)
GD_DEFINE_EASE(EaseExponentialOut, ExpoOut)
GD_DEFINE_EASE(EaseExponentialInOut, ExpoInOut)
GD_DEFINE_EASE(EaseBackIn, BackIn)
GD_DEFINE_EASE(EaseBackOut, BackOut)
GD_DEFINE_EASE(EaseBackInOut, BackInOut)
GD_DEFINE_EASE(EaseBounceIn, BounceIn)
GD_DEFINE_EASE(EaseBounceOut, BounceOut)
GD_DEFINE_EASE(EaseBounceInOut, BounceInOut)
GD_DEFINE_EASE_PARAM(EaseElasticIn, ElasticIn)
GD_DEFINE_EASE_PARAM(EaseElasticOut, ElasticOut)
GD_DEFINE_EASE_PARAM(EaseElasticInOut, ElasticInOut)
GD_DEFINE_EASE(EaseCircleIn, CircleIn)
GD_DEFINE_EASE(EaseCircleOut, CircleOut)
GD_DEFINE_EASE(EaseCircleInOut, CircleInOut)
GD_DEFINE_EASE(EaseCubicIn, CubicIn)
GD_DEFINE_EASE(EaseCubicOut, CubicOut)
GD_DEFINE_EASE(EaseCubicInOut, CubicInOut)
GD_DEFINE_EASE(EaseQuadraticIn, QuadIn)
GD_DEFINE_EASE(EaseQuadraticOut, QuadOut)
GD_DEFINE_EASE(EaseQuadraticInOut, QuadInOut)
GD_DEFINE_EASE(EaseQuarticIn, QuartIn)
GD_DEFINE_EASE(EaseQuarticOut, QuartOut)
GD_DEFINE_EASE(EaseQuarticInOut, QuartInOut)
GD_DEFINE_EASE(EaseQuinticIn, QuintIn)
GD_DEFINE_EASE(EaseQuinticOut, QuintOut)
GD_DEFINE_EASE(EaseQuinticInOut, QuintInOut)

}  // namespace engine
