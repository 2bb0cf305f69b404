#include "scenes/managers/text_manager.h"

#include <algorithm>

#include "resources/keys/setting_keys.h"
#include "scenes/objects/floating_text.h"
#include "scenes/objects/stage_settings.h"

namespace game {

TextManager::TextManager(std::string name) : engine::Node2D(std::move(name)) {
    add_to_group(engine::StringName(GROUP));
}

void TextManager::spawn_text(std::string_view target_text, int64_t text_type, engine::Vector2 text_location,
                             double speed_scale) {
    const GameManager* gm = handed_game_manager(game_manager, "TextManager");
    if (target_text == LEVEL_UP_TEXT && active_labels > BUSY_LABEL_CAP) return;
    int64_t mode = text_type;
    switch (text_type) {
        case FloatingText::ABILITY:
            if (!show_ability_text_.flag(gm, keys::setting_default_flag(keys::setting::SHOW_ABILITY_TEXT)))
                return;
            break;
        case FloatingText::DAMAGE:
            if (!show_damage_numbers_.flag(gm,
                                           keys::setting_default_flag(keys::setting::SHOW_DAMAGE_NUMBERS)) ||
                active_labels >= DAMAGE_LABEL_CAP)
                return;
            break;
        case FloatingText::SPECIAL_DAMAGE:
            if (!show_crit_numbers_.flag(gm, keys::setting_default_flag(keys::setting::SHOW_CRIT_NUMBERS)))
                return;
            break;
        case FloatingText::HEAL:
            if (!show_healing_numbers_.flag(gm,
                                            keys::setting_default_flag(keys::setting::SHOW_HEALING_NUMBERS)))
                return;
            break;
        case COIN_KIND:
            if (active_labels >= BUSY_LABEL_CAP) return;
            mode = FloatingText::COIN;
            break;
        default:
            break;
    }
    const Family family = family_of(mode);
    read_cover();
    if (!make_room(text_location, family, target_text, mode)) return;
    // The line's places are weighed before a label is taken for it.
    preparer_.prepare(prepared_, *this, target_text, mode, gm);
    engine::Vector2 start;
    if (!free_place(prepared_.extent(), text_location, family, nullptr, start)) {
        // A line with no free place around its unit is left out rather than piled on (no label shows
        // it); a name that shows elsewhere already counts up there.
        if (family == Family::NAME)
            for (Line& line : lines_)
                if (line.family == Family::NAME && line.label->current_mode == mode &&
                    line.label->new_text == target_text) {
                    count_up(line);
                    break;
                }
        return;
    }
    FloatingText* label = labels_.take([this] {
        auto* made = create_child<FloatingText>();
        made->available.connect(this, [this, made] { text_finished(made); });
        return made;
    });
    label->game_manager = game_manager;
    ++active_labels;
    label->show_prepared(target_text, prepared_, start, speed_scale);
    lines_.push_back(Line{label, text_location, family, next_order_++, label->path()});
}

TextManager::Family TextManager::family_of(int64_t mode) {
    return mode == FloatingText::ABILITY || mode == FloatingText::ULTIMATE ? Family::NAME : Family::NUMBER;
}

namespace {
// A word, not an amount: "DODGED", "Level Up!", a status name.
bool is_word(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    return i >= text.size() || text[i] < '0' || text[i] > '9';
}
} // namespace

bool TextManager::make_room(engine::Vector2 spot, Family family, std::string_view text, int64_t mode) {
    const int budget = family == Family::NAME ? NAMES_PER_UNIT : NUMBERS_PER_UNIT;
    // Distances are weighed squared: both reaches square exactly, so each test reads as the distance's.
    constexpr float SAME_SPOT_SQUARED = SAME_SPOT * SAME_SPOT;
    constexpr float NAME_JOIN_REACH_SQUARED = NAME_JOIN_REACH * NAME_JOIN_REACH;
    // Neighbours casting the same ability at once share one line: "Purifying Light x2".
    if (family == Family::NAME)
        for (Line& line : lines_) {
            if (line.family != Family::NAME) continue;
            const float apart_squared = (line.spot - spot).length_squared();
            FloatingText* label = line.label;
            if (apart_squared > SAME_SPOT_SQUARED && apart_squared <= NAME_JOIN_REACH_SQUARED &&
                label->current_mode == mode && label->new_text == text &&
                label->progress() < REPEAT_JOIN_PROGRESS) {
                count_up(line);
                return false;
            }
        }
    const bool joins_repeats = family == Family::NUMBER && is_word(text);
    int count = 0;
    const Line* oldest = nullptr;
    for (Line& line : lines_) {
        if (line.family != family || (line.spot - spot).length_squared() > SAME_SPOT_SQUARED) continue;
        FloatingText* label = line.label;
        // The same word again while it shows: its line counts up instead of a second one.
        if (joins_repeats && label->current_mode == mode && label->new_text == text &&
            label->progress() < REPEAT_JOIN_PROGRESS) {
            count_up(line);
            return false;
        }
        ++count;
        if (oldest == nullptr || line.order < oldest->order) oldest = &line;
    }
    if (count >= budget && oldest != nullptr) oldest->label->finish_now();
    return true;
}

bool TextManager::covers_any(const engine::Rect2& path, const FloatingText* self) const {
    for (const Line& line : lines_)
        if (line.label != self && line.path.intersects(path)) return true;
    for (const engine::Rect2& part : cover_)
        if (part.intersects(path)) return true;
    return false;
}

void TextManager::read_cover() {
    cover_.clear();
    if (BattleHudInterface* over = hud.get()) over->field_cover(cover_);
    if (cover_.empty()) return;
    const engine::Transform2D from_canvas = get_global_transform_with_canvas().affine_inverse();
    for (engine::Rect2& part : cover_)
        part = from_canvas.xform(part);
}

void TextManager::count_up(Line& line) {
    // The line may end below, and with it this entry.
    FloatingText* label = line.label;
    label->set_repeats(label->repeats() + 1);
    line.path = label->path();
    if (!covers_any(line.path, label)) return;
    if (find_place(*label, line.spot, line.family))
        line.path = label->path();
    else
        label->finish_now();
}

bool TextManager::find_place(FloatingText& label, engine::Vector2 spot, Family family) const {
    // The places are weighed without moving the label, its size and rise taken once; it is moved once,
    // to the free place (or, with none free, to the last one weighed).
    engine::Vector2 start;
    const bool found = free_place(label.extent(), spot, family, &label, start);
    label.move_start(start);
    return found;
}

bool TextManager::free_place(const FloatingText::Extent& extent, engine::Vector2 spot, Family family,
                             const FloatingText* self, engine::Vector2& start) const {
    const float h = extent.size.y, half_w = extent.size.x / 2.0f + LANE_GAP;
    // Names rise from the head, then one and two lines higher, then below; the rest start a line under
    // the head, then beside it either way, then lower.
    constexpr size_t PLACES = 5;
    const std::array<engine::Vector2, PLACES> name_places{
        engine::Vector2(0, 0), engine::Vector2(0, -h), engine::Vector2(0, -2.0f * h), engine::Vector2(0, h),
        engine::Vector2(0, 2.0f * h)};
    const std::array<engine::Vector2, PLACES> other_places{
        engine::Vector2(0, h), engine::Vector2(-half_w, h), engine::Vector2(half_w, h),
        engine::Vector2(0, 2.0f * h), engine::Vector2(0, 3.0f * h)};
    const auto& places = family == Family::NAME ? name_places : other_places;
    if (lines_.size() + cover_.size() < WEIGH_ONE_BY_ONE_BELOW) {
        for (const engine::Vector2& offset : places)
            if (!covers_any(FloatingText::path_from(spot + offset, extent), self)) {
                start = spot + offset;
                return true;
            }
        start = spot + places.back();
        return false;
    }
    // Many lines show (a heavy hit, a burst of level-ups): every place's path is weighed in one pass
    // over them, which ends once all are covered. A line outside the box round all the paths covers
    // none of them and is passed over with one test.
    std::array<engine::Rect2, PLACES> paths;
    for (size_t i = 0; i < PLACES; ++i)
        paths[i] = FloatingText::path_from(spot + places[i], extent);
    float left = paths[0].position.x, top = paths[0].position.y;
    float right = paths[0].position.x + paths[0].size.x, bottom = paths[0].position.y + paths[0].size.y;
    for (const engine::Rect2& path : paths) {
        left = std::min(left, path.position.x);
        top = std::min(top, path.position.y);
        right = std::max(right, path.position.x + path.size.x);
        bottom = std::max(bottom, path.position.y + path.size.y);
    }
    constexpr unsigned ALL_COVERED = (1u << PLACES) - 1u;
    unsigned covered = 0;
    const auto weigh = [&](const engine::Rect2& taken) {
        // The same tests as Rect2::intersects, against the box round the paths.
        if (!(taken.position.x < right && left < taken.position.x + taken.size.x &&
              taken.position.y < bottom && top < taken.position.y + taken.size.y))
            return;
        for (size_t i = 0; i < PLACES; ++i)
            if ((covered & (1u << i)) == 0 && taken.intersects(paths[i])) covered |= 1u << i;
    };
    for (const Line& line : lines_) {
        if (line.label == self) continue;
        weigh(line.path);
        if (covered == ALL_COVERED) break;
    }
    for (const engine::Rect2& part : cover_) {
        if (covered == ALL_COVERED) break;
        weigh(part);
    }
    for (size_t i = 0; i < PLACES; ++i)
        if ((covered & (1u << i)) == 0) {
            start = spot + places[i];
            return true;
        }
    start = spot + places.back();
    return false;
}

void TextManager::text_finished(FloatingText* label) {
    std::erase_if(lines_, [label](const Line& line) { return line.label == label; });
    labels_.give_back(label);
    active_labels = std::max<int64_t>(active_labels - 1, 0);
}

std::vector<FloatingText*> TextManager::showing_at(engine::Vector2 spot) const {
    std::vector<FloatingText*> out;
    for (const Line& line : lines_)
        if ((line.spot - spot).length() <= SAME_SPOT) out.push_back(line.label);
    return out;
}

} // namespace game
