/*
 * Encodes samples as a mono 16-bit PCM WAV file in memory, then writes it to disk in one go. The
 * header is built byte by byte through the put helpers, so it does not depend on the byte order or
 * struct layout of the machine.
 */
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

void put_u32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

void put_u16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put_tag(std::vector<unsigned char>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(tag[i]));
}

} // namespace

std::vector<unsigned char> WavWriter::encode(const std::vector<float>& samples, int sample_rate) {
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<unsigned char> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36. One second at 22050 Hz has
    // 44100 data bytes, so 44136 stands here.
    put_u32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1); // PCM
    put_u16(out, 1); // mono
    put_u32(out, static_cast<uint32_t>(sample_rate));
    // Bytes per second; the two fields after it are bytes per sample frame and bits per sample.
    put_u32(out, static_cast<uint32_t>(sample_rate) * 2);
    put_u16(out, 2);
    put_u16(out, 16);
    put_tag(out, "data");
    put_u32(out, data_bytes);
    for (float s : samples) {
        // Clipping comes first because a larger value would not fit in int16_t. 1 becomes 32767
        // and -1 becomes -32767.
        const double clipped = std::clamp(static_cast<double>(s), -1.0, 1.0);
        const auto value = static_cast<int16_t>(std::lround(clipped * 32767.0));
        put_u16(out, static_cast<uint16_t>(value));
    }
    return out;
}

bool WavWriter::write(const std::string& path, const std::vector<float>& samples, int sample_rate,
                      std::string& error) {
    std::error_code ec;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) {
        error = "cannot create the folder of " + path + ": " + ec.message();
        return false;
    }
    const std::vector<unsigned char> bytes = encode(samples, sample_rate);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test also catches errors that appear only when the buffer is flushed.
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
