#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/dictionary.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"

namespace engine {
class Button;
class ColorRect;
class TextureCache;
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class AudioButton;
class AudioManagerInterface;
class GameManager;
class LocalizedLabel;
class RNG;
class TavernCardHost;

// What the tavern's offer cards (a hero, an item) have in common: the card's size and body, its two
// sides (the preview and the stats), its price box, the record of a sale, and sliding out of sight and
// back with the tavern. A card rolls or refreshes its own offer in refresh_offer().
class OfferCard : public engine::Control {
public:
    static constexpr double SLIDE_SECONDS = 0.25;
    static constexpr float WIDTH = 88.0f;
    static constexpr float HEIGHT = 150.0f;

    ~OfferCard() override;

    // --- layout settings ---
    bool went_away = false;
    TavernCardHost* tavern_node = nullptr;

    // --- state ---
    int64_t price = 1;
    bool showing_stats = false;

    // Shows the card at once, at full strength.
    void fall_in();
    // True while a slide is running.
    bool is_sliding() const { return sliding_; }
    // True when the card lies on the visible canvas.
    bool is_on_screen() const;

    // --- tilt ---
    // The card's corners where its parent draws it, turned and scaled with it: top left, top right,
    // bottom right, bottom left.
    using Outline = std::array<engine::Vector2, 4>;
    Outline turned_outline() const;
    // Whether two turned outlines overlap; outlines that only touch do not.
    static bool outlines_overlap(const Outline& a, const Outline& b);
    // Turns the cards of this card's row (its shown siblings, left to right) to their own tilts, each
    // turned only so far that it does not overlap the card left of it: a card that would is turned
    // toward its neighbour's tilt, as two cards turned alike stand as far apart as upright ones.
    void untangle_row();

    // Shown nodes (tests read them).
    LocalizedLabel* name_label = nullptr;
    LocalizedLabel* price_label = nullptr;
    engine::Control* preview_box = nullptr;
    engine::Control* stats_box = nullptr;
    engine::Control* price_box = nullptr;
    engine::Button* purchase_button = nullptr;

protected:
    OfferCard(engine::TranslationServer& translations, std::string name);
    // The texts the card's labels and buttons translate through.
    engine::TranslationServer& texts() const { return translations_; }

    void _enter_tree() override;
    // The card's set-up on its first entry into the tree; moving with the HUD to the root of the tree
    // enters it again, and the card is set up once.
    virtual void _first_enter_tree() {}
    // A press on the card's body.
    virtual void _on_purchase_button_pressed() = 0;
    // Rolls or shows the card's next offer, at the end of a slide.
    virtual void refresh_offer() = 0;

    // The game state and the sounds of the shop the card sells for (null without a shop).
    GameManager* gm() const;
    AudioManagerInterface* audio() const;
    // Where the card's art is loaded: its shop's texture cache, or without a shop its tree's (null,
    // reported, outside any tree).
    engine::TextureCache* textures() const;
    // The game state's random streams the offers are drawn from (null, reported, without them).
    RNG* shop_rng() const;
    // A saved flag: true only for a saved true.
    static bool saved_flag(const engine::Dictionary& data, const char* key);

    // --- building (children are drawn and hit in the order they are added) ---
    // A picture covering the whole card, the mouse passing through.
    engine::TextureRect* add_board(const std::string& name);
    // The card's body above the action button: the flat button that turns the card (purchase_button).
    void add_body();
    // The coin and the price at the foot of the card (price_box, price_label).
    void add_price_box();
    // A hidden black veil of the given strength over the top of the card, height high.
    engine::ColorRect* add_cover(const std::string& name, float alpha, float height, MouseFilter filter);
    // The wide button at the foot of the card.
    AudioButton* add_action_button(const std::string& name, const std::string& key);

    // Tilts the card by `degrees` about its pin (a look), then untangles its row.
    void tilt(double degrees);
    // Turns the card to its stats side or back to its preview.
    void set_stats_side(bool stats);
    // The sale's record: the coins spent, the store's statistics (gold and the given count), the sound.
    void record_sale(GameManager& g, const char* statistic) const;

    // --- sliding ---
    // The card's next offer: on screen it slides in (slide_to_new_offer), off screen it is shown at once.
    void show_next_offer(double delay, double settle);
    // Waits delay seconds, fades the card for a slide and then hides it (when it went away meanwhile)
    // or shows its next offer; after settle more seconds it is back at full strength with the card
    // sound. A later slide, leaving or coming back cuts it short.
    engine::Task slide_to_new_offer(double delay, double settle);
    // Leaving: the body is disabled; off screen the card hides at once, on screen it fades and hides
    // after the slide.
    void slide_out();
    // Cuts short any running slide.
    void stop_sliding();
    // The card faded for a slide, or at full strength.
    void set_faded(bool faded);

    bool sliding_ = false;
    int64_t slide_token_ = 0;

private:
    engine::TranslationServer& translations_;
    bool entered_ = false;
    // The tilt the card drew for its look, in radians; its row may turn it less.
    float own_tilt_ = 0.0f;
};

} // namespace game
