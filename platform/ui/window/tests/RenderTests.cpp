// What the view paints: pens, fills, points, curves, visibility, selection, views.
#include <QAction>
#include <QImage>
#include <cmath>
#include <functional>
#include <set>

#include "Camera.h"
#include "HostBuilders.h"
#include "Solids.h"
#include "ViewPainter.h"
#include "WindowFixture.h"

namespace hostwin::testing {
namespace {

using host::GraphicPtr;

const QColor kWhite(255, 255, 255);

GraphicPtr Line(host::Drawing& d, double x0, double y0, double x1, double y1, int32_t colour = 0) {
  auto g = d.Graphics().Add("WFW50Polyline");
  g->Vertices().Add(x0, y0, 0);
  g->Vertices().Add(x1, y1, 0);
  g->SetPenColor(colour);
  return g;
}

GraphicPtr Square(host::Drawing& d, double x0, double y0, double size) {
  auto g = d.Graphics().Add("WFW50Polyline");
  g->Vertices().Add(x0, y0, 0);
  g->Vertices().Add(x0 + size, y0, 0);
  g->Vertices().Add(x0 + size, y0 + size, 0);
  g->Vertices().Add(x0, y0 + size, 0);
  g->SetClosed(true);
  return g;
}

class RenderTest : public WindowTest {
 protected:
  // The different reds a painted box shows: one (its edges) unshaded, one per lit face
  // shaded.
  std::set<QRgb> Reds() {
    QImage image = Paint();
    std::set<QRgb> reds;
    for (int y = 0; y < 600; y += 3)
      for (int x = 0; x < 800; x += 3) {
        QColor c = At(image, x, y);
        if (c.green() == 0 && c.blue() == 0 && c.red() > 0) reds.insert(c.rgb());
      }
    return reds;
  }
  GraphicPtr Box(double x0, double y0, double size, int32_t colour) {
    auto box = Square(*drawing, x0, y0, size);
    box->SetProperty("Thickness", size);
    box->SetProperty("Solid", int16_t{1});
    box->SetPenColor(colour);
    return box;
  }
};

TEST_F(RenderTest, PenColoursUseTheLowByteForRed) {
  const std::pair<int32_t, QColor> cases[] = {
      {255, QColor(255, 0, 0)}, {16711680, QColor(0, 0, 255)}, {65535, QColor(255, 255, 0)}, {0, QColor(0, 0, 0)}};
  for (const auto& [value, colour] : cases) {
    auto g = Line(*drawing, -1, 0, 1, 0, value);
    EXPECT_EQ(At(Paint(), 450, 300), colour) << value;
    g->Delete();
  }
  Line(*drawing, -1, 0, 1, 0, 0);
  window->SetDarkBackground(true);
  EXPECT_EQ(At(Paint(), 450, 300), QColor(255, 255, 255));
}

// A pen of the background's own colour would vanish: it is drawn in the contrasting colour,
// on either background; other pens keep their colour.
TEST_F(RenderTest, APenOfTheBackgroundsColourIsDrawnInContrast) {
  struct Case {
    int32_t pen;
    bool dark;
    QColor shown;
  } cases[] = {{0xFFFFFF, false, QColor(0, 0, 0)},
               {0x202020, true, QColor(255, 255, 255)},
               {0xFFFFFF, true, QColor(255, 255, 255)},
               {0xC0C0C0, false, QColor(192, 192, 192)}};
  for (const auto& c : cases) {
    window->SetDarkBackground(c.dark);
    auto g = Line(*drawing, -1, 0, 1, 0, c.pen);
    EXPECT_EQ(At(Paint(), 450, 300), c.shown) << c.pen << (c.dark ? " on dark" : " on light");
    g->Delete();
  }
}

TEST_F(RenderTest, YGoesUpAndCirclesDrawTheirRim) {
  drawing->Graphics().AddPoint(0, 1, 0);
  drawing->Graphics().AddCircle(0, 0, 0, 2, 0, 0);
  QImage image = Paint();
  EXPECT_EQ(At(image, 400, 200), QColor(0, 0, 0)) << "the point at (0, 1) on row 200";
  EXPECT_EQ(At(image, 400, 100), QColor(0, 0, 0)) << "rim at (0, 2), far from its vertex";
  EXPECT_EQ(At(image, 200, 300), QColor(0, 0, 0)) << "rim at (-2, 0)";
  EXPECT_EQ(At(image, 400, 300), kWhite) << "the centre is not drawn";
}

TEST_F(RenderTest, HiddenDeletedAndInvisibleGraphicsAreNotDrawn) {
  drawing->Layers().Add("Off", false, true);
  auto onHidden = Line(*drawing, -1, 0, 1, 0, 255);
  onHidden->SetLayer("Off");
  auto invisible = Line(*drawing, -1, 0.5, 1, 0.5, 255);
  invisible->SetVisible(false);
  auto deleted = Line(*drawing, -1, -0.5, 1, -0.5, 255);
  deleted->Delete();
  QImage image = Paint();
  EXPECT_EQ(At(image, 450, 300), kWhite);
  EXPECT_EQ(At(image, 450, 250), kWhite);
  EXPECT_EQ(At(image, 450, 350), kWhite);
}

TEST_F(RenderTest, SelectionAndHighlightHaveTheirColours) {
  auto selected = Line(*drawing, -1, 0, 1, 0);
  auto flagged = Line(*drawing, -1, 1, 1, 1);
  flagged->SetProperty("Selected", true);
  auto lit = Line(*drawing, -1, -1, 1, -1);
  drawing->Selection().AddGraphic(selected);
  drawing->SetHighlight(lit);
  QImage image = Paint();
  auto any = [&](int row, QColor colour) {
    for (int x = 310; x < 490; ++x)
      if (At(image, x, row) == colour) return true;
    return false;
  };
  EXPECT_TRUE(any(300, kSelectionColour));
  EXPECT_TRUE(any(200, kSelectionColour));
  EXPECT_TRUE(any(400, kHighlightColour));
}

TEST_F(RenderTest, PenStylesAndBrushes) {
  auto dashed = Line(*drawing, -2, 2, 2, 2);
  dashed->SetProperty("PenStyle", "HIDDEN");
  auto solid = Square(*drawing, -2, -2, 1);
  solid->SetProperty("BrushStyle", "solid");
  solid->SetProperty("BrushColor", int32_t{65280});
  auto hatched = Square(*drawing, 1, -2, 1);
  hatched->SetProperty("BrushStyle", "ANSI31");
  QImage image = Paint();
  int pen = 0, background = 0;
  for (int x = 220; x < 580; ++x) (At(image, x, 100) == QColor(0, 0, 0) ? pen : background) += 1;
  EXPECT_GT(pen, 0);
  EXPECT_GT(background, 0);
  EXPECT_EQ(At(image, 250, 450), QColor(0, 255, 0));
  pen = background = 0;
  for (int x = 510; x < 590; ++x) (At(image, x, 450) == QColor(0, 0, 0) ? pen : background) += 1;
  EXPECT_GT(pen, 0);
  EXPECT_GT(background, 0);
}

TEST_F(RenderTest, PointSizeFromTheGraphicInDrawingUnits) {
  auto p = drawing->Graphics().AddPoint(0, 0, 0);
  p->SetProperty("$PointSize", 0.1);
  QImage image = Paint();
  EXPECT_EQ(At(image, 405, 300), QColor(0, 0, 0));
  EXPECT_EQ(At(image, 395, 300), QColor(0, 0, 0));
  EXPECT_EQ(At(image, 407, 300), kWhite);
}

TEST_F(RenderTest, LatheViewDrawsTheSpindleAxis) {
  window->SetStandardView(StandardView::Lathe);
  QImage image = Paint();
  int pen = 0;
  for (int x = 100; x < 700; ++x) pen += At(image, x, 300) == QColor(0, 0, 0);
  EXPECT_GT(pen, 200);
}

// Both isometric views set through the camera with the simulator's vectors draw world z
// straight up the screen, though Iso SW's up vector leans along its view direction.
TEST_F(RenderTest, IsometricCamerasKeepWorldZVertical) {
  struct Case {
    host::Point3 eye, up;
  } cases[] = {{{1, -1, 1}, {-0.408, 0.408, 0.8165}}, {{-1, -1, 1}, {-0.408, -0.408, 0.8165}}};
  auto g = drawing->Graphics().Add("WFW50Polyline");
  g->Vertices().Add(0, 0, 0);
  g->Vertices().Add(0, 0, 2);
  for (const auto& c : cases) {
    SetCamera(*View()->View(), c.eye, c.up, {0, 0, 0});
    QImage image = Paint();
    int top = -1, bottom = -1, column = -1;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if (At(image, x, y) == QColor(0, 0, 0)) {
          if (top < 0) top = y, column = x;
          bottom = y;
          EXPECT_EQ(x, column) << "pixel off the vertical at row " << y;
        }
    EXPECT_GT(bottom - top, 100);
  }
}

TEST_F(RenderTest, ShadedBoxShowsThreeFacesInIsoSE) {
  solids::Register();
  Box(0, 0, 1, 255);
  window->SetStandardView(StandardView::IsoSE);
  window->FitView();
  window->SetShaded(true);
  EXPECT_EQ(Reds().size(), 3u);
}

// The simulator's render buttons start and end the active view's render job through the
// application's render types; the window shades exactly while the job runs, and
// View > Shaded starts and ends that same job.
TEST_F(RenderTest, TheViewsRenderJobDecidesShading) {
  solids::Register();
  Box(0, 0, 1, 255);
  window->SetStandardView(StandardView::IsoSE);
  window->FitView();
  QAction* shaded = nullptr;
  for (QAction* a : window->findChildren<QAction*>())
    if (a->text() == "S&haded") shaded = a;
  ASSERT_NE(shaded, nullptr);
  EXPECT_EQ(Reds().size(), 1u) << "edges only";
  auto view = View()->View();
  auto type = window->App().RenderTypes()->Item("OpenGL");
  type->SetMode(2);
  type->RenderView(*view);  // the render-in button
  EXPECT_EQ(Reds().size(), 3u);
  window->SyncAfterInput();
  EXPECT_TRUE(shaded->isChecked());
  view->RenderJob()->EndRender();  // the render-out button
  EXPECT_EQ(Reds().size(), 1u);
  window->SyncAfterInput();
  EXPECT_FALSE(shaded->isChecked());
  shaded->trigger();
  EXPECT_EQ(view->RenderJob()->Status(), 1);
  EXPECT_EQ(view->RenderJob()->TypeName(), "OpenGL");
  EXPECT_EQ(Reds().size(), 3u);
  shaded->trigger();
  EXPECT_EQ(view->RenderJob()->Status(), 0);
  EXPECT_EQ(Reds().size(), 1u);
}

TEST_F(RenderTest, AHiddenBoxIsCoveredByTheBoxInFrontOfIt) {
  solids::Register();
  Box(-1, -1, 2, 255);           // red, nearer the eye of the front view (at -y)
  Box(-0.25, 2, 0.5, 16711680);  // blue, behind it and smaller
  window->SetStandardView(StandardView::Front);
  window->FitView();
  window->SetShaded(true);
  QImage image = Paint();
  int red = 0, blue = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      QColor c = At(image, x, y);
      if (c.red() > 0 && c.green() == 0 && c.blue() == 0) ++red;
      if (c.blue() > 0 && c.red() == 0 && c.green() == 0) ++blue;
    }
  EXPECT_GT(red, 1000);
  EXPECT_EQ(blue, 0);
}

// An arc group from (1, 0) to (-1, 0) about (0, 0), counter-clockwise: without a direction
// vertex, with one on the arc, and with one inside it in the arc's direction.
TEST_F(RenderTest, ArcGroupsDrawTheirArcInEveryDirectionConvention) {
  struct Case {
    const char* name;
    std::vector<host::Point3> direction;
  } cases[] = {{"centre only", {}},
               {"direction on the arc", {{0, 1, 0}}},
               {"direction inside", {{0, 0.3, 0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = drawing->Graphics().Add("WFW50Polyline");
    g->Vertices().Add(1, 0, 0);
    g->Vertices().Add(0, 0, 0, true, true, true);
    for (const auto& d : c.direction) g->Vertices().Add(d.x, d.y, d.z, true, true, true);
    g->Vertices().Add(-1, 0, 0);
    QImage image = Paint();
    EXPECT_EQ(At(image, 400, 200), QColor(0, 0, 0));
    EXPECT_EQ(At(image, 400, 400), kWhite);
    g->Delete();
  }
}

// The quarter arcs Join Polyline writes for a rounded corner: the direction vertex is the
// start turned a quarter about the centre, which for a quarter arc lies on its end. Each
// arc is drawn the short way, as stored, in both senses.
TEST_F(RenderTest, JoinedCornerArcsDrawTheQuarterTheyStore) {
  struct Case {
    const char* name;
    host::Point3 end, direction, onArc, offArc;
  } cases[] = {
      // Clockwise from (1, 0) to (0, -1): the direction vertex is (0, -1).
      {"clockwise", {0, -1, 0}, {0, -1, 0}, {0.7071, -0.7071, 0}, {-1, 0, 0}},
      // Counter-clockwise from (1, 0) to (0, 1): the direction vertex is (0, 1).
      {"counter-clockwise", {0, 1, 0}, {0, 1, 0}, {0.7071, 0.7071, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = drawing->Graphics().Add("WFW50Polyline");
    g->Vertices().Add(1, 0, 0);
    g->Vertices().Add(0, 0, 0, true, true, true);
    g->Vertices().Add(c.direction.x, c.direction.y, 0, true, true, true);
    g->Vertices().Add(c.end.x, c.end.y, 0);
    QImage image = Paint();
    // World (x, y) shows at pixel (400 + 100 x, 300 - 100 y).
    auto dark = [&](const host::Point3& p) {
      const int px = static_cast<int>(std::lround(400 + 100 * p.x)), py = static_cast<int>(std::lround(300 - 100 * p.y));
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (At(image, px + dx, py + dy) != kWhite) return true;
      return false;
    };
    EXPECT_TRUE(dark(c.onArc));
    EXPECT_FALSE(dark(c.offArc));
    EXPECT_FALSE(dark({0, c.end.y < 0 ? 1.0 : -1.0, 0}));
    g->Delete();
  }
}

TEST_F(RenderTest, SplinesDrawTheirCurveNotTheirFitPolygon) {
  host::testing::AddSpline(drawing->Graphics(), {{0, 0}, {1, 1}, {2, 0}});
  QImage image = Paint();
  // At x = 1.5 the fit polygon is at y = 0.5 (row 250); the curve bulges above it.
  EXPECT_EQ(At(image, 550, 250), kWhite);
  int onCurve = 0;
  for (int y = 150; y < 248; ++y) onCurve += At(image, 550, y) == QColor(0, 0, 0);
  EXPECT_GT(onCurve, 0);
}

}  // namespace
}  // namespace hostwin::testing
