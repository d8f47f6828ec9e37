/*
 * Makes an interval action run along a curve picked by a Curve value and one float parameter.
 * ActionEase holds the whole state (inner action, curve and parameter) and overrides start, stop
 * and update, the calls in which the inner action has to keep step with its wrapper. The named
 * eases add no fields and no overrides, just a create with their own type. Since an ease is itself
 * an ActionInterval, it can stand wherever one is accepted, inside another ease too.
 */
#pragma once
// Eases: wrap an interval action and bend its progress with a curve of Tween.h.
// Each named ease is its own class with create(action) (and the rate or period where it has one).
#include "engine/actions/ActionInterval.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    enum class Curve {
        In, Out, InOut,  // with rate
        SineIn, SineOut, SineInOut,
        ExpoIn, ExpoOut, ExpoInOut,
        BackIn, BackOut, BackInOut,
        BounceIn, BounceOut, BounceInOut,
        ElasticIn, ElasticOut, ElasticInOut,  // with period
        CircleIn, CircleOut, CircleInOut,
        CubicIn, CubicOut, CubicInOut,
        QuadIn, QuadOut, QuadInOut,
        QuartIn, QuartOut, QuartInOut,
        QuintIn, QuintOut, QuintInOut,
    };
    // The curve at t (also usable without an action).
    static float apply(Curve c, float t, float param);

    // The pointer is borrowed: inner_ keeps the reference, so a caller that wants the action to
    // outlive this ease must retain it.
    ActionInterval* getInnerAction() const { return inner_.get(); }
    Curve getCurve() const { return curve_; }
    float getParam() const { return param_; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The named eases don't override this or reverse, so both come back typed as ActionEase*; ask
    // getCurve which curve the result has.
    ActionEase* clone() const override;
    ActionEase* reverse() const override;
    ~ActionEase() override;

    // A new ease of the given curve around the action (null for a null action), autoreleased.
    static ActionEase* make(Curve c, ActionInterval* action, float param = 0.f);

protected:
    ActionEase() = default;
    bool initWithAction(Curve c, ActionInterval* action, float param);
    // Holds a reference, so the wrapped action lives at least as long as the ease does.
    RefPtr<ActionInterval> inner_;
    Curve curve_ = Curve::In;
    float param_ = 0.f;
};

// Adds a class with nothing but create, for curves without a parameter. A further ease needs a
// Curve value and a definition of its create as well as a line in the list below.
#define GD_DECLARE_EASE(Name, CurveName)                                            \
    class Name : public ActionEase {                                                \
    public:                                                                         \
        static Name* create(ActionInterval* action);                                \
    };
// The same for curves with a parameter. Default applies when the caller gives none: 2 for the rate
// eases and 0.3 for the elastic ones, while make falls back to 0.
#define GD_DECLARE_EASE_PARAM(Name, CurveName, Default)                             \
    class Name : public ActionEase {                                                \
    public:                                                                         \
        static Name* create(ActionInterval* action, float param = Default);         \
    };

GD_DECLARE_EASE_PARAM(EaseIn, In, 2.f)
GD_DECLARE_EASE_PARAM(EaseOut, Out, 2.f)
GD_DECLARE_EASE_PARAM(EaseInOut, InOut, 2.f)
GD_DECLARE_EASE(EaseSineIn, SineIn)
GD_DECLARE_EASE(EaseSineOut, SineOut)
GD_DECLARE_EASE(EaseSineInOut, SineInOut)
GD_DECLARE_EASE(EaseExponentialIn, ExpoIn)
GD_DECLARE_EASE(EaseExponentialOut, ExpoOut)
GD_DECLARE_EASE(EaseExponentialInOut, ExpoInOut)
GD_DECLARE_EASE(EaseBackIn, BackIn)
GD_DECLARE_EASE(EaseBackOut, BackOut)
GD_DECLARE_EASE(EaseBackInOut, BackInOut)
GD_DECLARE_EASE(EaseBounceIn, BounceIn)
GD_DECLARE_EASE(EaseBounceOut, BounceOut)
GD_DECLARE_EASE(EaseBounceInOut, BounceInOut)
GD_DECLARE_EASE_PARAM(EaseElasticIn, ElasticIn, 0.3f)
GD_DECLARE_EASE_PARAM(EaseElasticOut, ElasticOut, 0.3f)
GD_DECLARE_EASE_PARAM(EaseElasticInOut, ElasticInOut, 0.3f)
GD_DECLARE_EASE(EaseCircleIn, CircleIn)
GD_DECLARE_EASE(EaseCircleOut, CircleOut)
GD_DECLARE_EASE(EaseCircleInOut, CircleInOut)
GD_DECLARE_EASE(EaseCubicIn, CubicIn)
GD_DECLARE_EASE(EaseCubicOut, CubicOut)
GD_DECLARE_EASE(EaseCubicInOut, CubicInOut)
GD_DECLARE_EASE(EaseQuadraticIn, QuadIn)
GD_DECLARE_EASE(EaseQuadraticOut, QuadOut)
GD_DECLARE_EASE(EaseQuadraticInOut, QuadInOut)
GD_DECLARE_EASE(EaseQuarticIn, QuartIn)
GD_DECLARE_EASE(EaseQuarticOut, QuartOut)
GD_DECLARE_EASE(EaseQuarticInOut, QuartInOut)
GD_DECLARE_EASE(EaseQuinticIn, QuintIn)
GD_DECLARE_EASE(EaseQuinticOut, QuintOut)
GD_DECLARE_EASE(EaseQuinticInOut, QuintInOut)

}  // namespace engine
