// The binary value decoder of saves ("profile.save", "adventure.save", the local store file): any bytes
// either decode or are refused, and what decodes encodes again to bytes that decode to the same encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/log_capture.h"
#include "engine/io/var_serializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LogCapture quiet;
    const std::optional<engine::Variant> value = engine::decode_var(data, size);
    if (!value) return 0;
    const engine::PackedByteArray once = engine::encode_var(*value);
    if (once.empty()) std::abort(); // a decoded value always encodes
    const std::optional<engine::Variant> again = engine::decode_var(once);
    if (!again) std::abort();
    if (engine::encode_var(*again) != once) std::abort();
    return 0;
}
