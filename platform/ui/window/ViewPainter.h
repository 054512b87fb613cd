#pragma once
// Painting a drawing's view into an image: what the view widget shows and what
// `kcam-host --screenshot` writes. Lines come from the host's drawn-lines routine at a
// chord tolerance of half a pixel, so the view shows exactly what the picks measure.
// Painting reads the drawing and never changes it. Antialiasing stays off, so the same
// drawing gives the same pixels on every screen and offscreen.
#include <QColor>
#include <QImage>
#include <memory>
#include <vector>

#include "Drawing.h"
#include "Render.h"

namespace hostwin {

// What the window adds to the drawing's own look.
struct PaintStyle {
  bool dark = false;    // dark background
  bool shaded = false;  // solids shaded (the view's render job runs)
  bool lathe = false;   // the spindle axis and its labels
  int32_t snapMode = 0;  // 4: grid dots
};

// The colours the host draws with besides the pens.
inline const QColor kLightBackground(255, 255, 255);
inline const QColor kDarkBackground(32, 32, 32);
inline const QColor kSelectionColour(0, 120, 215);
inline const QColor kHighlightColour(255, 128, 0);

// A "PenColor" value (red in the low byte); 0, and a pen of the background's colour, is
// black on the light background and white on the dark one.
QColor PenColour(int32_t value, bool dark);

// The render type that View > Shaded and `--shaded` render with.
inline constexpr const char* kShadedRenderType = "OpenGL";
// Starts (on) or ends the view's render job with the calls the simulator's render buttons
// make; solids are shaded while the job runs (status 1).
void SetRendered(host::View& view, const host::RenderType& type, bool on);
bool IsRendered(host::View& view);

// Paints the view of the drawing into `image` (of the view's window size).
void PaintView(QImage& image, const host::Drawing& d, const host::View& view, const PaintStyle& style);

// A view's drawn scene kept between paints. The graphics that are selected, highlighted
// or changing (the simulator's tool, the move it plays, one just made) are drawn over a
// kept image of all the others, so a repaint that only they need costs what they cost. The
// scene keeps where it drew each graphic: one that comes to be drawn over it, or leaves the
// drawing, is taken out by painting the scene again there, with only the graphics that
// draw there. A change of the view, the style or the layers paints the scene again, as do
// too many graphics over it. Shaded views paint whole.
class SceneCache {
 public:
  SceneCache();
  ~SceneCache();
  SceneCache(const SceneCache&) = delete;
  SceneCache& operator=(const SceneCache&) = delete;
  // What PaintView paints, from the kept scene where it still holds.
  void Paint(QImage& image, const host::Drawing& d, const host::View& view, const PaintStyle& style);
  // Paints of the whole scene so far (what a change that needed one cost).
  int ScenePaints() const { return scenePaints_; }
  // Paints of the scene within the areas of graphics that came to be drawn over it.
  int AreaPaints() const { return areaPaints_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  int scenePaints_ = 0;
  int areaPaints_ = 0;
};

}  // namespace hostwin
