/*
 * Exercises audio playback against generated tone files whose lengths are known, so end times can
 * be predicted to the tick. Most tests run on the null backend, where sound time advances as the
 * test calls update; the fixture writes a tone, plays it by relative path, ticks the engine and
 * checks callbacks, state and the backend's record of calls. Two tests feed the device mixer by
 * hand, one opens SDL's dummy driver in real time, and one lets the director do the ticking. The
 * engine, the file utilities and the director are process-wide singletons, so set-up and clean-up
 * have to keep state from passing between tests.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/device/SdlAudioBackend.h"
#include "engine/audio/null/NullAudioBackend.h"
#include "engine/platform/FileUtils.h"
#include "support/TempDir.h"

namespace {

using engine::AudioEngine;

// Writes a sine tone with libsndfile. format: SF_FORMAT_* major | minor.
bool writeTone(const std::string& path, int format, int rate, int channels, int64_t frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // Samples are interleaved: frame i, channel c sits at i * channels + c, so frame 2 of a stereo
    // tone has its second channel at index 5. Zero frames give an empty buffer, which the
    // zero-length case relies on.
    std::vector<float> buf(static_cast<size_t>(frames * channels));
    for (int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) buf[size_t(i * channels + c)] = 0.5f * std::sin(float(i) * 0.05f * float(c + 1));
    }
    // The writef call counts frames, not single samples, so the channel count must not be
    // multiplied in here.
    sf_writef_float(f, buf.data(), frames);
    // Closing completes the header and flushes the data, so it has to happen before a test reads
    // the file back.
    sf_close(f);
    return true;
}

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
// As a float this lies slightly above 1/60, so 30 ticks add up to just over 0.5 s instead of
// falling just short. The exact tick counts expected below depend on that.
constexpr float kTick = 1.0f / 60.0f;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance().reset();
        // The temp directory is the sole search path, so "sounds/x.wav" resolves to the file that
        // tone() has just written.
        engine::FileUtils::getInstance().setSearchPaths({tmp.path()});
        engine::FileUtils::getInstance().createDirectory(tmp.file("sounds"));
        // Ending the engine before fetching it gives each test one without leftover sounds, cache
        // entries, volume or voice limit. The pointers below must be taken after this call.
        AudioEngine::end();
        audio = &AudioEngine::getInstance();
        // The cast checks that a new engine starts on the null backend and also gives access to
        // its call log and voice state.
        null = dynamic_cast<engine::NullAudioBackend*>(audio->getBackend());
        ASSERT_NE(null, nullptr);
    }
    void TearDown() override {
        // The temp directory is a fixture member and is removed after TearDown, so the files still
        // exist while the engine shuts down.
        AudioEngine::end();
        engine::FileUtils::getInstance().reset();
    }
    std::string tone(const std::string& name, double seconds, int rate = 44100, int channels = 1,
                     int format = kWav16) {
        // Rounding keeps a product that lands a hair below a whole number from losing a frame:
        // 0.51 s at 48000 must give 24480. EXPECT is used because ASSERT needs a function
        // returning void.
        EXPECT_TRUE(writeTone(tmp.file("sounds/" + name), format, rate, channels, std::llround(seconds * rate)));
        return "sounds/" + name;
    }
    // Ticks the audio engine like the director does; returns the tick (1-based) on which done became true.
    template <class F>
    int tickUntil(F done, int maxTicks = 600) {
        // The predicate is checked after each update, so a callback fired inside update t yields
        // t. It returns -1 when the limit is reached; a predicate that stays false simply runs a
        // fixed number of ticks.
        for (int t = 1; t <= maxTicks; ++t) {
            audio->update(kTick);
            if (done()) return t;
        }
        return -1;
    }

    gdtest::TempDir tmp;
    AudioEngine* audio = nullptr;
    engine::NullAudioBackend* null = nullptr;
};

TEST_F(AudioTest, FinishCallbackFiresOnTheTickWhereTheDecodedLengthIsReached) {
    // The expected tick is the length times 60, rounded up: 0.51 s is 30.6 ticks, so 31. An empty
    // sound still needs one tick, because its end is noticed during an update and not inside play.
    struct Case {
        double seconds;
        int rate;
        int expectTick;
    } cases[] = {{0.5, 44100, 30}, {0.25, 24000, 15}, {0.51, 48000, 31}, {1.0, 8000, 60}, {0.0, 44100, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Both rate and length go into the name, since two cases share 44100 Hz and would
        // otherwise share a file name.
        std::string path = tone("t" + std::to_string(c.rate) + "_" + std::to_string(c.seconds) + ".wav", c.seconds, c.rate);
        int id = audio->play(path, false, 0.7f);
        ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
        EXPECT_NEAR(audio->getDuration(id), c.seconds, 1e-9);
        int firedId = 0;
        std::string firedPath;
        int calls = 0;
        // Setting the callback after play loses nothing here: no time passes on the null backend
        // until the first update, even for the empty sound.
        audio->setFinishCallback(id, [&](int i, const std::string& p) {
            firedId = i;
            firedPath = p;
            ++calls;
        });
        int tick = tickUntil([&] { return calls > 0; });
        EXPECT_EQ(tick, c.expectTick);
        EXPECT_EQ(firedId, id);
        EXPECT_EQ(firedPath, path);
        // Five further ticks would expose a second call. After that the finished id must be
        // forgotten, hence the Unknown state.
        tickUntil([] { return false; }, 5);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(audio->getState(id), engine::AudioState::Unknown);
    }
}

TEST_F(AudioTest, IdsAreUniqueAndStopPauseResumeActOnTheRightSound) {
    std::string a = tone("a.wav", 0.5);
    std::string b = tone("b.wav", 0.5);
    int idA = audio->play(a);
    int idB = audio->play(b, false, 0.5f);
    int idA2 = audio->play(a);
    EXPECT_NE(idA, idB);
    EXPECT_NE(idA, idA2);
    EXPECT_NE(idB, idA2);
    std::vector<int> finished;
    for (int id : {idA, idB, idA2}) audio->setFinishCallback(id, [&](int i, const std::string&) { finished.push_back(i); });

    // Dropping the logged starts makes the stop and the pause entries 0 and 1.
    null->clearCalls();
    audio->stop(idA);
    audio->pause(idB);
    EXPECT_EQ(audio->getState(idA), engine::AudioState::Unknown);
    EXPECT_EQ(audio->getState(idB), engine::AudioState::Paused);
    EXPECT_EQ(audio->getState(idA2), engine::AudioState::Playing);
    ASSERT_EQ(null->getCalls().size(), 2u);
    EXPECT_EQ(null->getCalls()[0].op, "stop");
    EXPECT_EQ(null->getCalls()[0].id, idA);
    EXPECT_EQ(null->getCalls()[1].op, "pause");
    EXPECT_EQ(null->getCalls()[1].id, idB);
    EXPECT_TRUE(null->isVoicePaused(idB));
    EXPECT_FALSE(null->isVoicePaused(idA2));

    // While b is paused its time stands still: it needs its whole length after resuming.
    int t = tickUntil([&] { return !finished.empty(); });
    // idA2 has run since tick 0, so 0.5 s ends on tick 30. The list holding idA2 alone also shows
    // that the stopped idA did not call back.
    EXPECT_EQ(t, 30);
    EXPECT_EQ(finished, std::vector<int>{idA2});
    for (int i = 0; i < 10; ++i) audio->update(kTick);  // b stays paused for 10 more ticks
    audio->resume(idB);
    EXPECT_EQ(null->getCalls().back().op, "resume");
    EXPECT_EQ(null->getCalls().back().id, idB);
    t = tickUntil([&] { return finished.size() == 2; });
    // idB was paused before the first tick, so the 40 ticks spent paused count for nothing and a
    // full 30 remain.
    EXPECT_EQ(t, 30);
    EXPECT_EQ(finished, (std::vector<int>{idA2, idB}));

    // Ids of finished sounds are not handed out again.
    int idC = audio->play(a);
    EXPECT_GT(idC, idA2);
    EXPECT_GT(idC, idB);
}

TEST_F(AudioTest, VolumesLoopsAndStoppingAllNeverCallBack) {
    std::string a = tone("loop.wav", 0.2);
    int loopId = audio->play(a, true, 0.8f);
    int oneShot = audio->play(a, false, 2.0f);  // clamped
    EXPECT_FLOAT_EQ(audio->getVolume(oneShot), 1.0f);
    // The backend receives the sound's own volume times the master volume: 0.8 at first, then 0.8
    // * 0.5 = 0.4, and later 0.2 * 0.5 = 0.1. The engine's getVolume reports the unscaled value.
    EXPECT_FLOAT_EQ(null->getVoiceVolume(loopId), 0.8f);
    audio->setMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(null->getVoiceVolume(loopId), 0.4f);
    audio->setVolume(loopId, 0.2f);
    EXPECT_FLOAT_EQ(audio->getVolume(loopId), 0.2f);
    EXPECT_FLOAT_EQ(null->getVoiceVolume(loopId), 0.1f);

    int calls = 0;
    audio->setFinishCallback(loopId, [&](int, const std::string&) { ++calls; });
    for (int i = 0; i < 120; ++i) audio->update(kTick);  // ten loops
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(audio->getState(loopId), engine::AudioState::Playing);
    // The position wraps with the loop, so it stays below the clip length although 2 s have
    // passed.
    EXPECT_LT(audio->getCurrentTime(loopId), 0.2);
    audio->setLoop(loopId, false);
    // Turning looping off lets the current pass run out and then calls back once. A pass is 12
    // ticks long, so 13 leaves one spare for rounding.
    EXPECT_GT(tickUntil([&] { return calls == 1; }, 13), 0);

    int x = audio->play(a);
    int y = audio->play(a);
    audio->setFinishCallback(x, [&](int, const std::string&) { ++calls; });
    audio->setFinishCallback(y, [&](int, const std::string&) { ++calls; });
    audio->pauseAll();
    EXPECT_EQ(audio->getState(x), engine::AudioState::Paused);
    audio->resumeAll();
    EXPECT_EQ(audio->getState(y), engine::AudioState::Playing);
    audio->stopAll();
    EXPECT_EQ(audio->getPlayingCount(), 0u);
    // Thirty ticks go well past the 12 that x and y needed. The count stays at the 1 left by the
    // former loop, so stopAll fired neither callback.
    for (int i = 0; i < 30; ++i) audio->update(kTick);
    EXPECT_EQ(calls, 1);
}

TEST_F(AudioTest, CallbackMayStartTheNextSound) {
    std::string a = tone("chain.wav", 0.1);
    std::vector<int> order;
    // A named std::function lets the callback hand itself to the next sound. It is captured by
    // reference, so it must outlive the chain.
    std::function<void(int, const std::string&)> next = [&](int id, const std::string&) {
        order.push_back(id);
        // The third call starts nothing, which ends the chain and leaves no callback pending when
        // the locals go away.
        if (order.size() < 3) {
            int n = audio->play(a);
            audio->setFinishCallback(n, next);
        }
    };
    int first = audio->play(a);
    audio->setFinishCallback(first, next);
    tickUntil([&] { return order.size() == 3; });
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], first);
    EXPECT_NE(order[1], order[2]);
}

// Sounds that end on the same tick: an earlier one's callback may stop, or stop everything, or end the
// engine; what it stopped never calls back afterwards.
TEST_F(AudioTest, ACallbackThatStopsSoundsEndingOnTheSameTickSilencesThem) {
    std::string a = tone("same.wav", 0.1);
    enum class Act { StopNext, StopAll, End };
    for (Act act : {Act::StopNext, Act::StopAll, Act::End}) {
        if (act == Act::End) audio = &AudioEngine::getInstance();
        std::vector<int> fired;
        // The three sounds start together and have the same length, so they end on one tick, and
        // their callbacks are expected in starting order.
        int first = audio->play(a);
        int second = audio->play(a);
        int third = audio->play(a);
        ASSERT_NE(third, AudioEngine::INVALID_AUDIO_ID);
        // act and second are copied into the callback, while fired is shared by reference so that
        // the order across the three callbacks is recorded.
        audio->setFinishCallback(first, [&, act, second](int id, const std::string&) {
            fired.push_back(id);
            if (act == Act::StopNext) audio->stop(second);
            if (act == Act::StopAll) audio->stopAll();
            if (act == Act::End) AudioEngine::end();
        });
        audio->setFinishCallback(second, [&](int id, const std::string&) { fired.push_back(id); });
        audio->setFinishCallback(third, [&](int id, const std::string&) { fired.push_back(id); });
        if (act == Act::End) {
            // The callback ends the engine in the middle of a tick, so this case ticks through the
            // static entry point and does not go through the audio pointer.
            for (int i = 0; i < 30 && fired.empty(); ++i) AudioEngine::tickFromDirector(kTick);
        } else {
            // The predicate is tested after the whole update, so the other callbacks due on that
            // tick have already had their turn when the loop stops.
            tickUntil([&] { return !fired.empty(); });
        }
        // Stopping only the second leaves the third to fire; stopping everything or ending the
        // engine leaves the first alone.
        std::vector<int> want = act == Act::StopNext ? std::vector<int>{first, third} : std::vector<int>{first};
        EXPECT_EQ(fired, want) << "case " << int(act);
    }
}

TEST_F(AudioTest, ReadsWavOggAndMp3) {
    struct Case {
        const char* name;
        int format;
        // WAV keeps the exact length. MP3 stores blocks of 1152 samples, about 26 ms at 44100 Hz,
        // plus encoder delay and padding, so it gets the widest margin.
        double tolerance;
    } cases[] = {{"x.wav", kWav16, 1e-9},
                 {"x.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1e-3},
                 {"x.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0.06}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = tone(c.name, 0.5, 44100, 2, c.format);
        engine::Bytes data = engine::FileUtils::getInstance().getDataFromFile(path);
        ASSERT_FALSE(data.empty());
        engine::AudioClip clip;
        ASSERT_TRUE(engine::decodeAudio(data.data(), data.size(), path, true, clip));
        EXPECT_EQ(clip.channels, 2);
        EXPECT_EQ(clip.sampleRate, 44100);
        EXPECT_NEAR(clip.getDuration(), 0.5, c.tolerance);
        // frames counts per channel and samples holds both channels interleaved: the WAV case has
        // 22050 frames and 44100 samples.
        EXPECT_EQ(clip.samples.size(), size_t(clip.frames * 2));
        // An amplitude of 0.5 peaks near 16384 in 16 bits, so a threshold of 8000 leaves room for
        // what lossy coding changes.
        int peak = 0;
        for (int16_t s : clip.samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000);  // the tone, not silence
        EXPECT_NE(audio->play(path), AudioEngine::INVALID_AUDIO_ID);
    }
}

TEST_F(AudioTest, MissingAndCorruptFilesAreRefused) {
    // A refused start is reported through the returned id, so callers must compare it with
    // INVALID_AUDIO_ID. preload reports the same refusal as false.
    EXPECT_EQ(audio->play("sounds/none.mp3"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(audio->play(""), AudioEngine::INVALID_AUDIO_ID);
    engine::FileUtils::getInstance().writeStringToFile("RIFF\x10\0\0\0WAVEjunkjunk", tmp.file("sounds/bad.wav"));
    EXPECT_EQ(audio->play("sounds/bad.wav"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_FALSE(audio->preload("sounds/bad.wav"));
    std::string ok = tone("ok.wav", 0.1);
    // A truncated file plays what it holds.
    engine::Bytes data = engine::FileUtils::getInstance().getDataFromFile(ok);
    // The header still announces 0.1 s, but roughly half the samples are left, close to 0.05 s.
    // The duration has to follow the data actually read.
    data.resize(data.size() / 2);
    engine::FileUtils::getInstance().writeDataToFile(data, tmp.file("sounds/half.wav"));
    int half = audio->play("sounds/half.wav");
    ASSERT_NE(half, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_LT(audio->getDuration(half), 0.06);
    // Unknown ids are ignored.
    audio->stop(12345);
    audio->pause(-1);
    audio->setVolume(999, 0.5f);
    audio->setFinishCallback(999, [](int, const std::string&) {});
    // An unknown id yields -1, which cannot be confused with the 0 of an empty sound.
    EXPECT_EQ(audio->getDuration(999), -1.0);
}

TEST_F(AudioTest, PreloadCachesByResolvedPathAndUncacheDropsIt) {
    std::string a = tone("c.wav", 0.5);
    EXPECT_TRUE(audio->preload(a));
    EXPECT_TRUE(audio->isCached(a));
    EXPECT_TRUE(audio->isCached(tmp.file(a)));  // the same file by its full path
    // This sound starts from the cached clip and is still playing when the entry is dropped below.
    int id = audio->play(a);
    // A new file under the same name is not read while the old one is cached.
    tone("c.wav", 1.0);
    EXPECT_NEAR(audio->getDuration(audio->play(a)), 0.5, 1e-9);
    audio->uncache(a);
    EXPECT_FALSE(audio->isCached(a));
    EXPECT_EQ(audio->getState(id), engine::AudioState::Playing);  // what plays goes on
    // With the entry gone, play reads the file again and finds the 1.0 s version.
    EXPECT_NEAR(audio->getDuration(audio->play(a)), 1.0, 1e-9);
    audio->uncacheAll();
    EXPECT_FALSE(audio->isCached(a));
}

TEST_F(AudioTest, ProfilesAndTheVoiceLimitRefuseStarts) {
    std::string a = tone("p.wav", 0.5);
    engine::AudioProfile profile;
    profile.name = "pieces";
    profile.maxInstances = 2;
    profile.minDelay = 0.1;
    EXPECT_NE(audio->play(a, false, 1, &profile), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(audio->play(a, false, 1, &profile), AudioEngine::INVALID_AUDIO_ID);  // too soon
    // Six ticks come to just over the 0.1 s minimum delay, so the next start is no longer too
    // soon.
    for (int i = 0; i < 6; ++i) audio->update(kTick);
    EXPECT_NE(audio->play(a, false, 1, &profile), AudioEngine::INVALID_AUDIO_ID);
    // Waiting again rules out the delay as the cause of the next refusal. Both 0.5 s sounds are
    // still playing at 0.2 s, so the instance limit decides.
    for (int i = 0; i < 6; ++i) audio->update(kTick);
    EXPECT_EQ(audio->play(a, false, 1, &profile), AudioEngine::INVALID_AUDIO_ID);  // two play already
    EXPECT_NE(audio->play(a), AudioEngine::INVALID_AUDIO_ID);                      // no profile

    // Sounds left from the profile checks would otherwise use up part of the three voices.
    audio->stopAll();
    audio->setMaxVoices(3);
    for (int i = 0; i < 3; ++i) EXPECT_NE(audio->play(a), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(audio->play(a), AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(AudioTest, DeviceMixerPlaysAndEndsVoices) {
    // The mixer alone, fed by hand (no device needed).
    engine::SdlAudioBackend dev(false);
    auto clip = std::make_shared<engine::AudioClip>();
    clip->sampleRate = 24000;  // half the output rate: each sample lasts two output frames
    clip->channels = 1;
    clip->frames = 100;
    // 16384 is half of full scale, so it mixes to 0.5 at volume 1 and to 0.25 at voice 7's volume
    // of 0.5.
    clip->samples.assign(100, 16384);
    // The output is interleaved stereo, so out[2 * n] is the first channel of frame n.
    std::vector<float> out(2 * 512);
    ASSERT_TRUE(dev.startVoice(7, clip, false, 0.5f));
    ASSERT_TRUE(dev.startVoice(8, clip, true, 1.0f));
    dev.pauseVoice(8);
    dev.mix(out.data(), 150);
    EXPECT_NEAR(out[0], 0.25f, 1e-4);
    EXPECT_NEAR(out[1], 0.25f, 1e-4);
    EXPECT_TRUE(dev.takeFinished().empty());
    // 150 output frames consume 75 source frames at half the output rate.
    EXPECT_NEAR(dev.getVoiceTime(7), 75.0 / 24000.0, 1e-9);
    // Voice 7 has 25 source frames left, which is 50 output frames. The previous call left 0.25
    // throughout this range, so the zero at frame 51 also shows that mix overwrites the buffer.
    dev.mix(out.data(), 150);
    EXPECT_NEAR(out[2 * 49], 0.25f, 1e-4);
    EXPECT_EQ(out[2 * 51], 0.0f);  // voice 7 ended after 200 output frames
    EXPECT_EQ(dev.takeFinished(), std::vector<int>{7});
    dev.resumeVoice(8);
    dev.mix(out.data(), 512);
    // 512 output frames use 256 source frames, so the 100-frame clip has wrapped twice by the end.
    // Only voice 8 sounds now, at full volume.
    EXPECT_NEAR(out[2 * 500], 0.5f, 1e-4);  // the loop goes on
    EXPECT_TRUE(dev.takeFinished().empty());
}

// A looped clip shorter than one output step (a few frames at a far higher rate) wraps within the clip.
TEST_F(AudioTest, DeviceMixerLoopsAClipShorterThanOneOutputStep) {
    engine::SdlAudioBackend dev(false);
    auto clip = std::make_shared<engine::AudioClip>();
    clip->sampleRate = 384000;  // eight source frames per output frame
    clip->channels = 1;
    // A step of 8 frames passes the end of this clip more than once: taking the length off a
    // single time leaves 5, still outside. Only a full remainder, here 2, lands within the clip.
    clip->frames = 3;
    clip->samples.assign(3, 16384);
    ASSERT_TRUE(dev.startVoice(1, clip, true, 1.0f));
    std::vector<float> out(2 * 64);
    dev.mix(out.data(), 64);
    EXPECT_NEAR(out[2 * 63], 0.5f, 1e-4);
    EXPECT_LT(dev.getVoiceTime(1), 3.0 / 384000.0);
    EXPECT_TRUE(dev.takeFinished().empty());
}

}  // namespace

#include "engine/core/Director.h"

namespace {

// SDL's dummy driver: a device with real timing and no sound card.
TEST_F(AudioTest, DeviceBackendPlaysInRealTimeAndFallsBackWhenThereIsNoDevice) {
    // The last argument replaces a value already in the environment. The failed open must report
    // false and leave the engine on the null backend.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(audio->useBackend("device"));
    EXPECT_STREQ(audio->getBackend()->getName(), "null");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    bool opened = audio->useBackend("device");
    // The variable is process-wide and is removed as soon as the device is open, so it cannot
    // affect later tests.
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(opened);
    EXPECT_STREQ(audio->getBackend()->getName(), "device");
    std::string a = tone("dev.wav", 0.1, 22050, 2);
    int id = audio->play(a, false, 0.5f);
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    bool fired = false;
    audio->setFinishCallback(id, [&](int, const std::string&) { fired = true; });
    // The device runs on its own clock, so the wait is bounded by real time; a callback that never
    // comes fails the test instead of hanging it.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fired && std::chrono::steady_clock::now() < end) {
        audio->update(kTick);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(fired);
    AudioEngine::end();  // closes the device
}

TEST_F(AudioTest, TheDirectorTickDrivesFinishCallbacks) {
    auto& director = engine::Director::getInstance();
    director.reset();
    std::string a = tone("d.wav", 0.5);
    int id = audio->play(a);
    int firedOnFrame = -1;
    audio->setFinishCallback(id, [&](int, const std::string&) { firedOnFrame = int(director.getTotalFrames()); });
    uint64_t start = director.getTotalFrames();
    // The limit of 40 leaves ten ticks beyond the expected end.
    for (int i = 0; i < 40 && firedOnFrame < 0; ++i) director.tick(kTick);
    EXPECT_EQ(firedOnFrame - int(start), 29);  // during the 30th tick, before its frame is counted
    director.reset();
    // After a reset the next play hooks the engine to the director again.
    int again = audio->play(a);
    bool fired = false;
    audio->setFinishCallback(again, [&](int, const std::string&) { fired = true; });
    for (int i = 0; i < 30; ++i) director.tick(kTick);
    EXPECT_TRUE(fired);
    // The director outlives the fixture, so its state is cleared here for whatever test runs next.
    director.reset();
}

}  // namespace
