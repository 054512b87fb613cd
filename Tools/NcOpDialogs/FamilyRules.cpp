/*
 * Checks, limits and converts the values of drilling, boring, tapping, threading and lathe
 * operations, apart from any widget. A check returns an empty RuleResult when the values pass, or
 * the first failure it meets as a message number, the field to focus, the numbers for the text and
 * a caption; FailureText later turns that into words. Pitch limits come from the host tool through
 * ReadToolPitchRange and are then handed to the pitch checks as a plain PitchRange. The last
 * functions translate between text and values for the part-off Z and for "name:value" work offset
 * entries. The one state kept between calls is the one-time text registration.
 */
#include "FamilyRules.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>

#include "Lingo.h"
#include "Numbers.h"
#include "OpDialogsTexts.h"
#include "StoreAccess.h"
#include "TryConvert.h"

namespace opdialogs::rules {

namespace {

// clang-format off
const lingo::Entry kFamilyTexts[] = {
    {57358, "Please enter a number"},
    {57359, "Initial Peck cannot be more than difference between Clear Z Plane and Final Z Bottom."},
    {57360, "Peck cannot be more than difference between Clear Z Plane and Final Z Bottom."},
    {57361, "Last/Clear Peck cannot be more than difference between Clear Z Plane and Final Z Bottom."},
    {57362, "Initial Peck must be more than zero."},
    {57363, "Peck must be more than zero."},
    {57364, "Dwell At Bottom must be positive."},
    {57365, "Last/Clear Peck must be more than zero."},
    {57366, "Lathe Thread function can not be performed"},
    {57367, "The tool selected for this threading operation only supports Pitch values between [%f .. %f]\nPlease change the Pitch value to within this range, or select another tool."},
    {57368, "Thread Milling function can not be performed"},
    {57369, "This value should be positive !"},
    {57371, "Initial Peck cannot be more than %f"},
    {57373, "Enter correct value of Rapid Z Plane."},
    {57375, "Enter correct value of Top Of Material."},
    {57376, "Enter correct value of Depth/Pass."},
    {57384, "Enter correct value of StartPointZ."},
    {57385, "Enter correct value of StartPointX."},
    {57386, "Enter correct value of Depth."},
    {57387, "Enter correct value of StartPosZ."},
    {57388, "Enter correct value of EndPosZ."},
    {57389, "Enter correct value of ApproachZPlane."},
    {57390, "Enter correct value of RetractZPlane."},
    {57391, "Enter correct value of Final Z Bottom."},
    {57392, "Rapid Z Plane cannot be less than Approach Z Plane"},
    {57393, "Approach Z Plane cannot be more than Rapid Z Plane"},
    {57394, "Approach Z Plane cannot be less than Material Z Top"},
    {57395, "Retract Z Plane cannot be more than Rapid Z Plane"},
    {57396, "Retract Z Plane cannot be less than Material Z Top"},
    {57397, "Material Z Top cannot be more than Approach Z Plane"},
    {57398, "Material Z Top cannot be less than Final Z Bottom"},
    {57399, "Final Z Bottom cannot be more than Material Z Top."},
    {57461, "RPI"},
    {57487, "Approach Z Plane"},
    {57488, "Retract Z Plane"},
    {57490, "StartPointX"},
    {57491, "StartPointZ"},
    {57492, "Depth/Pass"},
    {57493, "ZPartOff"},
    {57494, "StartPosZ"},
    {57495, "DrillDepth"},
    {57540, "StartPosZ"},
    {57541, "EndPosZ"},
    {57542, "The value Depth value in a threading operation cannot exceed the Pitch value and must be in the range [%f .. %f]\nThe Depth value you set for this operation exceeds the specified value for the Pitch. Please correct one or both of these values and retry the operation."},
    {57543, "The First Pass Depth value in a threading operation cannot exceed the Depth value and must be in the range [%f .. %f]\nThe First Pass Depth value you set for this operation exceeds the specified value for the Depth. Please correct one or both of these values and retry the operation."},
    {57544, "Number of Starts must be more than zero."},
    {57545, "Pitch value must be more then zero."},
    {57482, "Clear Z Plane"},
    {57483, "Top Of Material"},
    {57484, "Depth"},
    {57538, "RapidZPlane"},
    {58140, "Tool Path"},
    {58141, "Z Parameters"},
    {58142, "Feed / Speed"},
};
// clang-format on

RuleResult Fail(int32_t message, int32_t focus, std::vector<double> args = {},
                int32_t caption = 0) {
  // The arguments must be in the order of the "%f" marks in the message, since they are filled in
  // by position.
  return RuleFailure{message, focus, std::move(args), caption};
}

// Millimetres per inch, used by the pitch conversions in both directions.
constexpr double kInch = 25.4;

}  // namespace

// Can be called repeatedly and from several threads: the once flag lets one call register and
// makes the others wait for it. Functions here that look up a text call this first, so callers
// need no setup step.
void RegisterFamilyTexts() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterTexts();
    lingo::RegisterStrings(kComponent, kFamilyTexts, std::size(kFamilyTexts));
  });
}

// The text is scanned by hand and not passed to snprintf as a format, so a stray percent sign in a
// message is harmless. With arguments 0.5 and 2, "[%f .. %f]" becomes "[0.500000 .. 2.000000]".
std::string FailureText(const RuleFailure& failure) {
  RegisterFamilyTexts();
  std::string text = Text(failure.message);
  // Fill the "%f" placeholders one after the other; other text stays as it is.
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Once the arguments are used up, further "%f" marks are copied as they stand and nothing is
    // read past the end of the list.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'f' && next < failure.args.size()) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%f", failure.args[next++]);
      out += buf;
      // Skips the 'f'; the loop's own increment has accounted for the percent sign.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Ratio of tool value to operation value, for example 10 and 4 give 2.5. A zero divisor, an
// overflow or a NaN gives 1, so that multiplying by the result changes nothing.
double SafeFactor(double toolValue, double operationValue) {
  if (operationValue == 0) return 1.0;
  const double q = toolValue / operationValue;
  return std::isfinite(q) ? q : 1.0;
}

// ---- drilling

RuleResult CheckDrilling(const DrillValues& v, double peckLimit) {
  // One row for each peck: its value, the message for not being positive, the message for
  // exceeding the limit, and the field to focus.
  struct Peck {
    double value;
    int32_t zero, over, focus;
  };
  const Peck pecks[] = {{v.firstPeck, msg::kInitialPeckZero, msg::kInitialPeckOverLimit, 272},
                        {v.secondPeck, msg::kPeckZero, msg::kPeckOverLimit, 273},
                        {v.lastPeck, msg::kLastPeckZero, msg::kLastPeckOverLimit, 279}};
  // The positive test runs over the three pecks before the limit test starts. With a limit of 10,
  // a first peck of 12 and a second of 0, the second peck is reported. Writing the test as !(value
  // > 0) also rejects NaN.
  for (const auto& p : pecks)
    if (!(p.value > 0)) return Fail(p.zero, p.focus);
  for (const auto& p : pecks)
    if (p.value > peckLimit) return Fail(p.over, p.focus);
  // A dwell of zero is valid; just negative values fail.
  if (v.dwellAtBottom < 0) return Fail(msg::kNegative, 274);
  if (v.dwellAtTop < 0) return Fail(msg::kNegative, 278);
  return std::nullopt;
}

// The full travel from the clear plane down to the bottom: 5 and -20 give 25. If the bottom lies
// above the clear plane the limit is negative, and CheckDrilling then rejects all positive pecks.
double PeckLimit(double clearPlane, double finalBottom) {
  return clearPlane - finalBottom;
}

// Lowers the first two pecks to the limit and never raises them. The last peck is not touched, so
// CheckDrilling can still report it as over the limit. A limit of zero or less leaves pecks that
// fail the positive test.
void ClampPecks(DrillValues& values, double peckLimit) {
  if (values.firstPeck > peckLimit) values.firstPeck = peckLimit;
  if (values.secondPeck > peckLimit) values.secondPeck = peckLimit;
}

// ---- boring

RuleResult CheckBoring(int32_t dwellAtBottom, Editor editor) {
  // The editor changes the wording alone; the limit and the focused field are the same for both.
  if (dwellAtBottom >= 0) return std::nullopt;
  return Fail(editor == Editor::Panel ? msg::kBoreDwellNegative : msg::kNegative, 274);
}

// ---- tapping head

RuleResult CheckTapHeadLevels(const TapHeadLevels& t, const TapHeadLevels& a) {
  using namespace tapz;
  // Here t holds the typed levels and a the last accepted ones. Each typed level is compared with
  // its accepted neighbours, not with the other typed values: while the accepted rapid is 10, a
  // typed approach of 15 fails even if rapid was typed as 20. Equal levels pass.
  if (t.rapid < a.approach) return Fail(msg::kRapidBelowApproach, kRapid);
  if (t.approach > a.rapid) return Fail(msg::kApproachAboveRapid, kApproach);
  if (t.approach < a.top) return Fail(msg::kApproachBelowTop, kApproach);
  if (t.retract > a.rapid) return Fail(msg::kRetractAboveRapid, kRetract);
  if (t.retract < a.top) return Fail(msg::kRetractBelowTop, kRetract);
  if (t.top > a.approach) return Fail(msg::kTopAboveApproach, kTop);
  if (t.top < a.bottom) return Fail(msg::kTopBelowBottom, kTop);
  if (t.bottom > a.top) return Fail(msg::kBottomAboveTop, kBottom);
  if (t.depth < 0) return Fail(msg::kNegative, kDepth);
  return std::nullopt;
}

// Takes over one typed level if it fits between its accepted neighbours. On false, a is unchanged,
// so the caller still holds the previous accepted set.
bool AcceptTapHeadLevel(int32_t field, double v, TapHeadLevels& a) {
  using namespace tapz;
  // Infinity would pass some of the one-sided comparisons below, so it is turned away first.
  if (!std::isfinite(v)) return false;
  switch (field) {
    case kRapid:
      if (!(v >= a.approach)) return false;
      a.rapid = v;
      return true;
    case kApproach:
      if (!(v <= a.rapid && v >= a.top)) return false;
      a.approach = v;
      return true;
    case kRetract:
      if (!(v <= a.rapid && v >= a.top)) return false;
      a.retract = v;
      return true;
    case kTop:
      if (!(v <= a.approach && v >= a.bottom)) return false;
      a.top = v;
      // Depth is derived from top and bottom and must follow when either moves: top 2 and bottom
      // -10 give 12.
      a.depth = a.top - a.bottom;
      return true;
    case kBottom:
      if (!(v <= a.top)) return false;
      a.bottom = v;
      a.depth = a.top - a.bottom;
      return true;
    case kDepth:
      if (!(v >= 0)) return false;
      a.depth = v;
      // A typed depth moves the bottom and keeps the top: with top 2, a depth of 5 puts the bottom
      // at -3. Because depth is not negative, the bottom cannot rise above the top.
      a.bottom = a.top - v;
      return true;
    default:
      return false;
  }
}

// ---- pitch

PitchRange MakePitchRange(std::string measure, std::optional<double> min, std::optional<double> max,
                          double factor) {
  // An absent or non-finite bound counts as 0, and two zero bounds mean the tool sets no range.
  // Users of the result must test has before looking at min and max.
  PitchRange r;
  r.measure = std::move(measure);
  const double lo = min && std::isfinite(*min) ? *min : 0.0;
  const double hi = max && std::isfinite(*max) ? *max : 0.0;
  r.has = lo != 0 || hi != 0;
  if (r.has) {
    r.min = lo * factor;
    r.max = hi * factor;
  }
  return r;
}

// Factor that brings a tool pitch into the unit of the label. A tool in "in" with the label "mm"
// gives 25.4, so 0.1 becomes 2.54. When the two differ, a label other than "mm" is treated as
// inches.
double LathePitchFactor(std::string_view toolMeasure, std::string_view labelText) {
  if (labelText == toolMeasure) return 1.0;
  return labelText == "mm" ? kInch : 1.0 / kInch;
}

PitchRange PitchRangeOf(const ToolPtr& tool, std::optional<std::string_view> pitchLabel) {
  auto number = [&](const char* name) -> std::optional<double> {
    com::Variant v;
    if (!GetToolProperty(tool, name, v)) return std::nullopt;
    // Just a failed conversion is swallowed; other COM errors go on to the caller.
    try {
      return v.ToDouble();
    } catch (const com::ComError& e) {
      if (!com::IsConversionFailure(e)) throw;
      return std::nullopt;  // a value that is no number bounds nothing, as a missing one
    }
  };
  std::string measure;
  com::Variant m;
  if (GetToolProperty(tool, "Measure", m)) measure = m.IsString() ? m.StringRef() : m.ToString();
  // Without a label the bounds stay in the tool's own unit.
  const double factor = pitchLabel ? LathePitchFactor(measure, *pitchLabel) : 1.0;
  return MakePitchRange(measure, number("CAM_ToolPitchMin"), number("CAM_ToolPitchMax"), factor);
}

std::optional<PitchRange> ReadToolPitchRange(int32_t toolNumber,
                                             std::optional<std::string_view> pitchLabel) {
  // An empty result means there is no tool at that position. A tool without limits gives a
  // PitchRange whose has is false instead.
  auto tool = ToolSetGetToolByPosition(JobStoreGetToolSet(CreateJobStore()), toolNumber);
  if (!tool) return std::nullopt;
  return PitchRangeOf(tool, pitchLabel);
}

std::string ThreadMillPitchLabel(std::string_view toolMeasure) {
  // The strings must be registered before Text can look up the label. Measures other than "in" are
  // returned unchanged as the label.
  if (toolMeasure == "in") {
    RegisterFamilyTexts();
    return Text(msg::kRpi);
  }
  return std::string(toolMeasure);
}

// A pitch outside the range on either side becomes the minimum: with 1 to 3, both 0.5 and 5 give
// 1. Without a range the pitch is returned as it is.
double ClampPitch(double pitch, const PitchRange& range) {
  if (!range.has) return pitch;
  return pitch < range.min || pitch > range.max ? range.min : pitch;
}

RuleResult CheckThreadMillPitch(double pitch, const PitchRange& range) {
  // With no tool range, being positive is the sole condition; otherwise the range alone decides,
  // both ends included.
  if (!range.has) {
    if (pitch > 0) return std::nullopt;
    return Fail(msg::kPitchZero, lthread::kPitch, {}, msg::kThreadMillCaption);
  }
  if (pitch < range.min || pitch > range.max)
    return Fail(msg::kPitchRange, lthread::kPitch, {range.min, range.max}, msg::kThreadMillCaption);
  return std::nullopt;
}

std::optional<double> ThreadsPerUnit(std::optional<double> toolPitch, std::string_view toolMeasure,
                                     std::string_view drawingUnit) {
  // Rejecting zero and negative pitches here also keeps the division below valid.
  if (!toolPitch || !(*toolPitch > 0) || !std::isfinite(*toolPitch)) return std::nullopt;
  double p = *toolPitch;
  // A "mm" tool stores a distance per thread, so it is inverted: 2 mm gives 0.5 threads per mm,
  // and 12.7 for an inch drawing. Other tools are taken as threads per inch already: 20 becomes
  // about 0.787 for a "mm" drawing.
  if (toolMeasure == "mm") {
    p = 1.0 / p;
    if (drawingUnit == "in") p *= kInch;
  } else if (drawingUnit == "mm") {
    p /= kInch;
  }
  // Inverting a tiny pitch can overflow to infinity, so the result is tested again.
  if (!std::isfinite(p) || !(p > 0)) return std::nullopt;
  return p;
}

// ---- lathe threading

RuleResult CheckLatheThread(const LatheThreadValues& v, const PitchRange& range, Editor editor) {
  using namespace lthread;
  const int32_t cap = msg::kLatheThreadCaption;
  const bool panel = editor == Editor::Panel;
  // Outside the panel, a failed starts or positive-pitch rule carries message 0, leaving the focus
  // field and the caption to tell what failed.
  auto starts = [&]() -> RuleResult {
    if (v.starts >= 1) return std::nullopt;
    return Fail(panel ? msg::kStartsZero : 0, kStarts, {}, cap);
  };
  auto positive = [&]() -> RuleResult {
    if (v.pitch > 0) return std::nullopt;
    return Fail(panel ? msg::kPitchZero : 0, kPitch, {}, cap);
  };
  auto inRange = [&]() -> RuleResult {
    if (!range.has || (v.pitch >= range.min && v.pitch <= range.max)) return std::nullopt;
    return Fail(msg::kPitchRange, kPitch, {range.min, range.max}, cap);
  };
  // The rules are the same for both editors, but the order decides which failure is reported. With
  // starts and pitch both 0, the panel reports the pitch and the other editor the starts.
  std::vector<std::function<RuleResult()>> order;
  if (panel)
    order = {positive, inRange, starts};
  else
    order = {starts, positive, inRange};
  for (auto& rule : order)
    if (auto f = rule()) return f;
  // The pitch is known to be positive by now. The depth limit is the pitch times
  // kThreadDepthRatio, not the pitch itself, and the failure passes on that computed limit.
  const double maxDepth = v.pitch * kThreadDepthRatio;
  if (!(v.depth > 0 && v.depth <= maxDepth))
    return Fail(msg::kThreadDepth, kDepth, {0, maxDepth}, cap);
  // Relies on the depth having passed just above. A first pass of 0 or one equal to the full depth
  // is accepted.
  if (!(v.firstPass >= 0 && v.firstPass <= v.depth))
    return Fail(msg::kFirstPassDepth, kFirstPass, {0, v.depth}, cap);
  return std::nullopt;
}

// ---- lathe drilling

RuleResult CheckLatheDrillPeck(double peck, std::optional<double> drillDepth, int32_t field) {
  // A peck of 0 is valid, while NaN fails along with negative values.
  if (!(peck >= 0)) return Fail(msg::kNegative, field);
  if (drillDepth) {
    // The sign of the depth does not matter: -30 and 30 both allow a peck up to 30. With no depth
    // given, the upper limit is skipped.
    const double limit = std::fabs(*drillDepth);
    if (peck > limit) return Fail(msg::kPeckOverDepth, field, {limit});
  }
  return std::nullopt;
}

// ---- lathe feeds

std::vector<FeedSpeedPair> LatheFeedSpeedPairs(LatheFeeds& f, bool semiHidden, bool finishHidden) {
  // The pairs point into f, so they must not outlive it, and a write through a pair changes f.
  // Hidden passes are left out and therefore not checked.
  std::vector<FeedSpeedPair> pairs{{&f.feed, &f.speed}};
  if (!semiHidden) pairs.push_back({&f.semiFeed, &f.semiSpeed});
  if (!finishHidden) pairs.push_back({&f.finishFeed, &f.finishSpeed});
  return pairs;
}

bool CheckLatheFeeds(LatheFeeds& feeds, bool semiHidden, bool finishHidden) {
  // The loop carries on after a failure, so each visible pair is checked in one call.
  bool all = true;
  for (auto& pair : LatheFeedSpeedPairs(feeds, semiHidden, finishHidden)) {
    // A fresh zero for each pair; its value after the call is not used.
    double zFeed = 0;
    if (!FeedSpeedChecker().CheckCNCFeedSpeed("Turning", *pair.feed, zFeed, *pair.speed, 0,
                                              str::kFeedSpeedOverMachine))
      all = false;
  }
  return all;
}

// ---- part-off Z

std::string PartOffZText(double value) {
  // to_chars writes the shortest text that reads back as the same double, with a point as decimal
  // sign whatever the locale. ReadPartOffZ can therefore restore the value exactly.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::optional<double> ReadPartOffZ(std::string_view text) {
  // Blanks around the number are allowed; the invariant form is tried first.
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  double v = 0;
  const char* first = text.data();
  // from_chars does not accept a leading plus sign, so it is stepped over.
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), v);
  // The whole text must be consumed. For "1,5" the parse stops after the 1, so the text goes on to
  // the locale parser instead of being read as 1. from_chars also accepts "inf" and "nan", which
  // the finite test refuses.
  if (ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(v)) return v;
  if (common::ParseLocaleNumber(text, v) && std::isfinite(v)) return v;
  return std::nullopt;
}

// ---- work offsets

std::string OffsetEntryName(std::string_view entry) {
  // The name ends at the first colon; an entry without a colon is all name.
  const auto colon = entry.find(':');
  return std::string(colon == std::string_view::npos ? entry : entry.substr(0, colon));
}

std::string OffsetEntryValue(std::string_view entry) {
  // Further colons stay in the value: "A:1:2" gives "1:2". An entry without a colon has an empty
  // value.
  const auto colon = entry.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(entry.substr(colon + 1));
}

std::optional<OffsetChoice> ChooseWorkOffset(const std::vector<std::string>& entries,
                                             std::string_view stored) {
  if (entries.empty()) return std::nullopt;
  // With nothing stored, the first entry named G54 is chosen, or the front entry if there is none.
  // The true flag tells this default apart from a match with the stored value.
  if (stored.empty()) {
    const std::string* pick = &entries.front();
    for (const auto& e : entries)
      if (OffsetEntryName(e) == "G54") {
        pick = &e;
        break;
      }
    return OffsetChoice{OffsetEntryName(*pick), OffsetEntryValue(*pick), true};
  }
  // The stored text is matched against values, not names, and the first match wins when values
  // repeat. An unmatched value gives no choice at all, with no fallback to G54.
  for (const auto& e : entries)
    if (OffsetEntryValue(e) == stored)
      return OffsetChoice{OffsetEntryName(e), OffsetEntryValue(e), false};
  return std::nullopt;
}

// Looks up by name, the opposite direction to ChooseWorkOffset. An empty result can mean an
// unknown name or an entry that has no value.
std::string WorkOffsetValue(const std::vector<std::string>& entries, std::string_view name) {
  for (const auto& e : entries)
    if (OffsetEntryName(e) == name) return OffsetEntryValue(e);
  return {};
}

}  // namespace opdialogs::rules
