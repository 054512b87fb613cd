#pragma once
// Area-clearing toolpaths: the passes of an area become one toolpath, either a spiral that
// cuts the passes themselves or a zig-zag raster of parallel rows followed by the contour
// passes, repeated at every depth level.
//
// The toolpath is a Contour used as a move list: each Segment is one move, z in element 2
// of its points and its kind in UpDown (0 rapid, 1 cutting feed, 2 plunge feed). Those
// three values are read back by the toolpath graphic, the G-code output and the
// removed-material code, so they are fixed.
//
// The builders work on explicit inputs (the pass set, the limit contours and a small
// parameter record) so that the other area engines can run them with their own options.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "Levels.h"

namespace sidemill {

namespace movekind {
inline constexpr int16_t kRapid = 0, kFeed = 1, kPlunge = 2;
}

// What the builders read of the operation.
struct TrajectoryParams {
  double WorkToolDiameter = 0;
  double WorkRapidZ = 10, WorkClearZ = 2, WorkMaterialTopZ = 0, WorkFinalZ = -1;
  double WorkDepthPerPass = 1;
  double StepoverWork = 1;
  std::string WorkEntryCode = "Plunge";   // "Plunge" or "ZigZag"
  int16_t CutDirectionSign = 1;           // -1 conventional milling
  std::string TrajectoryCode = "Spiral";  // "Spiral", "HorStraight" or "VerStraight"
  std::string MachiningKind = "Pocket";   // "Boss", "Side" or "Pocket"
};

// Where the area engines differ in how they link passes. The side-milling engine uses the
// defaults.
struct TrajectoryOptions {
  // The raster's outer passes lose segments that run back over themselves.
  bool removeBacktrack = true;
  // A start outside the drawn outer contour is entered by a plunge.
  bool plungeOutsideOuter = true;
};

// The largest number of scan lines or depth levels a computation accepts; a larger count
// means coordinates far beyond the tool's scale, and the toolpath is left empty.
inline constexpr int64_t kMaxScanLines = 2'000'000;
inline constexpr int64_t kMaxZLevels = enginekit::kMaxZLevels;

// One toolpath computation. Fill the inputs, call MakeTrajectory.
class AreaTrajectory {
 public:
  TrajectoryParams params;
  TrajectoryOptions options;
  // Limits of the tool centre: the first offsets of the wall and of the islands ("External"
  // and "Internal" kinds), and the islands grown by the tool radius and the stock.
  geometry::Contours PassContours;
  geometry::Contours IslandOffsetContours;
  // The boss of a "Boss" operation (the raster's outer bound there); a single circle is
  // split into two half arcs by the raster.
  geometry::Contour BossOutline;

  // Passes, by their index in the pass set, that sweep nothing the others do not: the
  // builders walk through them as through the others but do not cut them.
  std::vector<bool> DroppedPasses;
  bool Dropped(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < DroppedPasses.size() && DroppedPasses[i];
  }

  // Depth levels of the last build, highest first.
  std::vector<double> ZLevels;
  int32_t NumZLevels = 0;

  // Normalises the passes (circles to eight arcs, every pass turned to the direction of
  // the cut) and runs the builder TrajectoryCode names; any other code leaves `path` as
  // it is. `partContours` is changed in place (directions, kinds, cut marks). A pass set
  // from which nothing is cut gives an empty path.
  void MakeTrajectory(geometry::Contours& partContours, geometry::Contour& path);

  // The builders (called by MakeTrajectory).
  void SpiralTrajectory(geometry::Contours& partContours, geometry::Contour& path);
  void HorizontalZigZag(geometry::Contours& partContours, geometry::Contour& path);
  void VerticalZigZag(geometry::Contours& partContours, geometry::Contour& path);

  // Fills ZLevels from the top, the final depth and the depth per pass. False (levels
  // empty) when the count would exceed kMaxZLevels or the values are unusable.
  bool ComputeZLevels();

  // Linking helpers.
  // True when the straight way from P1 to P2 crosses a limit contour; a way shorter than
  // 2e-4 is free. `length` is |P1 P2| in x and y.
  bool LinkCrossesContours(double x1, double y1, double x2, double y2, double& length) const;
  // The moves from the top down to the first level at the contour's first point: a plunge
  // or a zig-zag ramp. The ramp is used only where its forward leg stays inside the area.
  void EntryMoves(const geometry::Contour& cont, double zTop, double zBottom,
                  geometry::Contour& out) const;
  // Runs along the pass to a place where a small arc can leave the wall towards free
  // space, and that arc; empty when there is no such place.
  void PassExitMoves(const geometry::Contour& pass, geometry::Contour& out,
                     const std::string& areaKind) const;
  // Whether (x, y) lies inside the first pass round an island.
  bool InIslandLimit(double x, double y) const;
  // How far (x, y) lies from the nearest first pass round an island (infinity without one).
  double DistanceToIslandLaps(double x, double y) const;
  // Where a zig-zag ramp for a start on the first pass round an island goes down instead:
  // a stepover (at most the tool radius) beside the start, away from the island, with the
  // forward leg in direction `a` keeping off every island pass by half that. False when
  // there is no such place.
  bool RampBesideIslandLap(double px, double py, double a, double& rx, double& ry) const;
  // Four moves: retract to zc, climb to the rapid height, rapid over, descent to zc.
  void MakeLiftLink(double x1, double y1, double x2, double y2, double z, double zc,
                    geometry::Contour& out) const;
  // The link between two row pieces at the boundary of the raster: along the boundary
  // segment or contour, or two axis-parallel legs. False when both leg orders are
  // blocked by an island: there is then no link.
  bool BuildBoundaryLink(double xA, double yA, double xB, double yB, double scanAngle,
                         const geometry::Contour& passSegments, geometry::Contour& link) const;

  AreaTrajectory();
  ~AreaTrajectory();
  AreaTrajectory(const AreaTrajectory&);
  AreaTrajectory& operator=(const AreaTrajectory&);

  // The first contour of the pass set the entries test against (set by the builders).
  const geometry::Contour* outerContour = nullptr;

 private:
  struct Builder;
  struct SegmentGrid;
  // The raster's index of its pass segment list, so that finding the segment under a
  // point does not search the whole list.
  std::shared_ptr<const SegmentGrid> listGrid_;
  const geometry::Contour* gridList_ = nullptr;
  void RasterZigZag(geometry::Contours& partContours, geometry::Contour& path, bool vertical);
  // Repeats the first level at the deeper levels, closes, trims and cleans the path.
  void FinishLevels(std::vector<geometry::Segment>& moves, geometry::Contour& path) const;
  // For a boss: the moves written so far run backwards, starting with a plunge where
  // they ended.
  void ReverseBossPath(Builder& b);
  // Indexes `list` for BuildBoundaryLink until the next call (null: no index).
  void IndexSegments(const geometry::Contour* list);
};

// Segment list clean-ups.
// Total length of a segment list (lines by L, arcs by radius and sweep, circles whole).
double SegmentListLength(const geometry::Contour& list);

}  // namespace sidemill
