// The JSON reader of records, translations' companions and mod files: any text parses or is refused, and
// what parses is written as JSON text that parses again, in both number modes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/log_capture.h"
#include "engine/io/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LogCapture quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto numbers : {engine::JSON::Numbers::KEEP_INTEGERS, engine::JSON::Numbers::ALL_FLOAT}) {
        engine::JSON::ParseError error;
        const std::optional<engine::Variant> value = engine::JSON::parse(text, numbers, &error);
        if (!value) {
            if (error.message.empty()) std::abort(); // a refusal says why
            continue;
        }
        const std::string written = engine::JSON::stringify(*value);
        if (!engine::JSON::parse(written, numbers)) std::abort();
    }
    return 0;
}
