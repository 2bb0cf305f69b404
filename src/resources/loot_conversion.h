#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/variant.h"

namespace engine {
class RandomNumberGenerator;
}

namespace game {

// How an adventure battle's loot tiers turn into named loot pieces: each tier's coins are split into
// pieces of a value table ("item_values.json"), drawn at random inside the tier's value band. The
// pieces only show the coins: the player gets their exact sum. Nothing is lost on the way: what no
// piece fits, and what lies beyond the pieces a tier shows, is listed as a row of its own, so the rows
// always add up to the credited total.
class LootConversion {
public:
    static constexpr std::string_view VALUE_TABLE_PATH = "resources/json/item_values.json";
    static constexpr std::string_view IGNORED_KEY = "Item Name";
    static constexpr int64_t TIERS = 6;
    // The unit value of each tier: a pickup above a value goes to the next tier up.
    static constexpr std::array<int64_t, TIERS> UNIT_VALUES{5, 20, 50, 100, 250, 500};
    static constexpr int64_t ROWS_PER_TIER = 120;
    static constexpr int64_t DRAWS_PER_TIER = 1000;
    static constexpr int64_t AMOUNT_CAP = 999999999;
    // The row of what no piece fits, and of the pieces a tier draws beyond those it shows.
    static constexpr const char* LOOSE_COINS = "Loose Coins";
    static constexpr const char* MORE_TREASURE = "More Treasure";

    // Piece value -> the names of that value, in file order.
    using ValueTable = std::map<double, std::vector<std::string>>;

    struct Row {
        std::string name;
        double value = 0.0;
        // A row standing for several pieces or for coins no piece fits.
        bool summary = false;
    };
    struct Result {
        std::vector<Row> rows;
        // The exact sum of the rows.
        double exact_total = 0.0;
        // The largest piece drawn (summary rows are no pieces).
        double largest = 0.0;
        // The coins credited: the exact sum rounded once, at most AMOUNT_CAP.
        int64_t total_coins = 0;
    };

    // The value table of the file at a data path; an empty table (with the error reported) when the
    // file cannot be read or holds no array of an object. Entries whose value is no number above 0 are
    // skipped with a warning.
    static ValueTable load_items_by_value(std::string_view path = VALUE_TABLE_PATH);
    static ValueTable parse_items_by_value(const engine::Variant& parsed, std::string_view path);

    // The value band of a tier's pieces: from the unit value of the tier below (0 for tier 0) to
    // twice its own.
    static double band_low(int64_t tier);
    static double band_high(int64_t tier);
    // Moves what lies above five of the next tier's units on to that tier (tiers 0 to 4): returns
    // what the tier keeps and adds the rest to next.
    static int64_t promote(int64_t amount, int64_t tier, int64_t& next);

    // Converts every tier of loot (six whole numbers, tier by tier from 0), setting each to 0, and
    // draws the pieces from rng.
    static Result convert(engine::Array& loot, const ValueTable& table, engine::RandomNumberGenerator& rng);
};

} // namespace game
