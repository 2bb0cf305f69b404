// The tag-string parser of abilities, passives, weaknesses and resistances: any text gives tags, blocks
// and animation names without a fault, and every tag value reads as a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/log_capture.h"
#include "resources/tag_parser.h"

namespace {

void check_numbers(const engine::Dictionary& tags) {
    for (const engine::Variant& key : tags.keys())
        if (!std::isfinite(game::TagParser::number(tags.get(key)))) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LogCapture quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The uncached forms: the caches keep every distinct text for the life of the process.
    check_numbers(game::TagParser::parse_tags(text));
    const engine::Array blocks = game::TagParser::parse_tag_blocks(text);
    for (int64_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].is_dictionary()) check_numbers(blocks[i].as_dictionary());
    (void)game::TagParser::parse_animation_names(text);
    return 0;
}
