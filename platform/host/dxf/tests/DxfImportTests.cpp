// The DXF importer on one fixture per behaviour: every entity kind read back through the
// contour reader, extrusion, blocks, units and layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

#include "ComError.h"
#include "Curves.h"
#include "DxfTestSupport.h"

namespace {

using namespace dxftest;
using geometry::Segment;

constexpr double kExact = 1e-9;

struct Seg {
  char type;  // 'L' line, 'A' arc, 'C' circle
  double x0, y0, x1, y1;
  double cx = 0, cy = 0, r = 0;
  int rot = 1;
};

// One graphic: its kind, closed flag, segments in drawn order, and for closed
// outlines the net area (counter-clockwise positive, in drawn order).
struct Expected {
  const char* kind;
  bool closed;
  std::vector<Seg> segs;
  std::optional<double> area;
};

struct Row {
  const char* file;
  std::vector<Expected> graphics;
};

void PrintTo(const Row& r, std::ostream* os) {
  *os << r.file;
}

double BulgeSegmentArea(double chord, double bulge) {
  double t = 4 * std::atan(std::fabs(bulge));
  double r = chord * (1 + bulge * bulge) / (4 * std::fabs(bulge));
  return (bulge > 0 ? 1 : -1) * 0.5 * r * r * (t - std::sin(t));
}

// The closed outline of lwpolyline.dxf and polyline_r12.dxf: 40 x 20, a half circle out
// on the right, a bulge of -0.5 in on the left (centre (-7.5, 10), radius 12.5).
Expected Outline() {
  return {"WFW50Polyline",
          true,
          {{'L', 0, 0, 40, 0},
           {'A', 40, 0, 40, 20, 40, 10, 10, 1},
           {'L', 40, 20, 0, 20},
           {'A', 0, 20, 0, 0, -7.5, 10, 12.5, -1}},
          40 * 20 + BulgeSegmentArea(20, 1) + BulgeSegmentArea(20, -0.5)};
}

const double kCos30 = std::cos(kPi / 6), kSin30 = 0.5;

std::vector<Row> Rows() {
  return {
      {"line.dxf", {{"GRAPHIC", false, {{'L', 10, 20, 70, -5}}, {}}}},
      {"lwpolyline.dxf",
       {Outline(), {"WFW50Polyline", false, {{'L', 100, 0, 110, 5}, {'L', 110, 5, 120, 0}}, {}}}},
      {"polyline_r12.dxf", {Outline()}},
      {"arcs.dxf",
       {{"ARC",
         false,
         {{'A', 10 + 5 * kCos30, 10 + 5 * kSin30, 10 - 5 * kSin30, 10 + 5 * kCos30, 10, 10, 5, 1}},
         {}},
        {"CIRCLE", false, {{'C', -12.5, 5, -12.5, 5, -20, 5, 7.5, 1}}, kPi * 7.5 * 7.5}}},
      // Extrusion (0, 0, -1): the centre's x and the angles mirror; the arc from
      // entity angle 0 to 90 runs clockwise in the world, so the host's counter-clockwise
      // arc starts at the world end.
      {"mirrored_arc.dxf",
       {{"ARC", false, {{'A', -10, 5, -15, 0, -10, 0, 5, 1}}, {}},
        {"CIRCLE", false, {{'C', -5, 4, -5, 4, -3, 4, 2, 1}}, kPi * 4},
        // A half circle counter-clockwise in its own plane: clockwise in the world.
        {"WFW50Polyline", false, {{'A', 0, 0, -10, 0, -5, 0, 5, -1}}, {}}}},
  };
}

class DxfEntityRows : public ::testing::TestWithParam<Row> {};

void ExpectSegment(const Segment& s, const Seg& e, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(s.SegType, e.type == 'L' ? "Line" : e.type == 'A' ? "Arc" : "Circle");
  EXPECT_NEAR(s.xyBeg[0], e.x0, kExact);
  EXPECT_NEAR(s.xyBeg[1], e.y0, kExact);
  EXPECT_NEAR(s.xyEnd[0], e.x1, kExact);
  EXPECT_NEAR(s.xyEnd[1], e.y1, kExact);
  if (e.type != 'L') {
    EXPECT_NEAR(s.xyCent[0], e.cx, kExact);
    EXPECT_NEAR(s.xyCent[1], e.cy, kExact);
    EXPECT_NEAR(s.R, e.r, kExact);
    EXPECT_EQ(s.Rot, e.rot);
  }
}

TEST_P(DxfEntityRows, GraphicsReadAsTheExpectedContours) {
  const Row& row = GetParam();
  auto imported = host::ImportDxf(Fixture(row.file));
  auto graphics = imported.drawing->Graphics().Live();
  ASSERT_EQ(graphics.size(), row.graphics.size());
  for (size_t i = 0; i < graphics.size(); ++i) {
    const Expected& e = row.graphics[i];
    const host::Graphic& g = *graphics[i];
    std::string where = std::string(row.file) + " graphic " + std::to_string(i);
    EXPECT_EQ(g.TypeName(), e.kind) << where;
    EXPECT_EQ(g.Closed(), e.closed) << where;
    auto segs = Segments(g);
    ASSERT_EQ(segs.size(), e.segs.size()) << where;
    for (size_t k = 0; k < segs.size(); ++k)
      ExpectSegment(segs[k], e.segs[k], where + " segment " + std::to_string(k));
    if (e.area) {
      EXPECT_NEAR(NetArea(segs), *e.area, kExact * std::fabs(*e.area)) << where;
    }
  }
  EXPECT_TRUE(imported.report.skipped.empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfEntityRows, ::testing::ValuesIn(Rows()));

// Ellipses keep their exact parameters: centre, first axis, ratio and parameter range.
TEST(DxfImport, EllipsesFullAndPartial) {
  auto d = host::ImportDxf(Fixture("ellipses.dxf")).drawing;
  auto gs = d->Graphics().Live();
  ASSERT_EQ(gs.size(), 2u);
  ASSERT_EQ(gs[0]->TypeName(), "CIRCLE");
  ASSERT_TRUE(host::IsElliptic(*gs[0]));
  auto p = gs[0]->ArcParameters();
  EXPECT_NEAR(p[0], 0, kExact);
  EXPECT_NEAR(p[1], 0, kExact);
  EXPECT_NEAR(p[3], 20, kExact);
  EXPECT_NEAR(p[4], 10, kExact);
  EXPECT_NEAR(p[6], 0.5, kExact);
  EXPECT_EQ(p[9], 1);

  ASSERT_EQ(gs[1]->TypeName(), "ARC");
  ASSERT_TRUE(host::IsElliptic(*gs[1]));
  auto q = gs[1]->ArcParameters();
  EXPECT_NEAR(q[0], 50, kExact);
  EXPECT_NEAR(q[1], 0, kExact);
  EXPECT_NEAR(q[6], 0.4, kExact);
  // The ends are the DXF's: centre + cos t·M + sin t·ratio·(M turned by 90°), M = (0, 15).
  for (auto [t, param] : {std::pair{0.3, q[7]}, std::pair{2.5, q[8]}}) {
    host::Point3 got = host::CurvePoint(q, param);
    EXPECT_NEAR(got.x, 50 + std::sin(t) * 0.4 * -15, kExact);
    EXPECT_NEAR(got.y, std::cos(t) * 15, kExact);
  }
  // Both read as contours; the partial one runs from its start to its end.
  EXPECT_NO_THROW(Segments(*gs[0]));
  auto segs = Segments(*gs[1]);
  ASSERT_FALSE(segs.empty());
  EXPECT_NEAR(segs.front().xyBeg[0], 50 - 6 * std::sin(0.3), 1e-6);
  EXPECT_NEAR(segs.back().xyEnd[1], 15 * std::cos(2.5), 1e-6);
}

TEST(DxfImport, PointAndSkippedKinds) {
  auto point = host::ImportDxf(Fixture("point.dxf"));
  auto gs = point.drawing->Graphics().Live();
  ASSERT_EQ(gs.size(), 1u);
  EXPECT_EQ(gs[0]->TypeName(), "WFW30POINT");
  EXPECT_EQ(gs[0]->Vertices().Point(0), (host::Point3{3, 4, 0}));

  auto skipped = host::ImportDxf(Fixture("skipped.dxf"));
  const auto& r = skipped.report;
  for (const char* kind : {"HATCH", "3DFACE", "SOLID"}) {
    EXPECT_EQ(r.entities.at(kind), 1) << kind;
    EXPECT_EQ(r.imported.count(kind), 0u) << kind;
  }
  EXPECT_EQ(r.imported.at("LINE"), 1);
  // The text and the paragraph text of two lines are imported as three texts.
  EXPECT_EQ(r.imported.at("TEXT"), 1);
  EXPECT_EQ(r.imported.at("MTEXT"), 1);
  EXPECT_EQ(r.graphics.at("TEXT"), 3);
  EXPECT_EQ(skipped.drawing->Graphics().Count(), 4);
  auto lines = host::FormatDxfReport(r);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "HATCH: 1 read, 0 imported, 1 skipped"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "TEXT: 1 read, 1 imported"), lines.end());
}

// The block BOLT (base (5, 5)): a circle of radius 2 and a quarter arc of radius 3 about
// the base, a line of 4 along x from it. Each placement is found by its circle's centre.
struct Placed {
  host::GraphicPtr circle, line, arc;
};

std::vector<Placed> Placements(const host::Drawing& d) {
  std::vector<Placed> out;
  auto gs = d.Graphics().Live();
  for (size_t i = 0; i + 2 < gs.size(); i += 3) out.push_back({gs[i], gs[i + 1], gs[i + 2]});
  return out;
}

void ExpectCircle(const host::GraphicPtr& g, double cx, double cy, double r) {
  auto s = Segments(*g);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_NEAR(s[0].xyCent[0], cx, kExact);
  EXPECT_NEAR(s[0].xyCent[1], cy, kExact);
  EXPECT_NEAR(s[0].R, r, kExact);
}

void ExpectLine(const host::GraphicPtr& g, double x0, double y0, double x1, double y1) {
  auto s = Segments(*g);
  ASSERT_EQ(s.size(), 1u);
  ExpectSegment(s[0], {'L', x0, y0, x1, y1}, "line");
}

void ExpectArc(const host::GraphicPtr& g, Seg e) {
  auto s = Segments(*g);
  ASSERT_EQ(s.size(), 1u);
  ExpectSegment(s[0], e, "arc");
}

TEST(DxfImport, BlocksRotatedMirroredArrayedNestedAndStretched) {
  auto imported = host::ImportDxf(Fixture("blocks.dxf"));
  auto p = Placements(*imported.drawing);
  ASSERT_EQ(p.size(), 11u);
  // Turned 30° at (100, 0).
  ExpectCircle(p[0].circle, 100, 0, 2);
  ExpectLine(p[0].line, 100, 0, 100 + 4 * kCos30, 4 * kSin30);
  ExpectArc(p[0].arc,
            {'A', 100 + 3 * kCos30, 3 * kSin30, 100 - 3 * kSin30, 3 * kCos30, 100, 0, 3, 1});
  // Scaled -1 in x at (0, 100): the quarter arc now runs from 90° to 180°.
  ExpectCircle(p[1].circle, 0, 100, 2);
  ExpectLine(p[1].line, 0, 100, -4, 100);
  ExpectArc(p[1].arc, {'A', 0, 103, -3, 100, 0, 100, 3, 1});
  // 3 columns 10 apart, 2 rows 20 apart, from (200, 0), row by row.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      ExpectCircle(p[static_cast<size_t>(2 + 3 * r + c)].circle, 200 + 10 * c, 20 * r, 2);
  // PAIR at (0, 200) scaled 2: BOLT at its origin, and BOLT turned 90° at (20, 0).
  ExpectCircle(p[8].circle, 0, 200, 4);
  ExpectLine(p[8].line, 0, 200, 8, 200);
  ExpectCircle(p[9].circle, 40, 200, 4);
  ExpectLine(p[9].line, 40, 200, 40, 208);
  ExpectArc(p[9].arc, {'A', 40, 206, 34, 200, 40, 200, 6, 1});
  // Scaled 2 in x only at (300, 0): the circle becomes an ellipse, the arc an elliptic arc.
  for (const auto& g : {p[10].circle, p[10].arc}) {
    ASSERT_TRUE(host::IsElliptic(*g));
    auto k = g->ArcParameters();
    EXPECT_NEAR(k[0], 300, kExact);
    EXPECT_NEAR(k[1], 0, kExact);
    double a = std::hypot(k[3] - 300, k[4]);
    EXPECT_NEAR(a, g == p[10].circle ? 4 : 6, kExact);
    EXPECT_NEAR(std::fabs(k[4]), 0, kExact);
    EXPECT_NEAR(k[6], 0.5, kExact);
  }
  auto arc = p[10].arc->ArcParameters();
  host::Point3 s = host::CurvePoint(arc, arc[7]), e = host::CurvePoint(arc, arc[8]);
  EXPECT_NEAR(s.x, 306, kExact);
  EXPECT_NEAR(s.y, 0, kExact);
  EXPECT_NEAR(e.x, 300, kExact);
  EXPECT_NEAR(e.y, 3, kExact);
  EXPECT_EQ(imported.report.imported.at("INSERT"), 5);
}

// A bulged side stretched into half an ellipse (centre (20, 5), axes 10 along x and 5
// along y, bulging out to the right): the outline stays one closed polyline, the half
// ellipse arcs within the drawing's accuracy of it that meet end to end.
TEST(DxfImport, StretchedBulgeBecomesArcsWithinTheAccuracy) {
  auto d = host::ImportDxf(Fixture("stretched_polyline.dxf")).drawing;
  auto gs = d->Graphics().Live();
  ASSERT_EQ(gs.size(), 1u);
  EXPECT_EQ(gs[0]->TypeName(), "WFW50Polyline");
  EXPECT_TRUE(gs[0]->Closed());
  auto segs = Segments(*gs[0]);
  ASSERT_GT(segs.size(), 4u);
  ExpectSegment(segs.front(), {'L', 0, 0, 20, 0}, "before the ellipse");
  ExpectSegment(segs[segs.size() - 2], {'L', 20, 10, 0, 10}, "after the ellipse");
  ExpectSegment(segs.back(), {'L', 0, 10, 0, 0}, "closing");
  const double tol = host::kDxfSplineTolerance;
  double area = 0;
  for (size_t i = 1; i + 2 < segs.size(); ++i) {
    ASSERT_TRUE(segs[i].IsArc()) << i;
    EXPECT_NEAR(segs[i].xyBeg[0], segs[i - 1].xyEnd[0], kExact);
    EXPECT_NEAR(segs[i].xyBeg[1], segs[i - 1].xyEnd[1], kExact);
    // Every point of the arc on the ellipse: ((x - 20) / 10)² + ((y - 5) / 5)² = 1, to
    // first order a distance of (value - 1) / |gradient|.
    for (const P2& q : AlongContour({segs[i]}, 16)) {
      double u = (q.x - 20) / 10, v = (q.y - 5) / 5;
      double grad = 2 * std::hypot(u / 10, v / 5);
      EXPECT_LE(std::fabs(u * u + v * v - 1) / grad, tol) << q.x << ", " << q.y;
      EXPECT_GE(q.x, 20 - kExact);
    }
  }
  EXPECT_NEAR(segs[segs.size() - 3].xyEnd[0], 20, kExact);
  EXPECT_NEAR(segs[segs.size() - 3].xyEnd[1], 10, kExact);
  area = NetArea(segs);
  // 20 x 10 and half of the ellipse, within the accuracy along the curve's length.
  EXPECT_NEAR(area, 200 + kPi * 10 * 5 / 2, tol * 40);
}

TEST(DxfImport, ByteOrderMarkIsPassedOver) {
  auto p = fs::temp_directory_path() / "kcam-dxf-bom.dxf";
  std::ifstream in(Fixture("line.dxf"), std::ios::binary);
  std::ofstream(p, std::ios::binary) << "\xEF\xBB\xBF" << in.rdbuf();
  auto d = host::ImportDxf(p).drawing;
  ASSERT_EQ(d->Graphics().Count(), 1);
  EXPECT_EQ(d->Graphics().Item(0)->Vertices().Point(1), (host::Point3{70, -5, 0}));
  fs::remove(p);
}

TEST(DxfImport, UnitsFromTheFileOrTheOverride) {
  struct Case {
    const char* file;
    std::string override;
    const char* units;
    int16_t system;
  } cases[] = {{"line.dxf", "", "mm", 2},
               {"inch.dxf", "", "in", 1},
               {"measurement_inch.dxf", "", "in", 1},
               {"polyline_r12.dxf", "", "mm", 2},
               {"inch.dxf", "mm", "mm", 2},
               {"line.dxf", "in", "in", 1}};
  for (const auto& c : cases) {
    host::DxfImportOptions o;
    o.units = c.override;
    auto r = host::ImportDxf(Fixture(c.file), o);
    EXPECT_EQ(r.drawing->Properties().Get("LinearUnitName").ToString(), c.units) << c.file;
    EXPECT_EQ(r.drawing->Properties().Get("$LUNITSYS").ToI4(), c.system) << c.file;
    EXPECT_EQ(r.report.units, c.units);
  }
  // Coordinates are never scaled: the inch line is 2 long in x.
  auto inch = host::ImportDxf(Fixture("inch.dxf")).drawing;
  EXPECT_EQ(inch->Graphics().Item(0)->Vertices().Point(1), (host::Point3{2, 1, 0}));
  host::DxfImportOptions bad;
  bad.units = "furlong";
  EXPECT_THROW(host::ImportDxf(Fixture("line.dxf"), bad), com::ComError);
}

// Colour 7 contrasts with the background: such entities, whether of that colour themselves
// or "by layer" on a layer of it, take the host's contrasting pen 0, never white.
TEST(DxfImport, ColourSevenTakesTheContrastingPen) {
  auto d = host::ImportDxf(Fixture("colour7.dxf")).drawing;
  auto gs = d->Graphics().Live();
  ASSERT_EQ(gs.size(), 5u);
  for (const auto& g : gs) EXPECT_EQ(g->PenColor(), 0) << g->ID();
  EXPECT_EQ(host::AciToPen(7), 0);
  EXPECT_EQ(host::AciToPen(1), 0x0000FF);
  EXPECT_EQ(host::AciToPen(5), 0xFF0000);
  EXPECT_EQ(host::AciToPen(255), 0xFFFFFF);
  // The imported entities are model-space entities, and the drawing opens in model space.
  EXPECT_EQ(d->Properties().Get("TileMode").ToDouble(), 1);
}

TEST(DxfImport, LayersKeepNameStateAndColour) {
  auto d = host::ImportDxf(Fixture("layers.dxf")).drawing;
  struct Case {
    const char* layer;
    bool visible;
  } cases[] = {{"Visible", true}, {"Off", false}, {"Frozen", false}};
  for (const auto& c : cases) {
    auto l = d->Layers().Item(c.layer);
    ASSERT_TRUE(l) << c.layer;
    EXPECT_EQ(l->Visible(), c.visible) << c.layer;
  }
  auto gs = d->Graphics().Live();
  ASSERT_EQ(gs.size(), 4u);
  // Hidden layers' graphics are imported, on their layer; colours by layer and own.
  EXPECT_EQ(gs[0]->Layer(), "Visible");
  EXPECT_EQ(gs[1]->Layer(), "Off");
  EXPECT_EQ(gs[2]->Layer(), "Frozen");
  // Pens keep red in their low byte, as every pen of the host does.
  EXPECT_EQ(gs[0]->PenColor(), 0x0000FF);
  EXPECT_EQ(gs[1]->PenColor(), 0x00FF00);
  EXPECT_EQ(gs[2]->PenColor(), 0xFF0000);
  EXPECT_EQ(gs[3]->PenColor(), 0xFFFF00);
}

TEST(DxfImport, AciTable) {
  EXPECT_EQ(host::AciToRgb(1), 0xFF0000);
  EXPECT_EQ(host::AciToRgb(5), 0x0000FF);
  EXPECT_EQ(host::AciToRgb(8), 0x808080);
  // Hue rows: full and half saturation at each brightness level.
  EXPECT_EQ(host::AciToRgb(10), 0xFF0000);
  EXPECT_EQ(host::AciToRgb(11), 0xFF7F7F);
  EXPECT_EQ(host::AciToRgb(20), 0xFF3F00);
  EXPECT_EQ(host::AciToRgb(21), 0xFF9F7F);
  EXPECT_EQ(host::AciToRgb(90), 0x00FF00);
  EXPECT_EQ(host::AciToRgb(170), 0x0000FF);
  EXPECT_EQ(host::AciToRgb(248), 0x260009);
  EXPECT_EQ(host::AciToRgb(250), 0x333333);
  EXPECT_EQ(host::AciToRgb(255), 0xFFFFFF);
  EXPECT_EQ(host::AciToRgb(0), 0);
  EXPECT_EQ(host::AciToRgb(256), 0);
}

}  // namespace
