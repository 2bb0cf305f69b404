// The config text parser ("settings.cfg"): any text parses or is refused with a line, the per-line
// tolerant reading always keeps what it can, and what parses is written back as text that parses to
// the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/io/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LogCapture quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    engine::ConfigFile strict;
    if (strict.parse(text) == engine::OK) {
        const std::string written = strict.to_text();
        engine::ConfigFile reread;
        if (reread.parse(written) != engine::OK) std::abort();
        if (reread.to_text() != written) std::abort();
    } else if (strict.error_line() <= 0) {
        std::abort(); // a refusal names its line
    }

    engine::ConfigFile tolerant;
    std::vector<engine::ConfigFile::RefusedLine> refused;
    if (tolerant.parse_keeping_valid(text, refused) != engine::OK) std::abort();
    for (const auto& line : refused)
        if (line.line <= 0 || line.reason.empty()) std::abort();
    // What the tolerant reading kept is itself a valid file.
    engine::ConfigFile kept;
    if (kept.parse(tolerant.to_text()) != engine::OK) std::abort();
    return 0;
}
