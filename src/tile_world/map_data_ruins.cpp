// The ruin model of MapData: temples whose ruin grows over the world by seeded rolls, kept in
// meta["ruin"] so that it saves and loads with the map.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/variant.h"
#include "engine/random/random_number_generator.h"
#include "tile_world/map_data.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::PackedByteArray;
using engine::PackedInt32Array;
using engine::StringName;
using engine::Variant;
using engine::Vector2i;

namespace {

const StringName K_RUIN("ruin");
const StringName K_RUIN_OWNER("owner");
const StringName K_TEMPLES("temples");
const StringName K_RUIN_ACTIVE("active");
const StringName K_FRONTIERS("frontiers");
const StringName K_RULES("rules");
const StringName K_PENDING("pending");
const StringName K_TICK("tick");

// These multipliers feed the seed of the rolls and of the neighbour shuffle. Changing one makes
// the same map seed grow a different ruin.
constexpr uint64_t MIX_TEMPLE = 1103515245ULL;
constexpr uint64_t MIX_TICK = 19937ULL;
constexpr uint64_t MIX_CELL = 2654435761ULL;
constexpr uint64_t MIX_SALT = 374761393ULL;
// Clears the top bit, so a mixed seed is also non-negative when read as a signed 64-bit number.
constexpr uint64_t SIGN_CLEAR = 0x7FFFFFFFFFFFFFFFULL;
constexpr int64_t NOISE_SEED_MASK = 2147483647;
constexpr double DEG_TO_RAD = 3.14159265358979323846 / 180.0;

// The eight neighbours of the spread in their base order: orthogonal first, then diagonal.
constexpr int NEIGHBOURS[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
// The same four steps, in the same order, as the first half of NEIGHBOURS.
constexpr int ORTHOGONAL[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// The default rules, in their order; "seed" takes the map's own.
Dictionary default_rules(int64_t map_seed) {
    return Dictionary{{"noise_enabled", true},
                      {"noise_freq", 0.08},
                      {"noise_strength", 0.45},
                      {"noise_rotation_deg", 27.0},
                      {"spill_decay", 0.5},
                      {"neighbor_shuffle", true},
                      {"min_backfill_neighbors", int64_t{3}},
                      {"p_orth", 0.75},
                      {"p_diag", 0.25},
                      {"wind", Vector2i(0, 0)},
                      {"wind_bias", 0.0},
                      {"seed", map_seed},
                      {"p_backfill", 0.5},
                      {"retry_boost", 0.15},
                      {"backfill_batch", int64_t{64}}};
}

// The returned list is the record's own, so writes to it are kept. A missing entry or one of
// another type is replaced by an empty list first, which is why the record is not const.
Array list_at(Dictionary& record, const StringName& key) {
    Variant* v = record.getptr(key);
    if (v != nullptr && v->is_array()) return v->as_array();
    Array fresh;
    record.set(key, fresh);
    return fresh;
}

// Plain number lists become typed arrays; a typed array is kept as it is.
PackedInt32Array as_int32(const Variant& v) {
    if (const auto* p = v.get_if<PackedInt32Array>()) return *p;
    PackedInt32Array out;
    // Saturates instead of wrapping: 3000000000 becomes 2147483647, not a negative owner.
    auto put = [&out](int64_t n) { out.push_back(int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX))); };
    if (const auto* a = v.get_if<Array>()) {
        for (const Variant& e : *a)
            put(e.as_int());
    } else if (const auto* p = v.get_if<engine::PackedInt64Array>()) {
        for (int64_t n : *p)
            put(n);
    } else if (const auto* p = v.get_if<PackedByteArray>()) {
        for (uint8_t n : *p)
            put(n);
    }
    // A value of any other type ends up as an empty array, which ruin_owner() then turns down on a
    // map that has cells.
    return out;
}

// A byte array passes through unchanged; other number lists are reduced to flags of 0 and 1. Any
// other value gives an empty array, which the ticks read as every temple being stopped.
PackedByteArray as_bytes(const Variant& v) {
    if (const auto* p = v.get_if<PackedByteArray>()) return *p;
    PackedByteArray out;
    if (const auto* a = v.get_if<Array>())
        for (const Variant& e : *a)
            out.push_back(e.as_int() != 0 ? 1 : 0);
    if (const auto* p = v.get_if<PackedInt32Array>())
        for (int32_t n : *p)
            out.push_back(n != 0 ? 1 : 0);
    return out;
}

} // namespace

// A plain snapshot of the rules for one tick, so that the loops over cells need no dictionary
// lookups. The tick comes from the ruin record, the other fields from its rules dictionary.
struct MapData::RuinRules {
    bool noise_enabled = true;
    double noise_freq = 0.08;
    double noise_strength = 0.45;
    double noise_rotation_deg = 27.0;
    double spill_decay = 0.5;
    bool neighbor_shuffle = true;
    double p_orth = 0.75;
    double p_diag = 0.25;
    Vector2i wind;
    double wind_bias = 0.0;
    int64_t seed = 0;
    double p_backfill = 0.5;
    double retry_boost = 0.15;
    int64_t backfill_batch = 64;
    int64_t tick = 0;
};

// Like the fog record, this is a shared handle into meta, made on first use. A new record has an
// empty owner array, so ruins_ready() stays false on a map with cells until ruins_init or
// ruins_rebuild_frontiers fills it.
Dictionary MapData::ruin_record() {
    Variant* v = meta.getptr(Variant(K_RUIN));
    if (v != nullptr && v->is_dictionary()) return v->as_dictionary();
    if (v != nullptr) engine::push_warning("MapData: the ruin record is not a dictionary; it starts over");
    Dictionary record{{K_RUIN_OWNER, PackedInt32Array()},
                      {K_TEMPLES, Array()},
                      {K_RUIN_ACTIVE, PackedByteArray()},
                      {K_FRONTIERS, Array()},
                      {K_RULES, Dictionary()},
                      {K_PENDING, Array()},
                      {K_TICK, int64_t{0}}};
    meta.set(K_RUIN, record);
    return record;
}

// Returns the record's own rules, so ruins_set_rules can write straight into them. Values already
// present are kept, the seed included: once stored, it no longer follows the map's seed.
Dictionary MapData::ruins_rules() {
    Dictionary record = ruin_record();
    Variant* v = record.getptr(K_RULES);
    Dictionary rules;
    if (v != nullptr && v->is_dictionary()) {
        rules = v->as_dictionary();
    } else {
        // Stored while still empty; the defaults set below reach the record through the shared
        // handle.
        record.set(K_RULES, rules);
    }
    // Missing rules are filled one by one, so rules that hold only a seed still read whole.
    default_rules(seed).for_each([&rules](const Variant& key, const Variant& value) {
        if (!rules.has(key)) rules.set(key, value);
    });
    return rules;
}

// The keys can be read without fallbacks because ruins_rules() has just filled in the missing
// ones.
MapData::RuinRules MapData::read_rules() {
    const Dictionary r = ruins_rules();
    RuinRules out;
    out.noise_enabled = r.get("noise_enabled").as_bool();
    out.noise_freq = r.get("noise_freq").as_float();
    out.noise_strength = r.get("noise_strength").as_float();
    out.noise_rotation_deg = r.get("noise_rotation_deg").as_float();
    out.spill_decay = r.get("spill_decay").as_float();
    out.neighbor_shuffle = r.get("neighbor_shuffle").as_bool();
    out.p_orth = r.get("p_orth").as_float();
    out.p_diag = r.get("p_diag").as_float();
    out.wind = r.get("wind").as_vector2i();
    out.wind_bias = r.get("wind_bias").as_float();
    out.seed = r.get("seed").as_int();
    out.p_backfill = r.get("p_backfill").as_float();
    out.retry_boost = r.get("retry_boost").as_float();
    out.backfill_batch = r.get("backfill_batch").as_int();
    out.tick = ruin_record().get(K_TICK, int64_t{0}).as_int();
    return out;
}

// Chances are clamped to 0..1 and the wind bias to -1..1 before they are stored. The seed is not
// touched, so new rules keep the map's sequence of rolls.
void MapData::ruins_set_rules(bool use_noise, double p_orth, double p_diag, Vector2i wind, double wind_bias,
                              double p_backfill, double retry_boost, int64_t backfill_batch) {
    Dictionary rules = ruins_rules();
    rules.set("p_orth", std::clamp(p_orth, 0.0, 1.0));
    rules.set("p_diag", std::clamp(p_diag, 0.0, 1.0));
    rules.set("p_backfill", std::clamp(p_backfill, 0.0, 1.0));
    rules.set("retry_boost", std::clamp(retry_boost, 0.0, 1.0));
    rules.set("wind_bias", std::clamp(wind_bias, -1.0, 1.0));
    rules.set("wind", wind);
    // A batch of 0 switches backfill off, since its loop stops before the first entry.
    rules.set("backfill_batch", std::max<int64_t>(backfill_batch, 0));
    rules.set("noise_enabled", use_noise);
    // Turning noise on also puts its settings, the spill decay and the shuffle back to their
    // defaults. Turning it off leaves them as they were, and the decay and the shuffle still apply
    // without noise.
    if (use_noise) {
        rules.set("noise_freq", 0.08);
        rules.set("noise_strength", 0.45);
        rules.set("noise_rotation_deg", 27.0);
        rules.set("spill_decay", 0.5);
        rules.set("neighbor_shuffle", true);
        rules.set("min_backfill_neighbors", int64_t{3});
    }
}

// Mixes everything that identifies a roll into one seed. The salt keeps rolls of different kinds
// apart when the temple, tick and cell are the same.
uint64_t MapData::ruin_roll_seed(int64_t map_seed, int64_t temple, int64_t tick, int64_t cell_index,
                                 int64_t salt) {
    // Wrapping 64-bit products, as the signed mix of the rule intends, without signed overflow.
    const uint64_t s = uint64_t(map_seed) ^ (uint64_t(temple) * MIX_TEMPLE) ^ (uint64_t(tick) * MIX_TICK) ^
                       (uint64_t(cell_index) * MIX_CELL) ^ (uint64_t(salt) * MIX_SALT);
    return s & SIGN_CLEAR;
}

// Each roll has its own generator, so its value depends on the arguments alone and not on how many
// rolls came before. A reloaded map therefore repeats the same growth. Within one tick, a cell
// tried from two sides with the same salt gets the same roll both times; only the chance it is
// compared with may differ.
double MapData::ruin_roll(int64_t map_seed, int64_t temple, int64_t tick, int64_t cell_index, int64_t salt) {
    engine::RandomNumberGenerator rng(ruin_roll_seed(map_seed, temple, tick, cell_index, salt));
    return rng.randf();
}

// Reads the rules anew for a single query; the spread calls noise_at with its snapshot instead.
double MapData::ruin_noise_value(int64_t x, int64_t y) {
    return noise_at(read_rules(), x, y);
}

double MapData::noise_at(const RuinRules& rules, int64_t x, int64_t y) {
    // 0.5 is the neutral value: ruin_neighbour_chance turns it into a factor of exactly 1.
    if (!rules.noise_enabled) return 0.5;
    const int64_t noise_seed = rules.seed & NOISE_SEED_MASK;
    // The generator is set up again only when the seed or the frequency changes, as this runs for
    // each free neighbour of the spread. A further setting taken from the rules would have to join
    // this test, or a change to it would go unnoticed.
    if (!noise_made_ || noise_seed != noise_seed_ || rules.noise_freq != noise_freq_) {
        noise_.set_seed(uint64_t(noise_seed));
        noise_.set_octaves(3);
        noise_.set_gain(0.5);
        noise_.set_lacunarity(2.0);
        noise_.set_frequency(rules.noise_freq);
        noise_made_ = true;
        noise_seed_ = noise_seed;
        noise_freq_ = rules.noise_freq;
    }
    // The sample point is turned about the origin before the lookup, so the rotation needs no new
    // generator. With 27 degrees, cell (10, 0) is sampled at about (8.91, 4.54).
    const double a = rules.noise_rotation_deg * DEG_TO_RAD;
    const double xr = double(x) * std::cos(a) - double(y) * std::sin(a);
    const double yr = double(x) * std::sin(a) + double(y) * std::cos(a);
    // Moves noise from -1..1 to 0..1.
    return 0.5 * (noise_.get_noise_2d(xr, yr) + 1.0);
}

// Ready means that the owner array exists and has one entry per cell, so a change of the map's
// size makes this false again.
bool MapData::ruins_ready() {
    return ruin_owner() != nullptr;
}

double MapData::ruin_neighbour_chance(double base, Vector2i offset, Vector2i wind, double wind_bias,
                                      bool noise_on, double noise_value, double noise_strength,
                                      double scale) {
    double p = base;
    if (wind_bias != 0.0) {
        const double dot = double(offset.x) * wind.x + double(offset.y) * wind.y;
        // Halving makes a diagonal step along wind (1, 1) count as 1, and an orthogonal step along
        // wind (1, 0) as 0.5. With a bias of 0.4, the latter raises 0.75 to 0.9, and the step
        // against the wind drops to 0.6. Longer winds are cut off at 1.
        const double norm = std::clamp(dot / 2.0, -1.0, 1.0);
        p = std::clamp(p * (1.0 + wind_bias * norm), 0.0, 1.0);
    }
    if (noise_on) p = std::clamp(p * (1.0 + (noise_value - 0.5) * 2.0 * noise_strength), 0.0, 1.0);
    return std::clamp(p * scale, 0.0, 1.0);
}

// Points into the record's storage, one entry per cell: the index of the owning temple, or -1 for
// a free cell. Null stands for a missing array, another type or a size that does not fit the map,
// and callers must test for it.
PackedInt32Array* MapData::ruin_owner() {
    Dictionary record = ruin_record();
    Variant* v = record.getptr(K_RUIN_OWNER);
    if (v == nullptr) return nullptr;
    auto* owner = v->get_if<PackedInt32Array>();
    return owner != nullptr && owner->size() == cell_count() ? owner : nullptr;
}

// The one place where a tick gives a cell to a temple. A cell that already has an owner is
// refused, so duplicates in a frontier and cells contested by two temples go to whoever comes
// first.
bool MapData::take_cell(PackedInt32Array& owner, int64_t temple, Vector2i cell, const CellTest& is_valid,
                        const CellPainter& paint, std::vector<Vector2i>& taken) {
    if (!in_bounds(cell.x, cell.y)) return false;
    int32_t& slot = owner[index_of(cell.x, cell.y)];
    if (slot != -1 || !is_valid(cell)) return false;
    // The owner is written before painting, so a painter that asks for the owner sees the new one.
    // The painter may be empty; the validity test may not.
    slot = int32_t(temple);
    if (paint) paint(cell);
    taken.push_back(cell);
    return true;
}

// Rolls for the free neighbours of a cell but takes none of them. Winners are queued in order for
// the next tick, and losers are counted in failures, which feeds the backfill.
void MapData::spread_from(const PackedInt32Array& owner, int64_t x, int64_t y, int64_t temple,
                          const RuinRules& rules, std::vector<int32_t>& order, const CellTest& is_valid,
                          Dictionary& failures) {
    int order_of[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // The order matters because each success lowers the chance of the neighbours after it; a fixed
    // order would favour the left side. The shuffle is seeded by cell, temple, tick and rules, so
    // it repeats after a reload.
    if (rules.neighbor_shuffle) {
        const uint64_t s = (uint64_t(y * width + x) ^ (uint64_t(temple) * MIX_TEMPLE) ^
                            (uint64_t(rules.tick) * MIX_TICK) ^ uint64_t(rules.seed)) &
                           SIGN_CLEAR;
        engine::RandomNumberGenerator rng(s);
        // A Fisher-Yates shuffle: each place from the last down swaps with a random one at or
        // before it.
        for (int i = 7; i >= 1; --i)
            std::swap(order_of[i], order_of[rng.randi_range(0, i)]);
    }
    // With a spill decay of 0.5 the scale goes 1, 0.5, 0.25 after each success. A decay of 0
    // leaves the later chances unchanged.
    const double keep = 1.0 - std::clamp(rules.spill_decay, 0.0, 1.0);
    double scale = 1.0;
    for (int n : order_of) {
        const int dx = NEIGHBOURS[n][0], dy = NEIGHBOURS[n][1];
        const int64_t nx = x + dx, ny = y + dy;
        if (!in_bounds(nx, ny)) continue;
        const int64_t index = index_of(nx, ny);
        // Owned cells are passed over before the roll, so they do not count as failures.
        if (owner[index] != -1) continue;
        // The last four entries of NEIGHBOURS are the diagonals. The test uses n, the base index,
        // and so holds after the shuffle.
        const bool diagonal = n >= 4;
        const double p = ruin_neighbour_chance(diagonal ? rules.p_diag : rules.p_orth, Vector2i(dx, dy),
                                               rules.wind, rules.wind_bias, rules.noise_enabled,
                                               rules.noise_enabled ? noise_at(rules, nx, ny) : 0.5,
                                               rules.noise_strength, scale);
        const double roll =
            ruin_roll(rules.seed, temple, rules.tick, index, diagonal ? SALT_DIAGONAL : SALT_ORTHOGONAL);
        if (roll <= p) {
            // A winning roll on an invalid cell has no effect: it is not queued, not counted as a
            // failure and does not lower the scale.
            if (is_valid(Vector2i(int32_t(nx), int32_t(ny)))) {
                // The flag keeps a cell from being queued twice when several cells of the same
                // temple reach it. The scale shrinks even if the cell was queued before.
                if (!in_frontier_[size_t(index)]) {
                    in_frontier_[size_t(index)] = 1;
                    order.push_back(int32_t(index));
                }
                scale *= keep;
            }
        } else {
            // Keyed by cell index. A cell missed from two sides in one tick counts 2.
            const Variant key(index);
            failures.set(key, failures.get(key, int64_t{0}).as_int() + 1);
        }
    }
}

// Gives cells that lost earlier rolls another chance, with better odds the more misses they have.
// Each taken cell leaves pending; a cell that fails again or is not valid at the moment stays for
// a later tick.
void MapData::backfill(PackedInt32Array& owner, int64_t temple, const RuinRules& rules, Dictionary& pending,
                       std::vector<int32_t>& order, const CellTest& is_valid, const CellPainter& paint,
                       std::vector<Vector2i>& taken) {
    int64_t processed = 0;
    Array drop;
    const Array keys = pending.keys(); // entries added during the walk wait for the next tick
    for (const Variant& key : keys) {
        if (processed >= rules.backfill_batch) break;
        const int64_t index = key.as_int();
        // Entries that are not a cell index, or whose cell has found an owner since, are of no
        // more use and get dropped.
        if (!key.is_int() || index < 0 || index >= cell_count() || owner[index] != -1) {
            drop.push_back(key);
            continue;
        }
        const int64_t tries = pending.get(key).as_int();
        // With a base of 0.5 and a boost of 0.15, one miss gives 0.5, three give 0.8 and five
        // reach the cap of 1. A lost retry does not raise the count; only a new miss in
        // spread_from does.
        const double p = std::clamp(rules.p_backfill + double(tries - 1) * rules.retry_boost, 0.0, 1.0);
        if (ruin_roll(rules.seed, temple, rules.tick, index, SALT_BACKFILL) > p) continue;
        const Vector2i cell(int32_t(index % width), int32_t(index / width));
        if (!take_cell(owner, temple, cell, is_valid, paint, taken)) continue;
        // If the frontier queued nothing this tick, the cell is taken but does not spread, so
        // backfill fills holes without restarting a temple that has run dry.
        if (!order.empty()) spread_from(owner, cell.x, cell.y, temple, rules, order, is_valid, pending);
        drop.push_back(key);
        // Counts taken cells only; skipped, lost and invalid entries do not use up the batch.
        ++processed;
    }
    // Erased after the walk. A dropped key cannot have come back meanwhile, since its cell is
    // owned or was never a cell.
    for (const Variant& key : drop)
        pending.erase(key);
}

// One seeded tick. Each active temple takes its frontier, rolls for the neighbours of the cells it
// got, then backfills. Temples run in index order, so the lower index wins a contested cell. The
// result lists the taken cells in the order they were taken.
std::vector<Vector2i> MapData::ruins_tick_collect(const CellTest& is_valid, const CellPainter& paint) {
    std::vector<Vector2i> taken;
    Dictionary record = ruin_record();
    if (ruin_owner() == nullptr) {
        engine::push_error("MapData.ruins_tick_collect: the ruin owners do not match the world (init first)");
        return taken;
    }
    PackedInt32Array owner = *ruin_owner(); // the record's own storage
    // Read once, so every roll of this tick shares the same rules and tick number.
    const RuinRules rules = read_rules();
    const Array temples = list_at(record, K_TEMPLES);
    Array frontiers = list_at(record, K_FRONTIERS);
    const PackedByteArray active = as_bytes(record.get(K_RUIN_ACTIVE));
    Array pending = list_at(record, K_PENDING);
    // Pending is kept parallel to the temples, one dictionary of cell index to misses for each.
    if (pending.size() != temples.size()) pending.resize(temples.size());
    // The flags are kept between ticks and are all 0 between temples, so they need filling only
    // when the map's size changes.
    if (int64_t(in_frontier_.size()) != cell_count()) in_frontier_.assign(size_t(cell_count()), 0);
    for (int64_t o = 0; o < temples.size(); ++o) {
        // A temple without a flag or a frontier counts as stopped.
        if (o >= active.size() || active[o] == 0 || o >= frontiers.size()) continue;
        if (!pending[o].is_dictionary()) pending[o] = Dictionary();
        Dictionary old = pending[o].as_dictionary();
        // Misses of this tick are collected apart from the old ones, so that the backfill below
        // does not retry a cell that has only just failed.
        Dictionary fresh;
        std::vector<int32_t> next;
        const Array frontier = frontiers[o].is_array() ? frontiers[o].as_array() : Array();
        for (const Variant& entry : frontier) {
            const Vector2i cell = entry.as_vector2i();
            // Entries were queued earlier, so another temple may own the cell by now or it may
            // have become invalid. Such an entry is dropped without spreading.
            if (take_cell(owner, o, cell, is_valid, paint, taken))
                spread_from(owner, cell.x, cell.y, o, rules, next, is_valid, fresh);
        }
        backfill(owner, o, rules, old, next, is_valid, paint, taken);
        Array next_frontier;
        next_frontier.reserve(int64_t(next.size()));
        for (int32_t index : next) {
            // Each flag that was set has its index in next, so this loop clears them all. A flag
            // left behind would keep the cell out of later frontiers.
            in_frontier_[size_t(index)] = 0;
            next_frontier.push_back(Vector2i(index % int32_t(width), index / int32_t(width)));
        }
        frontiers.set(o, next_frontier);
        // Failures of this tick's frontier merge by maximum, not by sum.
        fresh.for_each([&old](const Variant& key, const Variant& count) {
            // A cell with 3 old misses and 2 new ones stays at 3.
            old.set(key, std::max(old.get(key, int64_t{0}).as_int(), count.as_int()));
        });
    }
    // Without this step the next tick would repeat the same rolls.
    record.set(K_TICK, rules.tick + 1);
    return taken;
}

// Starts the ruin over, with all temples active and the tick at 0; the rules are kept. A temple's
// place in the list is its id in the owner array, so the lists written here must keep the same
// order and length.
void MapData::ruins_init(const std::vector<Vector2i>& temple_positions, const CellTest& is_valid) {
    Dictionary record = ruin_record();
    std::vector<Vector2i> temples = temple_positions;
    if (int64_t(temples.size()) > MAX_TEMPLES) {
        engine::push_warning("MapData.ruins_init: only the first {} of {} temples spread", MAX_TEMPLES,
                             temples.size());
        temples.resize(size_t(MAX_TEMPLES));
    }
    PackedInt32Array owner;
    // Free cells hold -1 because 0 is the id of the first temple.
    owner.vector().assign(size_t(cell_count()), -1);
    record.set(K_RUIN_OWNER, owner);
    Array list;
    PackedByteArray active;
    Array pending;
    Array frontiers;
    for (const Vector2i& t : temples) {
        list.push_back(t);
        active.push_back(1);
        pending.push_back(Dictionary());
        Array frontier;
        // The temple's own cell gets no owner. Growth starts from its valid orthogonal neighbours,
        // which the first ruins_tick_collect takes without a roll.
        for (const auto& d : ORTHOGONAL) {
            const Vector2i n(t.x + d[0], t.y + d[1]);
            if (in_bounds(n.x, n.y) && is_valid(n)) frontier.push_back(n);
        }
        frontiers.push_back(frontier);
    }
    record.set(K_TEMPLES, list);
    record.set(K_RUIN_ACTIVE, active);
    record.set(K_TICK, int64_t{0});
    record.set(K_PENDING, pending);
    record.set(K_FRONTIERS, frontiers);
}

// Derives the frontiers from the owner array alone, for when the stored ones are lost or out of
// date. Pending misses and the tick are kept if the owners fit the map.
void MapData::ruins_rebuild_frontiers(const CellTest& is_valid) {
    Dictionary record = ruin_record();
    const Array temples = list_at(record, K_TEMPLES);
    // Without usable owners there is nothing to derive from: known temples start over through
    // ruins_init, and a map without temples gets an all-free owner array.
    if (ruin_owner() == nullptr) {
        if (!temples.empty()) {
            std::vector<Vector2i> cells;
            for (const Variant& t : temples)
                cells.push_back(t.as_vector2i());
            ruins_init(cells, is_valid);
        } else {
            PackedInt32Array owner;
            owner.vector().assign(size_t(cell_count()), -1);
            record.set(K_RUIN_OWNER, owner);
            record.set(K_FRONTIERS, Array());
        }
        return;
    }
    PackedByteArray active = as_bytes(record.get(K_RUIN_ACTIVE));
    // Flags that do not match the temples cannot be assigned to them, so all count as active.
    if (active.size() != temples.size()) {
        active = PackedByteArray();
        active.vector().assign(size_t(temples.size()), 1);
        record.set(K_RUIN_ACTIVE, active);
    }
    Array frontiers;
    for (int64_t o = 0; o < temples.size(); ++o)
        frontiers.push_back(Array());
    // The list is stored before it is filled; the sets below still reach the record. Stopped
    // temples keep their empty frontier.
    record.set(K_FRONTIERS, frontiers);
    const PackedInt32Array owner = *ruin_owner();
    std::vector<uint8_t> seen(size_t(cell_count()), 0);
    for (int64_t o = 0; o < temples.size(); ++o) {
        if (active[o] == 0) continue;
        Array frontier;
        // Cleared for each temple, so a free cell between two temples can be in both frontiers,
        // but once in each.
        std::fill(seen.begin(), seen.end(), 0);
        for (int64_t i = 0; i < cell_count(); ++i) {
            if (owner[i] != o) continue;
            const int64_t x = i % width, y = i / width;
            for (const auto& d : ORTHOGONAL) {
                const int64_t nx = x + d[0], ny = y + d[1];
                if (!in_bounds(nx, ny)) continue;
                const int64_t n = index_of(nx, ny);
                // Every free, valid orthogonal neighbour joins without a roll, so the new frontier
                // can be wider than the one a tick would have queued.
                if (owner[n] != -1 || seen[size_t(n)]) continue;
                const Vector2i cell{int32_t(nx), int32_t(ny)};
                if (!is_valid(cell)) continue;
                seen[size_t(n)] = 1;
                frontier.push_back(cell);
            }
        }
        frontiers.set(o, frontier);
    }
}

// Stops the temple at this cell and, if asked, frees its ruin. If two temples share the cell, the
// first is the one captured; a cell without a temple changes nothing.
void MapData::ruins_capture_at(Vector2i cell, bool neutralize) {
    Dictionary record = ruin_record();
    const Array temples = list_at(record, K_TEMPLES);
    for (int64_t o = 0; o < temples.size(); ++o) {
        if (temples[o].as_vector2i() != cell) continue;
        ruins_set_active(o, false);
        if (neutralize) ruins_neutralize_owner(o);
        return;
    }
}

// Sets the temple's cells back to -1 and returns how many there were. The cells are not repainted,
// and other temples can take them from then on.
int64_t MapData::ruins_neutralize_owner(int64_t temple_id) {
    PackedInt32Array* owner = ruin_owner();
    if (owner == nullptr) return 0;
    int64_t count = 0;
    for (int32_t& o : *owner) {
        if (o == temple_id) {
            o = -1;
            ++count;
        }
    }
    return count;
}

std::vector<Vector2i> MapData::ruins_all_cells() {
    std::vector<Vector2i> cells;
    const PackedInt32Array* owner = ruin_owner();
    if (owner == nullptr) return cells;
    // Indices run row by row: with a width of 10, index 23 is cell (3, 2).
    for (int64_t i = 0; i < owner->size(); ++i)
        if ((*owner)[i] != -1) cells.emplace_back(int32_t(i % width), int32_t(i / width));
    return cells;
}

// Brings a record, such as one from a loaded map, to the types the other methods expect. The size
// of the owner array is not checked here; ruin_owner() does that on each use.
void MapData::ruins_normalize_types() {
    Dictionary record = ruin_record();
    record.set(K_RUIN_OWNER, as_int32(record.get(K_RUIN_OWNER)));
    record.set(K_RUIN_ACTIVE, as_bytes(record.get(K_RUIN_ACTIVE)));
    for (const StringName* key : {&K_TEMPLES, &K_FRONTIERS, &K_PENDING})
        if (!record.get(*key).is_array()) record.set(*key, Array());
    // A handle to the stored list, so the resize below shortens the record itself. Pending is
    // matched to the shortened length further down.
    Array temples = record.get(K_TEMPLES).as_array();
    if (temples.size() > MAX_TEMPLES) {
        engine::push_warning("MapData: only the first {} of {} stored temples spread", MAX_TEMPLES,
                             temples.size());
        temples.resize(MAX_TEMPLES);
    }
    Variant* rules = record.getptr(K_RULES);
    if (rules == nullptr || !rules->is_dictionary()) record.set(K_RULES, Dictionary());
    Dictionary r = record.get(K_RULES).as_dictionary();
    // Only the seed is added here; ruins_rules() fills in the other rules when they are first
    // read.
    if (!r.has("seed")) r.set("seed", seed);
    if (!record.get(K_TICK).is_int()) record.set(K_TICK, int64_t{0});
    Array pending = record.get(K_PENDING).as_array();
    if (pending.size() != temples.size()) pending.resize(temples.size());
    for (int64_t i = 0; i < pending.size(); ++i)
        if (!pending[i].is_dictionary()) pending[i] = Dictionary();
}

// Stopping a temple also empties its frontier. Starting it again does not bring the frontier back:
// until ruins_rebuild_frontiers runs, ruins_tick_collect can only retry the temple's pending
// cells.
void MapData::ruins_set_active(int64_t temple_id, bool on) {
    Dictionary record = ruin_record();
    PackedByteArray active = as_bytes(record.get(K_RUIN_ACTIVE));
    // as_bytes may have built a new array, so it is stored first; the flag written below then
    // reaches the record.
    record.set(K_RUIN_ACTIVE, active);
    if (temple_id < 0 || temple_id >= active.size()) return;
    active[temple_id] = on ? 1 : 0;
    if (!on) {
        Array frontiers = list_at(record, K_FRONTIERS);
        if (temple_id < frontiers.size()) frontiers.set(temple_id, Array());
    }
}

// Gives -1 alike for a free cell, a cell off the map and a map without usable owners.
int64_t MapData::ruin_owner_at(Vector2i cell) {
    if (!in_bounds(cell.x, cell.y)) return -1;
    const PackedInt32Array* owner = ruin_owner();
    return owner != nullptr ? (*owner)[index_of(cell.x, cell.y)] : -1;
}

// Growth without chance: each active temple takes all free, valid orthogonal neighbours of its
// frontier and returns the total taken. Unlike in ruins_tick_collect, frontier entries are the
// cells to grow from, not the cells to take, and the rules, pending misses and tick are not used.
int64_t MapData::ruins_tick(const CellTest& is_valid, const CellPainter& paint) {
    Dictionary record = ruin_record();
    if (ruin_owner() == nullptr) return 0;
    PackedInt32Array owner = *ruin_owner();
    const Array temples = list_at(record, K_TEMPLES);
    Array frontiers = list_at(record, K_FRONTIERS);
    const PackedByteArray active = as_bytes(record.get(K_RUIN_ACTIVE));
    std::vector<Vector2i> taken;
    for (int64_t o = 0; o < temples.size() && o < frontiers.size(); ++o) {
        if (o >= active.size() || active[o] == 0 || !frontiers[o].is_array()) continue;
        Array next;
        for (const Variant& entry : frontiers[o].as_array()) {
            const Vector2i c = entry.as_vector2i();
            for (const auto& d : ORTHOGONAL) {
                const Vector2i n(c.x + d[0], c.y + d[1]);
                // A cell can be taken once, so the next frontier holds no duplicates.
                if (take_cell(owner, o, n, is_valid, paint, taken)) next.push_back(n);
            }
        }
        frontiers.set(o, next);
    }
    return int64_t(taken.size());
}

} // namespace game
