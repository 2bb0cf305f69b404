// Profile and settings of the game state: what goes into the profile, how a loaded profile is applied,
// the settings defaults and the locale chosen at start-up.

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/i18n/translation_server.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "resources/tree_servers.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <variant>

namespace game {

namespace {

// The match is exact and case-sensitive, so a code with a region counts as supported only if the
// list holds it in that very form; _normalize_locale() does the shortening and mapping.
bool is_supported_locale(std::string_view locale) {
    for (std::string_view supported : GameManager::added_languages) {
        if (supported == locale) return true;
    }
    return false;
}

using Progress = GameManager::Progress;
using Setup = GameManager::Setup;
using ProfileField =
    std::variant<int64_t Progress::*, engine::Dictionary Progress::*, engine::Array Progress::*,
                 int64_t Setup::*, engine::Dictionary Setup::*, engine::Array Setup::*>;

// The field of the game state's progress or setup each profile key is written from and read into
// (every key of the profile table but the version and the locale, which are not fields).
constexpr std::pair<std::string_view, ProfileField> PROFILE_FIELDS[] = {
    {keys::profile::TOTAL_SKILL_POINTS_EARNED, &Progress::total_skill_points_earned},
    {keys::profile::SKILL_POINTS, &Progress::skill_points},
    {keys::profile::UNLOCKED_SKILLS, &Progress::unlocked_skills},
    {keys::profile::SAVED_SKILL_DICT, &Progress::saved_skill_dict},
    {keys::profile::INFINITE_SKILL_LEVELS, &Progress::infinite_skill_levels},
    {keys::profile::SKILL_TAGS, &Progress::skill_tags},
    {keys::profile::ACHIEVEMENTS, &Progress::achievements},
    {keys::profile::TUTORIAL, &Progress::tutorial},
    {keys::profile::STARTING_PARTY, &Setup::starting_party},
    {keys::profile::DISABLED_HEROES, &Setup::disabled_heroes},
    {keys::profile::DISABLED_ITEMS, &Setup::disabled_items},
    {keys::profile::KNOWN_SYNERGIES, &Progress::known_synergies},
    {keys::profile::GLOSSARY_UNLOCKS, &Progress::glossary_unlocks},
    {keys::profile::GLOSSARY_COUNTS, &Progress::glossary_counts},
    {keys::profile::LAST_MODE_SELECT, &Setup::last_mode_select},
    {keys::profile::EVENTS, &Progress::events},
    {keys::profile::AUTOPLAY_SETTINGS, &Setup::autoplay_settings},
    {keys::profile::FULL_GAME_SKILL_POINTS_EARNED, &Progress::full_game_skill_points_earned},
    {keys::profile::LAST_GAME_SETTINGS, &Setup::last_game_settings},
    {keys::profile::LOADOUTS, &Setup::loadouts},
    {keys::profile::SELECTED_LOADOUT, &Setup::selected_loadout},
};

// Runs at compile time for the static_assert below. The loop proves that no key lacks a field; the
// size comparison then rules out a surplus or doubled row in PROFILE_FIELDS.
constexpr bool every_profile_key_has_a_field() {
    for (const keys::KeyValue& entry : keys::PROFILE_KEYS) {
        if (entry.key == keys::profile::VERSION || entry.key == keys::profile::SELECTED_LOCALE) continue;
        if (std::find_if(std::begin(PROFILE_FIELDS), std::end(PROFILE_FIELDS), [&](const auto& field) {
                return field.first == entry.key;
            }) == std::end(PROFILE_FIELDS))
            return false;
    }
    // The 2 stands for the version and the locale, which the loop skips: 21 rows here must meet 23
    // keys. A third key without a field needs both the skip and this number changed.
    return std::size(PROFILE_FIELDS) + 2 == keys::PROFILE_KEYS.size();
}
static_assert(every_profile_key_has_a_field(), "a profile key has no field, or a field no key");

// The field of a profile key (every key has one, checked above).
ProfileField profile_field(std::string_view key) {
    for (const auto& [name, field] : PROFILE_FIELDS)
        if (name == key) return field;
    // Reached only for a key without a row, such as the version or the locale. save_profile()
    // handles those two before it asks for a field, and load_profile_data() asks only for keys in
    // the table.
    return PROFILE_FIELDS[0].second;
}

// The field a member names, in the record it belongs to.
template <class T> T& field_of(Progress& progress, Setup&, T Progress::*member) {
    // The type of the member pointer picks between the two overloads, so a std::visit lambda can
    // pass both records and get the right one without knowing which it is.
    return progress.*member;
}
template <class T> T& field_of(Progress&, Setup& setup, T Setup::*member) {
    return setup.*member;
}

// The three assign() overloads are chosen by the field's type. The visitor in load_profile_data()
// is compiled for all six alternatives of ProfileField, so a new field type needs an overload here
// too.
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
    progress_.tutorial = default_tutorial();
}

void GameManager::init_glossary() {
    progress_.glossary_unlocks = keys::starter_glossary();
}

// Adds each target once and saves at once. A target already in the list returns before
// save_profile(), so showing the same entry again costs no file write.
void GameManager::unlock_glossary(std::string_view target) {
    const engine::Variant key(target);
    if (progress_.glossary_unlocks.has(key)) return;
    progress_.glossary_unlocks.push_back(key);
    save_profile();
}

// Turns a stored or system locale into a code the game has texts for, going from the exact match
// over fixed language families to the bare language, and to "en" when nothing fits.
std::string GameManager::_normalize_locale(const engine::Variant& locale_value) {
    const std::string locale =
        engine::replace(locale_value.is_nil() ? "" : locale_value.as_string(), "-", "_");
    // Must come before the prefix tests: they would otherwise send each listed code that begins
    // with "es" or "pt" to the single variant named there.
    if (is_supported_locale(locale)) return locale;
    if (engine::begins_with(locale, "es")) return "es_419";
    if (engine::begins_with(locale, "pt")) return "pt_BR";
    if (engine::begins_with(locale, "zh")) {
        // Region or script decides the Chinese variant: "zh-HK" becomes "zh_HK" and gives "zh_TW",
        // while "zh_CN" has none of the three marks and gives "zh".
        const bool traditional = engine::contains(locale, "TW") || engine::contains(locale, "HK") ||
                                 engine::contains(locale, "Hant");
        return traditional ? "zh_TW" : "zh";
    }
    // Drops everything from the first underscore on, so "fr_CA" is tried again as "fr". A locale
    // without an underscore is tried whole.
    const size_t cut = locale.find('_');
    const std::string language = cut == std::string::npos ? locale : locale.substr(0, cut);
    if (is_supported_locale(language)) return language;
    return "en";
}

engine::Dictionary GameManager::profile_defaults() {
    return keys::start_dictionary(keys::PROFILE_KEYS);
}

// Holds are counted, so they may nest. While the count is above 0, save_profile() and
// rebuild_skill_tags_from_saved_skills() only note that they were asked for; each hold needs one
// release_profile_writes().
void GameManager::hold_profile_writes() {
    ++profile_write_holds_;
}

void GameManager::release_profile_writes() {
    // With two holds the first release goes from 2 to 1 and returns, and the second reaches 0 and
    // does the waiting work. A release without a hold stops at the first test, so the count cannot
    // drop below 0.
    if (profile_write_holds_ == 0 || --profile_write_holds_ > 0) return;
    // The rebuild has to run before the save, because save_profile() writes skill_tags and would
    // otherwise store the old ones. The count is already 0 here, so both calls do their work
    // instead of waiting again.
    if (skill_tags_rebuild_waiting_) {
        skill_tags_rebuild_waiting_ = false;
        rebuild_skill_tags_from_saved_skills();
    }
    if (profile_write_waiting_) {
        profile_write_waiting_ = false;
        save_profile();
    }
}

// Copies the live fields into profile_ and hands it to the file manager. However many calls come
// during a hold, they end in one write at the last release.
void GameManager::save_profile() {
    if (profile_write_holds_ > 0) {
        profile_write_waiting_ = true;
        return;
    }
    for (const keys::KeyValue& entry : keys::PROFILE_KEYS) {
        const engine::Variant key(entry.key);
        if (entry.key == keys::profile::VERSION) {
            profile_.set(key, GAME_VERSION);
        } else if (entry.key == keys::profile::SELECTED_LOCALE) {
            // The locale chosen in the settings wins; without one, the locale the translation
            // server currently uses is stored.
            const engine::Variant* locale = settings_.getptr(engine::Variant(keys::setting::LOCALE));
            profile_.set(key, locale != nullptr ? locale->as_string()
                                                : tree_texts(*this, "GameManager").get_locale());
        } else {
            std::visit([&](auto member) { profile_.set(key, field_of(progress_, setup_, member)); },
                       profile_field(entry.key));
        }
    }
    // Without a file manager profile_ is still brought up to date, but nothing is written.
    if (file_manager_ != nullptr) file_manager_->save_player_data(profile_);
}

void GameManager::check_profile_ranges() {
    // Values used as indices or counts must be in range; a bad one falls back to its default.
    if (setup_.loadouts.size() >= LOADOUT_COUNT) {
        for (int64_t i = 0; i < setup_.loadouts.size(); ++i) {
            if (setup_.loadouts[i].is_dictionary()) continue;
            engine::push_warning("Replaced profile loadout {} that is not a dictionary", i);
            setup_.loadouts[i] = engine::Dictionary();
        }
    }
    if (setup_.selected_loadout < 0 || setup_.selected_loadout >= LOADOUT_COUNT) {
        engine::push_warning("Replaced profile value out of range for key selected_loadout: {}",
                             setup_.selected_loadout);
        setup_.selected_loadout = 0;
    }
    if (setup_.last_mode_select < 0 || setup_.last_mode_select > 1) {
        engine::push_warning("Replaced profile value out of range for key last_mode_select: {}",
                             setup_.last_mode_select);
        setup_.last_mode_select = 0;
    }
    if (progress_.skill_points < 0 || progress_.skill_points > SKILL_POINTS_MAX) {
        engine::push_warning("Replaced profile value out of range for key skill_points: {}",
                             progress_.skill_points);
        // Unlike the values above, this one is clamped to the nearer limit: -5 becomes 0, but a
        // number above SKILL_POINTS_MAX becomes that maximum, so the player does not lose all
        // points.
        progress_.skill_points = progress_.skill_points < 0 ? 0 : SKILL_POINTS_MAX;
    }
    for (auto [key, total] : std::initializer_list<std::pair<std::string_view, int64_t*>>{
             {keys::profile::TOTAL_SKILL_POINTS_EARNED, &progress_.total_skill_points_earned},
             {keys::profile::FULL_GAME_SKILL_POINTS_EARNED, &progress_.full_game_skill_points_earned}}) {
        if (*total >= 0) continue;
        engine::push_warning("Replaced profile value out of range for key {}: {}", key, *total);
        *total = 0;
    }
    // Event totals are finite numbers, kill counts and levels whole numbers of at least 0: a NaN, an
    // infinity or a negative count read from the file is dropped (the entry starts again from
    // nothing), with a warning naming it.
    const auto drop_bad_counts = [](engine::Dictionary& counts, std::string_view what, bool whole) {
        // Bad names are collected first and erased in a second loop, because erasing from the
        // dictionary while iterating over it could upset the iteration.
        engine::Array bad;
        for (const auto& [name, value] : counts) {
            // With whole set, the value must be an integer of at least 0, so a float 3.0 is
            // dropped as well. Without it any finite number passes, including -2.5.
            const bool number = whole ? value.is_int() && value.as_int() >= 0 : value.is_num();
            if (number && std::isfinite(value.as_float())) continue;
            engine::push_warning("Dropped profile {} entry {}: {} is not a count", what, name.as_string(),
                                 value.stringify());
            bad.push_back(name);
        }
        for (const engine::Variant& name : bad)
            counts.erase(name);
    };
    drop_bad_counts(progress_.events, keys::profile::EVENTS, false);
    drop_bad_counts(progress_.glossary_counts, keys::profile::GLOSSARY_COUNTS, true);
    drop_bad_counts(progress_.infinite_skill_levels, keys::profile::INFINITE_SKILL_LEVELS, true);
}

// Moves profile_ into the progress and setup fields. The order matters: skill data comes before
// the tag rebuild, the points total before the estimate made from it, and the range checks last,
// once the fields are filled.
void GameManager::load_profile_data() {
    // A key missing from the profile leaves the field as it is, so values set before loading act
    // as the defaults.
    auto take_field = [this](std::string_view key) {
        const engine::Variant* value = profile_.getptr(engine::Variant(key));
        if (value == nullptr) return;
        std::visit([&](auto member) { assign(field_of(progress_, setup_, member), *value); },
                   profile_field(key));
    };
    // 1-2: open-ended upgrades, with the migration of older profiles.
    progress_.infinite_skill_levels =
        profile_.get(keys::profile::INFINITE_SKILL_LEVELS, engine::Dictionary()).as_dictionary();
    // Older profiles kept these levels among the skill tags. A stored tag of 7 becomes level 7,
    // but only if the skill has no level yet, so a newer value is never overwritten. This must
    // precede the rebuild, which adds the levels to the tags.
    if (const engine::Variant* old_tags = profile_.getptr(engine::Variant(keys::profile::SKILL_TAGS))) {
        const engine::Dictionary stored = old_tags->as_dictionary();
        for (std::string_view name : MIGRATED_INFINITE_SKILLS) {
            const engine::Variant key(name);
            if (!progress_.infinite_skill_levels.has(key) && stored.has(key)) {
                progress_.infinite_skill_levels.set(key, stored.get(key).as_int());
            }
        }
    }
    // 3: the skill tree; the stored skill tags are rebuilt, not taken.
    take_field(keys::profile::UNLOCKED_SKILLS);
    progress_.skill_tags.clear();
    progress_.saved_skill_dict =
        profile_.get(keys::profile::SAVED_SKILL_DICT, engine::Dictionary()).as_dictionary();
    // Leaves a mark for repair_skill_save_from_nodes(), which later refills the saved skills from
    // the actual skill nodes. Until then the rebuild below gives tags from the stored data.
    progress_.needs_skill_rebuild = true;
    rebuild_skill_tags_from_saved_skills();
    // 4-5.
    take_field(keys::profile::ACHIEVEMENTS);
    take_field(keys::profile::TUTORIAL);
    take_field(keys::profile::STARTING_PARTY);
    take_field(keys::profile::DISABLED_HEROES);
    take_field(keys::profile::DISABLED_ITEMS);
    take_field(keys::profile::TOTAL_SKILL_POINTS_EARNED);
    // Estimates the free points of a profile that has no such key from the total earned, up to a
    // limit. The total must have been taken already; take_field() below then finds no key and
    // keeps the estimate.
    if (!profile_.has(keys::profile::SKILL_POINTS) && progress_.total_skill_points_earned > 0) {
        progress_.skill_points =
            std::min(progress_.total_skill_points_earned, OLD_PROFILE_SKILL_POINTS_LIMIT);
    }
    // 6-9.
    take_field(keys::profile::SKILL_POINTS);
    take_field(keys::profile::KNOWN_SYNERGIES);
    take_field(keys::profile::GLOSSARY_UNLOCKS);
    take_field(keys::profile::GLOSSARY_COUNTS);
    take_field(keys::profile::LAST_MODE_SELECT);
    take_field(keys::profile::EVENTS);
    // The deep duplicate keeps later changes to the live switches, nested ones included, out of
    // profile_ until the next save.
    setup_.autoplay_settings =
        profile_.has(keys::profile::AUTOPLAY_SETTINGS)
            ? profile_.get(keys::profile::AUTOPLAY_SETTINGS).as_dictionary().duplicate(true)
            : setup_.autoplay_settings.duplicate(true);
    take_field(keys::profile::FULL_GAME_SKILL_POINTS_EARNED);
    take_field(keys::profile::LAST_GAME_SETTINGS);
    take_field(keys::profile::LOADOUTS);
    // A list that is too short is replaced as a whole, so stored loadouts in it are not kept;
    // selected_loadout can then index any slot below LOADOUT_COUNT.
    if (setup_.loadouts.size() < LOADOUT_COUNT) {
        setup_.loadouts = empty_loadouts();
    }
    take_field(keys::profile::SELECTED_LOADOUT);
    check_profile_ranges();
}

// Puts progress and setup back to a new player's state, deletes the stored adventure and saves
// once at the end. The settings are not touched.
void GameManager::reset_profile() {
    if (file_manager_ != nullptr) file_manager_->delete_adventure_data();
    progress_.endless_unlocked = false;
    progress_.infinite_skill_levels = engine::Dictionary();
    progress_.skill_tags = engine::Dictionary();
    progress_.saved_skill_dict = engine::Dictionary();
    progress_.unlocked_skills = engine::Array();
    progress_.needs_skill_rebuild = true;
    // Runs after the unlocked skills and levels were emptied, so it yields no tags.
    rebuild_skill_tags_from_saved_skills();
    progress_.achievements = empty_achievements();
    progress_.tutorial = engine::Dictionary();
    setup_.starting_party = engine::Array();
    setup_.disabled_heroes = engine::Array();
    setup_.disabled_items = engine::Array();
    progress_.known_synergies = engine::Array();
    progress_.glossary_counts = engine::Dictionary();
    progress_.events = engine::Dictionary();
    progress_.total_skill_points_earned = 0;
    progress_.skill_points = 0;
    progress_.full_game_skill_points_earned = 0;
    setup_.last_mode_select = 0;
    setup_.selected_loadout = 0;
    setup_.autoplay_settings = default_autoplay_settings();
    setup_.last_game_settings = default_last_game_settings();
    setup_.loadouts = engine::Array();
    setup_.loadouts = empty_loadouts();
    init_glossary();
    save_profile();
}

} // namespace game
