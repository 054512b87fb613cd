/*
 * Holds the thread engine's parameter table and turns the block set's tool and the parameter
 * values into checked inputs in drawing units. ReadToolData fills toolData and CuttingPitch;
 * Inputs combines them with the parameters for the path and the body, so it gives current values
 * only after a successful ReadToolData. CheckParameters first judges the values as stated, then
 * calls ReadToolData and judges the geometry with the converted ones. Both remember the tool's
 * stated pitch limits, which later decide what GetParameter answers for the pitch.
 */
#include "MillThread.h"

#include <array>
#include <cmath>

#include "CAMProps.h"
#include "ContourGeometry.h"
#include "Lingo.h"
#include "PlaneParameters.h"
#include "Solids.h"
#include "TrajectoryGraphicCodec.h"

namespace threadmill {

using com::Variant;

// ---- Texts, parameters and registration -------------------------------------------------

namespace {

// The numbers must agree with the msg constants in the header, which the code uses to pick a text.
// ReadToolData replaces the %1 of text 120 with the drawing's unit name.
constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Thread Milling function"},
    {103, "CAM Thread Milling"},
    {104, "Cutting Pitch = 0."},
    {105, "Please, check parameters."},
    {106, "CAMThreadMilling function cannot be performed."},
    {107, "Thread Diameter = 0."},
    {108, "ToolDiameter = 0."},
    {109, "ToolPitchMax = 0."},
    {110, "ToolPitchMin = 0."},
    {111, "Please, check Tool's Data Base parameters."},
    {112, "Cut pitch is not equal to the current Thread Mill's pitch."},
    {113, "Please, change Tool."},
    {114, "Pitch is very large for milling external thread."},
    {115, "Tool Diameter is very large for milling internal thread."},
    {116, "Depth of thread is less than Pitch."},
    {117, "Rapid Z Plane must be more than Material Z Top."},
    {118, "Rapid Z Plane must not be below Clear Z Plane."},
    {119, "The function cannot be performed."},
    {120, "The drawing unit \"%1\" is not known."},
};

using K = enginekit::ParamKind;
constexpr auto kBounded = enginekit::ParamRule::Bounded;

// ToolNumber and Diameter, then the thirteen a block set stores.
constexpr size_t kFirstBlockSetParameter = 2;
constexpr std::array<enginekit::ParamSpec, 9> kThreadParameters{{
    {"Speed", K::Double, 1300, 1300},
    {"Feed", K::Double, 4.5, 115},
    {"CAM_SpeedFactor", K::Double, 1, 1},
    {"CAM_FeedFactor", K::Double, 1, 1},
    {"CAM_MillThreadDiameter", K::Double, 1.0, 20.0, nullptr, kBounded},
    {"CAM_MillThreadHand", K::Text, 0, 0, "Right Hand"},
    {"CAM_MillThreadDirection", K::Text, 0, 0, "External"},
    {"CAM_MillThreadPitch", K::Double, 5.0, 0.25, nullptr, kBounded},
    {"CAM_MillThreadSpindleRotation", K::Text, 0, 0, "CW"},
}};
// Order matters here: SetParameter uses an index from params directly in this array, and
// kFirstBlockSetParameter counts from its start. A parameter added in front of the third entry
// shifts what SaveParameters writes.
const std::array<enginekit::ParamSpec, 15> kParameters =
    enginekit::JoinParameters(enginekit::kToolAndPlaneParameters, kThreadParameters);

constexpr const char* kPitch = "CAM_MillThreadPitch";

}  // namespace

void RegisterNcThreadMill(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  solids::Register();
  enginekit::RegisterEngine(factory, kOperationType, [] { return std::make_shared<MillThread>(); });
}

double SinCosAngle(double s, double c) {
  return toolpath::DirectionAngle(s, c);
}

// ---- The engine object ------------------------------------------------------------------

MillThread::MillThread()
    : ParameterEngine(kComponent, kProgId, kOperationType, kParameters, kFirstBlockSetParameter) {
  // The default is read before the binding, because the bound getter answers from
  // toolData.Diameter, which is still 0 at this point. Once bound, a tool read that replaces
  // toolData also changes the "Diameter" parameter.
  toolData.Diameter = params.Number("Diameter");
  params.Bind(
      "Diameter", [this] { return Variant(toolData.Diameter); },
      [this](const Variant& v) { toolData.Diameter = v.ToDouble(); });
  toolData.PitchMax = toolData.PitchMin = params.Number(kPitch);
}

MillThread::~MillThread() = default;

bool MillThread::SetParameter(const std::string& strName, const Variant& val) {
  const int i = params.IndexOf(strName);
  if (i < 0) return false;
  // A coordinate or size no machine reaches is no value of a parameter.
  if (kParameters[i].rule == kBounded) {
    // The converted value serves only the range test; Set receives the caller's value. The negated
    // comparison also refuses a NaN, which a plain "greater than" would let through.
    auto v = enginekit::ConvertParameter(K::Double, val);
    if (!v || !(std::fabs(v->ToDouble()) <= enginekit::kMaxMagnitude)) return false;
  }
  return params.Set(strName, val);
}

// Reading the pitch can change it: a value outside the tool's limits is stored as the smallest
// limit, not just answered so. With limits 1 to 2, a pitch of 5 becomes 1. Until a tool is read
// both limits are 0, and without the toolRead_ test a positive pitch would be reset to 0.
Variant MillThread::GetParameter(const std::string& strName) {
  if (strName == kPitch && toolRead_) {
    const double pitch = params.Number(kPitch);
    if (pitch < statedPitchMin_ || pitch > statedPitchMax_)
      params.Set(kPitch, Variant(statedPitchMin_));
  }
  return params.Get(strName);
}

void MillThread::SaveParameters(jobstore::CAMBlockSet& camBSet) {
  // Starts behind ToolNumber and Diameter, so these two are added by name below, together with the
  // operation type.
  auto writes = params.Writes(kFirstBlockSetParameter);
  writes.push_back({"Diameter"});
  writes.push_back({camprops::key::ToolNumber});
  writes.push_back({camprops::key::OperationType, Variant(kOperationType)});
  params.SaveTo(camBSet, writes);
}

jobstore::CAMBlockSetPtr MillThread::CreateBlockSet(host::GraphicSet& gxCntrSet) {
  return enginekit::CreateBlockSet(
      gxCntrSet, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::ParametersFirst);
}

// Takes the pitch and tool diameter from the converted members, not from the parameters as stated.
// The thread's top is the clear plane, not MaterialZTop.
ThreadInputs MillThread::Inputs() const {
  ThreadInputs in;
  in.Zr = Number("RapidZPlane");
  in.Zc = Number("ClearPlaneHeight");
  in.Zf = Number("FinalZDepth");
  in.D = Number("CAM_MillThreadDiameter");
  in.p = CuttingPitch;
  in.d = toolData.Diameter;
  in.hand = Text("CAM_MillThreadHand");
  in.side = Text("CAM_MillThreadDirection");
  return in;
}

// ---- Tool data and checks ---------------------------------------------------------------

bool MillThread::ReadToolData(jobstore::CAMBlockSet& camBSet) {
  auto tool = enginekit::OperationTool(camBSet);
  // Values gather in a local copy, so a failed read or an unknown unit leaves toolData and
  // CuttingPitch as they were.
  ToolData read;
  double pitch = params.Number(kPitch);
  try {
    if (!tool) throw com::ComError(com::E_FAIL, "no tool");
    read.Diameter = enginekit::RequiredToolNumber(*tool, "Diameter");
    read.ToolType = enginekit::ToolText(*tool, "CAM_ToolType");
    read.ToolSubType = enginekit::ToolText(*tool, "CAM_ToolSubType");
    read.Measure = enginekit::ToolText(*tool, "Measure");
    read.FluteLength = enginekit::ToolNumber(*tool, "Flute_Length");
    read.PitchMax = enginekit::ToolNumber(*tool, "CAM_ToolPitchMax");
    read.PitchMin = enginekit::ToolNumber(*tool, "CAM_ToolPitchMin");
  } catch (const std::exception& e) {
    // The user reads the tool database message; the cause goes with the operation.
    SetLastFailure(com::FailureOf(e, kProgId).In("the tool cannot be read: "));
    messages.ShowCheck(msg::kToolDataBase);
    return false;
  }
  toolRead_ = true;
  // Kept before the conversion below, because GetParameter compares them with the pitch parameter,
  // which is in the tool's own terms too.
  statedPitchMax_ = read.PitchMax;
  statedPitchMin_ = read.PitchMin;
  // An inch tool states its limits, and the operation its pitch, in threads per inch.
  if (read.Measure == "in") {
    // Turns threads per inch into a length: 20 becomes 0.05 in, which a scale of 25.4 then makes
    // 1.27 mm. A zero stays zero instead of dividing. The reciprocal reverses the order, so for
    // differing inch limits PitchMax ends up as the smaller length.
    for (double* v : {&read.PitchMax, &read.PitchMin, &pitch}) *v = *v != 0 ? 1 / *v : 0;
  }
  const std::string unit = enginekit::DrawingUnitName(camBSet);
  auto scale = enginekit::ToolUnitScale(
      read.Measure == "in" || read.Measure == "mm" ? read.Measure : "", unit);
  if (!scale) {
    messages.ShowCheckText(enginekit::FillFirst(messages.Text(msg::kUnknownUnit), unit));
    return false;
  }
  // The pitch is scaled with the tool because the operation states it in the tool's unit. The
  // thread diameter and the planes are not scaled; they are used as drawing units.
  for (double* v : {&read.Diameter, &read.FluteLength, &read.PitchMax, &read.PitchMin, &pitch})
    *v *= *scale;
  toolData = read;
  CuttingPitch = pitch;
  return true;
}

bool MillThread::CheckParameters(jobstore::CAMBlockSet& camBSet) {
  // The values as the operation and the tool state them, before any conversion.
  auto tool = enginekit::OperationTool(camBSet);
  double statedDiameter = 0, max = 0, min = 0;
  try {
    if (!tool) throw com::ComError(com::E_FAIL, "no tool");
    statedDiameter = enginekit::RequiredToolNumber(*tool, "Diameter");
    max = enginekit::ToolNumber(*tool, "CAM_ToolPitchMax");
    min = enginekit::ToolNumber(*tool, "CAM_ToolPitchMin");
  } catch (const std::exception& e) {
    // The user reads the tool database message; the cause goes with the operation.
    SetLastFailure(com::FailureOf(e, kProgId).In("the tool cannot be read: "));
    messages.ShowCheck(msg::kToolDataBase);
    return false;
  }
  toolRead_ = true;
  statedPitchMax_ = max;
  statedPitchMin_ = min;
  const double pitch = Number(kPitch), D = Number("CAM_MillThreadDiameter");
  auto refuse = [&](int32_t id) {
    messages.ShowCheck(id);
    return false;
  };
  if (pitch < 1e-6) return refuse(msg::kPitchZero);
  if (D < 1e-6) return refuse(msg::kThreadDiameterZero);
  if (statedDiameter < 1e-6) return refuse(msg::kToolDiameterZero);
  if (max < 1e-6) return refuse(msg::kPitchMaxZero);
  if (min < 1e-6) return refuse(msg::kPitchMinZero);
  // A pitch read back from a program carries the rounding of its arcs: the tool's pitch
  // within a billionth is the tool's pitch.
  const double slack = 1e-9 * max;
  // A tool with one pitch accepts just that pitch; one with a range accepts what lies between its
  // limits. Both sides are still as stated, so an inch tool is compared in threads per inch.
  if (max == min ? std::fabs(max - pitch) > slack : (pitch < min - slack || pitch > max + slack))
    return refuse(msg::kPitchNotToolPitch);
  // From here on the checks need lengths in drawing units. The call also leaves toolData and
  // CuttingPitch set for the caller.
  if (!ReadToolData(camBSet)) return false;
  const double cp = CuttingPitch, r = toolData.Diameter / 2;
  const std::string& side = Text("CAM_MillThreadDirection");
  // The diameter at the thread's root, each flank being p sin 60° deep: D = 20 and p = 2.5 give 20
  // - 4.33 = 15.67.
  const double Dm = D - 2 * cp * std::sin(geometry::kPi / 3);
  if (side == "External") {
    // The plunge and the retract run at rapid beside the thread: they must clear its crests.
    const double Rp = Dm / 2 + r, a = r / 2;
    // The plunge point lies at (Rp + a, a) from the axis, as ThreadGeometryOf places it. For D =
    // 20, p = 2.5 and a tool of 10, its distance is 15.54; less the radius 5 that leaves 10.54,
    // outside the crest radius 10. With p = 5 only 8.41 is left and the thread is refused.
    if (Dm < 1e-6 || std::hypot(Rp + a, a) - r < D / 2) return refuse(msg::kExternalPitch);
  } else if (side == "Internal" && Dm <= toolData.Diameter) {
    return refuse(msg::kInternalToolTooLarge);
  }
  const double top = Number("MaterialZTop"), zf = Number("FinalZDepth"),
               rapid = Number("RapidZPlane"), clear = Number("ClearPlaneHeight");
  if (top - zf < cp + 1e-6) return refuse(msg::kDepthBelowPitch);
  const std::string& hand = Text("CAM_MillThreadHand");
  auto refuseAlone = [&] {
    messages.ShowText(msg::kCheckParameters, msg::kCannotPerform);
    return false;
  };
  // An unknown side passes the diameter checks above without a test and is stopped here.
  // ThreadGeometryOf would leave s at 0 for it, and no path could be made.
  if ((hand != "Right Hand" && hand != "Left Hand") || (side != "External" && side != "Internal"))
    return refuseAlone();
  if (!(rapid > top)) return refuse(msg::kRapidNotAboveTop);
  if (clear - 1e-6 > rapid) return refuse(msg::kRapidBelowClear);
  // The turns are counted down from the clear plane, so that depth must hold a whole pitch as
  // well, not just the depth of the material.
  if (clear - zf < cp + 1e-6) return refuse(msg::kDepthBelowPitch);
  if (params.RuleRefusal(kOperationType) || TurnCount(clear - zf, cp) < 0) return refuseAlone();
  return true;
}

}  // namespace threadmill
