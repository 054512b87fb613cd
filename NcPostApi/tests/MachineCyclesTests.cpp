// Fixed cycles of an executed G program become operations of the job, through recording
// stand-ins for the contour collection and the drilling engine.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

#include "EngineKit.h"
#include "FanucModal.h"
#include "HostObjects.h"
#include "MachineFixture.h"
#include "MessageSink.h"
#include "Mill.h"
#include "NcPostApi.h"
#include "TestSupport.h"

namespace {

using namespace machinetest;
using namespace testsupport;

// Answers the calls the machine makes on its contour collection and keeps what passes through in
// two lists. `graphics` is the current collection and is emptied by "Clear"; `made` keeps a
// pointer to each graphic that was added, so a test can still look at a cycle point or polyline
// after the collection has been emptied. Names not handled here go to the base class.
class RecordingContours : public com::Object {
 public:
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name == "CreateContourGraphicFromPoint3D") {
      // The arguments are the drawing and then X, Y and Z. The point really goes into that
      // drawing, which is what lets a test ask later whether it is still there or was deleted.
      auto drawing = args.at(0).ToObjectAs<host::Drawing>();
      auto g = drawing->Graphics().AddPoint(args.at(1).ToDouble(), args.at(2).ToDouble(),
                                            args.at(3).ToDouble());
      graphics.push_back(g);
      made.push_back(g);
      return Variant(std::static_pointer_cast<com::Object>(g));
    }
    if (name == "CountoursSet") {
      // A new set is built at each request, so emptying `graphics` afterwards does not take
      // entries out of a set handed out earlier.
      auto set = std::make_shared<host::GraphicSet>();
      for (const auto& g : graphics) set->AddGraphic(g);
      return Variant(std::static_pointer_cast<com::Object>(set));
    }
    if (name == "Count") return Variant(static_cast<int32_t>(graphics.size()));
    if (name == "AddMillingContourGraphic") {
      graphics.push_back(args.at(0).ToObjectAs<host::Graphic>());
      made.push_back(graphics.back());
      return Variant(true);
    }
    // The argument decides whether the graphics are also deleted or just forgotten. `made` is
    // untouched either way, so deleted graphics can still be asked for their state.
    if (name == "Clear") {
      if (args.at(0).ToBool())
        for (const auto& g : graphics) g->Delete();
      graphics.clear();
      return {};
    }
    return com::Object::Invoke(name, kind, args);
  }
  std::vector<host::GraphicPtr> graphics;
  std::vector<host::GraphicPtr> made;
};

// Plays whichever engine it is registered for. Parameters pile up in `parameters` and are copied
// into `made` when a block set is asked for. They are not emptied in between, so a later copy also
// holds values set for an earlier operation unless they were set again.
class RecordingEngine : public com::Object {
 public:
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name == "SetParameter") {
      parameters[args.at(0).ToString()] = args.at(1);
      return {};
    }
    if (name == "CreateBlockSet") {
      auto set = args.at(0).ToObjectAs<host::GraphicSet>();
      // A missing set counts as 0 points. `points` and `made` grow together, so the same index
      // means the same block set until a test clears just one of them.
      points.push_back(set ? set->Count() : 0);
      made.push_back(parameters);
      auto bs = Job::Create<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
      bs->Init();
      // The type is the same whichever engine is being played, so the tests tell operations apart
      // by the recorder that received them. It is set before the recorded parameters are copied,
      // so a parameter of that name would replace it.
      bs->SetPropertyByName("OperationType", Variant("Drilling"));
      for (const auto& [key, value] : parameters) bs->SetPropertyByName(key, value);
      return Variant(std::static_pointer_cast<com::Object>(bs));
    }
    // Calls whose name begins with "Do" are answered with success and nothing is calculated, so
    // the block set stays without a toolpath of its own.
    if (name.substr(0, 2) == "Do") return Variant(true);
    return com::Object::Invoke(name, kind, args);
  }
  std::map<std::string, Variant> parameters;
  std::vector<int32_t> points;
  std::vector<std::map<std::string, Variant>> made;  // the parameters of each block set made
};

// Gives each test its own job, machine and recorders. The factory hands the recorders out under
// the engines' class ids, so the program runs through the machine's normal path and the tests read
// afterwards what each recorder was asked to do.
class CyclesIntoOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    gcClearErrInfo();
    system = gcGCodeSystemExCreate("FANUC");
    m = gcMachineCreate(system);
    job.AddPart();
    // The programs select these by position: T1 is the mill and T2 the drill. There is no position
    // 9, which the test without a tool relies on.
    job.AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}});
  }
  void TearDown() override {
    // The machine was created from the code system, so it is disposed first.
    gcMachineDispose(m);
    gcGCodeSystemExDispose(system);
  }
  // Resets the machine, directs its output into the job's drawing, then reads and executes the
  // text. An ASSERT that fails here leaves just this helper, and the calling test goes on with
  // whatever state there is. The recorders are not reset, so a test that runs twice clears them
  // itself.
  void Run(const std::string& text) {
    gcMachineReset(m);
    gcMachineSetReferencePoint(m, 0, 0, 0);
    ASSERT_EQ(gcMachineOutputToBS(m, job.drawing), 1);
    ASSERT_EQ(gcProgramRead(m, text), 1) << ::testing::PrintToString(ErrorEntries());
    EXPECT_EQ(gcProgramExecute(m, nullptr), 1);
  }

  TraceFolder trace;
  CamFolder cam;
  Job job;
  std::shared_ptr<RecordingContours> contours = std::make_shared<RecordingContours>();
  std::shared_ptr<RecordingEngine> drill = std::make_shared<RecordingEngine>();
  std::shared_ptr<RecordingEngine> mill = std::make_shared<RecordingEngine>();
  std::shared_ptr<RecordingEngine> toolMove = std::make_shared<RecordingEngine>();
  std::shared_ptr<RecordingEngine> thread = std::make_shared<RecordingEngine>();
  // The registrations stand after the recorders they hand out. Members are destroyed in reverse
  // order, so each registration ends before its recorder goes. The lambdas read the member when
  // they are called, so an engine exchanged after construction is the one handed out.
  com::ObjectFactory::ScopedRegistration contoursRegistration{
      "Test.CAMContours", "{565FD7E3-2D1A-4D7E-AC26-08ACA1D625C6}", [this] { return contours; }};
  com::ObjectFactory::ScopedRegistration drillRegistration{
      "Test.Drill", "{F79ADAA3-5505-49FE-8400-E3C1C5E3562C}", [this] { return drill; }};
  // What the machine gets for the milling engine's class id: the stand-in, or a real engine.
  std::shared_ptr<com::Object> millEngine = mill;
  com::ObjectFactory::ScopedRegistration millRegistration{
      "Test.Mill", "{33883ABD-3EF4-42F6-8D32-692BBE8B4860}", [this] { return millEngine; }};
  com::ObjectFactory::ScopedRegistration toolMoveRegistration{
      "Test.ToolMove", "{8D536B5E-5807-40E7-A94B-A27F9A09B922}", [this] { return toolMove; }};
  std::shared_ptr<RecordingEngine> tapHead = std::make_shared<RecordingEngine>();
  com::ObjectFactory::ScopedRegistration tapHeadRegistration{
      "Test.TapHead", "{E2B2B285-9EB0-4C17-A295-204A66D502BA}", [this] { return tapHead; }};
  com::ObjectFactory::ScopedRegistration threadRegistration{
      "Test.MillThread", "{6B91F74F-D113-4C8F-868C-3339AA7E903C}", [this] { return thread; }};
  CGCodeSystem* system = nullptr;
  CGMachine* m = nullptr;
};

// G83 stays active for the two lines with X and Y alone, so the holes are at (15, 25), (35, 25)
// and (50, 10), and the G00 after them ends the cycle. The text has to begin with the two
// characters "T2", because one test replaces exactly those.
const char* const kThreeHoles =
    "T2 M06\nG00 X15. Y25. Z20.\nG98 G83 X15. Y25. Z-20. R2.5 Q5. F150.\nX35. Y25.\nX50. Y10.\nG00 "
    "X0. Y0.\n";

TEST_F(CyclesIntoOperations, ThreeCyclePositionsMakeOneDrillingOperation) {
  int32_t before = job.store->GetBlockSetsCount();
  Run(kThreeHoles);
  EXPECT_EQ(drill->points, (std::vector<int32_t>{3}));
  EXPECT_EQ(drill->parameters["CAM_DrillCicle"].ToString(), "G83");
  EXPECT_DOUBLE_EQ(drill->parameters["FinalZDepth"].ToDouble(), -20);
  EXPECT_EQ(drill->parameters["ToolNumber"].ToI4(), 2);
  // The rapids before the holes change Z at every move: no run of two points. The rapid
  // after them is a tool move of two points, after the drilling.
  ASSERT_EQ(toolMove->points.size(), 1u) << ::testing::PrintToString(ErrorEntries());
  ASSERT_EQ(job.store->GetBlockSetsCount(), before + 2);
  // The drilling is the first of the two new block sets, at index `before`. Numbers start at 1
  // where indexes start at 0, hence `before + 1` for its number.
  auto made = job.store->GetBlockSetByInd(before);
  EXPECT_EQ(made->GetPropertyByName("OperationGroupName").ToString(), "Loaded");
  EXPECT_EQ(made->GetPropertyByName("OperationNumber").ToI4(), before + 1);
  EXPECT_TRUE(contours->graphics.empty());
}

TEST_F(CyclesIntoOperations, EditingKeepsTheOperationsNameAndNumber) {
  gcMachineReset(m);
  // An empty program makes no operation; it is run for the setup in Run, which directs the output
  // to the job's drawing. The editing properties come after it because Run begins with a machine
  // reset.
  Run(std::string());
  gcMachineSetEditing(m, true);
  gcMachineSetPropertyString(m, "@OperationName", "Holes");
  gcMachineSetPropertyDouble(m, "@OperationNumber", 7);
  ASSERT_EQ(gcProgramRead(m, kThreeHoles), 1);
  gcProgramExecute(m, nullptr);
  ASSERT_EQ(job.store->GetBlockSetsCount(), 1) << "no tool moves while editing";
  auto made = job.store->GetBlockSetByInd(0);
  EXPECT_EQ(made->GetPropertyByName("OperationGroupName").ToString(), "Holes");
  EXPECT_EQ(made->GetPropertyByName("OperationNumber").ToI4(), 7);
}

// An edited operation's number that no operation can carry gives the next free number
// (never a converted value out of range).
TEST_F(CyclesIntoOperations, EditingWithAnImpossibleNumberTakesTheNextOne) {
  // 1e12 is beyond a 32-bit integer, -5 is negative, and NaN fails every ordered comparison, so a
  // plain range test can miss it. The job is kept between the passes: `before` is 0, 1 and 2, and
  // the numbers expected are 1, 2 and 3.
  for (double number : {1e12, -5.0, std::nan("")}) {
    gcMachineReset(m);
    Run(std::string());
    const int32_t before = job.store->GetBlockSetsCount();
    gcMachineSetEditing(m, true);
    gcMachineSetPropertyString(m, "@OperationName", "Holes");
    gcMachineSetPropertyDouble(m, "@OperationNumber", number);
    ASSERT_EQ(gcProgramRead(m, kThreeHoles), 1);
    gcProgramExecute(m, nullptr);
    ASSERT_EQ(job.store->GetBlockSetsCount(), before + 1);
    EXPECT_EQ(job.store->GetBlockSetByInd(before)->GetPropertyByName("OperationNumber").ToI4(),
              before + 1)
        << number;
  }
}

TEST_F(CyclesIntoOperations, WithoutToolNoOperationAndThePointsStay) {
  std::string text = kThreeHoles;
  text.replace(0, 2, "T9");
  Run(text);
  EXPECT_EQ(job.store->GetBlockSetsCount(), 0);
  EXPECT_TRUE(drill->points.empty());
  EXPECT_EQ(gcMachineGetPropertyString(m, "@ToolPresent"), "");
  int kept = 0;
  // `made` also lists graphics that have since been deleted, so only those still in the drawing
  // and not deleted are counted.
  for (const auto& g : contours->made) kept += g->InDrawing() && !g->Deleted() ? 1 : 0;
  EXPECT_EQ(kept, 3) << "the gathered cycle points stay, the rapid points go";
}

}  // namespace

namespace {

// The polyline the milling engine received last.
host::GraphicPtr MilledPolyline(RecordingContours& contours) {
  // Searches `made` from its end, because the current collection may already be empty. A polyline
  // of an earlier run would be found too, so tests that run several programs clear `made` in
  // between.
  for (auto it = contours.made.rbegin(); it != contours.made.rend(); ++it)
    if ((*it)->TypeName() == "WFW50Polyline") return *it;
  return nullptr;
}

TEST_F(CyclesIntoOperations, CutsAtTwoDepthsMakeTwoMillingOperations) {
  Run("T2 M06\nG00 X0. Y0. Z10.\nG01 Z-2. F100.\nX10. F300.\nY10.\nG01 Z-4. F100.\nX0. F300.\nG00 "
      "Z10.\n");
  ASSERT_EQ(mill->made.size(), 2u) << ::testing::PrintToString(ErrorEntries());
  // The cuts along X10 and Y10 lie at Z-2 and the one back to X0 at Z-4, so the change of depth
  // splits the run in two. The second operation's depth per pass is 4, measured from Z0 and not
  // from the -2 already reached. Its second feed is the F100 of the plunge, not the F300 of the
  // cuts.
  EXPECT_DOUBLE_EQ(mill->made[0]["FinalZDepth"].ToDouble(), -2);
  EXPECT_DOUBLE_EQ(mill->made[1]["FinalZDepth"].ToDouble(), -4);
  EXPECT_DOUBLE_EQ(mill->made[1]["CAM_MillDepthOnPass"].ToDouble(), 4);
  EXPECT_DOUBLE_EQ(mill->made[0]["CAM_ToolSecondFeed"].ToDouble(), 100);
}

TEST_F(CyclesIntoOperations, ArcCentresFollowTheirOwnBlock) {
  struct Case {
    const char* program;
    // Two circles of radius 10 pass through (0, 0) and (10, 10). Counterclockwise, the quarter
    // turn has its centre at (0, 10), and R-10 selects the long way round (10, 0). In the third
    // program I-10 J0 counts from the arc's start (10, 10) and gives (0, 10) again, so the R of
    // the block before must not carry over.
    std::vector<std::pair<double, double>> centres;
  } cases[] = {
      {"G00 X0. Y0. Z-1.\nG03 X10. Y10. R10. F100.\n", {{0, 10}}},
      {"G00 X0. Y0. Z-1.\nG03 X10. Y10. R-10. F100.\n", {{10, 0}}},
      {"G00 X0. Y0. Z-1.\nG03 X10. Y10. R10. F100.\nG03 X0. Y0. I-10. J0.\n", {{0, 10}, {0, 10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    contours->made.clear();
    Run(c.program);
    auto polyline = MilledPolyline(*contours);
    ASSERT_NE(polyline, nullptr);
    std::vector<std::pair<double, double>> centres;
    const auto& data = polyline->Vertices().Data();
    // The control vertices of one arc stand next to each other and the first holds the centre.
    // Taking only the first of each group gives one centre per arc, and the end vertex between two
    // arcs separates their groups.
    for (size_t i = 0; i < data.size(); ++i)
      if ((data[i].flags & host::VertexArcControl) &&
          (i == 0 || !(data[i - 1].flags & host::VertexArcControl)))
        centres.emplace_back(data[i].x, data[i].y);
    ASSERT_EQ(centres.size(), c.centres.size());
    for (size_t i = 0; i < centres.size(); ++i) {
      EXPECT_NEAR(centres[i].first, c.centres[i].first, 1e-9);
      EXPECT_NEAR(centres[i].second, c.centres[i].second, 1e-9);
    }
  }
  gcClearErrInfo();
  // Without this the polyline of the last case would still be found. The chord from X0 to X10 is
  // 10 long, so a radius of 4 is less than the 5 needed and no circle fits. The execution still
  // returns 1, as Run expects; the failure shows as an error entry.
  contours->made.clear();
  Run("G00 X0. Y0. Z-1.\nG03 X10. Y0. R4. F100.\n");
  auto errors = ErrorEntries();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Arc radius is smaller than half its chord:", 0), 0u) << errors[0];
  EXPECT_EQ(MilledPolyline(*contours), nullptr) << "nothing added";
}

TEST_F(CyclesIntoOperations, FourHelicalTurnsMakeOneThread) {
  auto tool = job.store->GetToolSet()->GetToolByPosition(2);
  // The pitch limits 1 to 2 enclose the programmed pitch of 1.5.
  tool->SetPropByName("Diameter", Variant(2.0));
  tool->SetPropByName("CAM_ToolPitchMax", Variant(2.0));
  tool->SetPropByName("CAM_ToolPitchMin", Variant(1.0));
  std::string text = "T2 M06\nG00 X8. Y5. Z0.\n";
  // Each block ends at the X and Y where it began, so it is a full turn about (5, 5) with radius
  // 3, and it goes 1.5 deeper: -1.5, -3, -4.5, -6. The last is the final depth, and the Z0 of the
  // approach is the material top.
  for (int i = 1; i <= 4; ++i)
    text += "G02 X8. Y5. Z" + std::to_string(-1.5 * i) + " I-3. J0. F100.\n";
  Run(text + "G00 Z10.\n");
  ASSERT_EQ(thread->made.size(), 1u) << ::testing::PrintToString(ErrorEntries());
  auto& p = thread->made[0];
  EXPECT_NEAR(p["CAM_MillThreadDiameter"].ToDouble(), 6.598076211353316, 1e-12);
  EXPECT_NEAR(p["CAM_MillThreadPitch"].ToDouble(), 1.5, 1e-12);
  EXPECT_DOUBLE_EQ(p["FinalZDepth"].ToDouble(), -6);
  EXPECT_DOUBLE_EQ(p["MaterialZTop"].ToDouble(), 0);
  // Seen from above, the tool turns clockwise while it goes down, which is a right-hand helix.
  EXPECT_EQ(p["CAM_MillThreadHand"].ToString(), "Right Hand");
  EXPECT_EQ(p["CAM_MillThreadDirection"].ToString(), "External");

  thread->made.clear();
  Run("T2 M06\nG00 X8. Y5. Z0.\nG02 X8. Y5. Z-1.5 I-3. J0. F100.\nG00 Z10.\n");
  EXPECT_TRUE(thread->made.empty()) << "a single helix is no thread";
}

TEST_F(CyclesIntoOperations, RapidRunsSplitAtAChangeOfZ) {
  Run("T2 M06\nG00 X0. Y0. Z10.\nG00 X20. Y0. Z10.\nG00 X30. Y0.\nG00 Z2.\nG00 X40.\n");
  // The positions at Z10 form one run. The drop to Z2 starts another, made of (30, 0, 2) and (40,
  // 0, 2), so the last count is 2.
  ASSERT_GE(toolMove->points.size(), 2u);
  EXPECT_EQ(toolMove->points.back(), 2) << "C and D";
  gcMachineReset(m);
  // The recorder outlives the machine reset, so it is emptied by hand before checking that nothing
  // more arrives.
  toolMove->points.clear();
  int32_t before = job.store->GetBlockSetsCount();
  gcMachineSetPropertyString(m, "@CreateToolMove", "No");
  ASSERT_EQ(gcMachineOutputToBS(m, job.drawing), 1);
  gcMachineSetEditing(m, true);
  ASSERT_EQ(gcProgramRead(m, "G00 X0. Y0. Z10.\nG00 X20. Y0. Z10.\n"), 1);
  gcProgramExecute(m, nullptr);
  EXPECT_TRUE(toolMove->points.empty());
  EXPECT_EQ(job.store->GetBlockSetsCount(), before);
}

}  // namespace

namespace {

// The rapids that bring each tool in after its change are written by the tool load itself:
// read back, they are no operation of the program, so writing the job again gives them once.
TEST_F(CyclesIntoOperations, GoldenProgramBecomesItsMillingAndDrilling) {
  auto part = job.store->GetPartByInd(0);
  gcMachineReset(m);
  gcMachineSetReferencePoint(m, 0, 0, 0);
  ASSERT_EQ(gcMachineOutputToBS(m, job.drawing), 1);
  // Run does not give the machine the part's properties, so the steps are written out here with
  // this one added before the program is read.
  ASSERT_EQ(gcSetPartPropertiesOfMachine(m, part), 1);
  ASSERT_EQ(
      gcProgramRead(m, ReadText(fs::path(KCAM_TEST_GOLDEN_DIR) / "square-and-holes.FANUC.nc")), 1);
  ASSERT_EQ(gcProgramExecute(m, nullptr), 1);
  EXPECT_TRUE(ErrorEntries().empty()) << ::testing::PrintToString(ErrorEntries());
  ASSERT_EQ(job.store->GetBlockSetsCount(), 2);
  const char* types[] = {"Mill", "Drill"};
  EXPECT_TRUE(toolMove->made.empty());
  ASSERT_EQ(mill->made.size(), 1u);
  ASSERT_EQ(drill->made.size(), 1u);
  for (int i = 0; i < 2; ++i) {
    auto bs = job.store->GetBlockSetByInd(i);
    EXPECT_EQ(bs->GetPropertyByName("OperationGroupName").ToString(), "Loaded") << types[i];
    EXPECT_EQ(bs->GetPropertyByName("OperationNumber").ToI4(), i + 1) << types[i];
  }
  auto& milling = mill->made[0];
  EXPECT_DOUBLE_EQ(milling["FinalZDepth"].ToDouble(), -5);
  EXPECT_DOUBLE_EQ(milling["CAM_MillDepthOnPass"].ToDouble(), 5);
  EXPECT_DOUBLE_EQ(milling["Feed"].ToDouble(), 400);
  EXPECT_DOUBLE_EQ(milling["CAM_ToolSecondFeed"].ToDouble(), 100);
  EXPECT_EQ(milling["Speed"].ToI4(), 3000);
  EXPECT_EQ(milling["ToolNumber"].ToI4(), 1);
  EXPECT_DOUBLE_EQ(milling["RapidZPlane"].ToDouble(), 20);
  EXPECT_DOUBLE_EQ(milling["ClearPlaneHeight"].ToDouble(), 2.5);
  auto polyline = MilledPolyline(*contours);
  ASSERT_NE(polyline, nullptr);
  const auto& v = polyline->Vertices().Data();
  // The outline has four lines and four corner arcs. Eight segments need nine end vertices, and
  // each arc adds two control vertices: 9 + 8 = 17.
  ASSERT_EQ(v.size(), 17u);
  EXPECT_EQ(
      std::count_if(v.begin(), v.end(),
                    [](const host::VertexData& d) { return d.flags & host::VertexArcControl; }),
      8);
  // First and last vertex coincide at (0, -5, -5), so the outline is closed, and the plunge and
  // the climb are not part of it.
  for (const auto& end : {v.front(), v.back()}) {
    EXPECT_NEAR(end.x, 0, 1e-9);
    EXPECT_NEAR(end.y, -5, 1e-9);
    EXPECT_NEAR(end.z, -5, 1e-9);
  }
  auto& drilling = drill->made[0];
  EXPECT_EQ(drilling["CAM_DrillCicle"].ToString(), "G81");
  EXPECT_DOUBLE_EQ(drilling["FinalZDepth"].ToDouble(), -20);
  EXPECT_DOUBLE_EQ(drilling["ClearPlaneHeight"].ToDouble(), 2.5);
  EXPECT_DOUBLE_EQ(drilling["Feed"].ToDouble(), 150);
  EXPECT_EQ(drilling["Speed"].ToI4(), 1200);
  EXPECT_EQ(drilling["ToolNumber"].ToI4(), 2);
  EXPECT_EQ(drill->points, (std::vector<int32_t>{2}));
}

}  // namespace

namespace {

TEST_F(CyclesIntoOperations, TappingHeadPlungeAndRetraction) {
  gcMachineReset(m);
  ASSERT_EQ(gcMachineOutputToBS(m, job.drawing), 1);
  ASSERT_EQ(gcProgramRead(m, "G00 X7. Y8. Z5.\nG01 Z-10. F50.\nG01 X7.5 Z-10.\n"), 1);
  // Set after the read and before the execution, so the moves are carried out as those of a
  // tapping head.
  m->P("@IsToolTappingHead")->SetInt(1);
  gcProgramExecute(m, nullptr);
  EXPECT_TRUE(tapHead->made.empty()) << "a move staying down creates nothing";
  // The machine is not reset between the two programs, so it still knows the plunge to Z-10 when
  // this one climbs to Z5 at F80. Only that climb completes the operation.
  ASSERT_EQ(gcProgramRead(m, "G01 Z5. F80.\n"), 1);
  gcProgramExecute(m, nullptr);
  ASSERT_EQ(tapHead->made.size(), 1u) << ::testing::PrintToString(ErrorEntries());
  EXPECT_DOUBLE_EQ(tapHead->made[0]["FinalZDepth"].ToDouble(), -10);
  EXPECT_DOUBLE_EQ(tapHead->made[0]["CAM_TapHeadRetractionFeed"].ToDouble(), 80);
  // The centre is where the tool plunged, (7, 8), not X7.5 where it stood when it climbed.
  auto centre = contours->made.back()->Vertices().Point(0);
  EXPECT_DOUBLE_EQ(centre.x, 7);
  EXPECT_DOUBLE_EQ(centre.y, 8);
}

}  // namespace

namespace {

TEST_F(CyclesIntoOperations, SubprogramMovesBelongToEachCall) {
  // The body moves incrementally from wherever each call leaves the tool.
  Run("%\nO1000\nT2 M06\nG00 X0. Y0. Z20.\nM98 P5\nG00 X60. Y0. Z20.\nM98 P5\nM30\n%\nO5\n"
      "G91 G00 Z-18.\nG01 Z-4. F100.\nX10. F300.\nG00 Z22.\nG90\nM99\n%\n");
  EXPECT_TRUE(ErrorEntries().empty()) << ::testing::PrintToString(ErrorEntries());
  std::vector<std::vector<std::array<double, 3>>> cuts;
  for (const auto& g : contours->made) {
    if (g->TypeName() != "WFW50Polyline") continue;
    cuts.emplace_back();
    for (const auto& v : g->Vertices().Data()) cuts.back().push_back({v.x, v.y, v.z});
  }
  EXPECT_EQ(cuts, (std::vector<std::vector<std::array<double, 3>>>{{{0, 0, -2}, {10, 0, -2}},
                                                                   {{60, 0, -2}, {70, 0, -2}}}));
  EXPECT_EQ(mill->made.size(), 2u);
  for (const auto& made : mill->made) EXPECT_DOUBLE_EQ(made.at("FinalZDepth").ToDouble(), -2);
}

}  // namespace

namespace {

// The profile-milling engine in the stand-in's place: the golden program's cutting run
// becomes a real milling operation with its toolpath; the tool moves and the drilling stay
// stand-ins.
class CutsIntoMilling : public CyclesIntoOperations {
 protected:
  // The base part comes first because it creates the job whose part is selected here. Exchanging
  // `millEngine` is enough to bring in the real engine: the registration reads that member when
  // the machine asks for the class id.
  void SetUp() override {
    CyclesIntoOperations::SetUp();
    profilemill::RegisterNcMillingTexts();
    host::RegisterHostObjects(com::ObjectFactory::Instance());
    real = std::make_shared<profilemill::Mill>();
    millEngine = real;
    job.store->SelectPartByID(job.store->GetPartByInd(0)->ID(), true);
  }
  // Like Run, but it also passes on the part's properties and returns the outcome, so a test may
  // expect a refusal. The checks are EXPECTs because an ASSERT can stand only in a function
  // returning void.
  bool Execute(const std::string& text) {
    gcMachineReset(m);
    gcMachineSetReferencePoint(m, 0, 0, 0);
    EXPECT_EQ(gcMachineOutputToBS(m, job.drawing), 1);
    EXPECT_EQ(gcSetPartPropertiesOfMachine(m, job.store->GetPartByInd(0)), 1);
    EXPECT_EQ(gcProgramRead(m, text), 1);
    return gcProgramExecute(m, nullptr) == 1;
  }
  std::shared_ptr<profilemill::Mill> real;
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  // Declared after `sink`, so it is destroyed before this fixture lets go of the sink.
  ui::ScopedSink scopedSink{sink};
};

TEST_F(CutsIntoMilling, GoldenProgramMakesARealMillingOperation) {
  ASSERT_TRUE(Execute(ReadText(fs::path(KCAM_TEST_GOLDEN_DIR) / "square-and-holes.FANUC.nc")));
  EXPECT_TRUE(sink->Boxes().empty());
  ASSERT_EQ(job.store->GetBlockSetsCount(), 2) << ::testing::PrintToString(ErrorEntries());
  EXPECT_TRUE(toolMove->made.empty());
  EXPECT_EQ(drill->made.size(), 1u);
  auto milling = job.store->GetBlockSetByInd(0);
  EXPECT_EQ(milling->GetPropertyByName("OperationType").ToString(), "Milling");
  auto t = milling->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(t);
  geometry::Contour path;
  ASSERT_TRUE(enginekit::ReadTrajectoryGraphic(*t, path));
  ASSERT_EQ(path.NumSegm, 12);
  struct Move {
    const char* type;
    double x1, y1, z1, x2, y2, z2;
    // Compared with UpDown: 0 for the moves above the cut and the climb out of it, 2 for the
    // plunge and 1 for cutting. The centre is filled in and compared for arcs alone.
    int k;
    double cx = 0, cy = 0;
  } moves[] = {{"Line", 0, -5, 20, 0, -5, 2.5, 0}, {"Line", 0, -5, 2.5, 0, -5, -5, 2},
               {"Line", 0, -5, -5, 50, -5, -5, 1}, {"Arc", 50, -5, -5, 55, 0, -5, 1, 50, 0},
               {"Line", 55, 0, -5, 55, 50, -5, 1}, {"Arc", 55, 50, -5, 50, 55, -5, 1, 50, 50},
               {"Line", 50, 55, -5, 0, 55, -5, 1}, {"Arc", 0, 55, -5, -5, 50, -5, 1, 0, 50},
               {"Line", -5, 50, -5, -5, 0, -5, 1}, {"Arc", -5, 0, -5, 0, -5, -5, 1, 0, 0},
               // The program climbed out at feed; the operation climbs out at rapid.
               {"Line", 0, -5, -5, 0, -5, 2.5, 0}, {"Line", 0, -5, 2.5, 0, -5, 20, 0}};
  for (int i = 0; i < 12; ++i) {
    const auto& s = path.Segm[i];
    const auto& w = moves[i];
    EXPECT_EQ(s.SegType, w.type) << i;
    EXPECT_NEAR(s.xyBeg[0], w.x1, 1e-9) << i;
    EXPECT_NEAR(s.xyBeg[1], w.y1, 1e-9) << i;
    EXPECT_NEAR(s.xyBeg[2], w.z1, 1e-9) << i;
    EXPECT_NEAR(s.xyEnd[0], w.x2, 1e-9) << i;
    EXPECT_NEAR(s.xyEnd[1], w.y2, 1e-9) << i;
    EXPECT_NEAR(s.xyEnd[2], w.z2, 1e-9) << i;
    EXPECT_EQ(s.UpDown, w.k) << i;
    if (std::string(w.type) == "Arc") {
      EXPECT_NEAR(s.xyCent[0], w.cx, 1e-9) << i;
      EXPECT_NEAR(s.xyCent[1], w.cy, 1e-9) << i;
      // All four corners are turned counterclockwise, for example from (50, -5) to (55, 0) about
      // (50, 0).
      EXPECT_EQ(s.Rot, 1) << i;
    }
  }
}

// The operation the run became, written out again by a FANUC machine and read modally, moves
// as lines N60 to N170 of the golden program do.
TEST_F(CutsIntoMilling, TheOperationsProgramMovesAsTheGoldenOne) {
  const std::string golden = ReadText(fs::path(KCAM_TEST_GOLDEN_DIR) / "square-and-holes.FANUC.nc");
  ASSERT_TRUE(Execute(golden));
  ASSERT_GE(job.store->GetBlockSetsCount(), 1);
  auto milling = job.store->GetBlockSetByInd(0);
  ASSERT_EQ(milling->GetPropertyByName("OperationType").ToString(), "Milling");

  std::vector<int> numbers;
  std::vector<machining::Motion> expected;
  {
    const auto all = machining::ReadModally(golden, numbers);
    for (const auto& motion : all) {
      // Skips the N and converts the digits up to the blank. stoi throws when no number follows,
      // so the golden program needs a line number on each line that moves.
      const int n = std::stoi(motion.line.substr(1));
      if (n >= 60 && n <= 170) expected.push_back(motion);
    }
  }
  ASSERT_EQ(expected.size(), 12u);

  // A machine and code system of its own write the program, leaving the one that read the golden
  // text as it is. Both are disposed before the results are asserted, so a failed ASSERT below
  // does not leave them behind.
  CGCodeSystem* writer = gcGCodeSystemExCreate("FANUC");
  CGMachine* out = gcMachineCreate(writer);
  Generator gen(out);
  gen.Begin();
  EXPECT_EQ(gen.Add(milling), 1);
  gen.End();
  gcMachineDispose(out);
  gcGCodeSystemExDispose(writer);
  // The operation's own blocks: those after the tool's positioning over its start (its
  // climb in the G43 block, then its crossing).
  std::vector<machining::Motion> made;
  // Counts the two positioning moves: the G43 block makes it 1, the next motion makes it 2, and
  // collection begins with the motion after that.
  int positioning = 0;
  for (const auto& motion : machining::ReadModally(gen.text, numbers)) {
    if (positioning == 2)
      made.push_back(motion);
    else if (positioning == 1 || motion.line.find("G43") != std::string::npos)
      ++positioning;
  }
  ASSERT_EQ(made.size(), expected.size()) << gen.text;
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(expected[i].line + " | " + made[i].line);
    // Where the golden program climbs straight out of the cut at feed, the operation climbs
    // at rapid.
    const bool climb = i > 0 && expected[i].x == expected[i - 1].x &&
                       expected[i].y == expected[i - 1].y && expected[i].z > expected[i - 1].z;
    EXPECT_EQ(made[i].g, climb ? 0 : expected[i].g);
    EXPECT_NEAR(made[i].x, expected[i].x, 1e-9);
    EXPECT_NEAR(made[i].y, expected[i].y, 1e-9);
    EXPECT_NEAR(made[i].z, expected[i].z, 1e-9);
    if (made[i].g >= 2) {
      EXPECT_NEAR(made[i].cx, expected[i].cx, 1e-9);
      EXPECT_NEAR(made[i].cy, expected[i].cy, 1e-9);
    }
  }
}

TEST_F(CutsIntoMilling, ACutInTheAirIsRefusedAndItsContoursCleared) {
  const auto before = job.drawing->Graphics().Count();
  // The cut lies at Z5, above the material, so the real engine refuses it with a message box. The
  // tool moves may still add operations, so the test looks at the type of each one instead of
  // expecting none.
  Execute("T1 M06\nG00 X0. Y0. Z20.\nG01 Z5. F100.\nX10. F300.\nY10.\nG00 Z20.\n");
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(sink->Boxes()[0].request.text,
            "Material Z Top must be more than Depth.\r\n\r\nPlease, check parameters.");
  EXPECT_EQ(sink->Boxes()[0].request.title, "NcMilling function cannot be performed.");
  for (int32_t i = 0; i < job.store->GetBlockSetsCount(); ++i)
    EXPECT_NE(job.store->GetBlockSetByInd(i)->GetPropertyByName("OperationType").ToString(),
              "Milling");
  // Keeps the loop below from passing with nothing to check: contours must have been gathered
  // before their removal means anything.
  ASSERT_FALSE(contours->made.empty());
  for (const auto& g : contours->made) EXPECT_FALSE(g->InDrawing()) << g->TypeName();
  EXPECT_EQ(job.drawing->Graphics().Count(), before);
}

}  // namespace
