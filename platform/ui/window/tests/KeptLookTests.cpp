// What the view keeps of each graphic between paints: after every kind of change, and at
// every zoom and pan, a paint shows exactly what a paint of the same drawing read afresh
// from its file shows (whose graphics have nothing kept), and a graphic that did not change
// is not measured again.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "Camera.h"
#include "Drawing.h"
#include "HostBuilders.h"
#include "MathConstants.h"
#include "ViewPainter.h"
#include "WindowFixture.h"

namespace hostwin::testing {
namespace {

using host::GraphicPtr;

// The view's window is set to this same size, so the painted image and the view agree pixel for
// pixel and (320, 240) in the zoom steps is the window's centre.
constexpr int kWidth = 640, kHeight = 480;

QImage PaintOf(const host::Drawing& d, const host::View& view, const PaintStyle& style = {}) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  // A QImage made by size alone has uninitialised pixels, so comparing two paints relies on
  // PaintView writing every pixel of the image.
  PaintView(image, d, view, style);
  return image;
}

// The drawing as its file reads back, painted through the same view: nothing kept.
QImage FreshPaintOf(const host::Drawing& d, const host::View& view, const PaintStyle& style = {}) {
  // Only the graphics are new: the caller's view paints both drawings, so the camera is the same.
  // Whatever a step changes must therefore survive writing and reading for the images to match.
  auto fresh = host::ReadDrawing(host::WriteDrawing(d), "fresh");
  return PaintOf(*fresh, view, style);
}

// Takes a collection rather than a drawing, so it can add a line to the drawing itself or as a
// child of another graphic, as the toolpath's moves are.
GraphicPtr Line(host::Graphics& into, double x0, double y0, double x1, double y1) {
  return host::testing::PolylineBuilder(into).MoveTo(x0, y0).LineTo(x1, y1).Graphic();
}

TEST_F(WindowTest, AKeptLookPaintsAsTheDrawingReadAfreshAfterEveryChange) {
  auto d = host::Drawing::Create();
  d->Properties().Set("TileMode", int16_t{1});
  auto view = d->ActiveView();
  // The window covers 32 by 24 units, x from -16 to 16 and y from -12 to 12, which holds
  // everything added below.
  view->SetWindow(kWidth, kHeight, 0.05);  // 20 pixels a unit, world (0, 0) at the centre
  view->SetViewMatrix(host::Matrix4());
  using namespace host::testing;
  GraphicPtr circle = AddCircle(d->Graphics(), -10, 5, 3);
  GraphicPtr arc = AddArc(d->Graphics(), 0, 5, 2.5, 0, 2, true);
  GraphicPtr ellipse = AddEllipse(d->Graphics(), 9, 5, 4, 1, 0.5);
  GraphicPtr rounded = AddRoundedRectangle(d->Graphics(), -12, -9, -4, -3, 1.5);
  rounded->Properties().Set("BrushStyle", com::Variant("ANSI31"));
  GraphicPtr filled = AddRectangle(d->Graphics(), 8, -9, 13, -4);
  filled->Properties().Set("BrushStyle", com::Variant("SOLID"));
  filled->Properties().Set("BrushColor", com::Variant(int32_t{0xFF8000}));
  GraphicPtr point = d->Graphics().Add("WFW30POINT");
  point->Vertices().Add(0, -7, 0);
  // A toolpath of many moves (found through its index of runs), one of them wider.
  GraphicPtr path = d->Graphics().Add("GRAPHIC");
  std::vector<GraphicPtr> moves;
  // Each move rises one unit over 0.2 in x, and the next starts 0.35 further on, 7 pixels at this
  // scale. The last, i = 79, runs from x = 13.65 to 13.85.
  for (int i = 0; i < 80; ++i) moves.push_back(Line(path->Graphics(), -14 + 0.35 * i, 0, -13.8 + 0.35 * i, 1));
  moves[40]->SetPenWidth(0.1);
  GraphicPtr layered = Line(d->Graphics(), -3, -3, 3, -1);
  // The only graphic put on this layer; the steps that hide and show the layer look it up by this
  // name.
  layered->SetLayer("Second");
  GraphicPtr added;
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // The steps build on one another, so their order matters: narrowing move 40 needs the width set
  // above, and undo and redo need the record closed just before them. The zooms multiply to 4 x
  // 1.01 = 4.04, which 1 / 4.04 cancels; the pan stays, and the last zoom is about another pixel.
  const Step steps[] = {
      {"first paint", [] {}},
      {"again", [] {}},
      {"recolour a move", [&] { moves[10]->SetPenColor(0xFF); }},
      {"widen another move: it paints over its siblings", [&] { moves[20]->SetPenWidth(0.2); }},
      {"narrow the wide move", [&] { moves[40]->SetPenWidth(0); }},
      {"dash the arc", [&] { arc->Properties().Set("PenStyle", com::Variant("DASHED")); }},
      {"scale its dashes", [&] { arc->Properties().Set("PenScale", com::Variant(3.0)); }},
      {"flatten the ellipse (a property only)", [&] { ellipse->Properties().Set("$AXISRATIO", com::Variant(0.2)); }},
      {"move a vertex of the circle", [&] { circle->Vertices().SetPoint(1, {-10, 8, 0}); }},
      {"give the arc a matrix", [&] { arc->SetMatrix(host::Matrix4::Translation(0.5, -1, 0)); }},
      {"hatch across", [&] { rounded->Properties().Set("BrushStyle", com::Variant("ANSI36")); }},
      {"recolour the solid fill", [&] { filled->Properties().Set("BrushColor", com::Variant(int32_t{0x00FF00})); }},
      {"mark a move selected", [&] { moves[30]->Properties().Set("Selected", com::Variant(int32_t{1})); }},
      {"enlarge the point", [&] { point->Properties().Set("$POINTSIZE", com::Variant(0.6)); }},
      {"add a move", [&] { added = Line(path->Graphics(), -14, -1, 14, -1); }},
      {"hide a move", [&] { moves[5]->SetVisible(false); }},
      {"delete a move", [&] { moves[6]->Delete(); }},
      {"hide the second layer", [&] { d->Layers().Item("Second")->SetVisible(false); }},
      {"show it", [&] { d->Layers().Item("Second")->SetVisible(true); }},
      {"move the toolpath, undoably", [&] {
         auto record = d->StartUndoRecord("Move");
         path->Move(0, -0.5, 0);
         record->Close();
       }},
      {"undo the move", [&] { d->Undo(); }},
      {"redo it", [&] { d->Redo(); }},
      {"zoom in fourfold: curves take more segments", [&] { ZoomAbout(*view, 4, 200, 100); }},
      {"zoom in a little: the same segments", [&] { ZoomAbout(*view, 1.01, 200, 100); }},
      {"pan", [&] { Pan(*view, 37, -21); }},
      {"zoom out again", [&] { ZoomAbout(*view, 1 / 4.04, 320, 240); }},
      {"turn to an iso view", [&] { SetStandardView(*view, StandardView::IsoSE); }},
  };
  for (const Step& step : steps) {
    step.change();
    // Painting after each step matters: what is kept here is what the next change must bring up to
    // date. The images are compared exactly, with no allowance for near colours.
    EXPECT_TRUE(PaintOf(*d, *view) == FreshPaintOf(*d, *view)) << step.name;
  }
  // No graphic has changed since the last light paint, so a pen colour kept as chosen for the
  // light background would show here.
  EXPECT_TRUE(PaintOf(*d, *view, {true}) == FreshPaintOf(*d, *view, {true})) << "on the dark background";
}

// Lines of a kind's own geometry, counted at the view's tolerances (the picks' index measures
// at far finer ones): a graphic is measured again only when it changed or the tolerance did.
class CountedSquare : public host::IKindGeometry {
 public:
  // Must stay below the tolerances the view asks for at both scales used, 0.05 and then 0.025
  // units a pixel, or its measurements would go uncounted.
  static constexpr double kPaintTolerancesAbove = 0.005;
  host::Box3 BoundingBox(const host::Graphic& g) const override {
    const double s = g.GetProperty("Side").IsNumeric() ? g.GetProperty("Side").ToDouble() : 1;
    return {{0, 0, 0}, {s, s, 0}};
  }
  // Replaces whatever out held with a single stroke, whose first corner is repeated to close it. A
  // side of 2 gives (0, 0), (2, 0), (2, 2), (0, 2), (0, 0).
  bool DrawnLines(const host::Graphic& g, double tolerance, std::vector<host::Stroke>& out) const override {
    if (tolerance > kPaintTolerancesAbove) ++calls;
    const double s = g.GetProperty("Side").IsNumeric() ? g.GetProperty("Side").ToDouble() : 1;
    out = {{{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, 0, 0}}};
    return true;
  }
  // Mutable because DrawnLines is const. One object serves every graphic of the kind, so squares
  // in freshly read drawings add to this count too.
  mutable int calls = 0;
};

TEST_F(WindowTest, AGraphicIsMeasuredAgainOnlyWhenItOrTheToleranceChanged) {
  auto geometry = std::make_shared<CountedSquare>();
  host::RegisterKindGeometry("COUNTEDSQUARE", geometry);
  auto d = host::Drawing::Create();
  auto view = d->ActiveView();
  view->SetWindow(kWidth, kHeight, 0.05);
  view->SetViewMatrix(host::Matrix4());
  GraphicPtr square = d->Graphics().Add("COUNTEDSQUARE");
  square->Properties().Set("Side", com::Variant(2.0));
  GraphicPtr other = Line(d->Graphics(), -5, -5, -1, -2);
  struct Step {
    const char* name;
    std::function<void()> change;
    int measures;  // of the square, since the step before
  };
  // The pen step expects a measurement although the lines read only the side: any change to the
  // graphic itself counts, whether or not its geometry depends on it.
  const Step steps[] = {
      {"first paint", [] {}, 1},
      {"again", [] {}, 0},
      {"pan", [&] { Pan(*view, 15, 9); }, 0},
      {"another graphic changes", [&] { other->SetPenColor(0xFF); }, 0},
      {"its pen", [&] { square->SetPenColor(0xFF00); }, 1},
      {"its side (a property its lines read)", [&] { square->Properties().Set("Side", com::Variant(3.0)); }, 1},
      {"zoom (its own lines follow the tolerance as they will)", [&] { ZoomAbout(*view, 2, 320, 240); }, 1},
  };
  for (const Step& step : steps) {
    step.change();
    // Read after the change, so calls made by the change or by the previous step's fresh paint are
    // left out.
    const int before = geometry->calls;
    // Kept in a variable so that the count is checked before FreshPaintOf runs, since that
    // measures its own copy of the square through the same geometry.
    const QImage kept = PaintOf(*d, *view);
    EXPECT_EQ(geometry->calls - before, step.measures) << step.name;
    EXPECT_TRUE(kept == FreshPaintOf(*d, *view)) << step.name;
  }
  // The registration is not tied to this drawing, so it is cleared for later tests in the process.
  // The checks above are EXPECTs, which do not return early, so a failed one still reaches this
  // line.
  host::RegisterKindGeometry("COUNTEDSQUARE", nullptr);
}

}  // namespace
}  // namespace hostwin::testing
