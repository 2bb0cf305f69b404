/*
 * Holds the state of one adventure run in `run`, changes it through small rules (skills,
 * blueprints, refreshes), adds battle results to its totals, and turns it into a save dictionary
 * and back. Values from a save or a battle arrive as loosely typed Variants, so the helpers at the
 * top force them to a plain type before they are used. build_save and load_adventure are a pair
 * that must agree on key names, and both also carry the party, coins, supply, wood and ore that
 * live in the game manager. The game manager, the save service and the random streams may each be
 * null; the code then falls back to defaults or reports the lack instead of stopping.
 */
#include "services/adventure_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/string_name.h"
#include "resources/connection_faults.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// A whole number of a value (integers as they are, reals cut, NaN and anything else 0), kept inside
// the int64 range.
int64_t whole(const Variant& v) {
    // Integers return before the real branch, since a trip through double would lose precision
    // above 2^53.
    if (v.is_int()) return v.as_int();
    if (v.is_float()) {
        const double d = v.as_float();
        // Of the non-finite values only NaN fails both comparisons and gives 0; the infinities go
        // to the ends of the range.
        if (!std::isfinite(d)) return d > 0 ? INT64_MAX : (d < 0 ? INT64_MIN : 0);
        // Casting a double outside the int64 range is undefined behaviour, so values near the
        // limit (about 9.223e18) saturate before the cast. The cast itself cuts toward zero: 2.9
        // gives 2 and -2.9 gives -2.
        if (d >= 9.2e18) return INT64_MAX;
        if (d <= -9.2e18) return INT64_MIN;
        return static_cast<int64_t>(d);
    }
    if (v.is_bool()) return v.as_bool() ? 1 : 0;
    return 0;
}

// The real counterpart of whole(), with two differences: an infinity becomes 0.0 instead of a
// limit, so it cannot stick in a running sum, and a bool counts as 0.0.
double real(const Variant& v) {
    if (v.is_int()) return static_cast<double>(v.as_int());
    if (v.is_float()) return std::isfinite(v.as_float()) ? v.as_float() : 0.0;
    return 0.0;
}

// A copy with every object (a combat log, a picture) left out: the save holds plain values only, and
// the writer thread never shares a live object with the game.
Variant plain_copy(const Variant& v) {
    if (v.is_object()) return Variant();
    if (v.is_dictionary()) {
        Dictionary out;
        const Dictionary in = v.as_dictionary();
        for (int64_t i = 0; i < in.size(); ++i) {
            // An entry whose key is an object is dropped entirely, while an object as a value
            // leaves its key in place with a nil value.
            if (in.key_at(i).is_object()) continue;
            out.set(in.key_at(i), plain_copy(in.value_at(i)));
        }
        return out;
    }
    if (v.is_array()) {
        // An object inside an array becomes nil and is not removed, so the elements after it keep
        // their index.
        Array out;
        const Array in = v.as_array();
        for (int64_t i = 0; i < in.size(); ++i)
            out.push_back(plain_copy(in[i]));
        return out;
    }
    return v;
}

// The inverse of texts_of: build_save writes string lists with this one and load_adventure reads
// them with the other.
Array text_list(const std::vector<std::string>& list) {
    Array out;
    for (const std::string& s : list)
        out.push_back(s);
    return out;
}

// Anything but an array gives an empty list, and elements that are not text are skipped, so the
// result can be shorter than the input.
std::vector<std::string> texts_of(const Variant& v) {
    std::vector<std::string> out;
    if (!v.is_array()) return out;
    for (const Variant& e : v.as_array())
        if (e.is_text()) out.push_back(e.as_string());
    return out;
}

// The deep copy keeps the loaded run from sharing nested containers with the save dictionary it
// was read from. A missing key arrives as nil and gives an empty dictionary.
Dictionary dictionary_of(const Variant& v) {
    return v.is_dictionary() ? v.as_dictionary().duplicate(true) : Dictionary();
}

// Like dictionary_of, for a list: each kept element is copied deeply, and elements of another type
// are dropped, which moves later ones forward.
Array dictionaries_of(const Variant& v) {
    Array out;
    if (!v.is_array()) return out;
    for (const Variant& e : v.as_array())
        if (e.is_dictionary()) out.push_back(e.as_dictionary().duplicate(true));
    return out;
}

} // namespace

// Neither service pointer is owned here, while the random streams are shared. The loot and the
// totals are filled in the body because their field defaults are empty containers, and readers
// expect the loot tiers and total keys to be there from the start.
AdventureManager::AdventureManager(GameManager* game_manager, FileManager* file_manager,
                                   std::shared_ptr<RNG> rng)
    : engine::Node("AdventureManager"), game_manager_(game_manager), file_manager_(file_manager),
      rng_(std::move(rng)) {
    run.current_loot = default_loot();
    run.adventure_stats = fresh_totals();
}

GameManager* AdventureManager::gm() const {
    return game_manager_;
}

// Reports missing streams and still returns null, so callers have to test the result before
// drawing or seeding.
RNG* AdventureManager::streams() const {
    if (!rng_) ConnectionFaults::missing("random streams", "adventure state");
    return rng_.get();
}

// Builds a new array on each call, so two runs never share one loot list. The int64_t zeros make
// the elements whole numbers from the start.
Array AdventureManager::default_loot() {
    Array loot;
    for (int64_t i = 0; i < LOOT_TIERS; ++i)
        loot.push_back(int64_t{0});
    return loot;
}

// The type of each starting value matters: damage and coins start as reals and are summed with
// real(), while the counts start as integers and are added with saturation. The history and the
// hero table are new containers on each call.
Dictionary AdventureManager::fresh_totals() {
    Dictionary totals;
    totals.set(StringName("map_history"), Array());
    totals.set(StringName("waves_cleared"), int64_t{0});
    totals.set(StringName("kills"), int64_t{0});
    totals.set(StringName("damage_dealt"), 0.0);
    totals.set(StringName("items_acquired"), int64_t{0});
    totals.set(StringName("highest_level"), int64_t{0});
    totals.set(StringName("coins_collected"), 0.0);
    totals.set(StringName("gems_collected"), int64_t{0});
    totals.set(StringName("mvp_data"), Dictionary());
    return totals;
}

// Tests from the top tier down, so the first threshold passed decides. A value equal to a
// threshold does not reach that tier and goes on to the next test; zero and negative values end in
// TINY_LOOT.
int64_t AdventureManager::loot_tier(int64_t value) {
    if (value > HUGE_LOOT_VALUE) return HUGE_LOOT;
    if (value > GREAT_LOOT_VALUE) return GREAT_LOOT;
    if (value > LARGE_LOOT_VALUE) return LARGE_LOOT;
    if (value > MED_LOOT_VALUE) return MED_LOOT;
    if (value > SMALL_LOOT_VALUE) return SMALL_LOOT;
    return TINY_LOOT;
}

// --- the run -------------------------------------------------------------------------------------

void AdventureManager::reset() {
    // These values repeat the field defaults of AdventureRun and the two containers filled by the
    // constructor. A default changed in one place has to be changed in the other, or a first run
    // and a later one would start differently.
    run.adventure_difficulty = 2;
    run.current_difficulty = 2;
    run.waves_override = -1;
    run.wave_count = 0;
    run.free_refreshes = 0;
    run.just_started = false;
    run.current_blueprints.clear();
    run.current_asc_kills = 0.0;
    run.asc_kills_needed = 500;
    run.placed_buildings = Array();
    run.current_buildings = Dictionary();
    // Forgets the open pop-out without calling go_away on it, unlike new_popout_window, which
    // sends the old one away.
    open_window_.reset();
    run.item_array.clear();
    run.current_battle = 0;
    run.current_loot = default_loot();
    run.current_map_mods = Dictionary();
    run.current_map_rewards.clear();
    run.latest_seed = -1;
    run.latest_hero_index = -1;
    run.saved_maps = Array();
    run.adventure_skills = Dictionary();
    run.skill_list = Dictionary();
    run.latest_supply_up = 0;
    run.tavern_dict = Dictionary();
    run.current_magic_settings = Dictionary();
    run.adventure_stats = fresh_totals();
    // The loop counter belongs to one run: a new run starts it again.
    run.loops = 0;
}

// Zero and negative amounts are ignored, so this cannot be used to take refreshes away;
// spend_free_refresh does that.
void AdventureManager::add_free_refreshes(int64_t amount) {
    if (amount <= 0) return;
    run.free_refreshes = GameManager::saturating_add(run.free_refreshes, amount);
}

// The return value tells the caller whether a free refresh paid. At zero nothing changes, so
// spending cannot push the count below zero.
bool AdventureManager::spend_free_refresh() {
    if (run.free_refreshes <= 0) return false;
    --run.free_refreshes;
    return true;
}

// Records the skill twice: adventure_skills holds the bare total by tag, and skill_list holds the
// entry with its name and description. Unlocking 2 and later 3 of one new tag gives 5 in both. A
// repeated unlock keeps the description stored first.
void AdventureManager::unlock_skill(const std::string& skill_name, int64_t skill_amount,
                                    const std::string& skill_description) {
    const StringName key(skill_name);
    const int64_t total =
        GameManager::saturating_add(whole(run.adventure_skills.get(key, int64_t{0})), skill_amount);
    run.adventure_skills.set(key, total);
    if (Variant* entry = run.skill_list.getptr(key); entry != nullptr && entry->is_dictionary()) {
        // The new amount is not written back into skill_list, so this relies on the copied
        // Dictionary sharing its contents with the stored entry.
        Dictionary d = entry->as_dictionary();
        d.set(
            StringName("skill_amount"),
            GameManager::saturating_add(whole(d.get(StringName("skill_amount"), int64_t{0})), skill_amount));
    } else {
        // Reached when the tag has no entry or its entry is not a dictionary, which a loaded save
        // can contain; the entry then starts with this amount alone.
        run.skill_list.set(key, Dictionary{{StringName("skill_name"), skill_name},
                                           {StringName("skill_amount"), skill_amount},
                                           {StringName("skill_description"), skill_description}});
    }
    // The tavern's coupon works at once, not only from the next battle on.
    if (skill_name == "key_shop_coupon") {
        // The total, not the amount just gained, goes into the active tags, so a second coupon
        // replaces the figure of the first with the sum.
        if (GameManager* g = gm()) {
            g->progress().active_skill_tags.set(key, total);
            g->run().every_other_item = true;
        }
    }
}

// Lowers the total and erases the tag once nothing is left: 5 held less 2 leaves 3, and 5 less 5
// or more removes it, so no zero or negative total stays behind. A tag that is not held is left
// alone.
void AdventureManager::remove_skill(const std::string& skill_name, int64_t skill_amount) {
    const StringName key(skill_name);
    const Variant* held = run.adventure_skills.getptr(key);
    if (held == nullptr) return;
    const int64_t left = whole(*held) - skill_amount;
    if (left <= 0)
        run.adventure_skills.erase(key);
    else
        run.adventure_skills.set(key, left);
}

std::string AdventureManager::random_building_unlock() {
    // The candidates are collected in the fixed order of all_blueprints, so the same seed and the
    // same owned set lead to the same pick whatever order the blueprints were gained in.
    std::vector<std::string> left;
    for (std::string_view key : all_blueprints)
        if (std::find(run.current_blueprints.begin(), run.current_blueprints.end(), key) ==
            run.current_blueprints.end())
            left.emplace_back(key);
    // Tested before the streams are asked for, so a full set neither uses up a draw nor reports
    // missing streams.
    if (left.empty()) return "";
    RNG* rng = streams();
    if (rng == nullptr) return "";
    // Both bounds are indices into the remaining list: with 3 of the 10 owned, 7 are left and the
    // draw runs from 0 to 6.
    const int64_t pick = rng->randi_range(RNG::ADVENTURE, 0, static_cast<int64_t>(left.size()) - 1);
    run.current_blueprints.push_back(left[static_cast<size_t>(pick)]);
    return left[static_cast<size_t>(pick)];
}

// Counts the known keys that are owned instead of subtracting the list's size, so a duplicate or
// an unknown key in current_blueprints cannot skew the result or make it negative. With 4 owned it
// returns 6.
int64_t AdventureManager::get_available_blueprints() const {
    int64_t owned = 0;
    for (std::string_view key : all_blueprints)
        if (std::find(run.current_blueprints.begin(), run.current_blueprints.end(), key) !=
            run.current_blueprints.end())
            ++owned;
    return static_cast<int64_t>(all_blueprints.size()) - owned;
}

// Replaces the amount of the tag instead of adding to it, so setting the same tag again before
// each battle does not make it grow.
void AdventureManager::set_building_tag(const std::string& skill_name, int64_t skill_amount) {
    run.building_tags.set(StringName(skill_name), skill_amount);
}

Dictionary AdventureManager::merge_building_tags() const {
    // Works on a deep copy, so the building amounts do not leak into the saved skills. A tag with
    // 3 from skills and 2 from buildings comes out as 2, not 5.
    Dictionary merged = run.adventure_skills.duplicate(true);
    for (int64_t i = 0; i < run.building_tags.size(); ++i)
        merged.set(run.building_tags.key_at(i), run.building_tags.value_at(i));
    return merged;
}

void AdventureManager::merge_battle_results_into_adventure(const Dictionary& results,
                                                           const Array& hero_stats) {
    // `t` refers to the run's own totals, so every set below changes the run directly. Nothing
    // marks a battle as already counted; calling this twice with the same results adds them twice.
    Dictionary& t = run.adventure_stats;
    // Takes two names because the battle's key and the total's key can differ, as with
    // wave_reached and waves_cleared. A key missing on either side counts as 0, and whole()
    // accepts a total that a save gave back as a real.
    auto add_whole = [&](const char* total, const char* from) {
        const StringName key(total);
        t.set(key, GameManager::saturating_add(whole(t.get(key, int64_t{0})),
                                               whole(results.get(StringName(from), int64_t{0}))));
    };
    auto add_real = [&](const char* total, const char* from) {
        const StringName key(total);
        t.set(key, real(t.get(key, 0.0)) + real(results.get(StringName(from), 0.0)));
    };
    // 1. The battle's summary.
    add_whole("waves_cleared", "wave_reached");
    add_whole("kills", "kills");
    add_real("damage_dealt", "damage_dealt");
    add_whole("items_acquired", "item_bought");
    // The level is a maximum and not a sum: a held 12 against a battle's 9 stays 12. It is
    // compared and stored as a real, although a new run starts it as an integer.
    const double highest = std::max(real(t.get(StringName("highest_level"), int64_t{0})),
                                    real(results.get(StringName("highest_hero_level"), 0.0)));
    t.set(StringName("highest_level"), highest);
    add_real("coins_collected", "coins_collected");
    add_whole("gems_collected", "skill_gems_collected");

    // 2. One line of the map history.
    int64_t heroes_lost = 0;
    for (const Variant& s : hero_stats)
        if (s.is_dictionary() && whole(s.as_dictionary().get(StringName(keys::ALIVE), int64_t{0})) == 1)
            ++heroes_lost;
    const GameManager* g = gm();
    Dictionary entry;
    entry.set(StringName("map_name"), results.get(StringName("map_name"), std::string()));
    // Without a game manager the map is unknown, and -1 is stored in its place.
    entry.set(StringName("map_id"), g != nullptr ? g->run().current_map : int64_t{-1});
    entry.set(StringName("success"), results.get(StringName("success"), false).as_bool());
    entry.set(StringName("waves_cleared"), whole(results.get(StringName("wave_reached"), int64_t{0})));
    entry.set(StringName("kills"), whole(results.get(StringName("kills"), int64_t{0})));
    entry.set(StringName("damage_dealt"), real(results.get(StringName("damage_dealt"), 0.0)));
    entry.set(StringName("heroes_lost"), heroes_lost);
    entry.set(StringName("difficulty"), run.adventure_difficulty);
    // load_adventure takes the saved totals as they are, so the history can be missing or of
    // another type. It is then replaced by an empty list, and the pointer is fetched again to
    // refer to the new value.
    Variant* history = t.getptr(StringName("map_history"));
    if (history == nullptr || !history->is_array()) {
        t.set(StringName("map_history"), Array());
        history = t.getptr(StringName("map_history"));
    }
    history->as_array().push_back(entry);

    // 3. The heroes, by their display names.
    Variant* mvp_value = t.getptr(StringName("mvp_data"));
    if (mvp_value == nullptr || !mvp_value->is_dictionary()) {
        t.set(StringName("mvp_data"), Dictionary());
        mvp_value = t.getptr(StringName("mvp_data"));
    }
    // `mvp` is not stored back at the end, so the additions below rely on it sharing its contents
    // with the value in the totals.
    Dictionary mvp = mvp_value->as_dictionary();
    for (const Variant& s : hero_stats) {
        if (!s.is_dictionary()) continue;
        const Dictionary stat = s.as_dictionary();
        // The display name is the key, so heroes with the same name add up in one entry, and those
        // without a name are gathered under "Unknown".
        std::string name = stat.get(StringName(keys::HERO_NAME), std::string()).as_string();
        if (name.empty()) name = "Unknown";
        const StringName key(name);
        const Variant texture = stat.get(StringName(keys::CHARACTER_TEXTURE), std::string());
        const Variant ascension = stat.get(StringName(keys::ASCENSION_TEXTURE), Variant());
        const bool ascended = stat.get(StringName(keys::IS_ASCENDED), false).as_bool();
        Variant* held = mvp.getptr(key);
        if (held == nullptr || !held->is_dictionary()) {
            // A new hero starts with zero counts, and this battle's figures are added by the
            // shared code further down, so a first battle needs no case of its own.
            mvp.set(key, Dictionary{{StringName(keys::HERO_NAME), name},
                                    {StringName(keys::CHARACTER_CLASS),
                                     stat.get(StringName(keys::CHARACTER_CLASS), std::string())},
                                    {StringName(keys::CHARACTER_TEXTURE), texture},
                                    {StringName(keys::ASCENSION_TEXTURE), ascension},
                                    {StringName(keys::IS_ASCENDED), ascended},
                                    {StringName("kills"), int64_t{0}},
                                    {StringName("assists"), int64_t{0}},
                                    {StringName(keys::DAMAGE_DEALT), 0.0}});
            held = mvp.getptr(key);
        } else {
            // For a hero already listed, the ascension flag and the pictures follow the latest
            // battle, since a hero can ascend between two battles. The class stored with the first
            // battle is kept.
            Dictionary e = held->as_dictionary();
            if (e.get(StringName(keys::IS_ASCENDED), false) != Variant(ascended))
                e.set(StringName(keys::IS_ASCENDED), ascended);
            if (e.get(StringName(keys::ASCENSION_TEXTURE), Variant()) != ascension)
                e.set(StringName(keys::ASCENSION_TEXTURE), ascension);
            if (e.get(StringName(keys::CHARACTER_TEXTURE), Variant()) != texture)
                e.set(StringName(keys::CHARACTER_TEXTURE), texture);
        }
        Dictionary e = held->as_dictionary();
        // The parents of an ascended hero, from which its picture is made again after a load.
        if (ascended) {
            e.set(StringName(keys::ASCENDED_CLASS1),
                  stat.get(StringName(keys::ASCENDED_CLASS1), std::string()));
            e.set(StringName(keys::ASCENDED_CLASS2),
                  stat.get(StringName(keys::ASCENDED_CLASS2), std::string()));
        }
        // From here on, new and known heroes are treated alike: 12 kills held and 5 in this battle
        // give 17.
        e.set(StringName("kills"),
              GameManager::saturating_add(whole(e.get(StringName("kills"), int64_t{0})),
                                          whole(stat.get(StringName(keys::ENEMIES_KILLED), int64_t{0}))));
        e.set(StringName("assists"),
              GameManager::saturating_add(whole(e.get(StringName("assists"), int64_t{0})),
                                          whole(stat.get(StringName(keys::KILL_ASSISTS), int64_t{0}))));
        // Damage is a real sum without saturation; real() turns a NaN or an infinity on either
        // side into 0.0, so one bad figure cannot spoil the total for good.
        e.set(StringName(keys::DAMAGE_DEALT), real(e.get(StringName(keys::DAMAGE_DEALT), 0.0)) +
                                                  real(stat.get(StringName(keys::DAMAGE_DEALT), 0.0)));
    }
}

// Only the stored save is concerned; the run in memory stays as it is until reset or a load
// changes it.
void AdventureManager::delete_adventure_data() {
    if (file_manager_ == nullptr) {
        engine::push_error("The adventure has no save service: its save was not deleted.");
        return;
    }
    file_manager_->delete_adventure_data();
}

// --- the save ------------------------------------------------------------------------------------

Dictionary AdventureManager::build_save() const {
    const GameManager* g = gm();
    Dictionary save;
    save.set(StringName("adventure_difficulty"), run.adventure_difficulty);
    save.set(StringName("current_difficulty"), run.current_difficulty);
    save.set(StringName("waves_override"), run.waves_override);
    save.set(StringName("free_refreshes"), run.free_refreshes);
    save.set(StringName("current_blueprints"), text_list(run.current_blueprints));
    save.set(StringName("current_asc_kills"), run.current_asc_kills);
    save.set(StringName("asc_kills_needed"), run.asc_kills_needed);
    save.set(StringName("current_buildings"), plain_copy(run.current_buildings));
    save.set(StringName("item_array"), text_list(run.item_array));
    // Without a game manager the save still has all its keys, filled with neutral values such as
    // an empty party, 0 coins and a difficulty factor of 1.0.
    save.set(StringName("party_array"), g != nullptr ? plain_copy(g->run().party_array) : Variant(Array()));
    save.set(StringName("current_battle"), run.current_battle);
    save.set(StringName("skill_list"), plain_copy(run.skill_list));
    save.set(StringName("adventure_skills"), plain_copy(run.adventure_skills));
    save.set(StringName("coins"), g != nullptr ? g->resources().coins : int64_t{0});
    save.set(StringName("supply_current"), g != nullptr ? g->resources().supply_current : int64_t{0});
    save.set(StringName("supply_max"),
             g != nullptr ? g->resources().supply_max : GameManager::START_SUPPLY_MAX);
    save.set(StringName("latest_seed"), run.latest_seed);
    save.set(StringName("latest_hero_index"), run.latest_hero_index);
    save.set(StringName("saved_maps"), plain_copy(run.saved_maps));
    save.set(StringName("difficulty_mod"), g != nullptr ? g->run().difficulty_mod : 1.0);
    save.set(StringName("tavern_dict"), plain_copy(run.tavern_dict));
    save.set(StringName("loops"), run.loops);
    // These are the game manager's own statistics, a list of dictionaries, and are distinct from
    // the run totals stored under adventure_stats.
    save.set(StringName("gamemanager_adv_stats"),
             g != nullptr ? plain_copy(g->run().adventure_stats) : Variant(Array()));
    save.set(StringName("adventure_stats"), plain_copy(run.adventure_stats));
    save.set(StringName("wave_count"), run.wave_count);
    save.set(StringName("magic_settings"), plain_copy(run.current_magic_settings));
    save.set(StringName(WOOD_KEY), g != nullptr ? g->resources().wood : int64_t{0});
    save.set(StringName(ORE_KEY), g != nullptr ? g->resources().ore : int64_t{0});
    save.set(StringName(PLACED_BUILDINGS_KEY), plain_copy(run.placed_buildings));
    return save;
}

Array AdventureManager::placed_buildings_of(const Variant& saved) {
    Array out;
    // A save without this key arrives here as nil, which is a normal empty base and gives no
    // warning, unlike a value of the wrong type.
    if (saved.is_nil()) return out;
    if (!saved.is_array()) {
        engine::push_warning("The saved base buildings are no list; the base starts empty.");
        return out;
    }
    for (const Variant& entry : saved.as_array()) {
        // An entry that is not a dictionary is treated as an empty one, so it fails the check on
        // its id below and needs no branch of its own.
        const Dictionary d = entry.is_dictionary() ? entry.as_dictionary() : Dictionary();
        const Variant id = d.get(StringName("id"), Variant());
        const Variant cell = d.get(StringName("cell"), Variant());
        // Absent grants count as an empty dictionary, which passes the check; grants that are
        // present but not a dictionary make the entry fail.
        const Variant granted = d.get(StringName("granted"), Variant(Dictionary()));
        bool whole_grants = granted.is_dictionary();
        if (whole_grants)
            granted.as_dictionary().for_each([&whole_grants](const Variant&, const Variant& v) {
                // The flag is combined with its earlier value, so a good grant cannot cover up a
                // bad one before it. Grants have to be real integers: 2 passes, 2.0 does not.
                whole_grants = whole_grants && v.is_int();
            });
        if (!id.is_text() || id.as_string().empty() || cell.get_type() != Variant::VECTOR2I ||
            !whole_grants) {
            engine::push_warning("A saved base building is not whole and was left out.");
            continue;
        }
        // The entry is built anew from the three checked keys, so other keys in the save are
        // dropped, and the grants are copied deeply to stay apart from it.
        out.push_back(Dictionary{{StringName("id"), id},
                                 {StringName("cell"), cell},
                                 {StringName("granted"), Variant(granted.as_dictionary().duplicate(true))}});
    }
    return out;
}

void AdventureManager::save_adventure() {
    // Emitted before build_save, so a change that a listener makes to the run during the signal is
    // still part of the save. It is also emitted when the save service is missing and nothing gets
    // stored.
    saving_game.emit();
    if (file_manager_ == nullptr) {
        engine::push_error("The adventure has no save service: the run was not saved.");
        return;
    }
    file_manager_->save_adventure_data(build_save());
}

bool AdventureManager::load_adventure(const Dictionary& save) {
    // An empty save is refused before anything is touched, so on false the run is still what it
    // was and loading_game has not been emitted.
    if (save.is_empty()) {
        engine::push_warning(LOAD_CANCELLED);
        return false;
    }
    GameManager* g = gm();
    auto has = [&](const char* key) { return save.getptr(StringName(key)) != nullptr; };
    auto get = [&](const char* key) { return save.get(StringName(key), Variant()); };
    // Leaves the field at its present value when the key is missing. A key that is present but
    // holds no number sets the field to 0.
    auto set_whole = [&](int64_t& field, const char* key) {
        if (has(key)) field = whole(get(key));
    };
    set_whole(run.adventure_difficulty, "adventure_difficulty");
    set_whole(run.current_difficulty, "current_difficulty");
    set_whole(run.waves_override, "waves_override");
    // Unlike the fields read with set_whole, a missing count becomes 0 and does not keep the
    // earlier run's refreshes; a negative one is raised to 0.
    run.free_refreshes = has("free_refreshes") ? std::max<int64_t>(0, whole(get("free_refreshes"))) : 0;
    run.current_blueprints.clear();
    // Unknown keys and repeats are dropped, so the run owns each blueprint once: "dojo", "dojo",
    // "castle" loads as just "dojo".
    for (const std::string& key : texts_of(get("current_blueprints")))
        if (std::find(all_blueprints.begin(), all_blueprints.end(), key) != all_blueprints.end() &&
            std::find(run.current_blueprints.begin(), run.current_blueprints.end(), key) ==
                run.current_blueprints.end())
            run.current_blueprints.push_back(key);
    if (has("current_asc_kills")) run.current_asc_kills = real(get("current_asc_kills"));
    set_whole(run.asc_kills_needed, "asc_kills_needed");
    // Containers read without a has() test become empty when their key is missing, so nothing of
    // the earlier run stays in them.
    run.current_buildings = dictionary_of(get("current_buildings"));
    run.item_array = texts_of(get("item_array"));
    if (g != nullptr) g->run().party_array = dictionaries_of(get("party_array"));
    set_whole(run.current_battle, "current_battle");
    // Keeps the route position between 0 and 9, whether it was just read or kept from before: a
    // saved 12 becomes 9 and -1 becomes 0.
    run.current_battle = std::clamp<int64_t>(run.current_battle, 0, 9);
    run.skill_list = dictionary_of(get("skill_list"));
    run.adventure_skills = dictionary_of(get("adventure_skills"));
    if (g != nullptr) {
        g->set_coin_balance(has("coins") ? get("coins") : Variant(int64_t{0}), false);
        // A missing supply key leaves the game manager's present figure, while missing coins, wood
        // or ore are set to 0.
        if (has("supply_current"))
            g->resources().supply_current =
                std::clamp<int64_t>(whole(get("supply_current")), 0, GameManager::SUPPLY_LIMIT);
        if (has("supply_max"))
            g->resources().supply_max =
                std::clamp<int64_t>(whole(get("supply_max")), 0, GameManager::SUPPLY_LIMIT);
        if (has("difficulty_mod")) g->run().difficulty_mod = real(get("difficulty_mod"));
        // The run's wood and ore, carried by the save beside its own keys.
        g->resources().wood = std::clamp<int64_t>(whole(save.get(StringName(WOOD_KEY), int64_t{0})), 0,
                                                  GameManager::BUILDING_RESOURCE_MAX);
        g->resources().ore = std::clamp<int64_t>(whole(save.get(StringName(ORE_KEY), int64_t{0})), 0,
                                                 GameManager::BUILDING_RESOURCE_MAX);
    }
    run.placed_buildings = placed_buildings_of(save.get(StringName(PLACED_BUILDINGS_KEY), Variant()));
    set_whole(run.latest_seed, "latest_seed");
    set_whole(run.latest_hero_index, "latest_hero_index");
    // Has to come after the seed and the hero index are read, since both go into the streams.
    // Without streams the lack is reported and the rest of the load goes on.
    if (RNG* rng = streams()) rng->set_seed(run.latest_seed, run.latest_hero_index);
    run.saved_maps = dictionaries_of(get("saved_maps"));
    run.tavern_dict = dictionary_of(get("tavern_dict"));
    set_whole(run.loops, "loops");
    run.loops = std::max<int64_t>(run.loops, 0);
    // The totals are not checked key by key; merge_battle_results_into_adventure treats a missing
    // total as 0 and rebuilds a missing history or hero table.
    if (has("adventure_stats")) run.adventure_stats = dictionary_of(get("adventure_stats"));
    set_whole(run.wave_count, "wave_count");
    if (g != nullptr && has("gamemanager_adv_stats"))
        g->run().adventure_stats = dictionaries_of(get("gamemanager_adv_stats"));
    if (has("magic_settings")) run.current_magic_settings = dictionary_of(get("magic_settings"));
    // Both flags are settled before loading_game goes out, so its listeners find the run fully
    // restored and is_just_started_or_loaded already true.
    run.just_loaded = true;
    run.just_started = false;
    loading_game.emit();
    return true;
}

} // namespace game
