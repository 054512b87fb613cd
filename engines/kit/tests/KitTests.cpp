// The engine kit through its test engine "KitTest.LineCut" and directly: the contract and
// by-name calls, block-set orders, parameters, the tool reader, the "Trajectory" writer
// and reader, the removed-material display and give-back, commit and regeneration, hole
// centres, the palette notice and registration.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <sstream>

#include "JobFixture.h"
#include "Application.h"
#include "Boolean3D.h"
#include "ComError.h"
#include "FaultInjection.h"
#include "Failure.h"
#include "ContourGeometry.h"
#include "Files.h"
#include "HostBuilders.h"
#include "LineCutEngine.h"
#include "NcJobStoreRegistration.h"
#include "ScopedConfigDir.h"
#include "Solids.h"

namespace kittest {
namespace {

using com::Variant;
using geometry::Contour;
using geometry::Segment;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// A solid box [x0,x1] x [y0,y1] x [z0,z1] among `into`.
host::GraphicPtr Box(host::Graphics& into, double x0, double y0, double x1, double y1, double z0,
                     double z1) {
  // The two vertices carry the bottom and top of the extrusion and the child rectangle is its
  // profile. The rectangle is drawn first and then moved to z0, and Thickness has to agree with
  // the distance between the vertices.
  auto g = into.Add("WFW40EXTRUDE");
  g->Vertices().Add(0, 0, z0, false);
  g->Vertices().Add(0, 0, z1, false);
  host::testing::AddRectangle(g->Graphics(), x0, y0, x1, y1);
  g->Graphics().Item(0)->Move(0, 0, z0);
  g->SetProperty("Solid", int16_t{1});
  g->SetProperty("Thickness", z1 - z0);
  return g;
}

// A null graphic and a graphic without a readable volume both give -1, which no solid has, so a
// volume check fails with a number instead of dereferencing null.
double VolumeOf(const host::GraphicPtr& g) {
  return g ? solids::Volume(*g).value_or(-1) : -1;
}

// Fixture with a mill job, its part, its tool set and the test engine. A test usually makes an
// operation through the engine, puts a blank of known size in the part, runs the engine or a kit
// function, and then checks the operation's child graphics, the blank's volume and the messages in
// the sink.
class KitTest : public testsupport::JobFixture {
 protected:
  // The factory must know the engine before NewEngine asks for it by ProgID. Tests that need
  // further tools add them at positions 3, 10 and up, or 20 and up, so this tool at position 1 is
  // left alone.
  KitTest() {
    jobstore::RegisterNcJobStore();
    solids::Register();
    solids::RegisterBoolean3D();
    RegisterLineCut(com::ObjectFactory::Instance());
    std::tie(app_, d_, store_, toolSet_, part_) = testsupport::NewMillJob();
    AddTool(1, "Flat End Mill", 10.0, "mm");
  }
  jobstore::CAMToolPtr AddTool(int32_t position, const char* subType, double diameter,
                               const char* measure) {
    return testsupport::AddSizedTool(*toolSet_, position, subType, diameter, measure);
  }

  // Goes through the factory as a client would, so the registration is exercised too. Engines made
  // here share the fixture's sink, which is why tests that count messages clear it or start with
  // it empty.
  std::shared_ptr<LineCut> NewEngine() {
    auto e = com::ObjectFactory::Instance().CreateAs<LineCut>(kProgId);
    e->messages.SetSink(sink_);
    return e;
  }
  std::shared_ptr<host::GraphicSet> SetOf(const std::vector<host::GraphicPtr>& graphics) {
    auto set = d_->CreateGraphicSet();
    for (const auto& g : graphics) set->AddGraphic(g);
    return set;
  }
  // An open path of two legs, 50 along x and then 20 along y. A call adds a new graphic to the
  // drawing, so a test that compares graphic counts must take its first count afterwards.
  host::GraphicPtr Line() {
    return host::testing::PolylineBuilder(d_->Graphics()).MoveTo(0, 0).LineTo(50, 0).LineTo(50, 20).Graphic();
  }
  // The part's blank: (-100..100) x (-100..100) x (-20..0), volume 800,000.
  host::GraphicPtr MakeBlank() {
    // Find returns one graphic at a time, so the loop before the new box repeats until no blank of
    // that name is left. With a second one present, a lookup by name could return the wrong solid.
    auto part = part_->GetGraphic();
    while (auto old = part->Graphics().Find("PartBlank")) old->Delete();
    auto blank = Box(part->Graphics(), -100, -100, 100, 100, -20, 0);
    blank->SetName("PartBlank");
    return blank;
  }
  // The blank is looked up by name at each call instead of being kept, since a cut or a give-back
  // may put another graphic in its place. Without a blank the result is -1.
  double BlankVolume() const {
    return VolumeOf(part_->GetGraphic()->Graphics().Find("PartBlank"));
  }
  // An inserted operation of the test engine along the line, with the stand-in body.
  jobstore::CAMBlockSetPtr Operation(LineCut& e) {
    auto bs = e.CreateBlockSet(*SetOf({Line()}));
    // EXPECT is used because ASSERT can stand only in a function returning void. A null block set
    // is not handed to the store, as the && stops first.
    EXPECT_TRUE(bs && store_->InsertBlockSet(bs));
    // The body is 10 x 10 from z -5 to 5 and the blank's top is at 0, so only the lower half lies
    // in the blank: 10 * 10 * 5 = 500. The lambda holds the fixture's pointer, so the engine must
    // not build a body after the fixture is gone.
    e.makeBody = [this] {
      ++bodies_;
      return Box(d_->Graphics(), 0, 0, 10, 10, -5, 5);
    };
    return bs;
  }

  // Number of bodies built, raised by the builder from Operation and by the one in DisplayTable,
  // which resets it for each case.
  int bodies_ = 0;
};

// ---- Contract and block sets ------------------------------------------------------------

TEST_F(KitTest, ByNameCallsReachEveryMember) {
  // Calls go through the com::Object base, so names and arguments travel as a by-name client sends
  // them and not as C++ calls.
  auto e = NewEngine();
  auto obj = std::static_pointer_cast<com::Object>(e);
  EXPECT_EQ(obj->Call("SetParameter", {Variant("Feed"), Variant(90.0)}), Variant(true));
  EXPECT_EQ(obj->Call("GetParameter", {Variant("Feed")}), Variant(90.0));
  // Objects travel inside a Variant as com::Object pointers, so the set is cast up on the way in
  // and the block set cast down on the way out. A result of another class becomes null and stops
  // the test at the ASSERT.
  auto bsObj = obj->Call("CreateBlockSet", {Variant(std::static_pointer_cast<com::Object>(SetOf({Line()})))});
  auto bs = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(bsObj.ToObject());
  ASSERT_TRUE(bs && store_->InsertBlockSet(bs));
  EXPECT_EQ(obj->Call("SetParameters", {Variant(bsObj.ToObject())}), Variant(true));
  EXPECT_EQ(obj->Call("DoLineCut", {Variant(bsObj.ToObject())}), Variant(true));
  EXPECT_EQ(obj->Call("UpdateBlockSet", {Variant(bsObj.ToObject()), Variant(true)}), Variant(true));
  // No makeBody was set on this engine, unlike one passed through Operation. The call therefore
  // gives an Empty variant, and there is no body to give back to the part.
  EXPECT_TRUE(obj->Call("RemovedBodyLine", {Variant(bsObj.ToObject())}).IsEmpty());
  EXPECT_EQ(obj->Call("AddBodyToPart", {Variant(bsObj.ToObject())}), Variant(false));
  // The property takes a number and reads back as a boolean, so the comparison is with false and
  // not with 0.
  obj->Put("UseUndo", Variant(int32_t{0}));
  EXPECT_EQ(obj->Get("UseUndo"), Variant(false));
  EXPECT_THROW(obj->Call("NoSuchMember", {}), com::ComError);
}

TEST_F(KitTest, CreateBlockSetWritesInEitherOrder) {
  for (auto order : {enginekit::BlockSetOrder::PartFirst, enginekit::BlockSetOrder::ParametersFirst}) {
    auto e = NewEngine();
    e->order = order;
    auto bs = e->CreateBlockSet(*SetOf({Line()}));
    ASSERT_TRUE(bs);
    // The entries are taken in the order the graphic keeps them, which shows the order of writing.
    // ToolNumber and Feed stand for the whole group of parameters, and the contour list comes last
    // in both orders.
    std::vector<std::string> written;
    for (const auto& entry : bs->GetGraphic()->Properties().Entries())
      if (entry.first == "CAM_PartID" || entry.first == "ToolNumber" || entry.first == "Feed" ||
          entry.first == "CAM_CtrGrs")
        written.push_back(entry.first);
    const std::vector<std::string> partFirst{"CAM_PartID", "ToolNumber", "Feed", "CAM_CtrGrs"};
    const std::vector<std::string> paramsFirst{"ToolNumber", "Feed", "CAM_PartID", "CAM_CtrGrs"};
    EXPECT_EQ(written, order == enginekit::BlockSetOrder::PartFirst ? partFirst : paramsFirst);
    EXPECT_EQ(bs->GetPropertyByName("CAM_PartID"), Variant(part_->ID()));
  }
}

// The set is made while the drawing is still active, because it adds a line of its own. The count
// taken after that must stay the same when the making is refused.
TEST_F(KitTest, WithoutAnActiveDrawingThereIsNoBlockSetAndNoNewGraphic) {
  auto e = NewEngine();
  auto set = SetOf({Line()});
  const int32_t before = d_->GraphicCount();
  app_->SetActiveDrawing(nullptr);
  EXPECT_EQ(e->CreateBlockSet(*set), nullptr);
  EXPECT_EQ(d_->GraphicCount(), before);
  app_->SetActiveDrawing(d_);
}

// Each write the store makes for a new block set (the part ID, the parameters, the contour
// list), failed in turn: the making raises that failure's cause and leaves no graphic; a
// block set without its part ID would belong to whichever part is selected later.
TEST_F(KitTest, ABlockSetWhoseWriteTheStoreRefusesRaisesItsCauseAndLeavesNothing) {
  for (auto order : {enginekit::BlockSetOrder::PartFirst, enginekit::BlockSetOrder::ParametersFirst}) {
    int failed = 0;
    // Each round makes the n-th store write fail, starting again with a new engine and set. The
    // loop ends at the first n that is larger than the number of writes: with four writes it runs
    // five rounds and counts four failures.
    for (int n = 1;; ++n) {
      SCOPED_TRACE("store write call " + std::to_string(n));
      auto e = NewEngine();
      e->order = order;
      auto set = SetOf({Line()});
      // Taken after the set's own line is in the drawing, so the later comparison sees nothing but
      // what CreateBlockSet left.
      const int32_t before = d_->GraphicCount();
      std::string raised;
      jobstore::CAMBlockSetPtr bs;
      {
        // The fault is armed for this block alone. Whether it struck is asked before the block
        // ends, while the scope is still in force; if it did not, the block set was made normally
        // and there is nothing more to check.
        com::faults::Scope armed("store write", n);
        try {
          bs = e->CreateBlockSet(*set);
        } catch (const com::ComError& error) {
          raised = com::FailureOf(error).Text();
        }
        if (!com::faults::Tripped()) break;
      }
      ++failed;
      EXPECT_EQ(bs, nullptr);
      // The raised text must contain the text of the injected failure, so the cause reaches the
      // caller and is not replaced by a general message.
      EXPECT_NE(raised.find(com::faults::InjectedText("store write", n)), std::string::npos) << raised;
      EXPECT_EQ(d_->GraphicCount(), before);
    }
    // The part ID and the parameters at least.
    EXPECT_GE(failed, 2);
  }
}

// ---- Parameters -------------------------------------------------------------------------

TEST_F(KitTest, ParametersConvertOrRefuse) {
  struct Case {
    const char* name;
    Variant value;
    bool stored;
    Variant after;
  };
  // Text that reads as a number is converted before it is stored. A refused value leaves the
  // default of 115. Names are matched with their case, so "feed" is unknown and reads back as
  // Empty, just like "Nothing".
  const Case cases[] = {
      {"Feed", Variant("120"), true, Variant(120.0)},
      {"Feed", Variant("abc"), false, Variant(115.0)},
      {"Feed", Variant(kNan), false, Variant(115.0)},
      {"feed", Variant(int32_t{5}), false, Variant()},
      {"Nothing", Variant(1.0), false, Variant()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = NewEngine();
    EXPECT_EQ(e->SetParameter(c.name, c.value), c.stored);
    EXPECT_EQ(e->GetParameter(c.name), c.after);
    // The type is compared besides the value, so the text "120" has to be kept as a real number
    // and not as a string that happens to match.
    EXPECT_EQ(e->GetParameter(c.name).Type(), c.after.Type());
  }
}

TEST_F(KitTest, DefaultsFollowTheUnitSystem) {
  for (int32_t units : {1, 0}) {
    SCOPED_TRACE(units);
    // The unit system is set before the engine is made, so its defaults can follow it. Tests
    // elsewhere that expect a Feed of 115 count on the second set of defaults.
    d_->Properties().Set("$LUNITSYS", Variant(units));
    auto e = NewEngine();
    EXPECT_EQ(e->GetParameter("FinalZDepth"), Variant(units == 1 ? -0.25 : -5.0));
    EXPECT_EQ(e->GetParameter("Feed"), Variant(units == 1 ? 4.5 : 115.0));
  }
}

TEST_F(KitTest, LoadFromSkipsEmptyPropertiesAndRemembersUnreadableOnes) {
  auto e = NewEngine();
  auto bs = e->CreateBlockSet(*SetOf({Line()}));
  ASSERT_TRUE(bs);
  // Three kinds of stored value are prepared: one missing, one good and one that cannot become a
  // number. They are written straight to the graphic's properties, past the engine's own
  // conversion.
  bs->GetGraphic()->Properties().Remove("MaterialZTop");
  bs->GetGraphic()->Properties().Set("FinalZDepth", Variant(-7.0));
  bs->GetGraphic()->Properties().Set("Feed", Variant("fast"));
  auto other = NewEngine();
  // A value different from the stored one is set first, so the check below can tell a skipped
  // property from one that was loaded.
  other->SetParameter("MaterialZTop", Variant(3.0));
  // Loading succeeds even with the bad Feed. That parameter keeps its default and its name is
  // remembered, so that a later step can refuse to run;
  // AnUnreadableStoredValueFailsTheRegeneration covers that step.
  EXPECT_TRUE(other->SetParameters(*bs));
  EXPECT_EQ(other->GetParameter("MaterialZTop"), Variant(3.0));
  EXPECT_EQ(other->GetParameter("FinalZDepth"), Variant(-7.0));
  EXPECT_EQ(other->GetParameter("Feed"), Variant(115.0));
  EXPECT_EQ(other->params.Unreadable(), std::vector<std::string>{"Feed"});
}

TEST_F(KitTest, UseUndoFollowsTheAutomationRules) {
  auto e = NewEngine();
  struct Case {
    Variant value;
    bool expected;
  };
  // A nonzero number counts as true, and Empty counts as false and raises nothing. The value reads
  // back as a boolean whatever was put in.
  for (const auto& c : {Case{Variant(int32_t{0}), false}, Case{Variant(int32_t{5}), true},
                        Case{Variant(false), false}, Case{Variant(true), true},
                        Case{Variant(), false}}) {
    e->SetUseUndo(c.value);
    EXPECT_EQ(e->GetUseUndo(), Variant(c.expected));
  }
  // Set to true before the bad value, so that a failed put which cleared the setting would show.
  e->SetUseUndo(Variant(true));
  EXPECT_THROW(e->SetUseUndo(Variant("abc")), com::ComError);
  EXPECT_EQ(e->GetUseUndo(), Variant(true));
}

TEST_F(KitTest, RulesRefuseValuesNoMachineCanRun) {
  struct Case {
    const char* name;
    double value;
    bool refused;
  };
  // The job's machine feeds at most 1000 across: a greater feed is refused as well.
  const Case cases[] = {{"Feed", -1, true},           {"Feed", 0, true},
                        {"Feed", 1000, false},        {"Feed", 1000.5, true},
                        {"Feed", 1e6, true},          {"Feed", 1e308, true},
                        {"FinalZDepth", -1e6, false}, {"FinalZDepth", -1.5e6, true},
                        {"MaterialZTop", 2e6, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    auto e = NewEngine();
    // Storing accepts such values, as they are proper numbers. The range is judged separately by
    // RuleRefusal, so setting a parameter and being allowed to run with it are two different
    // things.
    ASSERT_TRUE(e->SetParameter(c.name, Variant(c.value)));
    // The refusal is a text for the user and must name both the operation passed in and the
    // parameter at fault.
    const auto refusal = e->params.RuleRefusal("KitTestLineCut");
    EXPECT_EQ(refusal.has_value(), c.refused);
    if (refusal) {
      EXPECT_NE(refusal->find("KitTestLineCut"), std::string::npos) << *refusal;
      EXPECT_NE(refusal->find(c.name), std::string::npos) << *refusal;
    }
  }
}

// ---- Tool -------------------------------------------------------------------------------

TEST_F(KitTest, ToolTable) {
  struct Case {
    const char* what;
    const char* subType;
    Variant diameter;
    const char* measure;
    const char* drawingUnit;  // null: the drawing has none
    bool readable;
    double expected;
  };
  // The expected diameter is in the drawing's unit: 12.7 mm / 25.4 = 0.5 in, 10 mm = 1 cm, and 0.5
  // ft = 6 in = 152.4 mm. A drawing without a unit is read as millimetres, so 0.5 in gives 12.7.
  // An unknown unit makes the tool unreadable instead of falling back to millimetres.
  const Case cases[] = {
      {"mm in an inch drawing", "Flat End Mill", Variant(12.7), "mm", "in", true, 0.5},
      {"mm in a cm drawing", "Flat End Mill", Variant(10.0), "mm", "cm", true, 1},
      {"inch in a drawing without a unit", "Flat End Mill", Variant(0.5), "in", nullptr, true, 12.7},
      {"feet in mm", "Flat End Mill", Variant(0.5), "ft", "mm", true, 152.4},
      {"an unknown drawing unit", "Flat End Mill", Variant(10.0), "mm", "furlong", false, 0},
      {"a diameter that is no number", "Flat End Mill", Variant("x"), "mm", "mm", false, 0},
      {"a diameter that is NaN", "Flat End Mill", Variant(kNan), "mm", "mm", false, 0},
  };
  int32_t position = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The drawing is shared by the rows, so a row without a unit has to remove what the row before
    // it set.
    if (c.drawingUnit)
      d_->Properties().Set("LinearUnitName", Variant(c.drawingUnit));
    else
      d_->Properties().Remove("LinearUnitName");
    auto t = AddTool(position, c.subType, 1.0, c.measure);
    // AddTool takes a number, so the tool is first made with a valid diameter and then
    // overwritten. That lets a row hold text or NaN.
    t->GetGraphic()->SetProperty("Diameter", c.diameter);
    auto e = NewEngine();
    auto bs = e->CreateBlockSet(*SetOf({Line()}));
    // The operation is pointed at this row's tool, and the position then moves on so that the next
    // row's tool gets a place of its own.
    bs->SetPropertyByName("ToolNumber", Variant(position++));
    enginekit::MillTool tool;
    const auto read = enginekit::ReadMillTool(*bs, tool);
    EXPECT_EQ(read == enginekit::ToolRead::Ok, c.readable);
    if (c.readable) {
      EXPECT_NEAR(tool.CurToolDiameter, c.expected, 1e-12);
    }
  }
}

TEST_F(KitTest, AMissingOrRefusedToolIsReported) {
  auto e = NewEngine();
  auto bs = Operation(*e);
  // No test puts a tool at position 42. The failure must come as a message and a false result, not
  // as an exception.
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{42}));
  EXPECT_NO_THROW(EXPECT_FALSE(e->UpdateBlockSet(*bs, true)));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Tool 42 is missing or cannot be read.\r\n\r\n"
                                              "Please, check parameters."});
  // Cleared so that the one box counted below belongs to the second refusal.
  sink_->Clear();
  // This tool exists and has a valid diameter, but it is of a kind the operation does not accept.
  // The user gets a different message from the one for a missing tool, naming the tool's kind.
  AddTool(3, "Twist Drill", 5.0, "mm");
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{3}));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(sink_->Boxes()[0].request.text,
            "Current Tool - \"Twist Drill\" can't perform Line Cut function");
  EXPECT_EQ(sink_->Boxes()[0].request.title, "Line Cut");
  // A tool number that does not convert is no tool.
  bs->GetGraphic()->Properties().Set("ToolNumber", Variant("one"));
  EXPECT_FALSE(enginekit::OperationTool(*bs));
}

// ---- Writer and reader ------------------------------------------------------------------

Segment LineSeg(double x0, double y0, double z0, double x1, double y1, double z1, int16_t ud) {
  // In the paths of these tests UpDown is 0 for a rapid, 1 for a feed and 2 for a plunge.
  Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, z0};
  s.xyEnd = {x1, y1, z1};
  s.UpDown = ud;
  return s;
}

// Builds a level arc from angles in radians. Both ends are computed from the centre and radius, so
// the fields agree with each other. The move is marked as a feed, and equal angles give a start
// and end at the same point, as the circle needs.
Segment ArcSeg(double xc, double yc, double r, double a0, double a1, int16_t rot, double z) {
  Segment s;
  s.SegType = geometry::segtype::kArc;
  s.xyCent = {xc, yc, z};
  s.xyBeg = {xc + r * std::cos(a0), yc + r * std::sin(a0), z};
  s.xyEnd = {xc + r * std::cos(a1), yc + r * std::sin(a1), z};
  s.R = r;
  s.Rot = rot;
  s.UpDown = 1;
  return s;
}

// A path of a rapid, a plunge, a feed, a 270 degree arc and a circle.
Contour SamplePath() {
  // Other tests pick segments by index, with 0 to 2 the lines, 3 the arc and 4 the circle. A
  // change of order here has to be followed there.
  Contour p;
  p.AddSegment(LineSeg(0, 0, 10, 10, 0, 10, 0));
  p.AddSegment(LineSeg(10, 0, 10, 10, 0, -2, 2));
  p.AddSegment(LineSeg(10, 0, -2, 20, 0, -2, 1));
  // Runs from -90 to 180 degrees with Rot 1, so it begins at (20, 0), where the feed ended, and
  // stops at (10, 10).
  p.AddSegment(ArcSeg(20, 10, 10, -geometry::kPi / 2, geometry::kPi, 1, -2));
  // The circle begins at (5, 0), away from the arc's end. The writer and reader handle the moves
  // one by one and do not ask for a joined path.
  Segment circle = ArcSeg(0, 0, 5, 0, 0, 1, -2);
  circle.SegType = geometry::segtype::kCircle;
  p.AddSegment(circle);
  return p;
}

TEST_F(KitTest, AWrittenPathReadsBack) {
  toolSet_->GetGraphic()->SetProperty("CAM_MaxArcAngle", Variant(90.0));
  enginekit::TrajectoryOptions options;
  // The tool set stores the angle in degrees while the option is in radians, so it must pass
  // through ReadMaxArcAngle and not be copied over.
  options.maxArcAngle = enginekit::ReadMaxArcAngle();
  const Contour path = SamplePath();
  auto g = enginekit::WriteTrajectoryGraphic(path, *d_, options);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Name(), "Trajectory");
  // Three lines, the arc in three pieces, the circle in four.
  ASSERT_EQ(g->Graphics().Count(), 3 + 3 + 4);
  Contour read;
  ASSERT_TRUE(enginekit::ReadTrajectoryGraphic(*g, read));
  // The pieces are not joined again on reading: five moves went out and ten come back. Just the
  // three lines keep their index, which is why they alone are compared one to one.
  ASSERT_EQ(read.NumSegm, 10);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.Segm[i].SegType, "Line");
    EXPECT_EQ(read.Segm[i].UpDown, path.Segm[i].UpDown);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(read.Segm[i].xyBeg[k], path.Segm[i].xyBeg[k], 1e-9);
      EXPECT_NEAR(read.Segm[i].xyEnd[k], path.Segm[i].xyEnd[k], 1e-9);
    }
  }
  for (int i = 3; i < 10; ++i) {
    SCOPED_TRACE(i);
    const Segment& s = read.Segm[i];
    // The circle comes back as arcs too, so its original kind is lost in the round trip. Moves 3
    // to 5 have the arc's radius of 10, and 6 to 9 the circle's radius of 5.
    EXPECT_EQ(s.SegType, "Arc");
    EXPECT_EQ(s.UpDown, 1);
    EXPECT_EQ(s.Rot, 1);
    EXPECT_NEAR(s.R, i < 6 ? 10 : 5, 1e-9);
    EXPECT_NEAR(s.xyBeg[2], -2, 1e-12);
  }
  // The arc's pieces run from its start to its end.
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(read.Segm[3].xyBeg[k], path.Segm[3].xyBeg[k], 1e-9);
    EXPECT_NEAR(read.Segm[5].xyEnd[k], path.Segm[3].xyEnd[k], 1e-9);
  }
}

TEST_F(KitTest, DamagedTrajectoriesAreNotRead) {
  enginekit::TrajectoryOptions options;
  options.maxArcAngle = geometry::kPi / 2;
  // Each kind of damage hits a different part of the graphic: a pen colour the reader does not
  // know, a line that has lost its second vertex, and a coordinate that is NaN in the middle piece
  // of the arc.
  auto damage = [&](int what) {
    auto g = enginekit::WriteTrajectoryGraphic(SamplePath(), *d_, options);
    if (what == 0) g->Graphics().Item(0)->SetPenColor(12345);
    if (what == 1) g->Graphics().Item(1)->Vertices().Remove(1);
    if (what == 2) {
      auto v = g->Graphics().Item(4)->Vertices().Item(2);
      v->SetX(kNan);
    }
    return g;
  };
  for (int what : {0, 1, 2}) {
    SCOPED_TRACE(what);
    Contour read;
    // The target starts with one segment of its own, so the test can see that a failed read
    // neither clears it nor adds the moves read before the damage was met.
    read.AddSegment(LineSeg(1, 2, 3, 4, 5, 6, 1));
    EXPECT_FALSE(enginekit::ReadTrajectoryGraphic(*damage(what), read));
    EXPECT_EQ(read.NumSegm, 1);  // untouched
  }
}

TEST_F(KitTest, WriterOptions) {
  // CAM_MaxArcAngle 0 is repaired to 180: the circle goes out in two pieces.
  toolSet_->GetGraphic()->SetProperty("CAM_MaxArcAngle", Variant(0.0));
  enginekit::TrajectoryOptions options;
  options.maxArcAngle = enginekit::ReadMaxArcAngle();
  // The repair is written back to the tool set, so later readers find 180 there as well.
  EXPECT_EQ(toolSet_->GetPropertyByName("CAM_MaxArcAngle"), Variant(180.0));
  Contour circle;
  // Segment 4 of the sample is the circle; 360 / 180 gives the two pieces.
  circle.AddSegment(SamplePath().Segm[4]);
  EXPECT_EQ(enginekit::WriteTrajectoryGraphic(circle, *d_, options)->Graphics().Count(), 2);

  // A move without a kind is a line only under the hole option; otherwise it, and a move
  // of a kind the writer does not draw, fail naming the kind and leave nothing behind.
  Contour hole;
  hole.AddSegment(LineSeg(0, 0, 5, 0, 0, -5, 2));
  hole.Segm[0].SegType.clear();
  for (const char* kind : {"", "Ellipse"}) {
    // The move that cannot be written stands after five good ones and before another. The writer
    // therefore meets it with graphics already made, and these must be gone afterwards.
    Contour path = SamplePath();
    path.AddSegment(hole.Segm[0]);
    path.Segm[path.NumSegm - 1].SegType = kind;
    path.AddSegment(LineSeg(0, 0, -5, 1, 1, -5, 1));
    // Both counts are needed: one covers graphics that belong to no collection, the other the
    // graphics the drawing counts as its own.
    const size_t free = d_->FreeGraphics().size();
    const int32_t count = d_->GraphicCount();
    try {
      enginekit::WriteTrajectoryGraphic(path, *d_, options);
      ADD_FAILURE() << "a move of kind \"" << kind << "\" was written";
    } catch (const com::ComError& e) {
      EXPECT_NE(std::string(e.what()).find("a move of kind \"" + std::string(kind) + "\" cannot be written"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(d_->FreeGraphics().size(), free);
    EXPECT_EQ(d_->GraphicCount(), count);
  }
  // The same move without a kind that raised an error above is now drawn as a single line.
  options.emptyTypeAsLine = true;
  EXPECT_EQ(enginekit::WriteTrajectoryGraphic(hole, *d_, options)->Graphics().Count(), 1);

  // The pen can follow a function of the move.
  options.pen = [](const Segment& s) { return s.xyBeg[2] > 0 ? 111 : 222; };
  auto g = enginekit::WriteTrajectoryGraphic(SamplePath(), *d_, options);
  EXPECT_EQ(g->Graphics().Item(0)->PenColor(), 111);
  EXPECT_EQ(g->Graphics().Item(2)->PenColor(), 222);

  // A writer that fails halfway leaves nothing behind.
  Contour bad = SamplePath();
  // The arc with radius 0 is the fourth move, so three lines come before it. Unlike an unknown
  // kind, this failure gives a null result and no exception.
  bad.Segm[3].R = 0;
  const int32_t before = d_->GraphicCount();
  EXPECT_FALSE(enginekit::WriteTrajectoryGraphic(bad, *d_, options));
  EXPECT_EQ(d_->GraphicCount(), before);
}

// ---- Display, give-back, commit ---------------------------------------------------------

TEST_F(KitTest, DisplayTable) {
  auto server = std::make_shared<solids::Boolean3D>();
  struct Case {
    const char* what;
    int setup;  // 0 plain, 1 existing body, 2 no blank, 3 flat blank, 4 body off the blank, 5 none
    bool result;
    double blank;  // -1: no blank
    bool body;
  };
  // 800,000 less the 500 of the body inside the blank is 799,500. An operation that already has a
  // body is cut with that one. In the other failing cases the blank keeps its volume, and the -1
  // rows skip the volume check.
  const Case cases[] = {
      {"plain", 0, true, 799500, true},
      {"a body already there", 1, true, 799500, true},
      {"no blank", 2, false, -1, false},
      {"a flat blank", 3, false, -1, false},
      {"a body off the blank", 4, false, 800000, false},
      {"no body", 5, false, 800000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = NewEngine();
    auto bs = Operation(*e);
    auto blank = MakeBlank();
    if (c.setup == 2) blank->Delete();
    // With Solid at 0 the blank still exists under its name but is no solid to cut from.
    if (c.setup == 3) blank->SetProperty("Solid", int16_t{0});
    host::GraphicPtr existing;
    if (c.setup == 1) {
      // This body ends at z 0, the blank's top, so it is already the part that a cut would leave.
      // The layer set here serves as a mark to show that the body is taken as it stands.
      existing = Box(bs->GetGraphic()->Graphics(), 0, 0, 10, 10, -5, 0);
      existing->SetName("RemovedMaterial");
      existing->SetLayer("Mine");
    }
    // Counted after the case is set up, so that a body built and then dropped would show as one
    // graphic too many.
    const int32_t live = d_->GraphicCount();
    bodies_ = 0;
    const bool shown = enginekit::ShowRemovedMaterial(*bs, server.get(), [&]() -> host::GraphicPtr {
      ++bodies_;
      if (c.setup == 5) return nullptr;
      // The box at 500 to 510 lies well outside the blank, which ends at 100, so the two have
      // nothing in common.
      return c.setup == 4 ? Box(d_->Graphics(), 500, 500, 510, 510, -5, 5)
                          : Box(d_->Graphics(), 0, 0, 10, 10, -5, 5);
    });
    EXPECT_EQ(shown, c.result);
    // The builder runs once for a plain display and for cases 3 to 5. It does not run when a body
    // is already there or when there is no blank, so no costly body is made for nothing.
    EXPECT_EQ(bodies_, c.setup == 0 || c.setup >= 3 ? 1 : 0);
    auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
    EXPECT_EQ(body != nullptr, c.body);
    if (c.blank >= 0) {
      EXPECT_NEAR(BlankVolume(), c.blank, 1e-3);
    }
    if (c.setup == 0) {
      EXPECT_NEAR(VolumeOf(body), 500, 1e-6);
      EXPECT_EQ(body->PenColor(), 0x00FF00);
      EXPECT_EQ(body->GetProperty("PenWidth").ToDouble(), 0.0);
      EXPECT_EQ(part_->GetGraphic()->Graphics().Find("PartBlank")->GetProperty("PenWidth").ToDouble(),
                0.0);
    }
    if (c.setup == 1) {
      // The very same graphic must still be there with its own layer. It is neither built again
      // nor moved to the layer that a new body gets.
      EXPECT_EQ(body, existing);
      EXPECT_EQ(body->Layer(), "Mine");
    }
    if (c.setup == 3 || c.setup == 4) {
      // The blank is compared as a graphic and not just by volume, since a failed display must not
      // replace it with an equal copy.
      EXPECT_EQ(part_->GetGraphic()->Graphics().Find("PartBlank"), blank);
      EXPECT_EQ(d_->GraphicCount(), live);
    }
  }
}

// A body that cannot be built leaves the drawing as it was and says why once, on the status
// line: the operation stands without it.
TEST_F(KitTest, ABodyThatCannotBeBuiltSaysWhyAndChangesNothing) {
  auto server = std::make_shared<solids::Boolean3D>();
  struct Case {
    const char* what;
    bool builderFails;  // else the body is one the boolean server cannot cut
  };
  for (const Case& c : {Case{"the builder fails", true}, Case{"the cut from the blank fails", false}}) {
    SCOPED_TRACE(c.what);
    auto e = NewEngine();
    auto bs = Operation(*e);
    MakeBlank();
    const double blank = BlankVolume();  // the blank's solid is read once, as a cut reads it
    sink_->Clear();
    // The snapshot is taken after the operation and the blank are in place. It is compared as a
    // whole, so any trace of the attempt that it records would show.
    const std::string before = host::testing::Snapshot(*d_);
    const bool shown = enginekit::ShowRemovedMaterial(*bs, server.get(), [&]() -> host::GraphicPtr {
      // A plain standard exception and not a ComError: the display has to catch both kinds, since
      // the operation must stand without its body.
      if (c.builderFails) throw std::runtime_error("the profile crosses itself");
      // A body deleted before the cut: the server raises.
      auto body = Box(d_->Graphics(), 0, 0, 10, 10, -5, 5);
      body->Delete();
      return body;
    });
    EXPECT_FALSE(shown);
    EXPECT_EQ(host::testing::Snapshot(*d_), before);
    EXPECT_NEAR(BlankVolume(), blank, 1e-6);
    ASSERT_EQ(Texts().size(), 1u);
    const std::string type = bs->GetPropertyByName("OperationType").ToString();
    ASSERT_FALSE(type.empty());
    // The operation's number in the message starts at 1 while Index starts at 0. For the failed
    // cut only the text up to the colon is checked, because the cause comes from the boolean
    // server.
    EXPECT_NE(Texts()[0].find("The removed material of operation " + std::to_string(bs->Index() + 1) + " (" + type + ", ID " + std::to_string(bs->ID()) +
                              ") could not be built: " + (c.builderFails ? "the profile crosses itself" : "")),
              std::string::npos)
        << Texts()[0];
    EXPECT_EQ(Titles()[0], "Removed material");
  }
}

TEST_F(KitTest, ShowBodyDecidesVisibilityAndLayer) {
  auto server = std::make_shared<solids::Boolean3D>();
  struct Case {
    const char* what;
    Variant value;
    bool shown;
  };
  // A number other than 0 shows the body. Zero, a missing property and text that is no number hide
  // it, and none of them is an error.
  const Case cases[] = {{"1", Variant(int32_t{1}), true},
                        {"-1", Variant(int32_t{-1}), true},
                        {"0", Variant(int32_t{0}), false},
                        {"missing", Variant(), false},
                        {"abc", Variant("abc"), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = NewEngine();
    auto bs = Operation(*e);
    MakeBlank();
    if (!c.value.IsEmpty()) bs->GetGraphic()->SetProperty("ShowBody", c.value);
    // The result is true for hidden bodies as well: the property decides how the body is
    // displayed, not whether it is made.
    ASSERT_TRUE(enginekit::ShowRemovedMaterial(*bs, server.get(), e->makeBody));
    auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->Visible(), c.shown);
    EXPECT_EQ(body->Layer(), c.shown ? "CAMOperations" : "CAMHide3DBodies");
  }
}

TEST_F(KitTest, GiveBackTable) {
  auto server = std::make_shared<solids::Boolean3D>();
  // A body can go back into the blank through the boolean server or through the store's own
  // function. Both roads must give the same result.
  for (bool storeRoad : {false, true}) {
    SCOPED_TRACE(storeRoad ? "store" : "server");
    auto e = NewEngine();
    auto bs = Operation(*e);
    MakeBlank();
    // Without a body nothing changes.
    EXPECT_FALSE(storeRoad ? enginekit::AddBodyToPart(*bs)
                           : enginekit::ReturnBodyToPart(*bs, server.get()));
    EXPECT_NEAR(BlankVolume(), 800000, 1e-3);
    ASSERT_TRUE(enginekit::ShowRemovedMaterial(*bs, server.get(), e->makeBody));
    ASSERT_NEAR(BlankVolume(), 799500, 1e-3);
    EXPECT_TRUE(storeRoad ? enginekit::AddBodyToPart(*bs)
                          : enginekit::ReturnBodyToPart(*bs, server.get()));
    // The volume alone would not show whether the body was merged or merely laid beside the blank,
    // so the blanks are counted next and just one may be there.
    EXPECT_NEAR(BlankVolume(), 800000, 1e-2);
    int blanks = 0;
    for (const auto& g : part_->GetGraphic()->Graphics().Live()) blanks += g->Name() == "PartBlank";
    EXPECT_EQ(blanks, 1);
  }
  // A part without its blank: the old body goes (stays with the keep option), false.
  for (bool keep : {false, true}) {
    auto e = NewEngine();
    auto bs = Operation(*e);
    // The body is placed by hand because the display makes none without a blank.
    auto body = Box(bs->GetGraphic()->Graphics(), 0, 0, 10, 10, -5, 0);
    body->SetName("RemovedMaterial");
    while (auto blank = part_->GetGraphic()->Graphics().Find("PartBlank")) blank->Delete();
    EXPECT_FALSE(enginekit::ReturnBodyToPart(*bs, server.get(), keep));
    // With nowhere to put the material the call reports false in both cases. The keep option
    // decides only whether the old body stays with the operation.
    EXPECT_EQ(bs->GetGraphic()->Graphics().Find("RemovedMaterial") != nullptr, keep);
  }
}

// A shaped tool's stacked body, standing inside the blank and above its top, is cut and
// given back again and again as regenerations do it: each cut takes the body's part below
// the top, each give-back leaves the whole blank, by either road.
TEST_F(KitTest, AStackedBodyCutAndGivenBackLeavesTheBlankAsItWas) {
  auto server = std::make_shared<solids::Boolean3D>();
  // Gives an outline with sides of 2h around the origin, so h = 5 is a square of 10 x 10 and h = 8
  // one of 16 x 16.
  auto square = [](double h) { return solids::Outline{{-h, -h}, {h, -h}, {h, h}, {-h, h}}; };
  auto e = NewEngine();
  auto bs = Operation(*e);
  MakeBlank();
  e->makeBody = [&] {
    // Two layers: the small square from z -5 to -1 and the large one from -1 to 5. The wide layer
    // crosses the blank's top at 0, so the cut has to divide it.
    return solids::StackedSolid(*bs->GetGraphic(), {{-5, -1, {square(5)}}, {-1, 5, {square(8)}}});
  };
  // The rounds work on the same blank one after the other and change roads between them, so an
  // error left by one round would carry into the next.
  for (bool storeRoad : {false, true, false}) {
    SCOPED_TRACE(storeRoad ? "store" : "server");
    ASSERT_TRUE(enginekit::ShowRemovedMaterial(*bs, server.get(), e->makeBody));
    auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
    ASSERT_NE(body, nullptr);
    // The narrow layer gives 100 * 4 = 400. Of the wide one just the unit between -1 and 0 lies in
    // the blank, 256 * 1, which makes 656 together.
    EXPECT_NEAR(VolumeOf(body), 100 * 4 + 256 * 1, 1e-6);
    EXPECT_NEAR(body->BoundingBox().max.z, 0, 1e-7);
    EXPECT_NEAR(BlankVolume(), 800000 - 656, 1e-3);
    EXPECT_TRUE(solids::IsValidSolid(*part_->GetGraphic()->Graphics().Find("PartBlank")));
    EXPECT_TRUE(storeRoad ? enginekit::AddBodyToPart(*bs)
                          : enginekit::ReturnBodyToPart(*bs, server.get()));
    EXPECT_NEAR(BlankVolume(), 800000, 1e-3);
    body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
    // The body may still be there after the give-back. It has to go, because the next display
    // would take an existing body as it is and not call makeBody.
    if (body) body->Delete();
  }
}

TEST_F(KitTest, RegenerationCommitsAndAFailedOneChangesNothing) {
  auto e = NewEngine();
  auto bs = Operation(*e);
  MakeBlank();
  // One call does the whole chain: it reads the parameters and the tool, writes the path, and
  // takes the body out of the blank.
  ASSERT_TRUE(e->UpdateBlockSet(*bs, true)) << ::testing::PrintToString(Texts());
  auto op = bs->GetGraphic();
  ASSERT_TRUE(op->Graphics().Find("Trajectory"));
  EXPECT_NEAR(VolumeOf(op->Graphics().Find("RemovedMaterial")), 500, 1e-6);
  EXPECT_NEAR(BlankVolume(), 799500, 1e-3);

  // A deeper cut: a new path, the old body given back, the new one taken.
  e->makeBody = [this] { return Box(d_->Graphics(), 0, 0, 10, 10, -8, 5); };
  bs->SetPropertyByName("FinalZDepth", Variant(-8.0));
  ASSERT_TRUE(e->UpdateBlockSet(*bs, true));
  Contour path;
  ASSERT_TRUE(enginekit::ReadTrajectoryGraphic(*op->Graphics().Find("Trajectory"), path));
  EXPECT_NEAR(path.Segm[path.NumSegm - 1].xyEnd[2], -8, 1e-12);
  // 10 * 10 * 8 = 800 shows that the old body went back first. Cut from a blank that still lacked
  // the first 500, the new body would have kept just the 300 between -5 and -8.
  EXPECT_NEAR(VolumeOf(op->Graphics().Find("RemovedMaterial")), 800, 1e-6);
  EXPECT_NEAR(BlankVolume(), 799200, 1e-3);

  // A regeneration whose computation fails leaves the saved drawing byte for byte.
  const auto dir = std::filesystem::temp_directory_path();
  // The process number in the names keeps test runs going on at the same time from writing each
  // other's files.
  const auto before = dir / ("kit-before-" + std::to_string(::getpid()) + ".kcd");
  const auto after = dir / ("kit-after-" + std::to_string(::getpid()) + ".kcd");
  d_->Save(before);
  e->failCompute = true;
  // The stored depth is -8 already, so this write brings no difference of its own into the second
  // file.
  bs->SetPropertyByName("FinalZDepth", Variant(-8.0));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  d_->Save(after);
  // The checks up to here do not stop the test when they fail, so the two files are removed even
  // if they differ.
  EXPECT_EQ(files::ReadFile(before), files::ReadFile(after));
  std::filesystem::remove(before);
  std::filesystem::remove(after);
}

TEST_F(KitTest, AnUnreadableStoredValueFailsTheRegeneration) {
  auto e = NewEngine();
  auto bs = Operation(*e);
  // Written straight to the graphic, as a damaged drawing would hold it. Running on with the
  // default depth would cut to a depth nobody asked for, so the regeneration stops with one
  // message that names the parameter and writes no path.
  bs->GetGraphic()->Properties().Set("FinalZDepth", Variant("deep"));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find("FinalZDepth"), std::string::npos);
  EXPECT_FALSE(bs->GetGraphic()->Graphics().Find("Trajectory"));
}

TEST_F(KitTest, AMistypedParameterNameIsAnErrorNamingItNeverZero) {
  auto e = NewEngine();
  EXPECT_EQ(e->params.Number("Feed"), 115.0);
  // One misspelling, one name in the wrong case and one empty name. GetParameter answers an
  // unknown name with Empty, but Number and Text raise, so a slip in an engine's code cannot turn
  // into a feed or depth of 0.
  for (const char* name : {"Fed", "feed", ""}) {
    SCOPED_TRACE(name);
    try {
      (void)e->params.Number(name);
      ADD_FAILURE() << "read as a number";
    } catch (const com::ComError& error) {
      EXPECT_EQ(error.Hr(), com::DISP_E_UNKNOWNNAME);
      EXPECT_NE(error.Description().find("\"" + std::string(name) + "\""), std::string::npos) << error.Description();
    }
    EXPECT_THROW((void)e->params.Text(name), com::ComError);
  }
}

TEST_F(KitTest, AToolThatCannotBeReadSaysWhy) {
  struct Case {
    const char* what;
    std::optional<Variant> diameter;  // nothing: the tool has none
    const char* drawingUnit;
    const char* cause;
  };
  // The result is Unreadable in each row, so the cause text is what tells them apart. A missing
  // diameter, one that is text and one that is NaN have messages of their own.
  const Case cases[] = {
      {"no diameter", std::nullopt, "mm", "the tool has no \"Diameter\""},
      {"a diameter that is no number", Variant("wide"), "mm", "the tool's \"Diameter\" is not a number"},
      {"a diameter that is NaN", Variant(kNan), "mm", "the tool's \"Diameter\" is not a finite number"},
      {"an unknown drawing unit", Variant(10.0), "furlong", "the drawing's unit \"furlong\" is unknown"},
  };
  int32_t position = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    d_->Properties().Set("LinearUnitName", Variant(c.drawingUnit));
    auto t = AddTool(position, "Flat End Mill", 10.0, "mm");
    // The tool is made with a good diameter first. A row without a value then removes the property
    // entirely, which is a different case from one that is present but unusable.
    if (c.diameter)
      t->GetGraphic()->SetProperty("Diameter", *c.diameter);
    else
      t->GetGraphic()->Properties().Remove("Diameter");
    auto e = NewEngine();
    auto bs = e->CreateBlockSet(*SetOf({Line()}));
    bs->SetPropertyByName("ToolNumber", Variant(position++));
    enginekit::MillTool tool;
    std::string cause;
    EXPECT_EQ(enginekit::ReadMillTool(*bs, tool, &cause), enginekit::ToolRead::Unreadable);
    EXPECT_EQ(cause, c.cause);
  }
}

// ---- Hole centres, palette notice, registration ----------------------------------------

TEST_F(KitTest, HoleCentresOnePerGraphicInSetOrder) {
  auto a = host::testing::AddCircle(d_->Graphics(), 5, 6, 1);
  // A graphic that is no circle counts too: its first vertex, (-3, 4), becomes the centre and the
  // rest of the path is ignored.
  auto b = host::testing::PolylineBuilder(d_->Graphics()).MoveTo(-3, 4).LineTo(0, 0).Graphic();
  auto c = host::testing::AddCircle(d_->Graphics(), 7, -8, 2);
  std::vector<enginekit::CircleParam> centres;
  enginekit::ReadCircleParams(*SetOf({a, b, c}), centres);
  ASSERT_EQ(centres.size(), 3u);
  EXPECT_EQ(centres[1].xc, -3);
  EXPECT_EQ(centres[1].yc, 4);
  // The circle's centre is compared with its first vertex, the same rule as for the polyline.
  const auto first = a->Vertices().Point(0);
  EXPECT_EQ(centres[0].xc, first.x);

  auto empty = d_->Graphics().Add("POLYLINE");
  // The list starts with an entry of its own, and a good circle stands before the graphic without
  // vertices. A reader that filled the list as it went would have changed it by the time it
  // failed.
  std::vector<enginekit::CircleParam> kept{{1, 2}};
  try {
    enginekit::ReadCircleParams(*SetOf({a, empty}), kept);
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    // The error carries the ID of the graphic at fault, so the user can find it in the drawing.
    EXPECT_NE(e.Description().find(std::to_string(empty->ID())), std::string::npos);
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].xc, 1);
}

// Stands in for the palette and keeps the block set IDs of the delete notices it hears. Other
// notices are accepted with an Empty answer, so a change notice counts as heard too.
class RecordingSite : public com::Object {
 public:
  std::string ClassName() const override { return "RecordingSite"; }
  com::Variant Invoke(std::string_view name, com::InvokeKind, std::vector<Variant>& args) override {
    if (name == "OnDeleteBlockSet") ids.push_back(args.at(0).ToI4());
    return {};
  }
  std::vector<int32_t> ids;
};

TEST_F(KitTest, ThePaletteHearsOfADeletedBlockSetWhenThereIsOne) {
  auto e = NewEngine();
  {
    auto site = std::make_shared<RecordingSite>();
    // The notice finds the palette by its ProgID. The factory function hands out the one object
    // made here, so the test can look into it afterwards.
    com::ObjectFactory::ScopedRegistration reg(jobstore::kDataStoreEventsSiteProgId, "",
                                               [site] { return site; });
    enginekit::NotifyBlockSetDeleted(e->host.Application(), 17);
    EXPECT_EQ(site->ids, std::vector<int32_t>{17});
  }
  // Clears whatever the scope left under this ProgID, so the next notice meets no palette. That is
  // a normal state and must pass quietly.
  com::ObjectFactory::Instance().Unregister(jobstore::kDataStoreEventsSiteProgId);
  EXPECT_NO_THROW(enginekit::NotifyBlockSetDeleted(e->host.Application(), 18));
}

// A palette that is registered and can be created but raises an error on each call, whatever its
// name.
class DeafSite : public com::Object {
 public:
  std::string ClassName() const override { return "DeafSite"; }
  com::Variant Invoke(std::string_view, com::InvokeKind, std::vector<Variant>&) override {
    throw com::ComError(com::E_FAIL, "the palette is closing");
  }
};

// A palette that fails to hear a notice shows the operations as they were: the user is
// told why, once until it hears one again, and the notice raises nothing.
TEST_F(KitTest, APaletteThatCannotHearIsReportedOnceUntilItHearsAgain) {
  auto e = NewEngine();
  auto app = e->host.Application();
  // The lines that name the palette, the notice and its cause.
  auto count = [](const std::string& out) {
    int n = 0;
    std::istringstream lines(out);
    // Counts the lines that begin with the ProgID and the notice's name and also contain the
    // cause. Other output on the error stream does not disturb the result.
    for (std::string l; std::getline(lines, l);)
      n += l.rfind(std::string(jobstore::kDataStoreEventsSiteProgId) + ": OnChange: ", 0) == 0 &&
           l.find("the palette is closing") != std::string::npos;
    return n;
  };
  // Makes a new site at each request, so the memory that a failure was already reported cannot lie
  // in the site.
  auto deaf = [] { return std::make_shared<DeafSite>(); };
  testing::internal::CaptureStderr();
  {
    com::ObjectFactory::ScopedRegistration reg(jobstore::kDataStoreEventsSiteProgId, "", deaf);
    // Two notices fail in a row and one line is expected for both.
    EXPECT_NO_THROW(enginekit::NotifyBlockSetChanged(app, 3));
    EXPECT_NO_THROW(enginekit::NotifyBlockSetChanged(app, 4));
  }
  {
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(out), 1) << out;
  }
  // Reading the captured text ended the first capture, so this one starts empty and its count
  // covers just the second half.
  testing::internal::CaptureStderr();
  {
    auto site = std::make_shared<RecordingSite>();
    com::ObjectFactory::ScopedRegistration reg(jobstore::kDataStoreEventsSiteProgId, "",
                                               [site] { return site; });
    // This notice is heard, which ends the silence. The failure that follows must be reported
    // again, hence one more line.
    enginekit::NotifyBlockSetChanged(app, 5);
  }
  {
    com::ObjectFactory::ScopedRegistration reg(jobstore::kDataStoreEventsSiteProgId, "", deaf);
    enginekit::NotifyBlockSetChanged(app, 6);
  }
  com::ObjectFactory::Instance().Unregister(jobstore::kDataStoreEventsSiteProgId);
  EXPECT_EQ(count(testing::internal::GetCapturedStderr()), 1);
}

TEST_F(KitTest, Registration) {
  try {
    // An engine for an operation that the table does not list is refused by name, so a misspelled
    // registration is noticed at once. The function passed in would give null.
    enginekit::RegisterEngine(com::ObjectFactory::Instance(), "NoSuchOperation",
                              [] { return std::shared_ptr<com::Object>(); });
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.Description().find("NoSuchOperation"), std::string::npos);
  }
  std::set<std::string> progIds, clsids;
  for (const auto& row : engines::EngineTable()) {
    // The insert reports false for an entry that is already in the set, so two rows sharing a
    // ProgID or CLSID fail here with the identifier printed.
    EXPECT_TRUE(progIds.insert(row.engineProgId).second) << row.engineProgId;
    EXPECT_TRUE(clsids.insert(row.engineClsid).second) << row.engineClsid;
  }
  // NewEngine creates the engine by ProgID; this covers the second way in, by CLSID, which the
  // same registration must provide.
  EXPECT_TRUE(com::ObjectFactory::Instance().Create(LineCutRow().engineClsid));
}

}  // namespace
}  // namespace kittest
