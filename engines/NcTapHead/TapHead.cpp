/*
 * Runs the tapping head operation on a set of holes: it reads the tool, checks planes and feeds,
 * builds the threaded body to remove and lays the path through the hole centres. ReadTool has to
 * fill the tool member first, since CheckParameters needs its pitch and ratio and Body its
 * diameter. CheckParameters also writes to the shared params: it may correct the retraction feed
 * and sets Feed to the insertion feed. Body and HolePath then take their levels from the same
 * params, through the free functions ThreadProfile and HeadPath.
 */
#include "TapHead.h"

#include <cmath>

#include "HoleEngine.h"
#include "Lingo.h"
#include "MathConstants.h"

namespace taphead {

using com::Variant;

namespace {

constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform TappingHead function"},
    {103, "CAM TappingHead"},
    {104, "Rapid Z Plane must be more than Material Z Top."},
    {105, "Please, check parameters."},
    {106, "NcTapHead function cannot be performed."},
    {107, "Rapid Z Plane must not be below Clear Z Plane."},
    {108, "Clear Z Plane must be more than Material Z Top."},
    {109, "Material Z Top must be more than Depth."},
    {110, "Speed must be more than Zero."},
    {111, "Insertion Feed must be more than Zero."},
    {112, "Retraction Feed must be more than Zero."},
    {113, "Retract Z Plane must be more than Material Z Top."},
    {114, "Tap Pitch must be more than zero."},
    {115, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {116, "The function cannot be performed."},
    {117, "NcTapHead function cannot be performed"},
    {118, "Please, correct Feed or Speed for current Tap Pitch."},
    {119, "Recommended values are:"},
};

// The first block-set parameter: ToolNumber, Diameter and CAM_ToolPitch are never read
// from a block set.
constexpr size_t kFirstBlockSetParameter = 3;
// Names the property that records which tool the stored feed and speed belong to; SaveParameters
// fills it with the current tool number.
constexpr const char* kFeedSpeedTool = "CAM_FeedSpeedToolNumber";
using kcam::kPi;

// Appends one straight move; kind is 0 for a rapid, 1 for the way into the hole and 2 for the way
// out.
void Add(geometry::Contour& path, double x0, double y0, double z0, double x1, double y1, double z1,
         int16_t kind) {
  const bool rapid = kind == 0;
  // Rapids of no real length vanish, for example when the retract and clear planes are equal.
  // Moves of kind 1 and 2 are kept whatever their length.
  if (rapid && std::hypot(x1 - x0, y1 - y0, z1 - z0) < 1e-5) return;
  geometry::Segment& s = path.Segm.emplace_back();
  if (rapid) s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, z0};
  s.xyEnd = {x1, y1, z1};
  s.UpDown = kind;
  // NumSegm is a separate count and has to follow the size of Segm after each append.
  path.NumSegm = static_cast<int32_t>(path.Segm.size());
}

}  // namespace

// Order matters in this table: kFirstBlockSetParameter is an index into it, so a row added before
// the level parameters shifts what is loaded and saved.
const std::array<enginekit::ParamSpec, 17>& TapHeadParameters() {
  using K = enginekit::ParamKind;
  static const auto kTable = enginekit::JoinParameters(
      drilling::kHoleToolParameters,
      std::array<enginekit::ParamSpec, 1>{{{"CAM_ToolPitch", K::Double, 0.1, 2.5}}},
      drilling::kHoleLevelParameters,
      std::array<enginekit::ParamSpec, 6>{{
          {"CAM_TapHeadRetractZPlane", K::Double, 0.5, 12.0},
          {"CAM_TapHeadInsertionFeed", K::Double, 2.1, 50.0},
          {"CAM_TapHeadRetractionFeed", K::Double, 2.1, 50.0},
          {"CAM_ToolTapHeadExtraDepth", K::Double, 0.25, 6.5},
          {"CAM_TapHeadDirection", K::Long, 1, 1},
          {"CAM_ToolTHName", K::Text, 0, 0, ""},
      }});
  return kTable;
}

void RegisterNcTapHead(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  enginekit::RegisterEngine(factory, kOperationType, [] { return std::make_shared<TapHead>(); });
}

std::string FeedSpeedText(double pitch, double speed, double insertionFeed,
                          const std::string& unit) {
  return drilling::PitchFeedText("Insertion Feed", pitch, speed, insertionFeed, unit);
}

// With rapid 10, clear 2, final -5 and retract 4, each hole goes 2 to -5 and back up to 4. The
// tool crosses to the next hole at 4, drops to 2 and repeats, and after the last hole climbs from
// 4 to 10. Two holes give eight moves.
geometry::Contour HeadPath(std::span<const enginekit::CircleParam> centres, const HeadLevels& z) {
  geometry::Contour path;
  if (centres.empty()) return path;
  const auto& first = centres.front();
  Add(path, first.xc, first.yc, z.rapid, first.xc, first.yc, z.clear, 0);
  for (size_t k = 0; k < centres.size(); ++k) {
    const auto& c = centres[k];
    if (k > 0) {
      const auto& prev = centres[k - 1];
      Add(path, prev.xc, prev.yc, z.retract, c.xc, c.yc, z.retract, 0);
      Add(path, c.xc, c.yc, z.retract, c.xc, c.yc, z.clear, 0);
    }
    Add(path, c.xc, c.yc, z.clear, c.xc, c.yc, z.final, 1);
    Add(path, c.xc, c.yc, z.final, c.xc, c.yc, z.retract, 2);
  }
  const auto& last = centres.back();
  Add(path, last.xc, last.yc, z.retract, last.xc, last.yc, z.rapid, 0);
  return path;
}

// Builds a half section of the thread, with x as the depth and y as the radius. The teeth are
// sized from the diameter and not from the tool's pitch. For d = 10 and depth 7, s0 is 1.5,
// floor(4.67) + 1 gives 5 teeth of 1.4 each, and the radius swings between about 3.70 and 5.
enginekit::HoleProfile ThreadProfile(double d, double depth) {
  enginekit::HoleProfile profile;
  // The negated comparisons also catch NaN. The empty profile returned here makes Body give up
  // without a body.
  if (!(d >= 1e-6) || !(depth > 0) || !std::isfinite(d) || !std::isfinite(depth)) return profile;
  const double s0 = 0.15 * d, R = d / 2;
  const double teeth = std::floor(depth / s0) + 1;
  profile.axisStart = -1;
  // The count is compared while it is still a double, so a huge value never reaches the cast to
  // int. Beyond the limit the hole becomes a plain cylinder.
  if (!(teeth <= kMaxTeeth)) {
    profile.points = {{0, 0}, {0, R}, {depth, R}, {depth, 0}};
    profile.axisEnd = depth + 1;
    return profile;
  }
  const int n = static_cast<int>(teeth);
  // The root radius stays positive for every accepted diameter, since the tooth height is only
  // about 0.13 d against R = 0.5 d.
  const double s = depth / n, r = R - s0 * std::sin(kPi / 3) * 1.001;
  profile.points.push_back({0, 0});
  for (int i = 1; i <= n; ++i) {
    profile.points.push_back({s * (i - 1), r});
    profile.points.push_back({s * (i - 1) + s / 2, R});
  }
  profile.points.push_back({s * n, r});
  profile.points.push_back({s * n, 0});
  profile.axisEnd = depth + R * std::tan(kPi / 6) + 1;
  return profile;
}

TapHead::TapHead()
    : HoleFamilyEngine({.progId = kProgId,
                        .component = kComponent,
                        .operationWord = kOperationType,
                        .firstLoaded = kFirstBlockSetParameter,
                        .texts = {text::kToolUnreadable, text::kCannotCompute},
                        .trajectory = drilling::HoleTrajectory::Plain,
                        .feedSpeedTool = kFeedSpeedTool},
                       TapHeadParameters()) {}

// Writes starts at the first parameter that is loaded, so the three rows before it are added by
// name.
void TapHead::SaveParameters(jobstore::CAMBlockSet& bs) const {
  auto writes = params.Writes(kFirstBlockSetParameter);
  writes.push_back({"Diameter"});
  writes.push_back({"CAM_ToolPitch"});
  writes.push_back({"ToolNumber"});
  writes.push_back({"OperationType", Variant(kOperationType)});
  writes.push_back({kFeedSpeedTool, params.Get("ToolNumber")});
  params.SaveTo(bs, writes);
}

// The tool is read into a local first, so a failed read leaves the member as it was. The callback
// adds the two values that only this operation needs.
bool TapHead::ReadTool(jobstore::CAMBlockSet& bs) {
  HeadTool read;
  std::optional<com::Failure> why;
  if (!drilling::ReadTap(bs, read, [&](jobstore::CAMTool& t) {
        read.SubType = enginekit::ToolText(t, "CAM_ToolSubType");
        read.RetractionRatio = enginekit::ToolNumber(t, "CAM_ToolTHRetractionRatio");
      }, &why)) {
    if (why) SetLastFailure(*why);
    return false;
  }
  tool = read;
  return true;
}

// Each condition describes a failure and is written as a negated comparison, so a NaN fails as
// well. The rapid plane may equal the clear plane, with 1e-6 of slack.
bool TapHead::CheckParameters(jobstore::CAMBlockSet& bs) {
  const double R = params.Number("RapidZPlane"), C = params.Number("ClearPlaneHeight"),
               T = params.Number("MaterialZTop"), F = params.Number("FinalZDepth"),
               retract = params.Number("CAM_TapHeadRetractZPlane"), speed = params.Number("Speed"),
               insertion = params.Number("CAM_TapHeadInsertionFeed"),
               retraction = params.Number("CAM_TapHeadRetractionFeed");
  // The traverse between holes runs at the retract plane at rapid: it must clear the part.
  const drilling::HoleCheck checks[] = {
      {!(R > T), text::kRapidBelowTop},
      {!(C - 1e-6 <= R), text::kRapidBelowClear},
      {!(T <= C), text::kClearBelowTop},
      {!(F < T), text::kDepthAboveTop},
      {!(retract > T), text::kRetractInMaterial},
      {!(speed >= 1e-6), text::kSpeed},
      {!(insertion >= 1e-6), text::kInsertionFeed},
      {!(retraction >= 1e-6), text::kRetractionFeed},
      {!(tool.Pitch >= 1e-6), text::kPitch},
  };
  // Nothing below may run before these checks pass: the ratio test divides by the insertion feed,
  // which is known here to be at least 1e-6.
  if (!drilling::PassesChecks(messages, checks)) return false;
  if (!drilling::FeedMatchesPitch(
          messages, {kComponent, text::kFormCaption, text::kFormLabel1, text::kFormLabel2},
          "Insertion Feed", tool.Pitch, speed, insertion, enginekit::DrawingUnitName(bs)))
    return false;
  // A tool without a ratio (0) says nothing about the retraction feed.
  if (tool.RetractionRatio >= 1e-6 &&
      std::fabs(retraction / insertion - tool.RetractionRatio) > 0.05) {
    // With insertion 50, ratio 1.5 and retraction 60, the quotient 1.2 is off by 0.3 and the feed
    // becomes 75. A retraction of 74 gives 1.48, within 0.05, and is kept.
    const double corrected = insertion * tool.RetractionRatio;
    params.Set("CAM_TapHeadRetractionFeed", Variant(corrected));
    // A block set that refuses the corrected feed fails the run: its program would write the
    // old one.
    bs.SetPropertyByName("CAM_TapHeadRetractionFeed", Variant(corrected));
  }
  // The head's feed is its insertion feed, for the graphic and the saved operation alike.
  // The graphic's values are the operation's: one that refuses the feed fails the run.
  params.Set("Feed", Variant(insertion));
  // A graphic without a Feed property is passed over; the property is not added to it.
  if (auto g = bs.GetGraphic(); g && g->Properties().Has("Feed"))
    g->Properties().SetValue("Feed", Variant(insertion));
  return true;
}

host::GraphicPtr TapHead::Body(jobstore::CAMBlockSet& bs) {
  const double top = params.Number("MaterialZTop");
  // The depth is a difference of levels and is positive once CheckParameters has required the
  // final depth to lie below the top.
  const auto profile = ThreadProfile(tool.Diameter, top - params.Number("FinalZDepth"));
  if (profile.points.empty()) return nullptr;
  std::vector<enginekit::CircleParam> centres;
  if (drilling::HoleCentres(bs, centres) != drilling::Centres::Ok) return nullptr;
  auto graphic = bs.GetGraphic();
  auto drawing = graphic ? graphic->Drawing() : nullptr;
  if (!drawing) return nullptr;
  auto body = enginekit::RevolveAtCentres(*drawing, host.Boolean3D().get(), profile, centres, top,
                                          enginekit::HolePlacement::United);
  if (body) body->SetName("RemovedMaterial");
  return body;
}

geometry::Contour TapHead::HolePath(std::span<const enginekit::CircleParam> centres) const {
  // The levels are filled by position. All four are doubles, so a swapped pair would still compile
  // and send the tool to the wrong plane.
  const HeadLevels z{params.Number("RapidZPlane"), params.Number("ClearPlaneHeight"),
                     params.Number("FinalZDepth"), params.Number("CAM_TapHeadRetractZPlane")};
  return HeadPath(centres, z);
}

std::vector<std::pair<const char*, Variant>> TapHead::NewToolValues(jobstore::CAMTool& t,
                                                                   double scale) {
  // Lengths and feeds are scaled, while speed, ratio and direction are not. The retraction feed
  // multiplies the ratio by this already scaled feed, so the scale enters once: feed 2 at scale 10
  // gives 20, and ratio 1.5 gives 30.
  const double feed = enginekit::ToolNumber(t, "Feed") * scale;
  return {{"Feed", Variant(feed)},
          {"Speed", Variant(enginekit::ToolNumber(t, "Speed"))},
          {"CAM_TapHeadRetractZPlane",
           Variant(enginekit::ToolNumber(t, "CAM_TapHeadRetractZPlane") * scale)},
          {"CAM_TapHeadInsertionFeed", Variant(feed)},
          {"CAM_TapHeadRetractionFeed",
           Variant(enginekit::ToolNumber(t, "CAM_ToolTHRetractionRatio") * feed)},
          {"CAM_ToolTapHeadExtraDepth",
           Variant(enginekit::ToolNumber(t, "CAM_ToolTapHeadExtraDepth") * scale)},
          {"CAM_TapHeadDirection",
           Variant(static_cast<int32_t>(enginekit::ToolNumber(t, "CAM_TapHeadDirection")))}};
}

}  // namespace taphead
