#pragma once
// Texts in the commands' tests: their letters laid out from the shipped font while a
// TextLayout lives, and a point of a view's pixel grid on a text's first letter, where a
// click picks the text.
#include <cmath>

#include "Graphic.h"
#include "HitTest.h"
#include "HostText.h"

namespace cmdkit::testing {

struct TextLayout {
  TextLayout() { hosttext::Register(); }
  ~TextLayout() { hosttext::Unregister(); }
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;
};

// The text shows its letters, and the first letter's first point, on the pixel grid of
// `pixel` drawing units, is answered.
inline host::Point3 OnLetter(const host::GraphicPtr& text, double pixel) {
  text->SetProperty("TextMode", int32_t{3});
  text->Update();
  auto v = text->Graphics().Item(0)->Vertices().Item(0);
  return {std::round(v->X() / pixel) * pixel, std::round(v->Y() / pixel) * pixel, 0};
}

}  // namespace cmdkit::testing
