// Drawings as other CAD programs write them, read as ezdxf reads them: spline-fit
// polylines, splines with corners, units, code pages, files with something after their
// end, tilted outlines, text. Where a fixture has a .json beside it, that is ezdxf's own
// reading of it (written by make_fixtures.py): counts by kind, the bounding box and points
// along every curve and outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ComError.h"
#include "Drawing.h"
#include "DxfGeometry.h"
#include "DxfTestSupport.h"
#include "HostText.h"
#include "Nurbs.h"

namespace {

using namespace dxftest;
const double kAccuracy = host::kDxfSplineTolerance;

std::string Text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct EzdxfText {
  std::string text;
  double height, rotation;  // rotation in degrees
};

struct EzdxfReading {
  std::map<std::string, int> counts;
  std::vector<double> bbox;  // x0, y0, x1, y1
  std::vector<std::vector<P2>> shapes;
  std::vector<EzdxfText> texts;  // a MTEXT's lines one by one
};

EzdxfReading ReadingOf(const std::string& fixture) {
  std::string name = fixture.substr(0, fixture.size() - 4) + ".json";
  auto j = nlohmann::json::parse(Text(Fixture(name)));
  EzdxfReading r;
  for (const auto& [kind, n] : j["counts"].items()) r.counts[kind] = n.get<int>();
  if (j.contains("bbox")) r.bbox = j["bbox"].get<std::vector<double>>();
  for (const auto& s : j["shapes"]) {
    std::vector<P2> pts;
    for (const auto& q : s) pts.push_back({q[0].get<double>(), q[1].get<double>()});
    r.shapes.push_back(pts);
  }
  if (j.contains("texts"))
    for (const auto& t : j["texts"])
      r.texts.push_back({t["text"].get<std::string>(), t["height"].get<double>(), t["rotation"].get<double>()});
  return r;
}

// An import against ezdxf's reading of its file, whose coordinates are in the file's unit
// and are taken times `scale` (the import's scale into mm or inch): the same counts by
// kind, all imported; the bounding box of the contours within 5e-4 of the diagonal; every
// one of ezdxf's points within `within` of the contours (the accuracy for curves, 1e-3 of
// the diagonal at most), and the contours of graphic i within it of ezdxf's shape i.
void CompareWithReading(const host::DxfImport& imported, EzdxfReading ez, const std::string& fixture,
                        double within, double scale = 1) {
  for (double& v : ez.bbox) v *= scale;
  for (auto& shape : ez.shapes)
    for (P2& q : shape) q = {q.x * scale, q.y * scale};
  EXPECT_EQ(imported.report.entities, ez.counts) << fixture;
  EXPECT_EQ(imported.report.imported, ez.counts) << fixture;
  auto gs = imported.drawing->Graphics().Live();
  EXPECT_EQ(gs.size(), ez.shapes.size()) << fixture;
  std::vector<Segment> all;
  for (const auto& g : gs)
    for (const auto& s : Segments(*g, true)) all.push_back(s);
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const P2& q : AlongContour(all, 64)) {
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
    x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  const double diag = std::hypot(ez.bbox[2] - ez.bbox[0], ez.bbox[3] - ez.bbox[1]);
  EXPECT_NEAR(x0, ez.bbox[0], 5e-4 * diag) << fixture;
  EXPECT_NEAR(y0, ez.bbox[1], 5e-4 * diag) << fixture;
  EXPECT_NEAR(x1, ez.bbox[2], 5e-4 * diag) << fixture;
  EXPECT_NEAR(y1, ez.bbox[3], 5e-4 * diag) << fixture;
  within = std::min(within, 1e-3 * diag);
  for (size_t i = 0; i < gs.size() && i < ez.shapes.size(); ++i)
    for (bool arcs : {false, true})
      EXPECT_LE(Deviation(Segments(*gs[i], arcs), ez.shapes[i]), within)
          << fixture << " graphic " << i << " arcs " << arcs;
}

host::DxfImport CompareWithEzdxf(const std::string& fixture, double within, double scale = 1) {
  auto imported = host::ImportDxf(Fixture(fixture));
  CompareWithReading(imported, ReadingOf(fixture), fixture, within, scale);
  return imported;
}

// The frame of a spline-fit polyline is no part of its outline.
TEST(DxfReading, SplineFitPolylineIsItsFittedVertices) {
  auto imported = CompareWithEzdxf("spline_fit_polyline.dxf", 1e-9);
  auto g = imported.drawing->Graphics().Item(0);
  EXPECT_EQ(g->Vertices().Count(), 13);
  EXPECT_EQ(g->Vertices().Point(12), (host::Point3{40, 0, 0}));
}

// Bézier pieces joined at corners, a closed periodic spline, a rational one with a doubled
// control point, and one whose fit points miss its curve: each follows its NURBS (as
// ezdxf evaluates it) within the accuracy.
TEST(DxfReading, SplinesWithCornersAndFitPointsFollowTheirNurbs) {
  auto imported = CompareWithEzdxf("spline_corners.dxf", kAccuracy + 1e-5);
  auto gs = imported.drawing->Graphics().Live();
  for (const auto& g : gs) EXPECT_EQ(g->TypeName(), "WFW30CURVE");
  // The corners of the Bézier chain stay corners: a contour vertex at each.
  auto segs = Segments(*gs[0], true);
  for (double x : {15.0, 30.0}) {
    bool vertex = std::any_of(segs.begin(), segs.end(), [&](const Segment& s) {
      return std::hypot(s.xyEnd[0] - x, s.xyEnd[1]) < 1e-9;
    });
    EXPECT_TRUE(vertex) << x;
  }
  // The closed spline's contour closes.
  auto closed = Segments(*gs[1]);
  EXPECT_NEAR(closed.front().xyBeg[0], closed.back().xyEnd[0], 1e-9);
  EXPECT_NEAR(closed.front().xyBeg[1], closed.back().xyEnd[1], 1e-9);
  EXPECT_TRUE(imported.report.skipped.empty());
}

// A drawing saved and opened again keeps its curves as they were imported.
TEST(DxfReading, ImportedSplinesSaveAndOpenAsThemselves) {
  auto imported = host::ImportDxf(Fixture("spline_corners.dxf"));
  auto p = fs::temp_directory_path() / "kcam-dxf-splines.kcd";
  imported.drawing->Save(p);
  auto back = host::OpenDrawing(p);
  auto before = imported.drawing->Graphics().Live(), after = back->Graphics().Live();
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    ASSERT_TRUE(host::SplineNurbs(*after[i])) << i;
    auto a = Segments(*before[i], true), b = Segments(*after[i], true);
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
      EXPECT_NEAR(a[k].xyEnd[0], b[k].xyEnd[0], 1e-12);
      EXPECT_NEAR(a[k].xyEnd[1], b[k].xyEnd[1], 1e-12);
    }
  }
  fs::remove(p);
}

TEST(DxfReading, UnitsScaleIntoMmOrInchAndGuessesAreWarned) {
  struct Case {
    const char* file;
    const char* units;
    double scale;
    const char* scaledFrom;
    const char* warning;  // a word of the one warning, or none
  } cases[] = {
      {"units_dm.dxf", "mm", 100, "dm", nullptr},
      {"units_ft.dxf", "in", 12, "ft", nullptr},
      {"units_disagree.dxf", "mm", 1, "", "disagree"},
      {"measurement_inch.dxf", "in", 1, "", "$MEASUREMENT 0 alone"},
      {"polyline_r12.dxf", "mm", 1, "", "declares no unit"},
      {"line.dxf", "mm", 1, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Every point where ezdxf reads it, scaled by the unit (the R12 outline has bulges).
    auto r = CompareWithEzdxf(c.file, kAccuracy + 2e-4, c.scale);
    EXPECT_EQ(r.report.units, c.units);
    EXPECT_EQ(r.drawing->Properties().Get("LinearUnitName").ToString(), c.units);
    EXPECT_EQ(r.report.unitScale, c.scale);
    EXPECT_EQ(r.report.scaledFrom, c.scaledFrom);
    if (!c.warning) {
      EXPECT_TRUE(r.report.warnings.empty());
      continue;
    }
    ASSERT_EQ(r.report.warnings.size(), 1u);
    EXPECT_NE(r.report.warnings[0].find(c.warning), std::string::npos) << r.report.warnings[0];
    EXPECT_NE(r.report.warnings[0].find("--units"), std::string::npos);
    auto lines = host::FormatDxfReport(r.report);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), r.report.warnings[0]), 1);
  }
  // The line from (0, 0) to (12.5, 3) in decimetres and in feet.
  auto dm = host::ImportDxf(Fixture("units_dm.dxf")).drawing;
  EXPECT_EQ(dm->Graphics().Item(0)->Vertices().Point(1), (host::Point3{1250, 300, 0}));
  auto ft = host::ImportDxf(Fixture("units_ft.dxf"));
  EXPECT_EQ(ft.drawing->Graphics().Item(0)->Vertices().Point(1), (host::Point3{150, 36, 0}));
  EXPECT_EQ(host::FormatDxfReport(ft.report)[0], "units: in ($INSUNITS 2; ft scaled by 12 into in)");
}

// Names written in the file's code page (R12 and R2000, ANSI_1252) or as \U+ escapes come
// in as UTF-8, and the drawing saves and opens with them.
TEST(DxfReading, NamesInTheFilesCodePageBecomeUtf8) {
  for (const char* file : {"codepage_r2000.dxf", "codepage_r12.dxf"}) {
    SCOPED_TRACE(file);
    auto imported = host::ImportDxf(Fixture(file));
    auto gs = imported.drawing->Graphics().Live();
    ASSERT_EQ(gs.size(), 2u);
    EXPECT_EQ(gs[0]->Layer(), "Maß-Ø");
    EXPECT_EQ(gs[1]->Layer(), "Ω-Kreis");  // the block's circle, on the insert's layer
    EXPECT_TRUE(imported.report.skipped.empty());
    // The geometry as written: ezdxf cannot read these files back (it refuses the escaped
    // layer name), so the numbers are the ones the fixture was made with.
    const std::map<std::string, int> kinds{{"INSERT", 1}, {"LINE", 1}};
    EXPECT_EQ(imported.report.entities, kinds);
    EXPECT_EQ(imported.report.imported, kinds);
    EXPECT_EQ(gs[0]->Vertices().Point(1), (host::Point3{10, 0, 0}));
    auto rim = Segments(*gs[1]);
    ASSERT_EQ(rim.size(), 1u);
    EXPECT_TRUE(rim[0].IsCircle());
    EXPECT_NEAR(rim[0].xyCent[0], 5, 1e-12);
    EXPECT_NEAR(rim[0].xyCent[1], 5, 1e-12);
    EXPECT_NEAR(rim[0].R, 2, 1e-12);
    auto p = fs::temp_directory_path() / "kcam-dxf-codepage.kcd";
    imported.drawing->Save(p);
    auto back = host::OpenDrawing(p);
    EXPECT_EQ(back->Graphics().Live()[0]->Layer(), "Maß-Ø");
    fs::remove(p);
  }
}

// What follows the EOF marker, old Macintosh line ends and long comments are read past;
// a file that ends before its EOF marker is still refused.
TEST(DxfReading, LenientWhereEveryCadIs) {
  const std::string line = Text(Fixture("line.dxf"));
  std::string cr = line;
  for (char& c : cr)
    if (c == '\n') c = '\r';
  std::string crlf;
  for (char c : line) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string comment = line;
  comment.insert(comment.find("  0\nSECTION"), "999\n" + std::string(3000, 'c') + "\n");
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"Ctrl-Z after EOF", line + "\x1a"},
      {"blank lines after EOF", line + "\n\n \n"},
      {"junk after EOF", line + "garbage that is no group\x01\xff\n"},
      {"carriage returns only", cr},
      {"carriage returns and line feeds", crlf},
      {"a comment of 3000 characters", comment},
  };
  const EzdxfReading ez = ReadingOf("line.dxf");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto imported = host::dxfimport::ImportText(c.text, "lenient.dxf", {});
    ASSERT_EQ(imported.drawing->Graphics().Count(), 1);
    EXPECT_EQ(imported.drawing->Graphics().Item(0)->Vertices().Point(1), (host::Point3{70, -5, 0}));
    CompareWithReading(imported, ez, c.name, 1e-9);
  }
  // Cut before the EOF marker's group code.
  std::string cut = line.substr(0, line.rfind('\n', line.rfind("EOF") - 2) + 1);
  try {
    host::dxfimport::ImportText(cut, "cut.dxf", {});
    ADD_FAILURE() << "a file without its EOF marker was read";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.Description().find("before its EOF marker"), std::string::npos) << e.Description();
  }
}

// A closed outline with bulges in a tilted plane stays one closed polyline, its elliptic
// sides arcs within the accuracy.
TEST(DxfReading, TiltedClosedPolylineStaysClosed) {
  auto imported = CompareWithEzdxf("tilted_polyline.dxf", kAccuracy + 2e-4);
  auto g = imported.drawing->Graphics().Item(0);
  EXPECT_EQ(g->TypeName(), "WFW50Polyline");
  EXPECT_TRUE(g->Closed());
}

TEST(DxfReading, NegativeRadiusAndEmptyModelSpaceAreSaid) {
  auto neg = host::ImportDxf(Fixture("negative_radius.dxf"));
  EXPECT_EQ(neg.drawing->Graphics().Count(), 1);
  ASSERT_EQ(neg.report.skipped.size(), 2u);
  for (const auto& s : neg.report.skipped)
    EXPECT_NE(s.find("of negative radius (-5)"), std::string::npos) << s;
  auto empty = host::ImportDxf(Fixture("empty.dxf"));
  EXPECT_EQ(empty.drawing->Graphics().Count(), 0);
  ASSERT_EQ(empty.report.warnings.size(), 1u);
  EXPECT_NE(empty.report.warnings[0].find("holds no entities"), std::string::npos);
}

// TEXT and MTEXT as host texts: content, height, angle, and the left end of the baseline
// where the alignment puts it with the host font's width; paragraphs as lines.
TEST(DxfReading, TextsComeInAsHostTexts) {
  auto imported = host::ImportDxf(Fixture("text.dxf"));
  auto gs = imported.drawing->Graphics().Live();
  ASSERT_EQ(gs.size(), 4u);
  const EzdxfReading ez = ReadingOf("text.dxf");
  EXPECT_EQ(imported.report.entities, ez.counts);
  EXPECT_EQ(imported.report.imported, ez.counts);
  ASSERT_EQ(ez.texts.size(), gs.size());
  for (size_t i = 0; i < gs.size(); ++i) {
    SCOPED_TRACE(ez.texts[i].text);
    EXPECT_EQ(gs[i]->GetProperty("Text").ToString(), ez.texts[i].text);
    EXPECT_NEAR(gs[i]->GetProperty("TextHeight").ToDouble(), ez.texts[i].height, 1e-12);
    EXPECT_NEAR(gs[i]->GetProperty("TextAngle").ToDouble(), ez.texts[i].rotation * kPi / 180, 1e-12);
  }
  struct Want {
    const char* text;
    double height, angle, x, y;
  };
  const double a = kPi / 6;
  // "MID" centred at the bottom on (50, 20): half its width back along the baseline, a
  // third of its height up.
  double w = 0;
  for (char c : std::string("MID")) w += hosttext::GlyphOf(static_cast<char32_t>(c))->advance;
  w *= 4 / hosttext::kCapHeightUnits;
  const Want want[] = {
      {"LEFT", 5, 0, 10, 20},
      {"MID", 4, a, 50 - w / 2 * std::cos(a) - 4.0 / 3 * std::sin(a),
       20 - w / 2 * std::sin(a) + 4.0 / 3 * std::cos(a)},
      {"First", 3, 0, 0, 57},
      {"Second", 3, 0, 0, 52},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(want[i].text);
    EXPECT_EQ(gs[i]->TypeName(), "TEXT");
    EXPECT_EQ(gs[i]->GetProperty("Text").ToString(), want[i].text);
    EXPECT_NEAR(gs[i]->GetProperty("TextHeight").ToDouble(), want[i].height, 1e-12);
    EXPECT_NEAR(gs[i]->GetProperty("TextAngle").ToDouble(), want[i].angle, 1e-12);
    EXPECT_NEAR(gs[i]->Vertices().Point(0).x, want[i].x, 1e-9);
    EXPECT_NEAR(gs[i]->Vertices().Point(0).y, want[i].y, 1e-9);
  }
}

TEST(DxfReading, TextCodesAndParagraphFormattingAreLeftOut) {
  std::string dxf =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n2\n1\n%%c10 %%p0.1 45%%d %%%\n"
      "0\nMTEXT\n8\n0\n10\n0\n20\n30\n40\n2\n71\n7\n"
      "1\n{\\fArial|b1;Bold} \\H2.5;big\\P\\S1^2; inch\\~a\\\\b\\PThird\n"
      "0\nENDSEC\n0\nEOF\n";
  auto imported = host::dxfimport::ImportText(dxf, "codes.dxf", {});
  auto gs = imported.drawing->Graphics().Live();
  ASSERT_EQ(gs.size(), 4u);
  EXPECT_EQ(gs[0]->GetProperty("Text").ToString(), "\u00D810 \u00B10.1 45\u00B0 %");
  EXPECT_EQ(gs[1]->GetProperty("Text").ToString(), "Bold big");
  EXPECT_EQ(gs[2]->GetProperty("Text").ToString(), "1/2 inch a\\b");
  EXPECT_EQ(gs[3]->GetProperty("Text").ToString(), "Third");
  // Attached at the bottom left: the last line's baseline on the point, the others above.
  EXPECT_NEAR(gs[3]->Vertices().Point(0).y, 30, 1e-9);
  EXPECT_NEAR(gs[1]->Vertices().Point(0).y, 30 + 2 * 2 * 5.0 / 3, 1e-9);
}

}  // namespace
