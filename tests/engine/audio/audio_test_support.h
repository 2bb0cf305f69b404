/*
 * Writes small WAV files and gives tests a silent audio server with a temporary folder of its own.
 * A test calls sound() to create a file and load it through the server in one go, or file() for a
 * bare path. SetUp and TearDown may be called again within one test, as each SetUp makes a new
 * server and folder.
 */
#pragma once

#include "engine/audio/audio_server.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace audio_test {

// A 16-bit mono WAV of the given length: a quiet square wave, so it is not all zeros.
inline void write_wav(const std::string& path, double seconds, int rate = 22050) {
    // Rounds to the nearest sample: 0.25 s at 22050 is 5512.5 and gives 5513.
    const auto frames = static_cast<uint32_t>(seconds * rate + 0.5);
    std::vector<unsigned char> bytes;
    // Low byte first, as WAV requires, whatever the byte order of the machine.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        bytes.push_back(static_cast<unsigned char>(v));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(t[i]));
    };
    tag("RIFF");
    // The size of everything after this field: 36 header bytes plus two bytes per sample.
    u32(36 + frames * 2);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(frames * 2);
    // The sign flips every 50 samples.
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>((i / 50) % 2 ? 3000 : -3000));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A silent audio server (the dummy driver) and a temporary folder for sound files.
class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("rowguard_audio_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(dir_);
        AudioServer::Options options;
        options.silent = true;
        server_ = std::make_unique<engine::AudioServer>(options);
    }
    void TearDown() override {
        // The server goes before the folder holding its sound files.
        server_.reset();
        std::error_code ec;
        // With an error code, a failed delete doesn't throw.
        std::filesystem::remove_all(dir_, ec);
    }
    // Writes a WAV of the given length under the temporary folder and loads it.
    std::shared_ptr<engine::AudioStream> sound(const std::string& name, double seconds) {
        const std::string path = (dir_ / name).string();
        write_wav(path, seconds);
        return server_->load_stream(path);
    }
    engine::AudioServer& server() { return *server_; }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    using AudioServer = engine::AudioServer;

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path dir_;
    std::unique_ptr<engine::AudioServer> server_;
};

} // namespace audio_test
