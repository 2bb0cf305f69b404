#pragma once

#include <string>

#include "engine/core/vector2.h"
#include "engine/ui/control.h"

namespace engine {
class TextureCache;
class TranslationServer;
} // namespace engine

namespace game {

class LocalizedLabel;

// What the shop's offer cards share: their small labels and boxes, the coin beside a price, the
// on-screen test, and the soft cap that compresses a price toward its hard cap.
class OfferCardParts {
public:
    static LocalizedLabel* label(engine::TranslationServer& texts, engine::Control* parent,
                                 const std::string& name, engine::Vector2 at, engine::Vector2 size);
    static engine::Control* box(engine::Control* parent, const std::string& name, engine::Vector2 at,
                                engine::Vector2 size);
    // A price box: the coin and its label (returned through price_label).
    static engine::Control* price_box(engine::TranslationServer& texts, engine::Control* parent,
                                      engine::Vector2 at, float width, LocalizedLabel*& price_label);
    // The price box's coin, loaded through textures.
    static void show_coin(engine::Control& price_box, engine::TextureCache* textures);
    // Shows the key on the label, unless the label shows that very key already (no name, no arguments):
    // a card filled with its next offer writes and fits again only the texts that change.
    static void show_key(LocalizedLabel& label, const std::string& key);
    // Whether the control lies on the visible canvas.
    static bool on_screen(const engine::Control& control);
    // A value above soft, with R = hard - soft and o = value - soft, becomes soft + R * o / (o + softness *
    // R), at most hard; not a number and plus infinity give hard, minus infinity and negative values 0.
    static double soft_cap(double value, double soft, double hard, double softness);
};

} // namespace game
