/*
 * Converts between decibels and linear amplitude, 20 dB per factor of ten, with NaN treated as
 * silence both ways.
 */
#include "engine/audio/audio_math.h"

#include <cmath>
#include <limits>

namespace engine {

double db_to_linear(double db) {
    if (std::isnan(db)) return 0.0;
    return std::pow(10.0, db / 20.0);
}

double linear_to_db(double linear) {
    if (std::isnan(linear) || linear <= 0.0) return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(linear);
}

} // namespace engine
