/*
 * Converts nested values to and from a form made of plain arrays and dictionaries, where a special
 * type becomes a dictionary with one "$" key naming it. encode and decode both recurse through
 * containers and must stay mirror images, sharing the tag constants below. A dictionary whose own
 * keys could be mistaken for a tag is written as a list of pairs, which keeps the two readings
 * apart.
 */
#include "tile_world/typed_json.h"

#include <string>

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

namespace {

// These texts are part of the stored form: changing one means that data written with the old tag
// is no longer recognised by decode.
constexpr const char* T_VECTOR2I = "$Vector2i";
constexpr const char* T_VECTOR2 = "$Vector2";
constexpr const char* T_DICTIONARY = "$Dictionary";
constexpr const char* T_BYTES = "$PackedByteArray";
constexpr const char* T_INT32 = "$PackedInt32Array";
constexpr const char* T_INT64 = "$PackedInt64Array";
constexpr const char* T_FLOAT32 = "$PackedFloat32Array";
constexpr const char* T_FLOAT64 = "$PackedFloat64Array";
constexpr const char* T_STRINGS = "$PackedStringArray";

Dictionary tagged(const char* tag, const Variant& payload) {
    return Dictionary{{tag, payload}};
}

template <class P> Array list_of(const P& packed) {
    Array out;
    out.reserve(packed.size());
    for (const auto& v : packed)
        out.push_back(v);
    return out;
}

// Tells whether a dictionary can be stored directly. Keys starting with "$" are refused as well as
// non-text ones, because a user's {"$Vector2i": [1, 2]} would otherwise come back as a vector. An
// empty dictionary passes.
bool plain_keys(const Dictionary& d) {
    for (const Variant& key : d.keys())
        if (!key.is_text() || key.as_string().rfind('$', 0) == 0) return false;
    return true;
}

} // namespace

Variant TypedJson::encode(const Variant& value) {
    switch (value.get_type()) {
        case Variant::VECTOR2I: {
            const engine::Vector2i v = value.as_vector2i();
            return tagged(T_VECTOR2I, Array{int64_t(v.x), int64_t(v.y)});
        }
        case Variant::VECTOR2: {
            const engine::Vector2 v = value.as_vector2();
            return tagged(T_VECTOR2, Array{double(v.x), double(v.y)});
        }
        case Variant::ARRAY: {
            Array out;
            for (const Variant& e : value.as_array())
                out.push_back(encode(e));
            return out;
        }
        case Variant::DICTIONARY: {
            const Dictionary d = value.as_dictionary();
            if (plain_keys(d)) {
                Dictionary out;
                d.for_each([&out](const Variant& k, const Variant& v) { out.set(k, encode(v)); });
                return out;
            }
            Array entries;
            d.for_each([&entries](const Variant& k, const Variant& v) {
                // Keys are encoded too, so a cell vector used as a key survives as its own tagged
                // object inside the pair.
                entries.push_back(Array{encode(k), encode(v)});
            });
            return tagged(T_DICTIONARY, entries);
        }
        case Variant::PACKED_BYTE_ARRAY:
            return tagged(T_BYTES, list_of(value.as_packed_byte_array()));
        case Variant::PACKED_INT32_ARRAY:
            return tagged(T_INT32, list_of(value.as_packed_int32_array()));
        case Variant::PACKED_INT64_ARRAY:
            return tagged(T_INT64, list_of(value.as_packed_int64_array()));
        case Variant::PACKED_FLOAT32_ARRAY:
            return tagged(T_FLOAT32, list_of(value.as_packed_float32_array()));
        case Variant::PACKED_FLOAT64_ARRAY:
            return tagged(T_FLOAT64, list_of(value.as_packed_float64_array()));
        case Variant::PACKED_STRING_ARRAY:
            return tagged(T_STRINGS, list_of(value.as_packed_string_array()));
        case Variant::OBJECT:
            // An object becomes null, so this case does not come back on decoding.
            return Variant();
        default:
            return value;
    }
}

Variant TypedJson::decode(const Variant& value) {
    if (value.is_array()) {
        Array out;
        for (const Variant& e : value.as_array())
            out.push_back(decode(e));
        return out;
    }
    if (!value.is_dictionary()) return value;
    const Dictionary d = value.as_dictionary();
    // Tagged objects have exactly one entry, so larger dictionaries skip the tag checks.
    if (d.size() == 1 && d.key_at(0).is_text()) {
        const std::string tag = d.key_at(0).as_string();
        const Variant payload = d.value_at(0);
        // A payload that is not an array counts as an empty list. The vector tags then fail their
        // size check and fall through to the plain dictionary path, while the packed tags give an
        // empty array.
        const Array list = payload.is_array() ? payload.as_array() : Array();
        if (tag == T_VECTOR2I && list.size() == 2)
            return engine::Vector2i(int32_t(list[0].as_int()), int32_t(list[1].as_int()));
        if (tag == T_VECTOR2 && list.size() == 2)
            return engine::Vector2(float(list[0].as_float()), float(list[1].as_float()));
        if (tag == T_DICTIONARY) {
            Dictionary out;
            for (const Variant& entry : list) {
                const Array pair = entry.is_array() ? entry.as_array() : Array();
                // Entries that are not pairs are skipped, and the rest of the dictionary is still
                // restored.
                if (pair.size() == 2) out.set(decode(pair[0]), decode(pair[1]));
            }
            return out;
        }
        if (tag == T_BYTES) return Variant(list).as_packed_byte_array();
        if (tag == T_INT32) return Variant(list).as_packed_int32_array();
        if (tag == T_INT64) return Variant(list).as_packed_int64_array();
        if (tag == T_FLOAT32) return Variant(list).as_packed_float32_array();
        if (tag == T_FLOAT64) return Variant(list).as_packed_float64_array();
        if (tag == T_STRINGS) return Variant(list).as_packed_string_array();
    }
    // Plain dictionaries and those with an unknown tag end here: keys stay as they are and values
    // are decoded in turn.
    Dictionary out;
    d.for_each([&out](const Variant& k, const Variant& v) { out.set(k, decode(v)); });
    return out;
}

} // namespace game
