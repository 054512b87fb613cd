#include "HoleEngine.h"

#include <cmath>

#include "ComError.h"
#include "TrajectoryGraphicCodec.h"

namespace drilling {

namespace {
int failChildAt = -1;
}  // namespace

void LoadHoleParameters(enginekit::ParameterSet& params, jobstore::CAMBlockSet& bs, size_t first) {
  const auto table = params.Table();
  for (size_t i = first; i < table.size(); ++i) {
    // A value the operation does not hold reads as empty and keeps the engine's own.
    const com::Variant v = bs.GetPropertyByName(table[i].name);
    if (v.IsEmpty()) continue;
    auto converted = enginekit::ConvertParameter(table[i].kind, v);
    if (!converted) continue;
    if (table[i].kind == enginekit::ParamKind::Double &&
        !(std::fabs(converted->ToDouble()) <= enginekit::kMaxMagnitude))
      continue;
    params.Set(table[i].name, *converted);
  }
}

Centres HoleCentres(jobstore::CAMBlockSet& bs, std::vector<enginekit::CircleParam>& out) {
  // Contours that cannot be read, or a hole graphic without a point, fail the step with
  // their cause.
  std::shared_ptr<host::GraphicSet> set = bs.ContourGraphics();
  if (!set || set->Count() < 1) return Centres::None;
  std::vector<enginekit::CircleParam> read;
  enginekit::ReadCircleParams(*set, read);
  if (read.empty()) return Centres::None;
  for (const auto& c : read)
    if (!std::isfinite(c.xc) || !std::isfinite(c.yc)) return Centres::Unreadable;
  out = std::move(read);
  return Centres::Ok;
}

void FailHoleTrajectoryAt(int child) {
  failChildAt = child;
}

host::GraphicPtr WriteHoleTrajectory(const geometry::Contour& path, jobstore::CAMBlockSet& bs,
                                     HoleTrajectory style) {
  enginekit::ReadMaxArcAngle();
  auto graphic = bs.GetGraphic();
  auto drawing = graphic ? graphic->Drawing() : nullptr;
  if (!drawing) return nullptr;
  // A move the graphic cannot draw fails the operation with its cause.
  geometry::core::Toolpath moves = enginekit::ToolpathOf(path, true);
  toolpath::WriteOptions options;
  int child = 0;
  const bool calculated = style != HoleTrajectory::Plain;
  options.markCalculated = calculated;
  options.pen = [&, unknown = enginekit::HostPenOfUnknownKinds(path)](std::size_t i) {
    if (calculated && child++ == failChildAt)
      throw com::ComError(com::E_FAIL, "the vertex cannot be added");
    return unknown ? unknown(i) : std::nullopt;
  };
  return toolpath::WriteTrajectory(moves, *drawing, options);
}

com::Expected<void> CommitHoles(jobstore::CAMBlockSet& bs, const host::GraphicPtr& toolpath,
                                const std::function<void()>& giveBack, const std::function<void()>& show) {
  try {
    enginekit::AddBodyToPart(bs);
    if (giveBack) giveBack();
    if (auto graphic = bs.GetGraphic())
      for (const char* name : {"RemovedMaterial", "PartBlank"})
        while (auto child = graphic->Graphics().Find(name)) child->Delete();
    if (toolpath) bs.AddToolPathGraphic(toolpath);
  } catch (const std::exception& e) {
    return com::FailureOf(e, "CommitHoles").In("the toolpath cannot be attached: ");
  }
  try {
    if (show) show();
  } catch (const std::exception& e) {
    // The operation is committed; a removed-material display that cannot be made is told,
    // and the next regeneration makes it again.
    enginekit::ReportBodyNotBuilt(bs, com::FailureOf(e));
  }
  return {};
}

}  // namespace drilling
