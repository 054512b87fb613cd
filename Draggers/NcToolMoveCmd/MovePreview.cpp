// The preview polyline of the tool-move command.
#include "MovePreview.h"

namespace toolmovecmd {

namespace {

// The host's kind code of an outline graphic.
constexpr int32_t kOutlineKind = 11;

}  // namespace

int32_t PreviewColour(double moveZ, double rapidZ, double topZ) {
  if (moveZ == rapidZ) return kPreviewYellow;
  return moveZ > topZ ? kPreviewLightCyan : kPreviewLightRed;
}

int32_t MovePreview::VertexCount() const { return line_ ? line_->Vertices().Count() : 0; }

void MovePreview::AddPoint(host::Drawing& d, const host::Point3& at, int32_t colour) {
  if (!line_ || !line_->InDrawing()) {
    line_ = d.Graphics().Add(kOutlineKind);
    line_->SetPenColor(colour);
    line_->Vertices().Add(at.x, at.y, at.z);
    line_->Vertices().Add(at.x, at.y, at.z);
    line_->Draw();
    return;
  }
  // The end that followed the pointer stays at the picked position; a new end follows.
  auto& v = line_->Vertices();
  auto last = v.Item(v.Count() - 1);
  last->SetX(at.x), last->SetY(at.y), last->SetZ(at.z);
  v.Add(at.x, at.y, at.z);
  line_->Draw();
}

void MovePreview::Follow(const host::Point3& at) {
  if (!line_) return;
  auto& v = line_->Vertices();
  auto last = v.Item(v.Count() - 1);
  last->SetX(at.x), last->SetY(at.y), last->SetZ(at.z);
  line_->Draw();
}

void MovePreview::Recolour(int32_t colour) {
  if (!line_ || line_->PenColor() == colour) return;
  line_->SetPenColor(colour);
  line_->Draw();
}

void MovePreview::StepBack() {
  if (!line_) return;
  auto& v = line_->Vertices();
  if (v.Count() <= 2) return Remove();
  v.Remove(v.Count() - 1);
  line_->Draw();
}

void MovePreview::Remove() {
  if (!line_) return;
  if (line_->InDrawing() && !line_->Deleted()) line_->Delete();
  line_.reset();
}

}  // namespace toolmovecmd
