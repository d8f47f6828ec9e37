// The sound manager over a recording player: switches, volumes, the music track and the frame limit.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OutputStream.h"
#include "SoundListWriter.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/sound/SoundManager.h"
#include "support/TempDir.h"

namespace {

// Drives the process-wide sound manager with a player that appends each request to a list, so the
// tests read what was started, stopped or changed in volume instead of listening. The fixture
// gives each test a temporary directory as search path, a reset manager and a list of logged
// errors. The player writes into the fixture's own list, so the manager has to let go of it before
// the fixture ends. Two tests go past the recording: one puts the real audio engine in, the other
// decodes the demo assets.
struct Call {
    std::string what;
    std::string path;
    int id;
    float volume;
};

// Grants each start with a rising id and keeps no playing state, so a refusal (-1) seen in a test
// comes from the manager. The loop flag and the profile are not recorded.
class RecordingPlayer : public fw::SoundPlayer {
public:
    explicit RecordingPlayer(std::vector<Call>* log) : log_(log) {}
    int play(const std::string& path, bool, float volume, const engine::AudioProfile*) override {
        // The entry takes the id before the increment, so it matches the id returned to the
        // manager.
        log_->push_back({"play", path, next_, volume});
        return next_++;
    }
    void stop(int id) override { log_->push_back({"stop", "", id, 0}); }
    // An id of -1 marks a call that is not about one sound; the 0 volume here is only a filler.
    void stopAll() override { log_->push_back({"stopAll", "", -1, 0}); }
    void pause(int id) override { log_->push_back({"pause", "", id, 0}); }
    void resume(int id) override { log_->push_back({"resume", "", id, 0}); }
    void pauseAll() override { log_->push_back({"pauseAll", "", -1, 0}); }
    void resumeAll() override { log_->push_back({"resumeAll", "", -1, 0}); }
    void setVolume(int id, float v) override { log_->push_back({"volume", "", id, v}); }
    void preload(const std::string& p) override { log_->push_back({"preload", p, -1, 0}); }
    void uncache(const std::string& p) override { log_->push_back({"uncache", p, -1, 0}); }

private:
    std::vector<Call>* log_;
    int next_ = 0;  // the audio engine's first id is 0, like the first sound effect
};

class Sounds : public ::testing::Test {
protected:
    void SetUp() override {
        auto& fu = engine::FileUtils::getInstance();
        fu.reset();
        fu.addSearchPath(tmp.path());
        // Reset comes before the recorder goes in, so nothing the reset does can show up in
        // `calls`.
        sm().resetState();
        sm().setPlayer(std::make_unique<RecordingPlayer>(&calls));
        engine::setLogSink([this](engine::LogLevel l, const std::string& line) {
            if (l == engine::LogLevel::Error) errors.push_back(line);
        });
    }
    // The log sink captures `this` and the player points at `calls`; both are taken out here,
    // while those members still exist.
    void TearDown() override {
        engine::setLogSink(nullptr);
        sm().setPlayer(nullptr);
        sm().resetState();
        engine::FileUtils::getInstance().reset();
    }
    static fw::SoundManager& sm() { return fw::SoundManager::getInstance(); }
    // Counts since the last `calls.clear()`, not since the start of the test.
    size_t count(const std::string& what) const {
        size_t n = 0;
        for (const auto& c : calls) n += c.what == what;
        return n;
    }
    // Replaces the table file of an earlier call. A failed ASSERT leaves only this helper, and the
    // test then runs on to its own checks.
    void writeTable(const std::vector<std::string>& names) {
        std::vector<uint8_t> b;
        ASSERT_TRUE(tools::writeSoundList(names, b));
        tools::OutputStream os;
        os.WriteBytes(b);
        ASSERT_TRUE(os.saveToFile(tmp.file("Scene/music.bin")));
    }
    gdtest::TempDir tmp;
    std::vector<Call> calls;
    std::vector<std::string> errors;
};

TEST_F(Sounds, SoundTableAndPlayById) {
    writeTable({"a.mp3", "b.mp3", "c.mp3"});
    ASSERT_TRUE(sm().initWithFile("Scene/music.bin"));
    EXPECT_EQ(sm().getSoundTable(),
              (std::vector<std::string>{"sounds/a.mp3", "sounds/b.mp3", "sounds/c.mp3"}));
    // Valid ids run from 0 to 2, so of these three calls only id 1 reaches the player.
    sm().playSound(1);
    sm().playSound(-1);
    sm().playSound(3);  // equal to the table size
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "sounds/b.mp3");
    EXPECT_FLOAT_EQ(calls[0].volume, 0.3f);
    // The switch refuses starts by id and by path alike, before the player is asked.
    sm().setSoundCanPlay(false);
    sm().playSound(0);
    EXPECT_EQ(sm().playSound("sounds/x.mp3"), -1);
    EXPECT_EQ(calls.size(), 1u);
    sm().setSoundCanPlay(true);

    sm().preloadAllEditorSound();
    EXPECT_EQ(count("preload"), 3u);
    sm().unloadAllEffectFromEditor();
    EXPECT_EQ(count("stopAll"), 1u);
    EXPECT_EQ(count("uncache"), 3u);

    // An empty table is a valid file: it replaces the three names instead of being turned down
    // like a damaged one.
    writeTable({});
    ASSERT_TRUE(sm().initWithFile("Scene/music.bin"));
    EXPECT_TRUE(sm().getSoundTable().empty());
}

TEST_F(Sounds, BadSoundTablesKeepTheOldOne) {
    writeTable({"keep.mp3"});
    ASSERT_TRUE(sm().initWithFile("Scene/music.bin"));
    EXPECT_FALSE(sm().initWithFile("Scene/none.bin"));
    EXPECT_FALSE(errors.empty());
    std::vector<uint8_t> good;
    ASSERT_TRUE(tools::writeSoundList({"one.mp3", "two.mp3"}, good));
    // Cuts the file at each length from 0 to one byte short. Each cut must fail and leave the
    // output vector as it was, so a parser may not append names as it goes.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<std::string> out{"untouched"};
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_FALSE(fw::SoundManager::parseSoundList(cut.data(), cut.size(), out)) << n;
        EXPECT_EQ(out, std::vector<std::string>{"untouched"});
    }
    const std::vector<uint8_t> negative = {0x80, 0x00};
    std::vector<std::string> out;
    EXPECT_FALSE(fw::SoundManager::parseSoundList(negative.data(), negative.size(), out));
    // Still the first table: the failed load left it in place, and the static parser works only on
    // the vector it is given.
    EXPECT_EQ(sm().getSoundTable(), std::vector<std::string>{"sounds/keep.mp3"});
}

TEST_F(Sounds, FrameLimit) {
    // Off (the initial state): every start is granted.
    for (int i = 0; i < 7; ++i) EXPECT_GE(sm().playSound("sounds/hit.mp3"), 0);
    sm().setFrameLimit(1);
    sm().setFrameLimitOn(true);
    // Begins a new frame, so the seven starts above cannot count against the limit.
    sm().update(1.f / 60);
    EXPECT_GE(sm().playSound("sounds/hit.mp3"), 0);
    EXPECT_EQ(sm().playSound("sounds/hit.mp3"), -1);
    // The limit counts per path, so a used-up hit.mp3 does not hold back another sound.
    EXPECT_GE(sm().playSound("sounds/other.mp3"), 0);
    sm().update(1.f / 60);
    EXPECT_GE(sm().playSound("sounds/hit.mp3"), 0);
    sm().setFrameLimit(2);
    // The query itself uses up a start. One was granted since the last update, so under a limit of
    // 2 the first query takes the second place and the next one finds none.
    EXPECT_TRUE(sm().isConformToAudioCountPerFrame("sounds/hit.mp3"));
    EXPECT_FALSE(sm().isConformToAudioCountPerFrame("sounds/hit.mp3"));
    EXPECT_EQ(sm().playSound(""), -1);
}

TEST_F(Sounds, MusicTrack) {
    EXPECT_EQ(sm().getMusicTrackId(), fw::SoundManager::kNoTrack);
    // A sound effect gets id 0 from the audio engine; the first music start must not stop it.
    int effect = sm().playSound("sounds/effect.mp3");
    EXPECT_EQ(effect, 0);
    sm().playMusic("music/map.mp3");
    EXPECT_EQ(count("stop"), 0u);
    int track = sm().getMusicTrackId();
    EXPECT_EQ(track, 1);
    EXPECT_FLOAT_EQ(calls.back().volume, 0.3f);

    sm().playMusic("music/map.mp3");  // the same path goes on
    EXPECT_EQ(count("play"), 2u);
    sm().playMusic("music/map.mp3", true, 1.f, nullptr, true);  // force restarts
    EXPECT_EQ(count("play"), 3u);
    EXPECT_EQ(count("stop"), 1u);
    sm().playMusic("");  // nothing
    EXPECT_EQ(count("play"), 3u);

    sm().setMusicCanPlay(false);
    sm().playMusic("music/level.mp3", true, 0.5f);
    // Music that is switched off still gets a track, at volume 0, so switching it on needs no new
    // start.
    EXPECT_FLOAT_EQ(calls.back().volume, 0.f);  // runs silently
    int silent = sm().getMusicTrackId();
    calls.clear();
    sm().setMusicVolume(0.9f);  // ignored while music is off
    EXPECT_FLOAT_EQ(sm().getMusicVolume(), 0.3f);
    sm().setMusicCanPlay(true);
    // Just two calls: the ignored volume change sent none. The track comes back at the music
    // volume 0.3; the 0.5 asked for at its start is not applied (that would give 0.15).
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "volume");
    EXPECT_EQ(calls[0].id, silent);
    EXPECT_FLOAT_EQ(calls[0].volume, 0.3f);
    EXPECT_EQ(calls[1].what, "resume");

    sm().setMusicPause();
    EXPECT_EQ(calls.back().what, "pause");
    sm().setMusicResume();
    EXPECT_EQ(calls.back().what, "resume");
    sm().setMusicStop();
    EXPECT_EQ(sm().getMusicTrackId(), fw::SoundManager::kNoTrack);
    // With no track left, stop and pause must not reach the player with a stale id.
    calls.clear();
    sm().setMusicStop();
    sm().setMusicPause();
    EXPECT_TRUE(calls.empty());

    sm().setSoundCanPlay(false);
    sm().setSoundVolume(0.8f);
    EXPECT_FLOAT_EQ(sm().getSoundVolume(), 0.3f);
    sm().setSoundCanPlay(true);
    sm().setSoundVolume(0.8f);
    EXPECT_FLOAT_EQ(sm().getSoundVolume(), 0.8f);
    // Id 4 follows from the starts so far: effect 0, map 1, forced map 2, level 3. The empty path
    // took none, and clearing `calls` does not reset the ids.
    EXPECT_EQ(sm().playSound("sounds/x.mp3", false, 0.5f), 4);
    // The requested volume is scaled by the sound volume: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(calls.back().volume, 0.4f);
}

}  // namespace

namespace {

// Through the director's frame and the real audio engine (null backend).
TEST_F(Sounds, FrameLimitClearsEachDirectorTickAndRealIdsStayApart) {
    auto& d = engine::Director::getInstance();
    d.reset();
    // From here the test never calls update() itself; the tick below has to reach it through the
    // director.
    sm().scheduleFrameUpdate();
    sm().setFrameLimit(1);
    sm().setFrameLimitOn(true);
    EXPECT_GE(sm().playSound("sounds/a.wav"), 0);
    EXPECT_EQ(sm().playSound("sounds/a.wav"), -1);
    d.tick(1.f / 60);
    EXPECT_GE(sm().playSound("sounds/a.wav"), 0);

    // A real tone through the engine's audio: the first music start leaves the effect playing.
    std::vector<short> samples(22050, 1000);
    SF_INFO info{};
    // 22050 samples at this rate on one channel last one second, long enough to be still playing
    // when the states are checked.
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    for (const char* name : {"sounds/fx.wav", "music/bgm.wav"}) {
        std::string path = tmp.file(name);
        // sf_open does not create missing directories.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        sf_write_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(f);
    }
    // The frame limit of 1 stays on, but fx.wav is a new path and gets its start.
    sm().setPlayer(nullptr);  // the engine's AudioEngine
    auto& audio = engine::AudioEngine::getInstance();
    audio.stopAll();
    int fx = sm().playSound("sounds/fx.wav");
    ASSERT_GE(fx, 0);
    sm().playMusic("music/bgm.wav");
    EXPECT_NE(sm().getMusicTrackId(), fw::SoundManager::kNoTrack);
    EXPECT_EQ(audio.getState(fx), engine::AudioState::Playing);
    EXPECT_EQ(audio.getPlayingCount(), 2u);
    sm().playMusic("music/bgm.wav", true, 1.f, nullptr, true);
    EXPECT_EQ(audio.getPlayingCount(), 2u);  // the old track stopped, the new one plays
    // The audio engine and the director outlive the test, so the sounds and the scheduled update
    // are cleared here.
    audio.stopAll();
    d.reset();
}

TEST_F(Sounds, StoppedMusicStartsAgainOnTheSamePath) {
    // Each way of stopping must also forget the track. If the path were remembered, the next
    // playMusic would take it for running music and stay silent.
    const std::vector<std::pair<const char*, std::function<void()>>> stops = {
        {"setMusicStop", [] { sm().setMusicStop(); }},
        {"setAllSoundStop", [] { sm().setAllSoundStop(); }},
        {"unloadAllEffectFromEditor", [] { sm().unloadAllEffectFromEditor(); }},
        {"setSoundStop", [] { sm().setSoundStop(sm().getMusicTrackId()); }},
    };
    for (const auto& [name, stop] : stops) {
        SCOPED_TRACE(name);
        sm().playMusic("music/map.mp3");
        // Taken anew in each round, since `calls` keeps growing over the loop.
        const size_t plays = count("play");
        sm().playMusic("music/map.mp3");  // playing: goes on
        EXPECT_EQ(count("play"), plays);
        stop();
        EXPECT_EQ(sm().getMusicTrackId(), fw::SoundManager::kNoTrack);
        sm().playMusic("music/map.mp3");  // stopped: the map's music comes back
        EXPECT_EQ(count("play"), plays + 1);
        EXPECT_EQ(calls.back().path, "music/map.mp3");
        EXPECT_NE(sm().getMusicTrackId(), fw::SoundManager::kNoTrack);
        sm().setMusicStop();
    }
}

TEST_F(Sounds, TheDemoSoundTableNamesSoundsThatDecode) {
    auto& fu = engine::FileUtils::getInstance();
    fu.reset();
    fu.addSearchPath(GD_ASSETS_DIR);
    ASSERT_TRUE(sm().initWithFile("Scene/music.bin"));
    // Without this an empty table would skip the loop and pass with nothing decoded.
    ASSERT_FALSE(sm().getSoundTable().empty());
    for (const std::string& path : sm().getSoundTable()) {
        SCOPED_TRACE(path);
        engine::Bytes bytes;
        ASSERT_TRUE(fu.getDataFromFile(path, bytes));
        engine::AudioClip clip;
        ASSERT_TRUE(engine::decodeAudio(bytes.data(), bytes.size(), path, true, clip));
        EXPECT_GT(clip.getDuration(), 0.02);
        EXPECT_LT(clip.getDuration(), 2.0);
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace
