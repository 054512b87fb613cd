// The test builders make what they say, and the recording tie server logs what the host
// calls.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "HostBuilders.h"
#include "RecordingTieServer.h"

using namespace host;
using namespace host::testing;

namespace {

// Runs a table of cases, each of which builds one graphic in a new drawing and then checks it, and
// drives a tie server that records the calls made on it. A build step hands a single graphic to
// its check, so checks that need a second graphic find it by ID in the drawing. The tie tests add
// tie sets under the server's own ProgId, move or delete a tied line, and read the recorded calls
// back.
struct BuilderCase {
  const char* name;
  std::function<GraphicPtr(Drawing&)> build;
  // The drawing comes along because constraints are asked of it and not of the graphic.
  std::function<void(const Graphic&, const Drawing&)> check;
};

// Compares coordinate by coordinate within 1e-12, with EXPECT and not ASSERT, so one run reports
// each coordinate that is off.
void ExpectPoint(const Graphic& g, int32_t i, Point3 p) {
  Point3 q = g.Vertices().Point(i);
  EXPECT_NEAR(q.x, p.x, 1e-12);
  EXPECT_NEAR(q.y, p.y, 1e-12);
  EXPECT_NEAR(q.z, p.z, 1e-12);
}

TEST(HostBuilders, MakeWhatTheySay) {
  const BuilderCase cases[] = {
      {"AddLine", [](Drawing& d) { return AddLine(d.Graphics(), {1, 2, 3}, {4, 5, 6}, "Lines"); },
       [](const Graphic& g, const Drawing&) {
         EXPECT_EQ(g.TypeName(), "GRAPHIC");
         // A wrong count ends this check here, before vertices 0 and 1 are read.
         ASSERT_EQ(g.Vertices().Count(), 2);
         ExpectPoint(g, 0, {1, 2, 3});
         ExpectPoint(g, 1, {4, 5, 6});
         // The pen flag belongs to the vertex a stroke arrives at: the first vertex places the
         // pen, the second draws to (4, 5, 6).
         EXPECT_FALSE(g.Vertices().Flags(0) & VertexPenDown);
         EXPECT_TRUE(g.Vertices().Flags(1) & VertexPenDown);
         EXPECT_EQ(g.Layer(), "Lines");
         EXPECT_EQ(g.Graphics().Count(), 0);
       }},
      {"AddGroup",
       [](Drawing& d) {
         return AddGroup(d.Graphics(), [](Graphics& kids) {
           AddLine(kids, {0, 0}, {1, 0});
           AddLine(kids, {1, 0}, {1, 1});
         });
       },
       [](const Graphic& g, const Drawing&) {
         EXPECT_EQ(g.TypeName(), "GRAPHIC");
         EXPECT_EQ(g.KindCode(), 11);
         ASSERT_EQ(g.Graphics().Count(), 2);
         // Item(1) is the line from (1, 0) to (1, 1), so children keep the order they were added
         // in, and a point given by two numbers has z 0.
         ExpectPoint(*g.Graphics().Item(1), 1, {1, 1, 0});
       }},
      {"AddDataChild",
       [](Drawing& d) {
         auto circle = AddCircle(d.Graphics(), 0, 0, 2);
         AddDataChild(circle);
         // The parent goes to the check, which looks for the new child under it.
         return circle;
       },
       [](const Graphic& g, const Drawing&) {
         ASSERT_EQ(g.Graphics().Count(), 1);
         EXPECT_EQ(g.Graphics().Item(0)->TypeName(), "DATA");
         EXPECT_EQ(g.Graphics().Item(0)->Vertices().Count(), 0);
       }},
      {"SetThickness",
       [](Drawing& d) {
         auto line = AddLine(d.Graphics(), {0, 0}, {1, 0});
         // 0.5 has an exact binary form, so the check can compare without a tolerance.
         SetThickness(line, 0.5);
         return line;
       },
       [](const Graphic& g, const Drawing&) { EXPECT_EQ(g.GetProperty("Thickness").ToDouble(), 0.5); }},
      {"AddWidthPolyline", [](Drawing& d) { return AddWidthPolyline(d.Graphics(), {{0, 0}, {5, 0}, {5, 5}}); },
       [](const Graphic& g, const Drawing&) {
         EXPECT_EQ(g.TypeName(), "WFW50Polyline");
         ASSERT_EQ(g.Vertices().Count(), 3);
         ExpectPoint(g, 2, {5, 5, 0});
         EXPECT_FALSE(g.Closed());
         // A lower bound is enough: the check reads the first child and leaves room for more.
         ASSERT_GE(g.Graphics().Count(), 1);
         EXPECT_EQ(g.Graphics().Item(0)->GetProperty("Info").ToString(), "Line_Width_Cosmetic");
       }},
      {"SetPlane",
       [](Drawing& d) {
         auto line = AddLine(d.Graphics(), {0, 0}, {0, 1});
         // acos(-1) is pi, so this is a quarter turn: the end at (0, 1, 0) in the line's own plane
         // lands at (0, 0, 1) in the world.
         SetPlane(line, std::acos(-1.0) / 2);
         return line;
       },
       [](const Graphic& g, const Drawing&) {
         // Its own y axis now runs along world z; the vertices stay in its own plane.
         ExpectPoint(g, 1, {0, 1, 0});
         Point3 world = g.Matrix().Apply(g.Vertices().Point(1));
         EXPECT_NEAR(world.y, 0, 1e-12);
         EXPECT_NEAR(world.z, 1, 1e-12);
       }},
      {"Constrain",
       [](Drawing& d) {
         auto a = AddLine(d.Graphics(), {0, 0}, {1, 0}), b = AddLine(d.Graphics(), {2, 0}, {3, 0});
         Constrain(d, 6, {a, b});
         return a;
       },
       [](const Graphic& g, const Drawing& d) {
         EXPECT_EQ(d.Constraints().CountFor(g.ID(), 6), 1);
         // The build step made b right after a, so b's ID is a's plus one. A change that hands out
         // graphic IDs in between breaks this lookup.
         EXPECT_EQ(d.Constraints().CountFor(g.ID() + 1, 6), 1);
         EXPECT_EQ(d.Constraints().CountFor(g.ID(), 1), 0);
       }},
      {"Coincide",
       [](Drawing& d) {
         auto a = AddLine(d.Graphics(), {0, 0}, {1, 0}), b = AddLine(d.Graphics(), {1, 0}, {2, 0});
         Coincide(d, a, 1, b, 0);
         return a;
       },
       [](const Graphic& g, const Drawing& d) {
         auto b = d.GraphicByID(g.ID() + 1);
         EXPECT_TRUE(d.Constraints().Coincident(g.Vertices().ID(1), b->Vertices().ID(0)));
         EXPECT_FALSE(d.Constraints().Coincident(g.Vertices().ID(0), b->Vertices().ID(0)));
         // A coincidence counts under kind 1 for the graphic that owns the bound vertex, although
         // the binding names vertices.
         EXPECT_EQ(d.Constraints().CountFor(g.ID(), 1), 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A drawing for each case keeps the IDs and constraints of one case out of the next.
    auto d = Drawing::Create();
    auto g = c.build(*d);
    // Here a failure ends the whole test, while an ASSERT inside a check lambda returns from that
    // lambda alone and the next case still runs.
    ASSERT_TRUE(g);
    c.check(*g, *d);
  }
}

TEST(RecordingTieServer, LogsAddTieOncePerTieSetsAdd) {
  RecordingTieServer server("Test.AnyProgId");
  auto d = Drawing::Create();
  auto a = AddLine(d->Graphics(), {0, 0}, {1, 0}), b = AddLine(d->Graphics(), {1, 0}, {2, 0}),
       c = AddLine(d->Graphics(), {2, 0}, {3, 0});
  d->TieSets().Add(server.ProgId(), a, b, 3);
  d->TieSets().Add(server.ProgId(), b, c);
  using Call = RecordingTieServer::Call;
  // Two tie sets give one Initialize. The last number is the fourth argument of Add, 3 for the
  // first set and 0 for the second, which left it out.
  EXPECT_EQ(server.Calls(), (std::vector<Call>{{"Initialize"}, {"AddTie", a->ID(), b->ID(), 3}, {"AddTie", b->ID(), c->ID(), 0}}));
  // Cleared so that the count below covers the move alone.
  server.ClearCalls();
  a->Move(0, 1, 0);
  // a is in the first tie set and not in the second, so moving it updates one tie.
  EXPECT_EQ(server.Count("UpdateTie"), 1);
  EXPECT_EQ(server.Calls().back(), (Call{"UpdateTie", a->ID(), b->ID()}));
}

TEST(RecordingTieServer, RunsTheActionInsideEachCallAndAnswersAsConfigured) {
  RecordingTieServer server("Test.ActingTie");
  auto d = Drawing::Create();
  auto a = AddLine(d->Graphics(), {0, 0}, {1, 0}), b = AddLine(d->Graphics(), {1, 0}, {2, 0});
  // The answer and the action are set before the tie set is added, so they are in force from the
  // first call on.
  server.SetAnswer(false);
  server.SetAction([](const RecordingTieServer::Call& call, const std::shared_ptr<Drawing>& drawing) {
    if (call.method != "DeleteTie") return;
    // DeleteTie comes twice, yet b is to end with one child, so a call whose drawing does not hold
    // the subordinate must add nothing.
    if (auto live = drawing->GraphicByID(call.subordinate)) AddDataChild(live);
  });
  d->TieSets().Add(server.ProgId(), a, b);
  a->Delete();
  EXPECT_EQ(server.Count("DeleteTie"), 2) << "one call per tie set of the pair";
  EXPECT_EQ(server.Calls().back().deleted, a->ID());
  EXPECT_EQ(b->Graphics().Count(), 1) << "the action ran where the subordinate was live";
}

}  // namespace
