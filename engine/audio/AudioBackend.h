#pragma once
// What the audio engine asks of an output. The engine keeps ids, callbacks, profiles and the cache;
// a backend only plays voices. Backends: null (headless, keeps time by the clip lengths and records
// every call) and device (SDL2 audio output).
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* getName() const = 0;
    // Whether clips must carry their samples (the null backend needs only their length).
    virtual bool needsSamples() const = 0;

    virtual bool startVoice(int id, std::shared_ptr<const AudioClip> clip, bool loop, float volume) = 0;
    virtual void stopVoice(int id) = 0;
    virtual void pauseVoice(int id) = 0;
    virtual void resumeVoice(int id) = 0;
    // The effective volume (the voice's own times the master volume), 0..1.
    virtual void setVoiceVolume(int id, float volume) = 0;
    virtual void setVoiceLoop(int id, bool loop) = 0;
    // Seconds played from the start of the clip (within the current loop).
    virtual double getVoiceTime(int id) const = 0;
    virtual bool setVoiceTime(int id, double seconds) = 0;

    // Called once per director tick with the tick's time, on the main thread.
    virtual void update(float dt) = 0;
    // Voices that played to their end since the last call, in the order they ended.
    virtual std::vector<int> takeFinished() = 0;
};

}  // namespace engine
