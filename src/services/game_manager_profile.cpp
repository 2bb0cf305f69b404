// Profile and settings of the game state: what goes into the profile, how a loaded profile is applied,
// the settings defaults and the locale chosen at start-up.

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/i18n/translation_server.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <variant>

namespace game {

namespace {

bool is_supported_locale(std::string_view locale) {
    for (std::string_view supported : GameManager::added_languages) {
        if (supported == locale) return true;
    }
    return false;
}

using ProfileField =
    std::variant<int64_t GameManager::*, engine::Dictionary GameManager::*, engine::Array GameManager::*>;

// The field of the game state each profile key is written from and read into (every key of the profile
// table but the version and the locale, which are not fields).
constexpr std::pair<std::string_view, ProfileField> PROFILE_FIELDS[] = {
    {keys::profile::TOTAL_SKILL_POINTS_EARNED, &GameManager::total_skill_points_earned},
    {keys::profile::SKILL_POINTS, &GameManager::skill_points},
    {keys::profile::UNLOCKED_SKILLS, &GameManager::unlocked_skills},
    {keys::profile::SAVED_SKILL_DICT, &GameManager::saved_skill_dict},
    {keys::profile::INFINITE_SKILL_LEVELS, &GameManager::infinite_skill_levels},
    {keys::profile::SKILL_TAGS, &GameManager::skill_tags},
    {keys::profile::ACHIEVEMENTS, &GameManager::achievements},
    {keys::profile::TUTORIAL, &GameManager::tutorial},
    {keys::profile::STARTING_PARTY, &GameManager::starting_party},
    {keys::profile::DISABLED_HEROES, &GameManager::disabled_heroes},
    {keys::profile::DISABLED_ITEMS, &GameManager::disabled_items},
    {keys::profile::KNOWN_SYNERGIES, &GameManager::known_synergies},
    {keys::profile::GLOSSARY_UNLOCKS, &GameManager::glossary_unlocks},
    {keys::profile::GLOSSARY_COUNTS, &GameManager::glossary_counts},
    {keys::profile::LAST_MODE_SELECT, &GameManager::last_mode_select},
    {keys::profile::EVENTS, &GameManager::events},
    {keys::profile::AUTOPLAY_SETTINGS, &GameManager::autoplay_settings},
    {keys::profile::FULL_GAME_SKILL_POINTS_EARNED, &GameManager::full_game_skill_points_earned},
    {keys::profile::LAST_GAME_SETTINGS, &GameManager::last_game_settings},
    {keys::profile::LOADOUTS, &GameManager::loadouts},
    {keys::profile::SELECTED_LOADOUT, &GameManager::selected_loadout},
};

constexpr bool every_profile_key_has_a_field() {
    for (const keys::KeyValue& entry : keys::PROFILE_KEYS) {
        if (entry.key == keys::profile::VERSION || entry.key == keys::profile::SELECTED_LOCALE) continue;
        if (std::find_if(std::begin(PROFILE_FIELDS), std::end(PROFILE_FIELDS), [&](const auto& field) {
                return field.first == entry.key;
            }) == std::end(PROFILE_FIELDS))
            return false;
    }
    return std::size(PROFILE_FIELDS) + 2 == keys::PROFILE_KEYS.size();
}
static_assert(every_profile_key_has_a_field(), "a profile key has no field, or a field no key");

// The field of a profile key (every key has one, checked above).
ProfileField profile_field(std::string_view key) {
    for (const auto& [name, field] : PROFILE_FIELDS)
        if (name == key) return field;
    return PROFILE_FIELDS[0].second;
}

void assign(int64_t& field, const engine::Variant& value) {
    field = value.as_int();
}
void assign(engine::Dictionary& field, const engine::Variant& value) {
    field = value.as_dictionary();
}
void assign(engine::Array& field, const engine::Variant& value) {
    field = value.as_array();
}

} // namespace

engine::Dictionary GameManager::init_settings() {
    return keys::default_settings();
}

engine::Dictionary GameManager::default_autoplay_settings() {
    return keys::start_dictionary(keys::AUTOPLAY_KEYS);
}

engine::Dictionary GameManager::default_last_game_settings() {
    return keys::start_dictionary(keys::LAST_GAME_KEYS);
}

engine::Dictionary GameManager::empty_achievements() {
    return keys::empty_achievements();
}

engine::Array GameManager::empty_loadouts() {
    return keys::empty_loadouts();
}

engine::Dictionary GameManager::make_default_loadout() {
    return keys::start_dictionary(keys::LOADOUT_KEYS);
}

engine::Dictionary GameManager::default_tutorial() {
    return keys::default_tutorial();
}

void GameManager::init_tutorial() {
    tutorial = default_tutorial();
}

void GameManager::init_glossary() {
    glossary_unlocks = keys::starter_glossary();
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
    return keys::start_dictionary(keys::PROFILE_KEYS);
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
    for (const keys::KeyValue& entry : keys::PROFILE_KEYS) {
        const engine::Variant key(entry.key);
        if (entry.key == keys::profile::VERSION) {
            profile.set(key, GAME_VERSION);
        } else if (entry.key == keys::profile::SELECTED_LOCALE) {
            const engine::Variant* locale = settings.getptr(engine::Variant(keys::setting::LOCALE));
            profile.set(key, locale != nullptr ? locale->as_string()
                                               : engine::TranslationServer::singleton().get_locale());
        } else {
            std::visit([&](auto member) { profile.set(key, this->*member); }, profile_field(entry.key));
        }
    }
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
             {keys::profile::TOTAL_SKILL_POINTS_EARNED, &total_skill_points_earned},
             {keys::profile::FULL_GAME_SKILL_POINTS_EARNED, &full_game_skill_points_earned}}) {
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
    drop_bad_counts(events, keys::profile::EVENTS, false);
    drop_bad_counts(glossary_counts, keys::profile::GLOSSARY_COUNTS, true);
    drop_bad_counts(infinite_skill_levels, keys::profile::INFINITE_SKILL_LEVELS, true);
}

void GameManager::load_profile_data() {
    auto take_field = [this](std::string_view key) {
        const engine::Variant* value = profile.getptr(engine::Variant(key));
        if (value == nullptr) return;
        std::visit([&](auto member) { assign(this->*member, *value); }, profile_field(key));
    };
    // 1-2: open-ended upgrades, with the migration of older profiles.
    infinite_skill_levels =
        profile.get(keys::profile::INFINITE_SKILL_LEVELS, engine::Dictionary()).as_dictionary();
    if (const engine::Variant* old_tags = profile.getptr(engine::Variant(keys::profile::SKILL_TAGS))) {
        const engine::Dictionary stored = old_tags->as_dictionary();
        for (std::string_view name : MIGRATED_INFINITE_SKILLS) {
            const engine::Variant key(name);
            if (!infinite_skill_levels.has(key) && stored.has(key)) {
                infinite_skill_levels.set(key, stored.get(key).as_int());
            }
        }
    }
    // 3: the skill tree; the stored skill tags are rebuilt, not taken.
    take_field(keys::profile::UNLOCKED_SKILLS);
    skill_tags.clear();
    saved_skill_dict = profile.get(keys::profile::SAVED_SKILL_DICT, engine::Dictionary()).as_dictionary();
    needs_skill_rebuild = true;
    rebuild_skill_tags_from_saved_skills();
    // 4-5.
    take_field(keys::profile::ACHIEVEMENTS);
    take_field(keys::profile::TUTORIAL);
    take_field(keys::profile::STARTING_PARTY);
    take_field(keys::profile::DISABLED_HEROES);
    take_field(keys::profile::DISABLED_ITEMS);
    take_field(keys::profile::TOTAL_SKILL_POINTS_EARNED);
    if (!profile.has(keys::profile::SKILL_POINTS) && total_skill_points_earned > 0) {
        skill_points = std::min(total_skill_points_earned, OLD_PROFILE_SKILL_POINTS_LIMIT);
    }
    // 6-9.
    take_field(keys::profile::SKILL_POINTS);
    take_field(keys::profile::KNOWN_SYNERGIES);
    take_field(keys::profile::GLOSSARY_UNLOCKS);
    take_field(keys::profile::GLOSSARY_COUNTS);
    take_field(keys::profile::LAST_MODE_SELECT);
    take_field(keys::profile::EVENTS);
    autoplay_settings = profile.has(keys::profile::AUTOPLAY_SETTINGS)
                            ? profile.get(keys::profile::AUTOPLAY_SETTINGS).as_dictionary().duplicate(true)
                            : autoplay_settings.duplicate(true);
    take_field(keys::profile::FULL_GAME_SKILL_POINTS_EARNED);
    take_field(keys::profile::LAST_GAME_SETTINGS);
    take_field(keys::profile::LOADOUTS);
    if (loadouts.size() < LOADOUT_COUNT) {
        loadouts = empty_loadouts();
    }
    take_field(keys::profile::SELECTED_LOADOUT);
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
