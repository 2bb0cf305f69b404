/*
 * Edits the cells of a tile map and turns the whole map into a dictionary and back. Single cells
 * change through set_cell, which needs a sized layer and writes the five arrays first, then the
 * cell's meta record, then emits the signal. Both savers start from to_dict and both loaders end
 * in from_dict, so JSON and byte files pass the same checks. from_dict refuses a world whose size
 * or layer list is unusable, but mends lesser damage with a warning, by dropping a site or
 * emptying a layer.
 */
#include "tile_world/map_data.h"

#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/variant.h"
#include "engine/core/vector2.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/var_serializer.h"
#include "tile_world/typed_json.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::PackedInt32Array;
using engine::Variant;
using engine::Vector2i;

namespace {

// The texts of K_SOURCE, K_AX, K_AY, K_TYPE and K_ALT are part of the stored form: to_dict writes
// the layer arrays under them and from_dict looks them up again. With a changed text, a layer
// saved before would lack that array and load as empty.
const engine::StringName K_SOURCE("source");
const engine::StringName K_AX("ax");
const engine::StringName K_AY("ay");
const engine::StringName K_TYPE("type");
const engine::StringName K_ALT("alt");
const engine::StringName K_ATLAS("atlas");
const engine::StringName K_OWNER("owner");
const engine::StringName K_ACTIVE("active");
const engine::StringName K_POSITION("position");

// One of a layer's arrays read from a dictionary form: a packed array or a list of whole numbers
// within 32 bits. nullopt for anything else.
std::optional<PackedInt32Array> int32_array(const Variant& v) {
    // Duplicated so that the map being built does not share its array with the dictionary it is
    // read from.
    if (const auto* p = v.get_if<PackedInt32Array>()) return p->duplicate();
    PackedInt32Array out;
    auto take = [&out](int64_t n) {
        // One number outside 32 bits, such as 2147483648, rejects the whole array instead of
        // wrapping to a negative value.
        if (n < INT32_MIN || n > INT32_MAX) return false;
        out.push_back(int32_t(n));
        return true;
    };
    if (const auto* p = v.get_if<engine::PackedInt64Array>()) {
        for (int64_t n : *p)
            if (!take(n)) return std::nullopt;
        return out;
    }
    if (const auto* p = v.get_if<engine::PackedByteArray>()) {
        // Bytes are 0 to 255, so take cannot fail here and its result is not looked at.
        for (uint8_t n : *p)
            take(n);
        return out;
    }
    if (const auto* a = v.get_if<Array>()) {
        out.vector().reserve(size_t(a->size()));
        for (const Variant& e : *a) {
            // Lists may hold reals as well as integers: 3.0 is taken as 3, while 3.5 or a text
            // makes the whole array unusable.
            const std::optional<int64_t> n = MapData::whole_number(e);
            if (!n || !take(*n)) return std::nullopt;
        }
        return out;
    }
    return std::nullopt;
}

// A building site of a stored world that the game can use: a cell inside the map whose record is a
// dictionary naming a building type.
bool usable_site(const MapData& map, const Variant& key, const Variant& value) {
    if (key.get_type() != Variant::VECTOR2I) return true; // "ruin", "fow" and other records
    const Vector2i cell = key.as_vector2i();
    if (!map.in_bounds(cell.x, cell.y) || !value.is_dictionary()) return false;
    // The type may be stored as a real: 3.0 passes as CASTLE, while 6 (LAIR) or 3.5 makes the site
    // unusable. The type is not compared with the tile in the layers.
    const std::optional<int64_t> type = MapData::whole_number(value.as_dictionary().get(K_TYPE));
    return type && MapData::is_meta_type(*type);
}

} // namespace

std::optional<int64_t> MapData::whole_number(const Variant& v) {
    if (v.is_int()) return v.as_int();
    if (v.is_float()) {
        // Below 9.0e15, which is under 2^53, a double holds every whole number exactly and the
        // cast to 64 bits cannot overflow. Infinities and NaN are turned away first.
        const double d = v.as_float();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return int64_t(d);
    }
    return std::nullopt;
}

// Takes 64 bits so that a stored number is compared whole: 4294967299 cut to 32 bits would become
// 3 and pass as CASTLE. set_cell and from_dict both decide by this list, so a type added here gets
// records and keeps them on loading.
bool MapData::is_meta_type(int64_t type) {
    switch (type) {
        case CASTLE:
        case FORTRESS:
        case TEMPLE:
        case TOWN:
        case FARM:
        case MINE:
        case LUMBERYARD:
        case TAVERN:
        case WIZARD_TOWER:
            return true;
        default:
            return false;
    }
}

MapData::MapData(int64_t w, int64_t h, int64_t layer_count) {
    w = std::max<int64_t>(w, 0);
    h = std::max<int64_t>(h, 0);
    layer_count = std::max<int64_t>(layer_count, 0);
    // The sides are tested before the product, so w * h is only computed for sides up to 1024 and
    // cannot overflow. 1024 x 64 is exactly 65536 cells and passes; 1024 x 65 is refused.
    if (w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_CELLS || layer_count > MAX_LAYERS) {
        engine::push_error("MapData: a world of {} x {} cells in {} layers is larger than any world can be",
                           w, h, layer_count);
        return;
    }
    width = w;
    height = h;
    layers_.resize(size_t(layer_count));
}

// Gives all five arrays the same length. Layer::size() reads only source, and the size checks
// elsewhere rely on the other four agreeing with it.
MapData::Layer MapData::empty_layer(int64_t cells) {
    Layer layer;
    for (PackedInt32Array* a : {&layer.source, &layer.ax, &layer.ay, &layer.type, &layer.alt})
        a->vector().assign(size_t(cells), -1);
    return layer;
}

// Serves both to size a new layer and to wipe a used one. It touches only the arrays: meta records
// stay and no signal is emitted.
void MapData::clear_layer(int64_t layer_index) {
    if (!valid_layer(layer_index)) {
        engine::push_error("MapData.clear_layer: no layer {}", layer_index);
        return;
    }
    layers_[size_t(layer_index)] = empty_layer(cell_count());
}

void MapData::fill_all_empty() {
    for (int64_t i = 0; i < layer_count(); ++i)
        clear_layer(i);
}

void MapData::set_cell(int64_t layer_index, int64_t x, int64_t y, int32_t source_id, Vector2i atlas,
                       int32_t tile_type, int32_t alternative) {
    if (!valid_layer(layer_index)) {
        engine::push_error("MapData.set_cell: no layer {}", layer_index);
        return;
    }
    // A cell outside the map is skipped silently, unlike a wrong or unsized layer, so callers may
    // paint over the edge.
    if (!in_bounds(x, y)) return;
    Layer& layer = layers_[size_t(layer_index)];
    if (layer.size() != cell_count()) {
        engine::push_error("MapData.set_cell: layer {} is not sized (fill_all_empty first)", layer_index);
        return;
    }
    const int64_t i = index_of(x, y);
    layer.source[i] = source_id;
    layer.ax[i] = atlas.x;
    layer.ay[i] = atlas.y;
    layer.type[i] = tile_type;
    layer.alt[i] = alternative;
    const Vector2i cell{int32_t(x), int32_t(y)};
    const bool meta_type = is_meta_type(tile_type);
    // Records are keyed by cell, not by layer. Writing a building type always sets a fresh record,
    // so an earlier owner is reset to -1 and the site is active again. With 16 pixels a cell, cell
    // (3, 2) gets position (48, 32).
    if (meta_type) {
        meta.set(cell, Dictionary{{K_TYPE, int64_t(tile_type)},
                                  {K_OWNER, int64_t{-1}},
                                  {K_ACTIVE, true},
                                  {K_POSITION, engine::Vector2(float(x * CELL_SIZE), float(y * CELL_SIZE))}});
    }
    // The signal is emitted only when a building has just been written or a cell with a record is
    // overwritten; terrain over terrain ends here.
    if (!meta.has(cell)) return;
    // Listeners see the new content while the old record still stands.
    meta_cell_changed.emit(cell, get_cell(layer_index, x, y));
    if (!meta_type) meta.erase(cell);
}

// Leaves the type at NONE (0), whereas a cleared layer holds -1, so a test for an empty cell must
// accept both. A building's record is removed and signalled through set_cell.
void MapData::erase_cell(int64_t layer_index, int64_t x, int64_t y) {
    set_cell(layer_index, x, y, -1, Vector2i(-1, -1), NONE, -1);
}

Dictionary MapData::get_cell(int64_t layer_index, int64_t x, int64_t y) const {
    if (!valid_layer(layer_index)) engine::push_error("MapData.get_cell: no layer {}", layer_index);
    // The layer index must be tested first, because layer() does not check its index.
    if (!valid_layer(layer_index) || !in_bounds(x, y) || layer(layer_index).size() != cell_count())
        return Dictionary{{K_SOURCE, int64_t{-1}}, {K_ATLAS, Vector2i(-1, -1)}, {K_ALT, int64_t{-1}}};
    const Layer& l = layer(layer_index);
    const int64_t i = index_of(x, y);
    return Dictionary{{K_SOURCE, int64_t(l.source[i])},
                      {K_ATLAS, Vector2i(l.ax[i], l.ay[i])},
                      {K_TYPE, int64_t(l.type[i])},
                      {K_ALT, int64_t(l.alt[i])}};
}

// Unlike get_cell, reports nothing for a wrong layer. A result of -1 can also come from a cell
// that was cleared and never written.
int32_t MapData::type_at(int64_t layer_index, int64_t x, int64_t y) const {
    if (!valid_layer(layer_index) || !in_bounds(x, y)) return -1;
    const Layer& l = layer(layer_index);
    if (l.size() != cell_count()) return -1;
    return l.type[index_of(x, y)];
}

// --- Dictionary form --------------------------------------------------------------------------------

Dictionary MapData::to_dict() const {
    Array layers;
    for (const Layer& l : layers_)
        layers.push_back(Dictionary{{K_SOURCE, l.source.duplicate()},
                                    {K_AX, l.ax.duplicate()},
                                    {K_AY, l.ay.duplicate()},
                                    {K_TYPE, l.type.duplicate()},
                                    {K_ALT, l.alt.duplicate()}});
    return Dictionary{{"version", VERSION}, {"width", width},   {"height", height},
                      {"seed", seed},       {"layers", layers}, {"meta", meta.duplicate(true)}};
}

engine::Ref<MapData> MapData::from_dict(const Dictionary& d) {
    const std::optional<int64_t> w = whole_number(d.get("width"));
    const std::optional<int64_t> h = whole_number(d.get("height"));
    if (!w || !h) {
        engine::push_error("MapData.from_dict: the world has no whole-number \"{}\"",
                           !w ? "width" : "height");
        return {};
    }
    // Each side is limited before the two are multiplied, since a stored number can be large
    // enough to overflow the product. A size of 0 is refused here, though the constructor allows
    // it.
    if (*w <= 0 || *h <= 0 || *w > MAX_SIDE || *h > MAX_SIDE || *w * *h > MAX_CELLS) {
        engine::push_error("MapData.from_dict: a world of {} x {} cells cannot be loaded", *w, *h);
        return {};
    }
    // A missing list counts as an empty one and gives a map without layers; only a value of
    // another kind is refused.
    const Variant layers_value = d.get("layers", Array());
    if (!layers_value.is_array()) {
        engine::push_error("MapData.from_dict: \"layers\" is not a list");
        return {};
    }
    const Array layers = layers_value.as_array();
    if (layers.size() > MAX_LAYERS) {
        engine::push_error("MapData.from_dict: {} layers are more than a world can have", layers.size());
        return {};
    }
    // The size and layer count were held to the constructor's own limits above. Had it refused
    // them, the map would have no layers and the writes to layers_ below would fall outside the
    // vector.
    auto map = engine::make_ref<MapData>(*w, *h, layers.size());
    // A seed that is missing or not a whole number becomes 0 and does not stop the load.
    map->seed = whole_number(d.get("seed", int64_t{0})).value_or(0);
    const Variant meta_value = d.get("meta");
    if (meta_value.is_dictionary()) {
        map->meta = meta_value.as_dictionary().duplicate(true);
    } else if (!meta_value.is_nil()) {
        engine::push_warning("MapData.from_dict: \"meta\" is not a dictionary; the world has no sites");
    }
    // Building sites the game could not use (outside the map, or of no building type) are dropped.
    for (const Variant& key : map->meta.keys()) {
        if (usable_site(*map, key, map->meta.get(key))) continue;
        engine::push_warning("MapData.from_dict: dropped an unusable building site " + key.stringify());
        map->meta.erase(key);
    }
    const int64_t cells = map->cell_count();
    for (int64_t i = 0; i < layers.size(); ++i) {
        Layer layer;
        bool ok = layers[i].is_dictionary();
        if (ok) {
            const Dictionary entry = layers[i].as_dictionary();
            // The two lists are matched by position, so their order must stay the same.
            const engine::StringName* keys[] = {&K_SOURCE, &K_AX, &K_AY, &K_TYPE, &K_ALT};
            PackedInt32Array* arrays[] = {&layer.source, &layer.ax, &layer.ay, &layer.type, &layer.alt};
            for (size_t k = 0; k < 5 && ok; ++k) {
                // A missing array is read as an empty list, whose length 0 never equals cells,
                // which is at least 1 here.
                std::optional<PackedInt32Array> a = int32_array(entry.get(*keys[k], Array()));
                ok = a && a->size() == cells;
                if (ok) *arrays[k] = *a;
            }
        }
        // One bad array discards the whole layer, including arrays already copied: in a 10 x 10
        // world, 99 types beside four arrays of 100 give an empty layer.
        if (!ok) {
            engine::push_warning(
                "MapData.from_dict: layer {} does not match the world's size; it is left empty", i);
            layer = empty_layer(cells);
        }
        map->layers_[size_t(i)] = layer;
    }
    return map;
}

// --- Files ------------------------------------------------------------------------------------------

bool MapData::save_json(std::string_view path, const MapData& map) {
    const std::string text = engine::JSON::stringify(TypedJson::encode(map.to_dict()), 1, '\t');
    const engine::Error err = engine::FileSystem::write_text(path, text);
    // Empty text counts as a failure even if the write returned OK, and is reported as
    // ERR_INVALID_DATA in place of the write's own result.
    if (text.empty() || err != engine::OK) {
        engine::push_error("MapData.save_json: could not write " + std::string(path) + ": " +
                           engine::FileSystem::describe_error(text.empty() ? engine::ERR_INVALID_DATA : err));
        return false;
    }
    return true;
}

// Returns null without a message of its own when the file cannot be read, does not parse or holds
// no dictionary; from_dict reports what it refuses.
engine::Ref<MapData> MapData::load_json(std::string_view path) {
    std::string text;
    if (engine::FileSystem::read_text(path, text) != engine::OK) return {};
    const std::optional<Variant> parsed = engine::JSON::parse(text);
    if (!parsed) return {};
    // Decoding has to come before from_dict, which recognises building sites by their Vector2i
    // keys, while plain JSON keys are text.
    const Variant value = TypedJson::decode(*parsed);
    if (!value.is_dictionary()) return {};
    return from_dict(value.as_dictionary());
}

bool MapData::save_bin(std::string_view path, const MapData& map) {
    const engine::Error err = engine::store_var_file(path, map.to_dict());
    if (err != engine::OK) {
        engine::push_error("MapData.save_bin: could not write " + std::string(path) + ": " +
                           engine::FileSystem::describe_error(err));
        return false;
    }
    return true;
}

// A file that gives no value or something other than a dictionary yields null with no message from
// here, as in load_json.
engine::Ref<MapData> MapData::load_bin(std::string_view path) {
    const std::optional<Variant> value = engine::load_var_file(path);
    if (!value || !value->is_dictionary()) return {};
    return from_dict(value->as_dictionary());
}

} // namespace game
