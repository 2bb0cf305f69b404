// The idols of the battle's bosses.
#include "scenes/managers/idol_rewards.h"

#include <algorithm>

#include "engine/core/log.h"
#include "resources/connection_faults.h"
#include "resources/item_resource.h"
#include "resources/keys/profile_keys.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;

IdolRewards::IdolRewards(CharacterManager& director) : director_(director) {}

void IdolRewards::count_boss(Mob* boss_node) {
    GameManager* gm = director_.game();
    // Counts down to zero, so from a start of 5 the fifth boss drops the blueprint. The gap to the
    // next one is chosen at that moment: 10 in a boss rush, otherwise 5, also when there is no
    // game manager.
    if (--bosses_til_idol_ <= 0) {
        drop_blueprint(boss_node);
        bosses_til_idol_ = gm != nullptr && gm->run().boss_rush ? BOSS_RUSH_BOSSES_PER_IDOL : BOSSES_PER_IDOL;
    }
}

void IdolRewards::drop_blueprint(Mob* boss_node) {
    ++blueprints_dropped_;
    if (director_.services().loot_manager) {
        const engine::Vector2 at = boss_node != nullptr ? boss_node->get_position() : engine::Vector2();
        director_.services().loot_manager->spawn_loot(LootManagerInterface::BOSS_IDOL_BLUEPRINT, 1, at,
                                                      false);
        return;
    }
    // With no loot manager nothing can be picked up, so the blueprint is credited at once and the
    // reward is not lost.
    ConnectionFaults::missing("loot manager", "the battle director's idol blueprint");
    add_idol();
}

// Looks each path up once and keeps the answer, since ranking asks for the same names many times.
// A record that can't be loaded is stored under its own path, so it isn't asked for again. The
// returned reference stays valid as more names are added, because an unordered_map doesn't move
// its elements.
const std::string& IdolRewards::_idol_name(const std::string& path) {
    auto found = idol_names_.find(path);
    if (found != idol_names_.end()) return found->second;
    RecordLoader* records = RecordLoader::required(director_.services().records, "the idol rewards");
    const engine::Ref<ItemResource> record = records != nullptr ? records->load<ItemResource>(path) : nullptr;
    return idol_names_.emplace(path, record ? record->item_name : path).first->second;
}

bool IdolRewards::add_idol(bool show_hud) {
    GameManager* gm = director_.game();
    if (gm == nullptr) return false;
    static const StringName false_idols("key_false_idols"), true_falsehoods("mod_true_falsehoods"),
        best_of_both("mod_best_of_both"), temp_false("temp_false_idols");
    const Dictionary& skills = gm->progress().active_skill_tags;
    if (skills.has(false_idols)) {
        // Each blueprint raises temp_false_idols by the sum of the two tags: with key_false_idols
        // at 2 and mod_true_falsehoods at 1 it grows by 3. The blueprint ends there, giving no
        // idol, unless mod_best_of_both is present as well.
        const double add =
            TagParser::number(skills, false_idols) + TagParser::number(skills, true_falsehoods);
        gm->progress().active_skill_tags.set(temp_false, TagParser::number(skills, temp_false) + add);
        if (!skills.has(best_of_both)) return false;
    }
    // The autoplay setting counts only while the run is in idle mode; mod_best_of_both is enough
    // without either.
    const bool automatic =
        (gm->setup().autoplay_settings.get(StringName(keys::autoplay::AUTO_IDOL), false).as_bool() &&
         gm->run().idle_mode) ||
        skills.has(best_of_both);
    if (automatic) {
        std::vector<std::string> candidates;
        std::vector<std::string> owned = director_.services().item_manager != nullptr
                                             ? director_.services().item_manager->get_boss_items()
                                             : std::vector<std::string>{};
        for (const std::string& idol : boss_rewards_)
            if (std::find(owned.begin(), owned.end(), idol) == owned.end()) candidates.push_back(idol);
        // With every offered idol owned the blueprint is used up here and never joins the waiting
        // ones. The check also keeps the draw below from an empty list.
        if (candidates.empty()) return false;
        const std::string choice = _automatic_choice(candidates, skills.has(best_of_both));
        ++added_automatically_;
        if (director_.services().item_manager != nullptr) {
            director_.services().item_manager->add_item(choice);
            director_.services().item_manager->add_icons();
        }
        return false;
    }
    // Read before the count goes up: only the blueprint that takes the count from 0 to 1 announces
    // the button, later ones just change its number.
    const bool reveal = show_hud && waiting_ == 0;
    ++waiting_;
    if (director_.services().hud != nullptr) {
        director_.services().hud->update_idols_remaining(waiting_);
        if (reveal) director_.services().hud->idol_ready();
    }
    return true;
}

void IdolRewards::open_choice() {
    // A second press while the window is open does nothing; chosen and cancelled are what clear
    // the flag.
    if (showing_choice_) return;
    for (Hero* h : director_.heroes())
        if (h != nullptr) h->drop_character(true);
    const std::vector<std::string> owned = director_.services().item_manager != nullptr
                                               ? director_.services().item_manager->get_boss_items()
                                               : std::vector<std::string>{};
    // The window opens whenever an idol is left to offer, however many the party owns. With every
    // idol owned no blueprint can be spent: the waiting ones go and the button with them, so the
    // button never stands there doing nothing.
    const bool idol_left =
        std::any_of(boss_rewards_.begin(), boss_rewards_.end(), [&owned](const std::string& p) {
            return std::find(owned.begin(), owned.end(), p) == owned.end();
        });
    if (!idol_left) {
        waiting_ = 0;
        if (director_.services().hud != nullptr) {
            director_.services().hud->update_idols_remaining(0);
            director_.services().hud->idol_done();
        }
        return;
    }
    if (director_.services().idol_choice == nullptr) {
        engine::push_error("CharacterManager: no idol choice service to open for the waiting blueprints");
        return;
    }
    // Set before open is called, so that an answer given straight away from inside it clears the
    // flag instead of being overwritten afterwards.
    showing_choice_ = true;
    if (director_.services().hud != nullptr) director_.services().hud->pause_game(false);
    IdolChoiceInterface::Offer offer;
    offer.pool = boss_rewards_;
    offer.items_to_ignore = owned;
    offer.reused_items = cancelled_items_;
    offer.reused_rerolls = cancelled_rerolls_;
    // The callbacks hold the director weakly and reach this object through it, so an answer that
    // comes after the battle is gone does nothing.
    engine::WeakRef<CharacterManager> self(&director_);
    director_.services().idol_choice->open(
        offer,
        [self](const std::string& item) {
            if (CharacterManager* me = self.get()) me->idols().chosen(item);
        },
        [self](const std::vector<std::string>& items, int64_t rerolls) {
            if (CharacterManager* me = self.get()) me->idols().cancelled(items, rerolls);
        });
}

// The blueprint isn't spent: waiting_ keeps its value, and the items and rerolls are kept for the
// next Offer open_choice builds.
void IdolRewards::cancelled(const std::vector<std::string>& items, int64_t rerolls) {
    cancelled_items_ = items;
    cancelled_rerolls_ = rerolls;
    if (director_.services().hud != nullptr) director_.services().hud->unpause_game();
    showing_choice_ = false;
}

// Spends one blueprint and forgets the cancelled offer, with -1 again meaning that no reroll count
// is remembered. The HUD button is finished only when the last waiting blueprint is gone.
void IdolRewards::chosen(const std::string& item) {
    cancelled_items_.clear();
    cancelled_rerolls_ = -1;
    waiting_ = std::max<int64_t>(waiting_ - 1, 0);
    if (director_.services().hud != nullptr) {
        director_.services().hud->update_idols_remaining(waiting_);
        if (waiting_ == 0) director_.services().hud->idol_done();
    }
    if (director_.services().item_manager != nullptr) {
        director_.services().item_manager->add_item(item);
        director_.services().item_manager->add_icons();
    }
    if (director_.services().hud != nullptr) director_.services().hud->unpause_game();
    showing_choice_ = false;
}

std::string IdolRewards::_automatic_choice(const std::vector<std::string>& candidates, bool any) {
    RNG* streams = director_.random();
    if (streams == nullptr) return "";
    RNG& rng = *streams;
    // The list must not be empty, or the range would run from 0 to -1. add_idol makes sure there
    // is a candidate, and the offer below then holds at least one.
    auto draw = [&rng](const std::vector<std::string>& from) {
        return from[static_cast<size_t>(
            rng.randi_range(RNG::LOOT, 0, static_cast<int64_t>(from.size()) - 1))];
    };
    GameManager* gm = director_.game();
    // With `any` set the priority list and the rerolls are passed over and each candidate is
    // equally open to the draw.
    if (any || gm == nullptr) return draw(candidates);
    // The list holds the idols' names; the candidates are their records' paths.
    const engine::Array priority =
        gm->setup()
            .autoplay_settings.get(StringName(keys::autoplay::IDOL_PRIORITY), engine::Array())
            .as_array();
    // Gives the idol's place on the list, so 0 is the most wanted and larger numbers are less
    // wanted; -1 means it isn't listed.
    auto rank = [&](const std::string& idol) -> int64_t {
        const std::string& name = _idol_name(idol);
        for (int64_t i = 0; i < priority.size(); ++i)
            if (priority[i].as_string() == name) return i;
        return -1;
    };
    // Shuffling a copy and cutting it after three imitates the choice window: of five candidates
    // three form the offer and two are left in `rest` for rerolls.
    engine::Array shuffled;
    for (const std::string& c : candidates)
        shuffled.append(c);
    rng.shuffle(RNG::LOOT, shuffled);
    std::vector<std::string> offer, rest;
    for (int64_t i = 0; i < shuffled.size(); ++i)
        (i < 3 ? offer : rest).push_back(shuffled[i].as_string());
    // Each reroll swaps the offer's worst idol (one off the list first) for an unseen one, until the
    // offer holds the list's first idol.
    int64_t rerolls =
        static_cast<int64_t>(TagParser::number(gm->progress().skill_tags, StringName("reroll")));
    for (; rerolls > 0; --rerolls) {
        int64_t worst = -1, worst_rank = -2;
        bool stop = false;
        for (size_t i = 0; i < offer.size(); ++i) {
            const int64_t r = rank(offer[i]);
            if (r == 0) {
                stop = true;
                break;
            }
            // Nothing is worse than an idol off the list, so the first one found ends the scan.
            if (r == -1) {
                worst = static_cast<int64_t>(i);
                break;
            }
            // The larger place is the worse idol: places 2, 5 and 3 select the second. Starting at
            // -2 lets the first idol looked at set the mark.
            if (r > worst_rank) {
                worst_rank = r;
                worst = static_cast<int64_t>(i);
            }
        }
        if (stop || worst < 0 || rest.empty()) break;
        // The swap leaves both lists the same length. The idol given up lands in `rest`, where a
        // later reroll can draw it again.
        const int64_t pick = rng.randi_range(RNG::LOOT, 0, static_cast<int64_t>(rest.size()) - 1);
        std::swap(offer[static_cast<size_t>(worst)], rest[static_cast<size_t>(pick)]);
    }
    // Takes the smallest place and skips unlisted idols: places 4, -1 and 2 give the third. If
    // none of the offer is on the list, one of it is drawn at random.
    int64_t best = -1;
    for (size_t i = 0; i < offer.size(); ++i) {
        const int64_t r = rank(offer[i]);
        if (r >= 0 && (best < 0 || r < rank(offer[static_cast<size_t>(best)])))
            best = static_cast<int64_t>(i);
    }
    return best >= 0 ? offer[static_cast<size_t>(best)] : draw(offer);
}

} // namespace game
