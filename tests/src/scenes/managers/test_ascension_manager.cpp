/*
 * Checks how two hero classes merge into one ascended class and how the result is kept on disk.
 * The helpers ability() and hero() make small parent records whose texts carry the parent's key,
 * so a merged text shows which parent gave which part. Most tests send a pair through build() and
 * read the class that comes back, while single rules are called directly as static functions. A
 * build also leaves a JSON record and a layered strip in the user folder, and a later build of the
 * same pair may be answered from there, so tests that need a fresh build use a folder of their
 * own. The locale is shared by the whole process and is put back after each test.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../common/hero_gen_test_support.h"
#include "../../../common/io_test_support.h"
#include "../../services/game_state_test_support.h"
#include "common/record_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/core/string_utils.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/fault_injecting_file_system.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "engine/render/image.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/record_enums.h"
#include "resources/record_loader.h"
#include "resources/tag_parser.h"
#include "scenes/managers/ascension_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::Ref;
using Classes = AscensionManager::ClassArray;

// Description, prefix and suffix are all derived from the name. A merged name such as "A_PRE
// B_SUF" therefore proves that the first half came from A and the second from B.
Ref<AbilityResource> ability(const std::string& name, const std::string& tags,
                             const std::string& targets = "", const std::string& animation = "",
                             int64_t sfx = 0) {
    auto a = engine::make_ref<AbilityResource>();
    a->ability_name = name;
    a->ability_desc = name + "_D";
    a->ability_tags = tags;
    a->ability_target_tags = targets;
    a->ability_animation = animation;
    a->ability_sfx = sfx;
    a->prefix = name + "_PRE";
    a->suffix = name + "_SUF";
    return a;
}

// The grades come in the order str, con, dex, mag, def, mdf, the same order the preferred stat
// indexes count in. An empty list gives six zeros.
Ref<CharClass> hero(const std::string& key, std::array<int64_t, 6> grades,
                    int64_t row = RecordEnums::FRONT_ROW, int64_t health = 100) {
    auto c = engine::make_ref<CharClass>();
    c->char_name = key + "_CLASS_NAME";
    c->is_hero = true;
    c->char_row = row;
    c->growth.base_health = health;
    c->combination.prefix = key + "_PREFIX";
    c->combination.suffix = key + "_SUFFIX";
    c->growth.str_scaling = grades[0];
    c->growth.con_scaling = grades[1];
    c->growth.dex_scaling = grades[2];
    c->growth.mag_scaling = grades[3];
    c->growth.def_scaling = grades[4];
    c->growth.mdf_scaling = grades[5];
    // The passives differ between the knight and the others, so a merged passive shows its
    // sources.
    c->passive = ability(key + "_PASSIVE", key == "KNIGHT" ? "aura:aura_defense" : "thorns:2");
    // The synergy ability is a single group without brackets and without targets, whereas the
    // ultimate has two bracketed groups with two targets. Between them they cover both ways of
    // writing tags that the merge has to read.
    c->synergy_ability = ability(key + "_SYNERGY", "damage, physical, melee", "", "slash", 3);
    c->ultimate = ability(key + "_ULTIMATE", "(damage, magic), (heal:5)", "(all_enemies), (all_allies)",
                          "burst, glow", 7);
    // The knight has only a resistance and the others only a weakness, so for a knight and a
    // wizard one side of each merged list is empty.
    c->resistances = key == "KNIGHT" ? keys::status::POISON : "";
    c->weaknesses = key == "KNIGHT" ? "" : keys::status::STUN;
    return c;
}

// Gives each test its own user folder, a log that starts with it and a known set of translations.
// Nothing a test caches can reach another through the disk.
class Ascension : public ::testing::Test {
protected:
    void SetUp() override {
        auto& ts = engine::TranslationServer::singleton();
        // Only the prefix and suffix keys are translated, in English and French. Other locales
        // have no entries here, and ability names keep their keys.
        for (const char* key : {"KNIGHT", "WIZARD", "PEASANT"}) {
            const std::string k = key;
            ts.add_translation("en", k + "_PREFIX", "Pre" + k);
            ts.add_translation("en", k + "_SUFFIX", "Suf" + k);
            ts.add_translation("fr", k + "_PREFIX", "FrPre" + k);
            ts.add_translation("fr", k + "_SUFFIX", "FrSuf" + k);
        }
        ts.add_translation("en", "PEASANT_ASC_PASSIVE", "Legendary wrath");
        ts.set_locale("en");
    }
    // The translation server outlives the test, so a locale left on French would change the names
    // that later tests expect.
    void TearDown() override { engine::TranslationServer::singleton().set_locale("en"); }

    // Every file below the user folder, relative to it.
    std::vector<std::string> user_files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir.path()).string());
        return out;
    }
    std::string cache_file(const AscensionManager& m, const std::string& key) const {
        return engine::path::globalize(m.cache_path(key));
    }
    // build_ascended_charclass takes the array by reference and may reorder it. The local copy
    // keeps that away from callers, and tests that care about the order call the manager directly.
    Ref<CharClass> build(AscensionManager& m, const Ref<CharClass>& a, const Ref<CharClass>& b) {
        Classes pair{a, b};
        return m.build_ascended_charclass(pair);
    }

    TempUserDir dir;
    engine::LogCapture log;
};

// The rows follow one pattern. Equal grades gain one (2 and 2 give 3), grades one apart keep the
// higher (4 and 3 give 4), and grades further apart give one less than the higher (4 and 0 give 3,
// 1 and 3 give 2). Swapping the two changes nothing.
TEST_F(Ascension, GradeTable) {
    struct Case {
        int64_t a, b, combined;
    };
    for (const Case& c : {Case{4, 4, 5}, Case{4, 3, 4}, Case{3, 4, 4}, Case{4, 0, 3}, Case{0, 4, 3},
                          Case{2, 2, 3}, Case{0, 0, 1}, Case{1, 3, 2}, Case{4, 2, 3}, Case{1, 0, 1}}) {
        EXPECT_EQ(AscensionManager::_combine_scaling(c.a, c.b), c.combined) << c.a << "+" << c.b;
    }
}

// Health is the mean rounded up, times 1.5, with the fraction cut: 60 and 61 give 61, then 91.5,
// then 91. The row is chosen after that, so two back-row parents of 90 and 95 land in front
// because their child has 139.
TEST_F(Ascension, HealthAndRowRules) {
    struct Case {
        int64_t row_a, row_b;
        int64_t health_a, health_b;
        std::array<int64_t, 6> grades_a, grades_b;
        int64_t health, row;
    };
    using R = RecordEnums;
    // Mixed rows go by the combined con + def grades: (0,0)+(0,0) gives 1 + 1 = 2, back; (2,1)+(2,1)
    // gives 3 + 2 = 5, front; (4,0)+(0,4) gives 3 + 3, front. Health above 100 always goes front.
    const Case cases[] = {
        {R::FRONT_ROW, R::FRONT_ROW, 100, 100, {}, {}, 150, R::FRONT_ROW},
        {R::BACK_ROW, R::BACK_ROW, 90, 95, {}, {}, 139, R::FRONT_ROW}, // ceil(92.5) x 1.5 = 139.5, cut
        {R::BACK_ROW, R::BACK_ROW, 60, 60, {}, {}, 90, R::BACK_ROW},
        {R::FRONT_ROW, R::FRONT_ROW, 40, 40, {}, {}, 60, R::FRONT_ROW},
        {R::FRONT_ROW, R::BACK_ROW, 60, 60, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 90, R::BACK_ROW},
        {R::BACK_ROW, R::FRONT_ROW, 60, 60, {0, 2, 0, 0, 1, 0}, {0, 2, 0, 0, 1, 0}, 90, R::FRONT_ROW},
        {R::FRONT_ROW, R::BACK_ROW, 60, 61, {0, 4, 0, 0, 0, 0}, {0, 0, 0, 0, 4, 0}, 91, R::FRONT_ROW},
        {R::FRONT_ROW, R::BACK_ROW, 80, 80, {}, {}, 120, R::FRONT_ROW},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A folder per case is needed because all cases use the same two class names. With a
        // shared folder the second case could be handed the cached class of the first.
        AscensionManager m(engine::TranslationServer::singleton(), "user://case" + std::to_string(i));
        m.records = game::shared_test_records();
        const Ref<CharClass> out = build(m, hero("KNIGHT", c.grades_a, c.row_a, c.health_a),
                                         hero("WIZARD", c.grades_b, c.row_b, c.health_b));
        ASSERT_TRUE(out) << i;
        EXPECT_EQ(out->growth.base_health, c.health) << i;
        EXPECT_EQ(out->char_row, c.row) << i;
    }
    // The plain sum of the two would be 2^63, one more than int64_t can hold. The result stops at
    // 2^53, up to which a double still holds each whole number exactly.
    EXPECT_EQ(AscensionManager::combined_health(int64_t{1} << 62, int64_t{1} << 62), int64_t{1} << 53);
}

// The parents are put into a fixed order before anything is merged, so the text of the whole class
// can be compared instead of field by field. Unequal grades, rows, health and preferred stats make
// a dependence on the argument order visible.
TEST_F(Ascension, OrderDoesNotMatter) {
    auto knight = hero("KNIGHT", {3, 4, 1, 0, 4, 2}, RecordEnums::FRONT_ROW, 140);
    auto wizard = hero("WIZARD", {0, 1, 2, 4, 0, 3}, RecordEnums::BACK_ROW, 80);
    knight->growth.preferred_stat = RecordEnums::DEF;
    wizard->growth.preferred_stat = RecordEnums::MAG;
    // Two managers with separate folders: from a shared one the second build could simply read
    // back what the first had written, and the comparison would prove nothing.
    AscensionManager first(engine::TranslationServer::singleton(), "user://first");
    first.records = game::shared_test_records();
    AscensionManager second(engine::TranslationServer::singleton(), "user://second");
    second.records = game::shared_test_records();
    Ref<CharClass> ab = build(first, knight, wizard);
    Ref<CharClass> ba = build(second, wizard, knight);
    ASSERT_TRUE(ab && ba);
    // The strip's path contains the manager's folder, which differs on purpose, so it is taken out
    // before comparing.
    ab->art.char_texture.clear();
    ba->art.char_texture.clear();
    EXPECT_EQ(engine::JSON::stringify(AscensionManager::class_to_dict(*ab)),
              engine::JSON::stringify(AscensionManager::class_to_dict(*ba)));
    EXPECT_EQ(ab->char_name, "PreKNIGHT SufWIZARD");
    EXPECT_EQ(ab->saved.ascended_from, (std::vector<std::string>{"KNIGHT_CLASS_NAME", "WIZARD_CLASS_NAME"}));
    EXPECT_EQ(AscensionManager::get_ascension_key("WIZARD_CLASS_NAME", "KNIGHT_CLASS_NAME"),
              "KNIGHT_CLASS_NAME__WIZARD_CLASS_NAME");
    EXPECT_EQ(AscensionManager::make_ascension_key({wizard, knight}),
              AscensionManager::make_ascension_key({knight, wizard}));
    // The key for textures joins the names with a bar instead of two underscores, and anything
    // that is not a pair gives the word "invalid" instead of a key.
    EXPECT_EQ(AscensionManager::texture_key({wizard, knight}), "KNIGHT_CLASS_NAME|WIZARD_CLASS_NAME");
    EXPECT_EQ(AscensionManager::texture_key({knight}), "invalid");
    // Case-insensitive order, with a fixed order for names that differ only in case.
    EXPECT_EQ(AscensionManager::get_ascension_key("b", "A"), "A__b");
    EXPECT_EQ(AscensionManager::get_ascension_key("ab", "AB"),
              AscensionManager::get_ascension_key("AB", "ab"));
    EXPECT_EQ(AscensionManager::get_ascension_key("abc", "ab"), "ab__abc");
    // The rest of the class.
    EXPECT_EQ(ab->growth.str_scaling, 2);
    EXPECT_EQ(ab->growth.con_scaling, 3);
    EXPECT_EQ(ab->growth.mag_scaling, 3);
    // Both lists are joined with a comma even when one side is empty, which leaves the comma at
    // the end or at the start. Code that reads these lists has to cope with an empty entry.
    EXPECT_EQ(ab->resistances, "poison,");
    EXPECT_EQ(ab->weaknesses, ",stun");
    EXPECT_DOUBLE_EQ(ab->saved.version, GameManager::GAME_VERSION);
    EXPECT_EQ(ab->saved.locale, "en");
    EXPECT_TRUE(ab->ascension_class);
    // The synergy ability has the same tags as the main ability but is an object of its own, so
    // changing one leaves the other alone.
    EXPECT_NE(ab->synergy_ability.get(), ab->ability.get());
    EXPECT_EQ(ab->synergy_ability->ability_tags, ab->ability->ability_tags);
}

// The same record stands on both sides. Every pair of grades is equal, so each grade rises by
// exactly one, and the name takes both its prefix and its suffix from the one class.
TEST_F(Ascension, ClassWithItself) {
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    auto knight = hero("KNIGHT", {3, 4, 1, 0, 2, 2});
    const Ref<CharClass> out = build(m, knight, knight);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->growth.str_scaling, 4);
    EXPECT_EQ(out->growth.con_scaling, 5);
    EXPECT_EQ(out->growth.dex_scaling, 2);
    EXPECT_EQ(out->growth.mag_scaling, 1);
    EXPECT_EQ(out->char_name, "PreKNIGHT SufKNIGHT");
    // Passives are joined as a flat list, while action abilities keep each side in brackets,
    // because there a group is one action with its own target and animation.
    EXPECT_EQ(out->passive->ability_tags, "aura:aura_defense, aura:aura_defense");
    EXPECT_EQ(out->ability->ability_tags, "(damage, physical, melee), (damage, physical, melee)");
    EXPECT_EQ(out->ability->ability_animation, "slash, slash");
    // The parent's two bracketed targets stay two groups and are repeated for the second side;
    // they are not wrapped once more.
    EXPECT_EQ(out->ultimate->ability_target_tags, "(all_enemies), (all_allies), (all_enemies), (all_allies)");
    EXPECT_EQ(AscensionManager::make_ascension_key({knight, knight}), "KNIGHT_CLASS_NAME__KNIGHT_CLASS_NAME");
}

// Two peasants are a special case: the usual grade rule applies first and 2 is added to each
// result, and the merged abilities are replaced by fixed ones.
TEST_F(Ascension, TwoPeasants) {
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    auto peasant = hero("PEASANT", {1, 1, 1, 1, 1, 0});
    peasant->passive->ability_name = "PEASANT_PASSIVE";
    peasant->synergy_ability->ability_name = "PEASANT_SYNERGY";
    peasant->ultimate->ability_name = "PEASANT_ULTIMATE";
    // The second parent is a separate record, so the special case cannot depend on both sides
    // being one and the same object.
    const Ref<CharClass> out = build(m, peasant, hero("PEASANT", {1, 1, 1, 1, 1, 0}));
    ASSERT_TRUE(out);
    for (int64_t grade : {out->growth.str_scaling, out->growth.con_scaling, out->growth.dex_scaling,
                          out->growth.mag_scaling, out->growth.def_scaling})
        EXPECT_EQ(grade, 4); // (1, 1) gives 2, plus 2
    // Two grades of 0 give 1 by the usual rule, plus 2.
    EXPECT_EQ(out->growth.mdf_scaling, 3);
    EXPECT_EQ(out->passive->ability_tags, keys::status::SUPER_VENGEANCE);
    // This text is the English translation that SetUp registered under PEASANT_ASC_PASSIVE, so the
    // description is already translated when the class is built.
    EXPECT_EQ(out->passive->ability_desc, "Legendary wrath");
    EXPECT_EQ(out->passive->ability_target_tags, "");
    // Both action abilities hold only a marker for a random one. The parents' sounds, 3 and 7, are
    // not carried over; -1 takes their place.
    EXPECT_EQ(out->ability->ability_tags, "random_ascended");
    EXPECT_EQ(out->ability->ability_sfx, -1);
    EXPECT_EQ(out->ultimate->ability_tags, "random_ultimate");
    EXPECT_EQ(out->ultimate->ability_sfx, -1);
}

// Groups from both sides are listed in order, a's first. As b is ranged, the word melee in a's
// group becomes ranged too, so the merged ability does not mix the two.
TEST_F(Ascension, WorkedMergeExample) {
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    auto aa = ability("A", "(damage, physical, melee), (heal:5)", "(enemy)", "slash", 4);
    auto bb = ability("B", "damage, magic, ranged", "all_enemies", "beam", 9);
    const Ref<AbilityResource> out = m.combine_action_ability(aa, bb);
    EXPECT_EQ(out->ability_tags, "(damage, physical, ranged), (heal:5), (damage, magic, ranged)");
    // Targets and animations are matched to groups by position. The side a has two groups but one
    // target and one animation, so an empty entry fills its second place; without it b's target
    // would slide onto a's heal.
    EXPECT_EQ(out->ability_target_tags, "(enemy), (), (all_enemies)");
    EXPECT_EQ(out->ability_animation, "slash, , beam");
    // Sound and the first half of the name come from a, the second half from b, and the
    // descriptions of both are joined.
    EXPECT_EQ(out->ability_sfx, 4);
    EXPECT_EQ(out->ability_name, "A_PRE B_SUF");
    EXPECT_EQ(out->ability_desc, "A_D B_D");
    // The melee rule leaves target tags alone and needs both words.
    auto cc = ability("C", "damage, melee", "melee_target", "", 1);
    // With melee on both sides there is nothing to turn into ranged, so the word stays.
    EXPECT_EQ(m.combine_action_ability(cc, cc)->ability_tags, "(damage, melee), (damage, melee)");
    EXPECT_EQ(m.combine_action_ability(cc, bb)->ability_target_tags, "(melee_target), (all_enemies)");
    // Absent abilities.
    EXPECT_EQ(m.combine_action_ability(Ref<AbilityResource>(), bb)->ability_tags, bb->ability_tags);
    // With both sides absent the result is still an ability, only with empty tags, so callers can
    // read it without a null check.
    EXPECT_TRUE(
        m.combine_action_ability(Ref<AbilityResource>(), Ref<AbilityResource>())->ability_tags.empty());
}

// An additive ability brings a rider, tags that are added to the other side's groups instead of
// forming a group of their own. The table covers one group at a time; the rest of the test goes
// through whole abilities.
TEST_F(Ascension, AdditiveRiders) {
    struct Case {
        std::string group;
        std::string additive;
        std::string result;
    };
    // A repeat count already in the group is raised in place instead of being listed twice:
    // repeat:2 becomes repeat:3, whether the rider says 1 or 5. Where the group has no usable
    // count, the rider's own entry is appended as it stands. Spaces are trimmed and the unreadable
    // repeat:x is dropped.
    const Case cases[] = {
        {"damage, physical, repeat:2", "bleed:3, repeat:1", "damage, physical, repeat:3, bleed:3"},
        {"heal", "bleed:3, repeat:1", "heal, bleed:3, repeat:1"},
        {"repeat:2", "repeat:5", "repeat:3"},
        {"damage", "", "damage"},
        {"", "auto_crit", "auto_crit"},
        {" damage , repeat:x, repeat:2 ", "repeat:1, crit_up", "damage, repeat:3, crit_up"},
        {"damage, repeat:0", "repeat:2", "damage, repeat:0, repeat:2"}, // a count of 0 is no count
    };
    for (const Case& c : cases) {
        std::vector<std::string> groups{c.group};
        AscensionManager::_apply_additive_to_groups(groups, c.additive);
        EXPECT_EQ(groups[0], c.result) << c.group << " + " << c.additive;
    }
    // An empty target takes the rider's target alone, without a stray comma, and a filled one gets
    // it appended.
    std::vector<std::string> targets{"", "enemy"};
    AscensionManager::_apply_additive_to_targets(targets, " self ");
    EXPECT_EQ(targets, (std::vector<std::string>{"self", "enemy, self"}));

    // Two additive abilities: only b's rider is used, on a's ordinary groups.
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    // a has two groups so that the rider can be seen on each of them, and its own rider must not
    // appear anywhere in the result.
    auto aa = ability("A", "(damage), (heal)", "", "stab, cast", 2);
    aa->combined_additive = true;
    aa->combined_tags = "skeleton_on_kill";
    aa->combined_desc = "A_COMBINED";
    auto bb = ability("B", "damage, magic", "", "beam", 5);
    bb->combined_additive = true;
    bb->combined_tags = keys::status::AUTO_CRIT;
    bb->combined_target_tags = keys::status::MARKED;
    bb->combined_desc = "B_COMBINED";
    Ref<AbilityResource> out = m.combine_action_ability(aa, bb);
    // b's ordinary tags, "damage, magic", are gone: as an additive side it contributes its rider
    // and its combined description, while groups, animations and sound come from a.
    EXPECT_EQ(out->ability_tags, "(damage, auto_crit), (heal, auto_crit)");
    EXPECT_EQ(out->ability_target_tags, "(marked), (marked)");
    EXPECT_EQ(out->ability_animation, "stab, cast");
    EXPECT_EQ(out->ability_desc, "A_D B_COMBINED");
    EXPECT_EQ(out->ability_sfx, 2);
    // a alone additive: its rider goes onto b's groups, with b's sound. b's combined tags, no longer
    // additive, stand in for its own groups.
    bb->combined_additive = false;
    out = m.combine_action_ability(aa, bb);
    EXPECT_EQ(out->ability_tags, "(auto_crit, skeleton_on_kill)");
    EXPECT_EQ(out->ability_target_tags, "(marked)");
    // Without combined tags b falls back to its own group, "damage, magic", and a's rider is added
    // to that.
    bb->combined_tags.clear();
    bb->combined_target_tags.clear();
    out = m.combine_action_ability(aa, bb);
    EXPECT_EQ(out->ability_tags, "(damage, magic, skeleton_on_kill)");
    // The description follows the same choice as the tags: a, still additive, gives its combined
    // text and b its ordinary one.
    EXPECT_EQ(out->ability_desc, "A_COMBINED B_D");
    EXPECT_EQ(out->ability_sfx, 5);
    // Non-additive combined tags replace a side's own groups.
    bb->combined_tags = "(pierce), (pierce)";
    // Two groups with only one target and one animation: both are filled up with an empty entry,
    // which is where the "()" and the trailing comma in the expected texts come from.
    bb->combined_target_tags = "(line)";
    aa->combined_additive = false;
    aa->combined_tags.clear();
    out = m.combine_action_ability(aa, bb);
    EXPECT_EQ(out->ability_tags, "(damage), (heal), (pierce), (pierce)");
    EXPECT_EQ(out->ability_target_tags, "(), (), (line), ()");
    EXPECT_EQ(out->ability_animation, "stab, cast, beam, ");
}

// Text without brackets is one group. With brackets only what is inside counts: a new opening
// bracket starts the group over, so "(a (b) c)" gives just b, a stray closing bracket is passed
// over and an unclosed group is dropped.
TEST_F(Ascension, GroupReading) {
    struct Case {
        std::string text;
        std::vector<std::string> groups;
    };
    // Blank text gives no group at all, but "( )" gives one empty group. The difference matters
    // because an empty group still holds its place when targets are matched to actions.
    const Case cases[] = {{"", {}},
                          {"  ", {}},
                          {"a, b", {"a, b"}},
                          {"(a), (b, c)", {"a", "b, c"}},
                          {"(a (b) c)", {"b"}},
                          {"x) (a) y", {"a"}},
                          {"(a), (unfinished", {"a"}},
                          {"( )", {""}}};
    for (const Case& c : cases)
        EXPECT_EQ(AscensionManager::_parse_groups(c.text), c.groups) << c.text;
}

// A preferred stat is an index into the grades, 0 for str up to 5 for mdf, and 6 means none. A
// parent's preference counts only if its own grade in that stat is above 0 and not below the other
// parent's.
TEST_F(Ascension, PreferredStat) {
    struct Case {
        int64_t pref_a, pref_b;
        std::array<int64_t, 6> ga, gb;
        int64_t answer;
    };
    // The last row traced: a prefers stat 2 but has 3 there against b's 4, so it drops out; b
    // prefers stat 4 with 2 against 0, so the answer is 4.
    const Case cases[] = {
        {0, 3, {4, 0, 0, 0, 0, 0}, {0, 0, 0, 4, 0, 0}, 0}, // equal grades: the lower index
        {0, 3, {2, 0, 0, 0, 0, 0}, {0, 0, 0, 4, 0, 0}, 3}, // the strictly higher grade wins
        {0, 0, {2, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0}, 6}, // same stat, b stronger: none
        {0, 0, {4, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, 0},
        {0, 6, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 6}, // a grade of 0 never wins
        {2, 4, {0, 0, 3, 0, 0, 0}, {0, 0, 4, 0, 2, 0}, 4}, // a weaker in its stat; b qualifies
    };
    for (const Case& c : cases) {
        auto a = hero("KNIGHT", c.ga);
        auto b = hero("WIZARD", c.gb);
        a->growth.preferred_stat = c.pref_a;
        b->growth.preferred_stat = c.pref_b;
        EXPECT_EQ(AscensionManager::get_preferred_stat(*a, *b), c.answer);
    }
}

// Follows the flags by which a parent asks for its prefix or its body to be used, and what they do
// to the glow. The knight is a and the wizard b by name order, whatever the flags say.
TEST_F(Ascension, NamesGlowAndAura) {
    auto knight = hero("KNIGHT", {});
    auto wizard = hero("WIZARD", {});
    wizard->combination.prefer_prefix = true;
    wizard->art.syn_emissive = true;
    // Three different pure colours, so that each colour in the result can be traced to the one
    // field it came from.
    wizard->art.syn_emissive_color = engine::Color(0, 0, 1, 1);
    knight->art.syn_emissive_color = engine::Color(1, 0, 0, 1);
    wizard->art.aura_color = engine::Color(0, 1, 0, 1);
    {
        // A new folder for each step: the cache key holds only the two class names, so a changed
        // flag or colour alone would not cause a rebuild.
        AscensionManager m(engine::TranslationServer::singleton(), "user://en");
        m.records = game::shared_test_records();
        const Ref<CharClass> out = build(m, knight, wizard);
        EXPECT_EQ(out->char_name, "PreWIZARD SufKNIGHT"); // only b prefers its prefix
        EXPECT_TRUE(out->art.emissive);                   // arms, and glow, from b
        EXPECT_EQ(out->art.emissison_color, engine::Color(0, 0, 1, 1));
        EXPECT_EQ(out->art.aura_color, engine::Color(0, 1, 0, 1));
    }
    wizard->combination.prefer_body = true; // arms from a, which does not glow
    {
        AscensionManager m(engine::TranslationServer::singleton(), "user://body");
        m.records = game::shared_test_records();
        const Ref<CharClass> out = build(m, knight, wizard);
        EXPECT_FALSE(out->art.emissive);
    }
    // French and Spanish put the suffix first; Spanish locales match by their language part.
    for (const char* locale : {"fr", "es_ES", "es_419"}) {
        engine::TranslationServer::singleton().set_locale(locale);
        AscensionManager m(engine::TranslationServer::singleton(), std::string("user://") + locale);
        m.records = game::shared_test_records();
        const Ref<CharClass> out = build(m, knight, wizard);
        EXPECT_TRUE(m.flip_name_order) << locale;
        // The fixture has no Spanish entries, so the Spanish names are made of the English words.
        // Only their order shows that the locale was recognised.
        const std::string expected =
            std::string(locale) == "fr" ? "FrSufKNIGHT FrPreWIZARD" : "SufKNIGHT PreWIZARD";
        EXPECT_EQ(out->char_name, expected) << locale;
    }
    engine::TranslationServer::singleton().set_locale("de");
    AscensionManager m(engine::TranslationServer::singleton(), "user://de");
    m.records = game::shared_test_records();
    // The flag is looked at after a build, as in the loop above. German keeps the usual order,
    // with the prefix first.
    build(m, knight, wizard);
    EXPECT_FALSE(m.flip_name_order);
}

// The file name depends only on the pair. Game version and locale are stored inside the record and
// compared when it is read, so an outdated file is built again and overwritten under the same
// name.
TEST_F(Ascension, CacheIsReusedOnlyForTheSameVersionAndLocale) {
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    auto knight = hero("KNIGHT", {});
    auto wizard = hero("WIZARD", {});
    const std::string key = "KNIGHT_CLASS_NAME__WIZARD_CLASS_NAME";
    ASSERT_TRUE(build(m, knight, wizard));
    const std::string file = cache_file(m, key);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::path(file).filename().string(), key + ".json");

    // A marker in the cached record shows whether the file was used.
    const auto mark = [&](double version, const std::string& locale) {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        engine::Dictionary root = engine::JSON::parse(text)->as_dictionary();
        engine::Dictionary record = root.get("record").as_dictionary();
        // The record shares its storage with root, so the edits made here are part of the text
        // written from root below.
        record.set("char_name", "MARKED");
        record.set("saved_version", version);
        record.set("saved_locale", locale);
        std::ofstream(file, std::ios::trunc) << engine::JSON::stringify(root);
    };
    mark(GameManager::GAME_VERSION, "en");
    // Given in reverse order on purpose. A build from scratch might sort the array, so finding the
    // wizard still in front shows that the cached path did not touch it.
    Classes pair{wizard, knight};
    Ref<CharClass> again = m.build_ascended_charclass(pair);
    EXPECT_EQ(again->char_name, "MARKED");
    EXPECT_EQ(pair[0], wizard); // a cached class leaves the array as it was

    // Each mark is needed again because the rebuild before it replaced the marked file.
    mark(1.0, "en"); // another version
    EXPECT_EQ(build(m, knight, wizard)->char_name, "PreKNIGHT SufWIZARD");
    mark(GameManager::GAME_VERSION, "fr"); // another locale
    EXPECT_EQ(build(m, knight, wizard)->char_name, "PreKNIGHT SufWIZARD");
    // The file now holds the English class from the last rebuild, so the switch to French makes it
    // outdated without any editing.
    engine::TranslationServer::singleton().set_locale("fr");
    const Ref<CharClass> french = build(m, knight, wizard);
    EXPECT_EQ(french->char_name, "FrSufWIZARD FrPreKNIGHT");
    EXPECT_EQ(french->saved.locale, "fr");
    EXPECT_EQ(m.get_prebuilt({knight, wizard})->saved.locale, "fr"); // rewritten
    // An outdated file is normal after an update or a change of language, so it is replaced
    // without a warning, unlike the damaged files tested further down.
    EXPECT_EQ(log.warning_count(), 0u);
}

// Compares the class as built with the one read from its file. A field that class_to_dict writes
// but the reader drops or rounds would make the two texts differ.
TEST_F(Ascension, CachedClassReadsBackAsBuilt) {
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    auto knight = hero("KNIGHT", {3, 4, 1, 0, 4, 2}, RecordEnums::FRONT_ROW, 140);
    auto wizard = hero("WIZARD", {0, 1, 2, 4, 0, 3}, RecordEnums::BACK_ROW, 80);
    // Channels such as 0xe2 / 255 have no short decimal form, so this colour shows whether the
    // file keeps enough digits.
    knight->art.aura_color = engine::Color::from_hex("#e2b53c");
    const Ref<CharClass> built = build(m, knight, wizard);
    const Ref<CharClass> read = m.get_prebuilt({knight, wizard});
    ASSERT_TRUE(read);
    EXPECT_EQ(engine::JSON::stringify(AscensionManager::class_to_dict(*read)),
              engine::JSON::stringify(AscensionManager::class_to_dict(*built)));
    // Two separate objects, so the equal texts are not just the built class handed back.
    EXPECT_NE(read.get(), built.get());
}

// Class names become part of file names, so these try what a file system treats specially: parent
// folders, separators, a drive colon, a reserved device name, a control character and no name at
// all. Each must still build and cache normally.
TEST_F(Ascension, UnsafeClassNamesStayInsideTheCacheFolder) {
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    const std::vector<std::string> names = {"../../x", "/etc/passwd", "a/b:c", "..", "CON", "nul\x01", ""};
    for (const std::string& name : names) {
        auto evil = hero("KNIGHT", {});
        evil->char_name = name;
        ASSERT_TRUE(build(m, evil, hero("WIZARD", {}))) << name;
    }
    auto long_name = hero("KNIGHT", {});
    // Common file systems allow about 255 bytes for a file name, so a class name of 400 letters
    // has to be shortened.
    long_name->char_name = std::string(400, 'z');
    ASSERT_TRUE(build(m, long_name, hero("WIZARD", {})));
    for (const std::string& file : user_files())
        EXPECT_EQ(file.rfind("ascensions/", 0), 0u) << file;
    // This is where "../../x" would land if it were used as written: one step up leaves the cache
    // folder and the next leaves the user folder.
    EXPECT_FALSE(fs::exists(fs::path(dir.path()).parent_path() / "x.json"));
    // Eight pairs, seven listed names and the long one, make 16 files. A smaller count would mean
    // that two pairs had written to the same file.
    EXPECT_EQ(user_files().size(), 2 * (names.size() + 1)); // a record and a strip per pair
    EXPECT_EQ(log.warning_count(), 0u);
    // Different keys never share a file name.
    EXPECT_NE(AscensionManager::file_stem("a_b"), AscensionManager::file_stem("a-b"));
    // The two names differ only in their last letter, after 300 equal ones. Cutting them at a
    // fixed length alone would make them the same file.
    EXPECT_NE(AscensionManager::file_stem(std::string(300, 'a') + "1"),
              AscensionManager::file_stem(std::string(300, 'a') + "2"));
    // A name made only of separators is the worst case if replacing a character makes the text
    // longer; the limit has to hold after the replacement.
    EXPECT_LE(AscensionManager::file_stem(std::string(900, '/')).size(), AscensionManager::MAX_FILE_STEM);
}

// Each case starts from a valid file and spoils one thing. The reader must refuse the file with a
// warning, and the next build must go on as if there were none and leave a good file behind.
TEST_F(Ascension, BadCacheFilesAreIgnoredAndRebuilt) {
    auto knight = hero("KNIGHT", {});
    auto wizard = hero("WIZARD", {});
    const std::string key = "KNIGHT_CLASS_NAME__WIZARD_CLASS_NAME";
    // Each edit spoils a valid file in one way.
    struct Case {
        const char* what;
        // Gets the whole file and the record inside it. It either edits one of them in place and
        // returns an empty text, or returns a text that replaces the file altogether.
        std::function<std::string(engine::Dictionary&, engine::Dictionary&)> spoil;
    };
    // Returns an empty text, which tells the loop to write the edited dictionary back.
    const auto set = [](engine::Dictionary& d, const char* k, const engine::Variant& v) {
        d.set(k, v);
        return std::string();
    };
    // The cases run from broken syntax through wrong types and ranges to values that are well
    // formed but not allowed: a reference to another record, a texture path outside the cache,
    // parents that do not match the pair.
    const Case cases[] = {
        {"not JSON", [](auto&, auto&) { return std::string("{\"pair_key\": "); }},
        {"not an object", [](auto&, auto&) { return std::string("[1, 2]"); }},
        {"other pair", [&](auto& root, auto&) { return set(root, "pair_key", "A__B"); }},
        {"no record", [&](auto& root, auto&) { return set(root, "record", 5); }},
        {"wrong type", [&](auto&, auto& rec) { return set(rec, keys::BASE_HEALTH, "lots"); }},
        {"grade out of range", [&](auto&, auto& rec) { return set(rec, "str_scaling", 99); }},
        {"ability not inline",
         [&](auto&, auto& rec) { return set(rec, "passive", "resources/heroes/warrior"); }},
        {"names a record",
         [&](auto&, auto& rec) { return set(rec, "evil_version", "resources/heroes/warrior"); }},
        {"outside texture", [&](auto&, auto& rec) { return set(rec, "char_texture", "/etc/passwd"); }},
        {"outside part", [&](auto&, auto& rec) { return set(rec, "hero_head", "../../secret.png"); }},
        {"not ascended", [&](auto&, auto& rec) { return set(rec, "ascension_class", false); }},
        {"wrong parents",
         [&](auto&, auto& rec) {
             engine::Array from;
             from.push_back("A");
             return set(rec, "ascended_from", from);
         }},
    };
    for (const Case& c : cases) {
        AscensionManager m(engine::TranslationServer::singleton());
        m.records = game::shared_test_records();
        // Puts a valid file in place, or accepts the one that the case before left behind.
        ASSERT_TRUE(build(m, knight, wizard));
        const std::string file = cache_file(m, key);
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        engine::Dictionary root = engine::JSON::parse(text)->as_dictionary();
        engine::Dictionary record = root.get("record").as_dictionary();
        // If a spoilt file were accepted after all, this name would turn up in the class checked
        // below.
        record.set("char_name", "MARKED");
        std::string replaced = c.spoil(root, record);
        std::ofstream(file, std::ios::trunc) << (replaced.empty() ? engine::JSON::stringify(root) : replaced);

        // A capture for this case alone, so that a warning from an earlier case cannot satisfy the
        // check.
        engine::LogCapture capture;
        EXPECT_FALSE(m.get_prebuilt({knight, wizard})) << c.what;
        EXPECT_TRUE(capture.has_warning("Ignoring ascension cache")) << c.what;
        const Ref<CharClass> rebuilt = build(m, knight, wizard);
        ASSERT_TRUE(rebuilt) << c.what;
        EXPECT_EQ(rebuilt->char_name, "PreKNIGHT SufWIZARD") << c.what;
        EXPECT_TRUE(m.get_prebuilt({knight, wizard})) << c.what << ": the rebuild replaced the file";
    }
}

// A plain file takes the folder's name, so the cache folder cannot be made. The cache only saves
// time: losing it costs a warning that names the file and the error, not the class.
TEST_F(Ascension, FailedCacheWriteWarnsAndStillReturnsTheClass) {
    std::ofstream(dir.file("ascensions")) << "a file where the folder should be";
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    const Ref<CharClass> out = build(m, hero("KNIGHT", {}), hero("WIZARD", {}));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->char_name, "PreKNIGHT SufWIZARD");
    EXPECT_TRUE(log.has_warning("Failed to save ascension cache: "));
    EXPECT_TRUE(log.has_warning("KNIGHT_CLASS_NAME__WIZARD_CLASS_NAME.json (err="));
}

// The cache file is replaced in one step like the game's other files: a disk that fills up in the middle
// of the write leaves the earlier cache file whole, and no half-written file beside it. The warning
// gives the system's reason.
TEST_F(Ascension, AFailedCacheWriteLeavesTheEarlierFileWhole) {
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    auto knight = hero("KNIGHT", {});
    auto wizard = hero("WIZARD", {});
    ASSERT_TRUE(build(m, knight, wizard));
    const std::string file = cache_file(m, "KNIGHT_CLASS_NAME__WIZARD_CLASS_NAME");
    std::ifstream in(file);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(before.empty());
    // In another language the cached class is built again and its file rewritten.
    engine::TranslationServer::singleton().set_locale("fr");
    // The fault strikes at three points: while writing, while flushing to disk and while renaming
    // the finished file. Every failure leaves the old English file in place, so it is still
    // outdated and the next round tries to write again.
    for (engine::FileSystem::Op op :
         {engine::FileSystem::Op::WRITE, engine::FileSystem::Op::FSYNC, engine::FileSystem::Op::RENAME}) {
        engine::FaultInjectingFileSystem faults(engine::FileSystem::real());
        // The replacement is installed for the whole process and lives only in this loop body. It
        // has to be taken out again before the body ends, or later file access would go through a
        // destroyed object.
        engine::FileSystem* previous = engine::FileSystem::set_current(&faults);
        engine::FaultInjectingFileSystem::Fault full;
        full.op = op;
        full.error = engine::ERR_FILE_CANT_WRITE;
        full.os_error = ENOSPC;
        // Limits the fault to the record, so the strip image can still be written.
        full.path_contains = ".json";
        faults.add_fault(full);
        // Drops the messages of earlier rounds, so the warning checked below belongs to this
        // operation.
        log.clear();
        EXPECT_TRUE(build(m, knight, wizard)) << int(op);
        engine::FileSystem::set_current(previous);
        std::ifstream again(file);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
                  before)
            << int(op);
        // The new text goes to a .tmp file beside the record first; after a failure that file has
        // to be removed as well.
        EXPECT_FALSE(fs::exists(file + ".tmp")) << int(op);
        EXPECT_TRUE(log.has_warning("(err=28: No space left on device)")) << int(op);
    }
    engine::TranslationServer::singleton().set_locale("en");
}

// One class, three classes and a pair with a null entry are refused by returning null. The empty
// folder shows that the check comes before anything is written.
TEST_F(Ascension, NotTwoClassesGivesNothing) {
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    Classes one{hero("KNIGHT", {})};
    Classes three{hero("KNIGHT", {}), hero("WIZARD", {}), hero("WIZARD", {})};
    Classes with_null{hero("KNIGHT", {}), Ref<CharClass>()};
    EXPECT_FALSE(m.build_ascended_charclass(one));
    EXPECT_FALSE(m.build_ascended_charclass(three));
    EXPECT_FALSE(m.build_ascended_charclass(with_null));
    EXPECT_FALSE(m.get_ascension_texture(one));
    EXPECT_TRUE(user_files().empty());
}

// --- layered strips ---

engine::Image solid(int w, int h, engine::Color c, int from_row = 0, int to_row = -1) {
    // Rows from from_row up to but not including to_row are filled, and a negative to_row means
    // down to the bottom. The other rows stay as create() left them, transparent, so lower layers
    // show through.
    engine::Image image = engine::Image::create(w, h);
    for (int y = from_row; y < (to_row < 0 ? h : to_row); ++y)
        for (int x = 0; x < w; ++x)
            image.set_pixel(x, y, c);
    return image;
}

// Layers are drawn in list order, each over the ones before. The four here differ in size and
// format, to show which of them decides the size and what happens to parts that stick out or fall
// short.
TEST_F(Ascension, LayeringDrawsBodyArmsHeadClippedToTheBase) {
    const engine::Color red(1, 0, 0, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1);
    engine::Image rgb = engine::Image::create(4, 4, engine::Image::FORMAT_RGB8); // opaque black base
    // The empty image in front stands for a part that could not be read and is passed over, so the
    // 4 x 4 image becomes the base. The 8 x 8 layer is cut to that size and the 2 x 2 layer covers
    // only the corner.
    std::vector<engine::Image> layers{engine::Image(), rgb, solid(8, 8, blue, 1, 3),
                                      solid(2, 2, engine::Color(0, 1, 0, 0.5))};
    const engine::Image out = AscensionManager::layer_images(layers);
    ASSERT_EQ(out.get_width(), 4); // the first readable layer sets the size
    // The base has no alpha channel, so the result must have been converted.
    EXPECT_EQ(out.get_format(), engine::Image::FORMAT_RGBA8);
    // This pixel lies below the blue rows 1 and 2 and outside the green corner.
    EXPECT_EQ(out.get_pixel_rgba32(3, 3), 0x000000ffu); // untouched base
    EXPECT_EQ(out.get_pixel_rgba32(3, 1), 0x0000ffffu); // arms over body
    // Half of the green channel's 1.0 over 0.0 gives 0.5. The base is opaque, so the result stays
    // opaque too.
    const engine::Color half = out.get_pixel(0, 0);     // half-transparent green over black
    EXPECT_NEAR(half.g, 0.5, 0.01);
    EXPECT_NEAR(half.a, 1.0, 0.01);
    EXPECT_TRUE(AscensionManager::layer_images({engine::Image(), engine::Image()}).is_empty());
    (void)red;
    (void)green;
}

// Head, body and arms fill different rows: the head row 0, the arms row 2, the body all four.
// Reading one pixel from each row tells which parent supplied which part.
TEST_F(Ascension, StripFromBodyParts) {
    const auto save = [&](const std::string& name, const engine::Image& image) {
        const std::string path = dir.file(name);
        EXPECT_EQ(image.save_png(path), engine::OK);
        return path;
    };
    const engine::Color red(1, 0, 0, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1), white(1, 1, 1, 1);
    auto knight = hero("KNIGHT", {});
    auto wizard = hero("WIZARD", {});
    knight->art.hero_body = save("k_body.png", solid(8, 4, red));
    knight->art.hero_arms = save("k_arms.png", solid(8, 4, white, 2, 3));
    knight->art.hero_head = save("k_head.png", solid(8, 4, green, 0, 1));
    wizard->art.hero_body = save("w_body.png", solid(8, 4, white));
    wizard->art.hero_arms = save("w_arms.png", solid(8, 4, blue, 2, 3));
    wizard->art.hero_head = dir.file("missing.png"); // unreadable: left out
    { std::ofstream(dir.file("garbage.png")) << "not a png"; }
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    // Reversed on purpose, so that the sorting checked below has something to do.
    Classes pair{wizard, knight};
    const Ref<engine::ImageTexture> tex = m.get_ascension_texture(pair);
    ASSERT_TRUE(tex);
    EXPECT_EQ(pair[0], knight); // put into class order
    const engine::Image& img = tex->image();
    EXPECT_EQ(img.get_pixel_rgba32(0, 0), 0x00ff00ffu); // a's head
    EXPECT_EQ(img.get_pixel_rgba32(0, 1), 0xff0000ffu); // a's body
    EXPECT_EQ(img.get_pixel_rgba32(0, 2), 0x0000ffffu); // b's arms
    // Built once per pair and process.
    Classes again{knight, wizard};
    // Equal pointers mean that the strip was handed out again, not drawn a second time.
    EXPECT_EQ(m.get_ascension_texture(again).get(), tex.get());

    // b prefers its body: head and body from b, arms from a; a missing head is skipped.
    wizard->combination.prefer_body = true;
    // This file exists but holds plain text, so unlike a missing file it is found and then fails
    // to decode.
    wizard->art.hero_head = dir.file("garbage.png");
    // A new manager is needed because the first one has kept its strip for this pair and would
    // return it without looking at the changed preference.
    AscensionManager other(engine::TranslationServer::singleton(), "user://other");
    other.records = game::shared_test_records();
    Classes swapped{knight, wizard};
    engine::LogCapture capture;
    const Ref<engine::ImageTexture> body = other.get_ascension_texture(swapped);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->image().get_pixel_rgba32(0, 0), 0xffffffffu); // b's body, no head drawn
    EXPECT_EQ(body->image().get_pixel_rgba32(0, 2), 0xffffffffu); // a's white arms

    // The built class points at its strip beside the cache record.
    const Ref<CharClass> out = other.build_ascended_charclass(swapped);
    EXPECT_EQ(out->art.char_texture, other.texture_path("KNIGHT_CLASS_NAME__WIZARD_CLASS_NAME"));
    const engine::Image written =
        engine::Image::load_from_file(engine::path::globalize(out->art.char_texture));
    // The strip read back from disk equals the one in memory pixel for pixel, so the class shows
    // the same picture after a restart.
    EXPECT_EQ(written, body->image());
}

// The level is the higher parent's plus one, so 7 and 12 give 13. The wizard is passed first but
// the knight is stored as the first class, since the pair is sorted here as well.
TEST_F(Ascension, CombineCharactersMakesAHeroOneLevelAboveTheHigher) {
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    RNG rng;
    const engine::Dictionary hero_dict =
        m.combine_characters(testing::plain_heroes(rng), hero("WIZARD", {}), 7.0, hero("KNIGHT", {}), 12.0);
    ASSERT_FALSE(hero_dict.is_empty());
    EXPECT_DOUBLE_EQ(hero_dict.get(keys::LEVEL).as_float(), 13.0);
    EXPECT_TRUE(hero_dict.get(keys::IS_ASCENDED).as_bool());
    EXPECT_EQ(hero_dict.get(keys::ASCENDED_CLASS1).as_string(), "KNIGHT_CLASS_NAME");
    EXPECT_EQ(hero_dict.get(keys::ASCENDED_CLASS2).as_string(), "WIZARD_CLASS_NAME");
    // A missing parent gives an empty dictionary, which callers can test for before using the
    // hero.
    EXPECT_TRUE(
        m.combine_characters(testing::plain_heroes(rng), hero("WIZARD", {}), 1.0, Ref<CharClass>(), 1.0)
            .is_empty());
}

// Hero generation reaches the merge through a function stored in its sources. That function takes
// the two classes separately instead of as an array, and the sorted parents show that it follows
// the same rules.
TEST_F(Ascension, PlugsIntoHeroGeneration) {
    HeroGen::Sources sources;
    AscensionManager::plug_into(sources, testing::ascension_builder());
    ASSERT_TRUE(sources.build_ascended_charclass);
    const Ref<CharClass> out = sources.build_ascended_charclass(hero("WIZARD", {}), hero("KNIGHT", {}));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->saved.ascended_from, (std::vector<std::string>{"KNIGHT_CLASS_NAME", "WIZARD_CLASS_NAME"}));
}

// Without a game there is nowhere to record an unlock, so the answer is false even though the last
// argument asks for one.
TEST_F(Ascension, GlossaryWithoutGameStateIsLocked) {
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    EXPECT_FALSE(m.check_glossary_status(nullptr, engine::Variant("A"), engine::Variant("B"), true));
}

// The shipped classes: each with the wizard builds a class with translated names,
// merged abilities whose action blocks line up with their target blocks, and a layered strip.
TEST_F(Ascension, ShippedClassesCombine) {
    auto& ts = engine::TranslationServer::singleton();
    // The real translations are loaded next to the fixture's own entries, since the shipped
    // classes use keys that the fixture does not know.
    ASSERT_EQ(ts.load_folder(engine::path::join(engine::path::data_dir(), "translations")), engine::OK);
    RecordLoader& loader = *game::shared_test_records();
    std::vector<std::string> paths = loader.list_records("resources/heroes", true);
    // Guards the loop below: with an empty or misplaced folder it would run over nothing and pass.
    ASSERT_GT(paths.size(), 20u);
    const Ref<CharClass> wizard = loader.load<CharClass>("resources/heroes/wizard");
    ASSERT_TRUE(wizard);
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    for (const std::string& path : paths) {
        const Ref<CharClass> c = loader.load<CharClass>(path);
        ASSERT_TRUE(c) << path;
        if (c->char_name == "PEASANT_CLASS_NAME" || c->char_name == "TURRET_CLASS_NAME") continue;
        const Ref<CharClass> out = build(m, c, wizard);
        ASSERT_TRUE(out) << path;
        // A key without a translation comes back as the key itself, so a leftover _PREFIX or
        // _SUFFIX in the name points to a missing text.
        EXPECT_FALSE(engine::contains(out->char_name, "_PREFIX") ||
                     engine::contains(out->char_name, "_SUFFIX"))
            << path << ": " << out->char_name;
        for (const Ref<AbilityResource>& a : {out->ability, out->ultimate}) {
            // Actions and targets are matched by position, so both texts must split into the same
            // number of blocks, the empty filler blocks included.
            const engine::Array actions = TagParser::parse_tag_blocks(a->ability_tags);
            const engine::Array targets = TagParser::parse_tag_blocks(a->ability_target_tags);
            EXPECT_EQ(actions.size(), targets.size()) << path << ": " << a->ability_tags;
            EXPECT_FALSE(engine::contains(a->ability_name, "_PRE") ||
                         engine::contains(a->ability_name, "_SUF"))
                << path << ": " << a->ability_name;
        }
        EXPECT_FALSE(out->art.char_texture.empty()) << path;
    }

    // The log has been open since the start of the test, so a single complaint from any of the
    // builds above fails here.
    EXPECT_EQ(log.error_count(), 0u);
    EXPECT_EQ(log.warning_count(), 0u);
}

// Unlocks are kept in the game's progress, so these checks need a fixture with a running game,
// which the one above does not have.
class AscensionGlossary : public testing::GameStateTest {};

// Asking without the last argument only reports the state. With it the pair is unlocked under its
// sorted key, whichever order the classes come in.
TEST_F(AscensionGlossary, PairKeyUnlocksOnce) {
    start();
    AscensionManager m(engine::TranslationServer::singleton());
    m.records = game::shared_test_records();
    auto knight = hero("KNIGHT", {});
    auto wizard = hero("WIZARD", {});
    EXPECT_FALSE(m.check_glossary_status(gm, engine::Variant(wizard), engine::Variant(knight)));
    EXPECT_TRUE(m.check_glossary_status(gm, engine::Variant(wizard), engine::Variant(knight), true));
    EXPECT_TRUE(gm->progress().glossary_unlocks.has(engine::Variant("KNIGHT_CLASS_NAME__WIZARD_CLASS_NAME")));
    const int64_t count = gm->progress().glossary_unlocks.size();
    // Class names work in place of records and lead to the same key, so the second unlock finds
    // the entry and adds none.
    EXPECT_TRUE(m.check_glossary_status(gm, engine::Variant("KNIGHT_CLASS_NAME"),
                                        engine::Variant("WIZARD_CLASS_NAME"), true));
    EXPECT_EQ(gm->progress().glossary_unlocks.size(), count);
    // A first argument that is neither a record nor a name uses two empty names.
    EXPECT_TRUE(m.check_glossary_status(gm, engine::Variant(int64_t{5}), engine::Variant("x"), true));
    // Two empty names joined by the two underscores. The valid second argument is ignored as well,
    // or the key would contain its x.
    EXPECT_TRUE(gm->progress().glossary_unlocks.has(engine::Variant("__")));
}

} // namespace
} // namespace game
