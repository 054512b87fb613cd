// The parameter checks before any pass is built, and a toolpath the drawing cannot take.
#include <limits>
#include <string>
#include <vector>

#include "LatheKit.h"
#include "TurningFixture.h"

namespace turning::testing::checks {
namespace {

using com::Variant;

const Points kT1{{40, 30}, {40, 15}, {110, 15}};

// Runs the preparing steps one by one instead of DoTurning, so that CheckParameters is tested on
// its own and any message comes from it.
TEST_F(TurningTest, CheckParametersTable) {
  const std::string check = "\r\n\r\nPlease, check parameters.";
  const std::string outside = "Start Point  must be located outside Part contour.";
  // The start point's X is a diameter and its Z lies along the axis. X 40 at Z 50 is therefore the
  // point (50,20) inside the stock, X 50 at Z 100 is the corner (100,25), and X -20 is y -10 in
  // the mirror image. Z 100.3 with X 50.2 is (100.3,25.1), only 0.32 from the corner and so within
  // the nose radius of 0.8.
  struct Case {
    const char* name;
    // Values are compared with a small tolerance: a depth of 1e-7 counts as zero, and a finish of
    // -0.0000005 still passes while -0.00001 does not.
    std::vector<std::pair<const char*, double>> values;
    std::string text;  // empty: the values pass
  } cases[] = {
      {"fixture values", {}, ""},
      {"feed 0", {{"Feed", 0}}, "Feed value must be more than zero." + check},
      {"speed 0", {{"Speed", 0}}, "Speed value must be more than zero." + check},
      {"depth per pass 1e-7",
       {{"CAM_TurningDepthOnPass", 1e-7}},
       "Depth/Pass value must be more than zero." + check},
      {"finish a hair below 0", {{"CAM_TurningFinishThickness", -0.0000005}}, ""},
      {"finish -0.00001",
       {{"CAM_TurningFinishThickness", -0.00001}},
       "Finish Amount value must be more or equal to zero." + check},
      {"no semi-finish with a finish above it",
       {{"CAM_TurningFinishThickness", 0.7}, {"CAM_TurningSemiFinishThickness", 0}},
       ""},
      {"semi-finish 0.6 over finish 0.5",
       {{"CAM_TurningFinishThickness", 0.5}, {"CAM_TurningSemiFinishThickness", 0.6}},
       ""},
      {"semi-finish equal to finish",
       {{"CAM_TurningFinishThickness", 0.5}, {"CAM_TurningSemiFinishThickness", 0.5}},
       "SemiFinish Amount value must be more than Finish Amount or equal to zero." + check},
      {"start point inside the blank",
       {{"CAM_TurningStartPointZ", 50}, {"CAM_TurningStartPointX", 40}},
       outside + check},
      {"start point on the blank's outline",
       {{"CAM_TurningStartPointZ", 100}, {"CAM_TurningStartPointX", 50}},
       outside + check},
      {"start point inside the blank's mirror image",
       {{"CAM_TurningStartPointZ", 50}, {"CAM_TurningStartPointX", -20}},
       outside + check},
      {"start point outside but within the nose radius of the corner",
       {{"CAM_TurningStartPointZ", 100.3}, {"CAM_TurningStartPointX", 50.2}},
       outside + check},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = NewEngine();
    for (const auto& [key, value] : c.values) e->SetParameter(key, Variant(value));
    auto set = d_->CreateGraphicSet();
    set->AddGraphic(WorkContour(kT1));
    auto bs = e->CreateBlockSet(*set);
    ASSERT_TRUE(bs);
    // The tool comes first because DefineWorkArea offsets the contour by its nose radius; the
    // start point check in turn needs the stock that DefineWorkArea reads.
    ASSERT_TRUE(e->ReadToolData(*bs));
    ASSERT_EQ(e->DefineWorkArea(*bs, *set), 0);
    sink_->Clear();
    EXPECT_EQ(e->CheckParameters(), c.text.empty());
    if (c.text.empty()) {
      EXPECT_TRUE(sink_->Boxes().empty());
      continue;
    }
    ASSERT_EQ(sink_->Boxes().size(), 1u);
    EXPECT_EQ(sink_->Boxes()[0].request.text, c.text);
    EXPECT_EQ(sink_->Boxes()[0].request.title, "NcTurning function cannot be performed.");
  }
}

// A drawing that takes no more graphics (its graphic IDs are used up) cannot hold the
// toolpath or the stock outlines: the run says so, answers false and writes nothing, the
// graphics it had made already included.
TEST_F(TurningTest, AToolpathTheDrawingCannotTakeIsReportedAndNothingIsWritten) {
  // How many graphics a run of T1 makes.
  int32_t needed = 0;
  {
    auto e = NewEngine();
    auto set = d_->CreateGraphicSet();
    set->AddGraphic(WorkContour(kT1));
    auto bs = e->CreateBlockSet(*set);
    ASSERT_TRUE(bs && store_->InsertBlockSet(bs));
    // Read after the operation is stored, so that the difference counts only the graphics made by
    // the run.
    const int32_t first = d_->NextID();
    ASSERT_TRUE(e->DoTurning(*bs));
    needed = d_->NextID() - first;
    store_->RemoveBlockSetByID(bs->ID());
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    auto& v = lathekit::FindBlankBody(part_->GetGraphic())->Vertices();
    v.Clear();
    // The trial run has cut the stock, so its outline is put back before the real runs; the area
    // check below confirms the full 100 x 25.
    for (auto [x, y] : Points{{0, 0}, {100, 0}, {100, 25}, {0, 25}, {0, 0}}) v.Add(x, y, 0);
    ASSERT_NEAR(Area(*lathekit::BlankProfile(lathekit::FindBlankBody(part_->GetGraphic()))), 2500,
                1e-6);
  }
  // The path alone has 31 moves, and a run must need more graphics than that.
  ASSERT_GT(needed, 31);
  // The operations are made first. The drawing never hands an ID out twice, so the first
  // run, one graphic short, leaves the second none at all.
  std::vector<jobstore::CAMBlockSetPtr> ops;
  // Creating an operation uses up IDs too, so both must exist before the supply is cut down.
  for (int k = 0; k < 2; ++k) {
    auto set = d_->CreateGraphicSet();
    set->AddGraphic(WorkContour(kT1));
    ops.push_back(NewEngine()->CreateBlockSet(*set));
    ASSERT_TRUE(ops.back() && store_->InsertBlockSet(ops.back()));
  }
  auto spare = d_->Graphics().Add("WFW50Polyline");
  spare->Vertices().Add(-50, -50, 0);
  // Moves the ID counter close to its limit. The next ID becomes the maximum - needed + 1, so the
  // first run can make nearly all its graphics and fails on the last, after much has already been
  // added that must be taken back.
  ASSERT_TRUE(d_->ChangeGraphicID(spare, std::numeric_limits<int32_t>::max() - needed));
  ASSERT_EQ(d_->NextID(), std::numeric_limits<int32_t>::max() - needed + 1);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "one graphic short" : "no graphic at all");
    auto e = NewEngine();
    auto& bs = ops[k];
    // Taken anew for each run, so the second is compared with the drawing as the first one left
    // it.
    const std::string before = host::testing::Snapshot(*d_);
    sink_->Clear();
    EXPECT_FALSE(e->DoTurning(*bs));
    EXPECT_EQ(e->ToolPath.NumSegm, 31) << "computed in full before anything is written";
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), "The toolpath could not be written into the drawing.");
    EXPECT_EQ(sink_->Boxes().back().request.title, "NcTurning function cannot be performed.");
    EXPECT_FALSE(bs->GetGraphic()->Graphics().Find("Trajectory"));
    EXPECT_FALSE(lathekit::OperationChild(*bs, lathekit::kRemovedMaterial));
    EXPECT_NEAR(Area(*lathekit::BlankProfile(lathekit::FindBlankBody(part_->GetGraphic()))), 2500,
                1e-6);
    // DefineWorkArea only keeps the orientation it decides in orientationToWrite, so a run that
    // fails while writing must leave the tool unbound.
    EXPECT_TRUE(tool_->GetPropByName("CAM_ToolOrientation").ToString().empty());
    EXPECT_EQ(host::testing::Snapshot(*d_), before);
  }
}

}  // namespace
}  // namespace turning::testing::checks
