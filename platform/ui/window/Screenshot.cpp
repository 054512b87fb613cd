/*
 * Paints a drawing into an image off screen through its own active view, whose size, direction and
 * rendering stay changed afterwards.
 */
#include "Screenshot.h"

#include "ViewPainter.h"

namespace hostwin {

QImage RenderDrawing(host::Drawing& d, const ScreenshotOptions& options) {
  auto view = d.ActiveView();
  if (!view) view = d.AddView("View1");
  view->SetWindow(options.width, options.height, view->Scale());
  SetStandardView(*view, options.view);
  Fit(d, *view);
  QImage image(options.width, options.height, QImage::Format_RGB32);
  if (options.shaded) SetRendered(*view, host::RenderType(kShadedRenderType), true);
  PaintStyle style;
  // Read back from the view, so one that was already rendered paints shaded even when the options
  // do not ask for it.
  style.shaded = IsRendered(*view);
  style.lathe = options.view == StandardView::Lathe;
  PaintView(image, d, *view, style);
  return image;
}

QImage RenderDrawingFile(const std::filesystem::path& drawing, const ScreenshotOptions& options) {
  auto d = host::OpenDrawing(drawing);
  return RenderDrawing(*d, options);
}

}  // namespace hostwin
