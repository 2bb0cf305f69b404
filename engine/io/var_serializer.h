#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/error.h"
#include "engine/core/variant.h"

// The binary value format of saves. A buffer is a header (magic "RGVS", a 16-bit version, 16 bits of
// zero) followed by exactly one value: a one-byte kind tag and its payload, little-endian, lengths and
// counts as 32-bit numbers. Every Variant kind keeps its exact kind (INT and FLOAT stay apart, Color,
// Vector2i, packed arrays, nested containers, dictionary key order and key kinds).
// Objects are not stored: an OBJECT value encodes as NIL, and a dictionary entry whose key is an
// object is left out.
// The decoder checks the header, every tag, length and count against the bytes left, the nesting
// depth (MAX_DEPTH) and the total size (MAX_BYTES), and accepts no trailing bytes; on any bad byte it
// returns nullopt. It never allocates more than the input can hold: what it
// reserves ahead of the elements is bounded over all nesting levels together, so a crafted count at
// every level costs no more than one honest container of the file's size.

namespace engine {

struct VarFormat {
    static constexpr char MAGIC[4] = {'R', 'G', 'V', 'S'};
    static constexpr uint16_t VERSION = 1;
    static constexpr size_t HEADER_SIZE = 8;
    static constexpr int MAX_DEPTH = 128;
    static constexpr size_t MAX_BYTES = size_t(1) << 30; // 1 GiB
};

// Empty on failure (nesting deeper than MAX_DEPTH, which includes a container holding itself, or a
// result above MAX_BYTES), reported with push_error.
PackedByteArray encode_var(const Variant& value);
std::optional<Variant> decode_var(const PackedByteArray& bytes);
std::optional<Variant> decode_var(const uint8_t* data, size_t size);

// Writes the encoding of value to path (created or truncated, synced). OK or the file layer's Error;
// an unencodable value gives ERR_INVALID_DATA.
Error store_var_file(std::string_view path, const Variant& value);
// nullopt when the file is missing, unreadable or not a valid encoding; *error (when given) tells
// which: OK, the file layer's Error, or ERR_FILE_CORRUPT.
std::optional<Variant> load_var_file(std::string_view path, Error* error = nullptr);

} // namespace engine
