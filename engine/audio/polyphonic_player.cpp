/*
 * Tracks the voices it started in voices_, oldest first, and uses that order to choose which to
 * stop. New ids go to the back and removals keep the order. prune() drops voices that ended by
 * themselves, each frame and before any trimming, so they don't count against the limit.
 */
#include "engine/audio/polyphonic_player.h"

#include "engine/audio/audio_server.h"

#include <algorithm>

namespace engine {

PolyphonicPlayer::PolyphonicPlayer(std::string name) : AudioPlayerBase(std::move(name)) {
    voices_.reserve(MAX_POLYPHONY);
}

void PolyphonicPlayer::set_max_polyphony(int voices) {
    max_polyphony_ = std::clamp(voices, 1, MAX_POLYPHONY);
    trim_to(max_polyphony_);
}

void PolyphonicPlayer::prune() {
    std::erase_if(voices_, [this](uint64_t voice) { return !is_voice_playing(voice); });
}

void PolyphonicPlayer::trim_to(int voices) {
    prune();
    const size_t keep = static_cast<size_t>(std::max(voices, 0));
    if (voices_.size() <= keep) return;
    // With 10 voices and keep 7, oldest points at element 3, so elements 0 to 2 are stopped and
    // erased.
    const auto oldest = voices_.begin() + static_cast<std::ptrdiff_t>(voices_.size() - keep);
    for (auto it = voices_.begin(); it != oldest; ++it)
        stop_voice(*it);
    voices_.erase(voices_.begin(), oldest);
}

uint64_t PolyphonicPlayer::play_stream(const std::shared_ptr<AudioStream>& stream, double volume_db,
                                       double pitch) {
    if (stream == nullptr) return start_voice(stream, volume_db, pitch, false); // reports, starts nothing
    // Room is made before the start: with a limit of 32 and 32 playing, one is stopped and the new
    // voice is the 32nd.
    trim_to(max_polyphony_ - 1);
    const uint64_t voice = start_voice(stream, volume_db, pitch, false);
    if (voice != AudioServer::INVALID_VOICE) voices_.push_back(voice);
    return voice;
}

void PolyphonicPlayer::stop_stream(uint64_t voice) {
    // Ids that are not in voices_ are ignored, so one player can't stop another's voice.
    const auto it = std::find(voices_.begin(), voices_.end(), voice);
    if (it == voices_.end()) return;
    stop_voice(voice);
    voices_.erase(it);
}

bool PolyphonicPlayer::is_stream_playing(uint64_t voice) const {
    return std::find(voices_.begin(), voices_.end(), voice) != voices_.end() && is_voice_playing(voice);
}

void PolyphonicPlayer::set_stream_volume(uint64_t voice, double volume_db) {
    if (is_stream_playing(voice)) set_voice_own_volume(voice, volume_db);
}

void PolyphonicPlayer::stop_all() {
    trim_to(0);
}

int PolyphonicPlayer::get_playing_count() const {
    int count = 0;
    for (uint64_t voice : voices_)
        count += is_voice_playing(voice) ? 1 : 0;
    return count;
}

void PolyphonicPlayer::_audio_frame() {
    prune();
}

} // namespace engine
