/*
 * Pairs a hero with partners, gathers experience on those partners and turns the hero into its
 * evolved form once enough is there. check_synergy finds partners and sets the threshold,
 * add_synergy_exp feeds them, _become_ready lights the effects, and start_evolve picks the partner
 * that pays and calls synergy_evolve. The experience lies on the partner, so several heroes can
 * draw on the same one; its synergy_used signal tells them through synergy_used_up when it can no
 * longer pay. The ready flag links the steps: start_evolve does nothing without it, and each path
 * that withdraws it also turns the emitters off.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/tween.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/battle_director_interface.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "resources/strip_frames.h"
#include "resources/tag_parser.h"
#include "resources/tree_servers.h"
#include "scenes/characters/hero.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

namespace {

// Partners are kept as weak references, so a reference that gives null and a hero that is out of
// play are treated alike.
bool usable_partner(const Hero* partner) {
    return partner != nullptr && partner->active;
}

} // namespace

// Looks through the given heroes until the pairing is complete, then opens the bar and plays the
// notice. Evolved and ascended heroes, those with enough partners and those without synergy
// ability tags leave at once, so repeated calls do not repeat the notice for a standing pairing.
void Hero::check_synergy(const std::vector<Hero*>& heroes) {
    if (has_evolved || is_ascended) return;
    const bool three = is_three_synergy();
    int64_t needed = three ? THREE_SYNERGY_PARTNERS : 1;
    if (static_cast<int64_t>(synergy_state().syn_characters().size()) >= needed ||
        loadout().syn_ability_tags().is_empty())
        return;
    // A threshold of 0 means that no pairing was completed before. A hero that loses its partner
    // and finds another keeps its first threshold, and the partner then gets no head start.
    const bool first_sighting = synergy_state().syn_exp_to_evolve() <= 0.0;
    const size_t before = synergy_state().syn_characters().size();
    double shown_total = 0.0;
    for (Hero* candidate : heroes) {
        if (candidate == nullptr || !candidate->active) continue;
        const bool known =
            std::any_of(synergy_state().syn_characters().begin(), synergy_state().syn_characters().end(),
                        [candidate](const engine::WeakRef<Hero>& p) { return p.get() == candidate; });
        if (known) continue;
        // Partners are matched by class key, never by a translated name.
        const bool match =
            three ? candidate->has_evolved : (synergy_state().syn_from() == candidate->character_class_name);
        if (!match) continue;
        synergy_state().syn_characters().emplace_back(candidate);
        if (--needed > 0) continue;
        if (first_sighting) {
            if (battle_hooks != nullptr) battle_hooks->report_synergy(this, false);
            if (synergy_state().syn_exp_to_evolve() == 0.0) {
                // The threshold is the experience for a level above the candidate's own: at level
                // 50 this hero adds 50 / 10.0 = 5 levels, or THRESHOLD_MIN_LEVEL_ADD when that is
                // larger. The result is then scaled by THRESHOLD_MULT.
                synergy_state().set_syn_exp_to_evolve(
                    THRESHOLD_MULT *
                    get_exp_to_level(candidate->level + std::max(THRESHOLD_MIN_LEVEL_ADD, level / 10.0)));
            }
            // Experience the partner already gathered, perhaps for another hero, must not be
            // overwritten, so the head start goes to a partner that still has exactly 0.
            if (candidate->synergy_state().syn_experience() == 0.0)
                candidate->synergy_state().set_syn_experience(synergy_state().syn_exp_to_evolve() *
                                                              HEAD_START_FRACTION);
        }
        // syn_connected_ is kept apart from the partner list because partners can be dropped and
        // found again. A second connection to the same partner would run synergy_used_up twice for
        // each signal.
        const bool connected =
            std::any_of(syn_connected_.begin(), syn_connected_.end(),
                        [candidate](const engine::WeakRef<Hero>& p) { return p.get() == candidate; });
        if (!connected) {
            candidate->synergy_used.connect(this, [this] { synergy_used_up(); });
            syn_connected_.emplace_back(candidate);
        }
        shown_total += three ? candidate->synergy_state().syn_experience() / 3.0
                             : candidate->synergy_state().syn_experience();
        synergy_display_.set_bar_max(synergy_state().syn_exp_to_evolve());
        synergy_display_.show_bar();
        if (GameManager* gm = game_state()) {
            // The class goes into the player's progress once; the membership test keeps later
            // sightings from adding duplicates.
            const Variant key(character_class_name);
            if (!gm->progress().known_synergies.has(key)) gm->progress().known_synergies.push_back(key);
        }
        _play_synergy_notice();
        break;
    }
    // The search ended with places still open, so the partners added in this call are taken out
    // again. The list grows at its end, which is why cutting it back to its earlier length removes
    // just those.
    if (needed > 0) {
        synergy_state().syn_characters().resize(before);
        return;
    }
    if (shown_total > 0.0) synergy_display_.set_bar_value(shown_total);
    if (!synergy_state().syn_characters().empty()) {
        std::string names;
        for (const auto& p : synergy_state().syn_characters())
            if (const Hero* h = p.get()) names += (names.empty() ? "" : ", ") + h->hero_name;
        engine::print("{} Synergy detected! [{}]", hero_name, names);
    }
}

// Credits a gain to the partners and compares what they hold with this hero's threshold; this
// hero's own syn_experience is not touched. It also tidies the partner list, so a partner that
// left play is dropped here at the next gain.
void Hero::add_synergy_exp(double amount) {
    if (has_evolved) return;
    // Asked for every partnered hero on every kill: the name is interned once.
    static const StringName IDOL_OF_APPRENTICES("idol_of_apprentices");
    double a = amount * (1.0 + APPRENTICE_BONUS * TagParser::number(item_tags, IDOL_OF_APPRENTICES));
    const bool three = is_three_synergy();
    int64_t highest = 0;
    int64_t running_total = 0;
    // The walk runs backwards because unusable partners are erased on the way: removing entry 2
    // shifts just the entries behind it, which were already visited. The test before the decrement
    // also makes an empty list end at once, although the index is unsigned.
    for (size_t i = synergy_state().syn_characters().size(); i-- > 0;) {
        Hero* partner = synergy_state().syn_characters()[i].get();
        if (!usable_partner(partner)) {
            synergy_state().syn_characters().erase(synergy_state().syn_characters().begin() +
                                                   static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (three) a /= 3.0;
        partner->synergy_state().set_syn_experience(partner->synergy_state().syn_experience() + a);
        highest = std::max(highest, static_cast<int64_t>(partner->synergy_state().syn_experience()));
        if (three) {
            running_total = static_cast<int64_t>(static_cast<double>(running_total) +
                                                 partner->synergy_state().syn_experience() / 3.0);
            // The ready flag is tested because _become_ready sets it; without the test each
            // further gain above the threshold would place the effect again and start another
            // evolve.
            if (static_cast<double>(running_total) >= synergy_state().syn_exp_to_evolve() &&
                !synergy_state().ready_to_evolve())
                _become_ready();
        } else if (partner->synergy_state().syn_experience() >= synergy_state().syn_exp_to_evolve() &&
                   !synergy_state().ready_to_evolve()) {
            _become_ready();
        }
    }
    // With no partner left nobody can pay for the evolution, so a readiness reached earlier is
    // taken back together with its glow.
    if (synergy_state().syn_characters().empty()) {
        synergy_display_.hide_bar();
        if (synergy_state().ready_to_evolve()) {
            synergy_state().set_ready_to_evolve(false);
            disable_evolve_effects();
        }
    }
    // A plain pairing shows its richest partner rather than a sum, since one partner alone has to
    // reach the threshold: 40 and 70 show as 70.
    synergy_display_.set_bar_value(static_cast<double>(three ? running_total : highest));
}

void Hero::_play_synergy_notice() {
    synergy_display_.count_notice();
    // An earlier notice ends with the label at alpha 0, so colour and scale are reset before the
    // new tween starts.
    synergy_label->set_modulate(Color(1, 1, 1, 1));
    synergy_label->set_scale(Vector2(1, 1));
    engine::Ref<engine::Tween> tween = create_tween();
    const float grow = static_cast<float>(LABEL_GROW_SCALE);
    tween->tween_property(synergy_label->scale_property(), Vector2(grow, grow), LABEL_GROW_SEC)
        ->set_trans(engine::Tween::TRANS_EXPO)
        ->set_ease(engine::Tween::EASE_OUT);
    tween->tween_property(synergy_label->scale_property(), Vector2(1, 1), LABEL_SETTLE_SEC)
        ->set_trans(engine::Tween::TRANS_ELASTIC)
        ->set_ease(engine::Tween::EASE_OUT);
    tween->tween_property(synergy_label->modulate_property(), Color(1, 1, 1, 0), LABEL_FADE_SEC)
        ->set_trans(engine::Tween::TRANS_EXPO)
        ->set_ease(engine::Tween::EASE_IN);
}

// Places a one-off effect scene at the hero's position. The effect becomes a child of the hero's
// parent, so it does not move with the hero. Without a scene registry, a loadable scene or a
// parent, nothing is placed.
void Hero::_place_effect(const char* scene_path, const Variant& class_name, const Variant& strip) {
    engine::SceneRegistry* scenes = tree_scenes(*this, "Hero effects");
    std::unique_ptr<engine::Node> effect = scenes != nullptr ? scenes->instantiate(scene_path) : nullptr;
    engine::Node* parent = get_parent();
    if (!effect || parent == nullptr) return;
    // The metadata is attached before the effect joins the tree, so it is already there when the
    // effect enters. A nil argument leaves its entry out altogether.
    if (!class_name.is_nil()) effect->set_meta(StringName("class_name"), class_name);
    if (!strip.is_nil()) effect->set_meta(StringName("sprite"), strip);
    // add_child takes over ownership, so from here on the effect is reached through the returned
    // pointer.
    engine::Node* placed = parent->add_child(std::move(effect));
    if (auto* node = dynamic_cast<engine::Node2D*>(placed)) node->set_global_position(get_global_position());
}

// Keeps the display's flag and both emitters in step; switching one alone would leave the flag
// wrong.
void Hero::_set_evolve_emitters(bool on) {
    synergy_display_.set_effects_on(on);
    evolve_emitter->set_emitting(on);
    evolve_emitter_bg->set_emitting(on);
}

void Hero::_set_aura_emitter(bool on) {
    aura_emitter_on_ = on;
    aura_emitter_->set_emitting(on);
}

// Starts the ready glow, sets the ready flag and then either schedules the evolve or reports to
// the battle that the hero waits for a click.
void Hero::_become_ready() {
    // The old pulse is stopped before its handle is replaced; otherwise two looping tweens would
    // write the same alpha and the first could no longer be reached.
    if (glow_tween) glow_tween->kill();
    if (AudioManagerInterface* audio = character_manager != nullptr ? character_manager->audio() : nullptr)
        audio->play_synergy_sfx(0);
    _place_effect(READY_EFFECT_SCENE, Variant(), Variant());
    // A cosmetic pulse: its step lengths come from the process-wide generator.
    Color glow = glow_sprite->get_modulate();
    glow.a = 0.0f;
    glow_sprite->set_modulate(glow);
    glow_tween = create_tween();
    glow_tween->set_loops();
    Color high = glow, low = glow;
    high.a = static_cast<float>(GLOW_HIGH_ALPHA);
    low.a = static_cast<float>(GLOW_LOW_ALPHA);
    // Both lengths are drawn once, while the tween is built, so heroes pulse at different paces
    // but each repeats its own rhythm.
    glow_tween
        ->tween_property(glow_sprite->modulate_property(), high,
                         engine::global_rng().randf_range(GLOW_STEP_MIN_SEC, GLOW_STEP_MAX_SEC))
        ->set_trans(engine::Tween::TRANS_SINE)
        ->set_ease(engine::Tween::EASE_IN_OUT);
    glow_tween
        ->tween_property(glow_sprite->modulate_property(), low,
                         engine::global_rng().randf_range(GLOW_STEP_MIN_SEC, GLOW_STEP_MAX_SEC))
        ->set_trans(engine::Tween::TRANS_SINE)
        ->set_ease(engine::Tween::EASE_IN_OUT);
    _set_evolve_emitters(true);
    // The flag has to be set before the branch below, because start_evolve refuses to act without
    // it.
    synergy_state().set_ready_to_evolve(true);
    GameManager* gm = game_state();
    // The auto setting, the mobile system or idle mode is enough on its own; clicked relies on
    // this, since a mobile tap does not start an evolve.
    const bool automatic =
        gm != nullptr && (TagParser::number(gm->settings(), StringName(keys::setting::AUTO_SYNERGY)) != 0.0 ||
                          gm->session().system == "Mobile" || gm->run().idle_mode);
    if (automatic) {
        // When the evolve happens changes the fight, so its delay is a fight roll that replays with
        // the seed (the look of the glow above stays with the process-wide generator).
        if (RNG* rng = random())
            start_task(
                _auto_evolve_task(rng->randf_range(RNG::COMBAT, AUTO_EVOLVE_MIN_SEC, AUTO_EVOLVE_MAX_SEC)));
    } else if (battle_hooks != nullptr) {
        battle_hooks->report_synergy(this, true);
    }
}

// Readiness can be withdrawn during the wait, for instance when another hero uses up the partner.
// start_evolve tests the flag again, so the task then ends without effect.
engine::Task Hero::_auto_evolve_task(double delay) {
    co_await engine::wait_seconds(engine_seconds(delay), engine::Clock::GAME);
    start_evolve();
}

// Takes the first partner in list order that holds the full threshold alone, not the one with the
// most experience.
void Hero::start_evolve() {
    if (!synergy_state().ready_to_evolve()) return;
    for (const auto& p : synergy_state().syn_characters()) {
        Hero* partner = p.get();
        if (usable_partner(partner) &&
            partner->synergy_state().syn_experience() >= synergy_state().syn_exp_to_evolve()) {
            // synergy_evolve clears the list this loop walks, so the loop must be left right after
            // the call. The partner pointer was copied out and does not depend on the list.
            synergy_evolve(partner);
            return;
        }
    }
    // No partner can pay any more, so readiness is withdrawn; add_synergy_exp can grant it again.
    evolve_emitter->set_emitting(false);
    synergy_display_.set_effects_on(false);
    synergy_state().set_ready_to_evolve(false);
}

// Switches the hero to its evolved form. A null partner makes the evolution free, as the debug
// click uses it; quiet leaves out the effect, the screen shake and the report to the battle, but
// the hero's values change all the same.
void Hero::synergy_evolve(Hero* partner, bool quiet) {
    disable_evolve_effects();
    synergy_state().syn_characters().clear();
    synergy_state().set_ready_to_evolve(false);
    // Set before the partner pays below: the synergy_used signal also reaches this hero, and
    // synergy_used_up must find it evolved and return.
    has_evolved = true;
    if (character_class_name == "TAMER_CLASS_NAME") {
        if (Character* summon = relations().personal_summon(); summon != nullptr && summon->active) {
            // The old summon dies the way every unit at 0 health does, so it leaves play.
            summon->change_health(0.0);
            start_task(_tamer_summon_task());
        }
    }
    if (is_peasant && !loadout().synergy_abilities().empty()) {
        change_ability();
    } else {
        loadout().set_ability_tags(loadout().syn_ability_tags());
        loadout().set_ability_target_tags(loadout().syn_ability_target_tags());
        loadout().set_ability_animation(loadout().syn_ability_animation());
        loadout().set_ability_sfx(loadout().syn_ability_sfx());
        if (loadout().synergy_ability()) loadout().set_ability(loadout().synergy_ability());
        // The cached ability data has to be rebuilt, because tags and ability were just replaced.
        recache_ability();
    }
    store_stat(keys::CHARACTER_CLASS, Variant(synergy_class_name));
    if (!syn_sprite.is_nil()) {
        if (combat_log) {
            combat_log->char_texture = syn_sprite;
            combat_log->char_class = synergy_class_name;
        }
        const Variant modded = battle_stats.get(Variant(StringName(keys::MODDED_SYN_PATH)), Variant());
        // A generated strip has no path of its own (its class path stands in as "modded_syn_path").
        const bool has_path = syn_sprite.as_object() == nullptr;
        // A modded path comes first, then the path held in syn_sprite. If syn_sprite holds a
        // texture object and there is no modded path, an empty string is stored.
        battle_stats.set(StringName(keys::CHARACTER_TEXTURE),
                         !modded.is_nil() ? modded : (has_path ? syn_sprite : Variant(std::string())));
    }
    // The evolved strip's frames, when it is a loaded texture.
    if (auto* strip = dynamic_cast<engine::Texture*>(syn_sprite.as_object())) {
        engine::Ref<engine::Texture> ref(strip);
        engine::Ref<engine::SpriteFrames> frames = StripFrames::create_frames_from_horizontal_strip(ref);
        sprite->set_sprite_frames(frames);
        sprite->set_animation(StringName("default"));
        if (synergy_display_.emissive())
            glow_sprite->set_sprite_frames(
                StripFrames::build_padded_spriteframes_from_existing(frames, GLOW_PADDING));
    }
    synergy_display_.hide_bar();
    if (partner != nullptr) {
        // The partner pays the threshold and keeps the rest. At a threshold of 100, a partner with
        // 250 keeps 150 and sends no signal, while one with 150 keeps 50 and tells the heroes
        // connected to it.
        partner->synergy_state().set_syn_experience(partner->synergy_state().syn_experience() -
                                                    synergy_state().syn_exp_to_evolve());
        if (partner->synergy_state().syn_experience() < synergy_state().syn_exp_to_evolve())
            partner->synergy_used.emit();
    }
    if (!quiet) {
        _place_effect(EVOLVE_EFFECT_SCENE,
                      Variant(hero_resource ? hero_resource->synergy_name : synergy_class_name), syn_sprite);
        if (GameManager* gm = game_state()) gm->screen_shake(EVOLVE_SHAKE);
        if (battle_hooks != nullptr) battle_hooks->report_evolved(this);
    }
    // Runs last so that the new ability and the evolved flag are in place when the stats are
    // worked out.
    recalculate_stats();
}

// Reacts to a partner that just paid for some hero's evolution. Readiness and glow are withdrawn
// first of all; add_synergy_exp can bring them back when a remaining partner holds enough.
void Hero::synergy_used_up() {
    if (has_evolved) return;
    synergy_state().set_ready_to_evolve(false);
    // The index moves on just when nothing was erased, since erasing brings the next partner to
    // the same position.
    for (size_t i = 0; i < synergy_state().syn_characters().size();) {
        Hero* partner = synergy_state().syn_characters()[i].get();
        if (!usable_partner(partner)) {
            synergy_state().syn_characters().erase(synergy_state().syn_characters().begin() +
                                                   static_cast<std::ptrdiff_t>(i));
            continue;
        }
        synergy_display_.show_bar();
        if (partner->synergy_state().syn_experience() >= synergy_state().syn_exp_to_evolve()) break;
        ++i;
    }
    disable_evolve_effects();
}

// Waits a frame after the old summon's death before calling the new one, and looks at battle_hooks
// after the wait because it can change meanwhile. A failed summon leaves the recorded one as it
// is.
engine::Task Hero::_tamer_summon_task() {
    co_await engine::next_frame();
    if (battle_hooks == nullptr) co_return;
    if (Character* warg = battle_hooks->summon_hero(this, WARG_CLASS_PATH))
        relations().set_personal_summon(warg);
}

// Stops the pulse before fading, since both write the glow's alpha. The fade runs on its own tween
// and is not stored in glow_tween, so a later _become_ready does not stop it through that handle.
void Hero::disable_evolve_effects() {
    if (glow_tween) {
        glow_tween->kill();
        glow_tween = engine::Ref<engine::Tween>();
    }
    if (glow_sprite->is_visible()) {
        Color faded = glow_sprite->get_modulate();
        faded.a = 0.0f;
        create_tween()
            ->tween_property(glow_sprite->modulate_property(), faded, GLOW_FADE_SEC)
            ->set_trans(engine::Tween::TRANS_CUBIC)
            ->set_ease(engine::Tween::EASE_OUT);
    }
    _set_evolve_emitters(false);
}

// Decides what a click means, first match first: on mobile a magic target or the character sheet,
// elsewhere a waiting evolve, then the debug evolve, then a magic target. Each earlier case
// returns, so a click that evolves the hero does not also aim magic at it.
void Hero::clicked() {
    GameManager* gm = game_state();
    if (gm != nullptr && gm->session().system == "Mobile") {
        if (battle_hooks != nullptr && battle_hooks->magic_indicator())
            magic_clicked.emit(this);
        else
            pointer_right_down(); // a tap opens the character sheet
        return;
    }
    if (synergy_state().ready_to_evolve()) {
        start_evolve();
        return;
    }
    if (GameManager::DEBUG_MODE && !has_evolved && !is_ascended && !synergy_class_name.empty()) {
        synergy_evolve(nullptr);
        return;
    }
    magic_clicked.emit(this);
}

} // namespace game
