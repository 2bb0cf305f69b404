#pragma once

#include "engine/audio/audio_player_base.h"
#include "engine/audio/audio_stream_interactive.h"
#include "engine/core/signal.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Plays an interactive music stream: play() starts its initial clip; a looping clip repeats until
// switched away; a clip that does not loop moves on to its next clip when it ends (an intro to its
// battle loop) or, without one, ends the playback and emits `finished`. switch_to_clip() changes the
// clip at once (from stopped, it starts playing). Fades: tween set_volume_db.
// Memory: clips loaded on demand hold samples only while they play; while a clip that moves on by
// itself plays, the clip after it is decoded ahead and held, so it follows without a gap.
class MusicPlayer : public AudioPlayerBase {
public:
    explicit MusicPlayer(std::string name = "MusicPlayer");
    const char* get_class_name() const override { return "MusicPlayer"; }

    void set_stream(std::shared_ptr<AudioStreamInteractive> stream);
    const std::shared_ptr<AudioStreamInteractive>& get_stream() const { return stream_; }

    // Without a stream, or with no clips, nothing plays (reported).
    void play();
    void stop();
    bool is_playing() const { return playing_; }

    // An unknown name is reported as a warning and the music goes on unchanged.
    void switch_to_clip(std::string_view name);
    // The clip playing (or last played); "" / -1 before anything played.
    std::string get_current_clip_name() const;
    int get_current_clip_index() const { return clip_; }
    double get_playback_position() const;

    Signal<> finished;

protected:
    void _audio_frame() override;
    void _stop_playback() override { stop(); }

private:
    void start_clip(int index);

    std::shared_ptr<AudioStreamInteractive> stream_;
    std::shared_ptr<Mix_Chunk> ahead_; // the samples of the clip that follows the one playing
    int ahead_clip_ = -1;
    bool playing_ = false;
    int clip_ = -1;
    uint64_t voice_ = 0;
};

} // namespace engine
