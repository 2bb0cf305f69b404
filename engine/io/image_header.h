#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine {

// The pixel size an image file declares in its header, read without decoding the pixels, so a
// caller can refuse an image too large to decode before it allocates anything.
struct ImageSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// PNG, JPEG and WebP (lossy, lossless and extended); nullopt for anything else or a header cut short.
std::optional<ImageSize> read_image_size(const uint8_t* bytes, size_t size);

} // namespace engine
