#pragma once
// The strokes of a text and the engraving toolpath along them. A text becomes one chain of
// lines: drawn strokes (UpDown 1) and the jumps between them (UpDown 0). The toolpath runs
// the chain at every depth level, lifting to the clear plane for every jump and travelling
// over the rapid plane between texts and levels.
#include <vector>

#include "ContourRecords.h"
#include "Graphic.h"

namespace textmill {

// Kind code of an auxiliary child of a laid-out text, which carries no stroke.
inline constexpr int32_t kAuxiliaryKind = 14;

// The strokes of one contour graphic: its letter children (every child but the auxiliary
// ones), each read as its vertices with their pen flags; a "TEXT" that presents no letters
// (any "TextMode" but 3) gives the letters laid out from its text, height, angle and
// insertion point. A graphic without letters gives an empty list. Reads the drawing only:
// nothing is made or changed.
void ReadTextContour(const host::Graphic& text, geometry::Contour& strokes);

struct TextPathValues {
  double rapidZ = 0;           // R: between texts and levels
  double clearZ = 0;           // C: jumps between strokes, entries
  double toolDiameter = 0;     // D: the zig-zag ramp's leg length
  std::vector<double> levels;  // Z0 > Z1 > ... below the material top
  bool zigZag = false;         // ramp entry instead of a plunge
};

enum class TextPathResult { Made, NoStrokes, TooManyLegs };

// The toolpath over the stroke chains of the texts, in order. NoStrokes when a chain has no
// drawn stroke (or there is no chain or no level); TooManyLegs when one ramp would need more
// than the engines' largest count of legs. `path` is left empty on failure.
TextPathResult MakeTextPath(const std::vector<geometry::Contour>& texts,
                            const TextPathValues& values, geometry::Contour& path);

}  // namespace textmill
