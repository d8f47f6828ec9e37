/*
 * Keeps the books on playing sounds and leaves the output to a backend. play checks the limits,
 * gets a clip from the cache or the file, starts a backend voice and records it in voices_ under a
 * new id; the other calls look up that id and pass changes on. Each tick reaches update, which
 * advances the clock, runs the backend, removes ended voices and then calls their callbacks. An id
 * missing from voices_ is no error: its sound has ended or never started.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>

#include "engine/audio/null/NullAudioBackend.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

std::unique_ptr<AudioBackend> createDeviceAudioBackend();  // device/SdlAudioBackend.cpp
void hookAudioToDirector();                                 // AudioDirectorHook.cpp

namespace {
std::unique_ptr<AudioEngine>& instanceSlot() {
    static std::unique_ptr<AudioEngine> engine;
    return engine;
}
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
const std::string kEmpty;
}  // namespace

AudioEngine& AudioEngine::getInstance() {
    auto& slot = instanceSlot();
    // Also creates a fresh engine after end, which then starts on the null backend.
    if (!slot) slot.reset(new AudioEngine());
    return *slot;
}

void AudioEngine::tickFromDirector(float dt) {
    // Does not go through getInstance, so a tick that is still scheduled after end creates no new
    // engine.
    if (auto& slot = instanceSlot()) slot->update(dt);
}

void AudioEngine::end() {
    auto& slot = instanceSlot();
    if (!slot) return;
    slot->stopAll();
    slot.reset();
}

// backend_ is set from the start and setBackend replaces null by the null backend, so the methods
// call it without a check.
AudioEngine::AudioEngine() : backend_(new NullAudioBackend()) {}

// An update further up the stack may share this set; emptying it cancels the callbacks it has yet
// to run.
AudioEngine::~AudioEngine() { finishing_->clear(); }

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // The old backend must stop its voices before it is replaced. Ids given out earlier are
    // unknown from here on.
    stopAll();
    backend_ = backend ? std::move(backend) : std::unique_ptr<AudioBackend>(new NullAudioBackend());
    // Clips decoded for their length only cannot feed a device.
    if (backend_->needsSamples()) cache_.clear();
}

bool AudioEngine::useBackend(const std::string& name) {
    if (name == "null") {
        setBackend(nullptr);
        return true;
    }
    if (name == "device") {
        auto dev = createDeviceAudioBackend();
        if (dev) {
            setBackend(std::move(dev));
            return true;
        }
        logWarning("audio: no output device; sounds stay silent");
        // Sounds still keep time on the null backend; the false result tells the caller that
        // nothing will be heard.
        setBackend(nullptr);
        return false;
    }
    return GD_FAIL("audio: unknown backend '%s'", name.c_str());
}

std::string AudioEngine::cacheKey(const std::string& path) const {
    // Resolving first lets different spellings of one file share a clip. A path that does not
    // resolve is its own key.
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    return full.empty() ? path : full;
}

std::shared_ptr<const AudioClip> AudioEngine::clipFor(const std::string& path) {
    if (path.empty()) {
        logError("audio: empty path");
        return nullptr;
    }
    std::string key = cacheKey(path);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    Bytes data;
    if (!FileUtils::getInstance().getDataFromFile(key, data)) {
        logError("audio: cannot read %s", path.c_str());
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    // Samples are kept only if the present backend needs them. A failure is not cached, so the
    // next request reads the file again.
    if (!decodeAudio(data.data(), data.size(), path, backend_->needsSamples(), *clip)) return nullptr;
    clip->path = key;
    cache_[key] = clip;
    return clip;
}

int AudioEngine::play(const std::string& path, bool loop, float volume, const AudioProfile* profile) {
    if (static_cast<int>(voices_.size()) >= maxVoices_) {
        logWarning("audio: %d sounds already play; %s refused", maxVoices_, path.c_str());
        return INVALID_AUDIO_ID;
    }
    if (profile && !profile->name.empty()) {
        // A maxInstances of 0 sets no limit. Paused voices count too, as they stay in voices_.
        if (profile->maxInstances > 0) {
            unsigned n = 0;
            for (const auto& [id, v] : voices_) n += v.profile == profile->name ? 1 : 0;
            if (n >= profile->maxInstances) return INVALID_AUDIO_ID;
        }
        auto last = profileLastStart_.find(profile->name);
        // Measured on clock_, the sum of tick times, not on real time: with a minDelay of 0.1, a
        // start at 5.0 refuses another at 5.05. The first start of a profile has no entry and
        // passes.
        if (profile->minDelay > 0 && last != profileLastStart_.end() && clock_ - last->second < profile->minDelay) {
            return INVALID_AUDIO_ID;
        }
    }
    auto clip = clipFor(path);
    if (!clip) return INVALID_AUDIO_ID;
    hookAudioToDirector();
    int id = nextId_++;
    if (nextId_ <= 0) nextId_ = 1;  // after two thousand million plays
    Voice v;
    v.path = path;
    v.volume = clamp01(volume);
    v.loop = loop;
    v.duration = clip->getDuration();
    if (profile) v.profile = profile->name;
    // The backend gets the product, such as 0.5 * 0.8 = 0.4, while the Voice keeps its own 0.5 so
    // that a later master change can be worked out afresh.
    if (!backend_->startVoice(id, clip, loop, v.volume * master_)) {
        logError("audio: the %s output refused %s", backend_->getName(), path.c_str());
        return INVALID_AUDIO_ID;
    }
    // Noted only after a successful start, so a refused sound does not hold back the next one.
    if (profile && !profile->name.empty()) profileLastStart_[profile->name] = clock_;
    voices_[id] = std::move(v);
    return id;
}

void AudioEngine::stop(int audioId) {
    // A voice that ended in this tick has already left voices_, but its callback may be pending;
    // this cancels it.
    finishing_->erase(audioId);
    auto it = voices_.find(audioId);
    if (it == voices_.end()) return;
    voices_.erase(it);
    backend_->stopVoice(audioId);
}

void AudioEngine::stopAll() {
    std::vector<int> ids;
    for (const auto& [id, v] : voices_) ids.push_back(id);
    voices_.clear();
    // Cancels pending callbacks when called from within one of them.
    finishing_->clear();
    for (int id : ids) backend_->stopVoice(id);
    backend_->takeFinished();  // nothing stopped may call back later
}

void AudioEngine::pause(int audioId) {
    auto it = voices_.find(audioId);
    // The flag keeps backend calls paired: pausing twice, or pauseAll after pause, reaches the
    // backend once.
    if (it == voices_.end() || it->second.paused) return;
    it->second.paused = true;
    backend_->pauseVoice(audioId);
}

void AudioEngine::pauseAll() {
    for (auto& [id, v] : voices_) {
        if (!v.paused) {
            v.paused = true;
            backend_->pauseVoice(id);
        }
    }
}

void AudioEngine::resume(int audioId) {
    auto it = voices_.find(audioId);
    if (it == voices_.end() || !it->second.paused) return;
    it->second.paused = false;
    backend_->resumeVoice(audioId);
    hookAudioToDirector();
}

void AudioEngine::resumeAll() {
    // Without voices there is nothing to drive, so no hook is needed.
    if (!voices_.empty()) hookAudioToDirector();
    for (auto& [id, v] : voices_) {
        if (v.paused) {
            v.paused = false;
            backend_->resumeVoice(id);
        }
    }
}

void AudioEngine::setVolume(int audioId, float volume) {
    auto it = voices_.find(audioId);
    if (it == voices_.end()) return;
    it->second.volume = clamp01(volume);
    backend_->setVoiceVolume(audioId, it->second.volume * master_);
}

// An unknown id reports full volume here, a duration of -1 and a time of 0; getState is the way to
// learn whether it still exists.
float AudioEngine::getVolume(int audioId) const {
    auto it = voices_.find(audioId);
    return it == voices_.end() ? 1.0f : it->second.volume;
}

void AudioEngine::setMasterVolume(float volume) {
    master_ = clamp01(volume);
    // Every voice has to be told again. Their own volumes are untouched, so raising the master
    // from 0 restores the old balance.
    for (const auto& [id, v] : voices_) backend_->setVoiceVolume(id, v.volume * master_);
}

void AudioEngine::setLoop(int audioId, bool loop) {
    auto it = voices_.find(audioId);
    if (it == voices_.end() || it->second.loop == loop) return;
    it->second.loop = loop;
    backend_->setVoiceLoop(audioId, loop);
}

bool AudioEngine::isLoop(int audioId) const {
    auto it = voices_.find(audioId);
    return it != voices_.end() && it->second.loop;
}

bool AudioEngine::setCurrentTime(int audioId, double seconds) {
    auto it = voices_.find(audioId);
    if (it == voices_.end()) return false;
    return backend_->setVoiceTime(audioId, seconds);
}

double AudioEngine::getCurrentTime(int audioId) const {
    return voices_.count(audioId) ? backend_->getVoiceTime(audioId) : 0.0;
}

double AudioEngine::getDuration(int audioId) const {
    auto it = voices_.find(audioId);
    // Copied from the clip at play, so it holds even after the clip is uncached.
    return it == voices_.end() ? -1.0 : it->second.duration;
}

AudioState AudioEngine::getState(int audioId) const {
    auto it = voices_.find(audioId);
    if (it == voices_.end()) return AudioState::Unknown;
    return it->second.paused ? AudioState::Paused : AudioState::Playing;
}

const std::string& AudioEngine::getPath(int audioId) const {
    auto it = voices_.find(audioId);
    // The reference points into the voice's entry and is valid only until the voice stops or ends;
    // copy the string to keep it.
    return it == voices_.end() ? kEmpty : it->second.path;
}

void AudioEngine::setFinishCallback(int audioId, AudioFinishCallback callback) {
    auto it = voices_.find(audioId);
    // Ignored for an ended id, so set it right after play, before a tick can end the voice.
    if (it != voices_.end()) it->second.onFinish = std::move(callback);
}

bool AudioEngine::preload(const std::string& path) { return clipFor(path) != nullptr; }

void AudioEngine::uncache(const std::string& path) {
    if (path.empty()) return;
    // Drops only the cache's share of the clip; other holders of the shared_ptr keep it alive.
    cache_.erase(cacheKey(path));
}

void AudioEngine::uncacheAll() { cache_.clear(); }

bool AudioEngine::isCached(const std::string& path) const { return cache_.count(cacheKey(path)) != 0; }

void AudioEngine::update(float dt) {
    // The clock never runs backwards, so the profile delays stay meaningful.
    if (dt > 0) clock_ += dt;
    backend_->update(dt);
    // Take the ended voices out first: a callback may play, stop or end anything.
    std::vector<std::pair<int, Voice>> ended;
    for (int id : backend_->takeFinished()) {
        auto it = voices_.find(id);
        if (it == voices_.end()) continue;
        // Moved out whole, as the callback and its path are needed after the entry is erased.
        ended.emplace_back(id, std::move(it->second));
        voices_.erase(it);
    }
    std::shared_ptr<std::set<int>> finishing = finishing_;  // outlives the engine if a callback ends it
    // All ids go in before the first callback runs, so that it can cancel any of the later ones.
    for (const auto& e : ended) finishing->insert(e.first);
    for (auto& [id, v] : ended) {
        // Tests and removes in one step: if 4 and 5 end together and the callback of 4 calls
        // stop(5), erase(5) returns 0 here and 5 makes no call.
        if (finishing->erase(id) == 0) continue;  // stopped by an earlier callback of this tick
        // The callback may destroy the engine through end, so the loop uses only locals and no
        // member from here on.
        if (v.onFinish) v.onFinish(id, v.path);
    }
}

}  // namespace engine
