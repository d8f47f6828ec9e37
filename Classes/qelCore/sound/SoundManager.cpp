/*
 * Plays sounds and one music track through a replaceable player, applying switches, volumes and an
 * optional limit on repeated starts. Sound ids index a table of paths loaded by initWithFile(). A
 * started sound is not tracked here, whereas the music keeps its audio id and path so that later
 * calls can stop, pause or recognise it. The counts behind the limit live for one frame and are
 * cleared by update(), which the scheduler calls.
 */
#include "qelCore/sound/SoundManager.h"

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/base/InputStream.h"

namespace fw {
int AudioEnginePlayer::play(const std::string& path, bool loop, float volume,
                            const engine::AudioProfile* profile) {
    return engine::AudioEngine::getInstance().play(path, loop, volume, profile);
}
void AudioEnginePlayer::stop(int id) {
    engine::AudioEngine::getInstance().stop(id);
}
void AudioEnginePlayer::stopAll() {
    engine::AudioEngine::getInstance().stopAll();
}
void AudioEnginePlayer::pause(int id) {
    engine::AudioEngine::getInstance().pause(id);
}
void AudioEnginePlayer::resume(int id) {
    engine::AudioEngine::getInstance().resume(id);
}
void AudioEnginePlayer::pauseAll() {
    engine::AudioEngine::getInstance().pauseAll();
}
void AudioEnginePlayer::resumeAll() {
    engine::AudioEngine::getInstance().resumeAll();
}
void AudioEnginePlayer::setVolume(int id, float v) {
    engine::AudioEngine::getInstance().setVolume(id, v);
}
void AudioEnginePlayer::preload(const std::string& path) {
    engine::AudioEngine::getInstance().preload(path);
}
void AudioEnginePlayer::uncache(const std::string& path) {
    engine::AudioEngine::getInstance().uncache(path);
}

SoundManager& SoundManager::getInstance() {
    // Built on the first call, which also registers the frame update, so the director's scheduler
    // must exist by then.
    static SoundManager instance;
    return instance;
}

SoundManager::SoundManager() : player_(std::make_unique<AudioEnginePlayer>()) {
    scheduleFrameUpdate();
}

void SoundManager::scheduleFrameUpdate() {
    // The manager's address is the key of this registration, and the destructor uses the same key
    // to remove it. Without that the scheduler would keep a lambda with a dangling pointer.
    engine::Director::getInstance().getScheduler()->scheduleUpdate(this, 0, false,
                                                                   [this](float dt) { update(dt); });
}

SoundManager::~SoundManager() {
    if (auto* s = engine::Director::getInstance().getScheduler()) s->unscheduleUpdate(this);
}

void SoundManager::setPlayer(std::unique_ptr<SoundPlayer> player) {
    // The player is never left null, since the other methods call it without a check.
    player_ = player ? std::move(player) : std::make_unique<AudioEnginePlayer>();
}

void SoundManager::resetState() {
    table_.clear();
    soundOn_ = musicOn_ = true;
    musicVolume_ = soundVolume_ = 0.3f;
    musicId_ = kNoTrack;
    playsThisFrame_.clear();
    frameLimit_ = 5;
    frameLimitOn_ = false;
    musicPath_.clear();
}

bool SoundManager::parseSoundList(const unsigned char* data, size_t size, std::vector<std::string>& out) {
    InputStream in(data, static_cast<unsigned long>(size));
    int16_t n = in.ReadJInt16();
    if (in.failed() || n < 0) return false;
    std::vector<std::string> table;
    // Space is reserved only if the count is plausible at two bytes or more per name. A count of
    // 30000 with 10 bytes left reserves nothing, so a corrupt header cannot cause a large
    // allocation; the loop then stops at the first failed read.
    table.reserve(static_cast<size_t>(n) <= in.remaining() / 2 ? static_cast<size_t>(n) : 0);
    for (int i = 0; i < n && !in.failed(); ++i) table.push_back("sounds/" + in.ReadStringUTF8());
    if (in.failed()) return false;
    // The output is replaced only after every name was read, so a failure leaves the caller's
    // vector alone.
    out = std::move(table);
    return true;
}

bool SoundManager::initWithFile(const std::string& path) {
    engine::Bytes data;
    if (!engine::FileUtils::getInstance().getDataFromFile(path, data) || data.empty()) {
        return GD_FAIL("sounds: sound table %s cannot be read", path.c_str());
    }
    std::vector<std::string> table;
    if (!parseSoundList(data.data(), data.size(), table)) {
        return GD_FAIL("sounds: sound table %s is truncated or corrupt; the table stays as it was",
                       path.c_str());
    }
    table_ = std::move(table);
    return true;
}

bool SoundManager::isConformToAudioCountPerFrame(const std::string& path) {
    return grantStart(path);
}

// Counts starts per path within the current frame. With a limit of 5, the first start stores 1,
// the next four raise it to 5, and the sixth is refused without changing the count. The first
// start in a frame is granted without looking at the limit.
bool SoundManager::grantStart(const std::string& path) {
    auto it = playsThisFrame_.find(path);
    if (it == playsThisFrame_.end()) {
        playsThisFrame_.emplace(path, 1);
        return true;
    }
    if (it->second < frameLimit_) {
        ++it->second;
        return true;
    }
    return false;
}

void SoundManager::playSound(int id, bool loop) {
    if (id < 0 || static_cast<size_t>(id) >= table_.size() || !soundOn_) return;
    const std::string& path = table_[static_cast<size_t>(id)];
    // The limit is tested last because asking also counts; a muted or invalid request must not use
    // up a start.
    if (frameLimitOn_ && !grantStart(path)) return;
    player_->play(path, loop, soundVolume_, nullptr);
}

int SoundManager::playSound(const std::string& path, bool loop, float volume,
                            const engine::AudioProfile* profile) {
    if (!soundOn_ || path.empty()) return -1;
    if (frameLimitOn_ && !grantStart(path)) return -1;
    // The two volumes multiply: a sound volume of 0.3 and a factor of 0.5 play at 0.15.
    return player_->play(path, loop, soundVolume_ * volume, profile);
}

void SoundManager::playMusic(const std::string& path, bool loop, float volume,
                             const engine::AudioProfile* profile, bool force) {
    if (path.empty()) return;
    if (!force && path == musicPath_) return;
    // The old track is stopped before the new path is stored, because setMusicStop() clears the
    // stored path.
    setMusicStop();
    musicPath_ = path;
    // With music switched off the track still starts, at volume 0, so that there is an id for
    // setMusicCanPlay(true) to make audible later.
    musicId_ = player_->play(path, loop, musicOn_ ? musicVolume_ * volume : 0.f, profile);
}

void SoundManager::preloadSound(const std::string& path) {
    if (!path.empty()) player_->preload(path);
}
void SoundManager::preloadMusic(const std::string& path) {
    if (!path.empty()) player_->preload(path);
}
void SoundManager::unloadEffect(const std::string& path) {
    if (!path.empty()) player_->uncache(path);
}

void SoundManager::preloadAllEditorSound() {
    for (const auto& p : table_) preloadSound(p);
}

void SoundManager::unloadAllEffectFromEditor() {
    // Playback ends before the table's sounds are uncached. This stops the music as well, so its
    // id and path are forgotten too.
    player_->stopAll();
    musicId_ = kNoTrack;
    musicPath_.clear();
    for (const auto& p : table_) unloadEffect(p);
}

void SoundManager::setSoundStop(int audioId) {
    if (audioId < 0) return;
    player_->stop(audioId);
    // Stopping the music by its id must also clear the music state, or playMusic() would take the
    // same path as still playing and ignore it.
    if (audioId == musicId_) {
        musicId_ = kNoTrack;
        musicPath_.clear();
    }
}

void SoundManager::setAllSoundStop() {
    player_->stopAll();
    musicId_ = kNoTrack;
    musicPath_.clear();
}

void SoundManager::setMusicStop() {
    // A stopped track is no current music: playing its path again starts it anew.
    musicPath_.clear();
    if (musicId_ < 0) return;
    player_->stop(musicId_);
    musicId_ = kNoTrack;
}

void SoundManager::setMusicPause() {
    if (!musicOn_ || musicId_ < 0) return;
    player_->setVolume(musicId_, 0.f);
    player_->pause(musicId_);
}

void SoundManager::setMusicResume() {
    // While the music switch is off this does nothing, so a general resume request cannot make
    // muted music audible.
    if (!musicOn_ || musicId_ < 0) return;
    player_->setVolume(musicId_, musicVolume_);
    player_->resume(musicId_);
}

void SoundManager::pauseAll() {
    player_->pauseAll();
}
void SoundManager::resumeAll() {
    player_->resumeAll();
}

void SoundManager::setMusicCanPlay(bool on) {
    if (on == musicOn_) return;
    musicOn_ = on;
    // The new switch value is kept even without a track, and playMusic() reads it at the next
    // start. An existing track is silenced and paused but keeps its id, so switching on again
    // continues it.
    if (musicId_ < 0) return;
    if (on) {
        player_->setVolume(musicId_, musicVolume_);
        player_->resume(musicId_);
    } else {
        player_->setVolume(musicId_, 0.f);
        player_->pause(musicId_);
    }
}

void SoundManager::setSoundVolume(float v) {
    // A change made while sounds are off is dropped, so the earlier volume is still there when
    // they are switched on.
    if (soundOn_) soundVolume_ = v;
}

void SoundManager::setMusicVolume(float v) {
    if (!musicOn_) return;
    musicVolume_ = v;
    if (musicId_ >= 0) player_->setVolume(musicId_, v);
}

void SoundManager::update(float) {
    playsThisFrame_.clear();
}

}  // namespace fw
