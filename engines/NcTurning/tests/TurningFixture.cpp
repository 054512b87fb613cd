#include "TurningFixture.h"

#include <cmath>

#include "EngineJob.h"
#include "LatheContours.h"
#include "NcJobStoreRegistration.h"

namespace turning::testing {

using com::Variant;

TurningTest::TurningTest() {
  jobstore::RegisterNcJobStore();
  RegisterNcTurning(com::ObjectFactory::Instance());
  std::tie(app_, d_, store_, toolSet_, part_) = testsupport::NewLatheJob();
  tool_ = testsupport::AddTool(*toolSet_, 1,
                               {{"Name", Variant("T1")},
                                {"CAM_ToolSubType", Variant("Turning")},
                                {"Measure", Variant("mm")},
                                {"Angle", Variant(55.0)},
                                {"CAM_ToolFrontAngle", Variant(3.0)},
                                {"CAM_ToolCornerRadius", Variant(0.8)},
                                {"CAM_ToolInscribedCircle", Variant(12.7)}});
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
