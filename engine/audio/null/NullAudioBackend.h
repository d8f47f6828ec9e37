#pragma once
// The headless audio output: plays nothing, keeps each voice's time by the tick times it is given
// (so a clip ends on the tick where its decoded length is reached) and records every call for tests.
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

struct NullAudioCall {
    std::string op;    // "start", "stop", "pause", "resume", "volume", "loop", "seek"
    int id = 0;
    std::string path;  // for "start"
    bool loop = false;
    float volume = 0;  // for "start" and "volume"
    double seconds = 0;  // for "seek"
};

class NullAudioBackend : public AudioBackend {
public:
    const char* getName() const override { return "null"; }
    bool needsSamples() const override { return false; }

    bool startVoice(int id, std::shared_ptr<const AudioClip> clip, bool loop, float volume) override;
    void stopVoice(int id) override;
    void pauseVoice(int id) override;
    void resumeVoice(int id) override;
    void setVoiceVolume(int id, float volume) override;
    void setVoiceLoop(int id, bool loop) override;
    double getVoiceTime(int id) const override;
    bool setVoiceTime(int id, double seconds) override;
    void update(float dt) override;
    std::vector<int> takeFinished() override;

    // Test access.
    const std::vector<NullAudioCall>& getCalls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    size_t getVoiceCount() const { return voices_.size(); }
    bool isVoicePaused(int id) const;
    float getVoiceVolume(int id) const;  // -1 for an unknown id

private:
    struct Voice {
        double duration = 0;
        double time = 0;
        bool loop = false;
        bool paused = false;
        float volume = 1;
    };
    std::map<int, Voice> voices_;
    std::vector<int> finished_;
    std::vector<NullAudioCall> calls_;
};

}  // namespace engine
