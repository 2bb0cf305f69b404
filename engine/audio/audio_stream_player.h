#pragma once

#include "engine/audio/audio_player_base.h"
#include "engine/audio/audio_stream.h"
#include "engine/core/signal.h"

#include <memory>

namespace engine {

// Plays one stream at a time on its bus. play() restarts the stream from its beginning; `finished` is
// emitted when the stream ends by itself (not on stop()). pitch_scale takes effect at the next play().
class AudioStreamPlayer : public AudioPlayerBase {
public:
    explicit AudioStreamPlayer(std::string name = "AudioStreamPlayer");
    const char* get_class_name() const override { return "AudioStreamPlayer"; }

    void set_stream(std::shared_ptr<AudioStream> stream);
    const std::shared_ptr<AudioStream>& get_stream() const { return stream_; }
    // Kept within AudioServer::MIN_PITCH..MAX_PITCH.
    void set_pitch_scale(double pitch);
    double get_pitch_scale() const { return pitch_scale_; }

    // Without a stream nothing plays (reported).
    void play();
    void stop();
    bool is_playing() const;
    double get_playback_position() const;

    Signal<> finished;

protected:
    void _audio_frame() override;
    void _stop_playback() override { stop(); }

private:
    std::shared_ptr<AudioStream> stream_;
    double pitch_scale_ = 1.0;
    uint64_t voice_ = 0;
};

} // namespace engine
