/*
 * Finds the width and height an image declares by reading a few header bytes at fixed or computed
 * offsets. read_image_size tries PNG, JPEG and WebP in turn; each reader checks its own signature
 * and length, and nullopt passes the bytes to the next. Nothing is allocated or decoded.
 */
#include "engine/io/image_header.h"

#include <cstring>

namespace engine {

namespace {

uint32_t be16(const uint8_t* p) {
    return (uint32_t(p[0]) << 8) | p[1];
}
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t le16(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}
uint32_t le24(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

std::optional<ImageSize> png_size(const uint8_t* b, size_t n) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes cover the 8-byte signature, chunk length, chunk type, width and height, 4 bytes
    // each.
    if (n < 24 || std::memcmp(b, SIGNATURE, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0)
        return std::nullopt;
    return ImageSize{be32(b + 16), be32(b + 20)};
}

// The first start-of-frame segment gives the size; every marker before it is skipped by its length.
std::optional<ImageSize> jpeg_size(const uint8_t* b, size_t n) {
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    size_t at = 2;
    // at stands on a marker's 0xFF; four readable bytes cover the marker and its length field.
    while (at + 4 <= n) {
        if (b[at] != 0xFF) return std::nullopt;
        const uint8_t marker = b[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // These markers stand alone with no length field, so only their two bytes are skipped.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt; // end or scan data before a frame
        const size_t length = be16(b + at + 2);
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie in the frame range but are not frame headers.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > n) return std::nullopt;
            // Height is stored before width.
            return ImageSize{be16(b + at + 7), be16(b + at + 5)};
        }
        // The length counts its own two bytes but not the marker: from 2, a length of 16 leads to
        // 20.
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<ImageSize> webp_size(const uint8_t* b, size_t n) {
    // 30 bytes reach the last byte used by the VP8X and VP8 branches, offset 29.
    if (n < 30 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WEBP", 4) != 0) return std::nullopt;
    const uint8_t* chunk = b + 12;
    if (std::memcmp(chunk, "VP8X", 4) == 0) {
        // Stored as size minus one: bytes 7F 07 00 give 1919, so 1920 pixels.
        return ImageSize{le24(chunk + 12) + 1, le24(chunk + 15) + 1};
    }
    if (std::memcmp(chunk, "VP8L", 4) == 0) {
        if (chunk[8] != 0x2F) return std::nullopt;
        const uint32_t bits = uint32_t(chunk[9]) | (uint32_t(chunk[10]) << 8) | (uint32_t(chunk[11]) << 16) |
                              (uint32_t(chunk[12]) << 24);
        // Two 14-bit fields, width lowest, each also stored minus one.
        return ImageSize{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
    if (std::memcmp(chunk, "VP8 ", 4) == 0) {
        const uint8_t* frame = chunk + 8;
        if (frame[3] != 0x9D || frame[4] != 0x01 || frame[5] != 0x2A) return std::nullopt;
        // The top two bits of each field are a scaling hint, not size.
        return ImageSize{le16(frame + 6) & 0x3FFF, le16(frame + 8) & 0x3FFF};
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageSize> read_image_size(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr) return std::nullopt;
    if (std::optional<ImageSize> s = png_size(bytes, size)) return s;
    if (std::optional<ImageSize> s = jpeg_size(bytes, size)) return s;
    return webp_size(bytes, size);
}

} // namespace engine
