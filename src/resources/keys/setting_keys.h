#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/core/string_name.h"
#include "resources/keys/key_value.h"

// The settings (`settings` of the game state, the file "settings.cfg"): each key once, with its type,
// the default a first start takes, the values the settings file may give it, and what the two reset
// buttons write. The defaults, the settings file's checks and both settings windows read this table.

namespace game::keys {

namespace setting {
inline constexpr std::string_view SHOW_ABILITY_TEXT = "show_ability_text";
inline constexpr std::string_view SHOW_DAMAGE_NUMBERS = "show_damage_numbers";
inline constexpr std::string_view SHOW_CHARGE_BARS = "show_charge_bars";
inline constexpr std::string_view DISABLE_SLOW_MO = "disable_slow_mo";
inline constexpr std::string_view DISABLE_SCREEN_SHAKE = "disable_screen_shake";
inline constexpr std::string_view MINIMIZE_STAT_LINES = "minimize_stat_lines";
inline constexpr std::string_view FULLSCREEN_MODE = "fullscreen_mode";
inline constexpr std::string_view NUMERIC_DIFFICULTY = "numeric_difficulty";
inline constexpr std::string_view REDUCE_SPEED_BOSS = "reduce_speed_boss";
inline constexpr std::string_view DISABLE_QUICKTIME = "disable_quicktime";
inline constexpr std::string_view RESOLUTION = "resolution";
inline constexpr std::string_view VSYNC = "vsync";
inline constexpr std::string_view FPS_LIMIT = "fps_limit";
inline constexpr std::string_view VFX_LIMIT = "vfx_limit";
inline constexpr std::string_view SHOW_ULTIMATE_BARS = "show_ultimate_bars";
inline constexpr std::string_view ABILITY_TEXT_SCALE = "ability_text_scale";
inline constexpr std::string_view CURSOR_SIZE = "cursor_size";
inline constexpr std::string_view ULTIMATE_VFX = "ultimate_vfx";
inline constexpr std::string_view ABILITY_VFX_SCALE = "ability_vfx_scale";
inline constexpr std::string_view SHOW_HEALING_NUMBERS = "show_healing_numbers";
inline constexpr std::string_view SHOW_CRIT_NUMBERS = "show_crit_numbers";
inline constexpr std::string_view DAMAGE_TEXT_SCALE = "damage_text_scale";
inline constexpr std::string_view HP_BAR_TRANSPARENCY = "hp_bar_transparency";
inline constexpr std::string_view SHOW_OTHER_AURAS = "show_other_auras";
inline constexpr std::string_view AURA_TRANSPARENCY = "aura_transparency";
inline constexpr std::string_view FASTER_SPEEDS = "faster_speeds";
inline constexpr std::string_view AUTO_SYNERGY = "auto_synergy";
inline constexpr std::string_view REDUCE_LIGHTNING = "reduce_lightning";
inline constexpr std::string_view MASTER = "master";
inline constexpr std::string_view MUSIC = "music";
inline constexpr std::string_view SFX = "sfx";
inline constexpr std::string_view SMALL_SFX = "small_sfx";
inline constexpr std::string_view REDUCE_BG_EFFECTS = "reduce_bg_effects";
inline constexpr std::string_view USE_SCI_NOTATION = "use_sci_notation";
inline constexpr std::string_view LOCALE = "locale";
inline constexpr std::string_view GAUGE_SETTING = "gauge_setting";
} // namespace setting

enum class SettingRange : uint8_t {
    ANY,          // any value of the key's type
    INDEX,        // a whole number from min to max
    FRAME_RATE,   // one of FPS_LIMITS
    UNIT,         // a fraction from 0 to 1
    NOT_NEGATIVE, // a finite number of at least 0
};

// Which reset button writes a key: the settings window writes its reset value, the display-options
// (clarity) window the default.
enum SettingReset : uint8_t { NO_RESET = 0, SETTINGS_WINDOW = 1 << 0, CLARITY_WINDOW = 1 << 1 };

// The frame-rate caps offered: -1 is none.
inline constexpr std::array<int64_t, 6> FPS_LIMITS{-1, 30, 60, 90, 120, 144};

struct SettingKey {
    KeyValue value;
    SettingRange range;
    int64_t min;
    int64_t max;
    uint8_t reset_by;
    // What the settings window's reset writes (bool 0 or 1, or the number). It differs from the default
    // for "master" and "small_sfx" (1.0, full volume), "vfx_limit" (0, the smallest effect budget) and
    // "fps_limit" (0, which like -1 means no cap).
    double reset = 0.0;

    std::string_view key() const { return value.key; }
    engine::Variant start_value() const { return value.start_value(); }
    engine::Variant reset_value() const {
        KeyValue written = value;
        written.number = reset;
        return written.start_value();
    }
};

inline constexpr std::array<SettingKey, 36> SETTINGS{{
    {flag(setting::SHOW_ABILITY_TEXT, true), SettingRange::ANY, 0, 0, SETTINGS_WINDOW | CLARITY_WINDOW, 1.0},
    {flag(setting::SHOW_DAMAGE_NUMBERS, true), SettingRange::ANY, 0, 0, SETTINGS_WINDOW | CLARITY_WINDOW,
     1.0},
    {flag(setting::SHOW_CHARGE_BARS, true), SettingRange::ANY, 0, 0, NO_RESET},
    {flag(setting::DISABLE_SLOW_MO, false), SettingRange::ANY, 0, 0, SETTINGS_WINDOW, 0.0},
    {flag(setting::DISABLE_SCREEN_SHAKE, false), SettingRange::ANY, 0, 0, SETTINGS_WINDOW | CLARITY_WINDOW,
     0.0},
    {flag(setting::MINIMIZE_STAT_LINES, true), SettingRange::ANY, 0, 0, NO_RESET},
    {flag(setting::FULLSCREEN_MODE, true), SettingRange::ANY, 0, 0, NO_RESET},
    {flag(setting::NUMERIC_DIFFICULTY, false), SettingRange::ANY, 0, 0, SETTINGS_WINDOW, 0.0},
    {flag(setting::REDUCE_SPEED_BOSS, false), SettingRange::ANY, 0, 0, SETTINGS_WINDOW, 0.0},
    {flag(setting::DISABLE_QUICKTIME, false), SettingRange::ANY, 0, 0, SETTINGS_WINDOW, 0.0},
    {whole(setting::RESOLUTION, 2), SettingRange::INDEX, 0, 9, NO_RESET},
    {whole(setting::VSYNC, 0), SettingRange::INDEX, 0, 2, NO_RESET},
    {whole(setting::FPS_LIMIT, -1), SettingRange::FRAME_RATE, 0, 0, SETTINGS_WINDOW, 0.0},
    {whole(setting::VFX_LIMIT, 2), SettingRange::INDEX, 0, 2, SETTINGS_WINDOW, 0.0},
    {flag(setting::SHOW_ULTIMATE_BARS, false), SettingRange::ANY, 0, 0, NO_RESET},
    {fraction(setting::ABILITY_TEXT_SCALE, 1.0), SettingRange::NOT_NEGATIVE, 0, 0, CLARITY_WINDOW},
    {whole(setting::CURSOR_SIZE, 0), SettingRange::INDEX, 0, 2, CLARITY_WINDOW},
    {whole(setting::ULTIMATE_VFX, 0), SettingRange::INDEX, 0, 3, CLARITY_WINDOW},
    {fraction(setting::ABILITY_VFX_SCALE, 1.0), SettingRange::NOT_NEGATIVE, 0, 0, CLARITY_WINDOW},
    {flag(setting::SHOW_HEALING_NUMBERS, true), SettingRange::ANY, 0, 0, CLARITY_WINDOW},
    {flag(setting::SHOW_CRIT_NUMBERS, true), SettingRange::ANY, 0, 0, CLARITY_WINDOW},
    {fraction(setting::DAMAGE_TEXT_SCALE, 1.0), SettingRange::NOT_NEGATIVE, 0, 0, CLARITY_WINDOW},
    {fraction(setting::HP_BAR_TRANSPARENCY, 1.0), SettingRange::UNIT, 0, 1, CLARITY_WINDOW},
    {flag(setting::SHOW_OTHER_AURAS, true), SettingRange::ANY, 0, 0, CLARITY_WINDOW},
    {fraction(setting::AURA_TRANSPARENCY, 0.5), SettingRange::UNIT, 0, 1, CLARITY_WINDOW},
    {flag(setting::FASTER_SPEEDS, false), SettingRange::ANY, 0, 0, SETTINGS_WINDOW, 0.0},
    {flag(setting::AUTO_SYNERGY, false), SettingRange::ANY, 0, 0, SETTINGS_WINDOW, 0.0},
    {flag(setting::REDUCE_LIGHTNING, true), SettingRange::ANY, 0, 0, NO_RESET},
    {fraction(setting::MASTER, 0.7), SettingRange::UNIT, 0, 1, SETTINGS_WINDOW, 1.0},
    {fraction(setting::MUSIC, 1.0), SettingRange::UNIT, 0, 1, SETTINGS_WINDOW, 1.0},
    {fraction(setting::SFX, 1.0), SettingRange::UNIT, 0, 1, SETTINGS_WINDOW, 1.0},
    {fraction(setting::SMALL_SFX, 0.8), SettingRange::UNIT, 0, 1, SETTINGS_WINDOW, 1.0},
    {fraction(setting::REDUCE_BG_EFFECTS, 0.7), SettingRange::UNIT, 0, 1, NO_RESET},
    {flag(setting::USE_SCI_NOTATION, false), SettingRange::ANY, 0, 0, SETTINGS_WINDOW, 0.0},
    {text(setting::LOCALE, "en"), SettingRange::ANY, 0, 0, NO_RESET},
    {whole(setting::GAUGE_SETTING, 0), SettingRange::INDEX, 0, 3, CLARITY_WINDOW},
}};

static_assert(keys_unique(SETTINGS), "a setting is written twice");

// The row of a key; a key the table does not hold is a build error where it is used in a constant.
constexpr const SettingKey& setting_row(std::string_view key) {
    for (const SettingKey& row : SETTINGS)
        if (row.value.key == key) return row;
    throw "unknown setting";
}

constexpr const SettingKey* find_setting(std::string_view key) {
    for (const SettingKey& row : SETTINGS)
        if (row.value.key == key) return &row;
    return nullptr;
}

// The default of a number setting, as a constant.
consteval double setting_default(std::string_view key) {
    return setting_row(key).value.number;
}

// The default of a flag setting, as a constant.
consteval bool setting_default_flag(std::string_view key) {
    return setting_row(key).value.number != 0.0;
}

// What the settings window's reset writes for a key, as a constant.
constexpr double setting_reset(std::string_view key) {
    return setting_row(key).reset;
}

inline engine::Variant setting_start_value(std::string_view key) {
    return setting_row(key).start_value();
}

inline engine::Variant setting_reset_value(std::string_view key) {
    return setting_row(key).reset_value();
}

// A setting's value in `settings`, or its default when the key is missing.
inline engine::Variant read_setting(const engine::Dictionary& settings, std::string_view key) {
    const engine::Variant* stored = settings.getptr(engine::Variant(key));
    return stored != nullptr ? *stored : setting_start_value(key);
}

// Every setting with its default (a first start's settings). The keys are interned names: the game
// reads some settings for every number and text it shows, and a name finds a name key without
// comparing texts (the key written to the file is the same text).
inline engine::Dictionary default_settings() {
    engine::Dictionary out;
    for (const SettingKey& row : SETTINGS)
        out.set(engine::Variant(engine::StringName(row.value.key)), row.start_value());
    return out;
}

// The keys one reset button writes, each with the value it writes.
inline engine::Dictionary settings_reset_by(SettingReset button) {
    engine::Dictionary out;
    for (const SettingKey& row : SETTINGS) {
        if ((row.reset_by & button) == 0) continue;
        out.set(engine::Variant(row.value.key),
                button == SETTINGS_WINDOW ? row.reset_value() : row.start_value());
    }
    return out;
}

// Why a value read for a setting cannot be used, or null when it can. `current` is the value in force
// (its type is the one expected); a key the table does not hold is only checked for a number's range.
inline const char* setting_fault(std::string_view key, const engine::Variant& value,
                                 const engine::Variant& current) {
    if (!current.is_nil() && value.get_type() != current.get_type()) return "of the wrong type";
    const SettingKey* row = find_setting(key);
    const SettingRange range = row != nullptr ? row->range : SettingRange::ANY;
    if (value.is_int()) {
        const int64_t v = value.as_int();
        if (range == SettingRange::FRAME_RATE)
            return std::find(FPS_LIMITS.begin(), FPS_LIMITS.end(), v) != FPS_LIMITS.end()
                       ? nullptr
                       : "not one of the offered frame rates";
        if (range == SettingRange::INDEX) return v >= row->min && v <= row->max ? nullptr : "out of range";
    }
    if (value.is_float()) {
        const double v = value.as_float();
        if (!std::isfinite(v)) return "not a finite number";
        if (range == SettingRange::UNIT) return v >= 0.0 && v <= 1.0 ? nullptr : "out of range (0 to 1)";
        return v >= 0.0 ? nullptr : "out of range (below 0)";
    }
    return nullptr;
}

} // namespace game::keys
