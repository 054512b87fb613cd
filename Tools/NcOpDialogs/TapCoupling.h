#pragma once
// The values behind the tap editors: the tapping panel, the tapping-head panel and the
// hole Feed / Speed page. A tap's spindle speed is its feed times the threads per drawing
// unit, and a tapping head retracts at its insertion feed times the head's ratio.
//
// A load shows what is stored: it couples nothing, lowers nothing and tells nobody. The
// coupling and the machine-limit check run on the user's edits, on Recalculate and on a
// change of tool. The one exception is the head's retraction feed, which is physical (the
// head sets it) and which the engine reads: a load shows insertion × ratio.
#include <cstdint>
#include <optional>
#include <string>

#include "StoreAccess.h"

namespace opdialogs::taps {

// What the editors read from a tool.
struct TapTool {
  double feed = 0, speed = 0;
  std::optional<double> pitch;  // CAM_ToolPitch; nothing when empty
  std::string measure;          // "Measure"
  double retractionRatio = 0;   // CAM_ToolTHRetractionRatio (tapping heads)
};

// The tool at a position of the job's current tool set; nothing when there is none.
std::optional<TapTool> ReadTapTool(int32_t toolNumber);
// The same of a store tool (a null tool reads as zeros).
TapTool TapToolOf(const ToolPtr& tool);
// The drawing's linear unit name: "in" or "mm".
std::string DrawingUnitName();

// Recompute-mask bits of the panels.
inline constexpr uint32_t kMaskSpeedFactor = 0x01, kMaskFeedFactor = 0x02, kMaskSpeed = 0x10,
                          kMaskFeed = 0x20, kMaskPitch = 0x1000, kMaskAll = 0xFFFF;

// Base values of a panel: the tool's feed and speed times the tool set's factors (a
// factor not above 0 counts as 1).
struct ToolSetFactors {
  double speed = 1, feed = 1;
};
ToolSetFactors ReadToolSetFactors();

// What the tapping and tapping-head panels share: the feed (the tapping head's insertion
// feed) and speed, the tool's base values, the threads per unit and the recompute mask.
class TapModel {
 public:
  virtual ~TapModel() = default;
  double feed = 0, speed = 0;
  double baseFeed = 0, baseSpeed = 0;
  std::optional<double> threadsPerUnit;
  uint32_t mask = kMaskAll;

  // The tool's base values and threads per unit (never the shown feed and speed).
  virtual void LoadTool(const TapTool& tool, const ToolSetFactors& f,
                        const std::string& drawingUnit);
  // The user typed: the other value follows when the tool has a pitch.
  void FeedTyped(double value);
  void SpeedTyped(double value);
  // A change of tool: the bits still set take the tool's values, then the coupling.
  void ToolChanged(const TapTool& tool, const ToolSetFactors& f, const std::string& drawingUnit);
  // Recalculate: the calculator's values, the coupling (speed from feed), mask reset.
  void Recalculated(double newFeed, double newSpeed);
  // Lowers the values to the machine's limits (kind "Threading"); true when nothing was
  // lowered.
  virtual bool CheckLimits();
  double SpeedFactor() const;
  double FeedFactor() const;

 protected:
  // Keeps what depends on the feed in step (nothing here).
  virtual void Follow() {}
};

// The tapping panel.
class TapPanelModel : public TapModel {
 public:
  int32_t cycle = -1;  // 0 "G74", 1 "G84"
  // The stored values, as they are.
  void Load(double storedFeed, double storedSpeed, int32_t storedCycle);
};

// The tapping-head panel and page; `feed` is the insertion feed.
class TapHeadModel : public TapModel {
 public:
  double retraction = 0, ratio = 1.0;
  int32_t direction = -1;

  // The stored values; the retraction feed becomes insertion × ratio.
  void Load(double storedSpeed, double storedInsertion, int32_t storedDirection);
  void LoadTool(const TapTool& tool, const ToolSetFactors& f,
                const std::string& drawingUnit) override;
  // Holds the larger feed to the machine's Z limit while keeping the ratio, and the speed
  // to its limit; true when nothing was lowered.
  bool CheckLimits() override;

 protected:
  void Follow() override;
};

// The hole Feed / Speed page: the tool's values beside the operation's, the factors
// (tool ÷ operation), and the pitch coupling of taps.
class HoleFeedSpeedModel {
 public:
  double toolFeed = 0, toolSpeed = 0;
  double feed = 0, speed = 0;
  double feedFactor = 1, speedFactor = 1;
  std::optional<double> threadsPerUnit;
  bool typedFeed = false, typedSpeed = false;

  // Negative values are refused (false); the caller shows 57369.
  bool FeedTyped(double value);
  bool SpeedTyped(double value);
  // Another tool on the General page: the operation values follow unless typed.
  void ToolChanged(double newToolFeed, double newToolSpeed);
  void Recalculated(double newFeed, double newSpeed);
  // Kind "Threading" with a pitch, else "Drilling"; true when nothing was lowered.
  bool CheckLimits();
  void UpdateFactors();
};

}  // namespace opdialogs::taps
