/*
 * Reads the palette text into two parallel arrays, where one index links a key character to its
 * colour. Parsing fills slots in line order, so the order of the lines decides the indices that
 * canvases store. Lookups scan only the filled slots.
 */
#include "palette.h"

#include "text_lines.h"

namespace art {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// Starts from an empty palette each time. A failure returns midway with the entries read so far
// still in place, so use the palette only after true.
bool Palette::parse(std::string_view text, std::string& error) {
    keys_ = {};
    colors_ = {};
    keys_[0] = TRANSPARENT_KEY;
    colors_[0] = 0;
    count_ = 1;
    int line_number = 0;
    for (const std::string& raw : TextLines::split(text)) {
        ++line_number;
        const std::vector<std::string> words = TextLines::words(raw);
        if (words.empty()) {
            continue;
        }
        const std::string where = "palette line " + std::to_string(line_number) + ": ";
        if (words.size() < 2 || words[0].size() != 1 || words[1].size() != 7 || words[1][0] != '#') {
            error = where + "expected \"<key> #rrggbb\"";
            return false;
        }
        const char key = words[0][0];
        if (key == TRANSPARENT_KEY || index_of(key) >= 0) {
            error = where + "key '" + std::string(1, key) + "' is reserved or used twice";
            return false;
        }
        uint32_t value = 0;
        for (int i = 1; i < 7; ++i) {
            const int d = hex_digit(words[1][static_cast<size_t>(i)]);
            if (d < 0) {
                error = where + "bad colour " + words[1];
                return false;
            }
            // Each digit adds four bits, so "#ff8000" becomes 0xFF8000; the store below appends
            // full alpha, giving 0xFF8000FF.
            value = (value << 4) | static_cast<uint32_t>(d);
        }
        // The transparent slot counts too, which leaves 63 colours for the text.
        if (count_ >= MAX_COLORS) {
            error = where + "more than " + std::to_string(MAX_COLORS - 1) + " colours";
            return false;
        }
        keys_[static_cast<size_t>(count_)] = key;
        colors_[static_cast<size_t>(count_)] = (value << 8) | 0xFFu;
        ++count_;
    }
    // Checked after the loop because the outline line may stand anywhere.
    if (outline_index() < 0) {
        error = "palette has no outline colour 'k'";
        return false;
    }
    return true;
}

// Case matters: 'k' and 'K' are separate keys.
int Palette::index_of(char key) const {
    for (int i = 0; i < count_; ++i) {
        if (keys_[static_cast<size_t>(i)] == key) {
            return i;
        }
    }
    return -1;
}

uint32_t Palette::rgba(int index) const {
    if (index <= 0 || index >= count_) {
        return 0;
    }
    return colors_[static_cast<size_t>(index)];
}

} // namespace art
