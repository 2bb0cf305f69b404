#pragma once

// Shared pieces of the reports screens' tests: the game's own texts for these screens, and
// battle-stat dictionaries made from a few values.

#include <string>

#include "engine/core/dictionary.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "resources/data_catalog.h"
#include "resources/keys/unit_keys.h"

namespace game::testing {

// The reports' texts into a catalogue, which then speaks locale.
inline void load_report_texts(engine::TranslationServer& tr, const char* locale = "en") {
    tr.clear();
    tr.set_locale(locale);
    (void)tr.load_csv_file(engine::path::join(engine::path::data_dir(), "translations/stats.csv"));
}

inline void load_report_texts() {
    load_report_texts(engine::TranslationServer::singleton());
}

// One hero's battle statistics: the template with the given name, class and a few counters.
inline engine::Dictionary hero_stats(const std::string& name, const std::string& cls, double damage = 0.0,
                                     int64_t kills = 0, double healing = 0.0) {
    engine::Dictionary d = DataCatalog::default_battle_stat_dict();
    d.set(keys::HERO_ID, name + " " + cls);
    d.set(keys::HERO_NAME, name);
    d.set(keys::CHARACTER_CLASS, cls);
    d.set(keys::BASE_CHARACTER_CLASS, cls);
    d.set(keys::DAMAGE_DEALT, damage);
    d.set(keys::ENEMIES_KILLED, kills);
    d.set(keys::HEALING_DEALT, healing);
    return d;
}

} // namespace game::testing
