#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

namespace detail {
struct StringNameEntry {
    std::string text;
    uint64_t text_hash; // engine::hash_string(text), shared with String keys in Dictionary
    uint64_t key_hash;  // engine::text_key_hash(text_hash): the name's hash as a key, worked out once
};
} // namespace detail

// An interned, immutable string. Two StringNames with the same text share one entry, so equality is
// a pointer compare and hashing is the pointer. Interning is thread-safe; entries live for the whole
// process (intern names, not arbitrary user text). The empty name needs no entry.
class StringName {
public:
    StringName() = default;
    StringName(std::string_view text);
    StringName(const char* text) : StringName(std::string_view(text ? text : "")) {}
    StringName(const std::string& text) : StringName(std::string_view(text)) {}

    const std::string& str() const;
    const char* c_str() const { return str().c_str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return entry_ == nullptr; }
    size_t size() const { return str().size(); }

    // Pointer hash: fast, but differs between runs. Use text_hash() for anything stored or seeded.
    size_t hash() const { return std::hash<const void*>()(entry_); }
    // engine::hash_string of the text, computed once at interning.
    uint64_t text_hash() const { return entry_ ? entry_->text_hash : empty_text_hash(); }
    // The name's hash as a Dictionary or Variant key (engine::text_key_hash of text_hash()).
    uint64_t key_hash() const { return entry_ ? entry_->key_hash : empty_key_hash(); }

    bool operator==(const StringName& o) const { return entry_ == o.entry_; }
    bool operator!=(const StringName& o) const { return entry_ != o.entry_; }
    // Text order, so sorted containers of names are deterministic.
    bool operator<(const StringName& o) const { return entry_ != o.entry_ && str() < o.str(); }

    // Text comparison without interning the other side.
    bool equals(std::string_view text) const { return str() == text; }

    // Looks up an existing name without creating it; the empty name when absent.
    static StringName search(std::string_view text);
    // Number of interned entries (diagnostics).
    static size_t interned_count();

    const detail::StringNameEntry* entry() const { return entry_; }

private:
    static uint64_t empty_text_hash();
    static uint64_t empty_key_hash();
    const detail::StringNameEntry* entry_ = nullptr;
};

inline std::string operator+(const std::string& a, const StringName& b) {
    return a + b.str();
}
inline std::string operator+(const StringName& a, const std::string& b) {
    return a.str() + b;
}

} // namespace engine

template <> struct std::hash<engine::StringName> {
    size_t operator()(const engine::StringName& name) const noexcept { return name.hash(); }
};
