#include "MoveReader.h"

#include <cmath>

#include "ContourGeometry.h"

namespace cutsim {

namespace {

// Moves no longer than this, and arcs of no larger radius or chord, are left out.
constexpr double kShortestMove = 1e-6;
// How near an arc's start must lie to the current position to run as drawn.
constexpr double kSamePosition = 1e-5;

using Xyz = std::array<double, 3>;

Xyz ToXyz(const host::Point3& p) {
  return {p.x, p.y, p.z};
}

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

int16_t KindOfPen(const com::Variant& pen, int16_t previous) {
  if (!pen.IsNumeric()) return previous;
  const auto kind = toolpath::KindOfPen(pen.ToDouble());
  return kind ? toolpath::UpDownOf(*kind) : previous;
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
  const std::string kind = child.TypeName();
  if (kind == "GRAPHIC") {
    if (child.VertexCount() == 2) ReadLine(child);
  } else if (kind == "ARC") {
    ReadArc(child, false);
  } else if (kind == "CIRCLE") {
    ReadArc(child, true);
  }
}

void MoveReader::ReadLine(const MoveChild& child) {
  geometry::Segment s;
  s.xyBeg = ToXyz(child.Vertex(0));
  s.xyEnd = ToXyz(child.Vertex(1));
  s.L = Distance(s.xyBeg, s.xyEnd);
  if (!(s.L > kShortestMove) || !std::isfinite(s.L)) return;  // NaN ends fail the first test
  s.SegType = geometry::segtype::kLine;
  s.UpDown = KindOfPen(child.Property("PenColor"), lastKind_);
  Append(std::move(s), child);
}

void MoveReader::ReadArc(const MoveChild& child, bool circle) {
  const int32_t count = child.VertexCount();
  const Xyz c = ToXyz(child.Vertex(0));
  const Xyz p1 = ToXyz(child.Vertex(1));
  // A circle of the host has only its centre and a rim point: it starts and ends there
  // and runs counter-clockwise unless a sense point says otherwise.
  const Xyz p2 = circle && count < 3 ? p1 : ToXyz(child.Vertex(2));
  const bool hasSense = !circle || count > 3;
  const Xyz p3 = hasSense ? ToXyz(child.Vertex(3)) : Xyz{};
  // The radius in plan: a helical arc's ends lie at different heights.
  const double r = std::hypot(p1[0] - c[0], p1[1] - c[1]);
  if (!(r > kShortestMove) || !std::isfinite(r)) return;
  if (!circle && !(Distance(p1, p2) > kShortestMove)) return;
  if (!std::isfinite(p2[0] + p2[1] + p2[2] + p1[2] + c[2])) return;
  int16_t sense = 1;
  if (hasSense) {
    const double ux = (p1[0] - c[0]) / r, uy = (p1[1] - c[1]) / r;
    sense = ux * (p3[1] - c[1]) - uy * (p3[0] - c[0]) > 0 ? 1 : -1;
  }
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
  s.UpDown = 1;
  Append(std::move(s), child);
}

void MoveReader::Append(geometry::Segment&& s, const MoveChild& child) {
  const com::Variant info = child.Property("Info");
  std::string text = info.IsString() ? info.ToString() : std::string();
  s.GCodeStr = text.empty() ? child.Name() : std::move(text);
  s.SegID = child.ID();
  position_ = s.xyEnd;
  lastKind_ = s.UpDown;
  moves_.Segm.push_back(std::move(s));
  moves_.NumSegm = static_cast<int32_t>(moves_.Segm.size());
}

bool ReadTrajectoryMoves(const host::Graphic& trajectory, geometry::Contour& moves,
                         const MoveChildSource& source) {
  MoveReader reader;
  bool whole = true;
  try {
    const auto children = const_cast<host::Graphic&>(trajectory).Graphics().Live();
    for (const auto& g : children) {
      auto child = source ? source(g) : HostMoveChild(g);
      if (child) reader.Read(*child);
    }
  } catch (const std::exception&) {
    whole = false;  // the moves read so far, and the caller hears the path is not whole
  }
  moves = reader.TakeMoves();
  return whole;
}

}  // namespace cutsim
