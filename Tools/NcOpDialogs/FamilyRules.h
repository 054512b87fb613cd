#pragma once
// The value rules of the hole-making, thread-milling and lathe editors. Each family has
// one rule set that its panel and its pages both call, so the two editors of one
// operation can never disagree about what may be stored. A rule answers with the message
// to show and the control that takes the focus; the dialogs show it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "StoreAccess.h"

namespace opdialogs::rules {

// Message numbers of these families.
namespace msg {
inline constexpr int32_t kNotANumber = 57358;
inline constexpr int32_t kInitialPeckOverLimit = 57359;
inline constexpr int32_t kPeckOverLimit = 57360;
inline constexpr int32_t kLastPeckOverLimit = 57361;
inline constexpr int32_t kInitialPeckZero = 57362;
inline constexpr int32_t kPeckZero = 57363;
inline constexpr int32_t kBoreDwellNegative = 57364;
inline constexpr int32_t kLastPeckZero = 57365;
inline constexpr int32_t kLatheThreadCaption = 57366;
inline constexpr int32_t kPitchRange = 57367;
inline constexpr int32_t kThreadMillCaption = 57368;
inline constexpr int32_t kNegative = 57369;
inline constexpr int32_t kPeckOverDepth = 57371;
inline constexpr int32_t kRapidBelowApproach = 57392;
inline constexpr int32_t kApproachAboveRapid = 57393;
inline constexpr int32_t kApproachBelowTop = 57394;
inline constexpr int32_t kRetractAboveRapid = 57395;
inline constexpr int32_t kRetractBelowTop = 57396;
inline constexpr int32_t kTopAboveApproach = 57397;
inline constexpr int32_t kTopBelowBottom = 57398;
inline constexpr int32_t kBottomAboveTop = 57399;
inline constexpr int32_t kRpi = 57461;
inline constexpr int32_t kThreadDepth = 57542;
inline constexpr int32_t kFirstPassDepth = 57543;
inline constexpr int32_t kStartsZero = 57544;
inline constexpr int32_t kPitchZero = 57545;
// Captions of the pages.
inline constexpr int32_t kToolPathCaption = 58140;
inline constexpr int32_t kZParamsCaption = 58141;
inline constexpr int32_t kFeedSpeedCaption = 58142;
}  // namespace msg

// Adds the texts of these families to the component's table (once per process).
void RegisterFamilyTexts();

// A rule that failed: the message (0: the dialog shows none and only moves the focus),
// the numbers its "%f" placeholders take, the caption (0: the dialogs' own), and the
// control that takes the focus.
struct RuleFailure {
  int32_t message = 0;
  int32_t focus = 0;
  std::vector<double> args;
  int32_t caption = 0;
  friend bool operator==(const RuleFailure&, const RuleFailure&) = default;
};
using RuleResult = std::optional<RuleFailure>;

// The message of a failure with its numbers filled in ("%f": six decimals).
std::string FailureText(const RuleFailure& failure);

// A factor tool value ÷ operation value; 1.0 when the divisor is 0 or the quotient is not
// a finite number, so no stored factor is ever infinite.
double SafeFactor(double toolValue, double operationValue);

// ---- drilling ---------------------------------------------------------------------------
struct DrillValues {
  double firstPeck = 0, secondPeck = 0, lastPeck = 0;
  int32_t dwellAtBottom = 0, dwellAtTop = 0;
};
// Pecks > 0 (the first that is not: 57362, 57363, 57365), then pecks ≤ limit (57359,
// 57360, 57361; equal passes), then dwells ≥ 0 (57369). Focus: 272, 273, 279, 274, 278.
RuleResult CheckDrilling(const DrillValues& values, double peckLimit);
// The peck limit: clear plane − final bottom.
double PeckLimit(double clearPlane, double finalBottom);
// Returning to the Tool Path page after the Z levels changed: the initial peck and the
// peck above the new limit come down to it; the last peck keeps its value.
void ClampPecks(DrillValues& values, double peckLimit);

// ---- boring ------------------------------------------------------------------------------
enum class Editor { Panel, Page };
// A dwell below 0 fails: 57364 on the panel, 57369 on the page; focus 274.
RuleResult CheckBoring(int32_t dwellAtBottom, Editor editor);

// ---- tapping head Z levels -------------------------------------------------------------
struct TapHeadLevels {
  double rapid = 0, approach = 0, retract = 0, top = 0, bottom = 0, depth = 0;
};
// The fields of the tapping-head Z page.
namespace tapz {
inline constexpr int32_t kRapid = 266, kApproach = 327, kRetract = 271, kTop = 268, kBottom = 269,
                         kDepth = 270, kExtraDepth = 272;
}
// The check on leaving the page: the typed values against the last accepted ones, in the
// order 57392 … 57399, then 57369 on a negative depth. Equal values pass.
RuleResult CheckTapHeadLevels(const TapHeadLevels& typed, const TapHeadLevels& accepted);
// A value typed into one field: true when it keeps the order of the planes, and then the
// accepted levels take it (with the depth or the bottom following).
bool AcceptTapHeadLevel(int32_t field, double value, TapHeadLevels& accepted);

// ---- thread pitch -----------------------------------------------------------------------
// The pitch range of a tool, in the unit the dialog shows. `has` is false for a tool
// whose minimum and maximum are both missing or 0: such a tool sets no range.
struct PitchRange {
  std::string measure = "???";
  double min = 0, max = 0;
  bool has = false;
};
// The range from a tool's values (missing values: nullopt), times `factor`.
PitchRange MakePitchRange(std::string measure, std::optional<double> min, std::optional<double> max,
                          double factor = 1.0);
// The unit factor of lathe threading: 1 when the pitch label reads the tool's unit;
// otherwise 25.4 when the label reads "mm" and 1 / 25.4 when it reads "in".
double LathePitchFactor(std::string_view toolMeasure, std::string_view labelText);
// The pitch label of thread milling: "RPI" for an inch tool, otherwise the tool's unit.
std::string ThreadMillPitchLabel(std::string_view toolMeasure);
// The pitch range of the tool at a position of the job's current tool set: nothing when
// there is no such tool. With `pitchLabel` (lathe threading) the bounds are converted to
// the unit that label reads; without it they stay in the tool's unit (thread milling).
std::optional<PitchRange> ReadToolPitchRange(int32_t toolNumber,
                                             std::optional<std::string_view> pitchLabel = {});
// The same from a store tool (a null tool has no range).
PitchRange PitchRangeOf(const ToolPtr& tool, std::optional<std::string_view> pitchLabel = {});
// A pitch outside a tool's range becomes its minimum; without a range it stays.
double ClampPitch(double pitch, const PitchRange& range);
// The thread-milling pitch: > 0 (57545) without a range; min ≤ pitch ≤ max (57367 with
// the bounds) with one. Caption 57368, focus 339.
RuleResult CheckThreadMillPitch(double pitch, const PitchRange& range);

// Threads per drawing unit of a tap: a "mm" tool's pitch p gives 1 / p (× 25.4 in an
// inch drawing); any other tool's p is already per inch (÷ 25.4 in a mm drawing).
// Nothing for a tool without a positive pitch: feed and speed are then independent.
std::optional<double> ThreadsPerUnit(std::optional<double> toolPitch, std::string_view toolMeasure,
                                     std::string_view drawingUnit);

// ---- lathe threading --------------------------------------------------------------------
struct LatheThreadValues {
  double pitch = 0, depth = 0, firstPass = 0;
  int32_t starts = 0;
};
inline constexpr double kThreadDepthRatio = 0.8660254037844386;
namespace lthread {
inline constexpr int32_t kPitch = 339, kDepth = 270, kFirstPass = 342, kStarts = 344;
}
// The rules in the editor's order (panel: pitch > 0, range, starts, depth, first pass;
// page: starts, pitch > 0, range, depth, first pass). The page's starts and pitch > 0
// rules show no message. Caption 57366.
RuleResult CheckLatheThread(const LatheThreadValues& values, const PitchRange& range,
                            Editor editor);

// ---- lathe drilling ---------------------------------------------------------------------
// Peck ≥ 0 (57369), and ≤ |depth| (57371 with |depth|) when the depth is known. Focus:
// `field` (272 on the panel, 389 on the page).
RuleResult CheckLatheDrillPeck(double peck, std::optional<double> drillDepth, int32_t field);

// ---- lathe feeds and speeds --------------------------------------------------------------
// The (feed, speed) pairs a lathe editor holds to the machine's limits: the path pair,
// then the semi-finish and finish pairs unless hidden.
struct FeedSpeedPair {
  double* feed;
  double* speed;
};
struct LatheFeeds {
  double feed = 0, speed = 0, semiFeed = 0, semiSpeed = 0, finishFeed = 0, finishSpeed = 0;
};
std::vector<FeedSpeedPair> LatheFeedSpeedPairs(LatheFeeds& feeds, bool semiHidden,
                                               bool finishHidden);
// Lowers the pairs to the machine's limits under the kind "Turning"; true when nothing
// was lowered. Each lowering shows the limit message once.
bool CheckLatheFeeds(LatheFeeds& feeds, bool semiHidden, bool finishHidden);

// ---- part-off Z ---------------------------------------------------------------------------
// "ZPartOff" is kept as a text: written with '.' whatever the user's locale, read with
// '.' or the user's decimal sign. Nothing for a text that is no finite number.
std::string PartOffZText(double value);
std::optional<double> ReadPartOffZ(std::string_view text);

// ---- work offsets (offset copy) ---------------------------------------------------------
// Entries "name:value". The name of an entry is its text before the first ':' (the whole
// entry without one), its value the text after it (empty without one).
std::string OffsetEntryName(std::string_view entry);
std::string OffsetEntryValue(std::string_view entry);
// The entry a stored value selects: the first entry whose value is the stored one.
// With an empty stored value: the entry "G54", else the first entry; `writeBack` is then
// true. Without entries: nothing.
struct OffsetChoice {
  std::string name, value;
  bool writeBack = false;
};
std::optional<OffsetChoice> ChooseWorkOffset(const std::vector<std::string>& entries,
                                             std::string_view stored);
// The value to store for a chosen name (empty when no entry has that name).
std::string WorkOffsetValue(const std::vector<std::string>& entries, std::string_view name);

}  // namespace opdialogs::rules
