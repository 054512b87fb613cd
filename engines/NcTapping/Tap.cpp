/*
 * Implements a tapping operation as an engine built on HoleFamilyEngine: it holds the parameter
 * table, takes the tap's data, checks the levels, feed and thread direction, and supplies the tool
 * path and the bodies for the tapped holes. Nearly every method works from two pieces of shared
 * state, params and tool, so both must be filled before a check, path or body is asked for. Two
 * bodies can be built at the same centres: a plain cylinder for the removed material and a toothed
 * one for the thread. The toothed one is kept hidden under a fixed name, by which it is later
 * found and deleted.
 */
#include "Tap.h"

#include <cmath>

#include "HoleEngine.h"
#include "Lingo.h"
#include "MathConstants.h"
#include "RevolvedBodies.h"

namespace tapping {

using com::Variant;

namespace {

// The message with three %s takes its arguments in the order AgainstThreadText passes them: cycle,
// the direction that cycle turns, the tool's rotation. A reworded text has to keep that order.
constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Tapping function"},
    {103, "CAM Tapping"},
    {104, "Rapid Z Plane must be more than Material Z Top."},
    {105, "Please, check parameters."},
    {106, "NcTapping function cannot be performed."},
    {107, "Rapid Z Plane must not be below Clear Z Plane."},
    {108, "Clear Z Plane must be more than Material Z Top."},
    {109, "Material Z Top must be more than Depth."},
    {110, "Feed must be more than zero."},
    {111, "Tap Pitch must be more than zero."},
    {112, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {113, "The function cannot be performed."},
    {114,
     "%s turns the tap %s, but the tap turns %s: it would be driven against its own "
     "thread."},
    {115, "NcTapping function cannot be performed"},
    {116, "Please, correct Feed or Speed for current Tap Pitch."},
    {117, "Recommended values are:"},
};

// The first block-set parameter: ToolNumber, Diameter and CAM_ToolPitch are never read
// from a block set.
constexpr size_t kFirstBlockSetParameter = 3;
constexpr const char* kFeedSpeedTool = "CAM_FeedSpeedToolNumber";

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

const std::array<enginekit::ParamSpec, 12>& TapParameters() {
  using K = enginekit::ParamKind;
  // Order matters here: kFirstBlockSetParameter is an index into the joined table, so
  // CAM_ToolPitch has to stay ahead of the level parameters, and a new entry ahead of them shifts
  // that index.
  static const auto kTable = enginekit::JoinParameters(
      drilling::kHoleToolParameters,
      std::array<enginekit::ParamSpec, 1>{{{"CAM_ToolPitch", K::Double, 8.0, 0.25}}},
      drilling::kHoleLevelParameters,
      std::array<enginekit::ParamSpec, 1>{{{"CAM_TapCicle", K::Text, 0, 0, "G74"}}});
  return kTable;
}

void RegisterNcTapping(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  enginekit::RegisterEngine(factory, kOperationType, [] { return std::make_shared<Tap>(); });
}

std::string FeedSpeedText(double pitch, double speed, double feed, const std::string& unit) {
  return drilling::PitchFeedText("Feed", pitch, speed, feed, unit);
}

// Returns a message only on a mismatch. G84 is refused for CCW alone, while G74 is refused for
// anything except CCW; an empty rotation counts as CW. So "g74" with "" gives the arguments G74,
// CCW, CW. Any other cycle yields nullopt, which leaves its rejection to CheckRun.
std::optional<std::string> AgainstThreadText(const std::string& cycle,
                                             const std::string& rotation) {
  const std::string c = Upper(cycle), r = Upper(rotation).empty() ? "CW" : Upper(rotation);
  const bool against = (c == "G84" && r == "CCW") || (c == "G74" && r != "CCW");
  if (!against) return std::nullopt;
  return lingo::FormatArgs(enginekit::LoadLangString(kComponent, text::kAgainstThread),
                           {c, c == "G84" ? "CW" : "CCW", r});
}

Tap::Tap()
    : HoleFamilyEngine({.progId = kProgId,
                        .component = kComponent,
                        .operationWord = kOperationType,
                        .firstLoaded = kFirstBlockSetParameter,
                        .texts = {text::kToolUnreadable, text::kCannotCompute},
                        .feedSpeedTool = kFeedSpeedTool},
                       TapParameters()) {}

Variant Tap::Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) {
  if (com::EqualsNoCase(name, "RemovedBodyTapPart")) {
    auto body =
        RemovedBodyTapPart(*engines::detail::ObjectArg<jobstore::CAMBlockSet>(args, 0, name));
    return body ? Variant(std::static_pointer_cast<com::Object>(body)) : Variant();
  }
  return HoleFamilyEngine::Invoke(name, kind, args);
}

void Tap::SaveParameters(jobstore::CAMBlockSet& bs) const {
  // The list starts past the tool entries, so Diameter and ToolNumber are added by hand. The tool
  // number is also stored under kFeedSpeedTool, the key handed to the base class in the
  // constructor, to record which tool the saved feed and speed go with.
  auto writes = params.Writes(kFirstBlockSetParameter);
  writes.push_back({"Diameter"});
  writes.push_back({"ToolNumber"});
  writes.push_back({"OperationType", Variant(kOperationType)});
  writes.push_back({kFeedSpeedTool, params.Get("ToolNumber")});
  params.SaveTo(bs, writes);
}

bool Tap::ReadTool(jobstore::CAMBlockSet& bs) {
  // Filled locally and copied to the member only after a successful read, so a failed read leaves
  // the previous tool untouched.
  TapTool read;
  std::optional<com::Failure> why;
  if (!drilling::ReadTap(bs, read, [&](jobstore::CAMTool& t) {
        read.Rotation = enginekit::ToolText(t, "CAM_ToolRotation");
      }, &why)) {
    if (why) SetLastFailure(*why);
    return false;
  }
  if (read.Rotation.empty()) read.Rotation = "CW";
  tool = read;
  return true;
}

bool Tap::CheckParameters(jobstore::CAMBlockSet& bs) {
  const double R = params.Number("RapidZPlane"), C = params.Number("ClearPlaneHeight"),
               T = params.Number("MaterialZTop"), F = params.Number("FinalZDepth"),
               feed = params.Number("Feed"), speed = params.Number("Speed");
  // Equality is treated differently from row to row: rapid level with the material top fails, but
  // a clear plane level with it passes, and rapid may lie up to 1e-6 below clear to absorb
  // rounding. These checks run before the feed comparison, which therefore works with a pitch of
  // at least 1e-6.
  const drilling::HoleCheck checks[] = {
      {R <= T, text::kRapidBelowTop}, {R < C - 1e-6, text::kRapidBelowClear},
      {T > C, text::kClearBelowTop},  {F >= T, text::kDepthAboveTop},
      {feed <= 0, text::kFeed},       {tool.Pitch < 1e-6, text::kPitch},
  };
  if (!drilling::PassesChecks(messages, checks)) return false;
  if (!drilling::FeedMatchesPitch(
          messages, {kComponent, text::kFormCaption, text::kFormLabel1, text::kFormLabel2},
          "Feed", tool.Pitch, speed, feed, enginekit::DrawingUnitName(bs)))
    return false;
  if (auto against = AgainstThreadText(params.Text("CAM_TapCicle"), tool.Rotation)) {
    messages.ShowCheckText(*against);
    return false;
  }
  return true;
}

bool Tap::CheckRun(jobstore::CAMBlockSet& bs) {
  if (!CheckParameters(bs)) return false;
  // Tested for a run only; CheckParameters alone accepts a cycle it does not know.
  if (!drilling::IsTapCycle(params.Text("CAM_TapCicle"))) {
    messages.Show("Unimplemnted Tap Cycle", "NcTapping.DoTap");
    return false;
  }
  return true;
}

geometry::Contour Tap::HolePath(std::span<const enginekit::CircleParam> centres) const {
  const drilling::HoleLevels z{params.Number("RapidZPlane"), params.Number("ClearPlaneHeight"),
                               params.Number("FinalZDepth")};
  return drilling::TapPath(centres, z);
}

host::GraphicPtr Tap::TapBody(jobstore::CAMBlockSet& bs, bool threaded) {
  const double top = params.Number("MaterialZTop"), H = top - params.Number("FinalZDepth");
  const double D = tool.Diameter, p = 0.15 * D, r = D / 2;
  // Written as negated comparisons so that NaN is caught as well as zero and negative sizes.
  if (!(p > 0) || !(H > 0) || !std::isfinite(H / p)) return nullptr;
  // Tooth count stays a double until it has passed kMaxTeeth, because converting an oversized
  // value to int is undefined. Adding 1 keeps each tooth no longer than p: D = 10 and H = 20 give
  // p = 1.5, 20 / 1.5 = 13.3, so 14 teeth of about 1.43.
  const double teeth = std::floor(H / p) + 1;
  if (threaded && teeth > kMaxTeeth) return nullptr;
  std::vector<enginekit::CircleParam> centres;
  if (drilling::HoleCentres(bs, centres) != drilling::Centres::Ok) return nullptr;
  auto graphic = bs.GetGraphic();
  auto drawing = graphic ? graphic->Drawing() : nullptr;
  if (!drawing) return nullptr;
  // Points are pairs of depth along the axis and radius. The plain outline reaches radius 0 and
  // sweeps a solid cylinder.
  enginekit::HoleProfile profile;
  if (!threaded) {
    profile.points = {{0, 0}, {0, r}, {H, r}, {H, 0}};
    profile.axisEnd = H + 1;
  } else {
    const int t = static_cast<int>(teeth);
    // s is the tooth length that divides H evenly, and q is the radius at the inner tip, 5 - 1.5 *
    // sin 60° = 3.70 for D = 10.
    const double s = H / t, q = r - p * std::sin(kcam::kFullPi / 3);
    // The outer edge sits slightly beyond r; at exactly r the outline would shrink to zero
    // thickness wherever two teeth meet.
    profile.points.push_back({0, 1.001 * r});
    for (int i = 1; i <= t; ++i) {
      profile.points.push_back({(i - 1) * s, r});
      profile.points.push_back({(i - 1) * s + s / 2, q});
    }
    profile.points.push_back({t * s, r});
    profile.points.push_back({t * s, 1.001 * r});
    profile.axisEnd = H + r * std::tan(kcam::kFullPi / 6) + 1;
  }
  profile.axisStart = -1;
  auto body = enginekit::RevolveAtCentres(
      *drawing, host.Boolean3D().get(), profile, centres, top,
      threaded ? enginekit::HolePlacement::Grouped : enginekit::HolePlacement::United);
  if (body) body->SetName(threaded ? kTapPartName : "RemovedMaterial");
  return body;
}

void Tap::GiveBackExtras(jobstore::CAMBlockSet& bs) {
  // Repeats until the name is no longer found, so several thread bodies left on the operation all
  // go. The loop ends only because Delete takes the body out of the collection being searched.
  if (auto op = bs.GetGraphic())
    while (auto old = op->Graphics().Find(kTapPartName)) old->Delete();
}

enginekit::DisplayOptions Tap::BodyDisplay() {
  enginekit::DisplayOptions options;
  options.repaintWhenHidden = true;
  // The callback captures this, so the returned options must not outlive the engine. When no
  // thread body can be built it simply adds nothing.
  options.afterNewBody = [this](jobstore::CAMBlockSet& b, host::Graphic& op) {
    auto part = TapBody(b, true);
    if (!part) return;
    part->SetPenColor(enginekit::kHoleBodyPen);
    part->SetPenWidth(0);
    op.Graphics().AddGraphic(part);
    part->SetVisible(false);
    part->SetLayer("CAMHide3DBodies");
  };
  return options;
}

std::vector<std::pair<const char*, Variant>> Tap::NewToolValues(jobstore::CAMTool& t,
                                                               double scale) {
  // Feed contains a length and is converted by scale, for example 10 * 25.4 = 254; Speed contains
  // none and is passed on as read.
  return {{"Feed", Variant(enginekit::ToolNumber(t, "Feed") * scale)},
          {"Speed", Variant(enginekit::ToolNumber(t, "Speed"))}};
}

host::GraphicPtr Tap::RemovedBodyTapPart(jobstore::CAMBlockSet& bs) {
  // No body for a tool that cannot be taken; a body that cannot be built raises its cause.
  SetParameters(bs);
  // TapBody takes its depths from params and its diameter from tool, so both steps must come
  // before it. The body is returned without being added to the operation.
  if (!TakeTool(bs)) return nullptr;
  return TapBody(bs, true);
}

bool Tap::AddBodyToPart(jobstore::CAMBlockSet& bs) {
  // A part that cannot be read, or a give-back that fails (a thread body left behind would
  // stand for material no longer removed), fails with its cause.
  if (!bs.GetPart()) return false;
  // The thread body is deleted whether or not the removed material could be added to the part; the
  // result is held so that the caller still learns which it was.
  const bool result = enginekit::AddBodyToPart(bs);
  GiveBackExtras(bs);
  return result;
}

}  // namespace tapping
