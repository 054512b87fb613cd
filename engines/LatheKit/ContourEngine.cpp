#include "ContourEngine.h"

#include "ContourGeometry.h"
#include "Lingo.h"

namespace lathekit {

void RegisterContourTexts(std::string_view component, const lingo::Entry* own, size_t count) {
  lingo::RegisterStrings(component, own, count);
}

using com::Variant;

ContourEngine::ContourEngine(const ContourSpec& traits, std::span<const enginekit::ParamSpec> table)
    : ParameterEngine(traits.component, traits.progId, traits.operationWord, table, 1),
      traits_(traits) {
  StartPointFromSelectedBlank(traits.startNeedsSegments);
}

bool ContourEngine::SetParameter(const std::string& name, const Variant& v) {
  params.Set(name, v);
  return false;
}

// ToolNumber, the table's first entry, is never read back from a block set.
bool ContourEngine::SetParameters(jobstore::CAMBlockSet& bs) {
  params.LoadFrom(bs, 1);
  return true;
}

void ContourEngine::SaveParameters(jobstore::CAMBlockSet& bs) {
  std::vector<enginekit::ParamWrite> writes = params.Writes(1);
  writes.push_back({"ToolNumber"});
  writes.push_back({"OperationType", Variant(traits_.operationWord)});
  params.SaveTo(bs, writes);
}

jobstore::CAMBlockSetPtr ContourEngine::CreateBlockSet(host::GraphicSet& set) {
  return enginekit::CreateBlockSet(
      set, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::PartFirst);
}

bool ContourEngine::StartPointFromSelectedBlank(bool needSegments) {
  geometry::Contour blank;
  if (!ReadSelectedPartBlank(blank) || (needSegments && blank.NumSegm <= 0)) return false;
  geometry::ContourBoundingBox(blank);
  params.Set("CAM_TurningStartPointZ", Variant(blank.xMax + 1));
  params.Set("CAM_TurningStartPointX", Variant(2 * blank.yMax + 1));
  return true;
}

void ContourEngine::ShowToolMissing(jobstore::CAMBlockSet& bs) {
  messages.ShowCheckText(enginekit::FillFirst(messages.Text(traits_.texts.toolMissing),
                                              std::to_string(enginekit::BlockSetToolNumber(bs))));
}

void ContourEngine::ShowCannotPerform(int32_t id) {
  messages.ShowText(id, enginekit::msg::kCannotPerform);
}

std::shared_ptr<host::GraphicSet> ContourEngine::WorkContours(jobstore::CAMBlockSet& bs) {
  // Contours that cannot be read fail the operation with the read's cause; none at all is
  // said below.
  std::shared_ptr<host::GraphicSet> set = bs.ContourGraphics();
  if (!set || set->Count() == 0) {
    ShowCannotPerform(traits_.texts.noWorkContour);
    return nullptr;
  }
  return set;
}

bool ContourEngine::Do(jobstore::CAMBlockSet& bs) {
  if (!WorkContours(bs)) return false;
  if (!MakeToolPath(bs)) return false;
  // Values the block set refuses fail the run: it would keep values other than those its
  // toolpath was made from.
  SaveParameters(bs);
  return true;
}

bool ContourEngine::UpdateBlockSet(jobstore::CAMBlockSet& bs, bool) {
  std::string subType;
  // A tool that cannot do the work is named before the values it brought; a tool number
  // that names none is named as the stored value it is.
  switch (enginekit::CheckToolKind(bs, traits_.operationWord, messages, subType)) {
    case enginekit::ToolKindCheck::Missing:
      if (params.StoredValuesPass(bs, traits_.operationWord, messages)) ShowToolMissing(bs);
      return false;
    case enginekit::ToolKindCheck::Refused:
      return false;
    case enginekit::ToolKindCheck::Ok:
      break;
  }
  if (!params.StoredValuesPass(bs, traits_.operationWord, messages)) return false;
  SetParameters(bs);
  auto graphic = bs.GetGraphic();
  if (!graphic) return false;
  graphic->BeginUpdate();
  bool ok = false;
  try {
    ok = MakeToolPath(bs);
  } catch (const std::exception& e) {
    // A run that throws has written nothing: the operation keeps its old toolpath, and the
    // failure goes with it as its cause.
    SetLastFailure(com::FailureOf(e, traits_.progId));
    ok = false;
  }
  graphic->EndUpdate();
  if (!ok) return false;
  // A copy: the operations regenerated on the way may run on this engine again.
  const geometry::Contour remaining = RemainingStock();
  HandStockOverNaming(bs, remaining, messages, traits_.texts.nextNotRebuilt,
                      enginekit::msg::kCannotPerform);
  return true;
}

bool ContourEngine::MakeToolPath(jobstore::CAMBlockSet& bs) {
  ClearRun();
  auto graphic = bs.GetGraphic();
  auto drawing = graphic ? graphic->Drawing() : nullptr;
  if (!drawing) return false;
  if (!ReadToolData(bs)) return false;
  auto set = WorkContours(bs);
  if (!set) return false;
  int32_t refusal = 0;
  try {
    refusal = ShapeWorkArea(bs, *set);
  } catch (const std::exception& e) {
    // The work area's own message says it failed; the cause goes with the operation.
    SetLastFailure(com::FailureOf(e, traits_.progId));
    refusal = WorkAreaFailure();
  }
  if (refusal != 0) {
    if (refusal > 0) ShowCannotPerform(refusal);
    return false;
  }
  if (!CheckParameters()) return false;
  if (!BuildToolPath()) return false;
  return WriteRun(bs, *drawing);
}

bool ContourEngine::WriteRun(jobstore::CAMBlockSet& bs, host::Drawing& drawing) {
  host::GraphicPtr toolpath;
  StockGraphics stock;
  bool commitStock = true;
  bool stockBuilt = false;
  try {
    toolpath = WriteLatheTrajectory(RunToolPath(), RunFeeds(), drawing);
    stockBuilt = toolpath && BuildStock(bs, stock, commitStock);
  } catch (const std::exception& e) {
    // Nothing half-written stays: the message says the toolpath was not written, this why.
    SetLastFailure(com::FailureOf(e, traits_.progId));
    stockBuilt = false;
  }
  if (!toolpath || !stockBuilt) {
    if (toolpath) toolpath->Delete();
    ShowCannotPerform(traits_.texts.notWritten);
    return false;
  }
  if (!orientationToWrite.empty()) WriteToolOrientation(bs, orientationToWrite);
  bs.AddToolPathGraphic(toolpath);
  if (commitStock) CommitStockGraphics(bs, stock);
  bs.SetPropertyByName("CAM_LatheTrajectorySubType", Variant(LatheTrajectorySubType()));
  return true;
}

std::string ContourEngine::LatheTrajectorySubType() const {
  const std::string& type = Text("CAM_TurningTrajectoryType");
  if (type == "Turn") return CutSide() == 1 ? "External" : "Internal";
  if (type == "Face") return CutSide() == 1 ? "Face" : "BackFace";
  return "";
}

}  // namespace lathekit
