#pragma once
// A drawing rendered without a window: what `kcam-host --screenshot` writes.
#include <QImage>
#include <filesystem>
#include <string>

#include "Camera.h"

namespace hostwin {

struct ScreenshotOptions {
  int width = 800, height = 600;
  StandardView view = StandardView::Top;
  bool shaded = false;
};

// Opens the drawing, turns it to the view, fits it and paints it. A missing or damaged
// drawing raises the reader's com::ComError.
QImage RenderDrawingFile(const std::filesystem::path& drawing, const ScreenshotOptions& options);
// The same for a drawing at hand; its active view is turned and fitted.
QImage RenderDrawing(host::Drawing& d, const ScreenshotOptions& options);

}  // namespace hostwin
