// The tool-move engine: its contract and fields, checks, moves and their graphic, the
// material a cutting move takes through the borrowed milling engine, and its programs.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "GCGenerator.h"
#include "HoleFixture.h"
#include "HoleTable.h"
#include "HostBuilders.h"
#include "MachiningOracle.h"
#include "Mill.h"
#include "NcGeometry.h"
#include "Solids.h"
#include "ToolMove.h"
#include "TrajectoryGraphic.h"

namespace holetest {
namespace {

using com::Variant;
using toolmove::ToolMove;
namespace fs = std::filesystem;

// Adds the three registrations a cutting move needs to the hole fixture: the move engine itself,
// the geometry that supplies the contour set, and the milling engine that builds the body. Tests
// obtain engines through the factory, as the program does, so a test can swap or remove the
// milling engine.
class ToolMoveTest : public HoleTest {
 protected:
  ToolMoveTest() {
    toolmove::RegisterNcToolMove(com::ObjectFactory::Instance());
    geometry::RegisterNcGeometry();
    profilemill::RegisterNcMilling(com::ObjectFactory::Instance());
  }
  std::shared_ptr<ToolMove> NewMove() {
    return com::ObjectFactory::Instance().CreateAs<ToolMove>(toolmove::kProgId);
  }
  // A move of tool 1 (a Ø10 flat end mill) at the plane.
  std::shared_ptr<ToolMove> MoveAt(double plane) {
    // The tool is added once per test, so a test may call this for several planes, and Program may
    // run twice in one test, without filling position 1 again.
    if (!toolSet_->GetToolByPosition(1)) {
      auto t = AddTool(1, "Flat End Mill", 10);
      t->SetPropByName("Comment", Variant("D10 flat end mill"));
    }
    auto e = NewMove();
    e->SetParameter("ToolNumber", Variant(1));
    e->SetParameter("FinalZDepth", Variant(plane));
    return e;
  }
  using Child = testsupport::TrajectoryChild;
  // Each entry holds a move's start and end point, its pen colour and a flag. In the lists
  // expected below the flag is true for the vertical entry and exit moves and false for moves
  // along the plane.
  static std::vector<Child> Moves(jobstore::CAMBlockSet& bs) {
    return testsupport::TrajectoryChildren(bs);
  }
  // The cutting move at -2.5 through (20, 25) and (70, 25), computed with its body shown and
  // inserted; null when any step fails.
  jobstore::CAMBlockSetPtr ComputedSlot() {
    // The plane is 2.5 below the default top of 0, so Do takes the cutting branch and goes through
    // the milling engine.
    auto e = MoveAt(-2.5);
    auto bs = e->CreateBlockSet(*Points({{20, 25}, {70, 25}}));
    if (!bs) return nullptr;
    // ShowBody is set before Do, because the tests that use this slot look for the RemovedMaterial
    // child afterwards.
    bs->GetGraphic()->SetProperty("ShowBody", Variant(int32_t{1}));
    EXPECT_TRUE(e->Do(*bs)) << ::testing::PrintToString(Texts());
    return store_->InsertBlockSet(bs) && bs->GetGraphic()->Graphics().Find("Trajectory") ? bs
                                                                                         : nullptr;
  }
  // Gives each picked point its own height, to show that the path ignores it.
  std::shared_ptr<host::GraphicSet> Points3(const std::vector<std::array<double, 3>>& p) {
    std::vector<host::GraphicPtr> g;
    for (const auto& [x, y, z] : p) {
      auto pt = Point(x, y);
      pt->Vertices().Item(0)->SetZ(z);
      g.push_back(pt);
    }
    return SetOf(g);
  }
};

// Covers creation by class id, the millimetre defaults, the link between public fields and
// parameter names, unknown names, and the inch defaults.
TEST_F(ToolMoveTest, ContractFieldsAndUnknownNames) {
  auto obj = com::ObjectFactory::Instance().Create("{8D536B5E-5807-40E7-A94B-A27F9A09B922}");
  ASSERT_TRUE(obj);
  EXPECT_EQ(obj->ClassName(), "NcToolMove.ToolMove");
  auto e = NewMove();
  EXPECT_EQ(e->GetParameter("FinalZDepth").ToDouble(), 20);
  EXPECT_EQ(e->GetParameter("Feed").ToDouble(), 115);
  EXPECT_EQ(e->GetParameter("CAM_ToolSecondFeed").ToDouble(), 50);
  EXPECT_EQ(e->GetParameter("CAM_MillEntryMethod").ToString(), "Plunge");
  // Diameter is answered with 0 and without a message, which the empty message list on the next
  // line confirms.
  EXPECT_EQ(e->GetParameter("Diameter").ToDouble(), 0);
  EXPECT_TRUE(sink_->Boxes().empty());
  // An integer 5 goes in through SetParameter and comes out of the public field as 5; the next
  // pair goes the opposite way, from the field to the parameter.
  EXPECT_TRUE(obj->Call("SetParameter", {Variant("FinalZDepth"), Variant(5)}).ToBool());
  EXPECT_EQ(obj->Get("dblMovePlane").ToDouble(), 5);
  obj->Put("dblZTop", Variant(3.0));
  EXPECT_EQ(obj->Call("GetParameter", {Variant("MaterialZTop")}).ToDouble(), 3);
  // The set returns false and the get returns an empty value. Both show the same text, so only the
  // titles tell which call complained.
  EXPECT_FALSE(e->SetParameter("Depth", Variant(1)));
  EXPECT_TRUE(e->GetParameter("Depth").IsEmpty());
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"Unknown parameter: Depth", "Unknown parameter: Depth"}));
  EXPECT_EQ(Titles(),
            (std::vector<std::string>{"NcToolMove.SetParameter", "NcToolMove.GetParameter"}));
  // The engine made after this change starts from the inch column of ToolMoveParameters: 1.0, 4.5
  // and 2.1 in place of 20, 115 and 50.
  d_->Properties().Set("$LUNITSYS", Variant(int32_t{1}));
  auto inch = NewMove();
  EXPECT_EQ(inch->GetParameter("FinalZDepth").ToDouble(), 1.0);
  EXPECT_EQ(inch->GetParameter("Feed").ToDouble(), 4.5);
  EXPECT_EQ(inch->GetParameter("CAM_ToolSecondFeed").ToDouble(), 2.1);
}

// Checks which keys the block set receives and in what order, then loads them into a second engine
// that started with other values.
TEST_F(ToolMoveTest, BlockSetKeys) {
  auto e = MoveAt(30);
  e->SetParameter("CAM_MillEntryMethod", Variant("ZigZag"));
  e->SetParameter("CAM_MillZFeedFactor", Variant(1.5));
  auto bs = e->CreateBlockSet(*Points({{0, 0}, {50, 0}}));
  ASSERT_TRUE(bs);
  // The same order as the list in SaveParameters. A key moved there must be moved here as well.
  const std::vector<std::string> want = {
      "RapidZPlane", "ClearPlaneHeight",    "MaterialZTop",       "FinalZDepth",    "Speed",
      "Feed",        "CAM_ToolSecondFeed",  "CAM_SpeedFactor",    "CAM_FeedFactor", "OperationType",
      "ToolNumber",  "CAM_MillEntryMethod", "CAM_MillZFeedFactor"};
  std::vector<std::string> got;
  auto& props = bs->GetGraphic()->Properties();
  // Only names from the wanted list are collected, so other properties on the graphic do not
  // disturb the comparison, while a missing, repeated or misplaced key does.
  for (int32_t i = 0; i < props.Count(); ++i)
    if (std::find(want.begin(), want.end(), props.Item(i)->Name()) != want.end())
      got.push_back(props.Item(i)->Name());
  EXPECT_EQ(got, want);
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "ToolMoving");
  // A regenerated move is the move that was made; an empty value keeps the field; the tool
  // number is never read.
  bs->GetGraphic()->Properties().Remove("RapidZPlane");
  // A tool number of 7 is stored on purpose: SetParameters must leave the new engine at its
  // default of 0, which the last line checks.
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{7}));
  auto f = NewMove();
  // The stored rapid plane has been removed, so the 40 set here has to survive the load; the
  // default of 20 would not show that the engine's own value was kept.
  f->SetParameter("RapidZPlane", Variant(40.0));
  EXPECT_TRUE(f->SetParameters(*bs));
  EXPECT_EQ(f->GetParameter("RapidZPlane").ToDouble(), 40);
  EXPECT_EQ(f->GetParameter("FinalZDepth").ToDouble(), 30);
  EXPECT_EQ(f->GetParameter("CAM_MillEntryMethod").ToString(), "ZigZag");
  EXPECT_EQ(f->GetParameter("CAM_MillZFeedFactor").ToDouble(), 1.5);
  EXPECT_EQ(f->GetParameter("ToolNumber").ToI4(), 0);
}

// Each case changes a few defaults (rapid 20, clear 2.5, top 0, plane 20, tool 0) and names the
// single message expected. A failing case is then run through Do as well, which must show the same
// message and leave no Trajectory.
TEST_F(ToolMoveTest, Checks) {
  AddTool(2, "Twist Drill", 10);
  const std::string tail = "\r\n\r\nPlease, check parameters.";
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Variant>> changes;
    std::string text, title;  // empty: passes
  };
  // Heights are checked before the tool. A top of 3 passes the rapid check, since 20 > 3, and
  // fails the clear check, since 3 > 2.5. A clear plane of 0 equals the top and passes. Tool 9
  // does not exist, which matters only once the plane is below the top.
  const Case cases[] = {
      {"R 0",
       {{"RapidZPlane", Variant(0.0)}},
       "Rapid Z Plane must be more than Material Z Top." + tail,
       "NcToolMoving function cannot be performed."},
      {"top 3",
       {{"MaterialZTop", Variant(3.0)}},
       "Clear Z Plane must be more than Material Z Top" + tail,
       "NcToolMoving function cannot be performed."},
      {"C 0", {{"ClearPlaneHeight", Variant(0.0)}}, "", ""},
      {"above the top, no tool",
       {{"FinalZDepth", Variant(10.0)}, {"ToolNumber", Variant(9)}},
       "",
       ""},
      {"cutting, no tool",
       {{"FinalZDepth", Variant(-2.5)}, {"ToolNumber", Variant(9)}},
       "There is no tool in this position. Function couldn't be performed",
       "NcToolMove"},
      {"cutting, a drill",
       {{"FinalZDepth", Variant(-2.5)}, {"ToolNumber", Variant(2)}},
       "Current Tool - \"Twist Drill\" can't perform Milling function",
       "NcToolMove"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink is shared by all cases, so it is emptied before each one and again before Do;
    // otherwise an earlier message would be counted.
    sink_->Clear();
    auto e = NewMove();
    for (const auto& [name, value] : c.changes) e->SetParameter(name, value);
    EXPECT_EQ(e->CheckParameters(), c.text.empty());
    if (c.text.empty()) {
      EXPECT_TRUE(Texts().empty());
      continue;
    }
    EXPECT_EQ(Texts(), std::vector<std::string>{c.text});
    EXPECT_EQ(Titles(), std::vector<std::string>{c.title});
    // DoToolMove makes the same checks.
    auto bs = e->CreateBlockSet(*Points({{10, 10}}));
    // The block set can be made even with values that fail the checks, because CreateBlockSet does
    // not run them.
    ASSERT_TRUE(bs);
    sink_->Clear();
    EXPECT_FALSE(e->Do(*bs));
    EXPECT_EQ(Texts(), std::vector<std::string>{c.text});
    EXPECT_FALSE(bs->GetGraphic()->Graphics().Find("Trajectory"));
  }
}

// Checks the exact coordinates and pens for planes above the rapid plane, at it, between it and
// the top, and at the top. Rapid moves are yellow, FeedDown moves cyan and Feed moves red.
TEST_F(ToolMoveTest, MovesAndColours) {
  // Red is in the low byte of these values: yellow is 255 + 255 * 256 = 65535, and cyan is 255 *
  // 256 + 255 * 65536 = 16776960.
  const int32_t yellow = 65535, cyan = 16776960, red = 255;
  auto e = MoveAt(30);
  // The points lie at 7, -3 and 99, yet both expected moves run at 30. Three points give two
  // moves.
  auto bs = e->CreateBlockSet(*Points3({{0, 0, 7}, {50, 0, -3}, {50, 30, 99}}));
  ASSERT_TRUE(bs && e->Do(*bs));
  EXPECT_EQ(Moves(*bs), (std::vector<Child>{{{0, 0, 30, 50, 0, 30}, yellow, false},
                                            {{50, 0, 30, 50, 30, 30}, yellow, false}}));
  auto t = bs->GetGraphic()->Graphics().Find("Trajectory")->Graphics().Item(0);
  EXPECT_EQ(t->GetProperty("PenWidth").ToDouble(), 0.0);
  EXPECT_EQ(t->GetProperty("PenStyle").ToString(), "CONTINUOUS");
  auto one = MoveAt(30);
  // A single position yields one move of no length, which must not be dropped.
  auto bs1 = one->CreateBlockSet(*Points({{5, 6}}));
  ASSERT_TRUE(bs1 && one->Do(*bs1));
  EXPECT_EQ(Moves(*bs1), (std::vector<Child>{{{5, 6, 30, 5, 6, 30}, yellow, false}}));
  // 20 is exactly the default rapid plane and still counts as rapid; 10 lies between it and the
  // top and becomes FeedDown.
  for (const auto& [plane, pen] : {std::pair{20.0, yellow}, std::pair{10.0, cyan}}) {
    auto m = MoveAt(plane);
    auto b = m->CreateBlockSet(*Points({{0, 0}, {10, 0}}));
    ASSERT_TRUE(b && m->Do(*b));
    EXPECT_EQ(Moves(*b).at(0).pen, pen) << plane;
  }
  // At the top: red, entered and left through the clear plane, and no body.
  auto top = MoveAt(0);
  auto bt = top->CreateBlockSet(*Points({{20, 25}, {70, 25}}));
  ASSERT_TRUE(bt && top->Do(*bt));
  EXPECT_EQ(Moves(*bt), (std::vector<Child>{{{20, 25, 20, 20, 25, 2.5}, yellow, true},
                                            {{20, 25, 2.5, 20, 25, 0}, cyan, true},
                                            {{20, 25, 0, 70, 25, 0}, red, false},
                                            {{70, 25, 0, 70, 25, 2.5}, cyan, true},
                                            {{70, 25, 2.5, 70, 25, 20}, yellow, true}}));
  EXPECT_FALSE(bt->GetGraphic()->Graphics().Find("RemovedMaterial"));
  EXPECT_EQ(bt->GetPropertyByName("OperationType").ToString(), "ToolMoving");
}

// Follows the cut body through its life: made once, subtracted from the blank, kept through two
// regenerations, and finally given back to the part.
TEST_F(ToolMoveTest, CuttingMoveTakesTheMillingBody) {
  const int32_t yellow = 65535, cyan = 16776960, red = 255;
  auto e = MoveAt(-2.5);
  auto bs = e->CreateBlockSet(*Points({{20, 25}, {70, 25}}));
  ASSERT_TRUE(bs);
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "ToolMoving");
  // Counted before Do, so that a milling operation, contour or graphic set left behind by the
  // borrowed engine would show up in the counts after it.
  const auto graphicsBefore = d_->Graphics().Count();
  const auto setsBefore = d_->GraphicSets().Count();
  bs->GetGraphic()->SetProperty("ShowBody", Variant(int32_t{1}));
  ASSERT_TRUE(e->Do(*bs)) << ::testing::PrintToString(Texts());
  ASSERT_TRUE(store_->InsertBlockSet(bs));
  EXPECT_EQ(Moves(*bs), (std::vector<Child>{{{20, 25, 20, 20, 25, 2.5}, yellow, true},
                                            {{20, 25, 2.5, 20, 25, -2.5}, cyan, true},
                                            {{20, 25, -2.5, 70, 25, -2.5}, red, false},
                                            {{70, 25, -2.5, 70, 25, 2.5}, cyan, true},
                                            {{70, 25, 2.5, 70, 25, 20}, yellow, true}}));
  // The milling engine is held only while MillBody runs.
  EXPECT_FALSE(e->objMill);
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  // An unreadable volume becomes 0, which the next check then rejects.
  const double removed = solids::Volume(*body).value_or(0);
  EXPECT_GT(removed, 0);
  // The full blank has a volume of 150000, and the tolerance of 1e-5 of it allows a difference of
  // 1.5.
  EXPECT_NEAR(BlankVolume(), 150000 - removed, 150000 * 1e-5);
  EXPECT_EQ(d_->Graphics().Count(), graphicsBefore + 1) << "only the move's own operation";
  EXPECT_EQ(d_->GraphicSets().Count(), setsBefore);
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "ToolMoving");
  // Each round uses a new engine, so the values can come only from the block set. If an old body
  // were not given back first, the blank would be cut again or a second RemovedMaterial would
  // appear.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(NewMove()->UpdateBlockSet(*bs, true));
  EXPECT_NEAR(BlankVolume(), 150000 - removed, 150000 * 1e-5);
  EXPECT_EQ(Children(bs->GetGraphic(), "RemovedMaterial"), 1);
  EXPECT_EQ(Children(part_->GetGraphic(), "PartBlank"), 1);
  EXPECT_TRUE(NewMove()->AddBodyToPart(*bs));
  // Giving the body back must restore the blank to its full volume.
  EXPECT_NEAR(BlankVolume(), 150000, 150000 * 1e-5);
}

// With the milling engine gone, Do still succeeds: MillBody shows one message under the driver
// title and returns null, and the path stays without a body.
TEST_F(ToolMoveTest, WithoutTheMillingEngineTheMoveKeepsItsPath) {
  com::ObjectFactory::Instance().Unregister("NcMilling.Mill");
  auto e = MoveAt(-2.5);
  auto bs = e->CreateBlockSet(*Points({{20, 25}, {70, 25}}));
  ASSERT_TRUE(bs);
  sink_->Clear();
  EXPECT_TRUE(e->Do(*bs));
  EXPECT_EQ(Titles(), std::vector<std::string>{"NcToolMove.DoTolMoveEx"});
  EXPECT_TRUE(bs->GetGraphic()->Graphics().Find("Trajectory"));
  EXPECT_FALSE(bs->GetGraphic()->Graphics().Find("RemovedMaterial"));
  // Registered again so that the rest of this test runs with the full set of engines.
  profilemill::RegisterNcMilling(com::ObjectFactory::Instance());
  // Positions all deleted: nothing to move through, nothing drawn or deleted.
  auto f = MoveAt(30);
  auto pts = Points({{1, 1}});
  auto b2 = f->CreateBlockSet(*pts);
  ASSERT_TRUE(b2);
  // Runs from the last index down, so that a set shrinking with each deletion neither skips a
  // point nor runs past its end.
  for (int32_t i = pts->Count() - 1; i >= 0; --i) pts->Item(i)->Delete();
  sink_->Clear();
  EXPECT_FALSE(f->Do(*b2));
  EXPECT_FALSE(b2->GetGraphic()->Graphics().Find("Trajectory"));
}

// A stand-in for the borrowed milling engine: the real engine, recording what the tool move
// hands it.
struct MillLog {
  std::vector<std::pair<std::string, Variant>> parameters;
  std::vector<Variant> useUndo;
  std::vector<int32_t> partIds;
  int32_t made = 0;
};

// Each override notes its arguments and passes the call on to the real engine, so the move still
// gets a true body while the test sees the hand-over.
class RecordingMill : public profilemill::Mill {
 public:
  using Log = MillLog;
  // The log is static because the tool move creates its milling engine through the factory and
  // releases it before Do returns; the test never holds that object.
  static inline MillLog log;
  bool SetParameter(const std::string& name, const Variant& value) override {
    log.parameters.emplace_back(name, value);
    return Mill::SetParameter(name, value);
  }
  void SetUseUndo(const Variant& value) override {
    log.useUndo.push_back(value);
    Mill::SetUseUndo(value);
  }
  bool Do(jobstore::CAMBlockSet& bs) override {
    // Read at the start of Do, so it shows the part id the move had put on the borrowed operation
    // by that time.
    log.partIds.push_back(bs.GetPropertyByName("CAM_PartID").ToI4());
    ++log.made;
    return Mill::Do(bs);
  }
};

class BorrowedMillTest : public ToolMoveTest {
 protected:
  // The log outlives a single test, so each test begins with an empty one.
  BorrowedMillTest() { RecordingMill::log = MillLog(); }
  // The base class constructor registers the real engine first and this member is initialised
  // after it, so creating a mill by this id gives the recorder for as long as the fixture lives.
  com::ObjectFactory::ScopedRegistration mill_{profilemill::kProgId, profilemill::kClsid,
                                               [] { return std::make_shared<RecordingMill>(); }};
};

// The cutting move hands the milling engine its values in one order, its undo setting and
// its own part, even while another part is selected.
TEST_F(BorrowedMillTest, TheMillingEngineGetsTheMovesValuesInOrderAndItsPart) {
  auto e = MoveAt(-2.5);
  // These values differ from the defaults, so a value the move failed to pass on, or took from its
  // defaults, would show up in the log.
  e->SetParameter("Speed", Variant(900.0));
  e->SetParameter("Feed", Variant(80.0));
  e->SetParameter("CAM_ToolSecondFeed", Variant(40.0));
  e->SetParameter("CAM_SpeedFactor", Variant(0.9));
  e->SetParameter("CAM_FeedFactor", Variant(0.8));
  e->SetParameter("CAM_MillEntryMethod", Variant("ZigZag"));
  e->SetParameter("CAM_MillZFeedFactor", Variant(1.5));
  e->SetUseUndo(Variant(false));
  auto bs = e->CreateBlockSet(*Points({{20, 25}, {70, 25}}));
  ASSERT_TRUE(bs);
  // Taken before the other part is selected; the borrowed operation must carry this id, not the id
  // of the new selection.
  const int32_t own = bs->GetPropertyByName("CAM_PartID").ToI4();
  // Another part selected while the move computes.
  auto other =
      com::ObjectFactory::Instance().CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  other->Init();
  other->SetPropertyByName("CAM_PartName", Variant("P2"));
  other = store_->InsertPart(other);
  ASSERT_TRUE(other);
  store_->SelectPartByID(other->ID(), true);
  // Guards the premise of the test: if the selection had not changed, the part check below would
  // pass without proving anything.
  ASSERT_NE(store_->GetSelectedPart()->ID(), own);
  ASSERT_TRUE(e->Do(*bs)) << ::testing::PrintToString(Texts());
  const RecordingMill::Log& log = RecordingMill::log;
  std::vector<std::string> names;
  for (const auto& [name, value] : log.parameters) names.push_back(name);
  // This is the order of the hand-over table in MillBody, including the two values that are not
  // parameters of the move: the diameter and the depth per pass.
  EXPECT_EQ(names, (std::vector<std::string>{"ToolNumber", "Diameter", "ClearPlaneHeight",
                                             "RapidZPlane", "MaterialZTop", "FinalZDepth", "Speed",
                                             "Feed", "CAM_ToolSecondFeed", "CAM_SpeedFactor",
                                             "CAM_MillZFeedFactor", "CAM_FeedFactor",
                                             "CAM_MillDepthOnPass", "CAM_MillEntryMethod"}));
  // Diameter 10 comes from the tool in position 1, and the depth per pass is |-2.5 - 0| = 2.5. The
  // entry method is text and is compared separately in the loop.
  const std::map<std::string, double> numbers = {{"ToolNumber", 1},
                                                 {"Diameter", 10},
                                                 {"ClearPlaneHeight", 2.5},
                                                 {"RapidZPlane", 20},
                                                 {"MaterialZTop", 0},
                                                 {"FinalZDepth", -2.5},
                                                 {"Speed", 900},
                                                 {"Feed", 80},
                                                 {"CAM_ToolSecondFeed", 40},
                                                 {"CAM_SpeedFactor", 0.9},
                                                 {"CAM_MillZFeedFactor", 1.5},
                                                 {"CAM_FeedFactor", 0.8},
                                                 {"CAM_MillDepthOnPass", 2.5}};
  for (const auto& [name, value] : log.parameters) {
    if (name == "CAM_MillEntryMethod")
      EXPECT_EQ(value.ToString(), "ZigZag");
    else
      EXPECT_NEAR(value.ToDouble(), numbers.at(name), 1e-12) << name;
  }
  // Undo is handed over exactly once; a second call would make the log longer.
  ASSERT_EQ(log.useUndo.size(), 1u);
  EXPECT_FALSE(log.useUndo[0].ToBool());
  EXPECT_EQ(log.partIds, std::vector<int32_t>{own});
  EXPECT_FALSE(e->objMill);
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "ToolMoving");
  // A move at or above the top borrows nothing.
  RecordingMill::log = MillLog();
  // The plane is exactly at the top, the highest case that still draws an entry and an exit, so
  // this pins the strict comparison in Cuts.
  auto above = MoveAt(0);
  auto b2 = above->CreateBlockSet(*Points({{20, 25}, {70, 25}}));
  ASSERT_TRUE(b2 && above->Do(*b2));
  EXPECT_EQ(RecordingMill::log.made, 0);
  EXPECT_TRUE(RecordingMill::log.parameters.empty());
}

// Makes the first free polyline of a kind-11 graphic refuse its vertices: its matrix has no
// inverse, so a vertex given in drawing coordinates cannot be placed.
struct RefusingVertices : com::Object, host::IRegenMethod {
  // Works once per arming: the flag drops as soon as a matching graphic appears, so later
  // polylines are left alone and the test can tell that the double was reached.
  static inline bool armed = false;
  bool OnNewGraphic(const host::GraphicPtr& g, bool) override {
    // Only a polyline without a parent matches, which is what the milling contour is when
    // MakeToolPath has just created it.
    if (armed && g->KindCode() == enginekit::kOutlineKind && !g->Parent()) {
      armed = false;
      // Zeroing two diagonal entries leaves the matrix singular. MakeToolPath switches to world
      // coordinates before adding vertices, and that conversion needs the inverse.
      host::Matrix4 flat;
      flat.At(2, 2) = 0;
      flat.At(1, 1) = 0;
      g->SetMatrix(flat);
    }
    return true;
  }
  Variant Regen(const host::GraphicPtr&) override { return {}; }
};

// A regeneration whose milling polyline cannot take its vertices says so once and leaves
// the move, its body, the blank and the saved drawing as they were.
TEST_F(ToolMoveTest, AFailingVertexAddLeavesTheComputedMoveAsItWas) {
  // Registered before the slot is computed but not yet armed, so the first computation runs
  // normally and only the regeneration fails.
  com::ObjectFactory::ScopedRegistration regen("GRAPHIC", "",
                                               [] { return std::make_shared<RefusingVertices>(); });
  auto bs = ComputedSlot();
  ASSERT_TRUE(bs);
  const auto moves = Moves(*bs);
  const double blank = BlankVolume();
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  const int32_t trajectoryId = bs->GetGraphic()->Graphics().Find("Trajectory")->ID();
  // The whole drawing is saved as text, so a stray contour or half-made path left by the failed
  // run would show as a difference.
  const std::string saved = host::WriteDrawing(*d_);
  sink_->Clear();
  RefusingVertices::armed = true;
  EXPECT_FALSE(NewMove()->UpdateBlockSet(*bs, true));
  EXPECT_FALSE(RefusingVertices::armed) << "the double was not reached";
  EXPECT_EQ(Titles(), std::vector<std::string>{"NcToolMove.DoTolMoveEx"});
  EXPECT_EQ(Moves(*bs), moves);
  EXPECT_EQ(bs->GetGraphic()->Graphics().Find("Trajectory")->ID(), trajectoryId);
  // Compares the object itself: the body must be the same graphic as before, not an equal one
  // built again.
  EXPECT_EQ(bs->GetGraphic()->Graphics().Find("RemovedMaterial"), body);
  // Compared without a tolerance, because the failure comes before the blank is touched and
  // nothing may be recomputed.
  EXPECT_EQ(BlankVolume(), blank);
  // The IDs the discarded path spent are not given out again; nothing else differs.
  auto withoutNextId = [](std::string text) {
    // Cuts the text from the key to the end of its line, so that only this counter is left out of
    // the comparison.
    const size_t at = text.find("\"nextId\"");
    return at == std::string::npos ? text : text.erase(at, text.find('\n', at) - at);
  };
  EXPECT_EQ(withoutNextId(host::WriteDrawing(*d_)), withoutNextId(saved));
}

// The material a cutting move takes is the body the milling engine's own run builds for
// the same polyline, and regenerating it twice changes neither the body nor the blank.
TEST_F(ToolMoveTest, TheMovesBodyIsTheMillingEnginesOwnAndRegenerationKeepsIt) {
  // The reference body is the one from the first computation; both the regenerated bodies and the
  // milling engine's own are measured against it.
  auto bs = ComputedSlot();
  ASSERT_TRUE(bs);
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  const double removed = solids::Volume(*body).value_or(0);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(NewMove()->UpdateBlockSet(*bs, true));
    auto again = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
    ASSERT_TRUE(again);
    // The body is held to a relative 1e-7, much tighter than the blank's 1e-5, so a small drift
    // from one regeneration to the next would be noticed.
    EXPECT_NEAR(solids::Volume(*again).value_or(0), removed, removed * 1e-7);
    EXPECT_NEAR(BlankVolume(), 150000 - removed, 150000 * 1e-5);
    EXPECT_EQ(Children(part_->GetGraphic(), "PartBlank"), 1);
  }
  // The material goes back to the part first, so the milling engine on its own starts from the
  // same full blank as the move did.
  ASSERT_TRUE(NewMove()->AddBodyToPart(*bs));
  // The milling engine alone, over the same polyline with the values the move hands over.
  auto mill = com::ObjectFactory::Instance().CreateAs<profilemill::Mill>(profilemill::kProgId);
  ASSERT_TRUE(mill);
  // Speeds, feeds and their factors are left out, as the test compares only volumes. The heights,
  // the diameter and the single pass of 2.5 are what the move hands over for this slot.
  const std::pair<const char*, Variant> values[] = {{"ToolNumber", Variant(1)},
                                                    {"Diameter", Variant(10.0)},
                                                    {"ClearPlaneHeight", Variant(2.5)},
                                                    {"RapidZPlane", Variant(20.0)},
                                                    {"MaterialZTop", Variant(0.0)},
                                                    {"FinalZDepth", Variant(-2.5)},
                                                    {"CAM_MillDepthOnPass", Variant(2.5)},
                                                    {"CAM_MillEntryMethod", Variant("Plunge")}};
  for (const auto& [name, value] : values) ASSERT_TRUE(mill->SetParameter(name, value)) << name;
  auto contours = com::ObjectFactory::Instance().Create("NcGeometry.CAMContours");
  // Drawn by hand with the two points and the height that MakeToolPath uses for its contour.
  auto line = d_->Graphics().Add(enginekit::kOutlineKind);
  line->Vertices().Add(20, 25, -2.5);
  line->Vertices().Add(70, 25, -2.5);
  contours->Call("AddMillingContourGraphic",
                 {Variant(std::static_pointer_cast<com::Object>(line))});
  auto set = std::dynamic_pointer_cast<host::GraphicSet>(contours->Call("CountoursSet").ToObject());
  ASSERT_TRUE(set);
  auto millBs = mill->CreateBlockSet(*set);
  ASSERT_TRUE(millBs);
  millBs->GetGraphic()->SetProperty("ShowBody", Variant(int32_t{1}));
  ASSERT_TRUE(mill->DoMill(*millBs)) << ::testing::PrintToString(Texts());
  auto own = millBs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(own);
  EXPECT_NEAR(solids::Volume(*own).value_or(0), removed, removed * 1e-7);
}

// Runs a move through to the finished program text, so it also covers what the post-processor
// makes of the path and of the stored parameters.
class ToolMoveProgramTest : public ToolMoveTest {
 protected:
  // Builds a job that holds just this one move and returns its program. On failure it returns the
  // error text, so a comparison with a golden file shows the reason.
  std::string Program(const char* system, const char* comment, const char* name, double plane,
                      const std::vector<std::pair<double, double>>& xy) {
    ncpostgen::RegisterNcPostGen();
    d_->Properties().Set("$LUNITSYS", int16_t{2});
    toolSet_->SetPropertyByName("CAM_CNCControl", Variant(system));
    testsupport::SetGoldenProgramOptions(*store_, comment);
    // GoldensOnFanuc calls this twice in one test, so the operation of the earlier call has to go
    // before the next one is added.
    testsupport::RemoveOperations(*store_);
    auto e = MoveAt(plane);
    auto bs = e->CreateBlockSet(*Points(xy));
    EXPECT_TRUE(bs && e->Do(*bs) && store_->InsertBlockSet(bs));
    // The operation count, group name and number are set by hand after inserting, before the job's
    // program is built.
    store_->SetPropertyByName("CAM_OperationsCount", Variant(int32_t{1}));
    bs->SetPropertyByName("OperationGroupName", Variant(name));
    bs->SetPropertyByName("OperationNumber", Variant(int32_t{1}));
    auto generator =
        com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    generator->SetGSystem(system);
    const auto program = ncpostgen::BuildJobGCode(store_, generator);
    EXPECT_TRUE(program.ok) << program.error;
    return program.ok ? program.text : program.error;
  }
  // Read in binary mode so that line ends reach the comparison unchanged. A file that cannot be
  // opened gives an empty string, and the comparison then fails.
  static std::string Golden(const char* name) {
    std::ifstream in(fs::path(KCAM_SOURCE_ROOT) / "engines/NcToolMove/tests/golden" / name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// One program for a move above the part and one for a cutting move; any change in the program
// text, even in spacing, fails the comparison.
TEST_F(ToolMoveProgramTest, GoldensOnFanuc) {
  EXPECT_EQ(Program("FANUC", "Moves", "Move", 30, {{0, 0}, {50, 0}, {50, 30}}),
            Golden("moves.FANUC.nc"));
  EXPECT_EQ(Program("FANUC", "Slot", "Slot", -2.5, {{20, 25}, {70, 25}}), Golden("slot.FANUC.nc"));
}

// Runs the programs in the LinuxCNC interpreter and checks the motion that comes out, which the
// text comparison cannot do.
TEST_F(ToolMoveProgramTest, LinuxCncProgramsRunInRs274) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const fs::path dir = fs::temp_directory_path() / ("kcam-toolmove-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* file;
    double plane;
    std::vector<std::pair<double, double>> xy;
  };
  for (const Case& c : {Case{"moves.ngc", 30, {{0, 0}, {50, 0}, {50, 30}}},
                        Case{"slot.ngc", -2.5, {{20, 25}, {70, 25}}}}) {
    SCOPED_TRACE(c.file);
    const std::string program = Program("LINUXCNC", "Moves", "Move", c.plane, c.xy);
    std::ofstream(dir / c.file) << program;
    // The tool table passed on holds tool 1 with 10, the diameter of the mill that MoveAt adds.
    const auto run = machining::RunRs274(dir / c.file, {{1, 10}});
    if (!run.available) {
      // A missing interpreter fails the test where CI is set and only skips it elsewhere.
      if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
      GTEST_SKIP() << "rs274 is not installed";
    }
    EXPECT_EQ(run.status, 0) << run.messages;
    // Leaving off the first letter finds both "Error" and "error".
    EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
    const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
    // The new tool rises in Z alone to the higher of the rapid plane and the move plane, and
    // crosses to the first point there (the interpreter's tool starts at the origin, so that
    // crossing may be none); from then on every move across runs at the move plane.
    const double travel = std::max(20.0, c.plane);
    // Everything before the first move that ends at travel height is passed over, since the rules
    // below hold only from then on.
    const auto up = std::find_if(moves.begin(), moves.end(), [&](const machining::Move& m) {
      return m.z1 >= travel - 1e-4;
    });
    int across = 0;
    bool approached = false;
    for (const auto& m : std::vector(up, moves.end())) {
      // Purely vertical moves are skipped; their heights are not part of this check.
      if (std::hypot(m.x1 - m.x0, m.y1 - m.y0) <= 1e-6) continue;
      // Only the first crossing can be the approach, and only if it ends at the first point. The
      // slot starts with one from the origin to (20, 25). The other path begins at the origin
      // itself, so its first crossing ends at (50, 0) and already counts as a move of the path.
      const bool approach = !approached && std::fabs(m.x1 - c.xy.front().first) < 1e-4 &&
                            std::fabs(m.y1 - c.xy.front().second) < 1e-4;
      approached = true;
      if (approach) {
        EXPECT_NEAR(m.z0, travel, 1e-4);
        EXPECT_NEAR(m.z1, travel, 1e-4);
        continue;
      }
      ++across;
      EXPECT_NEAR(m.z0, c.plane, 1e-4);
      EXPECT_NEAR(m.z1, c.plane, 1e-4);
    }
    // The slot has one crossing for its two points and the other path two for its three. A
    // crossing missing from the program, or one too many, changes this count.
    EXPECT_EQ(across, static_cast<int>(c.xy.size()) - 1) << program;
  }
  // After a failure the programs stay on disk, so they can be looked at or run by hand.
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace holetest
