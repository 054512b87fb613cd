// A side border's tie record saved in the drawing and read back: the border rebuilt from
// the reopened record is the one rebuilt from the record as it was written.
#include <gtest/gtest.h>

#include "BorderRebuild.h"
#include "ContourGeometry.h"
#include "Drawing.h"
#include "InitializeContour.h"
#include "PointIntoContour.h"

namespace blocksettie::testing {
namespace {

using com::Variant;

constexpr const char* kSideTieProgId = "CAMContoursTie.clsSideTie";

// The side layout: the border's begin, end and middle as points and as fractions of the
// contour's length.
std::shared_ptr<host::TieRecord> SideLayout(double lBeg, double lMid, double lEnd) {
  auto r = std::make_shared<host::TieRecord>("NcBlockSetTieData");
  const std::pair<const char*, double> fields[] = {{"xBeg", 0}, {"yBeg", 0},    {"xMid", 0},
                                                   {"yMid", 0}, {"xEnd", 0},    {"yEnd", 0},
                                                   {"LBeg", lBeg}, {"LMid", lMid}, {"LEnd", lEnd}};
  for (const auto& [name, value] : fields) r->Declare(name, host::TieRecord::FieldType::R8, Variant(value));
  return r;
}

struct SideDrawing {
  std::shared_ptr<host::Drawing> d = host::Drawing::Create();
  int32_t sideId = 0, borderId = 0;

  SideDrawing() {
    auto side = d->Graphics().Add("WFW50Polyline");
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 50.0}, {0.0, 50.0}}) side->Vertices().Add(x, y, 0);
    side->Vertices().Close();
    // A border whose end is off the contour: it was left behind when the contour moved.
    auto border = d->Graphics().Add("WFW50Polyline");
    border->SetName("OutBorder");
    border->Vertices().Add(30, 0, 0);
    border->Vertices().Add(45, -7, 0);
    border->Vertices().Add(60, -7, 0);
    sideId = side->ID();
    borderId = border->ID();
    d->TieSets().Ensure(sideId, borderId, kSideTieProgId)
        ->Add("SideTie", 1.0, Variant(std::vector<Variant>{
                                  Variant(std::static_pointer_cast<com::Object>(SideLayout(0.1, 0.15, 0.2)))}));
  }
};

// Rebuilds the border of `d` from its tie; the border's vertices afterwards.
std::vector<host::Point3> Rebuilt(host::Drawing& d, int32_t sideId, int32_t borderId) {
  geometry::InitializeContour reader(geometry::InitializeOptions::ForSideMill());
  geometry::Contour side, border;
  reader.RunInitialize(*d.GraphicByID(sideId), side, 0, 0);
  auto g = d.GraphicByID(borderId);
  reader.RunInitialize(*g, border, 0, 0);
  EXPECT_TRUE(sidemill::RebuildLooseBorder(*g, side, border));
  std::vector<host::Point3> out;
  for (int32_t i = 0; i < g->Vertices().Count(); ++i) out.push_back(g->Vertices().Point(i));
  return out;
}

TEST(SideRecordInTheDrawing, TheBorderIsRebuiltFromTheReopenedRecord) {
  SideDrawing written;
  auto reopened = host::ReadDrawing(host::WriteDrawing(*written.d), "side.kcd");
  ASSERT_TRUE(reopened);
  const auto fromWritten = Rebuilt(*written.d, written.sideId, written.borderId);
  const auto fromReopened = Rebuilt(*reopened, written.sideId, written.borderId);
  ASSERT_GE(fromReopened.size(), 2u);
  ASSERT_EQ(fromReopened.size(), fromWritten.size());
  for (size_t i = 0; i < fromReopened.size(); ++i) {
    EXPECT_DOUBLE_EQ(fromReopened[i].x, fromWritten[i].x) << i;
    EXPECT_DOUBLE_EQ(fromReopened[i].y, fromWritten[i].y) << i;
  }
  // Both ends now lie on the side contour, a tenth and a fifth of its length along it.
  geometry::InitializeContour reader(geometry::InitializeOptions::ForSideMill());
  geometry::Contour side;
  reader.RunInitialize(*reopened->GraphicByID(written.sideId), side, 0, 0);
  geometry::PointIntoContour inside;
  for (const auto& p : {fromReopened.front(), fromReopened.back()})
    EXPECT_EQ(inside.PointInsideContour(side, p.x, p.y), 0) << p.x << ", " << p.y;
  const double total = sidemill::ContourLength(side);
  EXPECT_NEAR(total, 300, 1e-9);
  double xB = 0, yB = 0, xE = 0, yE = 0;
  sidemill::PointAtLength(side, 0.1 * total, xB, yB);
  sidemill::PointAtLength(side, 0.2 * total, xE, yE);
  EXPECT_NEAR(fromReopened.front().x, xB, 1e-9);
  EXPECT_NEAR(fromReopened.front().y, yB, 1e-9);
  EXPECT_NEAR(fromReopened.back().x, xE, 1e-9);
  EXPECT_NEAR(fromReopened.back().y, yE, 1e-9);
}

}  // namespace
}  // namespace blocksettie::testing
