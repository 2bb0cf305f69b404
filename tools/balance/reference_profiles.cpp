/*
 * Turns a JSON recipe into a complete player profile and writes it out as encoded bytes. Control
 * runs from checking the recipe, through reading the skill tree from its layout and records, to
 * buying nodes and then stat-up levels, and the results are laid over the game's default profile.
 * The tree has to be bought before the stat-ups, because points it leaves over flow on to them or
 * to the bank. Nothing is kept between calls.
 */
#include "reference_profiles.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>

#include "engine/core/array.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/resource_loader.h"
#include "engine/io/var_serializer.h"
#include "resources/record_loader.h"
#include "resources/skill_resource.h"
#include "scenes/objects/skill_node.h"
#include "scenes/objects/skill_panel.h"
#include "scenes/screens/skill_screen.h"
#include "services/game_manager.h"

namespace game {

using engine::Variant;

// Each key is optional and keeps its default when absent, but a key that is present must have the
// right type and range. The first bad key ends the read, so after a false return the recipe may
// already hold the keys checked before it.
bool ProfileRecipe::load(const std::string& path, ProfileRecipe& recipe, std::string& error) {
    std::string text;
    if (engine::FileSystem::read_text(path, text) != engine::OK) {
        error = "cannot read the profile recipe '" + path + "'";
        return false;
    }
    const std::optional<Variant> parsed = engine::JSON::parse(text);
    if (!parsed || !parsed->is_dictionary()) {
        error = "the profile recipe '" + path + "' is not a JSON object";
        return false;
    }
    const engine::Dictionary d = parsed->as_dictionary();
    // Fills in the error and yields false, so a failed check can leave load in a single return
    // statement.
    auto bad = [&](const char* key, const char* what) {
        error = "the profile recipe '" + path + "': \"" + key + "\" " + what;
        return false;
    };
    // Clears what the caller's recipe held, so absent keys get their defaults and achievements are
    // not appended to old ones. An unreadable or non-object file returns earlier and leaves the
    // recipe untouched.
    recipe = ProfileRecipe();
    recipe.name = std::filesystem::path(path).stem().string();
    if (const Variant* v = d.getptr(Variant("name"))) {
        if (!v->is_string() || v->as_string().empty()) return bad("name", "must be a name");
        recipe.name = v->as_string();
    }
    if (const Variant* v = d.getptr(Variant("skill_points"))) {
        if (!v->is_int() || v->as_int() < 0)
            return bad("skill_points", "must be a whole number of at least 0");
        recipe.skill_points = v->as_int();
    }
    if (const Variant* v = d.getptr(Variant("stat_up_share"))) {
        if (!v->is_num() || v->as_float() < 0.0 || v->as_float() > 1.0)
            return bad("stat_up_share", "must be a number from 0 to 1");
        recipe.stat_up_share = v->as_float();
    }
    if (const Variant* v = d.getptr(Variant("achievements"))) {
        if (!v->is_array()) return bad("achievements", "must be a list of achievement tags");
        for (const Variant& tag : v->as_array()) {
            if (!tag.is_string() || tag.as_string().empty())
                return bad("achievements", "must be a list of achievement tags");
            recipe.achievements.push_back(tag.as_string());
        }
    }
    if (const Variant* v = d.getptr(Variant("lessons_seen"))) {
        if (!v->is_bool()) return bad("lessons_seen", "must be true or false");
        recipe.lessons_seen = v->as_bool();
    }
    return true;
}

std::vector<TreeNode> ReferenceProfiles::game_tree(RecordLoader& records) {
    std::vector<TreeNode> tree;
    const std::optional<engine::Dictionary> layout =
        engine::ResourceLoader::load_json(SkillScreen::LAYOUT_PATH);
    // Without a layout the tree is empty; spend_on_tree then buys nothing and hands the whole
    // budget back.
    if (!layout) return tree;
    for (const Variant& entry : layout->get("nodes", engine::Array()).as_array()) {
        if (!entry.is_dictionary()) continue;
        const engine::Dictionary d = entry.as_dictionary();
        const std::string record = d.get("record", "").as_string();
        if (record.empty()) continue; // a blank node gives nothing
        const engine::Ref<SkillResource> skill = records.load<SkillResource>(record);
        if (!skill) continue;
        TreeNode node;
        node.id = d.get("id", int64_t{-1}).as_int();
        const int64_t override_cost = d.get("skill_cost_override", int64_t{-1}).as_int();
        // Only a positive override replaces the record's price: 3 costs 3, while 0, a negative
        // value or a missing key falls back to unlock_cost.
        node.cost = override_cost > 0 ? override_cost : skill->unlock_cost;
        node.effect = skill->skill_effect;
        node.amount = skill->skill_amount;
        node.keystone = d.get("is_keystone", false).as_bool();
        node.activated = d.get("activated", false).as_bool();
        for (const Variant& from : d.get("connects_from", engine::Array()).as_array())
            node.connects_from.push_back(from.as_int());
        // A negative value stands for no partner; spend_on_tree shuts a node out only for ids of 0
        // and above.
        node.exclusive_with = d.get("exclusive_with", int64_t{-1}).as_int();
        tree.push_back(node);
    }
    return tree;
}

// Buys greedily, rescanning the whole tree on each pass because a purchase can open new nodes or
// shut one out. Take a budget of 5, an activated root, nodes 1 (cost 2) and 2 (cost 4) connected
// from the root, and node 3 (cost 1) connected from node 1: it buys 1, then 3, and stops at 2 with
// 2 points left.
std::vector<int64_t> ReferenceProfiles::spend_on_tree(const std::vector<TreeNode>& tree, int64_t budget,
                                                      int64_t max_keystones, int64_t& left) {
    std::set<int64_t> taken;
    std::set<int64_t> shut_out;
    // Activated nodes open their neighbours like bought ones, but cost nothing and are not in the
    // returned list.
    for (const TreeNode& n : tree)
        if (n.activated) taken.insert(n.id);
    std::vector<int64_t> bought;
    int64_t keystones = 0;
    left = budget;
    for (;;) {
        const TreeNode* next = nullptr;
        for (const TreeNode& n : tree) {
            if (taken.count(n.id) || shut_out.count(n.id)) continue;
            if (n.keystone && keystones >= max_keystones) continue;
            const bool reachable =
                n.connects_from.empty() || std::any_of(n.connects_from.begin(), n.connects_from.end(),
                                                       [&](int64_t from) { return taken.count(from) > 0; });
            if (!reachable) continue;
            // Equal costs go to the lower id, so the result does not hang on the order of nodes in
            // the layout.
            if (next == nullptr || n.cost < next->cost || (n.cost == next->cost && n.id < next->id))
                next = &n;
        }
        // When the cheapest candidate is too dear, so are the others, and nothing cheaper can open
        // up without a purchase. Each pass that goes on adds a node to taken, so the loop must
        // end.
        if (next == nullptr || next->cost > left) break;
        left -= next->cost;
        taken.insert(next->id);
        bought.push_back(next->id);
        if (next->keystone) ++keystones;
        if (next->exclusive_with >= 0) shut_out.insert(next->exclusive_with);
    }
    return bought;
}

engine::Dictionary ReferenceProfiles::build(const ProfileRecipe& recipe) {
    RecordLoader records;
    return build(recipe, game_tree(records));
}

engine::Dictionary ReferenceProfiles::build(const ProfileRecipe& recipe, const std::vector<TreeNode>& tree) {
    engine::Dictionary profile = GameManager::profile_defaults();
    int64_t max_keystones = SkillScreen::BASE_KEYSTONES;
    for (const std::string& tag : recipe.achievements)
        if (tag == SkillScreen::QUEST_4 || tag == SkillScreen::QUEST_5) ++max_keystones;

    // The cast drops the fraction in the tree's favour: 25 points at a share of 0.3 give 7.5, so 7
    // go to stat-ups and 18 to the tree.
    const auto stat_budget =
        static_cast<int64_t>(static_cast<double>(recipe.skill_points) * recipe.stat_up_share);
    int64_t left = 0;
    const std::vector<int64_t> bought =
        spend_on_tree(tree, recipe.skill_points - stat_budget, max_keystones, left);
    engine::Array unlocked;
    engine::Dictionary saved;
    for (int64_t id : bought) {
        // The search finds a node for each id, since spend_on_tree returns only ids from this same
        // tree; that is why node is used without a test against end().
        const auto node =
            std::find_if(tree.begin(), tree.end(), [id](const TreeNode& n) { return n.id == id; });
        unlocked.push_back(id);
        saved.set(id, engine::Dictionary{{"node_name", SkillNode::NAME_PREFIX + std::to_string(id)},
                                         {"skill_name", node->effect},
                                         {"levels", int64_t{1}},
                                         {"value_per_level", node->amount}});
    }
    // The stat-ups: the cheapest next level each time, at the stat-up's own price.
    engine::Dictionary levels;
    // Points the tree could not use join the stat-up budget: with 7 set aside and 2 left over, 9
    // can be spent here.
    int64_t stat_left = stat_budget + left;
    for (;;) {
        std::string_view cheapest;
        int64_t price = std::numeric_limits<int64_t>::max();
        for (std::string_view key : SkillPanel::SKILL_KEYS) {
            const int64_t level = levels.get(Variant(key), int64_t{0}).as_int();
            const int64_t cost = SkillPanel::cost_for_level(key, level);
            if (cost < price) {
                price = cost;
                cheapest = key;
            }
        }
        // A stat budget of 0 buys no levels even if the tree left points over, so those stay in
        // the bank. Otherwise buying stops once the cheapest next level costs more than what
        // remains.
        if (stat_budget == 0 || cheapest.empty() || price > stat_left) break;
        stat_left -= price;
        levels.set(Variant(cheapest), levels.get(Variant(cheapest), int64_t{0}).as_int() + 1);
    }

    // Both totals record all the points earned, spent or not, while "skill_points" holds only the
    // unspent rest.
    profile.set("total_skill_points_earned", recipe.skill_points);
    profile.set("full_game_skill_points_earned", recipe.skill_points);
    profile.set("skill_points", stat_left);
    profile.set("unlocked_skills", unlocked);
    profile.set("saved_skill_dict", saved);
    profile.set("infinite_skill_levels", levels);
    engine::Array achieved;
    for (const std::string& tag : recipe.achievements)
        achieved.push_back(tag);
    profile.set("achievements", engine::Dictionary{{"Locked", engine::Array()}, {"Unlocked", achieved}});
    // When the lessons are not seen, "tutorial" is left as profile_defaults gives it.
    if (recipe.lessons_seen) {
        engine::Dictionary lessons;
        for (std::string_view flag : GameManager::TUTORIAL_FLAGS)
            lessons.set(std::string(flag), true);
        profile.set("tutorial", lessons);
    }
    return profile;
}

bool ReferenceProfiles::write(const ProfileRecipe& recipe, const std::string& path, std::string& error) {
    const engine::PackedByteArray bytes = engine::encode_var(build(recipe));
    if (engine::FileSystem::write_file(path, bytes.data(), bytes.size()) != engine::OK) {
        error = "cannot write the profile '" + path + "'";
        return false;
    }
    return true;
}

} // namespace game
