/*
 * Shows the tail of one hero's combat log as a list of lines beside a health graph, with a panel
 * for the report of a chosen cast. create() lays out the nodes and keeps raw pointers to those
 * filled later; the first entry into the tree fills the header and runs build_lines(), so
 * combat_log has to be set before that. The list and the graph are fed the same events under the
 * same ids. A hover on the graph comes back by event id to follow_hover(), while a request from a
 * line carries a cast id to inspect_damage(), which prints through format_ability_report().
 */
#include "scenes/screens/damage_history.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/input/input_event.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "interfaces/battle_director_interface.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/target_hit_report.h"
#include "resources/tree_servers.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/damage_line.h"
#include "scenes/objects/health_graph.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stat_colors.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Vector2;

namespace {

std::string num(double value, NumberStyle style) {
    return DataCatalog::num_to_string(value, style);
}

constexpr const char* RULE = "--------------------------\n";
constexpr const char* DOUBLE_RULE = "==========================\n";

// The parent takes ownership and the returned pointer is only borrowed, so it is good for as long
// as the parent keeps the label. The two hero labels pass a zero position because their column
// places them; the title stands directly on the panel and needs a real one.
LocalizedLabel* header_label(engine::TranslationServer& texts, engine::Node* parent, const char* name,
                             Vector2 at, float width) {
    auto* l = parent->add_child(std::make_unique<LocalizedLabel>(texts, name));
    l->fit_mode = LocalizedLabel::NONE;
    l->add_theme_font_size_override("font_size", 8);
    l->set_position(at);
    l->set_size(Vector2(width, 10));
    return l;
}

} // namespace

DamageHistory::DamageHistory(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    // The factory holds the translation server by reference, so the server has to outlive this
    // window and every copy made of the function. A caller may replace the factory before the
    // window enters the tree.
    damage_line_scene = [&translations] { return std::make_unique<DamageLine>(translations); };
    set_process_input(true);
}

std::unique_ptr<DamageHistory> DamageHistory::create(engine::TranslationServer& translations) {
    auto w = std::make_unique<DamageHistory>(translations);
    w->set_size(Vector2(480, 270));
    w->set_mouse_filter(MOUSE_FILTER_STOP);
    auto* dim = w->add_child(std::make_unique<engine::ColorRect>("Dim"));
    dim->set_color(engine::Color(0, 0, 0, 0.6f));
    dim->set_size(Vector2(480, 270));
    auto* panel = w->add_child(std::make_unique<engine::Panel>("Window"));
    panel->set_position(Vector2(8, 6));
    panel->set_size(Vector2(464, 258));
    auto* portrait = panel->add_child(std::make_unique<CharIcon>("HeroPortrait"));
    portrait->set_position(Vector2(6, 4));
    portrait->set_size(Vector2(16, 16));
    portrait->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    w->header_portrait = portrait;
    // The class stands under the name at the height the language's font really takes: a wide font's
    // line is taller than the Latin one.
    auto* who = panel->add_child(std::make_unique<engine::VBoxContainer>("Hero"));
    who->add_theme_constant_override("separation", 0);
    who->set_position(Vector2(26, 2));
    w->header_name = header_label(translations, who, "HeroName", Vector2(), 120);
    w->header_class = header_label(translations, who, "HeroClass", Vector2(), 120);
    w->header_name->set_custom_minimum_size(Vector2(120, 0));
    w->header_class->set_custom_minimum_size(Vector2(120, 0));
    auto* title = header_label(translations, panel, "Title", Vector2(160, 6), 140);
    title->set_key("Last 30 Seconds");
    auto* close = panel->add_child(std::make_unique<engine::Button>("CloseButton"));
    close->set_text("X");
    close->add_theme_font_size_override("font_size", 8);
    close->set_position(Vector2(446, 3));
    close->set_size(Vector2(14, 14));
    // The callbacks need a plain pointer, since the unique_ptr itself is moved out to the caller
    // at the end. The object does not move with it, so the pointer stays good for the window's
    // whole life.
    DamageHistory* self = w.get();
    close->pressed.connect(self, [self] { self->close(); });
    auto* scroll = panel->add_child(std::make_unique<engine::ScrollContainer>("LineScroll"));
    scroll->set_position(Vector2(4, 24));
    scroll->set_size(Vector2(276, 230));
    auto* list = scroll->add_child(std::make_unique<engine::VBoxContainer>("Lines"));
    list->set_h_size_flags(SIZE_EXPAND_FILL);
    list->add_theme_constant_override("separation", 1);
    w->list_scroll = scroll;
    w->list = list;
    auto* holder = panel->add_child(std::make_unique<engine::Control>("GraphHolder"));
    holder->set_position(Vector2(286, 24));
    holder->set_size(Vector2(172, 64));
    auto* graph = holder->add_child(std::make_unique<HealthGraph>("HealthGraph"));
    graph->set_size(Vector2(172, 64));
    w->graph_holder = holder;
    auto* details = panel->add_child(std::make_unique<engine::Panel>("DetailsPanel"));
    details->set_position(Vector2(284, 92));
    details->set_size(Vector2(176, 162));
    // The panel starts hidden and is first shown by inspect_damage(). Its own X button hides it
    // again without destroying it, so details_panel, details_icon and details_label stay valid for
    // the next inspection.
    details->hide();
    auto* icon = details->add_child(std::make_unique<CharIcon>("DetailsIcon"));
    icon->set_position(Vector2(4, 4));
    icon->set_size(Vector2(16, 16));
    icon->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    w->details_icon = icon;
    auto* details_close = details->add_child(std::make_unique<engine::Button>("DetailsClose"));
    details_close->set_text("X");
    details_close->add_theme_font_size_override("font_size", 8);
    details_close->set_position(Vector2(160, 2));
    details_close->set_size(Vector2(14, 14));
    engine::Control* details_ptr = details;
    details_close->pressed.connect(self, [details_ptr] { details_ptr->hide(); });
    auto* text_scroll = details->add_child(std::make_unique<engine::ScrollContainer>("DetailsScroll"));
    text_scroll->set_position(Vector2(4, 22));
    text_scroll->set_size(Vector2(168, 136));
    auto* text = text_scroll->add_child(std::make_unique<LocalizedLabel>(translations, "DetailsLabel"));
    text->fit_mode = LocalizedLabel::NONE;
    text->add_theme_font_size_override("font_size", 8);
    w->details_panel = details;
    w->details_label = text;
    return w;
}

void DamageHistory::register_scene(engine::SceneRegistry& registry) {
    // A registry without the game's services has no texts for it: the fault, and the keys shown.
    registry.register_scene(PATH, [] {
        return std::unique_ptr<engine::Node>(create(texts_or_fault(nullptr, "DamageHistory")).release());
    });
}

// Falls back to a search by name when graph_holder was not filled in, as in a window that create()
// did not build. The result is null when the holder is missing, or when the node of that name is
// not a HealthGraph.
HealthGraph* DamageHistory::graph() const {
    engine::Node* holder = graph_holder != nullptr ? graph_holder : find_child("GraphHolder");
    return holder != nullptr ? dynamic_cast<HealthGraph*>(holder->find_child("HealthGraph", false)) : nullptr;
}

// A line queued for deletion is still a child of the list until it is really freed. Skipping such
// lines keeps a caller from seeing old and new ones together right after a rebuild.
std::vector<DamageLine*> DamageHistory::lines() const {
    std::vector<DamageLine*> out;
    if (list == nullptr) return out;
    for (engine::Node* child : list->get_children())
        if (auto* l = dynamic_cast<DamageLine*>(child); l != nullptr && !l->is_queued_for_deletion())
            out.push_back(l);
    return out;
}

void DamageHistory::_enter_tree() {
    engine::Control::_enter_tree();
    // The flag is set before the checks below, so the window is filled on its first entry or not
    // at all. Entering the tree again neither doubles the lines nor connects the graph's hover
    // signal a second time; a log assigned after the first entry is not picked up here.
    if (opened_) return;
    opened_ = true;
    if (!combat_log) return;
    if (!damage_line_scene) {
        engine::push_error("DamageHistory: damage_line_scene not assigned.");
        return;
    }
    // build_lines() uses the graph pointer without a test when it hands over the events, so a
    // window without a graph must be turned away here.
    if (graph() == nullptr) {
        engine::push_error("DamageHistory: HealthGraph node not found at %GraphHolder/HealthGraph.");
        return;
    }
    set_global_position(Vector2());
    // The log keeps the hero's portrait as a picture or as the path of its strip.
    if (engine::Ref<engine::Texture> tex = stat_colors::texture_of(*this, combat_log->char_texture)) {
        header_portrait->set_texture(tex);
        // The field is declared as a TextureRect, but create() stores a CharIcon in it. The cast
        // is unchecked, so whoever fills header_portrait by other means must also give it a
        // CharIcon; details_icon follows the same rule. The cut comes after the texture is set, as
        // it works on the new picture.
        static_cast<CharIcon*>(header_portrait)->cut();
    }
    header_name->set_key(combat_log->char_name);
    header_class->set_key(combat_log->char_class);
    build_lines();
}

// Works in two passes. The first filters the log's slots into kept and kept_ids in the order the
// log gives them, which is what the graph receives; the second walks the same arrays from the end,
// so the last event becomes the top line.
void DamageHistory::build_lines() {
    if (HealthGraph* g = graph()) g->numbers = numbers;
    // The window is measured back from the log's own last moment, not from the clock, so opening
    // it long after the fight still shows the fight. With final_msec at 95000 the span of 30000
    // reaches back to 65000.
    const int64_t now = combat_log->final_msec;
    const engine::PackedInt32Array slots = combat_log->get_recent_indices(now, WINDOW_MSEC);
    for (DamageLine* old : lines())
        old->queue_free();
    // The old lines are merely queued for freeing and may live a little longer. Clearing the map
    // at once keeps a hover from leading to a line that is on its way out.
    line_by_event_id_.clear();
    engine::Array kept;
    engine::PackedInt32Array kept_ids;
    for (int64_t i = 0; i < slots.size(); ++i) {
        const Dictionary e = combat_log->read_event(slots[i]);
        const int64_t type = e.get(StringName("etype"), int64_t{-1}).as_int();
        if (type != CombatLogBuffer::DAMAGE_TAKEN && type != CombatLogBuffer::HEAL_RECEIVED &&
            type != CombatLogBuffer::DODGE && type != CombatLogBuffer::BLOCK)
            continue;
        // The two arrays grow together, so index i means the same event in both. Adding to one
        // without the other would tie lines to the wrong events on the graph.
        kept.append(e);
        kept_ids.append(slots[i]);
    }
    // The index is signed so that the countdown can pass zero and stop. With nothing kept it
    // starts at -1 and no line is made.
    for (int64_t i = kept.size() - 1; i >= 0; --i) {
        const Dictionary e = kept[i].as_dictionary();
        std::unique_ptr<DamageLine> line = damage_line_scene();
        // An event whose line could not be made still goes to the graph. It gets no entry in the
        // map, so hovering over it there simply does nothing.
        if (!line) continue;
        line->texture = e.get(StringName("src_portrait"));
        line->char_name = e.get(StringName("src_name"), std::string()).as_string();
        line->charclass_name = e.get(StringName("src_class_name"), std::string()).as_string();
        line->current_health = e.get(StringName("hp_cur"), 0.0).as_float();
        line->max_health = e.get(StringName("hp_max"), 0.0).as_float();
        line->numbers = numbers;
        // An event that carries no cast_id reads as cast 0. The number is what the line sends back
        // through get_details when its report is asked for.
        line->cast_id = e.get(StringName("cast_id"), int64_t{0}).as_int();
        const double amount = e.get(StringName("amount"), 0.0).as_float();
        switch (e.get(StringName("etype"), int64_t{-1}).as_int()) {
            case CombatLogBuffer::DAMAGE_TAKEN:
                // The sign is added here and the amount is printed as it stands, so the log is
                // expected to hold damage as a positive number: an amount of 120 reads as a minus
                // sign followed by 120 in the player's number style.
                line->result = "-" + num(amount, numbers);
                line->reason = e.get(StringName("reason"), std::string()).as_string();
                line->is_crit = e.get(StringName("is_crit"), false).as_bool();
                break;
            case CombatLogBuffer::HEAL_RECEIVED:
                line->result = "+" + num(amount, numbers);
                line->reason = e.get(StringName("reason"), std::string()).as_string();
                break;
            case CombatLogBuffer::DODGE:
                // An avoided attack shows a word in place of an amount and takes its chance from
                // the event. The reason is the general word for an attack, translated here, since
                // the event's own reason is read just for damage and healing.
                line->result = "DODGED";
                line->reason = tree_texts(*this, "the combat log viewer").translate("Attack");
                line->chance = e.get(StringName("chance"), 0.0).as_float();
                break;
            // Only a BLOCK can arrive here: the first pass let four kinds through and the other
            // three have their own case. A new kind added to that filter needs a case of its own,
            // or it would be shown as blocked.
            default:
                line->result = "BLOCKED";
                line->reason = tree_texts(*this, "the combat log viewer").translate("Attack");
                line->chance = e.get(StringName("chance"), 0.0).as_float();
                break;
        }
        line->get_details.connect(this, [this](int64_t cast) { inspect_damage(cast); });
        DamageLine* added = list->add_child(std::move(line));
        // The list owns the line, so the map refers to it weakly. The key is the log slot from
        // kept_ids, the same id the graph is given below, which is how a hovered event finds its
        // line.
        line_by_event_id_[kept_ids[i]] = engine::WeakRef<DamageLine>(added);
    }
    HealthGraph* g = graph();
    // The graph ends at the same moment that was used to query the log, so the list and the graph
    // cover the same span.
    g->window_end_msec = now;
    g->set_events_with_ids(kept, kept_ids);
    g->hovered_event.connect(this, [this](int64_t id) { start_task(follow_hover(id)); });
}

// Marks and centres the line that belongs to an event hovered on the graph. An event without a
// line ends the task at once, before anything is changed.
engine::Task DamageHistory::follow_hover(int64_t event_id) {
    auto found = line_by_event_id_.find(event_id);
    if (found == line_by_event_id_.end()) co_return;
    // The weak reference is copied into the task because the wait below gives other code a turn.
    // The iterator would not survive a clear() of the map in that time, and a plain pointer could
    // not tell that its line was freed.
    engine::WeakRef<DamageLine> target = found->second;
    co_await engine::next_frame();
    DamageLine* line = target.get();
    if (line == nullptr) co_return;
    // Hovering over the same line again skips the repainting but still scrolls to it. Otherwise
    // the former line gets its plain colour back, provided it still exists, so one line at most is
    // marked by this task.
    if (recent_child.get() != line) {
        if (DamageLine* previous = recent_child.get()) previous->set_self_modulate(engine::Color::white());
        line->set_self_modulate(stat_colors::PALE_GOLDENROD);
        recent_child = target;
    }
    // The line centred in the list's view.
    const float visible = list_scroll->get_size().y;
    // Puts the middle of the line at the middle of the view. For a line at y 300 that is 12 high,
    // in a view of 230, the goal is 300 - 115 + 6 = 191.
    const float goal = line->get_position().y - visible / 2.0f + line->get_size().y / 2.0f;
    // A line near the top gives a negative goal and stays at 0; one near the end stops at the last
    // scroll position. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow.
    list_scroll->set_v_scroll(std::clamp(goal, 0.0f, std::max(list_scroll->get_v_scroll_max(), 0.0f)));
}

void DamageHistory::inspect_damage(int64_t target_cast_id) {
    BattleDirectorInterface* director = director_.get();
    if (director == nullptr) ConnectionFaults::missing("battle director", "the combat log viewer");
    if (director != nullptr) {
        // The report belongs to the director and is only read during this call. The label is given
        // finished text, so nothing in the window holds on to the report afterwards.
        if (const AbilityReport* found = director->ability_report(target_cast_id)) {
            const AbilityReport& report = *found;
            if (auto tex = stat_colors::texture_of(*this, report.caster_portrait)) {
                details_icon->set_texture(tex);
                static_cast<CharIcon*>(details_icon)->cut();
            }
            details_label->set_key(
                format_ability_report(tree_texts(*this, "the combat log viewer"), report, numbers));
        }
    }
    if (details_panel != nullptr) details_panel->show();
}

// Builds the text from its arguments alone, in three parts: facts about the cast, totals over the
// targets, then one block per target. Being static, it needs neither a window nor a tree. Null
// entries among the targets are skipped by both loops.
std::string DamageHistory::format_ability_report(const engine::TranslationServer& texts,
                                                 const AbilityReport& ar, NumberStyle style) {
    const auto tr = [&texts](std::string_view key) { return texts.translate(key); };
    std::string s;
    s += fmt::format("{}: {}\n", tr("Ability"),
                     tr(ar.ability_name.empty() ? ar.ability_key : ar.ability_name));
    s += fmt::format("{}: {} ({})\n", tr("Caster"), ar.caster_name, tr(ar.caster_class));
    s += fmt::format("{}: {}\n", tr("Cast ID"), ar.cast_id);
    s += RULE;
    s += fmt::format("{}: {}\n", tr("Reason"), tr(ar.reason));
    s += fmt::format("{}: {}   {}: {}\n", tr("AOE"), tr(ar.is_aoe ? "YES" : "NO"), tr("Hit Count"),
                     ar.hit_count);
    std::string tags;
    // The separator goes before each tag but the first, so "fire" and "area" become "fire, area".
    // Without tags the string stays empty and the line shows the translated "(none)".
    for (int64_t i = 0; i < ar.tags.size(); ++i)
        tags += (i > 0 ? ", " : "") + ar.tags[i];
    s += fmt::format("{}: {}\n", tr("Tags"), ar.tags.size() > 0 ? tags : tr("(none)"));
    s += RULE;
    int64_t total_damage = 0, total_healing = 0, hits = 0, crits = 0, dodges = 0, blocks = 0;
    for (const auto& t : ar.targets) {
        if (!t) continue;
        // The fraction is dropped for each target before adding, so 12.9 and 7.6 count as 12 and 7
        // and total 19. The blocks further down hand the undivided value to the number style.
        const auto whole = static_cast<int64_t>(t->damage.final_damage);
        (t->was_heal ? total_healing : total_damage) += whole;
        // Evaded is tested before blocked, so a target counts in exactly one of the three groups,
        // and a heal that was neither counts as a hit. Crits are counted beside them: five targets
        // with one dodge, one block and two crits give 3 hits, 2 crits, 1 dodged and 1 blocked.
        if (t->evaded)
            ++dodges;
        else if (t->blocked)
            ++blocks;
        else
            ++hits;
        if (t->crit) ++crits;
    }
    s += fmt::format("{}: {}\n", tr("Targets"), ar.targets.size());
    s += fmt::format("{}: {}\n", tr("Total Damage"), num(static_cast<double>(total_damage), style));
    s += fmt::format("{}: {}\n", tr("Total Healing"), num(static_cast<double>(total_healing), style));
    s += fmt::format("{}: {}   {} {}   {} {}   {} {}\n", tr("Hits"), hits, tr("Crits:"), crits, tr("Dodged:"),
                     dodges, tr("Blocked:"), blocks);
    s += DOUBLE_RULE;
    int64_t i = 0;
    for (const auto& t : ar.targets) {
        if (!t) continue;
        // Counted here and not taken from the array index, so the printed numbers run 1, 2, 3
        // without a gap where a null entry was skipped.
        ++i;
        s += fmt::format("{} {}: {} ({})\n", tr("Target"), i, t->target_name, tr(t->target_class));
        s += fmt::format("{}: {} / {}  ->  {} / {}\n", tr("HP"), num(t->hp_before, style),
                         num(t->hp_max, style), num(t->hp_after, style), num(t->hp_max, style));
        // The first match wins, so a heal is called HEAL whatever its other flags say. The crit
        // mark and the result are added behind it, as in "HIT (CRIT) [result]".
        std::string outcome = tr(t->was_heal  ? "HEAL"
                                 : t->evaded  ? "DODGED"
                                 : t->blocked ? "BLOCKED"
                                              : "HIT");
        if (t->crit) outcome += fmt::format(" ({})", tr("CRIT"));
        if (!t->result.empty()) outcome += fmt::format(" [{}]", tr(t->result));
        s += fmt::format("{}: {}\n", tr("Outcome"), outcome);
        if (t->was_heal)
            s += fmt::format("{}: +{}\n", tr("Healing Received"), num(t->damage.final_damage, style));
        else
            s += fmt::format("{}: -{}\n", tr("Damage Taken"), num(t->damage.final_damage, style));
        // Chances are fractions and are printed as percentages: 0.25 with a roll of 17 that
        // succeeded gives "Dodge:  25.0% (roll 17) -> SUCCESS". The padding is one space wider for
        // "Crit", which is a letter shorter than the other two, so the English columns line up.
        auto roll = [&](const char* what, const char* pad, double chance, int64_t rolled, bool success) {
            s += fmt::format("{}:{}{:5.1f}% ({} {}) -> {}\n", tr(what), pad, chance * 100.0, tr("roll"),
                             rolled, tr(success ? "SUCCESS" : "FAIL"));
        };
        // A negative chance means there is no roll to report and leaves the line out. A chance of
        // exactly 0 is still printed, as 0.0%.
        if (t->rolls.evade_chance >= 0.0)
            roll("Dodge", " ", t->rolls.evade_chance, t->rolls.evade_roll, t->evaded);
        if (t->rolls.block_chance >= 0.0)
            roll("Block", " ", t->rolls.block_chance, t->rolls.block_roll, t->blocked);
        // The crit roll is shown only for a blow that landed, so a heal, a dodge or a block leaves
        // it out even when a crit chance is recorded.
        if (t->rolls.crit_chance >= 0.0 && !t->was_heal && !t->evaded && !t->blocked)
            roll("Crit", "  ", t->rolls.crit_chance, t->rolls.crit_roll, t->crit);
        s += fmt::format("\n{}:\n", tr("Damage Breakdown"));
        s += fmt::format("  {}: {}\n", tr("Use Defense"), tr(t->damage.use_defense ? "YES" : "NO"));
        s += fmt::format("  {}:   {}\n", tr("Potential"), num(t->damage.damage_potential, style));
        s += fmt::format("  {}:   {}={}  {}={}\n", tr("Base"), tr("Phys"),
                         num(std::round(t->damage.phys_base), style), tr("Mag"),
                         num(std::round(t->damage.magic_base), style));
        // The reductions are fractions like the chances, so 0.275 is written as 27.5%. The
        // physical and magical parts are rounded to whole numbers for display; the report itself
        // is not changed.
        s += fmt::format("  {}:  {}={} ({} {:4.1f}%)  {}={} ({} {:4.1f}%)\n", tr("After"), tr("Phys"),
                         num(std::round(t->damage.phys_after_def), style), tr("Reduction"),
                         t->damage.phys_reduction * 100.0, tr("Mag"),
                         num(std::round(t->damage.magic_after_mdef), style), tr("Reduction"),
                         t->damage.magic_reduction * 100.0);
        s += fmt::format("  {}:   x{:.2f}\n", tr("Multiplier"), t->damage.weakness_resist_mult);
        s += fmt::format("  {}: {} -> {}\n", tr("TagMgr"), num(t->damage.pre_tag_damage, style),
                         num(t->damage.post_tag_damage, style));
        s += RULE;
    }
    return s;
}

void DamageHistory::_input(const engine::InputEvent& event) {
    if (event.is_action_pressed(StringName("escape"))) {
        // The key press is marked as handled before closing, so that the same press does not also
        // act on what lies under the window.
        set_input_as_handled();
        close();
    }
}

void DamageHistory::close() {
    // The window lives on until the queued freeing takes place, so the X button and the escape key
    // could both arrive in that time. The flag lets window_closed go out once, and it is emitted
    // before queue_free() while the window is still whole.
    if (closing_) return;
    closing_ = true;
    window_closed.emit();
    queue_free();
}

} // namespace game
