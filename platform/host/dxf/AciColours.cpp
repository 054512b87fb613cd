// The standard 256-colour table of DXF colour indices (ACI) as RGB values. Indices 1 to 9
// are named colours; 10 to 249 run through 24 hues 15° apart, ten entries per hue: five
// brightness levels, each fully and half saturated; 250 to 255 are greys.
#include <cmath>

#include "DxfImport.h"

namespace host {

namespace {

constexpr int32_t kNamed[10] = {0,        0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
constexpr int kLevels[5] = {255, 165, 127, 76, 38};
constexpr int32_t kGreys[6] = {0x333333, 0x505050, 0x696969, 0x828282, 0xBEBEBE, 0xFFFFFF};

// One channel of a hue that peaks at `centre` degrees.
int Channel(double hue, double centre, double value, double least) {
  double d = std::fabs(std::fmod(hue - centre + 540.0, 360.0) - 180.0);
  double f = d <= 60 ? 1 : d <= 120 ? (120 - d) / 60 : 0;
  return static_cast<int>(std::floor(least + (value - least) * f));
}

}  // namespace

int32_t AciToRgb(int aci) {
  if (aci < 1 || aci > 255) return 0;
  if (aci < 10) return kNamed[aci];
  if (aci >= 250) return kGreys[aci - 250];
  const int k = (aci - 10) / 10, j = (aci - 10) % 10;
  const double hue = 15.0 * k, value = kLevels[j / 2];
  const double least = j % 2 == 1 ? value / 2 : 0;
  return (Channel(hue, 0, value, least) << 16) | (Channel(hue, 120, value, least) << 8) |
         Channel(hue, 240, value, least);
}

int32_t AciToPen(int aci) {
  constexpr int kContrastIndex = 7;
  if (aci == kContrastIndex) return 0;
  const int32_t rgb = AciToRgb(aci);
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace host
