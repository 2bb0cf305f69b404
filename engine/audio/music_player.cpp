/*
 * Plays one clip at a time and walks along the chain of followers. play(), switch_to_clip() and
 * the advance in _audio_frame() all go through start_clip(), which replaces the voice and acquires
 * the follower's samples. playing_ is kept apart from voice_, because a clip without a stream
 * counts as playing although it has no voice.
 */
#include "engine/audio/music_player.h"

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"

namespace engine {

MusicPlayer::MusicPlayer(std::string name) : AudioPlayerBase(std::move(name)) {
    set_bus("Music");
}

void MusicPlayer::set_stream(std::shared_ptr<AudioStreamInteractive> stream) {
    stop();
    stream_ = std::move(stream);
    clip_ = -1;
}

void MusicPlayer::play() {
    if (stream_ == nullptr || stream_->get_clip_count() == 0) {
        push_error("Audio: {}: play() without music clips", get_name());
        return;
    }
    start_clip(stream_->get_initial_clip());
}

void MusicPlayer::stop() {
    if (voice_ != AudioServer::INVALID_VOICE) stop_voice(voice_);
    voice_ = AudioServer::INVALID_VOICE;
    ahead_.reset();
    ahead_clip_ = -1;
    playing_ = false;
}

// index must be valid in stream_, since the clip is used without a null check; callers take it
// from find_clip() or from the initial clip of a non-empty list.
void MusicPlayer::start_clip(int index) {
    // The clip that was playing lets its samples go before the new one decodes, unless it is the one
    // decoded ahead.
    if (voice_ != AudioServer::INVALID_VOICE) stop_voice(voice_);
    voice_ = AudioServer::INVALID_VOICE;
    // held keeps the samples alive past start_voice() when index is the clip decoded ahead. If
    // clip 1 was prepared but clip 3 is wanted, they are released at once.
    std::shared_ptr<Mix_Chunk> held = std::move(ahead_);
    if (ahead_clip_ != index) held.reset();
    ahead_clip_ = -1;
    const AudioStreamInteractive::Clip* clip = stream_->get_clip(index);
    clip_ = index;
    playing_ = true;
    // A clip without a stream (its file did not load) plays as silence: looping, it holds; otherwise
    // the next frame moves on.
    if (clip->stream != nullptr) voice_ = start_voice(clip->stream, 0.0, 1.0, clip->loop);
    if (!clip->loop && !clip->next.empty()) {
        // An unknown name gives -1, for which get_clip() returns null, so nothing is prepared;
        // _audio_frame() warns when the clip ends.
        const int next_index = stream_->find_clip(clip->next);
        const AudioStreamInteractive::Clip* next = stream_->get_clip(next_index);
        if (next != nullptr && next->stream != nullptr) {
            ahead_ = AudioServer::get().acquire_samples(next->stream);
            ahead_clip_ = next_index;
        }
    }
}

void MusicPlayer::switch_to_clip(std::string_view name) {
    const int index = stream_ != nullptr ? stream_->find_clip(name) : -1;
    if (index < 0) {
        push_warning("Audio: {}: no music clip named '{}'", get_name(), name);
        return;
    }
    start_clip(index);
}

std::string MusicPlayer::get_current_clip_name() const {
    return stream_ != nullptr ? stream_->get_clip_name(clip_) : std::string();
}

double MusicPlayer::get_playback_position() const {
    return get_voice_position(voice_);
}

void MusicPlayer::_audio_frame() {
    if (!playing_) return;
    const AudioStreamInteractive::Clip* clip = stream_->get_clip(clip_);
    if (clip == nullptr) return;
    const bool ended = voice_ != AudioServer::INVALID_VOICE ? !is_voice_playing(voice_) : !clip->loop;
    if (!ended) return;
    voice_ = AudioServer::INVALID_VOICE;
    if (!clip->next.empty()) {
        const int next = stream_->find_clip(clip->next);
        if (next >= 0) {
            start_clip(next);
            return;
        }
        push_warning("Audio: {}: clip '{}' moves on to unknown clip '{}'", get_name(), clip->name,
                     clip->next);
    }
    // Cleared before the signal so a handler can call play() again. clip_ stays, so the last clip
    // can still be queried.
    playing_ = false;
    finished.emit();
}

} // namespace engine
