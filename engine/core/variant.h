#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/array.h"
#include "engine/core/color.h"
#include "engine/core/dictionary.h"
#include "engine/core/object.h"
#include "engine/core/packed_array.h"
#include "engine/core/rect2.h"
#include "engine/core/ref_counted.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/core/vector2i.h"

namespace engine {

// A dynamically typed value.
//
// Numbers: INT (int64) and FLOAT (double) are distinct kinds: Variant(1) is INT, Variant(1.0) is
// FLOAT, and they stay so through copies and saves. `==` compares numbers by value across the two
// kinds (1 == 1.0 is true), but as Dictionary keys they are different keys (see Dictionary).
// BOOL is its own kind and never equals a number.
//
// Sharing: ARRAY, DICTIONARY and every PACKED_* kind hold shared references: copying the Variant
// copies the handle, not the elements (use duplicate()). Strings, names, vectors, rects and colours
// are plain values.
//
// OBJECT holds a reference to an engine Object: a strong Ref for RefCounted objects (the Variant
// keeps the record alive), or the instance id for every other Object (weak: as_object() returns
// nullptr once it is freed). A null Object pointer makes a NIL Variant.
//
// Getters never fail: as_int(), as_float(), ... convert where a safe conversion exists and otherwise
// return the kind's neutral value (0, 0.0, "", empty container, nullptr).
class Variant {
public:
    enum Type : uint8_t {
        NIL,
        BOOL,
        INT,
        FLOAT,
        STRING,
        STRING_NAME,
        VECTOR2,
        VECTOR2I,
        RECT2,
        COLOR,
        ARRAY,
        DICTIONARY,
        PACKED_BYTE_ARRAY,
        PACKED_INT32_ARRAY,
        PACKED_INT64_ARRAY,
        PACKED_FLOAT32_ARRAY,
        PACKED_FLOAT64_ARRAY,
        PACKED_STRING_ARRAY,
        PACKED_VECTOR2_ARRAY,
        OBJECT,
        TYPE_MAX
    };

    // What an OBJECT Variant stores.
    struct ObjectHandle {
        Ref<RefCounted> ref; // set for RefCounted objects
        ObjectId id;         // always set
        bool operator==(const ObjectHandle& o) const { return id == o.id; }
    };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool v) : data_(v) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Variant(T v)
        : data_(static_cast<int64_t>(v)) {}
    template <class T>
    requires std::is_enum_v<T> Variant(T v) : data_(static_cast<int64_t>(v)) {}
    Variant(float v) : data_(static_cast<double>(v)) {}
    Variant(double v) : data_(v) {}
    Variant(const char* v) : data_(std::string(v ? v : "")) {}
    Variant(std::string_view v) : data_(std::string(v)) {}
    Variant(const std::string& v) : data_(v) {}
    Variant(std::string&& v) : data_(std::move(v)) {}
    Variant(const StringName& v) : data_(v) {}
    Variant(const Vector2& v) : data_(v) {}
    Variant(const Vector2i& v) : data_(v) {}
    Variant(const Rect2& v) : data_(v) {}
    Variant(const Color& v) : data_(v) {}
    Variant(const Array& v) : data_(v) {}
    Variant(const Dictionary& v) : data_(v) {}
    Variant(const PackedByteArray& v) : data_(v) {}
    Variant(const PackedInt32Array& v) : data_(v) {}
    Variant(const PackedInt64Array& v) : data_(v) {}
    Variant(const PackedFloat32Array& v) : data_(v) {}
    Variant(const PackedFloat64Array& v) : data_(v) {}
    Variant(const PackedStringArray& v) : data_(v) {}
    Variant(const PackedVector2Array& v) : data_(v) {}
    Variant(const Object* object);
    template <class T>
    requires std::is_base_of_v<Object, T> Variant(T* object) : Variant(static_cast<const Object*>(object)) {}
    template <class T>
    requires std::is_base_of_v<RefCounted, T> Variant(const Ref<T>& ref)
        : Variant(static_cast<const Object*>(ref.get())) {}
    // Any other pointer would silently become a bool; forbid it.
    template <class T>
    requires(!std::is_base_of_v<Object, T> && !std::is_same_v<std::remove_cv_t<T>, char>) Variant(T*)
    = delete;

    Type get_type() const { return static_cast<Type>(data_.index()); }
    static const char* get_type_name(Type type);
    const char* type_name() const { return get_type_name(get_type()); }

    bool is_nil() const { return get_type() == NIL; }
    bool is_bool() const { return get_type() == BOOL; }
    bool is_int() const { return get_type() == INT; }
    bool is_float() const { return get_type() == FLOAT; }
    bool is_num() const { return is_int() || is_float(); }
    bool is_string() const { return get_type() == STRING; }
    bool is_string_name() const { return get_type() == STRING_NAME; }
    bool is_text() const { return is_string() || is_string_name(); } // STRING or STRING_NAME
    bool is_array() const { return get_type() == ARRAY; }
    bool is_dictionary() const { return get_type() == DICTIONARY; }
    bool is_packed_array() const {
        return get_type() >= PACKED_BYTE_ARRAY && get_type() <= PACKED_VECTOR2_ARRAY;
    }
    bool is_object() const { return get_type() == OBJECT; }

    // BOOL as is; numbers non-zero; text, containers non-empty; vectors non-zero; objects alive.
    bool as_bool() const;
    // INT as is; FLOAT truncated towards zero and saturated (NaN -> 0); BOOL 0/1; text parsed leniently
    // (engine::to_int). Otherwise 0.
    int64_t as_int() const;
    // FLOAT as is; INT and BOOL converted; text parsed (engine::to_float). Otherwise 0.0.
    double as_float() const;
    // The text of STRING / STRING_NAME; every other kind as stringify().
    std::string as_string() const;
    // STRING_NAME as is; STRING interned; other kinds interned from as_string().
    StringName as_string_name() const;
    Vector2 as_vector2() const;   // VECTOR2; VECTOR2I converted; else (0, 0)
    Vector2i as_vector2i() const; // VECTOR2I; VECTOR2 truncated; else (0, 0)
    Rect2 as_rect2() const;       // RECT2; else empty
    Color as_color() const;       // COLOR; text parsed as hex; else black (0, 0, 0, 1)
    // The shared ARRAY; a packed array becomes a new Array of its elements; else a new empty Array.
    Array as_array() const;
    // The shared DICTIONARY; else a new empty Dictionary.
    Dictionary as_dictionary() const;
    // The shared packed array of the same kind; an ARRAY is converted element-wise into a new one;
    // else a new empty one.
    PackedByteArray as_packed_byte_array() const;
    PackedInt32Array as_packed_int32_array() const;
    PackedInt64Array as_packed_int64_array() const;
    PackedFloat32Array as_packed_float32_array() const;
    PackedFloat64Array as_packed_float64_array() const;
    PackedStringArray as_packed_string_array() const;
    PackedVector2Array as_packed_vector2_array() const;
    // The live object (dynamic_cast to T), or nullptr when not an OBJECT, freed, or of another class.
    template <class T = Object> T* as_object() const {
        if constexpr (std::is_same_v<T, Object>)
            return object_ptr();
        else
            return dynamic_cast<T*>(object_ptr());
    }
    template <class T> Ref<T> as_ref() const { return Ref<T>(as_object<T>()); }
    ObjectId get_object_id() const; // null id when not an OBJECT

    // Direct access to the stored value when the kind matches exactly, else nullptr.
    template <class T> const T* get_if() const { return std::get_if<T>(&data_); }
    template <class T> T* get_if() { return std::get_if<T>(&data_); }

    // Human-readable text: 5, 1.5, "1.0" for whole floats, (1, 2) for vectors, [1, "a"] for arrays,
    // { "k": 1 } for dictionaries; strings inside containers are quoted.
    std::string stringify() const;

    // Value equality: numbers across INT/FLOAT, STRING with STRING_NAME by text, containers deeply.
    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }
    // A total order for sorting: numbers by value (NaN last), then text, then other kinds by type.
    bool operator<(const Variant& o) const;

    // Key identity used by Dictionary: like == but INT and FLOAT never match, NaN matches NaN.
    bool key_equals(const Variant& o) const;
    // Stable deep hash consistent with key_equals (the same on every machine and run, except for
    // OBJECT, which hashes its instance id).
    uint64_t hash() const;

    // Copy; containers are duplicated (deep copies nested containers too).
    Variant duplicate(bool deep = false) const;

    using Storage = std::variant<std::monostate, bool, int64_t, double, std::string, StringName, Vector2,
                                 Vector2i, Rect2, Color, Array, Dictionary, PackedByteArray, PackedInt32Array,
                                 PackedInt64Array, PackedFloat32Array, PackedFloat64Array, PackedStringArray,
                                 PackedVector2Array, ObjectHandle>;
    const Storage& storage() const { return data_; }

private:
    Object* object_ptr() const;
    Storage data_;
};

using VariantType = Variant::Type;

// The fast StringName overloads of Dictionary, defined here where Variant is complete.
template <class K>
requires std::same_as<K, StringName> Variant Dictionary::get(const K& key, const Variant& default_value)
const {
    const Variant* v = find_name(key);
    return v ? *v : default_value;
}
template <class K>
requires std::same_as<K, StringName> Variant Dictionary::get(const K& key)
const {
    const Variant* v = find_name(key);
    return v ? *v : Variant();
}

} // namespace engine
