#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vector2.h"

namespace engine {

enum class AutowrapMode { OFF = 0, WORD = 1, WORD_SMART = 2, ARBITRARY = 3 };
enum class HorizontalAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };

// Text broken into lines at one font size: what is drawn and how big it is.
struct TextLayout {
    struct Line {
        std::string text; // UTF-8, without the line break or the spaces at the break
        float width = 0.0f;
    };
    std::vector<Line> lines;
    Vector2 size;             // widest line x (lines * line_height + (lines - 1) * line_spacing)
    float line_height = 0.0f; // height of one line of the font at this size
    float ascent = 0.0f;
    int line_spacing = 0; // extra pixels between lines
    // Lines a longer text laid out here before, with their storage, for the next longer one.
    std::vector<Line> spare_lines;
};

} // namespace engine

namespace engine {

// A soft hyphen marks where a long word may break: it is never drawn nor measured, and a line broken
// there ends with a hyphen ("Salamander-" / "schuppe").
constexpr char32_t SOFT_HYPHEN = U'\u00AD';

// UTF-8 -> code points; an invalid byte gives U+FFFD and decoding goes on with the next byte.
std::u32string utf8_to_utf32(std::string_view text);
// The same, written into out (its storage is kept).
void utf8_to_utf32_into(std::u32string& out, std::string_view text);
void append_utf8(std::string& out, char32_t code_point);
// Chinese and Japanese characters (Han, kana, CJK punctuation, full-width forms), between any two of
// which a line may break.
bool is_cjk_break_anywhere(char32_t code_point);
// Line-breaking rules of Chinese and Japanese for the characters that may not start a line (closing
// brackets and punctuation, small kana, the prolonged sound mark, iteration marks) and those that may
// not end one (opening brackets). Korean breaks at spaces, as Latin text does.
bool is_no_break_before(char32_t code_point);
bool is_no_break_after(char32_t code_point);

} // namespace engine
