// Picks look only at the graphics near the cursor, through an index that must never
// answer from a stale graphic: whatever changes a graphic between two picks, the second
// pick answers as a measure of every graphic would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "DrawnLines.h"
#include "HitTest.h"
#include "HostBuilders.h"

namespace host::testing {
namespace {

// The picks' own chord, in pixels (HitTest.cpp): the reference measures the same lines.
constexpr double kChordPixels = 0.005;
constexpr double kAperturePixels = 3;

bool ShownIn(const Drawing& d, const Graphic& g) {
  if (g.Deleted() || !g.Visible()) return false;
  auto layer = d.Layers().Item(g.Layer());
  return !layer || layer->Visible();
}

// Every graphic measured, children included: the answer an index must not change.
void MeasureAll(const Drawing& d, const Graphics& graphics, const View& view, const Point3& at, double limit,
                std::vector<PickHit>& out) {
  for (const auto& g : graphics.All()) {
    if (!ShownIn(d, *g) || !DrawsAsChild(*g)) continue;
    double best = std::numeric_limits<double>::infinity();
    for (const Stroke& s : DrawnLines(*g, kChordPixels * view.Scale())) {
      Point3 prev{};
      for (size_t i = 0; i < s.size(); ++i) {
        Point3 b = view.WorldToView(s[i]);
        double dist;
        if (i == 0) {
          dist = std::hypot(at.x - b.x, at.y - b.y);
        } else {
          double dx = b.x - prev.x, dy = b.y - prev.y, len2 = dx * dx + dy * dy;
          double t = len2 > 0 ? std::clamp(((at.x - prev.x) * dx + (at.y - prev.y) * dy) / len2, 0.0, 1.0) : 1;
          dist = std::hypot(at.x - (prev.x + t * dx), at.y - (prev.y + t * dy));
        }
        best = std::min(best, dist);
        prev = b;
      }
    }
    if (best <= limit) out.push_back({best, g, -1});
    MeasureAll(d, g->Graphics(), view, at, limit, out);
  }
}

std::vector<PickHit> Reference(const Drawing& d, const View& view, double x, double y) {
  std::vector<PickHit> out;
  MeasureAll(d, d.Graphics(), view, {x, y, 0}, kAperturePixels * view.Scale(), out);
  std::stable_sort(out.begin(), out.end(), [](const PickHit& a, const PickHit& b) { return a.distance < b.distance; });
  return out;
}

void ExpectSameHits(const std::vector<PickHit>& got, const std::vector<PickHit>& want, const std::string& where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].graphic, want[i].graphic) << where << " entry " << i;
    EXPECT_NEAR(got[i].distance, want[i].distance, 1e-12) << where << " entry " << i;
  }
}

GraphicPtr Line(Graphics& into, double x0, double y0, double x1, double y1) {
  return PolylineBuilder(into).MoveTo(x0, y0).LineTo(x1, y1).Graphic();
}

class PickIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drawing = Drawing::Create();
    view = drawing->AddView("Top");
    view->SetWindow(800, 600, 0.01);  // the window centre is world (0, 0)
  }
  // Graphics picked at a world point of the top view, nearest first.
  std::vector<GraphicPtr> At(double x, double y) {
    std::vector<GraphicPtr> out;
    for (const auto& h : PickAt(*drawing, *view, x, y)) out.push_back(h.graphic);
    return out;
  }
  std::shared_ptr<Drawing> drawing;
  std::shared_ptr<View> view;
};

// Each change is made after a pick has built the index; the line (0,0)-(2,0) must then
// be found where the change put it and no longer where it was.
TEST_F(PickIndexTest, EveryKindOfChangeReachesTheNextPick) {
  struct Case {
    const char* name;
    std::function<void(Drawing&, GraphicPtr&)> change;
    Point3 now;      // a point on the changed line
    bool oldGone;    // (1, 0) no longer hits it
  };
  const std::vector<Case> cases = {
      {"vertex written through Vertex", [](Drawing&, GraphicPtr& g) { g->Vertices().Item(1)->SetY(5); }, {2, 5, 0}, true},
      {"vertex data written in place",
       [](Drawing&, GraphicPtr& g) {
         for (auto& v : g->Vertices().MutableData()) v.y += 7;
       },
       {1, 7, 0}, true},
      {"moved", [](Drawing&, GraphicPtr& g) { g->Move(0, -4, 0); }, {1, -4, 0}, true},
      {"matrix set",
       [](Drawing&, GraphicPtr& g) { g->SetMatrix(Matrix4::Translation(10, 0, 0)); }, {11, 0, 0}, true},
      {"vertex added", [](Drawing&, GraphicPtr& g) { g->Vertices().Add(2, 3, 0); }, {2, 2.5, 0}, false},
      {"vertices appended",
       [](Drawing&, GraphicPtr& g) {
         const std::vector<VertexData> rows = {{2, 3, 0}, {-4, 3, 0}};
         g->Vertices().Append(rows);
       },
       {-1, 3, 0}, false},
      {"vertices cleared and redrawn",
       [](Drawing&, GraphicPtr& g) {
         g->Vertices().Clear();
         g->Vertices().Add(-3, -3, 0, false);
         g->Vertices().Add(-3, 3, 0);
       },
       {-3, 0, 0}, true},
      {"duplicated and the copy moved",
       [](Drawing&, GraphicPtr& g) {
         g = g->Duplicate();
         g->Move(0, 2, 0);
       },
       {1, 2, 0}, false},
  };
  for (const auto& c : cases) {
    drawing = Drawing::Create();
    view = drawing->AddView("Top");
    view->SetWindow(800, 600, 0.01);
    auto line = Line(drawing->Graphics(), 0, 0, 2, 0);
    Line(drawing->Graphics(), 50, 50, 51, 50);  // another graphic far away
    ASSERT_EQ(At(1, 0), std::vector<GraphicPtr>{line}) << c.name;
    auto changed = line;
    c.change(*drawing, changed);
    EXPECT_EQ(At(c.now.x, c.now.y), std::vector<GraphicPtr>{changed}) << c.name;
    if (c.oldGone) {
      EXPECT_TRUE(At(1, 0).empty()) << c.name;
    }
  }
}

TEST_F(PickIndexTest, ChildrenDeletionsUndoAndOrderReachTheNextPick) {
  auto group = drawing->Graphics().Add(7);
  auto child = Line(group->Graphics(), 0, 0, 2, 0);
  auto other = Line(drawing->Graphics(), 0, 0.02, 2, 0.02);
  EXPECT_EQ(At(1, 0.01), (std::vector<GraphicPtr>{child, other}));  // equal distances: drawing order

  other->SetIndex(0);  // now before the group
  EXPECT_EQ(At(1, 0.01), (std::vector<GraphicPtr>{other, child}));

  auto far = Line(group->Graphics(), 20, 20, 22, 20);  // a new child far from the others
  EXPECT_EQ(At(21, 20), std::vector<GraphicPtr>{far});
  far->Delete();
  EXPECT_TRUE(At(21, 20).empty());

  child->SetDeleted(true);
  EXPECT_EQ(At(1, 0.01), std::vector<GraphicPtr>{other});
  child->SetDeleted(false);

  auto record = drawing->StartUndoRecord("Move");
  record->AddGraphic(other, UndoAction::Modified);
  other->Move(30, 0, 0);
  record->Close();
  EXPECT_EQ(At(31, 0.02), std::vector<GraphicPtr>{other});
  ASSERT_TRUE(drawing->Undo());
  auto back = drawing->GraphicByID(other->ID());
  EXPECT_TRUE(At(31, 0.02).empty());
  EXPECT_EQ(At(1, 0.02), (std::vector<GraphicPtr>{back, child}));

  auto removed = drawing->Graphics().Remove(0);  // out of the collection, a free graphic
  EXPECT_EQ(At(1, 0.02), std::vector<GraphicPtr>{child});
}

// Seeded drawings of lines, circles, arc groups and groups, in a top view and in a panned,
// tilted view; after each of a series of random changes, picks at random points answer
// exactly as a measure of every graphic does.
TEST_F(PickIndexTest, RandomChangesNeverLeaveAStaleAnswer) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(-4, 4), len(0.01, 1.5), unit(0, 1);
    drawing = Drawing::Create();
    view = drawing->AddView("Top");
    view->SetWindow(800, 600, 0.01);
    if (seed == 3)
      view->SetViewMatrix(Matrix4::Translation(0.3, -0.2, 0) * Matrix4::Rotation(0.7, {1, 0.3, 0}, {0, 0, 0}));
    std::vector<GraphicPtr> all;
    auto addOne = [&](Graphics& into) {
      double x = coord(rng), y = coord(rng), r = len(rng);
      switch (rng() % 4) {
        case 0: all.push_back(Line(into, x, y, x + r, y + len(rng) - 0.7)); break;
        case 1: all.push_back(AddCircle(into, x, y, r)); break;
        case 2:
          all.push_back(PolylineBuilder(into).MoveTo(x, y).ArcTo(x + 2 * r, y, x + r, y, rng() % 2).Graphic());
          break;
        default: {
          auto g = into.Add(7);
          Line(g->Graphics(), x, y, x + r, y + r);
          Line(g->Graphics(), x, y + r, x + r, y);
          all.push_back(g);
        }
      }
    };
    for (int i = 0; i < 120; ++i) addOne(drawing->Graphics());
    auto check = [&](int step) {
      for (int k = 0; k < 25; ++k) {
        // Half the points lie on a graphic's first vertex, so that picks do hit.
        double x = coord(rng), y = coord(rng);
        if (k % 2 && !all.empty()) {
          auto& g = all[rng() % all.size()];
          if (g->Vertices().Count() > 0) {
            Point3 p = view->WorldToView(g->Matrix().Apply(g->Vertices().Point(0)));
            x = p.x + 0.01 * (unit(rng) - 0.5);
            y = p.y + 0.01 * (unit(rng) - 0.5);
          }
        }
        ExpectSameHits(PickAt(*drawing, *view, x, y), Reference(*drawing, *view, x, y),
                       "seed " + std::to_string(seed) + " step " + std::to_string(step));
      }
    };
    check(-1);
    for (int step = 0; step < 60; ++step) {
      auto& g = all[rng() % all.size()];
      switch (rng() % 9) {
        case 0:
          if (g->Vertices().Count() > 0) g->Vertices().Item(0)->SetX(coord(rng));
          break;
        case 1:
          for (auto& v : g->Vertices().MutableData()) v.y += 0.5;
          break;
        case 2: g->Move(unit(rng) - 0.5, unit(rng) - 0.5, 0); break;
        case 3: g->SetMatrix(Matrix4::Rotation(unit(rng), {0, 0, 1}, {0, 0, 0})); break;
        case 4: addOne(drawing->Graphics()); break;
        case 5:
          if (g->InDrawing()) g->Delete();
          break;
        case 6:
          if (g->Graphics().Count() > 0) g->Graphics().Item(0)->Move(0.3, 0, 0);
          else if (g->InDrawing() && !g->Parent()) g->SetIndex(static_cast<int32_t>(rng() % 10));
          break;
        case 7: g->SetVisible(!g->Visible()); break;
        default:
          if (g->InDrawing()) all.push_back(g->Duplicate());
      }
      check(step);
    }
  }
}

// The index keeps a few view directions at a time and builds a dropped one again: picks
// through six directions in turn, with graphics moved, added and deleted between them,
// answer as a measure of every graphic does in each.
TEST_F(PickIndexTest, ViewsTurningThroughMoreDirectionsThanAreKeptStayExact) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(-4, 4), unit(0, 1);
  drawing = Drawing::Create();
  view = drawing->AddView("Turning");
  view->SetWindow(800, 600, 0.01);
  std::vector<GraphicPtr> all;
  for (int i = 0; i < 80; ++i) {
    double x = coord(rng), y = coord(rng);
    all.push_back(i % 2 ? AddCircle(drawing->Graphics(), x, y, 0.3)
                        : Line(drawing->Graphics(), x, y, x + 1, y + 0.5));
  }
  for (int round = 0; round < 18; ++round) {
    const double angle = 0.4 * (round % 6);
    view->SetViewMatrix(Matrix4::Rotation(angle, {1, 0.2 * (round % 3), 0}, {0, 0, 0}));
    auto& g = all[rng() % all.size()];
    switch (round % 3) {
      case 0: g->Move(unit(rng) - 0.5, unit(rng) - 0.5, unit(rng) - 0.5); break;
      case 1: all.push_back(Line(drawing->Graphics(), coord(rng), coord(rng), 0, 0)); break;
      default:
        if (g->InDrawing()) g->Delete();
    }
    for (int k = 0; k < 20; ++k) {
      double x = coord(rng), y = coord(rng);
      if (k % 2) {
        auto& on = all[rng() % all.size()];
        Point3 p = view->WorldToView(on->Matrix().Apply(on->Vertices().Point(0)));
        x = p.x, y = p.y;
      }
      ExpectSameHits(PickAt(*drawing, *view, x, y), Reference(*drawing, *view, x, y),
                     "round " + std::to_string(round));
    }
  }
}

}  // namespace
}  // namespace host::testing
