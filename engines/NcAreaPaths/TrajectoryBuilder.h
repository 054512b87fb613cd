#pragma once
// The working state of one toolpath build: the moves written so far and the way a pass is
// reached, cut and left. Shared by the spiral and the raster builders.
#include <string>
#include <vector>

#include "Trajectory.h"

namespace sidemill {

struct AreaTrajectory::Builder {
  // How a pass is reached from the tool position.
  enum class Link {
    Spiral,  // straight when free and shorter than 2·D, else lift and enter
    Tested,  // straight when free and at most 2·D, else lift and enter
    Direct,  // straight at any length when free, else lift and enter
  };

  Builder(AreaTrajectory& owner, geometry::Contours& passes);

  AreaTrajectory& t;
  geometry::Contours& parts;
  std::vector<geometry::Segment> moves;
  double z1 = 0;

  // The tool position: the end of the last move, or the start point.
  double X() const;
  double Y() const;
  double Z() const;

  // Appends moves with their kind and, when `atLevel`, z1 in their four z elements.
  void Append(const geometry::Contour& list, int16_t kind, bool atLevel);
  void AppendAsIs(const geometry::Contour& list);
  // The opening: rapid up at the start point, over to above (xe, ye), down to clearance.
  void Opening(double xe, double ye);
  // The entry of a pass or zone whose first point is its start.
  void Entry(const geometry::Contour& c);
  // Retract, climb, rapid and descent to (x2, y2), then the entry of c.
  void LiftTo(const geometry::Contour& c);
  // Reaches the start of `c` from the tool position as `link` says (the opening moves
  // when nothing has been written yet).
  void Reach(const geometry::Contour& c, Link link);
  // A working copy of pass i started near the tool position and merged; the pass is
  // reached, cut and marked. Returns the copy as cut.
  geometry::Contour CutPass(int32_t i, Link link);
  // Like CutPass for the first pass of a path round a boss whose outer passes all went:
  // the tool comes down outside, where the pass's exit would leave it, and runs onto the
  // pass along the mirror of that exit arc. CutPass's road when the pass has no exit.
  geometry::Contour CutPassFromOutside(int32_t i);
  // Appends the exit moves of a cut pass at z1; `beyondOuter` widens the exit arc, where
  // no island is in the way, to end a tool radius and a quarter diameter beyond the drawn
  // outer contour.
  void Exit(const geometry::Contour& cut, const std::string& areaKind, bool beyondOuter = false);
  // The exit arc widened so, or as it is.
  geometry::Segment WidenBeyondOuter(const geometry::Segment& exit) const;
};

}  // namespace sidemill
