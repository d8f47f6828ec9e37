/*
 * Control calls edit a table of voices keyed by id, and SDL's audio thread reads that table in
 * mix() to fill each output block. Both sides take mutex_, so a change is heard from the next
 * block mixed. mix() also advances each voice's position and moves the ids of voices that reach
 * their end into finished_, where they wait for takeFinished(). A voice removed by stopVoice()
 * leaves no id there.
 */
#include "engine/audio/device/SdlAudioBackend.h"

#include <cmath>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

std::unique_ptr<AudioBackend> createDeviceAudioBackend() {
    auto b = std::make_unique<SdlAudioBackend>();
    if (!b->isOpen()) return nullptr;
    return b;
}

SdlAudioBackend::SdlAudioBackend(bool openDevice) {
    if (!openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logWarning("audio: SDL audio is unavailable: %s", SDL_GetError());
        return;
    }
    // Set before the device is opened, so the destructor still balances SDL_InitSubSystem when the
    // open fails.
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        logWarning("audio: cannot open an audio device: %s", SDL_GetError());
        return;
    }
    rate_ = have.freq;
    // SDL opens a device paused, so the callback cannot run before rate_ is stored. Without this
    // call it would not run at all.
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioBackend::~SdlAudioBackend() {
    // The device closes first because its callback uses this object's mutex and voices.
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::callback(void* user, Uint8* stream, int len) {
    // len counts bytes and a stereo float frame takes 8, so 8192 bytes make 1024 frames.
    static_cast<SdlAudioBackend*>(user)->mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

void SdlAudioBackend::mix(float* out, int frames) {
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        const AudioClip& c = *v.clip;
        if (v.paused || c.frames <= 0 || c.samples.empty()) {
            ++it;
            continue;
        }
        // Source frames per output frame: a 24000 Hz clip on a 48000 Hz device advances by 0.5.
        const double step = double(c.sampleRate) / double(rate_);
        const int ch = c.channels;
        const float gain = v.volume / 32768.0f;
        bool ended = false;
        for (int f = 0; f < frames; ++f) {
            if (v.pos >= double(c.frames)) {
                if (v.loop) {
                    // A clip may be shorter than one output step: wrap by whole clip lengths.
                    v.pos = std::fmod(v.pos, double(c.frames));
                } else {
                    ended = true;
                    break;
                }
            }
            int64_t i0 = static_cast<int64_t>(v.pos);
            // The last frame blends into the first when looping and into itself otherwise, which
            // keeps the read inside the clip. In a looping clip of 100 frames, pos 99.5 gives i0
            // 99, i1 0 and t 0.5.
            int64_t i1 = i0 + 1 < c.frames ? i0 + 1 : (v.loop ? 0 : i0);
            float t = static_cast<float>(v.pos - double(i0));
            const int16_t* a = &c.samples[static_cast<size_t>(i0 * ch)];
            const int16_t* b = &c.samples[static_cast<size_t>(i1 * ch)];
            float l = a[0] + (b[0] - a[0]) * t;
            // A mono clip plays equally on both sides; channels beyond the second are not heard.
            float r = ch > 1 ? a[1] + (b[1] - a[1]) * t : l;
            out[2 * f] += l * gain;
            out[2 * f + 1] += r * gain;
            v.pos += step;
        }
        if (v.loop && v.pos >= double(c.frames)) v.pos = std::fmod(v.pos, double(c.frames));
        // The second test catches a clip used up exactly at the end of the block, so it is
        // reported now and not one block later.
        if (ended || (!v.loop && v.pos >= double(c.frames))) {
            finished_.push_back(it->first);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
    // Clamped only after all voices are summed: two at 0.8 give 1.6, which becomes 1.
    for (int i = 0; i < 2 * frames; ++i) {
        if (out[i] > 1.0f) out[i] = 1.0f;
        if (out[i] < -1.0f) out[i] = -1.0f;
    }
}

bool SdlAudioBackend::startVoice(int id, std::shared_ptr<const AudioClip> clip, bool loop, float volume) {
    if (!clip) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    Voice v;
    v.clip = std::move(clip);
    v.loop = loop;
    v.volume = volume;
    voices_[id] = std::move(v);
    return true;
}

void SdlAudioBackend::stopVoice(int id) {
    std::shared_ptr<const AudioClip> keep;  // freed outside the lock
    // Locals are destroyed in reverse order, so the mutex is released before keep lets go of the
    // clip.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    keep = it->second.clip;
    voices_.erase(it);
}

void SdlAudioBackend::pauseVoice(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it != voices_.end()) it->second.paused = true;
}

void SdlAudioBackend::resumeVoice(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it != voices_.end()) it->second.paused = false;
}

void SdlAudioBackend::setVoiceVolume(int id, float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it != voices_.end()) it->second.volume = volume;
}

void SdlAudioBackend::setVoiceLoop(int id, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it != voices_.end()) it->second.loop = loop;
}

double SdlAudioBackend::getVoiceTime(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end() || it->second.clip->sampleRate <= 0) return 0.0;
    return it->second.pos / it->second.clip->sampleRate;
}

bool SdlAudioBackend::setVoiceTime(int id, double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    // A seek to exactly the duration is accepted: the next mix then ends the voice, or wraps it to
    // the start if it loops.
    if (it == voices_.end() || seconds < 0 || seconds > it->second.clip->getDuration()) return false;
    it->second.pos = seconds * it->second.clip->sampleRate;
    return true;
}

std::vector<int> SdlAudioBackend::takeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> out;
    out.swap(finished_);
    return out;
}

}  // namespace engine
