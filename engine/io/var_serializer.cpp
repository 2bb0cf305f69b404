/*
 * Turns a Variant into a compact byte format and back, in memory or through a file. encode_var
 * writes a header and then lets Writer append the value recursively: a tag byte, then the payload,
 * with a 32-bit count before anything of variable length. decode_var checks the header and has
 * Reader walk the same layout, testing each length against the bytes that remain. Writer and
 * Reader must agree on tags, field order and depth limit, so a change to one needs the same change
 * in the other. A failure anywhere discards the whole result.
 */
#include "engine/io/var_serializer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/file_system.h"

namespace engine {

namespace {

// Stable on-disk kind tags (independent of Variant::Type's numbering).
enum Tag : uint8_t {
    // These numbers are stored in files: changing one makes existing data decode as another kind
    // or fail.
    TAG_NIL = 0,
    // A bool has no payload; its value is the tag itself.
    TAG_FALSE = 1,
    TAG_TRUE = 2,
    TAG_INT = 3,
    TAG_FLOAT = 4,
    TAG_STRING = 5,
    TAG_STRING_NAME = 6,
    TAG_VECTOR2 = 7,
    TAG_VECTOR2I = 8,
    TAG_RECT2 = 9,
    TAG_COLOR = 10,
    TAG_ARRAY = 11,
    TAG_DICTIONARY = 12,
    TAG_PACKED_BYTE = 13,
    TAG_PACKED_INT32 = 14,
    TAG_PACKED_INT64 = 15,
    TAG_PACKED_FLOAT32 = 16,
    TAG_PACKED_FLOAT64 = 17,
    TAG_PACKED_STRING = 18,
    TAG_PACKED_VECTOR2 = 19,
};

// Numbers are copied to the output byte for byte, so these sizes are part of the format.
static_assert(sizeof(float) == 4 && sizeof(double) == 8);

// Appends to the caller's vector and remembers the first failure. Helpers may still append after
// one, so the caller must check failed() and drop the bytes.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

    bool failed() const { return failed_; }
    const char* reason() const { return reason_; }

    void raw(const void* data, size_t size) {
        const size_t at = out_.size();
        // Subtracting avoids the overflow that at + size could have. The difference cannot go
        // below zero, since both places that grow the vector check the limit first.
        if (size > VarFormat::MAX_BYTES - at) {
            fail("the encoding is larger than the size limit");
            return;
        }
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (size == 0) return;
        out_.resize(at + size);
        std::memcpy(out_.data() + at, data, size);
    }
    void u8(uint8_t v) {
        if (out_.size() >= VarFormat::MAX_BYTES) {
            fail("the encoding is larger than the size limit");
            return;
        }
        out_.push_back(v);
    }
    template <class T> void num(T v) { raw(&v, sizeof v); } // little-endian host (x86-64, arm64)
    void count(size_t n) {
        if (n > UINT32_MAX) {
            fail("a length or count does not fit in 32 bits");
            return;
        }
        num<uint32_t>(static_cast<uint32_t>(n));
    }
    // The string "hi" takes 7 bytes: the tag 5, the count 2 in four bytes, then the two
    // characters.
    void text(uint8_t tag, std::string_view s) {
        u8(tag);
        bytes(s);
    }
    void bytes(std::string_view s) {
        count(s.size());
        raw(s.data(), s.size());
    }
    // The elements are copied as one block without tags of their own: three int32 values take 1 +
    // 4 + 12 = 17 bytes.
    template <class T> void packed(uint8_t tag, const std::vector<T>& v) {
        u8(tag);
        count(v.size());
        raw(v.data(), v.size() * sizeof(T));
    }

    void value(const Variant& v, int depth) {
        if (failed_) {
            return;
        }
        // The root has depth 0, and MAX_DEPTH itself is still allowed; Reader applies the same
        // test, so nesting accepted here is accepted there. A container that holds itself would
        // recurse without end but for this.
        if (depth > VarFormat::MAX_DEPTH) {
            fail("the value is nested too deeply (or holds itself)");
            return;
        }
        switch (v.get_type()) {
            case Variant::NIL:
            // An object has no encoding, so it comes back as nil.
            case Variant::OBJECT:
            case Variant::TYPE_MAX:
                u8(TAG_NIL);
                break;
            case Variant::BOOL:
                u8(*v.get_if<bool>() ? TAG_TRUE : TAG_FALSE);
                break;
            case Variant::INT:
                u8(TAG_INT);
                num<int64_t>(*v.get_if<int64_t>());
                break;
            case Variant::FLOAT:
                u8(TAG_FLOAT);
                num<double>(*v.get_if<double>());
                break;
            case Variant::STRING:
                text(TAG_STRING, *v.get_if<std::string>());
                break;
            case Variant::STRING_NAME:
                text(TAG_STRING_NAME, v.get_if<StringName>()->str());
                break;
            case Variant::VECTOR2: {
                const Vector2& p = *v.get_if<Vector2>();
                // Copying into a plain array fixes the order of the components, whatever the
                // layout of the type. The same is done for rects and colours.
                const float f[2] = {p.x, p.y};
                u8(TAG_VECTOR2);
                raw(f, sizeof f);
                break;
            }
            case Variant::VECTOR2I: {
                const Vector2i& p = *v.get_if<Vector2i>();
                const int32_t i[2] = {p.x, p.y};
                u8(TAG_VECTOR2I);
                raw(i, sizeof i);
                break;
            }
            case Variant::RECT2: {
                const Rect2& r = *v.get_if<Rect2>();
                const float f[4] = {r.position.x, r.position.y, r.size.x, r.size.y};
                u8(TAG_RECT2);
                raw(f, sizeof f);
                break;
            }
            case Variant::COLOR: {
                const Color& c = *v.get_if<Color>();
                const float f[4] = {c.r, c.g, c.b, c.a};
                u8(TAG_COLOR);
                raw(f, sizeof f);
                break;
            }
            case Variant::ARRAY:
                array(*v.get_if<Array>(), depth);
                break;
            case Variant::DICTIONARY:
                dictionary(*v.get_if<Dictionary>(), depth);
                break;
            case Variant::PACKED_BYTE_ARRAY:
                packed(TAG_PACKED_BYTE, v.get_if<PackedByteArray>()->vector());
                break;
            case Variant::PACKED_INT32_ARRAY:
                packed(TAG_PACKED_INT32, v.get_if<PackedInt32Array>()->vector());
                break;
            case Variant::PACKED_INT64_ARRAY:
                packed(TAG_PACKED_INT64, v.get_if<PackedInt64Array>()->vector());
                break;
            case Variant::PACKED_FLOAT32_ARRAY:
                packed(TAG_PACKED_FLOAT32, v.get_if<PackedFloat32Array>()->vector());
                break;
            case Variant::PACKED_FLOAT64_ARRAY:
                packed(TAG_PACKED_FLOAT64, v.get_if<PackedFloat64Array>()->vector());
                break;
            case Variant::PACKED_STRING_ARRAY:
                strings(v.get_if<PackedStringArray>()->vector());
                break;
            case Variant::PACKED_VECTOR2_ARRAY:
                points(v.get_if<PackedVector2Array>()->vector());
                break;
        }
    }

private:
    // The count can go first because each item writes something, an object included, as nil.
    void array(const Array& a, int depth) {
        u8(TAG_ARRAY);
        count(static_cast<size_t>(a.size()));
        for (const Variant& item : a) {
            value(item, depth + 1);
            if (failed_) {
                return;
            }
        }
    }
    void dictionary(const Dictionary& d, int depth) {
        u8(TAG_DICTIONARY);
        // Kept as an offset, because the vector may move its storage while the entries are
        // appended.
        const size_t count_at = out_.size();
        num<uint32_t>(0); // patched below: entries with object keys are left out
        uint32_t kept = 0;
        d.for_each([&](const Variant& key, const Variant& item) {
            // The callback has no way to stop for_each, so after a failure the remaining entries
            // are passed over here.
            if (failed_ || key.is_object()) {
                return;
            }
            value(key, depth + 1);
            value(item, depth + 1);
            // Only written entries count: of three, one with an object as its key, 2 is stored. An
            // object as the item is kept, as nil.
            ++kept;
        });
        if (failed_) {
            return;
        }
        if (out_.size() >= count_at + sizeof kept) {
            std::memcpy(out_.data() + count_at, &kept, sizeof kept);
        }
    }
    // The elements have no tags, only their lengths: "a" and "bc" take 1 + 4 + 5 + 6 = 16 bytes.
    void strings(const std::vector<std::string>& texts) {
        u8(TAG_PACKED_STRING);
        count(texts.size());
        for (const std::string& s : texts) {
            bytes(s);
        }
    }
    void points(const std::vector<Vector2>& at) {
        u8(TAG_PACKED_VECTOR2);
        count(at.size());
        for (const Vector2& p : at) {
            const float f[2] = {p.x, p.y};
            raw(f, sizeof f);
        }
    }

    void fail(const char* why) {
        // The first reason is kept, as later failures may only follow from it.
        if (!failed_) {
            failed_ = true;
            reason_ = why;
        }
    }

    // Refers to the caller's vector, which must outlive the Writer.
    std::vector<uint8_t>& out_;
    bool failed_ = false;
    const char* reason_ = "";
};

// Reservations made ahead of the elements are charged to one budget for the whole decode: together,
// over every nesting level, they cover no more elements than the input could hold at this many bytes
// each. A container that claims more than its share still decodes; it grows as its elements arrive.
constexpr size_t RESERVE_BYTES_PER_ELEMENT = 8;

// Reads the input once, front to back, without owning it. A false from a reading method means the
// whole decode has failed; what was filled in so far must not be used.
class Reader {
public:
    Reader(const uint8_t* data, size_t size)
        : p_(data), end_(data + size), reserve_budget_(size / RESERVE_BYTES_PER_ELEMENT) {}

    size_t left() const { return static_cast<size_t>(end_ - p_); }
    bool at_end() const { return p_ == end_; }

    bool raw(void* out, size_t size) {
        // Tested before anything moves, so p_ stays within the input and left() cannot wrap
        // around.
        if (size > left()) {
            return false;
        }
        if (size > 0) { // an empty packed array has no storage to copy into
            // memcpy also copes with values at unaligned addresses, which occur because tags are
            // single bytes.
            std::memcpy(out, p_, size);
            p_ += size;
        }
        return true;
    }
    template <class T> bool num(T& out) { return raw(&out, sizeof out); }
    // A count of elements that each take at least min_size bytes: refused when the rest cannot hold it.
    bool count(uint32_t& n, size_t min_size) { return num(n) && (min_size == 0 || n <= left() / min_size); }
    bool text(std::string& out) {
        uint32_t n = 0;
        // Once this passes, n bytes are known to be there, so they can be taken straight from p_.
        if (!count(n, 1)) {
            return false;
        }
        out.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return true;
    }
    template <class T> bool packed(std::vector<T>& out) {
        uint32_t n = 0;
        // Dividing what is left avoids an overflow in n times the size: with 10 bytes left and
        // 4-byte elements at most 2 fit, so a count of 3 is refused before anything is allocated.
        if (!count(n, sizeof(T))) {
            return false;
        }
        out.resize(n); // n elements of sizeof(T) bytes each are really in the input
        return raw(out.data(), size_t(n) * sizeof(T));
    }

    // How many of n announced elements may be reserved ahead; charged to the decode's budget.
    size_t grant(uint32_t n) {
        // An 800-byte input has a budget of 100. A first container announcing 70 is granted 70, a
        // second announcing 70 gets the remaining 30, and later ones get 0.
        const size_t granted = std::min<size_t>(n, reserve_budget_);
        reserve_budget_ -= granted;
        return granted;
    }

    bool value(Variant& out, int depth) {
        // Limits the recursion, and so the stack used, however deep the input nests.
        if (depth > VarFormat::MAX_DEPTH) {
            return false;
        }
        uint8_t tag = 0;
        if (!num(tag)) {
            return false;
        }
        switch (tag) {
            case TAG_NIL:
                out = Variant();
                return true;
            case TAG_FALSE:
            case TAG_TRUE:
                out = Variant(tag == TAG_TRUE);
                return true;
            case TAG_INT: {
                int64_t i = 0;
                if (!num(i)) return false;
                out = Variant(i);
                return true;
            }
            case TAG_FLOAT: {
                double f = 0.0;
                if (!num(f)) return false;
                out = Variant(f);
                return true;
            }
            case TAG_STRING: {
                std::string s;
                if (!text(s)) return false;
                out = Variant(std::move(s));
                return true;
            }
            case TAG_STRING_NAME: {
                std::string s;
                if (!text(s)) return false;
                out = Variant(StringName(s));
                return true;
            }
            case TAG_VECTOR2: {
                float f[2];
                if (!raw(f, sizeof f)) return false;
                out = Variant(Vector2(f[0], f[1]));
                return true;
            }
            case TAG_VECTOR2I: {
                int32_t i[2];
                if (!raw(i, sizeof i)) return false;
                out = Variant(Vector2i(i[0], i[1]));
                return true;
            }
            case TAG_RECT2: {
                float f[4];
                if (!raw(f, sizeof f)) return false;
                out = Variant(Rect2(f[0], f[1], f[2], f[3]));
                return true;
            }
            case TAG_COLOR: {
                float f[4];
                if (!raw(f, sizeof f)) return false;
                out = Variant(Color(f[0], f[1], f[2], f[3]));
                return true;
            }
            case TAG_ARRAY:
                return array_value(out, depth);
            case TAG_DICTIONARY:
                return dictionary_value(out, depth);
            case TAG_PACKED_BYTE:
                return packed_value<uint8_t>(out);
            case TAG_PACKED_INT32:
                return packed_value<int32_t>(out);
            case TAG_PACKED_INT64:
                return packed_value<int64_t>(out);
            case TAG_PACKED_FLOAT32:
                return packed_value<float>(out);
            case TAG_PACKED_FLOAT64:
                return packed_value<double>(out);
            case TAG_PACKED_STRING:
                return strings_value(out);
            case TAG_PACKED_VECTOR2:
                return points_value(out);
            default:
                // The length of an unknown kind is not known either, so it cannot be skipped.
                return false;
        }
    }

private:
    bool array_value(Variant& out, int depth) {
        uint32_t n = 0;
        // The smallest item is a nil, a single tag byte.
        if (!count(n, 1)) return false;
        Array a;
        std::vector<Variant>& items = a.vector();
        items.reserve(grant(n));
        for (uint32_t i = 0; i < n; ++i) {
            items.emplace_back();
            // Decoded in place. The nested call fills containers of its own and does not add to
            // items, so the reference stays valid.
            if (!value(items.back(), depth + 1)) return false;
        }
        out = Variant(a);
        return true;
    }
    bool dictionary_value(Variant& out, int depth) {
        uint32_t n = 0;
        // An entry needs at least two bytes: one tag for the key and one for the item.
        if (!count(n, 2)) return false;
        Dictionary d;
        d.reserve(int64_t(grant(n)));
        for (uint32_t i = 0; i < n; ++i) {
            Variant key;
            if (!value(key, depth + 1)) return false;
            // The key is inserted before its item is read, so the item can be decoded straight
            // into its slot. Nothing else is added to d until that is done.
            Variant* slot = d.insert_new(std::move(key));
            if (slot == nullptr) return false; // a repeated key
            if (!value(*slot, depth + 1)) return false;
        }
        out = Variant(d);
        return true;
    }
    bool strings_value(Variant& out) {
        uint32_t n = 0;
        // Even an empty string takes the four bytes of its length.
        if (!count(n, 4)) return false;
        std::vector<std::string> strings;
        strings.reserve(grant(n));
        for (uint32_t i = 0; i < n; ++i) {
            if (!text(strings.emplace_back())) return false;
        }
        out = Variant(PackedStringArray(std::move(strings)));
        return true;
    }
    bool points_value(Variant& out) {
        uint32_t n = 0;
        if (!count(n, 8)) return false;
        // Sized at once without using the budget, since count has shown that 8 bytes per point are
        // present.
        std::vector<Vector2> points(n);
        for (Vector2& p : points) {
            float f[2];
            if (!raw(f, sizeof f)) return false;
            p = Vector2(f[0], f[1]);
        }
        out = Variant(PackedVector2Array(std::move(points)));
        return true;
    }
    // T must match the element type that Writer stored under the same tag, because only the bytes
    // are checked, not their meaning.
    template <class T> bool packed_value(Variant& out) {
        std::vector<T> v;
        if (!packed(v)) return false;
        out = Variant(PackedArray<T>(std::move(v)));
        return true;
    }

    const uint8_t* p_;
    const uint8_t* end_;
    size_t reserve_budget_;
};

} // namespace

// Returns an empty array on failure. A successful result holds at least the header, so emptiness
// is a clear sign of failure, and store_var_file relies on it.
PackedByteArray encode_var(const Variant& value) {
    // Saves of one kind come back at about the same size: start from the last size seen on this thread.
    static constexpr size_t MAX_HINT = size_t(64) << 20;
    thread_local size_t size_hint = 256;
    std::vector<uint8_t> out;
    out.reserve(size_hint);
    Writer w(out);
    // The header is the magic, the version and a flags field of 0, in the order in which
    // decode_var reads them.
    w.raw(VarFormat::MAGIC, sizeof VarFormat::MAGIC);
    w.num<uint16_t>(VarFormat::VERSION);
    w.num<uint16_t>(0);
    w.value(value, 0);
    if (w.failed()) {
        push_error(std::string("encode_var: ") + w.reason() + ".");
        return PackedByteArray();
    }
    // An eighth is added for growth: a result of 8000 bytes reserves 9000 next time. The bounds
    // keep the hint at 256 or more and stop one huge value from making each later call reserve
    // more than 64 MiB.
    size_hint = std::min(MAX_HINT, std::max<size_t>(256, out.size() + out.size() / 8));
    return PackedByteArray(std::move(out));
}

std::optional<Variant> decode_var(const uint8_t* data, size_t size) {
    // The size is checked first, so that comparing the magic does not read past the end.
    if (data == nullptr || size < VarFormat::HEADER_SIZE || size > VarFormat::MAX_BYTES) {
        return std::nullopt;
    }
    if (std::memcmp(data, VarFormat::MAGIC, sizeof VarFormat::MAGIC) != 0) {
        return std::nullopt;
    }
    Reader r(data + sizeof VarFormat::MAGIC, size - sizeof VarFormat::MAGIC);
    uint16_t version = 0;
    uint16_t flags = 0;
    // The version must match exactly and unknown flags are refused, so data in another layout is
    // not misread as this one.
    if (!r.num(version) || !r.num(flags) || version != VarFormat::VERSION || flags != 0) {
        return std::nullopt;
    }
    Variant out;
    // Bytes left over after the value also make the decode fail; the input must be one value and
    // nothing more.
    if (!r.value(out, 0) || !r.at_end()) {
        return std::nullopt;
    }
    return out;
}

std::optional<Variant> decode_var(const PackedByteArray& bytes) {
    return decode_var(bytes.data(), size_t(bytes.size()));
}

Error store_var_file(std::string_view path, const Variant& value) {
    const PackedByteArray bytes = encode_var(value);
    // The value is encoded before the file is touched, so one that cannot be encoded leaves an
    // existing file as it was.
    if (bytes.empty()) {
        return ERR_INVALID_DATA;
    }
    return FileSystem::write_file(path, bytes.data(), size_t(bytes.size()));
}

std::optional<Variant> load_var_file(std::string_view path, Error* error) {
    std::vector<uint8_t> bytes;
    Error err = FileSystem::read_file(path, bytes);
    std::optional<Variant> value;
    if (err == OK) {
        value = decode_var(bytes.data(), bytes.size());
        // Tests whether there is a value, not what it is: a stored nil is a successful result.
        if (!value) {
            // Read errors are passed on unchanged; this one means that the file was read but its
            // bytes did not decode.
            err = ERR_FILE_CORRUPT;
        }
    }
    // Set on success too, to OK, so the caller need not clear it beforehand.
    if (error) {
        *error = err;
    }
    return value;
}

} // namespace engine
