// The join-contour tie in a small job: its server answers, the records it writes, the
// rebuild of a joined contour when a source moves, and what a source's deletion does to
// the contour and the operations on it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CAMProps.h"
#include "ContourGraphic.h"
#include "EntryPointTie.h"
#include "FaultInjection.h"
#include "HostBuilders.h"
#include "JoinContourTie.h"
#include "JoinTieData.h"
#include "JoinTies.h"
#include "RecordingTieServer.h"
#include "SideContourUpdate.h"
#include "TieFixture.h"

namespace jointie {
namespace {

using com::Variant;
using host::GraphicPtr;
using host::testing::AddLine;

// Far below the 5e-5 and 2e-4 end gaps used in the rebuild cases, so a vertex that was snapped and
// one that was not cannot both pass.
constexpr double kJoinTol = 1e-9;

// The lambda runs while the program's statics are set up, before a test body starts, so both
// ProgIDs have their servers when a fixture adds its first tie. The entry tie is needed by the
// marker test.
const bool kJoinRegistered = [] {
  RegisterNcJoinTie();
  entrytie::RegisterNcEntryTie();
  return true;
}();

// A vertex as the tests compare it: x, y and whether it carries the arc-control flag, as the
// centre and middle point of an arc do. The defaulted == is exact; ExpectPoints compares with a
// tolerance instead.
struct Pt {
  double x, y;
  bool arc = false;
  friend bool operator==(const Pt&, const Pt&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; an
// arc-control vertex prints with a star, as in "(1, 1)*".
void PrintTo(const Pt& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << (p.arc ? ")*" : ")");
}

// The job the tests below share: helpers that build sources and a joined contour tied to them,
// report a source as changed, and read back vertices, regeneration counts and stored records.
class JoinTie : public blocksettie::testing::TieJob {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kJoinRegistered);
    MakeJob(false);
    // The gap search picks through the active view and finds nothing without one, so the bridging
    // test depends on this view having a window.
    auto view = d_->ActiveView() ? d_->ActiveView() : d_->AddView("Top");
    view->SetWindow(800, 600, 0.1);
  }
  GraphicPtr Line(double x0, double y0, double x1, double y1) {
    return AddLine(d_->Graphics(), {x0, y0, 0}, {x1, y1, 0});
  }
  // A joined polyline (placeholder vertices unless given) listing the sources, each tied to it.
  GraphicPtr Joined(const std::vector<GraphicPtr>& sources,
                    std::vector<std::pair<double, double>> pts = {{-7, -7}, {-8, -9}, {-9, -7}},
                    bool close = false) {
    // The placeholder vertices lie away from the sources the tests use, so a contour that still
    // has them was not rewritten, and one that runs through its sources was.
    auto j = Poly(pts, close);
    j->SetPenColor(255);
    j->SetLayer("CAMContours");
    std::vector<int32_t> ids;
    for (const auto& s : sources) ids.push_back(s->ID());
    // The list is complete before the first tie is added, because adding a tie already runs the
    // server on the pair.
    cmdkit::WriteJoinIds(*j, ids);
    for (const auto& s : sources) EXPECT_TRUE(d_->TieSets().Add(kProgId, s, j));
    return j;
  }
  // The instance the drawing itself uses, so a direct call meets the same server state as a call
  // made by the host during an edit.
  host::IWrenfieldSmartTieServer& Server() { return *d_->TieServer(kProgId); }
  // The tie of the source forgets its record, and the host reports the source changed.
  void Refresh(const GraphicPtr& source, const GraphicPtr& joined) {
    // An integer is no signature record, so the server cannot find the source unchanged and goes
    // on to the rebuild although no vertex moved.
    d_->TieSets().Item(source->ID(), joined->ID())->Item(0)->SetData(Variant(int32_t{0}));
    // False is the server's normal answer and says nothing about success; callers have to look at
    // the contour afterwards.
    EXPECT_FALSE(Server().UpdateTie(d_, source->ID(), joined->ID()));
  }
  static std::vector<Pt> Points(const GraphicPtr& g) {
    std::vector<Pt> out;
    for (const auto& v : g->Vertices().Data())
      out.push_back({v.x, v.y, (v.flags & host::VertexArcControl) != 0});
    return out;
  }
  static void ExpectPoints(const GraphicPtr& g, const std::vector<Pt>& want) {
    const auto got = Points(g);
    // A fatal assertion leaves this helper but not the test that called it. It also keeps the loop
    // from reading past the shorter list.
    ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, kJoinTol) << i;
      EXPECT_NEAR(got[i].y, want[i].y, kJoinTol) << i;
      EXPECT_EQ(got[i].arc, want[i].arc) << i;
    }
  }
  // An operation without an entry counts as 0. Tests take the count before the edit and compare
  // the difference, so regenerations made while the job was built do not matter.
  int Regens(const jobstore::CAMBlockSetPtr& op) const {
    auto it = recorder_->regens.find(op->ID());
    return it == recorder_->regens.end() ? 0 : it->second;
  }
  ties::Signature Stored(int32_t subject, int32_t subordinate) {
    ties::Signature s;
    auto set = d_->TieSets().Item(subject, subordinate);
    // The checks run left to right, so a missing or empty tie set fails the expectation before
    // Item(0) is touched; the caller then gets a default signature.
    EXPECT_TRUE(set && set->Count() > 0 &&
                ties::ReadSignature(set->Item(0)->Data(), s, kJoinTieRecord));
    return s;
  }
};

// ---------------------------------------------------------------- the server's answers

TEST_F(JoinTie, TheServerAnswersWhateverItIsGiven) {
  auto line = Line(0, 0, 3, 4);
  auto joined = Joined({line});
  // A server of its own, not the drawing's, so its name and answers depend on nothing but the
  // calls made here.
  JoinContourTie tie;
  EXPECT_EQ(tie.Description(), "ConstrJoinContour tie");
  // Empty, text, number and array: GetTypesInfo has to leave the type of both arguments alone, and
  // whatever SetIDs is handed, GetIDs still answers Empty.
  for (Variant v : {Variant(), Variant("names"), Variant(int32_t{-7}),
                    Variant(std::vector<Variant>{Variant(1.5)})}) {
    Variant names = v, types = v;
    EXPECT_EQ(tie.GetTypesInfo(names, types), 0);
    EXPECT_EQ(names.Type(), v.Type());
    EXPECT_EQ(types.Type(), v.Type());
    tie.SetIDs(d_, line->ID(), joined->ID(), v);
    EXPECT_EQ(tie.GetIDs(d_, line->ID(), joined->ID()).Type(), com::VarType::Empty);
  }
  EXPECT_TRUE(tie.Initialize(std::make_shared<host::TieMethod>("Some method")));
  EXPECT_EQ(tie.TieName(), "Some method");
  EXPECT_TRUE(tie.TieCanNODEED(d_, line->ID(), joined->ID()));
  auto other = Line(5, 5, 6, 6);
  auto copy = Poly({{5, 5}, {6, 6}}, false);
  // CopyTie reports success without tying the copies: the next line finds no tie set between them.
  EXPECT_TRUE(tie.CopyTie(d_, line->ID(), joined->ID(), other->ID(), copy->ID()));
  EXPECT_FALSE(d_->TieSets().Item(other->ID(), copy->ID()));
  EXPECT_FALSE(tie.UpdateTie(d_, line->ID(), joined->ID()));
  EXPECT_FALSE(tie.DeleteTie(d_, line->ID(), joined->ID(), line));
  // The tie type has no influence; a value such as -123 is accepted like the 0 used elsewhere.
  EXPECT_TRUE(tie.AddTie(d_, line->ID(), joined->ID(), -123));
}

// ---------------------------------------------------------------- AddTie

TEST_F(JoinTie, AddTieWritesTheSubjectsRecordIntoBothOrders) {
  auto line = Line(0, 0, 3, 4);
  auto joined = Joined({line}, {{0, 0}, {1, 1}, {2, 0}});
  // The line is the subject in the tie that was added, so its record is expected in both orders,
  // also where the joined contour comes first. The contour has three vertices here, so the move of
  // a two-vertex copy does not come into play.
  for (const auto& [a, b] : {std::pair{line, joined}, std::pair{joined, line}}) {
    auto set = d_->TieSets().Item(a->ID(), b->ID());
    ASSERT_TRUE(set);
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ(set->Item(0)->Name(), kProgId);
    const ties::Signature s = Stored(a->ID(), b->ID());
    // Worked for (0, 0)-(3, 4): the coordinates give 3 + 4 = 7, the distances from vertex 0 give 7
    // again, and the direction atan2(4, 3) adds 0.9273 radians.
    EXPECT_NEAR(s.xyLen, 14.9273, 5e-5);
    EXPECT_EQ(s.xy, (std::vector<double>{0, 0, 3, 4}));
    EXPECT_TRUE(host::RecordOfTieData(set->Item(0)->Data())->Value("ContourExist").ToBool());
  }
  // A set that has ties gets its first tie rewritten, and no tie more.
  line->Vertices().SetPoint(1, {6, 8, 0});
  d_->TieSets().Item(line->ID(), joined->ID())->Add("another", 1.0, Variant(int32_t{5}));
  EXPECT_TRUE(Server().AddTie(d_, line->ID(), joined->ID(), 0));
  auto set = d_->TieSets().Item(line->ID(), joined->ID());
  EXPECT_EQ(set->Count(), 2);
  EXPECT_EQ(Stored(line->ID(), joined->ID()).xy, (std::vector<double>{0, 0, 6, 8}));
  // The second tie keeps its own data, so the rewrite touched the first tie and nothing behind it.
  EXPECT_EQ(set->Item(1)->Data().ToI4(), 5);
}

TEST_F(JoinTie, AJoinedCopyOfALineMovesOntoItButASourceNeverMoves) {
  auto line = Line(1, 2, 5, 7);
  auto copy = Poly({{0, 0}, {1, 1}}, false);
  // A z that differs from the line's shows that the move takes over x and y and leaves z alone.
  copy->Vertices().SetPoint(0, {0, 0, 3});
  cmdkit::WriteJoinIds(*copy, std::vector<int32_t>{line->ID()});
  ASSERT_TRUE(d_->TieSets().Add(kProgId, line, copy));
  const auto& v = copy->Vertices();
  EXPECT_EQ(v.Point(0).x, 1);
  EXPECT_EQ(v.Point(0).y, 2);
  EXPECT_EQ(v.Point(0).z, 3);
  EXPECT_EQ(v.Point(1).x, 5);
  EXPECT_EQ(v.Point(1).y, 7);

  // Re-linked the other way round, as the operation's regeneration does: the user's line stays.
  auto moved = Line(10, 10, 12, 10);
  // Here the graphic with the list is the subject and the line the subordinate. What may move is
  // decided by which graphic is the joined one, not by its place in the pair.
  auto other = Poly({{0, 0}, {1, 1}}, false);
  cmdkit::WriteJoinIds(*other, std::vector<int32_t>{moved->ID()});
  ASSERT_TRUE(d_->TieSets().Add(kProgId, other, moved));
  EXPECT_EQ(moved->Vertices().Point(0).x, 10);
  EXPECT_EQ(moved->Vertices().Point(1).x, 12);
  // Looked up with the line first, the record still holds the vertices of `other`, the subject of
  // the call, and not the line's own (10, 10) and (12, 10).
  EXPECT_EQ(Stored(moved->ID(), other->ID()).xy, (std::vector<double>{0, 0, 1, 1}));
}

TEST_F(JoinTie, AddTieOnAGraphicThatIsNotThereFailsAndWritesNothing) {
  auto line = Line(0, 0, 3, 4);
  auto joined = Joined({line});
  auto empty = d_->Graphics().Add("WFW50Polyline");
  // Both tie sets exist but are empty beforehand, so a tie written before the failure would show
  // up in the counts below.
  d_->TieSets().Ensure(empty->ID(), joined->ID(), kProgId);
  d_->TieSets().Ensure(joined->ID(), empty->ID(), kProgId);
  // Two ways to fail: an ID that is not in the drawing, and a graphic that is there but has no
  // vertex to measure.
  EXPECT_THROW(Server().AddTie(d_, 999999, joined->ID(), 0), com::ComError);
  EXPECT_THROW(Server().AddTie(d_, empty->ID(), joined->ID(), 0), com::ComError);
  EXPECT_EQ(d_->TieSets().Item(empty->ID(), joined->ID())->Count(), 0);
  EXPECT_EQ(d_->TieSets().Item(joined->ID(), empty->ID())->Count(), 0);
}

// ---------------------------------------------------------------- the rebuild

TEST_F(JoinTie, AMovedLineTakesItsJoinedCopyAlong) {
  auto line = Line(0, 0, 10, 0);
  auto joined = Joined({line}, {{0, 0}, {10, 0}});
  auto op = AddRecorded({joined});
  auto second = AddRecorded({joined});
  const int before = Regens(op), secondBefore = Regens(second);
  const int32_t id = joined->ID();
  // Moving the graphic lets the host run its ties. A failure inside them does not come back
  // through Move, which is why the tests read LastTieError after an edit.
  line->Move(2, 3, 0);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  ExpectPoints(joined, {{2, 3}, {12, 3}});
  EXPECT_EQ(joined->ID(), id);
  EXPECT_EQ(joined->PenColor(), 255);
  EXPECT_TRUE(d_->TieSets().Item(line->ID(), id));
  EXPECT_TRUE(d_->TieSets().Item(id, op->ID()));
  // Both operations are held to exactly one regeneration: none would leave an operation stale, and
  // two would mean that it was started again on the way.
  EXPECT_EQ(Regens(op), before + 1);
  EXPECT_EQ(Regens(second), secondBefore + 1);
  // Joined put the contour on "CAMContours"; with operations machining it, it ends up on the
  // hidden layer.
  EXPECT_EQ(d_->GraphicByID(id)->Layer(), "CAMHideContours");
}

// One row of the rebuild table. The sources are a function and not a list because the table is
// built before a fixture has a drawing to hold the graphics.
struct RebuildCase {
  const char* name;
  std::function<std::vector<GraphicPtr>(host::Graphics&)> sources;
  std::vector<Pt> want;
};

void PrintTo(const RebuildCase& c, std::ostream* os) {
  *os << c.name;
}

class JoinRebuildTable : public JoinTie, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(JoinRebuildTable, TheJoinedPolylineRunsThroughItsSources) {
  auto sources = GetParam().sources(d_->Graphics());
  auto joined = Joined(sources);
  // Reporting one source is enough, since the rebuild reads the whole list and not just the
  // graphic that changed.
  Refresh(sources.front(), joined);
  ExpectPoints(joined, GetParam().want);
}

// The case functions are given the drawing's graphics and no fixture, so they cannot use
// JoinTie::Line.
GraphicPtr L(host::Graphics& g, double x0, double y0, double x1, double y1) {
  return AddLine(g, {x0, y0, 0}, {x1, y1, 0});
}

const double kShortSweep = 5e-6;  // a chord of 5e-6 on the unit circle

// Each row starts from the open placeholder contour and names the vertices expected after one
// update. Starred points are an arc's centre and middle point, so the unit circle comes out as
// seven vertices: two half circles that share (-1, 0) and end where they began, at (1, 0).
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinRebuildTable,
    ::testing::Values(
        RebuildCase{"SecondDrawnTowardsTheJoint",
                    [](host::Graphics& g) {
                      // The second line ends at the joint (5, 0), so the chain has to turn it to
                      // run from there to (5, 5).
                      return std::vector{L(g, 0, 0, 5, 0), L(g, 5, 5, 5, 0)};
                    },
                    {{0, 0}, {5, 0}, {5, 5}}},
        RebuildCase{"FirstDrawnAwayFromTheChain",
                    [](host::Graphics& g) {
                      // Both lines start at (5, 0). The first piece has to be turned as well, or
                      // the chain would leave from (0, 0) and find no follower.
                      return std::vector{L(g, 5, 0, 0, 0), L(g, 5, 0, 5, 5)};
                    },
                    {{0, 0}, {5, 0}, {5, 5}}},
        RebuildCase{"ACounterClockwiseArc",
                    [](host::Graphics& g) {
                      // Centre (1, 1), radius 2, half a turn from angle 0: start (3, 1), middle
                      // (1, 3) at a quarter turn, end (-1, 1).
                      return std::vector{host::testing::AddArc(g, 1, 1, 2, 0, geometry::kPi, true)};
                    },
                    {{3, 1}, {1, 1, true}, {1, 3, true}, {-1, 1}}},
        RebuildCase{"AnArcTooShortGivesItsEnd",
                    [](host::Graphics& g) {
                      // The arc's chord of 5e-6 is too short to be written with a centre and a
                      // middle point, but its end still becomes a vertex, so the contour stops
                      // where the source stops.
                      return std::vector{L(g, -1, 0, 1, 0),
                                         host::testing::AddArc(g, 0, 0, 1, 0, kShortSweep, true)};
                    },
                    {{-1, 0}, {1, 0}, {std::cos(kShortSweep), std::sin(kShortSweep)}}},
        RebuildCase{
            "ACircle",
            [](host::Graphics& g) { return std::vector{host::testing::AddCircle(g, 0, 0, 1)}; },
            {{1, 0}, {0, 0, true}, {0, 1, true}, {-1, 0}, {0, 0, true}, {0, -1, true}, {1, 0}}},
        RebuildCase{"EndsThatAlmostMeetAreClosed",
                    [](host::Graphics& g) {
                      // The last end misses the start by 5e-5 in x and y, and the writer snaps it
                      // onto (0, 0).
                      return std::vector{L(g, 0, 0, 10, 0), L(g, 10, 0, 10, 10),
                                         L(g, 10, 10, 0.00005, 0.00005)};
                    },
                    {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
        RebuildCase{"EndsFartherApartStayAsBuilt",
                    [](host::Graphics& g) {
                      // At 2e-4 the ends are too far apart to be snapped. No gap search starts
                      // either, although they miss by more than kMeet: the placeholder contour is
                      // open, and the closing check is made for a contour that was closed before.
                      return std::vector{L(g, 0, 0, 10, 0), L(g, 10, 0, 10, 10),
                                         L(g, 10, 10, 0.0002, 0.0002)};
                    },
                    {{0, 0}, {10, 0}, {10, 10}, {0.0002, 0.0002}}},
        RebuildCase{"ASourceWithoutSegmentIsSkipped",
                    [](host::Graphics& g) {
                      // One vertex makes no segment, so this source gives no piece. Its neighbours
                      // in the list then follow each other directly and meet at (5, 0).
                      auto lone = g.Add("WFW50Polyline");
                      lone->Vertices().Add(3, 3, 0);
                      return std::vector{L(g, 0, 0, 5, 0), lone, L(g, 5, 0, 5, 5)};
                    },
                    {{0, 0}, {5, 0}, {5, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoinTie, TheTiesPresetClosesWhatAlmostCloses) {
  // Calls the writer directly on a chain whose end misses its start by 5e-5, because the rebuild
  // table compares vertices and would not notice a missing closed flag.
  geometry::Contour c;
  for (auto [x0, y0, x1, y1] :
       {std::array{0.0, 0.0, 10.0, 0.0}, {10.0, 0.0, 10.0, 10.0}, {10.0, 10.0, 5e-5, 5e-5}}) {
    geometry::Segment s;
    s.SegType = "Line";
    s.xyBeg = {x0, y0, 0};
    s.xyEnd = {x1, y1, 0};
    c.AddSegment(s);
  }
  auto g = cmdkit::WriteFreeContourGraphic(c, *d_, cmdkit::ContourGraphicPreset::ForJoinTie());
  EXPECT_TRUE(g->Closed());
  g->Delete();
}

TEST_F(JoinTie, ASourceListWithoutItsLastBlankDropsTheLastId) {
  auto a = Line(0, 0, 1, 0);
  auto joined = Poly({{0, 0}, {1, 0}}, false);
  // These IDs need not belong to graphics: JoinSourceIds reads the text and looks nothing up.
  joined->SetProperty(cmdkit::kJoinIdsProperty, Variant("12 15 27 "));
  EXPECT_EQ(JoinSourceIds(*joined), (std::vector<int32_t>{12, 15, 27}));
  // No character follows 27 now, so that run of digits does not count as finished and is dropped.
  joined->SetProperty(cmdkit::kJoinIdsProperty, Variant("12 15 27"));
  EXPECT_EQ(JoinSourceIds(*joined), (std::vector<int32_t>{12, 15}));
  // A list rewritten by the tie ends with its blank.
  auto b = Line(1, 0, 1, 1);
  auto j = Joined({a, b});
  b->Delete();  // no operation uses the contour: the deletion leaves it
  Refresh(a, j);
  // The deleted line is gone from the list, and the blank behind the remaining ID keeps that ID
  // readable the next time.
  EXPECT_EQ(cmdkit::JoinIdsText(*j), std::to_string(a->ID()) + " ");
}

TEST_F(JoinTie, SourcesThatNoLongerMeetLeaveThePolylineAsItWas) {
  auto a = Line(0, 0, 10, 0);
  auto b = Line(10, 0, 10, 10);
  auto joined = Joined({a, b}, {{0, 0}, {10, 0}, {10, 10}});
  auto op = AddRecorded({joined});
  const int before = Regens(op);
  // The line now runs from (15, 5) to (15, 15), away from the chain's end at (10, 0), and no
  // constrained graphic lies there. The rebuild stops at the gap without writing, so the contour
  // keeps its shape, and a gap is not reported as an error.
  b->Move(5, 5, 0);
  ExpectPoints(joined, {{0, 0}, {10, 0}, {10, 10}});
  EXPECT_EQ(Regens(op), before);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
}

TEST_F(JoinTie, AForkDoesNotChainIntoAJump) {
  // The third line meets the second only at the second's start, which the chain used.
  auto a = Line(0, 0, 5, 0);
  auto b = Line(5, 0, 5, 5);
  auto c = Line(5, 0, 9, -3);
  auto joined = Joined({a, b, c}, {{-1, -1}, {-2, -2}, {-3, -1}});
  // After the second line the chain ends at (5, 5), while the third offers (5, 0) and (9, -3).
  // That is a gap, so the placeholder vertices have to survive; joining regardless would draw a
  // jump across it.
  Refresh(a, joined);
  ExpectPoints(joined, {{-1, -1}, {-2, -2}, {-3, -1}});
}

TEST_F(JoinTie, AConstrainedLineAtTheOpenEndBridgesTheGap) {
  auto a = Line(0, 0, 10, 0);
  auto b = Line(10, 0, 10, 10);
  auto joined = Joined({a, b}, {{0, 0}, {10, 0}, {10, 10}});
  auto op = AddRecorded({joined});
  auto bridge = Line(10, 0, 20, 0);
  auto other = Line(30, 30, 31, 31);
  // The bridge qualifies through its constraint of kind 1, the kind the gap search asks for. Its
  // partner lies at (30, 30), far from both searched ends.
  host::testing::Constrain(*d_, 1, {bridge, other});
  const int before = Regens(op);
  // The gap opens behind the first line. The search tries that line's start (0, 0), where no
  // candidate lies, then its end (10, 0), where it finds the bridge and puts it into the list
  // directly after the first line.
  b->Move(10, 0, 0);  // now (20, 0)-(20, 10)
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  EXPECT_EQ(JoinSourceIds(*joined), (std::vector<int32_t>{a->ID(), bridge->ID(), b->ID()}));
  ExpectPoints(joined, {{0, 0}, {10, 0}, {20, 0}, {20, 10}});
  // The bridge is tied like the other sources, so a later move of it reaches the contour too.
  EXPECT_TRUE(d_->TieSets().Item(bridge->ID(), joined->ID()));
  // FillGap regenerates the operations itself and clears the sources it was given; the edit as a
  // whole still costs the operation one regeneration.
  EXPECT_EQ(Regens(op), before + 1);
}

TEST_F(JoinTie, AJoinedArcOfALineIsReplacedByAPolylineInOneUndoStep) {
  auto line = Line(0, 0, 5, 0);
  auto arc = host::testing::AddArc(d_->Graphics(), 0, 0, 1, 0, 1, true);
  arc->SetPenColor(255);
  arc->SetLayer("CAMContours");
  cmdkit::WriteJoinIds(*arc, std::vector<int32_t>{line->ID()});
  ASSERT_TRUE(d_->TieSets().Add(kProgId, line, arc));
  const int32_t id = arc->ID();
  const int32_t count = d_->Graphics().Count();
  // The record stays open around the update, so the replacement made inside it belongs to this one
  // step and a single Undo below brings the arc back.
  auto record = d_->StartUndoRecord("Edit");
  Refresh(line, arc);
  record->Close();
  auto now = d_->GraphicByID(id);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->TypeName(), "WFW50Polyline");
  // The ID survives the replacement but the object does not: a pointer held from before now names
  // a graphic outside the drawing, so code has to look the contour up by its ID again.
  EXPECT_NE(now, arc);
  EXPECT_FALSE(arc->InDrawing());
  // One graphic went and one came; a left-over working graphic would raise the count.
  EXPECT_EQ(d_->Graphics().Count(), count);
  ExpectPoints(now, {{0, 0}, {5, 0}});
  EXPECT_EQ(now->PenColor(), 255);
  EXPECT_EQ(now->Layer(), "CAMContours");
  // The source list has to be copied to the new graphic before the swap. Without it the contour
  // would have ties but no sources to be rebuilt from.
  EXPECT_EQ(JoinSourceIds(*now), std::vector<int32_t>{line->ID()});
  EXPECT_TRUE(d_->TieSets().Item(line->ID(), id));
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(d_->GraphicByID(id)->TypeName(), "ARC");
  EXPECT_EQ(d_->Graphics().Count(), count);
}

TEST_F(JoinTie, TheMirrorEditRebuildsButZAndTinyChangesDoNothing) {
  host::testing::PolylineBuilder pb(d_->Graphics());
  auto src = pb.MoveTo(0, 0).LineTo(4, 3).LineTo(8, 0).Graphic();
  auto joined = Joined({src}, {{0, 0}, {4, 3}, {8, 0}});
  auto op = AddRecorded({joined});
  const int before = Regens(op);
  // Raises z alone, and the next edit shifts x by 5e-7. Neither changes the contour in the plane
  // enough to be worth a regeneration.
  src->Vertices().SetPoint(1, {4, 3, 2});
  src->Update();
  src->Vertices().SetPoint(1, {4 + 5e-7, 3, 2});
  src->Update();
  EXPECT_EQ(Regens(op), before);
  ExpectPoints(joined, {{0, 0}, {4, 3}, {8, 0}});
  // The fingerprint cannot see this edit: with the middle vertex at (4, 3, 2) or (4, -3, 2) the
  // sum is 34, and a direction is added for two vertices only. The stored x and y of the vertices
  // reveal the change.
  src->Vertices().SetPoint(1, {4, -3, 2});
  src->Update();
  EXPECT_EQ(Regens(op), before + 1);
  ExpectPoints(joined, {{0, 0}, {4, -3}, {8, 0}});
}

TEST_F(JoinTie, AContourOfNoOperationComesBackOntoTheContourLayer) {
  auto line = Line(0, 0, 10, 0);
  auto joined = Joined({line}, {{0, 0}, {10, 0}});
  // Starts on the layer of a contour in use. As no operation machines this one, the move has to
  // bring it back.
  joined->SetLayer("CAMHideContours");
  line->Move(1, 0, 0);
  EXPECT_EQ(joined->Layer(), "CAMContours");
}

TEST_F(JoinTie, ASideOperationsBorderFollowsItsRebuiltContour) {
  auto source = Poly({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}});
  auto joined = Joined({source}, {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}, true);
  joined->SetName("ExternalSideContour");
  auto border = Poly({{5, 0}, {10, 0}, {15, 0}}, false);
  border->SetName(ties::kOutBorderName);
  // The border starts at (5, 0), ends at (15, 0) and has its middle at (10, 0). The square is 80
  // around, so the last three values are the distances of these points along it as fractions:
  // 5/80, 15/80 and 10/80.
  ties::SideRecord r{5, 0, 15, 0, 10, 0, 5.0 / 80, 15.0 / 80, 10.0 / 80};
  d_->TieSets()
      .Ensure(joined->ID(), border->ID(), ties::kSideTieProgId)
      ->Add("side", 1.0, Variant(std::static_pointer_cast<com::Object>(ties::SideTieRecord(r))));
  AddOperation("SideMilling", 1, {joined, border});
  // Sets off the whole path: the source moves, the joined square is rebuilt 3 higher, and the
  // border is then brought back onto it, with its ends at (5, 3) and (15, 3).
  source->Move(0, 3, 0);
  const auto pts = Points(border);
  // Only the two ends are pinned down, so the number of vertices between them is left open; the
  // assertion keeps front() and back() valid.
  ASSERT_GE(pts.size(), 2u);
  EXPECT_NEAR(pts.front().x, 5, 1e-9);
  EXPECT_NEAR(pts.front().y, 3, 1e-9);
  EXPECT_NEAR(pts.back().x, 15, 1e-9);
  EXPECT_NEAR(pts.back().y, 3, 1e-9);
}

// The rebuilt polyline's own ties run: an entry marker on it follows its moved source, and
// the operation on it still regenerates once.
TEST_F(JoinTie, AnEntryMarkerOnAJoinedContourFollowsItsMovedSource) {
  auto line = Line(0, 0, 10, 0);
  auto joined = Joined({line}, {{0, 0}, {10, 0}});
  auto op = AddRecorded({joined});
  auto marker = d_->Graphics().Add(entrytie::kMarkerType);
  marker->Vertices().Add(0, 0, 0);
  marker->Vertices().Add(0, -1, 0);
  // The marker hangs on the joined contour and not on the line, so the line's move can reach it
  // only through the rebuilt contour.
  ASSERT_TRUE(d_->TieSets().Add(entrytie::kProgId, joined, marker));
  const int before = Regens(op);
  line->Move(0, 3, 0);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  ExpectPoints(joined, {{0, 3}, {10, 3}});
  // Both marker vertices rise by 3, from (0, 0) and (0, -1) to (0, 3) and (0, 2), so the marker
  // keeps its length and direction.
  const auto m = Points(marker);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_NEAR(m[0].x, 0, kJoinTol);
  EXPECT_NEAR(m[0].y, 3, kJoinTol);
  EXPECT_NEAR(m[1].x, 0, kJoinTol);
  EXPECT_NEAR(m[1].y, 2, kJoinTol);
  // The ties of the rewritten contour run after its operations regenerated and must not start them
  // a second time.
  EXPECT_EQ(Regens(op), before + 1);
}

// ---------------------------------------------------------------- bad input

TEST_F(JoinTie, BadListsAndDataChangeNothingTheyShouldNot) {
  auto a = Line(0, 0, 5, 0);
  auto joined = Joined({a}, {{0, 0}, {5, 0}});
  auto deleted = Line(7, 7, 8, 8);
  const int32_t gone = deleted->ID();
  deleted->Delete();
  const std::string self = std::to_string(joined->ID());
  // In turn: a run of digits far too long for an ID, a sign and a zero, the contour listed as its
  // own source, a deleted graphic ahead of a live one, and the same source twice.
  for (std::string list : {std::string(10000, '7') + " ", std::string("-5 0 "),
                           self + " " + std::to_string(a->ID()) + " ",
                           std::to_string(gone) + " " + std::to_string(a->ID()) + " ",
                           std::to_string(a->ID()) + " " + std::to_string(a->ID()) + " "}) {
    joined->SetProperty(cmdkit::kJoinIdsProperty, Variant(list));
    // None of these values can be read as a record, so the update cannot stop early at "unchanged"
    // and has to deal with the list.
    for (Variant data : {Variant("text"), Variant(std::vector<Variant>{}), Variant(int32_t{0})}) {
      d_->TieSets().Item(a->ID(), joined->ID())->Item(0)->SetData(data);
      EXPECT_FALSE(Server().UpdateTie(d_, a->ID(), joined->ID())) << list;
      const auto pts = Points(joined);
      // Some of these lists still name a usable source, so the contour may be rewritten; what is
      // required is that its coordinates stay finite.
      for (const auto& p : pts) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
  }
  // A source with a vertex that is no number leaves the polyline as it was.
  joined->SetProperty(cmdkit::kJoinIdsProperty, Variant(std::to_string(a->ID()) + " "));
  Refresh(a, joined);
  ExpectPoints(joined, {{0, 0}, {5, 0}});
  a->Vertices().SetPoint(1, {std::nan(""), 0, 0});
  // A piece with a coordinate that is not finite is left out, and a rebuild without pieces returns
  // before it writes anything.
  Refresh(a, joined);
  ExpectPoints(joined, {{0, 0}, {5, 0}});
}

// Records of another layout or with fields that are no number count as changed; a source
// without vertices gives no piece; a joined polyline with a vertex that is no number is
// rebuilt from its sources. The cascade hears no error.
TEST_F(JoinTie, ForeignOrNaNRecordsAndEmptyGraphicsRaiseNothing) {
  auto a = Line(0, 0, 5, 0);
  auto empty = d_->Graphics().Add("GRAPHIC");
  // The graphic without vertices cannot be tied (AddTie fails back); it is only listed.
  auto joined = Joined({a}, {{0, 0}, {std::nan(""), 0}});
  cmdkit::WriteJoinIds(*joined, std::vector<int32_t>{a->ID(), empty->ID()});
  auto op = AddRecorded({joined});
  ties::Signature nan;
  nan.xc = std::nan("");
  nan.xy = {std::nan(""), 0};
  nan.hasXy = true;
  // In turn: the right record name with NaN fields, a signature stored under another name, and an
  // array that is no record at all.
  const std::vector<Variant> records = {
      Variant(std::static_pointer_cast<com::Object>(ties::SignatureRecord(nan, true, kJoinTieRecord))),
      Variant(std::static_pointer_cast<com::Object>(ties::SignatureRecord(ties::Signature{}, true))),
      Variant(std::vector<Variant>{Variant(1.5), Variant("x")})};
  double dy = 0;
  for (const Variant& data : records) {
    d_->TieSets().Item(a->ID(), joined->ID())->Item(0)->SetData(data);
    // The line moves up by 1 in each round, so the expected y grows with dy and a round that
    // skipped the rebuild would show the height of the round before.
    a->Move(0, 1, 0);
    dy += 1;
    EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
    ExpectPoints(joined, {{0, dy}, {5, dy}});
  }
  // The graphic without vertices gives no piece but stays listed: the list follows the sources
  // found in the drawing, not the pieces that were chained.
  EXPECT_EQ(JoinSourceIds(*joined), (std::vector<int32_t>{a->ID(), empty->ID()}));
  EXPECT_GE(Regens(op), 3);
}

// ---------------------------------------------------------------- deletion

class JoinDelete : public JoinTie {
 protected:
  // The closed square of four lines, joined, with an operation on it.
  void Square() {
    lines_ = {Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10), Line(0, 10, 0, 0)};
    joined_ = Joined(lines_, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true);
  }
  void Delete(const GraphicPtr& g) {
    auto record = d_->StartUndoRecord("Delete");
    // The graphic is entered before it is deleted, and the record stays open while the ties react.
    // One Undo therefore restores the source together with what its deletion did to the contour
    // and the operations.
    record->AddGraphic(g, host::UndoAction::Deleted);
    g->Delete();
    record->Close();
  }
  std::vector<GraphicPtr> lines_;
  GraphicPtr joined_;
};

TEST_F(JoinDelete, OpeningAClosedJoinDeletesThePolylineAndUndoBringsAllBack) {
  Square();
  auto op = AddRecorded({joined_});
  const std::string list = cmdkit::JoinIdsText(*joined_);
  const std::string before = host::testing::Snapshot(*d_);
  const int regens = Regens(op);
  const int32_t id = joined_->ID();
  // The three lines left still link to each other but no longer close, and a contour that was
  // closed is then removed and not shortened.
  Delete(lines_[1]);
  EXPECT_FALSE(d_->GraphicByID(id));
  // The removed graphic can still be read through the held pointer. Its list still names the
  // deleted line, so that after Undo the list and the sources agree again.
  EXPECT_EQ(cmdkit::JoinIdsText(*joined_), list);
  EXPECT_GT(Regens(op), regens);
  ASSERT_TRUE(d_->Undo());
  EXPECT_TRUE(host::testing::Snapshot(*d_) == before);
}

TEST_F(JoinDelete, AFailedRegenerationIsToldToThePalette) {
  Square();
  auto op = AddRecorded({joined_});
  // Makes the recorder answer false for this operation, which counts as a failed regeneration.
  recorder_->answers[op->ID()] = false;
  Delete(lines_[1]);
  bool told = false;
  for (const auto& c : site_.Calls())
    told = told || (c.method == "OnDeleteBlockSet" && c.values == std::vector<int32_t>{op->ID()});
  EXPECT_TRUE(told);
}

// The join tie regenerates each operation of a polyline it removes, and the block-set tie
// of the removed polyline leaves it to the join tie: one regeneration, one failure told.
TEST_F(JoinDelete, ARemovedPolylinesOperationRegeneratesOnce) {
  Square();
  auto op = AddRecorded({joined_});
  auto other = AddRecorded({joined_});
  recorder_->answers[other->ID()] = false;
  const int regens = Regens(op), otherRegens = Regens(other);
  Delete(lines_[1]);
  ASSERT_FALSE(d_->GraphicByID(joined_->ID()));
  EXPECT_EQ(Regens(op), regens + 1);
  EXPECT_EQ(Regens(other), otherRegens + 1);
  int told = 0, toldOk = 0;
  for (const auto& c : site_.Calls()) {
    if (c.method != "OnDeleteBlockSet") continue;
    // A message is matched by its exact list of IDs, so one that named both operations together
    // would count for neither.
    if (c.values == std::vector<int32_t>{other->ID()}) ++told;
    if (c.values == std::vector<int32_t>{op->ID()}) ++toldOk;
  }
  EXPECT_EQ(told, 1);
  EXPECT_EQ(toldOk, 0);
  // Nothing is left waiting: a later deletion of a contour of the operation regenerates it.
  auto island = Poly({{4, 4}, {6, 4}, {6, 6}, {4, 6}});
  auto third = AddRecorded({island, Poly({{1, 1}, {2, 1}, {2, 2}})});
  const int thirdRegens = Regens(third);
  island->Delete();
  EXPECT_EQ(Regens(third), thirdRegens + 1);
}

TEST_F(JoinDelete, TheLastLineOfAnOpenChainShortensIt) {
  auto a = Line(0, 0, 10, 0);
  auto b = Line(10, 0, 10, 10);
  auto c = Line(10, 10, 0, 10);
  auto joined = Joined({a, b, c}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  auto op = AddRecorded({joined});
  auto other = AddRecorded({joined});
  const int regens = Regens(op), otherRegens = Regens(other);
  const std::string before = host::testing::Snapshot(*d_);
  // The deleted line was at the end of an open chain, so the two left still link and the contour
  // is shortened in place, keeping its ID.
  Delete(c);
  ASSERT_TRUE(d_->GraphicByID(joined->ID()));
  EXPECT_EQ(JoinSourceIds(*joined), (std::vector<int32_t>{a->ID(), b->ID()}));
  ExpectPoints(joined, {{0, 0}, {10, 0}, {10, 10}});
  EXPECT_EQ(Regens(op), regens + 1);
  EXPECT_EQ(Regens(other), otherRegens + 1);
  ASSERT_TRUE(d_->Undo());
  EXPECT_TRUE(host::testing::Snapshot(*d_) == before);
}

TEST_F(JoinDelete, OnALatheTheShortenedChainIsDeleted) {
  store_->GetToolSet()->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  auto a = Line(0, 0, 10, 0);
  auto b = Line(10, 0, 10, 10);
  auto joined = Joined({a, b}, {{0, 0}, {10, 0}, {10, 10}});
  AddRecorded({joined});
  Delete(b);
  EXPECT_FALSE(d_->GraphicByID(joined->ID()));
}

TEST_F(JoinDelete, TheOuterContourTakesEveryContourOfItsOperation) {
  Square();
  // The name marks the contour as the outer one of a pocket; when it goes, the island goes with
  // it, although none of the island's own geometry was touched.
  joined_->SetName("ExternalPocketContour");
  auto island = Poly({{4, 4}, {6, 4}, {6, 6}, {4, 6}});
  auto op = AddOperation("PocketMilling", 1, {joined_, island});
  Delete(lines_[0]);
  EXPECT_FALSE(d_->GraphicByID(joined_->ID()));
  EXPECT_FALSE(d_->GraphicByID(island->ID()));
}

TEST_F(JoinDelete, TheOuterContourGoesLastAfterItsIslandsLastFirst) {
  Square();
  joined_->SetName("ExternalPocketContour");
  auto first = Poly({{2, 2}, {3, 2}, {3, 3}, {2, 3}});
  auto second = Poly({{6, 6}, {7, 6}, {7, 7}, {6, 7}});
  AddOperation("PocketMilling", 1, {joined_, first, second});
  // Each contour carries a tie that notes when it is deleted.
  host::testing::RecordingTieServer watch("Test.DeletionWatch");
  auto mark = Poly({{50, 50}, {51, 51}}, false);
  for (const auto& g : {joined_, first, second})
    ASSERT_TRUE(d_->TieSets().Add(watch.ProgId(), g, mark));
  // Adding the ties already called the watching server, and those calls would mix with the
  // deletions.
  watch.ClearCalls();
  Delete(lines_[2]);
  std::vector<int32_t> order;
  for (const auto& c : watch.Calls())
    if (c.method == "DeleteTie" && c.subject == c.deleted) order.push_back(c.deleted);
  // Islands go from the last to the first and the outer contour after them. The calls were
  // filtered to those whose subject is the deleted graphic, so a contour is noted through its own
  // tie.
  EXPECT_EQ(order, (std::vector<int32_t>{second->ID(), first->ID(), joined_->ID()}));
}

TEST_F(JoinDelete, ATieWhoseSubjectLivesOrWhoseSubordinateIsNoJoinChangesNothing) {
  Square();
  AddRecorded({joined_});
  const std::string before = host::testing::Snapshot(*d_);
  // Two calls that must do nothing: in the first the subject is still in the drawing, in the
  // second the subject is gone but the subordinate is a plain line without a source list.
  EXPECT_FALSE(Server().DeleteTie(d_, lines_[0]->ID(), joined_->ID(), nullptr));
  EXPECT_FALSE(Server().DeleteTie(d_, 999999, lines_[0]->ID(), nullptr));
  EXPECT_TRUE(host::testing::Snapshot(*d_) == before);
}

// ---------------------------------------------------------------- failing steps

// One job per trial, so that each injected failure meets the job as it stood before the edit.
class JoinTrial : public JoinDelete {
 public:
  // GoogleTest leaves TestBody pure virtual. An empty one lets the fault test create jobs as
  // ordinary objects.
  void TestBody() override {}
  // The framework runs SetUp just for the tests it starts itself, so a job made by hand has to
  // call it before anything else.
  void Start() { SetUp(); }

  // A line, joined, under two operations.
  void Copy() {
    lines_ = {Line(0, 0, 10, 0)};
    joined_ = Joined(lines_, {{0, 0}, {10, 0}});
    ops_ = {AddRecorded({joined_}), AddRecorded({joined_})};
  }
  // An open chain of three lines, joined, under two operations.
  void Chain() {
    lines_ = {Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10)};
    joined_ = Joined(lines_, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    ops_ = {AddRecorded({joined_}), AddRecorded({joined_})};
  }
  // A joined square under a side operation whose border is tied to it.
  void Side() {
    lines_ = {Poly({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}})};
    joined_ = Joined(lines_, {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}, true);
    joined_->SetName("ExternalSideContour");
    auto border = Poly({{5, 0}, {10, 0}, {15, 0}}, false);
    border->SetName(ties::kOutBorderName);
    ties::SideRecord r{5, 0, 15, 0, 10, 0, 5.0 / 80, 15.0 / 80, 10.0 / 80};
    d_->TieSets()
        .Ensure(joined_->ID(), border->ID(), ties::kSideTieProgId)
        ->Add("side", 1.0, Variant(std::static_pointer_cast<com::Object>(ties::SideTieRecord(r))));
    // Kept for the checks after the edit, which ask these operations for failure marks and
    // contours.
    ops_ = {AddRecorded({joined_, border})};
  }
  void MoveSource(double dx, double dy) { lines_[0]->Move(dx, dy, 0); }
  void RemoveLast() { Delete(lines_.back()); }

  bool Told(const std::string& text) { return TieJob::Told(text, ops_); }
  std::vector<jobstore::CAMBlockSetPtr> ops_;
};

// One scenario: `job` builds the drawing before faults are counted or armed, and `edit` is the
// part under test.
struct JoinFaultCase {
  const char* name;
  void (JoinTrial::*job)();
  std::function<void(JoinTrial&)> edit;
};

// Every call of every step the edit reaches, failed in turn: the failure reaches the user,
// or a later step made good what it left, so that each operation shows no failure, is what
// its contours give and its contours are those of the edit without the failure. Never a
// stale operation that passes for a good one.
TEST(JoinTieFaults, EveryFailingStepOfAMoveOrDeleteReachesTheUser) {
  const std::vector<JoinFaultCase> cases = {
      {"moved source", &JoinTrial::Copy, [](JoinTrial& t) { t.MoveSource(2, 3); }},
      {"deleted last source", &JoinTrial::Chain, [](JoinTrial& t) { t.RemoveLast(); }},
      {"side border", &JoinTrial::Side, [](JoinTrial& t) { t.MoveSource(0, 3); }},
  };
  const auto contours = [](JoinTrial& t) {
    std::vector<std::string> out;
    for (const auto& op : t.ops_) out.push_back(blocksettie::testing::ContourText(*op));
    return out;
  };
  for (const JoinFaultCase& c : cases) {
    com::faults::Calls reached;
    std::vector<std::string> edited;
    {
      JoinTrial t;
      t.Start();
      (t.*c.job)();
      // Opened after the job is built, so the count covers the calls of the edit and none of the
      // setup.
      com::faults::Scope counting;
      c.edit(t);
      reached = com::faults::Counted();
      edited = contours(t);
      // (The side border's own tie has no server in this program: its error is the host's.)
      for (const auto& op : t.ops_) ASSERT_EQ(blocksettie::testing::FailureMark(*op), "") << c.name;
    }
    int failed = 0;
    for (const auto& [step, n] : reached) {
      // A step that the clean run reached three times gets three trials, failing its first, second
      // and third call in turn.
      for (int i = 1; i <= n; ++i) {
        JoinTrial t;
        t.Start();
        (t.*c.job)();
        const std::string injected = com::faults::InjectedText(step, i);
        {
          // Armed for the length of the edit alone; the checks below run after the scope has
          // closed and cannot trip the fault themselves.
          com::faults::Scope armed(step, i);
          c.edit(t);
          if (!com::faults::Tripped()) continue;  // a path an earlier failure left
        }
        ++failed;
        // A failure that was reported settles the trial. Without a report the job must look as if
        // nothing had failed.
        if (t.Told(injected)) continue;
        EXPECT_EQ(contours(t), edited) << c.name << ": " << injected << " reached no user";
        for (const auto& op : t.ops_) {
          EXPECT_EQ(blocksettie::testing::FailureMark(*op), "") << c.name << ": " << injected;
          // "Made" is compared with the text of the contours as they are now; a difference means
          // the operation was not regenerated after its contours last changed.
          EXPECT_EQ(op->GetPropertyByName("Made"), Variant(blocksettie::testing::ContourText(*op)))
              << c.name << ": " << injected << " reached no user";
        }
      }
    }
    // Without this, a scenario in which no fault was ever injected would pass with nothing tested.
    EXPECT_GT(failed, 0) << c.name << " reached no step";
  }
}

}  // namespace
}  // namespace jointie
