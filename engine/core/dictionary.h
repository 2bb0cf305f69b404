#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class Variant;
class Array;
class StringName;

// An insertion-ordered hash map from Variant keys to Variant values.
//
// Sharing: Dictionary is a shared mutable reference, like Array. Copying the handle (also into a
// Variant) aliases the same storage; duplicate(false) copies the entries (nested containers stay
// shared), duplicate(true) copies nested containers too.
//
// Order: entries iterate in insertion order. Assigning to an existing key keeps its first position;
// erasing a key keeps the order of the others; a key erased and added again goes to the end.
//
// Keys: two keys are the same key when they have the same kind and value, with two rules:
//   - INT and FLOAT keys are always distinct: 1 and 1.0 are two different keys (unlike Variant ==,
//     where 1 == 1.0). This keeps integer and float data apart, also through saves.
//   - STRING and STRING_NAME keys with the same text are the same key, so a StringName finds an entry
//     that was stored with a plain String key (for example from JSON) and vice versa. The first
//     inserted spelling is kept as the stored key.
//   Float keys compare by value, with all NaNs one key and -0.0 the same key as 0.0. Container keys
//   compare deeply; do not modify a container while it is used as a key.
//
// Lookup by StringName costs one precomputed hash and pointer compares (no string hashing).
// Do not insert into or erase from a Dictionary while a range-for loop walks it; walk keys() instead.
class Dictionary {
public:
    Dictionary();
    Dictionary(std::initializer_list<std::pair<Variant, Variant>> entries);
    ~Dictionary();
    // Copies (and moves) share the storage.
    Dictionary(const Dictionary&) = default;
    Dictionary& operator=(const Dictionary&) = default;

    int64_t size() const;
    bool is_empty() const;
    bool empty() const { return is_empty(); }
    void clear();
    // Empties the dictionary but keeps its room for the next entries.
    void clear_keeping_storage();

    bool has(const Variant& key) const;
    template <class K>
    requires std::same_as<K, StringName>
    bool has(const K& key) const { return find_name(key) != nullptr; }
    bool has_all(const Array& keys) const;
    // Copy of the value, or default_value when the key is absent.
    Variant get(const Variant& key, const Variant& default_value) const;
    Variant get(const Variant& key) const; // nil when absent
    // Fast StringName overloads (templates so that plain text arguments pick the Variant overloads).
    template <class K>
    requires std::same_as<K, StringName> Variant get(const K& key, const Variant& default_value)
    const;
    template <class K>
    requires std::same_as<K, StringName> Variant get(const K& key)
    const;
    // Pointer to the stored value, or nullptr when absent (valid until the dictionary changes shape).
    const Variant* getptr(const Variant& key) const;
    Variant* getptr(const Variant& key);
    template <class K>
    requires std::same_as<K, StringName>
    const Variant* getptr(const K& key) const { return find_name(key); }
    template <class K>
    requires std::same_as<K, StringName> Variant* getptr(const K& key) {
        return const_cast<Variant*>(find_name(key));
    }
    // Inserts nil for an absent key, then returns the stored value.
    Variant& operator[](const Variant& key);
    template <class K>
    requires std::same_as<K, StringName> Variant& operator[](const K& key) { return index_name(key); }
    // Inserts or overwrites (an overwritten key keeps its position).
    void set(const Variant& key, const Variant& value);
    // Makes room for count entries without growing the table on the way (for bulk loads).
    void reserve(int64_t count);
    // Adds an absent key with a nil value and returns that value; nullptr when the key is present.
    Variant* insert_new(Variant&& key);
    // Removes the key; false when absent.
    bool erase(const Variant& key);
    // The first key whose value == value, or nil.
    Variant find_key(const Variant& value) const;
    // The value under the STRING or STRING_NAME key with this text, without making a key; null when
    // there is none.
    const Variant* find_text(std::string_view text) const;

    Array keys() const;   // in order
    Array values() const; // in order
    // Adds the other's entries in its order; existing keys are overwritten only when overwrite is true
    // (keeping their position). Safe when other is this dictionary.
    void merge(const Dictionary& other, bool overwrite = false);
    Dictionary duplicate(bool deep = false) const;
    // Makes this dictionary's entries a copy of from's (as duplicate(deep) would), in this storage:
    // everyone who shares this dictionary sees the change. Keeps the room it had, so refilling a
    // dictionary of the same size allocates nothing.
    void assign(const Dictionary& from, bool deep = false);
    // How many handles (including Variants and containers holding it) share this storage.
    int64_t reference_count() const;
    // A number that changes whenever an entry is added or removed or the entries move (not when a
    // value is assigned), never the same for two dictionaries: while it holds, the same keys are
    // present and pointers to their values stay valid.
    uint64_t layout_version() const;

    bool is_same(const Dictionary& other) const { return data_ == other.data_; }
    // Deep equality: same keys (order does not matter) and values equal by Variant ==.
    bool operator==(const Dictionary& other) const;
    bool operator!=(const Dictionary& other) const { return !(*this == other); }
    // Stable deep hash; independent of the entry order, consistent with key identity.
    uint64_t hash() const;

    // Calls fn(key, value) on every entry in order: the fastest walk. fn must not add or erase keys.
    template <class F> void for_each(F&& fn) const {
        walk_entries(&fn, [](void* context, const Variant& key, const Variant& value) {
            (*static_cast<std::remove_reference_t<F>*>(context))(key, value);
        });
    }

    // Entry i in insertion order (0 <= i < size()); for indexed walks.
    const Variant& key_at(int64_t index) const;
    Variant& value_at(int64_t index);
    const Variant& value_at(int64_t index) const;

    struct Entry;
    class Iterator {
    public:
        Iterator(const Dictionary* dict, int64_t slot);
        std::pair<const Variant&, Variant&> operator*() const;
        Iterator& operator++();
        bool operator==(const Iterator& o) const;
        bool operator!=(const Iterator& o) const { return !(*this == o); }

    private:
        void skip_dead();
        const Dictionary* dict_;
        int64_t slot_;
    };
    // Walks (key, value) pairs in order: for (auto [key, value] : dict) { ... }
    Iterator begin() const;
    Iterator end() const;

    struct Data;

private:
    using EntryVisitor = void (*)(void* context, const Variant& key, const Variant& value);
    void walk_entries(void* context, EntryVisitor visit) const;
    const Variant* find_name(const StringName& key) const;
    Variant& index_name(const StringName& key);
    std::shared_ptr<Data> data_;
};

} // namespace engine

#include "engine/core/variant.h"
