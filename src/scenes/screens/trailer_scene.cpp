/*
 * Plays one scripted animation out of four on a 480 by 270 stage. The constructor takes the
 * records, sets at most one sequence switch and lays out the grids; _ready then starts
 * start_sequence as a task, which waits, picks the sequence and starts its play_ coroutine. The
 * play_ coroutines pace themselves with timed waits that are matched by hand to the tween
 * durations, so a changed duration needs its waits checked too. Items and ascended heroes slide
 * in, hold, rise and vanish, while heroes and mobs stay where they land. All four finish through
 * end_sequence, which sets finished and emits sequence_finished.
 */
#include "scenes/screens/trailer_scene.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/nodes2d/node2d.h"
#include "engine/os/display.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"
#include "resources/connection_faults.h"
#include "resources/record_loader.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/objects/item_icon.h"
#include "scenes/screens/trailer_character.h"

namespace game {

using engine::Color;
using engine::Tween;
using engine::Vector2;

namespace {

// A grid of columns x rows cells from its first cell's centre.
std::vector<Vector2> grid(int columns, int rows, Vector2 first, Vector2 step) {
    // Cells are listed row by row, so index i lies in column i % columns and row i / columns. In
    // the item grid (6 columns, first cell 110, 52, step 52, 54) index 7 is column 1 of row 1, at
    // 162, 106.
    std::vector<Vector2> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells.push_back(first + Vector2(step.x * static_cast<float>(c), step.y * static_cast<float>(r)));
    return cells;
}

// Slides a figure to `to` (cubic, easing out) on a tween of its own.
engine::Ref<Tween> slide_in(engine::Node2D& figure, Vector2 to, double seconds) {
    // The slide is the tween's first step and steps added to the returned tween follow it. The
    // hero and mob sequences drop the result, so their figures simply stay at the target.
    engine::Ref<Tween> tween = figure.create_tween();
    tween->tween_property(figure.position_property(), to, seconds)
        ->set_trans(Tween::TRANS_CUBIC)
        ->set_ease(Tween::EASE_OUT);
    return tween;
}

// Then, together, up by RISE from `from` and transparent (cubic, easing in); the figure goes once faded.
void rise_and_go(engine::Ref<Tween>& tween, engine::Node2D& figure, Vector2 from) {
    // The end point is worked out from the given position and not read from the figure, so `from`
    // has to be the target of the slide before it. An item held at 110, 52 leaves towards 110,
    // -48.
    tween
        ->tween_property(figure.position_property(),
                         from - Vector2(0.0f, static_cast<float>(TrailerScene::RISE)), TrailerScene::RISE_SEC)
        ->set_trans(Tween::TRANS_CUBIC)
        ->set_ease(Tween::EASE_IN);
    // The callbacks run later, when the figure may already be gone, so they hold a weak reference
    // and do nothing once it is empty.
    const engine::WeakRef<engine::Node2D> ref(&figure);
    // The fade starts together with the rise and takes 0.45 s against 0.5 s, so the figure is
    // already invisible for the last 0.05 s of its climb.
    tween->parallel()
        ->tween_method<float>(
            [ref](const float& t) {
                if (engine::Node2D* f = ref.get()) {
                    const Color m = f->get_modulate();
                    // Only the alpha changes, so a tint on the figure survives the fade: at t =
                    // 0.25 the alpha is 0.75.
                    f->set_modulate(Color(m.r, m.g, m.b, 1.0f - t));
                }
            },
            0.0f, 1.0f, TrailerScene::FADE_SEC, &figure)
        ->set_trans(Tween::TRANS_CUBIC)
        ->set_ease(Tween::EASE_IN);
    tween->tween_callback([ref] {
        if (engine::Node2D* f = ref.get()) f->queue_free();
    });
}

} // namespace

TrailerScene::TrailerScene(const Collaborators& p) : engine::Control("TrailerScene") {
    // Each provider may be left unset, and calling an empty std::function would throw. Its list
    // then stays empty.
    if (p.items) items = p.items();
    if (p.heroes) heroes = p.heroes();
    if (p.mobs) mobs = p.mobs();
    ascensions_ = p.ascensions;
    records_ = p.records;
    // An unknown name is logged but does not stop construction. No switch is set by it, so
    // start_sequence later prints its hint and plays nothing.
    if (!p.sequence.empty() && !choose_sequence(p.sequence))
        engine::push_error("The trailer has no sequence " + p.sequence);
    build();
}

TrailerScene::~TrailerScene() = default;

bool TrailerScene::choose_sequence(std::string_view name) {
    // The pointers stand in the order of SEQUENCES, and the index links name and switch. Switches
    // set earlier are not cleared: after "items" and then "mobs" both are set, and chosen_sequence
    // still answers "items".
    bool* switches[] = {&show_items, &show_heroes, &show_mobs, &show_ascensions};
    for (size_t i = 0; i < SEQUENCES.size(); ++i)
        if (SEQUENCES[i] == name) {
            *switches[i] = true;
            return true;
        }
    return false;
}

std::string_view TrailerScene::chosen_sequence() const {
    const bool switches[] = {show_items, show_heroes, show_mobs, show_ascensions};
    for (size_t i = 0; i < SEQUENCES.size(); ++i)
        if (switches[i]) return SEQUENCES[i];
    return {};
}

void TrailerScene::build() {
    set_size(Vector2(480, 270));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* back = create_child<engine::ColorRect>("Back");
    back->set_color(Color(0.10f, 0.09f, 0.15f, 1.0f));
    back->set_size(Vector2(480, 270));
    back->set_mouse_filter(MOUSE_FILTER_IGNORE);
    stage_ = create_child<engine::Node2D>("Stage");
    // Spawn point 1 off the left edge, 2 and 3 below the bottom edge.
    spawn_points = {Vector2(-40.0f, 135.0f), Vector2(140.0f, 320.0f), Vector2(340.0f, 320.0f)};
    // 24 cells, with centres from 110 to 370 across and from 52 to 214 down.
    item_grid = grid(6, 4, Vector2(110.0f, 52.0f), Vector2(52.0f, 54.0f));
    hero_grid = grid(7, 3, Vector2(60.0f, 70.0f), Vector2(60.0f, 66.0f));
    ascension_grid = grid(8, 4, Vector2(58.0f, 50.0f), Vector2(52.0f, 58.0f));
    enemy_grid = stage_->create_child<engine::Node2D>("EnemyGrid");
    // 96 cells in 12 rows, the last one at y 676 and so far below the 270 high screen. The rise in
    // play_mobs brings the lower rows into view.
    for (const Vector2& cell : grid(8, 12, Vector2(44.0f, 60.0f), Vector2(56.0f, 56.0f))) {
        auto* node = enemy_grid->create_child<engine::Node2D>("Cell" + std::to_string(enemy_cells.size()));
        node->set_position(cell);
        enemy_cells.push_back(node);
    }
}

void TrailerScene::_ready() {
    start_task(start_sequence());
}

engine::Task TrailerScene::start_sequence() {
    engine::Display::set_fullscreen(true);
    co_await engine::wait_seconds(START_WAIT);
    // The switches are read after the wait, so a sequence chosen during those 2.5 seconds still
    // counts.
    played = std::string(chosen_sequence());
    // This way out skips end_sequence: finished stays false and sequence_finished is not emitted,
    // so a listener must not count on the signal when nothing was chosen.
    if (played.empty()) {
        engine::print(
            "The trailer plays nothing: choose a sequence with --trailer items|heroes|mobs|ascensions");
        co_return;
    }
    engine::print("Trailer sequence: " + played);
    // The tests follow the same priority as chosen_sequence, otherwise `played` would name another
    // sequence than the one that runs. The last branch needs no test, because a name was found and
    // the other three switches are off.
    if (show_items) {
        start_task(play_items());
    } else if (show_heroes) {
        start_task(play_heroes());
    } else if (show_mobs) {
        start_task(play_mobs());
    } else {
        start_task(play_ascensions());
    }
}

void TrailerScene::end_sequence() {
    // Set before the signal goes out, so listeners already find finished true.
    finished = true;
    engine::print("Trailer sequence " + played + " finished");
    sequence_finished.emit();
}

TrailerCharacter* TrailerScene::make_character(engine::Node* parent, const engine::Ref<CharClass>& cls,
                                               Vector2 at) {
    // The class and position are set while the figure is still outside its parent. Ownership then
    // moves to the parent, and callers get a plain pointer that they must not delete.
    auto made = std::make_unique<TrailerCharacter>();
    made->char_resource = cls;
    made->set_position(at);
    return parent->add_child(std::move(made));
}

// --- Items ----------------------------------------------------------------------------------------

engine::Task TrailerScene::play_items() {
    // Without cells there is nothing to index and the modulo below would divide by zero, so the
    // sequence ends at once.
    if (item_grid.empty()) {
        end_sequence();
        co_return;
    }
    // The next cell to fill. It advances only for items that exist, so an empty entry in the list
    // leaves no gap in the grid.
    size_t k = 0;
    for (const engine::Ref<ItemResource>& item : items) {
        if (!item) continue;
        auto* holder = stage_->create_child<engine::Node2D>("Item" + std::to_string(item_cells.size()));
        holder->set_position(spawn_points[0]);
        auto icon = std::make_unique<ItemIcon>();
        icon->item_resource = item;
        icon->display_only = true;
        icon->set_scale(Vector2(ITEM_SCALE, ITEM_SCALE));
        // Shifts the icon by half its scaled size, which puts its middle on the holder's origin.
        // The holder can then be moved to a cell centre directly.
        icon->set_position(Vector2(-ItemIcon::SIZE * ITEM_SCALE / 2.0f, -ItemIcon::SIZE * ITEM_SCALE / 2.0f));
        holder->add_child(std::move(icon));
        item_cells.push_back(k);
        engine::Ref<Tween> tween = slide_in(*holder, item_grid[k], SLIDE_SEC);
        tween->tween_interval(ITEM_HOLD_SEC);
        rise_and_go(tween, *holder, item_grid[k]);
        // A round of 24 cells takes 24 x 0.12 = 2.88 s, while an item is gone after 0.5 + 1.75 +
        // 0.5 = 2.75 s. A cell is therefore empty again when the 25th item sets out for it; a
        // shorter gap or longer hold would make them overlap.
        co_await engine::wait_seconds(ITEM_GAP_SEC);
        // More items than cells take the cells again from the first.
        k = (k + 1) % item_grid.size();
    }
    co_await engine::wait_seconds(SLIDE_SEC + ITEM_HOLD_SEC + RISE_SEC);
    end_sequence();
}

// --- Heroes ---------------------------------------------------------------------------------------

engine::Task TrailerScene::play_heroes() {
    // Shuffles a copy, so the configured list keeps its order.
    std::vector<engine::Ref<CharClass>> list = heroes;
    engine::global_rng().shuffle(list);
    // A grid with more cells than heroes fills as many cells as there are heroes.
    const size_t count = std::min(hero_grid.size(), list.size());
    std::vector<engine::WeakRef<TrailerCharacter>> shown;
    for (size_t i = 0; i < count; ++i) {
        TrailerCharacter* figure = make_character(stage_, list[i], spawn_points[0]);
        slide_in(*figure, hero_grid[i], SLIDE_SEC);
        shown.emplace_back(figure);
        co_await engine::wait_seconds(HERO_GAP_SEC);
    }
    // The last hero set out 0.08 s before this wait and needs 0.5 s to arrive, so the figures are
    // in place before the first one evolves.
    co_await engine::wait_seconds(EVOLVE_WAIT_SEC);
    for (const engine::WeakRef<TrailerCharacter>& ref : shown) {
        // A figure that has gone meanwhile is passed over, but its turn still takes the gap, which
        // keeps the rhythm even.
        if (TrailerCharacter* figure = ref.get()) figure->evolve();
        co_await engine::wait_seconds(EVOLVE_GAP_SEC);
    }
    end_sequence();
}

// --- Mobs -----------------------------------------------------------------------------------------

engine::Task TrailerScene::play_mobs() {
    std::vector<engine::Ref<CharClass>> list = mobs;
    engine::global_rng().shuffle(list);
    // The climb runs beside the loop below and nothing waits for it. Cells keep moving while they
    // are filled.
    engine::Ref<Tween> rise = enemy_grid->create_tween();
    rise->tween_property(enemy_grid->position_property(),
                         enemy_grid->get_position() - Vector2(0.0f, static_cast<float>(ENEMY_GRID_RISE)),
                         ENEMY_GRID_SEC);
    const size_t count = std::min(enemy_cells.size(), list.size());
    for (size_t i = 0; i < count; ++i) {
        engine::Node2D* cell = enemy_cells[i];
        // From spawn point 1, as the cell sees it now, into the cell.
        const Vector2 from = spawn_points[0] - cell->get_global_position();
        TrailerCharacter* figure = make_character(cell, list[i], from);
        slide_in(*figure, Vector2(0.0f, 0.0f), MOB_SLIDE_SEC);
        co_await engine::wait_seconds(HERO_GAP_SEC);
    }
    // Covers the last slide only. With all 96 cells filled the end comes after about 96 x 0.08 +
    // 0.65 = 8.3 s, while the grid's 10 s climb is still going on.
    co_await engine::wait_seconds(MOB_SLIDE_SEC);
    end_sequence();
}

// --- Ascensions -----------------------------------------------------------------------------------

bool TrailerScene::pick_pair(const std::vector<engine::Ref<CharClass>>& list, std::set<std::string>& used,
                             engine::RandomNumberGenerator& rng, std::pair<size_t, size_t>& out) {
    // Every ordered pair not used yet; one of them drawn uniformly, as repeated draws of a first hero
    // and a different second one would end on, but always in one draw.
    std::vector<std::pair<size_t, size_t>> left;
    // Order matters: three heroes A, B and C give six pairs, with AB and BA counted apart. Empty
    // entries are left out here, so the names read below exist.
    for (size_t a = 0; a < list.size(); ++a)
        for (size_t b = 0; b < list.size(); ++b)
            if (a != b && list[a] && list[b] && !used.count(list[a]->char_name + list[b]->char_name))
                left.emplace_back(a, b);
    if (left.empty()) return false;
    // Both bounds are inclusive, hence the size minus one. The empty list has to be turned away
    // first, as it would give an upper bound of -1.
    out = left[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(left.size()) - 1))];
    used.insert(list[out.first]->char_name + list[out.second]->char_name);
    return true;
}

engine::Task TrailerScene::play_ascensions() {
    RecordLoader* records = RecordLoader::required(records_.get(), "the trailer's ascensions");
    // Without a loader or the record, peasant stays empty and the filter below removes no hero by
    // name.
    const engine::Ref<CharClass> peasant =
        records != nullptr ? records->load<CharClass>(PEASANT_RECORD) : engine::Ref<CharClass>();
    std::vector<engine::Ref<CharClass>> list;
    for (const engine::Ref<CharClass>& hero : heroes)
        if (hero && !(peasant && hero->char_name == peasant->char_name)) list.push_back(hero);
    engine::RandomNumberGenerator& rng = engine::global_rng();
    rng.shuffle(list);
    std::set<std::string> used;
    free_cells_.clear();
    for (size_t c = 0; c < ascension_grid.size(); ++c)
        free_cells_.push_back(c);
    for (int n = 0; n < ASCENSIONS; ++n) {
        std::pair<size_t, size_t> pair;
        // Fewer ordered pairs than the sequence's length: it ends when they are used up.
        if (!pick_pair(list, used, rng, pair)) break;
        // Logged before the builder is asked, so a pair stays in the log even when no figure comes
        // of it.
        pair_marks.push_back(list[pair.first]->char_name + list[pair.second]->char_name);
        AscensionManager::ClassArray classes{list[pair.first], list[pair.second]};
        // Leaving the loop rather than the coroutine still reaches end_sequence, so listeners hear
        // of the end.
        if (!ascensions_) {
            ConnectionFaults::missing("ascension builder", "trailer");
            break;
        }
        const engine::Ref<CharClass> ascended = ascensions_->build_ascended_charclass(classes);
        // No free cell: wait for one to come back (each is taken for about a second).
        while (free_cells_.empty())
            co_await engine::wait_seconds(ASCENSION_GAP_SEC);
        // A pair the builder returns nothing for is used up all the same, but takes no cell.
        if (ascended) {
            auto made = std::make_unique<TrailerCharacter>();
            made->char_resource = ascended;
            made->is_ascended = true;
            made->set_position(spawn_points[n % 2 == 0 ? 1 : 2]);
            TrailerCharacter* figure = stage_->add_child(std::move(made));
            // The draw picks a place in free_cells_, not a cell number. With 3, 7 and 9 free, a
            // draw of 1 takes cell 7 and leaves 3 and 9. No wait lies between the check for a free
            // cell and the removal, so the list cannot run empty in between.
            const size_t pick =
                static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(free_cells_.size()) - 1));
            const size_t cell = free_cells_[pick];
            free_cells_.erase(free_cells_.begin() + static_cast<std::ptrdiff_t>(pick));
            engine::Ref<Tween> tween = slide_in(*figure, ascension_grid[cell], SLIDE_SEC);
            tween->tween_interval(ASCENSION_HOLD_SEC);
            // The cell is given back as the rise begins, 0.5 + 0.5 = 1 s after the start, so a new
            // figure may come in while the old one fades. At one figure per 0.035 s about 29 of
            // the 32 cells are taken at a time.
            tween->tween_callback([this, cell] { free_cells_.push_back(cell); }, this);
            rise_and_go(tween, *figure, ascension_grid[cell]);
        }
        co_await engine::wait_seconds(ASCENSION_GAP_SEC);
    }
    co_await engine::wait_seconds(SLIDE_SEC + ASCENSION_HOLD_SEC + RISE_SEC);
    end_sequence();
}

} // namespace game
