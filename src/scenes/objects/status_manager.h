#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/texture.h"
#include "interfaces/status_row_interface.h"
#include "scenes/objects/status_icon.h"

namespace engine {
class HBoxContainer;
class Label;
class TextureRect;
} // namespace engine

namespace game {

// A unit's status icon row: one icon per live status in order of arrival, popping in, pulsing on a
// refresh, blinking while it runs out and playing an expiry when gone. More than five visible icons
// collapse the row into three counters: buffs, debuffs and everything else. Icons are pooled and
// never freed while the row lives.
class StatusManager : public engine::Node2D, public StatusRowInterface {
public:
    static constexpr int64_t MAX_EXPANDED_ICONS = 5;
    static constexpr const char* ICON_DIR = "res://assets/status_icons/";
    static constexpr const char* DEFAULT_ICON = "default";

    StatusManager();
    const char* get_class_name() const override { return "StatusManager"; }

    // The icon a status shows (its own name, a shared one, or "default" when it has none).
    static std::string_view icon_name_for(std::string_view status);
    // Every icon name the row knows, "default" last.
    static const std::vector<std::string_view>& icon_names();
    // Every status with an icon of its own or a shared one.
    static const std::vector<std::string_view>& mapped_statuses();
    // 1 a buff, -1 a debuff, 0 anything else.
    static int status_class(std::string_view status);

    // Names of the tables below, looked up by text without making a string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    using TextureTable =
        std::unordered_map<std::string, engine::Ref<engine::Texture>, NameHash, std::equal_to<>>;

    // icon name -> texture; loaded from the baked icons when the row enters the tree, unless set.
    TextureTable status_icons;
    // status name -> texture, built from status_icons on entering the tree.
    TextureTable status_names;

    std::vector<StatusIcon*> current_effects;
    std::vector<StatusIcon*> expiring_effects;
    std::vector<StatusIcon*> pooled_effects;
    bool using_multi_tag = false;
    int64_t positive_effects = 0;
    int64_t negative_effects = 0;
    int64_t generic_effects = 0;

    // An icon popped in for a status (new, or back during its expiry).
    engine::Signal<std::string_view> icon_shown;

    void add_or_refresh_tag(std::string_view tag_name, int64_t stacks = 1) override;
    void fade_a_tag(std::string_view tag_name) override;
    void remove_a_tag(std::string_view tag_name) override;
    void reset() override;
    void set_icon_stock(StatusIconStock* stock) override;

    // Every icon the row ever made (pooled, live or expiring).
    int64_t get_icon_count() const { return static_cast<int64_t>(all_icons_.size()); }
    engine::HBoxContainer* get_icon_box() const { return icon_box_; }
    engine::HBoxContainer* get_collapsed_view() const { return collapsed_; }
    // The collapsed view's counters: 0 positive, 1 negative, 2 generic.
    engine::TextureRect* get_counter_icon(int index) const {
        return counter_icons_[static_cast<size_t>(index)];
    }
    engine::Label* get_counter_label(int index) const { return counter_labels_[static_cast<size_t>(index)]; }

protected:
    void _enter_tree() override;

private:
    void _on_tag_expired(StatusIcon* icon);
    void _update_view();
    engine::Ref<engine::Texture> _texture_for(std::string_view status) const;
    StatusIcon* _find(const std::vector<StatusIcon*>& list, std::string_view tag) const;

    engine::HBoxContainer* icon_box_ = nullptr;
    engine::HBoxContainer* collapsed_ = nullptr;
    // reset()'s list of the icons to remove, kept with its room between resets.
    std::vector<StatusIcon*> reset_list_;
    std::array<engine::TextureRect*, 3> counter_icons_{};
    std::array<engine::Label*, 3> counter_labels_{};
    std::vector<StatusIcon*> all_icons_;
    // Where a new icon comes from first (none: the row makes it).
    engine::Ref<StatusIconStock> icon_stock_;
    bool tables_built_ = false;
};

} // namespace game
