#pragma once
// The one π of the system, with its double and half. Every drawing, toolpath and program
// is computed with this value, so that angles and arc lengths agree between the layers.

namespace kcam {

inline constexpr double kPi = 3.14159265358979;
inline constexpr double kTwoPi = 2 * kPi;
inline constexpr double kHalfPi = kPi / 2;

}  // namespace kcam
