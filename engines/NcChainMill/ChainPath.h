#pragma once
// The chain-offset path builder: one contour, open or closed, offset to one side for a main
// pass that leaves the finish allowance and a finish pass that removes it, lead arcs where
// they keep clear of the contour, and the toolpath level by level with its entries, links
// and retracts.
#include <cstdint>
#include <string>
#include <vector>

#include "ContourRecords.h"

namespace chainmill {

// The working values of one computation.
struct ChainMillState {
  double ToolDiameter = 0;
  double RapidZPlane = 0, ClearPlaneHeight = 0, MaterialZTop = 0, FinalZDepth = 0;
  std::vector<double> ZLevels;  // highest first, at least one
  std::string EntryKind = "Plunge";  // "Plunge", "ZigZag" or "Arc"
  std::string FinishKind = "ReturnToStart";  // or "ReverseToolPath"
  int16_t LineLineFillet = 1;
  double FinishThickness = 0;
  bool FinishPass = false;
  std::string OffsetDirection;
  double OffsetAmount = 0;
  // Set by every RunMakeOperation: the contour is machined as a closed one.
  bool ContourClosed = false;
};

// Exact distance from a point to a line or arc segment, and to a contour.
double DistanceToSegment(const geometry::Segment& s, double x, double y);
double DistanceToContour(const geometry::Contour& c, double x, double y);

class MakeCAMOperation {
 public:
  MakeCAMOperation(ChainMillState& state, geometry::Contours& passContours)
      : state_(state), passContours_(passContours) {}

  // Builds `Traj` from the operation's contour (changed in place as the builder needs it:
  // turned counter-clockwise, typed, opened where it crosses itself). False when an offset
  // cannot be made, the contour record is unusable or a ramp would need too many legs
  // (RampRefused then tells).
  // An offset that comes out in several pieces gives a pass for every piece, each cut on
  // its own; when one of them cannot be cut the whole is refused and LostPiece says which.
  bool RunMakeOperation(geometry::Contour& ContRes, bool& MakeOffset, geometry::Contour& Traj);
  bool RampRefused() const { return rampRefused_; }
  // Which piece of the offset could not be machined, and why; empty when none was lost.
  const std::string& LostPiece() const { return lostPiece_; }

  // Puts a quarter-circle lead-in arc before the pass and a lead-out arc after it, turning
  // to side `s` of the pass (+1 left of travel, -1 right). An arc that would come nearer
  // the contour than `distance` (the pass's own distance, when above 1e-4) is left out.
  void AddLeadArcs(const geometry::Contour& cont, geometry::Contour& path, int s, double distance);

  // The commands' tidying of a picked chain (no step of the engine calls it).
  static void MergeContinuingSegments(geometry::Contour& list);

  // The toolpath from the passes (the finish pass may be empty).
  bool AssembleChainPath(geometry::Contour main, geometry::Contour finish, geometry::Contour& Traj);
  // The toolpath of an offset in pieces: every main pass, then every finish pass, each
  // from the rapid plane down its levels and back, joined at the rapid plane. False, with
  // LostPiece set, when any piece cannot be machined.
  bool AssemblePieces(const std::vector<geometry::Contour>& mains,
                      const std::vector<geometry::Contour>& finishes, geometry::Contour& Traj);

 private:
  // The moves from the clear plane at the pass's start down to `z0` (the first level).
  bool Entry(const geometry::Contour& pass, double z0, bool plunge, geometry::Contour& out);

  ChainMillState& state_;
  geometry::Contours& passContours_;
  const geometry::Contour* contour_ = nullptr;  // the operation's contour
  double passDistance_ = 0;   // of the main pass
  double finishDistance_ = 0;
  bool rampRefused_ = false;
  std::string lostPiece_;

  static std::string PieceText(size_t k, size_t count);
};

}  // namespace chainmill
