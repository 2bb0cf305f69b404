#pragma once

#include <string>

namespace game {

// One boss health bar of the battle HUD, as the boss unit that holds it fills it.
class BossBarInterface {
public:
    virtual ~BossBarInterface() = default;
    // The name label: the translation key and its untranslated suffix.
    virtual void set_name(const std::string& key, const std::string& suffix) = 0;
    virtual void set_health_text(const std::string& text) = 0;
    // The bar's fill: the boss's health in percent (0 to 100).
    virtual void set_health_percent(double percent) = 0;
    // Lets the bar's numbers run from (current, maximum) to the targets over the time given.
    virtual void tween_two_numbers(double from_current, double from_max, double to_current, double to_max,
                                   double seconds) = 0;
};

} // namespace game
