#pragma once
// The engine's audio: sound effects and music played by path, each play with its own id.
//
//   int id = AudioEngine::getInstance().play("sounds/win.mp3", false, 0.8f);
//   AudioEngine::getInstance().setFinishCallback(id, [](int id, const std::string& path) { ... });
//
// Paths resolve through FileUtils (search paths, the game's file delegate). Decoded clips are cached
// by resolved path until uncached. Everything runs on the main thread; update(dt) is called once
// per director tick (AudioDirectorHook.cpp registers it) and is where finish callbacks fire: a
// callback runs on the first tick at which its sound has played to its end. Stopped sounds and
// looping sounds never call their finish callback.
//
// Backends: "null" (the default: headless, exact timing by decoded length, calls recorded for tests)
// and "device" (SDL2 audio output, for the windowed host).
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"

namespace engine {

// Limits on how a group of sounds may start; passed to play() and checked per profile name.
class AudioProfile {
public:
    std::string name;
    unsigned maxInstances = 0;  // voices of this profile playing at once; 0 = unlimited
    double minDelay = 0;        // seconds between two starts of this profile; 0 = none
};

enum class AudioState { Unknown = -1, Playing = 0, Paused = 1 };

using AudioFinishCallback = std::function<void(int audioId, const std::string& filePath)>;

class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;

    static AudioEngine& getInstance();
    // Stops everything (no callbacks), drops the cache and the backend; the next use starts fresh
    // on the null backend.
    static void end();

    // Installs a backend (everything playing stops first, without callbacks). nullptr installs null.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    // "null" or "device"; a device that cannot open falls back to null with a warning. False for an
    // unknown name or a fallback.
    bool useBackend(const std::string& name);
    AudioBackend* getBackend() const { return backend_.get(); }

    // Starts a sound; INVALID_AUDIO_ID (error logged) when the file cannot be read or decoded, when
    // the voice limit or the profile refuses it.
    int play(const std::string& path, bool loop = false, float volume = 1.0f, const AudioProfile* profile = nullptr);

    void stop(int audioId);
    void stopAll();
    void pause(int audioId);
    void pauseAll();
    void resume(int audioId);
    void resumeAll();

    // Per-sound volume 0..1 (clamped); the device hears it times the master volume.
    void setVolume(int audioId, float volume);
    float getVolume(int audioId) const;  // 1 for an unknown id
    void setMasterVolume(float volume);
    float getMasterVolume() const { return master_; }
    void setLoop(int audioId, bool loop);
    bool isLoop(int audioId) const;
    bool setCurrentTime(int audioId, double seconds);
    double getCurrentTime(int audioId) const;
    double getDuration(int audioId) const;  // -1 for an unknown id
    AudioState getState(int audioId) const;
    const std::string& getPath(int audioId) const;  // "" for an unknown id
    size_t getPlayingCount() const { return voices_.size(); }

    // Replaces the finish callback of a playing sound; ignored for an unknown id.
    void setFinishCallback(int audioId, AudioFinishCallback callback);

    // Decodes into the cache ahead of playing; false when the file cannot be read or decoded.
    bool preload(const std::string& path);
    // Drops a cached clip (sounds playing it go on to their end).
    void uncache(const std::string& path);
    void uncacheAll();
    bool isCached(const std::string& path) const;

    // At most this many sounds at once (default 32); further plays are refused.
    void setMaxVoices(int n) { maxVoices_ = n > 0 ? n : 1; }

    // Advances the backend by one tick and fires the finish callbacks of what ended. The director
    // calls it at the start of its per-frame updates (registered on the first play); tests that run
    // no director call it themselves.
    void update(float dt);
    // The director's hook: update() of the engine when one exists.
    static void tickFromDirector(float dt);

    ~AudioEngine();

private:
    AudioEngine();
    std::string cacheKey(const std::string& path) const;
    std::shared_ptr<const AudioClip> clipFor(const std::string& path);

    struct Voice {
        std::string path;
        float volume = 1;
        bool loop = false;
        bool paused = false;
        std::string profile;
        double duration = 0;
        AudioFinishCallback onFinish;
    };

    std::unique_ptr<AudioBackend> backend_;
    std::map<std::string, std::shared_ptr<const AudioClip>> cache_;
    std::map<int, Voice> voices_;
    std::map<std::string, double> profileLastStart_;
    // Ended sounds whose callbacks update() has yet to run; stop() and stopAll() take theirs out. Shared
    // so that update() can still read it when a callback ends the engine.
    std::shared_ptr<std::set<int>> finishing_ = std::make_shared<std::set<int>>();
    int nextId_ = 1;
    int maxVoices_ = 32;
    float master_ = 1.0f;
    double clock_ = 0;  // the engine's own time, advanced by update()
};

}  // namespace engine
