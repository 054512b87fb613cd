#include "TapHead.h"

#include <charconv>
#include <cmath>

#include "HoleDriver.h"
#include "HoleEngine.h"
#include "Lingo.h"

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
constexpr const char* kFeedSpeedTool = "CAM_FeedSpeedToolNumber";
constexpr double kPi = 3.14159265358979;

std::string Fixed(double value, int decimals) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("?");
}

void Add(geometry::Contour& path, double x0, double y0, double z0, double x1, double y1, double z1,
         int16_t kind) {
  const bool rapid = kind == 0;
  if (rapid && std::hypot(x1 - x0, y1 - y0, z1 - z0) < 1e-5) return;
  geometry::Segment& s = path.Segm.emplace_back();
  if (rapid) s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, z0};
  s.xyEnd = {x1, y1, z1};
  s.UpDown = kind;
  path.NumSegm = static_cast<int32_t>(path.Segm.size());
}

}  // namespace

const std::array<enginekit::ParamSpec, 17>& TapHeadParameters() {
  using K = enginekit::ParamKind;
  static const std::array<enginekit::ParamSpec, 17> kTable{{
      {"ToolNumber", K::Long, 0, 0},
      {"Diameter", K::Double, 0.5, 12.0},
      {"CAM_ToolPitch", K::Double, 0.1, 2.5},
      {"RapidZPlane", K::Double, 1.0, 20.0},
      {"ClearPlaneHeight", K::Double, 0.1, 2.5},
      {"MaterialZTop", K::Double, 0, 0},
      {"FinalZDepth", K::Double, -1.0, -20.0},
      {"Speed", K::Double, 1300, 1300},
      {"Feed", K::Double, 4.5, 115.0},
      {"CAM_SpeedFactor", K::Double, 1.0, 1.0},
      {"CAM_FeedFactor", K::Double, 1.0, 1.0},
      {"CAM_TapHeadRetractZPlane", K::Double, 0.5, 12.0},
      {"CAM_TapHeadInsertionFeed", K::Double, 2.1, 50.0},
      {"CAM_TapHeadRetractionFeed", K::Double, 2.1, 50.0},
      {"CAM_ToolTapHeadExtraDepth", K::Double, 0.25, 6.5},
      {"CAM_TapHeadDirection", K::Long, 1, 1},
      {"CAM_ToolTHName", K::Text, 0, 0, ""},
  }};
  return kTable;
}

void RegisterNcTapHead(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  enginekit::RegisterEngine(factory, "TappingHead", [] { return std::make_shared<TapHead>(); });
}

std::string FeedSpeedText(double pitch, double speed, double insertionFeed,
                          const std::string& unit) {
  const std::string label = unit == "in" ? " IPM" : " " + unit + "PM";
  return "Insertion Feed = " + Fixed(speed * pitch, 4) + label +
         " ( for Speed = " + Fixed(speed, 1) +
         " RPM )\r\nor\r\nSpeed = " + Fixed(insertionFeed / pitch, 1) +
         " RPM ( for Insertion Feed = " + Fixed(insertionFeed, 4) + label + " )\r\n";
}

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

enginekit::HoleProfile ThreadProfile(double d, double depth) {
  enginekit::HoleProfile profile;
  if (!(d >= 1e-6) || !(depth > 0) || !std::isfinite(d) || !std::isfinite(depth)) return profile;
  const double s0 = 0.15 * d, R = d / 2;
  const double teeth = std::floor(depth / s0) + 1;
  profile.axisStart = -1;
  if (!(teeth <= kMaxTeeth)) {
    profile.points = {{0, 0}, {0, R}, {depth, R}, {depth, 0}};
    profile.axisEnd = depth + 1;
    return profile;
  }
  const int n = static_cast<int>(teeth);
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

TapHead::TapHead() = default;

Variant TapHead::Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) {
  return engines::InvokeEngineMember(*this, enginekit::EngineRowOf("TappingHead"), name, kind,
                                     args);
}

bool TapHead::SetParameters(jobstore::CAMBlockSet& bs) {
  drilling::LoadHoleParameters(params, bs, kFirstBlockSetParameter);
  return true;
}

void TapHead::SaveParameters(jobstore::CAMBlockSet& bs) const {
  auto writes = params.Writes(kFirstBlockSetParameter);
  writes.push_back({"Diameter"});
  writes.push_back({"CAM_ToolPitch"});
  writes.push_back({"ToolNumber"});
  writes.push_back({"OperationType", Variant("TappingHead")});
  writes.push_back({kFeedSpeedTool, params.Get("ToolNumber")});
  params.SaveTo(bs, writes);
}

jobstore::CAMBlockSetPtr TapHead::CreateBlockSet(host::GraphicSet& set) {
  if (set.Count() < 1) return nullptr;
  return enginekit::CreateBlockSet(
      set, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::ParametersFirst);
}

bool TapHead::ReadTool(jobstore::CAMBlockSet& bs) {
  auto t = enginekit::OperationTool(bs);
  if (!t) return false;
  HeadTool read;
  try {
    read.Diameter = enginekit::ToolNumber(*t, "Diameter");
    read.SubType = enginekit::ToolText(*t, "CAM_ToolSubType");
    read.Measure = enginekit::ToolText(*t, "Measure");
    read.Pitch = enginekit::ToolNumber(*t, "CAM_ToolPitch");
    read.RetractionRatio = enginekit::ToolNumber(*t, "CAM_ToolTHRetractionRatio");
  } catch (...) {
    return false;
  }
  // An inch tap's pitch is kept as threads per inch.
  if (read.Measure == "in" && read.Pitch > 1e-6) read.Pitch = 1 / read.Pitch;
  const auto scale = enginekit::ToolUnitScale(read.Measure, enginekit::DrawingUnitName(bs));
  if (!scale) return false;
  read.Diameter *= *scale;
  read.Pitch *= *scale;
  tool = read;
  params.Set("Diameter", Variant(tool.Diameter));
  return true;
}

void TapHead::ShowToolText(jobstore::CAMBlockSet& bs) {
  messages.ShowCheckText(enginekit::FillFirst(messages.Text(text::kToolUnreadable),
                                              std::to_string(enginekit::BlockSetToolNumber(bs))));
}

bool TapHead::CheckParameters(jobstore::CAMBlockSet& bs) {
  const double R = params.Number("RapidZPlane"), C = params.Number("ClearPlaneHeight"),
               T = params.Number("MaterialZTop"), F = params.Number("FinalZDepth"),
               retract = params.Number("CAM_TapHeadRetractZPlane"), speed = params.Number("Speed"),
               insertion = params.Number("CAM_TapHeadInsertionFeed"),
               retraction = params.Number("CAM_TapHeadRetractionFeed");
  // The traverse between holes runs at the retract plane at rapid: it must clear the part.
  const struct {
    bool fails;
    int32_t message;
  } checks[] = {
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
  for (const auto& c : checks)
    if (c.fails) {
      messages.ShowCheck(c.message);
      return false;
    }
  if (std::fabs(speed * tool.Pitch - insertion) / insertion > 0.05) {
    if (!messages.Quiet()) {
      ui::FormRequest form;
      form.component = kComponent;
      form.form = "Form1";
      form.caption = messages.Text(text::kFormCaption);
      form.fields = {{"Label1", messages.Text(text::kFormLabel1)},
                     {"Label2", messages.Text(text::kFormLabel2)},
                     {"Feed_SpeedText",
                      FeedSpeedText(tool.Pitch, speed, insertion, enginekit::DrawingUnitName(bs))}};
      messages.Sink()->ShowForm(form);
    }
    return false;
  }
  // A tool without a ratio (0) says nothing about the retraction feed.
  if (tool.RetractionRatio >= 1e-6 &&
      std::fabs(retraction / insertion - tool.RetractionRatio) > 0.05) {
    const double corrected = insertion * tool.RetractionRatio;
    params.Set("CAM_TapHeadRetractionFeed", Variant(corrected));
    try {
      bs.SetPropertyByName("CAM_TapHeadRetractionFeed", Variant(corrected));
    } catch (...) {
    }
  }
  // The head's feed is its insertion feed, for the graphic and the saved operation alike.
  params.Set("Feed", Variant(insertion));
  try {
    if (auto g = bs.GetGraphic(); g && g->Properties().Has("Feed"))
      g->Properties().SetValue("Feed", Variant(insertion));
  } catch (...) {
  }
  return true;
}

host::GraphicPtr TapHead::Body(jobstore::CAMBlockSet& bs) {
  const double top = params.Number("MaterialZTop");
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

bool TapHead::MakeToolPath(jobstore::CAMBlockSet& bs) {
  if (!ReadTool(bs)) {
    ShowToolText(bs);
    return false;
  }
  if (!CheckParameters(bs)) return false;
  std::vector<enginekit::CircleParam> centres;
  if (!drilling::CentresOrShow(bs, messages, {text::kToolUnreadable, text::kCannotCompute},
                               centres))
    return false;
  const HeadLevels z{params.Number("RapidZPlane"), params.Number("ClearPlaneHeight"),
                     params.Number("FinalZDepth"), params.Number("CAM_TapHeadRetractZPlane")};
  enginekit::ReadMaxArcAngle();
  host::GraphicPtr toolpath;
  if (auto graphic = bs.GetGraphic(); graphic && graphic->Drawing()) {
    enginekit::TrajectoryOptions options;
    options.emptyTypeAsLine = true;
    toolpath =
        enginekit::WriteTrajectoryGraphic(HeadPath(centres, z), *graphic->Drawing(), options);
  }
  if (!toolpath) {
    messages.ShowText(text::kCannotCompute, enginekit::msg::kToolTitle);
    return false;
  }
  auto* server = host.Boolean3D().get();
  const bool committed = drilling::CommitHoles(bs, toolpath, nullptr, [&] {
    enginekit::ShowRemovedMaterial(bs, server, [&] { return Body(bs); });
  });
  if (!committed) {
    if (toolpath->InDrawing() && toolpath->IsFree()) toolpath->Delete();
    messages.ShowText(text::kCannotCompute, enginekit::msg::kToolTitle);
  }
  return committed;
}

bool TapHead::Do(jobstore::CAMBlockSet& bs) {
  if (!MakeToolPath(bs)) return false;
  SaveParameters(bs);
  return true;
}

bool TapHead::UpdateBlockSet(jobstore::CAMBlockSet& bs, bool) {
  std::string subType;
  const int32_t position = enginekit::BlockSetToolNumber(bs);
  switch (enginekit::CheckToolKind(bs, "TappingHead", messages, subType)) {
    case enginekit::ToolKindCheck::Missing:
      ShowToolText(bs);
      return false;
    case enginekit::ToolKindCheck::Refused:
      return false;
    case enginekit::ToolKindCheck::Ok:
      break;
  }
  Variant holder;
  try {
    holder = bs.GetPropertyByName(kFeedSpeedTool);
  } catch (...) {
  }
  int32_t held = position;
  try {
    if (!holder.IsEmpty()) held = holder.ToI4();
  } catch (...) {
    held = position - 1;
  }
  // The operation's tool has changed since its values were set: take the new tool's, in the
  // drawing's unit.
  if (!holder.IsEmpty() && held != position) {
    try {
      auto t = enginekit::OperationTool(bs);
      const auto scale = t ? enginekit::ToolUnitScale(enginekit::ToolText(*t, "Measure"),
                                                      enginekit::DrawingUnitName(bs))
                           : std::nullopt;
      if (t && scale) {
        const double feed = enginekit::ToolNumber(*t, "Feed") * *scale;
        const std::pair<const char*, Variant> refresh[] = {
            {"Feed", Variant(feed)},
            {"Speed", Variant(enginekit::ToolNumber(*t, "Speed"))},
            {"CAM_TapHeadRetractZPlane",
             Variant(enginekit::ToolNumber(*t, "CAM_TapHeadRetractZPlane") * *scale)},
            {"CAM_TapHeadInsertionFeed", Variant(feed)},
            {"CAM_TapHeadRetractionFeed",
             Variant(enginekit::ToolNumber(*t, "CAM_ToolTHRetractionRatio") * feed)},
            {"CAM_ToolTapHeadExtraDepth",
             Variant(enginekit::ToolNumber(*t, "CAM_ToolTapHeadExtraDepth") * *scale)},
            {"CAM_TapHeadDirection",
             Variant(static_cast<int32_t>(enginekit::ToolNumber(*t, "CAM_TapHeadDirection")))},
            {kFeedSpeedTool, Variant(position)}};
        for (const auto& [name, value] : refresh) bs.SetPropertyByName(name, value);
      }
    } catch (...) {
    }
  }
  SetParameters(bs);
  try {
    auto graphic = bs.GetGraphic();
    if (graphic) graphic->BeginUpdate();
    const bool ok = MakeToolPath(bs);
    if (graphic) graphic->EndUpdate();
    if (ok && holder.IsEmpty()) bs.SetPropertyByName(kFeedSpeedTool, Variant(position));
    return ok;
  } catch (...) {
    messages.ShowText(text::kCannotCompute, enginekit::msg::kToolTitle);
    return false;
  }
}

host::GraphicPtr TapHead::RemovedBody(jobstore::CAMBlockSet& bs) {
  try {
    SetParameters(bs);
    if (!ReadTool(bs)) return nullptr;
    return Body(bs);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace taphead
