#include "MoveReader.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "ContourGeometry.h"

namespace cutsim {

namespace {

// Moves no longer than this, and arcs of no larger radius or chord, are left out.
constexpr double kShortestMove = 1e-6;
// How near an arc's start must lie to the current position to run as drawn.
constexpr double kSamePosition = 1e-5;

using Xyz = std::array<double, 3>;

double Distance(const Xyz& a, const Xyz& b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class HostChild final : public MoveChild {
 public:
  explicit HostChild(host::GraphicPtr g) : g_(std::move(g)) {}
  std::string TypeName() const override { return g_->TypeName(); }
  std::string Name() const override { return g_->Name(); }
  int32_t ID() const override { return g_->ID(); }
  int32_t VertexCount() const override { return g_->Vertices().Count(); }
  host::Point3 Vertex(int32_t index) const override {
    auto& v = g_->Vertices();
    const bool world = v.WorldCoordinates();
    v.SetWorldCoordinates(true);
    const host::Point3 p = v.Point(index);
    v.SetWorldCoordinates(world);
    return p;
  }
  com::Variant Property(std::string_view name) const override {
    auto attribute = g_->GetAttribute(name);
    if (attribute) return *attribute;
    return g_->GetProperty(name);
  }

 private:
  host::GraphicPtr g_;
};

// A child as the codec's reading of one move asks it, through the reader's own interface.
class CodecChild final : public toolpath::TrajectoryChild {
 public:
  explicit CodecChild(const MoveChild& child) : child_(child) {}
  std::string TypeName() const override { return child_.TypeName(); }
  std::size_t VertexCount() const override {
    return static_cast<std::size_t>(std::max(child_.VertexCount(), 0));
  }
  host::Point3 Vertex(std::size_t index) const override {
    return child_.Vertex(static_cast<int32_t>(index));
  }
  std::optional<double> Pen() const override {
    const com::Variant pen = child_.Property("PenColor");
    if (!pen.IsNumeric()) return std::nullopt;
    return pen.ToDouble();
  }

 private:
  const MoveChild& child_;
};

Xyz ToXyz(const geometry::core::Point3& p) {
  return {p.x, p.y, p.z};
}

}  // namespace

std::unique_ptr<MoveChild> HostMoveChild(const host::GraphicPtr& graphic) {
  return std::make_unique<HostChild>(graphic);
}

MoveReader::MoveReader() = default;

geometry::Contour MoveReader::TakeMoves() {
  geometry::Contour out = std::move(moves_);
  out.NumSegm = static_cast<int32_t>(out.Segm.size());
  moves_ = {};
  return out;
}

void MoveReader::Read(const MoveChild& child) {
  toolpath::Move m;
  bool ownKind = true;
  switch (toolpath::ReadChildMove(CodecChild(child), lastKind_, m, ownKind)) {
    case toolpath::ChildRead::NoMove:
      return;
    case toolpath::ChildRead::Unreadable:
      throw std::runtime_error("an arc or circle child without its vertices");
    case toolpath::ChildRead::Move:
      break;
  }
  if (m.shape == geometry::core::SegmentKind::Line) {
    ReadLine(m, child);
  } else {
    ReadArc(m, child);
  }
}

void MoveReader::ReadLine(const toolpath::Move& m, const MoveChild& child) {
  geometry::Segment s;
  s.xyBeg = ToXyz(m.from);
  s.xyEnd = ToXyz(m.to);
  s.L = Distance(s.xyBeg, s.xyEnd);
  if (!(s.L > kShortestMove) || !std::isfinite(s.L)) return;  // NaN ends fail the first test
  s.SegType = geometry::segtype::kLine;
  s.UpDown = toolpath::UpDownOf(m.kind);
  Append(std::move(s), child);
}

void MoveReader::ReadArc(const toolpath::Move& m, const MoveChild& child) {
  const bool circle = m.shape == geometry::core::SegmentKind::Circle;
  // A circle of the host has only its centre and a rim point: the codec has it start and
  // end there.
  const Xyz c = ToXyz(m.centre), p1 = ToXyz(m.from), p2 = ToXyz(m.to);
  // The radius in plan: a helical arc's ends lie at different heights.
  const double r = std::hypot(p1[0] - c[0], p1[1] - c[1]);
  if (!(r > kShortestMove) || !std::isfinite(r)) return;
  if (!circle && !(Distance(p1, p2) > kShortestMove)) return;
  if (!std::isfinite(p2[0] + p2[1] + p2[2] + p1[2] + c[2])) return;
  const int16_t sense = m.sense == geometry::core::Sense::CounterClockwise ? 1 : -1;
  // The first move has no position to come from, so it runs as drawn.
  const bool atStart = moves_.Segm.empty() || (std::fabs(p1[0] - position_[0]) < kSamePosition &&
                                               std::fabs(p1[1] - position_[1]) < kSamePosition &&
                                               std::fabs(p1[2] - position_[2]) < kSamePosition);
  geometry::Segment s;
  s.SegType = circle ? geometry::segtype::kCircle : geometry::segtype::kArc;
  s.xyCent = c;
  s.xyBeg = atStart ? p1 : p2;
  s.xyEnd = atStart ? p2 : p1;
  s.Rot = atStart ? sense : static_cast<int16_t>(-sense);
  s.R = std::hypot(s.xyBeg[0] - c[0], s.xyBeg[1] - c[1]);
  if (!(s.R > kShortestMove)) return;
  geometry::ArcMidPoint(c[0], c[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.R, s.Rot,
                        s.xyMid[0], s.xyMid[1]);
  s.xyMid[2] = p1[2];
  s.UpDown = toolpath::UpDownOf(m.kind);
  Append(std::move(s), child);
}

void MoveReader::Append(geometry::Segment&& s, const MoveChild& child) {
  const com::Variant info = child.Property("Info");
  std::string text = info.IsString() ? info.ToString() : std::string();
  s.GCodeStr = text.empty() ? child.Name() : std::move(text);
  s.SegID = child.ID();
  position_ = s.xyEnd;
  lastKind_ = toolpath::KindOfUpDown(s.UpDown).value_or(toolpath::MoveKind::Feed);
  moves_.Segm.push_back(std::move(s));
  moves_.NumSegm = static_cast<int32_t>(moves_.Segm.size());
}

com::Expected<void> ReadTrajectoryMoves(const host::Graphic& trajectory, geometry::Contour& moves,
                                        const MoveChildSource& source) {
  MoveReader reader;
  try {
    const auto children = const_cast<host::Graphic&>(trajectory).Graphics().Live();
    for (const auto& g : children) {
      auto child = source ? source(g) : HostMoveChild(g);
      if (child) reader.Read(*child);
    }
  } catch (const std::exception& e) {
    // The moves read so far, and the caller hears why the path is not whole.
    moves = reader.TakeMoves();
    return com::FailureOf(e, "NcCutSim.ReadMoves").In("the toolpath cannot be read: ");
  }
  moves = reader.TakeMoves();
  return {};
}

}  // namespace cutsim
