#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"

namespace game {

class RecordLoader;

// A profile as a player would have it after some play, described by a recipe (tests/profiles/*.json)
// and built from the skill tree's own records, so it stays true when the tree's costs change:
// - the skill points earned are spent on the tree, the cheapest node within reach first (a node is
//   within reach when a node it connects from is taken; a taken node shuts its exclusive partner out;
//   at most the keystones the profile may hold), with a share kept for the stat-ups, each level bought
//   at the stat-up's own price, the cheapest first; what is left stays in the bank;
// - the achievements the recipe names are unlocked (the maps, difficulty steps and classes they open);
// - the lessons are seen, or not.
struct ProfileRecipe {
    std::string name;
    int64_t skill_points = 0;
    double stat_up_share = 0.0;
    std::vector<std::string> achievements;
    bool lessons_seen = false;

    // Reads a recipe file (a JSON object with these keys; "name" defaults to the file's stem). False
    // with a message naming the file and the key on a bad file.
    static bool load(const std::string& path, ProfileRecipe& recipe, std::string& error);
};

// One skill-tree node as the builder sees it.
struct TreeNode {
    int64_t id = 0;
    int64_t cost = 0;
    std::string effect;
    int64_t amount = 0;
    bool keystone = false;
    bool activated = false; // taken from the start (the root)
    std::vector<int64_t> connects_from;
    int64_t exclusive_with = -1;
};

class ReferenceProfiles {
public:
    // The game's skill tree: its layout and its node records.
    static std::vector<TreeNode> game_tree(RecordLoader& records);
    // The nodes a recipe takes on a tree, in the order they are taken, and the points that are left.
    static std::vector<int64_t> spend_on_tree(const std::vector<TreeNode>& tree, int64_t budget,
                                              int64_t max_keystones, int64_t& left);
    // The profile dictionary of a recipe, as the game saves its profile.
    static engine::Dictionary build(const ProfileRecipe& recipe, const std::vector<TreeNode>& tree);
    // The profile of a recipe on the game's own tree, read through a loader of the tool's own.
    static engine::Dictionary build(const ProfileRecipe& recipe);
    // Writes the profile file of a recipe. False with a message when it cannot be written.
    static bool write(const ProfileRecipe& recipe, const std::string& path, std::string& error);
};

} // namespace game
