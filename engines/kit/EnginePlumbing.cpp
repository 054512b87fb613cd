/*
 * Connects an operation engine to its table row, its block set, the palette and the limit on work.
 * Registration finds the row, then registers the host objects before the engine itself. The block
 * set readers turn exceptions into the engine's last failure and a false answer, while a part that
 * is not found is told through Messages. For the work limit, EstimateAreaWork builds a figure from
 * DepthLevels and the contours' common box, and WorkRefusal holds such a figure against the bound.
 */
#include "EnginePlumbing.h"

#include <algorithm>
#include <cmath>

#include "Application.h"
#include "BlockSet.h"
#include "ComError.h"
#include "ContourGeometry.h"
#include "EngineHost.h"
#include "HostObjects.h"
#include "KitTexts.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "Messages.h"
#include "NcJobStore.h"

namespace enginekit {

const engines::EngineRow& EngineRowOf(std::string_view operationWord) {
  const auto* row = engines::FindEngine(operationWord);
  if (!row)
    throw com::ComError(com::DISP_E_UNKNOWNNAME,
                        "no operation type \"" + std::string(operationWord) + "\"");
  return *row;
}

const engines::EngineRow& RegisterEngine(com::ObjectFactory& factory,
                                         std::string_view operationWord,
                                         std::function<std::shared_ptr<com::Object>()> make) {
  const auto& row = EngineRowOf(operationWord);
  RegisterEngine(factory, row, std::move(make));
  return row;
}

void RegisterEngine(com::ObjectFactory& factory, const engines::EngineRow& row,
                    std::function<std::shared_ptr<com::Object>()> make) {
  host::RegisterHostObjects(factory);
  factory.Register(row.engineProgId, row.engineClsid, std::move(make));
}

void ReadCircleParams(const host::GraphicSet& set, std::vector<CircleParam>& centres) {
  // Gathered aside and moved into centres only at the end, so a throw halfway through the set
  // cannot leave a partial list.
  std::vector<CircleParam> read;
  for (const auto& g : set.Live()) {
    auto& v = g->Vertices();
    if (v.Count() < 1)
      throw com::ComError(com::E_INVALIDARG,
                          lingo::FormatArgs(KitText(text::kHoleWithoutVertex), {g->ID()}));
    // The coordinate mode is a setting of the graphic's own vertices, so it is put back after the
    // read; otherwise later readers would get drawing coordinates unasked.
    const bool world = v.WorldCoordinates();
    v.SetWorldCoordinates(true);
    const auto p = v.Point(0);
    v.SetWorldCoordinates(world);
    read.push_back({p.x, p.y});
  }
  centres = std::move(read);
}

namespace {

void TellPalette(const std::shared_ptr<com::Object>& application, std::string_view event,
                 std::vector<com::Variant> args) {
  // No palette: nobody to tell.
  auto site = CreateHostObject(application, jobstore::kDataStoreEventsSiteProgId);
  if (!site) return;
  // The key includes the event, so a failing OnChange does not silence the first report of a
  // failing OnDeleteBlockSet.
  const std::string key = std::string(jobstore::kDataStoreEventsSiteProgId) + "." + std::string(event);
  auto app = std::dynamic_pointer_cast<host::Application>(application);
  try {
    site->Call(event, std::move(args));
  } catch (const std::exception& e) {
    // A palette that cannot hear it shows the operations as they were: the user is told,
    // once until it hears again, and the change itself stands.
    const std::string line = std::string(jobstore::kDataStoreEventsSiteProgId) + ": " +
                             std::string(event) + ": " + e.what();
    // Without an application there is no gate to remember the key, so the line is shown at each
    // failure.
    if (app)
      app->Gate().ReportOnce(app.get(), key, line);
    else
      ui::ShowStatus(line);
    return;
  }
  // A call that got through clears the key, which lets the next failure be reported again.
  if (app) app->Gate().Clear(app.get(), key);
}

}  // namespace

void NotifyBlockSetDeleted(const std::shared_ptr<com::Object>& application, int32_t blockSetId) {
  TellPalette(application, "OnDeleteBlockSet", {com::Variant(blockSetId)});
}

void NotifyBlockSetChanged(const std::shared_ptr<com::Object>& application, int32_t blockSetId) {
  TellPalette(application, "OnChange",
              {com::Variant(jobstore::sitechange::kRefreshOperation), com::Variant(blockSetId)});
}

std::optional<std::string> WorkRefusal(std::string_view operation, const WorkEstimate& estimate,
                                       const char* levelKey, const char* passKey) {
  const double moves = estimate.Moves();
  // Written so that a figure that is not a number fails the comparison and is refused too.
  if (moves <= kMaxMovesPerOperation) return std::nullopt;
  // The larger factor names the parameter to change, and a tie goes to the levels: 200 levels x 50
  // passes x 120 moves is 1200000, over the bound, and names levelKey.
  const char* key = estimate.levels >= estimate.passes ? levelKey : passKey;
  return lingo::FormatArgs(KitText(text::kTooMuchWork),
                           {operation, moves, estimate.levels, estimate.passes,
                            kMaxMovesPerOperation, key});
}

double DepthLevels(double totalDepth, double perPass) {
  // The negated test also catches a step that is not a number. The 1e-9 below keeps a quotient
  // just above a whole number through rounding from adding a level; a depth of 10 in steps of 3
  // gives 3.33, so 4 levels.
  if (!(perPass >= 1e-6) || perPass > totalDepth) return 1;
  return std::max(1.0, std::ceil(totalDepth / perPass - 1e-9));
}

WorkEstimate EstimateAreaWork(std::span<const geometry::Contours* const> contours,
                              double totalDepth, double depthPerPass, double stepover) {
  // The box starts inside out, so xMax stays below xMin when no contour has segments, and the
  // extent is then taken as 0.
  double xMin = 1e300, yMin = 1e300, xMax = -1e300, yMax = -1e300, segments = 0;
  auto take = [&](double x, double y) {
    xMin = std::min(xMin, x);
    yMin = std::min(yMin, y);
    xMax = std::max(xMax, x);
    yMax = std::max(yMax, y);
  };
  for (const auto* set : contours) {
    if (!set) continue;
    for (int32_t c = 0; c < set->NumCont; ++c) {
      // The box of what the contour covers: an arc only as far as it sweeps, never its
      // whole circle (a nearly flat arc of a drawn spline has a centre metres away).
      geometry::Contour cont = set->Cont[c];
      if (cont.NumSegm <= 0) continue;
      for (int32_t k = 0; k < cont.NumSegm; ++k)
        // A circle goes out as four quarter arcs at least.
        segments += cont.Segm[k].IsCircle() ? 4 : 1;
      // Writes the box into cont, which is a local copy, so the caller's contours stay unchanged.
      geometry::ContourBoundingBox(cont);
      take(cont.xMin, cont.yMin);
      take(cont.xMax, cont.yMax);
    }
  }
  WorkEstimate e;
  e.levels = DepthLevels(totalDepth, depthPerPass);
  // Passes close in from both sides, so half the longer side counts: a box of 100 by 60 with a
  // stepover of 4 gives 12.5, rounded up to 13, plus 1, so 14 passes. A single circle counts 4
  // segments and so 10 moves a pass.
  const double extent = xMax >= xMin ? std::max(xMax - xMin, yMax - yMin) : 0;
  // A step that is no number or not positive is refused by the checks; count it as one pass.
  e.passes = stepover > 0 ? std::ceil(extent / 2 / stepover) + 1 : 1;
  // An offset pass gains a corner arc at every corner, and is linked to the next.
  e.movesPerPass = std::max(4.0, 2 * segments + 2);
  return e;
}

bool ReadOperationGraphic(engines::OperationEngine& engine, std::string_view progId, jobstore::CAMBlockSet& blockSet,
                          host::GraphicPtr& graphic, std::shared_ptr<host::Drawing>& drawing) {
  try {
    graphic = blockSet.GetGraphic();
    drawing = DrawingOf(graphic);
  } catch (const std::exception& e) {
    engine.SetLastFailure(com::FailureOf(e, progId));
    return false;
  }
  // A graphic or drawing that is merely absent also answers false but sets no last failure here.
  return graphic && drawing;
}

bool ReadContourGraphics(engines::OperationEngine& engine, std::string_view progId, jobstore::CAMBlockSet& blockSet,
                         std::shared_ptr<host::GraphicSet>& contours) {
  try {
    contours = blockSet.ContourGraphics();
  } catch (const std::exception& e) {
    engine.SetLastFailure(com::FailureOf(e, progId));
    return false;
  }
  return contours && contours->Count() > 0;
}

// Unlike the two readers above, this one catches nothing: an exception from the block set goes on
// to the caller. The stored ID is read only once GetPart has found no part, to be named in the
// message.
std::shared_ptr<jobstore::CAMPart> OperationPartOrShow(jobstore::CAMBlockSet& blockSet,
                                                       std::string_view operation,
                                                       Messages& messages) {
  if (auto part = blockSet.GetPart()) return part;
  // No stored part at all reads as empty: named as none.
  const com::Variant stored = blockSet.GetPropertyByName(camprops::key::CAM_PartID);
  const std::string id = stored.IsEmpty() ? std::string("(none)") : stored.ToString();
  messages.ShowCheckText(
      lingo::FormatArgs(KitText(text::kNoSuchPart), {operation, camprops::key::CAM_PartID, id}));
  return nullptr;
}

}  // namespace enginekit
