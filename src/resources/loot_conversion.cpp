/*
 * Turns six tiers of coin amounts into rows of named pieces and one credited sum. Parsing groups
 * the piece names under their value, and convert then walks the tiers upward, passing each tier's
 * excess on through promote before it splits what the tier keeps. Pieces are drawn from the values
 * inside the tier's band until the coins are spent or no piece fits. Every table value has to be
 * above 0, which parsing sees to, because each draw must shrink the amount left. The same loot,
 * table and generator state give the same rows, so the order of the draws matters.
 */
#include "resources/loot_conversion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/dictionary.h"
#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "engine/random/random_number_generator.h"

namespace game {

LootConversion::ValueTable LootConversion::load_items_by_value(std::string_view path) {
    const std::string file =
        engine::path::globalize(std::string(engine::path::RES_PREFIX) + std::string(path));
    std::string text;
    if (engine::FileSystem::read_text(file, text) != engine::OK) {
        engine::push_error("Could not open file: " + std::string(path));
        return {};
    }
    // Text that does not parse goes on as an empty Variant, so the structure check in
    // parse_items_by_value covers both cases.
    const std::optional<engine::Variant> parsed = engine::JSON::parse(text);
    return parse_items_by_value(parsed ? *parsed : engine::Variant(), path);
}

LootConversion::ValueTable LootConversion::parse_items_by_value(const engine::Variant& parsed,
                                                                std::string_view path) {
    // The emptiness test has to come before the access to element 0. Later elements of the array
    // are not read.
    if (!parsed.is_array() || parsed.as_array().is_empty() || !parsed.as_array()[0].is_dictionary()) {
        engine::push_error("Unexpected JSON structure");
        return {};
    }
    ValueTable table;
    const engine::Dictionary pieces = parsed.as_array()[0].as_dictionary();
    for (int64_t i = 0; i < pieces.size(); ++i) {
        const engine::Variant& key = pieces.key_at(i);
        const std::string name = key.as_string();
        if (name == IGNORED_KEY) continue;
        const engine::Variant& value = pieces.value_at(i);
        // NAN stands for a value of another type, so the finiteness test below rejects it together
        // with real NaNs and infinities.
        const double v = value.is_num() ? value.as_float() : NAN;
        if (!std::isfinite(v) || v <= 0.0 || v > static_cast<double>(AMOUNT_CAP)) {
            engine::push_warning("Skipped loot piece \"" + name + "\" of " + std::string(path) +
                                 ": its value is not a number above 0");
            continue;
        }
        table[v].push_back(name);
    }
    return table;
}

// The bands of neighbouring tiers overlap: tier 0 spans 0 to 10, tier 1 spans 5 to 40 and tier 2
// spans 20 to 100. Both ends belong to the band, and a tier outside the range is clamped to the
// nearest entry.
double LootConversion::band_low(int64_t tier) {
    return tier <= 0
               ? 0.0
               : static_cast<double>(UNIT_VALUES[static_cast<size_t>(std::min<int64_t>(tier, TIERS) - 1)]);
}

double LootConversion::band_high(int64_t tier) {
    return 2.0 *
           static_cast<double>(UNIT_VALUES[static_cast<size_t>(std::clamp<int64_t>(tier, 0, TIERS - 1))]);
}

// The division rounds up, so the tier ends with more than four and at most five of the next units.
// With 130 coins in tier 0 the next unit is 20: 30 lie above 100, k is (30 + 19) / 20 = 2, so 40
// move up and 90 stay.
int64_t LootConversion::promote(int64_t amount, int64_t tier, int64_t& next) {
    if (tier < 0 || tier >= TIERS - 1) return amount;
    const int64_t n = UNIT_VALUES[static_cast<size_t>(tier + 1)];
    if (amount <= 5 * n) return amount;
    // As many whole units as bring the tier to at most five of them (the same as moving one at a
    // time while it holds more).
    const int64_t k = (amount - 5 * n + n - 1) / n;
    const int64_t moved = k * n;
    // Comparing against the cap minus the moved coins avoids forming a sum above AMOUNT_CAP.
    next = next > AMOUNT_CAP - moved ? AMOUNT_CAP : next + moved;
    return amount - moved;
}

LootConversion::Result LootConversion::convert(engine::Array& loot, const ValueTable& table,
                                               engine::RandomNumberGenerator& rng) {
    Result result;
    // Reads a tier as a whole number from 0 to AMOUNT_CAP: a float loses its fraction, and a
    // negative, non-finite or non-numeric entry counts as 0.
    auto amount_at = [&](int64_t tier) -> int64_t {
        const engine::Variant v = loot.get(tier);
        if (v.is_int()) return std::clamp<int64_t>(v.as_int(), 0, AMOUNT_CAP);
        if (v.is_float() && std::isfinite(v.as_float()))
            return static_cast<int64_t>(std::clamp(v.as_float(), 0.0, static_cast<double>(AMOUNT_CAP)));
        return 0;
    };
    while (loot.size() < TIERS)
        loot.push_back(int64_t{0});
    // Upward order matters: coins promoted into a tier are part of its amount when its turn comes
    // and may move up again.
    for (int64_t tier = 0; tier < TIERS; ++tier) {
        int64_t whole_amount = amount_at(tier);
        if (tier < TIERS - 1) {
            int64_t next = amount_at(tier + 1);
            whole_amount = promote(whole_amount, tier, next);
            loot.set(tier + 1, next);
        }
        loot.set(tier, int64_t{0});
        double amount = static_cast<double>(whole_amount);
        std::vector<double> candidates;
        for (const auto& [value, names] : table)
            if (value >= band_low(tier) && value <= band_high(tier) && !names.empty())
                candidates.push_back(value);
        int64_t draws = 0;
        double unshown = 0.0;
        // With 12 coins in tier 0 and pieces of 3 and 8, drawing 8 leaves 4, so 8 no longer fits;
        // drawing 3 leaves 1, which ends the loop and becomes a loose coins row.
        while (amount > 0.0) {
            // Bounds the work for huge amounts. The rest joins the unshown sum, and amount becomes
            // 0 so that it is not paid a second time as loose coins.
            if (draws > DRAWS_PER_TIER) {
                unshown += amount;
                amount = 0.0;
                break;
            }
            // The map hands out its values in ascending order, so the largest is at the back. The
            // amount only shrinks, so a value dropped here can never fit again.
            while (!candidates.empty() && candidates.back() > amount)
                candidates.pop_back();
            if (candidates.empty()) break;
            // The value is drawn first and one of its names afterwards, so a value with many names
            // is no likelier than a value with one.
            const double v = candidates[static_cast<size_t>(
                rng.randi_range(0, static_cast<int64_t>(candidates.size()) - 1))];
            amount -= v;
            result.largest = std::max(result.largest, v);
            if (draws < ROWS_PER_TIER) {
                const std::vector<std::string>& names = table.at(v);
                const std::string& name =
                    names[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(names.size()) - 1))];
                result.rows.push_back({name, v, false});
                result.exact_total += v;
            } else {
                unshown += v;
            }
            ++draws;
        }
        if (unshown > 0.0) {
            result.rows.push_back({MORE_TREASURE, unshown, true});
            result.exact_total += unshown;
        }
        // What no piece fits is paid all the same.
        if (amount > 0.0) {
            result.rows.push_back({LOOSE_COINS, amount, true});
            result.exact_total += amount;
        }
    }
    const double rounded = std::round(result.exact_total);
    // The cap is applied before the cast and affects only the credited coins; the rows and
    // exact_total keep the full sum.
    result.total_coins = static_cast<int64_t>(std::min(rounded, static_cast<double>(AMOUNT_CAP)));
    return result;
}

} // namespace game
