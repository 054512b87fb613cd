/*
 * Carries the tool reading, centre check, commit and update frame of a hole operation as free
 * functions that keep no state of their own. The caller passes in its block set, messages, text
 * numbers and the load and compute steps. Failures come back as false or null, and those that need
 * a message show it here, so a caller only has to stop.
 */
#include "HoleDriver.h"

#include "HoleEngine.h"

namespace drilling {

namespace {

void ShowToolText(jobstore::CAMBlockSet& bs, enginekit::Messages& messages,
                  const HoleTexts& texts) {
  messages.ShowCheckText(enginekit::FillFirst(messages.Text(texts.toolUnreadable),
                                              std::to_string(enginekit::BlockSetToolNumber(bs))));
}

}  // namespace

bool ReadToolOrShow(jobstore::CAMBlockSet& bs, enginekit::Messages& messages,
                    const HoleTexts& texts, HoleTool& out) {
  if (ReadHoleToolData(bs, out) == enginekit::ToolRead::Ok) return true;
  ShowToolText(bs, messages, texts);
  return false;
}

bool CentresOrShow(jobstore::CAMBlockSet& bs, enginekit::Messages& messages, const HoleTexts& texts,
                   std::vector<enginekit::CircleParam>& out) {
  // The two false results differ on purpose: an operation without points ends quietly, while a
  // point that cannot be read is told to the user.
  switch (HoleCentres(bs, out)) {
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

bool CommitWithHoleSolid(jobstore::CAMBlockSet& bs, const host::GraphicPtr& toolpath,
                         solids::Boolean3D* server, const HoleTool& tool, double topZ,
                         double finalZ, HoleAxis axis, enginekit::Messages& messages,
                         const HoleTexts& texts) {
  // True means the path is committed, even when the hole body could not be built: CommitHoles
  // catches standard exceptions from this display step and reports them itself.
  const bool committed = CommitHoles(bs, toolpath, nullptr, [&] {
    enginekit::ShowRemovedMaterial(
        bs, server, [&] { return BuildHoleSolid(bs, server, tool, topZ, finalZ, axis); });
  });
  if (!committed) {
    // The new path is deleted only while it is in the drawing and still free; a null path has
    // nothing to remove.
    if (toolpath && toolpath->InDrawing() && toolpath->IsFree()) toolpath->Delete();
    messages.ShowText(texts.cannotCompute, enginekit::msg::kToolTitle);
  }
  return committed;
}

bool UpdateHoleOperation(jobstore::CAMBlockSet& bs, const char* operationType,
                         enginekit::Messages& messages, const HoleTexts& texts,
                         const std::function<void()>& load, const std::function<bool()>& compute) {
  std::string subType;
  switch (enginekit::CheckToolKind(bs, operationType, messages, subType)) {
    case enginekit::ToolKindCheck::Missing:
      ShowToolText(bs, messages, texts);
      return false;
    case enginekit::ToolKindCheck::Refused:
      return false;
    case enginekit::ToolKindCheck::Ok:
      break;
  }
  // Loading waits for the tool check, so a missing or refused tool leaves the caller's parameters
  // as they were.
  load();
  try {
    auto graphic = bs.GetGraphic();
    if (graphic) graphic->BeginUpdate();
    const bool ok = compute();
    if (graphic) graphic->EndUpdate();
    return ok;
  } catch (...) {
    messages.ShowText(texts.cannotCompute, enginekit::msg::kToolTitle);
    return false;
  }
}

host::GraphicPtr HoleBodyOf(jobstore::CAMBlockSet& bs, solids::Boolean3D* server,
                            const enginekit::ParameterSet& params,
                            const std::function<void()>& load, HoleAxis axis) {
  try {
    load();
    HoleTool read;
    // `load` has to fill the same set that `params` refers to, since both depths are read from it
    // afterwards.
    if (ReadHoleToolData(bs, read) != enginekit::ToolRead::Ok) return nullptr;
    return BuildHoleSolid(bs, server, read, params.Number("MaterialZTop"),
                          params.Number("FinalZDepth"), axis);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace drilling
