/*
 * Keeps the difficulty tier and derives from it which enemies and bosses may appear, how many, and
 * at what level. Progress arrives as ticks from a timer, kills or raise_difficulty, or as a jump
 * to a tier; ticks move `scroll`, and crossing a threshold raises the tier. Map records and boss
 * minions are loaded either up front or on first use. A battle start clears the level snapshot, so
 * set_snapshot has to come after it to have an effect on that battle. Tier, wave and time changes
 * reach the player through show_readout.
 */
#include "scenes/managers/difficulty_manager.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "interfaces/adventure_battle_interface.h"
#include "resources/connection_faults.h"
#include "resources/keys/setting_keys.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "resources/tree_servers.h"
#include "scenes/objects/difficulty_readout.h"
#include "services/game_manager.h"

namespace game {

namespace {
double round_half_away(double v) {
    return std::round(v);
}
// The readout stands at the top left, under the HUD's bar and its trim.
constexpr float READOUT_X = 1.0f;
constexpr float READOUT_Y = 26.0f;
} // namespace

DifficultyManager::DifficultyManager(GameManager* game, RNG* rng, RecordLoader* records)
    : engine::Node("DifficultyManager"), game_manager(game), records(records), rng_(rng) {
    diff_timer_ = create_child<engine::Timer>("DiffTimer");
    diff_timer_->set_wait_time(DIFF_TIMER_SEC);
    // The timer keeps firing outside active play, so each timeout checks the run again. Adventure
    // mode takes no ticks from the clock, as its tier comes from the adventure object.
    diff_timer_->timeout.connect(this, [this] {
        GameManager* gm = _gm();
        if (gm == nullptr || gm->run().game_mode == GameManager::ADVENTURE || !gm->run().game_active) return;
        tick_difficulty();
    });
    readout_layer_ = create_child<engine::CanvasLayer>("ReadoutLayer");
    readout_layer_->set_layer(READOUT_LAYER);
    readout_ = readout_layer_->create_child<DifficultyReadout>();
    readout_->set_position(engine::Vector2(READOUT_X, READOUT_Y));
    show_readout();
}

GameManager* DifficultyManager::_gm() const {
    return game_manager;
}

RNG* DifficultyManager::_rng() const {
    if (rng_ == nullptr) ConnectionFaults::missing("random streams", "the difficulty manager");
    return rng_;
}

namespace {
// Map records by index: [0] falls back to map 1, [6] (the final-boss map) plays as the fortress.
constexpr std::array<const char*, 12> MAP_RECORDS{
    "resources/maps/map_01_deep_woods",       "resources/maps/map_01_deep_woods",
    "resources/maps/map_02_dusty_canyon",     "resources/maps/map_03_lost_caverns",
    "resources/maps/map_04_forgotten_temple", "resources/maps/map_05_burning_fortress",
    "resources/maps/map_05_burning_fortress", "resources/maps/map_07_blazing_forest",
    "resources/maps/map_08_ashen_cliffs",     "resources/maps/map_09_frozen_caves",
    "resources/maps/map_10_ruined_temple",    "resources/maps/map_11_dead_stronghold"};
} // namespace

// An index outside the table gives an empty reference instead of a load, so callers have to test
// the result.
engine::Ref<AdventureMap> DifficultyManager::map_record(RecordLoader& records, int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(MAP_RECORDS.size())) return {};
    return records.load<AdventureMap>(MAP_RECORDS[static_cast<size_t>(index)]);
}
// Loads every map and minion list at once. The minion lists are filled by calling minions_of for
// its side effect: it stores each list it builds in `boss_spawns`, so later calls find it there.
void DifficultyManager::load_content() {
    maps.clear();
    RecordLoader* loader = RecordLoader::required(records, "the difficulty manager's maps");
    if (loader == nullptr) return;
    for (size_t i = 0; i < MAP_RECORDS.size(); ++i)
        maps.push_back(map_record(*loader, static_cast<int64_t>(i)));
    boss_spawns.clear();
    if (!read_boss_spawn_paths()) return;
    for (const auto& [boss, paths] : boss_spawn_paths_)
        minions_of(boss);
}

// The lazy counterpart of load_content. `maps` gets its full size with empty references, because
// current_map_record treats an empty vector as having no maps but fills an empty slot on demand.
// Minion lists stay as paths until minions_of is asked for them.
void DifficultyManager::prepare_content() {
    maps.assign(MAP_RECORDS.size(), engine::Ref<AdventureMap>());
    boss_spawns.clear();
    read_boss_spawn_paths();
}

// Expects one JSON object that maps a boss name to an array of record paths. The old paths are
// cleared first, so after a failed read no boss has minions of its own and get_enemy draws from
// the map's mobs. Values that are not arrays, and array entries that are not strings, are skipped
// without a warning.
bool DifficultyManager::read_boss_spawn_paths() {
    boss_spawn_paths_.clear();
    std::string text;
    const std::string file = engine::path::join(engine::path::data_dir(), "resources/json/boss_spawns.json");
    if (engine::FileSystem::read_text(file, text) != engine::OK) {
        engine::push_warning("Could not read the boss minion lists " + file);
        return false;
    }
    const std::optional<engine::Variant> parsed = engine::JSON::parse(text);
    if (!parsed || !parsed->is_dictionary()) {
        engine::push_warning("The boss minion lists " + file + " are not a JSON object");
        return false;
    }
    const engine::Dictionary lists = parsed->as_dictionary();
    for (const engine::Variant& key : lists.keys()) {
        const engine::Variant value = lists.get(key, engine::Variant());
        if (!value.is_array()) continue;
        std::vector<std::string> paths;
        const engine::Array arr = value.as_array();
        for (int64_t i = 0; i < arr.size(); ++i)
            if (arr[i].is_string()) paths.push_back(arr[i].as_string());
        boss_spawn_paths_[key.as_string()] = std::move(paths);
    }
    return true;
}

// Returns null for a boss with no path list, which differs from a pointer to an empty list:
// get_enemy falls back to the map's mobs only on null. The pointer leads into the `boss_spawns`
// cache, so don't keep it across load_content or prepare_content, which clear that cache. Records
// that fail to load are left out of the list.
const std::vector<engine::Ref<CharClass>>* DifficultyManager::minions_of(std::string_view boss_name) {
    if (auto it = boss_spawns.find(std::string(boss_name)); it != boss_spawns.end()) return &it->second;
    auto paths = boss_spawn_paths_.find(std::string(boss_name));
    if (paths == boss_spawn_paths_.end()) return nullptr;
    std::vector<engine::Ref<CharClass>> classes;
    RecordLoader* loader = RecordLoader::required(records, "the difficulty manager's boss minions");
    if (loader == nullptr) return nullptr;
    for (const std::string& path : paths->second)
        if (engine::Ref<CharClass> cls = loader->load<CharClass>(path)) classes.push_back(cls);
    return &(boss_spawns[paths->first] = std::move(classes));
}

void DifficultyManager::_enter_tree() {
    GameManager* gm = _gm();
    // A node can enter the tree more than once. The flag keeps the signals from being connected
    // again, which would count each kill twice, and it also limits the adventure's tier jump to
    // the first entry.
    if (gm != nullptr && !connected_) {
        connected_ = true;
        gm->event_occured.connect(this,
                                  [this](const std::string& name, double, double) { mob_defeated(name); });
        gm->battle_started.connect(this, [this] { battle_started(); });
        gm->left_battle.connect(this, [this] { left_battle(); });
        gm->settings_changed.connect(this, [this] { new_settings(); });
        if (gm->run().game_mode == GameManager::ADVENTURE && adventure != nullptr)
            skip_to_difficulty(adventure->current_difficulty());
    }
    if (diff_timer_->is_stopped()) diff_timer_->start();
    new_settings();
}

void DifficultyManager::new_settings() {
    const GameManager* gm = _gm();
    readout_->set_numeric(gm != nullptr &&
                          gm->settings()
                              .get(engine::StringName(keys::setting::NUMERIC_DIFFICULTY),
                                   keys::setting_start_value(keys::setting::NUMERIC_DIFFICULTY))
                              .as_bool());
}

void DifficultyManager::show_readout() {
    // The name is the key of its tier's name, with the count of tiers past the last name after it.
    const std::string_view last(difficulty_names.back());
    // Splits a label made by tier_name back into a translatable key and a plain suffix. The length
    // test matters: a label equal to the last name has no suffix and is a key as it stands.
    const bool past_names = tier_label.size() > last.size() && tier_label.compare(0, last.size(), last) == 0;
    const std::string_view key = past_names ? last : std::string_view(tier_label);
    const std::string_view suffix =
        past_names ? std::string_view(tier_label).substr(last.size()) : std::string_view();
    readout_->show_tier(difficulty, key, suffix);
    readout_->show_waves(wave_caption, wave_number_shown, wave_number_visible);
    readout_->show_time(time_text);
}

// --- the tier clock ------------------------------------------------------------------------------

int64_t DifficultyManager::required_pos_for_tier(int64_t tier) {
    // Tier 2 starts at FIRST_TIER_SCROLL and each later tier TIER_SCROLL further, so tier 4 needs
    // FIRST_TIER_SCROLL + 2 * TIER_SCROLL. Tier 1 and below need nothing.
    return tier <= 1 ? 0 : FIRST_TIER_SCROLL + TIER_SCROLL * (tier - 2);
}

std::string DifficultyManager::tier_name(int64_t tier) {
    const int64_t count = static_cast<int64_t>(difficulty_names.size());
    // With N names, tiers N and N + 1 both show the bare last name, and tier N + 2 is the first
    // with a number, 2. The clamp also gives tiers below 1 the first name.
    if (tier <= count + 1) {
        const int64_t index = std::clamp<int64_t>(tier, 1, count) - 1;
        return std::string(difficulty_names[static_cast<size_t>(index)]);
    }
    return std::string(difficulty_names.back()) + " " + std::to_string(tier - count);
}

void DifficultyManager::tick_difficulty() {
    GameManager* gm = _gm();
    int64_t step = 1;
    // In turbo mode half of the ticks count double, so progress runs at 1.5 times the usual rate
    // on average. The random stream is drawn from only in that mode.
    if (gm != nullptr && gm->run().turbo_mode) {
        RNG* rng = _rng();
        if (rng != nullptr && rng->randf(RNG::COMBAT) < 0.5) step = 2;
    }
    difficulty_increment += step;
    if (adventure != nullptr) adventure->set_current_difficulty(difficulty_increment);
    scroll += step;
    // A loop rather than a single test, so that a step which passes several thresholds raises the
    // tier once for each.
    while (scroll >= required_pos_for_tier(difficulty + 1))
        increase_difficulty();
}

void DifficultyManager::raise_difficulty(int64_t amount) {
    for (int64_t i = 0; i < amount; ++i)
        tick_difficulty();
}

void DifficultyManager::increase_difficulty() {
    ++difficulty;
    tier_label = tier_name(difficulty);
    // `segments` never shrinks here; only the reset in skip_to_difficulty lowers it. Reaching tier
    // 5 makes it at least 6.
    segments = std::max<int64_t>(segments, std::max<int64_t>(2, difficulty + 1));
    show_readout();
}

// Jumps to the start of the target tier, dropping any progress made inside the present one.
// Targets below 1 count as 1.
void DifficultyManager::skip_to_difficulty(int64_t target, int64_t mode) {
    target = std::max<int64_t>(target, 1);
    // increase_difficulty only climbs, so a lower target is reached by going back to tier 1 and
    // climbing again. `segments` has to be reset as well, or it would keep the size of the higher
    // tier.
    if (target < difficulty) {
        difficulty = 1;
        tier_label = tier_name(1);
        scroll = 0;
        segments = SEGMENTS_AT_START;
        show_readout();
    }
    scroll = required_pos_for_tier(target);
    while (difficulty < target)
        increase_difficulty();
    // The mode decides what the progress counter becomes: the tier number itself, or the scroll
    // position at which that tier starts. The adventure object gets the same value. With any other
    // mode both stay as they were.
    if (mode == SET_TO_TIER) {
        difficulty_increment = target;
        if (adventure != nullptr) adventure->set_current_difficulty(target);
    } else if (mode == SET_TO_PROGRESS) {
        difficulty_increment = scroll;
        if (adventure != nullptr) adventure->set_current_difficulty(scroll);
    }
}

void DifficultyManager::mob_defeated(const std::string& event_name) {
    if (event_name != "mob_killed") return;
    GameManager* gm = _gm();
    if (gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE) return;
    // A tick costs one kill more than the tier number: at tier 3 the first three kills are only
    // counted, and the fourth ticks and clears the count. The tick may raise the tier, so the next
    // one can cost more.
    if (recent_kills < difficulty) {
        ++recent_kills;
        return;
    }
    tick_difficulty();
    recent_kills = 0;
}

void DifficultyManager::set_speed_scale(double new_scale) {
    // Zero or less pauses the timer and leaves its scale alone, so the time already counted is
    // kept until a positive speed resumes it.
    if (new_scale <= 0.0) {
        diff_timer_->set_paused(true);
        return;
    }
    diff_timer_->set_paused(false);
    // The clock counts game seconds: it runs at the speed, so a change of speed (the first one
    // included, which comes after the clock has started) carries the time already counted.
    diff_timer_->set_speed_scale(new_scale);
}

void DifficultyManager::battle_started() {
    // -1 marks the snapshot as not taken; until set_snapshot is called, get_considered_level then
    // returns the party's current average.
    snapshot_level = -1.0;
    max_consideration_level = -1.0;
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    if (gm->run().game_mode == GameManager::ADVENTURE) {
        // The tier is changed only when it differs, because a jump to the same tier would still
        // move `scroll` back to that tier's start.
        if (adventure != nullptr && adventure->current_difficulty() != difficulty)
            skip_to_difficulty(adventure->current_difficulty());
        if (gm->run().current_map != 5) {
            wave_caption = "Waves Left:";
            readout_->fade_in();
        }
    } else {
        wave_caption = "Waves Cleared:";
        if (time_text.empty()) time_text = format_time(0, tree_texts(*this, "DifficultyManager"));
        readout_->fade_in();
    }
    show_readout();
}

// Entering a battle takes the tier from current_difficulty(), while leaving one returns it to
// adventure_difficulty(), so a tier held only for the battle does not stay behind.
void DifficultyManager::left_battle() {
    GameManager* gm = _gm();
    if (gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE && adventure != nullptr &&
        adventure->adventure_difficulty() != difficulty)
        skip_to_difficulty(adventure->adventure_difficulty());
}

// --- classes ----------------------------------------------------------------------------------------

const AdventureMap* DifficultyManager::current_map_record() const {
    if (maps.empty()) return nullptr;
    GameManager* gm = _gm();
    const int64_t map = gm != nullptr ? gm->run().current_map : 1;
    const int64_t last = static_cast<int64_t>(maps.size()) - 1;
    // A map number outside the table, negative ones included, uses the last record. Without a game
    // manager map 1 is used.
    const size_t index = static_cast<size_t>(map < 0 || map > last ? last : map);
    // Fills a slot that prepare_content left empty. If the load fails the slot stays empty, so the
    // next call tries again.
    if (!maps[index]) {
        RecordLoader* loader = RecordLoader::required(records, "the difficulty manager's maps");
        if (loader == nullptr) return nullptr;
        maps[index] = map_record(*loader, static_cast<int64_t>(index));
    }
    return maps[index].get();
}

engine::Ref<CharClass> DifficultyManager::get_enemy(double, int64_t wave_type, std::string_view boss_name) {
    GameManager* gm = _gm();
    const AdventureMap* map = current_map_record();
    // The candidates are read where they stand: the boss's minions, or a run of the map's mobs.
    std::span<const engine::Ref<CharClass>> list;
    if (map != nullptr) list = map->mob_list;
    std::span<const engine::Ref<CharClass>> candidates;
    const std::vector<engine::Ref<CharClass>>* minions = boss_name.empty() ? nullptr : minions_of(boss_name);
    if (minions != nullptr) {
        candidates = *minions;
    } else {
        // Higher tiers open more of the mob list, from its front. At tier 6 with ten mobs `a` is
        // 6, so an ordinary wave draws from indexes 0 to 5, wave type 1 from 0 to 2, and wave type
        // 2 from 3 to 5. Evil mode replaces the list with the hero classes and opens all of it,
        // whatever the wave type.
        double a = 2.0 + static_cast<double>(difficulty) / 1.5;
        int64_t start = 0;
        if (gm != nullptr && gm->run().evil_mode) {
            list = gm->classes().hero_resources;
            a = static_cast<double>(list.size());
        } else {
            a = std::min(static_cast<double>(list.size()), a);
            if (wave_type == 1) a /= 2.0;
            if (wave_type == 2) start = static_cast<int64_t>(std::floor(a / 2.0));
        }
        const int64_t end =
            std::min<int64_t>(static_cast<int64_t>(std::floor(a)), static_cast<int64_t>(list.size()));
        if (start < end)
            candidates = list.subspan(static_cast<size_t>(start), static_cast<size_t>(end - start));
    }
    // The random source is asked for only when there is something to pick, so an empty list
    // returns an empty reference without reporting a missing source.
    RNG* rng = candidates.empty() ? nullptr : _rng();
    if (rng == nullptr) return {};
    const int64_t pick = rng->randi_range(RNG::SPAWNING, 0, static_cast<int64_t>(candidates.size()) - 1);
    return candidates[static_cast<size_t>(pick)];
}

engine::Ref<CharClass> DifficultyManager::get_boss(double) {
    GameManager* gm = _gm();
    // The final boss is given only while none is active; once `active_final_boss` is set, further
    // calls in the same battle draw from the ordinary lists.
    if (gm != nullptr && gm->run().final_battle && !gm->battle().active_final_boss) {
        RecordLoader* loader = RecordLoader::required(records, "the difficulty manager's final boss");
        return loader != nullptr ? loader->load<CharClass>("resources/bosses/final_boss") : nullptr;
    }
    std::vector<engine::Ref<CharClass>> candidates;
    const AdventureMap* map = current_map_record();
    if (gm != nullptr && gm->run().evil_mode) {
        candidates = gm->classes().hero_resources;
    } else if (map != nullptr) {
        // The boss list is copied, because mobs may be appended below and the shared map record
        // must not change.
        candidates = map->boss_list;
        if (gm != nullptr && (gm->run().game_mode == GameManager::ENDLESS || gm->run().boss_rush)) {
            const int64_t last = static_cast<int64_t>(map->mob_list.size()) - 1;
            for (int64_t i = 7; i < last; ++i)
                candidates.push_back(map->mob_list[static_cast<size_t>(i)]);
        }
    }
    RNG* rng = candidates.empty() ? nullptr : _rng();
    if (rng == nullptr) return {};
    const int64_t pick = rng->randi_range(RNG::BATTLE, 0, static_cast<int64_t>(candidates.size()) - 1);
    return candidates[static_cast<size_t>(pick)];
}

engine::Ref<CharClass> DifficultyManager::spawn_battle_boss(int64_t low, int64_t high) {
    const AdventureMap* map = current_map_record();
    if (map == nullptr || map->boss_list.empty()) return {};
    // A list shorter than asked gives its last boss rather than an index outside it.
    const int64_t last = static_cast<int64_t>(map->boss_list.size()) - 1;
    // `high` is cut first because it then bounds `low`. With three bosses and a request for 4 to 6
    // both become 2, the last index. `high` must not be negative, since the clamp needs a lower
    // bound no greater than its upper one.
    high = std::min(high, last);
    low = std::clamp<int64_t>(low, 0, high);
    RNG* rng = _rng();
    if (rng == nullptr) return {};
    const int64_t pick = rng->randi_range(RNG::BATTLE, low, high);
    return map->boss_list[static_cast<size_t>(pick)];
}

// --- quotas and levels -----------------------------------------------------------------------------

int64_t DifficultyManager::get_spawn_amount(int64_t hero_count, int64_t wave_type, int64_t current_wave) {
    // With no heroes nothing spawns, and `max_enemies` keeps its earlier value.
    if (hero_count <= 0) return 0;
    const int64_t T = difficulty;
    // The hero share is at least 3, so parties of up to 15 count alike. For tier 6, 10 heroes,
    // wave 10 and type 0, `hc` is 3 and `wc` is 2, which turns the range 4 to 8 into 6 to 10; a
    // draw of 7.4 gives trunc(10.4) = 10 enemies.
    const double hc = std::max(3.0, static_cast<double>(hero_count) / 5.0);
    const double wc = static_cast<double>(current_wave) / 5.0;
    double low = 0.0, high = 0.0;
    switch (wave_type) {
        case 0:
            low = static_cast<double>(T - 2);
            high = static_cast<double>(T + T / 3);
            break;
        case 1:
            low = static_cast<double>(T + T / 2);
            high = static_cast<double>(T + T / 2) + hc;
            break;
        case 2:
            low = static_cast<double>(T) - hc;
            high = static_cast<double>(T) - hc / 2.0;
            break;
        default:
            low = static_cast<double>(T - 4);
            high = static_cast<double>(T);
            break;
    }
    low += wc;
    high += wc;
    RNG* rng = _rng();
    double n = std::trunc(hc + (rng != nullptr ? rng->randf_range(RNG::SPAWNING, low, high) : low));
    GameManager* gm = _gm();
    const double mod = gm != nullptr ? gm->run().difficulty_mod : 0.0;
    // The modifier adds up to half again, reaching that limit at 25: a count of 10 becomes 15.
    // Values of zero or less add nothing.
    const double f = 1.0 + 0.5 * std::clamp(mod / 25.0, 0.0, 1.0);
    n = std::trunc(std::max(n * f, 5.0));
    // The field holds the count before the cap of 200, so it can be larger than the returned
    // value.
    max_enemies = static_cast<int64_t>(n);
    return std::min<int64_t>(max_enemies, 200);
}

// Lets the level follow a party that grows during the battle, but only in part. An average at or
// below the snapshot gives the snapshot, and one at or above the maximum adds
// CONSIDERED_PROGRESS_PORTION of the gap between the two. The early return for a maximum not above
// the snapshot also avoids a division by zero.
double DifficultyManager::get_considered_level(double S, double A) const {
    if (S == -1.0) return A;
    if (!(max_consideration_level > S)) return S;
    const double R = max_consideration_level - S;
    const double t = std::clamp((A - S) / R, 0.0, 1.0);
    return round_half_away(S + CONSIDERED_PROGRESS_PORTION * R * t);
}

double DifficultyManager::get_wave_based_level(double w) {
    if (w <= 1.0) return 1.0;
    for (size_t i = 0; i + 1 < WAVE_LEVELS.size(); ++i) {
        const auto [w0, l0] = WAVE_LEVELS[i];
        const auto [w1, l1] = WAVE_LEVELS[i + 1];
        // The table must be sorted by wave, since the first segment that ends at or after `w` is
        // used. The exponent bends the curve inside a segment but leaves both of its ends at their
        // table levels.
        if (w <= w1) {
            const double t = std::pow(std::clamp((w - w0) / (w1 - w0), 0.0, 1.0), WAVE_SEGMENT_EXPONENT);
            return std::max(round_half_away(l0 + (l1 - l0) * t), 1.0);
        }
    }
    // Beyond the table the level is multiplied by POST_500_LEVEL_MULT for each POST_500_WAVE_STEP
    // waves, counted from 1000000 at wave 500. The table's last point has to agree with that
    // start, or the level jumps there.
    return std::max(
        round_half_away(1000000.0 * std::pow(POST_500_LEVEL_MULT, (w - 500.0) / POST_500_WAVE_STEP)), 1.0);
}

double DifficultyManager::get_hero_count_level_mult(double n) {
    return std::clamp(1.0 + (n - HERO_COUNT_BASELINE) * HERO_COUNT_EFFECT, HERO_COUNT_MIN_MULT,
                      HERO_COUNT_MAX_MULT);
}

double DifficultyManager::get_enemy_level(int64_t wave_type, bool is_boss, int64_t current_wave) {
    GameManager* gm = _gm();
    const double average = gm != nullptr ? gm->get_party_average_level() : 1.0;
    const double H = get_considered_level(snapshot_level, average);
    double B = H;
    // A `current_wave` of -1 leaves the wave out, so the level rests on the party alone.
    if (current_wave != -1)
        B = round_half_away(HERO_LEVEL_WEIGHT * H +
                            WAVE_LEVEL_WEIGHT * get_wave_based_level(static_cast<double>(current_wave)));
    const double heroes = gm != nullptr ? static_cast<double>(gm->get_party_hero_count()) : 0.0;
    B = round_half_away(B * get_hero_count_level_mult(heroes));
    double m = round_half_away(B * 0.95);
    double addition = 0.0;
    // The wave type shifts ordinary enemies only, by a share of `m` taken before the tier factor.
    // With B = 100 at tier 4, `m` is 95, and type 2 gives 95 * 1.1 + 9.5 = 114, so the draw below
    // runs from 95 to 128.25.
    if (!is_boss) {
        if (wave_type == 1) addition = -m / 8.0;
        if (wave_type == 2) addition = m / 10.0;
    }
    m = m * (1.0 + 0.025 * static_cast<double>(difficulty)) + addition;
    RNG* rng = _rng();
    double level = rng != nullptr ? rng->randf_range(RNG::SPAWNING, m - m / 6.0, m + m / 8.0) : m;
    // The floor comes before the boss factor and the result is rounded up, so an ordinary enemy is
    // at least level 1 and a boss at least level 2.
    level = std::max(level, 1.0);
    if (is_boss) level *= 1.4;
    return std::ceil(level);
}

void DifficultyManager::set_snapshot(double hero_level) {
    snapshot_level = hero_level;
    max_consideration_level = CONSIDERATION_MAX_MULT * hero_level;
}

// --- readouts -----------------------------------------------------------------------------------

void DifficultyManager::battle_end() {
    readout_->fade_out();
}

void DifficultyManager::set_waves(int64_t n) {
    if (n <= 0) return;
    waves_left = n;
    wave_number_shown = n;
    show_readout();
}

void DifficultyManager::new_wave(int64_t n) {
    GameManager* gm = _gm();
    // A repeated number changes nothing, and in the final battle the wave display is left as it
    // is.
    if (n == waves_left || (gm != nullptr && gm->run().final_battle)) return;
    waves_left = n;
    if (n > 0) {
        wave_number_shown = n;
    } else {
        wave_caption = "Clear Remaining Enemies";
        wave_number_visible = false;
    }
    show_readout();
}

// Sets only the number on display; `waves_left`, which new_wave compares against, is untouched.
void DifficultyManager::wave_beaten(int64_t n) {
    wave_number_shown = n;
    show_readout();
}

void DifficultyManager::set_final_stage() {
    wave_number_visible = false;
    wave_caption = "Survive";
    show_readout();
}

void DifficultyManager::set_time(int64_t t) {
    // A negative time means the clock has run out: the caption changes while the last time text
    // stays.
    if (t < 0) {
        wave_caption = "Clear Remaining Enemies";
    } else {
        time_text = format_time(t, tree_texts(*this, "DifficultyManager"));
    }
    show_readout();
}

std::string DifficultyManager::format_time(int64_t t, const engine::TranslationServer& texts) {
    // From one minute on the text is minutes and two-digit seconds, so 75 gives 1:15; hours are
    // not split off, and 3700 gives 61:40. Below a minute the translated sign follows the bare
    // number.
    if (t >= 60) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", static_cast<long long>(t / 60),
                      static_cast<long long>(t % 60));
        return buffer;
    }
    return std::to_string(t) + texts.translate("SECOND_SIGN");
}

} // namespace game
