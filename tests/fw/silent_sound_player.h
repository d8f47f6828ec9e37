#pragma once
// A sound player that plays nothing and answers no sound id; test doubles override what they record.
#include <string>

#include "qelCore/sound/SoundManager.h"

namespace gdtest {

class SilentSoundPlayer : public fw::SoundPlayer {
public:
    int play(const std::string&, bool, float, const engine::AudioProfile*) override { return -1; }
    void stop(int) override {}
    void stopAll() override {}
    void pause(int) override {}
    void resume(int) override {}
    void pauseAll() override {}
    void resumeAll() override {}
    void setVolume(int, float) override {}
    void preload(const std::string&) override {}
    void uncache(const std::string&) override {}
};

}  // namespace gdtest
