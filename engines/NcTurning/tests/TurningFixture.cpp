#include "TurningFixture.h"

#include <cmath>

#include "LatheContours.h"
#include "NcJobStoreRegistration.h"

namespace turning::testing {

using com::Variant;

TurningTest::TurningTest() {
  jobstore::RegisterNcJobStore();
  RegisterNcTurning(com::ObjectFactory::Instance());
  app_ = host::Application::Instance();
  d_ = app_->NewDrawing();
  d_->Properties().Set("LinearUnitName", Variant("mm"));
  auto& f = com::ObjectFactory::Instance();
  store_ = f.CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  toolSet_ = f.CreateAs<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  toolSet_->Init();
  store_->AddToolSet(toolSet_);
  toolSet_ = store_->GetToolSet();
  store_->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  store_->SetPropertyByName("CAM_UnitsSystem", Variant(int32_t{2}));
  part_ = f.CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part_->Init();
  part_->SetPropertyByName("CAM_PartName", Variant("Shaft"));
  part_->SetPropertyByName("CAM_PartBlankBodyLength", Variant(100.0));
  part_->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(50.0));
  part_ = store_->InsertPart(part_);
  store_->SelectPartByID(part_->ID(), true);
  auto tool = f.CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(1);
  tool->SetPropByName("Name", Variant("T1"));
  tool->SetPropByName("CAM_ToolSubType", Variant("Turning"));
  tool->SetPropByName("Measure", Variant("mm"));
  tool->SetPropByName("Angle", Variant(55.0));
  tool->SetPropByName("CAM_ToolFrontAngle", Variant(3.0));
  tool->SetPropByName("CAM_ToolCornerRadius", Variant(0.8));
  tool->SetPropByName("CAM_ToolInscribedCircle", Variant(12.7));
  toolSet_->AddTool(tool);
  tool_ = toolSet_->GetToolByPosition(1);
}

TurningTest::~TurningTest() {
  for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
}

std::shared_ptr<Turning> TurningTest::NewEngine() {
  auto e = com::ObjectFactory::Instance().CreateAs<Turning>(kProgId);
  e->SetParameter("CAM_TurningDepthOnPass", Variant(3.0));
  e->SetParameter("CAM_TurningFinishThickness", Variant(0.2));
  e->SetParameter("CAM_TurningSemiFinishThickness", Variant(0.5));
  return e;
}

host::GraphicPtr TurningTest::WorkContour(const Points& pts) {
  host::testing::PolylineBuilder b(d_->Graphics());
  b.MoveTo(pts[0].first, pts[0].second);
  for (size_t i = 1; i < pts.size(); ++i) b.LineTo(pts[i].first, pts[i].second);
  b.Graphic()->SetName("WorkContour");
  return b.Graphic();
}

jobstore::CAMBlockSetPtr TurningTest::Operation(Turning& engine, const Points& pts,
                                                bool* computed) {
  return Operation(engine, WorkContour(pts), computed);
}

jobstore::CAMBlockSetPtr TurningTest::Operation(Turning& engine, const host::GraphicPtr& contour,
                                                bool* computed) {
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(contour);
  auto bs = engine.CreateBlockSet(*set);
  EXPECT_TRUE(bs);
  if (!bs) return nullptr;
  EXPECT_TRUE(store_->InsertBlockSet(bs));
  const bool ok = engine.DoTurning(*bs);
  if (computed) *computed = ok;
  return bs;
}

std::vector<std::string> TurningTest::Texts() const {
  std::vector<std::string> out;
  for (const auto& b : sink_->Boxes()) out.push_back(b.request.text);
  return out;
}

double Area(const host::Graphic& g) {
  const auto& v = g.Vertices().Data();
  double a = 0;
  for (size_t i = 0; i + 1 < v.size(); ++i) a += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
  if (!v.empty()) a += v.back().x * v.front().y - v.front().x * v.back().y;
  return std::fabs(a) / 2;
}

double ContourArea(const geometry::Contour& c) {
  double a = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const auto& s = c.Segm[i];
    a += (s.xyBeg[0] * s.xyEnd[1] - s.xyEnd[0] * s.xyBeg[1]) / 2;
    if (s.IsArc()) {
      const double t = geometry::lathe::ArcSweep(s);
      a += (s.Rot < 0 ? -1 : 1) * s.R * s.R / 2 * (t - std::sin(t));
    }
  }
  return std::fabs(a);
}

}  // namespace turning::testing
