/*
 * Derives a class's identity text from its record. The of method hands an empty string to write,
 * which fills it with the record's name or, for an ascended class, with the pair key of its two
 * sources; pair_key in turn rests on the order compare_names gives.
 */
#include "resources/class_key.h"

#include <algorithm>

#include "resources/char_class.h"

namespace game {

namespace {

unsigned char fold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

int ClassKey::compare_names(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = fold(static_cast<unsigned char>(a[i]));
        const unsigned char cb = fold(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one name is the start of the other, the shorter comes first.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Names that differ only in letter case still get one fixed order.
    return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
}

// Argument order does not matter: "wizard" and "Knight" give "Knight__wizard" either way round,
// with the original letter case kept.
std::string ClassKey::pair_key(std::string_view a, std::string_view b) {
    const bool swap = compare_names(a, b) > 0;
    const std::string_view first = swap ? b : a;
    const std::string_view second = swap ? a : b;
    return std::string(first) + std::string(PAIR_SEPARATOR) + std::string(second);
}

std::string ClassKey::of(const CharClass& record) {
    std::string out;
    write(record, out);
    return out;
}

void ClassKey::write(const CharClass& record, std::string& out) {
    // An ascended record without exactly two saved sources falls back to its name.
    if (record.ascension_class && record.saved.ascended_from.size() == 2)
        out = pair_key(record.saved.ascended_from[0], record.saved.ascended_from[1]);
    else
        out.assign(record.char_name);
}

} // namespace game
