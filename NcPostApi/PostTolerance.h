#pragma once
// The G-code library's one tolerance: two real values (of properties, unit factors and
// offsets) are equal within it, and a factor smaller than it counts as zero.

inline constexpr double kPostTolerance = 1e-6;
