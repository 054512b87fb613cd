#pragma once
// The lathe commands' preview graphics (cut line, thread line, markers, hatched sides):
// hidden and redrawn before they change or go, shown and redrawn after.
#include <cstdint>

#include "Graphic.h"

namespace lathecmd {

// The numeric kind of a plain graphic that takes vertices and children.
inline constexpr int32_t kPreviewKind = 11;

void HidePreview(host::Graphic& g);
void ShowPreview(host::Graphic& g);
// Hides and deletes a live preview; the pointer is emptied either way.
void DeletePreview(host::GraphicPtr& g);

}  // namespace lathecmd
