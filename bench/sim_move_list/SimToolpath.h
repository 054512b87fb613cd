#pragma once
// The toolpath the simulator benchmarks read and play: an operation whose "Trajectory"
// alternates red feed lines and quarter-circle arcs, each move starting where the one
// before ends.
#include <cmath>

#include "Drawing.h"
#include "Graphic.h"

namespace benchsim {

inline host::GraphicPtr MakeOperation(host::Drawing& drawing, int moves) {
  auto op = drawing.Graphics().Add(7, "GRAPHIC");
  auto path = op->Graphics().Add(7, "GRAPHIC");
  path->SetName("Trajectory");
  double x = 0, y = 0;
  for (int i = 0; i < moves; ++i) {
    if (i % 2 == 0) {
      auto line = path->Graphics().Add(11);
      line->Vertices().Add(x, y, 0);
      line->Vertices().Add(x + 1, y, 0);
      line->SetPenColor(255);
      x += 1;
    } else {
      // A quarter circle of radius 1 about (x, y + 1) from (x, y) to (x + 1, y + 1).
      auto arc = path->Graphics().Add("ARC");
      arc->Vertices().Add(x, y + 1, 0);
      arc->Vertices().Add(x, y, 0);
      arc->Vertices().Add(x + 1, y + 1, 0);
      arc->Vertices().Add(x + std::sqrt(0.5), y + 1 - std::sqrt(0.5), 0);
      x += 1;
      y += 1;
    }
  }
  return op;
}

}  // namespace benchsim
