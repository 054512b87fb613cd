/*
 * Checks how CAMContours::UpdateJoinContour rebuilds a target graphic from the sources whose IDs
 * stand as text in its IDsJoinContour property. The tests build sources and a target in an
 * in-memory drawing, call the update and compare the target's vertices with a worked list. Three
 * outcomes are told apart: true for a handled target, false for a refusal, and a ComError for a
 * source that cannot be read. After a refusal or an error the written drawing must equal a
 * snapshot taken just before the call, so each snapshot has to follow the last setup step.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Application.h"
#include "CAMContours.h"
#include "ComError.h"
#include "HostBuilders.h"

namespace geometry {
namespace {

using host::testing::AddArc;
using host::testing::AddCircle;
using host::testing::AddEllipticArc;
using host::testing::PolylineBuilder;

// An expected vertex. With arc set, the vertex must carry the arc control flag, meaning it shapes
// an arc and is not itself a corner of the outline.
struct V {
  double x, y;
  bool arc = false;
};

class Join : public ::testing::Test {
 protected:
  host::GraphicPtr Line(double x0, double y0, double x1, double y1) {
    return PolylineBuilder(d->Graphics()).MoveTo(x0, y0).LineTo(x1, y1).Graphic();
  }
  // A joined polyline target that lists the sources.
  host::GraphicPtr Target(const std::vector<host::GraphicPtr>& sources) {
    // The placeholder line from (-1, -1) to (-2, -2) matches none of the expected results, so a
    // call that returns true without rebuilding still fails the vertex check.
    auto t = PolylineBuilder(d->Graphics(), "CAMContours").MoveTo(-1, -1).LineTo(-2, -2).Graphic();
    t->SetName("Joined");
    std::string ids;
    // Each ID is followed by a space, the last one too: IDs 3 and 5 give "3 5 ".
    for (const auto& s : sources) ids += std::to_string(s->ID()) + " ";
    t->SetProperty("IDsJoinContour", ids);
    return t;
  }
  // The size assertion guards the indexing below. A failed ASSERT leaves only this helper, so the
  // calling test carries on after it.
  static void ExpectVertices(const host::Graphic& g, const std::vector<V>& want) {
    const auto& data = g.Vertices().Data();
    ASSERT_EQ(data.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(data[i].x, want[i].x, 1e-9) << i;
      EXPECT_NEAR(data[i].y, want[i].y, 1e-9) << i;
      EXPECT_EQ(data[i].z, 0) << i;
      // Only the arc control bit is compared; other flag bits may differ without failing.
      EXPECT_EQ((data[i].flags & host::VertexArcControl) != 0, want[i].arc) << i;
    }
  }

  std::shared_ptr<host::Drawing> d = host::Drawing::Create();
  CAMContours c;
};

TEST_F(Join, PiecesAreChainedEndToEnd) {
  // In the first case both lines start at (0, 0), so the first one has to be reversed to run (10,
  // 0), (0, 0), (0, 10). In the second both end at (10, 0), so the second line is reversed. In the
  // third no ends meet, and the expected path runs straight from (10, 0) to (20, 10) without a
  // vertex at (20, 0).
  struct Case {
    const char* what;
    std::vector<std::array<double, 4>> lines;
    std::vector<V> want;
  } cases[] = {
      {"head to head", {{0, 0, 10, 0}, {0, 0, 0, 10}}, {{10, 0}, {0, 0}, {0, 10}}},
      {"tail to tail", {{0, 0, 10, 0}, {10, 10, 10, 0}}, {{0, 0}, {10, 0}, {10, 10}}},
      {"apart, bridged by a line", {{0, 0, 10, 0}, {20, 0, 20, 10}}, {{0, 0}, {10, 0}, {20, 10}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<host::GraphicPtr> sources;
    for (const auto& l : k.lines) sources.push_back(Line(l[0], l[1], l[2], l[3]));
    auto t = Target(sources);
    ASSERT_TRUE(c.UpdateJoinContour(t));
    ExpectVertices(*t, k.want);
    EXPECT_FALSE(t->Closed());
  }
}

TEST_F(Join, AMissingSourceIsLeftOutAndTheLastIdNeedsNoSpace) {
  auto a = Line(0, 0, 10, 0), b = Line(10, 0, 10, 10), e = Line(10, 10, 0, 10);
  auto t = Target({a, b, e});
  // Deleted only after the target has listed it, so the property still holds an ID that no longer
  // names a graphic.
  e->Delete();
  ASSERT_TRUE(c.UpdateJoinContour(t));
  ExpectVertices(*t, {{0, 0}, {10, 0}, {10, 10}});
  t->SetProperty("IDsJoinContour", std::to_string(a->ID()) + " " + std::to_string(b->ID()));
  // Emptied so that the next check cannot pass on the vertices left by the first rebuild.
  t->Vertices().Clear();
  ASSERT_TRUE(c.UpdateJoinContour(t));
  ExpectVertices(*t, {{0, 0}, {10, 0}, {10, 10}});
}

TEST_F(Join, ACircleBecomesTwoHalfCirclesClosed) {
  auto circle = AddCircle(d->Graphics(), 5, 5, 3);
  auto t = Target({circle});
  ASSERT_TRUE(c.UpdateJoinContour(t));
  // Centre (5, 5) and radius 3 put the start at (8, 5). Each half adds two control vertices, the
  // centre and a point halfway round, (5, 8) or (5, 2), and then its end. The last vertex repeats
  // the first, which makes seven.
  ExpectVertices(*t,
                 {{8, 5}, {5, 5, true}, {5, 8, true}, {2, 5}, {5, 5, true}, {5, 2, true}, {8, 5}});
  EXPECT_TRUE(t->Closed());
}

TEST_F(Join, NearlyMeetingEndsAreClosedExactlyFartherOnesStayOpen) {
  // Ends nearer than the drawing's accuracy (0.001) meet; ends farther apart stay apart.
  for (double gap : {5e-5, 5e-4, 2e-3}) {
    SCOPED_TRACE(gap);
    auto p = PolylineBuilder(d->Graphics())
                 .MoveTo(0, 0)
                 .LineTo(10, 0)
                 .LineTo(10, 10)
                 .LineTo(0, gap)
                 .Graphic();
    auto t = Target({p});
    ASSERT_TRUE(c.UpdateJoinContour(t));
    const bool closes = gap < 1e-3;
    ExpectVertices(*t, {{0, 0}, {10, 0}, {10, 10}, {0, closes ? 0 : gap}});
    if (closes) {
      // The helper accepts a difference up to 1e-9; here the closing vertex must be exactly 0, so
      // the end has to be set onto the start and not merely lie close to it.
      EXPECT_EQ(t->Vertices().Data().back().y, 0.0);
    }
    EXPECT_EQ(t->Closed(), closes);
  }
}

TEST_F(Join, ACircularArcTargetTakesItsSingleArc) {
  auto source = AddArc(d->Graphics(), 0, 0, 2, 0, M_PI / 2);
  // Centre, radius and sweep all differ from the source's, so no expected value can be left over
  // from the target's old shape.
  auto t = AddArc(d->Graphics(), 9, 9, 1, 0, 1);
  t->SetProperty("IDsJoinContour", std::to_string(source->ID()) + " ");
  ASSERT_TRUE(c.UpdateJoinContour(t));
  // Centre, start, end, direction vertex.
  const auto& v = t->Vertices().Data();
  ASSERT_EQ(v.size(), 4u);
  const double want[4][2] = {{0, 0}, {2, 0}, {0, 2}, {0, 2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[i].x, want[i][0], 1e-9) << i;
    EXPECT_NEAR(v[i].y, want[i][1], 1e-9) << i;
  }
  // The host reads it as the source's quarter circle.
  auto p = t->ArcParameters();
  EXPECT_NEAR(p[6], 1, 1e-12);
  EXPECT_NEAR(p[3], 2, 1e-9);
  // Adding 4π keeps the fmod argument positive when the end angle is the smaller one: a difference
  // of -3π/2 becomes 5π/2, which reduces to π/2.
  EXPECT_NEAR(std::fmod(p[8] - p[7] + 4 * M_PI, 2 * M_PI), M_PI / 2, 1e-9);
}

TEST_F(Join, AnEllipticTargetStaysAsItIs) {
  auto source = Line(0, 0, 10, 0);
  auto t = AddEllipticArc(d->Graphics(), 0, 0, 4, 0, 0.5, 0, 1);
  t->SetProperty("IDsJoinContour", std::to_string(source->ID()) + " ");
  const std::string before = host::WriteDrawing(*d);
  // The answer is true although nothing is rebuilt, so true alone does not prove that the vertices
  // changed.
  EXPECT_TRUE(c.UpdateJoinContour(t));
  EXPECT_EQ(host::WriteDrawing(*d), before);
}

TEST_F(Join, FailuresLeaveTheDrawingByteIdentical) {
  auto a = Line(0, 0, 10, 0), b = Line(10, 0, 10, 10);
  auto gone = Line(1, 1, 2, 2);
  // Read before the deletion, because the ID is needed later to name a graphic that is gone.
  const int32_t goneId = gone->ID();
  gone->Delete();
  auto far = AddArc(d->Graphics(), 50, 50, 5, 0, 1);
  auto arcTarget = AddArc(d->Graphics(), 9, 9, 1, 0, 1);
  auto t = Target({a, b});
  auto idsOf = [](std::initializer_list<int32_t> ids) {
    std::string s;
    for (int32_t id : ids) s += std::to_string(id) + " ";
    return s;
  };
  // Each case gives a target and the text of its ID list. 99999999999 is above 2147483647, the
  // largest 32-bit ID. The far arc starts at (55, 50), away from both ends of the first line, so
  // joining it would need a bridge.
  struct Case {
    const char* what;
    host::GraphicPtr target;
    std::optional<std::string> ids;  // nothing: the property is missing
  } cases[] = {
      {"empty property", t, std::string()},
      {"missing property", t, std::nullopt},
      {"no usable ID", t, std::string("none, -")},
      {"ID beyond 32 bits", t, std::string("99999999999 ")},
      {"every source gone", t, idsOf({goneId, 999})},
      {"bridged piece beginning with an arc", t, idsOf({a->ID(), far->ID()})},
      {"arc target against several segments", arcTarget, idsOf({a->ID(), b->ID()})},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Removed first so that the missing-property case really has none, whatever the case before it
    // stored.
    k.target->Properties().Remove("IDsJoinContour");
    if (k.ids) k.target->SetProperty("IDsJoinContour", *k.ids);
    const std::string before = host::WriteDrawing(*d);
    EXPECT_FALSE(c.UpdateJoinContour(k.target));
    EXPECT_EQ(host::WriteDrawing(*d), before);
    // A refusal must not leave even an empty undo step behind.
    EXPECT_FALSE(d->CanUndo());
  }
  EXPECT_FALSE(c.UpdateJoinContour(nullptr));
}

// A source that cannot be read is a failure with its cause, not a "cannot join": the caller
// would otherwise cut the contour as it stood before its sources changed.
TEST_F(Join, ASourceThatCannotBeReadRaisesItsCauseAndChangesNothing) {
  auto a = Line(0, 0, 10, 0);
  auto broken = Line(10, 0, 10, 1e-9);  // every piece shorter than the reader takes
  auto t = Target({a, broken});
  const std::string before = host::WriteDrawing(*d);
  // Both return values count as failures here; only a ComError whose text names the cause passes.
  try {
    const bool r = c.UpdateJoinContour(t);
    ADD_FAILURE() << "an unreadable source was answered as a rebuild or a refusal " << r << " " << t->GetProperty("IDsJoinContour").ToString() << " " << broken->Vertices().Count();
  } catch (const com::ComError& e) {
    EXPECT_NE(e.Description().find("gives no segment"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(host::WriteDrawing(*d), before);
  EXPECT_FALSE(d->CanUndo());
}

TEST_F(Join, ASuccessChangesOnlyTheVerticesInOneUndoStep) {
  auto a = Line(0, 0, 10, 0), b = Line(10, 0, 10, 10);
  auto t = Target({a, b});
  auto op = d->Graphics().Add("CAM.Operation");
  d->TieSets().Ensure(t->ID(), op->ID(), "Test.Tie");
  t->SetProperty("Depth", 2.5);
  const auto oldVertices = t->Vertices().Data();
  const auto oldProperties = t->Properties().Entries();
  const int32_t graphics = d->GraphicCount(), sets = d->GraphicSets().Count();
  const int32_t id = t->ID();

  ASSERT_TRUE(c.UpdateJoinContour(t));
  ExpectVertices(*t, {{0, 0}, {10, 0}, {10, 10}});
  EXPECT_EQ(d->GraphicCount(), graphics);
  EXPECT_EQ(d->GraphicSets().Count(), sets);
  EXPECT_EQ(t->ID(), id);
  EXPECT_EQ(t->Name(), "Joined");
  EXPECT_EQ(t->Layer(), "CAMContours");
  EXPECT_EQ(t->Properties().Entries(), oldProperties);
  EXPECT_TRUE(d->TieSets().Item(t->ID(), op->ID()));

  // One undo must bring back the old vertices and leave nothing more to undo, which proves that
  // the rebuild made a single step.
  ASSERT_TRUE(d->Undo());
  EXPECT_EQ(d->GraphicByID(id)->Vertices().Data(), oldVertices);
  EXPECT_FALSE(d->CanUndo());
}

TEST_F(Join, TheRebuildJoinsTheCallersOpenUndoRecord) {
  auto a = Line(0, 0, 10, 0);
  auto t = Target({a});
  auto other = Line(5, 5, 6, 6);
  auto record = d->StartUndoRecord("Regenerate");
  // The graphic is put into the record before it is renamed, so the change falls inside the
  // caller's step.
  record->AddGraphic(other, host::UndoAction::Modified);
  other->SetName("moved");
  ASSERT_TRUE(c.UpdateJoinContour(t));
  // The update must leave a record it did not open for its caller to close.
  EXPECT_TRUE(d->IsUndoRecordOpen());
  record->Close();
  EXPECT_EQ(d->UndoName(), "Regenerate");
  ASSERT_TRUE(d->Undo());
  EXPECT_FALSE(d->CanUndo());
  EXPECT_EQ(d->GraphicByID(t->ID())->Vertices().Data().size(), 2u);
  // The rebuilt line also has two vertices, so the count alone cannot show that the undo reached
  // the target; the placeholder's x of -1 does.
  EXPECT_NEAR(d->GraphicByID(t->ID())->Vertices().Data()[0].x, -1, 0);
}

TEST_F(Join, SourcesAreLookedUpInTheTargetsOwnDrawing) {
  auto app = host::Application::Create();
  auto first = app->NewDrawing();
  auto second = app->NewDrawing();
  // The same IDs name other graphics in each drawing.
  PolylineBuilder(first->Graphics()).MoveTo(0, 0).LineTo(99, 99);
  auto mine = PolylineBuilder(second->Graphics()).MoveTo(0, 0).LineTo(3, 0).Graphic();
  auto t = PolylineBuilder(second->Graphics()).MoveTo(7, 7).LineTo(8, 8).Graphic();
  t->SetProperty("IDsJoinContour", std::to_string(mine->ID()) + " ");
  // With the other drawing active, a lookup through the active drawing would find the line to (99,
  // 99) instead of the one to (3, 0).
  app->SetActiveDrawing(first);
  ASSERT_TRUE(c.UpdateJoinContour(t));
  ExpectVertices(*t, {{0, 0}, {3, 0}});
}

TEST_F(Join, RandomSourcesEitherRebuildCleanlyOrChangeNothing) {
  // The fixed seed makes the generator's sequence repeatable. The distributions, and the order in
  // which arguments of one call are evaluated, may still differ between toolchains, so the checks
  // rest on no particular shape.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-20, 20);
  std::uniform_int_distribution<int> kind(0, 3), pick(0, 7);
  std::vector<host::GraphicPtr> pool;
  for (int i = 0; i < 8; ++i) {
    switch (kind(rng)) {
      case 0:
        pool.push_back(Line(coord(rng), coord(rng), coord(rng), coord(rng)));
        break;
      case 1:
        pool.push_back(AddArc(d->Graphics(), coord(rng), coord(rng), 1 + std::fabs(coord(rng)),
                              coord(rng), coord(rng), kind(rng) % 2 == 0));
        break;
      case 2:
        pool.push_back(AddCircle(d->Graphics(), coord(rng), coord(rng), 1 + std::fabs(coord(rng))));
        break;
      default:
        pool.push_back(Line(0, 0, 10, 0));  // chains with the first kind now and then
    }
  }
  int rebuilt = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<host::GraphicPtr> sources;
    // Takes one to four sources, and the same one may be drawn more than once.
    for (int k = 0, n = 1 + pick(rng) % 4; k < n; ++k) sources.push_back(pool[pick(rng)]);
    auto t = Target(sources);
    const std::string before = host::WriteDrawing(*d);
    if (c.UpdateJoinContour(t)) {
      ++rebuilt;
      for (const auto& v : t->Vertices().Data()) {
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
      }
      ASSERT_GE(t->Vertices().Count(), 2);
    } else {
      ASSERT_EQ(host::WriteDrawing(*d), before) << round;
    }
    // Removed so that targets do not pile up in the drawing that each round writes out.
    t->Delete();
  }
  // Without this the test would also pass if every round were refused.
  EXPECT_GT(rebuilt, 0);
}

}  // namespace
}  // namespace geometry
