/*
 * Drives a single voice whose id is kept in voice_. play() and set_stream() go through stop()
 * first, so the old voice is stopped before another can start, and _audio_frame() notices when a
 * voice has ended by itself.
 */
#include "engine/audio/audio_stream_player.h"

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"

namespace engine {

AudioStreamPlayer::AudioStreamPlayer(std::string name) : AudioPlayerBase(std::move(name)) {}

void AudioStreamPlayer::set_stream(std::shared_ptr<AudioStream> stream) {
    stop();
    stream_ = std::move(stream);
}

void AudioStreamPlayer::set_pitch_scale(double pitch) {
    pitch_scale_ = AudioServer::clamp_pitch(pitch);
}

void AudioStreamPlayer::play() {
    stop();
    if (stream_ == nullptr) {
        push_error("Audio: {}: play() without a stream", get_name());
        return;
    }
    voice_ = start_voice(stream_, 0.0, pitch_scale_, false);
}

void AudioStreamPlayer::stop() {
    if (voice_ != AudioServer::INVALID_VOICE) stop_voice(voice_);
    voice_ = AudioServer::INVALID_VOICE;
}

bool AudioStreamPlayer::is_playing() const {
    return voice_ != AudioServer::INVALID_VOICE && is_voice_playing(voice_);
}

double AudioStreamPlayer::get_playback_position() const {
    return get_voice_position(voice_);
}

void AudioStreamPlayer::_audio_frame() {
    if (voice_ == AudioServer::INVALID_VOICE || is_voice_playing(voice_)) return;
    // Cleared before the signal, so a handler that calls play() keeps its new voice and the end is
    // reported once.
    voice_ = AudioServer::INVALID_VOICE;
    finished.emit();
}

} // namespace engine
