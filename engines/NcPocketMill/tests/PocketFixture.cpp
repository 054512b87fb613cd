/*
 * Draws contours into the test drawing and turns them into a block set, through an engine, or into
 * a plain pocket job. Engines come from the object factory, so the constructor registers the
 * pocket engine before NewEngine asks for one. MakeBlockSet and JobOf record a failure without
 * stopping the test, so the caller still receives their result.
 */
#include "PocketFixture.h"

#include "PocketValues.h"

namespace pocketmill::testing {

using com::Variant;

PocketTest::PocketTest() {
  RegisterNcPocketMill(com::ObjectFactory::Instance());
}

std::shared_ptr<MillPocket> PocketTest::NewEngine() {
  return com::ObjectFactory::Instance().CreateAs<MillPocket>(kProgId);
}

host::GraphicPtr PocketTest::Poly(const std::vector<std::pair<double, double>>& pts, bool close) {
  host::testing::PolylineBuilder b(d_->Graphics());
  // The first point is read unconditionally, so `pts` must not be empty.
  b.MoveTo(pts[0].first, pts[0].second);
  for (size_t i = 1; i < pts.size(); ++i) b.LineTo(pts[i].first, pts[i].second);
  if (close) b.LineTo(pts[0].first, pts[0].second).Close();
  return b.Graphic();
}

host::GraphicPtr PocketTest::Circle(double x, double y, double r) {
  return host::testing::AddCircle(d_->Graphics(), x, y, r);
}

host::GraphicPtr PocketTest::Text(
    const std::vector<std::vector<std::vector<std::pair<double, double>>>>& letters) {
  auto text = host::testing::AddText(d_->Graphics(), "AB", 0, 0, 60);
  for (const auto& runs : letters) {
    auto child = text->Graphics().Add(11);
    // The last argument is false only for a run's first vertex, which keeps the runs of one letter
    // apart.
    for (const auto& run : runs)
      for (size_t i = 0; i < run.size(); ++i)
        child->Vertices().Add(run[i].first, run[i].second, 0, i != 0);
  }
  return text;
}

std::vector<host::GraphicPtr> PocketTest::MainContours() {
  return {Poly({{0, 0}, {100, 0}, {100, 60}, {0, 60}}), Circle(30, 30, 8), Circle(70, 30, 8)};
}

jobstore::CAMBlockSetPtr PocketTest::MakeBlockSet(MillPocket& engine,
                                                  const std::vector<host::GraphicPtr>& g) {
  engine.SetParameter("ToolNumber", Variant(int32_t{1}));
  engine.SetParameter("Diameter", Variant(10.0));
  engine.SetParameter("FinalZDepth", Variant(-5.0));
  // At 2.5 per pass the depth of 5 takes two passes, whereas Area plans it in one.
  engine.SetParameter("CAM_MillDepthOnPass", Variant(2.5));
  engine.SetParameter("CAM_MillOffsetAmount", Variant(4.0));
  auto bs = engine.CreateBlockSet(*SetOf(g));
  EXPECT_TRUE(bs);
  return bs;
}

PocketArea PocketTest::Area(const std::function<void(PocketArea&)>& edit) {
  return values::Area(edit);
}

PocketJob PocketTest::JobOf(const PocketArea& area, const std::vector<host::GraphicPtr>& g) {
  enginekit::MillTool tool;
  tool.CurToolDiameter = area.toolDiameter;
  tool.CurToolSubType = "Flat End Mill";
  auto job = ReadPocketJob(area, tool, *SetOf(g));
  EXPECT_TRUE(job) << (job ? "" : job.Error().Text());
  // A failed read yields a default job, so later checks run on empty values.
  return job ? std::move(job).Value() : PocketJob{};
}

}  // namespace pocketmill::testing
