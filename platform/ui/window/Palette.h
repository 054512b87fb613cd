#pragma once
// Palettes: dockable windows that deliverables register in their registration function.
// IPalette stands for the six exports of a palette library.
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hostwin {

class IPalette {
 public:
  virtual ~IPalette() = default;
  virtual std::string Name() = 0;
  virtual std::string Description() { return {}; }
  virtual QPixmap Picture(bool large) { return {}; }
  virtual int32_t HelpID() { return 0; }
  // The first-run hook: called once, before the first window; the palette's version.
  virtual double Query() { return 0; }
  // The palette's window as a child of `parent`, or null on failure.
  virtual QWidget* CreateWindow(QWidget* parent, int32_t id) = 0;
  // The name the palette shows a property of that key under; empty when it has none.
  virtual std::string PropertyName(std::string_view key) { return {}; }
  // The name the palette gives one of its components by an internal name (an engine, a
  // command, an operation word); empty when the name is none of its own.
  virtual std::string ComponentName(std::string_view name) { return {}; }
  // The text the palette shows a value of that key as, when it differs from the value's own
  // text; empty otherwise.
  virtual std::string ValueText(std::string_view key, std::string_view value) { return {}; }
};

// What a palette may ask of the window that docks it.
class IPaletteHost {
 public:
  virtual ~IPaletteHost() = default;
  // Applies the dock layout "<CAM folder>/config/<name>.cfg" (dock areas and widths),
  // keeping the window's current state first under the settings value "Before_CAM";
  // false, with nothing changed, when the name or its file is not usable.
  virtual bool ApplyLayout(const std::string& name) = 0;
  // Runs `ask` once the window is on the screen: at once when it shows already, else when
  // it first shows, so that a question asked at the start stands over the window it is
  // about rather than over an empty screen.
  virtual void WhenShown(std::function<void()> ask) { ask(); }
  // Shows a short report that needs no answer on the window's status line ("G-code saved
  // to ..."); nothing where there is no status line.
  virtual void ReportStatus(const std::string& text) {}
};
// The window that docks the palettes, or null.
IPaletteHost* PaletteHost();
void SetPaletteHost(IPaletteHost* host);

// The palette list, in registration order.
void RegisterPalette(std::shared_ptr<IPalette> palette);
const std::vector<std::shared_ptr<IPalette>>& Palettes();
// Empties the list (tests).
void ClearPalettes();

}  // namespace hostwin
