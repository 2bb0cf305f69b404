/*
 * Converts, prints, compares, hashes and copies a value that can hold one of many types. The
 * public methods are thin: they switch on the held type, or start a recursive helper in
 * variant_internal at depth 0, and the helpers count depth as they enter arrays and dictionaries.
 * Equality comes in two forms, by value for operator== and by key identity for key_equals. Key
 * identity and hash belong together: values that are the same key must get the same hash, so a
 * change to one needs a matching change to the other.
 */
#include "engine/core/variant.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/hashing.h"
#include "engine/core/string_utils.h"
#include "engine/core/variant_internal.h"

namespace engine {

namespace {
// Indexed by Variant::Type, so the order must follow the enum. A name too many does not compile,
// but one too few leaves a null pointer at the end.
constexpr const char* TYPE_NAMES[Variant::TYPE_MAX] = {
    "Nil",
    "bool",
    "int",
    "float",
    "String",
    "StringName",
    "Vector2",
    "Vector2i",
    "Rect2",
    "Color",
    "Array",
    "Dictionary",
    "PackedByteArray",
    "PackedInt32Array",
    "PackedInt64Array",
    "PackedFloat32Array",
    "PackedFloat64Array",
    "PackedStringArray",
    "PackedVector2Array",
    "Object",
};

std::string float32_text(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buffer[32];
    // The float overload gives the shortest text that reads back as the same float: 0.1f prints as
    // "0.1", where widening to double first would print 0.10000000149011612. No ".0" is added, so
    // components print like "(1, 2)".
    auto r = std::to_chars(buffer, buffer + sizeof(buffer), v);
    return std::string(buffer, r.ptr);
}

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN and values outside int64
// are caught first, because casting them is undefined.
int64_t saturating_int(double v) {
    if (std::isnan(v)) return 0;
    // The literal rounds to 2^63 as a double, the first value past int64, so each double below it
    // fits the cast.
    if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Exact comparison of an int64 with a double.
bool int_equals_float(int64_t i, double f) {
    if (!std::isfinite(f) || f != std::trunc(f)) return false;
    // The bounds are uneven because -2^63 is a valid int64 and 2^63 is not. They must be tested
    // before the cast.
    if (f < -9223372036854775808.0 || f >= 9223372036854775808.0) return false;
    return static_cast<int64_t>(f) == i;
}

// Three-way numeric compare; NaN sorts after every number and equal to NaN.
int compare_numbers(const Variant& a, const Variant& b) {
    // Two ints are compared as ints, since as doubles 9007199254740992 and 9007199254740993 would
    // become equal.
    if (a.is_int() && b.is_int()) {
        int64_t x = *a.get_if<int64_t>(), y = *b.get_if<int64_t>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    double x = a.as_float(), y = b.as_float();
    bool nx = std::isnan(x), ny = std::isnan(y);
    // Has to come before the comparisons below: both are false for NaN, which would make it look
    // equal to every number.
    if (nx || ny) return nx == ny ? 0 : (nx ? 1 : -1);
    if (x < y) return -1;
    if (x > y) return 1;
    // Equal as doubles: break ties between a large int and its rounded double exactly.
    if (a.is_int() != b.is_int()) {
        const int64_t i = a.is_int() ? *a.get_if<int64_t>() : *b.get_if<int64_t>();
        const double f = a.is_int() ? y : x;
        // Reached when an int and a float agree only after the int was rounded. For int
        // 9007199254740993 against float 9007199254740992.0, both are 9007199254740992 as doubles,
        // but the exact test fails and the int is reported as greater.
        if (!int_equals_float(i, f)) {
            // The double is a whole number here (it equals a converted int64).
            const bool int_smaller = f >= 9223372036854775808.0 || i < static_cast<int64_t>(f);
            const int sign = int_smaller ? -1 : 1;
            // The sign was worked out with the int on the left, so it is flipped when the int is
            // b.
            return a.is_int() ? sign : -sign;
        }
    }
    return 0;
}

// The view points into v for a string and into the interned entry for a name. For a string it is
// therefore good only while v lives and keeps its value. Types that are not text give an empty
// view.
std::string_view text_of(const Variant& v) {
    if (auto s = v.get_if<std::string>()) return *s;
    if (auto n = v.get_if<StringName>()) return n->str();
    return {};
}

// Wraps each element in a Variant so that packed elements print just as they would inside an
// Array, strings in quotes included. Callers pass their own depth; the step down is added here.
template <class P> void stringify_packed(std::string& out, const P& packed, int depth) {
    out += '[';
    bool first = true;
    for (const auto& e : packed) {
        if (!first) out += ", ";
        first = false;
        variant_internal::stringify(out, Variant(e), depth + 1, true);
    }
    out += ']';
}

// Takes h already seeded with the type tag, then adds the size and the elements in order. Elements
// are hashed as Variants, so each one brings in the tag of its own type as well.
template <class P> uint64_t hash_packed(uint64_t h, const P& packed) {
    h = hash_combine(h, uint64_t(packed.size()));
    for (const auto& e : packed)
        h = hash_combine(h, Variant(e).hash());
    return h;
}

// Lets NaN match NaN, so that a NaN key can be found again after it was stored. Because 0.0 ==
// -0.0, the two zeros are one key, and hash_double has to agree with that.
bool float_key_equals(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}
} // namespace

namespace variant_internal {

// Appends to out rather than returning text, so nested values build one string. quote_strings is
// false only for the outermost value: the text a alone prints as a, but inside an array it prints
// as ["a"], and a StringName there as [&"a"].
void stringify(std::string& out, const Variant& v, int depth, bool quote_strings) {
    // Ends the output of an array or dictionary that contains itself, which would otherwise
    // recurse until the stack ran out.
    if (depth > MAX_RECURSION_DEPTH) {
        out += "...";
        return;
    }
    switch (v.get_type()) {
        case Variant::NIL:
            out += "<null>";
            break;
        case Variant::BOOL:
            out += *v.get_if<bool>() ? "true" : "false";
            break;
        case Variant::INT:
            out += std::to_string(*v.get_if<int64_t>());
            break;
        case Variant::FLOAT:
            out += float_to_string(*v.get_if<double>());
            break;
        case Variant::STRING:
        case Variant::STRING_NAME:
            if (quote_strings) {
                out += v.is_string_name() ? "&\"" : "\"";
                out += text_of(v);
                out += '"';
            } else {
                out += text_of(v);
            }
            break;
        case Variant::VECTOR2: {
            const Vector2& p = *v.get_if<Vector2>();
            out += "(" + float32_text(p.x) + ", " + float32_text(p.y) + ")";
            break;
        }
        case Variant::VECTOR2I: {
            const Vector2i& p = *v.get_if<Vector2i>();
            out += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
            break;
        }
        case Variant::RECT2: {
            const Rect2& r = *v.get_if<Rect2>();
            out += "[P: ";
            // Goes through a Vector2 Variant to reuse its format, giving "[P: (1, 2), S: (3, 4)]".
            stringify(out, Variant(r.position), depth + 1, true);
            out += ", S: ";
            stringify(out, Variant(r.size), depth + 1, true);
            out += "]";
            break;
        }
        case Variant::COLOR: {
            const Color& c = *v.get_if<Color>();
            out += "(" + float32_text(c.r) + ", " + float32_text(c.g) + ", " + float32_text(c.b) + ", " +
                   float32_text(c.a) + ")";
            break;
        }
        case Variant::ARRAY: {
            const Array& a = *v.get_if<Array>();
            out += '[';
            for (int64_t i = 0; i < a.size(); ++i) {
                if (i > 0) out += ", ";
                stringify(out, a[i], depth + 1, true);
            }
            out += ']';
            break;
        }
        case Variant::DICTIONARY: {
            const Dictionary& d = *v.get_if<Dictionary>();
            // Handled apart because the general form, with its inner spaces, would print two
            // spaces between the braces.
            if (d.is_empty()) {
                out += "{}";
                break;
            }
            out += "{ ";
            bool first = true;
            for (auto [key, value] : d) {
                if (!first) out += ", ";
                first = false;
                stringify(out, key, depth + 1, true);
                out += ": ";
                stringify(out, value, depth + 1, true);
            }
            out += " }";
            break;
        }
        case Variant::PACKED_BYTE_ARRAY:
            stringify_packed(out, *v.get_if<PackedByteArray>(), depth);
            break;
        case Variant::PACKED_INT32_ARRAY:
            stringify_packed(out, *v.get_if<PackedInt32Array>(), depth);
            break;
        case Variant::PACKED_INT64_ARRAY:
            stringify_packed(out, *v.get_if<PackedInt64Array>(), depth);
            break;
        case Variant::PACKED_FLOAT32_ARRAY:
            stringify_packed(out, *v.get_if<PackedFloat32Array>(), depth);
            break;
        case Variant::PACKED_FLOAT64_ARRAY:
            stringify_packed(out, *v.get_if<PackedFloat64Array>(), depth);
            break;
        case Variant::PACKED_STRING_ARRAY:
            stringify_packed(out, *v.get_if<PackedStringArray>(), depth);
            break;
        case Variant::PACKED_VECTOR2_ARRAY:
            stringify_packed(out, *v.get_if<PackedVector2Array>(), depth);
            break;
        case Variant::OBJECT: {
            // The Variant may outlast its object, so the pointer is fetched anew and tested before
            // the class name and id are read from it.
            const Object* o = v.as_object();
            if (!o)
                out += "<Freed Object>";
            else
                out += std::string("<") + o->get_class_name() + "#" +
                       std::to_string(o->get_instance_id().value) + ">";
            break;
        }
        case Variant::TYPE_MAX:
            break;
    }
}

namespace {
// Value equality (as_keys false) or key identity (as_keys true): they differ only for numbers.
bool same_value(const Variant& a, const Variant& b, int depth, bool as_keys) {
    // Values nested deeper than the limit count as different, which ends the comparison of two
    // separate structures that contain themselves.
    if (depth > MAX_RECURSION_DEPTH) return false;
    const Variant::Type ta = a.get_type(), tb = b.get_type();
    // By value, int 1 equals float 1.0; as keys, numbers skip this line and the type test below
    // keeps those two apart. compare_numbers reports two NaNs as equal, so NaN is ruled out here.
    // Testing a is enough, since a NaN in b alone already compares as nonzero.
    if (!as_keys && a.is_num() && b.is_num()) return compare_numbers(a, b) == 0 && !std::isnan(a.as_float());
    // Must come before the type test, so that a String and a StringName with the same text match
    // in both modes. Two names need only a pointer compare.
    if (a.is_text() && b.is_text()) {
        if (ta == Variant::STRING_NAME && tb == Variant::STRING_NAME)
            return *a.get_if<StringName>() == *b.get_if<StringName>();
        return text_of(a) == text_of(b);
    }
    if (ta != tb) return false;
    switch (ta) {
        case Variant::NIL:
            return true;
        case Variant::FLOAT:
            if (as_keys) return float_key_equals(*a.get_if<double>(), *b.get_if<double>());
            return a.storage() == b.storage();
        case Variant::VECTOR2: {
            const Vector2 &x = *a.get_if<Vector2>(), &y = *b.get_if<Vector2>();
            // Components follow the NaN rule for float keys, so a vector with a NaN in it can
            // still be found as a key.
            if (as_keys) return float_key_equals(x.x, y.x) && float_key_equals(x.y, y.y);
            return x == y;
        }
        case Variant::ARRAY: {
            const Array& x = *a.get_if<Array>();
            const Array& y = *b.get_if<Array>();
            // Shared storage counts as equal without a look at the elements. This is quick, and it
            // also settles at once the comparison of an array that contains itself with itself.
            if (x.is_same(y)) return true;
            if (x.size() != y.size()) return false;
            for (int64_t i = 0; i < x.size(); ++i)
                if (!same_value(x[i], y[i], depth + 1, as_keys)) return false;
            return true;
        }
        case Variant::DICTIONARY: {
            const Dictionary& x = *a.get_if<Dictionary>();
            const Dictionary& y = *b.get_if<Dictionary>();
            if (x.is_same(y)) return true;
            if (x.size() != y.size()) return false;
            // With equal sizes, finding each key of x in y is enough to show that neither has an
            // extra one, and the order of entries plays no part. Keys are matched by the lookup of
            // y in both modes; as_keys affects only how the values are compared.
            for (auto [key, value] : x) {
                const Variant* other = y.getptr(key);
                if (!other || !same_value(value, *other, depth + 1, as_keys)) return false;
            }
            return true;
        }
        default:
            return a.storage() == b.storage();
    }
}
} // namespace

// Takes a depth so that a comparison begun inside a nested container can carry on its count. Here
// 1 and 1.0 are equal; key_equals tells them apart.
bool equals(const Variant& a, const Variant& b, int depth) {
    return same_value(a, b, depth, false);
}

bool key_equals(const Variant& a, const Variant& b, int depth) {
    return same_value(a, b, depth, true);
}

// StringName entries store a key hash made ahead of time, while hash() builds the hash of a String
// from the enum value. If STRING moved in the enum without this tag following, a name and a string
// with equal text would stop meeting as keys.
static_assert(TEXT_KEY_TAG == hash_mix64(uint64_t(Variant::STRING) + 1),
              "a name's key hash must be the hash of its text as a key");

uint64_t hash(const Variant& v, int depth) {
    // A constant is allowed here: equal values still get equal hashes, and deep parts merely stop
    // adding to the result. It also ends the recursion for a container that holds itself.
    if (depth > MAX_RECURSION_DEPTH) return 0;
    // Text kinds share one tag so STRING and STRING_NAME keys meet.
    const Variant::Type t = v.get_type();
    const uint64_t tag = hash_mix64(uint64_t(t == Variant::STRING_NAME ? Variant::STRING : t) + 1);
    switch (t) {
        case Variant::NIL:
            return tag;
        case Variant::BOOL:
            return hash_combine(tag, *v.get_if<bool>() ? 1 : 0);
        case Variant::INT:
            return hash_combine(tag, uint64_t(*v.get_if<int64_t>()));
        case Variant::FLOAT:
            return hash_combine(tag, hash_double(*v.get_if<double>()));
        case Variant::STRING:
            return hash_combine(tag, hash_string(*v.get_if<std::string>()));
        case Variant::STRING_NAME:
            return v.get_if<StringName>()->key_hash(); // hash_combine(tag, text_hash()), worked out once
        case Variant::VECTOR2: {
            const Vector2& p = *v.get_if<Vector2>();
            return hash_combine(hash_combine(tag, hash_double(p.x)), hash_double(p.y));
        }
        case Variant::VECTOR2I: {
            const Vector2i& p = *v.get_if<Vector2i>();
            // Widened as signed values first, so a component of -1 becomes 64 one bits.
            return hash_combine(hash_combine(tag, uint64_t(int64_t(p.x))), uint64_t(int64_t(p.y)));
        }
        case Variant::RECT2: {
            const Rect2& r = *v.get_if<Rect2>();
            uint64_t h = tag;
            for (float f : {r.position.x, r.position.y, r.size.x, r.size.y})
                h = hash_combine(h, hash_double(f));
            return h;
        }
        case Variant::COLOR: {
            const Color& c = *v.get_if<Color>();
            uint64_t h = tag;
            for (float f : {c.r, c.g, c.b, c.a})
                h = hash_combine(h, hash_double(f));
            return h;
        }
        case Variant::ARRAY: {
            const Array& a = *v.get_if<Array>();
            // The size goes in ahead of the elements, as in hash_packed, so an empty array also
            // hashes to more than its bare tag.
            uint64_t h = hash_combine(tag, uint64_t(a.size()));
            for (const Variant& e : a)
                h = hash_combine(h, hash(e, depth + 1));
            return h;
        }
        case Variant::DICTIONARY: {
            const Dictionary& d = *v.get_if<Dictionary>();
            // Order-independent: sum of mixed per-entry hashes.
            uint64_t sum = 0;
            // Addition does not depend on order, so {a: 1, b: 2} and {b: 2, a: 1} hash alike, as
            // same_value requires. Each key is combined with its own value before the sum, which
            // ties the two together; adding keys and values separately would give the same sum
            // when two keys swapped values.
            for (auto [key, value] : d)
                sum += hash_mix64(hash_combine(hash(key, depth + 1), hash(value, depth + 1)));
            return hash_combine(hash_combine(tag, uint64_t(d.size())), sum);
        }
        case Variant::PACKED_BYTE_ARRAY:
            return hash_packed(tag, *v.get_if<PackedByteArray>());
        case Variant::PACKED_INT32_ARRAY:
            return hash_packed(tag, *v.get_if<PackedInt32Array>());
        case Variant::PACKED_INT64_ARRAY:
            return hash_packed(tag, *v.get_if<PackedInt64Array>());
        case Variant::PACKED_FLOAT32_ARRAY:
            return hash_packed(tag, *v.get_if<PackedFloat32Array>());
        case Variant::PACKED_FLOAT64_ARRAY:
            return hash_packed(tag, *v.get_if<PackedFloat64Array>());
        case Variant::PACKED_STRING_ARRAY:
            return hash_packed(tag, *v.get_if<PackedStringArray>());
        case Variant::PACKED_VECTOR2_ARRAY:
            return hash_packed(tag, *v.get_if<PackedVector2Array>());
        case Variant::OBJECT:
            // Uses the id kept in the handle, not the object, so the hash stays the same after the
            // object is gone.
            return hash_combine(tag, v.get_object_id().value);
        case Variant::TYPE_MAX:
            break;
    }
    return tag;
}

// Gives arrays, dictionaries and packed arrays a copy made by their own duplicate code. deep
// matters only for Array and Dictionary, since packed elements are plain values that hold no
// containers.
Variant duplicate(const Variant& v, bool deep, int depth) {
    switch (v.get_type()) {
        case Variant::ARRAY:
            return variant_internal::duplicate_array(*v.get_if<Array>(), deep, depth);
        case Variant::DICTIONARY:
            return variant_internal::duplicate_dictionary(*v.get_if<Dictionary>(), deep, depth);
        case Variant::PACKED_BYTE_ARRAY:
            return v.get_if<PackedByteArray>()->duplicate();
        case Variant::PACKED_INT32_ARRAY:
            return v.get_if<PackedInt32Array>()->duplicate();
        case Variant::PACKED_INT64_ARRAY:
            return v.get_if<PackedInt64Array>()->duplicate();
        case Variant::PACKED_FLOAT32_ARRAY:
            return v.get_if<PackedFloat32Array>()->duplicate();
        case Variant::PACKED_FLOAT64_ARRAY:
            return v.get_if<PackedFloat64Array>()->duplicate();
        case Variant::PACKED_STRING_ARRAY:
            return v.get_if<PackedStringArray>()->duplicate();
        case Variant::PACKED_VECTOR2_ARRAY:
            return v.get_if<PackedVector2Array>()->duplicate();
        default:
            // The rest are returned as plain copies. For an object this means a second Variant for
            // the same object, not a new object.
            return v;
    }
}

} // namespace variant_internal

// A null pointer leaves the Variant Nil rather than holding an empty object handle.
Variant::Variant(const Object* object) {
    if (!object) return;
    ObjectHandle handle;
    handle.id = object->get_instance_id();
    // A reference-counted object is also held by a Ref, so this Variant keeps it alive. Any other
    // object is known by its id alone and may be destroyed while the Variant still names it. The
    // cast is needed because the Ref takes a non-const pointer.
    if (const RefCounted* rc = object->as_ref_counted())
        handle.ref = Ref<RefCounted>(const_cast<RefCounted*>(rc));
    data_ = std::move(handle);
}

const char* Variant::get_type_name(Type type) {
    // The bound check also covers TYPE_MAX itself, which has no entry in the table.
    return type < TYPE_MAX ? TYPE_NAMES[type] : "Unknown";
}

// With a Ref the pointer is direct. Otherwise the id is looked up again at each call, so callers
// must be ready for null even when the Variant holds an object handle.
Object* Variant::object_ptr() const {
    const ObjectHandle* h = get_if<ObjectHandle>();
    if (!h) return nullptr;
    if (h->ref) return h->ref.get();
    return h->id.get_object();
}

// Reads the id stored at construction, so it still answers when object_ptr() finds nothing. Values
// that are not objects give a default ObjectId.
ObjectId Variant::get_object_id() const {
    const ObjectHandle* h = get_if<ObjectHandle>();
    return h ? h->id : ObjectId();
}

// Zero, empty and default values are false. Text is judged by length alone, so "0" and "false" are
// both true, and NaN is true because it differs from 0.0.
bool Variant::as_bool() const {
    switch (get_type()) {
        case BOOL:
            return *get_if<bool>();
        case INT:
            return *get_if<int64_t>() != 0;
        case FLOAT:
            return *get_if<double>() != 0.0;
        case STRING:
            return !get_if<std::string>()->empty();
        case STRING_NAME:
            return !get_if<StringName>()->empty();
        case VECTOR2:
            return *get_if<Vector2>() != Vector2();
        case VECTOR2I:
            return *get_if<Vector2i>() != Vector2i();
        case RECT2:
            return *get_if<Rect2>() != Rect2();
        case COLOR:
            // Only four zero components give false: opaque black, (0, 0, 0, 1), is true.
            return *get_if<Color>() != Color(0, 0, 0, 0);
        case ARRAY:
            return !get_if<Array>()->is_empty();
        case DICTIONARY:
            return !get_if<Dictionary>()->is_empty();
        case PACKED_BYTE_ARRAY:
            return !get_if<PackedByteArray>()->is_empty();
        case PACKED_INT32_ARRAY:
            return !get_if<PackedInt32Array>()->is_empty();
        case PACKED_INT64_ARRAY:
            return !get_if<PackedInt64Array>()->is_empty();
        case PACKED_FLOAT32_ARRAY:
            return !get_if<PackedFloat32Array>()->is_empty();
        case PACKED_FLOAT64_ARRAY:
            return !get_if<PackedFloat64Array>()->is_empty();
        case PACKED_STRING_ARRAY:
            return !get_if<PackedStringArray>()->is_empty();
        case PACKED_VECTOR2_ARRAY:
            return !get_if<PackedVector2Array>()->is_empty();
        case OBJECT:
            // An object handle whose object can no longer be found counts as false.
            return object_ptr() != nullptr;
        default:
            return false;
    }
}

int64_t Variant::as_int() const {
    switch (get_type()) {
        case BOOL:
            return *get_if<bool>() ? 1 : 0;
        case INT:
            return *get_if<int64_t>();
        case FLOAT:
            return saturating_int(*get_if<double>());
        case STRING:
        case STRING_NAME:
            // Reads only a sign and leading digits, so "12ab" gives 12 and "1e3" gives 1, while
            // as_float reads "1e3" as 1000.
            return to_int(text_of(*this));
        default:
            return 0;
    }
}

double Variant::as_float() const {
    switch (get_type()) {
        case BOOL:
            return *get_if<bool>() ? 1.0 : 0.0;
        case INT:
            // Ints beyond 2^53 in size may be rounded here, which is why compare_numbers checks
            // ties between an int and a float exactly.
            return static_cast<double>(*get_if<int64_t>());
        case FLOAT:
            return *get_if<double>();
        case STRING:
        case STRING_NAME:
            return to_float(text_of(*this));
        default:
            return 0.0;
    }
}

std::string Variant::as_string() const {
    if (is_text()) return std::string(text_of(*this));
    return stringify();
}

StringName Variant::as_string_name() const {
    if (auto n = get_if<StringName>()) return *n;
    // Interning is permanent, so turning many different strings or printed values into names makes
    // the table grow for the rest of the process.
    if (auto s = get_if<std::string>()) return StringName(*s);
    return StringName(stringify());
}

Vector2 Variant::as_vector2() const {
    if (auto p = get_if<Vector2>()) return *p;
    if (auto p = get_if<Vector2i>()) return p->to_vector2();
    return Vector2();
}

Vector2i Variant::as_vector2i() const {
    if (auto p = get_if<Vector2i>()) return *p;
    if (auto p = get_if<Vector2>()) return Vector2i(*p);
    return Vector2i();
}

Rect2 Variant::as_rect2() const {
    if (auto r = get_if<Rect2>()) return *r;
    return Rect2();
}

Color Variant::as_color() const {
    if (auto c = get_if<Color>()) return *c;
    // Text is parsed as a hex color, with Color() handed over as the fallback value.
    if (is_text()) return Color::from_hex(text_of(*this), Color());
    return Color();
}

// An Array is returned as held. A packed array is copied element by element into a new Array, so
// later changes to the result do not reach the packed original. Other types give an empty Array.
Array Variant::as_array() const {
    if (auto a = get_if<Array>()) return *a;
    Array out;
    auto copy = [&out](const auto& packed) {
        out.reserve(packed.size());
        for (const auto& e : packed)
            out.push_back(Variant(e));
    };
    switch (get_type()) {
        case PACKED_BYTE_ARRAY:
            copy(*get_if<PackedByteArray>());
            break;
        case PACKED_INT32_ARRAY:
            copy(*get_if<PackedInt32Array>());
            break;
        case PACKED_INT64_ARRAY:
            copy(*get_if<PackedInt64Array>());
            break;
        case PACKED_FLOAT32_ARRAY:
            copy(*get_if<PackedFloat32Array>());
            break;
        case PACKED_FLOAT64_ARRAY:
            copy(*get_if<PackedFloat64Array>());
            break;
        case PACKED_STRING_ARRAY:
            copy(*get_if<PackedStringArray>());
            break;
        case PACKED_VECTOR2_ARRAY:
            copy(*get_if<PackedVector2Array>());
            break;
        default:
            break;
    }
    return out;
}

Dictionary Variant::as_dictionary() const {
    if (auto d = get_if<Dictionary>()) return *d;
    return Dictionary();
}

namespace {
// Returns a P as held and converts an Array element by element. Any other type gives an empty
// result, and that includes a different packed type: a PackedInt32Array asked for as a
// PackedInt64Array comes back empty.
template <class P, class F> P packed_from(const Variant& v, F convert) {
    if (auto p = v.get_if<P>()) return *p;
    P out;
    if (auto a = v.get_if<Array>()) {
        out.vector().reserve(size_t(a->size()));
        for (const Variant& e : *a)
            out.push_back(convert(e));
    }
    return out;
}
} // namespace

PackedByteArray Variant::as_packed_byte_array() const {
    // The cast keeps the low eight bits, so 256 becomes 0 and -1 becomes 255, unlike the int32
    // version below, which clamps.
    return packed_from<PackedByteArray>(*this, [](const Variant& e) { return uint8_t(e.as_int()); });
}
PackedInt32Array Variant::as_packed_int32_array() const {
    return packed_from<PackedInt32Array>(*this, [](const Variant& e) {
        // Clamps instead of wrapping: 3000000000 becomes 2147483647.
        return int32_t(std::clamp<int64_t>(e.as_int(), INT32_MIN, INT32_MAX));
    });
}
PackedInt64Array Variant::as_packed_int64_array() const {
    return packed_from<PackedInt64Array>(*this, [](const Variant& e) { return e.as_int(); });
}
PackedFloat32Array Variant::as_packed_float32_array() const {
    return packed_from<PackedFloat32Array>(*this, [](const Variant& e) { return float(e.as_float()); });
}
PackedFloat64Array Variant::as_packed_float64_array() const {
    return packed_from<PackedFloat64Array>(*this, [](const Variant& e) { return e.as_float(); });
}
PackedStringArray Variant::as_packed_string_array() const {
    return packed_from<PackedStringArray>(*this, [](const Variant& e) { return e.as_string(); });
}
PackedVector2Array Variant::as_packed_vector2_array() const {
    // Elements that are not vectors become Vector2(), so the result keeps the length and positions
    // of the Array.
    return packed_from<PackedVector2Array>(*this, [](const Variant& e) { return e.as_vector2(); });
}

std::string Variant::stringify() const {
    std::string out;
    variant_internal::stringify(out, *this, 0, false);
    return out;
}

bool Variant::operator==(const Variant& o) const {
    return variant_internal::equals(*this, o, 0);
}

// Orders mixed types by rank first, then by value within a rank. Types without a case below, such
// as Nil, Color and Dictionary, give false both ways, so a sort treats two values of one such type
// as equivalent.
bool Variant::operator<(const Variant& o) const {
    // Rank: numbers together, text together, everything else by type.
    auto rank = [](const Variant& v) {
        // FLOAT borrows the rank of INT and STRING_NAME that of STRING, so 1, 1.5 and 2 sort by
        // size whichever of the two number types each one has.
        if (v.is_num()) return int(INT);
        if (v.is_text()) return int(STRING);
        return int(v.get_type());
    };
    const int ra = rank(*this), rb = rank(o);
    if (ra != rb) return ra < rb;
    if (is_num()) return compare_numbers(*this, o) < 0;
    if (is_text()) return text_of(*this) < text_of(o);
    // Past the rank test, and with numbers and text dealt with, both sides hold the same type, so
    // reading o with the type of this cannot give null.
    switch (get_type()) {
        case BOOL:
            return !*get_if<bool>() && *o.get_if<bool>();
        case VECTOR2: {
            const Vector2 &a = *get_if<Vector2>(), &b = *o.get_if<Vector2>();
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        }
        case VECTOR2I: {
            const Vector2i &a = *get_if<Vector2i>(), &b = *o.get_if<Vector2i>();
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        }
        case ARRAY: {
            const Array &a = *get_if<Array>(), &b = *o.get_if<Array>();
            const int64_t n = std::min(a.size(), b.size());
            // The first differing element decides, and a longer array follows its own prefix: [1,
            // 2] < [1, 2, 0] < [1, 3]. Both directions are tested because neither being less means
            // the elements tie.
            for (int64_t i = 0; i < n; ++i) {
                if (a[i] < b[i]) return true;
                if (b[i] < a[i]) return false;
            }
            return a.size() < b.size();
        }
        case OBJECT:
            // Compares stored ids, so the order does not depend on whether the objects still
            // exist.
            return get_object_id() < o.get_object_id();
        default:
            return false;
    }
}

bool Variant::key_equals(const Variant& o) const {
    return variant_internal::key_equals(*this, o, 0);
}

uint64_t Variant::hash() const {
    return variant_internal::hash(*this, 0);
}

Variant Variant::duplicate(bool deep) const {
    return variant_internal::duplicate(*this, deep, 0);
}

} // namespace engine
