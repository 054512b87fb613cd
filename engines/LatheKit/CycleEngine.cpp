/*
 * Gives the lathe cycle engines their common run, message and check steps around the virtual
 * ComputePath. DoCycle computes and then stores the parameters in the block set; RunAndHandOver
 * computes inside one update of the graphic and passes the stock left over to the part's next
 * operation. Both stop at a failed computation, so nothing is saved or handed on from it. The
 * helpers for tool, unit and start point work from the engine's one parameter set and show their
 * refusals through its one message table.
 */
#include "CycleEngine.h"

#include <cmath>

#include "ComError.h"
#include "ContourGeometry.h"
#include "LatheKit.h"
#include "Lingo.h"
#include "PointIntoContour.h"

namespace lathekit {

namespace {

// The numbers are those of the cycletext constants, so an entry and its constant have to change
// together. %1 is a place filled in before the text is shown; 122 also has %2 and takes the next
// operation's group name and number.
constexpr lingo::Entry kCycleTexts[] = {
    {120, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {122,
     "Operation %1 (%2) could not be regenerated from the new blank; its toolpath is out of "
     "date."},
    {123, "The operation needs %1 steps; at most %2 are allowed."},
    {124, "The toolpath could not be computed."},
    {125, "The unit \"%1\" is not known."},
};
constexpr lingo::Entry kBlankTexts[] = {
    {121, "The operation's part has no closed blank outline."},
    {127, "Start Point must lie outside the blank."},
};

}  // namespace

void RegisterCycleTexts(std::string_view component, bool blankTexts, const lingo::Entry* own,
                        size_t count) {
  lingo::RegisterStrings(component, kCycleTexts, std::size(kCycleTexts));
  if (blankTexts) lingo::RegisterStrings(component, kBlankTexts, std::size(kBlankTexts));
  lingo::RegisterStrings(component, own, count);
}

// progId and operationWord are kept as bare pointers, so both strings must outlive the engine, as
// literals do.
CycleEngine::CycleEngine(const char* progId, const char* component, const char* operationWord,
                         std::span<const enginekit::ParamSpec> table, int32_t firstLoaded,
                         const CycleTexts& texts)
    : messages(component),
      params(table),
      host(progId),
      progId_(progId),
      operationWord_(operationWord),
      firstLoaded_(firstLoaded),
      texts_(texts) {}

com::Variant CycleEngine::Invoke(std::string_view name, com::InvokeKind kind,
                                 std::vector<com::Variant>& args) {
  return engines::InvokeEngineMember(*this, enginekit::EngineRowOf(operationWord_), name, kind,
                                     args);
}

bool CycleEngine::SetParameter(const std::string& name, const com::Variant& v) {
  params.Set(name, v);
  return false;
}

bool CycleEngine::SetParameters(jobstore::CAMBlockSet& bs) {
  params.LoadFrom(bs, firstLoaded_);
  return true;
}

jobstore::CAMBlockSetPtr CycleEngine::CreateBlockSet(host::GraphicSet& set) {
  return enginekit::CreateBlockSet(
      set, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::ParametersFirst);
}

bool CycleEngine::DoCycle(jobstore::CAMBlockSet& bs) {
  if (!ComputePath(bs, true)) return false;
  try {
    SaveParameters(bs);
  } catch (const std::exception& e) {
    // An operation whose values are not stored would be regenerated from defaults: it is
    // not made, and the caller takes back what was computed.
    SetLastFailure(com::FailureOf(e, ClassName()));
    return false;
  }
  return true;
}

bool CycleEngine::RunAndHandOver(jobstore::CAMBlockSet& bs, bool updateToolPath) {
  auto graphic = bs.GetGraphic();
  if (!graphic) return false;
  graphic->BeginUpdate();
  const bool ok = ComputePath(bs, updateToolPath);
  // The update is closed before the result is looked at, so a run that answers false does not
  // leave the graphic in an open update.
  graphic->EndUpdate();
  if (!ok) return false;
  // A copy: the operations regenerated on the way may run on this engine again.
  if (const geometry::Contour* stock = StockAfterRun()) {
    const geometry::Contour remaining = *stock;
    HandStockOverNaming(bs, remaining, messages, cycletext::kNextNotRebuilt, texts_.cannotPerform);
  }
  return true;
}

void CycleEngine::ShowAlone(int32_t id) {
  messages.Show(messages.Text(id), messages.Text(texts_.cannotPerform));
}

void CycleEngine::ShowCheck(const std::string& text) {
  messages.Show(text + "\r\n\r\n" + messages.Text(texts_.checkParameters),
                messages.Text(texts_.checkTitle));
}

void CycleEngine::ShowToolMissing(int32_t toolNumber) {
  messages.Show(
      enginekit::FillFirst(messages.Text(cycletext::kToolMissing), std::to_string(toolNumber)),
      messages.Text(texts_.cannotPerform));
}

// The message is joined from two table texts that bring their own blanks around the quoted
// subtype, which is shown exactly as the tool holds it.
void CycleEngine::ShowToolRefused(const std::string& subType) {
  messages.Show(
      messages.Text(texts_.currentTool) + "\"" + subType + "\"" + messages.Text(texts_.cantPerform),
      messages.Text(texts_.toolTitle));
}

// A tool that is absent and one whose texts raise a ComError end in the same message, but only the
// second also records its cause. The kind is compared exactly, case included. `measure` may
// already be filled when the kind is refused, so it counts only with a tool returned.
jobstore::CAMToolPtr CycleEngine::ToolOfKind(jobstore::CAMBlockSet& bs, const char* kind,
                                             std::string& measure) {
  auto t = enginekit::OperationTool(bs);
  std::string subType;
  try {
    if (t) {
      subType = enginekit::ToolText(*t, "CAM_ToolSubType");
      measure = enginekit::ToolText(*t, "Measure");
    }
  } catch (const com::ComError& e) {
    SetLastFailure(enginekit::ToolReadFailure(enginekit::BlockSetToolNumber(bs), e));
    t = nullptr;
  }
  if (!t) {
    ShowToolMissing(enginekit::BlockSetToolNumber(bs));
    return nullptr;
  }
  if (subType != kind) {
    ShowToolRefused(subType);
    return nullptr;
  }
  return t;
}

std::optional<double> CycleEngine::ToolScale(const std::string& measure,
                                             jobstore::CAMBlockSet& bs) {
  const std::string unit = enginekit::DrawingUnitName(bs);
  const auto scale = enginekit::ToolUnitScale(measure, unit);
  if (!scale) {
    // The unit named is the one that is not known: the tool's, else the drawing's.
    const bool toolUnitKnown = enginekit::ToolUnitScale(measure, "mm").has_value();
    ShowCheck(enginekit::FillFirst(messages.Text(cycletext::kUnknownUnit),
                                   toolUnitKnown ? unit : measure));
  }
  return scale;
}

// An X of 50 is tested at radius 25. The finite check comes first because a coordinate that is no
// number cannot be placed against an outline. A blank without segments encloses nothing, so every
// finite point passes.
bool CycleEngine::StartPointOutside(const geometry::Contour& blank) const {
  const double zs = Num("CAM_TurningStartPointZ"), rs = Num("CAM_TurningStartPointX") / 2;
  if (!std::isfinite(zs) || !std::isfinite(rs)) return false;
  return blank.NumSegm <= 0 || geometry::PointIntoContour().PointInsideContour(blank, zs, rs) != 1;
}

bool CycleEngine::StartPointFromSelectedBlank(geometry::Contour& blank) {
  if (!ReadSelectedPartBlank(blank)) return false;
  // The box must be computed before xMax and yMax are read. A blank reaching Z 10 and radius 25
  // gives a start point of Z 11 and X 51.
  geometry::ContourBoundingBox(blank);
  params.Set("CAM_TurningStartPointZ", com::Variant(blank.xMax + 1));
  params.Set("CAM_TurningStartPointX", com::Variant(2 * blank.yMax + 1));
  return true;
}

}  // namespace lathekit
