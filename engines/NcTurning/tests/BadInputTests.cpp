// Bad drawings, tools and parameters: each run ends with a message or false, or computes
// finite moves; a run that fails leaves the drawing exactly as it was.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "LatheKit.h"
#include "TurningFixture.h"

namespace turning::testing {
namespace {

using com::Variant;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Starts above the stock's top at y 25 and ends past its face at x 100, so it crosses the outline
// twice, as the work area demands. The fault in a case that uses it therefore comes from the
// set-up alone.
const Points kT1{{40, 30}, {40, 15}, {110, 15}};

class BadInput : public TurningTest {
 protected:
  // Replaces the part's blank body by `make`'s graphic, named as the blank was.
  void ReplaceBlank(const std::function<host::GraphicPtr(host::Graphics&)>& make) {
    // The name is read before the body is deleted, because the replacement has to carry it to be
    // found as the blank.
    auto body = lathekit::FindBlankBody(part_->GetGraphic());
    const std::string name = body->Name();
    body->Delete();
    make(part_->GetGraphic()->Graphics())->SetName(name);
  }
};

// The polyline stays open unless the caller closes it or repeats the first point.
host::GraphicPtr Polyline(host::Graphics& into,
                          std::initializer_list<std::pair<double, double>> pts) {
  auto g = into.Add("WFW50Polyline");
  for (const auto& [x, y] : pts) g->Vertices().Add(x, y, 0);
  return g;
}

TEST_F(BadInput, RefusedOrFiniteAndAFailureChangesNothing) {
  using Setup = std::function<void(Turning&)>;
  using Contour = std::function<host::GraphicPtr()>;
  // Returns a builder, not a graphic, so that a case's contour enters the drawing only when its
  // turn comes. The points are captured by value because the builder outlives this call.
  auto points = [this](Points pts) { return [this, pts] { return WorkContour(pts); }; };
  auto tool = [this](const char* key, Variant v) {
    return [this, key, v](Turning&) { tool_->SetPropByName(key, v); };
  };
  auto param = [](const char* key, Variant v) {
    return [key, v](Turning& e) { e.SetParameter(key, v); };
  };
  // Each case puts one fault into the stock, the contour, the tool or a parameter; a null setup
  // means the contour itself is the fault. No outcome is listed, since a refusal and a finite path
  // are both accepted. The front angle of 40, for example, is set beside an insert angle of 55,
  // which makes 95.
  struct Case {
    const char* name;
    Contour contour;
    Setup setup;
  } cases[] = {
      {"blank is a text", points(kT1),
       [this](Turning&) { ReplaceBlank([](host::Graphics& g) { return g.Add("TEXT"); }); }},
      {"blank of one vertex", points(kT1),
       [this](Turning&) { ReplaceBlank([](host::Graphics& g) {
                            return Polyline(g, {{0, 0}});
                          }); }},
      {"blank with a NaN vertex", points(kT1),
       [this](Turning&) {
         ReplaceBlank([](host::Graphics& g) {
           auto p = Polyline(g, {{0, 0}, {100, 0}, {100, kNaN}, {0, 25}});
           p->SetClosed(true);
           return p;
         });
       }},
      {"blank is a circle", points(kT1),
       [this](Turning&) {
         ReplaceBlank([](host::Graphics& g) { return g.AddCircle(50, 12, 0, 60, 12, 0); });
       }},
      {"work contour is a point",
       [this] {
         return WorkContour({{40, 15}});
       },
       nullptr},
      {"work contour is a text",
       [this] {
         auto g = d_->Graphics().Add("TEXT");
         // The name makes the search succeed, so a refusal comes from the graphic's kind and not
         // from a contour that was not found.
         g->SetName("WorkContour");
         return g;
       },
       nullptr},
      {"work contour is a circle",
       [this] {
         auto g = d_->Graphics().AddCircle(50, 20, 0, 60, 20, 0);
         g->SetName("WorkContour");
         return g;
       },
       nullptr},
      {"coordinates of 1e9", points({{1e9, 30}, {1e9, 15}, {-1e9, 15}}), nullptr},
      {"missing tool", points(kT1), param("ToolNumber", Variant(int32_t{7}))},
      {"corner radius -1", points(kT1), tool("CAM_ToolCornerRadius", Variant(-1.0))},
      {"angle 0", points(kT1), tool("Angle", Variant(0.0))},
      {"angle and front angle above 90", points(kT1), tool("CAM_ToolFrontAngle", Variant(40.0))},
      {"feed NaN", points(kT1), param("Feed", Variant(kNaN))},
      {"speed infinite", points(kT1), param("Speed", Variant(kInf))},
      {"depth per pass -infinite", points(kT1), param("CAM_TurningDepthOnPass", Variant(-kInf))},
      {"start point 1e308", points(kT1), param("CAM_TurningStartPointZ", Variant(1e308))},
      {"depth per pass 1e-5", points(kT1), param("CAM_TurningDepthOnPass", Variant(1e-5))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = NewEngine();
    if (c.setup) c.setup(*e);
    auto set = d_->CreateGraphicSet();
    set->AddGraphic(c.contour());
    auto bs = e->CreateBlockSet(*set);
    ASSERT_TRUE(bs);
    ASSERT_TRUE(store_->InsertBlockSet(bs));
    sink_->Clear();
    // Taken after the set-up, the contour and the operation are in the drawing, so that only
    // changes made by the run itself can break the comparison.
    const std::string before = host::testing::Snapshot(*d_);
    const bool ok = e->DoTurning(*bs);
    if (!ok) {
      EXPECT_FALSE(Texts().empty()) << "a failure says why";
      EXPECT_EQ(host::testing::Snapshot(*d_), before);
    }
    // A failed run leaves this contour empty and the loop below has nothing to check.
    const geometry::Contour moves = ok ? WrittenMoves(*bs) : geometry::Contour{};
    for (int32_t i = 0; i < moves.NumSegm; ++i)
      for (double v : {moves.Segm[i].xyBeg[0], moves.Segm[i].xyBeg[1], moves.Segm[i].xyEnd[0], moves.Segm[i].xyEnd[1]})
        ASSERT_TRUE(std::isfinite(v)) << "move " << i;
    // The next case starts from the fixture's stock and a free tool.
    store_->RemoveBlockSetByID(bs->ID());
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    tool_->SetPropByName("CAM_ToolCornerRadius", Variant(0.8));
    tool_->SetPropByName("Angle", Variant(55.0));
    tool_->SetPropByName("CAM_ToolFrontAngle", Variant(3.0));
    ReplaceBlank([](host::Graphics& g) {
      auto p = Polyline(g, {{0, 0}, {100, 0}, {100, 25}, {0, 25}});
      // The four corners do not repeat the first one, so without this flag the outline would be
      // left open.
      p->SetClosed(true);
      return p;
    });
  }
}

// A work contour of 10,000 segments: a shaft of 4,999 small steps 10 long on a blank 50,010
// long. It is computed in full (the benchmark times it).
TEST_F(BadInput, AWorkContourOfTenThousandSegmentsIsComputed) {
  const int k = 4999;
  // The rise is 10 / 4999, about 0.0020004, so all the steps together come down by 10, from y 24
  // to y 14. The length is 49,990 + 20 = 50,010.
  const double rise = 10.0 / k, length = 10.0 * k + 20;
  ReplaceBlank([&](host::Graphics& g) {
    auto p = Polyline(g, {{0, 0}, {length, 0}, {length, 25}, {0, 25}});
    p->SetClosed(true);
    return p;
  });
  auto contour = d_->Graphics().Add("WFW50Polyline");
  auto& v = contour->Vertices();
  v.Add(5, 30, 0);
  v.Add(5, 24, 0);
  for (int j = 1; j <= k; ++j) {
    // Each step runs level to x 10j and then drops by one rise: the first goes to (10, 24) and
    // down to (10, 23.998).
    v.Add(10.0 * j, 24 - rise * (j - 1), 0);
    v.Add(10.0 * j, 24 - rise * j, 0);
  }
  v.Add(length + 10, 24 - rise * k, 0);
  contour->SetName("WorkContour");
  // Two points for the entry, two for each step and one for the exit make 10,001 vertices, hence
  // 10,000 segments.
  ASSERT_EQ(v.Count(), 2 * k + 3);
  auto e = NewEngine();
  // The start point must lie outside the part by more than the nose radius; 1 past the end face
  // clears the 0.8 of the tool.
  e->SetParameter("CAM_TurningStartPointZ", Variant(length + 1));
  bool ok = false;
  auto bs = Operation(*e, contour, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
  // The material above the steps, from x 5 to the blank's end.
  double area = 5 * 1.0 + 20 * (1 + rise * k);
  // Between steps j and j + 1 the stock is 10 long and 25 - (24 - rise x j) = 1 + rise x j high.
  // The line above adds the two odd stretches: 5 x 1 before the first step and 20 x 11 after the
  // last. The sum is about 300,105, so the relative tolerance below allows about 0.3.
  for (int j = 1; j < k; ++j) area += 10 * (1 + rise * j);
  auto removed = lathekit::OperationChild(*bs, lathekit::kRemovedMaterial);
  ASSERT_TRUE(removed);
  EXPECT_NEAR(Area(*removed), area, 1e-6 * area);
  const geometry::Contour path = WrittenMoves(*bs);
  ASSERT_GT(path.NumSegm, 0);
  // Each move must begin where the one before it ended, which is why the loop starts at 1.
  for (int32_t i = 1; i < path.NumSegm; ++i) {
    ASSERT_NEAR(path.Segm[i].xyBeg[0], path.Segm[i - 1].xyEnd[0], 1e-9) << i;
    ASSERT_NEAR(path.Segm[i].xyBeg[1], path.Segm[i - 1].xyEnd[1], 1e-9) << i;
  }
}

TEST_F(BadInput, AFeedThatIsNoNumberKeepsTheEnginesValue) {
  auto e = NewEngine();
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(WorkContour(kT1));
  auto bs = e->CreateBlockSet(*set);
  ASSERT_TRUE(bs);
  // The store refuses such a value; a damaged file can still carry it on the graphic.
  EXPECT_THROW(bs->SetPropertyByName("Feed", Variant("abc")), com::ComError);
  // Writing to the graphic goes round the check that has just thrown. SetParameters must then skip
  // the text and leave the 80 set below in place.
  bs->GetGraphic()->SetProperty("Feed", Variant("abc"));
  e->SetParameter("Feed", Variant(80.0));
  e->SetParameters(*bs);
  EXPECT_EQ(e->GetParameter("Feed"), Variant(80.0));
}

}  // namespace
}  // namespace turning::testing
