// A contour chained by "CAMContour.ByChain" round a 40 x 30 rectangle drawn as four
// separate lines, pocketed by "NcPocketMill.MillPocket" through the committer every
// operation command uses, saved, written by `kcam gcode --control LINUXCNC`, read back by
// LinuxCNC's interpreter and judged by the machining check: inside the rectangle, all of
// it cut, down to the final depth.
#include <gtest/gtest.h>

#include "ByChain.h"
#include "PocketJob.h"
#include "PocketProgram.h"

namespace {

using namespace kcamtest;
using namespace cmdkit::testing;

// The rectangle as four lines, chained by the command, and the stored contour.
host::GraphicPtr ChainRectangle(PocketJob& job, host::testing::ScriptedHost& host) {
  job.rectangle->Delete();
  auto& g = job.drawing->Graphics();
  host::testing::AddLine(g, {kPocketX0, kPocketY0}, {kPocketX1, kPocketY0});
  host::testing::AddLine(g, {kPocketX1, kPocketY0}, {kPocketX1, kPocketY1});
  host::testing::AddLine(g, {kPocketX1, kPocketY1}, {kPocketX0, kPocketY1});
  host::testing::AddLine(g, {kPocketX0, kPocketY1}, {kPocketX0, kPocketY0});
  chaincmd::RegisterNcContourChainCmd();
  host.Register(chaincmd::kByChainProgId);
  EXPECT_TRUE(host.Run(chaincmd::kByChainPath));
  host.Click(host::Point3{50, kPocketY0, 0});
  host.Click(host::Point3{60, kPocketY0, 0});
  for (const auto& c : g.Live())
    if (c->Layer() == "CAMContours") return c;
  return nullptr;
}

fs::path SaveChainedPocket() {
  PocketDriver run;
  auto contour = ChainRectangle(run.job, run.host);
  EXPECT_TRUE(contour);
  if (!contour) return {};
  EXPECT_TRUE(contour->Closed());
  auto engine = examples::Create<engines::OperationEngine>("NcPocketMill.MillPocket");
  const auto result = cmdkit::CommitOperation(run.job.drawing, *engine, *run.job.store, run.host.AppPtr(),
                                              PocketRequest(contour));
  EXPECT_FALSE(std::holds_alternative<cmdkit::CommitFailure>(result));
  EXPECT_EQ(run.job.store->GetBlockSetsCount(), 1);
  fs::path path = Scratch() / "chain-pocket.kcd";
  run.job.drawing->Save(path);
  return path;
}

TEST(KcamChainContour, TheChainedRectangleIsPocketedAndCutInTheInterpreter) {
  const fs::path drawing = SaveChainedPocket();
  ASSERT_FALSE(drawing.empty());
  ExpectPocketProgramCuts(drawing, machining::RectRing(kPocketX0, kPocketY0, kPocketX1, kPocketY1),
                          kPocketToolDiameter, kPocketFinalZ, "chain.ngc");
}

}  // namespace
