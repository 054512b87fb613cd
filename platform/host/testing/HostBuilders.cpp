#include "HostBuilders.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "Curves.h"
#include "MathConstants.h"

namespace host::testing {

namespace {

void PutOnLayer(const GraphicPtr& g, const std::string& layer) {
  if (!layer.empty()) g->SetLayer(layer);
}

}  // namespace

PolylineBuilder::PolylineBuilder(host::Graphics& into, std::string layer)
    : g_(into.Add("WFW50Polyline")) {
  PutOnLayer(g_, layer);
}

PolylineBuilder& PolylineBuilder::MoveTo(double x, double y, double z) {
  g_->Vertices().Add(x, y, z, false);
  x_ = x, y_ = y, z_ = z;
  return *this;
}

PolylineBuilder& PolylineBuilder::LineTo(double x, double y, double z) {
  g_->Vertices().Add(x, y, z, true);
  x_ = x, y_ = y, z_ = z;
  return *this;
}

PolylineBuilder& PolylineBuilder::ArcTo(double x, double y, double cx, double cy, bool ccw, double z) {
  const double twoPi = kcam::kTwoPi;
  double r = std::hypot(x_ - cx, y_ - cy);
  double a0 = std::atan2(y_ - cy, x_ - cx), a1 = std::atan2(y - cy, x - cx);
  double sweep = std::fmod(ccw ? a1 - a0 : a0 - a1, twoPi);
  if (sweep <= 0) sweep += twoPi;
  double mid = a0 + (ccw ? sweep / 2 : -sweep / 2);
  g_->Vertices().Add(cx, cy, z, true, true, true);
  g_->Vertices().Add(cx + r * std::cos(mid), cy + r * std::sin(mid), z, true, true, true);
  g_->Vertices().Add(x, y, z, true);
  x_ = x, y_ = y, z_ = z;
  return *this;
}

PolylineBuilder& PolylineBuilder::Close() {
  g_->Vertices().Close();
  return *this;
}

GraphicPtr AddRectangle(host::Graphics& into, double x0, double y0, double x1, double y1,
                        std::string layer) {
  PolylineBuilder b(into, std::move(layer));
  b.MoveTo(x0, y0).LineTo(x1, y0).LineTo(x1, y1).LineTo(x0, y1).LineTo(x0, y0).Close();
  return b.Graphic();
}

GraphicPtr AddRoundedRectangle(host::Graphics& into, double x0, double y0, double x1, double y1,
                               double r, std::string layer) {
  PolylineBuilder b(into, std::move(layer));
  b.MoveTo(x0 + r, y0).LineTo(x1 - r, y0).ArcTo(x1, y0 + r, x1 - r, y0 + r, true);
  b.LineTo(x1, y1 - r).ArcTo(x1 - r, y1, x1 - r, y1 - r, true);
  b.LineTo(x0 + r, y1).ArcTo(x0, y1 - r, x0 + r, y1 - r, true);
  b.LineTo(x0, y0 + r).ArcTo(x0 + r, y0, x0 + r, y0 + r, true).Close();
  return b.Graphic();
}

GraphicPtr AddCircle(host::Graphics& into, double cx, double cy, double r, std::string layer) {
  auto g = into.AddCircle(cx, cy, 0, cx + r, cy, 0);
  PutOnLayer(g, layer);
  return g;
}

GraphicPtr AddArc(host::Graphics& into, double cx, double cy, double r, double startAngle,
                  double endAngle, bool ccw, std::string layer) {
  auto g = into.Add("ARC");
  auto& v = g->Vertices();
  v.Add(cx, cy, 0, false);
  v.Add(cx + r * std::cos(startAngle), cy + r * std::sin(startAngle), 0, false);
  v.Add(cx + r * std::cos(endAngle), cy + r * std::sin(endAngle), 0, false);
  double beside = startAngle + (ccw ? 0.01 : -0.01);
  v.Add(cx + r * std::cos(beside), cy + r * std::sin(beside), 0, false);
  PutOnLayer(g, layer);
  return g;
}

GraphicPtr AddEllipse(host::Graphics& into, double cx, double cy, double ax, double ay,
                      double ratio) {
  auto g = into.Add("CIRCLE");
  auto& v = g->Vertices();
  v.Add(cx, cy, 0, false);
  v.Add(ax, ay, 0, false);
  v.Add(ax, ay, 0, false);
  g->SetProperty(kAxisRatioProperty, ratio);
  return g;
}

GraphicPtr AddEllipticArc(host::Graphics& into, double cx, double cy, double ax, double ay,
                          double ratio, double t0, double t1) {
  auto g = into.Add("ARC");
  std::array<double, 11> p{cx, cy, 0, ax, ay, 0, ratio, 0, 0, 0, 0};
  auto& v = g->Vertices();
  v.Add(cx, cy, 0, false);
  for (double t : {t0, t1, t0 + 0.01}) {
    Point3 q = CurvePoint(p, t);
    v.Add(q.x, q.y, 0, false);
  }
  v.Add(ax, ay, 0, false);
  g->SetProperty(kAxisRatioProperty, ratio);
  return g;
}

GraphicPtr AddSpline(host::Graphics& into, const std::vector<PathPoint>& fitPoints,
                     int32_t segments) {
  auto g = into.Add("WFW30CURVE");
  if (segments > 0) g->SetProperty(kSplineSegmentsProperty, segments);
  for (const auto& p : fitPoints) g->Vertices().Add(p.x, p.y, p.z, true);
  g->Update();
  return g;
}

GraphicPtr AddText(host::Graphics& into, const std::string& text, double x, double y,
                   double height, std::string layer) {
  auto g = into.Add("TEXT");
  g->Vertices().Add(x, y, 0, false);
  g->SetProperty("Text", text);
  g->SetProperty("TextHeight", height);
  g->SetProperty("TextFont", "DejaVu Sans");
  PutOnLayer(g, layer);
  return g;
}

GraphicPtr AddPartWithStock(Drawing& d, const std::string& name, double x0, double y0, double x1,
                            double y1, double zBottom, double zTop) {
  d.Layers().Add("CAMParts", true, false);
  auto part = d.Graphics().Add("CAM.PART");
  part->SetLayer("CAMParts");
  part->Vertices().Add(0, 0, 0, false);
  part->SetProperty("CAM_PartName", name);
  part->SetProperty("CAM_PartActive", int32_t{1});
  auto blank = part->Graphics().Add("WFW40EXTRUDE");
  blank->SetName("PartBlank");
  blank->SetLayer("CAMParts");
  blank->Vertices().Add(0, 0, zBottom, false);
  blank->Vertices().Add(0, 0, zTop, false);
  AddRectangle(blank->Graphics(), x0, y0, x1, y1);
  blank->Graphics().Item(0)->Move(0, 0, zBottom);
  blank->SetProperty("Solid", int16_t{1});
  blank->SetProperty("Thickness", zTop - zBottom);
  d.GraphicSets().Add("CAMParts", int16_t{1})->AddGraphic(part);
  return part;
}

GraphicPtr AddLine(host::Graphics& into, PathPoint from, PathPoint to, std::string layer) {
  auto g = into.Add("GRAPHIC");
  g->Vertices().Add(from.x, from.y, from.z, false);
  g->Vertices().Add(to.x, to.y, to.z, true);
  PutOnLayer(g, layer);
  return g;
}

GraphicPtr AddGroup(host::Graphics& into, const std::function<void(host::Graphics&)>& addChildren) {
  auto g = into.Add(kGroupGraphicKind);
  if (addChildren) addChildren(g->Graphics());
  return g;
}

GraphicPtr AddDataChild(const GraphicPtr& parent) { return parent->Graphics().Add("DATA"); }

void SetThickness(const GraphicPtr& g, double thickness) { g->SetProperty("Thickness", thickness); }

GraphicPtr AddWidthPolyline(host::Graphics& into, const std::vector<PathPoint>& points) {
  PolylineBuilder b(into);
  for (size_t i = 0; i < points.size(); ++i)
    i == 0 ? b.MoveTo(points[i].x, points[i].y, points[i].z) : b.LineTo(points[i].x, points[i].y, points[i].z);
  auto width = b.Graphic()->Graphics().Add("GRAPHIC");
  width->SetProperty(kInfoProperty, std::string("Line_Width_Cosmetic"));
  return b.Graphic();
}

void SetPlane(const GraphicPtr& g, double tilt) {
  g->SetMatrix(Matrix4::Rotation(tilt, {1, 0, 0}, {0, 0, 0}));
}

int32_t Constrain(Drawing& d, int32_t kind, const std::vector<GraphicPtr>& graphics) {
  std::vector<int32_t> ids;
  for (const auto& g : graphics) ids.push_back(g->ID());
  return d.Constraints().Add(kind, ids);
}

int32_t Coincide(Drawing& d, const GraphicPtr& g1, int32_t i1, const GraphicPtr& g2, int32_t i2) {
  return d.Constraints().AddCoincidence(g1->Vertices().ID(i1), g2->Vertices().ID(i2));
}

std::string Snapshot(const Drawing& d) {
  // The ID counters only grow (an undone graphic keeps its ID used, a vertex its ID), so
  // they are no part of the content compared.
  std::string text = WriteDrawing(d);
  for (const char* counter : {"\"nextId\"", "\"nextVertexId\""}) {
    size_t at = text.find(counter);
    if (at != std::string::npos) text.erase(at, text.find('\n', at) - at);
  }
  return text;
}

std::string SnapshotWithout(const Drawing& d, std::initializer_list<std::string_view> members) {
  auto json = nlohmann::json::parse(Snapshot(d));
  for (std::string_view member : members) json.erase(std::string(member));
  return json.dump(1);
}

}  // namespace host::testing
