#pragma once
// A toolpath as typed moves: what each move does (rapid, cut, feed down), its shape (a
// line, or an arc or circle about a centre), its ends and its feed. The "Trajectory"
// graphic of an operation is this list written as host graphics (TrajectoryCodec.h).
#include <vector>

#include "CorePath.h"
#include "CorePoint.h"

namespace geometry::core {

// What a move does. The stored records keep it as `UpDown`: 0, 1, 2 in this order.
enum class MoveKind {
  Rapid,     // at rapid, above the work
  Feed,      // cutting at the feed
  FeedDown,  // feeding down into the work
};

struct Move {
  MoveKind kind = MoveKind::Feed;
  SegmentKind shape = SegmentKind::Line;
  Point3 from;
  Point3 to;
  Point3 centre;  // of an arc or circle
  double radius = 0;  // of an arc or circle; its sign is not read
  Sense sense = Sense::CounterClockwise;
  double feed = 0;  // 0: the operation's own feed
  // An arc whose ends lie at different heights, rising evenly with its sweep (a thread).
  bool helix = false;
  bool operator==(const Move&) const = default;
};

struct Toolpath {
  std::vector<Move> moves;
  bool operator==(const Toolpath&) const = default;
};

}  // namespace geometry::core
