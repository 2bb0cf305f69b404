// The fog of war of MapData: per faction, the cells it sees now and the cells it has ever seen, kept in
// meta["fow"] so that they save and load with the map.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/variant.h"
#include "tile_world/grid_utils.h"
#include "tile_world/map_data.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::PackedByteArray;
using engine::StringName;
using engine::Variant;
using engine::Vector2i;

namespace {

const StringName K_FOW("fow");
const StringName K_FACTIONS("factions");
const StringName K_VISIBLE("visible");
const StringName K_SEEN("seen");

// One byte per cell, all 0, which the readers below take as not visible or not seen.
PackedByteArray zeros(int64_t cells) {
    PackedByteArray a;
    a.vector().assign(size_t(cells), 0);
    return a;
}

} // namespace

// The returned Dictionary shares its storage with meta, so what callers set on it lands in the
// map. A missing record is created here, even when the caller is a plain query.
Dictionary MapData::fow_record() {
    Variant* v = meta.getptr(Variant(K_FOW));
    if (v != nullptr && v->is_dictionary()) return v->as_dictionary();
    if (v != nullptr) engine::push_warning("MapData: the fog record is not a dictionary; it starts over");
    Dictionary record{{K_FACTIONS, int64_t{1}}, {K_VISIBLE, Array()}, {K_SEEN, Array()}};
    meta.set(K_FOW, record);
    return record;
}

// The stored count may come from a loaded map, so it is clamped again: a stored 0 reads as 1
// faction.
int64_t MapData::fow_factions() {
    const int64_t n = fow_record().get(K_FACTIONS, int64_t{1}).as_int();
    return std::clamp<int64_t>(n, 1, MAX_FACTIONS);
}

void MapData::fow_init(int64_t factions) {
    Dictionary record = fow_record();
    const int64_t n = std::clamp<int64_t>(factions, 1, MAX_FACTIONS);
    if (factions > MAX_FACTIONS)
        engine::push_warning("MapData.fow_init: {} factions are more than {}; the fog keeps {}", factions,
                             MAX_FACTIONS, MAX_FACTIONS);
    // New lists replace the old ones, so a second init forgets what every faction has seen.
    Array visible, seen;
    for (int64_t f = 0; f < n; ++f) {
        visible.push_back(zeros(cell_count()));
        seen.push_back(zeros(cell_count()));
    }
    record.set(K_FACTIONS, n);
    record.set(K_VISIBLE, visible);
    record.set(K_SEEN, seen);
}

// Gives a pointer into the record's own storage, or null when the faction is out of range. Missing
// or misshapen lists and arrays are repaired on the way, so an in-range faction gets an array of
// cell_count() bytes.
PackedByteArray* MapData::fow_array(const char* key, int64_t faction) {
    if (faction < 0 || faction >= fow_factions()) return nullptr;
    Dictionary record = fow_record();
    const StringName name(key);
    Variant* list_value = record.getptr(name);
    if (list_value == nullptr || !list_value->is_array()) {
        record.set(name, Array());
        list_value = record.getptr(name);
    }
    Array list = list_value->as_array();
    // Slots before this faction may stay empty here; each is filled when its own faction is asked
    // for.
    if (list.size() <= faction) list.resize(faction + 1);
    // A record without arrays (or with arrays of another size) gets fresh ones, all unseen.
    Variant& slot = list[faction];
    auto* bytes = slot.get_if<PackedByteArray>();
    if (bytes == nullptr || bytes->size() != cell_count()) {
        slot = zeros(cell_count());
        bytes = slot.get_if<PackedByteArray>();
    }
    return bytes;
}

PackedByteArray* MapData::fow_visible_array(int64_t faction) {
    return fow_array("visible", faction);
}

PackedByteArray* MapData::fow_seen_array(int64_t faction) {
    return fow_array("seen", faction);
}

// Revealing only sets cells, so a cell that has left the view stays visible until this runs. The
// seen array is left alone.
void MapData::fow_clear_visible(int64_t faction) {
    if (PackedByteArray* visible = fow_visible_array(faction))
        std::fill(visible->begin(), visible->end(), uint8_t{0});
}

void MapData::fow_reveal_from_source(int64_t faction, Vector2i centre, double radius,
                                     const std::vector<uint8_t>& opaque, bool diagonals) {
    PackedByteArray* visible_ptr = fow_visible_array(faction);
    if (visible_ptr == nullptr) return;
    // Copies of the handles: the arrays stay the record's own.
    PackedByteArray visible = *visible_ptr;
    // No null test is needed: the same faction has just passed the range check, the one case that
    // gives null.
    PackedByteArray seen = *fow_seen_array(faction);
    GridUtils::fov_visible_cells(centre, radius, width, height, opaque, diagonals, fov_scratch_, fov_cells_);
    for (int32_t i : fov_cells_) {
        visible[i] = 1;
        seen[i] = 1;
    }
    // Emitted once per source, even if no cell changed.
    fog_of_war_update.emit();
}

// The bounds test comes first because the cell's index is used unchecked below. A cell off the map
// or an unknown faction reads as not visible.
bool MapData::fow_is_visible(int64_t faction, Vector2i cell) {
    if (!in_bounds(cell.x, cell.y)) return false;
    const PackedByteArray* visible = fow_visible_array(faction);
    return visible != nullptr && (*visible)[index_of(cell.x, cell.y)] != 0;
}

// Answers false under the same conditions as fow_is_visible, but stays true after
// fow_clear_visible.
bool MapData::fow_seen_ever(int64_t faction, Vector2i cell) {
    if (!in_bounds(cell.x, cell.y)) return false;
    const PackedByteArray* seen = fow_seen_array(faction);
    return seen != nullptr && (*seen)[index_of(cell.x, cell.y)] != 0;
}

} // namespace game
