/*
 * Steps a scene tree in sixtieths of a second and checks that the sound and music players in it
 * behave as expected on a silent audio server. Players are children of the tree's root and hand
 * out voice ids, which the tests look up on the server, so both ends of a voice are compared. The
 * music tests add a stream of four linked clips, and the last group reads such clip lists from
 * text files. Tests let time pass only by stepping a tree, so endings can be counted in frames.
 * The tree normally goes before the server; one test reverses that on purpose.
 */
#include "audio_test_support.h"

#include "engine/audio/audio_stream_player.h"
#include "engine/audio/music_player.h"
#include "engine/audio/polyphonic_player.h"
#include "engine/core/log_capture.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::AudioServer;
using engine::AudioStreamInteractive;
using engine::MusicPlayer;
using engine::PolyphonicPlayer;

// Sixty steps make one second: a 0.5 s sound is 30 frames, and 10 frames put a position at 10/60
// s.
constexpr double FRAME = 1.0 / 60.0;

// Adds a tree to the server of AudioFixture. The server is made first, so a player added to the
// tree finds it alive.
class AudioPlayers : public audio_test::AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        tree_ = std::make_unique<engine::SceneTree>();
    }
    void TearDown() override {
        tree_.reset(); // the players go before the server
        AudioFixture::TearDown();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            tree_->step(FRAME);
    }
    // The tree owns the new node. The returned pointer is good until the node is freed or tree_ is
    // reset.
    template <class T> T* add(const char* name) { return tree_->get_root()->create_child<T>(name); }
    engine::SceneTree& tree() { return *tree_; }

private:
    std::unique_ptr<engine::SceneTree> tree_;
};

TEST_F(AudioPlayers, PolyphonyStealsTheOldestVoice) {
    auto* player = add<PolyphonicPlayer>("Sfx");
    player->set_bus("SFX");
    player->set_max_polyphony(3);
    auto stream = sound("hit.wav", 0.5);
    const uint64_t a = player->play_stream(stream);
    const uint64_t b = player->play_stream(stream);
    const uint64_t c = player->play_stream(stream);
    EXPECT_EQ(player->get_playing_count(), 3);
    const uint64_t d = player->play_stream(stream); // over the limit: a goes
    EXPECT_FALSE(player->is_stream_playing(a));
    EXPECT_TRUE(player->is_stream_playing(b) && player->is_stream_playing(c) && player->is_stream_playing(d));
    EXPECT_EQ(player->get_playing_count(), 3);
    // The server is asked as well: a stolen voice must be gone there, not just missing from the
    // player's own count.
    EXPECT_EQ(server().get_voice_count(), 3);

    // A voice that ended frees its place: no stealing then.
    player->stop_stream(b);
    // With b stopped only c and d are left, so e is the third voice and still within the limit of
    // 3.
    const uint64_t e = player->play_stream(stream);
    EXPECT_TRUE(player->is_stream_playing(c) && player->is_stream_playing(d) && player->is_stream_playing(e));

    // Lowering the limit stops the oldest beyond it.
    player->set_max_polyphony(1);
    // c, d and e were playing, in order of age; a limit of 1 leaves just the newest.
    EXPECT_FALSE(player->is_stream_playing(c));
    EXPECT_FALSE(player->is_stream_playing(d));
    EXPECT_TRUE(player->is_stream_playing(e));
    player->set_max_polyphony(0); // kept at one at least
    EXPECT_EQ(player->get_max_polyphony(), 1);
    EXPECT_TRUE(player->is_stream_playing(e));
}

TEST_F(AudioPlayers, VoiceLevelsAndPitchPerVoice) {
    auto* player = add<PolyphonicPlayer>("Small");
    player->set_bus("SmallSFX");
    player->set_volume_db(-6.0206);
    server().set_bus_volume_db(AudioServer::BUS_SMALL_SFX, -20.0);
    auto stream = sound("hit.wav", 0.5);
    const uint64_t loud = player->play_stream(stream, 0.0, 1.0);
    const uint64_t soft = player->play_stream(stream, -6.0206, 2.0);
    // -6.0206 dB is a factor of 0.5 and -20 dB one of 0.1. loud has player times bus, 0.5 * 0.1 =
    // 0.05; soft has a further 0.5 of its own, giving 0.025.
    EXPECT_NEAR(server().get_voice_effective_gain(loud), 0.05, 1e-4);
    EXPECT_NEAR(server().get_voice_effective_gain(soft), 0.025, 1e-4);
    EXPECT_EQ(server().get_voice_pitch(soft), 2.0);
    player->set_stream_volume(loud, 6.0206);
    // The new level replaces the voice's earlier 0 dB: 2.0 * 0.5 * 0.1 = 0.1.
    EXPECT_NEAR(server().get_voice_effective_gain(loud), 0.1, 1e-4);
    player->set_volume_db(0.0); // the player's level moves every voice, keeping their own
    // With the player at 0 dB its 0.5 drops out: loud is 2.0 * 0.1 and soft 0.5 * 0.1.
    EXPECT_NEAR(server().get_voice_effective_gain(loud), 0.2, 1e-4);
    EXPECT_NEAR(server().get_voice_effective_gain(soft), 0.05, 1e-4);

    // An unknown bus plays on Master, reported once.
    engine::LogCapture capture;
    player->set_bus("Voices");
    player->play_stream(stream);
    player->play_stream(stream);
    EXPECT_EQ(capture.warning_count(), 1u);
    // loud was already playing when the bus changed. It has left the 0.1 of SmallSFX for Master at
    // 0 dB, so just its own 2.0 remains.
    EXPECT_NEAR(server().get_voice_effective_gain(loud), 2.0, 1e-4);

    engine::LogCapture errors;
    EXPECT_EQ(player->play_stream(nullptr), AudioServer::INVALID_VOICE);
    EXPECT_EQ(errors.error_count(), 1u);
}

TEST_F(AudioPlayers, VoicesFinishWithTheTreesFrames) {
    auto* player = add<PolyphonicPlayer>("Sfx");
    auto stream = sound("half.wav", 0.5); // 30 frames
    const uint64_t normal = player->play_stream(stream, 0.0, 1.0);
    const uint64_t fast = player->play_stream(stream, 0.0, 2.0);
    // At pitch 2 the 30 frames of sound last 15, so fast is checked at frames 14 and 16. normal is
    // checked at 29 and 31. Staying a frame off the exact end keeps rounding from deciding the
    // result.
    frames(14);
    EXPECT_TRUE(player->is_stream_playing(fast));
    frames(2);
    EXPECT_FALSE(player->is_stream_playing(fast));
    EXPECT_TRUE(player->is_stream_playing(normal));
    frames(13);
    EXPECT_TRUE(player->is_stream_playing(normal));
    frames(2);
    EXPECT_FALSE(player->is_stream_playing(normal));
    EXPECT_EQ(player->get_playing_count(), 0);
    EXPECT_EQ(server().get_voice_count(), 0);
}

TEST_F(AudioPlayers, StreamPlayerFinishesOnceAndNotOnStop) {
    auto* player = add<engine::AudioStreamPlayer>("Player");
    int finished = 0;
    player->finished.connect([&finished] { ++finished; });
    player->set_stream(sound("half.wav", 0.5));
    player->play();
    frames(10);
    EXPECT_TRUE(player->is_playing());
    EXPECT_NEAR(player->get_playback_position(), 10 * FRAME, 1e-9);
    // 35 frames in all, past the 30 of the sound, so it ends by itself and signals once.
    frames(25);
    EXPECT_FALSE(player->is_playing());
    EXPECT_EQ(finished, 1);
    frames(5);
    EXPECT_EQ(finished, 1);

    player->play();
    player->stop();
    // Longer than the whole sound: a signal still pending after stop() would show up in this
    // stretch.
    frames(40);
    EXPECT_EQ(finished, 1);
    // play() restarts from the beginning.
    player->play();
    frames(20);
    // Called at frame 20, while the sound is still playing, so a position of 0 can only come from
    // a restart.
    player->play();
    EXPECT_NEAR(player->get_playback_position(), 0.0, 1e-9);

    engine::LogCapture capture;
    // Without a stream play() logs one error and leaves the player stopped.
    player->set_stream(nullptr);
    player->play();
    EXPECT_FALSE(player->is_playing());
    EXPECT_EQ(capture.error_count(), 1u);
}

TEST_F(AudioPlayers, PausableVoicesHoldWhileTheTreeIsPaused) {
    auto* pausable = add<PolyphonicPlayer>("Pausable");
    auto* always = add<PolyphonicPlayer>("Always");
    // This node keeps processing through a pause, while the other player is left with its default
    // mode.
    always->set_process_mode(engine::Node::PROCESS_MODE_ALWAYS);
    auto stream = sound("one.wav", 1.0);
    const uint64_t held = pausable->play_stream(stream);
    const uint64_t runs = always->play_stream(stream);
    frames(6);
    tree().set_paused(true);
    frames(12);
    // held stops counting at the pause, after 6 frames; runs goes on for 6 + 12 = 18.
    EXPECT_NEAR(server().get_voice_position(held), 6 * FRAME, 1e-6);
    EXPECT_NEAR(server().get_voice_position(runs), 18 * FRAME, 1e-6);
    // A voice started while paused waits too.
    const uint64_t later = pausable->play_stream(stream);
    frames(3);
    EXPECT_EQ(server().get_voice_position(later), 0.0);
    tree().set_paused(false);
    frames(6);
    // 6 frames before the pause and 6 after it. The 15 paused frames in between add nothing.
    EXPECT_NEAR(server().get_voice_position(held), 12 * FRAME, 1e-6);
}

TEST_F(AudioPlayers, LeavingTheTreeSilencesThePlayer) {
    auto* player = add<PolyphonicPlayer>("Sfx");
    const uint64_t voice = player->play_stream(sound("one.wav", 1.0));
    frames(1);
    player->queue_free();
    // The removal is queued, so a step has to pass before the voice can be expected to be gone.
    frames(1);
    EXPECT_FALSE(server().is_voice_playing(voice));
    EXPECT_EQ(server().get_voice_count(), 0);
}

TEST_F(AudioPlayers, APlayerOutlivingItsServerCreatesNoOther) {
    auto* player = add<PolyphonicPlayer>("Sfx");
    player->play_stream(sound("one.wav", 1.0));
    frames(1);
    // Calls the base version directly, which leaves tree_ and its player alive without a server.
    AudioFixture::TearDown(); // the server goes first
    frames(1);
    player->queue_free();
    frames(1);
    // Still null after a step and the player's removal: neither of them made a server on demand.
    EXPECT_EQ(AudioServer::get_singleton(), nullptr);
    // Puts a new server and folder in place for the regular TearDown that follows.
    AudioFixture::SetUp();
}

// --- Music ---------------------------------------------------------------------------------------

class Music : public AudioPlayers {
protected:
    void SetUp() override {
        AudioPlayers::SetUp();
        // Indices follow the order of adding: 0 and 2 loop, 1 leads on to 2, and 3 has no
        // successor. The intro names its successor before that clip exists, so the name can't be
        // resolved at the time of adding.
        music = std::make_shared<AudioStreamInteractive>();
        music->add_clip("Main Menu", sound("menu.wav", 1.0), true);
        music->add_clip("Boss Intro1", sound("intro.wav", 0.5), false, "Boss Battle1");
        music->add_clip("Boss Battle1", sound("battle.wav", 1.0), true);
        music->add_clip("Victory Music", sound("jingle.wav", 0.25), false);
        player = add<MusicPlayer>("MusicPlayer");
        player->set_stream(music);
    }
    std::shared_ptr<AudioStreamInteractive> music;
    MusicPlayer* player = nullptr;
};

TEST_F(Music, PlaysTheInitialClipOnTheMusicBus) {
    EXPECT_EQ(player->get_bus(), "Music");
    EXPECT_EQ(player->get_current_clip_name(), "");
    player->play();
    EXPECT_TRUE(player->is_playing());
    EXPECT_EQ(player->get_current_clip_name(), "Main Menu");
    // 90 frames are 1.5 s of a 1 s loop, which puts the position at 0.5.
    frames(90); // loops past its end
    EXPECT_TRUE(player->is_playing());
    EXPECT_EQ(player->get_current_clip_index(), 0);
    EXPECT_NEAR(player->get_playback_position(), 0.5, 1e-3);

    player->stop();
    music->set_initial_clip(2);
    player->play();
    EXPECT_EQ(player->get_current_clip_name(), "Boss Battle1");

    engine::LogCapture capture;
    // With four clips the valid indices are 0 to 3. Both calls are refused with an error and the
    // earlier choice of 2 stays.
    music->set_initial_clip(4);
    music->set_initial_clip(-1);
    EXPECT_EQ(music->get_initial_clip(), 2);
    EXPECT_EQ(capture.error_count(), 2u);
}

TEST_F(Music, IntroMovesOnToItsLoopByItself) {
    player->play();
    player->switch_to_clip("Boss Intro1");
    EXPECT_EQ(player->get_current_clip_name(), "Boss Intro1");
    // The intro lasts 30 frames: at 29 it is still current, at 31 its successor has taken over.
    frames(29);
    EXPECT_EQ(player->get_current_clip_name(), "Boss Intro1");
    frames(2);
    EXPECT_EQ(player->get_current_clip_name(), "Boss Battle1");
    EXPECT_TRUE(player->is_playing());
    // Two more seconds carry the 1 s battle clip around its loop without moving on. The single
    // voice afterwards shows that the menu and the intro were released.
    frames(120);
    EXPECT_EQ(player->get_current_clip_name(), "Boss Battle1");
    EXPECT_EQ(server().get_voice_count(), 1);
}

TEST_F(Music, SwitchingByNameAndUnknownNames) {
    player->play();
    // Moves the position off 0, so that the check after the switch means something.
    frames(10);
    player->switch_to_clip("Boss Battle1");
    EXPECT_EQ(player->get_current_clip_name(), "Boss Battle1");
    EXPECT_NEAR(player->get_playback_position(), 0.0, 1e-9); // a switch starts the clip over

    engine::LogCapture capture;
    player->switch_to_clip("Boss Battle9");
    player->switch_to_clip("");
    // An unknown name and an empty one each give a warning, and the clip that was playing carries
    // on with its single voice.
    EXPECT_EQ(capture.warning_count(), 2u);
    EXPECT_TRUE(capture.has_warning("Boss Battle9"));
    EXPECT_EQ(player->get_current_clip_name(), "Boss Battle1");
    EXPECT_TRUE(player->is_playing());
    EXPECT_EQ(server().get_voice_count(), 1);

    // From stopped, a switch starts the music at that clip.
    player->stop();
    EXPECT_EQ(server().get_voice_count(), 0);
    player->switch_to_clip("Main Menu");
    EXPECT_TRUE(player->is_playing());
    EXPECT_EQ(player->get_current_clip_name(), "Main Menu");
}

TEST_F(Music, AClipWithoutNextEndsThePlayback) {
    int finished = 0;
    player->finished.connect([&finished] { ++finished; });
    player->switch_to_clip("Victory Music");
    // The 0.25 s clip ends after 15 frames. Its name stays readable after the end, whereas before
    // a first play the name is empty.
    frames(20);
    EXPECT_FALSE(player->is_playing());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(player->get_current_clip_name(), "Victory Music");
    EXPECT_EQ(server().get_voice_count(), 0);
}

TEST_F(Music, VolumeFadesThroughATween) {
    player->play();
    auto tween = player->create_tween();
    tween
        ->tween_property<double>(
            player, [this](const double& db) { player->set_volume_db(db); },
            [this] { return player->get_volume_db(); }, -20.0, 1.0)
        ->set_trans(engine::Tween::TRANS_CUBIC);
    // Captured by reference below, so it has to outlive the last step that can run the callback.
    bool done = false;
    tween->tween_callback([&] {
        done = true;
        player->stop();
        player->set_volume_db(0.0);
    });
    // Halfway through the one-second fade. The bounds are wide so that they don't depend on the
    // exact curve.
    frames(30);
    EXPECT_LT(player->get_volume_db(), -1.0);
    EXPECT_GT(player->get_volume_db(), -19.0);
    frames(32);
    EXPECT_TRUE(done);
    EXPECT_FALSE(player->is_playing());
    // The callback's 0.0 is the last value written. A fade step coming after it would have left
    // the level near -20.
    EXPECT_EQ(player->get_volume_db(), 0.0);
}

} // namespace

namespace {

using engine::AudioStreamInteractive;
using engine::MusicPlayer;

// Needs just files and a server, so it builds on the plain AudioFixture without a tree.
class ClipList : public audio_test::AudioFixture {
protected:
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // load() opens it. A second call replaces the list.
    void write_list(const std::string& text) { std::ofstream(file("music_clips.txt")) << text; }
    std::shared_ptr<AudioStreamInteractive> load() {
        return AudioStreamInteractive::load_clip_list(file("music_clips.txt"));
    }
};

TEST_F(ClipList, ReadsClipsInOrderAndKeepsIndicesOfMissingFiles) {
    audio_test::write_wav(file("a.wav"), 0.5);
    audio_test::write_wav(file("c.wav"), 1.0);
    // Fields are separated by tabs: name, file, loop or once, and an optional next clip. The text
    // also covers a # line, a CRLF ending, an empty next field and one left out.
    write_list(
        "# "
        "name\tfile\tloop\tnext\nIntro\ta.wav\tonce\tLoop\r\nGone\tmissing.wav\tonce\t\nLoop\tc.wav\tloop\n");
    engine::LogCapture capture;
    auto music = load();
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(music->get_clip_count(), 3);
    EXPECT_EQ(music->get_clip_names(), (std::vector<std::string>{"Intro", "Gone", "Loop"}));
    EXPECT_FALSE(music->get_clip(0)->loop);
    // Equal to "Loop" with no carriage return attached, although that line ends in CRLF.
    EXPECT_EQ(music->get_clip(0)->next, "Loop");
    // A missing file costs an error but not the entry, so Loop keeps index 2.
    EXPECT_EQ(music->get_clip(1)->stream, nullptr);
    EXPECT_TRUE(capture.has_error("missing.wav"));
    ASSERT_NE(music->get_clip(2)->stream, nullptr);
    EXPECT_NEAR(music->get_clip(2)->stream->get_length(), 1.0, 2e-3);
    EXPECT_TRUE(music->get_clip(2)->loop);
}

TEST_F(ClipList, BadListsAreReported) {
    // In turn: no loop field, an unknown word in the loop field, and an empty name.
    const char* bad[] = {"Intro\ta.wav\n", "Intro\ta.wav\tsometimes\n", "\ta.wav\tloop\n"};
    for (const char* text : bad) {
        write_list(text);
        // A new capture for each text, so every bad list has to log exactly one error of its own.
        engine::LogCapture capture;
        EXPECT_EQ(load(), nullptr) << text;
        EXPECT_EQ(capture.error_count(), 1u) << text;
    }
    engine::LogCapture capture;
    EXPECT_EQ(AudioStreamInteractive::load_clip_list(file("nothing.txt")), nullptr);
    EXPECT_EQ(capture.error_count(), 1u);
    // Repeated names are refused by add_clip.
    AudioStreamInteractive music;
    // A null stream is accepted; it is the name that decides whether a clip is added.
    EXPECT_EQ(music.add_clip("A", nullptr, true), 0);
    EXPECT_EQ(music.add_clip("A", nullptr, true), -1);
    EXPECT_EQ(music.add_clip("", nullptr, true), -1);
    EXPECT_EQ(music.get_clip(5), nullptr);
    EXPECT_EQ(music.get_clip_name(-1), "");
}

TEST_F(ClipList, AClipWithoutSoundPlaysAsSilence) {
    // Local to the test, so the tree and its player are destroyed before TearDown releases the
    // server.
    engine::SceneTree tree;
    auto music = std::make_shared<AudioStreamInteractive>();
    music->add_clip("Quiet", nullptr, false, "Held");
    music->add_clip("Held", nullptr, true);
    auto* player = tree.get_root()->create_child<MusicPlayer>("Music");
    player->set_stream(music);
    player->play();
    EXPECT_EQ(player->get_current_clip_name(), "Quiet");
    // Quiet has no sound to wait for, so a single step moves on to Held, which loops and stays
    // current through the next ten.
    tree.step(FRAME);
    EXPECT_EQ(player->get_current_clip_name(), "Held");
    for (int i = 0; i < 10; ++i)
        tree.step(FRAME);
    EXPECT_TRUE(player->is_playing());
    EXPECT_EQ(player->get_current_clip_name(), "Held");
    player->queue_free();
    tree.step(FRAME);
}

} // namespace
