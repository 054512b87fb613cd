/*
 * Builds the job that the grooving tests run against and the small drawing helpers they share. The
 * constructor registers the components and creates the job; NewEngine, Operation and Prepare then
 * take a contour from points to a prepared work area. FlatBlank changes the part's stock and has
 * to be called before the engine reads it.
 */
#include "GrooveFixture.h"

#include "EngineJob.h"
#include "NcJobStoreRegistration.h"

namespace grooving::testing {

using com::Variant;

GrooveTest::GrooveTest() {
  jobstore::RegisterNcJobStore();
  RegisterNcGrooving(com::ObjectFactory::Instance());
  std::tie(app_, d_, store_, toolSet_, part_) = testsupport::NewLatheJob();
  tool_ = testsupport::AddTool(*toolSet_, 1,
                               {{"Name", Variant("T1")},
                                {"CAM_ToolSubType", Variant("Groove")},
                                {"Measure", Variant("mm")},
                                {"CAM_ToolWidth", Variant(4.0)},
                                {"CAM_ToolCornerRadius", Variant(0.4)}});
}

std::shared_ptr<Groove> GrooveTest::NewEngine() {
  // Creation goes by program id, so it relies on the registration done in the constructor.
  auto e = com::ObjectFactory::Instance().CreateAs<Groove>(kProgId);
  e->SetParameter("CAM_TurningDepthOnPass", Variant(2.0));
  e->SetParameter("CAM_TurningFinishThickness", Variant(0.2));
  return e;
}

host::GraphicPtr GrooveTest::WorkContour(const Points& pts) {
  // The contour is drawn in the drawing itself and left open, whereas the blank is drawn under the
  // part's graphic.
  host::testing::PolylineBuilder b(d_->Graphics());
  b.MoveTo(pts[0].first, pts[0].second);
  for (size_t i = 1; i < pts.size(); ++i) b.LineTo(pts[i].first, pts[i].second);
  b.Graphic()->SetName("WorkContour");
  return b.Graphic();
}

jobstore::CAMBlockSetPtr GrooveTest::Operation(Groove& engine, const Points& pts) {
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(WorkContour(pts));
  auto bs = engine.CreateBlockSet(*set);
  EXPECT_TRUE(bs);
  // A refused block set is reported here and returned as null, so callers must test the result
  // before using it.
  if (bs) {
    EXPECT_TRUE(store_->InsertBlockSet(bs));
  }
  return bs;
}

int32_t GrooveTest::Prepare(Groove& e, const Points& pts) {
  auto bs = Operation(e, pts);
  // The blade is read before the area is prepared. A missing operation also gives -2.
  if (!bs || !e.ReadToolData(*bs)) return -2;
  return e.PrepareWorkArea(*bs, *bs->ContourGraphics());
}

void GrooveTest::FlatBlank(const Points& pts, bool close) {
  // The old blank goes first, so the part holds one blank however often this is called. A blank
  // must exist, since the result is used unchecked.
  lathekit::FindBlankBody(part_->GetGraphic())->Delete();
  host::testing::PolylineBuilder b(part_->GetGraphic()->Graphics());
  b.MoveTo(pts[0].first, pts[0].second);
  for (size_t i = 1; i < pts.size(); ++i) b.LineTo(pts[i].first, pts[i].second);
  if (close) b.Close();
  b.Graphic()->SetName("PartBlank");
}

Points Vertices(const geometry::Contour& c) {
  Points p;
  if (c.NumSegm == 0) return p;
  // Three joined segments give four vertices. Later segment starts are not looked at, so a gap in
  // the chain does not show.
  p.emplace_back(c.Segm[0].xyBeg[0], c.Segm[0].xyBeg[1]);
  for (const auto& s : c.Segm) p.emplace_back(s.xyEnd[0], s.xyEnd[1]);
  return p;
}

void ExpectPath(const geometry::Contour& c, const Points& want, double tol) {
  const Points got = Vertices(c);
  // The sizes must agree first, as the loop indexes both lists by the expected count.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, tol) << "vertex " << i;
    EXPECT_NEAR(got[i].second, want[i].second, tol) << "vertex " << i;
  }
}

}  // namespace grooving::testing
