/*
 * Builds a hero figure as a tree of nodes, fills in its growth, abilities, tint and statistics
 * from its class record, and then runs its pointer input, drag and drop, aura display and passive
 * tick. Set-up runs on entering the tree and ends one frame later in a coroutine that shows the
 * figure. A drag goes from a held press through `grabbed` to `picked_up`, then to
 * `drop_character`, `_drop_task`, `return_home` and `_return_home_task`. The game manager's
 * `hero_grabbed` and `hero_dropped` signals tell the other heroes when to dim and recover. The
 * node itself stands at its logical place while `sprite_holder` is dragged and glides, so the two
 * positions differ until a glide ends.
 */
#include "scenes/characters/hero.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "engine/scene/tween.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/scene_groups.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/class_key.h"
#include "resources/data_catalog.h"
#include "resources/hero_gen.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/record_enums.h"
#include "resources/rng.h"
#include "resources/strip_frames.h"
#include "resources/tag_parser.h"
#include "scenes/characters/ability_pools.h"
#include "scenes/characters/gauge_bar.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Color;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

namespace {

// The layer is what other areas find this one by, and the mask is what it looks for itself. A mask
// of 0 therefore makes an area that can only be found, and a layer of 0 one that can only look.
engine::Area2D* make_area(engine::Node2D* parent, const char* name, float radius, uint32_t layer,
                          uint32_t mask) {
    auto* area = parent->create_child<engine::Area2D>(name);
    area->create_child<engine::CollisionShape2D>("Shape", engine::Shape2D::circle(radius));
    area->set_collision_layer(layer);
    area->set_collision_mask(mask);
    return area;
}

// The fallback comes back unchanged when there is no manager, and stands in for a key the settings
// do not hold. A stored value goes through TagParser::number, so callers get a double whatever
// form it was saved in.
double setting_number(GameManager* gm, std::string_view key, double fallback) {
    if (gm == nullptr) return fallback;
    const Variant v = gm->settings().get(Variant(StringName(key)), Variant(fallback));
    return TagParser::number(v);
}

// The flag travels as a number: a true fallback becomes 1.0 and a false one 0.0, and a stored
// value counts as on unless it is exactly 0.
bool setting_on(GameManager* gm, std::string_view key, bool fallback) {
    return setting_number(gm, key, fallback ? 1.0 : 0.0) != 0.0;
}

// Alpha is left alone, so brightening does not alter transparency. A factor of 1.5 turns (0.4,
// 0.4, 0.4, 0.6) into (0.6, 0.6, 0.6, 0.6). Nothing is clamped here.
Color scaled_rgb(const Color& c, double factor) {
    return Color(static_cast<float>(c.r * factor), static_cast<float>(c.g * factor),
                 static_cast<float>(c.b * factor), c.a);
}

} // namespace

// Visuals are nested in two levels: `scale_node` takes the shrinking used while another hero is
// dragged, and `sprite_holder` below it takes the drag position, tilt and tint. Keeping them apart
// lets the glide home reset the holder without touching the scale.
Hero::Hero() : Character(Kind::HERO) {
    // The hero scene's group: lessons and tools find the party's figures by it.
    scale_node = create_child<engine::Node2D>("ScaleHolder");
    sprite_holder = scale_node->create_child<engine::Node2D>("SpriteHolder");
    sprite = sprite_holder->create_child<engine::AnimatedSprite2D>("Sprite");
    glow_sprite = sprite_holder->create_child<engine::AnimatedSprite2D>("GlowSprite");
    glow_sprite->hide();
    // The glow is a second sprite with its own frame counter, so it is moved along by hand
    // whenever the main sprite changes frame.
    sprite->frame_changed.connect(this, [this] { _on_sprite_frame_changed(); });
    synergy_label = create_child<engine::Node2D>("SynergyLabel");
    synergy_label->set_modulate(Color(1, 1, 1, 0));
    aura_line_ = create_child<engine::Line2D>("AuraLine");
    // Two placeholder points have to exist, because `_physics_process` only moves points 0 and 1
    // and never adds them.
    aura_line_->set_points({Vector2(), Vector2()});
    aura_line_->hide();
    // The empty first slot makes an emitter's index equal to its special type number, which
    // `_set_up_special_type` relies on. The names below must stay in the order of those numbers.
    special_emitters.push_back(nullptr);
    for (const char* name :
         {"FireEmitter", "IceEmitter", "LightningEmitter", "CurseEmitter", "DoomEmitter"}) {
        auto* emitter = sprite_holder->create_child<engine::CPUParticles2D>(name);
        emitter->set_emitting(false);
        special_emitters.push_back(emitter);
    }
    evolve_emitter = sprite_holder->create_child<engine::CPUParticles2D>("EvolveEmitter");
    evolve_emitter_bg = sprite_holder->create_child<engine::CPUParticles2D>("EvolveEmitterBg");
    aura_emitter_ = sprite_holder->create_child<engine::CPUParticles2D>("AuraEmitter");
    for (engine::CPUParticles2D* e : {evolve_emitter, evolve_emitter_bg, aura_emitter_})
        e->set_emitting(false);
    aura_sprite_ = create_child<engine::Node2D>("AuraSprite");
    aura_sprite_->hide();
    move_marker_ = create_child<engine::Node2D>("MoveMarker");
    move_marker_->hide();
    stats_indicator_ = create_child<engine::Node2D>("StatsIndicator");
    stats_indicator_->hide();
    stats_sprite_ = create_child<engine::Node2D>("StatsSprite");
    create_gauges(true);
    // The body goes with the visuals (dragged, gliding home); the other areas are placed by the hero.
    body_area_ = make_area(sprite_holder, "BodyArea", BODY_RADIUS, BODY_LAYER, 0);
    // The body only lets itself be found; the aura areas of heroes do the looking.
    body_area_->set_monitoring(false);
    // This one looks for the drop zones of spawn points. Its monitoring is switched on in
    // `picked_up` and off again in `_drop_task`.
    interact_area = make_area(this, "InteractArea", POINTER_RADIUS, POINTER_LAYER, DROP_ZONE_LAYER);
    interact_area->set_monitoring(false);
    // With layer 0 the aura cannot be found by other areas; it reports the bodies that come into
    // it.
    aura_area_ = make_area(this, "AuraArea", AURA_RADIUS, 0, BODY_LAYER);
    aura_area_->set_monitoring(false);
    aura_area_->set_monitorable(false);
    // Layer and mask are the same because swap areas look for each other. Which side does the
    // looking is settled at run time: the carried hero monitors, and the rest become monitorable
    // when a drag begins.
    swap_area_ = make_area(this, "SwapArea", SWAP_RADIUS, SWAP_LAYER, SWAP_LAYER);
    swap_area_->set_monitoring(false);
    interact_area->area_entered.connect(this,
                                        [this](engine::Area2D* a) { _on_reposition_area_area_entered(a); });
    interact_area->area_exited.connect(this,
                                       [this](engine::Area2D* a) { _on_reposition_area_area_exited(a); });
    aura_area_->area_entered.connect(this, [this](engine::Area2D* a) { _on_aura_area_area_entered(a); });
    aura_area_->area_exited.connect(this, [this](engine::Area2D* a) { _on_aura_area_area_exited(a); });
    swap_area_->area_entered.connect(this, [this](engine::Area2D* a) { _on_swap_area_area_entered(a); });
    swap_area_->area_exited.connect(this, [this](engine::Area2D* a) { _on_swap_area_area_exited(a); });
    // `_process` emits this signal once a press has been held long enough, so the pick-up starts
    // from there and not from the press itself.
    grabbed.connect(this, [this] { picked_up(); });
    if (timers().passive_timer() != nullptr)
        timers().passive_timer()->timeout.connect(this, [this] { _on_passive_timer_timeout(); });
    set_process_unhandled_input(true);
}

Hero::~Hero() = default;

// Climbs the parents instead of reading just one, since the body area hangs below `sprite_holder`
// while the other areas are direct children of the hero. Returns null for a null area or one with
// no hero above it.
Hero* Hero::hero_of_area(const engine::Area2D* area) {
    for (engine::Node* n = area != nullptr ? area->get_parent() : nullptr; n != nullptr; n = n->get_parent())
        if (auto* hero = dynamic_cast<Hero*>(n)) return hero;
    return nullptr;
}

// The answer comes from `passive_tags`, which `_set_up_abilities` fills, so it should not be
// relied on before that has run.
bool Hero::gives_auras() const {
    return passive_tags.has(StringName("aura"));
}

// While this is true, `_unhandled_input` only records the pointer's position and leaves the hit
// tests to the battle.
bool Hero::picked_by_battle_input() const {
    return battle_hooks != nullptr && battle_hooks->pointer_picked();
}

// Measured from the hero's logical position, not from the figure, so during a drag or a glide it
// still refers to the place where the hero stands. A pointer exactly on the radius counts as
// inside.
bool Hero::is_under_pointer(Vector2 pointer) const {
    return (pointer - get_global_position()).length() <= BODY_RADIUS;
}

// --- set-up --------------------------------------------------------------------------------------

void Hero::_enter_tree() {
    Character::_enter_tree();
    _set_up();
}

// The order matters. Growth has to be ready before `current_health` copies `max_health`, and
// abilities before `gives_auras` is asked. The special type comes after abilities because
// `_set_up_abilities` replaces `passive_tags`, which would wipe the type tag.
void Hero::_set_up() {
    GameManager* gm = game_state();
    if (gm != nullptr) {
        // Every hero hears these signals, including the one that caused them, which is why the
        // handlers compare `who` with `this`.
        gm->hero_grabbed.connect(this, [this](engine::Node* who) { _on_hero_grabbed(who); });
        gm->hero_dropped.connect(this, [this](engine::Node* who) { _on_hero_dropped(who); });
        gm->settings_changed.connect(this, [this] { new_settings(); });
        if (gm->session().system != "PC") stats_sprite_image = TAP_INDICATOR;
    }
    // (The active-hero count is kept by entering and leaving play, so it stays symmetric.)
    if (!is_summon) swap_area_->set_monitorable(false);
    // The figure stays hidden until `_finish_set_up` has chosen its entrance animation. Without a
    // class record set-up ends early and that step is not reached.
    sprite_holder->hide();
    base_modulate = sprite_holder->get_modulate();
    visuals().set_original_position(visuals().sprite_offset());
    // Both the hooks and the signal they hand out may be null, so each is tested before
    // connecting.
    if (battle_hooks != nullptr) {
        if (engine::Signal<>* added = battle_hooks->new_character_added_signal())
            added->connect(this, [this] { new_character_added(); });
    }
    if (!hero_resource) {
        engine::push_error("Hero has no class record.");
        return;
    }
    const CharClass& cls = *hero_resource;
    is_peasant = cls.char_name == "PEASANT_CLASS_NAME";
    _set_up_frames();
    casting().set_charge_speed(cls.charge_speed);
    casting().set_ult_speed(cls.ult_speed);
    growth().set_base_health(static_cast<double>(cls.growth.base_health));
    character_class_name = cls.char_name;
    synergy_class_name = cls.synergy_name;
    growth().set_preferred_stat(cls.growth.preferred_stat);
    category = cls.category;
    presence().set_flying(is_ascended);
    // The pools from which a peasant (or a class ascended from one) draws: the abilities of the
    // game's other classes. Nobody else draws from them, so no other hero reads every class.
    const bool peasant_line = is_peasant || (is_ascended && !cls.saved.ascended_from.empty() &&
                                             cls.saved.ascended_from[0] == "PEASANT_CLASS_NAME");
    // Only an empty pool is filled, so one that was already given to the loadout is kept. The same
    // goes for the ultimates below.
    if (gm != nullptr && peasant_line && loadout().synergy_abilities().empty())
        loadout().set_synergy_abilities(AbilityPools::peasant_synergy_pool(gm->classes().hero_resources));
    if (gm != nullptr && peasant_line && loadout().ultimate_ablities().empty())
        loadout().set_ultimate_ablities(AbilityPools::peasant_ultimate_pool(gm->classes().hero_resources));
    _set_up_growth();
    _set_up_abilities();
    _set_up_special_type();
    // Without a manager the reference binds to an empty temporary, whose life C++ extends to the
    // end of this function, so the lookup below finds nothing.
    const Dictionary& skills = gm != nullptr ? gm->progress().skill_tags : Dictionary();
    // A simulacrum gets its own duration, and because of the `else if` a `fleeting_duration` set
    // on it is ignored.
    if (is_simulacrum) {
        passive_tags.set(StringName(keys::status::SIMULACRUM), int64_t{1});
        sprite_holder->set_modulate(SIMULACRUM_TINT);
        // The tag is a percentage added to the base and the result is cut to whole ticks: with a
        // base of 200, a tag of 25 gives 200 * 1.25 = 250.
        int64_t ticks = SIMULACRUM_TICKS;
        if (skills.has(StringName("boost_spells")))
            ticks = static_cast<int64_t>(
                SIMULACRUM_TICKS * (1.0 + TagParser::number(skills, StringName("boost_spells")) / 100.0));
        add_forced_status(keys::status::SIMULACRUM, ticks);
    } else if (fleeting_duration > 0) {
        add_forced_status(keys::status::FLEETING, fleeting_duration);
    }
    // `convert_to_dict` reads this status back, which is how the mark passes from one hero
    // dictionary to the next.
    if (cheated_death) add_forced_status(keys::status::CHEATED_DEATH, -1);
    // Health is filled to the maximum that growth has just settled. That maximum is also kept as
    // the base value, which is the one written to the hero's dictionary.
    current_health = max_health;
    growth().set_base_max_health(max_health);
    synergy_state().set_syn_from(cls.syn_from);
    change_health(current_health);
    // The aura sprite is shown but with alpha 0, so showing and hiding the aura later is only a
    // matter of tweening its colour and scale.
    if (gives_auras()) {
        aura_area_->set_monitoring(true);
        aura_.set_color(cls.art.aura_color);
        aura_sprite_->set_modulate(
            Color(cls.art.aura_color.r, cls.art.aura_color.g, cls.art.aura_color.b, 0.0f));
        aura_sprite_->show();
    }
    // The handler adds 1 to TIME_ACTIVE on each timeout while the hero is active, so this interval
    // is the unit of that statistic. A new interval would change its meaning.
    if (timers().passive_timer() != nullptr) timers().passive_timer()->start(1.0);
    init_stats();
    // Statistics follow the hero by its class's identity, which stays the same in every language.
    if (hero_id.empty()) hero_id = hero_name + " " + ClassKey::of(cls);
    store_stat(keys::HERO_ID, Variant(hero_id));
    store_stat(keys::HERO_NAME, Variant(hero_name));
    store_stat(keys::CHARACTER_CLASS, Variant(character_class_name));
    store_stat(keys::BASE_CHARACTER_CLASS, Variant(cls.char_name));
    store_stat(keys::SYN_CHARACTER_CLASS, Variant(cls.synergy_name));
    if (cls.mod.from_mod) {
        store_stat(keys::MODDED_SYN_PATH, Variant(cls.mod.syn_texture_path));
        store_stat(keys::CHARACTER_TEXTURE, Variant(cls.mod.char_texture_path));
    } else {
        store_stat(keys::CHARACTER_TEXTURE, Variant(cls.art.char_texture));
    }
    store_stat(keys::START_LVL, Variant(level));
    store_stat(keys::END_LVL, Variant(level));
    // If there is no strip to tint either, the evolved sprite is simply the class sprite.
    if (cls.art.syn_texture.empty()) {
        // The maroon-tinted copy of the class strip stands in for the evolved sprite.
        syn_sprite = char_strip ? Variant(recolor_texture_multiply(char_strip, SYNERGY_MAROON)) : char_sprite;
        store_stat(keys::MODDED_SYN_PATH, Variant(cls.art.char_texture));
    } else {
        syn_sprite = Variant(StringName(cls.art.syn_texture));
    }
    // Being a summon is tested first, so a summon that is also ascended takes the summon's scale.
    if (is_summon)
        set_scale(Vector2(SUMMON_SCALE, SUMMON_SCALE));
    else if (is_ascended)
        set_scale(Vector2(ASCENDED_SCALE, ASCENDED_SCALE));
    if (is_ascended) {
        // An ascended hero's own class has another name, so it is marked as a peasant by the first
        // class it came from. This happens after the pools were chosen, which is why the pool code
        // tests `ascended_from` for itself.
        if (!cls.saved.ascended_from.empty() && cls.saved.ascended_from[0] == "PEASANT_CLASS_NAME")
            is_peasant = true;
        store_stat(keys::IS_ASCENDED, Variant(true));
        battle_stats.set(StringName(keys::ASCENSION_TEXTURE),
                         char_strip ? Variant(char_strip) : Variant(cls.art.char_texture));
        // A class missing from the list is stored as empty text, so both keys exist for every
        // ascended hero.
        store_stat(keys::ASCENDED_CLASS1,
                   Variant(cls.saved.ascended_from.size() > 0 ? cls.saved.ascended_from[0] : ""));
        store_stat(keys::ASCENDED_CLASS2,
                   Variant(cls.saved.ascended_from.size() > 1 ? cls.saved.ascended_from[1] : ""));
    } else if (has_evolved) {
        // A hero that arrives already evolved goes through evolution again here, after
        // `syn_sprite` has been chosen. An ascended hero takes the branch above and skips this.
        synergy_evolve(nullptr, true);
    }
    // The signal only reports later changes, so the present settings have to be applied once by
    // hand.
    new_settings();
    combat_log->char_name = hero_name;
    combat_log->char_class = character_class_name;
    combat_log->char_texture = char_sprite;
    battle_stats.set(StringName(keys::COMBAT_LOG), Variant(combat_log));
    start_task(_finish_set_up());
}

// The sprite path is set in any case, but frames are built only when a strip image was supplied.
// The glow frames are made from the same frames with padding, so an index in one fits the other.
void Hero::_set_up_frames() {
    const CharClass& cls = *hero_resource;
    // The strip texture itself comes from the creator (char_strip); its path is what the records keep.
    // Interned: every record of this unit copies the path without making a string.
    char_sprite = Variant(StringName(cls.char_name == "Vezeveradu" ? std::string_view(VEZEVERADU_STRIP)
                                                                   : std::string_view(cls.art.char_texture)));
    if (char_strip) {
        engine::Ref<engine::SpriteFrames> frames =
            StripFrames::create_frames_from_horizontal_strip(char_strip);
        sprite->set_sprite_frames(frames);
        sprite->set_animation(StringName("default"));
        if (cls.art.emissive) {
            glow_sprite->set_sprite_frames(
                StripFrames::build_padded_spriteframes_from_existing(frames, GLOW_PADDING));
            glow_sprite->set_animation(StringName("default"));
        }
    }
    // Kept apart from the strip check, so an emissive class gets its glow colour and display state
    // even when no frames were built.
    if (cls.art.emissive) {
        synergy_display_.set_emissive();
        glow_sprite->set_meta(StringName("glow_color"), Variant(cls.art.emissison_color));
        glow_sprite->show();
    }
}

// Rolls grades, health and starting stats for a new hero. A prebuilt one, or one without a random
// source, keeps the values it came with and only gets its next experience threshold and stat
// biases.
void Hero::_set_up_growth() {
    const CharClass& cls = *hero_resource;
    RNG* rng = prebuilt ? nullptr : random();
    if (rng != nullptr) {
        growth().set_scaling_array(Array());
        // `g` is a copy, so a lucky upgrade changes this hero's grades and not those of its class.
        // The roll is made only for grade A; other grades draw no number, so changing the order of
        // the two tests would shift the rolls that follow.
        for (int64_t g : HeroGen::class_grades(cls)) {
            if (g == HeroGen::GRADE_A &&
                rng->randi_range(RNG::STATS, 0, HeroGen::GRADE_UPGRADE_ROLL_MAX) == 0)
                g = HeroGen::GRADE_S;
            growth().scaling_array().push_back(g);
        }
        max_health = growth().base_health();
        for (const char* s : HeroGen::STAT_NAMES)
            growth().stats().set(StringName(s), rng->randi_range(RNG::STATS, 1, 10));
        // A fractional starting level is rounded up: 2.5 gives three rounds of `add_stats`, and 0
        // gives none. Each round needs the grades, health and stats set just above.
        const int64_t levels = static_cast<int64_t>(std::ceil(growth().starting_level()));
        for (int64_t i = 0; i < levels; ++i)
            add_stats(growth().scaling_array());
    }
    // The threshold is the one for the level after the present one, so `level` must already be
    // final here.
    growth().set_exp_required(get_exp_to_level(level + 1.0));
    ensure_stat_biases();
}

void Hero::_set_up_abilities() {
    const CharClass& cls = *hero_resource;
    loadout().set_passive(cls.passive);
    loadout().set_ability(cls.ability);
    loadout().set_synergy_ability(cls.synergy_ability);
    loadout().set_ultimate(cls.ultimate);
    // Writes straight into the loadout's arrays through the references and returns the sound to
    // use. With no ability the arrays stay as they were and the sound passed in comes back, so the
    // setters below then change nothing.
    auto fill = [](const engine::Ref<AbilityResource>& a, Array& tags, Array& target_tags, Array& anims,
                   int64_t sfx) -> int64_t {
        if (!a) return sfx;
        tags = TagParser::cached_tag_blocks(a->ability_tags);
        target_tags = TagParser::cached_tag_blocks(a->ability_target_tags);
        anims = TagParser::parse_animation_names(a->ability_animation);
        // Gives one default animation per tag block, and at least one: three blocks get three
        // entries, and an ability with no blocks still gets one.
        if (anims.is_empty())
            for (int64_t i = 0; i < std::max<int64_t>(tags.size(), 1); ++i)
                anims.push_back(Variant(std::string("stab")));
        return a->ability_sfx;
    };
    if (loadout().passive()) {
        passive_tags = TagParser::parse_tags(loadout().passive()->ability_tags);
        TagParser::intern_text_values(passive_tags);
    }
    loadout().set_ability_sfx(fill(loadout().ability(), loadout().ability_tags(),
                                   loadout().ability_target_tags(), loadout().ability_animation(),
                                   loadout().ability_sfx()));
    loadout().set_syn_ability_sfx(fill(loadout().synergy_ability(), loadout().syn_ability_tags(),
                                       loadout().syn_ability_target_tags(), loadout().syn_ability_animation(),
                                       loadout().syn_ability_sfx()));
    if (loadout().ultimate() && loadout().ultimate()->ability_name != "None") {
        loadout().set_ultimate_sfx(fill(loadout().ultimate(), loadout().ultimate_tags(),
                                        loadout().ultimate_target_tags(), loadout().ultimate_animation(),
                                        loadout().ultimate_sfx()));
    } else if (loadout().ultimate()) {
        // An ultimate named "None" still supplies its animation and sound, but its tags go into
        // throwaway arrays, so the loadout's ultimate tags stay as they were.
        Array unused_tags, unused_target_tags;
        loadout().set_ultimate_sfx(fill(loadout().ultimate(), unused_tags, unused_target_tags,
                                        loadout().ultimate_animation(), loadout().ultimate_sfx()));
    }
    weaknesses = TagParser::parse_tags(cls.weaknesses);
    resistances = TagParser::parse_tags(cls.resistances);
}

// A type already set on the loadout wins, and the class default is used only when there is none.
// The type then picks the emitter, the tint and the passive tag.
void Hero::_set_up_special_type() {
    const int64_t own = hero_resource->default_type;
    if (loadout().special_type() == SPC_NONE && own != SPC_NONE) loadout().set_special_type(own);
    const int64_t special_type = loadout().special_type();
    // This table, the tints below and `special_emitters` are all indexed by the same type number.
    // A new type needs an entry in each of them and a wider range check.
    static const char* const TYPE_TAGS[] = {"",           "fire_type", "ice_type", "lightning_type",
                                            "curse_type", "doom_type"};
    static const Color TYPE_TINTS[] = {Color(1, 1, 1, 1),
                                       Color(1.0f, 69.0f / 255.0f, 0.0f, 1.0f),
                                       Color(135.0f / 255.0f, 206.0f / 255.0f, 250.0f / 255.0f, 1.0f),
                                       Color(30.0f / 255.0f, 144.0f / 255.0f, 1.0f, 1.0f),
                                       Color(169.0f / 255.0f, 169.0f / 255.0f, 169.0f / 255.0f, 1.0f),
                                       Color(112.0f / 255.0f, 128.0f / 255.0f, 144.0f / 255.0f, 1.0f)};
    // Runs before the range check so that a hero without a special type has its emitters switched
    // off as well.
    for (size_t i = 0; i < special_emitters.size(); ++i)
        if (special_emitters[i] != nullptr)
            special_emitters[i]->set_emitting(static_cast<int64_t>(i) == special_type);
    // Guards the two table lookups that follow; a number outside the tables would read past their
    // ends.
    if (special_type <= SPC_NONE || special_type > DOOM) return;
    // A tint is given only when the type was imposed from outside. A hero whose class has that
    // type by nature keeps its normal colours, though it does get the tag.
    if (special_type != own) sprite_holder->set_modulate(TYPE_TINTS[special_type]);
    passive_tags.set(StringName(TYPE_TAGS[special_type]), int64_t{1});
}

// A coroutine: the code after the first wait runs on the next frame, once `_set_up` has returned
// and whoever added the hero has had time to finish placing it.
engine::Task Hero::_finish_set_up() {
    co_await engine::next_frame();
    // Read after the wait so that a drawing order set just after creation is caught.
    // `pointer_exit` and `_undo_hover` put the hero back to this value.
    default_z_index = get_z_index();
    GameManager* gm = game_state();
    const bool final_battle = gm != nullptr && gm->run().final_battle;
    // In the final battle the slow entrance is for ordinary heroes only; a first summon, a
    // simulacrum or a mind-controlled hero uses the quick one.
    const bool walk_in_slowly =
        final_battle && !first_summon && !is_simulacrum && !presence().mind_controlled();
    // The cases go from special to general, so being a summon outranks flying. The slow entrances
    // also queue an idle animation to follow them.
    if (is_summon) {
        play_animation("summon");
    } else if (presence().flying() && walk_in_slowly) {
        // A random pace between 0.75 and 1.25 keeps heroes that enter together from moving in
        // step.
        presence().set_animation_speed(engine::global_rng().randf_range(0.75, 1.25));
        play_animation("slow_fly_in");
        queue_animation("flying_idle");
    } else if (presence().flying()) {
        play_animation("fly_in");
    } else if (walk_in_slowly) {
        presence().set_animation_speed(engine::global_rng().randf_range(0.75, 1.25));
        play_animation("walk_in");
        queue_animation("idle");
    } else {
        play_animation("run_in");
    }
    // The skill's value serves directly as the duration of the status.
    if (gm != nullptr && first_summon && !is_summon &&
        gm->progress().active_skill_tags.has(StringName("skill_quick_learners"))) {
        add_forced_status(keys::status::QUICK_LEARNING,
                          static_cast<int64_t>(TagParser::number(gm->progress().active_skill_tags,
                                                                 StringName("skill_quick_learners"))));
    }
    // The figure is revealed last, when its entrance animation is already playing, so it does not
    // flash up in its resting pose.
    presence().set_entering_play(true);
    sprite_holder->show();
}

// Multiplies each pixel by the tint, channel by channel: a red of 0.8 under a tint of 0.5 becomes
// 0.4. Alpha is kept, so the outline does not change. The work grows with the size of the image,
// which makes this a set-up step and not one for every frame.
engine::Ref<engine::Texture> Hero::recolor_texture_multiply(const engine::Ref<engine::Texture>& src,
                                                            const Color& tint) {
    engine::Image image = src ? src->get_image() : engine::Image();
    // Covers a null source as well as an unreadable one. The caller then gets the source back
    // untinted, which may itself be null.
    if (image.is_empty()) {
        engine::push_error("Texture image is not readable. Adjust import settings or load via Image.");
        return src;
    }
    image.convert(engine::Image::FORMAT_RGBA8);
    for (int y = 0; y < image.get_height(); ++y) {
        for (int x = 0; x < image.get_width(); ++x) {
            const Color c = image.get_pixel(x, y);
            image.set_pixel(x, y, Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a));
        }
    }
    return engine::Ref<engine::Texture>(engine::ImageTexture::create_from_image(image));
}

// --- writing back ------------------------------------------------------------------------------

Dictionary Hero::convert_to_dict() {
    // The defaults are shared, so a deep copy is taken before anything is written. Keys not set
    // below keep their default value.
    Dictionary d = DataCatalog::default_hero_dict().duplicate(true);
    const bool has_class = static_cast<bool>(hero_resource);
    d.set(StringName(keys::HERO_NAME), Variant(hero_name));
    // An empty id is not written, which leaves the default entry in place.
    if (!hero_id.empty()) d.set(StringName(keys::HERO_ID), Variant(hero_id));
    d.set(StringName(keys::ROW), Variant(row));
    d.set(StringName(keys::SPAWN_INDEX), Variant(point_id));
    // Without a class record the class and texture are stored as empty text instead of being read
    // through a null reference.
    const std::string class_key = has_class ? ClassKey::of(*hero_resource) : std::string();
    d.set(StringName(keys::HERO_CLASS), Variant(class_key));
    d.set(StringName(keys::TEXTURE), Variant(has_class ? hero_resource->art.char_texture : std::string()));
    d.set(StringName(keys::LEVEL), Variant(level));
    d.set(StringName(keys::SCALING_ARRAY), Variant(growth().scaling_array()));
    d.set(StringName(keys::STATS), Variant(growth().stats()));
    // The base maximum is saved, not the live `max_health`, so changes to the live value alone do
    // not reach the dictionary.
    d.set(StringName(keys::MAX_HEALTH), Variant(growth().base_max_health()));
    d.set(StringName(keys::CURRENT_EXP), Variant(growth().experience()));
    d.set(StringName(keys::EXP_REQUIRED), Variant(growth().exp_required()));
    d.set(StringName(keys::HAS_EVOLVED), Variant(has_evolved));
    d.set(StringName(keys::IS_ASCENDED), Variant(is_ascended));
    if (is_ascended && has_class) {
        const auto& from = hero_resource->saved.ascended_from;
        d.set(StringName(keys::ASCENDED_CLASS1), Variant(from.size() > 0 ? from[0] : std::string()));
        d.set(StringName(keys::ASCENDED_CLASS2), Variant(from.size() > 1 ? from[1] : std::string()));
    }
    d.set(StringName(keys::SYN_EXP), Variant(synergy_state().syn_experience()));
    d.set(StringName(keys::SYN_EXP_TO_EVOLVE), Variant(synergy_state().syn_exp_to_evolve()));
    // Taken from the live status and not from the `cheated_death` field, so the dictionary
    // reflects what holds at the moment of saving.
    d.set(StringName(keys::CHEATED_DEATH), Variant(status_tags.has(StringName(keys::status::CHEATED_DEATH))));
    d.set(StringName(keys::ULTIMATE_CHARGE), Variant(casting().current_ult()));
    // The hero's own growth values, so a hero made again from this dictionary is the same hero.
    d.set(StringName(keys::BASE_CLASS), Variant(class_key));
    d.set(StringName(keys::STAT_BIASES), Variant(growth().stat_biases()));
    d.set(StringName(keys::BASE_HEALTH), Variant(growth().base_health()));
    d.set(StringName(keys::CHARGE_SPEED), Variant(casting().charge_speed()));
    d.set(StringName(keys::SYNERGY_CLASS),
          Variant(synergy_state().syn_from())); // the class it learns its synergy from
    engine::print("{} {}", hero_name, point_id);
    return d;
}

// --- hover and press ---------------------------------------------------------------------------

void Hero::pointer_enter() {
    // Leaving early also leaves `moused_over` false, so a later pointer movement over the hero
    // tries again once the drag has ended.
    if (another_hero_carried_ || presence().carried() || !active) return;
    pointer_state().set_moused_over(true);
    show_health(HOVER_HEALTH_SEC);
    stats_indicator_->show();
    // Only a hero that can be picked up is raised and brightened. The brightening multiplies the
    // present colour, so repeated calls would add up; `_unhandled_input` avoids that by testing
    // `moused_over` first.
    if (presence().can_pick_up()) {
        set_z_index(static_cast<int>(get_z_index() + HOVER_Z_RAISE));
        sprite_holder->set_modulate(scaled_rgb(sprite_holder->get_modulate(), HOVER_BRIGHTEN));
    }
}

void Hero::pointer_exit() {
    // The drawing order is restored ahead of the guard, so a raised hero sinks back even when the
    // rest of the hover has to stay as it is.
    set_z_index(static_cast<int>(default_z_index));
    if (another_hero_carried_ || presence().carried() || !active) return;
    stats_indicator_->hide();
    if constexpr (GameManager::DEBUG_MODE) synergy_label->hide();
    pointer_state().set_moused_over(false);
    sprite_holder->set_modulate(base_modulate);
}

// A press only arms the click; `_process` then measures how long it is held. A press on a hero
// that is already carried cancels the drag and sends it home.
void Hero::pointer_left_down() {
    if (presence().carried()) {
        drop_character(true);
        return;
    }
    if (active) pointer_state().set_is_clicked(true);
}

void Hero::pointer_left_up() {
    drop_character();
}

void Hero::pointer_right_down() {
    if (battle_hooks == nullptr) return;
    // Statistics are brought up to date before the sheet opens, so that it does not show old
    // figures. The raised drawing order lasts until `sheet_closed`.
    battle_hooks->compile_stats();
    sprite_holder->set_z_index(static_cast<int>(SHEET_Z_INDEX));
    battle_hooks->show_character_sheet(this);
}

// The forced drop clears a press or drag left over from opening the sheet, without counting it as
// a click.
void Hero::sheet_closed() {
    drop_character(true);
    sprite_holder->set_z_index(0);
}

void Hero::_process(double delta) {
    Character::_process(delta);
    if (pointer_state().is_clicked()) {
        // The held time is capped at the limit, so it reaches it exactly: with a limit of 0.2, two
        // steps of 0.15 give 0.2 and the second one grabs. If the pick-up is refused, the signal
        // goes out again each frame while the press lasts.
        pointer_state().set_click_timer(std::min(pointer_state().click_timer() + delta, CLICK_TIME_LIMIT));
        if (pointer_state().click_timer() >= CLICK_TIME_LIMIT && !presence().carried()) grabbed.emit();
    }
    // The areas follow the pointer at once while the figure trails behind, so which point or hero
    // is chosen depends on the pointer and not on the lagging sprite.
    if (presence().carried()) {
        interact_area->set_global_position(pointer_position_);
        swap_area_->set_global_position(pointer_position_);
        move_marker_->set_global_position(pointer_position_);
        visual_move_to_position_ = pointer_state().is_snapped() && closest_spawn_node_ != nullptr
                                       ? closest_spawn_node_->point_position()
                                       : pointer_position_;
        _slide_carried_figure(delta);
    }
}

void Hero::_slide_carried_figure(double delta) {
    Vector2 figure = sprite_holder->get_global_position();
    // Beyond this distance the figure jumps to its goal instead of sliding. Both sides are
    // squared, so the limit must be a squared length too.
    if (figure.distance_squared_to(visual_move_to_position_) > DRAG_JUMP_DISTANCE_SQ)
        figure = visual_move_to_position_;
    // Covers a share of the remaining way each frame: at a rate of 10 and a delta of 0.016 that is
    // 16 percent. The cap at 1 keeps a long frame from overshooting the goal.
    figure =
        figure.lerp(visual_move_to_position_, static_cast<float>(std::min(delta * DRAG_FOLLOW_RATE, 1.0)));
    sprite_holder->set_global_position(figure);
    // A carried hero's aura goes with its visuals, so it tints the heroes it passes over.
    aura_area_->set_global_position(figure);
    aura_sprite_->set_global_position(figure);
    // The speed is the distance moved in this frame, not per second, so it has to be taken before
    // `last_carried_position_` is overwritten below.
    pointer_state().set_carried_speed(last_carried_position_.distance_to(figure));
    // Leaning follows the direction of travel: 4 pixels to the left at 2 degrees per pixel gives
    // -8, which is then held within the limit on either side.
    const float tilt = static_cast<float>(pointer_state().carried_speed()) * DRAG_TILT_PER_PIXEL_DEG *
                       (figure.x < last_carried_position_.x ? -1.0f : 1.0f);
    sprite_holder->set_rotation_degrees(std::clamp(tilt, -DRAG_TILT_MAX_DEG, DRAG_TILT_MAX_DEG));
    last_carried_position_ = figure;
}

void Hero::_physics_process(double delta) {
    Character::_physics_process(delta);
    // The line exists only while `aura_` holds a target. Its ends are updated here because both
    // figures can move, and are converted to the line's own space.
    Hero* target = aura_.line_target();
    if (target == nullptr) return;
    aura_line_->set_point_position(0, aura_line_->to_local(target->sprite_holder->get_global_position()));
    aura_line_->set_point_position(1, aura_line_->to_local(sprite_holder->get_global_position()));
}

void Hero::_unhandled_input(const engine::InputEvent& event) {
    if (event.is_action(StringName("show_health"))) show_health(SHOW_HEALTH_SEC);
    if constexpr (GameManager::CHEAT_MODE) {
        for (const char* action : {"ui_right", "ui_page_up", "debug_syn"})
            if (event.is_action_pressed(StringName(action)) && apply_cheat_action(StringName(action))) return;
    }
    // The position is stored before the picker check because a carried hero needs it in either
    // input mode.
    if (const auto* motion = dynamic_cast<const engine::InputEventMouseMotion*>(&event)) {
        pointer_position_ = motion->get_position();
        if (presence().carried()) check_closest_points();
        // Under the battle's pointer picker the hero only follows the pointer; the picker decides
        // what it points at and where presses go.
        if (picked_by_battle_input()) return;
        const bool over = is_under_pointer(pointer_position_);
        // Comparing with `moused_over` turns a stream of movements into one enter and one exit.
        if (over && !pointer_state().moused_over()) pointer_enter();
        if (!over && pointer_state().moused_over()) pointer_exit();
        return;
    }
    const auto* button = dynamic_cast<const engine::InputEventMouseButton*>(&event);
    if (button == nullptr) return;
    pointer_position_ = button->get_position();
    if (picked_by_battle_input()) return;
    if (button->button_index == engine::MOUSE_BUTTON_LEFT) {
        if (button->pressed && is_under_pointer(pointer_position_)) {
            pointer_left_down();
            // The press is marked as handled so that one lying over several heroes is not taken by
            // more than one.
            if (get_tree() != nullptr) get_tree()->set_input_as_handled();
        } else if (!button->pressed && (pointer_state().is_clicked() || presence().carried())) {
            // The pointer need not be over the hero for a release to count, since it may have
            // moved away during the press or drag.
            pointer_left_up();
        }
    } else if (button->button_index == engine::MOUSE_BUTTON_RIGHT && button->pressed &&
               is_under_pointer(pointer_position_)) {
        pointer_right_down();
        if (get_tree() != nullptr) get_tree()->set_input_as_handled();
    }
}

// --- drag and drop -----------------------------------------------------------------------------

void Hero::picked_up() {
    // The steps below have an order: `carried` is set before `hero_grabbed` goes out, because this
    // hero's own handler runs too and tests it to decide that it is not a bystander.
    if (!presence().can_pick_up()) return;
    move_marker_->show();
    presence().set_carried(true);
    // Starting from the figure's present place keeps the first dragged frame from computing a tilt
    // against the end of an earlier drag.
    last_carried_position_ = sprite_holder->get_global_position();
    pointer_state().set_carried_speed(0.0);
    swap_area_->set_monitoring(true);
    show_aura_area();
    // The hero's own slot is released, so that dropping it back there passes the free-slot test in
    // `_drop_task`. `return_home` marks the slot as taken again.
    if (position_node != nullptr) position_node->set_occupied(false);
    closest_spawn_node_ = nullptr;
    interact_area->set_monitoring(true);
    interact_area->set_global_position(pointer_position_);
    GameManager* gm = game_state();
    if (gm != nullptr) gm->hero_grabbed.emit(this);
}

// Runs in each listening hero, the grabbed one included. The others shrink, fade and become
// possible swap partners; the grabbed one only resets its areas and target position.
void Hero::_on_hero_grabbed(engine::Node* who) {
    aura_area_->set_global_position(sprite_holder->get_global_position());
    swap_area_->set_monitorable(true);
    visual_move_to_position_ = get_global_position();
    if (who != this) {
        scale_node->set_scale(Vector2(DIMMED_SCALE, DIMMED_SCALE));
        _set_own_alpha(static_cast<float>(DIMMED_ALPHA));
        // Sends home a hero that was still being carried, so two are not dragged at once. It also
        // has to happen before the `carried` test below, which would otherwise pass this hero
        // over.
        drop_character(true);
        // Must come before `another_hero_carried_` is set, since `pointer_exit` returns early once
        // that is true and the hover would stay on.
        pointer_exit();
    }
    if (!presence().carried()) {
        set_z_index(static_cast<int>(default_z_index));
        another_hero_carried_ = true;
        if (gives_auras()) aura_area_->set_monitoring(true);
        if (setting_on(game_state(), keys::setting::SHOW_OTHER_AURAS,
                       keys::setting_default_flag(keys::setting::SHOW_OTHER_AURAS)))
            show_aura_area();
    }
}

// Drops a point from the touched list and, if it was the chosen one, tells it that it was left. No
// replacement is picked here, so callers follow up with `check_closest_points`.
void Hero::_forget_touched(HeroSpawnPoint* point) {
    auto it = std::find(points_touched_.begin(), points_touched_.end(), point);
    if (it == points_touched_.end()) return;
    points_touched_.erase(it);
    if (closest_spawn_node_ == point) {
        closest_spawn_node_ = nullptr;
        point->left();
    }
}

void Hero::_on_reposition_area_area_entered(engine::Area2D* area) {
    auto* point = area != nullptr ? dynamic_cast<HeroSpawnPoint*>(area->get_parent()) : nullptr;
    // A spawn point may own other areas; only its drop zone counts.
    if (point == nullptr || point->drop_zone() != area) return;
    // Points can also be added by `_on_swap_area_area_entered`, so duplicates are filtered out.
    // `_forget_touched` removes only one entry.
    if (std::find(points_touched_.begin(), points_touched_.end(), point) == points_touched_.end())
        points_touched_.push_back(point);
    check_closest_points();
}

void Hero::_on_reposition_area_area_exited(engine::Area2D* area) {
    auto* point = area != nullptr ? dynamic_cast<HeroSpawnPoint*>(area->get_parent()) : nullptr;
    // Exits that arrive after monitoring was switched off are ignored, as `_drop_task` clears the
    // list itself.
    if (point == nullptr || !interact_area->is_monitoring()) return;
    _forget_touched(point);
    check_closest_points();
}

// Keeps one chosen point among those touched, with each `touched` call matched by a `left` when
// the choice moves on. The choice also decides whether the figure snaps.
void Hero::check_closest_points() {
    if (!points_touched_.empty()) {
        if (closest_spawn_node_ == nullptr) {
            closest_spawn_node_ = points_touched_.front();
            closest_spawn_node_->touched();
        }
        const Vector2 from = interact_area->get_global_position();
        // The comparison below is strict, so a tie keeps the present choice and the snap does not
        // flicker. If the current point is 40 away, one at 30 takes over, and another at 30 does
        // not.
        float best = (closest_spawn_node_->point_position() - from).length();
        for (HeroSpawnPoint* p : points_touched_) {
            if (p == closest_spawn_node_) continue;
            const float d = (p->point_position() - from).length();
            if (d < best) {
                closest_spawn_node_->left();
                closest_spawn_node_ = p;
                p->touched();
                best = d;
            }
        }
    }
    // An occupied point can be snapped to as well; whether the hero may really go there is settled
    // on dropping.
    if (closest_spawn_node_ != nullptr) {
        pointer_state().set_is_snapped(true);
        visual_move_to_position_ = closest_spawn_node_->point_position();
    } else {
        pointer_state().set_is_snapped(false);
    }
}

void Hero::_on_swap_area_area_entered(engine::Area2D* area) {
    Hero* other = hero_of_area(area);
    // The hero being carried does the choosing, and only another hero's swap area counts, not its
    // body or aura.
    if (!presence().carried() || other == nullptr || other == this || area != other->swap_area_) return;
    if (swap_character.get() == other) return;
    if (Hero* old = swap_character.get()) old->_set_visual_tint(Color(1, 1, 1, 1));
    if (!other->presence().can_pick_up()) return;
    // A weak reference, so that a partner removed during the drag reads as null instead of
    // dangling.
    swap_character = engine::WeakRef<Hero>(other);
    other->_set_visual_tint(SWAP_TINT);
    // The partner's slot joins the touched points, so the dragged figure can snap to it like any
    // other place.
    if (other->position_node != nullptr && std::find(points_touched_.begin(), points_touched_.end(),
                                                     other->position_node) == points_touched_.end())
        points_touched_.push_back(other->position_node);
    check_closest_points();
}

void Hero::_on_swap_area_area_exited(engine::Area2D* area) {
    Hero* other = hero_of_area(area);
    // Leaving a hero that is not the chosen partner changes nothing.
    if (other == nullptr || swap_character.get() != other) return;
    if (other->position_node != nullptr) _forget_touched(other->position_node);
    check_closest_points();
    // The drag is still going on, so the former partner returns to the dimmed look and not to full
    // opacity.
    other->_set_visual_tint(Color(1, 1, 1, static_cast<float>(DIMMED_ALPHA)));
    swap_character = engine::WeakRef<Hero>();
}

void Hero::_undo_hover() {
    // The raised drawing order serves as the sign that hover effects are on; at its default value
    // there is nothing to undo.
    if (get_z_index() == default_z_index) return;
    set_z_index(static_cast<int>(default_z_index));
    stats_indicator_->hide();
    pointer_state().set_moused_over(false);
    sprite_holder->set_modulate(base_modulate);
}

void Hero::drop_character(bool force_return) {
    pointer_state().set_is_clicked(false);
    move_marker_->hide();
    // A forced return is neither a click nor a move: a carried hero goes back to its slot, and one
    // that is not carried only has its press cleared.
    if (force_return) {
        if (presence().carried()) {
            _undo_hover();
            presence().set_carried(false);
            return_home();
        }
        return;
    }
    GameManager* gm = game_state();
    const double limit = CLICK_TIME_LIMIT * (gm != nullptr ? gm->battle().engine_speed : 1.0);
    if (pointer_state().click_timer() < limit) clicked();
    pointer_state().set_click_timer(0.0);
    if (!presence().carried()) return;
    remove_all_auras();
    // The targets are collected now, while the aura area still monitors and lies where the hero
    // was released; `return_home` later moves it and switches it off.
    if (aura_area_->is_monitoring()) aura_.hold_targets(heroes_in_aura());
    start_task(_drop_task());
}

// Moving the node drags its children along, so the figure's global place is saved and put back.
// The hero then stands on the new point while its visuals wait to glide there. The slot is marked
// as occupied later, in `return_home`.
void Hero::_move_to_point(HeroSpawnPoint* point) {
    const Vector2 visuals = sprite_holder->get_global_position();
    position_node = point;
    point_id = point->point_index();
    set_global_position(point->point_position());
    sprite_holder->set_global_position(visuals);
    aura_sprite_->set_global_position(visuals);
}

engine::Task Hero::_drop_task() {
    co_await engine::next_frame();
    bool rows_changed = false;
    // A swap partner takes precedence over a free slot, whose points may be touched at the same
    // time.
    if (Hero* other = swap_character.get()) {
        HeroSpawnPoint* mine = position_node;
        HeroSpawnPoint* theirs = other->position_node;
        if (mine != nullptr && theirs != nullptr) {
            // The partner takes this hero's slot before `_move_to_point` overwrites it. If slots 2
            // and 5 swap, the partner must read 2 first; the other way round both would end up
            // with 5.
            other->position_node = mine;
            other->point_id = point_id;
            if (other->row != row) other->row = row;
            other->aura_sprite_->set_global_position(other->sprite_holder->get_global_position());
            _move_to_point(theirs);
            // This hero already stands on the partner's old point, so its position is where the
            // partner's figure should begin its glide. The `return_home` call then moves the
            // partner's node to its new slot.
            other->sprite_holder->set_global_position(get_global_position());
            other->return_home();
            other->_set_visual_tint(Color(1, 1, 1, 1));
            if (row != theirs->point_row()) row = theirs->point_row();
            rows_changed = true;
        }
    } else if (closest_spawn_node_ != nullptr && !closest_spawn_node_->is_occupied()) {
        // With no swap partner and no free point nothing is moved, and the hero simply glides back
        // to its old slot.
        HeroSpawnPoint* target = closest_spawn_node_;
        _move_to_point(target);
        if (row != target->point_row()) {
            row = target->point_row();
            rows_changed = true;
        }
    }
    // Rows are worked out once, after both heroes have their new row, so the director does not see
    // a half-finished swap.
    if (rows_changed && battle_hooks != nullptr) battle_hooks->define_rows();
    points_touched_.clear();
    swap_area_->set_monitoring(false);
    interact_area->set_monitoring(false);
    presence().set_carried(false);
    // The hero cannot be grabbed again while it glides; `_return_home_task` allows it once the
    // figure has arrived.
    presence().set_can_pick_up(false);
    swap_character = engine::WeakRef<Hero>();
    closest_spawn_node_ = nullptr;
    return_home();
}

void Hero::return_home() {
    if (position_node != nullptr) {
        const Vector2 home = position_node->point_position();
        // Corrects a node that is not on its slot. In a swap this is the step that actually
        // carries the partner over to its new point.
        if (get_global_position() != home) {
            engine::print("Position mismatch! {},{} {},{}", get_global_position().x, get_global_position().y,
                          home.x, home.y);
            set_global_position(home);
        }
        position_node->set_occupied(true);
    }
    aura_sprite_->set_global_position(get_global_position());
    aura_area_->set_global_position(get_global_position());
    hide_aura_area();
    // The hero's summon follows it to the point that belongs to the new slot. Its old point is
    // freed first and the figure is put back where it was, so the summon glides across through its
    // own `return_home`.
    if (Character* summon = relations().personal_summon(); summon != nullptr && battle_hooks != nullptr) {
        if (auto* summon_hero = dynamic_cast<Hero*>(summon)) {
            if (HeroSpawnPoint* p = battle_hooks->get_associated_summon_point(point_id, row)) {
                const Vector2 old = summon_hero->get_global_position();
                if (summon_hero->position_node != nullptr) summon_hero->position_node->set_occupied(false);
                summon_hero->row = row;
                summon_hero->point_id = point_id;
                summon_hero->set_global_position(p->point_position());
                summon_hero->sprite_holder->set_global_position(old);
                summon_hero->position_node = p;
                summon_hero->return_home();
            }
        }
    }
    start_task(_return_home_task());
}

// Glides the figure to its node at a fixed speed, so the time depends on the distance: 300 pixels
// at 600 per second take half a second. The closing steps wait until the tween is done.
engine::Task Hero::_return_home_task() {
    const double glide =
        (get_global_position() - sprite_holder->get_global_position()).length() / GLIDE_SPEED;
    if (glide > 0.0) {
        engine::Ref<engine::Tween> tween = create_tween();
        tween->set_parallel(true);
        tween->tween_property(sprite_holder->rotation_property(), 0.0f, glide)
            ->set_trans(engine::Tween::TRANS_CUBIC);
        // The goal is the local origin, since the node already stands on its slot.
        tween->tween_property(sprite_holder->position_property(), Vector2(), glide)
            ->set_trans(engine::Tween::TRANS_CUBIC)
            ->set_ease(engine::Tween::EASE_OUT);
        co_await engine::wait_tween(tween);
    }
    // Set outright because the tween is skipped when there is no distance to cover, and a leftover
    // tilt has to go in that case too.
    sprite_holder->set_position(Vector2());
    sprite_holder->set_rotation(0.0f);
    send_aura_tags();
    GameManager* gm = game_state();
    // Announced only on arrival, so the other heroes stay dimmed until the glide is over.
    if (gm != nullptr) gm->hero_dropped.emit(this);
    if (!is_summon) presence().set_can_pick_up(true);
    points_touched_.clear();
}

void Hero::_on_hero_dropped(engine::Node* who) {
    pointer_state().set_is_snapped(false);
    interact_area->set_position(Vector2());
    swap_area_->set_position(Vector2());
    // Has to be cleared before the `pointer_exit` and `pointer_enter` calls below, which do
    // nothing while it is set.
    another_hero_carried_ = false;
    if (who != this) {
        scale_node->set_scale(Vector2(1.0f, 1.0f));
        _set_own_alpha(1.0f);
        hide_aura_area();
        send_aura_tags();
        pointer_exit();
    }
    _set_visual_tint(Color(1, 1, 1, 1));
    // The pointer may already rest on a hero when the drag ends, and without a movement no enter
    // would follow, so it is checked here.
    if (is_under_pointer(pointer_position_)) pointer_enter();
    aura_.clear_tints();
}

// --- aura display ------------------------------------------------------------------------------

void Hero::_set_visual_tint(const Color& color) {
    sprite_holder->set_modulate(color);
}

// Works on the hero node and not on `sprite_holder`, so dimming and aura tints do not overwrite
// each other.
void Hero::_set_own_alpha(float alpha) {
    Color c = get_modulate();
    c.a = alpha;
    set_modulate(c);
}

// Starts small in the full aura colour, then grows while fading to the transparency chosen in the
// settings. Does nothing for a hero without an aura.
void Hero::show_aura_area() {
    if (!gives_auras()) return;
    aura_area_->set_monitoring(true);
    aura_sprite_->set_modulate(aura_.color());
    aura_sprite_->set_scale(Vector2(AURA_SPRITE_MIN_SCALE, AURA_SPRITE_MIN_SCALE));
    // Heroes already inside are tinted here; those that come in later are handled by
    // `_on_aura_area_area_entered`.
    for (Hero* h : heroes_in_aura())
        h->in_aura_range(aura_.color());
    engine::Ref<engine::Tween> tween = create_tween();
    tween->set_parallel(true);
    const float s = static_cast<float>(AURA_SPRITE_MAX_SCALE);
    tween->tween_property(aura_sprite_->scale_property(), Vector2(s, s), AURA_TWEEN_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC);
    Color target = aura_.color();
    target.a = static_cast<float>(setting_number(game_state(), keys::setting::AURA_TRANSPARENCY,
                                                 keys::setting_default(keys::setting::AURA_TRANSPARENCY)));
    tween->tween_property(aura_sprite_->modulate_property(), target, AURA_TWEEN_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC);
}

// Shrinks and fades the sprite from whatever state it is in, so it also works when the showing
// tween was cut short.
void Hero::hide_aura_area() {
    if (!gives_auras()) return;
    aura_.drop_line();
    aura_line_->hide();
    aura_area_->set_monitoring(false);
    interact_area->set_monitorable(true);
    engine::Ref<engine::Tween> tween = create_tween();
    tween->set_parallel(true);
    const float s = static_cast<float>(AURA_SPRITE_MIN_SCALE);
    tween->tween_property(aura_sprite_->scale_property(), Vector2(s, s), AURA_TWEEN_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC);
    // Only alpha changes, so the aura keeps its colour while it fades.
    Color target = aura_sprite_->get_modulate();
    target.a = 0.0f;
    tween->tween_property(aura_sprite_->modulate_property(), target, AURA_TWEEN_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC);
}

void Hero::_on_aura_area_area_entered(engine::Area2D* area) {
    Hero* other = hero_of_area(area);
    if (other == nullptr || area != other->body_area_ || !gives_auras()) return;
    // Two cases count: this hero is carried over another, or another is carried into the aura of
    // this resting one. Two resting heroes do not tint each other.
    if ((presence().carried() && other != this) || (other->presence().carried() && !presence().carried())) {
        other->in_aura_range(aura_.color());
        // The line is drawn only by a resting aura giver towards the carried hero.
        if (!presence().carried()) {
            aura_.draw_line_to(other);
            aura_line_->show();
        }
    }
}

void Hero::_on_aura_area_area_exited(engine::Area2D* area) {
    Hero* other = hero_of_area(area);
    if (other == nullptr || area != other->body_area_ || !gives_auras()) return;
    // The same test as on entering, so a tint is taken off under the conditions in which it was
    // put on.
    if ((presence().carried() && other != this) || (other->presence().carried() && !presence().carried())) {
        other->outside_aura_range(aura_.color());
        aura_.drop_line();
        aura_line_->hide();
    }
}

void Hero::in_aura_range(const Color& added_color) {
    Color tint = aura_.enter_tint(added_color, AURA_GOLD);
    // A carried hero keeps its present transparency, while a bystander is lifted from its dimmed
    // state to show that the aura reaches it.
    const float alpha =
        presence().carried() ? sprite_holder->get_modulate().a : static_cast<float>(IN_AURA_ALPHA);
    tint.a = alpha;
    sprite_holder->set_modulate(tint);
}

void Hero::outside_aura_range(const Color& added_color) {
    const bool one_left = aura_.leave_tint(added_color);
    const float alpha = sprite_holder->get_modulate().a;
    // With one aura left, its own colour comes back in place of the combined one. Otherwise the
    // tint goes, and a bystander returns to the dimmed alpha.
    if (one_left) {
        Color tint = aura_.tints().front();
        tint.a = alpha;
        sprite_holder->set_modulate(tint);
    } else {
        sprite_holder->set_modulate(
            Color(1, 1, 1, presence().carried() ? alpha : static_cast<float>(DIMMED_ALPHA)));
    }
}

// --- passive tick, danger, settings, end of battle -----------------------------------------------

void Hero::_on_passive_timer_timeout() {
    // While the hero is inactive its statuses do not tick and its active time does not grow.
    if (!active) return;
    // The returned values are dropped on purpose; the calls are made for what they do inside.
    for (const char* name : {keys::DAMAGE_DEALT, keys::HEALING_DEALT, keys::ATTACKS_TAKEN})
        (void)get_dps60(name);
    if (tag_manager) {
        // The manager's item tags are preferred, and the hero's own `item_tags` serve when there
        // is no manager.
        const Dictionary items =
            character_manager != nullptr ? character_manager->get_item_tags(this) : item_tags;
        status_tags = tag_manager->process_status_tick(passive_tags, status_tags, items, level);
    }
    store_stat(keys::TIME_ACTIVE, Variant(int64_t{1}));
}

void Hero::health_check() {
    // A third of the maximum still counts as danger: at a maximum of 90, 30 is in danger and 31 is
    // not.
    if (current_health <= max_health / 3.0) {
        pointer_state().set_in_danger(true);
        sprite->set_frame(DANGER_FRAME);
    } else if (pointer_state().in_danger()) {
        // Clearing the flag here makes each recovery count as one close call, however often the
        // check runs afterwards.
        pointer_state().set_in_danger(false);
        store_stat(keys::CLOSE_CALLS, Variant(int64_t{1}));
    }
}

void Hero::new_settings() {
    GameManager* gm = game_state();
    gauges_.choose(static_cast<int64_t>(setting_number(gm, keys::setting::GAUGE_SETTING,
                                                       keys::setting_default(keys::setting::GAUGE_SETTING))));
    visuals().charge_bar()->set_visible(gauges_.charge_shown());
    visuals().small_ult_bar()->set_visible(gauges_.small_ult_shown());
    visuals().ult_bar()->set_visible(gauges_.large_ult_shown());
    health_display().set_shown_alpha(setting_number(
        gm, keys::setting::HP_BAR_TRANSPARENCY, keys::setting_default(keys::setting::HP_BAR_TRANSPARENCY)));
}

void Hero::leave_map() {
    // An inactive hero takes no hover, click or passive tick, so it cannot be picked up while
    // running out.
    active = false;
    presence().set_animation_speed(engine::global_rng().randf_range(0.75, 1.25));
    play_animation("run_out");
}

void Hero::relax() {
    active = false;
    clear_statuses();
    // An idle hero can change at once, while another animation is allowed to finish first. Either
    // way idle is queued after it.
    if (presence().current_animation() == "idle")
        play_animation("relax");
    else
        queue_animation("relax");
    queue_animation("idle");
}

void Hero::cheer() {
    play_animation(is_ascended ? "ascended_cheer" : "cheer");
}

void Hero::_on_sprite_frame_changed() {
    // The glow has frames only for an emissive class with a strip, so the others are skipped.
    if (glow_sprite->get_sprite_frames()) glow_sprite->set_frame(sprite->get_frame());
}

// Returns true when the action was used, on which `_unhandled_input` stops looking at the event.
// The evolution cheat needs the pointer over the hero; the level and charge cheats do not.
bool Hero::apply_cheat_action(const StringName& action) {
    if (action == StringName("ui_right")) {
        add_levels(static_cast<double>(CHEAT_LEVELS), growth().scaling_array());
        return true;
    }
    if (action == StringName("ui_page_up")) {
        casting().set_current_ult(FULL_BAR);
        return true;
    }
    if (action == StringName("debug_syn") && is_under_pointer(pointer_position_)) {
        synergy_evolve(this);
        return true;
    }
    return false;
}

} // namespace game
