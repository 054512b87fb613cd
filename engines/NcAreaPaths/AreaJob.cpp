#include "AreaJob.h"

namespace areamill {

TrajectoryKind TrajectoryOf(const std::string& type) {
  if (type == "Spiral") return TrajectoryKind::Spiral;
  if (type == "Horizontal Zig-Zag") return TrajectoryKind::HorizontalZigZag;
  if (type == "Vertical Zig-Zag") return TrajectoryKind::VerticalZigZag;
  return TrajectoryKind::None;
}

const char* TrajectoryCode(TrajectoryKind trajectory) {
  switch (trajectory) {
    case TrajectoryKind::Spiral:
      return "Spiral";
    case TrajectoryKind::HorizontalZigZag:
      return "HorStraight";
    case TrajectoryKind::VerticalZigZag:
      return "VerStraight";
    case TrajectoryKind::None:
      break;
  }
  return "";
}

sidemill::TrajectoryParams TrajectoryParamsOf(const AreaParams& area, std::string machiningKind) {
  sidemill::TrajectoryParams p;
  p.WorkToolDiameter = area.toolDiameter;
  p.WorkRapidZ = area.rapidZ;
  p.WorkClearZ = area.clearZ;
  p.WorkMaterialTopZ = area.topZ;
  p.WorkFinalZ = area.finalZ;
  p.WorkDepthPerPass = area.depthPerPass;
  p.StepoverWork = area.stepover;
  p.WorkEntryCode = area.entry == EntryKind::ZigZag ? "ZigZag" : "Plunge";
  p.CutDirectionSign = area.direction == CutDirection::Conventional ? -1 : 1;
  p.TrajectoryCode = TrajectoryCode(area.trajectory);
  p.MachiningKind = std::move(machiningKind);
  return p;
}

}  // namespace areamill
