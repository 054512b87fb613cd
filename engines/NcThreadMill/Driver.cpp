// The computation behind DoMillThread and UpdateBlockSet, and the removed material. A run
// first reads the tool, the centres and builds the whole new toolpath without touching the
// drawing; only a finished toolpath is committed, so a refused or failed run leaves the
// operation exactly as it was.
#include <cmath>

#include "Application.h"
#include "Boolean3D.h"
#include "RevolvedBodies.h"
#include "MillThread.h"

namespace threadmill {

using enginekit::DrawingOf;

namespace {

// The block set's contour graphics, or null when it has none; contours that cannot be read
// raise the read's cause.
std::shared_ptr<host::GraphicSet> ContoursOf(jobstore::CAMBlockSet& camBSet) {
  auto set = camBSet.ContourGraphics();
  return set && set->Count() > 0 ? set : nullptr;
}

// The hole centres; false for a coordinate that is no number. A graphic without a vertex
// raises its cause, naming the graphic.
bool ReadCentres(host::GraphicSet& set, std::vector<enginekit::CircleParam>& holes) {
  enginekit::ReadCircleParams(set, holes);
  for (const auto& h : holes)
    if (!std::isfinite(h.xc) || !std::isfinite(h.yc)) return false;
  return true;
}

}  // namespace

void MillThread::Failed() {
  messages.ShowText(msg::kFunctionFailed, msg::kTitle);
}

bool MillThread::CheckTool(jobstore::CAMBlockSet& camBSet) {
  std::string subType;
  switch (enginekit::CheckToolKind(camBSet, kOperationType, messages, subType)) {
    case enginekit::ToolKindCheck::Ok:
      toolData.ToolSubType = subType;
      return true;
    case enginekit::ToolKindCheck::Missing:
      messages.ShowCheck(msg::kToolDataBase);
      return false;
    case enginekit::ToolKindCheck::Refused:
      return false;
  }
  return false;
}

bool MillThread::Compute(jobstore::CAMBlockSet& camBSet, Run& run) {
  try {
    run.graphic = camBSet.GetGraphic();
    run.drawing = DrawingOf(run.graphic);
  } catch (const com::ComError& e) {
    SetLastFailure(com::FailureOf(e, kProgId));
    return false;
  }
  if (!run.graphic || !run.drawing) return false;
  if (!ReadToolData(camBSet)) return false;
  auto set = ContoursOf(camBSet);
  if (!set) return false;
  bool centres = false;
  try {
    centres = ReadCentres(*set, run.holes);
  } catch (const std::exception& e) {
    // A hole graphic without a point: the message says the function failed, this why.
    SetLastFailure(com::FailureOf(e, kProgId));
  }
  if (!centres) {
    Failed();
    return false;
  }
  const ThreadInputs in = Inputs();
  const double turns = TurnCount(in.Zc - in.Zf, in.p);
  const double holes = static_cast<double>(run.holes.size());
  if (turns < 0 || holes * (2 * turns + 4) + holes - 1 > kMaxSegments) {
    messages.ShowText(msg::kCheckParameters, msg::kCannotPerform);
    return false;
  }
  // Centres far out give a path no machine reaches; refuse it rather than write it.
  for (const auto& h : run.holes)
    if (std::fabs(h.xc) > enginekit::kMaxMagnitude || std::fabs(h.yc) > enginekit::kMaxMagnitude) {
      messages.ShowText(msg::kCheckParameters, msg::kCannotPerform);
      return false;
    }
  if (!MakeThreadPath(in, run.holes, run.path) || run.path.NumSegm <= 0) {
    Failed();
    return false;
  }
  MaxArcAngle = enginekit::ReadMaxArcAngle();
  // The tool's feed is the feed at its cutting edge, which runs on a larger circle than the
  // centre in a hole and on a smaller one round a stud.
  std::vector<double> feeds(static_cast<size_t>(run.path.NumSegm), 0.0);
  const double feed = Number("Feed");
  for (int32_t i = 0; i < run.path.NumSegm; ++i)
    feeds[static_cast<size_t>(i)] = feed * CentreFeedShare(in, run.path.Segm[i]);
  run.toolpath = WriteThreadTrajectory(run.path, *run.drawing, MaxArcAngle, feeds);
  if (!run.toolpath) {
    Failed();
    return false;
  }
  return true;
}

bool MillThread::Commit(jobstore::CAMBlockSet& camBSet, Run& run, bool regenerate) {
  auto* server = host_.Boolean3D().get();
  enginekit::CommitOptions options;
  options.clearOld = regenerate;
  options.redrawBeforeDelete = true;
  run.graphic->BeginUpdate();
  const bool attached = enginekit::CommitToolpath(
      camBSet, run.toolpath,
      regenerate ? std::function<void()>([&] { enginekit::ReturnBodyToPart(camBSet, server); })
                 : nullptr,
      [&] {
        host::GraphicPtr shown;
        enginekit::ShowRemovedMaterial(camBSet, server, [&] {
          shown = BuildBody(*run.drawing, run.holes);
          return shown;
        });
        // A new body the user is to see is drawn at once. The host keeps no render state
        // that would make the redraw needless.
        auto body = run.graphic->Graphics().Find("RemovedMaterial");
        if (shown && body && body->Visible()) body->Redraw();
      },
      options);
  run.graphic->EndUpdate();
  if (!attached) {
    if (run.toolpath->InDrawing()) run.toolpath->Delete();
    Failed();
  }
  return attached;
}

bool MillThread::DoMillThread(jobstore::CAMBlockSet& camBSet) {
  // An operation this engine creates must be one it can regenerate: the same checks.
  if (!CheckTool(camBSet) || !CheckParameters(camBSet)) return false;
  Run run;
  if (!Compute(camBSet, run)) return false;
  if (!Commit(camBSet, run, false)) return false;
  SaveParameters(camBSet);
  return true;
}

bool MillThread::UpdateBlockSet(jobstore::CAMBlockSet& camBSet, bool) {
  if (!params.StoredValuesPass(camBSet, kOperationType, messages)) return false;
  if (!CheckTool(camBSet)) return false;
  SetParameters(camBSet);
  if (!params.LoadedValuesReadable(kOperationType, messages)) return false;
  if (!CheckParameters(camBSet)) return false;
  Run run;
  if (!Compute(camBSet, run)) return false;
  return Commit(camBSet, run, true);
}

host::GraphicPtr MillThread::BuildBody(host::Drawing& drawing,
                                       std::span<const enginekit::CircleParam> holes) {
  auto server = host_.Boolean3D();
  const ThreadInputs in = Inputs();
  const double turns = TurnCount(in.Zc - in.Zf, in.p);
  if (!server || turns < 1) return nullptr;
  const auto n = static_cast<int32_t>(turns);
  const auto profile = ThreadProfile(in.side, in.D, in.p, n);
  if (profile.empty()) return nullptr;
  return enginekit::RevolveOverHoles(drawing, profile, n * in.p, in.Zf + n * in.p, holes, *server);
}

host::GraphicPtr MillThread::RemovedBodyMillThread(jobstore::CAMBlockSet& camBSet) {
  // The block set's values and tool, never what this object held before. No body for holes
  // with no depth; a body that cannot be built raises its cause.
  enginekit::QuietScope quiet(messages, true, false);
  SetParameters(camBSet);
  if (!ReadToolData(camBSet)) return nullptr;
  if (Number("MaterialZTop") - Number("FinalZDepth") < 1e-6) return nullptr;
  auto set = ContoursOf(camBSet);
  auto drawing = set ? DrawingOf(camBSet.GetGraphic()) : nullptr;
  std::vector<enginekit::CircleParam> holes;
  if (!set || !drawing || !ReadCentres(*set, holes)) return nullptr;
  return BuildBody(*drawing, holes);
}

}  // namespace threadmill
