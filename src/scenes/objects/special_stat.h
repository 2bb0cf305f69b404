#pragma once

#include <string>

#include "engine/ui/h_box_container.h"
#include "resources/number_style.h"

namespace engine {
class Label;
}

namespace game {

class LocalizedLabel;

// A number written out in full: whole numbers without a fraction, others with two decimals.
std::string exact_number(double value);

// One entry of a statistics line's special statistics: its display name (also a translation key) and
// its amount.
class SpecialStat : public engine::HBoxContainer {
public:
    static constexpr size_t NAME_TOOLTIP_ABOVE = 13;
    static constexpr double AMOUNT_TOOLTIP_ABOVE = 999999.0;

    explicit SpecialStat(std::string name = "SpecialStat");
    const char* get_class_name() const override { return "SpecialStat"; }

    std::string stat_name;
    double stat_amount = 0.0;
    // How the player wants the amount written.
    NumberStyle numbers;

    LocalizedLabel* name_label = nullptr;
    engine::Label* amount_label = nullptr;

protected:
    void _enter_tree() override;

private:
    bool shown_ = false;
};

} // namespace game
