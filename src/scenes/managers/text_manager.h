#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/rect2.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/node_pool.h"
#include "interfaces/battle_hud_interface.h"
#include "interfaces/floating_text_interface.h"
#include "interfaces/service_ref.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/floating_text.h"
#include "scenes/objects/stage_settings.h"

namespace game {

class GameManager;

// The battle's pool of floating texts (group "text_manager"). A text is shown or dropped by the
// player's display settings and by the number of labels on screen; the label idle longest is reused
// first, and new ones are made only while the pool is empty.
//
// One unit's texts never pile up: texts started at one spot (a unit's head) share a budget, at most
// NAMES_PER_UNIT names (abilities and ultimates; a new one takes the old one's place) and
// NUMBERS_PER_UNIT other lines (numbers and words such as "DODGED"; past the budget the oldest gives
// way). A word among the numbers repeated while it still shows counts up on its line ("DODGED x3"), and
// so does an ability that a neighbour casts while its name shows ("Purifying Light x2"). A new
// line takes the first of its family's places around the spot (names upward, the rest below) where its
// whole rise crosses no line showing, of any unit; where every place is covered the line is left out
// (a name showing elsewhere counts it). No place is taken where its rise crosses what the HUD lays over
// the field (the boss bars), and a line that grows ("x2") looks for a place again. FloatingText then
// holds each line on the canvas.
class TextManager : public engine::Node2D, public FloatingTextInterface {
public:
    static constexpr int64_t DAMAGE_LABEL_CAP = 50;
    static constexpr int64_t BUSY_LABEL_CAP = 100;
    static constexpr std::string_view LEVEL_UP_TEXT = "Level Up!";
    static constexpr int NAMES_PER_UNIT = 1;
    static constexpr int NUMBERS_PER_UNIT = 2;
    // Texts started this close together belong to one unit.
    static constexpr float SAME_SPOT = 3.0f;
    // A repeated word joins the line showing it while that has run less than this share.
    static constexpr double REPEAT_JOIN_PROGRESS = 0.6;
    // Units this close that cast the same ability together show it on one line.
    static constexpr float NAME_JOIN_REACH = 48.0f;
    static constexpr float LANE_GAP = 2.0f;
    // Places are weighed one by one while fewer lines (and cover parts) than this show; past it all of a
    // line's places are weighed in one pass over them.
    static constexpr size_t WEIGH_ONE_BY_ONE_BELOW = 8;

    explicit TextManager(std::string name = "TextManager");
    const char* get_class_name() const override { return "TextManager"; }

    int64_t active_labels = 0;
    // Settings come from here; found in the tree when not set.
    GameManager* game_manager = nullptr;
    // The HUD whose parts over the field the texts keep clear of (none: nothing to keep clear of).
    ServiceRef<BattleHudInterface> hud;

    void spawn_text(std::string_view target_text, int64_t text_type, engine::Vector2 text_location,
                    double speed_scale = 1.0) override;
    void text_finished(FloatingText* label);

    size_t pool_size() const { return labels_.made_count(); }
    size_t idle_count() const { return labels_.waiting_count(); }
    // The labels showing now for the unit whose texts start at `spot`.
    std::vector<FloatingText*> showing_at(engine::Vector2 spot) const;

private:
    enum class Family { NAME, NUMBER };
    struct Line {
        FloatingText* label = nullptr;
        engine::Vector2 spot;
        Family family = Family::NAME;
        uint64_t order = 0;
        // The label's path (FloatingText::path) as the manager last placed it, kept beside the others:
        // a new line is weighed against every one.
        engine::Rect2 path;
    };
    static Family family_of(int64_t mode);
    // Makes room for a new line of the family at the spot (the oldest over the budget ends at once);
    // false when a showing word was counted up instead.
    bool make_room(engine::Vector2 spot, Family family, std::string_view text, int64_t mode);
    // Counts a showing line up once more; where its longer line now crosses another or the HUD's
    // cover, it moves to a free place around its spot, or ends when there is none.
    void count_up(Line& line);
    // Moves a line to the first place of its family around the spot whose path (start to risen top)
    // crosses no other line's; false when there is none.
    bool find_place(FloatingText& label, engine::Vector2 spot, Family family) const;
    // The first such place for a line of that extent (but self, which may be none), else the last one
    // weighed; false when none is free.
    bool free_place(const FloatingText::Extent& extent, engine::Vector2 spot, Family family,
                    const FloatingText* self, engine::Vector2& start) const;
    // Whether the path crosses a line showing (but the label's own) or the HUD's cover.
    bool covers_any(const engine::Rect2& path, const FloatingText* self) const;
    // The HUD's cover now, in the manager's coordinates.
    void read_cover();
    std::vector<engine::Rect2> cover_;
    std::vector<Line> lines_;
    uint64_t next_order_ = 0;
    // The label idle longest is the next one used.
    engine::NodePool<FloatingText> labels_;
    // The text being spawned, made ready before a label is taken for it; the sizes of this many lines
    // are kept.
    static constexpr size_t KEPT_LINE_SIZES = 4096;
    FloatingText::Preparer preparer_{KEPT_LINE_SIZES};
    FloatingText::Prepared prepared_;
    // The display settings asked for every text.
    KeptSetting show_ability_text_{keys::setting::SHOW_ABILITY_TEXT};
    KeptSetting show_damage_numbers_{keys::setting::SHOW_DAMAGE_NUMBERS};
    KeptSetting show_crit_numbers_{keys::setting::SHOW_CRIT_NUMBERS};
    KeptSetting show_healing_numbers_{keys::setting::SHOW_HEALING_NUMBERS};
};

} // namespace game
