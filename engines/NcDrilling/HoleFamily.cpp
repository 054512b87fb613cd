#include "HoleFamily.h"

#include <charconv>
#include <cmath>

#include "TryConvert.h"

namespace drilling {

using com::Variant;

namespace {

// How far a feed may stray from speed times pitch before the form recommends another.
constexpr double kFeedPitchTolerance = 0.05;

}  // namespace

bool CentresOrShow(jobstore::CAMBlockSet& bs, enginekit::Messages& messages, const HoleTexts& texts,
                   std::vector<enginekit::CircleParam>& out) {
  Centres read = Centres::Unreadable;
  try {
    read = HoleCentres(bs, out);
  } catch (const std::exception& e) {
    // A hole graphic without a point: the message says the function failed, this why.
    messages.RecordFailure(com::FailureOf(e, messages.Component()));
  }
  switch (read) {
    case Centres::None:
      return false;
    case Centres::Unreadable:
      messages.ShowText(texts.cannotCompute, enginekit::msg::kToolTitle);
      return false;
    case Centres::Ok:
      break;
  }
  return true;
}

bool PassesChecks(enginekit::Messages& messages, std::span<const HoleCheck> checks) {
  for (const auto& c : checks)
    if (c.fails) {
      messages.ShowCheck(c.message);
      return false;
    }
  return true;
}

std::string FixedText(double value, int decimals) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("?");
}

bool ReadTap(jobstore::CAMBlockSet& bs, TapMeasures& out,
             const std::function<void(jobstore::CAMTool&)>& extra, std::optional<com::Failure>* why) {
  auto tool = enginekit::OperationTool(bs);
  if (!tool) return false;
  TapMeasures read;
  try {
    read.Diameter = enginekit::ToolNumber(*tool, "Diameter");
    read.Measure = enginekit::ToolText(*tool, "Measure");
    read.Pitch = enginekit::ToolNumber(*tool, "CAM_ToolPitch");
    if (extra) extra(*tool);
  } catch (const std::exception& e) {
    // A tap whose data cannot be read is refused by its number, and the cause is kept.
    if (why) *why = com::FailureOf(e, "ReadTap").In("the tool cannot be read: ");
    return false;
  }
  // An inch tap's pitch is kept as threads per inch.
  if (read.Measure == "in" && read.Pitch > 1e-6) read.Pitch = 1 / read.Pitch;
  const auto scale = enginekit::ToolUnitScale(read.Measure, enginekit::DrawingUnitName(bs));
  if (!scale) return false;
  read.Diameter *= *scale;
  read.Pitch *= *scale;
  out = read;
  return true;
}

std::string PitchFeedText(const std::string& feedWord, double pitch, double speed, double feed,
                          const std::string& unit) {
  const std::string label = unit == "in" ? " IPM" : " " + unit + "PM";
  return feedWord + " = " + FixedText(speed * pitch, 4) + label +
         " ( for Speed = " + FixedText(speed, 1) + " RPM )\r\nor\r\nSpeed = " +
         FixedText(feed / pitch, 1) + " RPM ( for " + feedWord + " = " + FixedText(feed, 4) +
         label + " )\r\n";
}

bool FeedMatchesPitch(enginekit::Messages& messages, const PitchFormTexts& texts,
                      const std::string& feedWord, double pitch, double speed, double feed,
                      const std::string& unit) {
  if (!(std::fabs(speed * pitch - feed) / feed > kFeedPitchTolerance)) return true;
  if (!messages.Quiet()) {
    ui::FormRequest form;
    form.component = texts.component;
    form.form = "Form1";
    form.caption = messages.Text(texts.caption);
    form.fields = {{"Label1", messages.Text(texts.label1)},
                   {"Label2", messages.Text(texts.label2)},
                   {"Feed_SpeedText", PitchFeedText(feedWord, pitch, speed, feed, unit)}};
    messages.Sink()->ShowForm(form);
  }
  return false;
}

HoleFamilyEngine::HoleFamilyEngine(const HoleFamilySpec& traits,
                                   std::span<const enginekit::ParamSpec> table)
    : ParameterEngine(traits.component, traits.progId, traits.operationWord, table,
                      traits.firstLoaded),
      host(traits.progId),
      traits_(traits) {}

bool HoleFamilyEngine::SetParameters(jobstore::CAMBlockSet& bs) {
  LoadHoleParameters(params, bs, traits_.firstLoaded);
  return true;
}

jobstore::CAMBlockSetPtr HoleFamilyEngine::CreateBlockSet(host::GraphicSet& set) {
  if (set.Count() < 1) return nullptr;
  return enginekit::CreateBlockSet(
      set, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::ParametersFirst);
}

bool HoleFamilyEngine::Do(jobstore::CAMBlockSet& bs) {
  if (!Run(bs, true)) return false;
  SaveParameters(bs);
  return true;
}

void HoleFamilyEngine::ShowToolText(jobstore::CAMBlockSet& bs) {
  messages.ShowCheckText(enginekit::FillFirst(messages.Text(traits_.texts.toolUnreadable),
                                              std::to_string(enginekit::BlockSetToolNumber(bs))));
}

void HoleFamilyEngine::ShowCannotCompute() {
  messages.ShowText(traits_.texts.cannotCompute, enginekit::msg::kToolTitle);
}

bool HoleFamilyEngine::TakeTool(jobstore::CAMBlockSet& bs) {
  if (!ReadTool(bs)) return false;
  params.Set("Diameter", Variant(ToolDiameter()));
  return true;
}

bool HoleFamilyEngine::Run(jobstore::CAMBlockSet& bs, bool writePath) {
  if (!TakeTool(bs)) {
    ShowToolText(bs);
    return false;
  }
  if (!CheckRun(bs)) return false;
  std::vector<enginekit::CircleParam> centres;
  if (!CentresOrShow(bs, messages, traits_.texts, centres)) return false;
  host::GraphicPtr toolpath;
  if (writePath) {
    toolpath = WriteHoleTrajectory(HolePath(centres), bs, traits_.trajectory);
    if (!toolpath) {
      ShowCannotCompute();
      return false;
    }
  }
  return Commit(bs, toolpath);
}

bool HoleFamilyEngine::Commit(jobstore::CAMBlockSet& bs, const host::GraphicPtr& toolpath) {
  auto* server = host.Boolean3D().get();
  const auto display = BodyDisplay();
  const auto committed = CommitHoles(
      bs, toolpath, [&] { GiveBackExtras(bs); },
      [&] {
        enginekit::ShowRemovedMaterial(
            bs, server, [&] { return Body(bs); }, display);
      });
  if (!committed) {
    if (toolpath && toolpath->InDrawing() && toolpath->IsFree()) toolpath->Delete();
    SetLastFailure(committed.Error());
    ShowCannotCompute();
  }
  return committed.HasValue();
}

std::vector<std::pair<const char*, Variant>> HoleFamilyEngine::NewToolValues(jobstore::CAMTool&,
                                                                             double) {
  return {};
}

Variant HoleFamilyEngine::TakeOverChangedTool(jobstore::CAMBlockSet& bs, int32_t position) {
  // An operation saved before the property existed reads it as empty: no feed-speed tool.
  const Variant holder = bs.GetPropertyByName(traits_.feedSpeedTool);
  int32_t held = position;
  try {
    if (!holder.IsEmpty()) held = holder.ToI4();
  } catch (const com::ComError& e) {
    // A value that is no number names no tool: the values are taken over.
    if (!com::IsConversionFailure(e)) throw;
    held = position - 1;
  }
  if (holder.IsEmpty() || held == position) return holder;
  // The operation's tool has changed since its values were set: take the new tool's, in the
  // drawing's unit. A value that cannot be read or written raises its cause: the run would
  // otherwise cut with the old tool's feed and speed.
  auto t = enginekit::OperationTool(bs);
  const auto scale = t ? enginekit::ToolUnitScale(enginekit::ToolText(*t, "Measure"),
                                                  enginekit::DrawingUnitName(bs))
                       : std::nullopt;
  if (t && scale) {
    auto values = NewToolValues(*t, *scale);
    values.push_back({traits_.feedSpeedTool, Variant(position)});
    for (const auto& [name, value] : values) bs.SetPropertyByName(name, value);
  }
  return holder;
}

bool HoleFamilyEngine::UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) {
  std::string subType;
  const int32_t position = enginekit::BlockSetToolNumber(bs);
  // A tool that cannot do the work is named before the values it brought; a tool number
  // that names none is named as the stored value it is.
  switch (enginekit::CheckToolKind(bs, traits_.operationWord, messages, subType)) {
    case enginekit::ToolKindCheck::Missing:
      if (params.StoredValuesPass(bs, traits_.operationWord, messages)) ShowToolText(bs);
      return false;
    case enginekit::ToolKindCheck::Refused:
      return false;
    case enginekit::ToolKindCheck::Ok:
      break;
  }
  Variant holder;
  try {
    if (traits_.feedSpeedTool) holder = TakeOverChangedTool(bs, position);
  } catch (const std::exception& e) {
    SetLastFailure(com::FailureOf(e, ClassName()).In("the changed tool's values cannot be taken over: "));
    ShowCannotCompute();
    return false;
  }
  // The values as the run takes them: a changed tool has brought its own.
  if (!params.StoredValuesPass(bs, traits_.operationWord, messages)) return false;
  SetParameters(bs);
  try {
    auto graphic = bs.GetGraphic();
    if (graphic) graphic->BeginUpdate();
    const bool ok = Run(bs, bUpdToolPath || !traits_.pathOptional);
    if (graphic) graphic->EndUpdate();
    if (ok && traits_.feedSpeedTool && holder.IsEmpty())
      bs.SetPropertyByName(traits_.feedSpeedTool, Variant(position));
    return ok;
  } catch (const std::exception& e) {
    // The user reads that the operation cannot be computed; the cause goes with it.
    SetLastFailure(com::FailureOf(e, ClassName()));
    ShowCannotCompute();
    return false;
  }
}

host::GraphicPtr HoleFamilyEngine::RemovedBody(jobstore::CAMBlockSet& bs) {
  // No body for a tool that cannot be taken; a body that cannot be built raises its cause.
  SetParameters(bs);
  if (!TakeTool(bs)) return nullptr;
  return Body(bs);
}

}  // namespace drilling
