#pragma once
// Palettes: dockable windows that deliverables register in their registration function.
// IPalette stands for the six exports of a palette library.
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hostwin {

class IPalette {
 public:
  virtual ~IPalette() = default;
  virtual std::string Name() = 0;
  virtual std::string Description() { return {}; }
  virtual QPixmap Picture(bool large) { return {}; }
  virtual int32_t HelpID() { return 0; }
  // The first-run hook: called once, before the first window.
  virtual void Query() {}
  // The palette's window as a child of `parent`, or null on failure.
  virtual QWidget* CreateWindow(QWidget* parent, int32_t id) = 0;
};

// The palette list, in registration order.
void RegisterPalette(std::shared_ptr<IPalette> palette);
const std::vector<std::shared_ptr<IPalette>>& Palettes();
// Empties the list (tests).
void ClearPalettes();

}  // namespace hostwin
