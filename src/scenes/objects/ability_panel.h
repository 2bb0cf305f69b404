#pragma once

#include <array>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "resources/ability_resource.h"
#include "resources/glossary_resource.h"

namespace engine {
class Label;
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class AudioButton;
class GameManager;
class GlossaryInterface;
class LocalizedLabel;

// Explains a class's abilities on three tabs: the passive, the ability (or, for an evolved hero, its
// synergy ability) and the ultimate. Each tab shows the ability's name and description and one status
// button for each known status its tag string names; the ability and ultimate tabs also light six
// effect icons (damage, healing, physical, magic, melee, ranged). A status button turns the page of
// the glossary window that holds the panel, or opens a glossary window on that status.
class AbilityPanel : public engine::Control {
public:
    enum Tab { PASSIVE = 0, ABILITY = 1, ULTIMATE = 2 };
    enum EffectIcon { DAMAGE = 0, HEALING, PHYSICAL, MAGIC, MELEE, RANGED, EFFECT_COUNT };
    static constexpr int TAB_COUNT = 3;
    // The pixel font has one size of its own: the glossary's descriptions keep it.
    static constexpr int GLOSSARY_FONT_GROWTH = 0;
    static constexpr float WIDTH = 290.0f;
    static constexpr float HEIGHT = 104.0f;    // at least; a long text makes the panel taller
    static constexpr float TAB_HEIGHT = 20.0f; // a line of the pixel font and the button's frame
    static constexpr float ROW_HEIGHT = 12.0f;

    explicit AbilityPanel(engine::TranslationServer& translations, std::string name = "AbilityPanel");
    const char* get_class_name() const override { return "AbilityPanel"; }

    // --- Set by the owner before set_text -----------------------------------------------------------
    std::vector<engine::Ref<GlossaryResource>> statuses;
    engine::Ref<AbilityResource> passive;
    engine::Ref<AbilityResource> ability;
    engine::Ref<AbilityResource> synergy_ability;
    engine::Ref<AbilityResource> ultimate;
    bool use_synergy = false;
    // The glossary window that holds the panel (its status buttons then turn that window's page).
    void set_glossary_parent(engine::Node* window);
    // The game state, which opens a glossary window on a status when no window holds the panel.
    void set_game_manager(GameManager* gm) { game_manager_ = gm; }

    // --- Layout parts -----------------------------------------------------------------------------
    std::array<AudioButton*, TAB_COUNT> tab_buttons{};
    std::array<engine::Control*, TAB_COUNT> tab_contents{};
    engine::Control* background = nullptr;
    std::array<LocalizedLabel*, TAB_COUNT> name_labels{};
    std::array<LocalizedLabel*, TAB_COUNT> desc_labels{};
    std::array<engine::Control*, TAB_COUNT> status_holders{};
    // Six icons each for the ability tab and the ultimate tab.
    std::array<engine::TextureRect*, EFFECT_COUNT> ability_tags{};
    std::array<engine::TextureRect*, EFFECT_COUNT> ultimate_tags{};

    // --- Operations -------------------------------------------------------------------------------
    void set_text();
    // Lays each tab out from top to bottom (name, description, then its status buttons and effect
    // icons below the description's last line) and makes the panel as tall as its tallest tab.
    void flow();
    // The tab whose body is shown.
    Tab current_tab() const { return tab_; }
    void show_tab(Tab tab);
    // Empties the row and fills it with one button per known status named by the tag string (or by the
    // keys of a status dictionary), in the order of known_statuses; each opens its glossary page.
    void
    create_status_buttons_from_tag_string(engine::Control* parent_container,
                                          const std::vector<engine::Ref<GlossaryResource>>& known_statuses,
                                          std::string_view ability_tags_string);
    void
    create_status_buttons_from_status_array(engine::Control* parent_container,
                                            const std::vector<engine::Ref<GlossaryResource>>& known_statuses,
                                            const engine::Dictionary& status_array);
    static void adjust_font_size(engine::Control* target_label, int add_or_remove_font_size);

    // --- Rules (no scene needed) --------------------------------------------------------------------
    // The lower-cased keys of a tag string: groups "(...)" and entries split at ","; a key is the text
    // before ":". A "(" left at the start of an entry is never part of its key.
    static std::set<std::string> tag_key_set(std::string_view tags);
    // The known statuses (in their order) whose associated tags, lower-cased, meet the keys; each once.
    static std::vector<engine::Ref<GlossaryResource>>
    matching_statuses(const std::vector<engine::Ref<GlossaryResource>>& known_statuses,
                      const std::set<std::string>& keys);
    // Which effect icons a tag string lights, by plain substring tests on the text as written.
    static std::array<bool, EFFECT_COUNT> effect_icons(std::string_view tags);

    // Builds status buttons into a row for records; every press goes to on_pressed (shared with the
    // character sheet's row of current statuses).
    template <class OnPressed>
    static void fill_status_row(engine::Control* row,
                                const std::vector<engine::Ref<GlossaryResource>>& records,
                                engine::Node* owner, OnPressed on_pressed);

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    void build(engine::TranslationServer& texts);
    void open_status_page(const engine::Ref<GlossaryResource>& status);
    static void clear_row(engine::Control* row);
    static void add_status_button(engine::Control* row, const engine::Ref<GlossaryResource>& record,
                                  engine::Node* owner,
                                  std::function<void(const engine::Ref<GlossaryResource>&)> on_pressed);
    void light_icons(const std::array<engine::TextureRect*, EFFECT_COUNT>& icons,
                     const engine::Ref<AbilityResource>& a);

    Tab tab_ = PASSIVE;
    engine::WeakRef<engine::Node> glossary_node_;
    GlossaryInterface* glossary_parent_ = nullptr;
    GameManager* game_manager_ = nullptr;
    bool fonts_grown_ = false;
};

template <class OnPressed>
void AbilityPanel::fill_status_row(engine::Control* row,
                                   const std::vector<engine::Ref<GlossaryResource>>& records,
                                   engine::Node* owner, OnPressed on_pressed) {
    clear_row(row);
    for (const engine::Ref<GlossaryResource>& record : records)
        add_status_button(row, record, owner, on_pressed);
}

} // namespace game
