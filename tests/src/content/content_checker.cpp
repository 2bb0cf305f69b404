/*
 * Checks a loaded content set against the rules for hero classes, abilities, creatures and name
 * tables, and returns a text message for each breach found. ContentChecker::check drives the pass:
 * it starts from the loader's own errors, then runs the class, ability, creature and name checks,
 * which read the set and append to one shared list. Field rules come from the game's record tables
 * and the tag vocabulary from its tag registry. Tag strings are split first into action groups and
 * then into words, and the helpers str and num turn a missing or mistyped field into a fallback
 * that later tests can judge.
 */
#include "content_checker.h"

#include "resources/tag_registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "resources/ability_resource.h"
#include "resources/char_class.h"
#include "resources/record_loader.h"

namespace content {

using nlohmann::json;

namespace {

// The words allowed after the colon of an "aura:" tag. check_tag looks the value up here, so a new
// aura needs its word in this set before any ability may carry it.
const std::set<std::string>& aura_statuses() {
    static const std::set<std::string> words = {"aura_defense",
                                                "aura_str",
                                                "aura_mag",
                                                "aura_speed",
                                                "aura_regen",
                                                "aura_improved_buffs",
                                                "aura_reduced_debuff",
                                                "aura_improved_summons",
                                                "aura_crit_chance",
                                                "aura_combo_trigger_chance"};
    return words;
}

// "summon:turret" spawns a skeleton; the turret comes only from "summon_turret".
const std::set<std::string>& summon_names() {
    static const std::set<std::string> words = {"skeleton", "worms", "gobins", "frost_ant", "wormlord"};
    return words;
}

// Riders that are harmless on any group of a partner, heals and ally buffs included.
const std::set<std::string>& safe_riders() {
    // check_ability compares the key before the colon with these words, for each tag in
    // combined_tags of an ability marked combined_additive. A word belongs here only if it does no
    // harm whichever group it is added to.
    static const std::set<std::string> words = {
        "attack_lifelink",  "extra_honor",          "super_honor", "auto_crit",  "crit_up",
        "skeleton_on_kill", "axe_skeleton_on_kill", "item_chance", "drop_coins", "repeat"};
    return words;
}

// Tags whose value counts things rather than seconds or percent, with their ranges.
const std::map<std::string, std::pair<double, double>>& counted_values() {
    // Both ends of a range are allowed, so "ammo:20" passes and "ammo:21" is reported. A tag that
    // is not listed here falls back to 1 to 100 in check_tag.
    static const std::map<std::string, std::pair<double, double>> ranges = {
        {"repeat", {1, 10}},        {"aoe", {1, 30}},
        {"multiple", {1, 10}},      {"multi_chance", {1, 20}},
        {"ammo", {1, 20}},          {"mob_brambles", {1, 10}},
        {"mob_confusion", {1, 10}}, {"chain_lightning", {1, 3}},
        {"strong", {1, 10}},        {"weak", {1, 10}}};
    return ranges;
}

// The status an element inflicts on its own carrier when the carrier targets itself.
const char* element_status(int element) {
    // Indexed by default_type, with element 0 inflicting nothing. The array has six entries, so
    // MAX_ELEMENT may not grow past 5 without a new word here; a number outside the range gives
    // the empty string.
    static const char* statuses[] = {"", "burn", "frozen", "stun", "curse", "doom"};
    return element >= 0 && element <= ContentChecker::MAX_ELEMENT ? statuses[element] : "";
}

// Colour, Texture and Ref are all strings in the JSON. They stay apart from Text because
// check_fields tests the format of a colour and of an image path as well as the JSON type.
enum class Kind { Text, Bool, Int, Real, Colour, Texture, Ref, RefArray, TextArray, Object };

// What the check knows of a field: its kind and, for a number, its range. Taken from the game's own
// field table of the record class, so the check and the loaders agree on every field.
struct FieldRule {
    Kind kind;
    // The range is inclusive and is read only for Int and Real fields; for the other kinds it is
    // carried along unused.
    double min;
    double max;
};
using FieldRules = std::map<std::string, FieldRule>;

// Translates the game's field table into a map by name, so check_fields can find the rule for a
// JSON key directly. A new FieldKind needs its own case here, or its fields are checked as plain
// text.
FieldRules rules_from(const std::vector<game::FieldInfo>& table) {
    FieldRules rules;
    for (const game::FieldInfo& f : table) {
        Kind kind = Kind::Text;
        switch (f.kind) {
            case game::FieldKind::TEXT:
                kind = Kind::Text;
                break;
            case game::FieldKind::TEXTURE:
                kind = Kind::Texture;
                break;
            case game::FieldKind::BOOL:
                kind = Kind::Bool;
                break;
            case game::FieldKind::INT:
                kind = Kind::Int;
                break;
            case game::FieldKind::REAL:
                kind = Kind::Real;
                break;
            case game::FieldKind::COLOUR:
                kind = Kind::Colour;
                break;
            case game::FieldKind::RECORD:
                kind = Kind::Ref;
                break;
            case game::FieldKind::RECORD_LIST:
                kind = Kind::RefArray;
                break;
            case game::FieldKind::TEXT_LIST:
                kind = Kind::TextArray;
                break;
            case game::FieldKind::OBJECT:
                kind = Kind::Object;
                break;
        }
        // The name is copied into a string the map owns. emplace keeps the first rule if a table
        // should list a name twice.
        rules.emplace(std::string(f.name), FieldRule{kind, f.min, f.max});
    }
    return rules;
}

// Built on the first call and kept for the rest of the program. Heroes, mobs and bosses share this
// table, since all of them are CharClass records.
const FieldRules& class_fields() {
    static const FieldRules rules = rules_from(game::RecordLoader::fields<game::CharClass>());
    return rules;
}

const FieldRules& ability_fields() {
    static const FieldRules rules = rules_from(game::RecordLoader::fields<game::AbilityResource>());
    return rules;
}

// The type column of the roster design, in roster order.
const std::vector<std::string>& expected_types() {
    // Entry i belongs to entry i of ContentSet::roster_paths, and check_class indexes this list
    // after testing only the roster's length. Both lists must therefore change together, in order
    // and in length.
    static const std::vector<std::string> types = {
        "str", "str", "mag", "str", "mag", "def", "mag", "def", "mag", "mag", "dex",
        "def", "dex", "mag", "def", "str", "dex", "dex", "def", "mag", "dex", "dex",
        "str", "def", "str", "mag", "dex", "dex", "mag", "mag", "def", "mag", "str",
        "dex", "mag", "dex", "mag", "str", "str", "dex", "mag", "mag", "none"};
    return types;
}

// Cuts spaces and control characters (bytes up to 32) from both ends; text made of nothing else
// becomes empty. The cast to unsigned char matters for UTF-8: without it, a byte above 127 can be
// negative and would be cut as if it were a space.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= 32)
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32)
        --b;
    return s.substr(a, b - a);
}

// An Int field must be written as a JSON integer, so 2.0 fails, while a Real field takes both 2
// and 2.0. Lists must hold nothing but strings, and an empty list passes.
bool kind_matches(const json& v, Kind kind) {
    switch (kind) {
        case Kind::Text:
        case Kind::Colour:
        case Kind::Texture:
        case Kind::Ref:
            return v.is_string();
        case Kind::Bool:
            return v.is_boolean();
        case Kind::Int:
            return v.is_number_integer();
        case Kind::Real:
            return v.is_number();
        case Kind::RefArray:
        case Kind::TextArray:
            return v.is_array() &&
                   std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); });
        case Kind::Object:
            return v.is_object();
    }
    return false;
}

// Accepts "#" with six or eight hex digits in either case. The length is tested first, so s[0] is
// never read from an empty string.
bool valid_colour(const std::string& s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    return std::all_of(s.begin() + 1, s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// An empty path means no image and passes; whether an image is required is up to the caller.
bool valid_texture(const std::string& s) {
    static const std::string prefix = "assets/", suffix = ".png";
    if (s.empty()) return true;
    // The "<=" demands at least one character between prefix and suffix: "assets/.png" is 11
    // characters, exactly 7 + 4, and is refused.
    if (s.size() <= prefix.size() + suffix.size() || s.rfind(prefix, 0) != 0 ||
        s.compare(s.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string middle = s.substr(prefix.size(), s.size() - prefix.size() - suffix.size());
    return middle.find("..") == std::string::npos &&
           std::all_of(middle.begin(), middle.end(), [](unsigned char c) {
               // Capitals, spaces, dots and hyphens fail here, so "assets/heroes/Smith.png" is
               // refused for its S.
               return std::islower(c) || std::isdigit(c) || c == '_' || c == '/';
           });
}

// Missing and mistyped fields both read as empty, so callers need no type test before using the
// text. The wrong type itself is reported by check_fields.
std::string str(const json& rec, const char* key) {
    auto it = rec.find(key);
    return it != rec.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The fallback decides how a missing or non-integer field is judged. Most callers pass a value
// outside the allowed range, so that absence becomes an error; a caller that passes a valid value
// makes the field optional.
long long num(const json& rec, const char* key, long long fallback) {
    auto it = rec.find(key);
    return it != rec.end() && it->is_number_integer() ? it->get<long long>() : fallback;
}

// Returns the folder directly above the record's own name. For "a/hero_ultimates/x" the last slash
// is at 16 and the one before it at 1, so 14 characters from position 2 give "hero_ultimates".
// check_ability receives the result as its slot.
std::string ability_folder(const std::string& path) {
    const size_t end = path.find_last_of('/');
    const size_t start = path.find_last_of('/', end - 1);
    return path.substr(start + 1, end - start - 1);
}

// The whole text must be a number. For "12x" strtod stops after two of three characters, so the
// end pointer falls short of the end and the result is false. out is meaningful only when true is
// returned.
bool is_number(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

// "amt", "amt1".."amt3" as a whole word: the placeholder that ability texts never get filled.
bool has_amt_token(const std::string& text) {
    auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    for (size_t p = text.find("amt"); p != std::string::npos; p = text.find("amt", p + 1)) {
        size_t end = p + 3;
        // At most one digit belongs to the placeholder. In "amt12" the 2 is left over and counts
        // as a word character, so the text is not a match, whereas "amt1%" is.
        if (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if ((p == 0 || !word_char(text[p - 1])) && (end == text.size() || !word_char(text[end]))) return true;
    }
    return false;
}

// Groups are joined by exactly "),": a comma with a group on one side needs one on the other, and no
// space may stand between the ")" and the comma.
bool has_loose_separator(const std::string& text) {
    auto is_space = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ',') continue;
        size_t before = i, after = i + 1;
        while (before > 0 && is_space(text[before - 1]))
            --before;
        while (after < text.size() && is_space(text[after]))
            ++after;
        const bool closes = before > 0 && text[before - 1] == ')';
        const bool opens = after < text.size() && text[after] == '(';
        // In "(a,b)" the comma touches no parenthesis, so closes and opens are both false and it
        // passes as a comma between tags. In "(a) ,(b)" the comma is at 4 and before has moved
        // back to 3, so the gap is reported. "(a), (b)" passes, because space after the comma is
        // allowed.
        if (closes != opens || (closes && before != i)) return true;
    }
    return false;
}

void check_fields(const std::string& path, const json& rec, const FieldRules& fields,
                  std::vector<std::string>& errors) {
    // Only fields that are present are judged here. A required field that is absent has to be
    // caught by the caller, usually through the fallback it gives to num, str or value. rec must
    // be an object, which the callers test first.
    for (const auto& [key, value] : rec.items()) {
        auto it = fields.find(key);
        if (it == fields.end()) {
            errors.push_back(path + ": unknown field " + key);
            continue;
        }
        const Kind kind = it->second.kind;
        // A wrong type does not end the loop body, so each later test asks for the JSON type again
        // before calling get, which would throw on a mismatch.
        if (!kind_matches(value, kind)) errors.push_back(path + ": field " + key + " has the wrong type");
        if (kind == Kind::Colour && value.is_string() && !valid_colour(value.get<std::string>()))
            errors.push_back(path + ": field " + key + " is not a colour");
        if (kind == Kind::Texture && value.is_string() && !valid_texture(value.get<std::string>()))
            errors.push_back(path + ": field " + key + " is not an image path under assets/");
        if ((kind == Kind::Int || kind == Kind::Real) && value.is_number()) {
            const double v = value.get<double>();
            // Both limits are allowed values. A fraction in an Int field has already been reported
            // for its type and is still measured against the range.
            if (v < it->second.min || v > it->second.max) {
                std::ostringstream range;
                range << it->second.min << " to " << it->second.max;
                errors.push_back(path + ": field " + key + " out of range (" + range.str() + ")");
            }
        }
    }
}

void check_text(const ContentSet& set, const std::string& path, const std::string& field,
                const std::string& key, bool required, std::vector<std::string>& errors) {
    // Optional means that the key may be empty. Once a key is given, its text must exist and be
    // more than blanks, whether or not the field is required.
    if (key.empty()) {
        if (required) errors.push_back(path + ": field " + field + " is empty");
        return;
    }
    auto it = set.hero_texts.find(key);
    if (it == set.hero_texts.end() || trim(it->second).empty()) {
        errors.push_back(path + ": " + key + " has no English text");
        return;
    }
    if (has_amt_token(it->second))
        errors.push_back(path + ": the text of " + key + " holds an amt placeholder that nothing fills");
}

// Checks one tag word against the vocabulary and its value against the value rules.
void check_tag(const std::string& path, const std::string& field, const std::string& tag,
               std::vector<std::string>& errors) {
    const size_t colon = tag.find(':');
    // Without a colon find returns npos, and substr then takes the whole tag as the key. With
    // several colons the first one splits, and the rest stays in the value.
    const std::string key = trim(tag.substr(0, colon));
    const std::string value = colon == std::string::npos ? "" : trim(tag.substr(colon + 1));
    if (!game::TagRegistry::get().is_known(key)) {
        errors.push_back(path + ": unknown tag " + key + " in " + field);
        return;
    }
    // The value of an aura or a summon is a word, so both are settled before the number test. A
    // bare "aura" or "summon" has an empty value, which is in neither set, and is reported.
    if (key == "aura") {
        if (!aura_statuses().count(value)) errors.push_back(path + ": aura names no aura status: " + tag);
        return;
    }
    if (key == "summon") {
        if (!summon_names().count(value)) errors.push_back(path + ": summon names no summon: " + tag);
        return;
    }
    // A tag may stand without a value; the number and range rules apply only when something
    // follows the colon.
    if (value.empty()) return;
    double v = 0.0;
    if (!is_number(value, v)) {
        errors.push_back(path + ": tag " + key + " has a value that is not a number: " + tag);
        return;
    }
    auto range = counted_values().find(key);
    // Tags outside counted_values are measured as 1 to 100, so "repeat:11" fails its own range of
    // 1 to 10 while a tag without an entry may carry 11.
    const double low = range != counted_values().end() ? range->second.first : 1.0;
    const double high = range != counted_values().end() ? range->second.second : 100.0;
    if (v < low || v > high) errors.push_back(path + ": tag value out of range: " + tag);
}

// Checks a tag string and its target string; returns the number of action groups.
size_t check_tag_string(const std::string& path, const std::string& field, const std::string& tags,
                        const std::string& target_field, const std::string& targets,
                        std::vector<std::string>& errors) {
    // Both strings go through the same tests, and the address of the current one selects the field
    // name for the message.
    for (const auto* text : {&tags, &targets}) {
        if (has_loose_separator(*text))
            errors.push_back(path + ": groups of " + (text == &tags ? field : target_field) +
                             " need the separator \"),\" between them");
        if (std::count(text->begin(), text->end(), '(') != std::count(text->begin(), text->end(), ')'))
            errors.push_back(path + ": unbalanced parentheses in " + (text == &tags ? field : target_field));
    }
    const auto action_groups = ContentChecker::groups(tags);
    for (const auto& g : action_groups) {
        const auto words = ContentChecker::tags_of(g);
        // groups keeps "()" as an empty entry, which makes it visible here. An entirely empty tag
        // string yields no groups and so no error; check_ability tests for that itself.
        if (words.empty()) errors.push_back(path + ": empty action group in " + field);
        for (const auto& tag : words)
            check_tag(path, field, tag, errors);
    }
    const auto target_groups = ContentChecker::groups(targets);
    for (const auto& g : target_groups)
        for (const auto& tag : ContentChecker::tags_of(g)) {
            // Only the word before the colon is looked up for a target; a value after it is not
            // checked.
            const std::string key = trim(tag.substr(0, tag.find(':')));
            if (!game::TagRegistry::get().is_known_target(key))
                errors.push_back(path + ": unknown target tag " + key + " in " + target_field);
        }
    // Targets may be left empty only for at most one action. "(a),(b)" with no targets is reported
    // as 2 action groups but 0 target groups, and once targets are given the counts must be equal.
    const bool single_random = targets.empty() && action_groups.size() <= 1;
    if (!single_random && target_groups.size() != action_groups.size())
        errors.push_back(path + ": " + std::to_string(action_groups.size()) + " action groups but " +
                         std::to_string(target_groups.size()) + " target groups");
    return action_groups.size();
}

} // namespace

// Splits "(a,b),(c)" into "a,b" and "c". Whatever stands outside the parentheses is dropped, as is
// a group that is never closed, so check_tag_string tests separators and parenthesis counts on the
// raw text.
std::vector<std::string> ContentChecker::groups(const std::string& tags) {
    std::vector<std::string> out;
    const std::string text = trim(tags);
    if (text.empty()) return out;
    // A string without parentheses is one single action, so "a,b" gives one group holding both
    // tags.
    if (text.find('(') == std::string::npos) {
        out.push_back(text);
        return out;
    }
    std::string current;
    bool inside = false;
    for (char c : text) {
        if (c == '(') {
            inside = true;
            current.clear();
        } else if (c == ')') {
            // A ")" with no open group adds nothing. An empty group is added as an empty string,
            // so that it still counts as an action and can be reported.
            if (inside) out.push_back(trim(current));
            inside = false;
        } else if (inside) {
            current += c;
        }
    }
    return out;
}

// Cuts at commas and trims each word. Empty words vanish, so "a,,b" gives two words and the size
// of the result is the number of real entries.
std::vector<std::string> ContentChecker::tags_of(const std::string& group) {
    std::vector<std::string> out;
    size_t start = 0;
    // The "<=" allows a last pass with start equal to the size, as after a trailing comma. substr
    // is valid there and gives an empty word, and start then moves past the end.
    while (start <= group.size()) {
        size_t comma = group.find(',', start);
        if (comma == std::string::npos) comma = group.size();
        std::string word = trim(group.substr(start, comma - start));
        if (!word.empty()) out.push_back(word);
        start = comma + 1;
    }
    return out;
}

// The highest grade names the type, and the preferred stat settles a tie. Grades come as str, con,
// dex, mag, def, mdf; con never counts, and def and mdf both mean "def". With 3, 5, 3, 2, 0, 0 and
// preferred stat 2, str leads with 3, then dex equals it and is preferred, so the type is "dex".
// With preferred stat 0 it stays "str".
std::string ContentChecker::chara_type(const std::vector<int>& grades, int preferred_stat) {
    static const char* names[] = {"str", "", "dex", "mag", "def", "def"};
    std::string type = "none";
    int best = 0;
    for (int i : {0, 2, 3, 4, 5}) {
        // at throws if fewer than six grades are passed; check_class always pushes six, replacing
        // bad ones by clamped values.
        const int g = grades.at(static_cast<size_t>(i));
        // With all counted grades at 0 this still fires when the preferred stat is one of the five
        // looped over, so "none" comes out only if the preferred stat is con or lies outside the
        // list.
        if (g == best && i == preferred_stat) type = names[i];
        if (g > best) {
            type = names[i];
            best = g;
        }
    }
    return type;
}

void ContentChecker::check_class(const ContentSet& set, size_t index, std::vector<std::string>& errors) {
    const auto& [path, rec] = set.classes[index];
    const auto& roster = ContentSet::roster_paths();
    // A class must stand at its own roster place. The rest of the method depends on that, because
    // the expected type is read by the same index, so a misplaced record is reported and left.
    if (index >= roster.size() || path != roster[index]) {
        errors.push_back(path + ": roster place " + std::to_string(index) + " should hold " +
                         (index < roster.size() ? roster[index] : std::string("nothing")));
        return;
    }
    if (!rec.is_object()) {
        errors.push_back(path + ": class record missing or not an object");
        return;
    }
    check_fields(path, rec, class_fields(), errors);

    std::string stem = path.substr(path.find_last_of('/') + 1);
    // The key follows from the last part of the path: one ending in "/smith" must have the
    // char_name SMITH_CLASS_NAME.
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
    const std::string key = str(rec, "char_name");
    if (key != stem + "_CLASS_NAME") errors.push_back(path + ": char_name should be " + stem + "_CLASS_NAME");

    // The last roster entry is the one class allowed to leave synergy_ability empty, so a class
    // added to the roster has to go before it.
    const bool is_turret = path == roster.back();
    const long long row = num(rec, "char_row", -1);
    if (row != 0 && row != 1) errors.push_back(path + ": char_row out of range");
    if (num(rec, "default_type", -1) < 0 || num(rec, "default_type", -1) > MAX_ELEMENT)
        errors.push_back(path + ": default_type out of range");
    const long long preferred = num(rec, "preferred_stat", -1);
    if (preferred < 0 || preferred > MAX_PREFERRED_STAT)
        errors.push_back(path + ": preferred_stat out of range");
    if (num(rec, "rarity", -1) < 0 || num(rec, "rarity", -1) > MAX_RARITY)
        errors.push_back(path + ": rarity out of range");
    // The fallback 500 is valid, so this field may be left out; only a negative number is
    // reported.
    if (num(rec, "kills_to_unlock", 500) < 0) errors.push_back(path + ": kills_to_unlock below 0");

    std::vector<int> grades;
    for (const char* stat :
         {"str_scaling", "con_scaling", "dex_scaling", "mag_scaling", "def_scaling", "mdf_scaling"}) {
        const long long g = num(rec, stat, -1);
        if (g < 0 || g > MAX_GRADE) errors.push_back(path + ": " + stat + " out of range");
        // The clamp keeps six grades in range for chara_type even when one was reported. A missing
        // grade counts as 0 there, so one bad field can also bring a message about the type.
        grades.push_back(static_cast<int>(std::clamp<long long>(g, 0, MAX_GRADE)));
    }
    const std::string type = chara_type(grades, static_cast<int>(preferred));
    if (type != expected_types()[index])
        errors.push_back(path + ": grades give the type " + type + ", the roster wants " +
                         expected_types()[index]);

    // The fallback -1 lies below both minimums, so a missing value is reported in either row. The
    // messages spell the limits out as digits and must be edited together with the constants.
    const long long health = num(rec, "base_health", -1);
    if (row == 0 && (health < BACK_ROW_MIN_HEALTH || health > BACK_ROW_MAX_HEALTH))
        errors.push_back(path + ": back-row base_health outside 56-66");
    if (row == 1 && health < FRONT_ROW_MIN_HEALTH)
        errors.push_back(path + ": front-row base_health below 100");
    for (const char* speed : {"charge_speed", "ult_speed"}) {
        auto it = rec.find(speed);
        if (it == rec.end() || !it->is_number() || it->get<double>() <= 0.0 || it->get<double>() > 1.0)
            errors.push_back(path + ": " + speed + " must be above 0 and at most 1");
    }
    // The fallbacks are the forbidden values, so a record that leaves out is_hero or is_boss fails
    // just like one that sets it wrongly.
    if (!rec.value("is_hero", false) || rec.value("is_boss", true))
        errors.push_back(path + ": a hero class needs is_hero true and is_boss false");
    if (str(rec, "char_texture").empty()) errors.push_back(path + ": char_texture is empty");

    // texts
    check_text(set, path, "char_name", key, true, errors);
    check_text(set, path, "char_description", str(rec, "char_description"), true, errors);
    // A class evolves if it names a synergy ability. That makes its four synergy texts required
    // here and syn_from required below; otherwise they may be empty.
    const bool evolves = !str(rec, "synergy_ability").empty();
    for (const char* field : {"synergy_name", "synergy_description", "prefix", "suffix"})
        check_text(set, path, field, str(rec, field), evolves, errors);

    // synergy partner: a class key of the roster (never its own) or three evolved heroes
    const std::string syn_from = str(rec, "syn_from");
    if (evolves && syn_from.empty()) errors.push_back(path + ": evolves but has no syn_from");
    if (!syn_from.empty()) {
        bool known = syn_from == "THREE_SYNERGIES";
        for (const auto& [other_path, other] : set.classes)
            if (other.is_object() && other_path != path && str(other, "char_name") == syn_from) known = true;
        // The partner must be another class in the set or the special key. A class that names
        // itself is reported, because the loop passes over its own path.
        if (!known) errors.push_back(path + ": syn_from " + syn_from + " names no other class");
        check_text(set, path, "syn_from", syn_from, true, errors);
    }

    // resistances and weaknesses are tag words with a title-case text for the glossary
    for (const char* field : {"resistances", "weaknesses"})
        for (const auto& word : tags_of(str(rec, field))) {
            if (!game::TagRegistry::get().is_known(word))
                errors.push_back(path + ": unknown tag " + word + " in " + field);
            // The text is looked up under the word with its first letter raised, so "burn" needs a
            // text under the key "Burn".
            std::string title = word;
            if (!title.empty())
                title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
            check_text(set, path, field, title, true, errors);
        }

    // Auras: an aura class shows a coloured aura (an ascended class takes that colour), and the four
    // stat auras name their giver in the stat breakdown, so they belong to fixed passives.
    {
        static const std::map<std::string, std::string> givers = {{"aura_defense", "PALADIN_PASSIVE"},
                                                                  {"aura_str", "SMITH_PASSIVE"},
                                                                  {"aura_mag", "SHIELD_MAGE_PASSIVE"},
                                                                  {"aura_improved_summons", "TAMER_PASSIVE"}};
        // If the passive is not in the set, the class is treated as having no aura; the unresolved
        // reference gets its own message in the slot loop below.
        auto passive = set.abilities.find(str(rec, "passive"));
        bool has_aura = false;
        if (passive != set.abilities.end())
            for (const auto& tag : tags_of(str(passive->second, "ability_tags"))) {
                // Only a tag that starts with "aura" and has a value counts as an aura. The value
                // after the colon is then compared with the table of fixed givers.
                if (tag.rfind("aura", 0) != 0 || tag.find(':') == std::string::npos) continue;
                has_aura = true;
                auto giver = givers.find(trim(tag.substr(tag.find(':') + 1)));
                if (giver != givers.end() && str(passive->second, "ability_name") != giver->second)
                    errors.push_back(path + ": " + giver->first + " must come from " + giver->second);
            }
        std::string colour = str(rec, "aura_color");
        std::transform(colour.begin(), colour.end(), colour.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // A missing colour counts as white, as does white with full alpha. The text was lowered
        // first, so "#FFFFFF" is recognised too.
        const bool white = colour.empty() || colour == "#ffffff" || colour == "#ffffffff";
        // Equal flags are the two bad cases: an aura with white, or no aura with a colour. The
        // right pairs always differ.
        if (has_aura == white)
            errors.push_back(path + (has_aura ? ": an aura class needs a coloured aura_color"
                                              : ": a class without an aura keeps a white aura_color"));
    }

    // ability references: each in its own folder and present
    static const std::pair<const char*, const char*> slots[] = {{"passive", "hero_passive_abilities"},
                                                                {"ability", "hero_main_abilities"},
                                                                {"synergy_ability", "hero_synergy_abilities"},
                                                                {"ultimate", "hero_ultimates"}};
    const long long element = num(rec, "default_type", 0);
    const std::set<std::string> resisted = [&] {
        auto words = tags_of(str(rec, "resistances"));
        return std::set<std::string>(words.begin(), words.end());
    }();
    for (const auto& [field, folder] : slots) {
        const std::string ref = str(rec, field);
        if (ref.empty()) {
            // Every slot must be filled, except the synergy slot of the last roster class.
            if (std::string(field) != "synergy_ability" || !is_turret)
                errors.push_back(path + ": " + field + " is empty");
            continue;
        }
        // The slash after the folder keeps a longer folder name with the same beginning from
        // matching. The reference is still resolved afterwards, so one in the wrong folder can
        // bring two messages.
        if (ref.rfind(std::string(ContentSet::ABILITY_ROOT) + "/" + folder + "/", 0) != 0)
            errors.push_back(path + ": " + field + " must lie in the folder " + folder + ": " + ref);
        auto it = set.abilities.find(ref);
        if (it == set.abilities.end()) {
            errors.push_back(path + ": unresolved reference " + field + " -> " + ref);
            continue;
        }
        // An element class adds its element to every action, so it aims nothing at allies and resists
        // what its element would inflict on itself.
        if (element == 0) continue;
        for (const auto& g : groups(str(it->second, "ability_target_tags")))
            for (const auto& tag : tags_of(g)) {
                if (tag == "ally" || tag == "all_allies" || tag == "front_heroes" || tag == "back_heroes")
                    errors.push_back(path + ": an element class aims " + field + " at allies (" + tag + ")");
                // A class with default_type 1 inflicts "burn", so an ability of its that targets
                // "self" is accepted only if "burn" is among the class's resistances.
                if (tag == "self" && !resisted.count(element_status(static_cast<int>(element))))
                    errors.push_back(path + ": an element class targets itself in " + field +
                                     " without resisting " + element_status(static_cast<int>(element)));
            }
    }
}

// path must be a key of set.abilities, since at throws otherwise; check_abilities passes the keys
// of that very map. slot is the name of the ability's folder and chooses between the passive and
// the action rules.
void ContentChecker::check_ability(const ContentSet& set, const std::string& path, const std::string& slot,
                                   bool combinable, std::vector<std::string>& errors) {
    const json& rec = set.abilities.at(path);
    if (!rec.is_object()) {
        errors.push_back(path + ": ability record is not an object");
        return;
    }
    check_fields(path, rec, ability_fields(), errors);
    const std::string name = str(rec, "ability_name");
    // The name "None" marks a slot left empty on purpose. Such a record needs no texts and may
    // carry no tags, and the method returns before the tag rules.
    const bool empty_slot = name == "None";
    // Here -1 is a valid value meaning no sound, so the fallback is -2 and a missing field is
    // still reported.
    const long long sfx = num(rec, "ability_sfx", -2);
    if (sfx < -1 || sfx >= ABILITY_SFX_COUNT) errors.push_back(path + ": ability_sfx out of range");
    if (slot == "hero_passive_abilities" && sfx != -1)
        errors.push_back(path + ": a passive plays no sound (-1)");

    // An empty slot passes an empty key, so "None" itself is never looked up as a text.
    check_text(set, path, "ability_name", empty_slot ? "" : name, !empty_slot, errors);
    check_text(set, path, "ability_desc", str(rec, "ability_desc"), !empty_slot, errors);
    for (const char* field : {"alternate_ascended_desc", "combined_desc"})
        check_text(set, path, field, str(rec, field), false, errors);
    // combined names are built from these, so every combinable slot carries both
    combinable = combinable && slot != "hero_main_abilities" && !empty_slot;
    for (const char* field : {"prefix", "suffix"})
        check_text(set, path, field, str(rec, field), combinable, errors);

    const std::string tags = str(rec, "ability_tags");
    const std::string targets = str(rec, "ability_target_tags");
    if (empty_slot) {
        if (!tags.empty()) errors.push_back(path + ": an empty slot carries tags");
        return;
    }
    if (slot == "hero_passive_abilities") {
        // A passive is not split into actions: parentheses and targets are refused, and each tag
        // goes straight to check_tag.
        if (tags.find('(') != std::string::npos) errors.push_back(path + ": a passive is one flat tag list");
        if (!targets.empty()) errors.push_back(path + ": a passive has no target tags");
        for (const auto& tag : tags_of(tags))
            check_tag(path, "ability_tags", tag, errors);
    } else {
        if (tags.empty()) errors.push_back(path + ": ability_tags is empty");
        const size_t actions =
            check_tag_string(path, "ability_tags", tags, "ability_target_tags", targets, errors);
        // one effect animation per action
        const auto animations = tags_of(str(rec, "ability_animation"));
        // Two action groups such as "(a),(b)" need exactly two animation names. tags_of drops
        // empty names, so a stray comma cannot stand in for a missing one.
        if (animations.size() != actions)
            errors.push_back(path + ": " + std::to_string(actions) + " actions but " +
                             std::to_string(animations.size()) + " animation names");
    }

    const std::string combined = str(rec, "combined_tags");
    if (rec.value("combined_additive", false)) {
        if (combined.empty()) errors.push_back(path + ": additive without combined_tags");
        if (str(rec, "combined_desc").empty()) errors.push_back(path + ": additive without combined_desc");
        for (const auto& g : groups(combined))
            for (const auto& tag : tags_of(g)) {
                // Only the key decides, so a safe rider may carry any value here; the value is
                // measured by check_tag_string below.
                const std::string key = trim(tag.substr(0, tag.find(':')));
                if (!safe_riders().count(key)) errors.push_back(path + ": unsafe additive rider " + key);
            }
    }
    // Applies to all combined tags, additive or not. As with the main tags, the targets may be
    // empty only while there is at most one group.
    if (!combined.empty())
        check_tag_string(path, "combined_tags", combined, "combined_target_tags",
                         str(rec, "combined_target_tags"), errors);
}

void ContentChecker::check_abilities(const ContentSet& set, std::vector<std::string>& errors) {
    std::map<std::string, int> seen;
    // Testing for exactly 2 reports a repeated id once, however many more times it turns up.
    for (const auto& id : set.ability_ids)
        if (++seen[id] == 2) errors.push_back(id + ": duplicate ability id across the hero ability folders");

    // Both collections must be complete before the abilities are checked below: whether one needs
    // a prefix and suffix, and how often it is used, depends on all classes.
    std::map<std::string, int> uses;
    std::set<std::string> never_combined; // abilities of classes that never evolve, so never ascend
    for (const auto& [path, rec] : set.classes)
        if (rec.is_object())
            for (const char* field : {"passive", "ability", "synergy_ability", "ultimate"}) {
                const std::string ref = str(rec, field);
                if (ref.empty()) continue;
                // Counts slots rather than classes, so an ability named in two slots of one class
                // reaches 2 and is reported as well.
                ++uses[ref];
                if (str(rec, "synergy_ability").empty()) never_combined.insert(ref);
            }
    for (const auto& [path, rec] : set.abilities) {
        check_ability(set, path, ability_folder(path), !never_combined.count(path), errors);
        // An ability that no class names has no entry and counts as 0, so leftovers are reported
        // just like shared records.
        const int count = uses.count(path) ? uses.at(path) : 0;
        if (count != 1)
            errors.push_back(path + ": used by " + std::to_string(count) + " classes, should be used by one");
    }
}

void ContentChecker::check_names(const ContentSet& set, std::vector<std::string>& errors) {
    const std::string where = "resources/json/names";
    if (!set.names.is_object()) {
        errors.push_back(where + ": missing or not an object");
        return;
    }
    static const std::pair<const char*, size_t> tables[] = {{"ascended_titles", 3},
                                                            {"first_names", NAME_TABLE_SIZE},
                                                            {"nicknames", NAME_TABLE_SIZE},
                                                            {"titles", NAME_TABLE_SIZE},
                                                            {"vesk_names", 5}};
    // Shared by all five tables, so a name that stands both in first_names and in nicknames is
    // reported as a repeat.
    std::set<std::string> all;
    for (const auto& [table, size] : tables) {
        auto it = set.names.find(table);
        // The size must match exactly. A table that is missing or of another length gets this one
        // message, and its entries are not looked at.
        if (it == set.names.end() || !it->is_array() || it->size() != size) {
            errors.push_back(where + ": " + table + " must hold " + std::to_string(size) + " names");
            continue;
        }
        std::vector<std::string> entries;
        for (const auto& e : *it) {
            if (!e.is_string() || trim(e.get<std::string>()).empty()) {
                errors.push_back(where + ": " + table + " holds an empty or non-text entry");
                continue;
            }
            entries.push_back(e.get<std::string>());
        }
        const bool sorted_table =
            std::string(table) != "ascended_titles" && std::string(table) != "vesk_names";
        // The order is by byte value, so capitals sort before small letters. Equal neighbours pass
        // this test and are caught by the uniqueness test below.
        if (sorted_table && !std::is_sorted(entries.begin(), entries.end()))
            errors.push_back(where + ": " + table + " is not in alphabetical order");
        for (const auto& e : entries) {
            if (!all.insert(e).second) errors.push_back(where + ": the name " + e + " is used twice");
            auto text = set.name_texts.find(e);
            if (text == set.name_texts.end() || trim(text->second).empty())
                errors.push_back(where + ": " + e + " has no English text");
            if (std::string(table) == "nicknames" && e.find(' ') != std::string::npos)
                errors.push_back(where + ": nickname " + e + " is not one word");
            // The spaces are part of the test: "of" must stand as a separate word with something
            // on both sides.
            if (std::string(table) == "titles" && e.find(" of ") == std::string::npos)
                errors.push_back(where + ": title " + e + " lacks \"of\"");
        }
    }
    auto mob = set.name_texts.find("COMBINED_MOB_NAME");
    size_t placeholders = 0;
    if (mob != set.name_texts.end())
        for (size_t p = mob->second.find("%s"); p != std::string::npos; p = mob->second.find("%s", p + 2))
            ++placeholders;
    // A missing text leaves the count at 0, so this one message covers both a missing text and a
    // wrong number of placeholders.
    if (placeholders != 2) errors.push_back(where + ": COMBINED_MOB_NAME needs a text with two %s");
}

void ContentChecker::check_creatures(const ContentSet& set, std::vector<std::string>& errors) {
    std::set<std::string> creature_paths;
    // All paths are gathered before any record is checked, so evil_version and sidekicks may name
    // a record that comes later.
    for (const auto& [path, rec] : set.creatures)
        creature_paths.insert(path);
    const std::string boss_prefix = std::string(ContentSet::BOSS_FOLDER) + "/";
    for (const auto& [path, rec] : set.creatures) {
        if (!rec.is_object()) {
            errors.push_back(path + ": record is not an object");
            continue;
        }
        check_fields(path, rec, class_fields(), errors);
        // The folder decides whether a record is a boss; the is_boss flag is then held against it.
        const bool boss = path.rfind(boss_prefix, 0) == 0;
        if (rec.value("is_hero", false)) errors.push_back(path + ": a mob or boss needs is_hero false");
        // The fallback is the opposite of what is expected, so a missing is_boss fails for mobs
        // and bosses alike. A missing is_hero passes, since false is the right value for both.
        if (rec.value("is_boss", !boss) != boss)
            errors.push_back(
                path + (boss ? ": a boss record needs is_boss true" : ": a mob record needs is_boss false"));
        // A name written as a text key (capitals, digits, "_") needs its English text; others are shown as
        // they stand.
        const std::string name = str(rec, "char_name");
        if (name.empty()) errors.push_back(path + ": char_name is empty");
        // "FROST_ANT" counts as a key and needs a text; "Frost Ant" has small letters and a space
        // and is taken as the name itself.
        const bool is_key = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
            return std::isupper(c) || std::isdigit(c) || c == '_';
        });
        if (is_key && (!set.mob_texts.count(name) || trim(set.mob_texts.at(name)).empty()))
            errors.push_back(path + ": " + name + " has no English text in mobs.csv");
        if (str(rec, "char_texture").empty()) errors.push_back(path + ": char_texture is empty");
        for (const char* slot : {"passive", "ability", "synergy_ability", "ultimate"}) {
            const std::string ref = str(rec, slot);
            if (ref.empty()) continue;
            // A creature may use its own abilities or a hero's, so both maps are searched. Empty
            // slots are allowed here, unlike in hero classes.
            if (!set.creature_abilities.count(ref) && !set.abilities.count(ref))
                errors.push_back(path + ": " + slot + " " + ref + " names no ability record");
        }
        const std::string evil = str(rec, "evil_version");
        if (!evil.empty() && !creature_paths.count(evil))
            errors.push_back(path + ": evil_version " + evil + " names no mob or boss record");
        // A sidekicks field that is not a list, or an entry that is not text, is passed over here
        // because check_fields has already reported its type.
        if (rec.contains("sidekicks") && rec["sidekicks"].is_array())
            for (const auto& sidekick : rec["sidekicks"])
                if (sidekick.is_string() && !creature_paths.count(sidekick.get<std::string>()))
                    errors.push_back(path + ": sidekick " + sidekick.get<std::string>() +
                                     " names no mob or boss record");
    }
    for (const auto& [path, rec] : set.creature_abilities) {
        if (!rec.is_object()) {
            errors.push_back(path + ": record is not an object");
            continue;
        }
        // Creature abilities are checked for fields, types and ranges only; the tag, text and
        // animation rules of check_ability are applied to hero abilities alone.
        check_fields(path, rec, ability_fields(), errors);
    }
}

std::vector<std::string> ContentChecker::check(const ContentSet& set) {
    std::vector<std::string> errors = set.load_errors;
    const auto& roster = ContentSet::roster_paths();
    if (set.classes.size() != roster.size())
        errors.push_back("roster: " + std::to_string(set.classes.size()) + " class records, should be " +
                         std::to_string(roster.size()));
    // Runs over the records present, not over the roster. A surplus record is reported inside
    // check_class, and a shortfall by the count above.
    for (size_t i = 0; i < set.classes.size(); ++i)
        check_class(set, i, errors);
    check_abilities(set, errors);
    check_creatures(set, errors);
    check_names(set, errors);

    // Names other code looks for literally.
    static const std::pair<const char*, const char*> exact_names[] = {
        {"hero_passive_abilities/peasant_passive", "PEASANT_PASSIVE"},
        {"hero_synergy_abilities/peasant_synergy", "PEASANT_SYNERGY"},
        {"hero_ultimates/peasant_ultimate", "PEASANT_ULTIMATE"},
        {"hero_ultimates/duelist_ultimate", "DUELIST_ULTIMATE"},
        {"hero_ultimates/firestarter_ultimate", "FIRESTARTER_ULTIMATE"},
        {"hero_ultimates/turret_ultimate", "None"}};
    for (const auto& [file, name] : exact_names) {
        const std::string path = std::string(ContentSet::ABILITY_ROOT) + "/" + file;
        auto it = set.abilities.find(path);
        // A missing record and a different name give the same message, so look for the record
        // first when this one appears.
        if (it == set.abilities.end() || str(it->second, "ability_name") != name)
            errors.push_back(path + ": ability_name must be exactly " + name);
    }
    const std::string duelist =
        std::string(ContentSet::ABILITY_ROOT) + "/hero_passive_abilities/duelist_passive";
    auto it = set.abilities.find(duelist);
    // A missing passive gives an empty word list, so the focus_target message appears in that case
    // too.
    const auto words =
        it == set.abilities.end() ? std::vector<std::string>() : tags_of(str(it->second, "ability_tags"));
    if (std::find(words.begin(), words.end(), "focus_target") == words.end())
        errors.push_back(duelist + ": needs focus_target, or the duelist's ultimate never becomes ready");
    // These keys are not all reached through class or ability fields, so they are looked up by
    // name; each serves both as the field name in the message and as the key.
    for (const char* key :
         {"THREE_SYNERGIES", "PEASANT_ASC_PASSIVE", "PEASANT_ASC_ABILITY_D", "PEASANT_ASC_ULTIMATE_D"})
        check_text(set, "translations/heroes", key, key, true, errors);
    return errors;
}

} // namespace content
