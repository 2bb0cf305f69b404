#include "engine/core/dictionary.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <vector>

#include "engine/core/hashing.h"
#include "engine/core/log.h"
#include "engine/core/variant_internal.h"

namespace engine {

namespace {
// A growable sequence whose elements never move: segment 0 holds `first` elements (a power of two)
// and segment k (k >= 1) holds first << (k - 1), so every segment doubles what came before. A bulk
// load that knows its size up front gets one segment. Unused slots hold default values.
template <class T> class StableVector {
public:
    StableVector() = default;
    StableVector(StableVector&& o) noexcept { *this = std::move(o); }
    StableVector& operator=(StableVector&& o) noexcept {
        if (this != &o) {
            for (int k = 0; k < MAX_SEGMENTS; ++k)
                segments_[k] = std::move(o.segments_[k]);
            shift_ = o.shift_;
            size_ = o.size_;
            o.shift_ = 0;
            o.size_ = 0;
        }
        return *this;
    }

    size_t size() const { return size_; }
    // Sizes and makes the first segment, so the first count elements allocate nothing; only before
    // anything was added.
    void reserve(size_t count) {
        if (size_ == 0 && !segments_[0]) {
            shift_ = std::max(MIN_SHIFT, int(std::bit_width(std::max<size_t>(count, 1) - 1)));
            segments_[0] = std::make_unique<T[]>(segment_size(0));
        }
    }
    T& operator[](size_t i) {
        const auto [k, offset] = locate(i);
        return segments_[k][offset];
    }
    const T& operator[](size_t i) const {
        const auto [k, offset] = locate(i);
        return segments_[k][offset];
    }
    T& back() { return (*this)[size_ - 1]; }
    // Calls fn on every element in order, segment by segment.
    template <class F> void for_each(F&& fn) const {
        size_t left = size_;
        for (int k = 0; k < MAX_SEGMENTS && left > 0; ++k) {
            const size_t n = std::min(left, segment_size(k));
            const T* segment = segments_[k].get();
            for (size_t i = 0; i < n; ++i)
                fn(segment[i]);
            left -= n;
        }
    }
    void push_back(T&& value) {
        if (shift_ == 0) shift_ = MIN_SHIFT;
        const auto [k, offset] = locate(size_);
        if (!segments_[k]) segments_[k] = std::make_unique<T[]>(segment_size(k));
        segments_[k][offset] = std::move(value);
        ++size_;
    }
    void clear() {
        for (auto& segment : segments_)
            segment.reset();
        shift_ = 0;
        size_ = 0;
    }
    // Keeps the first count elements; the slots after them go back to defaults, their storage kept.
    void truncate(size_t count) {
        for (size_t i = count; i < size_; ++i)
            (*this)[i] = T();
        size_ = std::min(size_, count);
    }
    // Empties the sequence but keeps its segments for the next elements (slots back to defaults).
    void clear_keeping_storage() {
        for (size_t i = 0; i < size_; ++i)
            (*this)[i] = T();
        size_ = 0;
    }

private:
    static constexpr int MAX_SEGMENTS = 48;
    static constexpr int MIN_SHIFT = 2; // at least four entries in the first segment

    size_t segment_size(int k) const { return size_t(1) << (k == 0 ? shift_ : shift_ + k - 1); }
    std::pair<int, size_t> locate(size_t i) const {
        const size_t q = i >> shift_;
        if (q == 0) return {0, i};
        const int k = int(std::bit_width(q));
        return {k, i - (size_t(1) << (shift_ + k - 1))};
    }

    // The sizes before the segments, so a lookup finds them and the first segment on one cache line.
    int shift_ = 0; // log2 of the first segment's size; 0 until reserve or the first push_back sets it
    size_t size_ = 0;
    std::unique_ptr<T[]> segments_[MAX_SEGMENTS];
};
} // namespace

struct Dictionary::Entry {
    Variant key;
    Variant value;
    uint64_t hash = 0;
    bool alive = true;
};

// Entries live in a stable vector in insertion order (references stay valid while entries are added);
// an open-addressing table of entry numbers finds them by hash. Each cell of the table holds the
// entry number (or EMPTY / TOMBSTONE) in its low half and the high half of the entry's hash in its
// high half, so a probe past another key, and most lookups of an absent key, read no entry. Erased entries
// leave a dead entry and a tombstone until the next compaction.
namespace {
// Layout versions are unique across all dictionaries, so a number seen once is never seen again.
std::atomic<uint64_t> next_layout_version{1};
uint64_t new_layout_version() {
    return next_layout_version.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

struct Dictionary::Data {
    static constexpr uint32_t EMPTY = 0;
    static constexpr uint32_t TOMBSTONE = 1;
    static constexpr uint32_t FIRST_ENTRY = 2;

    // The table and the entries' first segment come first: a lookup reads both, and so reads one
    // cache line of the header rather than three.
    std::vector<uint64_t> table; // size is zero or a power of two
    size_t live = 0;
    size_t used_slots = 0; // entries plus tombstones in the table
    StableVector<Entry> entries;
    // Changes whenever an entry is added or removed or the entries move.
    uint64_t layout_version = new_layout_version();

    static uint64_t cell(size_t entry, uint64_t hash) {
        return (hash & 0xffffffff00000000u) | uint64_t(entry + FIRST_ENTRY);
    }
    static uint32_t code(uint64_t cell) { return uint32_t(cell); }
    Entry& at_slot(int64_t slot) { return entries[code(table[size_t(slot)]) - FIRST_ENTRY]; }

    // Slot holding key, or -1.
    template <class Match> int64_t find_slot(uint64_t hash, Match&& match) const {
        if (table.empty()) return -1;
        const size_t mask = table.size() - 1;
        const uint32_t high = uint32_t(hash >> 32);
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            const uint64_t c = table[i];
            const uint32_t slot = code(c);
            if (slot == EMPTY) return -1;
            if (slot >= FIRST_ENTRY && uint32_t(c >> 32) == high) {
                const Entry& e = entries[slot - FIRST_ENTRY];
                if (e.hash == hash && match(e.key)) return int64_t(i);
            }
        }
    }

    // The entry holding key, or null: find_slot without reading the slot's cell a second time.
    template <class Match> const Entry* find_entry(uint64_t hash, Match&& match) const {
        if (table.empty()) return nullptr;
        const size_t mask = table.size() - 1;
        const uint32_t high = uint32_t(hash >> 32);
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            const uint64_t c = table[i];
            const uint32_t slot = code(c);
            if (slot == EMPTY) return nullptr;
            if (slot >= FIRST_ENTRY && uint32_t(c >> 32) == high) {
                const Entry& e = entries[slot - FIRST_ENTRY];
                if (e.hash == hash && match(e.key)) return &e;
            }
        }
    }

    int64_t find(const Variant& key, uint64_t hash) const {
        return find_slot(hash, [&key](const Variant& k) { return variant_internal::key_equals(k, key, 0); });
    }

    void rebuild_table(size_t capacity) {
        table.assign(capacity, EMPTY);
        used_slots = 0;
        const size_t mask = capacity - 1;
        for (size_t n = 0; n < entries.size(); ++n) {
            if (!entries[n].alive) continue;
            size_t i = size_t(entries[n].hash) & mask;
            while (code(table[i]) != EMPTY)
                i = (i + 1) & mask;
            table[i] = cell(n, entries[n].hash);
            ++used_slots;
        }
    }

    static size_t capacity_for(size_t count) {
        size_t capacity = 8;
        while (capacity < count * 2)
            capacity *= 2;
        return capacity;
    }

    // Closes the holes of erased entries in place, in order, and indexes the entries again; the
    // storage is kept, so compacting allocates nothing.
    void compact() {
        size_t out = 0;
        for (size_t n = 0; n < entries.size(); ++n) {
            if (!entries[n].alive) continue;
            if (out != n) entries[out] = std::move(entries[n]);
            ++out;
        }
        entries.truncate(out);
        rebuild_table(capacity_for(entries.size() + 1));
        layout_version = new_layout_version();
    }

    // Appends a new entry (the key must be absent).
    Variant& insert(Variant key, uint64_t hash, Variant value) {
        if ((used_slots + 1) * 2 > table.size()) {
            if (entries.size() > live * 2 + 8) compact();
            rebuild_table(capacity_for(live + 1));
        }
        entries.push_back(Entry{std::move(key), std::move(value), hash, true});
        const size_t mask = table.size() - 1;
        size_t i = size_t(hash) & mask;
        while (code(table[i]) >= FIRST_ENTRY)
            i = (i + 1) & mask;
        if (code(table[i]) == EMPTY) ++used_slots;
        table[i] = cell(entries.size() - 1, hash);
        ++live;
        layout_version = new_layout_version();
        return entries.back().value;
    }

    bool erase_slot(int64_t slot) {
        Entry& e = at_slot(slot);
        e.alive = false;
        e.key = Variant();
        e.value = Variant();
        table[size_t(slot)] = TOMBSTONE;
        --live;
        layout_version = new_layout_version();
        if (live == 0) {
            // Emptied: the room is kept for the next entries, as clear_keeping_storage does.
            entries.clear_keeping_storage();
            std::fill(table.begin(), table.end(), EMPTY);
            used_slots = 0;
        }
        return true;
    }

    void ensure_compact() {
        if (entries.size() != live) compact();
    }
};

namespace {
// Matches the hash Variant gives a STRING / STRING_NAME key.
uint64_t name_hash(const StringName& name) {
    return name.key_hash();
}

// A text key against a name, kept out of line: names are looked up far more often than texts.
[[gnu::noinline]] bool text_key_matches(const Variant& key, const StringName& name) {
    if (auto s = key.get_if<std::string>()) return *s == name.str();
    return false;
}

inline bool name_matches(const Variant& key, const StringName& name) {
    if (auto n = key.get_if<StringName>()) return *n == name;
    return text_key_matches(key, name);
}
} // namespace

Dictionary::Dictionary() : data_(std::make_shared<Data>()) {}

Dictionary::Dictionary(std::initializer_list<std::pair<Variant, Variant>> entries) : Dictionary() {
    for (const auto& [key, value] : entries)
        set(key, value);
}

Dictionary::~Dictionary() = default;

int64_t Dictionary::size() const {
    return int64_t(data_->live);
}
bool Dictionary::is_empty() const {
    return data_->live == 0;
}

void Dictionary::clear() {
    data_->entries.clear();
    data_->table.clear();
    data_->live = 0;
    data_->used_slots = 0;
    data_->layout_version = new_layout_version();
}

uint64_t Dictionary::layout_version() const {
    return data_->layout_version;
}

int64_t Dictionary::reference_count() const {
    return int64_t(data_.use_count());
}

void Dictionary::clear_keeping_storage() {
    Data& d = *data_;
    d.entries.clear_keeping_storage();
    std::fill(d.table.begin(), d.table.end(), Data::EMPTY);
    d.live = 0;
    d.used_slots = 0;
    d.layout_version = new_layout_version();
}

namespace {
bool same_key(const Variant& a, const Variant& b) {
    return a.get_type() == b.get_type() && variant_internal::key_equals(a, b, 1);
}

// Makes `into` a deep copy of `from`, refilling in place a text, or a nested container that `into`
// alone holds and whose shape (keys in order, or length) is the same: refilling a profile of the same shape
// allocates nothing. No one else can see such a container, so the result is the same as a copy.
void refill(Variant& into, const Variant& from) {
    if (const Dictionary* source = from.get_if<Dictionary>()) {
        if (Dictionary* target = into.get_if<Dictionary>();
            target != nullptr && target->reference_count() == 1) {
            target->assign(*source, true);
            return;
        }
    } else if (const std::string* text = from.get_if<std::string>()) {
        if (std::string* target = into.get_if<std::string>()) {
            target->assign(*text); // in the room the old text had
            return;
        }
    } else if (const Array* source = from.get_if<Array>()) {
        if (Array* target = into.get_if<Array>(); target != nullptr && target->reference_count() == 1 &&
                                                  target->size() == source->size() &&
                                                  !target->is_same(*source)) {
            for (int64_t i = 0; i < source->size(); ++i)
                refill((*target)[i], (*source)[i]);
            return;
        }
    }
    into = variant_internal::duplicate(from, true, 1);
}
} // namespace

void Dictionary::assign(const Dictionary& from, bool deep) {
    if (is_same(from)) return;
    const Dictionary source = from; // from may be a value inside this dictionary
    if (deep && size() == source.size()) {
        bool same_keys = true;
        for (int64_t i = 0; i < size() && same_keys; ++i)
            same_keys = same_key(key_at(i), source.key_at(i));
        if (same_keys) {
            for (int64_t i = 0; i < size(); ++i)
                refill(value_at(i), source.value_at(i));
            return;
        }
    }
    clear_keeping_storage();
    reserve(source.size());
    if (!deep) {
        // The source's keys are distinct and this is empty, so a text key (whose hash never changes)
        // goes in with the hash it was stored with, unsearched; any other key is set as usual.
        source.data_->entries.for_each([this](const Entry& e) {
            if (!e.alive) return;
            if (e.key.is_text())
                data_->insert(e.key, e.hash, e.value);
            else
                set(e.key, e.value);
        });
        return;
    }
    for (auto [key, value] : source)
        set(variant_internal::duplicate(key, true, 1), variant_internal::duplicate(value, true, 1));
}

bool Dictionary::has(const Variant& key) const {
    if (const StringName* name = key.get_if<StringName>()) return find_name(*name) != nullptr;
    return data_->live != 0 && data_->find(key, key.hash()) >= 0;
}

bool Dictionary::has_all(const Array& keys) const {
    for (const Variant& k : keys)
        if (!has(k)) return false;
    return true;
}

Variant Dictionary::get(const Variant& key, const Variant& default_value) const {
    const Variant* v = getptr(key);
    return v ? *v : default_value;
}

Variant Dictionary::get(const Variant& key) const {
    const Variant* v = getptr(key);
    return v ? *v : Variant();
}

const Variant* Dictionary::getptr(const Variant& key) const {
    if (data_->live == 0) return nullptr; // most lookups of a tag find an empty dictionary
    if (const StringName* name = key.get_if<StringName>()) return find_name(*name);
    const Entry* e = data_->find_entry(
        key.hash(), [&key](const Variant& k) { return variant_internal::key_equals(k, key, 0); });
    return e != nullptr ? &e->value : nullptr;
}

Variant* Dictionary::getptr(const Variant& key) {
    return const_cast<Variant*>(std::as_const(*this).getptr(key));
}

namespace {
// The rest of a lookup by name from the table cell `from` on, out of line: a key stored as a plain text
// (or the empty name) is compared by its text, which the probe below leaves to this.
[[gnu::noinline]] const Variant* find_name_from(const Dictionary::Data& d, const StringName& key,
                                                uint64_t hash, size_t from) {
    const size_t mask = d.table.size() - 1;
    const uint32_t high = uint32_t(hash >> 32);
    for (size_t i = from;; i = (i + 1) & mask) {
        const uint64_t c = d.table[i];
        const uint32_t slot = Dictionary::Data::code(c);
        if (slot == Dictionary::Data::EMPTY) return nullptr;
        if (slot >= Dictionary::Data::FIRST_ENTRY && uint32_t(c >> 32) == high) {
            const auto& e = d.entries[slot - Dictionary::Data::FIRST_ENTRY];
            if (e.hash == hash && name_matches(e.key, key)) return &e.value;
        }
    }
}
} // namespace

const Variant* Dictionary::find_name(const StringName& key) const {
    const Data& d = *data_;
    if (d.live == 0 || d.table.empty()) return nullptr; // without reading the name's hash
    const uint64_t hash = name_hash(key);
    const size_t mask = d.table.size() - 1;
    if (key.entry() == nullptr) return find_name_from(d, key, hash, size_t(hash) & mask);
    // The probe of find_entry up to the first cell whose high half matches (almost always the entry
    // sought): a name stored there is the key when it is the same name; anything else (another key of
    // the same hash half, a key stored as a plain text) hands the rest of the probe to find_name_from.
    const uint32_t high = uint32_t(hash >> 32);
    size_t i = size_t(hash) & mask;
    uint32_t slot = 0;
    for (;; i = (i + 1) & mask) {
        const uint64_t c = d.table[i];
        slot = Data::code(c);
        if (slot == Data::EMPTY) return nullptr;
        if (slot >= Data::FIRST_ENTRY && uint32_t(c >> 32) == high) break;
    }
    const Entry& e = d.entries[slot - Data::FIRST_ENTRY];
    const StringName* name = e.key.get_if<StringName>();
    if (e.hash == hash && name != nullptr && *name == key) return &e.value;
    return find_name_from(d, key, hash, i);
}

const Variant* Dictionary::find_text(std::string_view text) const {
    if (data_->live == 0) return nullptr; // without hashing the text
    const Entry* e = data_->find_entry(text_key_hash(hash_string(text)), [text](const Variant& k) {
        if (auto n = k.get_if<StringName>()) return n->str() == text;
        if (auto s = k.get_if<std::string>()) return *s == text;
        return false;
    });
    return e != nullptr ? &e->value : nullptr;
}

Variant& Dictionary::index_name(const StringName& key) {
    if (const Variant* v = find_name(key)) return *const_cast<Variant*>(v);
    return data_->insert(Variant(key), name_hash(key), Variant());
}

Variant& Dictionary::operator[](const Variant& key) {
    const uint64_t h = key.hash();
    const int64_t slot = data_->find(key, h);
    if (slot >= 0) return data_->at_slot(slot).value;
    return data_->insert(key, h, Variant());
}

void Dictionary::set(const Variant& key, const Variant& value) {
    if (const StringName* name = key.get_if<StringName>()) {
        // A name key is found as find_name finds it, without hashing or comparing variants.
        if (const Variant* found = find_name(*name)) {
            *const_cast<Variant*>(found) = value;
            return;
        }
        data_->insert(key, name->key_hash(), value);
        return;
    }
    const uint64_t h = key.hash();
    const int64_t slot = data_->find(key, h);
    if (slot >= 0) {
        data_->at_slot(slot).value = value;
        return;
    }
    data_->insert(key, h, value); // copied before the insert: either may live in this dictionary
}

void Dictionary::reserve(int64_t count) {
    if (count <= 0) return;
    data_->entries.reserve(size_t(count));
    const size_t capacity = Data::capacity_for(size_t(count) + 1);
    if (capacity > data_->table.size()) data_->rebuild_table(capacity);
}

Variant* Dictionary::insert_new(Variant&& key) {
    const uint64_t h = key.hash();
    if (data_->find(key, h) >= 0) return nullptr;
    return &data_->insert(std::move(key), h, Variant());
}

bool Dictionary::erase(const Variant& key) {
    const int64_t slot = data_->find(key, key.hash());
    if (slot < 0) return false;
    return data_->erase_slot(slot);
}

Variant Dictionary::find_key(const Variant& value) const {
    for (auto [key, v] : *this)
        if (v == value) return key;
    return Variant();
}

Array Dictionary::keys() const {
    Array out;
    out.reserve(size());
    for (auto [key, value] : *this)
        out.push_back(key);
    return out;
}

Array Dictionary::values() const {
    Array out;
    out.reserve(size());
    for (auto [key, value] : *this)
        out.push_back(value);
    return out;
}

void Dictionary::merge(const Dictionary& other, bool overwrite) {
    if (is_same(other)) return; // merging into itself changes nothing
    for (auto [key, value] : other) {
        if (overwrite || !has(key)) set(key, value);
    }
}

Dictionary Dictionary::duplicate(bool deep) const {
    return variant_internal::duplicate_dictionary(*this, deep, 0);
}

void Dictionary::walk_entries(void* context, EntryVisitor visit) const {
    data_->entries.for_each([&](const Entry& e) {
        if (e.alive) visit(context, e.key, e.value);
    });
}

bool Dictionary::operator==(const Dictionary& other) const {
    return variant_internal::equals(Variant(*this), Variant(other), 0);
}

uint64_t Dictionary::hash() const {
    return variant_internal::hash(Variant(*this), 0);
}

const Variant& Dictionary::key_at(int64_t index) const {
    static const Variant NIL;
    if (index < 0 || index >= size()) {
        push_error("Dictionary::key_at: index {} out of range (size {}).", index, size());
        return NIL;
    }
    data_->ensure_compact();
    return data_->entries[size_t(index)].key;
}

Variant& Dictionary::value_at(int64_t index) {
    return const_cast<Variant&>(std::as_const(*this).value_at(index));
}

const Variant& Dictionary::value_at(int64_t index) const {
    thread_local Variant scratch;
    if (index < 0 || index >= size()) {
        push_error("Dictionary::value_at: index {} out of range (size {}).", index, size());
        scratch = Variant();
        return scratch;
    }
    data_->ensure_compact();
    return data_->entries[size_t(index)].value;
}

Dictionary::Iterator::Iterator(const Dictionary* dict, int64_t slot) : dict_(dict), slot_(slot) {
    skip_dead();
}

void Dictionary::Iterator::skip_dead() {
    const auto& entries = dict_->data_->entries;
    while (slot_ < int64_t(entries.size()) && !entries[size_t(slot_)].alive)
        ++slot_;
}

std::pair<const Variant&, Variant&> Dictionary::Iterator::operator*() const {
    Entry& e = dict_->data_->entries[size_t(slot_)];
    return {e.key, e.value};
}

Dictionary::Iterator& Dictionary::Iterator::operator++() {
    ++slot_;
    skip_dead();
    return *this;
}

Dictionary::Iterator Dictionary::begin() const {
    return Iterator(this, 0);
}

Dictionary::Iterator Dictionary::end() const {
    return Iterator(this, INT64_MAX);
}

// Positions past the current end all count as the end, so erasing during a walk cannot overrun.
bool Dictionary::Iterator::operator==(const Iterator& o) const {
    const int64_t n = int64_t(dict_->data_->entries.size());
    return std::min(slot_, n) == std::min(o.slot_, n);
}

namespace variant_internal {
Dictionary duplicate_dictionary(const Dictionary& d, bool deep, int depth) {
    Dictionary out;
    out.reserve(d.size());
    for (auto [key, value] : d) {
        if (deep && depth < MAX_RECURSION_DEPTH)
            out.set(duplicate(key, true, depth + 1), duplicate(value, true, depth + 1));
        else
            out.set(key, value);
    }
    return out;
}
} // namespace variant_internal

} // namespace engine
