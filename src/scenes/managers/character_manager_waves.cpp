// The wave engine, bosses and the booking of deaths.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/scene/timer.h"
#include "resources/connection_faults.h"
#include "resources/item_resource.h"
#include "resources/keys/stat_keys.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "resources/tree_servers.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "services/game_manager.h"
#include "services/game_time.h"

namespace game {

using engine::Dictionary;
using engine::StringName;

namespace {

// v.as_string() == text, without copying the text of a string entry.
bool same_text(const engine::Variant& v, const std::string& text) {
    if (const std::string* s = v.get_if<std::string>()) return *s == text;
    if (const StringName* s = v.get_if<StringName>()) return s->str() == text;
    return v.as_string() == text;
}

} // namespace

// A summon's death is not booked as a lost hero, but it can still set off the revenge bomb below,
// as that test does not look at the hero.
void CharacterManager::hero_died(Character* hero) {
    GameManager* gm = _gm();
    if (hero != nullptr && !hero->is_summon)
        battle_stats.set(StringName("heroes_lost"),
                         battle_stats.get(StringName("heroes_lost"), int64_t{0}).as_int() + 1);
    // The timer serves as the cooldown: while it runs, further deaths trigger nothing. Its length
    // is the number held under key_revenge, raised to at least 0.01 so that the timer gets a
    // positive time.
    if (gm != nullptr && gm->progress().active_skill_tags.has(StringName("key_revenge")) &&
        revenge_timer_->is_stopped()) {
        used_bomb();
        revenge_timer_->start(
            std::max(TagParser::number(gm->progress().active_skill_tags, StringName("key_revenge")), 0.01));
    }
}

// Books a kill towards the mob's glossary entry and then towards ascension. A unit that is no Mob,
// or has no mob_resource, skips the glossary part but still reaches the ascension count.
void CharacterManager::mob_died(Character* mob) {
    GameManager* gm = _gm();
    if (gm == nullptr || mob == nullptr) return;
    auto* m = dynamic_cast<Mob*>(mob);
    const engine::Ref<CharClass> cls = m != nullptr ? m->mob_resource : engine::Ref<CharClass>();
    if (cls) {
        const std::string& name = cls->char_name;
        bool unlocked = false;
        for (int64_t i = 0; i < gm->progress().glossary_unlocks.size(); ++i)
            if (same_text(gm->progress().glossary_unlocks[i], name)) unlocked = true;
        if (!unlocked) {
            const StringName key(name);
            // The first kill only opens the count (so a one-kill record unlocks at the second).
            const bool counted = gm->progress().glossary_counts.has(key);
            // The earlier has() must run before this set, or the first kill would already look
            // counted. With kills_to_unlock at 3, the third kill unlocks; with 1, the first kill
            // stores 1 and the second, at 2, unlocks. Once unlocked, the name is no longer
            // counted.
            const int64_t count = gm->progress().glossary_counts.get(key, int64_t{0}).as_int() + 1;
            gm->progress().glossary_counts.set(key, count);
            if (counted && count >= cls->kills_to_unlock) {
                gm->progress().glossary_unlocks.append(name);
                unlocks_dict.set(
                    key,
                    Dictionary{{StringName("icon"), cls->art.char_texture},
                               {StringName("unlock_text"),
                                tree_texts(*this, "the battle director").translate(name) + " " +
                                    tree_texts(*this, "the battle director").translate("GLOSSARY_UNLOCK")}});
            }
        }
    }
    ascension_.count_kill(1.0);
}

// Flags are only cleared here, never set back to true, so one failing check is enough to lose
// them. A DEF hero clears used_only_str_heroes, an STR hero clears used_only_def_heroes, and a
// hero of another type clears both.
void CharacterManager::check_against_hero_type() {
    int64_t counted = 0;
    for (Hero* h : heroes_) {
        if (!h->active || h->is_summon || h->presence().mind_controlled()) continue;
        ++counted;
        if (h->chara_type != keys::DEF) special_quest_info_.set(StringName("used_only_def_heroes"), false);
        if (h->chara_type != keys::STR) special_quest_info_.set(StringName("used_only_str_heroes"), false);
        if (h->is_ascended) special_quest_info_.set(StringName("no_ascended"), false);
    }
    // Ten counted heroes keep strike_force; the eleventh clears it. Inactive, summoned and
    // mind-controlled heroes were skipped above.
    if (counted > 10) special_quest_info_.set(StringName("strike_force"), false);
}

} // namespace game
