// What a view may keep of a graphic between paints: the graphic's change count moves with
// every change of it or of a descendant and with nothing else, and lines drawn at one chord
// tolerance are known to be the lines of another exactly when they are.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>

#include "DrawnLines.h"
#include "HostBuilders.h"

namespace host::testing {
namespace {

TEST(ChangeCount, EveryChangeOfAGraphicOrADescendantMovesItsCountAndNoOther) {
  auto d = Drawing::Create();
  GraphicPtr root = d->Graphics().Add("GRAPHIC");
  GraphicPtr path = root->Graphics().Add("GRAPHIC");
  GraphicPtr move = PolylineBuilder(path->Graphics()).MoveTo(0, 0).LineTo(1, 0).Graphic();
  GraphicPtr other = PolylineBuilder(d->Graphics()).MoveTo(0, 1).LineTo(1, 1).Graphic();
  GraphicPtr spare;
  const std::vector<GraphicPtr> all{root, path, move, other};
  struct Change {
    const char* name;
    GraphicPtr changed;  // it and its ancestors move, nothing else
    std::function<void()> make;
  };
  const Change changes[] = {
      {"pen colour", move, [&] { move->SetPenColor(0xFF); }},
      {"pen width", move, [&] { move->SetPenWidth(0.5); }},
      {"visibility", move, [&] { move->SetVisible(false); }},
      {"closed", move, [&] { move->SetClosed(true); }},
      {"layer", move, [&] { move->SetLayer("Other"); }},
      {"a property added", move, [&] { move->Properties().Set("PenStyle", com::Variant("DASHED")); }},
      {"a property changed", move, [&] { move->Properties().Set("PenStyle", com::Variant("DOT")); }},
      {"a property removed", move, [&] { move->Properties().Remove("PenStyle"); }},
      {"a vertex added", move, [&] { move->Vertices().Add(2, 1, 0); }},
      {"a vertex moved", move, [&] { move->Vertices().SetPoint(0, {0, 0.5, 0}); }},
      {"a vertex flag", move, [&] { move->Vertices().SetFlags(1, 0); }},
      {"the matrix", move, [&] { move->SetMatrix(Matrix4::Translation(1, 0, 0)); }},
      {"moved", move, [&] { move->Move(0, 1, 0); }},
      {"a child added", path, [&] { spare = PolylineBuilder(path->Graphics()).MoveTo(5, 5).LineTo(6, 5).Graphic(); }},
      {"a child deleted", path, [&] { spare->Delete(); }},
      {"the parent's name", path, [&] { path->SetName("Trajectory"); }},
      {"the root deleted", root, [&] { root->SetDeleted(true); }},
      {"the root back", root, [&] { root->SetDeleted(false); }},
  };
  for (const Change& change : changes) {
    std::map<const Graphic*, uint64_t> before;
    for (const auto& g : all) before[g.get()] = g->ChangeCount();
    change.make();
    std::set<const Graphic*> moved;
    for (const Graphic* g = change.changed.get(); g; g = g->Parent().get()) moved.insert(g);
    std::set<uint64_t> counts;
    for (const auto& g : all) {
      EXPECT_EQ(g->ChangeCount() != before[g.get()], moved.count(g.get()) != 0) << change.name << ", graphic " << g->ID();
      counts.insert(g->ChangeCount());
    }
    EXPECT_EQ(counts.size(), all.size()) << change.name << ": two graphics show the same count";
  }
}

// The lines of curves of every plain kind at random tolerances (from far below to far above
// their radii): lines said to be the same are the same point for point, and lines said to
// differ have another number of points.
TEST(SameDrawnLines, TellsExactlyWhenAnotherToleranceDrawsTheSameLines) {
  auto d = Drawing::Create();
  std::mt19937 random(20261218);
  std::uniform_real_distribution<double> at(-50, 50), radius(0.01, 20), angle(0, 6.28), logTol(-5, 2);
  std::vector<GraphicPtr> curves;
  for (int i = 0; i < 40; ++i) {
    const double x = at(random), y = at(random), r = radius(random);
    curves.push_back(AddCircle(d->Graphics(), x, y, r));
    curves.push_back(AddArc(d->Graphics(), x, y, r, angle(random), angle(random), i % 2 == 0));
    curves.push_back(AddEllipse(d->Graphics(), x, y, r, r / 3, 0.4));
    curves.push_back(AddRoundedRectangle(d->Graphics(), x, y, x + 3 * r, y + 2 * r, r / 2));
    curves.push_back(PolylineBuilder(d->Graphics()).MoveTo(x, y).LineTo(x + r, y).LineTo(x, y + r).Graphic());
  }
  int same = 0, differ = 0;
  for (const auto& g : curves)
    for (int k = 0; k < 6; ++k) {
      const double a = std::pow(10.0, logTol(random)), b = k == 0 ? a : std::pow(10.0, logTol(random));
      DrawnCurves atA, atB;
      const std::vector<Stroke> linesA = DrawnLines(*g, a, atA), linesB = DrawnLines(*g, b, atB);
      EXPECT_EQ(DrawnLines(*g, a), linesA) << "graphic " << g->ID();
      ASSERT_EQ(atA.spans.size(), atB.spans.size()) << "graphic " << g->ID();
      EXPECT_FALSE(atA.kindOwn);
      size_t pointsA = 0, pointsB = 0;
      for (const Stroke& s : linesA) pointsA += s.size();
      for (const Stroke& s : linesB) pointsB += s.size();
      if (SameDrawnLines(atA, a, b)) {
        ++same;
        EXPECT_TRUE(SameDrawnLines(atB, b, a)) << "graphic " << g->ID();
        EXPECT_EQ(linesA, linesB) << "graphic " << g->ID() << " at " << a << " and " << b;
      } else {
        ++differ;
        EXPECT_NE(pointsA, pointsB) << "graphic " << g->ID() << " at " << a << " and " << b;
      }
    }
  // Both answers were put to the test.
  EXPECT_GT(same, 100);
  EXPECT_GT(differ, 100);
}

// Lines a kind draws itself may follow the tolerance in any way: only the same one is known
// to draw them again.
class SquareGeometry : public IKindGeometry {
 public:
  Box3 BoundingBox(const Graphic&) const override { return {{0, 0, 0}, {1, 1, 0}}; }
  bool DrawnLines(const Graphic&, double, std::vector<Stroke>& out) const override {
    out = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}};
    return true;
  }
};

TEST(SameDrawnLines, LinesOfAKindsOwnGeometryHoldOnlyAtTheirTolerance) {
  RegisterKindGeometry("SQUARE", std::make_shared<SquareGeometry>());
  auto d = Drawing::Create();
  GraphicPtr g = d->Graphics().Add("SQUARE");
  DrawnCurves curves;
  EXPECT_EQ(DrawnLines(*g, 0.5, curves).size(), 1u);
  EXPECT_TRUE(curves.kindOwn);
  EXPECT_TRUE(SameDrawnLines(curves, 0.5, 0.5));
  EXPECT_FALSE(SameDrawnLines(curves, 0.5, 0.25));
  RegisterKindGeometry("SQUARE", nullptr);
}

}  // namespace
}  // namespace host::testing
