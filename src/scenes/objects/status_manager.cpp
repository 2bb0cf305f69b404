#include "scenes/objects/status_manager.h"

#include <algorithm>
#include <utility>

#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "resources/data_catalog.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/status_icon.h"

namespace game {

using engine::Ref;
using engine::Texture;
using engine::Vector2;

namespace {

// Statuses that show an icon of another name.
constexpr std::pair<std::string_view, std::string_view> SHARED_ICONS[] = {
    {"double_str", "buff"},
    {"double_dex", "buff"},
    {"double_mag", "buff"},
    {"double_def", "buff"},
    {"gain_power", "buff"},
    {"highlighted", "goading"},
    {"major_regen", "regen"},
    {"slow", "slowed"},
    {"evade_next", "speed_up"},
    {"stun", "stunned"},
    {"enchanted_damage", "mag_enchant"},
    {"riposte", "duel"},
    {"parry_stance", "duel"},
    {"big_def", "def_up"},
    {"super_vengeance", "vengeance"},
    {"strong_curse", "curse"},
    {"bounty_claim", "moneybags"},
    {"dueling", "dueling_stacks"},
};

// Statuses that show the icon of their own name.
constexpr std::string_view OWN_ICONS[] = {
    "buff",
    "burn",
    "goading",
    "poison",
    "marked",
    "shield",
    "regen",
    "haste",
    "unassuming",
    "invulnerable",
    "super_haste",
    "auto_crit",
    "moneybags",
    "duel",
    "curse",
    "reloading",
    "def_up",
    "fear",
    "rooted",
    "aegis_mark",
    "runic_mark",
    "vengeance",
    "reverberating_mark",
    "off_balance",
    "frozen",
    "armor_break",
    "cheated_death",
    "thrill",
    "dazed",
    "confusion",
    "quick_learning",
    "ice_shield",
    "lifelink",
    "doom",
    "blinded",
    "simulacrum",
    "storm",
    "oily",
    "wet",
    "brittle",
    "fleeting",
    "high_roller",
};

template <size_t N> bool contains(const std::array<std::string_view, N>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

constexpr const char* COUNTER_ICONS[3] = {"positive", "negative", "generic"};

} // namespace

StatusManager::StatusManager() : engine::Node2D(std::string(NODE_NAME)) {
    icon_box_ = create_child<engine::HBoxContainer>();
    icon_box_->set_name("IconBox");
    icon_box_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    collapsed_ = create_child<engine::HBoxContainer>();
    collapsed_->set_name("CollapsedView");
    collapsed_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    collapsed_->hide();
    for (size_t i = 0; i < 3; ++i) {
        auto* icon = collapsed_->create_child<engine::TextureRect>();
        icon->set_name(std::string(COUNTER_ICONS[i]) + "Icon");
        icon->set_custom_minimum_size(Vector2(StatusIcon::SIZE, StatusIcon::SIZE));
        icon->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
        auto* label = collapsed_->create_child<engine::Label>();
        label->set_name(std::string(COUNTER_ICONS[i]) + "Count");
        label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
        counter_icons_[i] = icon;
        counter_labels_[i] = label;
    }
}

const std::vector<std::string_view>& StatusManager::icon_names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out(std::begin(OWN_ICONS), std::end(OWN_ICONS));
        for (const auto& [status, icon] : SHARED_ICONS)
            if (std::find(out.begin(), out.end(), icon) == out.end()) out.push_back(icon);
        std::sort(out.begin(), out.end());
        out.push_back(DEFAULT_ICON);
        return out;
    }();
    return names;
}

const std::vector<std::string_view>& StatusManager::mapped_statuses() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out(std::begin(OWN_ICONS), std::end(OWN_ICONS));
        for (const auto& [status, icon] : SHARED_ICONS)
            out.push_back(status);
        return out;
    }();
    return names;
}

std::string_view StatusManager::icon_name_for(std::string_view status) {
    for (const auto& [name, icon] : SHARED_ICONS)
        if (name == status) return icon;
    for (std::string_view own : OWN_ICONS)
        if (own == status) return own;
    return DEFAULT_ICON;
}

int StatusManager::status_class(std::string_view status) {
    if (contains(DataCatalog::buffs, status)) return 1;
    if (contains(DataCatalog::debuffs, status)) return -1;
    return 0;
}

void StatusManager::_enter_tree() {
    if (tables_built_) return;
    tables_built_ = true;
    const auto load = [](std::string_view name) {
        return baked_texture(std::string(ICON_DIR) + std::string(name) + ".png");
    };
    if (status_icons.empty()) {
        for (std::string_view name : icon_names())
            if (Ref<Texture> t = load(name)) status_icons[std::string(name)] = t;
    }
    for (std::string_view status : mapped_statuses()) {
        const auto it = status_icons.find(std::string(icon_name_for(status)));
        if (it != status_icons.end()) status_names[std::string(status)] = it->second;
    }
    for (size_t i = 0; i < 3; ++i)
        counter_icons_[i]->set_texture(load(COUNTER_ICONS[i]));
}

Ref<Texture> StatusManager::_texture_for(std::string_view status) const {
    const auto it = status_names.find(std::string(status));
    if (it != status_names.end()) return it->second;
    const auto fallback = status_icons.find(DEFAULT_ICON);
    return fallback != status_icons.end() ? fallback->second : Ref<Texture>();
}

StatusIcon* StatusManager::_find(const std::vector<StatusIcon*>& list, std::string_view tag) const {
    for (StatusIcon* icon : list)
        if (icon != nullptr && icon->tag == tag) return icon;
    return nullptr;
}

void StatusManager::add_or_refresh_tag(std::string_view tag_name, int64_t stacks) {
    bool refreshed = false;
    if (StatusIcon* live = _find(current_effects, tag_name)) {
        refreshed = true;
        live->stacks = stacks;
        live->play_refresh();
    } else if (StatusIcon* leaving = _find(expiring_effects, tag_name)) {
        expiring_effects.erase(std::find(expiring_effects.begin(), expiring_effects.end(), leaving));
        current_effects.push_back(leaving);
        leaving->setup(std::string(tag_name), _texture_for(tag_name), stacks);
    } else {
        StatusIcon* icon = nullptr;
        if (!pooled_effects.empty()) {
            icon = pooled_effects.back();
            pooled_effects.pop_back();
            icon_box_->move_child(icon, -1);
        } else {
            icon = icon_box_->create_child<StatusIcon>();
            icon->tag_expired.connect(this, [this](StatusIcon* done) { _on_tag_expired(done); });
            all_icons_.push_back(icon);
        }
        icon->setup(std::string(tag_name), _texture_for(tag_name), stacks);
        current_effects.push_back(icon);
    }
    _update_view();
    if (!refreshed) icon_shown.emit(tag_name);
}

void StatusManager::fade_a_tag(std::string_view tag_name) {
    if (StatusIcon* live = _find(current_effects, tag_name)) live->play_fading();
}

void StatusManager::remove_a_tag(std::string_view tag_name) {
    StatusIcon* live = _find(current_effects, tag_name);
    if (live == nullptr) return;
    current_effects.erase(std::find(current_effects.begin(), current_effects.end(), live));
    if (std::find(expiring_effects.begin(), expiring_effects.end(), live) == expiring_effects.end())
        expiring_effects.push_back(live);
    live->play_expire();
    _update_view();
}

void StatusManager::reset() {
    // Removing a tag changes current_effects: the icons are walked in a copy.
    reset_list_.assign(current_effects.begin(), current_effects.end());
    for (StatusIcon* icon : reset_list_)
        remove_a_tag(icon->tag);
    reset_list_.clear();
    _update_view();
}

void StatusManager::_on_tag_expired(StatusIcon* icon) {
    std::erase(current_effects, icon);
    std::erase(expiring_effects, icon);
    icon->reset_for_pool();
    if (std::find(pooled_effects.begin(), pooled_effects.end(), icon) == pooled_effects.end())
        pooled_effects.push_back(icon);
    _update_view();
}

void StatusManager::_update_view() {
    const auto gone = [](StatusIcon* icon) { return icon == nullptr || icon->tag.empty(); };
    std::erase_if(current_effects, gone);
    std::erase_if(expiring_effects, gone);
    positive_effects = negative_effects = generic_effects = 0;
    for (StatusIcon* icon : current_effects) {
        const int cls = status_class(icon->tag);
        (cls > 0 ? positive_effects : cls < 0 ? negative_effects : generic_effects) += 1;
    }
    const int64_t visible = static_cast<int64_t>(current_effects.size() + expiring_effects.size());
    using_multi_tag = visible > MAX_EXPANDED_ICONS;
    icon_box_->set_visible(!using_multi_tag);
    collapsed_->set_visible(using_multi_tag);
    if (!using_multi_tag) return;
    const int64_t counts[3] = {positive_effects, negative_effects, generic_effects};
    for (size_t i = 0; i < 3; ++i) {
        counter_icons_[i]->set_visible(counts[i] > 0);
        counter_labels_[i]->set_visible(counts[i] > 1);
        counter_labels_[i]->set_text(counts[i] > 1 ? std::to_string(counts[i]) : std::string());
    }
}

} // namespace game
