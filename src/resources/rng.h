#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/array.h"
#include "engine/core/variant.h"
#include "engine/random/random_number_generator.h"

namespace engine {
class TranslationServer;
} // namespace engine

// The game's reproducible randomness: named streams, all seeded from one base seed, so a seed replays
// the same shop offers, fights, loot, targets, stats, spawns, battle choices and route options, each
// kind unaffected by how many numbers the others used. Cosmetic rolls use the process-wide generator.

namespace game {

class RNG {
public:
    enum Stream : int64_t {
        SHOP = 0,
        COMBAT = 1,
        LOOT = 2,
        TARGET = 3,
        STATS = 4,
        SPAWNING = 5,
        BATTLE = 6,
        ADVENTURE = 7,
        // Draws made once per frame (the ultimate-bar gate): seeded like the others, but kept apart so
        // the frame rate never shifts what the decision streams draw.
        FRAME = 8,
        // The throws and jostles of the physics dice: they change who is hit, so they replay with the
        // seed, apart from the combat rolls.
        DICE = 9,
        STREAM_COUNT = 10,
    };
    static constexpr std::array<std::string_view, STREAM_COUNT> SEED_NAMES{
        "shop", "combat", "loot", "target", "stats", "spawning", "battle", "adventure", "frame", "dice"};

    static constexpr std::string_view COMBINED_MOB_NAME = "COMBINED_MOB_NAME";
    static constexpr std::string_view NAME_SEED_TEXT = "hero_name";
    static constexpr double EXTRA_NAMES_CHANCE = 0.2;
    // What stands between a hero's name and its title ("Toadbiter, Baron of Tides"); Japanese writes
    // a middle dot for the comma.
    static constexpr std::string_view TITLE_SEPARATOR = ", ";
    static constexpr std::string_view JAPANESE_TITLE_SEPARATOR = "\u30fb ";

    // The game's one instance is made by its composition root and handed to whoever draws.
    RNG();

    int64_t base_seed = 0;
    int64_t hero_name_index = 0;
    engine::Array daily_diffs{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    engine::Array diff_weights{4, 4, 4, 3, 2, 2, 1, 1, 1, 1};

    void set_seed(int64_t seed_value, int64_t new_hero_index = 0);
    // A new run's seed: the clock's, or the fixed run seed when one is set.
    void randomize_seed();
    // The seed every new run takes (the command line's --seed), so each run it starts replays.
    std::optional<int64_t> fixed_run_seed;
    int64_t get_daily_diff();

    uint32_t randi(Stream stream);
    double randf(Stream stream);
    // Bounds in the wrong order are swapped, so the draw stays inside the two values.
    int64_t randi_range(Stream stream, int64_t min_value, int64_t max_value);
    double randf_range(Stream stream, double min_value, double max_value);
    double randfn(Stream stream, double mean = 0.0, double deviation = 1.0);
    engine::Variant pick_random(Stream stream, const engine::Array& arr);
    void shuffle(Stream stream, engine::Array& arr);
    bool chance(Stream stream, double probability);
    bool roll_percent(Stream stream, double percent);
    engine::Variant pick_weighted(Stream stream, const engine::Array& items, const engine::Array& weights);
    // The index pick_weighted would take with these weights (one draw alike), or -1 when it takes none.
    int64_t pick_weighted_index(Stream stream, std::span<const double> weights);

    // The display name of a new hero, named mob or ascended hero, from the name tables, in the
    // language of texts (its current locale) and with its texts.
    std::string generate_character_name(const engine::TranslationServer& texts,
                                        std::string_view char_class_name, bool is_ascended,
                                        bool is_mob = false);
    // The same name written into out, whose storage is kept.
    void generate_character_name_into(std::string& out, const engine::TranslationServer& texts,
                                      std::string_view char_class_name, bool is_ascended,
                                      bool is_mob = false);
    // A generated hero name without its titles: the title after the name, and an ascended hero's
    // title before it when it is one of the current language of texts ("Bourvith" of "Seraph Bourvith").
    static std::string name_without_titles(const engine::TranslationServer& texts,
                                           std::string_view full_name);

    // Seed of a stream for a base seed: the stable hash of [base_seed, seed name].
    static uint64_t stream_seed(int64_t base_seed, Stream stream);
    // Where a stream stands (its generator state): equal for two runs that drew alike from it.
    uint64_t stream_position(Stream stream) const {
        return streams_[static_cast<size_t>(stream)].get_state();
    }

private:
    engine::RandomNumberGenerator& gen(Stream stream);
    std::array<engine::RandomNumberGenerator, STREAM_COUNT> streams_;
};

} // namespace game
