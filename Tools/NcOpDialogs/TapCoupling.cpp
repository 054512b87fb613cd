/*
 * Keeps a tap's feed and spindle speed tied together through the threads per drawing unit while
 * the user types, recalculates or changes the tool. Tool and tool-set properties are first read
 * into plain structs, and the models then work on those numbers alone. Mask bits (panels) or typed
 * flags (hole page) remember which values the user owns, so that a new tool does not overwrite
 * them. Limit checks go through the one checker shared by the setup dialogs, which may change the
 * values handed to it.
 */
#include "TapCoupling.h"

#include <cmath>

#include "FamilyRules.h"
#include "HostHelpers.h"
#include "OpDialogsTexts.h"
#include "StoreAccess.h"
#include "TryConvert.h"

namespace opdialogs::taps {

namespace {

// An unreadable, infinite or NaN value counts as missing, so callers choose their own fallback.
// Errors other than a failed conversion pass on to the caller.
std::optional<double> NumberOf(const ToolPtr& tool, const char* name) {
  com::Variant v;
  if (!GetToolProperty(tool, name, v)) return std::nullopt;
  try {
    const double d = v.ToDouble();
    if (std::isfinite(d)) return d;
  } catch (const com::ComError& e) {
    if (!IsConversionFailure(e)) throw;
    // None, as a missing one; the user learns why the panel shows none.
    ReportFailure(std::string("The tool's \"") + name + "\" could not be read", e);
  }
  return std::nullopt;
}

// A factor of 0, -2 or NaN gives 1.0, which leaves the tool's value unscaled. Unlike NumberOf, a
// failed conversion is not reported.
double FactorOf(const ToolSetPtr& set, const char* name) {
  com::Variant v;
  if (!GetToolSetProperty(set, name, v)) return 1.0;
  try {
    const double d = v.ToDouble();
    return std::isfinite(d) && d > 0 ? d : 1.0;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return 1.0;
  }
}

// The threading check of the tap panels: the feed and the speed, no Z feed.
bool CheckFeedSpeed(const char* kind, double& feed, double& speed) {
  double zFeed = 1e-6;
  return FeedSpeedChecker().CheckCNCFeedSpeed(kind, feed, zFeed, speed, 0,
                                              str::kFeedSpeedOverMachine) != 0;
}

}  // namespace

std::optional<TapTool> ReadTapTool(int32_t toolNumber) {
  auto store = CreateJobStore();
  auto tool = ToolSetGetToolByPosition(JobStoreGetToolSet(store), toolNumber);
  if (!tool) return std::nullopt;
  return TapToolOf(tool);
}

TapTool TapToolOf(const ToolPtr& tool) {
  TapTool t;
  t.feed = NumberOf(tool, "Feed").value_or(0);
  t.speed = NumberOf(tool, "Speed").value_or(0);
  // Stays optional, because a missing pitch is what switches the feed and speed coupling off.
  t.pitch = NumberOf(tool, "CAM_ToolPitch");
  t.retractionRatio = NumberOf(tool, "CAM_ToolTHRetractionRatio").value_or(0);
  com::Variant m;
  if (GetToolProperty(tool, "Measure", m)) t.measure = m.IsString() ? m.StringRef() : m.ToString();
  return t;
}

std::string DrawingUnitName() {
  return common::GetCurrentDrawingUnits(nullptr);
}

ToolSetFactors ReadToolSetFactors() {
  auto set = JobStoreGetToolSet(CreateJobStore());
  if (!set) return {};
  // Speed comes first, as in the struct; both are doubles, so a swap would compile unnoticed.
  return {FactorOf(set, "CAM_SpeedFactor"), FactorOf(set, "CAM_FeedFactor")};
}

// ---- the tap panels

void TapModel::LoadTool(const TapTool& tool, const ToolSetFactors& f,
                        const std::string& drawingUnit) {
  // With a tool speed of 400 and a factor of 1.5 the base is 600, or 400 when the factor's bit is
  // clear.
  baseSpeed = tool.speed * ((mask & kMaskSpeedFactor) ? f.speed : 1.0);
  baseFeed = tool.feed * ((mask & kMaskFeedFactor) ? f.feed : 1.0);
  threadsPerUnit = rules::ThreadsPerUnit(tool.pitch, tool.measure, drawingUnit);
}

void TapModel::FeedTyped(double value) {
  feed = value;
  mask &= ~kMaskFeed;
  // At 20 threads per unit a typed feed of 2 gives speed 40. Both bits are cleared then, since
  // both values now stem from the user; without a pitch the speed keeps its bit.
  if (threadsPerUnit) {
    speed = value * *threadsPerUnit;
    mask &= ~kMaskSpeed;
  }
  Follow();
}

void TapModel::SpeedTyped(double value) {
  speed = value;
  mask &= ~kMaskSpeed;
  if (threadsPerUnit) {
    feed = value / *threadsPerUnit;
    mask &= ~kMaskFeed;
  }
  Follow();
}

void TapModel::ToolChanged(const TapTool& tool, const ToolSetFactors& f,
                           const std::string& drawingUnit) {
  // Must run first: the coupling below needs the new tool's threads per unit.
  LoadTool(tool, f, drawingUnit);
  if (mask & kMaskSpeed) speed = tool.speed;
  if (mask & kMaskFeed) feed = tool.feed;
  // Feed wins over speed: a tool with feed 25, speed 600 and 20 threads per unit shows 500.
  if (threadsPerUnit) speed = feed * *threadsPerUnit;
  Follow();
}

void TapModel::Recalculated(double newFeed, double newSpeed) {
  feed = newFeed;
  speed = threadsPerUnit ? newFeed * *threadsPerUnit : newSpeed;
  mask = kMaskAll;
  Follow();
}

bool TapModel::CheckLimits() {
  return CheckFeedSpeed("Threading", feed, speed);
}
double TapModel::SpeedFactor() const {
  return rules::SafeFactor(baseSpeed, speed);
}
double TapModel::FeedFactor() const {
  return rules::SafeFactor(baseFeed, feed);
}

void TapPanelModel::Load(double storedFeed, double storedSpeed, int32_t storedCycle) {
  feed = storedFeed;
  speed = storedSpeed;
  cycle = storedCycle;
}

// ---- tapping head

void TapHeadModel::Load(double storedSpeed, double storedInsertion, int32_t storedDirection) {
  // Speed precedes feed here, the reverse of TapPanelModel::Load.
  speed = storedSpeed;
  feed = storedInsertion;
  direction = storedDirection;
  Follow();
}

void TapHeadModel::LoadTool(const TapTool& tool, const ToolSetFactors& f,
                            const std::string& drawingUnit) {
  TapModel::LoadTool(tool, f, drawingUnit);
  // A head without a ratio retracts at the insertion feed.
  ratio = tool.retractionRatio > 0 ? tool.retractionRatio : 1.0;
  Follow();
}

void TapHeadModel::Follow() {
  // Both Load and LoadTool end here, so the retraction feed comes out right whichever runs last.
  retraction = feed * ratio;
}

bool TapHeadModel::CheckLimits() {
  auto& checker = FeedSpeedChecker();
  // The checker works on this model's own members through these pointers. It outlives the call, so
  // they are withdrawn after the check; otherwise it would keep addresses inside a model that may
  // be gone.
  checker.SetRetractionInsertionFeed(&retraction, &feed, &ratio);
  double placeholder = 1e-6;
  const bool ok = checker.CheckCNCFeedSpeed("Threading", placeholder, retraction, speed, 0,
                                            str::kFeedSpeedOverMachine) != 0;
  checker.SetRetractionInsertionFeed(nullptr, nullptr, nullptr);
  return ok;
}

// ---- hole Feed / Speed page

bool HoleFeedSpeedModel::FeedTyped(double value) {
  if (value < 0) return false;
  typedFeed = true;
  feed = value;
  if (threadsPerUnit) speed = value * *threadsPerUnit;
  UpdateFactors();
  return true;
}

bool HoleFeedSpeedModel::SpeedTyped(double value) {
  if (value < 0) return false;
  typedSpeed = true;
  speed = value;
  if (threadsPerUnit) feed = value / *threadsPerUnit;
  UpdateFactors();
  return true;
}

void HoleFeedSpeedModel::ToolChanged(double newToolFeed, double newToolSpeed) {
  toolFeed = newToolFeed;
  toolSpeed = newToolSpeed;
  // One typed value holds both, since the other may have been derived from it.
  if (!typedFeed && !typedSpeed) {
    feed = toolFeed;
    speed = toolSpeed;
  }
  UpdateFactors();
}

// Takes both values uncoupled and leaves the typed flags set, so a later tool change still keeps
// the operation's values.
void HoleFeedSpeedModel::Recalculated(double newFeed, double newSpeed) {
  feed = newFeed;
  speed = newSpeed;
  UpdateFactors();
}

bool HoleFeedSpeedModel::CheckLimits() {
  const bool ok = CheckFeedSpeed(threadsPerUnit ? "Threading" : "Drilling", feed, speed);
  // The check may have lowered feed or speed, which makes the earlier factors stale.
  UpdateFactors();
  return ok;
}

void HoleFeedSpeedModel::UpdateFactors() {
  feedFactor = rules::SafeFactor(toolFeed, feed);
  speedFactor = rules::SafeFactor(toolSpeed, speed);
}

}  // namespace opdialogs::taps
