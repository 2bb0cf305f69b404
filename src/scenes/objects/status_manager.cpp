/*
 * Keeps a unit's status icons in step with the statuses it is told about. An icon moves between
 * three lists: live in current_effects, leaving in expiring_effects, and waiting for reuse in
 * pooled_effects. Adding a tag takes an icon from whichever list can give one, removing a tag
 * starts its expiry, and the icon's own tag_expired signal brings it back to the pool. Changes to
 * the lists end in _update_view, which recounts them and picks the expanded or the collapsed row.
 * The texture tables are filled on the first entry into the tree, so a tag added earlier gets a
 * texture only if the tables were set by hand.
 */
#include "scenes/objects/status_manager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "resources/data_catalog.h"
#include "resources/keys/status_keys.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/status_icon.h"

namespace game {

using engine::Ref;
using engine::Texture;
using engine::Vector2;

namespace {

// Statuses that show an icon of another name.
constexpr std::pair<std::string_view, std::string_view> SHARED_ICONS[] = {
    {keys::status::DOUBLE_STR, "buff"},
    {keys::status::DOUBLE_DEX, "buff"},
    {keys::status::DOUBLE_MAG, "buff"},
    {keys::status::DOUBLE_DEF, "buff"},
    {keys::status::GAIN_POWER, "buff"},
    {keys::status::HIGHLIGHTED, "goading"},
    {keys::status::MAJOR_REGEN, "regen"},
    {keys::status::SLOW, "slowed"},
    {keys::status::EVADE_NEXT, "speed_up"},
    {keys::status::STUN, "stunned"},
    {keys::status::ENCHANTED_DAMAGE, "mag_enchant"},
    {keys::status::RIPOSTE, "duel"},
    {keys::status::PARRY_STANCE, "duel"},
    {keys::status::BIG_DEF, "def_up"},
    {keys::status::SUPER_VENGEANCE, "vengeance"},
    {keys::status::STRONG_CURSE, "curse"},
    {keys::status::BOUNTY_CLAIM, "moneybags"},
    {keys::status::DUELING, "dueling_stacks"},
};

// Statuses that show the icon of their own name.
constexpr std::string_view OWN_ICONS[] = {
    keys::status::BUFF,
    keys::status::BURN,
    keys::status::GOADING,
    keys::status::POISON,
    keys::status::MARKED,
    keys::status::SHIELD,
    keys::status::REGEN,
    keys::status::HASTE,
    keys::status::UNASSUMING,
    keys::status::INVULNERABLE,
    keys::status::SUPER_HASTE,
    keys::status::AUTO_CRIT,
    keys::status::MONEYBAGS,
    keys::status::DUEL,
    keys::status::CURSE,
    keys::status::RELOADING,
    keys::status::DEF_UP,
    keys::status::FEAR,
    keys::status::ROOTED,
    keys::status::AEGIS_MARK,
    keys::status::RUNIC_MARK,
    keys::status::VENGEANCE,
    keys::status::REVERBERATING_MARK,
    keys::status::OFF_BALANCE,
    keys::status::FROZEN,
    keys::status::ARMOR_BREAK,
    keys::status::CHEATED_DEATH,
    keys::status::THRILL,
    keys::status::DAZED,
    keys::status::CONFUSION,
    keys::status::QUICK_LEARNING,
    keys::status::ICE_SHIELD,
    keys::status::LIFELINK,
    keys::status::DOOM,
    keys::status::BLINDED,
    keys::status::SIMULACRUM,
    keys::status::STORM,
    keys::status::OILY,
    keys::status::WET,
    keys::status::BRITTLE,
    keys::status::FLEETING,
    keys::status::HIGH_ROLLER,
};

// The order is shared: index 0, 1 and 2 here match counter_icons_, counter_labels_ and the counts
// array in _update_view. Each word is both a node name prefix and the name of an icon file.
constexpr const char* COUNTER_ICONS[3] = {"positive", "negative", "generic"};

} // namespace

// Both views are built once and live side by side; _update_view shows one of them at a time. The
// children belong to the tree, and the row keeps plain pointers to them.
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

// The list is made on the first call and kept. An icon shared by several statuses is listed once:
// "buff" serves five of the shared entries but appears a single time.
const std::vector<std::string_view>& StatusManager::icon_names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out(std::begin(OWN_ICONS), std::end(OWN_ICONS));
        for (const auto& [status, icon] : SHARED_ICONS)
            if (std::find(out.begin(), out.end(), icon) == out.end()) out.push_back(icon);
        std::sort(out.begin(), out.end());
        // Added after the sort, so that "default" stays last whatever the other names are.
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

// The shared list is asked first, so an entry there wins over an icon of the status's own name.
// SLOW gives "slowed", BURN gives its own name, and an unknown status gives "default". The result
// views the constant tables and not the argument, so it stays valid after the caller's string is
// gone.
std::string_view StatusManager::icon_name_for(std::string_view status) {
    for (const auto& [name, icon] : SHARED_ICONS)
        if (name == status) return icon;
    for (std::string_view own : OWN_ICONS)
        if (own == status) return own;
    return DEFAULT_ICON;
}

int StatusManager::status_class(std::string_view status) {
    // One look-up for every icon set up, where the lists would be compared name by name.
    static const std::unordered_map<std::string_view, int> classes = [] {
        std::unordered_map<std::string_view, int> out;
        // A name in both lists counts as a buff.
        for (std::string_view b : DataCatalog::buffs)
            out.try_emplace(b, 1);
        for (std::string_view d : DataCatalog::debuffs)
            out.try_emplace(d, -1);
        return out;
    }();
    const auto found = classes.find(status);
    return found != classes.end() ? found->second : 0;
}

void StatusManager::_enter_tree() {
    // The tables are built once; a row taken out of the tree and put back keeps its textures and
    // its icons.
    if (tables_built_) return;
    tables_built_ = true;
    // Room for an icon of every kind at once, so a status coming or going mid-battle allocates nothing.
    const size_t kinds = std::size(SHARED_ICONS) + std::size(OWN_ICONS);
    // With 18 shared and 42 own entries each list gets room for 60 icons. Statuses outside the
    // tables still work; they only make a list grow once that room is used up.
    for (std::vector<StatusIcon*>* list : {&current_effects, &expiring_effects, &pooled_effects})
        list->reserve(kinds);
    const auto load = [this](std::string_view name) {
        return baked_texture(*this, std::string(ICON_DIR) + std::string(name) + ".png");
    };
    // Textures put into status_icons beforehand replace the whole loading step. One that fails to
    // load is left out, so no null entry stands in the table.
    if (status_icons.empty()) {
        for (std::string_view name : icon_names())
            if (Ref<Texture> t = load(name)) status_icons[std::string(name)] = t;
    }
    // Needs status_icons filled first. A status whose icon is missing gets no entry here, and
    // _texture_for then falls back to the default picture.
    for (std::string_view status : mapped_statuses()) {
        const auto it = status_icons.find(std::string(icon_name_for(status)));
        if (it != status_icons.end()) status_names[std::string(status)] = it->second;
    }
    for (size_t i = 0; i < 3; ++i)
        counter_icons_[i]->set_texture(load(COUNTER_ICONS[i]));
}

// May return a null texture, when neither the status nor "default" has one.
Ref<Texture> StatusManager::_texture_for(std::string_view status) const {
    const auto it = status_names.find(status);
    if (it != status_names.end()) return it->second;
    const auto fallback = status_icons.find(DEFAULT_ICON);
    return fallback != status_icons.end() ? fallback->second : Ref<Texture>();
}

StatusIcon* StatusManager::_find(const std::vector<StatusIcon*>& list, std::string_view tag) const {
    for (StatusIcon* icon : list)
        if (icon != nullptr && icon->tag == tag) return icon;
    return nullptr;
}

// Tries in turn a live icon, one still playing its expiry, a pooled one and at last a new one, so
// a tag has at most one icon on the two shown lists.
void StatusManager::add_or_refresh_tag(std::string_view tag_name, int64_t stacks) {
    bool refreshed = false;
    if (StatusIcon* live = _find(current_effects, tag_name)) {
        refreshed = true;
        // The count is replaced, not added to: a live icon at 2 that is told 3 shows 3.
        live->stacks = stacks;
        live->play_refresh();
    } else if (StatusIcon* leaving = _find(expiring_effects, tag_name)) {
        // The icon is taken back in the middle of its expiry and set up afresh. It leaves this
        // list before it joins the live one, or it would be counted twice towards the collapse.
        expiring_effects.erase(std::find(expiring_effects.begin(), expiring_effects.end(), leaving));
        current_effects.push_back(leaving);
        leaving->setup(tag_name, _texture_for(tag_name), stacks, status_class(tag_name));
    } else {
        StatusIcon* icon = nullptr;
        if (!pooled_effects.empty()) {
            icon = pooled_effects.back();
            pooled_effects.pop_back();
            // A pooled icon still sits at its old place in the box; moving it to the end keeps the
            // row in order of arrival.
            icon_box_->move_child(icon, -1);
        } else {
            std::unique_ptr<StatusIcon> made = icon_stock_ ? icon_stock_->take() : nullptr;
            if (!made) made = std::make_unique<StatusIcon>();
            icon = icon_box_->add_child(std::move(made));
            // Connected once, when the icon joins the row. Icons from the pool keep this
            // connection, and a second one would run the handler twice.
            icon->tag_expired.connect(this, [this](StatusIcon* done) { _on_tag_expired(done); });
            all_icons_.push_back(icon);
        }
        icon->setup(tag_name, _texture_for(tag_name), stacks, status_class(tag_name));
        current_effects.push_back(icon);
    }
    _update_view();
    // Sent last, so a listener finds the lists and the view up to date. A plain refresh sends
    // nothing.
    if (!refreshed) icon_shown.emit(tag_name);
}

// Affects only icons made from now on. With a null or an empty stock the row makes them itself.
void StatusManager::set_icon_stock(StatusIconStock* stock) {
    icon_stock_ = Ref<StatusIconStock>(stock);
}

// The fading icon stays in current_effects: it still counts, and adding its tag again refreshes
// it. A tag that is not live is ignored.
void StatusManager::fade_a_tag(std::string_view tag_name) {
    if (StatusIcon* live = _find(current_effects, tag_name)) live->play_fading();
}

void StatusManager::remove_a_tag(std::string_view tag_name) {
    StatusIcon* live = _find(current_effects, tag_name);
    if (live == nullptr) return;
    // The icon changes lists before its expiry starts, so _on_tag_expired finds a settled state
    // even if the signal comes during play_expire.
    current_effects.erase(std::find(current_effects.begin(), current_effects.end(), live));
    if (std::find(expiring_effects.begin(), expiring_effects.end(), live) == expiring_effects.end())
        expiring_effects.push_back(live);
    live->play_expire();
    _update_view();
}

// Live icons are sent through their normal expiry, so the row empties as the animations end and
// not at once. Icons already expiring are left to finish.
void StatusManager::reset() {
    // Removing a tag changes current_effects: the icons are walked in a copy.
    reset_list_.assign(current_effects.begin(), current_effects.end());
    for (StatusIcon* icon : reset_list_)
        remove_a_tag(icon->tag);
    reset_list_.clear();
    _update_view();
}

// The end of an icon's round trip. It is taken off both lists before it is pooled, since an icon
// on two lists could be handed to a second status while it still shows the first.
void StatusManager::_on_tag_expired(StatusIcon* icon) {
    std::erase(current_effects, icon);
    std::erase(expiring_effects, icon);
    icon->reset_for_pool();
    // A repeated signal must not pool the icon twice, or two tags would later share it.
    if (std::find(pooled_effects.begin(), pooled_effects.end(), icon) == pooled_effects.end())
        pooled_effects.push_back(icon);
    _update_view();
}

// Must run after each change to the lists, as the public counters and using_multi_tag are worked
// out only here.
void StatusManager::_update_view() {
    const auto gone = [](StatusIcon* icon) { return icon == nullptr || icon->tag.empty(); };
    std::erase_if(current_effects, gone);
    std::erase_if(expiring_effects, gone);
    positive_effects = negative_effects = generic_effects = 0;
    for (StatusIcon* icon : current_effects) {
        const int cls = icon->status_class;
        (cls > 0 ? positive_effects : cls < 0 ? negative_effects : generic_effects) += 1;
    }
    // Expiring icons still take up room, so they count towards the limit but not in the counters.
    // With 4 live and 2 expiring, 6 exceeds 5 and the row collapses, while the counters add up to
    // 4.
    const int64_t visible = static_cast<int64_t>(current_effects.size() + expiring_effects.size());
    using_multi_tag = visible > MAX_EXPANDED_ICONS;
    icon_box_->set_visible(!using_multi_tag);
    collapsed_->set_visible(using_multi_tag);
    if (!using_multi_tag) return;
    const int64_t counts[3] = {positive_effects, negative_effects, generic_effects};
    for (size_t i = 0; i < 3; ++i) {
        counter_icons_[i]->set_visible(counts[i] > 0);
        // A lone status shows its picture without a number. With 5 buffs and 1 debuff the first
        // counter reads "5", the second is a bare picture and the third is hidden.
        counter_labels_[i]->set_visible(counts[i] > 1);
        counter_labels_[i]->set_text(counts[i] > 1 ? std::to_string(counts[i]) : std::string());
    }
}

} // namespace game
