#pragma once
// The first rows of the milling engines' parameter tables: the tool and the Z planes, each
// length bounded by what a machine reaches.
#include <array>

#include "ParameterSet.h"

namespace enginekit {

inline constexpr std::array<ParamSpec, 6> kToolAndPlaneParameters{{
    {"ToolNumber", ParamKind::Long, 0, 0},
    {"Diameter", ParamKind::Double, 0.5, 12.0, nullptr, ParamRule::Bounded},
    {"RapidZPlane", ParamKind::Double, 1.0, 20.0, nullptr, ParamRule::Bounded},
    {"ClearPlaneHeight", ParamKind::Double, 0.1, 2.5, nullptr, ParamRule::Bounded},
    {"MaterialZTop", ParamKind::Double, 0, 0, nullptr, ParamRule::Bounded},
    {"FinalZDepth", ParamKind::Double, -1.0, -20.0, nullptr, ParamRule::Bounded},
}};

}  // namespace enginekit
