#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One synthesised sound: an oscillator with an ADSR envelope, a pitch slide and a one-pole low-pass.
// Parsed from "key=value" words; every field has a usable default.
struct SynthVoice {
    enum class Wave { SINE, SQUARE, SAW, TRIANGLE, NOISE };

    static constexpr int SAMPLE_RATE = 22050;

    Wave wave = Wave::SINE;
    double freq = 440.0;    // Hz; for noise, the rate at which a new random value is drawn
    double freq_end = -1.0; // Hz at the end of the sound (exponential slide); < 0 keeps freq
    double attack = 0.005;  // s, 0 -> 1
    double decay = 0.05;    // s, 1 -> sustain
    double sustain = 0.5;   // level held after the decay
    double hold = 0.05;     // s at the sustain level
    double release = 0.05;  // s, sustain -> 0
    double volume = 0.5;    // peak amplitude, 0..1
    double lowpass = 0.0;   // Hz cut-off of the low-pass, 0 = off
    double lowpass_end = -1.0;
    double duty = 0.5;          // square duty cycle
    double noise = 0.0;         // share of white noise mixed into a tonal wave, 0..1
    double vibrato = 0.0;       // Hz
    double vibrato_depth = 0.0; // fraction of the frequency
    double jump = 1.0;          // pitch factor applied from jump_time on (arpeggio step)
    double jump_time = 0.0;     // s
    uint32_t seed = 0;          // noise seed; 0 = derived from the sound's name

    // Applies "key=value" words (the keys are listed at the top of sounds.txt); returns false and sets error
    // on a bad word.
    bool apply_word(std::string_view word, std::string& error);
    double duration() const { return attack + decay + hold + release; }
    // Renders the whole sound at SAMPLE_RATE, samples in -1..1 (before clipping).
    std::vector<float> render() const;
};
