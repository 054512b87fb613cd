// The chain check of a joined contour's sources: lines in any direction, gaps, closed
// squares under closed and open polylines, and sources that give no segment.
#include <gtest/gtest.h>

#include "HostBuilders.h"
#include "JoinChainCheck.h"

namespace jointie {
namespace {

using host::testing::PathPoint;

struct ChainCase {
  const char* name;
  std::vector<std::pair<PathPoint, PathPoint>> lines;  // the sources, in list order
  bool closedPolyline;
  int32_t expected;
  bool complete;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

constexpr PathPoint A{0, 0}, B{10, 0}, C{10, 10}, D{0, 10};
// One step past the meeting tolerance.
constexpr PathPoint CGap{10 + 1e-5, 10};

class ChainCheck : public ::testing::TestWithParam<ChainCase> {
 protected:
  bool Check(const ChainCase& c, bool reversedList = false) {
    auto d = host::Drawing::Create();
    auto sources = d->GraphicSets().Add("sources");
    std::vector<host::GraphicPtr> lines;
    for (const auto& [from, to] : c.lines) lines.push_back(host::testing::AddLine(d->Graphics(), from, to));
    if (reversedList) std::reverse(lines.begin(), lines.end());
    for (const auto& g : lines) sources->AddGraphic(g);
    host::testing::PolylineBuilder joined(d->Graphics());
    joined.MoveTo(A.x, A.y).LineTo(B.x, B.y).LineTo(C.x, C.y);
    if (c.closedPolyline) joined.LineTo(D.x, D.y).LineTo(A.x, A.y);
    return IsJoinChainComplete(*sources, *joined.Graphic(), c.expected);
  }
};

TEST_P(ChainCheck, AnswersAsTheChainIs) { EXPECT_EQ(Check(GetParam()), GetParam().complete); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ChainCheck,
    ::testing::Values(
        ChainCase{"ThreeInOrder", {{A, B}, {B, C}, {C, D}}, false, 3, true},
        ChainCase{"MiddleReversed", {{A, B}, {C, B}, {C, D}}, false, 3, true},
        ChainCase{"FirstReversed", {{B, A}, {B, C}, {C, D}}, false, 3, true},
        ChainCase{"AllReversed", {{B, A}, {C, B}, {D, C}}, false, 3, true},
        ChainCase{"GapOf1e5", {{A, B}, {B, C}, {CGap, D}}, false, 3, false},
        ChainCase{"ClosedSquare", {{A, B}, {B, C}, {C, D}, {D, A}}, true, 4, true},
        ChainCase{"SquareWithOneDeletedExpectingFour", {{A, B}, {B, C}, {C, D}}, true, 4, false},
        ChainCase{"OpenChainUnderClosedPolyline", {{A, B}, {B, C}, {C, D}}, true, 3, false},
        ChainCase{"ExpectedMoreThanLinked", {{A, B}, {B, C}}, false, 3, false},
        ChainCase{"OnePiece", {{A, B}}, false, 1, false},
        // The list's order is the chain's: out of order, linking stops at the first gap.
        ChainCase{"OutOfOrder", {{A, B}, {C, D}, {B, C}}, false, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The check turns pieces but never the order: the same chain listed backwards links too.
TEST_P(ChainCheck, TheChainListedBackwardsAnswersTheSame) {
  EXPECT_EQ(Check(GetParam(), true), GetParam().complete);
}

TEST(ChainCheckPieces, APieceWithoutSegmentsIsLeftOutAndNotCounted) {
  auto line = [](double x0, double y0, double x1, double y1) {
    geometry::Contour c;
    geometry::Segment s;
    s.SegType = "Line";
    s.xyBeg = {x0, y0, 0};
    s.xyEnd = {x1, y1, 0};
    c.AddSegment(s);
    return c;
  };
  const geometry::Contour empty;
  EXPECT_TRUE(IsChainComplete({line(0, 0, 1, 0), empty, line(1, 0, 1, 1)}, false, 2));
  EXPECT_FALSE(IsChainComplete({line(0, 0, 1, 0), empty, line(1, 0, 1, 1)}, false, 3));
  EXPECT_FALSE(IsChainComplete({empty, line(0, 0, 1, 0), empty}, false, 1));
  EXPECT_FALSE(IsChainComplete({}, false, 0));
}

}  // namespace
}  // namespace jointie
