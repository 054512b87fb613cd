#pragma once
// Reads an operation's "Trajectory" graphic into the ordered list of moves the simulator
// steps through: each child's move as the toolpath codec reads it (lines with their kind,
// arcs and circles with their direction of travel), with its G-code text and the ID of its
// graphic.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ContourRecords.h"
#include "Failure.h"
#include "Graphic.h"
#include "TrajectoryGraphicCodec.h"
#include "Variant.h"

namespace cutsim {

// The pens the engines draw toolpath lines with: rapid, cutting feed, entry feed.
inline constexpr int32_t kRapidPen = toolpath::PenOf(toolpath::MoveKind::Rapid);
inline constexpr int32_t kCutPen = toolpath::PenOf(toolpath::MoveKind::Feed);
inline constexpr int32_t kEntryPen = toolpath::PenOf(toolpath::MoveKind::FeedDown);

// What the reader asks of one child of the "Trajectory" graphic. Any call may throw; a
// throw ends the reading.
class MoveChild {
 public:
  virtual ~MoveChild() = default;
  virtual std::string TypeName() const = 0;
  virtual std::string Name() const = 0;
  virtual int32_t ID() const = 0;
  virtual int32_t VertexCount() const = 0;
  // Vertex `index` in drawing coordinates.
  virtual host::Point3 Vertex(int32_t index) const = 0;
  // A property by name; empty when the child has none.
  virtual com::Variant Property(std::string_view name) const = 0;
};

// A child graphic of the drawing as the reader sees it.
std::unique_ptr<MoveChild> HostMoveChild(const host::GraphicPtr& graphic);

// Turns a graphic into what the reader reads; HostMoveChild unless a test stands in.
using MoveChildSource = std::function<std::unique_ptr<MoveChild>(const host::GraphicPtr&)>;

// The reader's running state: the moves so far, the current position and the kind of
// the record appended last.
class MoveReader {
 public:
  MoveReader();
  // Reads one child, appending at most one move. A throw of the child passes through; an
  // arc or circle without its vertices throws.
  void Read(const MoveChild& child);
  const geometry::Contour& Moves() const { return moves_; }
  geometry::Contour TakeMoves();

 private:
  void ReadLine(const toolpath::Move& m, const MoveChild& child);
  void ReadArc(const toolpath::Move& m, const MoveChild& child);
  void Append(geometry::Segment&& s, const MoveChild& child);

  geometry::Contour moves_;
  std::array<double, 3> position_{};
  toolpath::MoveKind lastKind_ = toolpath::MoveKind::Rapid;
};

// The moves of every child of `trajectory`, in collection order. The failure with its cause
// when a child could not be read; `moves` then holds what was read before it.
com::Expected<void> ReadTrajectoryMoves(const host::Graphic& trajectory, geometry::Contour& moves,
                                        const MoveChildSource& source = {});

}  // namespace cutsim
