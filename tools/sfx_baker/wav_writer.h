#pragma once

#include <string>
#include <vector>

// Writes 16-bit mono PCM WAV files. Samples are clipped to -1..1 and rounded; the header has no
// time stamps, so the same samples always give the same bytes.
class WavWriter {
public:
    static bool write(const std::string& path, const std::vector<float>& samples, int sample_rate,
                      std::string& error);
    static std::vector<unsigned char> encode(const std::vector<float>& samples, int sample_rate);
};
