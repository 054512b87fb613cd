/*
 * Builds the data and objects that the text milling tests share. Plain functions make letters,
 * stroke chains and path values without a drawing, while the fixture's constructor registers the
 * object classes and opens a job with one tool. A test then draws a text, makes an engine, passes
 * both to MakeBlockSet, runs the engine and reads the result with Toolpath. The steps share the
 * drawing, tool set and part that the constructor stores, so registration and job creation come
 * first.
 */
#include "TextFixture.h"

#include "Boolean3D.h"
#include "ContourGeometry.h"
#include "EngineJob.h"
#include "EngineKit.h"
#include "HostBuilders.h"
#include "Levels.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "Solids.h"

namespace textmill::testing {

using com::Variant;

Letter LetterI(double dx) {
  return {{2.01 + dx, 14.93, false},
          {4.03 + dx, 14.93, true},
          {4.03 + dx, 0, true},
          {2.01 + dx, 0, true},
          {2.01 + dx, 14.93, true}};
}

Letter LetterH(double dx) {
  const double pts[][2] = {{2.01, 14.93},  {4.03, 14.93},  {4.03, 8.81}, {11.37, 8.81},
                           {11.37, 14.93}, {13.39, 14.93}, {13.39, 0},   {11.37, 0},
                           {11.37, 7.11},  {4.03, 7.11},   {4.03, 0},    {2.01, 0},
                           {2.01, 14.93}};
  Letter l;
  // The flag is evaluated before the vertex is stored, so the first point alone is pen-up. The 13
  // points give 12 strokes.
  for (const auto& p : pts) l.emplace_back(p[0] + dx, p[1], !l.empty());
  return l;
}

geometry::Contour Strokes(const std::vector<std::pair<double, double>>& pts) {
  geometry::Contour c;
  // N points give N-1 segments; with none or one the contour stays empty.
  for (size_t i = 1; i < pts.size(); ++i) {
    geometry::Segment s = enginekit::MoveLine(pts[i - 1].first, pts[i - 1].second, 0, pts[i].first,
                                              pts[i].second, 0, 1);
    c.AddSegment(s);
  }
  return c;
}

TextPathValues Values(std::vector<double> levels, bool zigZag) {
  TextPathValues v;
  v.rapidZ = 5;
  v.clearZ = 1;
  v.toolDiameter = 0.5;
  v.levels = std::move(levels);
  v.zigZag = zigZag;
  return v;
}

TextTest::TextTest() {
  jobstore::RegisterNcJobStore();
  RegisterNcTextMill(com::ObjectFactory::Instance());
  solids::Register();
  solids::RegisterBoolean3D();
  std::tie(app_, d_, store_, toolSet_, part_) = testsupport::NewMillJob({-10, -10, 30, 30, 10});
  // AddTool dereferences toolSet_, so it has to follow the assignment above.
  AddTool(1, "Flat End Mill", 0.5);
}

host::GraphicPtr TextTest::Text(const std::string& text, const std::vector<Letter>& letters,
                                double x, double y) {
  auto g = host::testing::AddText(d_->Graphics(), text, x, y, 14.93);
  for (const auto& letter : letters) {
    auto child = g->Graphics().Add(11);
    // Letter coordinates are relative to the text, so the text's position is added to each vertex.
    for (const auto& [px, py, pen] : letter) child->Vertices().Add(px + x, py + y, 0, pen);
  }
  return g;
}

std::shared_ptr<MillText> TextTest::NewEngine() {
  return com::ObjectFactory::Instance().CreateAs<MillText>(kProgId);
}

std::shared_ptr<MillText> TextTest::ExampleEngine() {
  auto e = NewEngine();
  e->SetParameter("RapidZPlane", Variant(5.0));
  e->SetParameter("ClearPlaneHeight", Variant(1.0));
  e->SetParameter("MaterialZTop", Variant(0.0));
  e->SetParameter("FinalZDepth", Variant(-0.5));
  // One pass to the depth.
  e->SetParameter("CAM_MillDepthOnPass", Variant(0.5));
  e->SetParameter("CAM_MillEntryMethod", Variant("Plunge"));
  return e;
}

jobstore::CAMToolPtr TextTest::AddTool(int32_t position, const char* subType, double diameter,
                                       const char* measure) {
  return testsupport::AddSizedTool(*toolSet_, position, subType, diameter, measure);
}

std::shared_ptr<host::GraphicSet> TextTest::SetOf(const std::vector<host::GraphicPtr>& graphics) {
  return testsupport::SetOf(*d_, graphics);
}

jobstore::CAMBlockSetPtr TextTest::MakeBlockSet(MillText& engine,
                                                const std::vector<host::GraphicPtr>& gs) {
  engine.SetParameter("ToolNumber", Variant(int32_t{1}));
  auto set = SetOf(gs);
  auto bs = engine.CreateBlockSet(*set);
  // A failed expectation does not stop the test, so a null block set would still reach the caller.
  EXPECT_TRUE(bs);
  return bs;
}

geometry::Contour TextTest::Toolpath(jobstore::CAMBlockSet& bs) {
  geometry::Contour path;
  auto g = bs.GetGraphic();
  // Without a graphic or a trajectory the contour stays empty, and the caller's count of moves
  // fails instead of a null being dereferenced.
  auto t = g ? g->Graphics().Find("Trajectory") : nullptr;
  if (t) {
    EXPECT_TRUE(enginekit::ReadTrajectoryGraphic(*t, path));
  }
  return path;
}

double TextTest::BlankVolume() const {
  auto blank = part_->GetGraphic()->Graphics().Find("PartBlank");
  // -1 stands both for an absent blank and for a volume that could not be computed.
  if (!blank) return -1;
  return solids::Volume(*blank).value_or(-1);
}

std::string CheckText(const std::string& message) {
  return message + "\r\n\r\nPlease, check parameters.";
}

}  // namespace textmill::testing
