#include "Simulator.h"

#include <map>
#include <optional>
#include <string>

#include "Application.h"
#include "ComError.h"
#include "DrawnLines.h"
#include "HostReport.h"
#include "LatheSweep.h"
#include "SimStock.h"
#include "SimSweep.h"

namespace cutsim {

namespace {

// The key of the simulator's one report: a run that cannot start is told once until one
// starts.
constexpr const char* kSimulateReport = "NcCutSim.Simulate";
// The most chords of moves one look at a lathe stock sweeps the insert along.
constexpr size_t kMostLookChords = 25000;

host::GraphicPtr ChildNamed(host::Graphic& parent, const std::string& name) {
  for (const auto& g : parent.Graphics().Live())
    if (g->Name() == name) return g;
  return nullptr;
}

// Hides the removed-material body for the time it lives and puts it back on its own
// layer when it goes, on every way out.
class HiddenBody {
 public:
  explicit HiddenBody(host::GraphicPtr body) : body_(std::move(body)) {
    if (!body_) return;
    layer_ = body_->Layer();
    body_->SetLayer(kHideLayer);
  }
  ~HiddenBody() {
    // A body deleted during the run has no layer to go back to.
    if (body_ && body_->InDrawing() && !body_->Deleted()) body_->SetLayer(layer_);
  }
  HiddenBody(const HiddenBody&) = delete;
  HiddenBody& operator=(const HiddenBody&) = delete;

 private:
  host::GraphicPtr body_;
  std::string layer_;
};

// Clears the references the window reads when the run ends, however it ends.
class OpenReferences {
 public:
  explicit OpenReferences(SimulatorState& state) : state_(state) {}
  ~OpenReferences() {
    state_.SimCamera.reset();
    state_.SimView.reset();
    state_.SimDrawingGraphics = nullptr;
    state_.SimOperationGraphic.reset();
  }
  OpenReferences(const OpenReferences&) = delete;
  OpenReferences& operator=(const OpenReferences&) = delete;

 private:
  SimulatorState& state_;
};

}  // namespace

void SimulateOperationGraphic(SimulatorState& state, const host::GraphicPtr& operation,
                              const ShowWindow& showWindow, const MoveChildSource& source) {
  OpenReferences references(state);
  state.SimMoves = {};
  if (!operation) return;
  try {
    state.SimOperationGraphic = operation;
    auto trajectory = ChildNamed(*operation, "Trajectory");
    if (!trajectory) return;
    geometry::Contour moves;
    const com::Expected<void> whole = ReadTrajectoryMoves(*trajectory, moves, source);
    state.SimMoves = std::move(moves);
    if (!whole) com::Raise(whole.Error());
    if (state.SimMoves.NumSegm == 0) return;
    HiddenBody hidden(ChildNamed(*operation, "RemovedMaterial"));
    // The drawing that holds the operation, which is where the tool bodies belong.
    auto drawing = operation->Drawing();
    if (!drawing) return;
    state.SimDrawingGraphics = &drawing->Graphics();
    state.SimView = drawing->ActiveView();
    if (state.SimView) state.SimCamera = state.SimView->Camera();
    if (showWindow) showWindow(state);
    cmdkit::ClearReport(operation->Application(), kSimulateReport);
  } catch (const std::exception& e) {
    // A window or host call that fails ends the run; the guards above put things back and
    // the user reads why.
    cmdkit::ReportOnce(operation->Application(), kSimulateReport,
                       "the simulation cannot run: " + com::CauseText(e));
  }
}

void CopyOperationValues(const SimulatorState& from, SimulatorState& to) {
  to.SimBlankBodyType = from.SimBlankBodyType;
  to.SimLatheMachine = from.SimLatheMachine;
  to.SimToolNumber = from.SimToolNumber;
  to.SimToolSubType = from.SimToolSubType;
  to.SimTrajectorySubType = from.SimTrajectorySubType;
  to.SimThreadDirection = from.SimThreadDirection;
  to.SimThreadPitch = from.SimThreadPitch;
  to.SimMaterialTop = from.SimMaterialTop;
  to.SimFinalDepth = from.SimFinalDepth;
  to.SimCutDepth = from.SimCutDepth;
  to.SimToolType = from.SimToolType;
  to.SimToolUnit = from.SimToolUnit;
  to.SimDiameter = from.SimDiameter;
  to.SimToolDiameter = from.SimToolDiameter;
  to.SimPointAngle = from.SimPointAngle;
  to.SimPitch = from.SimPitch;
  to.SimCornerRadius = from.SimCornerRadius;
  to.SimPilotDiameter = from.SimPilotDiameter;
  to.SimPilotLength = from.SimPilotLength;
  to.SimTopDiameter = from.SimTopDiameter;
  to.SimBottomDiameter = from.SimBottomDiameter;
  to.SimFluteLength = from.SimFluteLength;
  to.SimToolLength = from.SimToolLength;
}

void SimulateRun(SimulatorState& state, const ShowWindow& showWindow, const MoveChildSource& source) {
  OpenReferences references(state);
  // The run's list and stock go with the run, however it ends.
  struct RunList {
    SimulatorState& s;
    ~RunList() {
      s.SimShowStock = nullptr;
      s.SimOperations.clear();
      s.SimPartBlank.reset();
    }
  } list{state};
  state.SimMoves = {};
  auto& ops = state.SimOperations;
  if (ops.empty() || !ops.front().graphic) return;
  const host::GraphicPtr first = ops.front().graphic;
  try {
    state.SimOperationGraphic = first;
    geometry::Contour moves;
    for (size_t k = 0; k < ops.size(); ++k) {
      auto& op = ops[k];
      auto trajectory = op.graphic ? ChildNamed(*op.graphic, "Trajectory") : nullptr;
      geometry::Contour own;
      const std::string which = "operation " + std::to_string(k + 1) + " of the run (" + op.name + ")";
      if (trajectory)
        if (const com::Expected<void> read = ReadTrajectoryMoves(*trajectory, own, source); !read)
          com::Raise(read.Error().In(which + ": "));
      if (!trajectory || own.NumSegm == 0)
        throw com::ComError(com::E_FAIL, which + " has no toolpath; compute it first");
      op.firstMove = moves.NumSegm;
      op.moveCount = own.NumSegm;
      for (int32_t i = 0; i < own.NumSegm; ++i) moves.AddSegment(own.Segm[i]);
    }
    state.SimMoves = std::move(moves);
    std::vector<std::unique_ptr<HiddenBody>> hidden;
    std::vector<host::GraphicPtr> pieces;
    for (const auto& op : ops) {
      auto removed = ChildNamed(*op.graphic, "RemovedMaterial");
      if (op.partId != ops.front().partId)
        pieces.push_back(nullptr);  // another part's stock: not the one shown
      else
        pieces.push_back(state.SimLatheMachine ? ChildNamed(*op.graphic, "LastPartBlank") : removed);
      hidden.push_back(std::make_unique<HiddenBody>(removed));
    }
    std::vector<int32_t> counts;
    for (const auto& op : ops) counts.push_back(op.moveCount);
    // The tool's sweep reaches up past the top of the stock.
    const host::GraphicPtr blank = state.SimPartBlank;
    const double zTop = blank && blank->InDrawing() ? blank->BoundingBox().max.z + 1 : 0;
    SimStock::SweepMaker sweep = [&state, blank, zTop](size_t k, int32_t from, int32_t count) {
      const auto& op = state.SimOperations[k];
      if (!blank || !op.values) return std::vector<host::GraphicPtr>{};
      return SweptSolids(*blank, state.SimMoves, op.firstMove + from, count, *op.values, zTop);
    };
    // A lathe tool's cutting end, made once per operation when its stock is first looked at.
    std::map<size_t, Ring> patterns;
    SimStock::ProfileSweepMaker profileSweep = [&state, &patterns](size_t k, int32_t count) -> std::optional<Rings> {
      const auto& op = state.SimOperations[k];
      if (!op.values || !state.SimDrawingGraphics) return std::nullopt;
      auto it = patterns.find(k);
      if (it == patterns.end())
        it = patterns.emplace(k, LatheToolPattern(*op.values, op.graphic, *state.SimDrawingGraphics)).first;
      if (it->second.size() < 3) return std::nullopt;
      const auto chords = MoveChords(state.SimMoves, op.firstMove, count, host::kDefaultChordTolerance);
      // A look must not hold the play up: past so many chords the stock waits for the
      // operation's end, which its own profile gives exactly.
      if (chords.size() > kMostLookChords) return std::nullopt;
      return SweptHulls(it->second, chords);
    };
    SimStock stock = state.SimLatheMachine
                         ? SimStock::ForLathe(state.SimPartBlank, std::move(pieces), std::move(counts), std::move(profileSweep))
                         : SimStock::ForMilling(state.SimPartBlank, std::move(pieces), std::move(counts), std::move(sweep));
    if (!stock.Problem().empty())
      cmdkit::ReportOnce(first->Application(), kSimulateReport,
                         "the simulation shows no stock: " + stock.Problem());
    if (stock.Shows()) state.SimShowStock = [&stock](int32_t done, int32_t moves) { stock.Show(done, moves); };
    auto drawing = first->Drawing();
    if (!drawing) return;
    state.SimDrawingGraphics = &drawing->Graphics();
    state.SimView = drawing->ActiveView();
    if (state.SimView) state.SimCamera = state.SimView->Camera();
    if (ops.front().values) CopyOperationValues(*ops.front().values, state);
    if (showWindow) showWindow(state);
    state.SimShowStock = nullptr;
    if (stock.Problem().empty()) cmdkit::ClearReport(first->Application(), kSimulateReport);
  } catch (const std::exception& e) {
    // A window or host call that fails ends the run; the guards above put things back and
    // the user reads why.
    state.SimShowStock = nullptr;
    cmdkit::ReportOnce(first->Application(), kSimulateReport, "the simulation cannot run: " + com::CauseText(e));
  }
}

void SimulateBlockSet(SimulatorState& state, const jobstore::CAMBlockSetPtr& blockSet,
                      const ShowWindow& showWindow) {
  host::GraphicPtr operation;
  try {
    if (blockSet) operation = blockSet->GetGraphic();
  } catch (const com::ComError& e) {
    // An operation gone from the drawing (the store's E_UNEXPECTED) has nothing to simulate;
    // any other failure is the run's.
    if (e.Hr() != com::E_UNEXPECTED) throw;
    operation = nullptr;
  }
  SimulateOperationGraphic(state, operation, showWindow);
}

}  // namespace cutsim
