// The preview graphics' show, hide and delete.
#include "Previews.h"

#include <utility>

namespace lathecmd {

void HidePreview(host::Graphic& g) {
  g.SetVisible(false);
  g.Draw();
}

void ShowPreview(host::Graphic& g) {
  g.SetVisible(true);
  g.Draw();
}

void DeletePreview(host::GraphicPtr& g) {
  auto gone = std::exchange(g, nullptr);
  if (!gone || gone->Deleted() || !gone->InDrawing()) return;
  HidePreview(*gone);
  gone->Delete();
}

}  // namespace lathecmd
