#pragma once
// π and the tolerances every geometry routine shares. π is the system's one value (see
// MathConstants.h); the tolerances are named once here and used by name everywhere.
#include "MathConstants.h"

namespace geometry {

// π as the rest of the system writes it, so that worked values come out alike.
using kcam::kHalfPi;
using kcam::kPi;
using kcam::kTwoPi;

// One vocabulary of tolerances.
namespace tol {
inline constexpr double kPoint = 1e-6;         // two points are equal (x and y each)
inline constexpr double kClosure = 1e-6;       // a contour's last end meets its first start
inline constexpr double kLength = 1e-6;        // a shorter line has length and direction 0
inline constexpr double kAngleBranch = 1e-13;  // near-zero sine or cosine
inline constexpr double kOnOutline = 1e-10;    // a point lies on a contour's outline
inline constexpr double kTangent = 1e-9;       // a line only touches a circle
inline constexpr double kTangentLoose = 1e-6;  // the same for callers that want it looser
inline constexpr double kCircles = 1e-6;       // circle-circle tests
inline constexpr double kCirclesChecked = 1e-9;
inline constexpr double kSweep = 1e-10;    // radians, a point within an arc's sweep
inline constexpr double kOnLine = 1e-9;    // length, a point within a line's ends
inline constexpr double kParallel = 1e-8;  // sine of the angle between two lines
inline constexpr double kSign = 1e-6;      // SignWithTolerance
inline constexpr double kOrientationProbe = 1e-6;
inline constexpr double kNearestVertexBound = 1e7;
}  // namespace tol

}  // namespace geometry
