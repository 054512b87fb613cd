#pragma once
// The one π of the system, with its double and half. Every drawing, toolpath and program
// is computed with this value, so that angles and arc lengths agree between the layers.

namespace kcam {

inline constexpr double kPi = 3.14159265358979;
inline constexpr double kTwoPi = 2 * kPi;
inline constexpr double kHalfPi = kPi / 2;

// π to the last bit of a double (kPi is 3e-15 short of it): the period of the standard
// library's trigonometry, for wrapping and comparing what atan2 and acos answer, and for
// the few figures that have always been computed with it. Changing such a figure to kPi
// would move its last bits.
inline constexpr double kFullPi = 3.141592653589793;
inline constexpr double kFullTwoPi = 2 * kFullPi;

}  // namespace kcam
