#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"

namespace engine {
class Label;
}

namespace game {

class LocalizedLabel;

// The battle's difficulty and wave readout at the top of the screen: the strip of tier colours that
// scrolls under a fixed marker (or the tier's number, when the player asks for numbers), the tier's
// name, the wave caption with its count, and the time the battle has run. It shows what the
// difficulty manager tells it and reads nothing itself.
class DifficultyReadout : public engine::Control {
public:
    static constexpr float WIDTH = 138.0f;
    // Room for the strip, the name line and a wave caption of two lines at the font's own size.
    static constexpr float HEIGHT = 56.0f;
    // One tier of the strip is this wide; the strip shows a little more than four.
    static constexpr float SEGMENT_WIDTH = 24.0f;
    static constexpr float STRIP_HEIGHT = 4.0f;
    static constexpr double SCROLL_SPEED = 4.0; // share of the distance closed per second
    static constexpr double FADE_SEC = 0.5;
    // The colour of each tier, from the first; later tiers keep the last.
    static constexpr std::array<engine::Color, 8> TIER_COLORS{{{0.35f, 0.75f, 0.95f, 1.0f},
                                                               {0.35f, 0.85f, 0.45f, 1.0f},
                                                               {0.85f, 0.85f, 0.3f, 1.0f},
                                                               {0.95f, 0.6f, 0.25f, 1.0f},
                                                               {0.9f, 0.3f, 0.25f, 1.0f},
                                                               {0.75f, 0.25f, 0.6f, 1.0f},
                                                               {0.45f, 0.2f, 0.7f, 1.0f},
                                                               {0.2f, 0.15f, 0.25f, 1.0f}}};

    DifficultyReadout();
    const char* get_class_name() const override { return "DifficultyReadout"; }

    // The tier: its number, the translation key of its name and what follows the name ("" or " 2").
    void show_tier(int64_t tier, std::string_view name_key, std::string_view name_suffix);
    // The number instead of the strip's marker (the setting "numeric_difficulty").
    void set_numeric(bool numeric);
    // The wave caption (a translation key, "" hides it) and the count after it.
    void show_waves(std::string_view caption_key, int64_t count, bool count_visible);
    // A new wave caption is shown (its key).
    engine::Signal<std::string_view> caption_shown;
    // The battle's running time ("" hides it).
    void show_time(std::string_view text);
    // Fades the readout in (a battle starts) or out (it ends).
    void fade_in();
    void fade_out();

    // What the readout shows (tests, the census).
    LocalizedLabel* tier_name_label() const { return tier_name_; }
    engine::Label* tier_number_label() const { return tier_number_; }
    LocalizedLabel* caption_label() const { return caption_; }
    engine::Label* wave_count_label() const { return wave_count_; }
    engine::Label* time_label() const { return time_; }
    bool marker_visible() const { return marker_visible_; }
    int64_t tier() const { return tier_; }
    float opacity() const { return opacity_; }

protected:
    void _process(double delta) override;
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    static engine::Color color_of(int64_t tier);

    LocalizedLabel* tier_name_ = nullptr;
    engine::Label* tier_number_ = nullptr;
    LocalizedLabel* caption_ = nullptr;
    engine::Label* wave_count_ = nullptr;
    engine::Label* time_ = nullptr;
    int64_t tier_ = 1;
    bool marker_visible_ = true;
    double shown_scroll_ = 0.0; // the strip's position, in tiers, closing on tier_
    float opacity_ = 0.0f;
    float target_opacity_ = 0.0f;
};

} // namespace game
