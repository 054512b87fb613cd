#include "Tap.h"

#include <charconv>
#include <cmath>

#include "HoleEngine.h"
#include "Lingo.h"
#include "RevolvedBodies.h"

namespace tapping {

using com::Variant;

namespace {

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

std::string Fixed(double value, int decimals) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("?");
}

std::string Upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

const std::array<enginekit::ParamSpec, 12>& TapParameters() {
  using K = enginekit::ParamKind;
  static const std::array<enginekit::ParamSpec, 12> kTable{{
      {"ToolNumber", K::Long, 0, 0},
      {"Diameter", K::Double, 0.5, 12.0},
      {"CAM_ToolPitch", K::Double, 8.0, 0.25},
      {"RapidZPlane", K::Double, 1.0, 20.0},
      {"ClearPlaneHeight", K::Double, 0.1, 2.5},
      {"MaterialZTop", K::Double, 0, 0},
      {"FinalZDepth", K::Double, -1.0, -20.0},
      {"Speed", K::Double, 1300, 1300},
      {"Feed", K::Double, 4.5, 115.0},
      {"CAM_SpeedFactor", K::Double, 1.0, 1.0},
      {"CAM_FeedFactor", K::Double, 1.0, 1.0},
      {"CAM_TapCicle", K::Text, 0, 0, "G74"},
  }};
  return kTable;
}

void RegisterNcTapping(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  enginekit::RegisterEngine(factory, "Tapping", [] { return std::make_shared<Tap>(); });
}

std::string FeedSpeedText(double pitch, double speed, double feed, const std::string& unit) {
  const std::string label = unit == "in" ? " IPM" : " " + unit + "PM";
  return "Feed = " + Fixed(speed * pitch, 4) + label + " ( for Speed = " + Fixed(speed, 1) +
         " RPM )\r\nor\r\nSpeed = " + Fixed(feed / pitch, 1) +
         " RPM ( for Feed = " + Fixed(feed, 4) + label + " )\r\n";
}

std::optional<std::string> AgainstThreadText(const std::string& cycle,
                                             const std::string& rotation) {
  const std::string c = Upper(cycle), r = Upper(rotation).empty() ? "CW" : Upper(rotation);
  const bool against = (c == "G84" && r == "CCW") || (c == "G74" && r != "CCW");
  if (!against) return std::nullopt;
  return lingo::FormatArgs(enginekit::LoadLangString(kComponent, text::kAgainstThread),
                           {c, c == "G84" ? "CW" : "CCW", r});
}

Tap::Tap() = default;

Variant Tap::Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) {
  if (com::EqualsNoCase(name, "RemovedBodyTapPart")) {
    auto body =
        RemovedBodyTapPart(*engines::detail::ObjectArg<jobstore::CAMBlockSet>(args, 0, name));
    return body ? Variant(std::static_pointer_cast<com::Object>(body)) : Variant();
  }
  return engines::InvokeEngineMember(*this, enginekit::EngineRowOf("Tapping"), name, kind, args);
}

bool Tap::SetParameters(jobstore::CAMBlockSet& bs) {
  drilling::LoadHoleParameters(params, bs, kFirstBlockSetParameter);
  return true;
}

void Tap::SaveParameters(jobstore::CAMBlockSet& bs) const {
  auto writes = params.Writes(kFirstBlockSetParameter);
  writes.push_back({"Diameter"});
  writes.push_back({"ToolNumber"});
  writes.push_back({"OperationType", Variant("Tapping")});
  writes.push_back({kFeedSpeedTool, params.Get("ToolNumber")});
  params.SaveTo(bs, writes);
}

jobstore::CAMBlockSetPtr Tap::CreateBlockSet(host::GraphicSet& set) {
  if (set.Count() < 1) return nullptr;
  return enginekit::CreateBlockSet(
      set, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::ParametersFirst);
}

bool Tap::ReadTool(jobstore::CAMBlockSet& bs) {
  auto t = enginekit::OperationTool(bs);
  if (!t) return false;
  TapTool read;
  try {
    read.Diameter = enginekit::ToolNumber(*t, "Diameter");
    read.Measure = enginekit::ToolText(*t, "Measure");
    read.Pitch = enginekit::ToolNumber(*t, "CAM_ToolPitch");
    read.Rotation = enginekit::ToolText(*t, "CAM_ToolRotation");
  } catch (...) {
    return false;
  }
  if (read.Rotation.empty()) read.Rotation = "CW";
  if (read.Measure == "in" && read.Pitch > 1e-6) read.Pitch = 1 / read.Pitch;
  const auto scale = enginekit::ToolUnitScale(read.Measure, enginekit::DrawingUnitName(bs));
  if (!scale) return false;
  read.Diameter *= *scale;
  read.Pitch *= *scale;
  tool = read;
  params.Set("Diameter", Variant(tool.Diameter));
  return true;
}

bool Tap::CheckParameters(jobstore::CAMBlockSet& bs) {
  const double R = params.Number("RapidZPlane"), C = params.Number("ClearPlaneHeight"),
               T = params.Number("MaterialZTop"), F = params.Number("FinalZDepth"),
               feed = params.Number("Feed"), speed = params.Number("Speed");
  const struct {
    bool fails;
    int32_t message;
  } checks[] = {
      {R <= T, text::kRapidBelowTop}, {R < C - 1e-6, text::kRapidBelowClear},
      {T > C, text::kClearBelowTop},  {F >= T, text::kDepthAboveTop},
      {feed <= 0, text::kFeed},       {tool.Pitch < 1e-6, text::kPitch},
  };
  for (const auto& c : checks)
    if (c.fails) {
      messages.ShowCheck(c.message);
      return false;
    }
  if (std::fabs(speed * tool.Pitch - feed) / feed > 0.05) {
    if (!messages.Quiet()) {
      ui::FormRequest form;
      form.component = kComponent;
      form.form = "Form1";
      form.caption = messages.Text(text::kFormCaption);
      form.fields = {{"Label1", messages.Text(text::kFormLabel1)},
                     {"Label2", messages.Text(text::kFormLabel2)},
                     {"Feed_SpeedText",
                      FeedSpeedText(tool.Pitch, speed, feed, enginekit::DrawingUnitName(bs))}};
      messages.Sink()->ShowForm(form);
    }
    return false;
  }
  if (auto against = AgainstThreadText(params.Text("CAM_TapCicle"), tool.Rotation)) {
    messages.ShowCheckText(*against);
    return false;
  }
  return true;
}

host::GraphicPtr Tap::TapBody(jobstore::CAMBlockSet& bs, bool threaded) {
  const double top = params.Number("MaterialZTop"), H = top - params.Number("FinalZDepth");
  const double D = tool.Diameter, p = 0.15 * D, r = D / 2;
  if (!(p > 0) || !(H > 0) || !std::isfinite(H / p)) return nullptr;
  const double teeth = std::floor(H / p) + 1;
  if (threaded && teeth > kMaxTeeth) return nullptr;
  std::vector<enginekit::CircleParam> centres;
  if (drilling::HoleCentres(bs, centres) != drilling::Centres::Ok) return nullptr;
  auto graphic = bs.GetGraphic();
  auto drawing = graphic ? graphic->Drawing() : nullptr;
  if (!drawing) return nullptr;
  enginekit::HoleProfile profile;
  if (!threaded) {
    profile.points = {{0, 0}, {0, r}, {H, r}, {H, 0}};
    profile.axisEnd = H + 1;
  } else {
    const int t = static_cast<int>(teeth);
    const double s = H / t, q = r - p * std::sin(std::acos(-1.0) / 3);
    profile.points.push_back({0, 1.001 * r});
    for (int i = 1; i <= t; ++i) {
      profile.points.push_back({(i - 1) * s, r});
      profile.points.push_back({(i - 1) * s + s / 2, q});
    }
    profile.points.push_back({t * s, r});
    profile.points.push_back({t * s, 1.001 * r});
    profile.axisEnd = H + r * std::tan(std::acos(-1.0) / 6) + 1;
  }
  profile.axisStart = -1;
  auto body = enginekit::RevolveAtCentres(
      *drawing, host.Boolean3D().get(), profile, centres, top,
      threaded ? enginekit::HolePlacement::Grouped : enginekit::HolePlacement::United);
  if (body) body->SetName(threaded ? kTapPartName : "RemovedMaterial");
  return body;
}

bool Tap::MakeToolPath(jobstore::CAMBlockSet& bs) {
  if (!ReadTool(bs)) {
    messages.ShowCheckText(enginekit::FillFirst(messages.Text(text::kToolUnreadable),
                                                std::to_string(enginekit::BlockSetToolNumber(bs))));
    return false;
  }
  if (!CheckParameters(bs)) return false;
  if (!drilling::IsTapCycle(params.Text("CAM_TapCicle"))) {
    messages.Show("Unimplemnted Tap Cycle", "NcTapping.DoTap");
    return false;
  }
  std::vector<enginekit::CircleParam> centres;
  switch (drilling::HoleCentres(bs, centres)) {
    case drilling::Centres::None:
      return false;
    case drilling::Centres::Unreadable:
      messages.ShowText(text::kCannotCompute, enginekit::msg::kToolTitle);
      return false;
    case drilling::Centres::Ok:
      break;
  }
  const drilling::HoleLevels z{params.Number("RapidZPlane"), params.Number("ClearPlaneHeight"),
                               params.Number("FinalZDepth")};
  auto toolpath = drilling::WriteHoleTrajectory(drilling::TapPath(centres, z), bs);
  if (!toolpath) {
    messages.ShowText(text::kCannotCompute, enginekit::msg::kToolTitle);
    return false;
  }
  auto* server = host.Boolean3D().get();
  enginekit::DisplayOptions options;
  options.repaintWhenHidden = true;
  options.afterNewBody = [this](jobstore::CAMBlockSet& b, host::Graphic& op) {
    auto part = TapBody(b, true);
    if (!part) return;
    part->SetPenColor(enginekit::kHoleBodyPen);
    part->SetPenWidth(0);
    op.Graphics().AddGraphic(part);
    part->SetVisible(false);
    part->SetLayer("CAMHide3DBodies");
  };
  const bool committed = drilling::CommitHoles(
      bs, toolpath,
      [&] {
        if (auto op = bs.GetGraphic())
          while (auto old = op->Graphics().Find(kTapPartName)) old->Delete();
      },
      [&] {
        enginekit::ShowRemovedMaterial(
            bs, server, [&] { return TapBody(bs, false); }, options);
      });
  if (!committed) {
    if (toolpath->InDrawing() && toolpath->IsFree()) toolpath->Delete();
    messages.ShowText(text::kCannotCompute, enginekit::msg::kToolTitle);
  }
  return committed;
}

bool Tap::Do(jobstore::CAMBlockSet& bs) {
  if (!MakeToolPath(bs)) return false;
  SaveParameters(bs);
  return true;
}

bool Tap::UpdateBlockSet(jobstore::CAMBlockSet& bs, bool) {
  std::string subType;
  const int32_t position = enginekit::BlockSetToolNumber(bs);
  switch (enginekit::CheckToolKind(bs, "Tapping", messages, subType)) {
    case enginekit::ToolKindCheck::Missing:
      messages.ShowCheckText(
          enginekit::FillFirst(messages.Text(text::kToolUnreadable), std::to_string(position)));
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
  // The operation's tool has changed since its feed and speed were set: take the new tool's.
  if (!holder.IsEmpty() && held != position) {
    try {
      auto t = enginekit::OperationTool(bs);
      const auto scale = t ? enginekit::ToolUnitScale(enginekit::ToolText(*t, "Measure"),
                                                      enginekit::DrawingUnitName(bs))
                           : std::nullopt;
      if (t && scale) {
        bs.SetPropertyByName("Feed", Variant(enginekit::ToolNumber(*t, "Feed") * *scale));
        bs.SetPropertyByName("Speed", Variant(enginekit::ToolNumber(*t, "Speed")));
        bs.SetPropertyByName(kFeedSpeedTool, Variant(position));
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

host::GraphicPtr Tap::RemovedBody(jobstore::CAMBlockSet& bs) {
  try {
    SetParameters(bs);
    if (!ReadTool(bs)) return nullptr;
    return TapBody(bs, false);
  } catch (...) {
    return nullptr;
  }
}

host::GraphicPtr Tap::RemovedBodyTapPart(jobstore::CAMBlockSet& bs) {
  try {
    SetParameters(bs);
    if (!ReadTool(bs)) return nullptr;
    return TapBody(bs, true);
  } catch (...) {
    return nullptr;
  }
}

bool Tap::AddBodyToPart(jobstore::CAMBlockSet& bs) {
  try {
    if (!bs.GetPart()) return false;
  } catch (...) {
    return false;
  }
  const bool result = enginekit::AddBodyToPart(bs);
  try {
    if (auto op = bs.GetGraphic())
      while (auto old = op->Graphics().Find(kTapPartName)) old->Delete();
  } catch (...) {
  }
  return result;
}

}  // namespace tapping
