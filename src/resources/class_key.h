#pragma once

#include <string>
#include <string_view>

namespace game {

class CharClass;

// The identity of a class: its key ("WIZARD_CLASS_NAME"), or for a generated ascended class the pair
// key of the two classes it was made of. Unlike the class's display name, the identity does not depend
// on the language, so hero dictionaries, battle statistics and saves keep it across locale changes.
class ClassKey {
public:
    static constexpr std::string_view PAIR_SEPARATOR = "__";

    // Case-insensitive order of two class names (ASCII letters folded), the exact bytes breaking a tie
    // so the order never depends on which name came first: <0, 0 or >0.
    static int compare_names(std::string_view a, std::string_view b);
    // The two names in that order, joined by PAIR_SEPARATOR.
    static std::string pair_key(std::string_view a, std::string_view b);
    // The identity of a class record.
    static std::string of(const CharClass& record);
    // The same written into out, in its own room.
    static void write(const CharClass& record, std::string& out);
};

} // namespace game
