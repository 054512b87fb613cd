// The lathe example's stock chain and the "G76" threading cycle: regenerating the turning
// rebuilds every later operation from the stock the one before it left; a "G76" thread is
// written as FANUC's two-block cycle on FANUC-LATHE and as LinuxCNC's own G76 cycle on
// LINUXCNC-LATHE, and one the cycle cannot cut (a taper) makes `kcam gcode` fail without
// writing its output.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "JobCommands.h"
#include "KcamRun.h"
#include "LatheKit.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"

// Named: the program compiles this source in one unit with others that have helpers of
// the same names.
namespace kcamshaftchain {

using namespace kcamtest;

std::shared_ptr<jobstore::NcJobStore> Store() {
  return com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
      jobstore::progid::kNcJobStore);
}

std::vector<host::VertexData> Vertices(const host::GraphicPtr& g) {
  return g ? g->Vertices().Data() : std::vector<host::VertexData>{};
}

double Worst(const std::vector<host::VertexData>& a, const std::vector<host::VertexData>& b) {
  if (a.size() != b.size()) return 1e30;
  double worst = 0;
  for (size_t i = 0; i < a.size(); ++i)
    worst = std::max({worst, std::fabs(a[i].x - b[i].x), std::fabs(a[i].y - b[i].y)});
  return worst;
}

TEST(KcamShaftChain, RegeneratingTheTurningRebuildsEveryLaterOperationInOrder) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  kcamjob::RegisterComponents();
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(Source("examples/shaft.kcd").string());
  auto store = Store();
  const int32_t count = store->GetBlockSetsCount();
  ASSERT_EQ(count, 5);
  std::vector<std::vector<host::VertexData>> stock;
  std::vector<int32_t> paths;
  for (int32_t i = 0; i < count; ++i) {
    auto bs = store->GetBlockSetByInd(i);
    stock.push_back(Vertices(lathekit::OperationChild(*bs, lathekit::kLastPartBlank)));
    ASSERT_FALSE(stock.back().empty()) << "operation " << i + 1;
    paths.push_back(lathekit::OperationChild(*bs, "Trajectory")->ID());
  }
  const auto part = store->GetBlockSetByInd(0)->GetPart();
  const auto blank = Vertices(lathekit::BlankProfile(lathekit::FindBlankBody(part->GetGraphic())));
  ASSERT_TRUE(store->GetBlockSetByInd(0)->Update(true, false));
  // Every follower was rebuilt once, after the one before it, from the stock that one now
  // leaves: which is the stock the file holds for it.
  int32_t previous = 0;
  for (int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE("operation " + std::to_string(i + 1));
    auto bs = store->GetBlockSetByInd(i);
    const int32_t path = lathekit::OperationChild(*bs, "Trajectory")->ID();
    EXPECT_NE(path, paths[static_cast<size_t>(i)]);
    EXPECT_GT(path, previous);
    previous = path;
    EXPECT_LE(Worst(Vertices(lathekit::OperationChild(*bs, lathekit::kLastPartBlank)),
                    stock[static_cast<size_t>(i)]),
              1e-9);
  }
  EXPECT_LE(
      Worst(Vertices(lathekit::BlankProfile(lathekit::FindBlankBody(part->GetGraphic()))), blank),
      1e-9);
  EXPECT_TRUE(sink->Boxes().empty());
  app->CloseDrawing(d);
}

TEST(KcamShaftChain, AThreadingCycleFailsTheProgramOnlyWhereTheControlCannotWriteIt) {
  // Copies of the example whose thread asks for the control's G76 cycle, straight and tapered.
  const fs::path copy = Scratch() / "shaft-g76.kcd", tapered = Scratch() / "shaft-g76-taper.kcd";
  int32_t threadId = 0, threadNumber = 0;
  {
    auto sink = std::make_shared<ui::RecordingSink>();
    ui::ScopedSink scoped(sink);
    kcamjob::RegisterComponents();
    auto app = host::Application::Instance();
    auto d = app->OpenDrawing(Source("examples/shaft.kcd").string());
    auto store = Store();
    for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) {
      auto bs = store->GetBlockSetByInd(i);
      if (bs->GetPropertyByName("OperationType").ToString() != "LatheThread") continue;
      bs->SetPropertyByName("CAM_LatheThreadCycle", com::Variant("G76"));
      threadId = bs->ID();
      threadNumber = i + 1;
    }
    ASSERT_NE(threadId, 0);
    d->Save(copy);
    store->GetBlockSetByInd(threadNumber - 1)
        ->SetPropertyByName("CAM_LatheThreadTaper", com::Variant(0.05));
    d->Save(tapered);
    app->CloseDrawing(d);
  }
  const std::string before = files::ReadFile(copy), beforeTapered = files::ReadFile(tapered);
  const fs::path out = Scratch() / "shaft-g76.nc";
  fs::remove(out);
  Result fanuc = Kcam("gcode " + Quote(tapered) + " --control FANUC-LATHE -o " + Quote(out));
  EXPECT_NE(fanuc.status, 0);
  EXPECT_NE(fanuc.err.find("operation " + std::to_string(threadNumber) + " (LatheThread, ID " +
                           std::to_string(threadId) + ")"),
            std::string::npos)
      << fanuc.err;
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(files::ReadFile(tapered), beforeTapered);

  Result straight = Kcam("gcode " + Quote(copy) + " --control FANUC-LATHE -o " + Quote(out));
  EXPECT_EQ(straight.status, 0) << straight.err;
  ASSERT_TRUE(fs::exists(out));
  // The cycle's two blocks, one after the other.
  const std::string program = files::ReadFile(out);
  const size_t first = program.find(" G76 P");
  ASSERT_NE(first, std::string::npos) << program;
  EXPECT_NE(program.find(" G76 X", first), std::string::npos) << program;
  EXPECT_EQ(files::ReadFile(copy), before);
  fs::remove(out);

  Result linuxcnc = Kcam("gcode " + Quote(copy) + " --control LINUXCNC-LATHE -o " + Quote(out));
  EXPECT_EQ(linuxcnc.status, 0) << linuxcnc.err;
  ASSERT_TRUE(fs::exists(out));
  EXPECT_NE(files::ReadFile(out).find("G76 P"), std::string::npos);
  EXPECT_EQ(files::ReadFile(copy), before);
}

}  // namespace
