#pragma once
// The side engine's names of the contour clean-ups, which now live in the run clean-ups of
// the removed-material code (RunCleanup.h). The engine's own behaviour is the default
// here: every arc is flattened and only lines are merged. The two whose names collide
// with the run clean-ups are function objects, so that a call names exactly one of them.
#include "RunCleanup.h"

namespace sidemill {

inline constexpr auto FlattenShallowArcs = [](geometry::Contour& cont, double diameter) {
  geometry::FlattenShallowArcs(cont, diameter, geometry::ArcScope::EveryArc);
};
inline constexpr auto MergeCollinearSegments = [](geometry::Contour& cont,
                                                  double deviation = 0.003) {
  geometry::MergeCollinearSegments(cont, deviation, geometry::MergeForm::LinesOnly);
};
using geometry::DropDegenerateSegments;
using geometry::NudgeContour;
using geometry::RemoveBacktrackSegments;
using geometry::RemoveContours;
using geometry::RemoveDeletedContours;
using geometry::StraightenFlatArcs;
using geometry::StraightenShortArcs;

}  // namespace sidemill
