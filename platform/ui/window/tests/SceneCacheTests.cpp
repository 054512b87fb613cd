// The view's kept scene: after every kind of change the window shows exactly what a paint
// of the whole drawing shows; a graphic that changes, joins or leaves costs a paint of the
// scene where it was drawn at most, and only changes beyond graphics (the view, the layers,
// the style) paint the whole of it again.
#include <QImage>
#include <functional>

#include "ViewPainter.h"
#include "WindowFixture.h"

namespace hostwin::testing {
namespace {

using host::GraphicPtr;

GraphicPtr SceneLine(host::Drawing& d, double x0, double y0, double x1, double y1) {
  auto g = d.Graphics().Add("WFW50Polyline");
  g->Vertices().Add(x0, y0, 0);
  g->Vertices().Add(x1, y1, 0);
  return g;
}

class SceneCacheTest : public WindowTest {
 protected:
  // Paints through the cache: what it had to paint of the scene. The image must equal a
  // paint of the whole drawing (the graphics never overlap, so the order in which they
  // are drawn leaves no trace).
  enum Painted { kNone, kArea, kWhole };
  Painted Repaint(const char* step) {
    const host::View& view = *View()->View();
    const int before = cache.ScenePaints(), areasBefore = cache.AreaPaints();
    QImage kept(view.Width(), view.Height(), QImage::Format_RGB32);
    cache.Paint(kept, *drawing, view, style);
    QImage whole(view.Width(), view.Height(), QImage::Format_RGB32);
    PaintView(whole, *drawing, view, style);
    EXPECT_TRUE(kept == whole) << step;
    if (cache.ScenePaints() != before) return kWhole;
    return cache.AreaPaints() != areasBefore ? kArea : kNone;
  }
  SceneCache cache;
  PaintStyle style;
};

TEST_F(SceneCacheTest, EveryChangeShowsAsAWholePaintAndOnlyChangesUnderTheSceneRepaintIt) {
  GraphicPtr a = SceneLine(*drawing, -3, -2, -1, -2);
  GraphicPtr b = SceneLine(*drawing, 1, 1, 2, 2);
  GraphicPtr c = SceneLine(*drawing, -3, 1, -1, 2);
  GraphicPtr tool = SceneLine(*drawing, 0, -1, 0.5, -0.5);
  GraphicPtr still = SceneLine(*drawing, 2, 0, 3, 0.5);
  GraphicPtr added;
  GraphicPtr wide = SceneLine(*drawing, -3.9, -2.9, 3.9, -2.9);  // a frame about the others
  wide->Vertices().Add(3.9, 2.9, 0);
  wide->Vertices().Add(-3.9, 2.9, 0);
  wide->Vertices().Add(-3.9, -2.9, 0);
  auto child = b->Graphics().Add("WFW50Polyline");
  child->Vertices().Add(1, 2, 0);
  child->Vertices().Add(2, 2.5, 0);
  // A line of a wide pen, a point of a large cross and a line to delete, in the scene.
  GraphicPtr broad = SceneLine(*drawing, -0.5, 0.5, 0.5, 0.5);
  broad->SetPenWidth(0.2);
  GraphicPtr dot = drawing->Graphics().Add("WFW30POINT");
  dot->Vertices().Add(-2, -1, 0);
  dot->Properties().Set("$POINTSIZE", com::Variant(0.6));
  GraphicPtr gone = SceneLine(*drawing, 0.5, 2.5, 0.9, 2.7);
  struct Step {
    const char* name;
    std::function<void()> change;
    Painted painted;
  };
  const Step steps[] = {
      {"first paint", [] {}, kWhole},
      {"nothing changed", [] {}, kNone},
      {"select b", [&] { drawing->Selection().AddGraphic(b); }, kArea},
      {"move the selected b", [&] { b->Move(0.25, 0, 0); }, kNone},
      {"recolour a child of the selected b", [&] { child->SetPenColor(0xFF); }, kNone},
      {"deselect b", [&] { drawing->Selection().Clear(); }, kNone},
      {"highlight a", [&] { drawing->SetHighlight(a); }, kArea},
      {"highlight nothing", [&] { drawing->SetHighlight(nullptr); }, kNone},
      {"move the tool once", [&] { tool->Move(0.1, 0, 0); }, kArea},
      {"move the tool again", [&] { tool->Move(0.1, 0, 0); }, kNone},
      {"hide the tool", [&] { tool->SetVisible(false); }, kNone},
      {"recolour c", [&] { c->SetPenColor(0xFF00); }, kArea},
      {"widen c", [&] { c->SetPenWidth(0.05); }, kNone},
      // Where the scene drew a graphic is kept: its old pixels go, wide pen or cross and all.
      {"narrow the broad line", [&] { broad->SetPenWidth(0); }, kArea},
      {"move the point of a large cross", [&] { dot->Move(0, 0.3, 0); }, kArea},
      {"delete a line of the scene", [&] { gone->Delete(); }, kArea},
      // A graphic that joins the drawing is drawn over the scene.
      {"add a line", [&] { added = SceneLine(*drawing, 2, -2, 3, -1); }, kNone},
      {"delete c", [&] { c->Delete(); }, kNone},
      // A graphic that joined lately is drawn over the scene: its next change is cheap.
      {"move the added line", [&] { added->Move(0, 0.5, 0); }, kNone},
      {"move a graphic that stood still, undoably", [&] {
         auto record = drawing->StartUndoRecord("Move");
         still->Move(0, 0.5, 0);
         record->Close();
       }, kArea},
      {"undo the move", [&] { drawing->Undo(); }, kNone},
      {"redo the move", [&] { drawing->Redo(); }, kNone},
      {"hide layer 0", [&] { drawing->Layers().Item("0")->SetVisible(false); }, kWhole},
      {"show layer 0", [&] { drawing->Layers().Item("0")->SetVisible(true); }, kWhole},
      {"pan", [&] { View()->View()->SetViewMatrix(host::Matrix4::Translation(0.5, 0, 0)); }, kWhole},
      {"dark background", [&] { style.dark = true; }, kWhole},
      // Past half the window, painting the whole scene costs no more than its area.
      {"select a frame about the window", [&] { drawing->Selection().AddGraphic(wide); }, kWhole},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(Repaint(step.name), step.painted) << step.name;
  }
}

// More changing graphics than the cache draws over the scene, and changes past what the
// drawing keeps for the views between two paints: the view is still right.
TEST_F(SceneCacheTest, ManyChangesBetweenPaintsStillShowRight) {
  std::vector<GraphicPtr> lines;
  for (int i = 0; i < 100; ++i) lines.push_back(SceneLine(*drawing, -3.9 + 0.078 * i, -2, -3.9 + 0.078 * i, 2));
  Repaint("first paint");
  for (auto& g : lines) g->SetPenColor(0xFF);
  Repaint("every line recoloured");
  for (int round = 0; round < 3; ++round)
    for (auto& g : lines) {
      g->SetPenColor(0xFF00 + round);
      g->Move(0, 0.001, 0);
    }
  Repaint("every line changed three times");
  drawing->Selection().AddGraphic(lines[3]);
  for (auto& g : lines) drawing->Selection().AddGraphic(g);
  Repaint("every line selected");
}

// Choosing one graphic after another, far more than the cache draws over the scene: those
// chosen before go back into the scene where they lie, and no choice paints the whole scene.
TEST_F(SceneCacheTest, ChoosingGraphicsOneAfterAnotherNeverPaintsTheWholeScene) {
  std::vector<GraphicPtr> lines;
  for (int i = 0; i < 150; ++i) {
    const double x = -3.9 + 0.052 * i;
    lines.push_back(SceneLine(*drawing, x, -2 + 0.01 * (i % 7), x + 0.03, 2));
  }
  Repaint("first paint");
  for (size_t i = 0; i < lines.size(); ++i) {
    drawing->Selection().Clear();
    drawing->Selection().AddGraphic(lines[(i * 37) % lines.size()]);
    if (i % 10 == 3) lines[(i * 11) % lines.size()]->SetPenColor(0xFF0000 + static_cast<int32_t>(i));
    EXPECT_NE(Repaint("choose the next"), kWhole) << "choice " << i;
  }
}

}  // namespace
}  // namespace hostwin::testing
