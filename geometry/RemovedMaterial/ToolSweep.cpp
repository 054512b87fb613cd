/*
 * Builds the solid that a shaped tool sweeps along toolpath runs. Tool data become dimensions, and
 * these a section outline with the tool's axis along x, its tip near x = 0 and the radius along y.
 * For each run the section is stood upright, extruded along lines and spun about arc centres, with
 * copies of the revolved tool set at segment ends; the boolean server then unites the pieces. A
 * run that fails deletes its graphics and gives null, and the other runs go on without it. The
 * same section can also be turned into a stack of steps of constant radius.
 */
#include "ToolSweep.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "Drawing.h"
#include "Segments.h"
#include "Solids.h"

namespace geometry {

namespace {

constexpr double kVisited = 1e-4;     // points that share one tool copy
constexpr double kSmooth = 1e-5;      // sine and cosine of a smooth joint

using removed::LineSeg;

// Appends the chords of a circle from angle `from` in `n` steps of `step`.
void Chords(Contour& c, double ca, double cr, double rho, double from, double step, int n) {
  // Both angles are counted from `from`, so the end of one chord and the start of the next come
  // from the same expression and meet exactly. A negative step runs clockwise.
  for (int k = 1; k <= n; ++k) {
    double p0 = from + (k - 1) * step, p1 = from + k * step;
    c.AddSegment(LineSeg(ca + rho * std::cos(p0), cr + rho * std::sin(p0), ca + rho * std::cos(p1),
                         cr + rho * std::sin(p1)));
  }
}

bool IsKind(const std::string& kind, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return kind == n; });
}

// Deletes the graphics still in the drawing.
void DeleteAll(std::initializer_list<host::GraphicPtr> graphics) {
  // Null entries and graphics already taken out of the drawing, such as pieces used up by a union,
  // are passed over, so a list may name pieces in any state.
  for (const auto& g : graphics)
    if (g && g->InDrawing()) g->Delete();
}

}  // namespace

// Makes the block that is subtracted to remove what stands above zTop. It reaches 1 beyond the
// bounding box on each side, and its height is that of the whole box plus 1. For a body from -10
// to 3 and zTop = 0 it spans 0 to 14, well over the body's top.
host::GraphicPtr TopBox(host::Graphics& scratch, const host::Box3& b, double zTop) {
  host::GraphicPtr top = scratch.Add(11);
  top->Vertices().Add(b.min.x - 1, b.min.y - 1, 0);
  top->Vertices().Add(b.max.x + 1, b.min.y - 1, 0);
  top->Vertices().Add(b.max.x + 1, b.max.y + 1, 0);
  top->Vertices().Add(b.min.x - 1, b.max.y + 1, 0);
  top->Vertices().Close();
  top->Move(0, 0, zTop);
  top->SetProperty("Thickness", b.max.z - b.min.z + 1);
  top->SetProperty("Solid", 1);
  return top;
}

double DegToRad(double degrees) {
  return degrees * kPi / 180;
}

double ToolDims::Largest() const {
  if (IsKind(kind, {"Tapered End Mill", "Dovetail Cutter", "Angle Cutter"}))
    return std::max(Rt, Rb);
  return R;
}

ToolDims SweepDimensions(const ToolData& tool, double zTop, double zBot) {
  ToolDims d;
  static const char* const kKnown[] = {
      "Ball End Mill",    "Bull Nose End Mill",  "Corner Rounding End Mill",
      "Countersink",      "Countersink/Chamfer", "Spot Drill",
      "Tapered End Mill", "Dovetail Cutter",     "Angle Cutter",
      "Tee Slot Cutter",  "Flat End Mill"};
  // A kind not in the list is treated as a flat end mill, so the later choices by kind have a
  // known name to work with.
  d.kind = std::find(std::begin(kKnown), std::end(kKnown), tool.SubType) != std::end(kKnown)
               ? tool.SubType
               : "Flat End Mill";
  d.rc = tool.CornerRadius;
  d.angle = tool.Angle;
  double R = tool.Diameter / 2, H = zTop - zBot;
  // The section must be taller than the radius, or a ball's round part would not fit into it. With
  // diameter 10 a depth of 4 is below 5.5 and gives 20, then 22 after the next line; a depth of 8
  // gives 8.8.
  if (1.1 * R > H) H = 2 * tool.Diameter;
  H = 1.1 * H;
  double Rb = tool.BottomDiameter / 2, Rt = tool.TopDiameter / 2;
  if (d.kind == "Tapered End Mill") {
    H = tool.FluteLength;
    R = Rt > Rb ? Rt : Rb;
  } else if (d.kind == "Dovetail Cutter") {
    H = tool.FluteLength;
    Rb = tool.Diameter / 2;
    // The angle is in radians. Without a flute length this height makes the top radius a tenth of
    // the bottom one.
    if (H < 1e-6) H = 0.9 * Rb * std::tan(tool.Angle);
    Rt = Rb - H / std::tan(tool.Angle);
    // A long flute would bring the sides together below the top. With Rb = 10, 45 degrees and H =
    // 12 the top radius would be -2, so it is set to 1 and H to 9, which keeps the angle.
    if (Rt < 1e-6) {
      Rt = 0.1 * Rb;
      H = (Rb - Rt) * std::tan(tool.Angle);
    }
    R = Rb;
  } else if (d.kind == "Tee Slot Cutter" || d.kind == "Angle Cutter") {
    H = tool.FluteLength;
  }
  d.H = H;
  // Added after the heights are worked out, so the extra 0.001 enters the radii but not H.
  d.R = R + 0.001;
  d.Rt = Rt + 0.001;
  d.Rb = Rb + 0.001;
  return d;
}

// Keeps the part of the profile with y above h and closes it with a chord along y = h. A flat
// section of radius 5 cut at h = 0 becomes its upper half, from the axis to y = 5. The cutting
// line overshoots the section by 1 at both ends so that it crosses the outline fully.
void CutProfileAtHeight(Contour& profile, double H, double h) {
  Contour cut;
  Segment line = LineSeg(-1, h, H + 1, h);
  line.L = H + 2;
  line.Alp[0] = 0;
  cut.AddSegment(line);
  IntersTwoCont inter;
  // With fewer than two crossings there is nothing to cut between, and the profile stays whole.
  if (!DefineIntersections().RunIntersect(profile, cut, inter) || inter.NumInt < 2) return;
  double x0 = inter.xInt[0], y0 = inter.yInt[0], x1 = inter.xInt[1], y1 = inter.yInt[1];
  auto i0 = static_cast<size_t>(inter.IndInt1[0]), i1 = static_cast<size_t>(inter.IndInt1[1]);
  Contour rebuilt = profile;
  rebuilt.Segm.clear();
  rebuilt.NumSegm = 0;
  // The segments up to the first crossing are kept, the last of them shortened to end there; those
  // between the crossings are left out.
  for (size_t k = 0; k <= i0; ++k) {
    Segment s = profile.Segm[k];
    if (k == i0) {
      s.xyEnd[0] = x0;
      s.xyEnd[1] = y0;
      LineLengthAngle(s.xyBeg[0], s.xyBeg[1], x0, y0, s.L, s.Alp[0]);
    }
    rebuilt.AddSegment(s);
  }
  Segment chord = LineSeg(x0, y0, x1, y1);
  chord.L = std::abs(x1 - x0);
  chord.Alp[0] = 0;
  rebuilt.AddSegment(chord);
  // From the second crossing the outline goes on, its first segment starting at the crossing, so
  // the new contour closes as the old one did.
  for (size_t k = i1; k < static_cast<size_t>(profile.NumSegm); ++k) {
    Segment s = profile.Segm[k];
    if (k == i1) {
      s.xyBeg[0] = x1;
      s.xyBeg[1] = y1;
      LineLengthAngle(x1, y1, s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
    }
    rebuilt.AddSegment(s);
  }
  profile = std::move(rebuilt);
}

// Draws the outline from the top at +R down to the tip and back up at -R, then removes what lies
// beyond y = -c. c is the distance to the axis the section will turn about: 0 leaves the half
// section for the tool solid, and a value above the largest radius leaves the section whole. `d`
// is not const because a countersink may need a greater H.
Contour SectionContour(ToolDims& d, double c) {
  Contour p;
  const double R = d.R, H = d.H, rc = d.rc;
  double largest = d.Largest();
  if (d.kind == "Ball End Mill") {
    p.AddSegment(LineSeg(H, R, R, R));
    // Seven chords over half a turn put the middle of a chord, not a vertex, at the tip, so the
    // outline starts at about 0.025·R instead of 0. SectionGraphic makes up for this in the
    // trajectory forms.
    Chords(p, R, 0, R, kHalfPi, kPi / 7, 7);
    p.AddSegment(LineSeg(R, -R, H, -R));
    p.AddSegment(LineSeg(H, -R, H, R));
  } else if (d.kind == "Bull Nose End Mill") {
    p.AddSegment(LineSeg(H, R, rc, R));
    // Three chords of 30 degrees lead from (rc, R) to (0, R - rc), a corner that bulges outwards.
    Chords(p, rc, R - rc, rc, kHalfPi, kPi / 6, 3);
    p.AddSegment(LineSeg(0, R - rc, 0, rc - R));
    Chords(p, rc, rc - R, rc, kPi, kPi / 6, 3);
    p.AddSegment(LineSeg(rc, -R, H, -R));
    p.AddSegment(LineSeg(H, -R, H, R));
  } else if (d.kind == "Corner Rounding End Mill") {
    p.AddSegment(LineSeg(H, R, rc, R));
    // The circle is centred on the outer corner (0, R) and run clockwise, so the corner is hollow:
    // from (rc, R) to (0, R - rc).
    Chords(p, 0, R, rc, kTwoPi, -kPi / 12, 6);
    p.AddSegment(LineSeg(0, R - rc, 0, rc - R));
    Chords(p, 0, -R, rc, kHalfPi, -kPi / 12, 6);
    p.AddSegment(LineSeg(rc, -R, H, -R));
    p.AddSegment(LineSeg(H, -R, H, R));
  } else if (IsKind(d.kind, {"Countersink", "Countersink/Chamfer", "Spot Drill"})) {
    // The cone of the half section is made 2 percent of R shorter than that of the other sections.
    // With R = 10 and an angle of 90 degrees t is 9.8 instead of 10.
    double a = std::abs(c) >= 1e-6 ? 0 : 0.02 * R;
    double t = R / std::tan(d.angle / 2) - a;
    // Leaves a straight part above the cone. For t = 10 and H = 5 the height becomes 20, and it is
    // stored in `d` so that later sections agree with it.
    if (1.1 * t > d.H) d.H = t + R;
    double h = d.H;
    p.AddSegment(LineSeg(h, R, t, R));
    p.AddSegment(LineSeg(t, R, 0, 0));
    p.AddSegment(LineSeg(0, 0, t, -R));
    p.AddSegment(LineSeg(t, -R, h, -R));
    p.AddSegment(LineSeg(h, -R, h, R));
  } else {
    // Flat and tee slot cutters have the same radius at both ends; the others run from Rb at the
    // tip to Rt at the top.
    bool straight = IsKind(d.kind, {"Flat End Mill", "Tee Slot Cutter"});
    double Rt = straight ? R : d.Rt, Rb = straight ? R : d.Rb;
    p.AddSegment(LineSeg(H, Rt, 0, Rb));
    p.AddSegment(LineSeg(0, Rb, 0, -Rb));
    p.AddSegment(LineSeg(0, -Rb, H, -Rt));
    p.AddSegment(LineSeg(H, -Rt, H, Rt));
  }
  p.Closed = true;
  // Uses d.H and not the local H, which still holds the height from before a countersink raised
  // it.
  if (largest - 1e-6 > c) CutProfileAtHeight(p, d.H, -c);
  return p;
}

double TerraceTolerance(double D) {
  return 0.01 * D;
}

// Cuts the outline into intervals at every piece's ends, takes the outermost piece in each
// interval and replaces it by steps with the radius at their middles. Steps come out in rising
// order along the axis, moved by `shift`. `tolerance` must be above 0, since it divides the rise.
std::vector<Terrace> SectionTerraces(const Contour& section, double tolerance, double shift) {
  // The outline above the axis (r >= 0) as pieces over a, each rising or falling along a line;
  // edges across the axis direction (constant a) only join them.
  struct Piece {
    double a0, r0, a1, r1;
    // The division is sound because edges of constant a are never stored as pieces.
    double At(double a) const { return r0 + (r1 - r0) * (a - a0) / (a1 - a0); }
  };
  constexpr double kFlat = 1e-9;
  constexpr double kApart = 1e-3;  // the least step in radius between neighbouring steps
  std::vector<Piece> pieces;
  std::vector<double> breaks;
  for (size_t i = 0; i < removed::UsedSegments(section); ++i) {
    const Segment& s = section.Segm[i];
    double a0 = s.xyBeg[0], r0 = s.xyBeg[1], a1 = s.xyEnd[0], r1 = s.xyEnd[1];
    if (r0 < 0 && r1 < 0) continue;
    if (std::abs(a1 - a0) < kFlat) continue;
    if (r0 < 0 || r1 < 0) {  // keep the part above the axis
      // Where the edge meets the axis. From (0, -2) to (4, 2) this is a = 2, and the part from 2
      // to 4 is kept.
      double a = a0 + (a1 - a0) * (0 - r0) / (r1 - r0);
      (r0 < 0 ? a0 : a1) = a;
      (r0 < 0 ? r0 : r1) = 0;
      if (std::abs(a1 - a0) < kFlat) continue;
    }
    // Pieces run in rising a, which the interval test and the interpolation rely on.
    if (a1 < a0) {
      std::swap(a0, a1);
      std::swap(r0, r1);
    }
    pieces.push_back({a0, r0, a1, r1});
    breaks.push_back(a0);
    breaks.push_back(a1);
  }
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end(),
                           [&](double x, double y) { return std::abs(x - y) < kFlat; }),
               breaks.end());
  std::vector<Terrace> steps;
  auto add = [&](double a0, double a1, double r) {
    if (r <= kFlat) return;
    // A step that touches the one before and differs by less than 0.001 in radius widens it
    // instead. The radius becomes the mean weighted by length: 3 long at 5 and 1 long at 5.0004
    // give 4 long at 5.0001.
    if (!steps.empty() && std::abs(steps.back().a1 - (a0 + shift)) < kFlat &&
        std::abs(steps.back().r - r) < kApart) {
      Terrace& t = steps.back();
      double below = t.a1 - t.a0, here = a1 - a0;
      t.r = (t.r * below + r * here) / (below + here);
      t.a1 = a1 + shift;
      return;
    }
    steps.push_back({a0 + shift, a1 + shift, r});
  };
  for (size_t k = 0; k + 1 < breaks.size(); ++k) {
    double lo = breaks[k], hi = breaks[k + 1], mid = (lo + hi) / 2;
    const Piece* best = nullptr;
    // The breaks include every piece's ends, so a piece covers an interval wholly or not at all,
    // and comparing at the middle finds the outer one.
    for (const Piece& p : pieces)
      if (p.a0 <= lo + kFlat && p.a1 >= hi - kFlat && (!best || p.At(mid) > best->At(mid)))
        best = &p;
    if (!best) continue;
    double rise = std::abs(best->At(hi) - best->At(lo));
    // A cone rising 10 over a length of 10 with tolerance 0.1 gets 50 steps, each at most 0.1 from
    // the slope. The smaller of length and rise counts, so a flat piece needs one step and a steep
    // one is not cut into slices thinner than needed.
    int n = std::max(1, static_cast<int>(std::ceil(std::min(hi - lo, rise) / (2 * tolerance))));
    for (int j = 0; j < n; ++j) {
      double b0 = lo + (hi - lo) * j / n, b1 = lo + (hi - lo) * (j + 1) / n;
      add(b0, b1, best->At((b0 + b1) / 2));
    }
  }
  return steps;
}

host::GraphicPtr SectionGraphic(ToolDims& d, double c, host::Graphics& scratch,
                                const SweepSetting& setting) {
  Contour p = SectionContour(d, c);
  host::GraphicPtr g = ContourToPolyline(p, scratch);
  bool sideForm = setting.form == RemovedMaterialForm::NcSideMill ||
                  setting.form == RemovedMaterialForm::NcPocketMill;
  // The chords of a ball stop short of x = 0, by about 0.25 for a radius of 10, and this moves the
  // section down to its tip position. The side and pocket forms keep it where it was drawn.
  if (g && d.kind == "Ball End Mill" && !sideForm) {
    if (setting.server) setting.server->Refresh(g);
    g->Move(-g->BoundingBox().min.x, 0, 0);
  }
  return g;
}

host::GraphicPtr ToolSweepSolid(Contour& run, double zTop, double zBot, host::Graphics& scratch,
                                const SweepSetting& setting) {
  bool sideForm = setting.form == RemovedMaterialForm::NcSideMill ||
                  setting.form == RemovedMaterialForm::NcPocketMill;
  // Flattening comes first so that lines made from arcs can be joined, and repeats are looked for
  // among the final segments. The caller's run is changed.
  if (sideForm) {
    FlattenShallowArcs(run, setting.tool.Diameter);
    JoinNearlyCollinearLines(run, setting.tool.Diameter);
    RemoveDuplicateSegments(run);
  }
  size_t n = removed::UsedSegments(run);
  if (n == 0 || !setting.server) return nullptr;
  ToolDims d = SweepDimensions(setting.tool, zTop, zBot);
  host::GraphicPtr S, P, T;
  std::vector<host::GraphicPtr> pieces;
  // Captures by reference, so it also deletes pieces made after this point. P is listed for a
  // failure that comes before it is handed to T.
  auto cleanUp = [&] {
    DeleteAll({S, P, T});
    for (const auto& g : pieces) DeleteAll({g});
  };
  try {
    // The full section in the world YZ plane, the tool tip at zBot on the Z axis.
    S = SectionGraphic(d, d.Largest() + 1, scratch, setting);
    // Turns the section's x axis to point up and leaves the radius along Y. The section thus
    // stands square to a path running along +X, and turning it by a segment's angle about Z makes
    // it square to that segment.
    S->Rotate(-kHalfPi, 0, 1, 0);
    S->Move(0, 0, zBot);
    // The tool solid: the half section revolved about the Z axis.
    P = SectionGraphic(d, 0, scratch, setting);
    P->Rotate(-kHalfPi, 0, 1, 0);
    T = scratch.Add("WFW40SPIN");
    T->SetProperty("Solid", 1);
    T->SetProperty("$ROTATIONANGLE", DegToRad(360));
    T->SetProperty("PenColor", removed::kRemovedPen);
    scratch.Remove(T->Index());
    T->Graphics().AddGraphic(P);
    T->Vertices().Add(0, 0, 0);
    T->Vertices().Add(0, 0, 1);
    T->Move(0, 0, zBot);

    // Segment angles, written back into the run.
    for (size_t i = 0; i < n; ++i) {
      Segment& s = run.Segm[i];
      if (s.IsArc()) {
        // The sense is taken from the start, mid point and centre instead of the stored value, and
        // the tangents below depend on it.
        s.Rot = ArcDirectionSign(s.xyBeg[0], s.xyBeg[1], s.xyMid[0], s.xyMid[1], s.xyCent[0],
                                 s.xyCent[1], s.R);
        ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1],
                       s.R, s.Rot, s.Alp[0], s.Alp[1]);
      } else if (s.IsCircle()) {
        s.Rot = 1;
        // A counter-clockwise circle that starts at its rightmost point, as CircleSeg makes it,
        // sets out along +Y.
        s.Alp[0] = s.Alp[1] = kHalfPi;
      } else {
        LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
      }
    }
  } catch (const std::exception&) {
    // The removed-material body is a picture the program does not use: a run whose tool
    // solid cannot be made is left out of it, as a piece that fails is below.
    cleanUp();
    return nullptr;
  }
  const Segment& first = run.Segm[0];
  const Segment& last = run.Segm[n - 1];
  bool closed = std::abs(first.xyBeg[0] - last.xyEnd[0]) < 1e-6 &&
                std::abs(first.xyBeg[1] - last.xyEnd[1]) < 1e-6;

  // Every piece made after the first is skipped when it fails.
  auto make = [&](auto&& build) {
    try {
      if (host::GraphicPtr g = build()) pieces.push_back(g);
    } catch (const std::exception&) {
      // With no piece made yet the failure goes on to the catch around the loops, which gives up
      // the run.
      if (pieces.empty()) throw;
    }
  };
  std::vector<std::pair<double, double>> visited;
  auto seen = [&](double x, double y) {
    return std::any_of(visited.begin(), visited.end(), [&](const auto& p) {
      return std::abs(p.first - x) < kVisited && std::abs(p.second - y) < kVisited;
    });
  };
  auto copyAt = [&](double x, double y) {
    // Noted before the copy is made, so a place whose copy fails is not tried again.
    visited.emplace_back(x, y);
    make([&] {
      host::GraphicPtr c = T->Duplicate();
      c->Move(x, y, 0);
      return c;
    });
  };
  try {
    for (size_t i = 0; i < n; ++i) {
      const Segment& s = run.Segm[i];
      double x = s.xyBeg[0], y = s.xyBeg[1];
      if (seen(x, y)) continue;
      // In a closed run the last segment leads into the first.
      const Segment* pred = i > 0 ? &run.Segm[i - 1] : closed ? &run.Segm[n - 1] : nullptr;
      bool place = true;
      if (pred && std::abs(pred->xyEnd[0] - x) < 1e-6 && std::abs(pred->xyEnd[1] - y) < 1e-6) {
        double out = pred->IsLine() ? pred->Alp[0] : pred->Alp[1];
        // Sine and cosine are compared instead of the angles, so directions of 0 and 2π count as
        // equal.
        place = !(std::abs(std::sin(out) - std::sin(s.Alp[0])) < kSmooth &&
                  std::abs(std::cos(out) - std::cos(s.Alp[0])) < kSmooth);
      }
      if (place) copyAt(x, y);
    }
    // No segment begins at the end of an open run, so only this loop can place the tool there.
    for (size_t i = 0; i < n; ++i) {
      const Segment& s = run.Segm[i];
      if (!seen(s.xyEnd[0], s.xyEnd[1])) copyAt(s.xyEnd[0], s.xyEnd[1]);
    }
    for (size_t i = 0; i < n; ++i) {
      const Segment& s = run.Segm[i];
      double xB = s.xyBeg[0], yB = s.xyBeg[1];
      if (s.IsLine()) {
        make([&] {
          host::GraphicPtr e = scratch.Add("WFW40EXTRUDE");
          pieces.push_back(e);  // deleted with the others should it fail half-made
          e->SetProperty("$PIPE", 1);
          e->SetProperty("$APPROCSIMCURVE", 20);
          e->SetProperty("Solid", 1);
          e->SetProperty("PenColor", removed::kRemovedPen);
          host::GraphicPtr child = S->Duplicate();
          child->Rotate(s.Alp[0], 0, 0, 1);
          child->Move(xB, yB, 0);
          e->Graphics().AddGraphic(child);
          e->Vertices().Add(xB, yB, zBot);
          e->Vertices().Add(s.xyEnd[0], s.xyEnd[1], zBot);
          // make() stores the graphic it is given back, so the provisional entry has to go or the
          // piece would be listed twice.
          pieces.pop_back();
          return e;
        });
      } else if (s.IsArc() || s.IsCircle()) {
        make([&] {
          host::GraphicPtr a = scratch.Add("WFW40SPIN");
          pieces.push_back(a);
          a->SetProperty("Solid", 1);
          a->SetProperty("PenColor", removed::kRemovedPen);
          double xc = s.xyCent[0], yc = s.xyCent[1];
          double ux = (xB - xc) / s.R, uy = (yB - yc) / s.R;
          double wx = s.xyEnd[0] - xc, wy = s.xyEnd[1] - yc;
          // The angle from the start to the end about the centre, counter-clockwise. From (5, 0)
          // to (0, 5) about the origin it is 90 degrees; for a clockwise arc the next line makes
          // it 270, and the sign of Rot then gives -270.
          double theta = AngleFromSinCos((ux * wy - uy * wx) / s.R, (ux * wx + uy * wy) / s.R);
          if (s.Rot == -1) theta = kTwoPi - theta;
          a->SetProperty("$ROTATIONANGLE",
                         s.IsArc() ? DegToRad(s.Rot * theta / kPi * 180) : DegToRad(360));
          host::GraphicPtr child;
          // A section no wider than the arc's radius does not reach the centre and can be spun
          // whole. Otherwise it would cross its own axis, so it is cut at the distance R.
          if (s.R > d.Largest()) {
            child = S->Duplicate();
          } else {
            child = SectionGraphic(d, s.R, scratch, setting);
            child->Rotate(-kHalfPi, 0, 1, 0);
            // The cut side lies at -Y, to the right of the direction of travel. A
            // counter-clockwise arc has its centre on the left, so the section is turned half
            // round to bring the cut side to the centre.
            if (s.Rot == 1) child->Rotate(kPi, 0, 0, 1);
            child->Move(0, 0, zBot);
            if (setting.form != RemovedMaterialForm::NcChainMill) child->Update();
          }
          child->Rotate(s.Alp[0], 0, 0, 1);
          child->Move(xB, yB, 0);
          a->Graphics().AddGraphic(child);
          a->Vertices().Add(xc, yc, zBot);
          a->Vertices().Add(xc, yc, zBot + 1);
          pieces.pop_back();
          return a;
        });
      }
    }
  } catch (const std::exception&) {
    cleanUp();
    return nullptr;  // as above: the picture lacks this run, the program is not touched
  }

  // Uniting: the multi-argument union, one at a time for the pieces it cannot take.
  host::GraphicPtr body;
  if (!pieces.empty()) {
    setting.server->SetSwitchA(true);
    setting.server->SetSwitchB(true);
    host::GraphicPtr acc = pieces.front();
    std::vector<host::GraphicPtr> rest(pieces.begin() + 1, pieces.end());
    if (!rest.empty()) {
      // When the union gives no result, the first piece stays the body and the loop below deals
      // with the rest.
      if (host::GraphicPtr united = setting.server->UnionAll(acc, rest)) acc = united;
      for (const auto& p : rest) {
        if (!p->InDrawing()) continue;  // united
        if (sideForm) {
          // In the side and pocket forms a left-over piece gets a second chance after a shift of
          // 0.001 in x and y. If that fails too, it is deleted like the left-overs of the other
          // forms.
          p->Move(0.001, 0.001, 0);
          if (host::GraphicPtr again = setting.server->Union(acc, p)) {
            acc = again;
            continue;
          }
        }
        p->Delete();
      }
    }
    // A result that is not a solid is deleted, and the run gives null.
    body = solids::IsSolid(*acc) ? acc : nullptr;
    if (!body) DeleteAll({acc});
  }
  if (body && sideForm) {
    // Cut at the material top.
    setting.server->Refresh(body);
    host::GraphicPtr top = TopBox(scratch, body->BoundingBox(), zTop);
    // If the subtraction gives nothing, the body is kept uncut.
    if (host::GraphicPtr cut = setting.server->Subtract(body, top)) body = cut;
    DeleteAll({top});
  }
  // P belongs to T's graphics by now and needs no entry of its own.
  DeleteAll({S, T});
  return body;
}

// Unites the pieces in order into one body through the multi-argument union; pieces
// that cannot be united are deleted.
host::GraphicPtr UniteAll(const std::vector<host::GraphicPtr>& pieces,
                          const std::shared_ptr<solids::Boolean3D>& server) {
  if (pieces.empty()) return nullptr;
  host::GraphicPtr body = pieces.front();
  if (pieces.size() == 1 || !server) return body;
  server->SetSwitchA(true);
  server->SetSwitchB(true);
  std::vector<host::GraphicPtr> rest(pieces.begin() + 1, pieces.end());
  // Without a united result the first piece alone is returned.
  if (host::GraphicPtr united = server->UnionAll(body, rest)) body = united;
  for (const auto& p : rest)
    if (p->InDrawing()) p->Delete();
  return body;
}

host::GraphicPtr UnitedSweeps(const Contours& runs, double zTop, double zBot,
                              host::Graphics& scratch, const SweepSetting& setting,
                              const std::shared_ptr<solids::Boolean3D>& unions) {
  std::vector<host::GraphicPtr> pieces;
  for (int32_t i = 0; i < runs.NumCont && i < static_cast<int32_t>(runs.Cont.size()); ++i) {
    // A copy, because ToolSweepSolid rewrites the segments and angles of the run it is given.
    Contour run = runs.Cont[i];
    if (host::GraphicPtr g = ToolSweepSolid(run, zTop, zBot, scratch, setting)) pieces.push_back(g);
  }
  return UniteAll(pieces, unions);
}

}  // namespace geometry
