#pragma once
// The audio output of the windowed host: an SDL2 audio device (48 kHz stereo float) and a small
// mixer that resamples each voice linearly. The mixer runs on SDL's audio thread; the voice table
// is shared under a mutex.
#include <SDL.h>

#include <map>
#include <mutex>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    // openDevice false builds the mixer alone (tests feed mix() themselves).
    explicit SdlAudioBackend(bool openDevice = true);
    ~SdlAudioBackend() override;
    // False when no device could be opened.
    bool isOpen() const { return device_ != 0; }
    int getOutputRate() const { return rate_; }

    const char* getName() const override { return "device"; }
    bool needsSamples() const override { return true; }
    bool startVoice(int id, std::shared_ptr<const AudioClip> clip, bool loop, float volume) override;
    void stopVoice(int id) override;
    void pauseVoice(int id) override;
    void resumeVoice(int id) override;
    void setVoiceVolume(int id, float volume) override;
    void setVoiceLoop(int id, bool loop) override;
    double getVoiceTime(int id) const override;
    bool setVoiceTime(int id, double seconds) override;
    void update(float) override {}
    std::vector<int> takeFinished() override;

    // Mixes frames of stereo float output (the device callback; public for tests).
    void mix(float* out, int frames);

private:
    static void callback(void* user, Uint8* stream, int len);

    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double pos = 0;  // in source frames
        bool loop = false;
        bool paused = false;
        float volume = 1;
    };
    mutable std::mutex mutex_;
    std::map<int, Voice> voices_;
    std::vector<int> finished_;
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 48000;
    bool subsystem_ = false;
};

}  // namespace engine
