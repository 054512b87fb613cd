#pragma once
// The "Trajectory" graphic of an operation written from a segment list and read back into
// one: the list goes through its typed `Toolpath`, which the toolpath codec draws.
#include <cstdint>
#include <functional>

#include "ContourRecords.h"
#include "Drawing.h"
#include "Toolpath.h"
#include "TrajectoryGraphicCodec.h"

namespace enginekit {

inline constexpr int32_t kGroupKind = toolpath::kGroupKind, kOutlineKind = toolpath::kOutlineKind;

// The machine's largest arc angle in radians from the tool set's "CAM_MaxArcAngle"; a
// missing or unusable value (not in (0, 360] degrees) is repaired to 180 in the tool set. A
// store that cannot be read or written raises its cause.
double ReadMaxArcAngle();

struct TrajectoryOptions {
  // Arcs no longer than this many radians (the milling family reads ReadMaxArcAngle);
  // 0 leaves arcs whole. A circle always goes out as at least two arcs.
  double maxArcAngle = 0;
  // A move with an empty SegType is drawn as a line (the hole paths).
  bool emptyTypeAsLine = false;
  // Each line child carries "Calculated": true when its two ends differ in z (the hole
  // paths, whose vertical moves are the computed ones).
  bool markCalculated = false;
  // The pen of a line; by UpDown when not given.
  std::function<int32_t(const geometry::Segment&)> pen;
};

// The typed moves of a segment list, one a segment: a line's kind by its UpDown (a cut
// when UpDown is none of the three), an arc or circle a cut. Throws ComError for a segment
// of another kind, or of no kind unless `emptyTypeAsLine`.
geometry::core::Toolpath ToolpathOf(const geometry::Contour& path, bool emptyTypeAsLine = false);

// The pen rule for the moves of `path`, one a segment, that leaves a line whose UpDown
// names no kind with the host's pen; empty when every kind is known. `path` must outlive it.
std::function<std::optional<int32_t>(std::size_t)> HostPenOfUnknownKinds(const geometry::Contour& path);

// The segment list of typed moves, with the records' derived fields (mid point, length,
// directions) filled in.
geometry::Contour ContourOf(const geometry::core::Toolpath& path);

// The toolpath as a free graphic of the drawing named "Trajectory", its moves as
// children; null with nothing left behind when it cannot be made whole. A move that is no
// line, arc or circle raises, naming its kind, with nothing left behind.
host::GraphicPtr WriteTrajectoryGraphic(const geometry::Contour& path, host::Drawing& drawing,
                                        const TrajectoryOptions& options);

// The moves of a "Trajectory" graphic. False, with `path` untouched, when a child is of
// no known kind or pen, has too few vertices, or has a coordinate that is not finite; a
// child the host cannot read, or a path that cannot be made of the moves, raises its cause.
bool ReadTrajectoryGraphic(const host::Graphic& graphic, geometry::Contour& path);

}  // namespace enginekit
