/*
 * Computes the lathe part-off operation: it holds the engine's parameters, reads and checks the
 * cut-off tool, and runs the steps that turn a blank into a toolpath. ComputePath is the centre:
 * it splits the blank, reads the tool, checks the values, builds the plunges and writes the
 * result. The steps pass their results on through members such as BlankContour, toolWidth and the
 * parameters, so their order matters. UpdateBlockSet checks a stored operation before loading its
 * values and running the same cycle.
 */
#include "PartOff.h"

#include <array>
#include <cmath>

#include "CAMProps.h"
#include "ComError.h"
#include "Lingo.h"
#include "ObjectFactory.h"

namespace partoff {

using com::Variant;
using enginekit::ParamKind;
using enginekit::ParamSpec;

namespace {

constexpr lingo::Entry kTexts[] = {
    {101, "Speed must be more than zero."},           {102, "Please, check parameters."},
    {103, "NcPartOff function cannot be performed."}, {104, "Feed must be more than zero."},
    {105, "Depth on pass must be more than zero."},   {106, "Current Tool - "},
    {107, " can't perform PartOff function"},         {108, "CAM PartOff"},
    {126, "Part Off Z must cut through the blank."},  {128, "Tool Width must be more than zero."},
};

constexpr lathekit::CycleTexts kCycleTexts{text::kCheckParameters, text::kCannotPerform,
                                           text::kCannotPerform,   text::kCurrentTool,
                                           text::kCantPerform,     text::kToolTitle};

// ToolNumber first (never loaded from a block set), then the keys in the order they are
// loaded.
const std::array<ParamSpec, 10>& Table() {
  // The two numbers are the defaults for inch and millimetre drawings, for example Feed 4.5 or
  // 115. The text entry has its default in a fifth field.
  static const std::array<ParamSpec, 10> kTable{{
      {"ToolNumber", ParamKind::Long, 0, 0},
      {"CAM_TurningStartPointX", ParamKind::Double, 0, 0},
      {"CAM_TurningStartPointZ", ParamKind::Double, 0, 0},
      {"CAM_TurningDepthOnPass", ParamKind::Double, 0, 0},
      {"Speed", ParamKind::Double, 1300, 1300},
      {"Feed", ParamKind::Double, 4.5, 115},
      {"CAM_SpeedFactor", ParamKind::Double, 1, 1},
      {"CAM_FeedFactor", ParamKind::Double, 1, 1},
      {"CAM_ZPartOff", ParamKind::Double, -5, 120},
      {"CAM_TurningDirection", ParamKind::Text, 0, 0, "Left"},
  }};
  return kTable;
}

}  // namespace

void RegisterNcPartingOff(com::ObjectFactory& factory) {
  lathekit::RegisterCycleEngine<LathePartOff>(factory, kComponent, kOperationWord, true, kTexts,
                                              std::size(kTexts));
}

LathePartOff::LathePartOff()
    : CycleEngine(kProgId, kComponent, kOperationWord, Table(), 1, kCycleTexts) {
  // Without a readable blank the three blank-based values stay 0.
  geometry::Contour blank;
  // The default pass is the full height of the blank. For a blank from -20 to 20 that is 40, more
  // than half the travel, so with a 3 wide tool PartOffPath cuts through in a single plunge.
  if (StartPointFromSelectedBlank(blank))
    params.Set("CAM_TurningDepthOnPass", Variant(blank.yMax - blank.yMin));
}

void LathePartOff::SaveParameters(jobstore::CAMBlockSet& bs) {
  // An entry with only a name carries no value of its own. OperationType does, because it is not a
  // parameter of the table.
  const std::vector<enginekit::ParamWrite> writes{
      {"CAM_TurningStartPointX"},
      {"CAM_TurningStartPointZ"},
      {"CAM_TurningDepthOnPass"},
      {"CAM_ZPartOff"},
      {"Speed"},
      {"Feed"},
      {"CAM_SpeedFactor"},
      {"CAM_FeedFactor"},
      {"OperationType", Variant(kOperationWord)},
      {"ToolNumber"},
      {"CAM_TurningDirection"},
  };
  params.SaveTo(bs, writes);
}

// Leaves toolWidth in drawing units. It is assigned only at the very end, so a failed read keeps
// the previous width.
bool LathePartOff::ReadToolData(jobstore::CAMBlockSet& bs) {
  std::string measure;
  auto t = ToolOfKind(bs, "Cut", measure);
  if (!t) return false;
  double width = 0;
  try {
    width = enginekit::ToolNumber(*t, "CAM_ToolWidth");
  } catch (const com::ComError& e) {
    SetLastFailure(enginekit::ToolReadFailure(enginekit::BlockSetToolNumber(bs), e));
    ShowCheck(messages.Text(text::kToolWidth));
    return false;
  }
  const auto scale = ToolScale(measure, bs);
  if (!scale) return false;
  width *= *scale;
  // Tested after scaling, so the limit applies in drawing units. The negated comparison also
  // refuses a width that is not a number.
  if (!(width >= 1e-6) || !std::isfinite(width)) {
    ShowCheck(messages.Text(text::kToolWidth));
    return false;
  }
  toolWidth = width;
  return true;
}

bool LathePartOff::CheckParameters() {
  auto fail = [&](int32_t id) {
    ShowCheck(messages.Text(id));
    return false;
  };
  auto positive = [&](const char* key, double least) {
    const double v = Num(key);
    return std::isfinite(v) && v >= least;
  };
  // The first failing value ends the check, so one message is shown. The limit for speed and feed
  // amounts to "above zero"; the depth needs a real minimum because PartOffPath divides by it.
  if (!positive("Speed", 1e-300)) return fail(text::kSpeed);
  if (!positive("Feed", 1e-300)) return fail(text::kFeed);
  if (!positive("CAM_TurningDepthOnPass", 1e-6)) return fail(text::kDepth);
  // Needs BlankContour, so SplitBlank must have run before this check.
  if (!StartPointOutside(BlankContour)) return fail(text::kStartPoint);
  return true;
}

// Parameters are loaded only after the stored values and the tool have passed, so a refused block
// set does not reach SetParameters.
bool LathePartOff::UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) {
  if (!params.StoredValuesPass(bs, kOperationWord, messages)) return false;
  if (!ReadToolData(bs)) return false;
  SetParameters(bs);
  // The remaining stock goes on to the next lathe operation of the same part.
  return RunAndHandOver(bs, bUpdToolPath);
}

bool LathePartOff::ComputePath(jobstore::CAMBlockSet& bs, bool updateToolPath) {
  // Clears the previous run first, since StockAfterRun hands out NextBlankContour and a failed run
  // must not offer old stock.
  BlankContour = NextBlankContour = ToolPath = geometry::Contour{};
  RemovedContours = geometry::Contours{};
  UnitScale = lathekit::HatchScale(params.Inch() ? 1.0 : 25.0);
  try {
    // The steps below return without a further message because each shows its own. Only a failed
    // write or an exception reaches the general message at the end.
    if (!SplitBlank(bs)) return false;
    if (!bs.GetGraphic()) return false;
    if (!ReadToolData(bs)) return false;
    if (!CheckParameters()) return false;
    if (!PartOffPath()) return false;
    const lathekit::RunStock stock{NextBlankContour, RemovedContours, BlankContour, UnitScale};
    if (lathekit::WriteRun(bs, ToolPath, updateToolPath, &stock)) return true;
  } catch (const std::exception& e) {
    // The message below says the cut was not computed; this says why.
    SetLastFailure(com::FailureOf(e, kProgId));
  }
  ShowAlone(text::kNotComputed);
  return false;
}

}  // namespace partoff
