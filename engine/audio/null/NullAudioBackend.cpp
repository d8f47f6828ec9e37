/*
 * Simulates playback without sound: each voice is a clock that update() moves forward and compares
 * with the clip's length. Voices that run out leave the table, and their ids wait in finished_
 * until takeFinished() empties it. Control calls are logged before the voice is looked up, so the
 * log also holds calls for unknown ids and refused seeks.
 */
#include "engine/audio/null/NullAudioBackend.h"

#include <cmath>

namespace engine {

namespace {
NullAudioCall call(const char* op, int id) {
    NullAudioCall c;
    c.op = op;
    c.id = id;
    return c;
}
// Tick times add up with rounding: a clip counts as ended within a microsecond of its length.
constexpr double kEndSlack = 1e-6;
}  // namespace

bool NullAudioBackend::startVoice(int id, std::shared_ptr<const AudioClip> clip, bool loop, float volume) {
    NullAudioCall c;
    c.op = "start";
    c.id = id;
    // A null clip is accepted: it is logged with an empty path and gets duration 0, so unless it
    // loops it ends on the first unpaused tick.
    c.path = clip ? clip->path : std::string();
    c.loop = loop;
    c.volume = volume;
    calls_.push_back(c);
    Voice v;
    v.duration = clip ? clip->getDuration() : 0.0;
    v.loop = loop;
    v.volume = volume;
    voices_[id] = v;
    return true;
}

void NullAudioBackend::stopVoice(int id) {
    calls_.push_back(call("stop", id));
    voices_.erase(id);
}

void NullAudioBackend::pauseVoice(int id) {
    calls_.push_back(call("pause", id));
    auto it = voices_.find(id);
    if (it != voices_.end()) it->second.paused = true;
}

void NullAudioBackend::resumeVoice(int id) {
    calls_.push_back(call("resume", id));
    auto it = voices_.find(id);
    if (it != voices_.end()) it->second.paused = false;
}

void NullAudioBackend::setVoiceVolume(int id, float volume) {
    NullAudioCall c = call("volume", id);
    c.volume = volume;
    calls_.push_back(c);
    auto it = voices_.find(id);
    if (it != voices_.end()) it->second.volume = volume;
}

void NullAudioBackend::setVoiceLoop(int id, bool loop) {
    NullAudioCall c = call("loop", id);
    c.loop = loop;
    calls_.push_back(c);
    auto it = voices_.find(id);
    if (it != voices_.end()) it->second.loop = loop;
}

double NullAudioBackend::getVoiceTime(int id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? 0.0 : it->second.time;
}

bool NullAudioBackend::setVoiceTime(int id, double seconds) {
    NullAudioCall c = call("seek", id);
    c.seconds = seconds;
    calls_.push_back(c);
    auto it = voices_.find(id);
    if (it == voices_.end() || seconds < 0 || seconds > it->second.duration) return false;
    it->second.time = seconds;
    return true;
}

void NullAudioBackend::update(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative ticks.
    if (!(dt > 0)) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (!v.paused) {
            v.time += dt;
            if (v.time + kEndSlack >= v.duration) {
                if (v.loop && v.duration > 0) {
                    // Keeps the overshoot, so loops do not drift by a tick: at 1.05 s in a 1 s
                    // clip the voice goes on from about 0.05. The slack lets a time just short of
                    // the end, such as 0.9999999, wrap as well, and the next line snaps that tiny
                    // remainder to 0.
                    v.time = std::fmod(v.time + kEndSlack, v.duration);
                    if (v.time < kEndSlack) v.time = 0;
                } else if (!v.loop) {
                    finished_.push_back(it->first);
                    // erase() already returns the next voice, so the increment below must be
                    // skipped.
                    it = voices_.erase(it);
                    continue;
                }
            }
        }
        ++it;
    }
}

std::vector<int> NullAudioBackend::takeFinished() {
    std::vector<int> out;
    out.swap(finished_);
    return out;
}

bool NullAudioBackend::isVoicePaused(int id) const {
    auto it = voices_.find(id);
    return it != voices_.end() && it->second.paused;
}

float NullAudioBackend::getVoiceVolume(int id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? -1.0f : it->second.volume;
}

}  // namespace engine
