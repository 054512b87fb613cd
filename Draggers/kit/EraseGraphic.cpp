/*
 * Erases a graphic, emptying the caller's reference first so it stays cleared if a host call
 * throws.
 */
#include "EraseGraphic.h"

namespace cmdkit {

void EraseGraphic(host::GraphicPtr& g) {
  host::GraphicPtr gone = std::move(g);
  g.reset();
  if (!gone || gone->Deleted() || !gone->InDrawing()) return;
  gone->SetVisible(false);
  gone->Draw();
  gone->Delete();
}

}  // namespace cmdkit
