// The join-contour tie's side update: a border brought back onto its rebuilt external
// contour at the fractions its side tie recorded, and left alone where it still fits.
#include <gtest/gtest.h>

#include <cmath>

#include "BorderStretch.h"
#include "ComError.h"
#include "ContourGraphic.h"
#include "Drawing.h"
#include "InitializeContour.h"
#include "SideContourUpdate.h"

namespace ties {
namespace {

using com::Variant;
using host::Point3;

// A drawing with a rectangle as the external contour and a side border on it, tied both
// ways with a side record.
struct SideUpdateDrawing {
  std::shared_ptr<host::Drawing> d = host::Drawing::Create();
  host::GraphicPtr contour, border;

  SideUpdateDrawing(double w, double h, std::vector<std::pair<double, double>> borderPoints, SideRecord r) {
    contour = d->Graphics().Add("WFW50Polyline");
    SetRectangle(w, h);
    border = d->Graphics().Add("WFW50Polyline");
    border->SetName(kOutBorderName);
    for (auto [x, y] : borderPoints) border->Vertices().Add(x, y, 0);
    for (auto [a, b] : {std::pair{contour->ID(), border->ID()}, std::pair{border->ID(), contour->ID()}})
      d->TieSets().Ensure(a, b, kSideTieProgId)
          ->Add("SideTie", 1.0, Variant(std::vector<Variant>{Variant(std::static_pointer_cast<com::Object>(SideTieRecord(r)))}));
  }

  // The rectangle (0, 0)-(w, h), counter-clockwise, written over the contour's vertices.
  void SetRectangle(double w, double h) {
    auto& v = contour->Vertices();
    v.Clear();
    for (auto [x, y] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}}) v.Add(x, y, 0);
    contour->SetClosed(true);
  }

  std::vector<host::VertexData> Border() const { return border->Vertices().Data(); }
};

SideRecord Fractions(double lBeg, double lMid, double lEnd) {
  SideRecord r;
  r.LBeg = lBeg;
  r.LMid = lMid;
  r.LEnd = lEnd;
  return r;
}

// The border along the bottom of a 100 x 50 rectangle, from a quarter to a half of its
// length 300: (75, 0) round the corner to (100, 50).
SideUpdateDrawing QuarterToHalf() {
  return SideUpdateDrawing(100, 50, {{75, 0}, {100, 0}, {100, 50}}, Fractions(0.25, 0.375, 0.5));
}

void ExpectPoint(const host::VertexData& v, double x, double y, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-9) << what;
  EXPECT_NEAR(v.y, y, 1e-9) << what;
}

TEST(UpdateSideContour, AContourOfTwiceTheLengthTakesTheBorderTwiceAsFar) {
  SideUpdateDrawing s = QuarterToHalf();
  s.SetRectangle(200, 100);
  EXPECT_FALSE(UpdateSideContour(*s.d, s.contour->ID(), s.border->ID()));
  const auto v = s.Border();
  ASSERT_EQ(v.size(), 3u);
  ExpectPoint(v[0], 150, 0, "begin at 150 of 600");
  ExpectPoint(v[1], 200, 0, "the corner");
  ExpectPoint(v[2], 200, 100, "end at 300 of 600");
  // The border graphic itself stays: its ID, name and ties.
  EXPECT_EQ(s.d->GraphicByID(s.border->ID()), s.border);
  EXPECT_EQ(s.border->Name(), kOutBorderName);
  EXPECT_TRUE(s.d->TieSets().Item(s.contour->ID(), s.border->ID()));
}

// The update after the contour became w x h leaves the border's vertices as they were.
void ExpectBorderKept(SideUpdateDrawing s, double w, double h, bool borderFirst, const char* what) {
  s.SetRectangle(w, h);
  const auto before = s.Border();
  const int32_t a = s.contour->ID(), b = s.border->ID();
  EXPECT_FALSE(borderFirst ? UpdateSideContour(*s.d, b, a) : UpdateSideContour(*s.d, a, b)) << what;
  EXPECT_EQ(s.Border(), before) << what;
}

TEST(UpdateSideContour, LeavesTheBorderWhereItStillFitsOrWhereItChangedAlone) {
  ExpectBorderKept(SideUpdateDrawing(100, 50, {{75, 0}, {100, 0}, {100, 20}}, Fractions(0.25, 0.3, 0.4)), 100, 80,
                   false, "both ends still on the contour, which grew upwards");
  ExpectBorderKept(QuarterToHalf(), 200, 100, true, "called with the border first: its own change");
  ExpectBorderKept(SideUpdateDrawing(100, 50, {{75, 0}, {100, 0}, {100, 50}}, Fractions(-1 / 300.0, 0.375, 0.5)),
                   200, 100, false, "a begin never placed on the contour puts no end at the origin");
}

TEST(UpdateSideContour, OneEndOffRebuildsTheWholeBorder) {
  // The rectangle got lower: the border's begin (75, 0) is still on it, its end is not.
  SideUpdateDrawing s = QuarterToHalf();
  s.SetRectangle(100, 40);
  UpdateSideContour(*s.d, s.contour->ID(), s.border->ID());
  const auto v = s.Border();
  ASSERT_EQ(v.size(), 3u);
  ExpectPoint(v[0], 70, 0, "a quarter of 280");
  ExpectPoint(v[1], 100, 0, "the corner");
  ExpectPoint(v[2], 100, 40, "a half of 280");
}

TEST(UpdateSideContour, EqualFractionsGiveTheWholeContourClosed) {
  SideUpdateDrawing s(100, 50, {{75, 0}, {100, 0}, {100, 50}}, Fractions(0.25, 0.5, 0.25));
  s.SetRectangle(120, 40);
  UpdateSideContour(*s.d, s.contour->ID(), s.border->ID());
  const auto v = s.Border();
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v.front().x, v.back().x);
  EXPECT_EQ(v.front().y, v.back().y);
  // The whole rectangle in its own direction, from its start.
  ExpectPoint(v[1], 120, 0, "first corner");
  ExpectPoint(v[2], 120, 40, "second corner");
}

TEST(UpdateSideContour, AroundACircleTheBorderIsMadeOfArcs) {
  auto d = host::Drawing::Create();
  auto circle = d->Graphics().Add("CIRCLE");
  circle->Vertices().Add(0, 0, 0);
  circle->Vertices().Add(10, 0, 0);
  auto border = d->Graphics().Add("WFW50Polyline");
  border->SetName(kOutBorderName);
  border->Vertices().Add(30, 0, 0);  // far off: the circle was smaller before
  border->Vertices().Add(30, 30, 0);
  for (auto [a, b] : {std::pair{circle->ID(), border->ID()}, std::pair{border->ID(), circle->ID()}})
    d->TieSets().Ensure(a, b, kSideTieProgId)
        ->Add("SideTie", 1.0, Variant(std::static_pointer_cast<com::Object>(SideTieRecord(Fractions(0, 0.125, 0.25)))));
  UpdateSideContour(*d, circle->ID(), border->ID());
  // A quarter of the circle from angle 0, read back as arcs of radius 10.
  geometry::Contour read = ReadSideContour(*border);
  ASSERT_GE(read.NumSegm, 1);
  double swept = geometry::ContourLength(read);
  for (int32_t i = 0; i < read.NumSegm; ++i) {
    EXPECT_TRUE(read.Segm[i].IsArc()) << i;
    EXPECT_NEAR(read.Segm[i].R, 10, 1e-9) << i;
  }
  EXPECT_NEAR(swept, 2 * 3.14159265358979 * 10 / 4, 1e-6);
  ExpectPoint(border->Vertices().Data().front(), 10, 0, "begin at angle 0");
  ExpectPoint(border->Vertices().Data().back(), 0, 10, "end a quarter on");
}

TEST(UpdateSideContour, UnusableTiesChangeNothing) {
  {
    SideUpdateDrawing s = QuarterToHalf();
    s.SetRectangle(200, 100);
    const auto before = s.Border();
    const int32_t graphics = s.d->Graphics().Count();
    // Not tied the other way round with a third graphic; data of another layout or with
    // a field that is not a number.
    EXPECT_THROW(UpdateSideContour(*s.d, s.contour->ID(), 9999), com::ComError);
    auto tie = s.d->TieSets().Item(s.contour->ID(), s.border->ID())->Item(0);
    for (const Variant& bad : {Variant(std::string("text")), Variant(std::vector<Variant>{}), Variant(std::nan(""))}) {
      tie->SetData(bad);
      EXPECT_THROW(UpdateSideContour(*s.d, s.contour->ID(), s.border->ID()), com::ComError);
    }
    SideRecord nan = Fractions(0.25, 0.375, 0.5);
    nan.LEnd = std::nan("");
    tie->SetData(Variant(std::static_pointer_cast<com::Object>(SideTieRecord(nan))));
    EXPECT_THROW(UpdateSideContour(*s.d, s.contour->ID(), s.border->ID()), com::ComError);
    EXPECT_EQ(s.Border(), before);
    EXPECT_EQ(s.d->Graphics().Count(), graphics);
  }
}

TEST(RedrawSideBorder, AFailedTransferLeavesTheBorderAsItWasAndNoGraphicBehind) {
  SideUpdateDrawing s = QuarterToHalf();
  s.SetRectangle(200, 100);
  const auto before = s.Border();
  const int32_t graphics = s.d->Graphics().Count();
  const SideRecord r = Fractions(0.25, 0.375, 0.5);
  auto fail = [] { throw com::ComError(com::E_FAIL, "the transfer failed", "test"); };
  EXPECT_THROW(RedrawSideBorder(*s.border, ReadSideContour(*s.contour), r, BorderForm::SideTie, fail), com::ComError);
  EXPECT_EQ(s.Border(), before);
  EXPECT_EQ(s.d->Graphics().Count(), graphics);
  // Without the failure the same redraw goes through.
  EXPECT_EQ(RedrawSideBorder(*s.border, ReadSideContour(*s.contour), r, BorderForm::SideTie), Redraw::Redrawn);
  EXPECT_NE(s.Border(), before);
  EXPECT_EQ(s.d->Graphics().Count(), graphics);
}

TEST(RedrawSideBorder, AContourOfNoLengthPlacesNothing) {
  SideUpdateDrawing s = QuarterToHalf();
  auto& v = s.contour->Vertices();
  v.Clear();
  for (int i = 0; i < 3; ++i) v.Add(5, 5, 0);
  const geometry::Contour none = ReadSideContour(*s.contour);
  EXPECT_EQ(none.NumSegm, 0);
  const auto before = s.Border();
  EXPECT_EQ(RedrawSideBorder(*s.border, none, Fractions(0.25, 0.375, 0.5), BorderForm::SideTie), Redraw::NotPlaced);
  EXPECT_EQ(s.Border(), before);
}

// The join tie draws a border's arcs through their middle points, the side tie through the
// point a quarter turn on: a border drawn either way reads back as the same contour.
TEST(SideBorderForms, BothArcEncodingsReadBackAlike) {
  auto d = host::Drawing::Create();
  // A line, a counter-clockwise half turn about (10, 5), then a clockwise quarter about
  // (10, 15), read from a polyline drawn with each arc's middle point.
  const geometry::Contour arcs = ReadSideContour(*[&] {
    auto g = d->Graphics().Add("WFW50Polyline");
    g->Vertices().Add(0, 0, 0);
    g->Vertices().Add(10, 0, 0);
    g->Vertices().Add(10, 5, 0, true, true, true);
    g->Vertices().Add(15, 5, 0, true, true, true);
    g->Vertices().Add(10, 10, 0);
    g->Vertices().Add(10, 15, 0, true, true, true);
    g->Vertices().Add(10 - 5 * std::sqrt(0.5), 15 - 5 * std::sqrt(0.5), 0, true, true, true);
    g->Vertices().Add(5, 15, 0);
    return g;
  }());
  ASSERT_EQ(arcs.NumSegm, 3);
  for (const cmdkit::ContourGraphicPreset& preset :
       {cmdkit::ContourGraphicPreset::ForSideTie(), cmdkit::ContourGraphicPreset::ForSideContourTie()}) {
    geometry::Contour copy = arcs;
    auto g = cmdkit::WriteContourGraphic(copy, d->Graphics(), preset);
    const geometry::Contour back = ReadSideContour(*g);
    ASSERT_EQ(back.NumSegm, arcs.NumSegm);
    for (int32_t i = 0; i < back.NumSegm; ++i) {
      const auto &a = arcs.Segm[i], &b = back.Segm[i];
      EXPECT_EQ(a.SegType, b.SegType) << i;
      EXPECT_EQ(a.Rot, b.Rot) << i;
      for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(a.xyBeg[k], b.xyBeg[k], 1e-9) << i;
        EXPECT_NEAR(a.xyEnd[k], b.xyEnd[k], 1e-9) << i;
        EXPECT_NEAR(a.xyCent[k], b.xyCent[k], 1e-9) << i;
        EXPECT_NEAR(a.xyMid[k], b.xyMid[k], 1e-9) << i;
      }
      EXPECT_NEAR(a.R, b.R, 1e-9) << i;
      EXPECT_NEAR(a.L, b.L, 1e-9) << i;
    }
  }
}

TEST(SideRecordLayout, FieldsInTheirStoredOrderAndBackByName) {
  SideRecord r{1, 2, 3, 4, 5, 6, 0.1, 0.3, 0.2};
  auto record = SideTieRecord(r);
  const char* order[] = {"xBeg", "yBeg", "xEnd", "yEnd", "xMid", "yMid", "LBeg", "LEnd", "LMid"};
  ASSERT_EQ(record->Fields().size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(record->Fields()[i].name, order[i]);
  SideRecord back;
  ASSERT_TRUE(ReadSideRecord(Variant(std::vector<Variant>{Variant(std::static_pointer_cast<com::Object>(record))}), back));
  EXPECT_EQ(back.xEnd, 3);
  EXPECT_EQ(back.LEnd, 0.3);
  EXPECT_EQ(back.LMid, 0.2);
}

}  // namespace
}  // namespace ties
