#pragma once
// The one entry to the audio engine for sound effects and the background music: the editor's sound
// table ("Scene/music.bin", positions are sound ids), the music and sound switches and volumes, one
// music track, and a per-frame limit on starts of the same sound.
//
// Sound table file (fw::InputStream): big-endian 16-bit count n, then n names (ReadStringUTF8);
// entry i is "sounds/" + name i. A missing, truncated or corrupt file is a logged error and leaves the
// table as it was.
//
// The audio engine (engine::AudioEngine) is reached through fw::SoundPlayer, so tests can plug in their
// own. The manager's per-frame update runs from the director's scheduler (priority 0) from construction on.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace fw {

// What the sound manager needs of the audio engine. Ids are >= 0; -1 means "not started".
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual int play(const std::string& path, bool loop, float volume,
                     const engine::AudioProfile* profile) = 0;
    virtual void stop(int id) = 0;
    virtual void stopAll() = 0;
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void setVolume(int id, float volume) = 0;
    virtual void preload(const std::string& path) = 0;
    virtual void uncache(const std::string& path) = 0;
};

// Plays through engine::AudioEngine.
class AudioEnginePlayer : public SoundPlayer {
public:
    int play(const std::string& path, bool loop, float volume, const engine::AudioProfile* profile) override;
    void stop(int id) override;
    void stopAll() override;
    void pause(int id) override;
    void resume(int id) override;
    void pauseAll() override;
    void resumeAll() override;
    void setVolume(int id, float volume) override;
    void preload(const std::string& path) override;
    void uncache(const std::string& path) override;
};

class SoundManager {
public:
    static SoundManager& getInstance();
    static constexpr int kNoTrack = -1;

    // Replaces the audio engine behind the manager (nullptr: the engine's AudioEngine again).
    void setPlayer(std::unique_ptr<SoundPlayer> player);
    SoundPlayer* getPlayer() const { return player_.get(); }

    // Reads the sound table; false (table unchanged, logged) when the file is missing or corrupt.
    bool initWithFile(const std::string& path);
    // Parses sound-table bytes into paths ("sounds/" + name); false when truncated or corrupt.
    static bool parseSoundList(const unsigned char* data, size_t size, std::vector<std::string>& out);
    const std::vector<std::string>& getSoundTable() const { return table_; }

    // Plays table entry id at the sound volume (nothing for an invalid id, sounds off, or frame limit).
    void playSound(int id, bool loop = false);
    // Plays path at sound volume x volume; the audio id, or -1 when not started.
    int playSound(const std::string& path, bool loop = false, float volume = 1.0f,
                  const engine::AudioProfile* profile = nullptr);
    // The frame-limit test and count for path, whatever the limit switch says.
    bool isConformToAudioCountPerFrame(const std::string& path);
    // Starts path as the music; the path already playing, without force, goes on undisturbed. After
    // the music was stopped (setMusicStop, setAllSoundStop, unloadAllEffectFromEditor, or
    // setSoundStop of its id) there is no current music, so any path starts again.
    void playMusic(const std::string& path, bool loop = true, float volume = 1.0f,
                   const engine::AudioProfile* profile = nullptr, bool force = false);

    void preloadSound(const std::string& path);
    void preloadMusic(const std::string& path);
    void unloadEffect(const std::string& path);
    void preloadAllEditorSound();
    void unloadAllEffectFromEditor();

    void setSoundStop(int audioId);
    void setAllSoundStop();
    void setMusicStop();
    void setMusicPause();
    void setMusicResume();
    void pauseAll();
    void resumeAll();

    bool isMusicCanPlay() const { return musicOn_; }
    bool isSoundCanPlay() const { return soundOn_; }
    void setMusicCanPlay(bool on);
    void setSoundCanPlay(bool on) { soundOn_ = on; }
    void setSoundVolume(float v);
    void setMusicVolume(float v);
    float getMusicVolume() const { return musicVolume_; }
    float getSoundVolume() const { return soundVolume_; }

    void setFrameLimit(int n) { frameLimit_ = n; }
    int getFrameLimit() const { return frameLimit_; }
    void setFrameLimitOn(bool on) { frameLimitOn_ = on; }
    bool isFrameLimitOn() const { return frameLimitOn_; }
    int getMusicTrackId() const { return musicId_; }
    const std::string& getCurrentMusicPath() const { return musicPath_; }

    // Once per frame: forgets this frame's starts.
    void update(float dt);
    // (Re)registers update with the director's scheduler; the constructor does it once.
    void scheduleFrameUpdate();

    // Back to the state of a fresh manager, keeping the player (tests).
    void resetState();

private:
    SoundManager();
    ~SoundManager();
    bool grantStart(const std::string& path);

    std::vector<std::string> table_;
    bool soundOn_ = true;
    bool musicOn_ = true;
    float musicVolume_ = 0.3f;
    float soundVolume_ = 0.3f;
    int musicId_ = kNoTrack;
    std::map<std::string, int> playsThisFrame_;
    int frameLimit_ = 5;
    bool frameLimitOn_ = false;
    std::string musicPath_;
    std::unique_ptr<SoundPlayer> player_;
};

}  // namespace fw
