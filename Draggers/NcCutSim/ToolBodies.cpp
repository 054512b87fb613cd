#include "ToolBodies.h"

#include <cmath>
#include <set>

#include "CAMProps.h"
#include "ContourGeometry.h"
#include "Drawing.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "RunCleanup.h"

namespace cutsim {

namespace {

constexpr double kProfileTol = 1e-5;   // closing gap and least drawn line
constexpr double kLeastRadius = 1e-6;  // arcs of no larger radius and short chord are dropped
constexpr double kLargestCoordinate = 1e6;
constexpr double kPi = 3.14159265358979;

// Reads one field; a property that is missing or does not convert leaves it as it was.
template <class T, class Convert>
void LoadField(const ToolPropertyReader& read, std::string_view key, T& field, Convert convert) {
  try {
    const com::Variant v = read(key);
    if (!v.IsEmpty() && !v.IsNull()) field = convert(v);
  } catch (...) {
  }
}
void LoadText(const ToolPropertyReader& read, std::string_view key, std::string& field) {
  LoadField(read, key, field, [](const com::Variant& v) { return v.ToString(); });
}
void LoadNumber(const ToolPropertyReader& read, std::string_view key, double& field) {
  LoadField(read, key, field, [](const com::Variant& v) { return v.ToDouble(); });
}
void LoadFlag(const ToolPropertyReader& read, std::string_view key, bool& field) {
  LoadField(read, key, field, [](const com::Variant& v) { return v.ToBool(); });
}

geometry::Segment LineSegment(double x1, double y1, double x2, double y2) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x1, y1, 0};
  s.xyEnd = {x2, y2, 0};
  geometry::LineLengthAngle(x1, y1, x2, y2, s.L, s.Alp[0]);
  return s;
}

// The drawing unit as the tool conversion reads it: the inch sign counts as "in".
std::string DrawingUnit(host::Graphics& graphics) {
  try {
    host::Drawing* d = graphics.DrawingPtr();
    if (!d) return {};
    const com::Variant v = d->Properties().Get("LinearUnitName");
    std::string unit = v.IsString() ? v.ToString() : std::string();
    return unit == "\"" ? "in" : unit;
  } catch (...) {
    return {};
  }
}

ToolPropertyReader StoreTool(int32_t toolNumber) {
  auto store =
      com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  if (!store) return {};
  auto toolSet = store->GetToolSet();
  if (!toolSet) return {};
  auto tool = toolSet->GetToolByPosition(toolNumber);
  if (!tool) return {};
  return [tool](std::string_view key) { return tool->GetPropByName(key); };
}

}  // namespace

LatheToolData LoadLatheToolData(const ToolPropertyReader& read) {
  LatheToolData d;
  LoadText(read, "CAM_ToolType", d.ToolType);
  LoadText(read, "CAM_ToolSubType", d.ToolSubType);
  LoadText(read, "Measure", d.Measure);
  LoadNumber(read, "Angle", d.Angle);
  LoadNumber(read, "CAM_ToolFrontAngle", d.FrontAngle);
  LoadNumber(read, "CAM_ToolCornerRadius", d.CornerRadius);
  LoadNumber(read, "CAM_ToolWidth", d.Width);
  LoadNumber(read, "CAM_ToolInscribedCircle", d.InscribedCircle);
  LoadText(read, "CAM_ToolHand", d.Hand);
  d.HolderWidth = 0;
  d.OverallLength = 0;
  LoadNumber(read, "CAM_ToolOverallLength", d.OverallLength);
  LoadNumber(read, "CAM_ToolHeadLength", d.HeadLength);
  LoadNumber(read, "CAM_ToolHeight", d.Height);
  LoadFlag(read, "CAM_ToolIsSide", d.IsSide);
  LoadNumber(read, "Diameter", d.Diameter);
  LoadNumber(read, "Flute_Length", d.FluteLength);
  LoadNumber(read, "CAM_ToolTopDiameter", d.TopDiameter);
  LoadNumber(read, "CAM_ToolBottomDiameter", d.BottomDiameter);
  return d;
}

bool ConvertToolLengths(LatheToolData& d, std::string_view drawingUnit) {
  if (d.Measure.empty() || drawingUnit.empty()) return true;
  const auto from = camprops::LinearUnitFactor(d.Measure);
  const auto to = camprops::LinearUnitFactor(drawingUnit);
  if (!from || !to) return false;
  const double f = *from / *to;
  if (f == 1) return true;
  for (double* v :
       {&d.CornerRadius, &d.Width, &d.InscribedCircle, &d.HolderWidth, &d.OverallLength,
        &d.HeadLength, &d.Height, &d.Diameter, &d.FluteLength, &d.TopDiameter, &d.BottomDiameter})
    *v *= f;
  return true;
}

bool OutlineIsSound(const geometry::Contour& profile) {
  auto sound = [](const std::array<double, 3>& p) {
    for (double c : p)
      if (!std::isfinite(c) || std::fabs(c) > kLargestCoordinate) return false;
    return true;
  };
  for (int32_t i = 0; i < profile.NumSegm; ++i) {
    const auto& s = profile.Segm[i];
    if (!sound(s.xyBeg) || !sound(s.xyEnd)) return false;
    if ((s.IsArc() || s.IsCircle()) && (!sound(s.xyCent) || !std::isfinite(s.R))) return false;
  }
  return profile.NumSegm > 0;
}

host::GraphicPtr MakeToolProfilePolyline(geometry::Contour& profile, host::Graphics& graphics) {
  const int32_t n = profile.NumSegm;
  if (n <= 0) return nullptr;
  geometry::Segment& first = profile.Segm[0];
  geometry::Segment& last = profile.Segm[n - 1];
  bool closed = false;
  if (std::fabs(last.xyEnd[0] - first.xyBeg[0]) < kProfileTol &&
      std::fabs(last.xyEnd[1] - first.xyBeg[1]) < kProfileTol) {
    last.xyEnd[0] = first.xyBeg[0];
    last.xyEnd[1] = first.xyBeg[1];
    closed = true;
  }
  if (first.IsCircle())
    return graphics.AddCircle(first.xyCent[0], first.xyCent[1], 0, first.xyCent[0] + first.R,
                              first.xyCent[1], 0);
  auto g = graphics.Add("WFW50Polyline");
  auto& v = g->Vertices();
  v.Add(first.xyBeg[0], first.xyBeg[1], 0);
  for (int32_t i = 0; i < n; ++i) {
    const geometry::Segment& s = profile.Segm[i];
    const double plane = std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
    if (s.IsLine()) {
      if (plane >= kProfileTol) v.Add(s.xyEnd[0], s.xyEnd[1], 0);
    } else if (s.IsArc()) {
      if (!(plane < kProfileTol && s.R <= kLeastRadius)) geometry::AddArcVertices(v, s);
    }
  }
  if (closed) g->SetClosed(true);
  g->Update();
  g->SetPenColor(0);
  g->SetPenWidth(0);
  g->Draw();
  return g;
}

host::GraphicPtr BuildTwistDrillBody(LatheToolData& d, host::Graphics& graphics) {
  if (!(d.Diameter >= 1e-6)) return nullptr;
  if (d.FluteLength < d.Diameter) d.FluteLength = d.Diameter * 5;
  if (d.Angle < 90) d.Angle = 120;
  d.Angle = d.Angle * kPi / 180;
  const double D = d.Diameter, F = d.FluteLength, a = D / 2 * std::cos(d.Angle / 2);
  geometry::Contour profile;
  profile.Segm = {LineSegment(0, 0, a, D / 2), LineSegment(a, D / 2, 1.5 * F, D / 2),
                  LineSegment(1.5 * F, D / 2, 1.5 * F, 0), LineSegment(1.5 * F, 0, 0, 0)};
  profile.NumSegm = 4;
  if (!OutlineIsSound(profile)) return nullptr;
  auto outline = MakeToolProfilePolyline(profile, graphics);
  if (!outline) return nullptr;
  outline->SetPenWidth(0);
  auto spin = graphics.Add("WFW40SPIN");
  auto taken = graphics.Remove(outline->Index());
  spin->Graphics().AddGraphic(taken);
  spin->Vertices().Add(0, 0, 0);
  spin->Vertices().Add(1.5 * F, 0, 0);
  spin->Update();
  spin->SetPenWidth(0);
  return spin;
}

CreateToolGraphic::CreateToolGraphic(SimulatorState& state, ToolSource readTool)
    : state_(state), readTool_(std::move(readTool)) {}

host::GraphicPtr CreateToolGraphic::Build(host::Graphics& graphics) {
  ToolPropertyReader read =
      readTool_ ? readTool_(state_.SimToolNumber) : StoreTool(state_.SimToolNumber);
  if (!read) return nullptr;
  data_ = LoadLatheToolData(read);
  if (!ConvertToolLengths(data_, DrawingUnit(graphics))) return nullptr;
  if (data_.ToolSubType == "Twist Drill") return BuildTwistDrillBody(data_, graphics);
  // The turning, grooving and threading bodies are not built yet.
  return nullptr;
}

host::GraphicPtr CreateToolGraphic::CreateToolContour() {
  if (!state_.SimDrawingGraphics) return nullptr;
  host::Graphics& graphics = *state_.SimDrawingGraphics;
  std::set<int32_t> before;
  for (const auto& g : graphics.Live()) before.insert(g->ID());
  host::GraphicPtr body;
  try {
    body = Build(graphics);
  } catch (...) {
    body = nullptr;
  }
  if (body) return body;
  // A builder that gave up leaves nothing of its work in the user's drawing.
  try {
    for (const auto& g : graphics.Live())
      if (!before.count(g->ID())) g->Delete();
  } catch (...) {
  }
  return nullptr;
}

}  // namespace cutsim
