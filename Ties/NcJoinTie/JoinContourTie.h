#pragma once
// The join-contour tie: keeps a joined contour (a polyline whose "IDsJoinContour" lists the
// graphics it was joined from) in step with those sources. The join commands tie each
// source to the joined contour through this server; when a source moves, the contour is
// chained again through it and the operations that machine it regenerate; when a source is
// deleted, the contour is rebuilt from the rest, or removed when the rest no longer makes
// it up.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "Drawing.h"
#include "HostInterfaces.h"
#include "TieCommon.h"

namespace jointie {

inline constexpr const char* kProgId = "NcJoinTie.JoinContourTie";
// Chain ends, polyline ends and source ends meet when they differ by less than this in x
// and in y.
inline constexpr double kMeet = 1e-6;

class JoinContourTie : public ties::RecordTieServer {
 public:
  std::string ClassName() const override { return kProgId; }
  std::string Description() override { return "ConstrJoinContour tie"; }
  // A source changed: the joined contour follows it. Answers false.
  bool UpdateTie(const std::shared_ptr<host::Drawing>& pIDispDwg, int32_t idSbj,
                 int32_t idSbd) override;
  // Writes the subject's record into the first tie of both orders of the pair (a tie is
  // added to an empty tie set). A joined copy of two vertices moves onto its two-vertex
  // source line; a source never moves. A pair that is not in the drawing, or a subject
  // without a vertex to measure, raises ComError and writes nothing.
  bool AddTie(const std::shared_ptr<host::Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd,
              int32_t lType) override;
  // A source was deleted: the contour is rebuilt from the sources left, or removed, and the
  // operations that machine it regenerate. Answers false.
  bool DeleteTie(const std::shared_ptr<host::Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd,
                 const std::shared_ptr<host::Graphic>& pIDsipGr) override;
  // Brings the side border of the side-contour tie's pair (idSbj, idSbd) back onto its
  // external contour after the contour was rebuilt; works in the drawing of the current
  // host call, else in the active drawing. Answers false; raises as ties::UpdateSideContour.
  bool UpdateSideContour(int32_t idSbj, int32_t idSbd);

 private:
  using Sources = std::vector<host::GraphicPtr>;

  void RefreshJoinedContour(host::Drawing& d, host::TieSet& set, int32_t idSbj, int32_t idSbd);
  // Regenerates every operation that machines the joined contour, once each, after the
  // other joined contours of each are brought up to date.
  void RegenerateDependentOperations(host::Drawing& d, host::Graphic& joined);
  // UpdateSideContour for one border of a side operation that has a side tie; a border that
  // cannot follow raises, so that its operation is marked failed.
  void SideBorder(int32_t idContour, int32_t idBorder);
  // Another joined contour of an operation: rebuilt from its sources, nothing regenerated;
  // a failure raises.
  void RebuildOtherJoinedContour(host::Drawing& d, host::Graphic& g);
  // The list rewritten from the sources found, and each source's record refreshed.
  void RecordSources(host::Drawing& d, const Sources& sources, host::Graphic& joined);

  // Chains the sources again and writes the chain into the joined contour (which a new
  // graphic may replace: `joined` then names it). True when the contour was rewritten.
  // At a gap the sources are cleared and, when a constrained line or arc lies at the open
  // end, it joins the list and the contour is rebuilt through it.
  bool RebuildJoinedContour(host::Drawing& d, Sources& sources, host::GraphicPtr& joined,
                            const std::vector<int32_t>& ids);
  // Looks for a constrained line or arc at (x, y) that is no source yet; when there is one
  // it goes into the list after `after` (at the end for 0), the contour is rebuilt through
  // it, the operations regenerate and the new source is tied. True when one was found.
  bool FillGap(host::Drawing& d, Sources& sources, host::GraphicPtr& joined,
               const std::vector<int32_t>& ids, double x, double y, int32_t after);
  void WriteJoined(host::Drawing& d, const Sources& sources, host::GraphicPtr& joined,
                   geometry::Contour& chain);

  // Runs the ties of every joined contour rewritten during the call, once each, after its
  // operations regenerated (their records then show nothing changed).
  void RunReshapedTies(host::Drawing& d);

  // Keeps the drawing of the host call for its length.
  class InCall;

  std::weak_ptr<host::Drawing> inCall_;  // the drawing of the current host call
  // The joined contours whose operations are regenerating (a gap filled on the way does
  // not start them again).
  std::set<int32_t> regenerating_;
  // The joined contours rewritten during the current host call, and how deep the calls of
  // the host into this server are nested.
  std::vector<int32_t> reshaped_;
  int callDepth_ = 0;
};

// The sources read as contours for chaining, in their order, each piece's GrID its
// source's ID. A source that gives no segment, that the reader cannot take, or whose
// coordinates are not all finite gives no piece.
std::vector<geometry::Contour> ReadJoinPieces(const std::vector<host::GraphicPtr>& sources);

// The IDs of the graphics, in their order.
std::vector<int32_t> IdsOf(const std::vector<host::GraphicPtr>& sources);

// Registers the server under its ProgID.
void RegisterNcJoinTie();

}  // namespace jointie
