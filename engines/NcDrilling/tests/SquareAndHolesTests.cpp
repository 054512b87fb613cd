// The machine's golden milling job with its drilling operation made by the real engine: the
// square stays the hand-made fixture, the holes are picked, computed and written, and the
// program is the golden one byte for byte.
#include <gtest/gtest.h>

#include "Boolean3D.h"
#include "Drill.h"
#include "MachineFixture.h"
#include "MessageSink.h"
#include "NcPostApi.h"
#include "ScopedConfigDir.h"
#include "Solids.h"
#include "TestSupport.h"

namespace {

using namespace machinetest;
using namespace testsupport;

// Runs the drilling engine and the post-processor on one job. Members are built in declaration
// order, before the constructor's body: sink has to stay ahead of scopedSink, which is initialised
// from it, and job comes after the folders and the sink, so it is also destroyed before them.
class SquareAndHolesTest : public ::testing::Test {
 protected:
  SquareAndHolesTest() {
    solids::Register();
    solids::RegisterBoolean3D();
    drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
  }
  void TearDown() override {
    // The machine goes before the system it was created from. gtest also calls TearDown after a
    // failed ASSERT, when either pointer may still be null.
    gcMachineDispose(machine);
    gcGCodeSystemExDispose(system);
    gcClearErrInfo();
  }
  // Block set 2 of the golden job, picked over its two holes and computed by the drilling
  // engine.
  CAMBlockSetPtr Holes() {
    // Only a missing block set returns null. Other failures are recorded with EXPECT and the set
    // is still returned, because ASSERT cannot be used in a function that returns a value.
    auto set = job.drawing->CreateGraphicSet();
    // The points are added in drilling order: the expected path visits X 15 first and then X 35.
    for (auto [x, y] : {std::pair{15.0, 25.0}, std::pair{35.0, 25.0}})
      set->AddGraphic(job.drawing->Graphics().AddPoint(x, y, 0));
    auto e = com::ObjectFactory::Instance().CreateAs<drilling::Drill>(drilling::kProgId);
    // Tool 2 is the 6 mm twist drill that the test puts in the tool set, so AddToolSet has to run
    // before this function. The second peck of 5 leaves no trace in the path, as G81 feeds to the
    // bottom in one move.
    const std::pair<const char*, Variant> values[] = {{"ToolNumber", Variant(int32_t{2})},
                                                      {"CAM_DrillCicle", Variant("G81")},
                                                      {"CAM_DrillFirstPeck", Variant(0.0)},
                                                      {"CAM_DrillSecondPeck", Variant(5.0)},
                                                      {"CAM_DrillLastPeck", Variant(0.0)},
                                                      {"Speed", Variant(1200.0)},
                                                      {"Feed", Variant(150.0)}};
    for (const auto& [name, value] : values) EXPECT_TRUE(e->SetParameter(name, value)) << name;
    auto bs = e->CreateBlockSet(*set);
    EXPECT_TRUE(bs);
    if (!bs) return nullptr;
    EXPECT_TRUE(e->Do(*bs)) << Texts();
    bs->SetPropertyByName("OperationGroupName", Variant("Holes"));
    bs->SetPropertyByName("OperationNumber", Variant(int32_t{2}));
    EXPECT_TRUE(job.store->InsertBlockSet(bs));
    return bs;
  }

  // Joins the texts of all recorded boxes, so that a failed check prints what the engine
  // complained about.
  std::string Texts() const {
    std::string all;
    for (const auto& box : sink->Boxes()) all += box.request.text + "\n";
    return all;
  }

  settings::ScopedConfigDir config;
  TraceFolder trace;
  CamFolder cam;
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scopedSink{sink};
  Job job;
  CGCodeSystem* system = nullptr;
  CGMachine* machine = nullptr;
};

TEST_F(SquareAndHolesTest, TheRealDrillingEngineGivesTheGoldenProgram) {
  auto part = job.AddPart();
  job.store->SelectPartByID(part->ID(), true);
  job.AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}});
  auto square = job.Square(1);
  auto holes = Holes();
  ASSERT_TRUE(holes);
  EXPECT_TRUE(sink->Boxes().empty()) << Texts();

  // The seven moves the machine's fixture draws by hand, now the engine's.
  struct Move {
    int32_t colour;
    Pt a, b;
  };
  // Red marks the two feeds to -20 and yellow the other moves. Two holes give 3 * 2 + 1 = 7 moves,
  // with the link between them at the clear height of 2.5.
  const Move want[] = {
      {kYellow, {15, 25, 20}, {15, 25, 2.5}},  {kRed, {15, 25, 2.5}, {15, 25, -20}},
      {kYellow, {15, 25, -20}, {15, 25, 2.5}}, {kYellow, {15, 25, 2.5}, {35, 25, 2.5}},
      {kRed, {35, 25, 2.5}, {35, 25, -20}},    {kYellow, {35, 25, -20}, {35, 25, 2.5}},
      {kYellow, {35, 25, 2.5}, {35, 25, 20}}};
  const auto moves = holes->GetToolPathGraphics()->Live();
  // Has to stop the test on a mismatch, since the loop below indexes want by the number of moves
  // found.
  ASSERT_EQ(moves.size(), std::size(want));
  for (size_t k = 0; k < moves.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(moves[k]->PenColor(), want[k].colour);
    ASSERT_EQ(moves[k]->Vertices().Count(), 2);
    const auto a = moves[k]->Vertices().Item(0), b = moves[k]->Vertices().Item(1);
    EXPECT_NEAR(a->X(), want[k].a.x, 1e-12);
    EXPECT_NEAR(a->Y(), want[k].a.y, 1e-12);
    EXPECT_NEAR(a->Z(), want[k].a.z, 1e-12);
    EXPECT_NEAR(b->X(), want[k].b.x, 1e-12);
    EXPECT_NEAR(b->Y(), want[k].b.y, 1e-12);
    EXPECT_NEAR(b->Z(), want[k].b.z, 1e-12);
  }

  system = gcGCodeSystemExCreate("FANUC");
  ASSERT_NE(system, nullptr);
  machine = gcMachineCreate(system);
  Generator gen(machine);
  gen.Begin(true, 1234, "Square and holes");
  // The square is added before the holes, which fixes the order of the operations in the program
  // text.
  EXPECT_EQ(gen.Add(square), 1);
  EXPECT_EQ(gen.Add(holes), 1);
  gen.End();
  EXPECT_TRUE(ErrorEntries().empty()) << ::testing::PrintToString(ErrorEntries());
  EXPECT_EQ(gen.text, ReadText(fs::path(KCAM_TEST_GOLDEN_DIR) / "square-and-holes.FANUC.nc"));
  // The graphics fetched before generation are read again here: the first move carries the program
  // line of its hole, with X15 Y25, bottom -20 and plane 2.5.
  EXPECT_EQ(moves[0]->GetProperty("Info").ToString(), "30:N230 G99 G81 X15. Y25. Z-20. R2.5\r\n");
}

}  // namespace
