/*
 * Keeps one process-wide table of text entries and hands out pointers to them, so that names with
 * equal text hold the same pointer. The constructor adds an entry when the text is new, while
 * search only looks. Both take the table's mutex, but reading an entry through a name needs no
 * lock, since nothing here changes or frees an entry once it is added.
 */
#include "engine/core/string_name.h"

#include <mutex>
#include <unordered_map>

#include "engine/core/hashing.h"

namespace engine {

namespace {
struct InternTable {
    std::mutex mutex;
    // Keys view the text owned by the (never freed) entries.
    std::unordered_map<std::string_view, detail::StringNameEntry*> entries;
};

// Never destroyed, so names stay valid during static destruction of other objects.
InternTable& table() {
    static InternTable* t = new InternTable();
    return *t;
}

const std::string& empty_string() {
    static const std::string* s = new std::string();
    return *s;
}
} // namespace

StringName::StringName(std::string_view text) {
    if (text.empty()) return;
    InternTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(text);
    if (it != t.entries.end()) {
        entry_ = it->second;
        return;
    }
    const uint64_t text_hash = hash_string(text);
    auto* entry = new detail::StringNameEntry{std::string(text), text_hash, text_key_hash(text_hash)};
    // The key must view entry->text, not the argument, whose buffer may be gone after this call.
    // The heap entry does not move, so the view stays good when the map rehashes.
    t.entries.emplace(std::string_view(entry->text), entry);
    entry_ = entry;
}

const std::string& StringName::str() const {
    return entry_ ? entry_->text : empty_string();
}

uint64_t StringName::empty_text_hash() {
    static const uint64_t EMPTY_HASH = hash_string(std::string_view());
    return EMPTY_HASH;
}

uint64_t StringName::empty_key_hash() {
    static const uint64_t EMPTY_KEY_HASH = text_key_hash(empty_text_hash());
    return EMPTY_KEY_HASH;
}

StringName StringName::search(std::string_view text) {
    StringName out;
    if (text.empty()) return out;
    InternTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(text);
    if (it != t.entries.end()) out.entry_ = it->second;
    return out;
}

size_t StringName::interned_count() {
    InternTable& t = table();
    std::lock_guard lock(t.mutex);
    return t.entries.size();
}

} // namespace engine
