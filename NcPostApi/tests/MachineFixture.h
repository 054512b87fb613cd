/*
 * Builds a complete machining job in memory and runs it through the exported machine functions. A
 * Job opens a drawing and a job store, fills the store with parts, tools and operations, and draws
 * each operation's path as child graphics of its trajectory. A Generator then passes the block
 * sets to a machine: Begin first, Add for each operation, End last. Before each step it notes a
 * marker and afterwards fetches the text behind it, so its text member grows into the whole
 * program. The Job has to outlive that run, because its destructor closes the drawings holding the
 * trajectories.
 */
#pragma once
// A small job in a host drawing for the machine tests: a part, a tool set and block sets
// whose Trajectory children are polylines and arcs, the generator's order of calls, and
// code systems made from a shipped one for a test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "Drawing.h"
#include "Graphic.h"
#include "Machine.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "NcPostApi.h"
#include "ObjectFactory.h"
#include "TestSupport.h"
#include "Text.h"

namespace machinetest {

using com::Variant;
using jobstore::CAMBlockSetPtr;

// Pen colours keep red in the lowest byte, so yellow is 255 + 255 * 256 = 65535. The colour
// carries the kind of move: Square uses yellow above the clear plane, cyan between it and the
// depth, and red for cutting.
constexpr int32_t kYellow = 65535;
constexpr int32_t kCyan = 16776960;
constexpr int32_t kRed = 255;

struct Pt {
  double x, y, z;
};

// The application is a shared instance, so jobs are best kept one at a time: a second live Job
// would lose its drawing when the first is destroyed.
class Job {
 public:
  explicit Job(const char* unit = "mm") {
    // Registration comes before the first CreateAs, since the factory creates store objects by
    // their program ids.
    jobstore::RegisterNcJobStore();
    app = host::Application::Instance();
    drawing = app->NewDrawing();
    drawing->Properties().Set("LinearUnitName", Variant(unit));
    store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
        jobstore::progid::kNcJobStore);
  }
  // Closes every drawing open in the application, not just this job's, so the next test starts
  // with none.
  ~Job() {
    // A copy: closing a drawing takes it out of the list being walked.
    const auto open = app->Drawings();
    for (const auto& d : open) app->CloseDrawing(d);
  }

  template <class T>
  static std::shared_ptr<T> Create(const char* progId) {
    return com::ObjectFactory::Instance().CreateAs<T>(progId);
  }

  // The defaults match the planes that Milling and Holes set. Callers get the pointer InsertPart
  // returns, not the local one.
  jobstore::CAMPartPtr AddPart(double rapid = 20, double clear = 2.5, double top = 0) {
    auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
    part->Init();
    part->SetPropertyByName("CAM_PartName", Variant("P1"));
    part->SetPropertyByName("RapidZPlane", Variant(rapid));
    part->SetPropertyByName("ClearPlaneHeight", Variant(clear));
    part->SetPropertyByName("MaterialZTop", Variant(top));
    return store->InsertPart(part);
  }

  // The number alone decides size and kind: tool 1 is a 10 mm flat end mill, any other a 6 mm
  // twist drill. The comment is stored as given and does not affect either.
  jobstore::CAMToolSetPtr AddToolSet(const std::vector<std::pair<int32_t, const char*>>& tools) {
    auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
    ts->Init();
    // Operations refer to this offset by name, and it is their default. A test using another name
    // has to set that property on the returned set.
    ts->SetPropertyByName("#CoordinateOffset1", Variant("0 0 0"));
    for (const auto& [number, comment] : tools) {
      auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
      tool->Init();
      // The position is the number tests later pass to GetToolByPosition.
      tool->SetPosition(number);
      tool->SetPropByName("Name", Variant("T" + std::to_string(number)));
      tool->SetPropByName("Measure", Variant("mm"));
      tool->SetPropByName("Diameter", Variant(number == 1 ? 10.0 : 6.0));
      tool->SetPropByName("Comment", Variant(comment));
      tool->SetPropByName("CAM_ToolSubType",
                          Variant(number == 1 ? "Flat End Mill" : "Twist Drill"));
      ts->AddTool(tool);
    }
    store->AddToolSet(ts);
    return ts;
  }

  // An operation with its properties and an empty Trajectory.
  CAMBlockSetPtr AddOperation(const std::vector<std::pair<const char*, Variant>>& properties) {
    auto bs = Create<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
    bs->Init();
    // Set before InsertBlockSet, so the operation reaches the store with its values in place.
    for (const auto& [name, value] : properties) bs->SetPropertyByName(name, value);
    store->InsertBlockSet(bs);
    auto trajectory = drawing->AddFreeGraphic("GRAPHIC", 7);
    // This link is what Trajectory follows, so Line and Arc work only on block sets that have it.
    bs->AddToolPathGraphic(trajectory);
    return bs;
  }

  // Dereferences without a check, so the block set must come from AddOperation or have been given
  // a path graphic in the same way.
  static host::Graphic& Trajectory(const CAMBlockSetPtr& bs) {
    return *bs->GetToolPathGraphics()->Owner();
  }

  // Calls append, so their order is the order of travel. The graphic is returned because the
  // machine's text for it can be read from its Info property after a run.
  static host::GraphicPtr Line(const CAMBlockSetPtr& bs, int32_t colour, Pt a, Pt b) {
    auto g = Trajectory(bs).Graphics().Add("WFW50Polyline");
    g->SetPenColor(colour);
    g->Vertices().Add(a.x, a.y, a.z);
    g->Vertices().Add(b.x, b.y, b.z);
    return g;
  }

  // Vertices go in as centre, start, end and side point. Centre and ends fit two arcs, one each
  // way round; the side point tells which is meant.
  static host::GraphicPtr Arc(const CAMBlockSetPtr& bs, Pt c, Pt a, Pt b, Pt m) {
    auto g = Trajectory(bs).Graphics().Add("ARC");
    g->SetPenColor(kRed);
    for (Pt p : {c, a, b, m}) g->Vertices().Add(p.x, p.y, p.z);
    return g;
  }

  // A milling operation as the golden job's square has it, with an empty Trajectory.
  CAMBlockSetPtr Milling(const char* name, int32_t tool = 1, const char* offset = "#CoordinateOffset1") {
    return AddOperation({{"OperationType", Variant("Milling")},
                         {"OperationGroupName", Variant(name)},
                         {"OperationNumber", Variant(int32_t{1})},
                         {"ToolNumber", Variant(tool)},
                         {"Speed", Variant(int32_t{3000})},
                         {"Feed", Variant(400.0)},
                         {"ClearPlaneHeight", Variant(2.5)},
                         {"MaterialZTop", Variant(0.0)},
                         {"RapidZPlane", Variant(20.0)},
                         {"FinalZDepth", Variant(-5.0)},
                         {"CAM_MillEntryMethod", Variant("Plunge")},
                         {"CAM_ToolSecondFeed", Variant(100.0)},
                         {"CAM_OperationWorkCoordOffset", Variant(offset)}});
  }

  // The square of the golden milling job and its two holes.
  CAMBlockSetPtr Square(int32_t tool = 1, const char* offset = "#CoordinateOffset1") {
    auto bs = Milling("Square", tool, offset);
    // The offset of an arc's middle from its centre, 5 * sin 45 = 3.54. For the corner at (50, 0)
    // the side point is (53.54, -3.54).
    const double h = std::sqrt(0.5) * 5;
    Line(bs, kYellow, {0, -5, 20}, {0, -5, 2.5});
    Line(bs, kCyan, {0, -5, 2.5}, {0, -5, -5});
    // The path goes counterclockwise around a 50 by 50 square at a distance of 5, the radius of
    // tool 1, with an arc of that radius at each corner. It closes at (0, -5), where the plunge
    // was, so the retreat starts there. The depth of -5 repeats FinalZDepth in Milling, and the
    // two should change together.
    Line(bs, kRed, {0, -5, -5}, {50, -5, -5});
    Arc(bs, {50, 0, -5}, {50, -5, -5}, {55, 0, -5}, {50 + h, -h, -5});
    Line(bs, kRed, {55, 0, -5}, {55, 50, -5});
    Arc(bs, {50, 50, -5}, {55, 50, -5}, {50, 55, -5}, {50 + h, 50 + h, -5});
    Line(bs, kRed, {50, 55, -5}, {0, 55, -5});
    Arc(bs, {0, 50, -5}, {0, 55, -5}, {-5, 50, -5}, {-h, 50 + h, -5});
    Line(bs, kRed, {-5, 50, -5}, {-5, 0, -5});
    Arc(bs, {0, 0, -5}, {-5, 0, -5}, {0, -5, -5}, {-h, -h, -5});
    Line(bs, kCyan, {0, -5, -5}, {0, -5, 2.5});
    Line(bs, kYellow, {0, -5, 2.5}, {0, -5, 20});
    return bs;
  }

  // Type and cycleKey must be chosen as a pair for boring or tapping. The heights drawn below
  // repeat the planes and depth set here.
  CAMBlockSetPtr Holes(const char* cycle = "G81", int32_t tool = 2,
                       const char* offset = "#CoordinateOffset1", const char* type = "Drilling",
                       const char* cycleKey = "CAM_DrillCicle") {
    std::vector<std::pair<const char*, Variant>> props = {
        {"OperationType", Variant(type)},
        {"OperationGroupName", Variant("Holes")},
        {"OperationNumber", Variant(int32_t{2})},
        {"ToolNumber", Variant(tool)},
        {"Speed", Variant(int32_t{1200})},
        {"Feed", Variant(150.0)},
        {"ClearPlaneHeight", Variant(2.5)},
        {"MaterialZTop", Variant(0.0)},
        {"RapidZPlane", Variant(20.0)},
        {"FinalZDepth", Variant(-20.0)},
        {"CAM_DrillFirstPeck", Variant(0.0)},
        {"CAM_DrillSecondPeck", Variant(5.0)},
        {"CAM_DrillLastPeck", Variant(0.0)},
        {"CAM_DrillDwellAtBottom", Variant(int32_t{0})},
        {"CAM_DrillDwellAtTop", Variant(int32_t{0})},
        {"CAM_OperationWorkCoordOffset", Variant(offset)}};
    // A null cycle leaves the property out altogether, which differs from storing an empty text.
    if (cycle) props.push_back({cycleKey, Variant(cycle)});
    auto bs = AddOperation(props);
    Line(bs, kYellow, {15, 25, 20}, {15, 25, 2.5});
    Line(bs, kRed, {15, 25, 2.5}, {15, 25, -20});
    Line(bs, kYellow, {15, 25, -20}, {15, 25, 2.5});
    // Between the holes the tool stays at the clear plane, 2.5, and returns to 20 only after the
    // second.
    Line(bs, kYellow, {15, 25, 2.5}, {35, 25, 2.5});
    Line(bs, kRed, {35, 25, 2.5}, {35, 25, -20});
    Line(bs, kYellow, {35, 25, -20}, {35, 25, 2.5});
    Line(bs, kYellow, {35, 25, 2.5}, {35, 25, 20});
    return bs;
  }

  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
};

// Drives a machine in the generator's order and joins the texts it hands out.
class Generator {
 public:
  // The machine is borrowed: the caller disposes it, after the last call made here.
  explicit Generator(CGMachine* machine) : m(machine) {}

  // The reset has to come first, or it would undo the settings that follow. With options false,
  // number and comment are ignored.
  void Begin(bool options = true, long number = 1234, const char* comment = "Square and holes",
             Pt reference = {0, 0, 0}) {
    gcMachineReset(m);
    gcSetMachineUnits(m, "mm");
    gcSetMachineDimensioning(m, "Absolute");
    if (options) gcProgramSetOptions(m, true, true, true, true, 10, number, comment);
    // Each sequence property is set directly before its own output call, so the begin sequence is
    // written ahead of the end sequence.
    gcMachineSetPropertyString(m, "@SeqProgramBegin", "");
    gcMachineOutputToGProgram(m);
    gcMachineSetPropertyString(m, "@SeqProgramEnd", "");
    gcMachineOutputToGProgram(m);
    gcMachineSetReferencePoint(m, reference.x, reference.y, reference.z);
    // No marker was noted beforehand, so null asks for everything written since the reset.
    Take(nullptr);
  }
  // The result is returned unchecked so that a test can also expect a refusal. Text is collected
  // in either case.
  int Add(const CAMBlockSetPtr& bs) {
    void* marker = nullptr;
    gcGetProgramEndMarker(m, &marker);
    int result = gcMachineAddBlockSet(m, bs);
    Take(marker);
    return result;
  }
  void End() {
    void* marker = nullptr;
    // One marker ahead of both calls, so a single Take collects what Finish and EndMainProgram
    // write.
    gcGetProgramEndMarker(m, &marker);
    gcMachineFinish(m);
    gcMachineEndMainProgram(m);
    Take(marker);
  }
  void Take(void* marker) {
    std::string part;
    std::vector<ENGCOLOR> colours;
    // A result of 0 adds nothing to the text. Otherwise there must be one colour for each
    // character.
    if (gcProgramGetGCodeAfterMarker(m, marker, part, colours)) {
      text += part;
      EXPECT_EQ(colours.size(), part.size());
    }
    // Has to follow the fetch, as the lines are gone afterwards. The next step notes a fresh
    // marker.
    if (release) gcProgramReleaseWritten(m);
  }

  CGMachine* m;
  std::string text;
  // Frees the lines of each piece once its text is taken, as a job's generator does.
  bool release = false;
};

// The lines of a program text, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  // "A\r\n\r\nB" gives "A", "" and "B": blank lines are kept. A final line end adds no empty
  // entry, and empty text gives an empty list.
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack a line end. Moving past it then puts start beyond the size, which
    // ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

// A copy of a shipped code system under another name, with text replaced and appended.
inline void FixtureSystem(const testsupport::CamFolder& cam, const char* from, const char* name,
                          const std::vector<std::pair<std::string, std::string>>& replace,
                          const std::string& append = {}) {
  std::string text = testsupport::ReadText(cam.Systems() / (std::string(from) + ".gcs"));
  // Pairs apply in order and replace the first occurrence only, so a later pair also sees text put
  // in by an earlier one.
  for (const auto& [a, b] : replace) {
    size_t at = text.find(a);
    // A missing text leaves this function before the file is written, but the calling test goes on
    // unless it checks for the failure.
    ASSERT_NE(at, std::string::npos) << a;
    text.replace(at, a.size(), b);
  }
  testsupport::WriteText(cam.Systems() / (std::string(name) + ".gcs"), text + append);
}

}  // namespace machinetest
