// Drives the audio engine from the director's tick: one per-frame update at the system priority (so
// finish callbacks run before the game's own updates of the same tick). Registered again whenever a
// sound starts after the director dropped its schedules (Director::reset).
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace engine {

namespace {
// The scheduler's target: a fixed address, so no callback can point at a destroyed engine.
char g_audioTickTarget;
}  // namespace

void hookAudioToDirector() {
    Scheduler* s = Director::getInstance().getScheduler();
    if (!s || s->isUpdateScheduled(&g_audioTickTarget)) return;
    s->scheduleUpdate(&g_audioTickTarget, Scheduler::kPrioritySystem, false,
                      [](float dt) { AudioEngine::tickFromDirector(dt); });
}

}  // namespace engine
