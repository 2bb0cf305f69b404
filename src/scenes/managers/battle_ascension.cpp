// The director's side of ascension. Kills fill a meter while two evolved heroes of the field could
// combine; once it is full the HUD's button opens the ascension screen over the stopped battle, or
// autoplay combines a pair by the player's priority list at once. Each ascension raises the kills the
// next one needs.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/scene_tree.h"
#include "resources/keys/profile_keys.h"
#include "resources/rng.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/managers/battle_ascension.h"
#include "scenes/managers/character_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::StringName;
using engine::Variant;

namespace {

// Shared by is_possible and random_ascend, so the check and the automatic choice go by the same
// field test.
bool evolved_on_field(const Hero* h) {
    return h != nullptr && h->active && h->has_evolved;
}

// The autoplay settings' ascension priority: class names, most wanted first.
std::vector<std::string> ascend_priority(const GameManager& gm) {
    std::vector<std::string> out;
    const Variant list =
        gm.setup().autoplay_settings.get(StringName(keys::autoplay::ASCEND_PRIORITY), Variant());
    // A missing or malformed setting gives an empty list, which leaves the choice of heroes to the
    // shuffle. Entries that are not strings are dropped, so ranks count the names alone.
    if (!list.is_array()) return out;
    const engine::Array a = list.as_array();
    for (int64_t i = 0; i < a.size(); ++i)
        if (a[i].is_string()) out.push_back(a[i].as_string());
    return out;
}

} // namespace

BattleAscension::BattleAscension(CharacterManager& director) : director_(director) {}

bool BattleAscension::is_possible() const {
    const GameManager* gm = director_.game();
    if (gm != nullptr && gm->run().active_map_mods.has(StringName("no_ascensions"))) return false;
    // A set of class records, so two heroes of one class count once. Two heroes of class A and one
    // peasant make no pair: one class and one peasant.
    std::set<const CharClass*> classes;
    int64_t peasants = 0;
    for (const Hero* h : director_.heroes()) {
        if (!evolved_on_field(h)) continue;
        if (h->is_peasant)
            ++peasants;
        else if (h->hero_resource)
            classes.insert(h->hero_resource.get());
    }
    return classes.size() >= 2 || peasants >= 2;
}

// Scales the kills by the idols held, adds them within the goal and shows the share on the HUD. A
// call with 0 changes no kills but still refreshes the HUD, and it can set off autoplay's
// ascension if the meter is already full.
void BattleAscension::increase(double amount) {
    const engine::Dictionary hero_tags =
        director_.item_tags.get(StringName("heroes"), engine::Dictionary()).as_dictionary();
    const int64_t apprentices = hero_tags.get(StringName("idol_of_apprentices"), int64_t{0}).as_int();
    // Each idol adds a quarter: with two, a kill worth 1 counts 1.5.
    if (apprentices > 0) amount *= 1.0 + static_cast<double>(apprentices) * APPRENTICE_BONUS;
    // set_kills_needed takes any number, so the goal is held at 1 or more to keep the division
    // below valid.
    const double goal = static_cast<double>(std::max<int64_t>(kills_needed_, 1));
    kills_ = std::clamp(kills_ + amount, 0.0, goal);
    const double progress = kills_ / goal;
    if (director_.services().hud != nullptr) director_.services().hud->set_ascension_progress(progress);
    GameManager* gm = director_.game();
    // The exact comparison holds because the clamp sets a full meter to goal itself, and a number
    // divided by itself is exactly 1.0.
    if (progress == 1.0 && gm != nullptr && gm->run().idle_mode &&
        gm->setup().autoplay_settings.get(StringName(keys::autoplay::AUTO_ASCEND), false).as_bool()) {
        ++gm->run().spawned_ascensions[0];
        random_ascend();
        // random_ascend does not touch the meter, and no screen is there to signal the end, so
        // finished is called directly to empty it and raise the goal.
        finished();
    }
}

void BattleAscension::pressed() {
    // A second press while a screen is open does nothing. The reference is weak, so it also reads
    // as none once the screen's node is gone.
    if (screen_.get() != nullptr) return;
    if (!is_possible()) {
        // The HUD stopped the battle as its button was pressed: it must not stay stopped.
        if (director_.services().hud != nullptr) {
            director_.services().hud->uncover_ui(true);
            director_.services().hud->ascension_cancelled();
        }
        return;
    }
    for (Hero* h : director_.heroes()) {
        if (h == nullptr) continue;
        h->drop_character(true);
        h->pointer_exit();
    }
    if (director_.services().stage != nullptr) director_.services().stage->set_input_disabled(true);
    std::vector<Hero*> candidates;
    std::vector<Hero*> peasants;
    for (Hero* h : director_.heroes()) {
        if (h == nullptr || !h->has_evolved || h->is_simulacrum) continue;
        (h->is_peasant ? peasants : candidates).push_back(h);
    }
    // Peasants join the list when there are at least two, since a lone one has no partner. Two
    // other heroes and one peasant give two candidates, with two peasants four.
    if (peasants.size() >= 2) candidates.insert(candidates.end(), peasants.begin(), peasants.end());
    // Calling an empty std::function throws, so it is tested first. A missing maker, a null node
    // and a node of another type all end in the branch below.
    std::unique_ptr<engine::Node> node = director_.services().make_ascension_screen
                                             ? director_.services().make_ascension_screen()
                                             : std::unique_ptr<engine::Node>();
    auto* screen = dynamic_cast<AscensionScreenInterface*>(node.get());
    if (screen == nullptr) {
        // Nothing to show the choice on: the battle goes on and the button works again.
        if (director_.services().stage != nullptr) director_.services().stage->set_input_disabled(false);
        if (director_.services().hud != nullptr) {
            director_.services().hud->uncover_ui(true);
            director_.services().hud->ascension_cancelled();
        }
        return;
    }
    if (director_.services().item_manager != nullptr)
        director_.services().item_manager->set_item_bar_visible(false);
    // The candidates and both signals are set while the node is still outside the tree, so the
    // screen enters it ready to use.
    screen->set_candidates(candidates);
    screen->finished_signal().connect(&director_, [this] { finished(); });
    screen->cancelled_signal().connect(&director_, [this] { cancelled(); });
    // The screen stands in the HUD, over the battle and under the HUD's own windows.
    engine::Node* parent = dynamic_cast<engine::Node*>(director_.services().hud);
    if (parent == nullptr || !parent->is_inside_tree())
        parent = director_.get_parent() != nullptr ? director_.get_parent() : &director_;
    // The parent takes ownership of the node; screen_ merely watches it.
    screen_ = engine::WeakRef<engine::Node>(parent->add_child(std::move(node)));
}

// Undoes what pressed switched off and lets the button open a screen again. It drops the reference
// without freeing the node. The automatic ascension comes through here too, with no screen open.
void BattleAscension::_close_screen() {
    screen_ = engine::WeakRef<engine::Node>();
    if (director_.services().item_manager != nullptr)
        director_.services().item_manager->set_item_bar_visible(true);
    if (director_.services().stage != nullptr) director_.services().stage->set_input_disabled(false);
}

void BattleAscension::finished() {
    _close_screen();
    ++done_;
    // 15% more, cut to a whole number, in whole numbers: 400 needs 460 next, not 459.99.
    kills_needed_ = std::max<int64_t>(kills_needed_ * ASCENSION_GROWTH_PERCENT / 100, 1);
    kills_ = 0.0;
    if (director_.services().hud != nullptr) {
        director_.services().hud->ascension_over();
        director_.services().hud->uncover_ui(true);
    }
    // The heroes on the field may have changed, so the check is made afresh. When no pair is left,
    // count_kill ignores kills until tracking starts again.
    tracking_ = is_possible();
    director_.finished_ascending.emit();
}

// Unlike finished, this keeps the kills, the goal and the count of ascensions, so the meter stays
// as it was. It emits the same signal, so a listener hears the end of the choice either way.
void BattleAscension::cancelled() {
    _close_screen();
    if (director_.services().hud != nullptr) {
        director_.services().hud->uncover_ui(true);
        director_.services().hud->ascension_cancelled();
    }
    tracking_ = is_possible();
    director_.finished_ascending.emit();
}

// --- the automatic pair ---------------------------------------------------------------------------

std::string BattleAscension::_priority_name(const Hero* hero) {
    return hero != nullptr && hero->hero_resource ? hero->hero_resource->char_name : std::string();
}

// Shuffles the candidates, then moves those named in the priority list to the front in list order.
// The top one is fixed and its partner is the next that fits. With priority A, B and candidates A,
// A, B, C, the pair is A and B when the records must differ, and A and A otherwise.
BattleAscension::HeroPair BattleAscension::prioritized_pair(RNG& rng, const std::vector<Hero*>& candidates,
                                                            const std::vector<std::string>& priority,
                                                            bool require_different_resources) {
    if (candidates.size() < 2) return {nullptr, nullptr};
    // Indices are shuffled in place of the heroes, because the shuffle works on an engine array.
    // Its order decides between heroes of the same name and among those not on the list.
    engine::Array order;
    for (int64_t i = 0; i < static_cast<int64_t>(candidates.size()); ++i)
        order.append(i);
    rng.shuffle(RNG::SPAWNING, order);
    std::vector<Hero*> shuffled;
    for (int64_t i = 0; i < order.size(); ++i)
        shuffled.push_back(candidates[static_cast<size_t>(order[i].as_int())]);
    std::vector<Hero*> ranked;
    // Keeps a name listed twice from ranking a hero twice, and marks who is left for the pass
    // after the named ones.
    std::vector<bool> taken(shuffled.size(), false);
    for (const std::string& name : priority)
        for (size_t i = 0; i < shuffled.size(); ++i)
            if (!taken[i] && _priority_name(shuffled[i]) == name) {
                taken[i] = true;
                ranked.push_back(shuffled[i]);
            }
    for (size_t i = 0; i < shuffled.size(); ++i)
        if (!taken[i]) ranked.push_back(shuffled[i]);
    Hero* first = ranked.front();
    for (size_t i = 1; i < ranked.size(); ++i)
        if (!require_different_resources || ranked[i]->hero_resource.get() != first->hero_resource.get())
            return {first, ranked[i]};
    // All the candidates share the first one's record although they had to differ, so there is no
    // pair.
    return {nullptr, nullptr};
}

// The better of the two positions, lower being more wanted. With priority A, B, C, a pair of C and
// an unlisted hero ranks 2; a pair with no listed hero ranks 3, the list's size.
int64_t BattleAscension::_pair_priority_rank(const HeroPair& pair, const std::vector<std::string>& priority) {
    int64_t rank = static_cast<int64_t>(priority.size());
    for (const Hero* h : {pair.first, pair.second}) {
        const auto it = std::find(priority.begin(), priority.end(), _priority_name(h));
        if (it != priority.end()) rank = std::min<int64_t>(rank, it - priority.begin());
    }
    return rank;
}

BattleAscension::HeroPair BattleAscension::choose_pair(RNG& rng, const HeroPair& other_pair,
                                                       const HeroPair& peasant_pair,
                                                       const std::vector<std::string>& priority) {
    const bool other_ok = other_pair.first != nullptr && other_pair.second != nullptr;
    const bool peasant_ok = peasant_pair.first != nullptr && peasant_pair.second != nullptr;
    // When neither pair is complete this returns the incomplete peasant pair, so the caller must
    // still check both heroes.
    if (!other_ok) return peasant_pair;
    if (!peasant_ok) return other_pair;
    const int64_t other_rank = _pair_priority_rank(other_pair, priority);
    const int64_t peasant_rank = _pair_priority_rank(peasant_pair, priority);
    if (peasant_rank < other_rank) return peasant_pair;
    if (other_rank < peasant_rank) return other_pair;
    // Equal ranks, including two pairs with no listed hero, are settled by an even draw. No draw
    // is used when the ranks differ.
    return rng.randf(RNG::COMBAT) <= 0.5 ? peasant_pair : other_pair;
}

void BattleAscension::random_ascend() {
    GameManager* gm = director_.game();
    RNG* rng = director_.random();
    if (gm == nullptr || rng == nullptr) return;
    const std::vector<std::string> priority = ascend_priority(*gm);
    std::vector<Hero*> others;
    std::vector<Hero*> peasants;
    for (Hero* h : director_.heroes())
        if (evolved_on_field(h)) (h->is_peasant ? peasants : others).push_back(h);
    // Both calls draw from the same stream, so their order matters: swapping them would change the
    // outcome for a given seed.
    const HeroPair other_pair = prioritized_pair(*rng, others, priority, true);
    const HeroPair peasant_pair = prioritized_pair(*rng, peasants, priority, false);
    const HeroPair pair = choose_pair(*rng, other_pair, peasant_pair, priority);
    if (pair.first == nullptr || pair.second == nullptr) return;
    AscensionManager* const builder = gm->ascensions();
    if (builder == nullptr) return;
    // The combined hero is made while both heroes are still in play. An empty result returns here
    // and leaves them on the field.
    const engine::Dictionary combined =
        builder->combine_characters(gm->heroes(), pair.first->hero_resource, pair.first->level,
                                    pair.second->hero_resource, pair.second->level);
    if (combined.is_empty()) return;
    // The second hero leaves last, after other calls that could have removed it. The weak
    // reference turns that case into a skipped call instead of a dangling pointer.
    const engine::WeakRef<Hero> second(pair.second);
    pair.first->leave_play(true);
    director_.spawn_hero_from_dict(combined, true, false);
    AscensionManager::take_supply_for_ascended(*gm);
    if (Hero* h = second.get()) h->leave_play(true);
}

} // namespace game

namespace game {

// This can start tracking but not end it, and stop_tracking_if_impossible does the reverse.
// Neither touches the kills, so a meter that stops at 120 goes on from 120.
void BattleAscension::start_tracking_if_possible() {
    if (is_possible()) tracking_ = true;
}

void BattleAscension::stop_tracking_if_impossible() {
    // Testing tracking_ first means the HUD is told once, when tracking ends, and not again on
    // later calls.
    if (!tracking_ || is_possible()) return;
    tracking_ = false;
    if (director_.services().hud != nullptr) director_.services().hud->ascension_over();
}

} // namespace game
