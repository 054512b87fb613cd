/*
 * Turns the text graphics of an operation into a milling path and cuts the removed material from
 * the part. DoMillText runs with the engine's own parameters and saves them when it succeeds;
 * UpdateBlockSet loads them from the block set first. Both go through Run, which checks the tool
 * and planes, fills Values and ToolData, has Compute make the path, and commits it. The body is
 * built separately, from the tool and path stored with the operation.
 */
#include "MillText.h"

#include <cmath>
#include <optional>

#include "Boolean3D.h"
#include "CAMProps.h"
#include "Lingo.h"
#include "TryConvert.h"
#include "RemovedMaterial.h"
#include "RemovedMaterialDisplay.h"
#include "ToolReading.h"
#include "TrajectoryGraphic.h"

namespace textmill {

using com::Variant;

namespace {

constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Text Milling function"},
    {103, "CAM Text Milling"},
    {104, "Rapid Z Plane must be more than Material Z Top."},
    {105, "Please, check parameters."},
    {106, "CAMTextMilling function cannot be performed."},
    {107, "Rapid Z Plane must not be below Clear Z Plane."},
    {108, "Clear Z Plane must be more than Material Z Top."},
    {109, "Material Z Top must be more than Depth."},
    {110, "Please, check Tool parameters."},
    {111, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {112, "The function cannot be performed."},
    {113, "The drawing unit \"%1\" is not known."},
};

const enginekit::MillFamily kFamily{kOperationType, geometry::RemovedMaterialForm::NcTextMill};

// Ok is the one result for which ReadTextTool fills its tool; the other three decide which message
// the user gets.
enum class ToolReadResult { Ok, Refused, Unreadable, UnknownUnit };

// The tool values in drawing units; `refusals` counts the check-tool boxes owed, and `why`
// gets the cause of a tool that cannot be read.
ToolReadResult ReadTextTool(jobstore::CAMBlockSet& bs, geometry::ToolData& out, int& refusals,
                            std::string& unit, std::optional<com::Failure>& why) {
  auto t = enginekit::OperationTool(bs);
  if (!t) return ToolReadResult::Unreadable;
  // Everything is gathered in a local copy, so the caller's tool stays unchanged when a value
  // cannot be read or is refused.
  geometry::ToolData r;
  try {
    r.Diameter = enginekit::ToolNumber(*t, "Diameter");
    r.ToolType = enginekit::ToolText(*t, "CAM_ToolType");
    r.SubType = enginekit::ToolText(*t, "CAM_ToolSubType");
    r.Measure = enginekit::ToolText(*t, "Measure");
    r.Angle = enginekit::ToolNumber(*t, "Angle");
    r.Pitch = enginekit::ToolNumber(*t, "CAM_ToolPitch");
    r.CornerRadius = enginekit::ToolNumber(*t, "CAM_ToolCornerRadius");
    r.TopDiameter = enginekit::ToolNumber(*t, "CAM_ToolTopDiameter");
    r.BottomDiameter = enginekit::ToolNumber(*t, "CAM_ToolBottomDiameter");
    r.FluteLength = enginekit::ToolNumber(*t, "Flute_Length");
  } catch (const std::exception& e) {
    why = com::FailureOf(e, kProgId).In("the tool cannot be read: ");
    return ToolReadResult::Unreadable;
  }
  r.SubType = enginekit::KnownMillKind(r.SubType);
  // A missing diameter is refused as a diameter of 0 is, and the cause says which it was.
  if (std::string cause; !enginekit::MillToolHasDiameter(*t, r.SubType, &cause))
    why = com::Failure{com::DISP_E_TYPEMISMATCH, textmsg::kCheckTool,
                       "tool " + std::to_string(enginekit::BlockSetToolNumber(bs)) + ": " + cause, kProgId};
  if (r.SubType == "Corner Rounding End Mill") r.Diameter = r.TopDiameter;
  // The diameter that counts here is the one at the tip. Without an angle the tool gets 0.5 at the
  // tip, a flute of 2.5 and 15 degrees, so its top is 2 * 2.5 * tan(7.5) + 0.5 = 1.158.
  if (r.SubType == "Tapered End Mill") {
    if (r.Angle < 1e-6) {
      r.BottomDiameter = 0.5;
      r.FluteLength = 5 * r.BottomDiameter;
      r.Angle = 15;
    }
    r.TopDiameter =
        2 * r.FluteLength * std::tan(enginekit::DegToRad(r.Angle) / 2) + r.BottomDiameter;
    r.Diameter = r.BottomDiameter;
  }
  refusals = 0;
  // Two boxes can be owed at once: with a flute length, an angle of 0 is out of range and also
  // drives the bottom diameter far below zero. With diameter 20, flute 5 and 60 degrees the bottom
  // is 20 - 10 * tan(30) = 14.23. The negated comparison refuses NaN as well.
  if (r.SubType == "Angle Cutter") {
    if (r.Angle > 90 || r.Angle < 1) ++refusals;
    r.TopDiameter = r.Diameter;
    r.BottomDiameter =
        r.TopDiameter - 2 * r.FluteLength * std::tan(enginekit::DegToRad(90 - r.Angle));
    if (!(r.BottomDiameter >= 1e-6)) ++refusals;
  }
  // A tool without a working diameter (a corner-rounding mill without its top diameter)
  // would leave the ramp and the removed body undefined.
  if (!(std::isfinite(r.Diameter) && r.Diameter > 1e-6)) ++refusals;
  if (refusals > 0) return ToolReadResult::Refused;
  // A radius of half the diameter or more, or of none, becomes a quarter of the diameter: 10 with
  // radius 5 gives 2.5.
  if (r.CornerRadius > r.Diameter / 2 - 1e-6 || r.CornerRadius < 1e-6)
    r.CornerRadius = r.Diameter / 4;
  // Angles without a usable sine, such as 0 or 180, become 90. The change to radians has to follow
  // the steps above, which work in degrees.
  if (std::sin(enginekit::DegToRad(r.Angle)) < 1e-6 || r.Angle < 1e-6) r.Angle = 90;
  r.Angle = enginekit::DegToRad(r.Angle);
  // Inch tools hold threads per inch, so 20 becomes a pitch of 0.05; this has to come before the
  // scaling of lengths.
  if (r.Measure == "in" && r.Pitch > 1e-6) r.Pitch = 1 / r.Pitch;
  unit = enginekit::DrawingUnitName(bs);
  // Asked even for a tool whose measure needs no conversion, so that an unknown drawing unit is
  // refused for every tool.
  if (!enginekit::ToolUnitScale("mm", unit)) return ToolReadResult::UnknownUnit;
  // Only the two tool units convert; any other is taken as the drawing's.
  double scale = 1;
  if (r.Measure == "in" || r.Measure == "mm") {
    const auto s = enginekit::ToolUnitScale(r.Measure, unit);
    if (!s) return ToolReadResult::UnknownUnit;
    scale = *s;
  }
  // The lengths are scaled and the angle is not; a 0.5 inch tool becomes 12.7 in a millimetre
  // drawing.
  for (double* v : {&r.Diameter, &r.Pitch, &r.CornerRadius, &r.TopDiameter, &r.BottomDiameter,
                    &r.FluteLength})
    *v *= scale;
  out = r;
  return ToolReadResult::Ok;
}

// The first graphic decides for the whole operation, and one that is not a TEXT or has no style
// counts as unframed.
bool FirstGraphicFramed(jobstore::CAMBlockSet& bs) {
  auto contours = bs.ContourGraphics();
  if (!contours || contours->Count() < 1) return false;
  auto g = contours->Item(0);
  if (!g || g->TypeName() != "TEXT") return false;
  try {
    const Variant style = g->GetProperty("TextStyle");
    return !style.IsEmpty() && (style.ToI2() & kFramedTextBit) != 0;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return false;  // a style that is no number frames nothing: the text is milled as drawn
  }
}

}  // namespace

void RegisterNcTextMill(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  enginekit::RegisterEngine(factory, kOperationType, [] { return std::make_shared<MillText>(); });
}

host::GraphicPtr MakeTrajectoryGraphic(const geometry::Contour& path, host::Drawing& drawing) {
  enginekit::TrajectoryOptions options;
  options.maxArcAngle = enginekit::ReadMaxArcAngle();
  return enginekit::WriteTrajectoryGraphic(path, drawing, options);
}

// Layers that exist keep their settings, so a visibility the user changed survives.
void EnsureCamLayers(host::Drawing& drawing) {
  for (const auto& l : camprops::CamLayers())
    if (!drawing.Layers().Item(l.name)) drawing.Layers().Add(l.name, l.visible, l.selectable);
}

MillText::MillText() : MillFamilyEngine(kFamily, kComponent, kProgId, enginekit::MillFamilyParameterTable()) {}

void MillText::SaveParameters(jobstore::CAMBlockSet& camBSet) {
  enginekit::SaveMillParameters(params_, camBSet, kFirstBlockSetParameter, kOperationType);
}

jobstore::CAMBlockSetPtr MillText::CreateBlockSet(host::GraphicSet& gxCntrSet) {
  return enginekit::CreateBlockSet(
      gxCntrSet, [this](jobstore::CAMBlockSet& b) { SaveParameters(b); },
      enginekit::BlockSetOrder::PartFirst);
}

// Turns the result of ReadTextTool into messages. A refused tool shows the same box once per
// refusal; an unreadable one leaves the switch for the message below it, with its cause, if known,
// kept as the last failure.
bool MillText::ReadToolData(jobstore::CAMBlockSet& camBSet, geometry::ToolData& tool) {
  int refusals = 0;
  std::string unit;
  std::optional<com::Failure> why;
  switch (ReadTextTool(camBSet, tool, refusals, unit, why)) {
    case ToolReadResult::Ok:
      return true;
    case ToolReadResult::Refused:
      if (why) SetLastFailure(*why);
      for (int i = 0; i < refusals; ++i)
        messages_.ShowText(textmsg::kCheckTool, enginekit::msg::kCannotPerform);
      return false;
    case ToolReadResult::UnknownUnit:
      messages_.ShowCheckText(enginekit::FillFirst(messages_.Text(textmsg::kUnknownUnit), unit));
      return false;
    case ToolReadResult::Unreadable:
      if (why) SetLastFailure(*why);
      break;
  }
  messages_.ShowCheckText(enginekit::FillFirst(messages_.Text(textmsg::kToolUnreadable),
                                               std::to_string(enginekit::BlockSetToolNumber(camBSet))));
  return false;
}

// Reads Values, so Run must have set them first. An empty toolpath means failure, and reported
// tells Run that the user has already seen a message, so that a second one is not shown.
enginekit::MillComputed MillText::Compute(jobstore::CAMBlockSet& bs) {
  enginekit::MillComputed out;
  auto contours = bs.ContourGraphics();
  auto graphic = bs.GetGraphic();
  if (!contours || !graphic || !graphic->Drawing()) return out;
  std::vector<geometry::Contour> texts;
  for (int32_t i = 0; i < contours->Count(); ++i) {
    auto g = contours->Item(i);
    if (!g) return out;
    texts.emplace_back();
    ReadTextContour(*g, texts.back());
  }
  geometry::Contour path;
  switch (MakeTextPath(texts, Values, path)) {
    case TextPathResult::Made:
      break;
    case TextPathResult::TooManyLegs:
      messages_.ShowText(enginekit::msg::kCheckParameters, enginekit::msg::kCannotPerform);
      out.reported = true;
      return out;
    case TextPathResult::NoStrokes:
      return out;
  }
  out.toolpath = MakeTrajectoryGraphic(path, *graphic->Drawing());
  return out;
}

bool MillText::Run(jobstore::CAMBlockSet& bs, bool load) {
  auto fail = [this] {
    messages_.ShowText(textmsg::kFunctionFailed, enginekit::msg::kToolTitle);
    return false;
  };
  try {
    std::string subType;
    switch (enginekit::CheckToolKind(bs, kOperationType, messages_, subType)) {
      case enginekit::ToolKindCheck::Missing:
        messages_.ShowCheckText(
            enginekit::FillFirst(messages_.Text(textmsg::kToolUnreadable),
                                 std::to_string(enginekit::BlockSetToolNumber(bs))));
        return false;
      case enginekit::ToolKindCheck::Refused:
        return false;
      case enginekit::ToolKindCheck::Ok:
        break;
    }
    if (load) SetParameters(bs);
    if (!enginekit::CheckMillPlanes(params_, messages_)) return false;
    if (!CheckValues()) return false;
    auto contours = bs.ContourGraphics();
    if (!contours || contours->Count() < 1) return false;
    geometry::ToolData tool;
    if (!ReadToolData(bs, tool)) return false;
    // Values are collected locally and kept on the engine when the last check has passed, so a
    // refused run leaves the earlier ones.
    TextPathValues values;
    values.rapidZ = params_.Number("RapidZPlane");
    values.clearZ = params_.Number("ClearPlaneHeight");
    values.toolDiameter = tool.Diameter;
    values.zigZag = params_.Text("CAM_MillEntryMethod") != "Plunge";
    if (!enginekit::MillZLevels(params_, messages_, kOperationType, values.levels)) return false;
    Values = values;
    ToolData = tool;
    TextStyleFlag = FirstGraphicFramed(bs);
    enginekit::MillComputed computed = Compute(bs);
    if (!computed.toolpath) return computed.reported ? false : fail();
    auto graphic = bs.GetGraphic();
    // Added once a path exists, so a refused run brings no layers into the drawing.
    if (auto drawing = graphic ? graphic->Drawing() : nullptr) EnsureCamLayers(*drawing);
    auto server = host_.Boolean3D();
    // The new body is built from the path stored in the operation's graphic, so the second
    // callback depends on the path being written before it is called.
    return enginekit::CommitToolpath(
        bs, computed.toolpath, [&] { enginekit::AddBodyToPart(bs); },
        [&] {
          enginekit::ShowRemovedMaterial(bs, server.get(), [&] { return BuildRemovedBody(bs); });
        });
  } catch (const std::exception& e) {
    // The user reads that the function failed; the cause goes with the operation.
    SetLastFailure(com::FailureOf(e, kProgId));
    return fail();
  }
}

// The stored values are checked before any is loaded. Nothing is saved afterwards, since the
// parameters came from this block set.
bool MillText::UpdateBlockSet(jobstore::CAMBlockSet& camBSet, bool) {
  if (!params_.StoredValuesPass(camBSet, kOperationType, messages_)) return false;
  return Run(camBSet, true);
}

// Saving waits for success, so a refused run leaves the block set's stored parameters alone.
bool MillText::DoMillText(jobstore::CAMBlockSet& camBSet) {
  if (!Run(camBSet, false)) return false;
  SaveParameters(camBSet);
  return true;
}

host::GraphicPtr MillText::RemovedBodyMillText(jobstore::CAMBlockSet& camBSet) {
  return BuildRemovedBody(camBSet);  // a body that cannot be built raises its cause
}

// Works from the block set and not from Values or ToolData, so RemovedBodyMillText needs no run
// before it. Null comes back for a missing graphic or Boolean server, a tool refused without a
// cause, or a path that cannot be read.
host::GraphicPtr MillText::BuildRemovedBody(jobstore::CAMBlockSet& camBSet) {
  auto graphic = camBSet.GetGraphic();
  auto server = host_.Boolean3D();
  if (!graphic || !server) return nullptr;
  geometry::ToolData tool;
  int refusals = 0;
  std::string unit;
  std::optional<com::Failure> why;
  if (ReadTextTool(camBSet, tool, refusals, unit, why) != ToolReadResult::Ok) {
    // The toolpath was made with this tool: one that cannot be read now fails the body.
    if (why) com::Raise(*why);
    return nullptr;
  }
  geometry::Contour path;
  if (!enginekit::ReadOperationToolpath(*graphic, path)) return nullptr;
  const double top = enginekit::StoredLevel(camBSet, params_, "MaterialZTop");
  const double bottom = enginekit::StoredLevel(camBSet, params_, "FinalZDepth");
  geometry::RemovedMaterial builder(kFamily.form, tool, server, FirstGraphicFramed(camBSet));
  return builder.RemovedBody(camBSet.ContourGraphics(), path, tool.Diameter, top, bottom);
}

}  // namespace textmill
