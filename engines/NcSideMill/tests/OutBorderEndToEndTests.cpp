// A side operation round a boss inside an "OutBorder", run end to end through DoMillSide:
// its "Trajectory" graphic and its removed body are compared with a recorded run, so that
// code moved between libraries is seen to give the same toolpath and the same body.
//
// KCAM_RECORD_OUTBORDER=1 rewrites the recording (only when the engine's output is meant to
// change).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "EngineJob.h"
#include "EngineFixture.h"
#include "Boolean3D.h"
#include "Solids.h"

namespace sidemill::testing {
namespace {

using com::Variant;

std::string RecordingPath() {
  const char* src = std::getenv("KCAM_SOURCE_DIR");
  return std::string(src ? src : ".") + "/engines/NcSideMill/tests/golden/outborder-side.txt";
}

// One line per child: its kind, its pen colour and its vertices; then the body's volume.
std::vector<std::vector<double>> Moves(const host::Graphic& trajectory) {
  std::vector<std::vector<double>> out;
  for (const auto& child : const_cast<host::Graphic&>(trajectory).Graphics().Live()) {
    std::vector<double> row{child->TypeName() == "ARC" ? 1.0 : 0.0,
                            static_cast<double>(child->PenColor())};
    for (const auto& p : child->Vertices().Data()) row.insert(row.end(), {p.x, p.y, p.z});
    out.push_back(std::move(row));
  }
  return out;
}

class OutBorderTest : public EngineTest {
 protected:
  void SetUp() override {
    solids::Register();
    solids::RegisterBoolean3D();
    ASSERT_TRUE(part_->GetGraphic());
    testsupport::ReplaceBlock(*part_, {-50, -50, 150, 110, 20});
  }
};

TEST_F(OutBorderTest, ABossInsideAnOutBorderGivesTheRecordedToolpathAndBody) {
  auto engine = NewEngine();
  auto boss = host::testing::AddRectangle(d_->Graphics(), 35, 20, 65, 40);
  auto border = host::testing::AddRectangle(d_->Graphics(), 0, 0, 100, 60);
  border->SetName("OutBorder");
  engine->SetParameter("CAM_MillBoundaryType", Variant("Boss"));
  engine->SetParameter("CAM_MillTrajectoryType", Variant("Spiral"));
  engine->SetParameter("MaterialZTop", Variant(0.0));
  engine->SetParameter("FinalZDepth", Variant(-6.0));
  engine->SetParameter("CAM_MillDepthOnPass", Variant(3.0));
  engine->SetParameter("CAM_MillFinishThickness", Variant(0.5));
  auto bs = MakeBlockSet(*engine, {boss, border}, 1);
  ASSERT_TRUE(bs && store_->InsertBlockSet(bs));
  ASSERT_TRUE(engine->DoMillSide(*bs)) << ::testing::PrintToString(Texts());
  auto op = bs->GetGraphic();
  auto trajectory = op->Graphics().Find("Trajectory");
  auto body = op->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(trajectory && body);
  const auto moves = Moves(*trajectory);
  const double volume = solids::Volume(*body).value_or(-1);
  ASSERT_GT(moves.size(), 10u);
  ASSERT_GT(volume, 0);

  if (std::getenv("KCAM_RECORD_OUTBORDER")) {
    std::ofstream f(RecordingPath());
    f.precision(17);
    f << volume << "\n";
    for (const auto& row : moves) {
      for (size_t i = 0; i < row.size(); ++i) f << (i ? " " : "") << row[i];
      f << "\n";
    }
    GTEST_SKIP() << "recorded " << RecordingPath();
  }
  std::ifstream f(RecordingPath());
  ASSERT_TRUE(f) << RecordingPath();
  double recordedVolume = 0;
  f >> recordedVolume;
  std::vector<std::vector<double>> recorded;
  std::string line;
  std::getline(f, line);
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::vector<double> row;
    for (double d; in >> d;) row.push_back(d);
    recorded.push_back(std::move(row));
  }
  EXPECT_NEAR(volume, recordedVolume, recordedVolume * 1e-9);
  ASSERT_EQ(moves.size(), recorded.size());
  for (size_t k = 0; k < moves.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(moves[k].size(), recorded[k].size());
    EXPECT_EQ(moves[k][0], recorded[k][0]);
    EXPECT_EQ(moves[k][1], recorded[k][1]);
    for (size_t i = 2; i < moves[k].size(); ++i) EXPECT_NEAR(moves[k][i], recorded[k][i], 1e-9);
  }
}

}  // namespace
}  // namespace sidemill::testing
