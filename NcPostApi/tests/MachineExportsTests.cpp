// The machine's exports: handles, settings written by the exports, objects handed in, and
// the values an operation start reads from the job.
#include <gtest/gtest.h>

#include <functional>

#include "CodeSystem.h"
#include "MachineFixture.h"
#include "NcPostApi.h"
#include "TestSupport.h"

namespace {

using namespace machinetest;
using namespace testsupport;

// Each test gets its own machine, built on the FANUC code system. The machine is created from the
// system, so the system comes first in SetUp and goes last in TearDown. The two folder members are
// constructed before SetUp and destroyed after TearDown, so they exist for as long as the handles
// do.
class MachineExports : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests count error entries or print them on failure, so entries left by an earlier test must
    // not linger.
    gcClearErrInfo();
    system = gcGCodeSystemExCreate("FANUC");
    ASSERT_NE(system, nullptr);
    m = gcMachineCreate(system);
    ASSERT_NE(m, nullptr);
  }
  // Googletest runs this even when an ASSERT in SetUp stopped it halfway, so either handle may
  // still be null here.
  void TearDown() override {
    gcMachineDispose(m);
    gcGCodeSystemExDispose(system);
  }
  TraceFolder trace;
  CamFolder cam;
  CGCodeSystem* system = nullptr;
  CGMachine* m = nullptr;
};

// Calls the exports with a null machine. Those returning int must give 0, text getters an empty
// string and the double getter 0.0. Exports without a result only have to come back, so their
// lambdas return true after the call.
TEST_F(MachineExports, NullHandleGivesTheNoHandleResult) {
  CGMachine* none = nullptr;
  auto object = std::make_shared<com::Object>();
  std::string text = "keep";
  std::vector<ENGCOLOR> colours;
  // Starts as a non-null address, and text as "keep", so that an export writing to its out
  // parameters despite the null handle would be noticed.
  void* marker = &text;
  struct Case {
    const char* name;
    std::function<bool()> call;
  } cases[] = {
      {"Reset",
       [&] {
         gcMachineReset(none);
         return true;
       }},
      {"SetEditing", [&] { return gcMachineSetEditing(none, true) == 0; }},
      {"SetPropertyString",
       [&] {
         gcMachineSetPropertyString(none, "@A", "x");
         return true;
       }},
      {"GetPropertyString", [&] { return gcMachineGetPropertyString(none, "@A").empty(); }},
      {"SetPropertyDouble",
       [&] {
         gcMachineSetPropertyDouble(none, "@A", 1);
         return true;
       }},
      {"GetPropertyDouble", [&] { return gcMachineGetPropertyDouble(none, "@A") == 0.0; }},
      {"SetMachineUnits", [&] { return gcSetMachineUnits(none, "mm") == 0; }},
      {"SetMachineDimensioning", [&] { return gcSetMachineDimensioning(none, "Absolute") == 0; }},
      {"SetReferencePoint", [&] { return gcMachineSetReferencePoint(none, 1, 2, 3) == 0; }},
      {"SetWriteGCodeInGraphics",
       [&] {
         gcMachineSetWriteGCodeInGraphics(none, true);
         return true;
       }},
      {"GetCodeSystem", [&] { return gcMachineGetCodeSystem(none).empty(); }},
      {"SetPartProperties", [&] { return gcSetPartPropertiesOfMachine(none, object) == 0; }},
      {"AddBlockSet", [&] { return gcMachineAddBlockSet(none, object) == 0; }},
      {"SetEditingBSProperties",
       [&] { return gcMachineSetEditingBSProperties(none, object) == 0; }},
      {"OutputToGProgram", [&] { return gcMachineOutputToGProgram(none) == 0; }},
      {"EndMainProgram", [&] { return gcMachineEndMainProgram(none) == 0; }},
      {"Finish", [&] { return gcMachineFinish(none) == 0; }},
      {"SetOptions",
       [&] {
         gcProgramSetOptions(none, true, true, true, true, 10, 1, "x");
         return true;
       }},
      {"GetProgramEndMarker",
       [&] { return gcGetProgramEndMarker(none, &marker) == 0 && marker == &text; }},
      {"GetGCodeAfterMarker",
       [&] {
         return gcProgramGetGCodeAfterMarker(none, nullptr, text, colours) == 0 && text == "keep";
       }},
  };
  // EXPECT rather than ASSERT lets the remaining exports run after a failure, and the name tells
  // which one failed.
  for (const auto& c : cases) EXPECT_TRUE(c.call()) << c.name;
  EXPECT_EQ(gcMachineCreate(nullptr), nullptr);
  CGMachine* extra = gcMachineCreate(system);
  // Dispose takes the handle by reference and sets it to null. The second call below therefore
  // passes null, which must be harmless.
  gcMachineDispose(extra);
  EXPECT_EQ(extra, nullptr);
  gcMachineDispose(extra);
}

// Unit and dimensioning words are matched without regard to case, and an unknown word returns 0
// and leaves the earlier setting in force.
TEST_F(MachineExports, UnitsDimensioningAndCodeSystemName) {
  EXPECT_EQ(gcSetMachineUnits(m, "IN"), 1);
  // An inch program has 25.4 mm to the unit, hence the factor.
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(m, "@ProgramCoordFactor"), 25.4);
  EXPECT_EQ(gcMachineGetPropertyString(m, "@Current_Input_System_Act"), "#Input_Inch");
  // Only the short form "IN" is accepted. The factor is read again afterwards to show that the
  // refused call did not change it.
  EXPECT_EQ(gcSetMachineUnits(m, "inch"), 0);
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(m, "@ProgramCoordFactor"), 25.4);
  EXPECT_EQ(gcSetMachineUnits(m, "Mm"), 1);
  EXPECT_EQ(gcMachineGetPropertyString(m, "@Current_Input_System_Act"), "#Input_Metric");
  EXPECT_EQ(gcSetMachineDimensioning(m, "incremental"), 1);
  // One call writes four properties: two hold the plain word and two the "#Dimensioning_" form.
  // The lower-case argument is stored in its capitalised spelling.
  for (const char* p : {"@Dimensioning", "@DimensioningCopy"})
    EXPECT_EQ(gcMachineGetPropertyString(m, p), "Incremental");
  for (const char* p : {"@Current_Dimensioning_Act", "@Current_Dimensioning_ActCopy"})
    EXPECT_EQ(gcMachineGetPropertyString(m, p), "#Dimensioning_Incremental");
  EXPECT_EQ(gcSetMachineDimensioning(m, "Relative"), 0);
  EXPECT_EQ(gcMachineGetPropertyString(m, "@Dimensioning"), "Incremental");
  EXPECT_EQ(gcMachineGetCodeSystem(m), "FANUC");
  // The name comes from the system's FileName at the time of the call. A file name without a dot
  // yields an empty string rather than "NODOT".
  system->FileName = "/somewhere/NODOT";
  EXPECT_EQ(gcMachineGetCodeSystem(m), "");
  EXPECT_EQ(gcMachineSetEditing(m, true), 1);
}

// The exports check the kind of object they are handed: a tool fits neither role, and a part is
// refused where a block set is wanted. Accepted objects are then checked through the properties
// they fill.
TEST_F(MachineExports, ObjectsThatAreNeitherPartNorBlockSet) {
  Job job;
  auto part = job.AddPart(30, 4, 1);
  auto tool = Job::Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  EXPECT_EQ(gcSetPartPropertiesOfMachine(m, tool), 0);
  EXPECT_EQ(gcMachineAddBlockSet(m, tool), 0);
  EXPECT_EQ(gcMachineAddBlockSet(m, nullptr), 0);
  EXPECT_EQ(gcMachineSetEditingBSProperties(m, part), 0);
  // The values 30, 4 and 1 given to AddPart arrive as rapid plane, clear plane and material top. A
  // part carries no operation name, so that property stays empty.
  EXPECT_EQ(gcSetPartPropertiesOfMachine(m, part), 1);
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(m, "@RapidZPlane"), 30);
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(m, "@ClearZPlane"), 4);
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(m, "@MaterialZTop"), 1);
  EXPECT_EQ(gcMachineGetPropertyString(m, "@OperationName"), "");
  auto bs = job.AddOperation({{"OperationType", Variant("Drilling")},
                              {"OperationGroupName", Variant("Holes")},
                              {"OperationNumber", Variant(int32_t{7})},
                              {"RapidZPlane", Variant(25.0)}});
  gcMachineSetEditing(m, true);
  // The part export takes a block set as well. Its rapid plane of 25 replaces the part's 30, and
  // the group name becomes the operation name.
  EXPECT_EQ(gcSetPartPropertiesOfMachine(m, bs), 1);
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(m, "@RapidZPlane"), 25);
  EXPECT_EQ(gcMachineGetPropertyString(m, "@OperationName"), "Holes");
  // Emptied so that finding "Holes" again proves the next export wrote it, not the previous one.
  gcMachineSetPropertyString(m, "@OperationName", "");
  EXPECT_EQ(gcMachineSetEditingBSProperties(m, bs), 1);
  EXPECT_EQ(gcMachineGetPropertyString(m, "@OperationName"), "Holes");
}

// One block set on a fresh machine after a reset; the machine's properties are then read.
class OperationStart : public MachineExports {
 protected:
  // Begin resets the machine, so values from an earlier run do not carry over. The generator does
  // not own the machine, so its properties can still be read after this returns.
  void Run(Job& job, const CAMBlockSetPtr& bs) {
    Generator gen(m);
    gen.Begin();
    EXPECT_EQ(gen.Add(bs), 1) << ::testing::PrintToString(ErrorEntries());
    text = gen.text;
  }
  // Holds the program start as well as the operation, from the latest Run only.
  std::string text;
};

TEST_F(OperationStart, ToolSizesInDrawingUnits) {
  {
    Job job;
    job.AddPart();
    auto ts = job.AddToolSet({{1, "inch tool"}});
    auto tool = ts->GetToolByPosition(1);
    tool->SetPropByName("Measure", Variant("in"));
    tool->SetPropByName("CAM_ToolPitch", Variant(20.0));
    tool->SetPropByName("CAM_ToolPitchMax", Variant(40.0));
    tool->SetPropByName("CAM_ToolPitchMin", Variant(10.0));
    Run(job, job.Square());
    EXPECT_NEAR(gcMachineGetPropertyDouble(m, "@ToolPitch"), 1.27, 1e-12);
    EXPECT_NEAR(gcMachineGetPropertyDouble(m, "@ToolMaxPitch"), 2.54, 1e-12);
    EXPECT_NEAR(gcMachineGetPropertyDouble(m, "@ToolMinPitch"), 0.635, 1e-12);
  }
  {
    // The opposite direction: AddToolSet makes a 10 mm tool, which in an inch drawing measures
    // about 0.3937.
    Job job("in");
    job.AddPart();
    job.AddToolSet({{1, "D10 flat end mill"}});
    Run(job, job.Square());
    EXPECT_NEAR(gcMachineGetPropertyDouble(m, "@ToolDiameter"), 10 * 0.03937007874015748, 1e-12);
  }
}

// The cycle text chooses the move kind, and its case does not matter, as "g73" shows. G85 sets no
// kind of its own, so the rapid move's kind remains.
TEST_F(OperationStart, CycleTextsAndMoveKinds) {
  struct Case {
    const char* cycle;
    const char* type;
    const char* key;
    const char* kind;  // null: the kind in force stays
  } cases[] = {{"g73", "Drilling", "CAM_DrillCicle", "DHDCHS"},
               {"G83", "Drilling", "CAM_DrillCicle", "DHDCS"},
               {"G85", "Drilling", "CAM_DrillCicle", nullptr},
               {"G86", "Boring", "CAM_BoreCicle", "BC86"},
               {"G74", "Tapping", "CAM_TapCicle", "TCR"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cycle);
    Job job;
    job.AddPart();
    job.AddToolSet({{2, "D6 twist drill"}});
    // A left-hand cycle runs a left-hand tap.
    if (std::string(c.cycle) == "G74")
      job.store->GetToolSet()->GetToolByPosition(2)->SetPropByName("CAM_ToolRotation",
                                                                   Variant("CCW"));
    // Type and key go together: a boring cycle is stored under CAM_BoreCicle and a tapping cycle
    // under CAM_TapCicle, not under the drilling key.
    auto bs = job.Holes(c.cycle, 2, "#CoordinateOffset1", c.type, c.key);
    // The drilling strokes from Holes are removed so that they cannot decide the kind read at the
    // end. Index 0 is deleted each time because the remaining items move up.
    Job::Trajectory(bs).Graphics().Item(0)->Delete();
    while (Job::Trajectory(bs).Graphics().Count() > 0)
      Job::Trajectory(bs).Graphics().Item(0)->Delete();
    // Start and end coincide, so the operation has a trajectory but no real travel.
    Job::Line(bs, kYellow, {0, 0, 100}, {0, 0, 100});
    Run(job, bs);
    EXPECT_EQ(gcMachineGetPropertyString(m, "@Moving"), c.kind ? c.kind : "Rapid");
  }
}

// The feed of 999 is a value that is easy to find in the text. It is set on the operation, yet
// must not appear for a tool move.
TEST_F(OperationStart, ToolMovingWritesNoFeedLine) {
  Job job;
  job.AddPart();
  job.AddToolSet({{1, "D10 flat end mill"}});
  auto bs = job.AddOperation({{"OperationType", Variant("ToolMoving")},
                              {"OperationGroupName", Variant("Move")},
                              {"ToolNumber", Variant(int32_t{1})},
                              {"Feed", Variant(999.0)}});
  Job::Line(bs, kYellow, {0, 0, 100}, {10, 10, 100});
  Run(job, bs);
  EXPECT_EQ(text.find("F999"), std::string::npos) << text;
}

TEST_F(OperationStart, PolylineColoursAndArcRadius) {
  Job job;
  job.AddPart();
  job.AddToolSet({{1, "D10 flat end mill"}});
  auto bs = job.AddOperation({{"OperationType", Variant("Milling")},
                              {"OperationGroupName", Variant("Arc")},
                              {"ToolNumber", Variant(int32_t{1})},
                              {"Speed", Variant(int32_t{2000})},
                              {"Feed", Variant(100.0)}});
  // Red puts a feed move in force before the green line, whose colour is none of the fixture's
  // three.
  Job::Line(bs, kRed, {0, 0, 0}, {10, 0, 0});
  auto green = Job::Line(bs, 0x00FF00, {10, 0, 0}, {20, 0, 0});
  // Three quarters of a circle around (20, 10) from (20, 0) to (10, 10), side point at (30, 10).
  Job::Arc(bs, {20, 10, 0}, {20, 0, 0}, {10, 10, 0}, {30, 10, 0});
  Run(job, bs);
  EXPECT_NE(green->GetProperty("Info").ToString().find("X20."), std::string::npos);
  // Searching for G0 rules out G00 and G01 alike: the line relies on the motion word already in
  // force.
  EXPECT_EQ(green->GetProperty("Info").ToString().find("G0"), std::string::npos)
      << "continues the feed";
  // Seen from the centre, the arc starts at -90 degrees, passes 0 and ends at 180, so it runs
  // counterclockwise through 270 degrees. The radius is 10, and its sign is negative because the
  // sweep exceeds 180 degrees.
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(m, "@ArcRadius"), -10);
  EXPECT_EQ(gcMachineGetPropertyString(m, "@Moving"), "ArcCCW");
}

}  // namespace

namespace {

// Only a drawing with a known unit is accepted as target: null and a plain object give 0.
TEST_F(MachineExports, OutputIntoADrawing) {
  EXPECT_EQ(gcMachineOutputToBS(m, nullptr), 0);
  EXPECT_EQ(gcMachineOutputToBS(m, std::make_shared<com::Object>()), 0);
  Job job("cm");
  gcMachineReset(m);
  EXPECT_EQ(gcMachineOutputToBS(m, job.drawing), 1);
  // A centimetre has 10 mm, so the factor is 10.
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(m, "@DrawingCoordFactor"), 10);
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(m, "@Current_Z"), 10)
      << "home position in drawing units";
  job.drawing->Properties().Set("LinearUnitName", Variant("furlong"));
  // Cleared so that the count of one below covers this call alone.
  gcClearErrInfo();
  EXPECT_EQ(gcMachineOutputToBS(m, job.drawing), 0);
  auto errors = ErrorEntries();
  // Must be an ASSERT, since the next line indexes the first entry.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "the drawing unit \"furlong\" is not known");
}

}  // namespace
