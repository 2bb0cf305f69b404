#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/rect2.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2i.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "resources/char_class.h"

namespace engine {
class AnimatedSprite2D;
class CheckBox;
class Label;
class SceneRegistry;
class ScrollContainer;
class TranslationServer;
class VBoxContainer;
} // namespace engine

namespace game {

class AscensionManager;
class RecordLoader;
class AudioButton;

// The developers' check of the ascension builder over a whole hero list, run on its own
// (`rowguard --scene combination_bench`): it builds the ascended class of every pair of the list into
// one scrolling column, reports how long that took, saves the column as overlapping PNG pages in
// "screenshots/all_classes" of the user data folder, previews any two chosen classes with their
// name line, and prints the table of all combinations.
class CombinationBench : public engine::Control {
public:
    static constexpr const char* PATH = "scenes/screens/combination_bench";
    static constexpr const char* SHORT_NAME = "combination_bench";
    static constexpr std::string_view SCREENSHOT_FOLDER = "screenshots/all_classes";
    static constexpr std::string_view BASE_NAME = "screen";
    static constexpr double CAPTURE_DELAY = 2.0;
    // Consecutive pages share this many units.
    static constexpr int PAGE_OVERLAP = 4;
    static constexpr int PREVIEW_FRAME = 32;
    static constexpr std::string_view HEROES_FOLDER = "resources/heroes";
    // The eight classes with a toggle of their own, by record name.
    static constexpr std::array<std::string_view, 8> FIXED_CLASSES{
        "barbarian", "battlemage", "brawler", "cleric", "rogue", "samurai", "swashbuckler", "wizard"};

    // The hero list the composition root configures the bench with (the game's hero classes).
    struct Collaborators {
        std::function<std::vector<engine::Ref<CharClass>>()> hero_list;
        std::shared_ptr<AscensionManager> ascensions;
        // The game's record loader (the bench's fixed classes).
        std::shared_ptr<RecordLoader> records;
        // The game's texts, which the bench's rows and button translate through and the class names
        // are shown in (not owned).
        engine::TranslationServer* translations = nullptr;
    };
    explicit CombinationBench(const Collaborators& collaborators);
    ~CombinationBench() override;
    const char* get_class_name() const override { return "CombinationBench"; }

    // --- Data -----------------------------------------------------------------------------------
    std::vector<engine::Ref<CharClass>> hero_list;
    std::vector<engine::Ref<CharClass>> classes_to_merge;
    engine::Ref<CharClass> char_res;
    // The name line of the last preview.
    std::string preview_name;
    // Pages written by the last capture (full paths), and the pairs built.
    std::vector<std::string> saved_pages;
    int64_t combinations = 0;
    bool capture_running = false;
    engine::Signal<> capture_finished;

    // --- Operations -----------------------------------------------------------------------------
    // One row per pair (i, j), j after i; prints "Total Combinations: " and their number.
    void build_all();
    // Saves the column page by page as base_name + k + ".png" (the folder is made first).
    engine::Task capture_multiple_screenshots(engine::ScrollContainer* target, std::string base_name);
    void char_toggle(bool toggled_on, const engine::Ref<CharClass>& char_resource);
    void add_char_resource(const engine::Ref<CharClass>& char_resource);
    void remove_char_class(const engine::Ref<CharClass>& char_resource);
    void _on_barbarian_toggled(bool on);
    void _on_battlemage_toggled(bool on);
    void _on_brawler_toggled(bool on);
    void _on_cleric_toggled(bool on);
    void _on_rogue_toggled(bool on);
    void _on_samurai_toggled(bool on);
    void _on_swashbuckler_toggled(bool on);
    void _on_wizard_toggled(bool on);
    // Previews the two chosen classes, sorted by name (ignoring case).
    void build_character();
    // "%s, %s, %s" per pair: the translated names of the two heroes and of their ascended class.
    std::string build_ascension_csv() const;
    void _on_button_pressed();

    // The name line of a pair: the second's prefix first when only it prefers its prefix.
    static std::string name_line(const CharClass& first, const CharClass& second);
    // The scroll offsets of the pages of a column of content_height seen through a view of
    // page_height: from 0 in steps of the page less PAGE_OVERLAP (at least 1) to the last offset
    // the column can take; one page when it all fits.
    static std::vector<int> page_offsets(int content_height, int page_height);
    // The part of the frame image a screen rectangle covers: scaled by image size over visible size,
    // rounded, the position clamped into the image, the size at least 1 and at most what remains.
    static engine::Rect2i capture_rect(const engine::Rect2& screen_rect, engine::Vector2i image_size,
                                       engine::Vector2 visible_size);

    // --- Layout parts ---------------------------------------------------------------------------
    engine::ScrollContainer* column = nullptr;
    engine::VBoxContainer* rows = nullptr;
    engine::ScrollContainer* toggle_scroll = nullptr;
    engine::VBoxContainer* toggles = nullptr;
    std::vector<engine::CheckBox*> fixed_toggles;
    std::vector<engine::CheckBox*> hero_toggles;
    engine::AnimatedSprite2D* preview_sprite = nullptr;
    engine::Label* preview_label = nullptr;
    engine::Label* status_label = nullptr;
    AudioButton* table_button = nullptr;

protected:
    void _ready() override;

private:
    std::shared_ptr<AscensionManager> ascensions_;
    // The texts the bench's rows and button translate through.
    engine::TranslationServer& translations_;
    // The builder, or null with the missing connection reported.
    AscensionManager* builder() const;
    // The texts the class names are shown in (the same catalogue).
    const engine::TranslationServer& texts() const;
    void build();
    engine::Task enter_sequence();
    void add_hero_toggles();
    void fixed_toggled(size_t index, bool on);

    std::vector<engine::Ref<CharClass>> fixed_classes_;
};

} // namespace game
