#pragma once
// Shared set-up of the widget tests: the core fixture (fixed clock, a running scene) and a scripted drag.
#include "core_fixture.h"
#include "engine/events/EventDispatcher.h"

namespace uitest {

class UiTest : public coretest::CoreTest {
protected:
    engine::EventDispatcher& input() { return *director().getEventDispatcher(); }
    // Finger 1 goes down at p, moves by `step` once a frame `moves` times, rests `holdFrames` frames and is
    // released (the release is injected before the next tick).
    void drag(engine::Vec2 p, engine::Vec2 step, int moves, int holdFrames = 0) {
        input().touchBegan(1, p);
        tick();
        for (int i = 0; i < moves; ++i) {
            p = p + step;
            input().touchMoved(1, p);
            tick();
        }
        tick(holdFrames);
        input().touchEnded(1, p);
    }
};

}  // namespace uitest
