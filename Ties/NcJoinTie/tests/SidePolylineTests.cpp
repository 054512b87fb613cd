// The side border's polyline drawn from a contour record: vertices for lines and arcs,
// short arcs as their ends, closing, circles; and it reads back as the contour it came from.
#include <gtest/gtest.h>

#include <cmath>

#include "ComError.h"
#include "ContourFixtures.h"
#include "InitializeContour.h"
#include "SidePolyline.h"

namespace jointie {
namespace {

using geometry::Contour;
using geometry::testing::FromSegments;
using geometry::testing::MakeArc;
using geometry::testing::MakeCircle;
using geometry::testing::MakeLine;

class SidePolyline : public ::testing::Test {
 protected:
  std::shared_ptr<host::Drawing> d_ = host::Drawing::Create();
};

bool Arcish(const host::VertexData& v) { return (v.flags & host::VertexArcControl) != 0; }

TEST_F(SidePolyline, ClosedLinesGiveOneVertexMoreWithTheLastOnTheFirst) {
  // The last line ends 5e-5 from the start: within the snap of 1e-4.
  Contour c = FromSegments({MakeLine(0, 0, 10, 0), MakeLine(10, 0, 10, 10), MakeLine(10, 10, 5e-5, 5e-5)});
  auto g = CreatePolylineFromContour(c, *d_);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->TypeName(), "WFW50Polyline");
  const auto& v = g->Vertices().Data();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v.back().x, v.front().x);
  EXPECT_EQ(v.back().y, v.front().y);
  EXPECT_TRUE(g->Closed());
  EXPECT_EQ(c.Segm[2].xyEnd[0], 5e-5);  // the record is the caller's, unchanged
}

TEST_F(SidePolyline, EndsApartKeepTheirPlaceAndStayOpen) {
  Contour c = FromSegments({MakeLine(0, 0, 10, 0), MakeLine(10, 0, 1e-4, 0)});
  auto g = CreatePolylineFromContour(c, *d_);
  EXPECT_FALSE(g->Closed());
  EXPECT_DOUBLE_EQ(g->Vertices().Data().back().x, 1e-4);
}

struct ArcCase {
  const char* name;
  double chord;     // of a small arc of radius 1 at the end of a line
  size_t vertices;  // of the whole polyline
};

void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }

class SidePolylineArcs : public SidePolyline, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(SidePolylineArcs, ShortArcsAreTheirEndsLongerOnesCentreMiddleAndEnd) {
  const double half = std::asin(GetParam().chord / 2);  // half the sweep on the unit circle
  const double ex = std::cos(2 * half), ey = std::sin(2 * half);
  Contour c = FromSegments({MakeLine(-5, 0, 1, 0), MakeArc(0, 0, 1, 0, ex, ey, 1, 1)});
  auto g = CreatePolylineFromContour(c, *d_);
  const auto& v = g->Vertices().Data();
  ASSERT_EQ(v.size(), GetParam().vertices);
  EXPECT_NEAR(v.back().x, ex, 1e-12);
  EXPECT_NEAR(v.back().y, ey, 1e-12);
  if (v.size() == 5) {
    EXPECT_TRUE(Arcish(v[2]));  // the centre
    EXPECT_TRUE(Arcish(v[3]));  // the middle point
    EXPECT_FALSE(Arcish(v[4]));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SidePolylineArcs,
                         ::testing::Values(ArcCase{"BelowTheLimit", 0.9e-3, 3}, ArcCase{"AboveTheLimit", 1.1e-3, 5},
                                           ArcCase{"Long", 1.0, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SidePolyline, AContourStartingWithACircleIsAHostCircleAndALaterCircleAddsNothing) {
  auto circle = CreatePolylineFromContour(FromSegments({MakeCircle(3, 4, 2)}), *d_);
  EXPECT_NE(circle->TypeName(), "WFW50Polyline");
  EXPECT_NEAR(circle->Vertices().Point(0).x, 3, 1e-12);
  EXPECT_NEAR(circle->Vertices().Point(1).x, 5, 1e-12);
  auto line = CreatePolylineFromContour(FromSegments({MakeLine(0, 0, 1, 0), MakeCircle(3, 4, 2)}), *d_);
  EXPECT_EQ(line->TypeName(), "WFW50Polyline");
  EXPECT_EQ(line->Vertices().Count(), 2);
}

// Where the writer differs from writing each short arc as its end: an arc of half a turn
// or more with a short chord (here a whole circle drawn as one arc) is written as its two
// halves, so the border keeps the circle instead of losing it.
TEST_F(SidePolyline, AWholeCircleArcIsKeptAsItsTwoHalves) {
  auto arc = MakeArc(0, 0, 1, 0, 1, 0, 1, 1);
  arc.xyMid = {-1, 0, 0};
  auto g = CreatePolylineFromContour(FromSegments({MakeLine(-5, 0, 1, 0), arc}), *d_);
  EXPECT_GT(g->Vertices().Count(), 3);
}

TEST_F(SidePolyline, ItReadsBackAsTheContourItCameFrom) {
  Contour c = geometry::testing::DShape();
  auto g = CreatePolylineFromContour(c, *d_);
  geometry::InitializeContour reader(geometry::InitializeOptions::ForSideTie());
  Contour back;
  reader.RunInitialize(*g, back, 0, 0);
  ASSERT_EQ(back.NumSegm, c.NumSegm);
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const auto& a = c.Segm[static_cast<size_t>(i)];
    const auto& b = back.Segm[static_cast<size_t>(i)];
    EXPECT_EQ(a.SegType, b.SegType) << i;
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(a.xyBeg[k], b.xyBeg[k], 1e-9) << i;
      EXPECT_NEAR(a.xyEnd[k], b.xyEnd[k], 1e-9) << i;
    }
  }
}

TEST_F(SidePolyline, BadRecordsAreRefusedAndNothingIsAdded) {
  const int32_t before = d_->Graphics().Count();
  EXPECT_THROW(CreatePolylineFromContour(Contour{}, *d_), com::ComError);
  auto broken = MakeLine(0, 0, 1, 0);
  broken.xyEnd[0] = std::nan("");
  Contour nan = FromSegments({broken});
  EXPECT_THROW(CreatePolylineFromContour(nan, *d_), com::ComError);
  EXPECT_EQ(d_->Graphics().Count(), before);
}

}  // namespace
}  // namespace jointie
