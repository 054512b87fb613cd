#pragma once
// Small routines the pass builders of the area engines share: role tests on contour kinds,
// the crossing of two contours and the containment of a contour's first point.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ContourRecords.h"
#include "DefineIntersections.h"
#include "PointIntoContour.h"

namespace sidemill::passes {

using geometry::IntersTwoCont;

inline constexpr double kTol = 1e-6;

inline bool StartsWith(const std::string& s, std::string_view prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}
inline bool IsIn(const std::string& s, std::initializer_list<const char*> kinds) {
  for (const char* k : kinds)
    if (s == k) return true;
  return false;
}

inline bool Crossing(const geometry::Contour& a, const geometry::Contour& b,
                     geometry::IntersTwoCont& at) {
  return geometry::DefineIntersections().RunIntersect(a, b, at);
}
inline bool Crossing(const geometry::Contour& a, const geometry::Contour& b) {
  geometry::IntersTwoCont at;
  return Crossing(a, b, at);
}

}  // namespace sidemill::passes
