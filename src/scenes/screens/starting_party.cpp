/*
 * Builds and runs the strip where the player picks the starting party, bans classes and switches
 * between stored loadouts. _enter_tree reads the skill tags into slot and ban counts, then
 * generate_heroes, run once, puts one figure per class on the roster and fills the party from the
 * selected loadout. Figures report grabs, drops, swaps, trashing and bans through signals; the
 * handlers settle who owns each party slot, and save_party copies that into current_loadout and
 * the profile. current_loadout is a working copy that save_loadout writes back. check_valid_party
 * follows the changes and tells listeners whether the party can start.
 */
#include "scenes/screens/starting_party.h"

#include <algorithm>

#include "engine/core/array.h"
#include "engine/core/variant.h"
#include "engine/i18n/translation_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/control.h"
#include "resources/char_class.h"
#include "resources/connection_faults.h"
#include "resources/keys/profile_keys.h"
#include "resources/tree_servers.h"
#include "scenes/managers/spawn_node.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/battle_input.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stage_settings.h"
#include "scenes/screens/ascension_figure.h"
#include "scenes/screens/movable_character.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::Variant;
using engine::Vector2;

namespace {

// Picture for a loadout icon that has no party member to show; refresh_loadout_icons puts it on
// all icons first and then covers those it can fill.
const char* SHADOW_ICON = "assets/sprites/effects/char_shadow.png";

// Reads a profile value as a list. A missing entry or one of another type gives an empty array, so
// callers can loop over it or test is_empty without checking the type first.
engine::Array text_array(const Variant& v) {
    return v.is_array() ? v.as_array() : engine::Array();
}

} // namespace

// Creates the whole node tree up front, including parts that may stay hidden; _enter_tree later
// shows those the skill tags call for. A missing game state is reported but construction goes on,
// which is why the other methods test gm() for null before using it.
StartingParty::StartingParty(engine::WeakRef<GameManager> game, engine::TranslationServer& translations,
                             std::string name)
    : engine::Node2D(std::move(name)), game_(std::move(game)) {
    if (!game_) ConnectionFaults::missing("game state", "the starting party");
    add_to_group(engine::StringName(GROUP));
    parts_.class_spawn_holder = create_child<engine::Node2D>("ClassSpawnHolder");
    auto* party_holder = create_child<engine::Node2D>("PartyPoints");
    // All MAX_SLOTS points are made here, whatever the player has unlocked. generate_heroes_task
    // later opens the first party_slots of them and locks the rest. The id equals the index and
    // becomes the point_id by which party members are sorted.
    for (int64_t i = 0; i < MAX_SLOTS; ++i) {
        auto* p = party_holder->create_child<SpawnNode>("PartyPoint" + std::to_string(i));
        p->id = i;
        p->set_position(Vector2(PARTY_X + PARTY_DX * static_cast<float>(i), PARTY_Y));
        all_party_points.push_back(p);
    }
    parts_.roster_figure_holder = create_child<engine::Node2D>("Heroes");
    parts_.party_figure_holder = create_child<engine::Node2D>("PartyHeroes");
    parts_.battle_input = create_child<BattleInput>("BattleInput");
    parts_.battle_input->set_game_manager(game_.get());

    // The controls of the component stand on a layer of their own over the figures' backdrop.
    parts_.ui = create_child<engine::Control>("StartingPartyUI");
    parts_.ui->set_size(Vector2(480, 270));
    // This control covers the whole 480 by 270 canvas, so it must let the mouse through; otherwise
    // it would take the clicks meant for the figures beneath it.
    parts_.ui->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);

    parts_.trash_zone =
        parts_.ui->create_child<engine::ColorRect>("Delete", engine::Color(0.48f, 0.14f, 0.19f, 0.85f));
    parts_.trash_zone->set_position(Vector2(4, 220));
    parts_.trash_zone->set_size(Vector2(40, 30));
    parts_.trash_zone->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* trash_label =
        parts_.trash_zone->add_child(std::make_unique<LocalizedLabel>(translations, "DeleteLabel"));
    trash_label->set_size(Vector2(40, 30));
    trash_label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    trash_label->set_key("PARTY_TRASH");
    parts_.trash_zone->hide();

    parts_.expand_button = parts_.ui->add_child(std::make_unique<AudioButton>(translations, "ExpandButton"));
    parts_.expand_button->set_position(Vector2(4, 191));
    parts_.expand_button->set_size(Vector2(140, 22));
    parts_.expand_button->set_key("Party Select");
    parts_.expand_button->pressed.connect(this, [this] { _on_expand_button_pressed(); });

    parts_.disables_counter =
        parts_.ui->add_child(std::make_unique<LocalizedLabel>(translations, "DisablesRemain"));
    // Under the strip's buttons, beside the party: the bans left, or why there are too many (on two
    // lines where one is too short).
    parts_.disables_counter->set_position(Vector2(210, 216));
    parts_.disables_counter->set_size(Vector2(266, 16));
    parts_.disables_counter->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    parts_.disables_counter->fit_mode = LocalizedLabel::NONE;
    parts_.disables_counter->hide();
    parts_.disable_warning =
        parts_.ui->add_child(std::make_unique<LocalizedLabel>(translations, "DisableLabel"));
    parts_.disable_warning->set_position(Vector2(210, 214));
    parts_.disable_warning->set_size(Vector2(266, 32));
    parts_.disable_warning->fit_mode = LocalizedLabel::NONE;
    parts_.disable_warning->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    parts_.disable_warning->set_vertical_alignment(engine::VerticalAlignment::TOP);
    parts_.disable_warning->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    parts_.disable_warning->set_key("PARTY_TOO_MANY_BANS");
    parts_.disable_warning->hide();

    parts_.show_item_disable =
        parts_.ui->add_child(std::make_unique<AudioButton>(translations, "ShowItemDisable"));
    parts_.show_item_disable->set_position(Vector2(148, 191));
    parts_.show_item_disable->set_size(Vector2(166, 22));
    parts_.show_item_disable->set_key("PARTY_DISABLE_ITEMS");
    parts_.show_item_disable->pressed.connect(this, [this] { _on_show_item_disable_pressed(); });
    parts_.show_item_disable->hide();

    parts_.tap_mode_button =
        parts_.ui->add_child(std::make_unique<AudioButton>(translations, "MobileTapSwitcher"));
    parts_.tap_mode_button->set_position(Vector2(148, 166));
    parts_.tap_mode_button->set_size(Vector2(166, 22));
    parts_.tap_mode_button->set_toggle_mode(true);
    parts_.tap_mode_button->set_key("View Glossary");
    parts_.tap_mode_button->toggled.connect(this, [this](bool on) { _on_tap_mode_button_toggled(on); });
    parts_.tap_mode_button->hide();

    parts_.loadouts_holder = parts_.ui->create_child<engine::Control>("LoadoutsHolder");
    // Five buttons at the strip's right end, each its number on the left and the loadout's first hero
    // on the right, all inside the canvas.
    constexpr Vector2 LOADOUT_BUTTON(30, 20);
    constexpr float LOADOUT_GAP = 2.0f;
    // Five buttons and four gaps give 5 * 30 + 4 * 2 = 158, so the holder starts at 476 - 158 =
    // 318 and ends at 476, four short of the canvas edge. The last button starts at 4 * 32 = 128
    // inside the holder and ends exactly at 158.
    const float holder_width = 5 * LOADOUT_BUTTON.x + 4 * LOADOUT_GAP;
    parts_.loadouts_holder->set_position(Vector2(476 - holder_width, 192));
    parts_.loadouts_holder->set_size(Vector2(holder_width, LOADOUT_BUTTON.y));
    parts_.loadouts_holder->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    for (int i = 0; i < 5; ++i) {
        auto* b = parts_.loadouts_holder->add_child(
            std::make_unique<AudioButton>(translations, "Loadout" + std::to_string(i)));
        b->set_position(Vector2((LOADOUT_BUTTON.x + LOADOUT_GAP) * static_cast<float>(i), 0));
        b->set_size(LOADOUT_BUTTON);
        b->set_toggle_mode(true);
        b->set_text_alignment(engine::HorizontalAlignment::LEFT);
        b->set_key(std::to_string(i + 1));
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        b->pressed.connect(this, [this, i] { _on_loadout_pressed(i); });
        parts_.loadout_select_buttons[static_cast<size_t>(i)] = b;
        auto* icon = b->add_child(std::make_unique<CharIcon>("LoadoutIcon" + std::to_string(i)));
        // With a width of 30 the icon starts at 12 and ends at 28, which leaves the left part free
        // for the number and a margin of 2 on the right.
        icon->set_position(Vector2(LOADOUT_BUTTON.x - 18, 2));
        icon->set_size(Vector2(16, 16));
        icon->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
        icon->set_modulate(engine::Color(1, 1, 1, 0.6f));
        parts_.loadout_icons[static_cast<size_t>(i)] = icon;
    }
}

StartingParty::~StartingParty() = default;

// Can be null, both when the screen was made without a game state and once the game state is gone,
// because only a weak reference is held. Fetch it anew in each method instead of keeping the
// pointer.
GameManager* StartingParty::gm() const {
    return game_.get();
}

// Turns the skill tags into the limits the rest of the class works with. It has to run before
// generate_heroes_task resumes, since that reads party_slots to open the slots and spends
// disables_remaining on the stored bans. Without a game state the tags are empty, which leaves the
// base slots and no extra buttons.
void StartingParty::_enter_tree() {
    engine::Node2D::_enter_tree();
    GameManager* g = gm();
    const Dictionary tags = g != nullptr ? g->progress().skill_tags : Dictionary();
    if (tags.get(Variant("item_disables"), Variant(int64_t{0})).as_int() > 0)
        parts_.show_item_disable->show();
    // The clamp keeps the count within the points built by the constructor: a large bonus opens at
    // most MAX_SLOTS, and a negative one cannot take it below zero.
    party_slots = std::clamp<int64_t>(
        BASE_SLOTS + tags.get(Variant("skill_initial_party"), Variant(int64_t{0})).as_int(), 0, MAX_SLOTS);
    // Stays set until the strip is expanded; _on_expand_button_pressed clears it and sets it again
    // on closing.
    parts_.battle_input->clicking_disabled = true;
    if (tags.has(Variant("disable"))) {
        if (g != nullptr && g->session().system == "Mobile") parts_.tap_mode_button->show();
        disables_total = std::max<int64_t>(0, tags.get(Variant("disable"), Variant(int64_t{0})).as_int());
        // Entering the tree gives the full allowance back. The bans stored in the loadout are
        // charged against it afterwards, when the roster figures are made.
        disables_remaining = disables_total;
        parts_.disables_counter->show();
    }
    parts_.loadouts_holder->hide();
}

// --- Building ------------------------------------------------------------------------------------------

void StartingParty::generate_heroes() {
    if (generated_) return;
    generated_ = true;
    start_task(generate_heroes_task());
}

// Makes sure the roster has a spawn point for each class. Only missing points are created, and
// those already there keep their position, so the full total should be asked for in one call.
void StartingParty::ensure_roster_points(size_t required_total) {
    size_t current = static_cast<size_t>(parts_.class_spawn_holder->get_child_count());
    // Rows close up when hero mods bring more classes than three rows hold, so the roster stays above
    // the party.
    const size_t rows = (required_total + ROSTER_COLUMNS - 1) / ROSTER_COLUMNS;
    // The rows share ROSTER_HEIGHT through the rows - 1 gaps between them, and ROSTER_DY is the
    // widest gap used. With one row or none there is no gap to divide by, so the height is left
    // out of it.
    const float dy = rows > 1 ? std::min(ROSTER_DY, ROSTER_HEIGHT / static_cast<float>(rows - 1)) : ROSTER_DY;
    while (current < required_total) {
        const int col = static_cast<int>(current % ROSTER_COLUMNS);
        const int row = static_cast<int>(current / ROSTER_COLUMNS);
        auto* p = parts_.class_spawn_holder->create_child<SpawnNode>("RosterPoint" + std::to_string(current));
        p->set_position(
            Vector2(ROSTER_X + ROSTER_DX * static_cast<float>(col), ROSTER_Y + dy * static_cast<float>(row)));
        ++current;
    }
}

// Builds slots, roster and party in an order that matters: points before figures, the loadout
// before the bans read from it, and the roster before check_valid_party counts its free classes.
// The class lists are read after the one-frame wait, so unlocked_heroes and locked_heroes must be
// filled by then.
engine::Task StartingParty::generate_heroes_task() {
    co_await engine::next_frame();
    ensure_roster_points(unlocked_heroes.size() + locked_heroes.size());
    party_points.clear();
    for (int64_t i = 0; i < MAX_SLOTS; ++i) {
        SpawnNode* p = all_party_points[static_cast<size_t>(i)];
        if (i < party_slots) {
            p->open_drop_zone();
            party_points.push_back(p);
        } else {
            p->set_locked();
        }
    }
    GameManager* g = gm();
    // While initial_setup holds, this loads the stored record into current_loadout but leaves the
    // figures alone; there is no roster yet to apply bans to, and the steps below build both
    // roster and party.
    _on_loadout_pressed(g != nullptr ? g->setup().selected_loadout : 0);
    if (g != nullptr) {
        // Must come after the loadout is selected: switch_loadout may still move these two lists
        // into the record, and clearing them earlier would lose what an older profile kept there.
        g->setup().disabled_heroes = Array();
        g->setup().disabled_items = Array();
    }
    roster_points.clear();
    for (int i = 0; i < parts_.class_spawn_holder->get_child_count(); ++i)
        if (auto* p = dynamic_cast<SpawnNode*>(parts_.class_spawn_holder->get_child(i)))
            roster_points.push_back(p);

    Array bans = text_array(current_loadout.get(Variant(keys::profile::DISABLED_HEROES), Variant(Array())));
    Array set_aside;
    // One running index serves both class lists, so unlocked classes take the first points and
    // locked ones follow directly after them.
    size_t k = 0;
    for (const auto& cls : unlocked_heroes) {
        if (k >= roster_points.size()) break;
        MovableCharacter* f = make_figure(cls, roster_points[k++], false, false);
        if (bans.has(Variant(cls->char_name))) {
            // Bans on mod classes cost nothing; the others use up the allowance in roster order.
            // With two bans allowed and three ordinary classes A, B and C listed, A and B are
            // banished, the count reaches 0 and C is set aside.
            if (cls->mod.from_mod) {
                f->banish_char(false);
            } else if (disables_remaining > 0) {
                f->banish_char(false);
                --disables_remaining;
            } else {
                set_aside.push_back(Variant(cls->char_name));
            }
        }
    }
    refresh_counter();
    for (const auto& cls : locked_heroes) {
        if (k >= roster_points.size()) break;
        make_figure(cls, roster_points[k++], false, true);
        if (bans.has(Variant(cls->char_name))) set_aside.push_back(Variant(cls->char_name));
    }
    // Bans that could not be applied, for lack of allowance or because the class is locked, are
    // taken off the list only after both loops, so the list is not altered while it is still being
    // consulted.
    for (int64_t i = 0; i < set_aside.size(); ++i)
        bans.erase(set_aside[i]);
    switch_party_roster(
        text_array(current_loadout.get(Variant(keys::profile::STARTING_PARTY), Variant(Array()))));
    // From here on, choosing another loadout also rebuilds the party and reapplies the bans.
    initial_setup = false;
    check_valid_party();
    // The strip starts closed, so the roster is both disabled and hidden; expanding it undoes the
    // two together.
    for (const auto& ref : roster_heroes)
        if (MovableCharacter* f = ref.get()) f->disable(true);
    parts_.roster_figure_holder->hide();
}

// Creates a figure for a class, hands it to the holder of its kind and lists it in party_heroes or
// roster_heroes. The returned pointer does not own the figure; the holder does. As it appends to
// those lists, it must not be called from inside a loop over them.
MovableCharacter* StartingParty::make_figure(const engine::Ref<CharClass>& cls, SpawnNode* point,
                                             bool party_member, bool locked) {
    auto figure = std::make_unique<MovableCharacter>(this, tree_texts(*this, "StartingParty"),
                                                     party_member ? "PartyHero" : "RosterHero");
    MovableCharacter* f = figure.get();
    f->char_resource = cls;
    f->position_node = point;
    f->locked_character = locked;
    f->starting_hero = party_member;
    f->point_id = party_member && point != nullptr ? point->id : -1;
    f->drop_targets.trash_zone = parts_.trash_zone;
    // The figure keeps a pointer to the member list itself, not a copy, so later changes to
    // party_points reach figures that already exist.
    f->drop_targets.drop_points = &party_points;
    if (party_member) {
        parts_.party_figure_holder->add_child(std::move(figure));
        party_heroes.push_back(f);
    } else {
        parts_.roster_figure_holder->add_child(std::move(figure));
        roster_heroes.push_back(f);
    }
    // Set after add_child because a global position depends on the parent's transform, which the
    // figure does not have before it joins the holder.
    if (point != nullptr) f->set_global_position(point->get_global_position());
    // A locked figure stands on the roster but gets no handlers, so nothing done to it can change
    // the party or the bans through this class.
    if (!locked) connect_figure(f, !party_member);
    all_figures_.push_back(f);
    return f;
}

// Links a figure's signals to the handlers. Ban reports are linked for figures made for the
// roster, since bans are counted on roster figures and not on party members.
void StartingParty::connect_figure(MovableCharacter* f, bool roster) {
    f->grabbed.connect(this, [this, f] { char_grabbed(f); });
    f->dropped.connect(this, [this, f] { char_dropped(f); });
    f->trashed.connect(this, [this, f] { char_trashed(f); });
    f->took_place_of.connect(this, [this](MovableCharacter* a, MovableCharacter* b) { char_swapped(a, b); });
    if (roster)
        f->banish_update.connect(this, [this](MovableCharacter* who, bool b) { check_valid_party(who, b); });
}

// --- Loadouts --------------------------------------------------------------------------------------------

void StartingParty::_on_loadout_pressed(int64_t index) {
    if (index < 0 || index >= GameManager::LOADOUT_COUNT) index = 0;
    // Done before the early return on purpose: these are toggle buttons, so pressing the selected
    // one again would release it. This presses it back in, and the no-signal call keeps the
    // handlers from running again.
    for (size_t i = 0; i < parts_.loadout_select_buttons.size(); ++i) {
        AudioButton* b = parts_.loadout_select_buttons[i];
        b->set_pressed_no_signal(static_cast<int64_t>(i) == index);
    }
    if (index == selected_loadout) return;
    switch_loadout(index);
    // The party is replaced first and the bans second; check_valid_party comes last because it
    // judges and reports the result of both.
    if (!initial_setup) {
        switch_party_roster(
            text_array(current_loadout.get(Variant(keys::profile::STARTING_PARTY), Variant(Array()))));
        reset_disables(
            text_array(current_loadout.get(Variant(keys::profile::DISABLED_HEROES), Variant(Array()))));
        check_valid_party();
    }
    if (GameManager* g = gm()) g->save_profile();
}

// Makes the record at index the working copy and fills its gaps. The caller must pass an index
// within LOADOUT_COUNT. Without a game state nothing changes, not even selected_loadout.
void StartingParty::switch_loadout(int64_t index) {
    GameManager* g = gm();
    if (g == nullptr) return;
    // The outgoing loadout is stored while selected_loadout still names its place; after the next
    // line the same call would write it over the new one. The value -1 means that none has been
    // selected yet.
    if (selected_loadout != -1) save_loadout();
    selected_loadout = index;
    g->setup().selected_loadout = index;
    while (g->setup().loadouts.size() < GameManager::LOADOUT_COUNT)
        g->setup().loadouts.push_back(Dictionary());
    const Variant stored = g->setup().loadouts[index];
    const bool has_record = stored.is_dictionary() && !stored.as_dictionary().is_empty();
    // Worked on as a duplicate, so edits reach the profile when save_loadout puts them back. An
    // unused place, stored as an empty dictionary, starts from the default loadout.
    current_loadout =
        has_record ? stored.as_dictionary().duplicate(true) : g->setup().default_loadout.duplicate(true);
    current_loadout.set(Variant(keys::loadout::ID), Variant(index));
    // Records of older profiles kept the party, the bans and the item list apart from the loadouts:
    // the first loadout selected takes them over.
    if (text_array(current_loadout.get(Variant(keys::profile::STARTING_PARTY), Variant())).is_empty()) {
        Array party;
        if (!g->setup().starting_party.is_empty()) {
            party = g->setup().starting_party.duplicate();
            // Clearing the old list makes the takeover happen once; otherwise the next loadout
            // without a party would receive the same one.
            g->setup().starting_party = Array();
        } else {
            for (const char* name : INITIAL_PARTY)
                party.push_back(Variant(std::string(name)));
        }
        current_loadout.set(Variant(keys::profile::STARTING_PARTY), Variant(party));
    }
    if (text_array(current_loadout.get(Variant(keys::profile::DISABLED_HEROES), Variant())).is_empty()) {
        Array bans;
        if (!g->setup().disabled_heroes.is_empty()) {
            bans = g->setup().disabled_heroes.duplicate();
            g->setup().disabled_heroes = Array();
        }
        current_loadout.set(Variant(keys::profile::DISABLED_HEROES), Variant(bans));
    }
    if (text_array(current_loadout.get(Variant(keys::profile::DISABLED_ITEMS), Variant())).is_empty()) {
        Array items;
        if (!g->setup().disabled_items.is_empty()) {
            items = g->setup().disabled_items.duplicate();
            g->setup().disabled_items = Array();
        }
        current_loadout.set(Variant(keys::profile::DISABLED_ITEMS), Variant(items));
    }
    disabled_items_changed.emit(
        current_loadout.get(Variant(keys::profile::DISABLED_ITEMS), Variant(Array())).as_array());
    const Variant autoplay = current_loadout.get(Variant(keys::profile::AUTOPLAY_SETTINGS), Variant());
    // A loadout with autoplay settings of its own puts them in force in the setup. One without
    // them adopts the settings in force at the moment and owns them from the next save on.
    if (!autoplay.is_dictionary() || autoplay.as_dictionary().is_empty()) {
        if (!g->setup().autoplay_settings.is_empty())
            current_loadout.set(Variant(keys::profile::AUTOPLAY_SETTINGS),
                                Variant(g->setup().autoplay_settings.duplicate(true)));
    } else {
        g->setup().autoplay_settings = autoplay.as_dictionary().duplicate(true);
    }
    save_loadout();
}

// Writes the working copy into its place in the setup. It does not save the profile; callers that
// need that call save_profile afterwards. The list is padded with empty records first so that the
// index exists.
void StartingParty::save_loadout() {
    GameManager* g = gm();
    if (g == nullptr || selected_loadout < 0 || selected_loadout >= GameManager::LOADOUT_COUNT) return;
    while (g->setup().loadouts.size() < GameManager::LOADOUT_COUNT)
        g->setup().loadouts.push_back(Dictionary());
    g->setup().loadouts[selected_loadout] = Variant(current_loadout.duplicate(true));
}

// --- The party ------------------------------------------------------------------------------------------

bool StartingParty::is_unlocked(const CharClass* cls) const {
    return std::any_of(unlocked_heroes.begin(), unlocked_heroes.end(),
                       [cls](const engine::Ref<CharClass>& c) { return c.get() == cls; });
}

bool StartingParty::in_party(const MovableCharacter* figure) const {
    return std::any_of(party_heroes.begin(), party_heroes.end(),
                       [figure](const engine::WeakRef<MovableCharacter>& r) { return r.get() == figure; });
}

// Removes a figure and, in the same pass, references whose figure no longer exists. Passing null
// therefore just cleans the list, as check_valid_party does.
void StartingParty::remove_ref(std::vector<engine::WeakRef<MovableCharacter>>& list,
                               const MovableCharacter* figure) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [figure](const engine::WeakRef<MovableCharacter>& r) {
                                  return r.get() == figure || !r.is_valid();
                              }),
               list.end());
}

// Replaces the party figures with those of a stored list, slot by slot. A list shorter than the
// open slots is completed from INITIAL_PARTY: with two names and four slots, slots 0 and 1 follow
// the list and slots 2 and 3 take the initial names at the same index.
void StartingParty::switch_party_roster(const Array& new_starting_party) {
    for (const auto& ref : party_heroes)
        if (MovableCharacter* f = ref.get()) f->queue_free();
    // Emptied at once, so the figures queued for freeing no longer count as party members while
    // the new ones are added.
    party_heroes.clear();
    starting_party.clear();
    GameManager* g = gm();
    for (size_t i = 0; i < party_points.size(); ++i) {
        SpawnNode* point = party_points[i];
        const int64_t idx = static_cast<int64_t>(i);
        const std::string name = idx < new_starting_party.size() && new_starting_party[idx].is_text()
                                     ? new_starting_party[idx].as_string()
                                     : std::string(INITIAL_PARTY[i]);
        // A slot left empty on purpose stays empty; it does not fall back to the initial party as
        // an unknown name does.
        if (name == EMPTY_SLOT) {
            point->occupied = false;
            point->temp_owner = Variant();
            continue;
        }
        engine::Ref<CharClass> cls = g != nullptr ? g->get_char_resource(name) : engine::Ref<CharClass>();
        // A stored class may be unknown or no longer unlocked, for example when its mod is gone;
        // the slot then takes its initial class.
        if (!cls || !is_unlocked(cls.get()))
            cls = g != nullptr ? g->get_char_resource(INITIAL_PARTY[i]) : cls;
        if (!cls) continue;
        starting_party.push_back(cls);
        make_figure(cls, point, true, false);
        point->occupied = true;
        point->temp_owner = Variant(cls);
    }
    refresh_loadout_icons();
}

// Applies the bans of another loadout. All roster figures are freed of their bans and the
// allowance restored before any ban is set, so what the previous loadout used up does not count
// against this one. Bans on locked classes and those beyond the allowance are collected and erased
// after the loop.
void StartingParty::reset_disables(Array new_disable_list) {
    for (const auto& ref : roster_heroes)
        if (MovableCharacter* f = ref.get()) f->unbanish();
    disables_remaining = disables_total;
    Array drop;
    for (const auto& ref : roster_heroes) {
        MovableCharacter* f = ref.get();
        if (f == nullptr || !f->char_resource) continue;
        const Variant name(f->char_resource->char_name);
        if (!new_disable_list.has(name)) continue;
        if (f->locked_character) {
            drop.push_back(name);
        } else if (f->char_resource->mod.from_mod) {
            f->banished = false;
            f->is_disabled = false;
            f->banish_char(false);
        } else if (disables_remaining > 0) {
            // is_disabled is lifted for the banish call and put back after it, so applying a ban
            // leaves that state of the figure as it was.
            const bool was_disabled = f->is_disabled;
            f->is_disabled = false;
            f->banish_char(false);
            f->is_disabled = was_disabled;
            --disables_remaining;
        } else {
            drop.push_back(name);
        }
    }
    for (int64_t i = 0; i < drop.size(); ++i)
        new_disable_list.erase(drop[i]);
}

void StartingParty::refresh_counter() {
    // Translated here and not left to a plain key, because the number has to be appended to the
    // translated words.
    parts_.disables_counter->set_key(
        tree_texts(*this, "the starting party").translate("Disables Remaining:") + " " +
        std::to_string(disables_remaining));
}

// Shows the current party on the icons in slot order without gaps: members in slots 0 and 2 take
// icons 0 and 1. A member whose picture cannot be loaded still uses up its icon, which then keeps
// the shadow.
void StartingParty::refresh_loadout_icons() {
    for (CharIcon* icon : parts_.loadout_icons)
        icon->set_texture(AscensionFigure::texture_of(*this, Variant(std::string(SHADOW_ICON))));
    size_t n = 0;
    std::vector<MovableCharacter*> sorted;
    for (const auto& ref : party_heroes)
        if (MovableCharacter* f = ref.get()) sorted.push_back(f);
    std::stable_sort(sorted.begin(), sorted.end(), [](const MovableCharacter* a, const MovableCharacter* b) {
        return a->point_id < b->point_id;
    });
    for (MovableCharacter* f : sorted) {
        if (n >= parts_.loadout_icons.size()) break;
        if (engine::Ref<engine::Texture> strip =
                AscensionFigure::texture_of(*this, Variant(f->char_resource->art.char_texture))) {
            parts_.loadout_icons[n]->set_texture(strip);
            parts_.loadout_icons[n]->cut();
        }
        ++n;
    }
}

// Records a ban change if a figure is given, then judges the party and emits the result. Without a
// figure it only judges, which is what callers use after changing the party or the loadout.
void StartingParty::check_valid_party(MovableCharacter* who_changed, bool /*is_banished*/) {
    GameManager* g = gm();
    if (who_changed != nullptr && who_changed->char_resource) {
        Array bans =
            text_array(current_loadout.get(Variant(keys::profile::DISABLED_HEROES), Variant(Array())));
        if (!current_loadout.has(Variant(keys::profile::DISABLED_HEROES)))
            current_loadout.set(Variant(keys::profile::DISABLED_HEROES), Variant(bans));
        const Variant name(who_changed->char_resource->char_name);
        const bool mod = who_changed->char_resource->mod.from_mod;
        // The stored list is compared with the figure's state in both directions, so a report that
        // repeats what is already recorded changes neither list nor count. Mod classes are listed
        // but do not touch the allowance.
        if (bans.has(name) && !who_changed->banished) {
            bans.erase(name);
            if (!mod) ++disables_remaining;
        } else if (!bans.has(name) && who_changed->banished) {
            bans.push_back(name);
            if (!mod) --disables_remaining;
        }
        disables_remaining = std::max<int64_t>(0, disables_remaining);
        save_loadout();
        if (g != nullptr) g->save_profile();
    }
    refresh_counter();
    // Slot order, with expired references treated as -1 and so gathered at the front until the
    // next step removes them.
    std::stable_sort(party_heroes.begin(), party_heroes.end(), [](const auto& a, const auto& b) {
        const MovableCharacter* fa = a.get();
        const MovableCharacter* fb = b.get();
        return (fa ? fa->point_id : -1) < (fb ? fb->point_id : -1);
    });
    remove_ref(party_heroes, nullptr);
    int64_t free_classes = 0;
    for (const auto& ref : roster_heroes) {
        const MovableCharacter* f = ref.get();
        // Counted on the roster alone. That works because a class moved into the party gets a
        // fresh roster figure, so it remains represented there.
        if (f != nullptr && !f->locked_character && !f->banished) ++free_classes;
    }
    if (free_classes < MIN_UNBANNED) {
        party_valid = false;
        parts_.disables_counter->hide();
        parts_.disable_warning->show();
    } else {
        party_valid = true;
        parts_.disables_counter->set_visible(disables_total > 0);
        parts_.disable_warning->hide();
    }
    refresh_loadout_icons();
    has_mods = std::any_of(party_heroes.begin(), party_heroes.end(), [](const auto& r) {
        const MovableCharacter* f = r.get();
        return f != nullptr && f->char_resource && f->char_resource->mod.from_mod;
    });
    // An empty party cannot start either, but the ban warning stays out of it, since too many bans
    // are not the cause.
    if (party_heroes.empty()) party_valid = false;
    is_roster_valid.emit(party_valid, has_mods);
}

// Reads the bans from the roster figures, not from the stored list, so the result holds what is in
// force now, bans on mod classes included.
std::vector<std::string> StartingParty::get_banned_characters() const {
    std::vector<std::string> out;
    for (const auto& ref : roster_heroes)
        if (const MovableCharacter* f = ref.get(); f != nullptr && f->banished && f->char_resource)
            out.push_back(f->char_resource->char_name);
    return out;
}

// --- Carrying ------------------------------------------------------------------------------------------

void StartingParty::char_grabbed(MovableCharacter* target_char) {
    const bool member = in_party(target_char);
    if (member) {
        parts_.trash_zone->show();
        target_char->can_trash = true;
        target_char->drop_targets.swap_candidates = &roster_heroes;
        for (const auto& ref : roster_heroes)
            if (MovableCharacter* f = ref.get()) f->another_hero_grabbed(true);
    } else {
        target_char->drop_targets.swap_candidates = &party_heroes;
        for (const auto& ref : party_heroes)
            if (MovableCharacter* f = ref.get()) f->another_hero_grabbed(true);
    }
    for (SpawnNode* p : party_points)
        if (!p->occupied) p->hero_grabbed();
    // The carried figure is drawn over both holders while it is carried.
    target_char->set_z_index(target_char->get_z_index() + 1);
}

// Undoes what char_grabbed switched on, for both kinds of figure, so it need not know which kind
// was carried.
void StartingParty::end_carry() {
    parts_.trash_zone->hide();
    for (SpawnNode* p : party_points)
        p->hero_dropped();
    for (SpawnNode* p : roster_points)
        p->hero_dropped();
    for (const auto& ref : roster_heroes)
        if (MovableCharacter* f = ref.get()) f->another_hero_grabbed(false);
    for (const auto& ref : party_heroes)
        if (MovableCharacter* f = ref.get()) f->another_hero_grabbed(false);
}

// Settles a figure that was let go. Off the party slots it returns home and nothing is saved. On a
// slot, a roster figure becomes a party member and a new figure of its class takes its old roster
// place, while a party member just moves.
void StartingParty::char_dropped(MovableCharacter* target_char) {
    end_carry();
    target_char->set_z_index(std::max(0, target_char->get_z_index() - 1));
    SpawnNode* point = target_char->position_node;
    const bool on_party_point =
        std::find(party_points.begin(), party_points.end(), point) != party_points.end();
    if (!on_party_point) {
        target_char->return_home();
        return;
    }
    if (!in_party(target_char)) {
        point->temp_owner = Variant(target_char->char_resource);
        point->occupied = true;
        target_char->starting_hero = true;
        target_char->point_id = point->id;
        target_char->can_trash = false;
        SpawnNode* came_from = target_char->origin_node;
        // Leaves the roster list before it joins the party list, so that no figure is in both when
        // check_valid_party counts.
        remove_ref(roster_heroes, target_char);
        party_heroes.push_back(target_char);
        target_char->reparent(parts_.party_figure_holder);
        make_figure(target_char->char_resource, came_from, false, false);
        target_char->origin_node = point;
        check_valid_party();
    } else {
        // The old slot is cleared before the new one is claimed. If the member is put back on its
        // own slot the two are the same point, and the reverse order would leave it without an
        // owner.
        if (target_char->last_position_node != nullptr)
            target_char->last_position_node->temp_owner = Variant();
        point->temp_owner = Variant(target_char->char_resource);
        point->occupied = true;
    }
    save_party();
}

// Finishes an exchange between party and roster. The position nodes are read as already exchanged,
// so the figure whose class joins the party stands on the slot. Where the other figure now stands
// tells which of the two was carried.
void StartingParty::char_swapped(MovableCharacter* new_char, MovableCharacter* swapped_character) {
    SpawnNode* swapped_point = swapped_character->position_node;
    const bool swapped_on_roster =
        std::find(roster_points.begin(), roster_points.end(), swapped_point) != roster_points.end();
    if (swapped_on_roster) {
        // A roster figure was dropped onto a party member: it takes the slot.
        SpawnNode* slot = new_char->position_node;
        slot->temp_owner = Variant(new_char->char_resource);
        // Kept before origin_node is overwritten with the slot below; the replacement roster
        // figure needs the old place.
        SpawnNode* came_from = new_char->origin_node;
        new_char->starting_hero = true;
        new_char->point_id = slot->id;
        remove_ref(roster_heroes, new_char);
        party_heroes.push_back(new_char);
        new_char->reparent(parts_.party_figure_holder);
        new_char->origin_node = slot;
        remove_ref(party_heroes, swapped_character);
        // The displaced member is not sent to the roster, as its class already has a figure there.
        swapped_character->queue_free();
        make_figure(new_char->char_resource, came_from, false, false);
    } else {
        // A party member was dropped onto a roster figure: the roster figure's class takes the slot.
        SpawnNode* slot = swapped_character->position_node;
        swapped_character->reparent(parts_.party_figure_holder);
        slot->temp_owner = Variant(swapped_character->char_resource);
        swapped_character->starting_hero = true;
        swapped_character->point_id = slot->id;
        SpawnNode* roster_point = new_char->position_node;
        remove_ref(roster_heroes, swapped_character);
        party_heroes.push_back(swapped_character);
        swapped_character->origin_node = slot;
        remove_ref(party_heroes, new_char);
        new_char->queue_free();
        make_figure(swapped_character->char_resource, roster_point, false, false);
    }
    save_party();
}

void StartingParty::char_trashed(MovableCharacter* who) {
    remove_ref(party_heroes, who);
    end_carry();
    save_party();
}

// Takes the party from the slots' temp_owner, not from party_heroes, so a slot's owner must be
// settled before this is called. Empty slots are kept as a null class and as EMPTY_SLOT, so index
// and slot agree: A, nothing, B is stored as three entries, and switch_party_roster puts B back in
// slot 2.
void StartingParty::save_party() {
    starting_party.clear();
    Array saved;
    for (SpawnNode* p : party_points) {
        engine::Ref<CharClass> cls = p->temp_owner.as_ref<CharClass>();
        if (cls) {
            starting_party.push_back(cls);
            saved.push_back(Variant(cls->char_name));
        } else {
            starting_party.push_back(engine::Ref<CharClass>());
            saved.push_back(Variant(std::string(EMPTY_SLOT)));
        }
    }
    check_valid_party();
    current_loadout.set(Variant(keys::profile::STARTING_PARTY), Variant(saved));
    save_loadout();
    if (GameManager* g = gm()) g->save_profile();
}

// --- Buttons --------------------------------------------------------------------------------------------

void StartingParty::_on_expand_button_pressed() {
    // Emitted before expanded flips, so a listener that reads the flag still sees the state before
    // the press.
    expand_pressed.emit();
    expanded = !expanded;
    if (expanded) {
        parts_.battle_input->clicking_disabled = false;
        parts_.expand_button->set_key("Close");
        for (const auto& ref : roster_heroes)
            if (MovableCharacter* f = ref.get()) f->disable(false);
        parts_.roster_figure_holder->show();
        parts_.loadouts_holder->show();
    } else {
        parts_.battle_input->clicking_disabled = true;
        parts_.expand_button->set_key("Party Select");
        for (const auto& ref : roster_heroes)
            if (MovableCharacter* f = ref.get()) f->disable(true);
        parts_.roster_figure_holder->hide();
        parts_.loadouts_holder->hide();
        showing_loadouts = false;
    }
}

void StartingParty::_on_loadouts_button_pressed() {
    showing_loadouts = !showing_loadouts;
}

void StartingParty::_on_tap_mode_button_toggled(bool toggled_on) {
    // The button's text follows the mode now active: bans while it is pressed, the glossary while
    // it is not.
    in_disable_mode = toggled_on;
    parts_.tap_mode_button->set_key(toggled_on ? "DISABLE_MODE" : "View Glossary");
}

void StartingParty::_on_show_item_disable_pressed() {
    // The battle input is switched off before the signal goes out, so listeners already find it
    // off when they open their view.
    parts_.battle_input->disabled = true;
    disable_items_pressed.emit();
}

} // namespace game
