/*
 * Builds the glossary's category lists from one JSON catalogue and the record folders it names,
 * then keeps the result with the loader that read it. load does the reading: path lists are loaded
 * entry by entry, folder records are sorted by the catalogue's name order, and a flag on the item
 * decides between items and boss idols. get reads on first use through the loader's kept slot, and
 * reload overwrites that same slot. fill_empty_from works on lists already in memory.
 */
#include "resources/glossary_catalogue.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/core/log.h"
#include "engine/io/resource_loader.h"
#include "resources/record_loader.h"

namespace game {

void GlossaryLists::fill_empty_from(const GlossaryLists& from) {
    // A list with even one entry is left as it is, so a category comes wholly from one side and is
    // never a mix of both.
    const auto fill = [](auto& list, const auto& source) {
        if (list.empty()) list = source;
    };
    fill(mobs, from.mobs);
    fill(ignored_mobs, from.ignored_mobs);
    fill(statuses, from.statuses);
    fill(items, from.items);
    fill(boss_idols, from.boss_idols);
    fill(achievements, from.achievements);
    fill(mechanics, from.mechanics);
    fill(magic, from.magic);
}

namespace {

// A missing key or a value that is not an array gives an empty list. Elements that are not text
// are dropped without a message, so positions can differ from those in the catalogue.
std::vector<std::string> texts(const engine::Dictionary& d, const char* key) {
    std::vector<std::string> out;
    const engine::Variant v = d.get(key, engine::Variant());
    if (!v.is_array()) return out;
    for (const engine::Variant& e : v.as_array())
        if (e.is_string()) out.push_back(e.as_string());
    return out;
}

template <class T>
std::vector<engine::Ref<T>> load_paths(RecordLoader& loader, const std::vector<std::string>& paths) {
    std::vector<engine::Ref<T>> out;
    for (const std::string& path : paths) {
        if (engine::Ref<T> record = loader.load<T>(path)) {
            out.push_back(record);
        } else {
            engine::push_warning("Glossary entry skipped: " + path);
        }
    }
    return out;
}

// The records of a folder, those the catalogue names first in its order, then the rest by path.
template <class T, class NameOf>
std::vector<engine::Ref<T>> load_named(RecordLoader& loader, const std::string& folder,
                                       const std::vector<std::string>& order, NameOf name_of) {
    std::vector<engine::Ref<T>> found;
    if (folder.empty()) return found;
    for (const std::string& path : loader.list_records(folder, true)) {
        if (engine::Ref<T> record = loader.load<T>(path)) found.push_back(record);
    }
    // A folder the catalogue names but that holds none of its records would leave a category empty.
    if (found.empty()) engine::push_error("Glossary catalogue: no records in the folder \"" + folder + "\"");
    std::vector<engine::Ref<T>> out;
    for (const std::string& name : order) {
        // The scan does not stop at the first match, so records sharing a name stay together in
        // listing order. Names B, A over records A, B, C give B, A, C.
        for (engine::Ref<T>& record : found) {
            if (record && name_of(*record) == name) {
                out.push_back(record);
                // The emptied reference marks the record as placed. Without it a name listed twice
                // would add the record again, and the last loop would repeat it among the
                // leftovers.
                record = engine::Ref<T>();
            }
        }
    }
    for (engine::Ref<T>& record : found)
        if (record) out.push_back(record);
    return out;
}

// The catalogue a loader read, kept with that loader.
struct KeptCatalogue {
    std::optional<GlossaryCatalogue> catalogue;
};

} // namespace

GlossaryCatalogue GlossaryCatalogue::load(RecordLoader& loader, std::string_view path) {
    GlossaryCatalogue c;
    const std::optional<engine::Dictionary> data =
        engine::ResourceLoader::load_json(RecordLoader::file_path(path));
    // A failed read returns a catalogue with empty lists. get keeps that one too, so the file is
    // not tried again before reload.
    if (!data) {
        engine::push_error("Glossary catalogue could not be read: " + std::string(path));
        return c;
    }
    const engine::Dictionary& d = *data;
    c.status_paths = texts(d, "statuses");
    c.mechanic_paths = texts(d, "mechanics");
    c.statuses = load_paths<GlossaryResource>(loader, c.status_paths);
    c.mechanics = load_paths<GlossaryResource>(loader, c.mechanic_paths);
    c.heroes_excluded_from_ascensions = texts(d, "heroes_excluded_from_ascensions");
    c.ignored_mobs = load_paths<CharClass>(loader, texts(d, "ignored_mobs"));
    for (const std::string& folder : texts(d, "mob_folders")) {
        for (const std::string& record_path : loader.list_records(folder, true)) {
            if (engine::Ref<CharClass> record = loader.load<CharClass>(record_path)) c.mobs.push_back(record);
        }
    }
    c.item_names = texts(d, "items");
    c.idol_names = texts(d, "boss_idols");
    c.magic_names = texts(d, "magic");
    // Items and idols share one folder, so they are ordered by one joined list. The split by
    // boss_item below keeps that order within both lists.
    std::vector<std::string> all_items = c.item_names;
    all_items.insert(all_items.end(), c.idol_names.begin(), c.idol_names.end());
    for (const engine::Ref<ItemResource>& item :
         load_named<ItemResource>(loader, d.get("item_folder", "").as_string(), all_items,
                                  [](const ItemResource& r) { return r.item_name; })) {
        (item->boss_item ? c.boss_idols : c.items).push_back(item);
    }
    c.magic = load_named<MagicResource>(loader, d.get("magic_folder", "").as_string(), c.magic_names,
                                        [](const MagicResource& r) { return r.magic_name; });
    const std::string ach_folder = d.get("achievement_folder", "").as_string();
    if (!ach_folder.empty()) c.achievements = Achievement::load_folder(loader, ach_folder);
    return c;
}

const GlossaryCatalogue& GlossaryCatalogue::get(RecordLoader& records) {
    std::optional<GlossaryCatalogue>& kept = records.kept<KeptCatalogue>().catalogue;
    if (!kept) kept = load(records, PATH);
    return *kept;
}

void GlossaryCatalogue::reload(RecordLoader& records) {
    // This changes the object that earlier callers of get still refer to, so iterators into its
    // lists must not be held across a reload.
    records.kept<KeptCatalogue>().catalogue = load(records, PATH);
}

} // namespace game
