#pragma once
// The "Trajectory" graphic of an operation: a group graphic whose children are the moves
// of the toolpath (lines coloured by move kind, arcs no longer than the machine's largest
// arc angle), written from a segment list and read back into one.
#include <cstdint>
#include <functional>

#include "ContourRecords.h"
#include "Drawing.h"
#include "TrajectoryCodec.h"

namespace enginekit {

// The pens of the moves: rapid, cutting (and every arc), feed down.
inline constexpr int32_t kRapidPen = toolpath::PenOf(toolpath::MoveKind::Rapid);
inline constexpr int32_t kCutPen = toolpath::PenOf(toolpath::MoveKind::Feed);
inline constexpr int32_t kPlungePen = toolpath::PenOf(toolpath::MoveKind::FeedDown);
inline constexpr int32_t kGroupKind = 7, kOutlineKind = 11;

// The machine's largest arc angle in radians from the tool set's "CAM_MaxArcAngle"; a
// missing or unusable value (not in (0, 360] degrees) is repaired to 180 in the tool set.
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

// The pen of a line by its UpDown, or -1 when UpDown is none of the three.
int32_t PenOfMove(int16_t upDown);
// Gives a child of the trajectory the pen every move has: width 0, continuous.
void SetMovePen(host::Graphic& g);

// The toolpath as a free graphic of the drawing named "Trajectory", its moves as
// children; null with nothing left behind when it cannot be made whole, or when a move is
// no line, arc or circle.
host::GraphicPtr WriteTrajectoryGraphic(const geometry::Contour& path, host::Drawing& drawing,
                                        const TrajectoryOptions& options);

// The moves of a "Trajectory" graphic. False, with `path` untouched, when a child is of
// no known kind or pen, has too few vertices, or has a coordinate that is not finite.
bool ReadTrajectoryGraphic(const host::Graphic& graphic, geometry::Contour& path);

}  // namespace enginekit
