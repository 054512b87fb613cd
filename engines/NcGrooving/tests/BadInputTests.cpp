// Hostile input ends with a message or false, never a crash, and leaves the drawing as it
// was.
#include <cmath>
#include <functional>
#include <limits>

#include "BladeJudge.h"
#include "GrooveFixture.h"
#include "HostBuilders.h"
#include "LatheJobFixture.h"
#include "LatheKit.h"

namespace grooving::testing {
namespace {

using com::Variant;

class BadInput : public GrooveTest {
 protected:
  // Runs the operation and reports whether it built a toolpath; a failed run must leave
  // neither a toolpath nor stock graphics behind.
  bool Run(Groove& e, const Points& pts) {
    op_ = Operation(e, pts);
    if (!op_) return false;
    const bool ok = e.DoGroove(*op_);
    if (!ok) {
      EXPECT_EQ(op_->GetGraphic()->Graphics().Find("Trajectory"), nullptr);
      EXPECT_EQ(lathekit::OperationChild(*op_, lathekit::kRemovedMaterial), nullptr);
    }
    return ok;
  }
  // The moves the last run's operation wrote.
  geometry::Contour Written() const { return lathekit::testing::WrittenMoves(*op_); }
  jobstore::CAMBlockSetPtr op_;
};

TEST_F(BadInput, NonFiniteParametersAreRefused) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (const char* key : {"Feed", "Speed", "CAM_TurningFinishThickness", "CAM_TurningStartPointX",
                          "CAM_TurningStartPointZ"})
    for (double v : bad) {
      SCOPED_TRACE(std::string(key) + " " + std::to_string(v));
      auto e = NewEngine();
      e->SetParameter(key, Variant(v));
      // A value that does not convert is not stored: the run goes on with the default, or
      // the checks refuse it.
      const bool ok = Run(*e, kG1);
      if (ok) {
        EXPECT_TRUE(std::isfinite(e->params.Number(key)));
        for (const auto& s : Written().Segm)
          for (double c : {s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1]})
            EXPECT_TRUE(std::isfinite(c));
      }
      for (auto i = store_->GetBlockSetsCount(); i > 0; --i)
        store_->RemoveBlockSetByID(store_->GetBlockSetByInd(0)->ID());
      FlatBlank({{0, 0}, {100, 0}, {100, 25}, {0, 25}});
    }
}

TEST_F(BadInput, DegenerateAndHugeWorkContoursEndWithAMessage) {
  const Points cases[] = {
      {{40, 32}, {40, 32}},                                    // a point
      {{40, 32}, {40, 20}, {50, 20}, {50, 32}, {40, 32}},      // closed
      {{4e8, 32}, {4e8, 20}, {4e8 + 10, 20}, {4e8 + 10, 32}},  // far beyond the stock
      {{40, 1e9}, {40, 20}, {50, 20}, {50, 1e9}},              // huge ends
  };
  for (const auto& pts : cases) {
    SCOPED_TRACE(pts[0].first);
    sink_->Clear();
    auto e = NewEngine();
    if (!Run(*e, pts)) {
      EXPECT_FALSE(Texts().empty());
    }
  }
}

TEST_F(BadInput, AGrooveBottomOfTenThousandSegmentsFinishes) {
  // A wavy bottom between the walls, 10,000 segments in all, whose recesses the reach
  // routine bridges one after the other. Its speed is watched in bench/grooving.
  Points pts = {{40, 32}, {40, 20}};
  const int n = 9997;
  for (int i = 1; i < n; ++i) pts.push_back({40 + 20.0 * i / n, 20 - 0.05 * (i % 2)});
  pts.push_back({60, 20});
  pts.push_back({60, 32});
  auto e = NewEngine();
  // Each reach stage's round bound is three times the segment count it starts from, so the
  // recesses are bridged at their rims (y 20) until the blade fits: a few notches far
  // narrower than the blade stay, as such a V would, and the builder passes over them.
  ASSERT_TRUE(Run(*e, pts)) << (Texts().empty() ? "" : Texts().back());
  const Points reached = Vertices(e->ContWorkFull);
  EXPECT_LT(reached.size(), 100u);
  for (auto [x, y] : reached) {
    EXPECT_TRUE(x == 40 || x == 60 || (x > 40 && x < 60 && y >= 19.95 - 1e-9 && y <= 20 + 1e-9))
        << x << " " << y;
  }
  const geometry::Contour path = Written();
  ASSERT_GT(path.NumSegm, 0);
  for (const auto& s : path.Segm)
    for (double c : {s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1]}) ASSERT_TRUE(std::isfinite(c));
  JudgeMoves(*e, MovesOf(path), 1e-3, 1e-6, "wavy floor");
}

}  // namespace
}  // namespace grooving::testing

namespace grooving::testing {
namespace {

// A part blank the engine cannot read: the run says so and leaves the drawing, byte for
// byte, as it was.
TEST_F(BadInput, AnUnreadableBlankIsRefusedAndTheDrawingStaysAsItWas) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(host::Graphics&)> draw;
  } cases[] = {
      {"a text", [](host::Graphics& g) { g.Add("TEXT")->SetName("PartBlank"); }},
      {"a polyline of one vertex",
       [](host::Graphics& g) {
         host::testing::PolylineBuilder b(g);
         b.MoveTo(0, 0);
         b.Graphic()->SetName("PartBlank");
       }},
      {"a polyline with a NaN vertex",
       [nan](host::Graphics& g) {
         host::testing::PolylineBuilder b(g);
         b.MoveTo(0, 0).LineTo(100, 0).LineTo(100, nan).LineTo(0, 25).Close();
         b.Graphic()->SetName("PartBlank");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_->Clear();
    lathekit::FindBlankBody(part_->GetGraphic())->Delete();
    c.draw(part_->GetGraphic()->Graphics());
    auto e = NewEngine();
    auto op = Operation(*e, kG1);
    ASSERT_TRUE(op);
    const std::string before = host::WriteDrawing(*d_);
    EXPECT_FALSE(e->DoGroove(*op));
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), "Part Blank is missing or cannot be read.");
    EXPECT_EQ(host::WriteDrawing(*d_), before);
    store_->RemoveBlockSetByID(op->ID());
  }
}

}  // namespace
}  // namespace grooving::testing
