// Music from a clip list holds decoded samples only for the clip playing (and the clip that follows an
// intro by itself), on a mixer device and not at all on a silent server.
#include "audio_test_support.h"

#include "engine/audio/audio_stream_interactive.h"
#include "engine/audio/music_player.h"
#include "engine/core/log_capture.h"
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using engine::AudioServer;
using engine::AudioStreamInteractive;
using engine::MusicPlayer;

constexpr double FRAME = 1.0 / 60.0;
// Bytes of one second at the device format the server asks for (22050 Hz, stereo, 16 bit).
constexpr double DEVICE_BYTES_PER_SECOND = 22050.0 * 2 * 2;

class MusicOnDemand : public ::testing::Test {
protected:
    void start(bool device) {
        dir_ = std::filesystem::temp_directory_path() /
               ("rowguard_music_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(dir_);
        audio_test::write_wav(file("menu.wav"), 1.0);
        audio_test::write_wav(file("intro.wav"), 0.05);
        audio_test::write_wav(file("battle.wav"), 2.0);
        std::ofstream(file("music_clips.txt")) << "Main Menu\tmenu.wav\tloop\n"
                                                  "Boss Intro1\tintro.wav\tonce\tBoss Battle1\n"
                                                  "Boss Battle1\tbattle.wav\tloop\n";
        AudioServer::Options options;
        options.silent = !device;
        options.dummy_mixer = device;
        server_ = std::make_unique<AudioServer>(options);
        tree_ = std::make_unique<engine::SceneTree>();
        music_ = AudioStreamInteractive::load_clip_list(file("music_clips.txt"));
        ASSERT_NE(music_, nullptr);
        player_ = tree_->get_root()->create_child<MusicPlayer>("MusicPlayer");
        player_->set_stream(music_);
    }
    void TearDown() override {
        tree_.reset();
        music_.reset();
        server_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            tree_->step(FRAME);
    }
    // Decoded bytes held, in seconds of device audio.
    double held_seconds() const { return server_->get_on_demand_bytes() / DEVICE_BYTES_PER_SECOND; }

    std::unique_ptr<AudioServer> server_;
    std::unique_ptr<engine::SceneTree> tree_;
    std::shared_ptr<AudioStreamInteractive> music_;
    MusicPlayer* player_ = nullptr;

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path dir_;
};

TEST_F(MusicOnDemand, OnADeviceOnlyThePlayingClipAndTheOneAfterAnIntroAreDecoded) {
    start(true);
    ASSERT_TRUE(server_->has_mixer());
    ASSERT_FALSE(server_->is_silent());
    // Reading the list decodes nothing, yet every clip knows its length.
    EXPECT_EQ(server_->get_on_demand_bytes(), 0u);
    EXPECT_NEAR(music_->get_clip(0)->stream->get_length(), 1.0, 2e-3);
    EXPECT_NEAR(music_->get_clip(2)->stream->get_length(), 2.0, 2e-3);

    player_->play();
    EXPECT_NEAR(held_seconds(), 1.0, 0.01);
    // An intro holds its loop ready; the menu clip is let go.
    player_->switch_to_clip("Boss Intro1");
    EXPECT_NEAR(held_seconds(), 0.05 + 2.0, 0.01);
    // The intro ends on the device and its loop follows, taking over the samples held ready.
    for (int i = 0; i < 400 && player_->get_current_clip_name() != "Boss Battle1"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frames(1);
    }
    EXPECT_EQ(player_->get_current_clip_name(), "Boss Battle1");
    EXPECT_TRUE(player_->is_playing());
    EXPECT_EQ(server_->get_voice_count(), 1);
    EXPECT_NEAR(held_seconds(), 2.0, 0.01);

    player_->switch_to_clip("Main Menu");
    EXPECT_NEAR(held_seconds(), 1.0, 0.01);
    player_->stop();
    EXPECT_EQ(server_->get_on_demand_bytes(), 0u);
    // Played again, the clip decodes again.
    player_->play();
    EXPECT_NEAR(held_seconds(), 1.0, 0.01);
}

TEST_F(MusicOnDemand, ASilentServerDecodesNothingAndKeepsTheTransitions) {
    start(false);
    player_->switch_to_clip("Boss Intro1");
    EXPECT_EQ(server_->get_on_demand_bytes(), 0u);
    frames(5);
    EXPECT_EQ(player_->get_current_clip_name(), "Boss Battle1");
    EXPECT_TRUE(player_->is_playing());
    EXPECT_EQ(server_->get_on_demand_bytes(), 0u);
}

TEST_F(MusicOnDemand, AClipWhoseFileGoesAwayIsReportedAndPlaysAsSilence) {
    start(true);
    std::filesystem::remove(file("intro.wav"));
    engine::LogCapture capture;
    player_->switch_to_clip("Boss Intro1");
    EXPECT_TRUE(capture.has_error("intro.wav"));
    EXPECT_EQ(player_->get_current_clip_name(), "Boss Intro1");
    // Silent for its length, then its loop follows as usual.
    frames(5);
    EXPECT_EQ(player_->get_current_clip_name(), "Boss Battle1");
    EXPECT_TRUE(player_->is_playing());
}

TEST_F(MusicOnDemand, AFileThatIsNoSoundIsRefusedWhenTheListIsRead) {
    start(true);
    // Not a WAV at all: refused when the list is read, the clip kept without sound.
    std::ofstream(file("noise.wav")) << "not a sound";
    std::ofstream(file("bad_clips.txt")) << "Noise\tnoise.wav\tloop\nMain Menu\tmenu.wav\tloop\n";
    engine::LogCapture capture;
    auto music = AudioStreamInteractive::load_clip_list(file("bad_clips.txt"));
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(capture.has_error("noise.wav"));
    EXPECT_EQ(music->get_clip(0)->stream, nullptr);
    ASSERT_NE(music->get_clip(1)->stream, nullptr);
    EXPECT_EQ(server_->get_on_demand_bytes(), 0u);
}

} // namespace
