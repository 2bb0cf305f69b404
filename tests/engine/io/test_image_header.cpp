/*
 * Feeds hand-built file headers to read_image_size and compares the width and height found, or the
 * refusal, with a table. Each sample is put together byte by byte as a string, size_of hands it on
 * as raw bytes with its length, and one loop checks the cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/io/image_header.h"

namespace engine {
namespace {

std::optional<ImageSize> size_of(const std::string& bytes) {
    return read_image_size(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Appends value by value, since a string made from a plain literal would end at its first zero
// byte.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

TEST(ImageHeader, SizesOfEachFormatAndRefusals) {
    const std::string png =
        bytes({0x89, 'P', 'N', 'G',  '\r', '\n', 0x1a, '\n', 0,    0, 0, 13, 'I', 'H', 'D',
               'R',  0,   0,   0x09, 0x80, 0,    0,    0,    0x40, 8, 6, 0,  0,   0});
    // SOI, an APP0 segment of 16 bytes, then a baseline frame of 300 x 200 (height first).
    std::string jpeg = bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 16});
    // The segment length of 16 counts its own two bytes, so 14 filler bytes are left to skip.
    jpeg += std::string(14, 'j');
    jpeg += bytes({0xFF, 0xC0, 0, 17, 8, 0, 200, 0x01, 0x2C, 3});
    const std::string jpeg_no_frame = bytes({0xFF, 0xD8, 0xFF, 0xDA, 0, 4, 0, 0, 0xFF, 0xD9});
    const std::string riff = "RIFF" + bytes({0, 0, 0, 0}) + "WEBP";
    // Width and height are stored minus one in 24 bits, low byte first: FF 3F 00 is 16383, read as
    // 16384.
    const std::string vp8x =
        riff + "VP8X" + bytes({10, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x3F, 0, 0xFF, 0x3F, 0}) + std::string(4, '\0');
    // Lossless: 14 bits of width - 1, then 14 bits of height - 1: 100 x 50.
    const uint32_t packed = (100 - 1) | ((50 - 1) << 14);
    const std::string vp8l = riff + "VP8L" + bytes({5, 0, 0, 0, 0x2F}) +
                             bytes({int(packed & 0xFF), int((packed >> 8) & 0xFF), int((packed >> 16) & 0xFF),
                                    int((packed >> 24) & 0xFF)}) +
                             std::string(8, '\0');
    // Plain 16-bit sizes, low byte first: 40 01 is 0x0140 = 320, F0 00 is 240.
    const std::string vp8 = riff + "VP8 " +
                            bytes({10, 0, 0, 0, 0, 0, 0, 0x9D, 0x01, 0x2A, 0x40, 0x01, 0xF0, 0x00}) +
                            std::string(4, '\0');
    struct Case {
        const char* label;
        std::string data;
        std::optional<std::pair<uint32_t, uint32_t>> size;
    };
    // The PNG cut to 20 bytes ends between width and height; the JPEG without its last 3 bytes has
    // a height but no width.
    const Case cases[] = {
        {"png", png, {{2432, 64}}},
        {"png cut short", png.substr(0, 20), std::nullopt},
        {"jpeg after a segment", jpeg, {{300, 200}}},
        {"jpeg cut inside its frame", jpeg.substr(0, jpeg.size() - 3), std::nullopt},
        {"jpeg without a frame", jpeg_no_frame, std::nullopt},
        {"webp extended", vp8x, {{16384, 16384}}},
        {"webp lossless", vp8l, {{100, 50}}},
        {"webp lossy", vp8, {{320, 240}}},
        {"bmp", "BM" + std::string(60, '\0'), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ImageSize> got = size_of(c.data);
        ASSERT_EQ(got.has_value(), c.size.has_value()) << c.label;
        if (got) {
            EXPECT_EQ(got->width, c.size->first) << c.label;
            EXPECT_EQ(got->height, c.size->second) << c.label;
        }
    }
}

} // namespace
} // namespace engine
