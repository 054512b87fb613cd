// The "Trajectory" graphic of a thread path: its lines and its helical arcs as typed moves,
// which the toolpath codec draws (a helix as rising "ARC" pieces, each of which the G-code
// machine writes as one helical G02/G03 with a Z word, the motion a control knows for a
// thread).
#include "MillThread.h"
#include "TrajectoryGraphicCodec.h"

namespace threadmill {

using geometry::core::Move;
using geometry::core::SegmentKind;
using geometry::core::Sense;

host::GraphicPtr WriteThreadTrajectory(const geometry::Contour& path, host::Drawing& drawing,
                                       double maxArcAngle, std::span<const double> feeds) {
  geometry::core::Toolpath moves;
  moves.moves.reserve(path.Segm.size());
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const geometry::Segment& s = path.Segm[i];
    Move m;
    m.kind = toolpath::KindOfUpDown(s.UpDown).value_or(geometry::core::MoveKind::Feed);
    m.from = {s.xyBeg[0], s.xyBeg[1], s.xyBeg[2]};
    m.to = {s.xyEnd[0], s.xyEnd[1], s.xyEnd[2]};
    if (s.SegType == kHelixSegType) {
      m.shape = SegmentKind::Arc;
      m.helix = true;
      m.centre = {s.xyCent[0], s.xyCent[1], s.xyCent[2]};
      m.radius = s.R;
      m.sense = s.Rot == -1 ? Sense::Clockwise : Sense::CounterClockwise;
      m.feed = static_cast<size_t>(i) < feeds.size() ? feeds[static_cast<size_t>(i)] : 0;
    } else if (!s.IsLine()) {
      return nullptr;  // a move of another kind: no graphic
    }
    moves.moves.push_back(m);
  }
  toolpath::WriteOptions options;
  options.maxArcAngle = maxArcAngle;
  options.markCalculated = true;
  options.fixedLines = true;
  options.pen = enginekit::HostPenOfUnknownKinds(path);
  return toolpath::WriteTrajectory(moves, drawing, options);
}

}  // namespace threadmill
