#pragma once
// The base of interval actions: they run for a duration and apply progress t from 0 to 1.
// Relative actions ("By") add to what the node has when they start; absolute ones ("To") go from there
// to the given value. Moves and jumps stack: two moves running together both take effect.

#include "engine/actions/Action.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefVector.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    float getElapsed() const { return static_cast<float>(elapsed_); }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    double elapsed_ = 0.0;  // double: long actions add thousands of frame times
    bool firstTick_ = true;
};

}  // namespace engine
