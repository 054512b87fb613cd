#pragma once
// The tool store's pictures, drawn rather than shipped: the dialog's icon (214), the
// magnifier of "&F" (215) and the strip of tool-kind images of the tree (219), 16 pixels a
// cell, where cell 43 marks a group of tool kinds and cell 32 a tool table.
#include <QIcon>
#include <QPixmap>

namespace nctooldbui {

inline constexpr int kIconToolStore = 214, kIconFind = 215, kBitmapToolKinds = 219;
inline constexpr int kImageTable = 32, kImageGroup = 43;

// Icon 214 or 215; a null icon for any other id.
QIcon ToolStoreIcon(int id);
// Bitmap 219: 44 cells of 16 by 16 pixels; what is white in it is transparent.
const QPixmap& ToolKindsStrip();
// One cell of the strip; a null icon outside it.
QIcon ToolKindImage(int index);

}  // namespace nctooldbui
