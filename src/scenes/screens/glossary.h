#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/variant.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "interfaces/glossary_interface.h"
#include "resources/char_class.h"
#include "resources/glossary_catalogue.h"

namespace engine {
class OptionButton;
class SceneRegistry;
class ScrollContainer;
class TranslationServer;
class VBoxContainer;
} // namespace engine

namespace game {

class AudioButton;
class GameManager;
class GlossaryAscensionsWindow;
class GlossaryButton;
class GlossaryCharWindow;
class GlossaryItemWindow;
class GlossaryStatusWindow;

// The page key of the ascension overview: equal only to itself (a new one each time it is recorded).
class AscensionOverviewMarker : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "AscensionOverviewMarker"; }
};

// The game's encyclopaedia: a window, opened over any screen, that lists the hero classes, mobs,
// statuses, items, boss idols, achievements, mechanics, spells and ascended combinations, with the
// entries the player has not met yet shown locked. It shows one page at a time and keeps a page
// history, so that the links between pages can be followed and retraced with back and forward.
class Glossary : public engine::Control, public GlossaryInterface, public GlossaryLists {
public:
    enum Category : int64_t {
        HEROES = 0,
        MOBS,
        STATUSES,
        ITEMS,
        BOSS_ITEMS,
        ACHIEVEMENTS,
        MECHANICS,
        MAGIC,
        ASCENSIONS,
        CATEGORY_COUNT
    };
    static constexpr const char* PATH = "scenes/screens/glossary";
    static constexpr int LAYER = 40;

    explicit Glossary(engine::TranslationServer& translations, std::string name = "Glossary");
    ~Glossary() override;
    const char* get_class_name() const override { return "Glossary"; }
    static std::unique_ptr<Glossary> create(engine::TranslationServer& translations);
    static void register_scene(engine::SceneRegistry& registry);

    // --- Catalogue (filled from the game state and the glossary catalogue as the window enters; the
    // category lists are those of GlossaryLists) ---
    std::vector<engine::Ref<CharClass>> heroes;
    // The heroes of the ascension overview and their partners.
    std::vector<engine::Ref<CharClass>> ascension_heroes;
    void set_game_manager(GameManager* gm) { game_manager_ = gm; }

    // --- State ------------------------------------------------------------------------------------
    std::vector<engine::Variant> back_screens;
    std::vector<engine::Variant> forward_screens;
    engine::Variant currently_showing;
    engine::WeakRef<GlossaryButton> last_pressed;

    // --- Layout parts -----------------------------------------------------------------------------
    engine::OptionButton* category_selector = nullptr;
    engine::ScrollContainer* list_scroller = nullptr;
    engine::VBoxContainer* entry_list = nullptr;
    AudioButton* back_button = nullptr;
    AudioButton* forward_button = nullptr;
    AudioButton* close_button = nullptr;
    GlossaryCharWindow* char_page = nullptr;
    GlossaryItemWindow* item_page = nullptr;
    GlossaryItemWindow* magic_page = nullptr;
    GlossaryStatusWindow* status_page = nullptr;
    GlossaryStatusWindow* mechanic_page = nullptr;
    GlossaryStatusWindow* achievement_page = nullptr;
    GlossaryAscensionsWindow* ascension_page = nullptr;

    // --- Operations -------------------------------------------------------------------------------
    void goto_page(const engine::Variant& target_resource, bool navigating = false,
                   bool from_ascension = false, bool is_synergy = false) override;
    bool mobile_back_pressed() override;
    void esc_pressed() override;
    void glossary_button_pressed(const std::string& target_type, const engine::Variant& target_resource,
                                 GlossaryButton* glossary_button);
    void show_glossary_resource(std::string target_type, const engine::Variant& target_resource,
                                GlossaryButton* glossary_button, bool navigating = false,
                                bool synergy = false);
    void show_heroes(const engine::Variant& target = engine::Variant(), bool synergy = false);
    void show_mobs(const engine::Variant& target = engine::Variant());
    void show_statuses(const engine::Variant& target = engine::Variant());
    void show_items(const engine::Variant& target = engine::Variant());
    void show_boss_items(const engine::Variant& target = engine::Variant());
    void show_achievements(const engine::Variant& target = engine::Variant());
    void show_mechanics(const engine::Variant& target = engine::Variant());
    void show_magic(const engine::Variant& target = engine::Variant());
    void show_ascensions();
    void _on_category_selected(int index);
    void _on_back_button_pressed();
    void _on_forward_button_pressed();
    // The entries of the list in their order.
    std::vector<GlossaryButton*> entries() const;
    // The page on show (null before the first one).
    engine::Control* visible_page() const;
    bool is_closed() const { return closed_; }

    // Moves unlocked entries first, keeping the order inside each group.
    static void sort_unlocked(std::vector<GlossaryButton*>& list);
    // Moves the entry with id p + 1 to position p, for every p.
    static void sort_by_id(std::vector<GlossaryButton*>& list);

    // Sizes the back, forward and close buttons to their captions at the font's own size, the close
    // button at the frame's right edge, the page beside the list.
    void fit_top_bar();

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    // The texts the glossary's pages and entries translate through.
    engine::TranslationServer& translations_;
    void build();
    void load_catalogue();
    GameManager* gm() const;
    void clear_list();
    GlossaryButton* add_entry(const engine::Variant& record, bool is_mob, bool is_mechanic,
                              bool is_ascension);
    void apply_order(const std::vector<GlossaryButton*>& order);
    template <class T>
    void build_category(Category category, const std::vector<engine::Ref<T>>& records,
                        const engine::Variant& target, const char* type, bool synergy = false);
    void show_page(engine::Control* page);

    GameManager* game_manager_ = nullptr;
    bool entered_ = false;
    bool closed_ = false;
};

} // namespace game
