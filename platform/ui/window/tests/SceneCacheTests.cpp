// The view's kept scene: after every kind of change the window shows exactly what a paint
// of the whole drawing shows, and only changes outside the graphics drawn over the scene
// paint the whole of it again.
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
  // Paints through the cache; true when the whole scene had to be painted again. The
  // image must equal a paint of the whole drawing (the graphics never overlap, so the
  // order in which they are drawn leaves no trace).
  bool Repaint(const char* step) {
    const host::View& view = *View()->View();
    const int before = cache.ScenePaints();
    QImage kept(view.Width(), view.Height(), QImage::Format_RGB32);
    cache.Paint(kept, *drawing, view, style);
    QImage whole(view.Width(), view.Height(), QImage::Format_RGB32);
    PaintView(whole, *drawing, view, style);
    EXPECT_TRUE(kept == whole) << step;
    return cache.ScenePaints() != before;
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
  auto child = b->Graphics().Add("WFW50Polyline");
  child->Vertices().Add(1, 2, 0);
  child->Vertices().Add(2, 2.5, 0);
  struct Step {
    const char* name;
    std::function<void()> change;
    bool wholeScene;
  };
  const Step steps[] = {
      {"first paint", [] {}, true},
      {"nothing changed", [] {}, false},
      {"select b", [&] { drawing->Selection().AddGraphic(b); }, true},
      {"move the selected b", [&] { b->Move(0.25, 0, 0); }, false},
      {"recolour a child of the selected b", [&] { child->SetPenColor(0xFF); }, false},
      {"deselect b", [&] { drawing->Selection().Clear(); }, false},
      {"highlight a", [&] { drawing->SetHighlight(a); }, true},
      {"highlight nothing", [&] { drawing->SetHighlight(nullptr); }, false},
      {"move the tool once", [&] { tool->Move(0.1, 0, 0); }, true},
      {"move the tool again", [&] { tool->Move(0.1, 0, 0); }, false},
      {"hide the tool", [&] { tool->SetVisible(false); }, false},
      {"recolour c", [&] { c->SetPenColor(0xFF00); }, true},
      {"widen c", [&] { c->SetPenWidth(0.05); }, false},
      {"add a line", [&] { added = SceneLine(*drawing, 2, -2, 3, -1); }, true},
      {"delete c", [&] { c->Delete(); }, true},
      // A graphic that joined lately is drawn over the scene: its next change is cheap.
      {"move the added line", [&] { added->Move(0, 0.5, 0); }, false},
      {"move a graphic that stood still, undoably", [&] {
         auto record = drawing->StartUndoRecord("Move");
         still->Move(0, 0.5, 0);
         record->Close();
       }, true},
      {"undo the move", [&] { drawing->Undo(); }, false},
      {"redo the move", [&] { drawing->Redo(); }, false},
      {"hide layer 0", [&] { drawing->Layers().Item("0")->SetVisible(false); }, true},
      {"show layer 0", [&] { drawing->Layers().Item("0")->SetVisible(true); }, true},
      {"pan", [&] { View()->View()->SetViewMatrix(host::Matrix4::Translation(0.5, 0, 0)); }, true},
      {"dark background", [&] { style.dark = true; }, true},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(Repaint(step.name), step.wholeScene) << step.name;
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

}  // namespace
}  // namespace hostwin::testing
