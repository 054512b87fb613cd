/*
 * Turns an operation's raw parameters into area values, stopping at the first check that fails,
 * and shows a failed plan to the user. The reader answers a failure that carries a message number
 * and sometimes a text; the teller sorts such a number into a check, a contour fault, a tool fault
 * or the general title. Each works from an options record holding its message numbers, so the
 * records an engine fills for the two have to agree.
 */
#include "AreaReading.h"

#include <algorithm>
#include <cmath>

namespace areamill {

com::Expected<AreaParams> ReadAreaParams(const enginekit::ParameterSet& params, double toolDiameter,
                                         const AreaReading& how) {
  auto fail = [&](int32_t id, std::string text = {}) {
    return com::Failure{com::E_INVALIDARG, id, std::move(text), how.progId};
  };
  AreaParams a;
  a.toolDiameter = toolDiameter;
  a.rapidZ = params.Number("RapidZPlane");
  a.clearZ = params.Number("ClearPlaneHeight");
  a.topZ = params.Number("MaterialZTop");
  const double top = a.topZ;
  // Every comparison is written so that a value that is no number fails it.
  if (!(a.rapidZ > top)) return fail(how.rapidAboveTop);
  if (!(a.clearZ >= top)) return fail(how.clearAboveTop);
  a.finalZ = params.Number("FinalZDepth");
  if (!(a.finalZ < top)) return fail(how.topAboveDepth);
  a.stepover = params.Number("CAM_MillOffsetAmount");
  if (!(a.stepover <= a.toolDiameter)) return fail(how.stepoverAboveDiameter);
  if (!(a.stepover >= 1e-6)) return fail(how.stepoverAboveZero);
  a.finishThickness = params.Number("CAM_MillFinishThickness");
  if (!(a.finishThickness <= a.toolDiameter)) return fail(how.finishAboveDiameter);
  const bool finishAsked = how.finishFlagWhole
                               ? params.Get("CAM_MillFinishFinishPassCut").ToI4() == 1
                               : params.Number("CAM_MillFinishFinishPassCut") == 1;
  // A thickness of 1e-6 or less, negative ones included, switches the finish pass off instead of
  // being refused.
  a.finishPass = finishAsked && a.finishThickness > 1e-6;
  a.depthPerPass = params.Number("CAM_MillDepthOnPass");
  a.totalDepth = top - a.finalZ;
  // In either form a zero or negative depth becomes the whole depth, so the level count below does
  // not divide by zero.
  if (how.noNumberDepthIsWhole ? !(a.depthPerPass >= 1e-6) : a.depthPerPass < 1e-6)
    a.depthPerPass = a.totalDepth;
  if (a.depthPerPass > a.totalDepth) a.depthPerPass = a.totalDepth;
  // Work without a sensible end: more depth levels than anyone can machine.
  if (how.limitDepthLevels &&
      (!std::isfinite(a.totalDepth) || !(a.totalDepth / a.depthPerPass <= kMaxDepthLevels))) {
    // A total of 10 at 0.00005 per pass makes 200000 levels, so the depth per pass is named; an
    // infinite total would be refused at any depth per pass, so the final depth is named instead.
    if (std::isfinite(a.totalDepth))
      return fail(
          how.checkParameters,
          enginekit::ValueRefusedText(how.operationType, "CAM_MillDepthOnPass", a.depthPerPass));
    return fail(how.checkParameters,
                enginekit::ValueRefusedText(how.operationType, "FinalZDepth", a.finalZ));
  }
  a.trajectory = TrajectoryOf(params.Text("CAM_MillTrajectoryType"));
  if (how.refuseNoTrajectory && a.trajectory == TrajectoryKind::None)
    return fail(how.checkParameters);
  a.entry = params.Text("CAM_MillEntryMethod") == "Plunge" ? EntryKind::Plunge : EntryKind::ZigZag;
  a.direction = params.Text("CAM_MillCutDirection") == "Conventional" ? CutDirection::Conventional
                                                                      : CutDirection::Climb;
  // Values no machine can run: negative feeds, planes beyond any machine's reach.
  if (auto refusal = params.RuleRefusal(how.operationType))
    return fail(how.checkParameters, *refusal);
  return a;
}

bool TellAreaFailure(enginekit::Messages& messages, const com::Failure& failure,
                     const AreaTelling& how) {
  const int32_t id = failure.messageId;
  auto among = [id](const std::vector<int32_t>& ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  // The order decides: checkParameters is tested before the list of checks, so listing it there
  // changes nothing.
  if (id == 0) {
    // Nothing to show.
  } else if (id == how.checkParameters) {
    // A check's refusal is shown as a check; the check is its cause.
    if (failure.text.empty() && how.bareCheckAsBox)
      messages.Show(messages.Text(how.checkParameters), messages.Text(how.cannotPerform));
    else
      messages.ShowCheckText(failure.text);
    return false;
  } else if (among(how.checks)) {
    messages.ShowCheck(id);
    return false;
  } else if (among(how.contourFaults)) {
    messages.Show(messages.Text(id), messages.Text(how.cannotPerform));
  } else if (id == how.toolTooLarge) {
    messages.Show(messages.Text(id), messages.Text(how.cannotPerform), true);
  } else {
    messages.Show(messages.Text(id), messages.Text(how.title));
  }
  // Id 0 comes here too, so a failure that showed nothing still answers true when it carries a
  // text.
  return !failure.text.empty();
}

}  // namespace areamill
