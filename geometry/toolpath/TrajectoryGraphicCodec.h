#pragma once
// The "Trajectory" graphic of an operation: a group graphic whose children are the moves of
// a `Toolpath` (lines with the pen of their kind, arcs no wider than the machine's largest
// arc angle), written from a toolpath and read back into one. Only this codec knows the
// graphic's layout and its pens.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Drawing.h"
#include "Toolpath.h"
#include "TrajectoryCodec.h"

namespace toolpath {

using geometry::core::Move;
using geometry::core::Toolpath;

// The host kinds of the group graphic and of a line child.
inline constexpr int32_t kGroupKind = 7, kOutlineKind = 11;

struct WriteOptions {
  // Arcs no wider than this many radians; 0 leaves arcs whole. A circle always goes out as
  // at least two arcs.
  double maxArcAngle = 0;
  // Each line child carries "Calculated": true when its two ends differ in z.
  bool markCalculated = false;
  // The vertices of a line child cannot be picked (the thread paths).
  bool fixedLines = false;
  // The pen of the line written for move `index`: none gives the pen of the move's kind, a
  // negative pen leaves the line's own. Called once per line, in move order; a throw ends
  // the writing with no graphic.
  std::function<std::optional<int32_t>(std::size_t index)> pen;
};

// The fewest equal pieces of `sweep` radians none of which is wider than `maxArc`
// (within 1e-6); 1 when `maxArc` is 0 or less (arcs left whole).
int32_t ArcPieceCount(double sweep, double maxArc);

// The angle in [0, 2π) of a direction given by its sine and cosine, the axes' angles
// exact when the other part is within 1e-13 of 0; 0 for no direction.
double DirectionAngle(double s, double c);

// Gives a child of the trajectory the pen every move has: width 0, continuous.
void SetMovePen(host::Graphic& g);

// Gives a line child the pen of its move's kind.
void SetKindPen(host::Graphic& g, geometry::core::MoveKind kind);

// The toolpath as a free graphic of the drawing named "Trajectory", its moves as children;
// null with nothing left behind when it cannot be made whole (an arc or circle without a
// usable radius, a host that refuses a child). Every child of a move with a feed above 0
// carries it as its "Feed". A helix goes out as "ARC" pieces whose ends lie at their heights,
// the mid point as the fourth vertex, marked "Calculated": the G-code machine writes each as
// one helical arc with a Z word. The centre vertex lies at the piece's start height.
host::GraphicPtr WriteTrajectory(const Toolpath& path, host::Drawing& drawing,
                                 const WriteOptions& options);

// The moves of a "Trajectory" graphic, one a child: none when a child is of no known kind
// or pen, has too few vertices, or has a coordinate that is not finite; a child the host
// cannot read raises its failure. An arc or circle lies at the height of its centre vertex
// and is a cutting move.
std::optional<Toolpath> ReadTrajectory(const host::Graphic& graphic);

// One child of a "Trajectory" graphic as the reading of a single move asks it. Any call may
// throw.
class TrajectoryChild {
 public:
  virtual ~TrajectoryChild() = default;
  virtual std::string TypeName() const = 0;
  virtual std::size_t VertexCount() const = 0;
  // Vertex `index` in drawing coordinates.
  virtual host::Point3 Vertex(std::size_t index) const = 0;
  // The child's pen as a number; none when it has no numeric pen.
  virtual std::optional<double> Pen() const = 0;
};

enum class ChildRead { Move, NoMove, Unreadable };

// The move one child draws, its vertices kept as they stand (not finite ones too):
// - a line child ("GRAPHIC") of two vertices, of the kind its pen names, or of `before`
//   with `ownKind` false when its pen names none; a line child of another count is no move;
// - an "ARC" of centre, start, end and a point on its way, counter-clockwise when that
//   point lies to the left of the centre-to-start line;
// - a "CIRCLE" of centre and start, ending at its third vertex when it has one (else at its
//   start), clockwise only when a fourth vertex lies to the right of the centre-to-start line.
// Arcs and circles are cutting moves whose radius is the distance in space from the centre
// to the end. Any other child is no move; an arc of fewer than four vertices or a circle of
// fewer than two is unreadable.
ChildRead ReadChildMove(const TrajectoryChild& child, MoveKind before, Move& move, bool& ownKind);

// A move of a leniently read "Trajectory" graphic, with the child that drew it, so that a
// reader can still reach what only the child carries (its properties, its text).
struct ChildMove {
  Move move;
  std::size_t child = 0;  // the child's place among the graphic's children
  int32_t id = 0;         // the child graphic's ID
  // False when the child's pen names no kind and the move took the kind of the move before
  // (a rapid when there is none).
  bool ownKind = true;
  // Whether the child draws a move; only a reading of every child gives the others.
  ChildRead read = ChildRead::Move;
};

// The shape of a child as the program output takes it: by the host's kind code when it
// has one (11 a line child, 2 an arc), else by its type in any case ("GRAPHIC" or
// "WFW50Polyline" a line child, "ARC" an arc). Any other child is none the output writes.
enum class ProgramShape { Line, Arc, Other };
ProgramShape ProgramShapeOf(const host::Graphic& child);

// How the lenient reading takes the children.
struct ChildReading {
  // An entry for every live child in order, also for one that draws no move (`read`
  // NoMove) or cannot be read (`read` Unreadable), so that a reader meets each child and
  // decides itself. Without it such a child is passed over, and one that cannot be read
  // leaves the whole graphic unread.
  bool everyChild = false;
  // The children as the program output takes them (`ProgramShapeOf`), which writes each
  // vertex of a line child itself: a line child of any number of vertices is a move of the
  // kind its pen names, its ends left to the reader (from and to stay at the origin); an arc
  // of fewer than four vertices cannot be read but keeps its shape; any other child, a
  // circle too, is no move.
  bool programChildren = false;
};

// The lenient reading one live child at a time, for a reader that handles each child as
// it meets it and would otherwise walk a long toolpath twice: an entry for every live
// child, in order, as ReadTrajectoryChildren gives it with `everyChild`.
class TrajectoryChildReader {
 public:
  // `children` must outlive the reader and keep its children while it reads: the live
  // ones are those live when it is made.
  TrajectoryChildReader(const host::Graphics& children, const ChildReading& reading);
  // The next live child's entry into `entry`; false after the last. Throws what the host
  // throws when it cannot read a child.
  bool Next(ChildMove& entry);

 private:
  const std::vector<host::GraphicPtr>& children_;
  bool programChildren_;
  std::vector<std::size_t> live_;  // the places of the live children
  std::size_t next_ = 0;           // in `live_`
  MoveKind before_ = MoveKind::Rapid;
};

// The moves of a "Trajectory" graphic as the older readers take it, one for each child that
// is a move: a line child of two vertices, an "ARC" (centre, start, end, a point on its way)
// or a "CIRCLE" (centre, then points on it). Deleted children and any other child are passed
// over. The vertices are read in drawing coordinates and kept as they stand, each at its own
// height and not finite ones too; an arc's or a circle's radius is the distance in space
// from its centre to its third vertex, an arc runs counter-clockwise when its fourth vertex
// lies to the left of the centre-to-start line, and arcs and circles are cutting moves. None
// when an arc or a circle has too few vertices; a child the host cannot read raises its
// failure, as a child that cannot give a vertex does.
std::optional<std::vector<ChildMove>> ReadTrajectoryChildren(const host::Graphic& graphic,
                                                             const ChildReading& reading = {});

}  // namespace toolpath
