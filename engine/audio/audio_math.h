#pragma once

// Decibel helpers of the audio module. 0 dB is unity gain; -6 dB is about half the amplitude.

namespace engine {

// 10^(db / 20). -infinity and NaN give 0.
double db_to_linear(double db);
// 20 * log10(linear). 0, negative and NaN give -infinity (silence); callers that need a floor clamp
// the linear value first (a slider clamped to 0.001 gives -60 dB).
double linear_to_db(double linear);

} // namespace engine
