#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "resources/adventure_map.h"
#include "scenes/objects/audio_button.h"

namespace engine {
class CheckBox;
class ColorRect;
class TextureRect;
class VBoxContainer;
} // namespace engine

namespace game {

class LocalizedLabel;

// One entry of the party screen's map list: the map's name over its picture, a gold tint and a mark
// for the endless entry, a mark for the daily run, and a lock while the map is not open.
class MapButton : public AudioButton {
public:
    static constexpr int64_t ENDLESS_MAP = 99;
    static constexpr int64_t DAILY_MAP = 100;
    inline static const engine::Color GOLD_TINT{1.0f, 0.85f, 0.4f, 1.0f};
    // The name's room: past the endless or daily mark on the left, before the lock on the right.
    static constexpr float NAME_LEFT = 8.0f;
    static constexpr float NAME_RIGHT = 15.0f;

    explicit MapButton(engine::TranslationServer& translations, std::string name = "MapButton");
    const char* get_class_name() const override { return "MapButton"; }

    // Set before the button enters the screen.
    engine::Ref<AdventureMap> map_resource;

    void set_map_disabled(bool value);
    bool map_disabled() const { return disabled_; }
    // Disables the button and shows the lock marker (or enables and hides it), and puts the widget's
    // tooltip on the button.
    void set_locked(bool value);
    bool locked() const { return locked_; }
    void set_tooltip(const std::string& new_text);

    engine::Signal<engine::Ref<AdventureMap>> map_selected;

    engine::TextureRect* background = nullptr;
    engine::Control* lock_marker = nullptr;
    engine::Control* endless_marker = nullptr;
    engine::Control* daily_marker = nullptr;
    // The map's name, over the picture.
    LocalizedLabel* name_label = nullptr;

protected:
    void _enter_tree() override;
    void _setup_button() override;

private:
    bool disabled_ = false;
    bool locked_ = false;
    bool shown_ = false;
    std::string tooltip_;
};

// The checklist of a map's quests on the party screen: one row per quest, ticked once its achievement
// is won, under a header row.
class QuestBox : public engine::Control {
public:
    explicit QuestBox(engine::TranslationServer& translations, std::string name = "QuestBox");
    const char* get_class_name() const override { return "QuestBox"; }

    // Rebuilds the rows for a map (or none); hides the box for a map without quests.
    void setup_from_map(const engine::Ref<AdventureMap>& map_resource,
                        const engine::Dictionary& achievements);
    // The ticks cannot be changed by the pointer.
    void deactivate_check_boxes();
    // The quest rows shown (neither the header nor the template).
    std::vector<engine::Control*> rows() const;

    // The width of a row: the tick and the wrapped text beside it.
    float row_width = 216.0f;
    engine::VBoxContainer* row_list = nullptr;
    engine::Control* header_row = nullptr;
    engine::Control* template_row = nullptr;

private:
    engine::Task fit_rows();
    // The texts the quest lines are translated through.
    engine::TranslationServer& translations_;
};

// One line of the adventure results: a battle's map with its picture, the route difficulty of that
// step, the kills and the heroes lost.
class MapHistoryLine : public engine::Control {
public:
    static constexpr float WIDTH = 220.0f;
    static constexpr float HEIGHT = 18.0f;

    explicit MapHistoryLine(engine::TranslationServer& translations, std::string name = "MapHistoryLine");
    const char* get_class_name() const override { return "MapHistoryLine"; }

    engine::Dictionary map_history_dict;
    std::vector<engine::Ref<AdventureMap>> possible_maps;

    void setup(const engine::Dictionary& new_dict);

    engine::TextureRect* icon = nullptr;
    LocalizedLabel* name_label = nullptr;
    LocalizedLabel* difficulty_label = nullptr;
    LocalizedLabel* kills_label = nullptr;
    LocalizedLabel* lost_label = nullptr;

protected:
    void _enter_tree() override;

private:
    bool filled_ = false;
};

} // namespace game
