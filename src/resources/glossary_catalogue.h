#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref_counted.h"
#include "resources/achievement.h"
#include "resources/char_class.h"
#include "resources/glossary_resource.h"
#include "resources/item_resource.h"
#include "resources/magic_resource.h"

namespace game {

class RecordLoader;

// The glossary's entry lists by category (the hero classes come from the game state instead).
struct GlossaryLists {
    std::vector<engine::Ref<CharClass>> mobs;
    std::vector<engine::Ref<CharClass>> ignored_mobs;
    std::vector<engine::Ref<GlossaryResource>> statuses;
    std::vector<engine::Ref<ItemResource>> items;
    std::vector<engine::Ref<ItemResource>> boss_idols;
    std::vector<engine::Ref<Achievement>> achievements;
    std::vector<engine::Ref<GlossaryResource>> mechanics;
    std::vector<engine::Ref<MagicResource>> magic;

    // Fills every list that is still empty with the one of from.
    void fill_empty_from(const GlossaryLists& from);
};

// The glossary's authored lists, read from the catalogue record "resources/glossary/catalogue": the
// statuses and mechanics by record path; the mobs and bosses from their folders, less the ignored ones;
// the items, boss idols and spells from their folders in the catalogue's name order (records the
// catalogue does not name follow, by path); the achievements by id. A record that cannot be loaded is
// left out with a warning.
class GlossaryCatalogue : public GlossaryLists {
public:
    static constexpr std::string_view PATH = "resources/glossary/catalogue";

    // Reads the catalogue through `records` (once per loader, which keeps it; reload() reads it again).
    static const GlossaryCatalogue& get(RecordLoader& records);
    static void reload(RecordLoader& records);
    // A catalogue read from a record path (tests).
    static GlossaryCatalogue load(RecordLoader& records, std::string_view path);

    // Class keys that get no box on the ascension overview.
    std::vector<std::string> heroes_excluded_from_ascensions;
    // The names the catalogue lists, in its order (whether or not their records exist yet).
    std::vector<std::string> item_names;
    std::vector<std::string> idol_names;
    std::vector<std::string> magic_names;
    // The record paths it names for statuses and mechanics.
    std::vector<std::string> status_paths;
    std::vector<std::string> mechanic_paths;
};

} // namespace game
