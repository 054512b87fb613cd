#include "TrajectoryGraphicCodec.h"

#include <cmath>
#include <stdexcept>

#include "AsciiText.h"
#include "ContourGeometry.h"

namespace toolpath {

using geometry::kPi;
using geometry::kTwoPi;
using geometry::core::MoveKind;
using geometry::core::Point2;
using geometry::core::SegmentKind;
using geometry::core::Sense;

namespace {

// An "ARC" child about (xc, yc) from angle a to angle b (b < a runs clockwise) at z,
// beginning at `from` and ending at `to`, with the move's feed when it has one.
void AddArcChild(host::Graphic& parent, double xc, double yc, double r, double a, double b,
                 Point2 from, Point2 to, double z, double feed) {
  auto arc = parent.Graphics().Add("ARC");
  auto& v = arc->Vertices();
  v.SetWorldCoordinates(true);
  const double turn = b >= a ? kPi / 2 : -kPi / 2;  // a quarter turn in the arc's sense
  v.Add(xc, yc, z, false);
  v.Add(from.x, from.y, z, false);
  v.Add(to.x, to.y, z, false);
  v.Add(xc + r * std::cos(a + turn), yc + r * std::sin(a + turn), z, false);
  SetMovePen(*arc);
  arc->SetPenColor(PenOf(MoveKind::Feed));
  if (feed > 0) arc->SetProperty("Feed", com::Variant(feed));
}

void AddArcMove(host::Graphic& toolpath, const Move& m, double maxArc) {
  const double r = std::fabs(m.radius), xc = m.centre.x, yc = m.centre.y;
  if (!(r > 0) || !std::isfinite(r)) throw std::invalid_argument("arc radius");
  const bool arc = m.shape == SegmentKind::Arc;
  const double sinS = (m.from.y - yc) / r, cosS = (m.from.x - xc) / r;
  const double start = geometry::AngleFromSinCos(sinS, cosS);
  const int rot = m.sense == Sense::Clockwise ? -1 : 1;
  double sweep = kTwoPi;
  if (arc) {
    const double sinG = ((m.to.y - yc) * cosS - (m.to.x - xc) * sinS) / r;
    const double cosG = ((m.to.y - yc) * sinS + (m.to.x - xc) * cosS) / r;
    sweep = geometry::AngleFromSinCos(sinG, cosG);
    if (rot == -1) sweep = kTwoPi - sweep;
  }
  int32_t n = ArcPieceCount(sweep, maxArc);
  // A full circle always goes out as arcs: the program output takes no circles.
  if (!arc && n < 2) n = 2;
  const double step = sweep / n;
  auto at = [&](double angle) {
    return Point2{xc + r * std::cos(angle), yc + r * std::sin(angle)};
  };
  const Point2 from{m.from.x, m.from.y};
  const Point2 end = arc ? Point2{m.to.x, m.to.y} : from;
  for (int32_t k = 0; k < n; ++k) {
    const double a = start + k * step * rot, b = start + (k + 1) * step * rot;
    // The pieces begin and end exactly where the move does.
    AddArcChild(toolpath, xc, yc, r, a, b, k == 0 ? from : at(a), k + 1 == n ? end : at(b),
                m.from.z, m.feed);
  }
}

void AddHelixMove(host::Graphic& toolpath, const Move& m, double maxArc) {
  const double R = m.radius, xc = m.centre.x, yc = m.centre.y;
  if (!(R > 0) || !std::isfinite(R)) throw std::invalid_argument("helix radius");
  const double a0 = DirectionAngle((m.from.y - yc) / R, (m.from.x - xc) / R);
  const double a1 = DirectionAngle((m.to.y - yc) / R, (m.to.x - xc) / R);
  const int rot = m.sense == Sense::Clockwise ? -1 : 1;
  double sweep = std::fmod((a1 - a0) * rot + 2 * kTwoPi, kTwoPi);
  if (sweep < 1e-9) sweep = kTwoPi;
  const int32_t n = ArcPieceCount(sweep, maxArc);
  const double step = sweep / n, zb = m.from.z, rise = m.to.z - zb;
  auto at = [&](double t) {
    const double a = a0 + rot * t;
    return host::Point3{xc + R * std::cos(a), yc + R * std::sin(a), zb + rise * t / sweep};
  };
  for (int32_t k = 0; k < n; ++k) {
    // The pieces begin and end exactly where the move does.
    const host::Point3 from = k == 0 ? host::Point3{m.from.x, m.from.y, m.from.z} : at(k * step);
    const host::Point3 to = k + 1 == n ? host::Point3{m.to.x, m.to.y, m.to.z} : at((k + 1) * step);
    const host::Point3 mid = at((k + 0.5) * step);
    auto arc = toolpath.Graphics().Add("ARC");
    auto& v = arc->Vertices();
    v.SetWorldCoordinates(true);
    v.Add(xc, yc, from.z, false);
    v.Add(from.x, from.y, from.z, false);
    v.Add(to.x, to.y, to.z, false);
    v.Add(mid.x, mid.y, mid.z, false);
    SetMovePen(*arc);
    arc->SetPenColor(PenOf(MoveKind::Feed));
    arc->SetProperty("Calculated", com::Variant(true));
    if (m.feed > 0) arc->SetProperty("Feed", com::Variant(m.feed));
  }
}

void AddLineMove(host::Graphic& toolpath, const Move& m, std::size_t index,
                 const WriteOptions& options) {
  auto line = toolpath.Graphics().Add(kOutlineKind);
  line->Vertices().SetWorldCoordinates(true);
  const bool pickable = !options.fixedLines;
  line->Vertices().Add(m.from.x, m.from.y, m.from.z, true, pickable);
  line->Vertices().Add(m.to.x, m.to.y, m.to.z, true, pickable);
  SetMovePen(*line);
  const std::optional<int32_t> pen = options.pen ? options.pen(index) : std::nullopt;
  if (!pen)
    line->SetPenColor(PenOf(m.kind));
  else if (*pen >= 0)
    line->SetPenColor(*pen);
  if (options.markCalculated) line->SetProperty("Calculated", com::Variant(m.from.z != m.to.z));
  if (m.feed > 0) line->SetProperty("Feed", com::Variant(m.feed));
}

bool Finite(const host::VertexData& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

int32_t ArcPieceCount(double sweep, double maxArc) {
  int32_t n = 1;
  if (maxArc > 0 && maxArc + 1e-6 < sweep) {
    n = static_cast<int32_t>(std::floor(sweep / maxArc));
    if (sweep / n > maxArc + 1e-6) ++n;
  }
  return n;
}

double DirectionAngle(double s, double c) {
  constexpr double kEps = 1e-13;
  if (std::fabs(c) < kEps) {
    if (s > kEps) return kPi / 2;
    if (s < -kEps) return kPi * 3 / 2;
    return 0;
  }
  if (std::fabs(s) < kEps) {
    if (c > kEps) return 0;
    if (c < -kEps) return kPi;
    return 0;
  }
  const double a = std::atan(s / c);
  if (c < 0) return a + kPi;
  if (s < 0) return a + kPi * 2;
  return a;
}

void SetMovePen(host::Graphic& g) {
  g.SetPenWidth(0);
  g.SetProperty("PenStyle", com::Variant("CONTINUOUS"));
}

void SetKindPen(host::Graphic& g, MoveKind kind) {
  g.SetPenColor(PenOf(kind));
}

host::GraphicPtr WriteTrajectory(const Toolpath& path, host::Drawing& drawing,
                                 const WriteOptions& options) {
  host::GraphicPtr toolpath;
  try {
    toolpath = drawing.AddFreeGraphic("GRAPHIC", kGroupKind);
    if (!toolpath) return nullptr;
    toolpath->SetName("Trajectory");
    for (std::size_t i = 0; i < path.moves.size(); ++i) {
      const Move& m = path.moves[i];
      if (m.shape == SegmentKind::Line)
        AddLineMove(*toolpath, m, i, options);
      else if (m.helix)
        AddHelixMove(*toolpath, m, options.maxArcAngle);
      else
        AddArcMove(*toolpath, m, options.maxArcAngle);
    }
    return toolpath;
  } catch (const std::exception&) {
    // A graphic that cannot be made whole (an arc without a usable radius, a drawing that
    // refuses a child: no graphic IDs left) is no graphic, and nothing is left behind: every
    // engine fails its operation on a null toolpath and says so.
    if (toolpath) toolpath->Delete();
    return nullptr;
  }
}

std::optional<Toolpath> ReadTrajectory(const host::Graphic& graphic) {
  Toolpath read;
  const auto children = const_cast<host::Graphic&>(graphic).Graphics().Live();
  read.moves.reserve(children.size());
  for (const auto& child : children) {
    const auto& v = child->Vertices().Data();
    for (const auto& p : v)
      if (!Finite(p)) return std::nullopt;
    Move m;
    const std::string& kind = child->TypeName();
    if (kind == "ARC" || kind == "CIRCLE") {
      const bool arc = kind == "ARC";
      if (v.size() < (arc ? 4u : 2u)) return std::nullopt;
      const double xc = v[0].x, yc = v[0].y, z = v[0].z;
      m.kind = MoveKind::Feed;
      m.centre = {xc, yc, z};
      m.from = {v[1].x, v[1].y, z};
      m.radius = std::hypot(v[1].x - xc, v[1].y - yc);
      if (!(m.radius > 0)) return std::nullopt;
      if (arc) {
        m.shape = SegmentKind::Arc;
        m.to = {v[2].x, v[2].y, z};
        m.sense = geometry::ArcDirectionSign(v[1].x, v[1].y, v[3].x, v[3].y, xc, yc, m.radius) == -1
                      ? Sense::Clockwise
                      : Sense::CounterClockwise;
      } else {
        m.shape = SegmentKind::Circle;
        m.to = m.from;
        m.sense = Sense::CounterClockwise;
      }
    } else {
      if (v.size() != 2) return std::nullopt;
      const auto pen = KindOfPen(child->PenColor());
      if (!pen) return std::nullopt;
      m.kind = *pen;
      m.shape = SegmentKind::Line;
      m.from = {v[0].x, v[0].y, v[0].z};
      m.to = {v[1].x, v[1].y, v[1].z};
    }
    read.moves.push_back(m);
  }
  return read;
}

namespace {

double SpaceDistance(const host::Point3& a, const host::Point3& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

geometry::core::Point3 CorePoint(const host::Point3& p) { return {p.x, p.y, p.z}; }

// Vertex `i` of a child in drawing coordinates, as its vertices give it in that mode.
host::Point3 DrawingPoint(const host::Graphic& child, std::size_t i) {
  const host::VertexData& v = child.Vertices().Data()[i];
  const host::Point3 p{v.x, v.y, v.z};
  return child.HasIdentityMatrix() ? p : child.Matrix().Apply(p);
}

// A child graphic of the trajectory as the reading of one move asks it.
class HostTrajectoryChild final : public TrajectoryChild {
 public:
  explicit HostTrajectoryChild(const host::Graphic& g) : g_(g) {}
  std::string TypeName() const override { return g_.TypeName(); }
  std::size_t VertexCount() const override { return g_.Vertices().Data().size(); }
  host::Point3 Vertex(std::size_t index) const override { return DrawingPoint(g_, index); }
  std::optional<double> Pen() const override { return g_.PenColor(); }

 private:
  const host::Graphic& g_;
};

// An "ARC" (`arc`) or a "CIRCLE" child of `count` vertices, enough for its kind, as a
// cutting move.
ChildRead ReadArcChild(const TrajectoryChild& child, bool arc, std::size_t count, Move& m) {
  const host::Point3 c = child.Vertex(0), s = child.Vertex(1);
  const host::Point3 e = arc || count > 2 ? child.Vertex(2) : s;
  m.kind = MoveKind::Feed;
  m.shape = arc ? SegmentKind::Arc : SegmentKind::Circle;
  m.centre = CorePoint(c);
  m.from = CorePoint(s);
  m.to = CorePoint(e);
  m.radius = SpaceDistance(e, c);
  m.sense = Sense::CounterClockwise;
  if (arc || count > 3) {
    // The side of the way point, scaled by the start's distance in plan so that a helix
    // reads its sense as a flat arc does.
    const host::Point3 way = child.Vertex(3);
    const double r = std::hypot(s.x - c.x, s.y - c.y);
    const double ux = (s.x - c.x) / r, uy = (s.y - c.y) / r;
    if (!(ux * (way.y - c.y) - uy * (way.x - c.x) > 0)) m.sense = Sense::Clockwise;
  }
  return ChildRead::Move;
}

// One child as the program output takes it (`ChildReading::programChildren`).
ChildRead ReadProgramChild(const host::Graphic& child, MoveKind before, Move& m, bool& ownKind) {
  ownKind = true;
  switch (ProgramShapeOf(child)) {
    case ProgramShape::Line: {
      m.shape = SegmentKind::Line;
      const auto kind = KindOfPen(child.PenColor());
      ownKind = kind.has_value();
      m.kind = kind ? *kind : before;
      return ChildRead::Move;
    }
    case ProgramShape::Arc: {
      m.kind = MoveKind::Feed;
      m.shape = SegmentKind::Arc;
      const std::size_t count = child.Vertices().Data().size();
      if (count < 4) return ChildRead::Unreadable;
      return ReadArcChild(HostTrajectoryChild(child), true, count, m);
    }
    case ProgramShape::Other:
      break;
  }
  return ChildRead::NoMove;
}

}  // namespace

ChildRead ReadChildMove(const TrajectoryChild& child, MoveKind before, Move& m, bool& ownKind) {
  const std::string type = child.TypeName();
  const std::size_t count = child.VertexCount();
  ownKind = true;
  if (type == "GRAPHIC") {
    if (count != 2) return ChildRead::NoMove;
    m.shape = SegmentKind::Line;
    m.from = CorePoint(child.Vertex(0));
    m.to = CorePoint(child.Vertex(1));
    const auto pen = child.Pen();
    const auto kind = pen ? KindOfPen(*pen) : std::nullopt;
    ownKind = kind.has_value();
    m.kind = kind ? *kind : before;
    return ChildRead::Move;
  }
  const bool arc = type == "ARC";
  if (!arc && type != "CIRCLE") return ChildRead::NoMove;
  if (count < (arc ? 4u : 2u)) return ChildRead::Unreadable;
  return ReadArcChild(child, arc, count, m);
}

ProgramShape ProgramShapeOf(const host::Graphic& child) {
  switch (child.KindCode()) {
    case 0:
      break;
    case kOutlineKind:
      return ProgramShape::Line;
    case 2:
      return ProgramShape::Arc;
    default:
      return ProgramShape::Other;
  }
  const std::string& type = child.TypeName();
  // The names as the host writes them first: a long toolpath asks this of every child.
  if (type == "ARC") return ProgramShape::Arc;
  if (type == "WFW50Polyline" || type == "GRAPHIC") return ProgramShape::Line;
  if (com::EqualsNoCase(type, "ARC")) return ProgramShape::Arc;
  if (com::EqualsNoCase(type, "WFW50Polyline") || com::EqualsNoCase(type, "GRAPHIC")) return ProgramShape::Line;
  return ProgramShape::Other;
}

TrajectoryChildReader::TrajectoryChildReader(const host::Graphics& children,
                                             const ChildReading& reading)
    : children_(children.All()), programChildren_(reading.programChildren) {
  // The live children first, in a pass of its own: memory then serves many graphics at a
  // time, where the reading child by child would wait on each of a long toolpath.
  live_.reserve(children_.size());
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (!children_[i]->Deleted()) live_.push_back(i);
}

bool TrajectoryChildReader::Next(ChildMove& m) {
  if (next_ == live_.size()) return false;
  const std::size_t i = live_[next_++];
  const host::Graphic& child = *children_[i];
  m = ChildMove{};
  ChildRead r = programChildren_ ? ReadProgramChild(child, before_, m.move, m.ownKind)
                                 : ReadChildMove(HostTrajectoryChild(child), before_, m.move, m.ownKind);
  if (r == ChildRead::Move && m.move.shape == SegmentKind::Circle) {
    // Read whole: a circle needs a point on it besides its start, ends where it starts
    // and runs counter-clockwise.
    if (child.Vertices().Data().size() < 3) {
      r = ChildRead::Unreadable;
    } else {
      m.move.to = m.move.from;
      m.move.sense = Sense::CounterClockwise;
    }
  }
  m.read = r;
  m.child = i;
  m.id = child.ID();
  if (r == ChildRead::Move) before_ = m.move.kind;
  return true;
}

std::optional<std::vector<ChildMove>> ReadTrajectoryChildren(const host::Graphic& graphic,
                                                             const ChildReading& reading) {
  std::vector<ChildMove> read;
  const host::Graphics& children = const_cast<host::Graphic&>(graphic).Graphics();
  read.reserve(children.All().size());
  TrajectoryChildReader reader(children, reading);
  ChildMove m;
  while (reader.Next(m)) {
    if (m.read != ChildRead::Move && !reading.everyChild) {
      if (m.read == ChildRead::Unreadable) return std::nullopt;
      continue;
    }
    read.push_back(m);
  }
  return read;
}

}  // namespace toolpath
