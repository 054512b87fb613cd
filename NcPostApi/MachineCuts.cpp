// Cutting moves of an executed G program gathered into milling operations, runs of rapid
// moves into tool moves and helical arcs into thread-milling operations.
#include <algorithm>
#include <cmath>

#include "Drawing.h"
#include "Graphic.h"
#include "HostAccess.h"
#include "Machine.h"
#include "MathConstants.h"
#include "NcPostApi.h"
#include "OperationKindTable.h"
#include "PostTolerance.h"
#include "Text.h"

using Known = CGPropertyMap;

namespace {

using kcam::kTwoPi;
constexpr const char* kMillClsid = camprops::OperationOf(camprops::OpKind::Milling).engineClsid;
constexpr const char* kThreadClsid =
    camprops::OperationOf(camprops::OpKind::ThreadMilling).engineClsid;
constexpr const char* kToolMoveClsid =
    camprops::OperationOf(camprops::OpKind::ToolMoving).engineClsid;

// A positive angle turns counterclockwise seen from +Z; Z passes through unchanged. ArcMove relies
// on this sign both to find the centre and to place its quarter-turn point.
CGPoint3D RotateZ(const CGPoint3D& v, double angle) {
  return {v.X * std::cos(angle) - v.Y * std::sin(angle),
          v.X * std::sin(angle) + v.Y * std::cos(angle), v.Z};
}

}  // namespace

// Makes sure a polyline is open before a move adds vertices, since AddVertex uses polyline_
// unchecked. A change of Z closes the current polyline first, so that each one stays on a single
// level and can later be filed under one depth.
bool CGMachine::StartCuttingMove() {
  if (!drawing_) return false;
  if (polyline_ && std::fabs(P(Known::kCurrentZ)->NumericValueOr(0) - previous_.Z) > kPostTolerance)
    ClosePolyline();
  if (!polyline_) OpenPolyline();
  return polyline_ != nullptr;
}

void CGMachine::AddVertex(const CGPoint3D& p, bool control) {
  auto v = polyline_->Vertices().Add(p.X, p.Y, p.Z, true, !control, false, false, false, false);
  if (control) v->SetArcControl(true);
}

void CGMachine::OpenPolyline() {
  polyline_ = jAddGraphic(&drawing_->Graphics(), 11, "WFW50Polyline");
  if (!polyline_) throw MachineFailure("adding a polyline to the drawing");
  // The starting point is added only if it already lies on the new level. After a plunge from Z 5
  // to Z -2 the polyline starts empty, and its first vertex is the end of the plunge.
  if (std::fabs(previous_.Z - P(Known::kCurrentZ)->NumericValueOr(0)) < kPostTolerance)
    AddVertex(previous_, false);
}

// Only a straight descent, with X and Y unchanged, stores its feed in @MillZFeed. Other linear
// moves store theirs in @NormalFeed. CloseMilling later passes @MillZFeed to the engine as the
// second feed.
bool CGMachine::LinearMove() {
  CGPoint3D now = GetCurrentPoint();
  AddVertex(now, false);
  bool plunge = now.Z < previous_.Z && std::fabs(now.X - previous_.X) < 1e-12 &&
                std::fabs(now.Y - previous_.Y) < 1e-12;
  P(plunge ? "@MillZFeed" : "@NormalFeed")->Assign(*P(Known::kFeed));
  return true;
}

bool CGMachine::ArcMove() {
  const CGPoint3D p = previous_;
  const CGPoint3D e = GetCurrentPoint();
  const bool cw = P(Known::kMoving)->EqualsString("ArcCW");
  CGPoint3D c;
  // The form of an arc follows the words of its own block: centre words, else its radius,
  // else I and J.
  const std::string& words = lineExecutedText_;
  if (words.find("@ArcCenterX") != std::string::npos ||
      words.find("@ArcCenterY") != std::string::npos) {
    c = {P(Known::kArcCenterX)->NumericValueOr(0), P(Known::kArcCenterY)->NumericValueOr(0), p.Z};
  } else if (words.find("@ArcRadius") == std::string::npos) {
    c = p + CGPoint3D(P(Known::kAxisI)->NumericValueOr(0), P(Known::kAxisJ)->NumericValueOr(0), 0);
    P(Known::kAxisI)->SetReal(0);
    P(Known::kAxisJ)->SetReal(0);
  } else {
    const double r = P(Known::kArcRadius)->NumericValueOr(0);
    CGPoint3D chord = e - p;
    chord.Z = 0;
    const double l = chord.Length();
    // A radius cannot describe a full circle: with start and end together there is no chord to
    // give a direction, and the division by l below would fail.
    if (std::fabs(r) < kPostTolerance || l < kPostTolerance) return false;
    if (std::fabs(r) < l / 2 - kPostTolerance) {
      gcode::ReportLibraryError(169, gcode::LibraryString(31) + ExecutingLineText().substr(0, 200));
      return false;
    }
    // Half the chord over the radius is the cosine of the angle between the chord and the line to
    // the centre. From (0,0) to (10,0) with r = 10 this is 0.5, so 60 degrees, and a
    // counterclockwise arc gets its centre at (5, 8.66). The cap at 1 covers a radius that is
    // short of half the chord by less than the tolerance.
    double a = std::acos(std::min(1.0, l / 2 / std::fabs(r)));
    // A positive radius takes the shorter arc, whose centre lies left of the chord when
    // counterclockwise and right when clockwise. A negative radius swaps the side and so selects
    // the longer arc.
    if (cw != (r < 0)) a = -a;
    c = p + RotateZ(chord / l, a) * std::fabs(r);
    c.Z = p.Z;
  }
  CGPoint3D radial = p - c;
  radial.Z = 0;
  // A point a quarter turn from the start in the direction of travel. Stored as a control vertex
  // after the centre, it tells a clockwise arc from a counterclockwise one with the same ends.
  const CGPoint3D m = c + RotateZ(radial, cw ? -kTwoPi / 4 : kTwoPi / 4);
  // An arc that also changes Z goes to thread gathering and adds no vertices to the polyline.
  if (P(Known::kCurrentZ)->Changed && std::fabs(e.Z - p.Z) > kPostTolerance) {
    CGPoint3D a = p - c, b = e - c;
    a.Z = b.Z = 0;
    double t = 0;
    if (a.Length() > 0 && b.Length() > 0) {
      double cosine = std::clamp(Dot(a / a.Length(), b / b.Length()), -1.0, 1.0);
      t = std::acos(cosine);
      // acos gives at most half a turn; a negative cross product means the end lies further round,
      // so t becomes the full counterclockwise angle from start to end.
      if (Cross(a, b).Z < 0) t = kTwoPi - t;
    }
    // Clockwise travel covers the rest of the circle, and coinciding ends count as one whole turn.
    // A clockwise arc with t = 270 degrees sweeps 90, so a Z change of 0.5 gives a pitch of 2.
    const double swept = (cw || t < kPostTolerance) ? kTwoPi - t : t;
    if (swept <= kPostTolerance) return false;
    const double pitch = std::fabs(p.Z - e.Z) / swept * kTwoPi;
    AddHelixArc(c, p.Z, e.Z, a.Length(), pitch, e);
    return true;
  }
  if (polyline_->Vertices().Count() == 0) AddVertex(p, false);
  AddVertex(c, true);
  AddVertex(m, true);
  AddVertex(e, false);
  return true;
}

// Moves the finished polyline into the gathered contours, which share one depth in @FinalZDepth;
// 1e50 there means no depth is set. The member is reset first, so an exception or early return
// leaves no stale open polyline.
void CGMachine::ClosePolyline() {
  if (!polyline_) return;
  auto polyline = polyline_;
  polyline_.reset();
  if (polyline->Vertices().Count() < 2) {
    polyline->Delete();  // a single point cuts nothing
    return;
  }
  CGPoint3D first;
  if (com::Failed(jGetVertexPoint(polyline.get(), 0, first)))
    throw MachineFailure("reading the vertices of graphic " + std::to_string(polyline->ID()));
  const double z0 = first.Z;
  CGProperty* depth = P("@FinalZDepth");
  // Contours gathered at another level must be milled before this one joins them: with -2 stored
  // and a polyline at -4, the -2 operation is closed first.
  if (depth->NumericValueOr(1e50) < 1e40 && std::fabs(depth->NumericValueOr(0) - z0) > kPostTolerance)
    CloseMilling();
  ConnectContours();
  if (contours_
          ->Call("AddMillingContourGraphic",
                 {com::Variant(std::static_pointer_cast<com::Object>(polyline))})
          .ToBool())
    depth->SetReal(z0);
  else
    CloseMilling();
}

bool CGMachine::CloseMilling() {
  if (!blockSetOutput_) return false;
  CGProperty* depth = P("@FinalZDepth");
  if (!contours_ || std::fabs(depth->NumericValueOr(1e50)) > 1e40) return true;
  if (threadMilling_) return CloseThread();
  // The pass depth is the whole distance from material top to contour level: top 0 and depth -3
  // give 3.
  const double pass = P("@MaterialZTop")->NumericValueOr(0) - depth->NumericValueOr(0);
  bool ok = RunEngine(kMillClsid, "DoMill",
                      {{"@Speed", "Speed"},
                       {"@Feed", "Feed"},
                       {"@MillZFeed", "CAM_ToolSecondFeed"},
                       {"@RapidZPlane", "RapidZPlane"},
                       {"@ClearZPlane", "ClearPlaneHeight"},
                       {"@MaterialZTop", "MaterialZTop"},
                       {"@CurToolNumber", "ToolNumber"},
                       {"@FinalZDepth", "FinalZDepth"}},
                      {{"CAM_MillDepthOnPass", com::Variant(pass)}}, false);
  // Back to the no-depth mark even if the engine failed, so the next polyline starts a fresh
  // group.
  depth->SetReal(1e50);
  previousMoveKind_.clear();
  return ok;
}

bool CGMachine::CloseCuttingRun() {
  if (!blockSetOutput_) return false;
  // The open polyline has to join the contours first, or CloseMilling would run without it.
  ClosePolyline();
  return CloseMilling();
}

// Turns the gathered rapid points into a tool move, or discards them when no tool is present, when
// there are fewer than two points, or when editing without @CreateToolMove set to Yes. The run
// state is reset in all these cases.
bool CGMachine::CloseToolMove() {
  if (!blockSetOutput_) return false;
  bool ok = true;
  if (contours_) {
    const bool skip = editing_ && !P("@CreateToolMove")->EqualsString("Yes");
    const int32_t count = contours_->Get("Count").ToI4();
    if (P("@ToolPresent")->EqualsInt(0) || count < 2 || skip)
      contours_->Call("Clear", {com::Variant(true)});
    else
      ok = RunEngine(kToolMoveClsid, "DoToolMove",
                     {{"@FinalZBottom", "FinalZDepth"},
                      {"@Speed", "Speed"},
                      {"@Feed", "Feed"},
                      {"@ClearZPlane", "ClearPlaneHeight"},
                      {"@RapidZPlane", "RapidZPlane"},
                      {"@MaterialZTop", "MaterialZTop"},
                      {"@CurToolNumber", "ToolNumber"}},
                     {}, true);
  }
  previousMoveKind_.clear();
  rapidRun_ = false;
  return ok;
}

void CGMachine::AddHelixArc(const CGPoint3D& centre, double z0, double z1, double radius,
                            double pitch, const CGPoint3D& end) {
  CGProperty* threadPitch = P("@Thread_Pitch");
  const double tp = threadPitch->NumericValueOr(0);
  // Pitch is never negative here, so a sum near zero means neither value is usable; it would also
  // be the divisor in the comparison below.
  if (std::fabs(tp + pitch) < kPostTolerance) return;
  // An arc extends the current thread if radius and centre agree within 0.01 and pitch within 1
  // percent of the sum of both. Pitches 1.5 and 1.52 give 0.0066 and match; 1.5 and 1.6 give 0.032
  // and start a new thread.
  const bool continues = threadMilling_ &&
                         std::fabs(P("@Thread_Radius")->NumericValueOr(0) - radius) <= 0.01 &&
                         std::fabs(tp - pitch) / (tp + pitch) <= 0.01 &&
                         std::fabs(P("@Thread_CenterX")->NumericValueOr(0) - centre.X) <= 0.01 &&
                         std::fabs(P("@Thread_CenterY")->NumericValueOr(0) - centre.Y) <= 0.01;
  if (!continues) {
    // The arc that breaks the match shows on which side the tool leaves the old thread. With
    // centre (0,0) and radius 10, an end at (0,0) means internal and one at (15,0) external. This
    // must be settled before CloseThread, which reads direction and hand, and before the
    // properties are overwritten for the new thread.
    if (threadMilling_) {
      CGPoint3D d = end - CGPoint3D(P("@Thread_CenterX")->NumericValueOr(0),
                                    P("@Thread_CenterY")->NumericValueOr(0), 0);
      d.Z = 0;
      if (d.Length() <= P("@Thread_Radius")->NumericValueOr(0)) {
        P("@Thread_Direction")->SetString("Internal");
        P("@Thread_Hand")
            ->SetString(P("@Thread_Hand")->EqualsString("Right Hand") ? "Left Hand" : "Right Hand");
      } else {
        P("@Thread_Direction")->SetString("External");
      }
      CloseThread();
    } else {
      CloseMoveKind();
    }
    // Raised only after the earlier work is closed, because CloseMilling hands over to CloseThread
    // while this flag is set.
    threadMilling_ = true;
    // Opposite extremes, so the first arc's own Z values replace both limits.
    P("@Thread_ZUp")->SetReal(-1e30);
    P("@Thread_ZDown")->SetReal(1e30);
    P("@Thread_Radius")->SetReal(radius);
    P("@Thread_CenterX")->SetReal(centre.X);
    P("@Thread_CenterY")->SetReal(centre.Y);
    threadPitch->SetReal(pitch);
    P("@Thread_Count")->SetInt(0);
    P("@Thread_Direction")->SetString("External");
  }
  P("@Thread_Hand")->SetString(z0 > z1 ? "Right Hand" : "Left Hand");
  P("@Thread_ZUp")->SetReal(std::max({P("@Thread_ZUp")->NumericValueOr(-1e30), z0, z1}));
  P("@Thread_ZDown")->SetReal(std::min({P("@Thread_ZDown")->NumericValueOr(1e30), z0, z1}));
  P("@Thread_Count")->SetInt(P("@Thread_Count")->IntValue + 1);
}

bool CGMachine::CloseThread() {
  if (!blockSetOutput_) return false;
  bool ok = true;
  // A single helical arc, such as a ramp or lead-in, is not made into a thread; the state below is
  // still cleared and the result is true.
  if (P("@Thread_Count")->IntValue > 1) {
    AddPoint({P("@Thread_CenterX")->NumericValueOr(0), P("@Thread_CenterY")->NumericValueOr(0),
              P("@Thread_ZUp")->NumericValueOr(0)});
    CGProperty* pitch = P("@Thread_Pitch");
    // The pitch is held to the tool's limits where these are numeric. The lower limit is applied
    // last and wins if they conflict. This comes before the diameter, which uses the limited
    // pitch.
    if (P("@ToolMaxPitch")->IsNumeric() &&
        pitch->NumericValueOr(0) > P("@ToolMaxPitch")->NumericValue())
      pitch->SetReal(P("@ToolMaxPitch")->NumericValue());
    if (P("@ToolMinPitch")->IsNumeric() &&
        P("@ToolMinPitch")->NumericValue() > pitch->NumericValueOr(0))
      pitch->SetReal(P("@ToolMinPitch")->NumericValue());
    const double r = P("@Thread_Radius")->NumericValueOr(0);
    const double tool = P("@ToolDiameter")->NumericValueOr(0);
    // The stored radius is that of the tool centre's path. With r = 10, tool 8 and pitch 1.5, an
    // internal thread reaches 20 + 8 = 28. An external one has 20 - 8 = 12 at the tool's edge plus
    // twice the pitch times sin 60 degrees, about 14.6.
    const double diameter =
        P("@Thread_Direction")->EqualsString("Internal")
            ? 2 * r + tool
            : 2 * r - tool + 2 * pitch->NumericValueOr(0) * std::sin(1.0471975511965976);
    double pitchValue = pitch->NumericValueOr(0);
    const double drawing = P(Known::kDrawingCoordFactor)->NumericValueOr(1);
    // Inch tools take threads per inch, the reciprocal of the pitch: 0.05 becomes 20. With a
    // drawing factor of 1 the pitch is in millimetres, so 1.27 gives 0.787, times 25.4 again 20.
    // For millimetre tools in a drawing with a larger factor, 0.05 becomes 1.27.
    if (P("@ToolMeasure")->EqualsString("in")) {
      if (std::fabs(pitchValue) > 0) pitchValue = 1 / pitchValue;
      if (std::fabs(drawing - 1) < kPostTolerance) pitchValue *= 25.4;
    } else if (P("@ToolMeasure")->EqualsString("mm") && drawing > 1) {
      pitchValue *= 25.4;
    }
    ok = RunEngine(kThreadClsid, "DoMillThread",
                   {{"@Thread_ZDown", "FinalZDepth"},
                    {"@Thread_ZUp", "MaterialZTop"},
                    {"@SpindleRotation", "CAM_MillThreadSpindleRotation"},
                    {"@Thread_Direction", "CAM_MillThreadDirection"},
                    {"@Thread_Hand", "CAM_MillThreadHand"},
                    {"@Speed", "Speed"},
                    {"@Feed", "Feed"},
                    {"@ClearZPlane", "ClearPlaneHeight"},
                    {"@RapidZPlane", "RapidZPlane"},
                    {"@CurToolNumber", "ToolNumber"}},
                   {{"CAM_MillThreadDiameter", com::Variant(diameter)},
                    {"CAM_MillThreadPitch", com::Variant(pitchValue)}},
                   false);
  }
  previousMoveKind_.clear();
  threadMilling_ = false;
  return ok;
}
