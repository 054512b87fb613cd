#pragma once
// What a contour is for in a machining job: every role a contour record can carry. The
// record keeps the role as its text; ContourRoles.h converts between the two at that edge.

namespace geometry::core {

enum class ContourRole {
  External,             // an outer wall, machined from outside
  Internal,             // an inner wall (a pocket or hole), machined from inside
  ExternalBase,         // the outline a job's outer contours stand on
  InternalBase,         // the outline of a pocket's floor
  OutBorder,            // a border stretch the tool runs outside of
  InBorder,             // the wall stretch after a border
  InBorderOffset,       // the tool's path along such a stretch
  ExternalBaseDivided,  // an outer base split into pieces
  InternalDivided,      // an inner contour split into pieces
  Divided,              // a piece of a split contour
  ExternalFinish,       // the finish pass of an outer wall
  InternalFinish,       // the finish pass of an inner wall
  IntExt,               // a wall machined from both sides
  IntExtFinish,         // the finish pass of such a wall
  Last,                 // the last pass of a clearing
  LastInt,              // the last pass of a clearing inside an island
};

}  // namespace geometry::core
