/*
 * Mixes the notes of a clip into one sample buffer. Each note gets its own copy of the track's
 * instrument, is rendered alone and is added at its start; the low-pass and the level scaling then
 * run over the finished mix, in that order, so that the peak is measured on the filtered signal.
 */
#include "sequencer.h"

#include <algorithm>
#include <cmath>

std::vector<float> Sequencer::render(const MusicScore::Clip& clip) {
    static constexpr double PEAK = 0.9;
    const double beat_seconds = 60.0 / clip.bpm;
    const int rate = SynthVoice::SAMPLE_RATE;
    // Muted tracks count too, so muting does not shorten the clip.
    double length_beats = 0.0;
    for (const MusicScore::Track& track : clip.tracks)
        length_beats = std::max(length_beats, track.length_beats);
    const size_t length = static_cast<size_t>(std::llround(length_beats * beat_seconds * rate));
    std::vector<float> mix(length);

    uint32_t note_counter = 0;
    for (const MusicScore::Track& track : clip.tracks) {
        if (clip.muted.count(track.instrument) != 0) continue;
        const SynthVoice& instrument = clip.instruments.at(track.instrument);
        for (const MusicScore::Note& note : track.notes) {
            SynthVoice voice = instrument;
            if (note.freq > 0.0) {
                const double ratio = note.freq / instrument.freq;
                voice.freq = note.freq;
                // The same ratio keeps the slide's interval: 440 to 220 played at 880 ends at 440.
                if (voice.freq_end > 0.0) voice.freq_end = std::clamp(voice.freq_end * ratio, 1.0, 20000.0);
            }
            // Attack, decay and hold together fill the note, and the release rings after it. One
            // beat at 120 bpm with 0.005 and 0.05 gives a hold of 0.445.
            voice.hold = std::max(0.0, note.beats * beat_seconds - voice.attack - voice.decay);
            ++note_counter;
            voice.seed =
                (instrument.seed != 0 ? instrument.seed : 0x2545F491u) ^ (note_counter * 2654435761u);
            if (voice.seed == 0) voice.seed = 1;
            const std::vector<float> sound = voice.render();
            const size_t start = static_cast<size_t>(std::llround(note.start_beat * beat_seconds * rate));
            if (!clip.loop && start + sound.size() > mix.size()) mix.resize(start + sound.size());
            for (size_t i = 0; i < sound.size(); ++i) {
                const size_t at = start + i;
                if (at < mix.size()) {
                    mix[at] += sound[i];
                } else if (clip.loop && length > 0) {
                    // A long tail may wrap more than once.
                    mix[at % length] += sound[i];
                }
            }
        }
    }

    if (clip.lowpass > 0.0) {
        const double alpha = 1.0 - std::exp(-6.283185307179586 * clip.lowpass / rate);
        double state = 0.0;
        for (float& s : mix) {
            state += alpha * (s - state);
            s = static_cast<float>(state);
        }
    }
    float peak = 0.0f;
    for (float s : mix)
        peak = std::max(peak, std::fabs(s) * static_cast<float>(clip.gain));
    // peak already includes the gain: 1.5 gives a scale of 0.6 at gain 1. Quiet mixes are not
    // raised.
    const double scale = peak > PEAK ? clip.gain * PEAK / peak : clip.gain;
    for (float& s : mix)
        s = static_cast<float>(s * scale);
    return mix;
}
