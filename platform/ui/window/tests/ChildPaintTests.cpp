// How the view paints the children of one graphic: wider pens over the siblings that
// retrace them and visibly wider at any zoom, and a graphic of many children (a long
// toolpath) painted through its index of runs exactly as one of few children is.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "Camera.h"
#include "Drawing.h"
#include "ViewPainter.h"
#include "WindowFixture.h"

namespace hostwin::testing {
namespace {

using host::GraphicPtr;

constexpr int kChildImageWidth = 800, kChildImageHeight = 600;
const QColor kChildRed(255, 0, 0), kChildGreen(0, 255, 0);
constexpr int32_t kRedPen = 255, kGreenPen = 65280;

std::shared_ptr<host::Drawing> ChildDrawing() {
  auto d = host::Drawing::Create();
  d->Properties().Set("TileMode", int16_t{1});
  // 10 pixels a unit, world (0, 0) at the centre: pen widths of a few hundredths are far
  // below a pixel.
  d->ActiveView()->SetWindow(kChildImageWidth, kChildImageHeight, 0.1);
  d->ActiveView()->SetViewMatrix(host::Matrix4());
  return d;
}

GraphicPtr ChildLine(host::Graphics& into, double x0, double y0, double x1, double y1, int32_t pen,
                     double width = 0) {
  auto g = into.Add("WFW50Polyline");
  g->Vertices().Add(x0, y0, 0);
  g->Vertices().Add(x1, y1, 0);
  g->SetPenColor(pen);
  g->SetPenWidth(width);
  return g;
}

QImage PaintOf(const host::Drawing& d) {
  QImage image(kChildImageWidth, kChildImageHeight, QImage::Format_RGB32);
  PaintView(image, d, *d.ActiveView(), {});
  return image;
}

// The rows of column x that show the colour.
int RowsOf(const QImage& image, int x, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) n += image.pixelColor(x, y) == colour;
  return n;
}

// The pixels that are not background.
int InkedPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) != QColor(255, 255, 255);
  return n;
}

class ChildPaintTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
};

// A toolpath whose later pass retraces the highlighted move: the highlight shows over it,
// whether the toolpath is short or long enough to be indexed, and wherever the move lies
// in it; it is drawn at least three pixels wide while its width is a quarter of a pixel,
// and a sibling of the narrower width keeps one pixel.
TEST_F(ChildPaintTest, AWiderMoveShowsOverTheMovesThatRetraceItAndIsWider) {
  struct Case {
    int moves, highlighted;
    double othersWidth;
  } cases[] = {{3, 0, 0}, {3, 1, 0.02}, {300, 0, 0.02}, {300, 150, 0}, {300, 299, 0.02}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.moves) + " moves, move " + std::to_string(c.highlighted));
    auto d = ChildDrawing();
    auto path = d->Graphics().Add(7);
    for (int i = 0; i < c.moves; ++i) {
      // Every move runs along y = 0 from x -20 to 20 (rows 300), in both directions.
      const bool lit = i == c.highlighted;
      ChildLine(path->Graphics(), i % 2 ? 20 : -20, 0, i % 2 ? -20 : 20, 0,
                lit ? kGreenPen : kRedPen, lit ? 0.025 : c.othersWidth);
    }
    ChildLine(path->Graphics(), -20, 10, 20, 10, kRedPen, c.othersWidth);  // row 200
    const QImage image = PaintOf(*d);
    EXPECT_EQ(image.pixelColor(400, 300), kChildGreen);
    EXPECT_GE(RowsOf(image, 400, kChildGreen), 3);
    EXPECT_EQ(RowsOf(image, 400, kChildRed), 1);
    EXPECT_EQ(image.pixelColor(400, 200), kChildRed);
  }
}

// Among siblings of three widths each wider one is wider on screen than the next narrower.
TEST_F(ChildPaintTest, EachWiderPenIsDrawnWiderThanTheNextNarrower) {
  auto d = ChildDrawing();
  auto path = d->Graphics().Add(7);
  ChildLine(path->Graphics(), 10, -20, 10, 20, kRedPen, 0.03);  // column 500
  ChildLine(path->Graphics(), -10, -20, -10, 20, kRedPen, 0);   // column 300
  ChildLine(path->Graphics(), 0, -20, 0, 20, kRedPen, 0.02);    // column 400
  const QImage image = PaintOf(*d);
  auto columns = [&](int around) {
    int n = 0;
    for (int x = around - 10; x <= around + 10; ++x) n += image.pixelColor(x, 300) == kChildRed;
    return n;
  };
  EXPECT_EQ(columns(300), 1);
  EXPECT_GE(columns(400), columns(300) + 2);
  EXPECT_GE(columns(500), columns(400) + 2);
}

// Lines, arcs and circles strewn over a field much larger than the window; `into` gives
// the collection the i-th of them joins.
void Strew(int count, const std::function<host::Graphics&(int)>& into) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> place(-300, 300), step(-6, 6), radius(0.5, 4);
  for (int i = 0; i < count; ++i) {
    host::Graphics& g = into(i);
    const double x = place(random), y = place(random), z = step(random);
    const int32_t pen = static_cast<int32_t>(random() % 0xFFFFFF) | 1;
    if (i % 3 == 0) {
      ChildLine(g, x, y, x + step(random), y + step(random), pen)->Vertices().Add(x, y + 1, z);
    } else if (i % 3 == 1) {
      const double r = radius(random);
      g.AddCircle(x, y, z, x + r, y, z)->SetPenColor(pen);
    } else {
      auto arc = g.Add("WFW50Polyline");
      arc->Vertices().Add(x, y, z);
      arc->Vertices().Add(x + 2, y + 2, z, true, true, true);
      arc->Vertices().Add(x + 4, y, z);
      arc->SetPenColor(pen);
    }
  }
}

// The index of a graphic of many children never leaves out a child that shows: the paint
// equals, pixel for pixel, that of the same children held by parents of few, in views
// zoomed in, panned to an edge, far out and turned.
TEST_F(ChildPaintTest, ManyChildrenPaintAsTheSameChildrenUnderParentsOfFew) {
  constexpr int kCount = 3000, kFew = 40;
  auto many = ChildDrawing(), few = ChildDrawing();
  auto one = many->Graphics().Add(7);
  Strew(kCount, [&](int) -> host::Graphics& { return one->Graphics(); });
  std::vector<GraphicPtr> parents;
  Strew(kCount, [&](int i) -> host::Graphics& {
    if (i % kFew == 0) parents.push_back(few->Graphics().Add(7));
    return parents.back()->Graphics();
  });
  struct Case {
    const char* what;
    host::Point3 target;
    double scale;
    host::Point3 eye, up;
  } cases[] = {{"top, zoomed in", {10, 10, 0}, 0.05, {0, 0, 1}, {0, 1, 0}},
               {"top, at the field's corner", {300, -300, 0}, 0.2, {0, 0, 1}, {0, 1, 0}},
               {"top, the whole field", {0, 0, 0}, 1, {0, 0, 1}, {0, 1, 0}},
               {"south-east, zoomed in", {-50, 40, 0}, 0.08, {1, -1, 1}, {-0.408, 0.408, 0.8165}},
               {"front", {0, 0, 0}, 0.3, {0, -1, 0}, {0, 0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& d : {many, few}) {
      auto& view = *d->ActiveView();
      view.SetWindow(kChildImageWidth, kChildImageHeight, c.scale);
      SetCamera(view, c.eye, c.up, c.target);
    }
    const QImage a = PaintOf(*many), b = PaintOf(*few);
    EXPECT_TRUE(a == b);
    EXPECT_GT(InkedPixels(a), 500);
  }
}

// What changes among the children after a paint shows in the next one.
TEST_F(ChildPaintTest, ChangedChildrenOfAnIndexedGraphicShowInTheNextPaint) {
  struct Case {
    const char* what;
    std::function<void(host::Drawing&, host::Graphic& path)> change;
    int x, y;  // the pixel to look at
    QColor expected;
  } cases[] = {
      {"a child moved into the window",
       [](host::Drawing&, host::Graphic& path) {
         auto far = path.Graphics().Item(0);
         far->Vertices().SetPoint(0, {-20, 15, 0});
         far->Vertices().SetPoint(1, {20, 15, 0});
       },
       400, 150, kChildRed},
      {"a child added",
       [](host::Drawing&, host::Graphic& path) {
         ChildLine(path.Graphics(), -20, -15, 20, -15, kRedPen);
       },
       400, 450, kChildRed},
      {"a child deleted",
       [](host::Drawing&, host::Graphic& path) { path.Graphics().Item(1)->Delete(); }, 400, 300,
       QColor(255, 255, 255)},
      {"a child hidden",
       [](host::Drawing&, host::Graphic& path) { path.Graphics().Item(1)->SetVisible(false); }, 400,
       300, QColor(255, 255, 255)},
      {"the toolpath moved: the far child into the window",
       [](host::Drawing&, host::Graphic& path) { path.Move(-990, -1000, 0); }, 550, 300, kChildRed},
      {"a child's move undone",
       [](host::Drawing& d, host::Graphic& path) {
         auto near = path.Graphics().Item(1);
         auto record = d.StartUndoRecord("Move");
         record->AddGraphic(path.Self(), host::UndoAction::Modified);
         near->Move(0, 1000, 0);
         record->Close();
         ASSERT_TRUE(PaintOf(d).pixelColor(400, 300) == QColor(255, 255, 255));
         ASSERT_TRUE(d.Undo());
       },
       400, 300, kChildRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = ChildDrawing();
    auto path = d->Graphics().Add(7);
    ChildLine(path->Graphics(), 1000, 1000, 1010, 1000, kRedPen);  // far off the window
    ChildLine(path->Graphics(), -20, 0, 20, 0, kRedPen);           // row 300
    for (int i = 0; i < 200; ++i)
      ChildLine(path->Graphics(), 500 + i, -500, 501 + i, -500, kRedPen);
    const QImage before = PaintOf(*d);
    ASSERT_EQ(before.pixelColor(400, 300), kChildRed);
    c.change(*d, *path);
    EXPECT_EQ(PaintOf(*d).pixelColor(c.x, c.y), c.expected);
  }
}

}  // namespace
}  // namespace hostwin::testing
