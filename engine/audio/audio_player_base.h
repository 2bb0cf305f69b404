#pragma once

#include "engine/audio/audio_stream.h"
#include "engine/scene/node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioServer;

// What the audio player nodes share: the bus they play on (by name; an unknown name plays on
// Master), a volume in dB added to each voice's own, and the frame work. Every frame the node can
// process, it moves its voices on by the frame's real time (slow motion does not slow sound down);
// while it cannot (a pausable player in a paused tree) its voices hold, paused. Then the subclass
// looks at its voices in _audio_frame(). A player that leaves the tree stops its voices.
class AudioPlayerBase : public Node {
public:
    explicit AudioPlayerBase(std::string name);
    ~AudioPlayerBase() override;

    void set_bus(const std::string& bus);
    const std::string& get_bus() const { return bus_; }
    // Tweenable: a tween_property on this setter fades every playing voice of the node.
    void set_volume_db(double db);
    double get_volume_db() const { return volume_db_; }

protected:
    // Called every frame the node can process, after its voices moved on.
    virtual void _audio_frame() {}
    // Stops everything the node plays, without emitting anything (the node leaves the tree).
    virtual void _stop_playback() = 0;

    // Starts a voice on the node's bus at the node's volume plus volume_db (paused if the node is).
    uint64_t start_voice(const std::shared_ptr<AudioStream>& stream, double volume_db, double pitch,
                         bool loop);
    void set_voice_own_volume(uint64_t voice, double own_db);
    void stop_voice(uint64_t voice);
    bool is_voice_playing(uint64_t voice) const;
    double get_voice_position(uint64_t voice) const;

    void _process_internal(const FrameTime& time) override;
    void _exit_tree() override;

private:
    struct OwnVolume {
        uint64_t voice;
        double db;
    };
    int bus_index(AudioServer& server) const;
    void forget_ended();

    std::string bus_ = "Master";
    double volume_db_ = 0.0;
    bool voices_paused_ = false;
    mutable std::string reported_bus_;
    std::vector<OwnVolume> own_volumes_;
};

} // namespace engine
