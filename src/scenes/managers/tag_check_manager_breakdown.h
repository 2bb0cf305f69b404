#pragma once

// The stat breakdown record the character sheet shows: stat key -> {"base", "total", "lines"}, each line
// {"reason", "delta"}. Only the sheet's passes build one; live passes never touch these helpers.

#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/variant.h"
#include "engine/i18n/translation_server.h"
#include "resources/tag_parser.h"
#include "scenes/managers/tag_check_manager_names.h"

namespace game::breakdown {

// Adds delta under reason: nothing for a zero (or a real within 0.000001 of zero), merged into the last
// line when that line has the same reason, else a new line.
inline void append_line(engine::Array& lines, const std::string& reason, double delta) {
    if (delta == 0.0 || std::abs(delta) <= 0.000001) return;
    const TagRuleNames& n = tag_rule_names();
    if (lines.size() > 0) {
        engine::Dictionary last = lines.get(lines.size() - 1).as_dictionary();
        if (last.get(n.reason).as_string() == reason) {
            last[n.delta] = engine::Variant(TagParser::number(last.get(n.delta)) + delta);
            return;
        }
    }
    lines.push_back(engine::Variant(engine::Dictionary{{engine::Variant(n.reason), engine::Variant(reason)},
                                                       {engine::Variant(n.delta), engine::Variant(delta)}}));
}

// An entry {"base": value, "total": value, "lines": []}.
inline engine::Dictionary make_entry(double value) {
    const TagRuleNames& n = tag_rule_names();
    return engine::Dictionary{{engine::Variant(n.base), engine::Variant(value)},
                              {engine::Variant(n.total), engine::Variant(value)},
                              {engine::Variant(n.lines), engine::Variant(engine::Array())}};
}

// The translation of a group word, ": ", the translation of the name, in the given catalogue.
inline std::string join(const engine::TranslationServer& texts, std::string_view group,
                        std::string_view name) {
    return texts.translate(group) + ": " + texts.translate(name);
}

inline std::string text(const engine::TranslationServer& texts, std::string_view key) {
    return texts.translate(key);
}

} // namespace game::breakdown
