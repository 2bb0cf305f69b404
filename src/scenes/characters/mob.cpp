/*
 * Builds enemy units from class records and runs them through entrance, fight and exit, with extra
 * paths for bosses and the final boss. define_mob does the building: class values first, then
 * special type, quiet evolution, health multipliers and records. A mob can be defined again for
 * another life, so connections, boss bar and tints are reset there and containers are reused. The
 * final boss moves on through low_health_reached, which calls phase_change; timed steps run as
 * coroutines that wait for an animation or a delay. While such a transition plays, the active flag
 * is off, and most handlers test it first. _process copies the unit's health display to the boss
 * bar.
 */
#include "scenes/characters/mob.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/random/global_rng.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/store_stats_interface.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/data_catalog.h"
#include "resources/hero_gen.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "resources/tree_servers.h"
#include "scenes/characters/ability_pools.h"
#include "scenes/characters/character_names.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// Both tables are indexed by the special type, so a new type needs an entry in each at the same
// position. Entry 0 is the untyped mob: no passive and a white tint.
constexpr std::array<std::string_view, 6> TYPE_PASSIVES{
    "", "fire_type", "ice_type", "lightning_type", "curse_type", "doom_type"};
constexpr std::array<engine::Color, 6> TYPE_TINTS{
    engine::Color(1.0f, 1.0f, 1.0f),          engine::Color::from_rgba8(255, 69, 0),
    engine::Color::from_rgba8(135, 206, 250), engine::Color::from_rgba8(30, 144, 255),
    engine::Color::from_rgba8(169, 169, 169), engine::Color::from_rgba8(112, 128, 144),
};

// Fills an empty animation list with "stab", one per action.
void fill_default_animations(Array& animations, const Array& actions) {
    // A list that already has entries is left alone, even when it is shorter than the action list.
    // With three actions an empty list becomes three times "stab".
    if (!animations.is_empty()) return;
    for (int64_t i = 0; i < actions.size(); ++i)
        animations.append(Variant("stab"));
}

} // namespace

Mob::Mob() : Character(Kind::MOB) {
    create_gauges(false);
    auto* ult = create_child<engine::Timer>("UltTimer");
    ult->set_one_shot(true);
    ult->set_clock(engine::Clock::GAME);
    timers().set_ult_timer(ult);
    set_process_unhandled_input(true);
    timers().passive_timer()->timeout.connect(this, [this] { _on_passive_timer_timeout(); });
}

Mob::~Mob() = default;

// The director connection is dropped before it is made again, because a mob can enter the tree
// more than once and character_manager may differ by then.
void Mob::_enter_tree() {
    Character::_enter_tree();
    if (GameManager* gm = _gm()) gm->settings_changed.connect(this, [this] { new_settings(); });
    // A unit entering play may be the target this mob is waiting for.
    director_connection_.disconnect();
    if (character_manager != nullptr)
        director_connection_ =
            character_manager->new_character_added.connect(this, [this] { new_character_added(); });
    visuals().set_original_position(visuals().sprite_offset());
    new_settings();
}

// Applies the player's bar transparency, with the setting's start value when none was saved. A
// hidden health display is left untouched, which is why define_mob's visible bosses and plain mobs
// both pass through the same test.
void Mob::new_settings() {
    GameManager* gm = _gm();
    if (gm == nullptr || !health_display().shown()) return;
    health_display().set_shown_alpha(gm->settings()
                                         .get(keys::setting::HP_BAR_TRANSPARENCY,
                                              keys::setting_start_value(keys::setting::HP_BAR_TRANSPARENCY))
                                         .as_float());
}

Array Mob::roll_grades(RNG& rng, const CharClass& cls, bool boss) {
    Array out;
    roll_grades_into(out, rng, cls, boss);
    return out;
}

// Fills the grades into an array the caller keeps. The storage is reused while this is its sole
// holder; a shared array is replaced by a new one, so the other holder's grades do not change.
void Mob::roll_grades_into(Array& out, RNG& rng, const CharClass& cls, bool boss) {
    const auto grades = HeroGen::class_grades(cls);
    if (out.reference_count() == 1)
        out.clear();
    else
        out = Array();
    out.reserve(static_cast<int64_t>(grades.size()));
    for (int64_t grade : grades) {
        // The boss raise comes before the roll, so a boss grade one below GRADE_A becomes GRADE_A
        // and can then still rise to GRADE_S.
        if (boss) grade += 1;
        // The raise changes the mob's growth, so it follows the run's seed.
        if (grade == GRADE_A && rng.randi_range(RNG::SPAWNING, 0, GRADE_RAISE_ROLL_MAX) < 1) grade = GRADE_S;
        out.append(grade);
    }
}

// The first case that fits wins and the multipliers are not combined: a sidekick that spawns while
// the final boss is active gets the final battle's multiplier, not its own.
double Mob::boss_health_multiplier(bool final_boss, bool battle_mode, bool is_sidekick,
                                   bool final_boss_active) {
    if (final_boss) return battle_mode ? FINAL_BOSS_BATTLE_HP_MULT : FINAL_BOSS_HP_MULT;
    if (final_boss_active) return FINAL_BATTLE_BOSS_HP_MULT;
    if (is_sidekick) return SIDEKICK_HP_MULT;
    return BOSS_HP_MULT;
}

// Sets the mob up from mob_resource, which must be assigned before the call; without it nothing
// changes. The order matters: later steps multiply or add to what earlier ones set, and health is
// applied after the last multiplier.
void Mob::define_mob() {
    if (!mob_resource) {
        engine::push_error("Mob defined without a class record.");
        return;
    }
    const CharClass& cls = *mob_resource;
    GameManager* gm = _gm();
    const bool battle_mode = gm != nullptr && gm->run().game_mode == GameManager::BATTLE;
    const bool adventure_mode = gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE;

    // Visible, with its own health display and a white tint, and counted in play.
    set_visible(true);
    health_display().set_shown(true);
    boss_hp_bar = nullptr;
    visuals().set_sprite_modulate(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    count_in_play();
    sprite_holder_visible = false;
    presence().set_flying(cls.flying);

    // The mob scene's pool of the final boss's attacks.
    if (is_final_boss && loadout().ultimate_ablities().empty())
        if (RecordLoader* records = RecordLoader::required(record_loader(), "the final boss's attacks"))
            loadout().set_ultimate_ablities(AbilityPools::final_boss_pool(*records));

    // Entrance.
    intro_connection_.disconnect();
    // In battle mode the end of the intro makes the final boss active through battle_ender_ready.
    // In adventure mode it vanishes after the intro instead, and teleport_in makes it active
    // later.
    if (is_final_boss) {
        play_animation("final_boss_intro");
        if (adventure_mode) {
            queue_animation("final_boss_vanish");
        } else {
            intro_connection_ = animation_finished.connect(this, [this](const std::string& name) {
                if (std::string_view(name) == std::string_view("final_boss_intro")) battle_ender_ready(name);
            });
        }
    } else if (is_boss) {
        play_animation("boss_fall");
    } else if (presence().flying() || jumps_in()) {
        // The entrance decides when the mob enters play, so the run's seed picks it.
        play_animation("jump_in");
    } else {
        play_animation("run_in");
    }
    // Marks the entrance as running whichever animation was picked above.
    presence().set_entering_play(true);

    // Sprite.
    // Interned: every record of this unit copies the path without making a string.
    char_sprite = Variant(StringName(cls.art.char_texture));
    glow_visible = cls.art.emissive;
    glow_padding = cls.art.emissive ? GLOW_PADDING : 0.0;
    glow_color = cls.art.emissison_color;

    // Class values, growth and abilities; then the special type.
    _define_from_class(cls);
    // Must follow _define_from_class, since it adds its tag to the passive_tags that step fills
    // from the class's passive.
    _apply_special_type(cls);
    if (is_summon) passive_tags.set(StringName(keys::status::SUMMONED), true);

    // A boss of a hero class evolves at once, quietly.
    if (has_evolved) {
        // A missing evolved texture is reported but does not stop the evolution; the mob then
        // keeps whatever syn_sprite it had.
        if (cls.art.syn_texture.empty()) {
            engine::push_error(NO_SYNERGY_TEXTURE_MESSAGE);
        } else {
            syn_sprite = Variant(StringName(cls.art.syn_texture));
        }
        _evolve_quietly();
    }

    // Health and size.
    max_health *= hp_multiplier;
    current_health = max_health;
    growth().set_base_max_health(max_health);
    // Bosses get their own scale further down, so a tough boss that is not the final one ends with
    // the boss or sidekick scale.
    unit_scale = is_tough ? TOUGH_SCALE : NORMAL_SCALE;
    const double difficulty = gm != nullptr ? gm->run().difficulty_mod : 1.0;
    const bool final_boss_active = gm != nullptr && gm->battle().active_final_boss;

    // A boss that is not the final boss.
    if (is_boss && !is_final_boss) {
        unit_scale = sidekick ? SIDEKICK_SCALE : BOSS_SCALE;
        double mult = boss_health_multiplier(false, battle_mode, sidekick, final_boss_active);
        // The passive multiplies on top of the boss multiplier instead of replacing it.
        if (passive_tags.has(StringName("infernal_strength"))) mult *= INFERNAL_STRENGTH_MULT;
        // With max_health 200, a multiplier of 3 and a difficulty of 1.5 the boss gets 900. Both
        // base values below take the same number, so later stat work starts from the raised
        // health.
        max_health = max_health * mult * difficulty;
        growth().set_base_health(max_health);
        growth().set_base_max_health(max_health);
        // Adjusts the speed _define_from_class just set from the class record, so it does not
        // build up over several lives.
        if (final_boss_active) casting().set_ult_speed(casting().ult_speed() * FINAL_BATTLE_ULT_SPEED_MULT);
        // A boss made from a hero class is announced under its synergy name, other bosses under
        // their class name.
        const std::string name_key = cls.is_hero ? cls.synergy_name : cls.char_name;
        const std::string suffix = fmt::format(" {} {}", tree_texts(*this, "the mob").translate("LVL"),
                                               DataCatalog::num_to_string(level, number_style()));
        // The bar is taken before change_health sets the final health; _process notices the
        // differing text and fill and passes them on.
        _take_boss_bar(name_key, suffix);
    }

    // The final boss.
    if (is_final_boss) {
        ability_text_offset = FINAL_BOSS_TEXT_OFFSET;
        max_health = max_health * boss_health_multiplier(true, battle_mode, false, false) * difficulty;
        growth().set_base_health(max_health);
        growth().set_base_max_health(max_health);
        // Dropped first so that a mob defined again does not run phase_change twice for one
        // signal.
        phase_connection_.disconnect();
        phase_connection_ = low_health_reached.connect(this, [this] { phase_change(); });
        main_sprite_visible = false;
        shadow_width = FINAL_BOSS_SHADOW_WIDTH;
    }

    // Comes after every multiplier above, so the mob starts with its current health equal to its
    // final maximum.
    change_health(max_health, max_health);

    // Statistics.
    init_stats();
    const Variant class_name(cls.char_name);
    battle_stats.set(StringName(keys::HERO_ID), class_name);
    battle_stats.set(StringName(keys::HERO_NAME), class_name);
    battle_stats.set(StringName(keys::CHARACTER_CLASS), class_name);
    battle_stats.set(StringName(keys::CHARACTER_TEXTURE), Variant(cls.art.char_texture));
    battle_stats.set(StringName(keys::START_LVL), level);
    battle_stats.set(StringName(keys::END_LVL), level);
    // The log buffer is made once and kept for later lives; its name, class and texture are
    // written anew each time.
    if (!combat_log) combat_log = engine::make_ref<CombatLogBuffer>(CombatLogBuffer::DEFAULT_MAX_EVENTS);
    combat_log->char_name = hero_name;
    combat_log->char_class = character_class_name;
    combat_log->char_texture = char_sprite;
    battle_stats.set(StringName(keys::COMBAT_LOG), Variant(combat_log));

    // The timer drives _on_passive_timer_timeout, which does nothing until the mob is active, so
    // it may start during the entrance.
    if (timers().passive_timer() != nullptr) timers().passive_timer()->start(1.0);
}

// The chance is 1 in JUMP_IN_ROLL_MAX + 1. define_mob asks after the boss and flying cases, so
// those mobs use up no roll; without a generator the answer is no and the mob runs in.
bool Mob::jumps_in() const {
    RNG* rng = random();
    return rng != nullptr && rng->randi_range(RNG::SPAWNING, 0, JUMP_IN_ROLL_MAX) < 1;
}

// Copies the class record into the mob and rolls what varies from mob to mob. Every later step of
// define_mob builds on these values.
void Mob::_define_from_class(const CharClass& cls) {
    row = cls.char_row;
    casting().set_charge_speed(cls.charge_speed);
    casting().set_ult_speed(cls.ult_speed);
    growth().set_base_health(static_cast<double>(cls.growth.base_health));
    character_class_name = cls.char_name;

    // Growth.
    if (RNG* rng = random()) {
        // Grades come from the spawning stream and stats from the stats stream, so adding or
        // moving a roll shifts the results that follow it in that stream for the same seed.
        roll_grades_into(growth().scaling_array(), *rng, cls, is_boss);
        // Starts again from the class's base health, so multipliers from an earlier life do not
        // carry over into define_mob's new ones.
        max_health = growth().base_health();
        const CharacterNames& n = character_names();
        for (const StringName& stat : n.stat_names)
            growth().stats().set(
                stat, static_cast<double>(rng->randi_range(RNG::STATS, STAT_ROLL_MIN, STAT_ROLL_MAX)));
        ensure_stat_biases();
        // Levels are added after the rolls because their gains go by the grades in the scaling
        // array.
        add_levels(growth().starting_level(), growth().scaling_array());
    }

    // Abilities.
    loadout().set_passive(cls.passive);
    loadout().set_ability(cls.ability);
    loadout().set_ultimate(cls.ultimate);
    loadout().set_synergy_ability(cls.synergy_ability);
    // The action lists are the shared parses of their texts (read-only, as a hero's); the tags the
    // mob changes as its own are copied into the room it kept from its last life.
    const auto blocks_of = [](const engine::Ref<AbilityResource>& a, bool target) {
        // A missing ability gives the shared empty blocks, so callers need no null test of their
        // own.
        if (!a) return TagParser::no_tag_blocks();
        return TagParser::cached_tag_blocks(target ? a->ability_target_tags : a->ability_tags);
    };
    const auto has_action = [](const engine::Ref<AbilityResource>& a) {
        // A record named "None" stands for no action and is treated like a missing one.
        return a && a->ability_name != "None";
    };
    TagParser::copy_cached_tags(passive_tags, loadout().passive() ? loadout().passive()->ability_tags : "");
    TagParser::intern_text_values(passive_tags);
    loadout().set_ability_tags(blocks_of(loadout().ability(), false));
    loadout().set_ability_target_tags(blocks_of(loadout().ability(), true));
    TagParser::parse_animation_names_into(loadout().ability_animation(),
                                          loadout().ability() ? loadout().ability()->ability_animation : "");
    const bool synergy = has_action(loadout().synergy_ability());
    loadout().set_syn_ability_tags(synergy ? blocks_of(loadout().synergy_ability(), false)
                                           : TagParser::no_tag_blocks());
    loadout().set_syn_ability_target_tags(synergy ? blocks_of(loadout().synergy_ability(), true)
                                                  : TagParser::no_tag_blocks());
    TagParser::parse_animation_names_into(loadout().syn_ability_animation(),
                                          synergy ? loadout().synergy_ability()->ability_animation : "");
    if (synergy) loadout().set_syn_ability_sfx(loadout().synergy_ability()->ability_sfx);
    const bool ultimate = has_action(loadout().ultimate());
    loadout().set_ultimate_tags(ultimate ? blocks_of(loadout().ultimate(), false)
                                         : TagParser::no_tag_blocks());
    loadout().set_ultimate_target_tags(ultimate ? blocks_of(loadout().ultimate(), true)
                                                : TagParser::no_tag_blocks());
    TagParser::parse_animation_names_into(
        loadout().ultimate_animation(), loadout().ultimate() ? loadout().ultimate()->ability_animation : "");
    TagParser::copy_cached_tags(weaknesses, cls.weaknesses);
    TagParser::copy_cached_tags(resistances, cls.resistances);
    category = cls.category;

    // An action without animations plays "stab".
    fill_default_animations(loadout().ability_animation(), loadout().ability_tags());
    // The tag lists must be set by now, since their length decides how many "stab" entries an
    // empty animation list gets.
    fill_default_animations(loadout().ultimate_animation(), loadout().ultimate_tags());
    loadout().set_ability_sfx(loadout().ability() ? loadout().ability()->ability_sfx : 0);
    loadout().set_ultimate_sfx(loadout().ultimate() ? loadout().ultimate()->ability_sfx : 0);
    recache_ability();
}

// Swaps in the synergy ability without Hero's partner and payment steps. A class without such an
// ability keeps its normal one, yet still counts as evolved when the stats are worked out.
void Mob::_evolve_quietly() {
    // The evolved form fights with the synergy ability (no partner, no pop-up, no shake).
    has_evolved = true;
    if (loadout().synergy_ability() && loadout().synergy_ability()->ability_name != "None") {
        loadout().set_ability(loadout().synergy_ability());
        loadout().set_ability_tags(loadout().syn_ability_tags());
        loadout().set_ability_target_tags(loadout().syn_ability_target_tags());
        loadout().set_ability_animation(loadout().syn_ability_animation());
        // The synergy animations were copied as parsed, without defaults, so an empty list has to
        // be filled here against the synergy tags.
        fill_default_animations(loadout().ability_animation(), loadout().ability_tags());
        loadout().set_ability_sfx(loadout().syn_ability_sfx());
        recache_ability();
    }
    recalculate_stats();
}

// Settles the mob's type: one set in the loadout wins, otherwise the class's default applies. The
// result is written back, so the loadout holds the type in use.
void Mob::_apply_special_type(const CharClass& cls) {
    int64_t special_type = loadout().special_type();
    if (special_type == SPC_NONE && cls.default_type != SPC_NONE) special_type = cls.default_type;
    // The type is used as an index into both tables, so a value outside SPC_NONE to DOOM falls
    // back to no type first.
    if (special_type < SPC_NONE || special_type > DOOM) special_type = SPC_NONE;
    loadout().set_special_type(special_type);
    emitting_index = special_type;
    special_tint = engine::Color::white();
    // The tint marks a type that differs from the class's own. Type 1 on a class whose default is
    // 0 gets the tint (255, 69, 0) and the tag "fire_type"; on a class whose default is 1 it gets
    // the tag but stays white.
    if (special_type != cls.default_type) special_tint = TYPE_TINTS[static_cast<size_t>(special_type)];
    if (special_type != SPC_NONE)
        passive_tags.set(StringName(TYPE_PASSIVES[static_cast<size_t>(special_type)]), int64_t{1});
}

// Asks the battle for a large bar and fills in name and health.
void Mob::_take_boss_bar(const std::string& name_key, const std::string& suffix) {
    // The HUD has five bars; a boss that finds none keeps its own small bar.
    BossBar* bar = battle != nullptr ? battle->get_new_bossbar() : nullptr;
    if (bar == nullptr) return;
    boss_hp_bar = bar;
    bar->set_name(name_key, suffix);
    // Remembers the fill just sent, so _process sends it again when it changes and not on every
    // frame.
    mirrored_health_percent_ = health_display().bar_value();
    bar->set_health_percent(health_display().bar_value());
    battle->boss_arrived(bar);
}

// Can be called more than once: the pointer is cleared before the battle is told, so a second call
// finds no bar and the battle hears of it once.
void Mob::_release_boss_bar() {
    if (boss_hp_bar == nullptr) return;
    BossBar* bar = boss_hp_bar;
    boss_hp_bar = nullptr;
    if (battle != nullptr) battle->boss_left(bar);
}

// Raises the level and does not lower it: a target of 30 adds 5 levels at level 25 and nothing at
// level 32.
void Mob::_raise_level_to(double target_level) {
    const double levels = target_level - level;
    if (levels > 0.0) add_levels(levels, growth().scaling_array());
}

// Changes the maximum and both base values but not the current health, so callers follow it with
// change_health to fill the mob up.
void Mob::_scale_health_base(double factor) {
    max_health *= factor;
    growth().set_base_health(max_health);
    growth().set_base_max_health(max_health);
}

void Mob::_clear_statuses() {
    clear_statuses();
}

// Ends on the named animation and ignores others that finish in between. It waits for the next
// such signal, so the animation must not have ended before the wait begins. The name is taken by
// value because the coroutine keeps running after the caller's string may be gone.
engine::Task Mob::_wait_animation(std::string name) {
    while (true) {
        std::string ended = co_await engine::wait_signal(animation_finished);
        if (ended == name) co_return;
    }
}

// --- running away ------------------------------------------------------------------------------

void Mob::leave_via_running_away() {
    GameManager* gm = _gm();
    // Joining needs mind control, a battle and a class record, and spending comes last in the
    // chain, so no supply is used when one of the others is lacking.
    const bool joins = status_tags.has(StringName(keys::status::MIND_CONTROL)) && gm != nullptr &&
                       battle != nullptr && mob_resource && gm->spend_resource("supply_current", 1);
    if (joins) {
        const Dictionary hero = gm->heroes().create_hero(level, false, mob_resource);
        if (hero.is_empty()) {
            // No hero could be made: the supply place is given back.
            gm->change_resource("supply_current", -1);
        } else {
            gm->run().party_array.append(hero);
            battle->spawn_hero_from_dict(hero);
        }
        if (is_boss) {
            // A boss that joined is taken out of the fight at once, so nothing targets it while it
            // leaves.
            active = false;
            presence().set_targetable(false);
            if (presence().frozen()) unfreeze();
        }
    }
    // A boss that leaves frees its bar whether it joined or not.
    if (is_boss) _release_boss_bar();
    ran_away.emit();
    leave_play();
}

void Mob::boss_fall() {
    if (GameManager* gm = _gm()) gm->screen_shake(BOSS_FALL_SHAKE);
}

// --- boss death ----------------------------------------------------------------------------------

void Mob::boss_die(bool play_anim) {
    if (character_manager != nullptr) character_manager->queue_event_report("bosses_killed", 1.0);
    GameManager* gm = _gm();
    const bool fast_forward = gm != nullptr && gm->is_economy_fast_forward_enabled();
    StoreStatsInterface* store = store_stats();
    if (!fast_forward && store != nullptr) store->set_statistic("bosses_killed", int64_t{1});
    // Switched off before any animation, so the dying boss is neither targeted nor treated as
    // fighting while "boss_die" plays.
    active = false;
    presence().set_targetable(false);
    if (presence().frozen()) unfreeze();
    if (play_anim) {
        if (battle != nullptr) battle->play_boss_died();
        play_animation("boss_die");
        // With the animation, the bar and character_died wait for its end in _boss_die_sequence;
        // without it both follow at once below. Each path emits the signal once.
        start_task(_boss_die_sequence(true));
        return;
    }
    _release_boss_bar();
    character_died.emit();
}

engine::Task Mob::_boss_die_sequence(bool /*play_anim*/) {
    co_await _wait_animation("boss_die");
    _release_boss_bar();
    character_died.emit();
}

// --- the final boss ------------------------------------------------------------------------------

void Mob::battle_ender_ready(const std::string& /*anim_name*/) {
    // The intro handler has done its work; a later animation must not start the fight again.
    intro_connection_.disconnect();
    recalculate_stats();
    // This boss fights with a fixed health instead of the one define_mob worked out, set after the
    // stats so that they do not replace it.
    change_health(BATTLE_ENDER_HEALTH, BATTLE_ENDER_HEALTH);
    active = true;
    presence().set_targetable(true);
    _take_boss_bar(mob_resource ? mob_resource->char_name : character_class_name, std::string());
    // The real numbers are hidden on the unit's own display and, if one was free, on the boss bar.
    health_display().set_label(std::string(UNKNOWN_HEALTH_TEXT));
    if (boss_hp_bar != nullptr) boss_hp_bar->set_health_text(std::string(UNKNOWN_HEALTH_TEXT));
}

// Brings the vanished final boss back into the fight, protected for a short time. It first catches
// up with the heroes' average level, then raises its health and fills it, so the refill uses the
// new maximum.
void Mob::teleport_in() {
    if (timers().spawn_protection_timer() != nullptr)
        timers().spawn_protection_timer()->start(TELEPORT_PROTECTION_SEC);
    if (battle != nullptr) _raise_level_to(battle->average_hero_level() + FINAL_BOSS_LEVEL_BONUS);
    _scale_health_base(TELEPORT_HEALTH_MULT);
    recalculate_stats();
    GameManager* gm = _gm();
    if (gm != nullptr) gm->screen_shake(TELEPORT_SHAKE);
    change_health(max_health, max_health);
    active = true;
    presence().set_targetable(true);
    play_animation("final_boss_appear");
    // A bar still held is given back first; taking a second one would leave the first occupied
    // with no pointer to it.
    _release_boss_bar();
    _take_boss_bar(mob_resource ? mob_resource->char_name : character_class_name, std::string());
    if (boss_hp_bar != nullptr)
        boss_hp_bar->set_health_text(DataCatalog::num_to_string(current_health, number_style()) + " / " +
                                     DataCatalog::num_to_string(max_health, number_style()));
    // The id is handed out while boss_phase is 0, so reappearing in a later phase does not ask for
    // another.
    if (gm != nullptr && gm->battle().boss_phase == 0 && character_manager != nullptr)
        character_manager->assign_character_id(this);
}

// Takes the boss out of the fight when its health runs low. Clearing the active flag also guards
// the start: a second signal during the transition returns at once and starts no second sequence.
void Mob::phase_change() {
    if (!active) return;
    if (presence().frozen()) unfreeze();
    active = false;
    presence().set_targetable(false);
    cut_cast_short();
    // A prepared ultimate is dropped along with the cut cast, so it does not fire during the
    // transition.
    casting().set_ultimate_ready(false);
    casting().set_queued_for_ultimate(false);
    start_task(_phase_change_sequence());
}

engine::Task Mob::_phase_change_sequence() {
    GameManager* gm = _gm();
    if (gm == nullptr) co_return;
    if (gm->run().game_mode == GameManager::BATTLE) {
        if (battle != nullptr) battle->set_slowest_game_speed();
        play_animation("vezeveradu_leave_battle");
        co_await _wait_animation("vezeveradu_leave_battle");
        // In battle mode the boss leaves instead of changing phase: it is hidden, reported as dead
        // and sent through boss_die without the usual animation, since the leaving one has just
        // played.
        set_visible(false);
        if (character_manager != nullptr) character_manager->mob_died(this);
        boss_die(false);
        co_return;
    }
    _clear_statuses();
    if (battle != nullptr) _raise_level_to(battle->average_hero_level() + FINAL_BOSS_LEVEL_BONUS);
    const int64_t phase = gm->battle().boss_phase;
    // The first phase does not advance the counter here; phase_one_end does that. The bar is given
    // back because the boss leaves the field until teleport_in takes one again.
    if (phase == 0) {
        _release_boss_bar();
        play_animation("first_phase_transition");
        co_await _wait_animation("first_phase_transition");
    } else if (phase == PHASE_BEFORE_LAST) {
        gm->final_boss_phase_increase();
        play_animation("third_phase_transition");
        // The bar counts up during the animation, before the health itself changes. With a maximum
        // of 1000 and a multiplier of 2 it runs to 2000 / 2000, which is what the scaling after
        // the wait produces. The lower limit on speed_scale keeps the division from reaching zero.
        if (boss_hp_bar != nullptr)
            boss_hp_bar->tween_two_numbers(current_health, max_health, THIRD_PHASE_HEALTH_MULT * max_health,
                                           THIRD_PHASE_HEALTH_MULT * max_health,
                                           THIRD_PHASE_TWEEN_SEC / std::max(speed_scale, MIN_TIMER_SCALE));
        casting().set_current_charge(THIRD_PHASE_CHARGE);
        casting().set_current_ult(THIRD_PHASE_ULT);
        casting().set_ult_speed(THIRD_PHASE_ULT_SPEED);
        // From this phase on the end of each ability picks the next ultimate. The old connection
        // goes first, so one ending does not cause two picks.
        attack_rotation_.disconnect();
        attack_rotation_ = ability_ended.connect(this, [this] { change_boss_attack(true); });
        change_boss_attack(true);
        co_await _wait_animation("third_phase_transition");
        _scale_health_base(THIRD_PHASE_HEALTH_MULT);
        change_health(max_health, max_health);
        recalculate_stats();
        gm->battle().active_boss = true;
        // Set after the animation and the refill, so the boss cannot be hit while its health is
        // still the old one.
        active = true;
        presence().set_targetable(true);
    } else if (phase >= LAST_PHASE) {
        if (battle != nullptr) {
            battle->fadeout_music();
            battle->set_slowest_game_speed();
        }
        final_boss_dying.emit();
        _release_boss_bar();
        if (battle != nullptr) battle->cover_ui();
        play_animation("final_boss_death");
        if (character_manager != nullptr) character_manager->mob_died(this);
    }
}

// Closes the first phase in adventure mode: hides the figure, advances the phase and clears
// statuses. Other modes return at once.
void Mob::phase_one_end() {
    GameManager* gm = _gm();
    if (gm == nullptr || gm->run().game_mode != GameManager::ADVENTURE) return;
    sprite_holder_alpha = 0.0;
    gm->final_boss_phase_increase();
    _clear_statuses();
}

void Mob::teleport_out() {
    play_animation("final_boss_vanish");
}

// The flag is not read; the pick is random with either value.
void Mob::change_boss_attack(bool /*random*/) {
    start_task(_change_boss_attack_sequence());
}

engine::Task Mob::_change_boss_attack_sequence() {
    // The wait lets the ability that just ended settle before the charge is set and the ultimate
    // replaced.
    co_await engine::wait_seconds(BOSS_ATTACK_WAIT_SEC);
    casting().set_current_ult(BOSS_ATTACK_ULT);
    // The scene's pool must hold an ultimate; an empty pool keeps the current one.
    if (loadout().ultimate_ablities().empty()) co_return;
    const int64_t last = static_cast<int64_t>(loadout().ultimate_ablities().size()) - 1;
    RNG* rng = random();
    if (rng == nullptr) co_return;
    // Both ends count: a pool of 4 gives picks from 0 to 3. The pick affects the fight, so it
    // comes from the combat stream and not from the process-wide generator.
    const int64_t pick = rng->randi_range(RNG::COMBAT, 0, last);
    change_ultimate(false, loadout().ultimate_ablities()[static_cast<size_t>(pick)]);
}

// --- animation hooks -----------------------------------------------------------------------------

void Mob::play_boss_sfx(int64_t index) {
    if (battle != nullptr) battle->play_boss_sfx(index);
}

void Mob::shake_screen() {
    play_boss_sfx(RUMBLE_SFX);
    start_task(_shake_sequence());
}

engine::Task Mob::_shake_sequence() {
    for (int64_t i = 0; i < SHAKE_COUNT; ++i) {
        // The first rumble is played by shake_screen, so these two rounds add the second and
        // third.
        if (i == 5 || i == 10) play_boss_sfx(RUMBLE_SFX);
        if (GameManager* gm = _gm()) gm->screen_shake(SHAKE_STRENGTH);
        // No wait follows the last shake, so the sequence lasts one interval less than its number
        // of shakes.
        if (i + 1 < SHAKE_COUNT) co_await engine::wait_seconds(SHAKE_INTERVAL_SEC);
    }
}

void Mob::screen_flash(bool last_one) {
    GameManager* gm = _gm();
    if (last_one) {
        // The kill is reported with the last flash, so earlier flashes of the same death do not
        // count it again.
        if (gm != nullptr) gm->event_report("vezeveradu_killed", 1.0, true);
        shake_screen();
    }
    if (gm != nullptr) gm->screen_flash.emit(last_one);
}

void Mob::spawn_explosions() {
    start_task(_explosion_sequence());
}

engine::Task Mob::_explosion_sequence() {
    for (int64_t i = 0; i < EXPLOSION_COUNT; ++i) {
        // Positions are mere looks, so they come from the process-wide generator and leave the
        // seeded streams untouched.
        engine::RandomNumberGenerator& rng = engine::global_rng();
        const auto x = static_cast<float>(rng.randi_range(EXPLOSION_X_MIN, EXPLOSION_X_MAX));
        const auto y = static_cast<float>(rng.randi_range(EXPLOSION_Y_MIN, EXPLOSION_Y_MAX));
        ++explosions_spawned;
        if (battle != nullptr) battle->spawn_explosion(this, engine::Vector2(x, y));
        // The pause stays at its base value first and then grows by one step per explosion. If
        // EXPLOSIONS_AT_FIRST_WAIT were 10, round 8 would give 0 extra steps and round 12 would
        // give 2.
        const double grown = static_cast<double>(std::max<int64_t>(0, i - EXPLOSIONS_AT_FIRST_WAIT));
        co_await engine::wait_seconds(EXPLOSION_WAIT_SEC + EXPLOSION_WAIT_STEP_SEC * grown);
    }
}

void Mob::change_background(int64_t target) {
    if (battle != nullptr) battle->change_background(target);
}

// --- passive tick and pointer ----------------------------------------------------------------------

void Mob::_on_passive_timer_timeout() {
    if (!active) return;
    GameManager* gm = _gm();
    // In battle mode the final boss follows the heroes upward on each tick. With an average of 20,
    // a bonus of 5 and a multiplier of 2 the target is 50; if the average falls, the boss keeps
    // its level.
    if (is_final_boss && gm != nullptr && gm->run().game_mode == GameManager::BATTLE && battle != nullptr)
        _raise_level_to((battle->average_hero_level() + BATTLE_ENDER_LEVEL_BONUS) * BATTLE_ENDER_LEVEL_MULT);
    if (!tag_manager) return;
    const Dictionary items =
        character_manager != nullptr ? character_manager->get_item_tags(this) : item_tags;
    // The tick returns the statuses as they stand afterwards, and these replace the old set as a
    // whole.
    status_tags = tag_manager->process_status_tick(passive_tags, status_tags, items, level);
}

void Mob::pointer_enter() {
    if (!active) return;
    show_health(POINTER_HEALTH_SEC);
    const auto k = static_cast<float>(POINTER_BRIGHTEN);
    // Brightens the present tint and leaves alpha as it is. pointer_exit sets plain white instead
    // of dividing, so the two calls need not match exactly.
    visuals().set_sprite_modulate(
        engine::Color(visuals().sprite_modulate().r * k, visuals().sprite_modulate().g * k,
                      visuals().sprite_modulate().b * k, visuals().sprite_modulate().a));
}

void Mob::pointer_exit() {
    visuals().set_sprite_modulate(engine::Color::white());
}

void Mob::pointer_left_down() {
    is_clicked = true;
}

void Mob::pointer_left_up() {
    is_clicked = false;
    if (click_timer < CLICK_TIME_LIMIT * speed_scale) magic_clicked.emit(this);
    click_timer = 0.0;
}

void Mob::_process(double delta) {
    Character::_process(delta);
    if (is_clicked && active && click_timer < CLICK_TIME_LIMIT) click_timer += delta;
    // A boss bar mirrors the unit's health text (the battle-mode final boss keeps "??? / ???").
    if (boss_hp_bar != nullptr && !health_display().endless() &&
        health_display().label() != mirrored_health_text_) {
        mirrored_health_text_ = health_display().label();
        boss_hp_bar->set_health_text(health_display().label());
    }
    // ... and its fill follows the unit's own bar.
    if (boss_hp_bar != nullptr && health_display().bar_value() != mirrored_health_percent_) {
        mirrored_health_percent_ = health_display().bar_value();
        boss_hp_bar->set_health_percent(health_display().bar_value());
    }
}

} // namespace game
