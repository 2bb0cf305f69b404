/*
 * Sets up a voice from key=value words and renders it to samples. For each sample, render() works
 * out the envelope level and the current frequency, advances the phase, takes the waveform's value
 * there, mixes in noise, filters, and applies level and volume last. All randomness comes from one
 * generator started from the seed, so the same voice gives the same noise on each call.
 */
#include "synth_voice.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr double TWO_PI = 6.283185307179586;

bool parse_number(std::string_view text, double& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && std::isfinite(out);
}

// xorshift32: small, fast and the same on every machine.
uint32_t next_random(uint32_t& state) {
    // A state of 0 would stay 0 forever, so the caller must start from a nonzero one; a nonzero
    // state never reaches 0.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

double random_unit(uint32_t& state) {
    // Uses the top 24 bits, giving -1 for 0 and just under 1 for the largest value.
    return (next_random(state) >> 8) * (2.0 / 16777216.0) - 1.0;
}

} // namespace

bool SynthVoice::apply_word(std::string_view word, std::string& error) {
    const size_t eq = word.find('=');
    if (eq == std::string_view::npos) {
        error = "expected key=value, got '" + std::string(word) + "'";
        return false;
    }
    const std::string_view key = word.substr(0, eq);
    const std::string_view value = word.substr(eq + 1);
    if (key == "wave") {
        static constexpr std::pair<std::string_view, Wave> WAVES[] = {{"sine", Wave::SINE},
                                                                      {"square", Wave::SQUARE},
                                                                      {"saw", Wave::SAW},
                                                                      {"triangle", Wave::TRIANGLE},
                                                                      {"noise", Wave::NOISE}};
        for (const auto& [name, kind] : WAVES) {
            if (value == name) {
                wave = kind;
                return true;
            }
        }
        error = "unknown wave '" + std::string(value) + "'";
        return false;
    }
    double number = 0.0;
    if (!parse_number(value, number)) {
        error = "bad number in '" + std::string(word) + "'";
        return false;
    }
    // Ties a key to the member it sets and to its allowed range, both ends included. A new numeric
    // parameter needs only a row in the table.
    struct Field {
        std::string_view key;
        double SynthVoice::*member;
        double low;
        double high;
    };
    // The lower bound of 1 on f keeps render() from dividing by zero. The same bound on f_end and
    // lp_end means that their negative "not set" value can come only from the default.
    static constexpr Field FIELDS[] = {
        {"f", &SynthVoice::freq, 1.0, 20000.0},     {"f_end", &SynthVoice::freq_end, 1.0, 20000.0},
        {"a", &SynthVoice::attack, 0.0, 10.0},      {"d", &SynthVoice::decay, 0.0, 10.0},
        {"s", &SynthVoice::sustain, 0.0, 1.0},      {"hold", &SynthVoice::hold, 0.0, 30.0},
        {"r", &SynthVoice::release, 0.0, 10.0},     {"vol", &SynthVoice::volume, 0.0, 1.0},
        {"lp", &SynthVoice::lowpass, 0.0, 20000.0}, {"lp_end", &SynthVoice::lowpass_end, 1.0, 20000.0},
        {"duty", &SynthVoice::duty, 0.01, 0.99},    {"noise", &SynthVoice::noise, 0.0, 1.0},
        {"vib", &SynthVoice::vibrato, 0.0, 100.0},  {"vib_d", &SynthVoice::vibrato_depth, 0.0, 1.0},
        {"jump", &SynthVoice::jump, 0.05, 20.0},    {"jump_t", &SynthVoice::jump_time, 0.0, 30.0},
    };
    // The seed is handled apart from the table because it is no double. A double holds each 32-bit
    // whole number exactly, so nothing is lost in the cast.
    if (key == "seed") {
        if (number < 0.0 || number > 4294967295.0 || number != std::floor(number)) {
            error = "seed must be a whole number in 0..4294967295";
            return false;
        }
        seed = static_cast<uint32_t>(number);
        return true;
    }
    for (const Field& field : FIELDS) {
        if (key == field.key) {
            if (number < field.low || number > field.high) {
                error = "value out of range in '" + std::string(word) + "'";
                return false;
            }
            this->*field.member = number;
            return true;
        }
    }
    error = "unknown key '" + std::string(key) + "'";
    return false;
}

std::vector<float> SynthVoice::render() const {
    const double total = duration();
    // Rounds up so the end of the release is not cut: the default voice lasts 0.155 s, or 3417.75
    // samples, and gets 3418.
    const size_t count = static_cast<size_t>(std::ceil(total * SAMPLE_RATE));
    std::vector<float> out(count);
    uint32_t rng = seed != 0 ? seed : 0x9E3779B9u;
    double phase = 0.0;
    // Drawn before the loop because the noise wave needs a value for its first cycle, before the
    // phase has wrapped.
    double held_noise = random_unit(rng);
    double filtered = 0.0;
    // Slides are exponential: the pitch and the cut-off are multiplied by a fixed step every sample.
    const double steps = std::max<double>(1.0, static_cast<double>(count));
    const double end_freq = freq_end > 0.0 ? freq_end : freq;
    // A slide from 440 to 220 is near 311 Hz halfway, equal musical steps in equal times.
    const double freq_step = std::pow(end_freq / freq, 1.0 / steps);
    // lowpass_end has an effect only when lowpass is on; otherwise the division below would be by
    // zero.
    const double end_cut = lowpass_end > 0.0 && lowpass > 0.0 ? lowpass_end : lowpass;
    const double cut_step = lowpass > 0.0 ? std::pow(end_cut / lowpass, 1.0 / steps) : 1.0;
    double base_freq = freq;
    double cut = lowpass;
    double alpha = 1.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;

        double level = 0.0;
        // Stages of zero length are skipped by the strict comparisons, so neither attack nor decay
        // is divided by when it is 0. With a=0, d=0.1 and s=0.5 the level at 0.05 s is 0.75.
        if (t < attack) {
            level = t / attack;
        } else if (t < attack + decay) {
            level = 1.0 + (sustain - 1.0) * (t - attack) / decay;
        } else if (t < attack + decay + hold) {
            level = sustain;
        } else if (release > 0.0) {
            level = sustain * std::max(0.0, 1.0 - (t - attack - decay - hold) / release);
        }

        // Jump and vibrato change only this sample's copy; applied to base_freq, they would pile
        // up from sample to sample. A jump_time of 0 turns the jump off.
        double f = base_freq;
        base_freq *= freq_step;
        if (jump_time > 0.0 && t >= jump_time) f *= jump;
        if (vibrato > 0.0) f *= 1.0 + vibrato_depth * std::sin(TWO_PI * vibrato * t);
        // phase is the position within one cycle, 0 to 1. Adding up f / SAMPLE_RATE keeps the wave
        // continuous while the pitch changes.
        phase += f / SAMPLE_RATE;
        const bool wrapped = phase >= 1.0;
        phase -= std::floor(phase);

        double sample = 0.0;
        switch (wave) {
            case Wave::SINE:
                sample = std::sin(TWO_PI * phase);
                break;
            case Wave::SQUARE:
                sample = phase < duty ? 1.0 : -1.0;
                break;
            case Wave::SAW:
                sample = 2.0 * phase - 1.0;
                break;
            case Wave::TRIANGLE:
                // Rises from -1 at phase 0 to 1 at 0.5, then falls back.
                sample = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
                break;
            case Wave::NOISE:
                // A new value is drawn once per cycle and held in between: at 5512.5 Hz that is
                // every fourth sample.
                if (wrapped || f >= SAMPLE_RATE) held_noise = random_unit(rng);
                sample = held_noise;
                break;
        }
        // The two weights add up to 1, so the mix stays within -1..1.
        if (noise > 0.0 && wave != Wave::NOISE) sample = sample * (1.0 - noise) + random_unit(rng) * noise;

        if (lowpass > 0.0) {
            // One-pole low-pass; alpha = 1 - exp(-2 pi fc / rate), close to 2 pi fc / rate when small.
            if (i == 0 || cut_step != 1.0) alpha = std::min(1.0, 1.0 - std::exp(-TWO_PI * cut / SAMPLE_RATE));
            cut *= cut_step;
            filtered += alpha * (sample - filtered);
            sample = filtered;
        }
        // The envelope comes after the filter, so the filter's own tail cannot sound past the
        // release.
        out[i] = static_cast<float>(sample * level * volume);
    }
    return out;
}
