/*
 * Takes a milling operation from its tool and parameters to a committed toolpath, and rebuilds the
 * removed-material body from that toolpath afterwards. RunMillRegeneration sets the order: each
 * check can end the run, and the commit is reached only with a finished toolpath. RemovedBodyMill
 * starts again from what the block set stores and does not need a run before it in the same
 * session. Both read the tool through ReadMillToolData with the family's rules, so path and body
 * get the same repaired values.
 */
#include "MillFamily.h"

#include <cmath>

#include "Boolean3D.h"
#include "CAMProps.h"
#include "Levels.h"
#include "MillingParameters.h"
#include "RemovedMaterial.h"
#include "RemovedMaterialDisplay.h"
#include "ToolReading.h"
#include "TrajectoryGraphic.h"

namespace enginekit {

using com::Variant;

namespace {

constexpr const char* kKnownKinds[] = {"Flat End Mill",       "Ball End Mill",
                                       "Bull Nose End Mill",  "Corner Rounding End Mill",
                                       "Tapered End Mill",    "Dovetail Cutter",
                                       "Tee Slot Cutter",     "Countersink",
                                       "Countersink/Chamfer", "Spot Drill",
                                       "Angle Cutter"};

}  // namespace

std::string KnownMillKind(const std::string& subType) {
  for (const char* kind : kKnownKinds)
    if (subType == kind) return subType;
  // The match is exact and case-sensitive, so an empty or differently spelled kind also ends here.
  return "Flat End Mill";
}

const std::array<ParamSpec, 24>& MillFamilyParameterTable() {
  // Built once, on the first call, from a copy: only the boundary type's default changes from
  // "Side" to "Pocket", and the shared milling table keeps its own.
  static const std::array<ParamSpec, 24> kTable = [] {
    std::array<ParamSpec, 24> t = MillingParameterTable();
    for (auto& p : t)
      if (std::string_view(p.name) == "CAM_MillBoundaryType") p.text = "Pocket";
    return t;
  }();
  return kTable;
}

bool CheckMillPlanes(const ParameterSet& params, Messages& messages) {
  const double rapid = params.Number("RapidZPlane"), clear = params.Number("ClearPlaneHeight");
  const double top = params.Number("MaterialZTop"), depth = params.Number("FinalZDepth");
  // The tests are negated so that a NaN, which compares false with everything, fails instead of
  // passing. With top 0, clear 1 and depth -1, a rapid plane of 2 passes and one of 0.5 gives
  // kRapidBelowClear. The 1e-6 lets rapid and clear be equal despite rounding.
  int32_t failed = 0;
  if (!(rapid > top))
    failed = millmsg::kRapidAboveTop;
  else if (!(clear - 1e-6 <= rapid))
    failed = millmsg::kRapidBelowClear;
  else if (!(top <= clear))
    failed = millmsg::kClearAboveTop;
  else if (!(depth < top))
    failed = millmsg::kTopAboveDepth;
  if (failed == 0) return true;
  messages.ShowCheck(failed);
  return false;
}

MillToolRead ReadMillToolData(jobstore::CAMBlockSet& blockSet, Messages& messages,
                              geometry::ToolData& out, MillToolRules rules, std::string* cause) {
  const bool profile = rules == MillToolRules::Profile;
  auto refuse = [&] {
    if (profile)
      messages.ShowText(msg::kCheckParameters, msg::kCannotPerform);
    else
      messages.Show(kCheckToolText, kCheckToolTitle);
    return MillToolRead::Refused;
  };
  auto t = OperationTool(blockSet);
  if (!t) return MillToolRead::Unreadable;
  // Everything is gathered and repaired in this local, so an early return leaves the caller's tool
  // as it was.
  geometry::ToolData r;
  try {
    r.Diameter = ToolNumber(*t, "Diameter");
    r.ToolType = ToolText(*t, "CAM_ToolType");
    r.SubType = ToolText(*t, "CAM_ToolSubType");
    r.Measure = ToolText(*t, "Measure");
    r.Angle = ToolNumber(*t, "Angle");
    r.Pitch = ToolNumber(*t, "CAM_ToolPitch");
    r.CornerRadius = ToolNumber(*t, "CAM_ToolCornerRadius");
    r.TopDiameter = ToolNumber(*t, "CAM_ToolTopDiameter");
    r.BottomDiameter = ToolNumber(*t, "CAM_ToolBottomDiameter");
    r.FluteLength = ToolNumber(*t, "Flute_Length");
  } catch (const com::ComError& e) {
    // Only a ComError from the reads becomes Unreadable; other exceptions go on to the caller.
    if (cause) *cause = e.Description();
    return MillToolRead::Unreadable;
  }
  // This gets the sub-type as stored; the next line may turn it into a flat end mill.
  if (!MillToolHasDiameter(*t, r.SubType, cause)) return MillToolRead::Unreadable;
  r.SubType = KnownMillKind(r.SubType);
  if (r.SubType == "Corner Rounding End Mill") r.Diameter = r.TopDiameter;
  if (r.SubType == "Tapered End Mill" && profile) {
    if (r.Angle < 1e-6) {
      r.BottomDiameter = 0.5;
      r.FluteLength = 5 * r.BottomDiameter;
      r.Angle = 15;
    }
    // The angle is the full angle of the cone, still in degrees, so each side leans by half of it.
    // Bottom 0.5, flute 2.5 and 15 degrees give a top of about 1.16.
    r.TopDiameter = 2 * r.FluteLength * std::tan(DegToRad(r.Angle) / 2) + r.BottomDiameter;
    r.Diameter = r.BottomDiameter;
  } else if (r.SubType == "Tapered End Mill") {
    if (r.Angle < 1e-6) r.Angle = 15;
    if (r.BottomDiameter < 1e-6) {
      // The new unit also governs the pitch and scale steps below, so in a millimetre drawing the
      // bottom of 0.5 becomes 12.7.
      r.Measure = "in";
      r.BottomDiameter = 0.5;
      r.FluteLength = 5 * r.BottomDiameter;
    }
    r.TopDiameter = 2 * r.FluteLength * std::tan(DegToRad(r.Angle) / 2) + r.BottomDiameter;
    if (r.FluteLength < 1e-6) r.FluteLength = 5 * r.BottomDiameter;
    r.Diameter = r.BottomDiameter;
  }
  if (r.SubType == "Angle Cutter") {
    if (!(r.Angle >= 1 && r.Angle <= 90)) return refuse();
    r.TopDiameter = r.Diameter;
    // The angle is measured from the tool's end face, so 90 degrees leaves the bottom as wide as
    // the top. Diameter 2, flute 0.5 and 45 degrees give a bottom of 1; a flute of 1 would bring
    // it to 0, which is refused.
    r.BottomDiameter = r.TopDiameter - 2 * r.FluteLength * std::tan(DegToRad(90 - r.Angle));
    if (!(r.BottomDiameter >= 1e-6)) return refuse();
  }
  // This must follow the changes of Diameter above. With diameter 10, a radius of 0 or 5 becomes
  // 2.5, and 4 is kept.
  if (r.CornerRadius > r.Diameter / 2 - 1e-6 || r.CornerRadius < 1e-6) r.CornerRadius = r.Diameter / 4;
  // The sine also catches 180 degrees and the angles just above it. The test reads degrees, so it
  // comes before the conversion to radians.
  if (std::sin(DegToRad(r.Angle)) < 1e-6 || r.Angle < 1e-6) r.Angle = 90;
  r.Angle = DegToRad(r.Angle);
  // An inch tool's pitch is stored as threads per inch: 20 becomes 0.05 inch. This comes before
  // the scaling, which expects a length; a pitch of 0 is left alone, as it cannot be inverted.
  if (r.Measure == "in" && r.Pitch > 1e-6) r.Pitch = 1 / r.Pitch;
  const auto scale = ToolUnitScale(r.Measure, DrawingUnitName(blockSet));
  if (!scale) {
    if (cause) *cause = UnitCause(r.Measure, DrawingUnitName(blockSet));
    return MillToolRead::Unreadable;
  }
  // The angle is left out because it has no unit of length.
  for (double* v : {&r.Diameter, &r.Pitch, &r.CornerRadius, &r.TopDiameter, &r.BottomDiameter,
                    &r.FluteLength})
    *v *= *scale;
  out = r;
  return MillToolRead::Ok;
}

void ShowToolUnreadable(Messages& messages, int32_t toolNumber) {
  messages.ShowCheckText(
      FillFirst(messages.Text(millmsg::kToolUnreadable), std::to_string(toolNumber)));
}

bool MillZLevels(const ParameterSet& params, Messages& messages, std::string_view operation,
                 std::vector<double>& levels) {
  const double top = params.Number("MaterialZTop"), bottom = params.Number("FinalZDepth");
  const double total = top - bottom;
  double step = params.Number("CAM_MillDepthOnPass");
  // With top 0 and depth -10, a step of 0 or 25 becomes 10, one pass, and 3 stays 3. If the depth
  // is not below the top, the step ends up not positive and ComputeZLevels refuses it.
  if (step < 1e-6) step = total;
  if (step > total) step = total;
  if (ComputeZLevels(top, bottom, step, levels)) return true;
  // The box names the parameter as it is set, not the step adjusted above.
  messages.ShowValueRefused(operation, "CAM_MillDepthOnPass",
                            params.Number("CAM_MillDepthOnPass"));
  return false;
}

void SaveMillParameters(const ParameterSet& params, jobstore::CAMBlockSet& blockSet, size_t first,
                        const char* operationWord) {
  // The table's two tool rows lie before the block-set rows, so a `first` of 2 skips them and they
  // are added by name.
  auto writes = params.Writes(first);
  writes.push_back({"Diameter"});
  writes.push_back({"ToolNumber"});
  writes.push_back({camprops::key::OperationType, Variant(operationWord)});
  params.SaveTo(blockSet, writes);
}

bool RunMillRegeneration(jobstore::CAMBlockSet& blockSet, const MillFamily& family,
                         Messages& messages, ParameterSet& params, geometry::ToolData& tool,
                         const MillSteps& steps, bool reportFailure) {
  std::string subType;
  switch (steps.askCanDo ? CheckToolKind(blockSet, family.operationWord, messages, subType)
                         : ToolKindCheck::Ok) {
    case ToolKindCheck::Missing:
      ShowToolUnreadable(messages, BlockSetToolNumber(blockSet));
      return false;
    case ToolKindCheck::Refused:
      return false;
    case ToolKindCheck::Ok:
      break;
  }
  geometry::ToolData read;
  std::string cause;
  switch (ReadMillToolData(blockSet, messages, read, family.toolRules, &cause)) {
    case MillToolRead::Unreadable:
      ShowToolUnreadable(messages, BlockSetToolNumber(blockSet));
      // RecordFailure overwrites the general text that the box above has just kept, so the failure
      // names the value that stopped the reading.
      if (!cause.empty())
        messages.RecordFailure({com::DISP_E_TYPEMISMATCH, millmsg::kToolUnreadable,
                                "tool " + std::to_string(BlockSetToolNumber(blockSet)) + ": " + cause,
                                messages.Component()});
      return false;
    case MillToolRead::Refused:
      return false;
    case MillToolRead::Ok:
      break;
  }
  // The tool is handed over before the callbacks run, since they may read it through the engine.
  // It stays replaced even if a later step fails.
  tool = read;
  // Loading comes before the plane checks so that they test the block set's values; without `load`
  // they test what the engine already holds.
  if (steps.load && !steps.load(blockSet)) return false;
  if (!CheckMillPlanes(params, messages)) return false;
  if (steps.check && !steps.check()) return false;
  auto contours = blockSet.ContourGraphics();
  if (!contours || contours->Count() < 1) return false;
  MillComputed computed;
  try {
    computed = steps.compute(blockSet);
  } catch (const std::exception& e) {
    // A geometry routine's error: the message says the function failed, this why.
    messages.RecordFailure(com::FailureOf(e, messages.Component()));
    // With no toolpath and `reported` false, the test below treats the exception as a failure that
    // has shown nothing yet.
    computed = MillComputed{};
  }
  if (!computed.toolpath) {
    if (reportFailure && !computed.reported)
      messages.ShowText(millmsg::kFunctionFailed, msg::kToolTitle);
    return false;
  }
  // Both callbacks use this function's locals by reference, so they must run within the call and
  // not be stored.
  return CommitToolpath(
      blockSet, computed.toolpath, [&] { AddBodyToPart(blockSet); },
      [&] {
        if (steps.body) ShowRemovedMaterial(blockSet, steps.server, steps.body);
      });
}

bool ReadOperationToolpath(host::Graphic& operation, geometry::Contour& path) {
  auto trajectory = operation.Graphics().Find("Trajectory");
  return trajectory && ReadTrajectoryGraphic(*trajectory, path) && path.NumSegm >= 1;
}

double StoredLevel(jobstore::CAMBlockSet& blockSet, const ParameterSet& params, const char* name) {
  const Variant v = blockSet.GetPropertyByName(name);
  if (v.IsEmpty()) return params.Number(name);
  const double d = v.ToDouble();
  return std::isfinite(d) ? d : params.Number(name);
}

host::GraphicPtr RemovedBodyMill(jobstore::CAMBlockSet& blockSet, const MillFamily& family,
                                 const ParameterSet& params, geometry::ToolData& tool,
                                 const std::shared_ptr<solids::Boolean3D>& server) {
  auto graphic = blockSet.GetGraphic();
  if (!graphic || !server) return nullptr;
  // A separate, quiet Messages shows no box and leaves the engine's own kept failure untouched.
  Messages quiet(std::string{});
  quiet.SetQuiet(true);
  geometry::ToolData read;
  std::string cause;
  if (ReadMillToolData(blockSet, quiet, read, family.toolRules, &cause) != MillToolRead::Ok) {
    // The toolpath was made with this tool: a tool that cannot be read now is a failure.
    if (!cause.empty()) throw com::ComError(com::DISP_E_TYPEMISMATCH, cause, "RemovedBodyMill");
    return nullptr;
  }
  tool = read;
  geometry::Contour path;
  if (!ReadOperationToolpath(*graphic, path)) return nullptr;
  // The levels come from the block set, like the toolpath, because `params` may hold other values
  // by now.
  const double top = StoredLevel(blockSet, params, "MaterialZTop");
  const double bottom = StoredLevel(blockSet, params, "FinalZDepth");
  geometry::RemovedMaterial builder(family.form, tool, server);
  return builder.RemovedBody(blockSet.ContourGraphics(), path, tool.Diameter, top, bottom);
}

}  // namespace enginekit
