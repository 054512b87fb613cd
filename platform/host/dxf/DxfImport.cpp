// Placing the entities of a DXF file in a new drawing: each in world coordinates (its
// extrusion direction, the inserts it sits in), as the host graphic the contour reader
// reads, on its layer with its colour.
#include "DxfImport.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <system_error>

#include "Coincidences.h"
#include "ComError.h"
#include "Curves.h"
#include "DxfGeometry.h"
#include "DxfModel.h"
#include "HostText.h"
#include "MathConstants.h"
#include "Nurbs.h"

namespace host {

namespace {

using namespace dxfimport;

using kcam::kPi;
// Shorter pieces and smaller radii than this the contour reader passes over or refuses.
constexpr double kLeastLength = 1e-6;
// A bulge closer to 0 than this is a straight segment.
constexpr double kStraightBulge = 1e-12;
// Placed geometry farther out than this is refused: squares of its coordinates would
// overflow in the contour routines long before a machine could reach it.
constexpr double kFarthest = 1e12;
constexpr const char* kOutOfRange = "not finite, or beyond 1e12, once placed";

[[noreturn]] void Refuse(const std::string& what) {
  throw com::ComError(com::E_INVALIDARG, what, "KcamDxf");
}

double Planar(V3 a, V3 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

bool InRange(V3 p) {
  return Finite(p) && std::fabs(p.x) <= kFarthest && std::fabs(p.y) <= kFarthest &&
         std::fabs(p.z) <= kFarthest;
}

struct UnitChoice {
  UnitChoice(std::string n, std::string s) : name(std::move(n)), source(std::move(s)) {}
  std::string name, source;
  double scale = 1;        // file coordinates into the drawing unit
  std::string scaledFrom;  // the file's unit when scaled
  std::string warning;
};

// A unit of $INSUNITS as the drawing takes it: metric units scale into mm, imperial ones
// into inch.
struct FileUnit {
  int code;
  const char* name;
  bool metric;
  double scale;  // to mm or to inch
};
constexpr double kUsSurveyInch = 1000.0 / 39.37 / 25.4;  // one US survey inch in inches
constexpr FileUnit kFileUnits[] = {
    {1, "in", false, 1},
    {2, "ft", false, 12},
    {3, "mi", false, 63360},
    {4, "mm", true, 1},
    {5, "cm", true, 10},
    {6, "m", true, 1e3},
    {7, "km", true, 1e6},
    {8, "microinch", false, 1e-6},
    {9, "mil", false, 1e-3},
    {10, "yd", false, 36},
    {11, "angstrom", true, 1e-7},
    {12, "nm", true, 1e-6},
    {13, "um", true, 1e-3},
    {14, "dm", true, 1e2},
    {15, "dam", true, 1e4},
    {16, "hm", true, 1e5},
    {17, "Gm", true, 1e12},
    {21, "US survey ft", false, 12 * kUsSurveyInch},
    {22, "US survey in", false, kUsSurveyInch},
    {23, "US survey yd", false, 36 * kUsSurveyInch},
    {24, "US survey mi", false, 63360 * kUsSurveyInch},
};

std::string Prose(const std::string& unit) {
  return unit == "in" ? "inch" : unit;
}

UnitChoice ChooseUnits(const Model& m, const std::string& override, const std::string& file) {
  if (!override.empty()) {
    if (override != "mm" && override != "in")
      Refuse("--units must be mm or in, not \"" + override + "\"");
    return {override, "--units"};
  }
  const bool hasMeasurement = m.measurement && (*m.measurement == 0 || *m.measurement == 1);
  if (m.insunits && *m.insunits != 0) {
    const int code = *m.insunits;
    const FileUnit* u = nullptr;
    for (const auto& k : kFileUnits)
      if (k.code == code) u = &k;
    if (!u)
      Refuse(file + ": the drawing unit ($INSUNITS " + std::to_string(code) +
             ") is neither metric nor imperial; give --units mm or --units in");
    UnitChoice c{u->metric ? "mm" : "in", "$INSUNITS " + std::to_string(code)};
    if (u->scale != 1) {
      c.scale = u->scale;
      c.scaledFrom = u->name;
    }
    if (hasMeasurement && (*m.measurement == 1) != u->metric)
      c.warning = "warning: $INSUNITS " + std::to_string(code) + " (" + u->name +
                  ") and $MEASUREMENT " + std::to_string(*m.measurement) + " (" +
                  (*m.measurement == 1 ? "metric" : "imperial") +
                  ") disagree; imported in " + Prose(c.name) + " by $INSUNITS; give --units " +
                  (c.name == "mm" ? "in" : "mm") + " if the drawing is in " +
                  (c.name == "mm" ? "inch" : "mm");
    return c;
  }
  if (hasMeasurement) {
    UnitChoice c{*m.measurement == 0 ? "in" : "mm", "$MEASUREMENT " + std::to_string(*m.measurement)};
    c.warning = "warning: the drawing declares no $INSUNITS; imported in " + Prose(c.name) +
                " by $MEASUREMENT " + std::to_string(*m.measurement) + " alone; give --units " +
                (c.name == "mm" ? "in" : "mm") + " if the drawing is in " +
                (c.name == "mm" ? "inch" : "mm");
    return c;
  }
  UnitChoice c{"mm", "default"};
  c.warning = "warning: the drawing declares no unit ($INSUNITS, $MEASUREMENT); imported in mm; "
              "give --units in if the drawing is in inch";
  return c;
}

// What an entity inherits from the insert it is placed by.
struct Placement {
  Affine transform;
  std::string layer = "0";
  int32_t colour = AciToPen(7);  // the pen "by block" takes outside any block
  std::string block;  // the block being placed, empty in model space
};

class Placer {
 public:
  // `file` names the DXF file in the messages of refused files.
  // `scale` takes the file's coordinates into the drawing unit; curves keep `accuracy`.
  // `curveVertices` is what the file's splines may make in all.
  Placer(std::string file, const Model& m, Drawing& d, DxfImportReport& r, double scale,
         double accuracy, long long curveVertices)
      : file_(std::move(file)), m_(m), d_(d), r_(r), accuracy_(accuracy),
        curveVertices_(curveVertices) {
    for (const auto& l : m.layers) layerColour_[l.name] = AciToPen(l.colour);
    root_.transform = Affine::Scale({scale, scale, scale});
  }

  void PlaceModel() {
    // A file that asks for more block inserts than the limit is refused before anything
    // is placed, with how many it asks for.
    const double inserts = CountInserts(m_.entities, 0);
    if (inserts > kMaxDxfInserts)
      Refuse(file_ + ": " +
             (inserts >= kCountedInserts ? "at least " : "") +
             std::to_string(static_cast<long long>(std::min(inserts, kCountedInserts))) +
             " block inserts in all (at most " + std::to_string(kMaxDxfInserts) + ")");
    for (const auto& e : m_.entities) {
      size_t before = made_;
      bool placed = Place(e, root_);
      if (placed && (made_ > before || e.kind == "INSERT")) ++r_.imported[e.kind];
    }
  }

 private:
  // False when the entity was skipped for a reason of its own (reported).
  bool Place(const Entity& e, const Placement& at) {
    if (!e.fault.empty()) return Skip(e, at, e.fault);
    Affine ocs = at.transform * Affine::FromExtrusion(e.extrusion);
    return std::visit(
        [&](const auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, LineE>) return PlaceLine(e, at, s);
          if constexpr (std::is_same_v<S, PointE>) return PlacePoint(e, at, s);
          if constexpr (std::is_same_v<S, CircleE>) return PlaceCircle(e, at, ocs, s);
          if constexpr (std::is_same_v<S, ArcE>) return PlaceArc(e, at, ocs, s);
          if constexpr (std::is_same_v<S, EllipseE>) return PlaceEllipse(e, at, s);
          if constexpr (std::is_same_v<S, PolylineE>)
            return PlacePolyline(e, at, s.world ? at.transform : ocs, s);
          if constexpr (std::is_same_v<S, SplineE>) return PlaceSpline(e, at, s);
          if constexpr (std::is_same_v<S, InsertE>) return PlaceInsert(e, at, ocs, s);
          if constexpr (std::is_same_v<S, TextE>) return PlaceText(e, at, ocs, s);
        },
        e.shape);
  }

  bool Skip(const Entity& e, const Placement& at, const std::string& why) {
    std::string line = (at.block.empty() ? "" : "block \"" + at.block + "\" ") + "line " +
                       std::to_string(e.line) + ": " + e.kind + " skipped: " + why;
    if (reported_.insert(line).second) r_.skipped.push_back(line);
    return false;
  }

  GraphicPtr NewGraphic(const Entity& e, const Placement& at, const char* kind) {
    auto g = d_.Graphics().Add(kind);
    std::string layer = e.layer == "0" && !at.block.empty() ? at.layer : e.layer;
    g->SetLayer(layer);
    int pen = e.colour == 0 ? at.colour : e.colour == 256 ? LayerColour(layer) : AciToPen(e.colour);
    g->SetPenColor(pen);
    ++r_.graphics[kind];
    ++made_;
    return g;
  }

  int LayerColour(const std::string& layer) const {
    auto it = layerColour_.find(layer);
    return it == layerColour_.end() ? AciToPen(7) : it->second;
  }

  bool PlacePoint(const Entity& e, const Placement& at, const PointE& s) {
    V3 p = at.transform.Apply(s.p);
    if (!InRange(p)) return Skip(e, at, kOutOfRange);
    auto g = NewGraphic(e, at, "WFW30POINT");
    g->Vertices().Add(p.x, p.y, p.z, false);
    return true;
  }

  bool PlaceLine(const Entity& e, const Placement& at, const LineE& s) {
    V3 a = at.transform.Apply(s.a), b = at.transform.Apply(s.b);
    if (!InRange(a) || !InRange(b)) return Skip(e, at, kOutOfRange);
    if (!(Planar(a, b) >= kLeastLength)) return Skip(e, at, "of zero length");
    CountVertices(2);
    // The host's own line: a plain graphic of two vertices, the kind the contour commands
    // follow through the coincidences of its ends.
    auto g = NewGraphic(e, at, "GRAPHIC");
    const VertexData ends[] = {{a.x, a.y, a.z, VertexSelectable},
                               {b.x, b.y, b.z, VertexPenDown | VertexSelectable}};
    g->Vertices().Append(ends);
    return true;
  }

  // Why a radius read from the file cannot make a curve, empty when it can.
  static std::string RadiusFault(double r) {
    if (r < 0) {
      std::ostringstream t;
      t << "of negative radius (" << r << ")";
      return t.str();
    }
    return r >= kLeastLength ? std::string() : "of zero radius";
  }

  bool PlaceCircle(const Entity& e, const Placement& at, const Affine& ocs, const CircleE& s) {
    if (auto fault = RadiusFault(s.r); !fault.empty()) return Skip(e, at, fault);
    Conic k{s.c, {s.r, 0, 0}, {0, s.r, 0}, 0, 2 * kPi, true};
    return EmitConic(e, at, k.Transformed(ocs));
  }

  bool PlaceArc(const Entity& e, const Placement& at, const Affine& ocs, const ArcE& s) {
    if (auto fault = RadiusFault(s.r); !fault.empty()) return Skip(e, at, fault);
    double sweep = std::fmod(s.a2 - s.a1, 360.0);
    if (sweep < 0) sweep += 360;
    bool full = false;
    if (sweep == 0) {
      if (s.a2 == s.a1) return Skip(e, at, "of zero sweep");
      full = true;  // start and end a whole turn apart
      sweep = 360;
    }
    double t0 = s.a1 * kPi / 180;
    Conic k{s.c, {s.r, 0, 0}, {0, s.r, 0}, t0, t0 + sweep * kPi / 180, full};
    return EmitConic(e, at, k.Transformed(ocs));
  }

  bool PlaceEllipse(const Entity& e, const Placement& at, const EllipseE& s) {
    V3 n = e.extrusion;
    double nl = Norm(n);
    if (!(nl > 0)) n = {0, 0, 1}, nl = 1;
    if (!(Norm(s.m) >= kLeastLength) || !(s.ratio * Norm(s.m) >= kLeastLength))
      return Skip(e, at, "of zero radius");
    V3 v = (s.ratio / nl) * Cross(n, s.m);
    double sweep = std::fmod(s.t1 - s.t0, 2 * kPi);
    if (sweep < 0) sweep += 2 * kPi;
    bool full = false;
    if (sweep < 1e-12 || std::fabs(sweep - 2 * kPi) < 1e-12) {
      if (s.t1 == s.t0) return Skip(e, at, "of zero sweep");
      full = true;
      sweep = 2 * kPi;
    }
    Conic k{s.c, s.m, v, s.t0, s.t0 + sweep, full};
    return EmitConic(e, at, k.Transformed(at.transform));
  }

  // A circle, arc, ellipse or elliptic arc in world coordinates as its host graphic.
  bool EmitConic(const Entity& e, const Placement& at, const Conic& k) {
    auto p = FromAbove(k);
    if (!p) return Skip(e, at, "collapses to a line or a point once placed");
    for (V3 q : {p->c, p->start, p->end, p->axis})
      if (!InRange(q)) return Skip(e, at, kOutOfRange);
    if (!p->full && !(Planar(p->start, p->end) >= kLeastLength))
      return Skip(e, at, "of zero sweep");
    if (!(Planar(p->axis, p->c) >= kLeastLength) ||
        !(p->ratio * Planar(p->axis, p->c) >= kLeastLength))
      return Skip(e, at, "of zero radius once placed");
    auto g = NewGraphic(e, at, p->full ? "CIRCLE" : "ARC");
    auto& v = g->Vertices();
    v.Add(p->c.x, p->c.y, p->c.z, false);
    if (p->full) {
      V3 q = p->circular ? p->start : p->axis;
      v.Add(q.x, q.y, q.z, false);
      if (!p->circular) v.Add(q.x, q.y, q.z, false);
    } else {
      for (V3 q : {p->start, p->end, p->afterStart}) v.Add(q.x, q.y, q.z, false);
      if (!p->circular) v.Add(p->axis.x, p->axis.y, p->axis.z, false);
    }
    if (!p->circular) g->SetProperty(kAxisRatioProperty, p->ratio);
    return true;
  }

  void CountVertices(size_t n) {
    vertices_ += static_cast<long long>(n);
    if (vertices_ > kMaxDxfPolylineVertices)
      Refuse("more than " + std::to_string(kMaxDxfPolylineVertices) +
             " polyline vertices once blocks are placed");
  }

  // A polyline: straight and bulged segments in its own coordinates. A bulged segment
  // that a tilted plane or a non-uniform scale turns elliptic becomes arcs within the
  // drawing's accuracy, so the polyline stays one outline, closed when it was.
  bool PlacePolyline(const Entity& e, const Placement& at, const Affine& to, const PolylineE& s) {
    std::vector<PolyVertex> v = s.v;
    if (v.empty()) return Skip(e, at, "without vertices");
    if (s.closed) v.push_back(v.front());
    for (auto& q : v)
      if (!s.world && q.z == 0) q.z = s.elevation;
    // Check first, then make graphics, so a skipped polyline leaves nothing behind.
    for (const auto& q : v)
      if (!std::isfinite(q.bulge)) return Skip(e, at, "a bulge that is not finite");
    std::vector<std::pair<V3, bool>> pts;  // point, arc-control flag
    V3 start = to.Apply({v[0].x, v[0].y, v[0].z});
    if (!InRange(start)) return Skip(e, at, kOutOfRange);
    pts.push_back({start, false});
    V3 last = start;
    for (size_t i = 0; i + 1 < v.size(); ++i) {
      V3 a{v[i].x, v[i].y, v[i].z}, b{v[i + 1].x, v[i + 1].y, v[i + 1].z};
      V3 wb = to.Apply(b);
      if (!InRange(wb)) return Skip(e, at, kOutOfRange);
      if (!(Planar(last, wb) >= kLeastLength)) continue;
      double bulge = s.world ? 0 : v[i].bulge;
      if (std::fabs(bulge) < kStraightBulge) {
        pts.push_back({wb, false});
        last = wb;
        continue;
      }
      // The bulge is the tangent of a quarter of the included angle, positive
      // counter-clockwise; the centre lies off the chord's middle.
      V3 chord = b - a;
      V3 left{-chord.y, chord.x, 0};
      V3 c = 0.5 * (a + b) + ((1 - bulge * bulge) / (4 * bulge)) * left;
      V3 u = a - c;
      V3 perp{-u.y, u.x, 0};
      Conic k{c, u, bulge > 0 ? perp : -1 * perp, 0, 4 * std::atan(std::fabs(bulge)), false};
      Conic w = k.Transformed(to);
      auto p = FromAbove(w);
      if (!p) return Skip(e, at, "a bulged segment that collapses once placed");
      if (!InRange(p->c)) return Skip(e, at, kOutOfRange);
      if (p->circular) {
        V3 mid = w.At(0.5 * (w.t0 + w.t1));
        pts.push_back({p->c, true});
        pts.push_back({mid, true});
      } else {
        std::vector<V3> arcs = ArcsAlong(w, accuracy_);
        for (size_t j = 0; j + 3 <= arcs.size(); j += 3) {
          pts.push_back({arcs[j], true});
          pts.push_back({arcs[j + 1], true});
          if (j + 3 < arcs.size()) pts.push_back({arcs[j + 2], false});
        }
      }
      pts.push_back({wb, false});
      last = wb;
    }
    if (pts.size() < 2) return Skip(e, at, "of zero length");
    CountVertices(pts.size());
    auto g = NewGraphic(e, at, "WFW50Polyline");
    std::vector<VertexData> rows;
    rows.reserve(pts.size());
    for (const auto& [q, arc] : pts)
      rows.push_back({q.x, q.y, q.z,
                      (rows.empty() ? 0u : uint32_t{VertexPenDown}) | VertexSelectable |
                          (arc ? uint32_t{VertexArcControl} : 0u)});
    g->Vertices().Append(rows);
    if (s.closed) g->Vertices().Close();
    return true;
  }

  // A spline is its NURBS when its control points, knots and weights make one: fit points
  // are only a hint of it. Fit points alone make the host's interpolating curve.
  bool PlaceSpline(const Entity& e, const Placement& at, const SplineE& s) {
    NurbsCurve n;
    n.degree = s.degree;
    n.knots = s.knots;
    n.weights = s.weights;
    if (n.weights.empty()) n.weights.assign(s.control.size(), 1.0);
    for (const V3& q : s.control) {
      V3 w = at.transform.Apply(q);
      n.control.push_back({w.x, w.y, w.z});
    }
    std::string fault = s.control.empty() ? "no control points" : n.Check();
    if (fault.empty()) {
      for (const Point3& q : n.control)
        if (!InRange({q.x, q.y, q.z})) return Skip(e, at, kOutOfRange);
      std::vector<Point3> poly;
      const long long most =
          std::clamp(curveVertices_, 1LL, static_cast<long long>(kMaxNurbsPolylinePoints));
      try {
        poly = n.Polyline(accuracy_ / 2, static_cast<size_t>(most));
      } catch (const com::ComError&) {
        return Skip(e, at,
                    "it needs more than " + std::to_string(most) +
                        " polyline vertices to keep the drawing's accuracy, the most a file of "
                        "this size may still make");
      }
      curveVertices_ -= static_cast<long long>(poly.size());
      if (std::none_of(poly.begin(), poly.end(), [&](const Point3& q) {
            return std::hypot(q.x - poly[0].x, q.y - poly[0].y) >= kLeastLength;
          }))
        return Skip(e, at, "of zero length");
      CountVertices(poly.size());
      auto g = NewGraphic(e, at, "WFW30CURVE");
      SetSplineNurbs(*g, std::move(n), accuracy_, std::move(poly));
      return true;
    }
    if (s.fit.size() < 2) return Skip(e, at, fault);
    std::vector<Point3> pts;
    for (const V3& q : s.fit) {
      V3 w = at.transform.Apply(q);
      if (!InRange(w)) return Skip(e, at, kOutOfRange);
      pts.push_back({w.x, w.y, w.z});
    }
    try {
      Spline check(pts);
    } catch (const com::ComError&) {
      return Skip(e, at, "fewer than two distinct points");
    }
    CountVertices(pts.size());
    auto g = NewGraphic(e, at, "WFW30CURVE");
    for (const auto& q : pts) g->Vertices().Add(q.x, q.y, q.z, true);
    g->Update();
    return true;
  }

  // The width of a line of text at a height, laid out with the host's font.
  static double TextWidth(const std::string& line, double height) {
    double units = 0;
    for (char32_t c : hosttext::DecodeUtf8(line)) {
      if (hosttext::IsControlCharacter(c)) continue;
      if (auto glyph = hosttext::GlyphOf(c)) units += glyph->advance;
    }
    return units * height / hosttext::kCapHeightUnits;
  }

  // TEXT and MTEXT as host texts, one for every line: each placed where its alignment
  // puts the left end of its baseline, with the width of the host's font.
  bool PlaceText(const Entity& e, const Placement& at, const Affine& ocs, const TextE& s) {
    if (!(s.height > 0) || !std::isfinite(s.height)) return Skip(e, at, "of no height");
    // The text's own frame: x along its baseline, y up, in the plane it is written in.
    const Affine& to = s.mtext ? at.transform : ocs;
    V3 origin = s.ip;
    V3 x{1, 0, 0};
    if (s.mtext && s.hasAp && Norm(s.dir) > 0) {
      // The direction is given in the world; seen in the entity's plane from here on.
      x = (1 / Norm(s.dir)) * s.dir;
    } else {
      double a = s.mtext ? s.angle : s.angle * kPi / 180;
      x = {std::cos(a), std::sin(a), 0};
      if (s.mtext) x = Affine::FromExtrusion(e.extrusion).ApplyVector(x);
    }
    V3 n = s.mtext ? Affine::FromExtrusion(e.extrusion).ApplyVector({0, 0, 1}) : V3{0, 0, 1};
    V3 y = Cross(n, x);
    if (!s.mtext && s.hasAp && (s.halign == 3 || s.halign == 5)) {
      // Aligned and fitted texts run from the first point to the second.
      V3 d = s.ap - s.ip;
      if (Norm(d) > 0) x = (1 / Norm(d)) * d, y = Cross(n, x);
    }
    const double h = s.height;
    const double pitch = 5.0 / 3.0 * h * (s.spacing > 0 && std::isfinite(s.spacing) ? s.spacing : 1);
    const size_t count = s.lines.size();
    int column = 0;
    double first = 0;  // the first baseline above the reference point, in drawing units
    if (s.mtext) {
      int a = s.attach >= 1 && s.attach <= 9 ? s.attach : 1;
      column = (a - 1) % 3;
      double block = h + static_cast<double>(count - 1) * pitch;
      first = a <= 3 ? -h : a <= 6 ? block / 2 - h : static_cast<double>(count - 1) * pitch;
    } else if (s.hasAp && (s.halign != 0 || s.valign != 0) && s.halign != 3 && s.halign != 5) {
      origin = s.ap;
      column = s.halign == 1 || s.halign == 4 ? 1 : s.halign == 2 ? 2 : 0;
      // Bottom: the descenders reach the point, about a third of the height down.
      first = s.halign == 4 || s.valign == 2 ? -h / 2 : s.valign == 3 ? -h : s.valign == 1 ? h / 3 : 0;
    }
    // The placed frame: its origin, baseline direction and height as the host sees them.
    V3 wo = to.Apply(origin), wx = to.ApplyVector(x), wy = to.ApplyVector(y);
    double sx = std::hypot(wx.x, wx.y), sy = std::hypot(wy.x, wy.y);
    if (!(sx > 0) || !(sy > 0) || !InRange(wo)) return Skip(e, at, "collapses to a line once placed");
    const double angle = std::atan2(wx.y, wx.x);
    bool made = false;
    for (size_t i = 0; i < count; ++i) {
      const std::string& line = s.lines[i];
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      double w = TextWidth(line, h);
      double left = column == 1 ? -w / 2 : column == 2 ? -w : 0;
      double base = first - static_cast<double>(i) * pitch;
      V3 p = wo + left * wx + base * wy;
      if (!InRange(p)) return Skip(e, at, kOutOfRange);
      auto g = NewGraphic(e, at, "TEXT");
      g->Vertices().Add(p.x, p.y, p.z, false);
      g->SetProperty("Text", line);
      g->SetProperty("TextHeight", h * sy);
      g->SetProperty("TextAngle", angle);
      g->SetProperty("TextFont", "DejaVu Sans");
      g->Update();
      made = true;
    }
    if (!made) return Skip(e, at, "without characters");
    return true;
  }

  // Inserts counted beyond this are not told apart.
  static constexpr double kCountedInserts = 1e18;

  // The block inserts that placing `entities` makes, nested ones included, as PlaceInsert
  // counts them (inserts it skips make none); a block's count is worked out once. What
  // placing refuses for its own reason (a block that inserts itself, nesting too deep)
  // counts as nothing here; an array beyond the limit is refused at once.
  double CountInserts(const std::deque<Entity>& entities, int depth) {
    double all = 0;
    for (const auto& e : entities) {
      const auto* s = std::get_if<InsertE>(&e.shape);
      if (!s || !e.fault.empty()) continue;
      auto it = m_.blocks.find(UpperCase(s->block));
      if (it == m_.blocks.end() || s->scale.x == 0 || s->scale.y == 0) continue;
      const long long cells = static_cast<long long>(std::max(1, s->cols)) * std::max(1, s->rows);
      if (cells > kMaxDxfInserts) RefuseArray(e, cells);
      if (depth >= kMaxDxfBlockNesting || counting_.count(it->first)) continue;
      auto known = insertsOfBlock_.find(it->first);
      double inner = 0;
      if (known != insertsOfBlock_.end()) {
        inner = known->second;
      } else {
        counting_.insert(it->first);
        inner = CountInserts(it->second.entities, depth + 1);
        counting_.erase(it->first);
        insertsOfBlock_[it->first] = inner;
      }
      all = std::min(kCountedInserts, all + static_cast<double>(cells) * (1 + inner));
    }
    return all;
  }

  [[noreturn]] void RefuseArray(const Entity& e, long long cells) {
    Refuse(file_ + ": line " + std::to_string(e.line) + ": an array of " + std::to_string(cells) +
           " inserts (at most " + std::to_string(kMaxDxfInserts) + ")");
  }

  bool PlaceInsert(const Entity& e, const Placement& at, const Affine& ocs, const InsertE& s) {
    auto it = m_.blocks.find(UpperCase(s.block));
    if (it == m_.blocks.end()) return Skip(e, at, "block \"" + s.block + "\" is not defined");
    const Block& b = it->second;
    if (std::find(stack_.begin(), stack_.end(), it->first) != stack_.end()) {
      std::string chain;
      for (auto k = std::find(stack_.begin(), stack_.end(), it->first); k != stack_.end(); ++k)
        chain += "\"" + m_.blocks.at(*k).name + "\" -> ";
      Refuse(file_ + ": block \"" + b.name + "\" inserts itself (" + chain + "\"" + b.name +
             "\", line " + std::to_string(e.line) + ")");
    }
    if (static_cast<int>(stack_.size()) >= kMaxDxfBlockNesting)
      Refuse(file_ + ": blocks nest deeper than " + std::to_string(kMaxDxfBlockNesting) +
             " at block \"" + b.name + "\"");
    int cols = std::max(1, s.cols), rows = std::max(1, s.rows);
    if (static_cast<long long>(cols) * rows > kMaxDxfInserts)
      RefuseArray(e, static_cast<long long>(cols) * rows);
    if (s.scale.x == 0 || s.scale.y == 0) return Skip(e, at, "a scale of 0");
    stack_.push_back(it->first);
    Placement inner;
    inner.block = b.name;
    inner.layer = e.layer == "0" && !at.block.empty() ? at.layer : e.layer;
    inner.colour = e.colour == 0     ? at.colour
                   : e.colour == 256 ? LayerColour(inner.layer)
                                     : AciToPen(e.colour);
    // Block coordinates: from its base point, scaled, moved to its cell of the array
    // (spacing along the rotated axes, not scaled), turned, placed at the insert point.
    Affine local = Affine::Scale(s.scale) * Affine::Translation(-1 * b.base);
    Affine turn = Affine::Translation(s.ip) * Affine::RotationZ(s.angle * kPi / 180);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        if (++inserts_ > kMaxDxfInserts)
          Refuse(file_ + ": more than " + std::to_string(kMaxDxfInserts) + " block inserts in all");
        inner.transform = ocs * turn * Affine::Translation({c * s.colSp, r * s.rowSp, 0}) * local;
        for (const auto& child : b.entities) Place(child, inner);
      }
    stack_.pop_back();
    return true;
  }

  const std::string file_;
  const Model& m_;
  Drawing& d_;
  DxfImportReport& r_;
  std::map<std::string, int32_t> layerColour_;
  std::vector<std::string> stack_;
  std::set<std::string> counting_;                   // blocks being counted, outermost first
  std::map<std::string, double> insertsOfBlock_;  // inserts one placement of a block makes
  std::set<std::string> reported_;
  const double accuracy_;
  Placement root_;
  long long inserts_ = 0, vertices_ = 0, curveVertices_;
  size_t made_ = 0;
};

std::string ReadFile(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) Refuse(name + ": no such file");
  if (std::filesystem::is_directory(status)) Refuse(name + ": a directory, not a DXF file");
  if (!std::filesystem::is_regular_file(status)) Refuse(name + ": not a regular file");
  auto size = std::filesystem::file_size(path, ec);
  if (ec) Refuse(name + ": cannot be read (" + ec.message() + ")");
  if (size > kMaxDxfFileBytes)
    Refuse(name + ": larger than " + std::to_string(kMaxDxfFileBytes >> 20) + " MB");
  std::ifstream in(path, std::ios::binary);
  if (!in) Refuse(name + ": cannot be read");
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  if (in.gcount() != static_cast<std::streamsize>(size)) Refuse(name + ": cannot be read");
  return text;
}

}  // namespace

DxfImport ImportDxf(const std::filesystem::path& path, const DxfImportOptions& options) {
  if (!options.units.empty() && options.units != "mm" && options.units != "in")
    Refuse("--units must be mm or in, not \"" + options.units + "\"");
  return dxfimport::ImportText(ReadFile(path), path.string(), options);
}

DxfImport dxfimport::ImportText(std::string text, const std::string& name,
                                const DxfImportOptions& options) {
  // Some programs open a UTF-8 file with a byte-order mark; it is no part of the first code.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  const long long curveVertices =
      kMinDxfCurveVertices + kDxfCurveVerticesPerByte * static_cast<long long>(text.size());
  Model m = ReadModel(text, name);
  text = std::string();

  DxfImport out;
  out.report.entities = m.seen;
  UnitChoice units = ChooseUnits(m, options.units, name);
  out.report.units = units.name;
  out.report.unitsSource = units.source;
  out.report.unitScale = units.scale;
  out.report.scaledFrom = units.scaledFrom;
  if (!units.warning.empty()) out.report.warnings.push_back(units.warning);

  auto d = Drawing::Create(options.application);
  d->Properties().Set("LinearUnitName", units.name);
  d->Properties().Set("$LUNITSYS",
                      static_cast<int16_t>(units.name == "in" ? 1 : 2));
  // Only model-space entities are imported: the drawing opens in model space.
  d->Properties().Set("TileMode", int16_t{1});
  for (const auto& l : m.layers) {
    auto layer = d->Layers().Add(l.name);
    layer->SetVisible(!l.hidden);
  }
  // The drawing's accuracy: what a contour made from a curve may stray from it.
  const double accuracy = units.name == "in" ? kDxfSplineTolerance / 25.4 : kDxfSplineTolerance;
  Placer(name, m, *d, out.report, units.scale, accuracy, curveVertices).PlaceModel();
  out.report.skipped.insert(out.report.skipped.begin(), m.skipped.begin(), m.skipped.end());
  if (options.recordCoincidences) out.report.coincidences = RecordEndCoincidences(*d);
  if (m.entities.empty())
    out.report.warnings.push_back("warning: the model space holds no entities: the drawing is empty");
  else if (out.report.graphics.empty())
    out.report.warnings.push_back(
        "warning: no entity of the model space could be imported: the drawing is empty");
  out.drawing = d;
  return out;
}

std::vector<std::string> FormatDxfReport(const DxfImportReport& r) {
  std::vector<std::string> lines;
  std::ostringstream scale;
  scale.precision(12);
  scale << r.unitScale;
  lines.push_back("units: " + r.units + " (" + r.unitsSource +
                  (r.scaledFrom.empty() ? "" : "; " + r.scaledFrom + " scaled by " + scale.str() +
                                                   " into " + r.units) +
                  ")");
  for (const auto& w : r.warnings) lines.push_back(w);
  for (const auto& [kind, n] : r.entities) {
    auto it = r.imported.find(kind);
    int done = it == r.imported.end() ? 0 : it->second;
    std::string line =
        kind + ": " + std::to_string(n) + " read, " + std::to_string(done) + " imported";
    if (done < n) line += ", " + std::to_string(n - done) + " skipped";
    lines.push_back(line);
  }
  int all = 0;
  std::string made;
  for (const auto& [kind, n] : r.graphics) {
    all += n;
    made += (made.empty() ? "" : ", ") + kind + " " + std::to_string(n);
  }
  lines.push_back("graphics made: " + std::to_string(all) +
                  (made.empty() ? "" : " (" + made + ")"));
  if (r.coincidences > 0) lines.push_back("coincidences recorded: " + std::to_string(r.coincidences));
  for (const auto& s : r.skipped) lines.push_back(s);
  return lines;
}

}  // namespace host
