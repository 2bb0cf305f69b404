/*
 * Checks the audio server directly: decibel conversion, buses, stream loading, the life of voices
 * and which server counts as current. Most tests use a silent server whose clock moves when a test
 * calls advance(), so positions and endings follow from plain arithmetic. The device test opens a
 * dummy mixer instead and compares voices with the state of their SDL_mixer channels. Voices are
 * known by the id that start_voice() returns, and their gain is the product of voice, bus and
 * master levels.
 */
#include "audio_test_support.h"

#include "engine/audio/audio_math.h"
#include "engine/audio/audio_server.h"
#include "engine/core/log_capture.h"
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <SDL_mixer.h>

namespace {

using audio_test::AudioFixture;
using engine::AudioServer;

constexpr double INF = std::numeric_limits<double>::infinity();

TEST(AudioMath, DecibelsAndLinear) {
    struct Case {
        double db;
        double linear;
    };
    // Amplitude decibels: linear = 10^(dB / 20), so 20 dB is 10 and -60 dB is 0.001. Each row is
    // checked in both directions.
    const Case cases[] = {{0.0, 1.0}, {-6.020599913, 0.5}, {20.0, 10.0}, {-60.0, 0.001}, {6.020599913, 2.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(engine::db_to_linear(c.db), c.linear, 1e-9) << c.db;
        EXPECT_NEAR(engine::linear_to_db(c.linear), c.db, 1e-6) << c.linear;
    }
    // Silence and bad values.
    EXPECT_EQ(engine::db_to_linear(-INF), 0.0);
    // NaN becomes silence in both directions, so a bad value doesn't spread into the gains
    // computed from it.
    EXPECT_EQ(engine::db_to_linear(std::nan("")), 0.0);
    EXPECT_EQ(engine::linear_to_db(0.0), -INF);
    EXPECT_EQ(engine::linear_to_db(-0.5), -INF);
    EXPECT_EQ(engine::linear_to_db(std::nan("")), -INF);
}

TEST_F(AudioFixture, BusLayoutAndLookup) {
    ASSERT_TRUE(server().is_silent());
    ASSERT_EQ(server().get_bus_count(), 4);
    // The order matters: other tests here pass these positions as plain numbers, with 1 for Music,
    // 2 for SFX and 3 for SmallSFX.
    const char* names[] = {"Master", "Music", "SFX", "SmallSFX"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(server().get_bus_name(i), names[i]);
        EXPECT_EQ(server().get_bus_index(names[i]), i);
        // Master sends nowhere, shown as -1; the other three feed straight into it.
        EXPECT_EQ(server().get_bus_send(i), i == 0 ? -1 : 0);
    }
    EXPECT_EQ(server().get_bus_index("Voice"), -1);
    EXPECT_EQ(server().get_bus_index("sfx"), -1); // names are exact

    engine::LogCapture capture;
    // Indices 7, -1 and 4 are all outside 0 to 3. Each call logs one error, and the getters fall
    // back to 0 dB and not muted.
    server().set_bus_volume_db(7, -3.0);
    EXPECT_EQ(server().get_bus_volume_db(-1), 0.0);
    EXPECT_FALSE(server().is_bus_mute(4));
    EXPECT_EQ(capture.error_count(), 3u);
}

TEST_F(AudioFixture, BusVolumeInDecibelsLinearAndMute) {
    const int sfx = server().get_bus_index("SFX");
    // Linear and decibel calls are two views of one level: 0.5 reads back as -6.0206 dB, and -20
    // dB as 0.1.
    server().set_bus_volume_linear(sfx, 0.5);
    EXPECT_NEAR(server().get_bus_volume_db(sfx), -6.0206, 1e-4);
    server().set_bus_volume_db(sfx, -20.0);
    EXPECT_NEAR(server().get_bus_volume_linear(sfx), 0.1, 1e-12);
    // Linear 0 is silence, not an error, and reads back as 0.
    server().set_bus_volume_linear(sfx, 0.0);
    EXPECT_EQ(server().get_bus_volume_db(sfx), -INF);
    EXPECT_EQ(server().get_bus_volume_linear(sfx), 0.0);
    EXPECT_EQ(server().get_bus_effective_gain(sfx), 0.0);

    // Also shows that a bus set to minus infinity comes back to a normal level.
    server().set_bus_volume_db(sfx, 0.0);
    server().set_bus_mute(sfx, true);
    EXPECT_TRUE(server().is_bus_mute(sfx));
    EXPECT_EQ(server().get_bus_volume_db(sfx), 0.0); // muting keeps the level
    EXPECT_EQ(server().get_bus_effective_gain(sfx), 0.0);
    server().set_bus_mute(sfx, false);
    EXPECT_EQ(server().get_bus_effective_gain(sfx), 1.0);

    engine::LogCapture capture;
    // Unlike minus infinity, which is a valid level, NaN is refused with one error and the 0 dB
    // set earlier stays.
    server().set_bus_volume_db(sfx, std::nan(""));
    EXPECT_EQ(server().get_bus_volume_db(sfx), 0.0);
    EXPECT_EQ(capture.error_count(), 1u);
}

TEST_F(AudioFixture, EffectiveGainThroughBuses) {
    auto stream = sound("beep.wav", 0.5);
    ASSERT_NE(stream, nullptr);
    struct Case {
        const char* what;
        double master_db;
        bool master_mute;
        int bus;
        double bus_db;
        bool bus_mute;
        double voice_db;
        // The expected product of all factors, or 0 when the bus or Master is muted.
        double gain;
    };
    // In the fourth row Master gives 0.5, the bus 0.1 and the voice 0.5, which makes 0.025.
    const Case cases[] = {
        {"all at unity", 0, false, 2, 0, false, 0, 1.0},
        {"voice -6 dB", 0, false, 2, 0, false, -6.0206, 0.5},
        {"bus -20 dB", 0, false, 3, -20, false, 0, 0.1},
        {"master, bus and voice multiply", -6.0206, false, 1, -20, false, -6.0206, 0.025},
        {"voice above unity", 0, false, 2, 0, false, 6.0206, 2.0},
        {"bus muted", 0, false, 2, 0, true, 0, 0.0},
        {"master muted", 0, true, 3, 0, false, 0, 0.0},
        {"voice on master itself", -20, false, 0, -20, false, 0, 0.1},
    };
    for (const Case& c : cases) {
        // The rows share one server, so levels and mutes left by the previous row are cleared
        // first.
        for (int b = 0; b < 4; ++b) {
            server().set_bus_volume_db(b, 0.0);
            server().set_bus_mute(b, false);
        }
        server().set_bus_volume_db(0, c.master_db);
        server().set_bus_mute(0, c.master_mute);
        // For a voice on Master the bus is Master itself, already set above. Its -20 dB must count
        // once, giving 0.1 and not 0.01.
        if (c.bus != 0) {
            server().set_bus_volume_db(c.bus, c.bus_db);
            server().set_bus_mute(c.bus, c.bus_mute);
        }
        const uint64_t voice = server().start_voice(stream, c.bus, c.voice_db, 1.0, false);
        ASSERT_NE(voice, AudioServer::INVALID_VOICE) << c.what;
        EXPECT_NEAR(server().get_voice_effective_gain(voice), c.gain, 1e-4) << c.what;
        server().stop_voice(voice);
    }
    // A bus change reaches a voice that is already playing.
    for (int b = 0; b < 4; ++b)
        server().set_bus_volume_db(b, 0.0), server().set_bus_mute(b, false);
    const uint64_t voice = server().start_voice(stream, 2, 0.0, 1.0, false);
    server().set_bus_volume_db(2, -20.0);
    EXPECT_NEAR(server().get_voice_effective_gain(voice), 0.1, 1e-9);
    // SmallSFX is still at 0 dB, so leaving the lowered SFX bus takes the playing voice from 0.1
    // back to 1.0.
    server().set_voice_bus(voice, 3);
    EXPECT_NEAR(server().get_voice_effective_gain(voice), 1.0, 1e-9);
    // An id that names no voice reads as gain 0.
    EXPECT_EQ(server().get_voice_effective_gain(AudioServer::INVALID_VOICE), 0.0);
}

TEST_F(AudioFixture, StreamsLoadOnceAndReportFailures) {
    auto a = sound("half.wav", 0.5);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->get_length(), 0.5, 2e-3);
    // Compares pointers: the second load returns the same stream object, not an equal copy.
    EXPECT_EQ(server().load_stream(file("half.wav")), a); // cached by path
    EXPECT_TRUE(server().is_stream_cached(file("half.wav")));

    engine::LogCapture capture;
    EXPECT_EQ(server().load_stream(file("missing.wav")), nullptr);
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(file("junk.wav")) << "not a sound at all";
    EXPECT_EQ(server().load_stream(file("junk.wav")), nullptr);
    EXPECT_EQ(capture.error_count(), 2u);
    EXPECT_TRUE(capture.has_error("missing.wav"));
    // A failed load leaves no cache entry under its path.
    EXPECT_FALSE(server().is_stream_cached(file("missing.wav")));

    // A null stream and a bus index out of range are both turned away, and neither leaves a voice
    // behind.
    EXPECT_EQ(server().start_voice(nullptr, 2, 0.0, 1.0, false), AudioServer::INVALID_VOICE);
    EXPECT_EQ(server().start_voice(a, 9, 0.0, 1.0, false), AudioServer::INVALID_VOICE);
    EXPECT_EQ(server().get_voice_count(), 0);
}

TEST_F(AudioFixture, VoicesEndWhenTheirStreamEnds) {
    auto stream = sound("half.wav", 0.5);
    const double length = stream->get_length();
    struct Case {
        double pitch;
        double expected_pitch;
    };
    // The voice lasts length / pitch seconds; pitch is kept within MIN_PITCH..MAX_PITCH.
    const Case cases[] = {{1.0, 1.0},
                          {2.0, 2.0},
                          {0.5, 0.5},
                          {0.0, AudioServer::MIN_PITCH},
                          {100.0, AudioServer::MAX_PITCH},
                          {std::nan(""), 1.0}};
    for (const Case& c : cases) {
        const uint64_t voice = server().start_voice(stream, 2, 0.0, c.pitch, false);
        EXPECT_EQ(server().get_voice_pitch(voice), c.expected_pitch);
        // At pitch 2 the 0.5 s sound lasts 0.25 s, while a pitch of 0 is raised to MIN_PITCH and
        // NaN counts as 1. The time is taken from the corrected pitch, not from the one asked for.
        const double lasts = length / c.expected_pitch;
        // Stops at 98 % of the lifetime; the later 3 % carry it to 101 %, just past the end.
        server().advance(lasts * 0.98);
        EXPECT_TRUE(server().is_voice_playing(voice)) << c.pitch;
        // The position is in seconds of the sound, not of the clock: at pitch 2 an advance of
        // 0.245 s moves it by 0.49 s.
        EXPECT_NEAR(server().get_voice_position(voice), length * 0.98, 1e-9);
        server().advance(lasts * 0.03);
        EXPECT_FALSE(server().is_voice_playing(voice)) << c.pitch;
        EXPECT_EQ(server().get_voice_count(), 0);
    }
}

TEST_F(AudioFixture, LoopingVoicesWrapAndStopOnlyWhenAsked) {
    auto stream = sound("loop.wav", 0.5);
    const double length = stream->get_length();
    const uint64_t voice = server().start_voice(stream, 1, 0.0, 1.0, true);
    // 75 steps go twice around the 0.5 s sound and leave the position near 0.25.
    for (int i = 0; i < 75; ++i)
        server().advance(1.0 / 60.0); // 1.25 s
    ASSERT_TRUE(server().is_voice_playing(voice));
    EXPECT_NEAR(server().get_voice_position(voice), std::fmod(1.25, length), 1e-6);
    server().stop_voice(voice);
    EXPECT_FALSE(server().is_voice_playing(voice));
    server().stop_voice(voice); // stopping twice is harmless
}

TEST_F(AudioFixture, AdvanceSkipsPausedVoicesAndBadTimes) {
    auto stream = sound("one.wav", 1.0);
    const uint64_t a = server().start_voice(stream, 2, 0.0, 1.0, false);
    const uint64_t b = server().start_voice(stream, 2, 0.0, 1.0, false);
    server().set_voice_paused(b, true);
    EXPECT_TRUE(server().is_voice_paused(b));
    // Reaches a alone, since b is paused, which leaves b at exactly 0.
    server().advance(0.25);
    EXPECT_NEAR(server().get_voice_position(a), 0.25, 1e-9);
    EXPECT_EQ(server().get_voice_position(b), 0.0);
    server().advance_voice(b, 0.1); // one voice at a time, paused or not
    EXPECT_NEAR(server().get_voice_position(b), 0.1, 1e-9);
    server().advance(-1.0); // time never runs backwards
    server().advance(std::nan(""));
    // Adding infinity would run a past its end, so its unchanged position shows that the value was
    // ignored.
    server().advance(INF);
    EXPECT_NEAR(server().get_voice_position(a), 0.25, 1e-9);
    // a goes from 0.25 to 1.05 and ends, being one second long. b stands at 0.1 and isn't touched
    // by a call for another voice.
    server().advance_voice(a, 0.8);
    EXPECT_FALSE(server().is_voice_playing(a));
    EXPECT_TRUE(server().is_voice_playing(b));
}

TEST_F(AudioFixture, AVoiceStartedAfterOthersEndedCarriesNothingOfThem) {
    // Ended voices leave their entries for the next starts: a new voice must still begin from the
    // start, with its own settings and a new id, and an ended voice lets go of its stream at once.
    auto old_stream = sound("old.wav", 0.5);
    auto new_stream = sound("new.wav", 1.0);
    // Taken while no voice is running, so it counts this pointer and whatever the server itself
    // keeps. The count has to return to this number once the voices have ended.
    const long held = old_stream.use_count();
    std::vector<uint64_t> ended;
    for (int round = 0; round < 3; ++round) {
        // Bus, level, pitch, looping and pause all differ from those of the fresh voice started
        // further down, so a setting left over in a reused entry would show.
        const uint64_t by_stop = server().start_voice(old_stream, 1, -6.0, 2.0, true);
        const uint64_t by_end = server().start_voice(old_stream, 2, -3.0, 1.5, false);
        const uint64_t by_step = server().start_voice(old_stream, 2, -9.0, 0.5, false);
        server().set_voice_paused(by_stop, true);
        server().advance(0.2);
        server().stop_voice(by_stop);
        server().advance(1.0);                // by_end runs out
        server().advance_voice(by_step, 2.0); // and so does by_step
        ended.insert(ended.end(), {by_stop, by_end, by_step});
        EXPECT_EQ(server().get_voice_count(), 0);
        EXPECT_EQ(old_stream.use_count(), held) << "an ended voice still holds its stream";

        const uint64_t fresh = server().start_voice(new_stream, 0, 0.0, 1.0, false);
        // The list grows over the rounds and takes in earlier fresh voices too, so an id handed
        // out again in a later round is caught.
        for (uint64_t id : ended) {
            EXPECT_NE(fresh, id);
            EXPECT_FALSE(server().is_voice_playing(id));
        }
        EXPECT_TRUE(server().is_voice_playing(fresh));
        EXPECT_FALSE(server().is_voice_paused(fresh));
        EXPECT_EQ(server().get_voice_position(fresh), 0.0);
        EXPECT_EQ(server().get_voice_pitch(fresh), 1.0);
        EXPECT_EQ(server().get_voice_volume_db(fresh), 0.0);
        server().advance(0.5);
        EXPECT_NEAR(server().get_voice_position(fresh), 0.5, 1e-9); // not looping: a one-second sound
        // 0.5 + 0.6 = 1.1 s, past the end of the one-second sound. A loop flag left over from
        // by_stop would keep it playing.
        server().advance(0.6);
        EXPECT_FALSE(server().is_voice_playing(fresh));
        ended.push_back(fresh);
    }
}

TEST_F(AudioFixture, CurrentServerIsTheNewestAlive) {
    EXPECT_EQ(AudioServer::get_singleton(), &server());
    EXPECT_EQ(&AudioServer::get(), &server());
    {
        // A second server becomes the current one as soon as it is built; when the block ends, the
        // role goes back to the fixture's server.
        AudioServer inner(AudioServer::Options{true});
        EXPECT_EQ(&AudioServer::get(), &inner);
        EXPECT_TRUE(inner.is_silent());
        EXPECT_FALSE(inner.has_mixer()); // the mixer belongs to the outer server
    }
    EXPECT_EQ(&AudioServer::get(), &server());
}

} // namespace

namespace {

// The device path, on the dummy driver with real mixer channels. Channels drain in real time there,
// so these checks avoid anything that depends on when a sound ends.
class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test runs going on at the same time out of each other's
        // files.
        dir_ =
            std::filesystem::temp_directory_path() / ("rowguard_audio_device_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        AudioServer::Options options;
        // silent is not set here, so the server opens a mixer and its voices get real channels.
        options.dummy_mixer = true;
        server_ = std::make_unique<AudioServer>(options);
    }
    void TearDown() override {
        // The server lets go of its streams and mixer before the files are deleted.
        server_.reset();
        std::filesystem::remove_all(dir_);
    }
    std::shared_ptr<engine::AudioStream> sound(const std::string& name, double seconds) {
        audio_test::write_wav((dir_ / name).string(), seconds);
        return server_->load_stream((dir_ / name).string());
    }
    std::filesystem::path dir_;
    std::unique_ptr<AudioServer> server_;
};

TEST_F(AudioDevice, VoicesGetChannelsPitchedCopiesAndVolumes) {
    ASSERT_TRUE(server_->has_mixer());
    ASSERT_FALSE(server_->is_silent());
    // Channels drain in real time, so the sound is long enough for the checks below to be through
    // well before it ends.
    auto stream = sound("long.wav", 5.0);
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(stream->get_chunk(), nullptr);

    const uint64_t plain = server_->start_voice(stream, AudioServer::BUS_SFX, -6.0206, 1.0, false);
    const int channel = server_->get_voice_channel(plain);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(server_->get_pitched_cache_bytes(), 0u); // pitch 1 plays the stream itself
    // A volume of -1 asks for the current value without changing it. Half gain on SDL_mixer's
    // scale of 0 to 128 is 64.
    EXPECT_EQ(Mix_Volume(channel, -1), 64);
    server_->set_bus_mute(AudioServer::BUS_MASTER, true);
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
    server_->set_bus_mute(AudioServer::BUS_MASTER, false);
    // 12 dB is a factor of about 4, more than a channel can give, so the channel volume stops at
    // its maximum.
    server_->set_voice_volume_db(plain, 12.0); // above unity plays at full level
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);

    // A pitched voice plays a resampled copy, made once per stream and pitch step.
    const uint64_t high = server_->start_voice(stream, AudioServer::BUS_SFX, 0.0, 2.0, false);
    const size_t copy = server_->get_pitched_cache_bytes();
    // alen is a size in bytes. Twice the speed needs half the samples, and 8 bytes are allowed for
    // rounding.
    EXPECT_NEAR(static_cast<double>(copy), stream->get_chunk()->alen / 2.0, 8.0);
    // 2.001 lies 0.05 % from 2.0, so it shares the copy already made and the cache doesn't grow.
    server_->start_voice(stream, AudioServer::BUS_SFX, 0.0, 2.001, false); // same 1 % step
    EXPECT_EQ(server_->get_pitched_cache_bytes(), copy);
    // Half speed falls in another step and needs a copy of its own.
    server_->start_voice(stream, AudioServer::BUS_SFX, 0.0, 0.5, false);
    EXPECT_GT(server_->get_pitched_cache_bytes(), copy);
    EXPECT_NE(server_->get_voice_channel(high), channel);

    // Stopping frees the channel for the next voice.
    server_->stop_voice(plain);
    EXPECT_EQ(Mix_Playing(channel), 0);
    // Pitch 1 with looping; the voice has to take over the channel that plain has just given back.
    const uint64_t next = server_->start_voice(stream, AudioServer::BUS_SFX, 0.0, 1.0, true);
    EXPECT_EQ(server_->get_voice_channel(next), channel);

    // With every channel busy a voice is still kept, by the clock.
    server_->stop_all();
    // Loops don't run out by themselves, so they keep all the channels taken for the rest of the
    // test.
    for (int i = 0; i < AudioServer::MIXER_CHANNELS; ++i) {
        server_->start_voice(stream, AudioServer::BUS_SFX, 0.0, 1.0, true);
    }
    const uint64_t extra = server_->start_voice(stream, AudioServer::BUS_SFX, 0.0, 1.0, false);
    // -1 means the voice has no channel. It still counts as playing, with its position kept by the
    // server's clock.
    EXPECT_EQ(server_->get_voice_channel(extra), -1);
    EXPECT_TRUE(server_->is_voice_playing(extra));
    // Past the 5 s of the sound, so the clock alone ends the voice that has no channel.
    server_->advance(5.1);
    EXPECT_FALSE(server_->is_voice_playing(extra));
    EXPECT_EQ(server_->get_voice_count(), AudioServer::MIXER_CHANNELS); // the loops go on

    // Pausing holds a voice's position and pauses its channel.
    const uint64_t first = 1 + next; // the first voice of the loop batch
    server_->set_voice_paused(first, true);
    EXPECT_EQ(Mix_Paused(server_->get_voice_channel(first)), 1);
    const double held = server_->get_voice_position(first);
    server_->advance(0.5);
    // Compared exactly: a paused voice gets no time at all, not just a little.
    EXPECT_EQ(server_->get_voice_position(first), held);
}

} // namespace

namespace {

// A tree's sound server is the one handed to it; until then the current one.
TEST(TreeAudio, IsTheCurrentServerUntilOneIsHandedOver) {
    // Built before any server exists, so audio() has to look up the current server when called
    // rather than at construction.
    engine::SceneTree tree;
    AudioServer first(AudioServer::Options{true});
    EXPECT_EQ(tree.audio(), &first);
    {
        const AudioServer later(AudioServer::Options{true});
        EXPECT_EQ(tree.audio(), &later) << "the most recent server is the current one";
        // The older server is handed over on purpose: getting it back proves that the tree's own
        // setting wins over the newest server.
        tree.set_audio(&first);
        EXPECT_EQ(tree.audio(), &first) << "a handed server stays the tree's";
        // Null takes the handed server away again, and the tree follows the current one as before.
        tree.set_audio(nullptr);
        EXPECT_EQ(tree.audio(), &later);
    }
    // later is gone by now, so the lookup falls back to the server that is still alive.
    EXPECT_EQ(tree.audio(), &first);
}

} // namespace
