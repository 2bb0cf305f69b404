#pragma once

#include "engine/audio/audio_player_base.h"
#include "engine/audio/audio_stream.h"

#include <memory>
#include <vector>

namespace engine {

// A long-lived player of many voices on one bus: each play_stream() is a new voice with its own
// volume and pitch. At most max_polyphony voices sound at once; starting one more stops the oldest.
// Voices end when their stream ends.
class PolyphonicPlayer : public AudioPlayerBase {
public:
    static constexpr int DEFAULT_POLYPHONY = 32;
    static constexpr int MAX_POLYPHONY = 64; // the device mixes AudioServer::MIXER_CHANNELS voices in all

    explicit PolyphonicPlayer(std::string name = "PolyphonicPlayer");
    const char* get_class_name() const override { return "PolyphonicPlayer"; }

    // Kept within 1..MAX_POLYPHONY; lowering it stops the oldest voices beyond the new limit.
    void set_max_polyphony(int voices);
    int get_max_polyphony() const { return max_polyphony_; }

    // Returns the voice id, or AudioServer::INVALID_VOICE for a null stream (reported).
    uint64_t play_stream(const std::shared_ptr<AudioStream>& stream, double volume_db = 0.0,
                         double pitch = 1.0);
    void stop_stream(uint64_t voice);
    bool is_stream_playing(uint64_t voice) const;
    void set_stream_volume(uint64_t voice, double volume_db);
    void stop_all();
    int get_playing_count() const;

protected:
    void _audio_frame() override;
    void _stop_playback() override { stop_all(); }

private:
    void prune();
    void trim_to(int voices);

    int max_polyphony_ = DEFAULT_POLYPHONY;
    // Oldest first, in room for MAX_POLYPHONY made with the player, so starting a voice allocates nothing.
    std::vector<uint64_t> voices_;
};

} // namespace engine
