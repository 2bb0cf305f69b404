// Profile and settings of the game state: what goes into the profile, how a loaded profile is applied,
// the settings defaults and the locale chosen at start-up.

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/i18n/translation_server.h"
#include "resources/keys/setting_keys.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace game {

namespace {

bool is_supported_locale(std::string_view locale) {
    for (std::string_view supported : GameManager::added_languages) {
        if (supported == locale) return true;
    }
    return false;
}

engine::Array string_array(const auto& list) {
    engine::Array out;
    for (std::string_view entry : list)
        out.push_back(std::string(entry));
    return out;
}

} // namespace

engine::Dictionary GameManager::init_settings() {
    return keys::default_settings();
}

engine::Dictionary GameManager::default_autoplay_settings() {
    return engine::Dictionary{
        {"auto_hero", false},
        {"auto_item", false},
        {"auto_idol", false},
        {"auto_ascend", false},
        {"auto_magic", false},
        {"auto_bomb", false},
        {"hero_priority", engine::Array()},
        {"item_priority", engine::Array()},
        {"idol_priority", engine::Array()},
        {"spells_priority", engine::Array()},
        {"idle_priority_version", int64_t{2}},
        {"idle_disabled_heroes", engine::Array()},
        {"idle_disabled_items", engine::Array()},
        {"idle_disabled_spells", engine::Array()},
        {"buy_normal_heroes", true},
        {"buy_synergy_heroes", true},
        {"buy_ascended_heroes", true},
        {"buy_str_heroes", true},
        {"buy_def_heroes", true},
        {"buy_dex_heroes", true},
        {"buy_mag_heroes", true},
        {"quantity_limits", engine::Dictionary()},
        {"ascend_priority", engine::Array()},
    };
}

engine::Dictionary GameManager::default_last_game_settings() {
    return engine::Dictionary{
        {"difficulty", int64_t{0}}, {"turbo_mode", false}, {"boss_rush", false}, {"idle_mode", false}};
}

engine::Dictionary GameManager::empty_achievements() {
    return engine::Dictionary{{"Locked", engine::Array()}, {"Unlocked", engine::Array()}};
}

engine::Array GameManager::empty_loadouts() {
    engine::Array out;
    for (int64_t i = 0; i < LOADOUT_COUNT; ++i)
        out.push_back(engine::Dictionary());
    return out;
}

engine::Dictionary GameManager::make_default_loadout() {
    return engine::Dictionary{{"id", int64_t{0}},
                              {"starting_party", engine::Array()},
                              {"disabled_heroes", engine::Array()},
                              {"disabled_items", engine::Array()},
                              {"autoplay_settings", engine::Dictionary()}};
}

engine::Dictionary GameManager::default_tutorial() {
    engine::Dictionary flags;
    for (std::string_view flag : TUTORIAL_FLAGS)
        flags.set(std::string(flag), false);
    return flags;
}

void GameManager::init_tutorial() {
    tutorial = default_tutorial();
}

void GameManager::init_glossary() {
    glossary_unlocks = string_array(STARTER_GLOSSARY);
}

void GameManager::unlock_glossary(std::string_view target) {
    const engine::Variant key(target);
    if (glossary_unlocks.has(key)) return;
    glossary_unlocks.push_back(key);
    save_profile();
}

std::string GameManager::_normalize_locale(const engine::Variant& locale_value) {
    const std::string locale =
        engine::replace(locale_value.is_nil() ? "" : locale_value.as_string(), "-", "_");
    if (is_supported_locale(locale)) return locale;
    if (engine::begins_with(locale, "es")) return "es_419";
    if (engine::begins_with(locale, "pt")) return "pt_BR";
    if (engine::begins_with(locale, "zh")) {
        const bool traditional = engine::contains(locale, "TW") || engine::contains(locale, "HK") ||
                                 engine::contains(locale, "Hant");
        return traditional ? "zh_TW" : "zh";
    }
    const size_t cut = locale.find('_');
    const std::string language = cut == std::string::npos ? locale : locale.substr(0, cut);
    if (is_supported_locale(language)) return language;
    return "en";
}

engine::Dictionary GameManager::profile_defaults() {
    return engine::Dictionary{
        {"total_skill_points_earned", int64_t{0}},
        {"version", GAME_VERSION},
        {"selected_locale", "en"},
        {"skill_points", int64_t{0}},
        {"unlocked_skills", engine::Array()},
        {"saved_skill_dict", engine::Dictionary()},
        {"infinite_skill_levels", engine::Dictionary()},
        {"skill_tags", engine::Dictionary()},
        {"achievements", empty_achievements()},
        {"tutorial", default_tutorial()},
        {"starting_party", engine::Array()},
        {"disabled_heroes", engine::Array()},
        {"disabled_items", engine::Array()},
        {"known_synergies", engine::Array()},
        {"glossary_unlocks", string_array(STARTER_GLOSSARY)},
        {"glossary_counts", engine::Dictionary()},
        {"last_mode_select", int64_t{0}},
        {"events", engine::Dictionary()},
        {"autoplay_settings", default_autoplay_settings()},
        {"full_game_skill_points_earned", int64_t{0}},
        {"last_game_settings", default_last_game_settings()},
        {"loadouts", empty_loadouts()},
        {"selected_loadout", int64_t{0}},
    };
}

void GameManager::hold_profile_writes() {
    ++profile_write_holds_;
}

void GameManager::release_profile_writes() {
    if (profile_write_holds_ == 0 || --profile_write_holds_ > 0) return;
    if (skill_tags_rebuild_waiting_) {
        skill_tags_rebuild_waiting_ = false;
        rebuild_skill_tags_from_saved_skills();
    }
    if (profile_write_waiting_) {
        profile_write_waiting_ = false;
        save_profile();
    }
}

void GameManager::save_profile() {
    if (profile_write_holds_ > 0) {
        profile_write_waiting_ = true;
        return;
    }
    profile.set("total_skill_points_earned", total_skill_points_earned);
    profile.set("version", GAME_VERSION);
    const engine::Variant* locale = settings.getptr(engine::Variant("locale"));
    profile.set("selected_locale", locale != nullptr ? locale->as_string()
                                                     : engine::TranslationServer::singleton().get_locale());
    profile.set("skill_points", skill_points);
    profile.set("unlocked_skills", unlocked_skills);
    profile.set("saved_skill_dict", saved_skill_dict);
    profile.set("infinite_skill_levels", infinite_skill_levels);
    profile.set("skill_tags", skill_tags);
    profile.set("achievements", achievements);
    profile.set("tutorial", tutorial);
    profile.set("starting_party", starting_party);
    profile.set("disabled_heroes", disabled_heroes);
    profile.set("disabled_items", disabled_items);
    profile.set("known_synergies", known_synergies);
    profile.set("glossary_unlocks", glossary_unlocks);
    profile.set("glossary_counts", glossary_counts);
    profile.set("last_mode_select", last_mode_select);
    profile.set("events", events);
    profile.set("autoplay_settings", autoplay_settings);
    profile.set("full_game_skill_points_earned", full_game_skill_points_earned);
    profile.set("last_game_settings", last_game_settings);
    profile.set("loadouts", loadouts);
    profile.set("selected_loadout", selected_loadout);
    if (file_manager_ != nullptr) file_manager_->save_player_data(profile);
}

void GameManager::check_profile_ranges() {
    // Values used as indices or counts must be in range; a bad one falls back to its default.
    if (loadouts.size() >= LOADOUT_COUNT) {
        for (int64_t i = 0; i < loadouts.size(); ++i) {
            if (loadouts[i].is_dictionary()) continue;
            engine::push_warning("Replaced profile loadout {} that is not a dictionary", i);
            loadouts[i] = engine::Dictionary();
        }
    }
    if (selected_loadout < 0 || selected_loadout >= LOADOUT_COUNT) {
        engine::push_warning("Replaced profile value out of range for key selected_loadout: {}",
                             selected_loadout);
        selected_loadout = 0;
    }
    if (last_mode_select < 0 || last_mode_select > 1) {
        engine::push_warning("Replaced profile value out of range for key last_mode_select: {}",
                             last_mode_select);
        last_mode_select = 0;
    }
    if (skill_points < 0 || skill_points > SKILL_POINTS_MAX) {
        engine::push_warning("Replaced profile value out of range for key skill_points: {}", skill_points);
        skill_points = skill_points < 0 ? 0 : SKILL_POINTS_MAX;
    }
    for (auto [key, total] : std::initializer_list<std::pair<std::string_view, int64_t*>>{
             {"total_skill_points_earned", &total_skill_points_earned},
             {"full_game_skill_points_earned", &full_game_skill_points_earned}}) {
        if (*total >= 0) continue;
        engine::push_warning("Replaced profile value out of range for key {}: {}", key, *total);
        *total = 0;
    }
    // Event totals are finite numbers, kill counts and levels whole numbers of at least 0: a NaN, an
    // infinity or a negative count read from the file is dropped (the entry starts again from
    // nothing), with a warning naming it.
    const auto drop_bad_counts = [](engine::Dictionary& counts, std::string_view what, bool whole) {
        engine::Array bad;
        for (const auto& [name, value] : counts) {
            const bool number = whole ? value.is_int() && value.as_int() >= 0 : value.is_num();
            if (number && std::isfinite(value.as_float())) continue;
            engine::push_warning("Dropped profile {} entry {}: {} is not a count", what, name.as_string(),
                                 value.stringify());
            bad.push_back(name);
        }
        for (const engine::Variant& name : bad)
            counts.erase(name);
    };
    drop_bad_counts(events, "events", false);
    drop_bad_counts(glossary_counts, "glossary_counts", true);
    drop_bad_counts(infinite_skill_levels, "infinite_skill_levels", true);
}

void GameManager::load_profile_data() {
    auto take = [this](std::string_view key, auto apply) {
        const engine::Variant* value = profile.getptr(engine::Variant(key));
        if (value != nullptr) apply(*value);
    };
    // 1-2: open-ended upgrades, with the migration of older profiles.
    infinite_skill_levels = profile.get("infinite_skill_levels", engine::Dictionary()).as_dictionary();
    if (const engine::Variant* old_tags = profile.getptr(engine::Variant("skill_tags"))) {
        const engine::Dictionary stored = old_tags->as_dictionary();
        for (std::string_view name : MIGRATED_INFINITE_SKILLS) {
            const engine::Variant key(name);
            if (!infinite_skill_levels.has(key) && stored.has(key)) {
                infinite_skill_levels.set(key, stored.get(key).as_int());
            }
        }
    }
    // 3: the skill tree; the stored skill tags are rebuilt, not taken.
    take("unlocked_skills", [this](const engine::Variant& v) { unlocked_skills = v.as_array(); });
    skill_tags.clear();
    saved_skill_dict = profile.get("saved_skill_dict", engine::Dictionary()).as_dictionary();
    needs_skill_rebuild = true;
    rebuild_skill_tags_from_saved_skills();
    // 4-5.
    take("achievements", [this](const engine::Variant& v) { achievements = v.as_dictionary(); });
    take("tutorial", [this](const engine::Variant& v) { tutorial = v.as_dictionary(); });
    take("starting_party", [this](const engine::Variant& v) { starting_party = v.as_array(); });
    take("disabled_heroes", [this](const engine::Variant& v) { disabled_heroes = v.as_array(); });
    take("disabled_items", [this](const engine::Variant& v) { disabled_items = v.as_array(); });
    take("total_skill_points_earned",
         [this](const engine::Variant& v) { total_skill_points_earned = v.as_int(); });
    if (!profile.has("skill_points") && total_skill_points_earned > 0) {
        skill_points = std::min(total_skill_points_earned, OLD_PROFILE_SKILL_POINTS_LIMIT);
    }
    // 6-9.
    take("skill_points", [this](const engine::Variant& v) { skill_points = v.as_int(); });
    take("known_synergies", [this](const engine::Variant& v) { known_synergies = v.as_array(); });
    take("glossary_unlocks", [this](const engine::Variant& v) { glossary_unlocks = v.as_array(); });
    take("glossary_counts", [this](const engine::Variant& v) { glossary_counts = v.as_dictionary(); });
    take("last_mode_select", [this](const engine::Variant& v) { last_mode_select = v.as_int(); });
    take("events", [this](const engine::Variant& v) { events = v.as_dictionary(); });
    autoplay_settings = profile.has("autoplay_settings")
                            ? profile.get("autoplay_settings").as_dictionary().duplicate(true)
                            : autoplay_settings.duplicate(true);
    take("full_game_skill_points_earned",
         [this](const engine::Variant& v) { full_game_skill_points_earned = v.as_int(); });
    take("last_game_settings", [this](const engine::Variant& v) { last_game_settings = v.as_dictionary(); });
    take("loadouts", [this](const engine::Variant& v) { loadouts = v.as_array(); });
    if (loadouts.size() < LOADOUT_COUNT) {
        loadouts = empty_loadouts();
    }
    take("selected_loadout", [this](const engine::Variant& v) { selected_loadout = v.as_int(); });
    check_profile_ranges();
}

void GameManager::reset_profile() {
    if (file_manager_ != nullptr) file_manager_->delete_adventure_data();
    endless_unlocked = false;
    infinite_skill_levels = engine::Dictionary();
    skill_tags = engine::Dictionary();
    saved_skill_dict = engine::Dictionary();
    unlocked_skills = engine::Array();
    needs_skill_rebuild = true;
    rebuild_skill_tags_from_saved_skills();
    achievements = empty_achievements();
    tutorial = engine::Dictionary();
    starting_party = engine::Array();
    disabled_heroes = engine::Array();
    disabled_items = engine::Array();
    known_synergies = engine::Array();
    glossary_counts = engine::Dictionary();
    events = engine::Dictionary();
    total_skill_points_earned = 0;
    skill_points = 0;
    full_game_skill_points_earned = 0;
    last_mode_select = 0;
    selected_loadout = 0;
    autoplay_settings = default_autoplay_settings();
    last_game_settings = default_last_game_settings();
    loadouts = engine::Array();
    loadouts = empty_loadouts();
    init_glossary();
    save_profile();
}

} // namespace game
