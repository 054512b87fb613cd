// The drag outline of the offset copy: lines, base markers and copy markers.
#include "DragOutline.h"

#include <cmath>

namespace arraycopycmd {

namespace {

constexpr int32_t kOutlineKind = 11;
constexpr const char* kPointSize = "$POINTSIZE";
constexpr double kDashScale = 0.25;

int32_t Sign(int32_t v) { return (v > 0) - (v < 0); }

// Counts of 0 and ±1 lay no copy along that direction.
int32_t Steps(int32_t count) { return count == 0 ? 0 : std::abs(count) - 1; }

std::vector<PlanePoint> GridPositions(PlanePoint base, int32_t nr, int32_t nc, double sx, double sy) {
  std::vector<PlanePoint> out;
  double y = base.y;
  for (int32_t r = 0; r <= nr; ++r, y += sy) {
    double x = base.x;
    for (int32_t c = 0; c <= nc; ++c, x += sx)
      if (r != 0 || c != 0) out.push_back({x, y});
  }
  return out;
}

std::vector<PlanePoint> LinePositions(PlanePoint base, int32_t n, double sx, double sy) {
  std::vector<PlanePoint> out;
  PlanePoint p = base;
  for (int32_t k = 1; k <= n; ++k) {
    p.x += sx, p.y += sy;
    out.push_back(p);
  }
  return out;
}

void SetPointSize(host::Graphic& g, double size) { g.Properties().Set(kPointSize, com::Variant(size)); }

}  // namespace

std::vector<PlanePoint> CopyPositions(PlanePoint base, PlanePoint end, int32_t rows, int32_t cols) {
  const int32_t nr = Steps(rows), nc = Steps(cols);
  double sx = end.x - base.x, sy = end.y - base.y;
  if (nc > 0) sx = sx / nc * Sign(cols);
  if (nr > 0) sy = sy / nr * Sign(rows);
  if (nr > 0 && nc > 0) return GridPositions(base, nr, nc, sx, sy);
  if (nc > 0) return LinePositions(base, nc, sx, (end.y - base.y) / nc * Sign(rows));
  if (nr > 0) return LinePositions(base, nr, (end.x - base.x) / nr * Sign(cols), sy);
  return {};
}

double PixelSize(const host::View& view) {
  const host::Point3 a = view.WindowToView(0, 0), b = view.WindowToView(1, 1);
  return std::sqrt(((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)) / 2);
}

void WFDragOutline::DragInit() {
  if (lines_.empty()) return;
  for (size_t i = 0; i < lines_.size(); ++i)
    for (const auto& g : {lines_[i], points_[i]})
      if (g && g->InDrawing() && !g->Deleted()) g->Delete();
  lines_.clear();
  points_.clear();
  rowsShown_ = colsShown_ = 0;
  lastShown_ = -1;
  dx = dy = 0;
}

void WFDragOutline::DragAddVector(host::Drawing& d, double xW, double yW) {
  RedrawOutline();
  auto line = d.Graphics().Add(kOutlineKind);
  line->SetPenColor(clrDrag);
  line->Properties().Set("PenStyle", com::Variant("DASHED"));
  line->Properties().Set("PenScale", com::Variant(kDashScale));
  line->Vertices().Add(xW, yW, 0);
  line->Vertices().Add(xW, yW, 0);
  lines_.push_back(line);
  auto marker = d.Graphics().AddPoint(xW, yW, 0);
  if (auto view = d.ActiveView()) pixelSize_ = PixelSize(*view);
  marker->SetPenColor(kMarkerColour);
  SetPointSize(*marker, kMarkerPixels * pixelSize_);
  points_.push_back(marker);
  RedrawOutline();
}

void WFDragOutline::DragRemoveVector(int32_t ind) {
  if (ind < 0 || ind > LastVector()) return;
  RedrawOutline();
  for (const auto& g : {lines_[ind], points_[ind]})
    if (g && g->InDrawing() && !g->Deleted()) g->Delete();
  lines_.erase(lines_.begin() + ind);
  points_.erase(points_.begin() + ind);
}

void WFDragOutline::SetEnd(host::Graphic& line, double x, double y, double z) const {
  auto end = line.Vertices().Item(1);
  end->SetX(x), end->SetY(y), end->SetZ(z);
  line.SetPenColor(clrDrag);
}

void WFDragOutline::DragContinue(const host::View& view, int32_t x, int32_t y) {
  if (lines_.empty()) return;
  const host::Point3 v = view.WindowToView(x, y);
  const host::Point3 at = view.ViewToWorld({v.x, v.y, 0});
  RedrawOutline();
  const auto base = lines_.back()->Vertices().Item(0);
  dx = at.x - base->X();
  dy = at.y - base->Y();
  const double dz = at.z - base->Z();
  SetEnd(*lines_.back(), at.x, at.y, at.z);
  for (size_t i = 0; i + 1 < lines_.size(); ++i) {
    const auto b = lines_[i]->Vertices().Item(0);
    SetEnd(*lines_[i], b->X() + dx, b->Y() + dy, b->Z() + dz);
  }
  UpdateCopyMarkers(kMarkerPixels * pixelSize_);
  RedrawOutline();
}

void WFDragOutline::DragContinueEx() {
  for (const auto& line : lines_) line->SetPenColor(clrDrag);
  UpdateCopyMarkers(kMarkerPixels * pixelSize_);
  RedrawOutline();
}

void WFDragOutline::DragOffset(double offsetX, double offsetY) {
  if (lines_.empty()) return;
  RedrawOutline();
  for (const auto& line : lines_) {
    const auto b = line->Vertices().Item(0);
    SetEnd(*line, b->X() + offsetX, b->Y() + offsetY, b->Z());
  }
  UpdateCopyMarkers(kMarkerPixels * pixelSize_);
  RedrawOutline();
}

void WFDragOutline::Hide() {
  if (lines_.empty()) return;
  RedrawOutline();
  for (const auto& line : lines_) line->SetVisible(false);
}

void WFDragOutline::Show() {
  bool changed = false;
  for (const auto& line : lines_)
    if (!line->Visible()) {
      line->SetVisible(true);
      changed = true;
    }
  if (changed) RedrawOutline();
}

// Redraws the visible lines and re-sizes the base markers when a zoom changed the pixel
// size; each marker is redrawn while it has the larger of its two sizes.
void WFDragOutline::RedrawOutline() {
  if (lines_.empty()) return;
  for (const auto& line : lines_)
    if (line->Visible()) line->Draw();
  auto d = lines_.front()->Drawing();
  auto view = d ? d->ActiveView() : nullptr;
  if (!view) return;
  const double p = PixelSize(*view);
  if (p == pixelSize_) return;
  pixelSize_ = p;
  const double size = kMarkerPixels * p;
  for (const auto& marker : points_) {
    const com::Variant old = marker->Properties().Get(kPointSize);
    const bool shrinking = !old.IsEmpty() && old.ToDouble() > size;
    if (shrinking) marker->Draw();
    SetPointSize(*marker, size);
    if (!shrinking) marker->Draw();
  }
}

void WFDragOutline::UpdateCopyMarkers(double pointSize) {
  const bool rebuild = nRows != rowsShown_ || nCols != colsShown_ || LastVector() != lastShown_;
  for (const auto& line : lines_) BuildCopyMarkers(*line, pointSize, rebuild);
  rowsShown_ = nRows;
  colsShown_ = nCols;
  lastShown_ = LastVector();
}

// Rebuilt after the counts or the vectors changed; otherwise the markers made last time
// move in place, so a pointer move makes no graphics.
void WFDragOutline::BuildCopyMarkers(host::Graphic& line, double pointSize, bool rebuild) const {
  const auto b = line.Vertices().Item(0), e = line.Vertices().Item(1);
  const auto positions = CopyPositions({b->X(), b->Y()}, {e->X(), e->Y()}, nRows, nCols);
  host::Graphics& children = line.Graphics();
  if (rebuild) {
    while (children.Count() > 0) children.Item(children.Count() - 1)->Delete();
    for (const auto& p : positions) {
      auto marker = children.AddPoint(p.x, p.y, 0);
      marker->SetPenColor(kMarkerColour);
      SetPointSize(*marker, pointSize);
    }
    return;
  }
  for (int32_t i = 0; i < children.Count() && static_cast<size_t>(i) < positions.size(); ++i) {
    auto marker = children.Item(i);
    auto v = marker->Vertices().Item(0);
    v->SetX(positions[i].x), v->SetY(positions[i].y);
    SetPointSize(*marker, pointSize);
  }
}

}  // namespace arraycopycmd
