#pragma once
// The palette's own pictures: line drawings (SVG) or bitmaps (PNG) in the library's Qt
// resources, known by the numbers its windows use. Strips hold one cell per picture, left
// to right.
#include <QPixmap>
#include <QSize>
#include <string_view>
#include <vector>

namespace ncpanel {

namespace picture {
inline constexpr int kTree = 219;            // the job tree's pictures
inline constexpr int kViewBar = 1002;        // the view toolbar's buttons
inline constexpr int kOperationsBar = 1006;  // the operations toolbar's buttons
inline constexpr int kTreeMarker = 1045;     // the arrow beside the selected operation
inline constexpr int kNoGeometry = 1049;     // a tool without a geometry picture of its own
// Lathe tools without a geometry picture of their own, by kind: the insert on its holder.
inline constexpr int kLatheTurning = 1052;
inline constexpr int kLatheGroove = 1053;
inline constexpr int kLatheThread = 1054;
inline constexpr int kLatheCut = 1055;
inline constexpr int kLatheDrill = 1056;
inline constexpr int kSmall = 2000;          // the palette's own picture, small
inline constexpr int kLarge = 2001;          // the palette's own picture, large
inline constexpr int kToolKinds = 2003;      // the tools box's tool-kind pictures
}  // namespace picture

inline constexpr QSize kTreeCellSize(16, 16);
inline constexpr QSize kButtonCellSize(16, 15);

// The picture that stands for a tool's geometry where the tool has no picture of its own:
// a lathe tool's kind by its type ("Lathe", "Lathe Tool") and sub-type ("Turning", "Groove",
// "Threading", "Cut", "Twist Drill"), else the milling cutter of kNoGeometry.
int GeometryStandIn(std::string_view toolType, std::string_view subType);

// The picture of that number; null when the resources hold none. A line drawing is drawn
// at `scale` device pixels to a pixel (0: the screen's), its pixmap's device pixel ratio
// set to it, so it is crisp on a high-density screen; a bitmap keeps its own pixels.
QPixmap LoadPicture(int id, qreal scale = 0);

// The picture of that number cut into cells of `cell` (in pixels) from the left, as many
// as fit whole, each at the picture's scale, white being transparent in a bitmap without
// its own transparency; empty when there is no such picture.
std::vector<QPixmap> PictureCells(int id, QSize cell, qreal scale = 0);

}  // namespace ncpanel
