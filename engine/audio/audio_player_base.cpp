/*
 * Keeps a list of the voices a node has started, each with its own volume, and passes the node's
 * bus, volume and pause state on to them through the audio server. start_voice() adds to the list,
 * and the internal frame step advances the voices, runs the subclass hook and then drops those
 * that have ended. A voice's level is the sum of the node's dB and its own, so either can change
 * without losing the other.
 */
#include "engine/audio/audio_player_base.h"

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Stopping and asking never create a server (a node may outlive the one it played on); only
// starting a voice does, through AudioServer::get().

AudioPlayerBase::AudioPlayerBase(std::string name) : Node(std::move(name)) {
    set_process_internal(true);
}

// The subclass part is already destroyed here, so _stop_playback() cannot be used and the voices
// are stopped directly.
AudioPlayerBase::~AudioPlayerBase() {
    for (const OwnVolume& own : own_volumes_)
        stop_voice(own.voice);
}

void AudioPlayerBase::set_bus(const std::string& bus) {
    bus_ = bus;
    AudioServer* server = AudioServer::get_singleton();
    // The name is kept even without a server; start_voice() looks it up for later voices.
    if (server == nullptr || own_volumes_.empty()) return;
    const int index = bus_index(*server);
    for (const OwnVolume& own : own_volumes_)
        server->set_voice_bus(own.voice, index);
}

int AudioPlayerBase::bus_index(AudioServer& server) const {
    const int index = server.get_bus_index(bus_);
    if (index >= 0) return index;
    // Remembering the reported name limits the warning to once while the name stays the same,
    // though the lookup runs for every voice started.
    if (reported_bus_ != bus_) {
        push_warning("Audio: {}: no bus named '{}', playing on Master", get_name(), bus_);
        reported_bus_ = bus_;
    }
    return AudioServer::BUS_MASTER;
}

void AudioPlayerBase::set_volume_db(double db) {
    if (std::isnan(db)) return;
    volume_db_ = db;
    forget_ended();
    AudioServer* server = AudioServer::get_singleton();
    if (server == nullptr) return;
    for (const OwnVolume& own : own_volumes_)
        server->set_voice_volume_db(own.voice, volume_db_ + own.db);
}

uint64_t AudioPlayerBase::start_voice(const std::shared_ptr<AudioStream>& stream, double volume_db,
                                      double pitch, bool loop) {
    forget_ended();
    AudioServer& server = AudioServer::get();
    // A NaN volume counts as 0 dB. With the node at -6 and an own volume of -3, the voice starts
    // at -9.
    const double own = std::isnan(volume_db) ? 0.0 : volume_db;
    const uint64_t voice = server.start_voice(stream, bus_index(server), volume_db_ + own, pitch, loop);
    if (voice == AudioServer::INVALID_VOICE) return voice;
    own_volumes_.push_back({voice, own});
    // The frame step sends the pause state only when it changes, so a voice started during a pause
    // has to be paused here.
    if (voices_paused_) server.set_voice_paused(voice, true);
    return voice;
}

// Voices that are not in the list are left alone.
void AudioPlayerBase::set_voice_own_volume(uint64_t voice, double own_db) {
    AudioServer* server = AudioServer::get_singleton();
    if (server == nullptr || std::isnan(own_db)) return;
    for (OwnVolume& own : own_volumes_) {
        if (own.voice != voice) continue;
        own.db = own_db;
        server->set_voice_volume_db(voice, volume_db_ + own_db);
    }
}

void AudioPlayerBase::stop_voice(uint64_t voice) {
    if (AudioServer* server = AudioServer::get_singleton()) server->stop_voice(voice);
}

bool AudioPlayerBase::is_voice_playing(uint64_t voice) const {
    const AudioServer* server = AudioServer::get_singleton();
    return server != nullptr && voice != AudioServer::INVALID_VOICE && server->is_voice_playing(voice);
}

double AudioPlayerBase::get_voice_position(uint64_t voice) const {
    const AudioServer* server = AudioServer::get_singleton();
    return server != nullptr ? server->get_voice_position(voice) : 0.0;
}

void AudioPlayerBase::forget_ended() {
    std::erase_if(own_volumes_, [this](const OwnVolume& own) { return !is_voice_playing(own.voice); });
}

void AudioPlayerBase::_process_internal(const FrameTime& time) {
    AudioServer* server = AudioServer::get_singleton();
    if (server == nullptr) return;
    // Pausing is sent before the early return below, so held voices are paused on the server and
    // not merely left unadvanced.
    const bool paused = !can_process();
    if (paused != voices_paused_) {
        voices_paused_ = paused;
        for (const OwnVolume& own : own_volumes_)
            server->set_voice_paused(own.voice, paused);
    }
    if (paused) return;
    for (const OwnVolume& own : own_volumes_)
        server->advance_voice(own.voice, time.real);
    // The hook runs after the loop over own_volumes_ has finished, because starting a voice in it
    // changes that list.
    _audio_frame();
    forget_ended();
}

void AudioPlayerBase::_exit_tree() {
    // The subclass stops its playback first; whatever is still listed is then stopped, and the
    // list is emptied.
    _stop_playback();
    for (const OwnVolume& own : own_volumes_)
        stop_voice(own.voice);
    own_volumes_.clear();
}

} // namespace engine
