#pragma once

namespace art {

inline constexpr float PI = 3.14159265358979f;

} // namespace art
