/*
 * Merges every pair from hero_list into an ascended class and lists the results as rows in a
 * scrolling column, which is then photographed page by page into PNG files. Beside it, check boxes
 * feed classes_to_merge, and whenever exactly two classes are on, their merge is shown as a name
 * and an animated figure. The constructor loads the fixed classes and builds the layout, _ready
 * fills the rows, and a task started from there waits, starts the capture and adds the hero check
 * boxes. The rows, the preview and the printed table each get their classes from the builder anew.
 */
#include "scenes/screens/combination_bench.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/sprite_frames.h"
#include "engine/os/time.h"
#include "engine/render/image.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/check_box.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/theme.h"
#include "engine/ui/v_box_container.h"
#include "resources/connection_faults.h"
#include "resources/hero_gen.h"
#include "resources/record_loader.h"
#include "resources/tree_servers.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/ascension_figure.h"
#include "scenes/screens/ascension_preview_figure.h"

namespace game {

using engine::Vector2;

namespace {

// Three areas side by side on a 480 wide screen: rows from 0 to 214, check boxes from 218 to 340,
// the preview from 344 to 478. The capture cuts out the first area, so nothing else should reach
// into it.
constexpr float COLUMN_WIDTH = 214.0f;
constexpr float TOGGLES_X = 218.0f;
constexpr float TOGGLES_WIDTH = 122.0f;
constexpr float PREVIEW_X = 344.0f;
constexpr float PREVIEW_WIDTH = 134.0f;
constexpr float TOGGLE_HEIGHT = 11.0f;

// The class name shown for a record: its name translated in texts.
std::string shown_name(const engine::TranslationServer& texts, const engine::Ref<CharClass>& cls) {
    // A null record gives an empty text, so a check box or a table cell can still be made for a
    // class that could not be loaded or built.
    return cls ? texts.translate(cls->char_name) : std::string();
}

} // namespace

// build comes last because it reads fixed_classes_ for the captions. hero_list stays empty when no
// supplier is given, which leaves the bench without rows and without hero check boxes.
CombinationBench::CombinationBench(const Collaborators& collaborators)
    : engine::Control("CombinationBench"),
      translations_(texts_or_fault(collaborators.translations, "the combination bench")) {
    if (collaborators.hero_list) hero_list = collaborators.hero_list();
    ascensions_ = collaborators.ascensions;
    RecordLoader* records = RecordLoader::required(collaborators.records.get(), "the combination bench");
    for (std::string_view name : FIXED_CLASSES) {
        const std::string path = std::string(HEROES_FOLDER) + "/" + std::string(name);
        engine::Ref<CharClass> cls =
            records != nullptr ? records->load<CharClass>(path) : engine::Ref<CharClass>();
        // A missing record is reported but still takes its place as a null entry. Skipping it
        // would shift the later classes, and a check box would then switch the wrong one.
        if (!cls) engine::push_error("The combination bench has no class record " + path);
        fixed_classes_.push_back(cls);
    }
    build();
}

CombinationBench::~CombinationBench() = default;

const engine::TranslationServer& CombinationBench::texts() const {
    return translations_;
}

// Reports the fault at each call without a builder and returns null, so callers have to check the
// result. They fetch it once before their loops, which keeps the report from repeating for every
// pair.
AscensionManager* CombinationBench::builder() const {
    if (!ascensions_) ConnectionFaults::missing("ascension builder", "combination bench");
    return ascensions_.get();
}

// --- Layout ---------------------------------------------------------------------------------------

void CombinationBench::build() {
    set_size(Vector2(480, 270));
    engine::Ref<engine::Theme> theme = engine::make_ref<engine::Theme>();
    theme->set_default_font_size(8);
    set_theme(theme);
    auto* back = create_child<engine::ColorRect>("Back");
    back->set_color(engine::Color(0.12f, 0.12f, 0.16f, 1.0f));
    back->set_size(Vector2(480, 270));
    back->set_mouse_filter(MOUSE_FILTER_IGNORE);

    column = create_child<engine::ScrollContainer>("Column");
    column->set_position(Vector2(0, 0));
    column->set_size(Vector2(COLUMN_WIDTH, 270));
    // Scrolling goes down only. The capture likewise moves only the vertical offset, so the width
    // of the column has to hold a whole row.
    column->set_horizontal_scroll_mode(engine::ScrollContainer::SCROLL_MODE_DISABLED);

    toggle_scroll = create_child<engine::ScrollContainer>("Toggles");
    toggle_scroll->set_position(Vector2(TOGGLES_X, 2));
    toggle_scroll->set_size(Vector2(TOGGLES_WIDTH, 266));
    toggle_scroll->set_horizontal_scroll_mode(engine::ScrollContainer::SCROLL_MODE_DISABLED);
    toggles = toggle_scroll->create_child<engine::VBoxContainer>("List");
    toggles->add_theme_constant_override("separation", 1);
    for (size_t i = 0; i < FIXED_CLASSES.size(); ++i) {
        // The caption is read from fixed_classes_ at the same index, so both lists must have the
        // same length and order.
        auto* toggle = toggles->add_child(std::make_unique<engine::CheckBox>(
            "Fixed_" + std::string(FIXED_CLASSES[i]), shown_name(texts(), fixed_classes_[i])));
        toggle->set_custom_minimum_size(Vector2(TOGGLES_WIDTH - 10.0f, TOGGLE_HEIGHT));
        // The index is captured by value, since the loop variable is gone when the box is pressed.
        // fixed_toggled looks the class up at that moment.
        toggle->toggled.connect(this, [this, i](bool on) { fixed_toggled(i, on); });
        fixed_toggles.push_back(toggle);
    }

    preview_sprite = create_child<engine::AnimatedSprite2D>("Preview");
    // The preview area is 134 wide, so the figure is placed at 344 + 67 = 411. It is drawn at
    // twice its size.
    preview_sprite->set_position(Vector2(PREVIEW_X + PREVIEW_WIDTH / 2.0f, 64.0f));
    preview_sprite->set_scale(Vector2(2.0f, 2.0f));
    preview_label = create_child<engine::Label>("PreviewName");
    preview_label->set_position(Vector2(PREVIEW_X, 104.0f));
    preview_label->set_size(Vector2(PREVIEW_WIDTH, 12.0f));
    preview_label->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    preview_label->set_mouse_filter(MOUSE_FILTER_IGNORE);
    status_label = create_child<engine::Label>("Status");
    status_label->set_position(Vector2(PREVIEW_X, 4.0f));
    status_label->set_size(Vector2(PREVIEW_WIDTH, 12.0f));
    status_label->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    status_label->set_mouse_filter(MOUSE_FILTER_IGNORE);
    table_button = add_child(std::make_unique<AudioButton>(translations_, "PrintTable"));
    table_button->set_key("Print Combinations");
    table_button->set_position(Vector2(PREVIEW_X, 250.0f));
    table_button->set_size(Vector2(PREVIEW_WIDTH, 14.0f));
    table_button->pressed.connect(this, [this] { _on_button_pressed(); });
}

// --- Entering -------------------------------------------------------------------------------------

void CombinationBench::_ready() {
    // Every pair is built before the first frame is shown; the time covers the rows too.
    const uint64_t start = engine::Time::ticks_msec();
    // Runs before the task is started, because the capture measures the column's content and would
    // find no rows.
    build_all();
    engine::print(fmt::format("Load took {} ms", engine::Time::ticks_msec() - start));
    status_label->set_text(fmt::format("{} combinations", combinations));
    start_task(enter_sequence());
}

// Waits first, then starts the capture as its own task and goes on without waiting for it to end.
// The hero check boxes can be added meanwhile, since they go into another container and don't
// change the height of the column being photographed.
engine::Task CombinationBench::enter_sequence() {
    co_await engine::wait_seconds(CAPTURE_DELAY);
    start_task(capture_multiple_screenshots(column, std::string(BASE_NAME)));
    add_hero_toggles();
}

// Can be called again: the old rows are dropped and the count starts from zero. Without a builder
// the column gets an empty list and the count stays 0.
void CombinationBench::build_all() {
    combinations = 0;
    // The rows are put together off the tree and join the column at once, so the column is measured
    // once rather than once a row.
    if (rows != nullptr) column->remove_child(rows).reset();
    auto column_rows = std::make_unique<engine::VBoxContainer>("Rows");
    column_rows->add_theme_constant_override("separation", 0);
    // The plain pointer stays valid when column_rows is moved into the column, as the move passes
    // on ownership and not the object.
    rows = column_rows.get();
    AscensionManager* const built_by = builder();
    for (size_t i = 0; built_by != nullptr && i < hero_list.size(); ++i) {
        // Starting at i + 1 leaves out a class paired with itself and the same pair in reverse.
        // Four heroes give 3 + 2 + 1 = 6 rows, and n heroes give n * (n - 1) / 2.
        for (size_t j = i + 1; j < hero_list.size(); ++j) {
            AscensionManager::ClassArray pair{hero_list[i], hero_list[j]};
            engine::Ref<CharClass> ascended = built_by->build_ascended_charclass(pair);
            auto row =
                std::make_unique<TempAscendedChar>(translations_, "Row" + std::to_string(combinations));
            // Set before the row is added, so it already has its class when it enters the tree. A
            // pair for which the builder returns null still gets a row and is counted.
            row->char_resource = ascended;
            rows->add_child(std::move(row));
            ++combinations;
        }
    }
    column->add_child(std::move(column_rows));
    engine::print("Total Combinations: " + std::to_string(combinations));
}

// Adds to the list that already holds the fixed classes, and doesn't clear anything, so a second
// call would add the boxes again.
void CombinationBench::add_hero_toggles() {
    for (size_t i = 0; i < hero_list.size(); ++i) {
        const engine::Ref<CharClass> hero = hero_list[i];
        auto* toggle = toggles->add_child(
            std::make_unique<engine::CheckBox>("Hero" + std::to_string(i), shown_name(texts(), hero)));
        toggle->set_custom_minimum_size(Vector2(TOGGLES_WIDTH - 10.0f, TOGGLE_HEIGHT));
        // The lambda holds its own reference to the hero, so the box keeps working on the same
        // record even if hero_list changes later.
        toggle->toggled.connect(this, [this, hero](bool on) { char_toggle(on, hero); });
        hero_toggles.push_back(toggle);
    }
}

// --- Page capture ---------------------------------------------------------------------------------

std::vector<int> CombinationBench::page_offsets(int content_height, int page_height) {
    // At least 1, as a page no taller than the overlap would otherwise give a step of zero or less
    // and the loop would never reach last.
    const int step = std::max(page_height - PAGE_OVERLAP, 1);
    const int last = std::max(content_height - page_height, 0);
    std::vector<int> offsets{0};
    int offset = 0;
    while (offset < last) {
        // The final step is cut to the lowest offset that can be scrolled to, so the last page is
        // full and may repeat more than the usual overlap.
        offset = std::min(offset + step, last);
        offsets.push_back(offset);
    }
    return offsets;
}

// Turns a rectangle in canvas units into pixels of the captured image. With a 960 by 540 image of
// a 480 by 270 canvas both factors are 2, so a column at 0, 0 of 214 by 270 becomes 0, 0 of 428 by
// 540. A canvas side of zero uses a factor of 1 to avoid dividing by it.
engine::Rect2i CombinationBench::capture_rect(const engine::Rect2& screen_rect, engine::Vector2i image_size,
                                              engine::Vector2 visible_size) {
    const float sx = visible_size.x > 0.0f ? static_cast<float>(image_size.x) / visible_size.x : 1.0f;
    const float sy = visible_size.y > 0.0f ? static_cast<float>(image_size.y) / visible_size.y : 1.0f;
    int x = static_cast<int>(std::lround(screen_rect.position.x * sx));
    int y = static_cast<int>(std::lround(screen_rect.position.y * sy));
    int w = static_cast<int>(std::lround(screen_rect.size.x * sx));
    int h = static_cast<int>(std::lround(screen_rect.size.y * sy));
    // The corner is brought into the image first, because the largest width and height depend on
    // it. Both stay at least 1, so a rectangle wholly outside still gives one pixel at the edge
    // and not an empty cut. The caller sorts out empty images beforehand.
    x = std::clamp(x, 0, std::max(image_size.x - 1, 0));
    y = std::clamp(y, 0, std::max(image_size.y - 1, 0));
    w = std::clamp(w, 1, std::max(image_size.x - x, 1));
    h = std::clamp(h, 1, std::max(image_size.y - y, 1));
    return engine::Rect2i(x, y, w, h);
}

// Scrolls through target, keeps one cut image per page in memory and writes the files after the
// last one. base_name is taken by value because the coroutine outlives the call; a reference to
// the caller's temporary would dangle after the first wait. A null target ends it at once, without
// capture_finished.
engine::Task CombinationBench::capture_multiple_screenshots(engine::ScrollContainer* target,
                                                            std::string base_name) {
    if (target == nullptr) co_return;
    capture_running = true;
    saved_pages.clear();
    // The folder first, or every page would fail.
    const std::string folder = engine::path::join(engine::path::user_dir(), SCREENSHOT_FOLDER);
    // A failure here is reported but doesn't stop the capture. The pages are still taken, and each
    // failed save then reports its own error.
    if (const engine::Error made = engine::FileSystem::current().make_dir_recursive(folder);
        made != engine::OK)
        engine::push_error(
            fmt::format("Could not create {}: {}", folder, engine::FileSystem::describe_error(made)));
    // The container may be freed while the task waits for a frame, so after each wait it is looked
    // up again through this weak reference.
    const engine::WeakRef<engine::ScrollContainer> column_ref(target);
    // Measured once before the loop, so the content shouldn't change its height while the pages
    // are being taken.
    const std::vector<int> offsets = page_offsets(static_cast<int>(target->get_v_scroll_max()),
                                                  static_cast<int>(target->get_v_scroll_page()));
    std::vector<engine::Image> pages;
    for (const int offset : offsets) {
        // Using target directly is fine here: there is no wait between the check of live in the
        // round before and this line.
        target->set_v_scroll(static_cast<float>(offset));
        // One frame to lay out and draw the page, then the image of that drawn frame.
        co_await engine::next_frame();
        co_await engine::next_frame();
        engine::ScrollContainer* live = column_ref.get();
        engine::RenderServer* server = get_tree() != nullptr ? get_tree()->render() : nullptr;
        // Losing the container, the tree or the render server ends the loop but not the task.
        // Pages already taken are still saved, and capture_finished is still sent.
        if (live == nullptr || server == nullptr) break;
        engine::Image frame = server->capture_frame();
        if (frame.is_empty()) break;
        frame.convert(engine::Image::FORMAT_RGBA8);
        // The rectangle is computed afresh for each page, so it follows if the window or the
        // column changes size between frames.
        const engine::Rect2i cut =
            capture_rect(live->get_global_rect(), engine::Vector2i(frame.get_width(), frame.get_height()),
                         Vector2(static_cast<float>(server->get_canvas_size().x),
                                 static_cast<float>(server->get_canvas_size().y)));
        pages.push_back(frame.get_region(cut));
    }
    // Files are numbered from 0 in scroll order. A failed page keeps its number, so saved_pages,
    // which lists only the successes, can be shorter than the numbering suggests.
    for (size_t k = 0; k < pages.size(); ++k) {
        const std::string path = engine::path::join(folder, base_name + std::to_string(k) + ".png");
        const engine::Error error = pages[k].save_png(path);
        if (error == engine::OK) {
            engine::print("Saved long screenshot:" + path);
            saved_pages.push_back(path);
        } else {
            engine::push_error(fmt::format("Failed to save PNG: {} (err={})", path, static_cast<int>(error)));
        }
    }
    // Cleared before the signal, so a listener that looks at capture_running already finds it
    // false, and saved_pages is complete by then.
    capture_running = false;
    capture_finished.emit();
}

// --- Preview --------------------------------------------------------------------------------------

void CombinationBench::char_toggle(bool toggled_on, const engine::Ref<CharClass>& char_resource) {
    if (toggled_on) {
        add_char_resource(char_resource);
    } else {
        remove_char_class(char_resource);
    }
}

// Builds only at exactly two. With A and B on, switching C on makes three and leaves the preview
// of A and B standing; switching A off then brings it back to two and builds B with C. A null
// class is not stored.
void CombinationBench::add_char_resource(const engine::Ref<CharClass>& char_resource) {
    if (!char_resource) return;
    classes_to_merge.push_back(char_resource);
    if (classes_to_merge.size() == 2) build_character();
}

// Takes out the first match only, so a class added twice stays in once. A class that was never
// added, such as a null one, changes nothing.
void CombinationBench::remove_char_class(const engine::Ref<CharClass>& char_resource) {
    const auto found = std::find(classes_to_merge.begin(), classes_to_merge.end(), char_resource);
    if (found == classes_to_merge.end()) return;
    classes_to_merge.erase(found);
    if (classes_to_merge.size() == 2) build_character();
}

void CombinationBench::fixed_toggled(size_t index, bool on) {
    if (index < fixed_classes_.size()) char_toggle(on, fixed_classes_[index]);
}

// The numbers in these handlers are places in FIXED_CLASSES, which fixed_classes_ follows.
// Reordering that list means changing them too.
void CombinationBench::_on_barbarian_toggled(bool on) {
    fixed_toggled(0, on);
}
void CombinationBench::_on_battlemage_toggled(bool on) {
    fixed_toggled(1, on);
}
void CombinationBench::_on_brawler_toggled(bool on) {
    fixed_toggled(2, on);
}
void CombinationBench::_on_cleric_toggled(bool on) {
    fixed_toggled(3, on);
}
void CombinationBench::_on_rogue_toggled(bool on) {
    fixed_toggled(4, on);
}
void CombinationBench::_on_samurai_toggled(bool on) {
    fixed_toggled(5, on);
}
void CombinationBench::_on_swashbuckler_toggled(bool on) {
    fixed_toggled(6, on);
}
void CombinationBench::_on_wizard_toggled(bool on) {
    fixed_toggled(7, on);
}

// The first class gives the prefix and the second the suffix, unless only the second prefers its
// prefix. With prefixes P1 and P2 and suffixes S1 and S2 the result is normally "P1 S2", also when
// both prefer it or neither does, and "P2 S1" in the one other case.
std::string CombinationBench::name_line(const CharClass& first, const CharClass& second) {
    if (second.combination.prefer_prefix && !first.combination.prefer_prefix)
        return second.combination.prefix + " " + first.combination.suffix;
    return first.combination.prefix + " " + second.combination.suffix;
}

void CombinationBench::build_character() {
    // Both entries have to be present as well as counted, because the sort and name_line read
    // through them without a check.
    if (classes_to_merge.size() != 2 || !classes_to_merge[0] || !classes_to_merge[1]) return;
    // A copy is sorted, so the order in which the boxes were pressed doesn't affect the merge or
    // its name, while classes_to_merge itself keeps that order.
    AscensionManager::ClassArray pair = classes_to_merge;
    std::sort(pair.begin(), pair.end(), [](const engine::Ref<CharClass>& a, const engine::Ref<CharClass>& b) {
        return AscensionManager::compare_names(a->char_name, b->char_name) < 0;
    });
    const engine::Ref<CharClass> first = pair[0];
    const engine::Ref<CharClass> second = pair[1];
    AscensionManager* const built_by = builder();
    char_res = built_by != nullptr ? built_by->build_ascended_charclass(pair) : engine::Ref<CharClass>();
    // Leaves early when there is no builder or no result; char_res is then null, and the name and
    // figure shown before stay as they are.
    if (!char_res) return;
    const std::array<int64_t, HeroGen::STAT_COUNT> grades = HeroGen::class_grades(*char_res);
    engine::print(char_res->char_name + " " + HeroGen::determine_chara_type(grades));
    // The name shown is put together from the two sources by name_line, while the line printed
    // above uses the name the builder gave the merged class.
    preview_name = name_line(*first, *second);
    preview_label->set_text(preview_name);
    if (engine::Ref<engine::Texture> strip =
            AscensionFigure::texture_of(*this, engine::Variant(char_res->art.char_texture))) {
        // A new set of frames is made for each build, so frames from an earlier pair don't pile
        // up. The animation name has to be the same here and in play.
        auto frames = engine::make_ref<engine::SpriteFrames>();
        frames->add_frames_from_strip(engine::StringName("default"), strip, PREVIEW_FRAME);
        preview_sprite->set_sprite_frames(frames);
        preview_sprite->play(engine::StringName("default"));
    }
}

// --- Combination table ----------------------------------------------------------------------------

std::string CombinationBench::build_ascension_csv() const {
    std::string out;
    AscensionManager* const built_by = builder();
    for (size_t i = 0; built_by != nullptr && i < hero_list.size(); ++i) {
        for (size_t j = i + 1; j < hero_list.size(); ++j) {
            AscensionManager::ClassArray pair{hero_list[i], hero_list[j]};
            const engine::Ref<CharClass> ascended = built_by->build_ascended_charclass(pair);
            // The break goes before every line but the first, so the text doesn't end in an empty
            // line.
            if (!out.empty()) out += "\n";
            out += fmt::format("{}, {}, {}", shown_name(texts(), hero_list[i]),
                               shown_name(texts(), hero_list[j]), shown_name(texts(), ascended));
        }
    }
    return out;
}

// The table goes to the log output, not to a file.
void CombinationBench::_on_button_pressed() {
    engine::print(build_ascension_csv());
}

} // namespace game
