/*
 * Builds fresh vectors of record paths from the header's constant lists, and maps a loaded item
 * back to its path or consumable slot. Lists that offer items go through paths_of, which drops the
 * unsold contract, while spawnable_items copies whole lists so that path_of can still find it. A
 * spellbook joins a result only when the given RecordLoader has its spell.
 */
#include "resources/item_catalog.h"

#include <charconv>

#include "resources/record_loader.h"

namespace game {

namespace {

// count limits the positions read, not the paths returned: a skipped contract is not replaced by a
// later entry, so the three CONSUMABLES yield two paths. A count above N is cut to N.
template <size_t N>
std::vector<std::string> paths_of(const std::array<const char*, N>& list, size_t count = N) {
    std::vector<std::string> out;
    for (size_t i = 0; i < count && i < N; ++i) {
        if (std::string_view(list[i]) == ItemCatalog::UNSOLD_CONTRACT) continue;
        out.emplace_back(list[i]);
    }
    return out;
}

template <size_t N> void append_all(std::vector<std::string>& out, const std::array<const char*, N>& list) {
    for (const char* p : list)
        out.emplace_back(p);
}

} // namespace

std::vector<std::string> ItemCatalog::tavern_consumables() {
    return paths_of(CONSUMABLES);
}

std::vector<std::string> ItemCatalog::spellbooks(const RecordLoader& records) {
    std::vector<std::string> out;
    for (const auto& [book, spell] : SPELLBOOKS)
        if (records.exists(spell)) out.emplace_back(book);
    return out;
}

std::vector<std::string> ItemCatalog::endless_items(const RecordLoader& records) {
    std::vector<std::string> out = paths_of(ORDINARY_ITEMS);
    for (std::string& book : spellbooks(records))
        out.push_back(std::move(book));
    return out;
}

std::vector<std::string> ItemCatalog::elemental_items() {
    return paths_of(ELEMENTAL_ITEMS);
}

std::vector<std::string> ItemCatalog::idol_items() {
    return paths_of(IDOLS);
}

std::vector<std::string> ItemCatalog::spawnable_items(const RecordLoader& records) {
    std::vector<std::string> out;
    append_all(out, CONSUMABLES);
    append_all(out, ORDINARY_ITEMS);
    append_all(out, ELEMENTAL_ITEMS);
    append_all(out, IDOLS);
    for (std::string& book : spellbooks(records))
        out.push_back(std::move(book));
    return out;
}

// Eligibility goes by position, 32 ordinary paths and then 3 elemental ones, so reordering the
// header's lists changes what can drop; resonance_crystal, the 33rd ordinary item, stays out.
std::vector<std::string> ItemCatalog::random_drop_items() {
    std::vector<std::string> out = paths_of(ORDINARY_ITEMS, RANDOM_DROP_ORDINARY);
    for (std::string& p : paths_of(ELEMENTAL_ITEMS, RANDOM_DROP_ELEMENTAL))
        out.push_back(std::move(p));
    return out;
}

std::vector<std::string> ItemCatalog::loot_drop_items() {
    return paths_of(ORDINARY_ITEMS, RANDOM_DROP_ORDINARY);
}

std::vector<std::string> ItemCatalog::fallback_items() {
    return paths_of(FALLBACK_ITEMS);
}

std::vector<std::string> ItemCatalog::boss_rewards() {
    return paths_of(IDOLS);
}

std::vector<engine::Ref<ItemResource>> ItemCatalog::load(RecordLoader& records,
                                                         const std::vector<std::string>& paths) {
    std::vector<engine::Ref<ItemResource>> out;
    out.reserve(paths.size());
    for (const std::string& p : paths)
        if (engine::Ref<ItemResource> item = records.load<ItemResource>(p)) out.push_back(item);
    return out;
}

// Identity is tried over the whole list before any name, so a record that shares its name with an
// earlier one still gets its own path.
std::string ItemCatalog::path_of(RecordLoader& records, const ItemResource& item) {
    const std::vector<std::string> all = spawnable_items(records);
    for (const std::string& p : all)
        if (records.load<ItemResource>(p).get() == &item) return p;
    // Reached when item is not the object the loader returns, such as a copy; the first record
    // with an equal name wins.
    for (const std::string& p : all) {
        engine::Ref<ItemResource> other = records.load<ItemResource>(p);
        if (other && other->item_name == item.item_name) return p;
    }
    return {};
}

int64_t ItemCatalog::consumable_slot(const ItemResource& item) {
    if (!item.consumable) return -1;
    const std::string& tag = item.passive_tags;
    int64_t slot = -1;
    const auto [end, err] = std::from_chars(tag.data(), tag.data() + tag.size(), slot);
    // The number must span the whole tag: "2" gives slot 2, an empty tag or "2x" ends here, and
    // "3" parses but fails the range check below.
    if (err != std::errc() || end != tag.data() + tag.size()) return -1;
    return slot >= 0 && slot < CONSUMABLE_SLOTS ? slot : -1;
}

} // namespace game
