#pragma once
// The preview of a chain of tool positions: a polyline through the picked positions whose
// last vertex follows the pointer, coloured by where the moving plane lies. It is a
// graphic of the drawing only while the chain is entered, and never part of an undo step.
#include <cstdint>
#include <memory>

#include "Drawing.h"

namespace toolmovecmd {

// The preview pens (0x00BBGGRR).
inline constexpr int32_t kPreviewYellow = 0x00FFFF;     // moving at the rapid plane
inline constexpr int32_t kPreviewLightCyan = 0xFFFF00;  // above the material top
inline constexpr int32_t kPreviewLightRed = 0x0000FF;   // at or into the material

// The pen of a move at `moveZ`: the rapid plane first, then above the top or not.
int32_t PreviewColour(double moveZ, double rapidZ, double topZ);

class MovePreview {
 public:
  ~MovePreview() { Remove(); }
  bool Exists() const { return line_ != nullptr; }
  int32_t VertexCount() const;
  const host::GraphicPtr& Line() const { return line_; }

  // A picked position: the first makes the line (the position and the end that follows the
  // pointer); later ones add a vertex.
  void AddPoint(host::Drawing& d, const host::Point3& at, int32_t colour);
  // The end that follows the pointer moves to `at`.
  void Follow(const host::Point3& at);
  void Recolour(int32_t colour);
  // Takes the last picked position back; with two vertices left the line goes.
  void StepBack();
  // The line leaves the drawing.
  void Remove();

 private:
  host::GraphicPtr line_;
};

}  // namespace toolmovecmd
