/*
 * Holds the process-wide palette list, which grows in registration order, and a borrowed pointer
 * to the docking host.
 */
#include "Palette.h"

namespace hostwin {

namespace {
std::vector<std::shared_ptr<IPalette>>& List() {
  static std::vector<std::shared_ptr<IPalette>> list;
  return list;
}
}  // namespace

namespace {
IPaletteHost* g_host = nullptr;
}

IPaletteHost* PaletteHost() {
  return g_host;
}
void SetPaletteHost(IPaletteHost* host) {
  g_host = host;
}

void RegisterPalette(std::shared_ptr<IPalette> palette) {
  // A null palette is dropped, so loops over the list call each entry unchecked.
  if (palette) List().push_back(std::move(palette));
}

const std::vector<std::shared_ptr<IPalette>>& Palettes() {
  return List();
}

void ClearPalettes() {
  List().clear();
}

}  // namespace hostwin
