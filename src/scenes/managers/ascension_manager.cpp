/*
 * Merges two classes into one ascended class and keeps the result on disk as a JSON record plus a
 * PNG strip. build_ascended_charclass leads: it asks get_prebuilt for a cached record, and
 * otherwise sorts the pair, combines grades, abilities, names and art by the rules below, and
 * hands the result to write_cache. The sorted order matters, since many rules favour the first
 * class. Abilities are merged as lists of action groups, parsed from tag text and written back to
 * it. Names and descriptions are translated while they are built, which ties a cached class to its
 * locale.
 */
#include "scenes/managers/ascension_manager.h"

#include "resources/class_key.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "engine/core/array.h"
#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "engine/render/image.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/keys/status_keys.h"
#include "resources/record_enums.h"
#include "resources/record_loader.h"
#include "services/game_manager.h"

namespace game {

namespace {

using engine::Dictionary;
using engine::Variant;

// get_prebuilt splits these four fields off the class record, and its table of members further
// down must use the same names.
constexpr const char* ABILITY_SLOTS[] = {"passive", "ability", "synergy_ability", "ultimate"};
// A printf format, filled by snprintf in write_cache, unlike the {} style of the log calls.
constexpr const char* SAVE_WARNING = "Failed to save ascension cache: %s (err=%d: %s)";

std::string trim(std::string_view text) {
    return engine::strip_edges(text);
}

// The 64-bit FNV-1a hash: xor first, then multiply. Its result becomes part of file names, so it
// must give the same value in every run, and a change would leave the cache files of long keys
// unfound.
uint64_t fnv1a(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The comma-separated tokens of a text (tags or animation names), each trimmed, empty ones skipped.
std::vector<std::string> tokens_of(std::string_view text) {
    std::vector<std::string> out;
    for (const std::string& raw : engine::split(text, ",")) {
        std::string t = trim(raw);
        if (!t.empty()) out.push_back(std::move(t));
    }
    return out;
}

// Lines a list up with count action groups: missing entries added empty at the end, extra ones dropped.
void align(std::vector<std::string>& list, size_t count) {
    list.resize(count);
}

// Falls back step by step: the combined text only for an additive ability that has one, then the
// alternate ascended text, then the ordinary description.
std::string description_part(const engine::TranslationServer& texts, const AbilityResource& ability,
                             bool additive) {
    if (additive && !ability.combined_desc.empty()) return texts.translate(ability.combined_desc);
    if (!ability.alternate_ascended_desc.empty()) return texts.translate(ability.alternate_ascended_desc);
    return texts.translate(ability.ability_desc);
}

std::string join_tags(std::string_view a, std::string_view b) {
    const std::string ta = trim(a);
    const std::string tb = trim(b);
    // An empty side adds no separator, so the result has no stray comma.
    if (ta.empty()) return tb;
    if (tb.empty()) return ta;
    return ta + ", " + tb;
}

// An ability split into its action groups. The three lists run in parallel: entry i of each
// describes the same group, so whatever adds or drops a group must do so in all three.
struct Side {
    std::vector<std::string> groups;
    std::vector<std::string> targets;
    std::vector<std::string> animations;
};

Side read_side(const AbilityResource& ability, bool use_combined) {
    Side side;
    if (use_combined) {
        side.groups = AscensionManager::_parse_groups(ability.combined_tags);
        side.targets = AscensionManager::_parse_groups(ability.combined_target_tags);
    } else {
        side.groups = AscensionManager::_parse_groups(ability.ability_tags);
        side.targets = AscensionManager::_parse_groups(ability.ability_target_tags);
    }
    // Tag text may name fewer targets or animations than groups. With three groups and the single
    // animation "slash", the list becomes "slash" and two empty entries.
    align(side.targets, side.groups.size());
    // Animations come from the ordinary field even when the combined tags are used.
    side.animations = tokens_of(ability.ability_animation);
    align(side.animations, side.groups.size());
    return side;
}

engine::Ref<AbilityResource> or_empty(const engine::Ref<AbilityResource>& ability) {
    return ability ? ability : engine::make_ref<AbilityResource>();
}

std::string part_file(const std::string& part) {
    if (part.empty()) return {};
    // An absolute path is returned without a look at the disk; a relative one must exist under the
    // resource folder, or the result is empty.
    if (engine::path::is_absolute(part)) return part;
    // A part of the game's folders (the data or the generated one) that is not there is left out.
    const std::string file = engine::path::join(engine::path::RES_PREFIX, part);
    return engine::FileSystem::current().exists(file) ? file : std::string();
}

} // namespace

AscensionManager::AscensionManager(const engine::TranslationServer& texts, std::string dir_)
    : dir(std::move(dir_)), texts_(texts) {}

void AscensionManager::plug_into(HeroGen::Sources& sources, std::shared_ptr<AscensionManager> builder) {
    if (!builder) {
        ConnectionFaults::missing("ascension builder", "hero generator");
        return;
    }
    // Both functions hold a share of the builder, so it lives as long as the generator can call
    // them.
    sources.build_ascended_charclass = [builder](const engine::Ref<CharClass>& a,
                                                 const engine::Ref<CharClass>& b) {
        // The build takes its pair by reference and may sort it, so it is given a local one.
        ClassArray pair{a, b};
        return builder->build_ascended_charclass(pair);
    };
    sources.combine_action_ability = [builder](const engine::Ref<AbilityResource>& a,
                                               const engine::Ref<AbilityResource>& b) {
        return builder->combine_action_ability(a, b);
    };
}

// --- pair order and keys ---------------------------------------------------------------------------

int AscensionManager::compare_names(std::string_view a, std::string_view b) {
    return ClassKey::compare_names(a, b);
}

// The cache needs this key to be the same for both orders of a pair: get_prebuilt asks with the
// order the caller gave, while write_cache receives the key of the sorted pair.
std::string AscensionManager::get_ascension_key(std::string_view hero1_name, std::string_view hero2_name) {
    return ClassKey::pair_key(hero1_name, hero2_name);
}

std::string AscensionManager::make_ascension_key(const ClassArray& char_array) {
    const auto name_at = [&](size_t i) -> std::string {
        // A missing or null class counts as an empty name.
        return i < char_array.size() && char_array[i] ? char_array[i]->char_name : std::string();
    };
    return get_ascension_key(name_at(0), name_at(1));
}

// Reorders the caller's array in place. Unless it holds exactly two classes it is left as it was
// and the answer is false.
bool AscensionManager::sort_pair(ClassArray& char_array) {
    if (char_array.size() != 2 || !char_array[0] || !char_array[1]) return false;
    if (compare_names(char_array[0]->char_name, char_array[1]->char_name) > 0)
        std::swap(char_array[0], char_array[1]);
    return true;
}

std::string AscensionManager::file_stem(std::string_view pair_key) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : pair_key) {
        // Letters, digits and the underscore stay, and every other byte becomes a hyphen with two
        // hex digits: "a b" gives "a-20b". The hyphen itself is escaped as well, so two different
        // short keys cannot share a stem.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '-';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    // A lone hyphen cannot clash with an escaped byte, which has two digits after it.
    if (out.empty()) out = "-";
    if (out.size() > MAX_FILE_STEM) {
        char hash[20];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(pair_key)));
        // The kept start, a dot and 16 hex digits add up to exactly MAX_FILE_STEM. The dot never
        // occurs in a short stem, so the two forms cannot meet; if two long keys shared a hash,
        // the pair_key stored in the record would tell them apart.
        out = out.substr(0, MAX_FILE_STEM - 17) + "." + hash;
    }
    return out;
}

std::string AscensionManager::cache_path(std::string_view pair_key) const {
    return engine::path::join(dir, file_stem(pair_key) + std::string(CACHE_EXTENSION));
}

std::string AscensionManager::texture_path(std::string_view pair_key) const {
    return engine::path::join(dir, file_stem(pair_key) + std::string(TEXTURE_EXTENSION));
}

// --- rules -------------------------------------------------------------------------------------------

int64_t AscensionManager::_combine_scaling(int64_t sa, int64_t sb) {
    if (sa == sb + 1) return sa;
    if (sa > sb + 1) return sa - 1;
    if (sb == sa + 1) return sb;
    if (sb > sa + 1) return sb - 1;
    return sa + 1;
}

// A stat is a candidate only if one of the classes prefers it and that class's grade in it is at
// least the other's. The highest such grade wins, and a tie keeps the earlier stat. If the first
// prefers stat 0 at 5 against 3 and the second prefers stat 2 at 6 against 4, stat 0 is taken
// first and then replaced by stat 2. Grades of 0 or less never count, and STAT_NONE is left if
// nothing qualifies.
int64_t AscensionManager::get_preferred_stat(const CharClass& a, const CharClass& b) {
    const auto ga = HeroGen::class_grades(a);
    const auto gb = HeroGen::class_grades(b);
    int64_t answer = RecordEnums::STAT_NONE;
    int64_t best = 0;
    for (int64_t i = 0; i < HeroGen::STAT_COUNT; ++i) {
        const int64_t sa = ga[static_cast<size_t>(i)];
        const int64_t sb = gb[static_cast<size_t>(i)];
        if (a.growth.preferred_stat == i && sa > best) {
            if (sa >= sb) {
                answer = i;
                best = sa;
            }
        } else if (b.growth.preferred_stat == i && sb > best && sb >= sa) {
            answer = i;
            best = sb;
        }
    }
    return answer;
}

int64_t AscensionManager::combined_row(const CharClass& a, const CharClass& b, int64_t con_grade,
                                       int64_t def_grade) {
    if (a.char_row == RecordEnums::FRONT_ROW && b.char_row == RecordEnums::FRONT_ROW)
        return RecordEnums::FRONT_ROW;
    if (a.char_row == RecordEnums::BACK_ROW && b.char_row == RecordEnums::BACK_ROW)
        return RecordEnums::BACK_ROW;
    // Reached when the classes do not share the front or the back row. A sum equal to the limit
    // already means the front.
    return con_grade + def_grade < FRONT_ROW_GRADE_SUM ? RecordEnums::BACK_ROW : RecordEnums::FRONT_ROW;
}

int64_t AscensionManager::combined_health(int64_t health_a, int64_t health_b) {
    // Both values become doubles before they are added, so two huge healths cannot overflow an
    // integer. The mean is rounded up first, so 101 and 104 give 103, and the product with
    // HEALTH_MULT is then cut to a whole number.
    const double mean = std::ceil((static_cast<double>(health_a) + static_cast<double>(health_b)) / 2.0);
    const double health = std::trunc(mean * HEALTH_MULT);
    // Mod classes may hold any whole number; keep the conversion defined.
    static constexpr double LIMIT = 9007199254740992.0; // 2^53
    return static_cast<int64_t>(std::clamp(health, -LIMIT, LIMIT));
}

std::string AscensionManager::combined_name(bool a_prefers_prefix, std::string_view a_prefix,
                                            std::string_view a_suffix, bool b_prefers_prefix,
                                            std::string_view b_prefix, std::string_view b_suffix) const {
    std::string prefix;
    std::string suffix;
    // The first class gives the prefix unless only the second prefers to; if both or neither do,
    // the first still gives it.
    if (b_prefers_prefix && !a_prefers_prefix) {
        prefix = texts_.translate(b_prefix);
        suffix = texts_.translate(a_suffix);
    } else {
        prefix = texts_.translate(a_prefix);
        suffix = texts_.translate(b_suffix);
    }
    // build_ascended_charclass sets flip_name_order from the current language before it combines
    // any name.
    return flip_name_order ? suffix + " " + prefix : prefix + " " + suffix;
}

engine::Ref<AbilityResource>
AscensionManager::_combine_passive(const engine::Ref<AbilityResource>& pa_in,
                                   const engine::Ref<AbilityResource>& pb_in) const {
    // A class without a passive combines like one with an empty passive.
    const engine::Ref<AbilityResource> pa = or_empty(pa_in);
    const engine::Ref<AbilityResource> pb = or_empty(pb_in);
    auto out = engine::make_ref<AbilityResource>();
    out->ability_name =
        combined_name(pa->prefer_prefix, pa->prefix, pa->suffix, pb->prefer_prefix, pb->prefix, pb->suffix);
    // Only the first passive is tested. This case still combines the names, but the tags and
    // targets of both passives give way to one fixed status.
    if (pa->ability_name == PEASANT_PASSIVE) {
        out->ability_desc = texts_.translate("PEASANT_ASC_PASSIVE");
        out->ability_tags = keys::status::SUPER_VENGEANCE;
        return out;
    }
    out->ability_desc = description_part(texts_, *pa, false) + " " + description_part(texts_, *pb, false);
    out->ability_tags = join_tags(pa->ability_tags, pb->ability_tags);
    out->ability_target_tags = join_tags(pa->ability_target_tags, pb->ability_target_tags);
    return out;
}

engine::Ref<AbilityResource>
AscensionManager::combine_action_ability(const engine::Ref<AbilityResource>& aa,
                                         const engine::Ref<AbilityResource>& bb) const {
    if (!aa && !bb) return engine::make_ref<AbilityResource>();
    // With one side missing, the result is a duplicate of the other, so a change to the ascended
    // ability does not reach the parent's record.
    if (!aa) return bb->duplicate();
    if (!bb) return aa->duplicate();

    auto out = engine::make_ref<AbilityResource>();
    out->ability_name =
        combined_name(aa->prefer_prefix, aa->prefix, aa->suffix, bb->prefer_prefix, bb->prefix, bb->suffix);
    // The tag set here replaces the action groups of both parents, so the result returns without
    // targets or animations.
    if (aa->ability_name == PEASANT_SYNERGY || aa->ability_name == PEASANT_ULTIMATE) {
        const bool synergy = aa->ability_name == PEASANT_SYNERGY;
        out->ability_desc = texts_.translate(synergy ? "PEASANT_ASC_ABILITY_D" : "PEASANT_ASC_ULTIMATE_D");
        out->ability_tags = synergy ? "random_ascended" : "random_ultimate";
        out->ability_sfx = PEASANT_SFX;
        return out;
    }

    // An additive ability does not bring groups of its own but adds its combined tags to each
    // group of the other. Only one side can play that part: if both are additive, the second does,
    // and the first is read from its ordinary tags as the base.
    const bool b_additive = bb->combined_additive;
    const bool a_additive = aa->combined_additive && !b_additive;
    const bool a_ignored = aa->combined_additive && b_additive;
    Side a = read_side(*aa, !aa->combined_tags.empty() && !a_ignored);
    Side b = read_side(*bb, !bb->combined_tags.empty());

    out->ability_desc =
        description_part(texts_, *aa, a_additive) + " " + description_part(texts_, *bb, b_additive);

    Side result;
    if (b_additive) {
        _apply_additive_to_groups(a.groups, trim(bb->combined_tags));
        _apply_additive_to_targets(a.targets, trim(bb->combined_target_tags));
        // The base supplies the animations and the sound, since the additive side adds no action
        // that would need them.
        result = std::move(a);
        out->ability_sfx = aa->ability_sfx;
    } else if (a_additive) {
        _apply_additive_to_groups(b.groups, trim(aa->combined_tags));
        _apply_additive_to_targets(b.targets, trim(aa->combined_target_tags));
        result = std::move(b);
        out->ability_sfx = bb->ability_sfx;
    } else {
        result = std::move(a);
        // Neither side is additive, so the second's groups follow the first's. All three lists are
        // extended together to stay parallel.
        result.groups.insert(result.groups.end(), b.groups.begin(), b.groups.end());
        result.targets.insert(result.targets.end(), b.targets.begin(), b.targets.end());
        result.animations.insert(result.animations.end(), b.animations.begin(), b.animations.end());
        out->ability_sfx = aa->ability_sfx;
    }

    std::string tags = write_groups(result.groups);
    // When the merged groups mix both kinds, the melee ones turn ranged: "(melee, x), (ranged, y)"
    // becomes "(ranged, x), (ranged, y)".
    if (engine::contains(tags, "melee") && engine::contains(tags, "ranged"))
        tags = engine::replace(tags, "melee", "ranged");
    out->ability_tags = std::move(tags);
    out->ability_target_tags = write_groups(result.targets);
    out->ability_animation = engine::join(result.animations, ", ");
    return out;
}

// --- action groups -----------------------------------------------------------------------------------

std::vector<std::string> AscensionManager::_parse_groups(std::string_view raw) {
    const std::string text = trim(raw);
    std::vector<std::string> groups;
    if (text.empty()) return groups;
    // Text without an opening parenthesis is one single group, commas and all.
    if (text.find('(') == std::string::npos) {
        groups.push_back(text);
        return groups;
    }
    bool inside = false;
    std::string current;
    // Each pair of parentheses is one group, so "(a, b), (c)" gives "a, b" and "c". Text between
    // groups is ignored, a second opening parenthesis starts the group afresh, and a group that is
    // never closed is dropped. "()" gives an empty entry, which holds its place so that later
    // targets still match their groups.
    for (char c : text) {
        if (c == '(') {
            inside = true;
            current.clear();
        } else if (c == ')') {
            if (inside) groups.push_back(trim(current));
            inside = false;
            current.clear();
        } else if (inside) {
            current += c;
        }
    }
    return groups;
}

// The reverse of _parse_groups. An empty entry is written as "()", so the position of the entries
// survives being read back.
std::string AscensionManager::write_groups(const std::vector<std::string>& groups) {
    std::vector<std::string> parts;
    parts.reserve(groups.size());
    for (const std::string& g : groups)
        parts.push_back(fmt::format("({})", trim(g)));
    return engine::join(parts, ", ");
}

int64_t AscensionManager::repeat_count(std::string_view text) {
    static constexpr std::string_view REPEAT = "repeat:";
    // The first token with a readable number decides: "repeat:x, repeat:2" gives 2. A count of
    // zero or less is reported as 0, the same as having no repeat at all.
    for (const std::string& token : tokens_of(text)) {
        if (!engine::begins_with(token, REPEAT)) continue;
        const std::string rest = trim(std::string_view(token).substr(REPEAT.size()));
        if (!engine::is_valid_int(rest)) continue;
        const int64_t count = engine::parse_int(rest).value_or(0);
        return count > 0 ? count : 0;
    }
    return 0;
}

std::string AscensionManager::remove_repeat_tokens(std::string_view text) {
    std::vector<std::string> kept;
    for (std::string& token : tokens_of(text))
        if (!engine::begins_with(token, "repeat:")) kept.push_back(std::move(token));
    return engine::join(kept, ", ");
}

// Repeats do not add up: if both sides have one, the group's own goes up by just one. "slash,
// repeat:2" with "burn, repeat:3" becomes "slash, repeat:3, burn", while plain "slash" takes
// everything and becomes "slash, burn, repeat:3".
void AscensionManager::_apply_additive_to_groups(std::vector<std::string>& groups, std::string_view raw) {
    const std::string additive = trim(raw);
    if (additive.empty()) return;
    const int64_t additive_repeat = repeat_count(additive);
    for (std::string& group : groups) {
        group = trim(group);
        const int64_t group_repeat = repeat_count(group);
        if (additive_repeat > 0 && group_repeat > 0) {
            // The largest possible count stays as it is, because adding one would overflow.
            const int64_t raised =
                group_repeat == std::numeric_limits<int64_t>::max() ? group_repeat : group_repeat + 1;
            const std::string rest = remove_repeat_tokens(group);
            const std::string token = "repeat:" + std::to_string(raised);
            group = rest.empty() ? token : rest + ", " + token;
        }
        // The group's repeat is read again after the raise. Where it has one, the additive's own
        // repeat token is left off, so the group does not end up with two.
        const std::string append =
            trim(additive_repeat > 0 && repeat_count(group) > 0 ? remove_repeat_tokens(additive) : additive);
        // An additive that was nothing but a repeat token has no more to add.
        if (append.empty()) continue;
        group = group.empty() ? append : group + ", " + append;
    }
}

void AscensionManager::_apply_additive_to_targets(std::vector<std::string>& groups, std::string_view raw) {
    const std::string additive = trim(raw);
    if (additive.empty()) return;
    // Groups without targets of their own are present as empty entries, which read_side padded in,
    // so they receive the additive targets as well.
    for (std::string& group : groups)
        group = group.empty() ? additive : group + ", " + additive;
}

// --- textures ------------------------------------------------------------------------------------------

std::string AscensionManager::texture_key(const ClassArray& char_array) {
    ClassArray pair = char_array;
    if (!sort_pair(pair)) return std::string(INVALID_TEXTURE_KEY);
    // A class with a mod record is identified by that record's path, so two classes of the same
    // name from different files do not share a texture.
    const auto id = [](const CharClass& c) {
        return c.mod.json_path.empty() ? c.char_name : c.mod.json_path;
    };
    return id(*pair[0]) + std::string(TEXTURE_KEY_SEPARATOR) + id(*pair[1]);
}

engine::Image AscensionManager::layer_images(const std::vector<engine::Image>& layers) {
    engine::Image base;
    for (const engine::Image& layer : layers) {
        if (layer.is_empty()) continue;
        engine::Image rgba = layer;
        // Every layer is brought to one pixel format before it is blended.
        rgba.convert(engine::Image::FORMAT_RGBA8);
        // The first layer with content becomes the canvas and sets the size; the others are
        // blended over it from the top left corner.
        if (base.is_empty()) {
            base = std::move(rgba);
        } else {
            base.blend_rect(rgba, engine::Rect2i(0, 0, rgba.get_width(), rgba.get_height()),
                            engine::Vector2i(0, 0));
        }
    }
    return base;
}

engine::Ref<engine::ImageTexture> AscensionManager::get_ascension_texture(ClassArray& char_array) {
    const std::string key = texture_key(char_array);
    // An invalid pair ends here, before the placeholder key could be used in the cache.
    if (!sort_pair(char_array)) return {};
    if (auto found = asc_tex_cache_.find(key); found != asc_tex_cache_.end()) return found->second;

    const CharClass& a = *char_array[0];
    const CharClass& b = *char_array[1];
    // One class gives head and body, the other the arms. The first gives head and body unless only
    // the second prefers to.
    const bool body_from_b = b.combination.prefer_body && !a.combination.prefer_body;
    const CharClass& head_body = body_from_b ? b : a;
    const CharClass& arms = body_from_b ? a : b;
    // Listed in drawing order: the body lies at the bottom, the arms over it and the head on top.
    const std::pair<const std::string*, std::string_view> parts[] = {
        {&head_body.art.hero_body, DEFAULT_BODY},
        {&arms.art.hero_arms, DEFAULT_ARMS},
        {&head_body.art.hero_head, DEFAULT_HEAD}};

    std::vector<engine::Image> layers;
    for (const auto& [path, fallback] : parts) {
        const std::string file = part_file(path->empty() ? std::string(fallback) : *path);
        // A part that cannot be found or read is left out.
        if (!file.empty()) layers.push_back(engine::Image::load_from_file(file));
    }
    const engine::Image strip = layer_images(layers);
    // A pair with no readable part is not remembered, so the next request tries the files again.
    if (strip.is_empty()) return {};
    engine::Ref<engine::ImageTexture> texture = engine::ImageTexture::create_from_image(strip);
    asc_tex_cache_[key] = texture;
    return texture;
}

// --- the generated class --------------------------------------------------------------------------------

engine::Ref<CharClass> AscensionManager::build_ascended_charclass(ClassArray& char_array) {
    if (char_array.size() != 2 || !char_array[0] || !char_array[1]) return {};

    const std::string locale = texts_.get_locale();
    // Languages are matched by their language part: "es_ES" and "es_419" are Spanish.
    const std::string language = engine::TranslationServer::language_of(locale);
    flip_name_order = std::find(DataCatalog::flip_languages.begin(), DataCatalog::flip_languages.end(),
                                language) != DataCatalog::flip_languages.end();

    const bool peasant = char_array[0]->char_name == PEASANT_CLASS_NAME;

    // A cached class counts only for the same game version and the exact locale, since its texts
    // were stored translated. A stale one is built again and its file overwritten. A hit returns
    // before the sort below, so callers cannot rely on the order of the array afterwards.
    if (engine::Ref<CharClass> cached = get_prebuilt(char_array)) {
        if (cached->saved.version == GameManager::GAME_VERSION && cached->saved.locale == locale)
            return cached;
    }

    sort_pair(char_array);
    const CharClass& a = *char_array[0];
    const CharClass& b = *char_array[1];
    const std::string pair_key = get_ascension_key(a.char_name, b.char_name);
    auto out = engine::make_ref<CharClass>();

    out->is_hero = true;
    out->ascension_class = true;

    // Added after the grades are combined, so the choice of row below already sees the raised
    // values.
    const int64_t bonus = peasant ? PEASANT_GRADE_BONUS : 0;
    out->growth.str_scaling = _combine_scaling(a.growth.str_scaling, b.growth.str_scaling) + bonus;
    out->growth.con_scaling = _combine_scaling(a.growth.con_scaling, b.growth.con_scaling) + bonus;
    out->growth.dex_scaling = _combine_scaling(a.growth.dex_scaling, b.growth.dex_scaling) + bonus;
    out->growth.mag_scaling = _combine_scaling(a.growth.mag_scaling, b.growth.mag_scaling) + bonus;
    out->growth.def_scaling = _combine_scaling(a.growth.def_scaling, b.growth.def_scaling) + bonus;
    out->growth.mdf_scaling = _combine_scaling(a.growth.mdf_scaling, b.growth.mdf_scaling) + bonus;

    out->char_row = combined_row(a, b, out->growth.con_scaling, out->growth.def_scaling);

    // The same choice of arms as in get_ascension_texture, so the glow belongs to the class whose
    // arms are drawn. The two must be changed together.
    const CharClass& arms = (b.combination.prefer_body && !a.combination.prefer_body) ? a : b;
    if (arms.art.syn_emissive) {
        out->art.emissive = true;
        out->art.emissison_color = arms.art.syn_emissive_color;
    }

    out->charge_speed = (a.charge_speed + b.charge_speed) / 2.0;
    out->ult_speed = (a.ult_speed + b.ult_speed) / 2.0;

    out->passive = _combine_passive(a.passive, b.passive);
    // The ascended ability comes from the parents' synergy abilities; their ordinary abilities are
    // not used. The synergy slot gets a duplicate, so the two can change independently.
    out->ability = combine_action_ability(a.synergy_ability, b.synergy_ability);
    out->synergy_ability = out->ability->duplicate();
    out->ultimate = combine_action_ability(a.ultimate, b.ultimate);

    out->growth.base_health = combined_health(a.growth.base_health, b.growth.base_health);
    // High health overrides the row chosen above, even for two classes from the back.
    if (out->growth.base_health > FRONT_ROW_HEALTH) out->char_row = RecordEnums::FRONT_ROW;

    out->char_name = combined_name(a.combination.prefer_prefix, a.combination.prefix, a.combination.suffix,
                                   b.combination.prefer_prefix, b.combination.prefix, b.combination.suffix);
    // Taken from the parents' grades, not from the combined ones.
    out->growth.preferred_stat = get_preferred_stat(a, b);
    out->resistances = a.resistances + "," + b.resistances;
    out->weaknesses = a.weaknesses + "," + b.weaknesses;

    engine::Image strip;
    // Without a texture the strip stays empty, and the class is saved without one.
    if (engine::Ref<engine::ImageTexture> texture = get_ascension_texture(char_array))
        strip = texture->image();

    // These three fields are what a later read checks: the parents against the pair's key, the
    // version and the locale against the running game.
    out->saved.ascended_from = {a.char_name, b.char_name};
    out->saved.version = GameManager::GAME_VERSION;
    out->saved.locale = locale;
    const engine::Color white = engine::Color::white();
    // White means no aura of its own. The first class's colour wins, then the second's.
    out->art.aura_color =
        a.art.aura_color != white ? a.art.aura_color : (b.art.aura_color != white ? b.art.aura_color : white);

    // This also sets the strip's path in the class, so it must come before the return. A failed
    // write only warns, and the class just built is still usable.
    write_cache(pair_key, *out, strip);
    return out;
}

// Works in a fixed order: folder, strip, then record. A failure ends the write with a warning, so
// no new record is saved when its strip could not be.
void AscensionManager::write_cache(const std::string& pair_key, CharClass& record,
                                   const engine::Image& strip) const {
    const auto warn = [](const std::string& file, int os_error) {
        char message[1024];
        std::snprintf(message, sizeof message, SAVE_WARNING, file.c_str(), os_error,
                      os_error != 0 ? std::strerror(os_error) : "no reason given");
        engine::push_warning(message);
    };
    engine::FileSystem& fs = engine::FileSystem::current();
    const std::string folder = engine::path::globalize(dir);
    if (fs.make_dir_recursive(folder) != engine::OK) {
        warn(cache_path(pair_key), engine::FileSystem::last_os_error());
        return;
    }
    if (!strip.is_empty()) {
        // Written aside and moved into place, so a cached record never points at a torn strip.
        const std::string png = texture_path(pair_key);
        const std::string file = engine::path::globalize(png);
        // Cleared first, so that a save that fails without a system error does not report a
        // leftover one.
        errno = 0;
        if (strip.save_png(file + ".tmp") != engine::OK) {
            warn(png, errno);
            return;
        }
        if (fs.rename_over(file + ".tmp", file) != engine::OK) {
            warn(png, engine::FileSystem::last_os_error());
            return;
        }
        // Set before the record is turned into a dictionary, or the saved file would lack it. The
        // path is kept in its short form because get_prebuilt compares it with texture_path.
        record.art.char_texture = png;
    }
    Dictionary file;
    file.set("pair_key", pair_key);
    file.set("record", class_to_dict(record));
    const std::string path = cache_path(pair_key);
    // Replaced in one step like every other file the game keeps: a full disk leaves the old cache file.
    if (engine::FileSystem::replace_text(engine::path::globalize(path),
                                         engine::JSON::stringify(file, 1, '\t')) != engine::OK) {
        warn(path, engine::FileSystem::last_os_error());
    }
}

// Returns null whenever the file cannot be used, and the caller then builds the class anew. A file
// that is not there is the normal case and gives no warning; every other refusal does.
engine::Ref<CharClass> AscensionManager::get_prebuilt(const ClassArray& char_array) const {
    const std::string pair_key = make_ascension_key(char_array);
    const std::string path = cache_path(pair_key);
    const std::string file = engine::path::globalize(path);
    engine::FileSystem& fs = engine::FileSystem::current();
    if (!fs.exists(file)) return {};

    const auto reject = [&](const std::string& reason) {
        engine::push_warning("Ignoring ascension cache " + path + ": " + reason);
        return engine::Ref<CharClass>();
    };
    std::string text;
    if (engine::FileSystem::read_text(file, text) != engine::OK) return reject("cannot be read");
    const std::optional<Variant> parsed = engine::JSON::parse(text);
    if (!parsed || !parsed->is_dictionary()) return reject("not a JSON object");
    const Dictionary root = parsed->as_dictionary();
    const Variant stored_key = root.get("pair_key", Variant());
    // The stored key is compared as well as the file name, since shortened names rest on a hash.
    if (!stored_key.is_text() || stored_key.as_string() != pair_key) return reject("made for another pair");
    const Variant record_value = root.get("record", Variant());
    if (!record_value.is_dictionary()) return reject("no class record");

    // Sub-records are held inline; a cache record never names other record files.
    Dictionary fields = record_value.as_dictionary().duplicate(true);
    Dictionary abilities;
    // The abilities are taken out here and filled one by one below, each from its own dictionary.
    // A slot may be absent, but a value of another kind, such as a path, rejects the file.
    for (const char* slot : ABILITY_SLOTS) {
        const Variant value = fields.get(slot, Variant());
        if (!value.is_nil() && !value.is_dictionary()) return reject(std::string("bad ") + slot);
        abilities.set(slot, value);
        fields.erase(slot);
    }
    const Variant evil = fields.get("evil_version", Variant(""));
    const Variant sidekicks = fields.get("sidekicks", Variant(engine::Array()));
    // Both fields would lead to further records, so only their empty forms are accepted.
    if (!(evil.is_text() && evil.as_string().empty()) || !sidekicks.is_array() ||
        !sidekicks.as_array().is_empty())
        return reject("refers to other records");
    fields.erase("evil_version");
    fields.erase("sidekicks");

    RecordLoader* records_in_use = RecordLoader::required(records.get(), "the ascension cache");
    if (records_in_use == nullptr) return reject("no record loader");
    RecordLoader& loader = *records_in_use;
    auto record = engine::make_ref<CharClass>();
    std::string error;
    if (!loader.fill(*record, fields, error)) return reject(error);
    // Ties each slot name to the member it fills, so one loop serves all four.
    const std::pair<const char*, engine::Ref<AbilityResource> CharClass::*> slots[] = {
        {"passive", &CharClass::passive},
        {"ability", &CharClass::ability},
        {"synergy_ability", &CharClass::synergy_ability},
        {"ultimate", &CharClass::ultimate}};
    for (const auto& [slot, member] : slots) {
        const Variant value = abilities.get(slot, Variant());
        if (value.is_nil()) continue;
        auto ability = engine::make_ref<AbilityResource>();
        if (!loader.fill(*ability, value.as_dictionary(), error)) return reject(error);
        (*record).*member = ability;
    }

    if (!record->ascension_class || !record->is_hero) return reject("not an ascended class");
    // The parents named inside the record must lead to the same key as the one the file was found
    // by.
    if (record->saved.ascended_from.size() != 2 ||
        get_ascension_key(record->saved.ascended_from[0], record->saved.ascended_from[1]) != pair_key)
        return reject("made for another pair");
    // The only file a cached class may point at is its own strip.
    for (const std::string* p :
         {&record->art.syn_texture, &record->art.hero_head, &record->art.hero_arms, &record->art.hero_body,
          &record->mod.json_path, &record->mod.char_texture_path, &record->mod.syn_texture_path,
          &record->mod.body_texture_path, &record->mod.arms_texture_path, &record->mod.head_texture_path}) {
        if (!p->empty()) return reject("names outside files");
    }
    if (!record->art.char_texture.empty()) {
        // The path must equal the pair's own exactly, so a record saved under another folder is
        // refused and built again.
        if (record->art.char_texture != texture_path(pair_key)) return reject("names outside files");
        if (!fs.exists(engine::path::globalize(record->art.char_texture)))
            return reject("its strip is missing");
    }
    // Version and locale are not compared here; build_ascended_charclass does that.
    return record;
}

engine::Dictionary AscensionManager::combine_characters(const HeroGen& heroes,
                                                        const engine::Ref<CharClass>& class_a, double level_a,
                                                        const engine::Ref<CharClass>& class_b,
                                                        double level_b) {
    ClassArray pair{class_a, class_b};
    return create_ascended_hero(heroes, build_ascended_charclass(pair), level_a, level_b);
}

engine::Dictionary AscensionManager::create_ascended_hero(const HeroGen& heroes,
                                                          const engine::Ref<CharClass>& ascended,
                                                          double level_a, double level_b) {
    if (!ascended) return {};
    // The new hero starts one level above the higher parent: levels 10 and 14 give 15. If the
    // build failed there is no class, and the result is an empty dictionary.
    return heroes.create_hero(std::max(level_a, level_b) + 1.0, false, ascended);
}

// Where spend_resource refuses, the count is changed directly, so the ascended hero takes its
// supply even when none is free.
void AscensionManager::take_supply_for_ascended(GameManager& gm) {
    if (!gm.spend_resource("supply_current", 1)) {
        engine::push_warning("Ascension: no free supply for the ascended hero; counted anyway");
        gm.change_resource("supply_current", 1);
    }
}

// Takes the pair as classes or as names, and the kind of the first decides how both are read. A
// second of the other kind counts as an empty name.
bool AscensionManager::check_glossary_status(GameManager* gm, const Variant& hero1, const Variant& hero2,
                                             bool unlock_it) const {
    std::string name1;
    std::string name2;
    if (hero1.is_object()) {
        const engine::Ref<CharClass> a = hero1.as_ref<CharClass>();
        const engine::Ref<CharClass> b = hero2.as_ref<CharClass>();
        if (a) {
            name1 = a->char_name;
            name2 = b ? b->char_name : std::string();
        }
    } else if (hero1.is_text()) {
        name1 = hero1.as_string();
        name2 = hero2.is_text() ? hero2.as_string() : std::string();
    }
    const std::string key = get_ascension_key(name1, name2);
    if (gm == nullptr) return false;
    // Unlocked before the lookup, so the answer already includes this change.
    if (unlock_it) gm->unlock_glossary(key);
    return gm->progress().glossary_unlocks.has(Variant(key));
}

// --- cache records ------------------------------------------------------------------------------------

// The cache writes a class as its record file would hold it, from the record's field table.
engine::Dictionary AscensionManager::ability_to_dict(const AbilityResource& r) {
    return RecordLoader::to_dictionary(r);
}

// write_cache stores this dictionary under "record"; get_prebuilt reads it back with the abilities
// split off.
engine::Dictionary AscensionManager::class_to_dict(const CharClass& r) {
    return RecordLoader::to_dictionary(r);
}

} // namespace game
