/*
 * Draws random values from a set of generators, one per stream, all seeded from a single base
 * seed, and builds character names. Seeding through set_seed() fixes what every stream yields
 * afterwards, so the same seed and the same order of calls repeat a run, and draws on one stream
 * do not shift another. Names stand apart: each gets a throwaway generator seeded from the base
 * seed, the class, the ascended flag and a running name index, so making one leaves the streams
 * where they were. Weighted picks of both kinds share one helper.
 */
#include "resources/rng.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/string_utils.h"
#include "engine/i18n/text_format.h"
#include "engine/i18n/translation_server.h"
#include "engine/os/time.h"
#include "engine/random/hash_variant.h"
#include "resources/data_catalog.h"

namespace game {

namespace {

// Dashes become underscores first, so "pt-BR" and "pt_BR" are read as the same locale.
std::string locale_language(const std::string& locale) {
    return engine::TranslationServer::language_of(engine::replace(locale, "-", "_"));
}

} // namespace

RNG::RNG() = default;

// Hashes the base seed together with the stream's own text, which gives each stream a different
// seed from one number. Changing a text in SEED_NAMES changes what that stream yields for every
// existing seed. The stream must be a valid index here; the fallback in gen() does not cover this
// lookup.
uint64_t RNG::stream_seed(int64_t base_seed, Stream stream) {
    const engine::Array key{base_seed, std::string(SEED_NAMES[static_cast<size_t>(stream)])};
    return engine::hash_variant(engine::Variant(key));
}

engine::RandomNumberGenerator& RNG::gen(Stream stream) {
    const auto index = static_cast<size_t>(stream);
    // A stream value outside the table falls back to the first stream.
    return streams_[index < streams_.size() ? index : 0];
}

// Restores the name index along with the seed because names depend on both: resuming a run with
// the wrong index would give its next characters different names.
void RNG::set_seed(int64_t seed_value, int64_t new_hero_index) {
    hero_name_index = new_hero_index;
    base_seed = seed_value;
    for (size_t i = 0; i < streams_.size(); ++i) {
        streams_[i].set_seed(stream_seed(base_seed, static_cast<Stream>(i)));
    }
}

void RNG::randomize_seed() {
    hero_name_index = 0;
    // Without a fixed seed the clock is cut to whole seconds, so two calls within the same second
    // start identical runs.
    set_seed(fixed_run_seed ? *fixed_run_seed : static_cast<int64_t>(std::floor(engine::Time::unix_time())),
             0);
}

int64_t RNG::get_daily_diff() {
    return pick_weighted(BATTLE, daily_diffs, diff_weights).as_int();
}

uint32_t RNG::randi(Stream stream) {
    return gen(stream).randi();
}

double RNG::randf(Stream stream) {
    return gen(stream).randf();
}

int64_t RNG::randi_range(Stream stream, int64_t min_value, int64_t max_value) {
    // Bounds may come in either order; both ends can be drawn. randf_range() passes its bounds on
    // as they are.
    if (min_value > max_value) std::swap(min_value, max_value);
    return gen(stream).randi_range(min_value, max_value);
}

double RNG::randf_range(Stream stream, double min_value, double max_value) {
    return gen(stream).randf_range(min_value, max_value);
}

double RNG::randfn(Stream stream, double mean, double deviation) {
    return gen(stream).randfn(mean, deviation);
}

engine::Variant RNG::pick_random(Stream stream, const engine::Array& arr) {
    // An empty array gives a null Variant and leaves the stream unmoved.
    if (arr.is_empty()) return {};
    return arr.get(randi_range(stream, 0, arr.size() - 1));
}

void RNG::shuffle(Stream stream, engine::Array& arr) {
    // Walks from the end and swaps each slot with one at or below it, the slot itself included,
    // which makes every order equally likely. Four entries take three draws, for i = 3, 2 and 1.
    for (int64_t i = arr.size() - 1; i >= 1; --i) {
        const int64_t j = randi_range(stream, 0, i);
        if (j != i) {
            engine::Variant tmp = arr.get(i);
            arr.set(i, arr.get(j));
            arr.set(j, tmp);
        }
    }
}

bool RNG::chance(Stream stream, double probability) {
    // One number is drawn even when the outcome is certain, so the stream advances equally
    // whatever the probability.
    return randf(stream) < probability;
}

bool RNG::roll_percent(Stream stream, double percent) {
    return randf(stream) < percent / 100.0;
}

namespace {
// The index of a weighted draw among n weights (weight(i) gives each), or -1 for none.
template <class Weight> int64_t weighted_index(RNG& rng, RNG::Stream stream, int64_t n, Weight weight) {
    // Weights 1, 3 and 6 total 10; a draw of 0.35 gives a roll of 3.5, the running sum goes 1,
    // then 4, and index 1 is returned. weight(i) is called in both passes and must give the same
    // value each time. When -1 is returned, nothing has been drawn.
    if (n <= 0) return -1;
    double sum = 0.0;
    for (int64_t i = 0; i < n; ++i)
        sum += weight(i);
    // A NaN sum fails this test too, so no draw ever sees an unusable total.
    if (!(sum > 0.0) || !std::isfinite(sum)) return -1;
    const double roll = rng.randf(stream) * sum;
    double running = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        running += weight(i);
        // The strict comparison lets the loop pass over entries of weight zero, even when the roll
        // is 0.
        if (running > roll) return i;
    }
    // Reached when the roll is not below the full total, as with a draw of exactly 1.
    return n - 1;
}
} // namespace

engine::Variant RNG::pick_weighted(Stream stream, const engine::Array& items, const engine::Array& weights) {
    // Lists of different lengths give a null Variant, as does a total that is zero or not finite.
    if (items.size() != weights.size()) return {};
    const int64_t at =
        weighted_index(*this, stream, items.size(), [&](int64_t i) { return weights[i].as_float(); });
    return at < 0 ? engine::Variant() : items.get(at);
}

int64_t RNG::pick_weighted_index(Stream stream, std::span<const double> weights) {
    return weighted_index(*this, stream, static_cast<int64_t>(weights.size()),
                          [&](int64_t i) { return weights[static_cast<size_t>(i)]; });
}

std::string RNG::generate_character_name(const engine::TranslationServer& texts,
                                         std::string_view char_class_name, bool is_ascended, bool is_mob) {
    std::string name;
    generate_character_name_into(name, texts, char_class_name, is_ascended, is_mob);
    return name;
}

void RNG::generate_character_name_into(std::string& name, const engine::TranslationServer& texts,
                                       std::string_view char_class_name, bool is_ascended, bool is_mob) {
    // The index is taken before it advances, so two characters of the same class in one run get
    // different seeds.
    const int64_t index = hero_name_index;
    ++hero_name_index;

    const std::string language = locale_language(texts.get_locale());
    const bool first_names_only =
        language == "pt" && DataCatalog::has(DataCatalog::female_class_names, char_class_name);

    // The seed's key list is written into kept room, its texts too; only the hash is taken from it.
    thread_local engine::Array seed_key;
    // True on a thread's first call, when the list is still empty. The rebuild puts text in slots
    // 1 and 2, which the get_if calls below rely on.
    if (seed_key.size() != 5 || !seed_key[1].is_string() || !seed_key[2].is_string()) {
        seed_key.clear();
        for (int i = 0; i < 5; ++i)
            seed_key.push_back(std::string());
    }
    // The order and types of these five entries feed the hash; changing either renames every
    // character of a given seed.
    seed_key[0] = engine::Variant(base_seed);
    seed_key[1].get_if<std::string>()->assign(NAME_SEED_TEXT);
    seed_key[2].get_if<std::string>()->assign(char_class_name);
    seed_key[3] = engine::Variant(is_ascended);
    seed_key[4] = engine::Variant(index);
    engine::RandomNumberGenerator local(engine::hash_variant(engine::Variant(seed_key)));

    const DataCatalog::NameTables& tables = DataCatalog::name_tables();
    static const std::string none;
    // Returns a reference into the list, or to the static empty text, so nothing is copied. An
    // empty list takes no draw.
    auto pick = [&local](const std::vector<std::string>& list) -> const std::string& {
        if (list.empty()) return none;
        return list[static_cast<size_t>(local.randi_range(0, static_cast<int64_t>(list.size()) - 1))];
    };

    // The extra-name roll comes from the name's own generator in every locale, so neither the
    // locale nor naming ever moves a seeded stream.
    const double extra_roll = local.randf();
    // The first-name pool: the first names, followed by the extra names when they are added.
    const bool with_extra = language == "en" && extra_roll < EXTRA_NAMES_CHANCE;
    // Treats both lists as one range: with 100 first names and 20 extra ones, a draw of 105 gives
    // extra name 5. Without the extras the range ends at 99.
    auto pick_first = [&]() -> const std::string& {
        const size_t extra = with_extra ? tables.vesk_names.size() : 0;
        const size_t size = tables.first_names.size() + extra;
        if (size == 0) return none;
        const auto at = static_cast<size_t>(local.randi_range(0, static_cast<int64_t>(size) - 1));
        return at < tables.first_names.size() ? tables.first_names[at]
                                              : tables.vesk_names[at - tables.first_names.size()];
    };

    auto translate = [&texts](std::string_view key) { return texts.translate(key); };
    // The translation of a key written into out, whose storage is kept.
    auto translate_into = [&texts](std::string& out, std::string_view key) {
        texts.translate_into(out, key);
    };
    // The translated parts are written into kept room.
    thread_local std::string part;
    if (is_ascended) {
        // The first name is drawn before the title, in the order the names have always been drawn.
        translate_into(part, pick(tables.first_names));
        // The title goes in front, followed by a space, which is the form name_without_titles()
        // strips.
        translate_into(name, pick(tables.ascended_titles));
        name += ' ';
        name += part;
    } else if (is_mob) {
        const int64_t which = local.randi_range(0, 1);
        // Copied before the next translation, then passed with the translated class name as the
        // pattern's two arguments.
        const std::string picked = translate(which == 0 ? pick_first() : pick(tables.nicknames));
        // The translated pattern is filled by our own formatter, never used as a printf format.
        name = engine::format_printf(translate(COMBINED_MOB_NAME),
                                     engine::Array{picked, translate(char_class_name)});
    } else {
        // Drawn even when first_names_only makes the result irrelevant, so the draws that follow
        // keep their place in the sequence.
        const int64_t which = local.randi_range(0, 1);
        translate_into(name, which == 0 || first_names_only ? pick_first() : pick(tables.nicknames));
        const int64_t title_roll = local.randi_range(0, 5);
        // One roll in six adds a title after a comma.
        if (title_roll == 0 && !first_names_only) {
            translate_into(part, pick(tables.titles));
            name += ", ";
            name += part;
        }
    }
    // The space after the comma stays, so the separator becomes a middle dot and a space.
    if (language == "ja") name = engine::replace(name, ",", "\u30fb");
}

// Works on the translated text, so `texts` must be in the locale the name was made in, or a
// leading title is not recognised.
std::string RNG::name_without_titles(const engine::TranslationServer& texts, std::string_view full_name) {
    // find() gives npos, the largest value, for a missing separator, so the smaller result is the
    // first separator present, and with neither the whole name is kept.
    std::string_view name = full_name.substr(
        0, std::min(full_name.find(TITLE_SEPARATOR), full_name.find(JAPANESE_TITLE_SEPARATOR)));
    for (const std::string& title : DataCatalog::name_tables().ascended_titles) {
        const std::string before = texts.translate(title) + " ";
        // The size test keeps a name that consists of nothing but the title and its space from
        // being stripped to empty.
        if (name.size() > before.size() && name.starts_with(before)) {
            name.remove_prefix(before.size());
            break;
        }
    }
    return std::string(name);
}

} // namespace game
