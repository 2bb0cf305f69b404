/*
 * Converts UTF-8 to code points and back, and classifies code points for line breaking by ranges
 * and sorted tables. Nothing is kept between calls. Decoding checks its input and replaces what is
 * malformed, while encoding takes the code point as given.
 */
#include "engine/render/text_layout.h"

namespace engine {

std::u32string utf8_to_utf32(std::string_view text) {
    std::u32string out;
    utf8_to_utf32_into(out, text);
    return out;
}

void utf8_to_utf32_into(std::u32string& out, std::string_view text) {
    out.clear();
    // Each pass consumes at least one byte and adds one code point, so the byte count is enough
    // room.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the length. A continuation byte (0x80 to 0xBF) or
        // one from 0xF8 up cannot start a sequence and gets 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Keeps the payload bits of the first byte; the loop below appends six more per byte. E2
        // 82 AC goes 0x2, 0x82, 0x20AC.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // A sequence cut off by the end of the text fails here, before the loop could read past
        // it.
        bool ok = len > 0 && i + len <= text.size();
        for (int k = 1; ok && k < len; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Reject overlong forms, surrogates and values past U+10FFFF.
        static constexpr char32_t MIN_FOR_LEN[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum of 0x80, and so becomes two U+FFFD, one
        // for each byte.
        if (ok && (cp < MIN_FOR_LEN[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Only one byte is skipped, so a good character after a broken sequence is kept: E2 41
            // gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
}

// The ranges match the lengths the decoder accepts: U+20AC is below 0x10000 and gives E2 82 AC.
// Surrogates and values past U+10FFFF are not checked for, so the caller must not pass them.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Hangul syllables, from U+AC00 on, are in none of these ranges.
bool is_cjk_break_anywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF) || // radicals
           (c >= 0x3000 && c <= 0x30FF) || // CJK punctuation, hiragana, katakana
           (c >= 0x3400 && c <= 0x4DBF) || // extension A
           (c >= 0x4E00 && c <= 0x9FFF) || // unified ideographs
           (c >= 0xF900 && c <= 0xFAFF) || // compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF) || // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF); // supplementary ideographs
}

namespace {

// Sorted, for a binary search.
constexpr char32_t NO_BREAK_BEFORE[] = {
    U'!',      U'%',      U')',      U',',      U'.',      U':',      U';',      U'?',      U']',
    U'}',      U'\u00BB', U'\u2019', U'\u201D', U'\u2026', U'\u203A', U'\u3001', U'\u3002', U'\u3005',
    U'\u3009', U'\u300B', U'\u300D', U'\u300F', U'\u3011', U'\u3015', U'\u3017', U'\u3019', U'\u301B',
    U'\u301F', U'\u3041', U'\u3043', U'\u3045', U'\u3047', U'\u3049', U'\u3063', U'\u3083', U'\u3085',
    U'\u3087', U'\u308E', U'\u3095', U'\u3096', U'\u309D', U'\u309E', U'\u30A0', U'\u30A1', U'\u30A3',
    U'\u30A5', U'\u30A7', U'\u30A9', U'\u30C3', U'\u30E3', U'\u30E5', U'\u30E7', U'\u30EE', U'\u30F5',
    U'\u30F6', U'\u30FB', U'\u30FC', U'\u30FD', U'\u30FE', U'\u31F0', U'\u31FF', U'\uFF01', U'\uFF05',
    U'\uFF09', U'\uFF0C', U'\uFF0E', U'\uFF1A', U'\uFF1B', U'\uFF1F', U'\uFF3D', U'\uFF5D', U'\uFF60',
    U'\uFF61', U'\uFF63', U'\uFF64', U'\uFF65', U'\uFF70',
};
// Must stay in code point order too; a new entry goes in its numeric place.
constexpr char32_t NO_BREAK_AFTER[] = {
    U'(',      U'[',      U'{',      U'\u00AB', U'\u2018', U'\u201C', U'\u2039', U'\u3008',
    U'\u300A', U'\u300C', U'\u300E', U'\u3010', U'\u3014', U'\u3016', U'\u3018', U'\u301A',
    U'\u301D', U'\uFF08', U'\uFF3B', U'\uFF5B', U'\uFF5F', U'\uFF62',
};

// A match can only lie in [low, high), which shrinks on every pass and is empty when c is absent.
template <size_t N> bool contains_sorted(const char32_t (&table)[N], char32_t c) {
    size_t low = 0, high = N;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (table[middle] == c) return true;
        if (table[middle] < c) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return false;
}

} // namespace

bool is_no_break_before(char32_t c) {
    // The table has only the two ends of this range; the test covers those between.
    if (c >= 0x31F0 && c <= 0x31FF) return true; // small katakana for Ainu
    return contains_sorted(NO_BREAK_BEFORE, c);
}

bool is_no_break_after(char32_t c) {
    return contains_sorted(NO_BREAK_AFTER, c);
}

} // namespace engine
