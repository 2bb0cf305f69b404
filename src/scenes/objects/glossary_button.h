#pragma once

#include <cstdint>
#include <string>

#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "scenes/objects/audio_button.h"

namespace engine {
class Label;
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class CharClass;
class GameManager;

// One entry of the glossary's list: the icon and name of a record, shown locked (a black silhouette,
// "???" or a kill count) until the player has met it. A press emits glossary_pressed with the page
// type it asks for and the record.
class GlossaryButton : public AudioButton {
public:
    static constexpr float WIDTH = 116.0f;
    static constexpr float HEIGHT = 18.0f;
    static constexpr float NAME_TOP = 1.0f;
    // The smallest share of its size the name takes to keep a long word whole.
    static constexpr double NAME_MIN_SHARE = 0.75;
    static constexpr const char* VEZEVERADU = "Vezeveradu";
    static constexpr const char* VEZEVERADU_ICON = "assets/sprites/monsters/mini_vezeveradu.png";
    static constexpr const char* UNLOCKED_FRAME = "assets/ui/unlocked_ach.png";

    explicit GlossaryButton(engine::TranslationServer& translations, std::string name = "GlossaryButton");
    const char* get_class_name() const override { return "GlossaryButton"; }

    // The page type a press asks for: "glossary", "character", "ascension_shortcut", "item",
    // "achievement", "mechanic" or "magic".
    std::string glossary_type;
    // The record, and which kind of record it is (exactly one is set before the entry enters).
    engine::Variant resource_to_share;
    bool is_glossary_resource = false;
    bool is_mechanic_resource = false;
    bool unlocked = true;
    bool counted = false;
    bool is_mob = false;
    int64_t id = -1;
    bool is_ascension_button = false;
    // The name shown (the record's key, "???" or "kills / needed").
    std::string shown_name;

    engine::TextureRect* icon = nullptr;
    engine::Label* name_label = nullptr;

    engine::Signal<const std::string&, const engine::Variant&, GlossaryButton*> glossary_pressed;

    // Sets type, lock state, icon and name from the record and the game state, the name in texts (the
    // glossary's catalogue: the button is filled before it is in the tree).
    void set_up(GameManager* gm, const engine::TranslationServer& texts);

protected:
    void _setup_button() override;

private:
    void show_locked(bool silhouette);
    // The icon's picture is the record's art at path (its first frame when cut), from the tree's
    // texture cache: at once inside a tree, else when the entry enters one.
    void set_icon_art(const std::string& path, bool cut);
    void show_icon();
    // The name's size: its own, or smaller where a word of it would not fit the entry whole.
    void fit_name_words();
    bool set_up_ = false;
    std::string icon_art_;
    bool cut_icon_ = false;
};

} // namespace game
