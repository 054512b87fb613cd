// The pick choosers and the graphic tests: each test with a graphic that passes and one
// that fails, on small drawings; the plane test never writes to the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Drawing.h"
#include "HostBuilders.h"
#include "Picking.h"

namespace cmdkit {
namespace {

using host::GraphicPtr;
using host::PickEntry;
using namespace host::testing;

// Sets two separate measures: `distance` is the host's pick key, which InPickKeyOrder sorts by,
// while NearestReported ignores it and measures from `point` to the click.
PickEntry Entry(double x, double y, double distance = 0) {
  PickEntry e;
  e.distance = distance;
  e.point = {x, y, 0};
  return e;
}

// Lets every entry qualify, so that only distance and order decide.
const EntryTest kAll = [](const PickEntry&) { return true; };

// ---------------------------------------------------------------- choosers

TEST(PickChoosers, NearestReportedKeepsTheEarlierOfEqualDistances) {
  // Entries 1 and 2 lie at the same distance 1 from the click; entry 0 is farther.
  std::vector<PickEntry> entries = {Entry(3, 0), Entry(0, 1), Entry(1, 0), Entry(0, -1)};
  // Entry 3 ties at distance 1 too. The first of the equals wins, so a later entry has to be
  // strictly nearer to replace the one held; the answer is an index into the list as given.
  auto chosen = Picking::NearestReported(entries, {0, 0, 0}, 100, kAll);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, 1u);
}

// Entry 0 is the nearest at 0.5 but fails the test, so the answer is entry 1 at distance 2, not
// "nothing" because the nearest one failed.
TEST(PickChoosers, NearestReportedPassesOverEntriesThatDoNotQualifyOrLieBeyondTheLimit) {
  std::vector<PickEntry> entries = {Entry(0, 0.5), Entry(0, 2), Entry(0, 3)};
  entries[0].vertex = 7;  // marks the entry that does not qualify
  const EntryTest notSeven = [](const PickEntry& e) { return e.vertex != 7; };
  EXPECT_EQ(Picking::NearestReported(entries, {0, 0, 0}, 100, notSeven), size_t{1});
  // The limit is exclusive: an entry at exactly the limit is not taken.
  EXPECT_FALSE(Picking::NearestReported(entries, {0, 0, 0}, 2, notSeven));
  // An empty list gives no index, as a list without a qualifying entry does.
  EXPECT_FALSE(Picking::NearestReported({}, {0, 0, 0}, 100, kAll));
  // Distances are measured in space, z included.
  std::vector<PickEntry> spatial = {Entry(1, 0), Entry(0, 0)};
  // Seen from above, entry 1 lies right on the click, but in space it is 2 away; entry 0 at
  // distance 1 wins.
  spatial[1].point.z = 2;
  EXPECT_EQ(Picking::NearestReported(spatial, {0, 0, 0}, 100, kAll), size_t{0});
}

TEST(PickChoosers, LastQualifyingAndTheSetFromTheHighestEntry) {
  std::vector<PickEntry> entries(4);
  // Each vertex equals its index, so the even test lets indexes 0 and 2 through and the results
  // can be read as either.
  for (int i = 0; i < 4; ++i) entries[static_cast<size_t>(i)].vertex = i;
  const EntryTest even = [](const PickEntry& e) { return e.vertex % 2 == 0; };
  EXPECT_EQ(Picking::LastQualifying(entries, even), size_t{2});
  // The order matters: the set runs from the highest index down, and its first element is what
  // LastQualifying returns.
  EXPECT_EQ(Picking::QualifyingFromHighest(entries, even), (std::vector<size_t>{2, 0}));
  const EntryTest none = [](const PickEntry&) { return false; };
  EXPECT_FALSE(Picking::LastQualifying(entries, none));
  EXPECT_TRUE(Picking::QualifyingFromHighest(entries, none).empty());
}

TEST(PickChoosers, PickKeyOrderIsAscendingAndKeepsTheHostOrderOfEqualKeys) {
  std::vector<PickEntry> entries = {Entry(0, 0, 2), Entry(1, 0, 1), Entry(2, 0, 2), Entry(3, 0, 1)};
  // The x values are the original positions and the keys are 2, 1, 2, 1. The sort has to be
  // stable: the two entries of key 1 come out as 1, 3 and those of key 2 as 0, 2.
  auto sorted = Picking::InPickKeyOrder(entries);
  std::vector<double> xs;
  for (const auto& e : sorted) xs.push_back(e.point.x);
  EXPECT_EQ(xs, (std::vector<double>{1, 3, 0, 2}));
}

// The lines at 0.2 and -0.2 lie equally far from y = 0, so the pick also covers entries whose
// order rests on a tie, not only on the key.
TEST(PickChoosers, TheHostsPickListIsAlreadyInPickKeyOrder) {
  auto d = host::Drawing::Create();
  auto view = d->AddView("View1");
  view->SetWindow(200, 200, 0.1);
  AddLine(d->Graphics(), {-5, 0.6}, {5, 0.6});
  AddLine(d->Graphics(), {-5, 0.2}, {5, 0.2});
  AddLine(d->Graphics(), {-5, -0.2}, {5, -0.2});
  com::Variant aperture(1.0);
  auto picked = view->Pick(100, 100, aperture)->entries;
  // An ASSERT, since with an empty pick the loop below would compare nothing and pass.
  ASSERT_EQ(picked.size(), 3u);
  auto sorted = Picking::InPickKeyOrder(picked);
  // Compares the graphics themselves, so two entries with equal keys that changed places are
  // noticed.
  for (size_t i = 0; i < picked.size(); ++i) EXPECT_EQ(sorted[i].graphic, picked[i].graphic);
}

// ---------------------------------------------------------------- graphic tests

// The kinds a contour may be made from.
bool ContourKind(const Picking&, const host::Graphic& g) {
  // Decides by the type name alone. It takes a Picking it does not need so that it fits the `test`
  // column of the table.
  return Picking::IsOfType(g, {"GRAPHIC", "CIRCLE", "ARC", "WFW50Polyline", "WFW30CURVE"});
}

// One row of the table: `build` draws into an empty drawing and returns the graphic to ask, `test`
// asks it and `expected` is the answer. The Picking is handed over because IsConstrained and
// InPlane are asked of an object bound to the drawing, while the other tests are static. `name`
// becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct PickCase {
  const char* name;
  std::function<GraphicPtr(host::Drawing&)> build;
  std::function<bool(const Picking&, const host::Graphic&)> test;
  bool expected;
};

// Vertex 0 is at the origin and vertex 1 at (10, 0); the constraint row relies on that numbering.
GraphicPtr PlainLine(host::Drawing& d) {
  return AddLine(d.Graphics(), {0, 0}, {10, 0});
}

// The plane as default-constructed. The rows below treat it as the world plane.
const WorkPlane kDefaultPlane{};

// Nearly every graphic test has a row that answers true and one that answers false, so a test that
// always gives the same answer fails somewhere. A new test needs both.
const PickCase kPicks[] = {
    {"LineIsAContourKind", PlainLine, ContourKind, true},
    {"TextIsNoContourKind", [](host::Drawing& d) { return AddText(d.Graphics(), "A", 0, 0, 5); },
     ContourKind, false},
    {"LineWithoutThicknessIsFlat", PlainLine,
     [](const Picking&, const host::Graphic& g) { return Picking::HasNoThickness(g); }, true},
    {"ThicknessZeroIsFlat",
     [](host::Drawing& d) {
       auto g = PlainLine(d);
       // An explicit 0 has to count the same as a line that was never given a thickness.
       SetThickness(g, 0);
       return g;
     },
     [](const Picking&, const host::Graphic& g) { return Picking::HasNoThickness(g); }, true},
    {"ThickLineIsRefused",
     [](host::Drawing& d) {
       auto g = PlainLine(d);
       SetThickness(g, 0.5);
       return g;
     },
     [](const Picking&, const host::Graphic& g) { return Picking::HasNoThickness(g); }, false},
    {"DataOnlyGroupPasses",
     [](host::Drawing& d) {
       auto group = AddGroup(d.Graphics());
       // Two data children, so that the answer has to hold for a whole group and not just for a
       // single child.
       AddDataChild(group);
       AddDataChild(group);
       return group;
     },
     [](const Picking&, const host::Graphic& g) { return Picking::HasOnlyDataChildren(g); }, true},
    {"MixedGroupIsRefused",
     [](host::Drawing& d) {
       // One drawn line among the children is enough to refuse the group, whatever data children
       // stand beside it.
       auto group = AddGroup(d.Graphics(), [](host::Graphics& c) { AddLine(c, {0, 0}, {1, 1}); });
       AddDataChild(group);
       return group;
     },
     [](const Picking&, const host::Graphic& g) { return Picking::HasOnlyDataChildren(g); }, false},
    {"ExcludedIsRefused",
     [](host::Drawing& d) {
       auto g = PlainLine(d);
       g->SetExcluded(true);
       return g;
     },
     [](const Picking&, const host::Graphic& g) { return Picking::IsNotExcluded(g); }, false},
    {"NotExcludedPasses", PlainLine,
     [](const Picking&, const host::Graphic& g) { return Picking::IsNotExcluded(g); }, true},
    {"JoinedContourIsRefused",
     [](host::Drawing& d) {
       auto g = PlainLine(d);
       // The join list is kept as text, and one id in it is enough to refuse the graphic.
       g->SetProperty("IDsJoinContour", std::string("5 "));
       return g;
     },
     [](const Picking&, const host::Graphic& g) { return Picking::HasNoJoinIds(g); }, false},
    {"EmptyJoinListPasses",
     [](host::Drawing& d) {
       auto g = PlainLine(d);
       // The property is there but empty: the test has to look at the text, not only at whether
       // the property exists.
       g->SetProperty("IDsJoinContour", std::string());
       return g;
     },
     [](const Picking&, const host::Graphic& g) { return Picking::HasNoJoinIds(g); }, true},
    {"WidthPolylineIsFound",
     [](host::Drawing& d) {
       return AddWidthPolyline(d.Graphics(), {{0, 0}, {5, 0}, {5, 5}});
     },
     [](const Picking&, const host::Graphic& g) { return Picking::IsWidthPolyline(g); }, true},
    {"PlainPolylineHasNoWidth",
     [](host::Drawing& d) { return AddRectangle(d.Graphics(), 0, 0, 5, 5); },
     [](const Picking&, const host::Graphic& g) { return Picking::IsWidthPolyline(g); }, false},
    {"TwoVertexGraphicIsSimple", PlainLine,
     [](const Picking&, const host::Graphic& g) { return Picking::IsSimple(g); }, true},
    {"ThreeVertexGraphicIsNotSimple",
     [](host::Drawing& d) {
       auto g = PlainLine(d);
       // The third vertex is what makes the difference; the same line with its two vertices is
       // simple in the row above.
       g->Vertices().Add(10, 10, 0);
       return g;
     },
     [](const Picking&, const host::Graphic& g) { return Picking::IsSimple(g); }, false},
    {"ArcIsSimple", [](host::Drawing& d) { return AddArc(d.Graphics(), 0, 0, 5, 0, 1); },
     [](const Picking&, const host::Graphic& g) { return Picking::IsSimple(g); }, true},
    {"CoincidentLineIsConstrained",
     [](host::Drawing& d) {
       auto a = PlainLine(d);
       auto b = AddLine(d.Graphics(), {10, 0}, {10, 10});
       // Ties vertex 1 of the first line to vertex 0 of the second, both at (10, 0). The first
       // line is the one asked.
       Coincide(d, a, 1, b, 0);
       return a;
     },
     [](const Picking& p, const host::Graphic& g) { return p.IsConstrained(g); }, true},
    {"OtherKindsOfConstraintDoNotCount",
     [](host::Drawing& d) {
       auto a = PlainLine(d);
       // The line does take part in this constraint, so a test that only looked for membership
       // would wrongly answer true; the kind has to be checked.
       Constrain(d, 2, {a});
       return a;
     },
     [](const Picking& p, const host::Graphic& g) { return p.IsConstrained(g); }, false},
    {"FreeLineIsNotConstrained", PlainLine,
     [](const Picking& p, const host::Graphic& g) { return p.IsConstrained(g); }, false},
    {"TiltedLineIsInAnotherPlane",
     [](host::Drawing& d) {
       auto g = PlainLine(d);
       SetPlane(g, 0.5);
       return g;
     },
     [](const Picking& p, const host::Graphic& g) { return p.InPlane(g, kDefaultPlane); }, false},
    {"DefaultPlaneWithWorldUcsIsTheSamePlane", PlainLine,
     [](const Picking& p, const host::Graphic& g) { return p.InPlane(g, kDefaultPlane); }, true},
    {"DefaultPlaneWorksInTheUcs",
     [](host::Drawing& d) {
       // The UCS is set before the line is drawn. The line is given no plane of its own, and the
       // row shows that it then counts as lying in the plane of the UCS.
       d.SetUcs(host::Matrix4::Rotation(0.5, {1, 0, 0}, {0, 0, 0}));
       return PlainLine(d);
     },
     [](const Picking& p, const host::Graphic& g) {
       // Built from the same rotation as the UCS, 0.5 radians about the x axis, so the two planes
       // have to agree.
       return p.InPlane(g, PlaneOfMatrix(host::Matrix4::Rotation(0.5, {1, 0, 0}, {0, 0, 0})));
     },
     true},
    {"DefaultPlaneUnderAnotherUcsIsNotTheWorldPlane",
     [](host::Drawing& d) {
       // Same drawing as in the row above, asked about the world plane instead. Together the two
       // rows pin down that a default plane is read through the current UCS and not as the
       // world's.
       d.SetUcs(host::Matrix4::Rotation(0.5, {1, 0, 0}, {0, 0, 0}));
       return PlainLine(d);
     },
     [](const Picking& p, const host::Graphic& g) { return p.InPlane(g, kDefaultPlane); }, false},
    {"EllipticArcIsElliptic",
     [](host::Drawing& d) { return AddEllipticArc(d.Graphics(), 0, 0, 10, 0, 0.5, 0, 1.5); },
     [](const Picking&, const host::Graphic& g) { return Picking::IsElliptic(g); }, true},
    {"CircularArcIsNotElliptic",
     [](host::Drawing& d) { return AddArc(d.Graphics(), 0, 0, 5, 0, 1); },
     [](const Picking&, const host::Graphic& g) { return Picking::IsElliptic(g); }, false},
};

// Empty on purpose: it only carries the row as parameter, and each test makes its own drawing.
class Picks : public ::testing::TestWithParam<PickCase> {};

TEST_P(Picks, AnswersAndLeavesTheDrawingAsItWas) {
  const PickCase& c = GetParam();
  auto d = host::Drawing::Create();
  GraphicPtr g = c.build(*d);
  // Taken after `build`, whose writes are wanted, and before the Picking is made, so that its
  // constructor is held to writing nothing as well.
  const std::string before = Snapshot(*d);
  Picking picking(*d);
  EXPECT_EQ(c.test(picking, *g), c.expected);
  EXPECT_EQ(Snapshot(*d), before) << "a graphic test wrote to the drawing";
}

// Uses the row's name instead of its index, so a failure names the case and rows can be added or
// moved freely.
INSTANTIATE_TEST_SUITE_P(Kit, Picks, ::testing::ValuesIn(kPicks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PickPlanes, PlaneOfMatrixFollowsTheFramesZAxisAndOrigin) {
  // The normal is the frame's z axis reversed, hence -1 for the identity. With D the plane reads
  // -z + D = 0, which gives D = 3 for a frame raised to z = 3.
  const WorkPlane identity = PlaneOfMatrix(host::Matrix4::Identity());
  EXPECT_TRUE(SamePlane(identity, WorkPlane{0, 0, -1, 0}));
  // Raised by 3 along z: the same normal, D = 3.
  const WorkPlane raised = PlaneOfMatrix(host::Matrix4::Translation(0, 0, 3));
  EXPECT_TRUE(SamePlane(raised, WorkPlane{0, 0, -1, 3}));
  EXPECT_FALSE(SamePlane(raised, identity));
  // Brackets the tolerance on D: a difference of 0.9e-6 is still the same plane, 2e-6 is another
  // one.
  EXPECT_TRUE(SamePlane(identity, WorkPlane{0, 0, -1, 0.9e-6}));
  EXPECT_FALSE(SamePlane(identity, WorkPlane{0, 0, -1, 2e-6}));
}

}  // namespace
}  // namespace cmdkit
