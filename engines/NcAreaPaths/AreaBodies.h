#pragma once
// Pieces of the area engines' removed-material bodies.
#include <vector>

#include "Drawing.h"
#include "Graphic.h"

namespace solids {
class Boolean3D;
}

namespace sidemill {

// The body with every piece united (or cut out) in one boolean of the server, the result
// checked once: one boolean per island or boss checks and measures the whole growing body
// each time. Without a body, the first piece is the body; the body as it was when the
// server gives nothing; a boolean that fails raises its failure. Consumed operands are
// deleted.
host::GraphicPtr CombineAll(solids::Boolean3D& server, host::GraphicPtr body,
                            const std::vector<host::GraphicPtr>& pieces, bool subtract);

// The free graphic that holds a body's scratch pieces, deleted with them when it goes,
// whether the body was made or its building failed.
class ScratchOwner {
 public:
  explicit ScratchOwner(host::Drawing& drawing) : owner_(drawing.AddFreeGraphic("GRAPHIC", 7)) {}
  ~ScratchOwner() {
    if (owner_->InDrawing()) owner_->Delete();
  }
  ScratchOwner(const ScratchOwner&) = delete;
  ScratchOwner& operator=(const ScratchOwner&) = delete;
  host::Graphics& Graphics() { return owner_->Graphics(); }

 private:
  host::GraphicPtr owner_;
};

}  // namespace sidemill
