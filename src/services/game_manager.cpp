/*
 * Holds the game-wide state: settings, player progress, resources and the current run's counters,
 * and tells listeners of changes through signals. The constructor fills in defaults; the services
 * made elsewhere are then handed in through setters, whose getters report a missing one. Entering
 * the tree connects the window signals, and the first ready call runs the start-up, which loads
 * profile and settings through the file manager and then settles the locale. After that, resource
 * changes follow one path: limit the amount, store it, then emit the new value. Profile and
 * settings are written through the file manager, which may be null.
 */
#include "services/game_manager.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/i18n/translation_server.h"
#include "engine/input/input_event.h"
#include "engine/io/file_system.h"
#include "engine/os/os.h"
#include "engine/scene/scene_tree.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/record_loader.h"
#include "resources/tree_servers.h"
#include "services/file_manager.h"

namespace game {

namespace {

int64_t clamp_int(int64_t value, int64_t low, int64_t high) {
    return value < low ? low : (value > high ? high : value);
}

} // namespace

// Overflow needs both operands to have the same sign, so the sign of b alone tells which end was
// passed: the maximum plus 1 stays at the maximum, the minimum plus -1 stays at the minimum.
int64_t GameManager::saturating_add(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return out;
}

int64_t GameManager::saturating_mul(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_mul_overflow(a, b, &out)) {
        // A product that overflows has no zero operand, so comparing the two signs gives the
        // direction: unlike signs end at the minimum, like signs at the maximum.
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return out;
}

// Leaves a usable default state before the node is in a tree; nothing is read from the player's
// files until _startup. The file manager is borrowed, not owned, and may be null, which is why its
// uses in _startup are guarded.
GameManager::GameManager(FileManager* file_manager)
    : engine::Node("GameManager"), file_manager_(file_manager) {
    add_to_group(engine::StringName(GROUP));
    // The node keeps working while the tree is paused, so the escape action is still heard then.
    set_process_mode(PROCESS_MODE_ALWAYS);
    set_physics_process(true);
    set_process_input(true);
    progress_.achievements = empty_achievements();
    settings_ = init_settings();
    setup_.autoplay_settings = default_autoplay_settings();
    setup_.last_game_settings = default_last_game_settings();
    setup_.default_loadout = make_default_loadout();
    setup_.loadouts = empty_loadouts();
    init_tutorial();
    init_glossary();
    load_hero_resources();
}

// The flag matters as much as the generator: once it is set, a later set_rng no longer replaces
// what was handed in here.
void GameManager::set_hero_gen(HeroGen heroes) {
    heroes_ = std::move(heroes);
    heroes_handed_ = true;
}

const HeroGen& GameManager::heroes() const {
    if (!heroes_handed_) ConnectionFaults::missing("hero generator", "game state");
    return heroes_;
}

void GameManager::set_ascensions(std::shared_ptr<AscensionManager> builder) {
    ascensions_ = std::move(builder);
}

// The returned pointer is borrowed: ownership stays with the shared pointer held here, and a later
// set_ascensions may end the object's life. Callers must expect null when nothing was handed in.
AscensionManager* GameManager::ascensions() const {
    if (!ascensions_) ConnectionFaults::missing("ascension builder", "game state");
    return ascensions_.get();
}

namespace {

// What `get` gives of the game state `gm` for `where`; a missing game state is reported, and gives null.
template <class T>
T* handed_by(const GameManager* gm, std::string_view where, T* (GameManager::*get)() const) {
    if (gm == nullptr) {
        ConnectionFaults::missing("game state", where);
        return nullptr;
    }
    // The getter makes its own report when the service is missing, so a null result has been
    // reported whichever of the two was absent.
    return (gm->*get)();
}

} // namespace

AscensionManager* GameManager::ascensions_of(const GameManager* gm, std::string_view where) {
    return handed_by(gm, where, &GameManager::ascensions);
}

void GameManager::set_rng(std::shared_ptr<RNG> streams) {
    rng_ = std::move(streams);
    // Until the root's generator is handed over, the stand-in one draws from these streams too.
    if (!heroes_handed_) heroes_ = rng_ ? HeroGen(*rng_) : HeroGen();
}

RNG* GameManager::rng() const {
    if (!rng_) ConnectionFaults::missing("random streams", "game state");
    return rng_.get();
}

RNG* GameManager::rng_of(const GameManager* gm, std::string_view where) {
    return handed_by(gm, where, &GameManager::rng);
}

void GameManager::set_records(std::shared_ptr<RecordLoader> records) {
    records_ = std::move(records);
}

// The missing case is left to RecordLoader::required, unlike the other getters here, which report
// it themselves.
RecordLoader* GameManager::records() const {
    return RecordLoader::required(records_.get(), "game state");
}

RecordLoader* GameManager::records_of(const GameManager* gm, std::string_view where) {
    if (gm == nullptr) {
        ConnectionFaults::missing("game state", where);
        return nullptr;
    }
    return gm->records();
}

// The handlers capture this object, so they must be gone before its members are. The settings and
// locale connections last from start-up until here; the other two are normally cut on leaving the
// tree already.
GameManager::~GameManager() {
    settings_connection_.disconnect();
    locale_connection_.disconnect();
    close_connection_.disconnect();
    back_connection_.disconnect();
}

NumberStyle GameManager::number_style() const {
    // Read for every number shown (unit health each frame, every hit): by a name interned once, which
    // finds the entry without hashing its text.
    static const engine::StringName use_sci_notation(keys::setting::USE_SCI_NOTATION);
    // Settings without this key fall back to the key's start value, so number formatting works
    // with an incomplete dictionary too.
    if (const engine::Variant* on = settings_.getptr(use_sci_notation)) return {on->as_bool()};
    return {keys::setting_start_value(keys::setting::USE_SCI_NOTATION).as_bool()};
}

// Runs at each entry into the tree and pairs with _exit_tree, so a node that is taken out and put
// back has one connection per signal. The rest of the start-up sits behind started_ and is not
// repeated.
void GameManager::_enter_tree() {
    engine::SceneTree* tree = get_tree();
    close_connection_ = tree->close_requested.connect(this, [tree] { tree->quit(); });
    back_connection_ = tree->go_back_requested.connect(this, [this] { mobile_back_requested(); });
}

void GameManager::_ready() {
    if (!started_) _startup();
}

void GameManager::_exit_tree() {
    close_connection_.disconnect();
    back_connection_.disconnect();
}

void GameManager::_physics_process(double /*delta*/) {
    // One decay step of the recent ultimates about every 2.5 seconds.
    if (battle_.recent_ults <= 0.0) return;
    // The timer counts physics ticks up to ULT_RESET_TICKS, and the tick after that takes the
    // step.
    if (battle_.ult_reset_timer < ULT_RESET_TICKS) {
        ++battle_.ult_reset_timer;
        return;
    }
    battle_.ult_reset_timer = 0;
    // The floor at zero handles fractional amounts: 1.5 goes to 0.5, then to 0. The timer was
    // cleared in the same step, so the next ultimate starts with a full interval.
    battle_.recent_ults = std::max(0.0, battle_.recent_ults - 1.0);
}

void GameManager::_input(const engine::InputEvent& event) {
    if (event.is_action_pressed(engine::StringName("escape"))) {
        esc_pressed();
        return;
    }
    if (DEBUG_MODE && event.is_action_pressed(engine::StringName("ui_home"))) {
        tree_texts(*this, "GameManager").set_locale("zh");
    }
}

void GameManager::_startup() {
    // Set before any work, so that entering the tree again cannot reload the files over the live
    // state.
    started_ = true;
    // 1-3: the platform.
    session_.os_language = engine::OS::get_locale_language();
    if (engine::OS::has_feature("mobile")) session_.system = "Mobile";
    set_process_mode(PROCESS_MODE_ALWAYS);
    // 4-7: start state.
    init_tutorial();
    init_glossary();
    progress_.achievements = empty_achievements();
    if (engine::AudioServer* audio = tree_audio(*this, "GameManager")) {
        audio->set_bus_volume_linear(engine::AudioServer::BUS_MASTER, START_MASTER_VOLUME);
    }
    // Must come before load_settings, which fills in just the keys this dictionary already holds;
    // a setting missing here would be ignored in the file.
    settings_ = init_settings();
    // 8-10: the files.
    bool locale_in_file = false;
    if (file_manager_ != nullptr) {
        profile_ = file_manager_->load_player_data(profile_defaults());
        locale_in_file = file_manager_->load_settings(settings_);
        // Connected after the load, so from here on each settings_changed hands the whole
        // dictionary to the file manager, which queues it for its writer.
        settings_connection_ = settings_changed.connect(this, [this] {
            if (file_manager_ != nullptr) file_manager_->save_settings(settings_);
        });
    } else {
        engine::push_error(
            "GameManager started without a FileManager: the profile and settings are not kept");
        profile_ = engine::Dictionary();
    }
    // An empty profile means a first start or a file that could not be used; the defaults set
    // above then stand.
    if (!profile_.is_empty()) load_profile_data();
    // 11: endless mode.
    const engine::Array unlocked =
        progress_.achievements.get(keys::achievements::UNLOCKED, engine::Array()).as_array();
    // Has to follow load_profile_data, which brings in the stored achievements. The match ignores
    // letter case and accepts the text anywhere in the tag, so "Act_Quest3" counts; one hit is
    // enough.
    for (const engine::Variant& tag : unlocked) {
        if (engine::to_lower(tag.as_string()).find("quest3") != std::string::npos) {
            progress_.endless_unlocked = true;
            break;
        }
    }
    // 12-15: the locale.
    if (!locale_in_file) {
        // Order of choice for the language: the settings file, then the locale kept in the
        // profile, then the system's language.
        if (profile_.is_empty()) {
            settings_.set(keys::setting::LOCALE, session_.os_language);
        } else {
            settings_.set(keys::setting::LOCALE,
                          profile_.get(keys::profile::SELECTED_LOCALE, session_.os_language));
        }
    }
    const std::string stored_locale = settings_.get(keys::setting::LOCALE, "").as_string();
    const std::string locale = _normalize_locale(stored_locale);
    settings_.set(keys::setting::LOCALE, locale);
    // Writes back when the file had no locale or when normalising changed it. A settings file with
    // unreadable parts is left alone until the player changes a setting.
    if ((!locale_in_file || locale != stored_locale) && file_manager_ != nullptr &&
        !file_manager_->keeps_settings_file()) {
        file_manager_->save_settings(settings_);
    }
    session_.default_font = engine::Font::load(DEFAULT_FONT_PATH);
    session_.lana_font = engine::Font::load(LANA_FONT_PATH);
    // Each change of language sets the theme's font and the separators of the per-frame number
    // formatter (unit health), so every number on screen is written as the language writes it.
    engine::TranslationServer& texts = tree_texts(*this, "GameManager");
    locale_connection_ = texts.locale_changed.connect(this, [this, &texts] {
        const std::string& current = texts.get_locale();
        update_locale_font(current);
        DataCatalog::set_number_locale(current);
    });
    texts.set_locale(locale);
    // Applied directly as well as in the handler, so font and separators are right at start-up
    // whether or not set_locale emits a change.
    update_locale_font(locale);
    DataCatalog::set_number_locale(locale);
    // The very first start (no profile file, no backup, no temporary file) writes the start profile,
    // so the player's folder holds both files from the first run on. A broken profile is never
    // overwritten here.
    if (profile_.is_empty() && file_manager_ != nullptr) {
        // An empty profile alone does not prove a first start, since a failed load looks the same.
        // Any of the three files on disk means there was a profile, and nothing is written.
        const std::string path = file_manager_->profile_path();
        engine::FileSystem& fs = engine::FileSystem::current();
        if (!fs.exists(path) && !fs.exists(path + std::string(FileManager::PROFILE_BACKUP_SUFFIX)) &&
            !fs.exists(path + std::string(FileManager::PROFILE_TEMP_SUFFIX))) {
            save_profile();
        }
    }
    // 16: the engine time scale.
    set_time_scale(DEFAULT_GAME_SPEED);
}

// --- Event counters ----------------------------------------------------------------------------

void GameManager::event_report(std::string_view event_name, double event_amount, bool record) {
    event_report_interned(engine::StringName(event_name), event_amount, record);
}

void GameManager::event_report_interned(const engine::StringName& interned, double event_amount,
                                        bool record) {
    // Recorded events add to the lasting progress, the others to the counters of the current run;
    // the same name can have a separate total in each.
    engine::Dictionary& store = record ? progress_.events : run_.temp_events;
    // Found by its interned name; a new counter is kept under its text.
    const std::string_view event_name = interned.str();
    engine::Variant* old = store.getptr(interned);
    // A counter at 4 reported with 1.5 becomes 5.5, and listeners get both 1.5 and 5.5. The total
    // is stored before the signal and passed as a copy, so a listener may report further events
    // without upsetting this one.
    const double total = old != nullptr ? old->as_float() + event_amount : event_amount;
    if (old != nullptr)
        *old = total;
    else
        store.set(engine::Variant(event_name), total);
    // The interned text stays put, so listeners are handed it without a copy.
    event_occured.emit(interned.str(), event_amount, total);
}

// --- Coins and resources ----------------------------------------------------------------------

int64_t GameManager::sanitize_coins(const engine::Variant& value) {
    if (!value.is_num()) return 0;
    const double v = value.as_float();
    if (std::isnan(v) || !(v > 0.0)) return 0;
    // The cap is tested before the conversion below, because converting a double beyond the int64
    // range is undefined.
    if (std::isinf(v) || v >= static_cast<double>(COIN_HARD_CAP)) return COIN_HARD_CAP;
    // Whole numbers are returned as they are, without a detour through double, which cannot hold
    // every large integer exactly.
    if (value.is_int()) return value.as_int();
    return static_cast<int64_t>(std::trunc(v));
}

void GameManager::set_coin_balance(const engine::Variant& value, bool notify) {
    resources_.coins = sanitize_coins(value);
    if (notify) coins_changed.emit(resources_.coins);
}

void GameManager::apply_coin_change(int64_t amount) {
    // The comparisons below rely on a balance between 0 and the cap: only then can neither the
    // subtraction from the cap nor the negation overflow.
    resources_.coins = sanitize_coins(resources_.coins);
    if (amount >= 0) {
        resources_.coins =
            amount >= COIN_HARD_CAP - resources_.coins ? COIN_HARD_CAP : resources_.coins + amount;
    } else {
        // Compares before adding, so even the lowest int64 amount cannot overflow. With 30 coins,
        // -50 is at most -30 and gives 0, while -10 leaves 20.
        resources_.coins = amount <= -resources_.coins ? 0 : resources_.coins + amount;
    }
}

// Adds a signed amount and limits the result, so it does not fail for lack of funds;
// spend_resource is the call that refuses. An unknown name changes nothing and emits nothing.
void GameManager::change_resource(std::string_view resource_name, int64_t amount) {
    if (resource_name == "coins") {
        apply_coin_change(amount);
        // Carries the amount asked for, even when the cap or zero cut the real change short.
        event_report("coins_collected", static_cast<double>(amount), false);
        coins_changed.emit(resources_.coins);
    } else if (resource_name == "wood") {
        // The saturating sum comes first because a plain one could overflow before the clamp sees
        // it.
        resources_.wood = clamp_int(saturating_add(resources_.wood, amount), 0, BUILDING_RESOURCE_MAX);
        wood_changed.emit(resources_.wood);
    } else if (resource_name == "ore") {
        resources_.ore = clamp_int(saturating_add(resources_.ore, amount), 0, BUILDING_RESOURCE_MAX);
        ore_changed.emit(resources_.ore);
    } else if (resource_name == "supply_current" || resource_name == "supply_max") {
        int64_t& value =
            resource_name == "supply_current" ? resources_.supply_current : resources_.supply_max;
        value = clamp_int(saturating_add(value, amount), 0, SUPPLY_LIMIT);
        // One signal carries both supply values, whichever of them changed.
        supply_changed.emit(resources_.supply_current, resources_.supply_max);
    } else if (resource_name == "skill_points") {
        progress_.skill_points =
            clamp_int(saturating_add(progress_.skill_points, amount), 0, SKILL_POINTS_MAX);
        // The two earned totals take the full amount, even where the spendable points were stopped
        // at their maximum.
        progress_.total_skill_points_earned = saturating_add(progress_.total_skill_points_earned, amount);
        progress_.full_game_skill_points_earned =
            saturating_add(progress_.full_game_skill_points_earned, amount);
        if (run_.game_active) event_report("skill_gems_collected", static_cast<double>(amount), false);
        save_profile();
        skill_points_changed.emit(progress_.skill_points);
    }
}

bool GameManager::check_resource(std::string_view resource_name, int64_t amount) const {
    if (resource_name == "coins") return amount >= 0 && sanitize_coins(resources_.coins) >= amount;
    if (resource_name == "wood") return resources_.wood >= amount;
    if (resource_name == "ore") return resources_.ore >= amount;
    if (resource_name == "skill_points") return progress_.skill_points >= amount;
    if (resource_name == "supply_current")
        return saturating_add(resources_.supply_current, amount) <= resources_.supply_max;
    return false;
}

// Checks first and changes nothing on failure, so false means the balance is untouched and no
// signal went out.
bool GameManager::spend_resource(std::string_view resource_name, int64_t amount) {
    if (!check_resource(resource_name, amount)) return false;
    if (resource_name == "coins") {
        // The check has just compared this same sanitised balance with the amount, so the result
        // cannot fall below zero.
        resources_.coins = sanitize_coins(resources_.coins) - amount;
        coins_changed.emit(resources_.coins);
    } else if (resource_name == "wood") {
        resources_.wood -= amount;
        wood_changed.emit(resources_.wood);
    } else if (resource_name == "ore") {
        resources_.ore -= amount;
        ore_changed.emit(resources_.ore);
    } else if (resource_name == "skill_points") {
        progress_.skill_points -= amount;
        skill_points_changed.emit(progress_.skill_points);
    } else if (resource_name == "supply_current") {
        // Supply is kept within 0..50 like every other supply change.
        resources_.supply_current = clamp_int(resources_.supply_current + amount, 0, SUPPLY_LIMIT);
        // A negative amount gives supply back; the store's statistic is updated just when heroes
        // are added.
        if (amount > 0) {
            if (StoreStatsInterface* store = steam_manager_.get()) {
                store->set_statistic("active_heroes", resources_.supply_current, false);
            }
        }
        // Compares with the fixed limit, not with supply_max, so filling a party whose maximum is
        // still lower does not count.
        if (resources_.supply_current == SUPPLY_LIMIT) {
            event_report("active_heroes", static_cast<double>(SUPPLY_LIMIT), false);
            if (StoreStatsInterface* store = steam_manager_.get())
                store->set_statistic("maxed_party", 1, true);
        }
        supply_changed.emit(resources_.supply_current, resources_.supply_max);
    }
    return true;
}

// --- Party queries ---------------------------------------------------------------------------

double GameManager::get_party_average_level() const {
    // The character manager's live figure wins when there is one; the stored party is the
    // fallback.
    if (const CharacterManagerInterface* director = character_manager.get()) {
        return director->get_average_hero_level();
    }
    if (run_.party_array.is_empty()) return 3.0;
    double sum = 0.0;
    for (const engine::Variant& hero : run_.party_array) {
        sum += hero.as_dictionary().get(keys::LEVEL, 0).as_float();
    }
    // Rounds down: levels 4, 5 and 5 average 4.67 and give 4. A hero without a level counts as 0,
    // and the result is held at 1 or more.
    const double mean = std::floor(sum / static_cast<double>(run_.party_array.size()));
    return std::max(1.0, mean);
}

// Uses the same order of sources as the average level, so both figures describe the same party.
int64_t GameManager::get_party_hero_count() const {
    if (const CharacterManagerInterface* director = character_manager.get()) {
        return director->get_active_hero_count();
    }
    return run_.party_array.size();
}

} // namespace game
