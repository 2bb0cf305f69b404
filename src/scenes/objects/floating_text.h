#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/font.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/stage_settings.h"

namespace game {

class GameManager;

// One pooled floating label of the text manager: an ability or ultimate name, a damage number, a
// critical hit, a heal or a coin amount. It rises and fades by its kind's animation, at the caster's
// game speed, then hides, moves off screen and emits `available`. Its whole line, from the start to
// the top of its rise, stays inside VISIBLE_AREA (the field below the HUD's top band) and clear of
// READOUT_CORNER. The camera may lean in, move and roll while a line shows (a shake, an ultimate's
// zoom): each frame the line is drawn where it lies wholly inside that area of the canvas as the
// camera shows it.
class FloatingText : public engine::Node2D {
public:
    enum Mode : int64_t { ABILITY = 0, DAMAGE = 1, SPECIAL_DAMAGE = 2, HEAL = 3, ULTIMATE = 4, COIN = 5 };
    enum class Label { ABILITY, DAMAGE, GOLD, HEAL, ULTIMATE };

    static constexpr int BASE_LAYER = 3;
    static constexpr int SPECIAL_LAYER_RAISE = 4;
    static constexpr int ULTIMATE_LAYER_RAISE = 5;
    static constexpr double MIN_ULTIMATE_SCALE = 0.75;
    static constexpr const char* FONT_PATH = "res://assets/themes/alagard.ttf";
    static constexpr int FONT_SIZE = 16;
    static inline const engine::Vector2 OFF_SCREEN{-100.0f, -100.0f};
    // Under the HUD's top band, the difficulty readout, the item bar and the boss bars.
    static inline const engine::Rect2 VISIBLE_AREA{2.0f, 66.0f, 476.0f, 202.0f};
    // The difficulty readout in the top left corner (1, 26, 138 x 56 on the canvas) and a pixel round it.
    static inline const engine::Rect2 READOUT_CORNER{0.0f, 0.0f, 141.0f, 84.0f};
    static constexpr float DAMAGE_RISE = 14.0f;
    static constexpr float NAME_RISE = 10.0f;
    static constexpr size_t LINE_ROOM = 64;

    FloatingText();
    const char* get_class_name() const override { return "FloatingText"; }

    std::string new_text = "Ability";
    int64_t current_mode = ABILITY;
    // Settings come from here; found in the tree when not set.
    GameManager* game_manager = nullptr;

    engine::Signal<> available;

    void show_text(std::string_view target_text, int64_t text_mode, engine::Vector2 target_position,
                   double speed_scale = 1.0);

    // The line's size on the parent (scaled) and how far it rises: what its path depends on besides
    // its start.
    struct Extent {
        engine::Vector2 size;
        float up = 0.0f;
    };
    // A text made ready to show: the translated text, the scale its mode's setting gives and the
    // whole line's size before scaling. Worked out before a label is taken for it (a text with no free
    // place takes none); a maker keeps one and fills it again, keeping its room.
    struct Prepared {
        Prepared() {
            translated.reserve(LINE_ROOM);
            line.reserve(LINE_ROOM);
        }
        int64_t mode = ABILITY;
        double scale = 1.0;
        std::string translated;
        // The whole line as a label shows it first (its prefix and the translated text).
        std::string line;
        engine::Vector2 measured;
        // What the line of a label showing it takes.
        Extent extent() const;
    };
    // Makes texts ready for the labels: the translations and the display settings around `where`,
    // and the label's font. A label has one for its own texts, the text manager one to weigh a text's
    // places before it takes a label.
    class Preparer {
    public:
        // `kept_sizes`: how many measured lines it keeps (0: none), for a maker that weighs many texts
        // a frame; a battle shows the same numbers and names again and again.
        explicit Preparer(size_t kept_sizes = 0);
        void prepare(Prepared& out, const engine::Node& where, std::string_view text, int64_t mode,
                     const GameManager* gm);

    private:
        // The line's size before scaling in the font, from the kept sizes where it was measured before.
        engine::Vector2 measured(std::string_view line);
        // A measured line kept in place (no room of its own to look up), with its size. Numbers and most
        // names fit; a longer line is measured every time.
        struct KeptSize {
            static constexpr size_t ROOM = 31;
            std::array<char, ROOM> line{};
            uint8_t length = 0; // 0: none kept here
            engine::Vector2 size;
        };
        // One place per line, picked by its hash (a power of two of them); a line measured anew takes
        // its place's over.
        std::vector<KeptSize> kept_sizes_;
        // The text scales asked for every text.
        KeptSetting ability_text_scale_{keys::setting::ABILITY_TEXT_SCALE};
        KeptSetting damage_text_scale_{keys::setting::DAMAGE_TEXT_SCALE};
        engine::Ref<engine::Font> font_;
    };
    // Shows target_text, made ready in `prepared`, as show_text shows it.
    void show_prepared(std::string_view target_text, const Prepared& prepared,
                       engine::Vector2 target_position, double speed_scale = 1.0);

    // What is drawn now: the label style, its prefix and the whole line.
    Label label() const { return label_; }
    std::string_view prefix() const { return prefix_; }
    const std::string& shown_text() const { return shown_; }
    const std::string& current_animation() const { return animation_; }
    double animation_length() const { return length_; }
    bool is_showing() const { return length_ > 0.0; }
    // How far the animation has run, 0 to 1.
    double progress() const;
    // A repeated word ("DODGED" twice on one unit) shows its count after it: "DODGED x2".
    void set_repeats(int64_t count);
    int64_t repeats() const { return repeats_; }
    // Ends the label at once (it hides and becomes available).
    void finish_now();
    // Where the line starts its rise, after being held on the canvas; moving it holds it again.
    engine::Vector2 start_position() const { return start_; }
    void move_start(engine::Vector2 to);
    // The line's box at its start and at the top of its rise, in the parent's coordinates.
    engine::Rect2 start_rect() const;
    engine::Rect2 risen_rect() const;
    // All the line passes over, from its start up to the top of its rise (start_rect merged with
    // risen_rect), as it was when the line was last placed: lines weighing their places against each
    // other read it rather than measure again.
    const engine::Rect2& path() const { return path_; }
    Extent extent() const;
    // The path a line of that extent would have from `start`, held on the canvas as move_start holds
    // it: places are weighed without moving the label.
    static engine::Rect2 path_from(engine::Vector2 start, const Extent& extent);
    // How far a line's box on the canvas moves to lie inside VISIBLE_AREA and clear of READOUT_CORNER
    // (a box wider or taller than the area is centred on it).
    static engine::Vector2 shift_onto_field(const engine::Rect2& box);
    // Where the line is drawn now, on the canvas (the camera's view included).
    engine::Rect2 drawn_rect() const;

protected:
    void _process(double delta) override;
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    void animation_finished();
    engine::Vector2 line_size() const;
    float rise() const { return rise_; }
    // The label's font, found once (null with no font at all).
    static void find_font(engine::Ref<engine::Font>& font);
    // A line's size before scaling in that font.
    static engine::Vector2 measure(const engine::Ref<engine::Font>& font, std::string_view line);
    void hold_on_canvas();
    // Moves start as far as a line of the extent must go to be held on the canvas; its path from there.
    static engine::Rect2 held_path(engine::Vector2& start, const Extent& extent);
    // Writes the whole line into its kept room, which grows to the longest line this label showed.
    void compose_line();
    static void compose(std::string& out, const char* prefix, std::string_view translated, int64_t repeats);
    // The line's box around its own origin, unscaled, and how far it is drawn from there to stay on
    // the field under the camera's view now.
    engine::Rect2 local_box() const;
    engine::Vector2 drawn_shift() const;

    Label label_ = Label::ABILITY;
    const char* prefix_ = ""; // "+" before heals and coins
    std::string translated_;
    int64_t repeats_ = 1;
    std::string shown_;
    std::string animation_ = "RESET";
    // The running animation's length in seconds (0: none runs) and how far its line rises, asked for
    // every frame.
    double length_ = 0.0;
    float rise_ = NAME_RISE;
    double speed_ = 1.0;
    double elapsed_ = 0.0;
    engine::Vector2 start_;
    engine::Rect2 path_;
    // Found when the line is first measured or drawn.
    mutable engine::Ref<engine::Font> font_;
    // The shown line's size before scaling, measured when first asked after the text changed.
    mutable engine::Vector2 measured_line_;
    mutable bool line_measured_ = false;
    // This label's own texts (show_text), made ready here.
    Preparer preparer_;
    Prepared prepared_;
};

} // namespace game
