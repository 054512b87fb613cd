#pragma once
// The protocol between the palette and the setup panel of a running CAM command. The
// command hands its panel window to the palette (the event site's OnSetCustomPanel); the
// palette shows it in its lower pane, tells it to apply or drop its edits, and hears from
// it whether edits are pending. No window toolkit appears here: the panel's widget
// implements this interface beside its own widget class.
#include <cstdint>
#include <functional>

namespace setuppanel {

// Commands the palette gives the panel.
inline constexpr int32_t kApply = 1;  // apply the edits (the palette's Apply)
inline constexpr int32_t kDrop = 2;   // drop the edits (the palette's Reset)
inline constexpr int32_t kToolChanged =
    4;  // the command's tool changed, or its awaited tool started

// What the panel reports to the palette.
inline constexpr int32_t kChangesPending = 0;
inline constexpr int32_t kNoChanges = -1;

class ISetupPanel {
 public:
  virtual ~ISetupPanel() = default;
  // A command of the palette (kApply, kDrop or kToolChanged).
  virtual void PaletteCommand(int32_t command) = 0;
  // The palette's ear: the panel calls it with kChangesPending or kNoChanges. An empty
  // function detaches the palette.
  virtual void SetChangeReport(std::function<void(int32_t)> report) = 0;
};

}  // namespace setuppanel
