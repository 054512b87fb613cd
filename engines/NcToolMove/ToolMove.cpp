/*
 * Turns picked positions into a tool's straight-line path at one height and, when that height lies
 * below the material top, has a borrowed milling engine build the body the move cuts away.
 * Creating a block set writes the engine's parameters into it. Computing it then checks the
 * values, reads the positions, writes the path, swaps it in and only then asks for the body.
 * Regenerating first loads the stored values back, then takes the same route. The parameter set is
 * the state shared by these steps, so it must be filled before the checks run.
 */
#include "ToolMove.h"

#include <cmath>

#include "ComError.h"
#include "HoleEngine.h"
#include "RemovedMaterialDisplay.h"
#include "TrajectoryGraphicCodec.h"

namespace toolmove {

using com::Variant;

namespace {

constexpr const char* kContoursProgId = "NcGeometry.CAMContours";
constexpr const char* kMillProgId = camprops::OperationOf(camprops::OpKind::Milling).engineProgId;
// The keys SetParameters reads: the nine of the block set, then the entry method and the Z
// feed factor that SaveParameters keeps after them.
constexpr const char* kLoaded[] = {"RapidZPlane",
                                   "ClearPlaneHeight",
                                   "MaterialZTop",
                                   "FinalZDepth",
                                   "Speed",
                                   "Feed",
                                   "CAM_ToolSecondFeed",
                                   "CAM_SpeedFactor",
                                   "CAM_FeedFactor",
                                   "CAM_MillEntryMethod",
                                   "CAM_MillZFeedFactor"};

// A field's key, or null.
const char* KeyOfField(std::string_view field) {
  // The match ignores case, so dblztop and dblZTop reach the same key.
  for (const auto& f : Fields())
    if (com::EqualsNoCase(field, f.field)) return f.key;
  return nullptr;
}

}  // namespace

// Each key here must also be a name in ToolMoveParameters, because Invoke hands it straight to the
// parameter set without the unknown-name check that SetParameter makes. The table is built on the
// first call and shared afterwards.
const std::array<Field, 12>& Fields() {
  static const std::array<Field, 12> kFields{{{"nToolPosition", "ToolNumber"},
                                              {"dblRapidZPlane", "RapidZPlane"},
                                              {"dblClearZPlane", "ClearPlaneHeight"},
                                              {"dblZTop", "MaterialZTop"},
                                              {"dblMovePlane", "FinalZDepth"},
                                              {"dblFeed", "Feed"},
                                              {"dblZFeed", "CAM_ToolSecondFeed"},
                                              {"dblSpeed", "Speed"},
                                              {"dblFeedFactor", "CAM_FeedFactor"},
                                              {"dblZFeedFactor", "CAM_MillZFeedFactor"},
                                              {"dblSpeedFactor", "CAM_SpeedFactor"},
                                              {"strEntryMethod", "CAM_MillEntryMethod"}}};
  return kFields;
}

// The two numbers of a row are its default in an inch drawing and in a millimetre drawing: a new
// engine's FinalZDepth is 1.0 in the first and 20.0 in the second. MillBody, SaveParameters and
// SetParameters look values up by these names, so a renamed row must be renamed there too.
const std::array<enginekit::ParamSpec, 12>& ToolMoveParameters() {
  using K = enginekit::ParamKind;
  static const std::array<enginekit::ParamSpec, 12> kTable{{
      {"ToolNumber", K::Long, 0, 0},
      {"RapidZPlane", K::Double, 1.0, 20.0},
      {"ClearPlaneHeight", K::Double, 0.1, 2.5},
      {"MaterialZTop", K::Double, 0, 0},
      // The move plane: by default the rapid plane.
      {"FinalZDepth", K::Double, 1.0, 20.0},
      {"CAM_MillEntryMethod", K::Text, 0, 0, "Plunge"},
      {"Speed", K::Double, 1300, 1300},
      // A tool move runs at rapid: its feeds are kept for the form but never written, and
      // an operation may hold 0 for them.
      {"Feed", K::Double, 4.5, 115.0, nullptr, enginekit::ParamRule::Bounded},
      {"CAM_ToolSecondFeed", K::Double, 2.1, 50.0, nullptr, enginekit::ParamRule::Bounded},
      {"CAM_SpeedFactor", K::Double, 1.0, 1.0},
      {"CAM_FeedFactor", K::Double, 1.0, 1.0},
      {"CAM_MillZFeedFactor", K::Double, 1.0, 1.0},
  }};
  return kTable;
}

void RegisterNcToolMove(com::ObjectFactory& factory) {
  enginekit::RegisterEngine(factory, kOperationType, [] { return std::make_shared<ToolMove>(); });
}

// Positions gather in a local list and reach the caller only when every graphic could be read, so
// a failure leaves `points` as it was. An empty set succeeds with no points, which MakeToolPath
// turns away itself. The Z of a vertex is not used: the height comes from the move plane alone.
bool ReadMovePoints(host::GraphicSet& set, std::vector<std::array<double, 2>>& points) {
  std::vector<std::array<double, 2>> read;
  for (int32_t i = 0; i < set.Count(); ++i) {
    auto g = set.Item(i);
    if (!g || g->Vertices().Count() < 1) return false;
    // World coordinates must be on before the vertex is read, since the path is laid out in the
    // drawing's coordinates and not in those of the picked graphic.
    g->Vertices().SetWorldCoordinates(true);
    auto v = g->Vertices().Item(0);
    if (!std::isfinite(v->X()) || !std::isfinite(v->Y())) return false;
    read.push_back({v->X(), v->Y()});
  }
  // MovePath joins neighbouring points, so a single position needs a twin: (5, 6) becomes one move
  // from (5, 6) to (5, 6) instead of an empty path.
  if (read.size() == 1) read.push_back(read.front());
  points = std::move(read);
  return true;
}

// With the rapid plane at 20 and the top at 0, a plane at 0 gives Feed, 10 gives FeedDown and 20
// gives Rapid. The top is tested first, so a plane in the material can never come out as a rapid.
MoveKind PlaneMoveKind(double movePlane, double rapidZ, double topZ) {
  if (movePlane <= topZ) return MoveKind::Feed;
  if (movePlane >= rapidZ) return MoveKind::Rapid;
  return MoveKind::FeedDown;
}

ToolMove::ToolMove() = default;

// A name from Fields is answered here, where a put stores the value and every other kind of call
// reads it. All remaining names go on to the member table shared by the engines.
Variant ToolMove::Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) {
  // The public fields, read and written by name: the same values as their block-set keys.
  if (const char* key = KeyOfField(name)) {
    if (kind == com::InvokeKind::PropertyPut) {
      if (args.empty()) throw com::ComError(com::DISP_E_BADPARAMCOUNT, "no value");
      // A refused value raises an error for the caller here, while SetParameter reports the same
      // refusal by returning false.
      if (!params.Set(key, args[0]))
        throw com::ComError(com::DISP_E_TYPEMISMATCH, "the value does not convert", kProgId);
      return {};
    }
    return params.Get(key);
  }
  return engines::InvokeEngineMember(*this, enginekit::EngineRowOf(kOperationType), name, kind,
                                     args);
}

// An unknown name is told to the user and refused; a known one succeeds only if the parameter set
// accepts the value.
bool ToolMove::SetParameter(const std::string& name, const Variant& v) {
  if (params.IndexOf(name) < 0) {
    messages.Show("Unknown parameter: " + name, "NcToolMove.SetParameter");
    return false;
  }
  return params.Set(name, v);
}

// An unknown name shows a message and returns an empty value. Diameter is answered before that
// check because it is not in the parameter table and would otherwise bring up the message.
Variant ToolMove::GetParameter(const std::string& name) {
  // The engine keeps no tool diameter.
  if (name == "Diameter") return Variant(0.0);
  if (params.IndexOf(name) < 0) {
    messages.Show("Unknown parameter: " + name, "NcToolMove.GetParameter");
    return {};
  }
  return params.Get(name);
}

// Loading is tolerant: a missing, unconvertible or out-of-range value is skipped and the call
// still returns true. UpdateBlockSet therefore runs StoredValuesPass before it. ToolNumber is not
// among the loaded keys; UpdateBlockSet sets it separately from the block set.
bool ToolMove::SetParameters(jobstore::CAMBlockSet& bs) {
  for (const char* key : kLoaded) {
    // A value the operation does not hold reads as empty and keeps the engine's own.
    const Variant v = bs.GetPropertyByName(key);
    if (v.IsEmpty()) continue;
    // IndexOf is used as an index without a check, so every key of kLoaded has to exist in the
    // parameter table.
    const auto kind = params.Table()[params.IndexOf(key)].kind;
    auto converted = enginekit::ConvertParameter(kind, v);
    if (!converted) continue;
    // The comparison is negated so that NaN is skipped too: NaN compares false with everything,
    // and a plain "greater than" test would let it in.
    if (kind == enginekit::ParamKind::Double &&
        !(std::fabs(converted->ToDouble()) <= enginekit::kMaxMagnitude))
      continue;
    params.Set(key, *converted);
  }
  return true;
}

// The entries are written in this order, which the block-set test compares name by name.
// OperationType carries its own value because it is not a parameter of the engine.
void ToolMove::SaveParameters(jobstore::CAMBlockSet& bs) const {
  const enginekit::ParamWrite writes[] = {{"RapidZPlane"},
                                          {"ClearPlaneHeight"},
                                          {"MaterialZTop"},
                                          {"FinalZDepth"},
                                          {"Speed"},
                                          {"Feed"},
                                          {"CAM_ToolSecondFeed"},
                                          {"CAM_SpeedFactor"},
                                          {"CAM_FeedFactor"},
                                          {"OperationType", Variant(kOperationType)},
                                          {"ToolNumber"},
                                          {"CAM_MillEntryMethod"},
                                          {"CAM_MillZFeedFactor"}};
  params.SaveTo(bs, writes);
}

// The comparison is strict: a move exactly at the material top removes nothing and needs no
// milling tool, although MovePath still enters and leaves it through the clear plane.
bool ToolMove::Cuts() const {
  return params.Number("FinalZDepth") < params.Number("MaterialZTop");
}

// An empty set gives null. The parameters are stored while the block set is being made, so the
// caller must set them on the engine beforehand.
jobstore::CAMBlockSetPtr ToolMove::CreateBlockSet(host::GraphicSet& set) {
  if (set.Count() < 1) return nullptr;
  return enginekit::CreateBlockSet(
      set, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::ParametersFirst);
}

// Stops at the first failed check and shows one message for it. The heights are checked for every
// move, the tool only for a move that cuts.
bool ToolMove::CheckParameters() {
  const double R = params.Number("RapidZPlane"), C = params.Number("ClearPlaneHeight"),
               T = params.Number("MaterialZTop");
  const char* title = "NcToolMoving function cannot be performed.";
  const std::string tail = "\r\n\r\nPlease, check parameters.";
  // Rapid and top may not be equal, whereas the clear plane below may coincide with the top. With
  // the top at 0, a rapid plane of 0 is refused and a clear plane of 0 passes. Written this way,
  // the test also refuses a NaN height.
  if (!(R > T)) {
    messages.Show("Rapid Z Plane must be more than Material Z Top." + tail, title);
    return false;
  }
  if (T > C) {
    messages.Show("Clear Z Plane must be more than Material Z Top" + tail, title);
    return false;
  }
  // A move that stays out of the material passes here without a tool, even if its tool position is
  // empty.
  if (!Cuts()) return true;
  jobstore::CAMToolPtr tool;
  try {
    auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
        jobstore::progid::kNcJobStore);
    auto toolSet = store ? store->GetToolSet() : nullptr;
    tool = toolSet ? toolSet->GetToolByPosition(params.Get("ToolNumber").ToI4()) : nullptr;
  } catch (const com::ComError& e) {
    // Told below as no tool in this position, with the cause that made it none.
    SetLastFailure(com::FailureOf(e, kComponent));
    tool = nullptr;
  }
  if (!tool) {
    messages.Show("There is no tool in this position. Function couldn't be performed", kComponent);
    return false;
  }
  bool can = false;
  std::string subType;
  try {
    can = tool->CanDo(camprops::OperationWord(camprops::OpKind::Milling));
    // The sub type is read only for the refusal message. If reading it throws, the name stays
    // empty and the tool is still refused.
    if (!can) subType = enginekit::ToolText(*tool, "CAM_ToolSubType");
  } catch (const com::ComError& e) {
    // A tool whose kinds cannot be read cannot mill: told below, with the cause.
    SetLastFailure(com::FailureOf(e, kComponent));
    can = false;
  }
  if (!can)
    messages.Show("Current Tool - \"" + subType + "\" can't perform Milling function", kComponent);
  return can;
}

// With rapid 20, clear 2.5, top 0 and plane -2.5, two points give five moves: rapid 20 to 2.5,
// down to -2.5, across, up to 2.5 and rapid to 20. With the plane at 30 the same points give just
// the one move across. No points give an empty path.
geometry::core::Toolpath ToolMove::MovePath(const std::vector<std::array<double, 2>>& points) const {
  geometry::core::Toolpath path;
  if (points.empty()) return path;
  const double R = params.Number("RapidZPlane"), C = params.Number("ClearPlaneHeight"),
               z = params.Number("FinalZDepth");
  const double top = params.Number("MaterialZTop");
  const bool red = z <= top;
  auto add = [&](const std::array<double, 2>& a, double za, const std::array<double, 2>& b,
                 double zb, MoveKind kind, bool keepEmpty) {
    // Vertical moves of no length are dropped, for example the entry from a clear plane at 0 to a
    // move plane at 0. Moves along the plane are kept even then, or a single picked position would
    // leave no path.
    if (!keepEmpty && std::fabs(za - zb) < 1e-12) return;
    geometry::core::Move& m = path.moves.emplace_back();
    m.kind = kind;
    m.from = {a[0], a[1], za};
    m.to = {b[0], b[1], zb};
  };
  // A move in the material comes down through the clear plane and goes back up the same
  // way, so that nothing before or after it drives the tool through the part.
  if (red) {
    add(points.front(), R, points.front(), C, MoveKind::Rapid, false);
    add(points.front(), C, points.front(), z, MoveKind::FeedDown, false);
  }
  const MoveKind along = PlaneMoveKind(z, R, top);
  // Writing the bound as k + 1 keeps an unsigned size from wrapping; n points give n - 1 moves.
  for (size_t k = 0; k + 1 < points.size(); ++k) add(points[k], z, points[k + 1], z, along, true);
  if (red) {
    add(points.back(), z, points.back(), C, MoveKind::FeedDown, false);
    add(points.back(), C, points.back(), R, MoveKind::Rapid, false);
  }
  return path;
}

// Runs a whole milling operation over the contour, takes its body out and deletes the rest. The
// contour is used up whether or not this succeeds. Errors while milling are shown and end in a
// null body rather than an exception, so the toolpath already attached can stay.
host::GraphicPtr ToolMove::MillBody(jobstore::CAMBlockSet& bs, const host::GraphicPtr& contour) {
  host::GraphicPtr millGraphic;
  std::shared_ptr<com::Object> contours;
  host::GraphicPtr body;
  try {
    objMill = com::ObjectFactory::Instance().CreateAs<engines::OperationEngine>(kMillProgId);
    contours = com::ObjectFactory::Instance().Create(kContoursProgId);
    if (!objMill || !contours) throw com::ComError(com::E_FAIL, "The milling engine is missing.");
    const int32_t position = params.Get("ToolNumber").ToI4();
    double diameter = 0;
    auto tool = enginekit::OperationTool(bs);
    if (tool) diameter = enginekit::ToolNumber(*tool, "Diameter");
    const double z = params.Number("FinalZDepth"), top = params.Number("MaterialZTop");
    // The depth per pass equals the full depth, so the slot is asked for in one pass: a plane of
    // -2.5 under a top of 0 gives 2.5.
    const std::pair<const char*, Variant> handOver[] = {
        {"ToolNumber", Variant(position)},
        {"Diameter", Variant(diameter)},
        {"ClearPlaneHeight", params.Get("ClearPlaneHeight")},
        {"RapidZPlane", params.Get("RapidZPlane")},
        {"MaterialZTop", params.Get("MaterialZTop")},
        {"FinalZDepth", params.Get("FinalZDepth")},
        {"Speed", params.Get("Speed")},
        {"Feed", params.Get("Feed")},
        {"CAM_ToolSecondFeed", params.Get("CAM_ToolSecondFeed")},
        {"CAM_SpeedFactor", params.Get("CAM_SpeedFactor")},
        {"CAM_MillZFeedFactor", params.Get("CAM_MillZFeedFactor")},
        {"CAM_FeedFactor", params.Get("CAM_FeedFactor")},
        {"CAM_MillDepthOnPass", Variant(std::fabs(z - top))},
        {"CAM_MillEntryMethod", params.Get("CAM_MillEntryMethod")}};
    for (const auto& [name, value] : handOver) objMill->SetParameter(name, value);
    objMill->SetUseUndo(Variant(useUndo_));
    // One polyline through every position at the move plane.
    contours->Call("AddMillingContourGraphic",
                   {Variant(std::static_pointer_cast<com::Object>(contour))});
    auto set =
        std::dynamic_pointer_cast<host::GraphicSet>(contours->Call("CountoursSet").ToObject());
    if (!set) throw com::ComError(com::E_FAIL, "The milling contour cannot be made.");
    auto millBs = objMill->CreateBlockSet(*set);
    if (!millBs) throw com::ComError(com::E_FAIL, "The milling operation cannot be made.");
    // The graphic is kept before Do runs, so the cleanup below can still delete the operation if
    // Do throws.
    millGraphic = millBs->GetGraphic();
    // The borrowed operation cuts this move's part, whichever part is selected.
    millBs->SetPropertyByName("CAM_PartID", bs.GetPropertyByName("CAM_PartID"));
    objMill->Do(*millBs);
    contours->Call("Clear", {Variant(false)});
    if (millGraphic)
      if (auto b = millGraphic->Graphics().Find("RemovedMaterial")) {
        // The body has to leave the milling graphic before that graphic is deleted further down;
        // otherwise it would be deleted along with its parent.
        millGraphic->Graphics().Remove(b->Index());
        body = b;
      }
  } catch (const std::exception& e) {
    messages.Show(e.what(), kDriverTitle);
  }
  try {
    if (contours) contours->Call("Clear", {Variant(false)});
  } catch (const std::exception&) {
    // The contour set is this call's own and goes with it; it holds nothing of the user's.
  }
  // The borrowed milling operation is in the job until it is deleted: one left behind would
  // be machined with the job, so the user is told of it and why.
  for (auto& g : {millGraphic, contour}) try {
      if (g && g->InDrawing()) g->Delete();
    } catch (const std::exception& e) {
      messages.Show(std::string(g == millGraphic ? "The milling operation" : "The milling contour") +
                        " this move borrowed could not be removed: " + e.what(),
                    kDriverTitle);
    }
  objMill.reset();
  return body;
}

// Everything that can be prepared is made first as free graphics, and a failure up to that point
// removes them and leaves the operation as it was. After CommitHoles the path is in place, and the
// result is true even when no body could be made.
bool ToolMove::MakeToolPath(jobstore::CAMBlockSet& bs) {
  std::vector<std::array<double, 2>> points;
  auto graphic = bs.GetGraphic();
  auto drawing = graphic ? graphic->Drawing() : nullptr;
  if (!drawing) return false;
  try {
    auto set = bs.ContourGraphics();
    if (!set || set->Count() < 1) return false;
    if (!ReadMovePoints(*set, points))
      throw com::ComError(com::E_FAIL, "A picked position has no readable point.");
  } catch (const std::exception& e) {
    messages.Show(e.what(), kDriverTitle);
    return false;
  }
  if (points.empty()) return false;
  const double z = params.Number("FinalZDepth");
  enginekit::ReadMaxArcAngle();
  toolpath::WriteOptions options;
  options.markCalculated = true;
  auto toolpath = toolpath::WriteTrajectory(MovePath(points), *drawing, options);
  // A cutting move's polyline through every position at the move plane, for the milling
  // engine; built before anything changes, like the path.
  host::GraphicPtr contour;
  // The contour is made only for a cutting move. MillBody is reached under the same condition, so
  // it does not receive a null contour.
  if (toolpath && Cuts()) {
    try {
      contour = drawing->AddFreeGraphic("GRAPHIC", enginekit::kOutlineKind);
      contour->Vertices().SetWorldCoordinates(true);
      for (const auto& p : points) contour->Vertices().Add(p[0], p[1], z);
    } catch (const std::exception& e) {
      // The contour may already be in the drawing with only some of its vertices, so both it and
      // the unattached path are deleted.
      for (auto& g : {toolpath, contour})
        if (g && g->InDrawing()) g->Delete();
      messages.Show(e.what(), kDriverTitle);
      return false;
    }
  }
  if (!toolpath) {
    messages.Show("The toolpath cannot be made.", kDriverTitle);
    return false;
  }
  // Only now does anything change: the old body goes back to the blank, the new path in.
  if (const auto committed = drilling::CommitHoles(bs, toolpath, nullptr, nullptr); !committed) {
    // Only graphics that are still free are deleted, so a path that already found a parent is not
    // torn out of the operation.
    for (auto& g : {toolpath, contour})
      if (g && g->InDrawing() && g->IsFree()) g->Delete();
    SetLastFailure(committed.Error());
    messages.Show("The toolpath cannot be attached.", kDriverTitle);
    return false;
  }
  if (!Cuts()) return true;
  // The toolpath does not depend on its body: one the operation's graphic refuses is told
  // with its cause, and the toolpath stands without it.
  if (auto body = MillBody(bs, contour)) {
    try {
      graphic->Graphics().AddGraphic(body);
    } catch (const std::exception& e) {
      enginekit::ReportBodyNotBuilt(bs, com::FailureOf(e, kComponent));
    }
  }
  return true;
}

// Computes with the engine's own values and stores them last, so a failed check or path leaves the
// stored parameters alone. UpdateBlockSet goes the other way and computes with the values the
// block set holds.
bool ToolMove::Do(jobstore::CAMBlockSet& bs) {
  if (!CheckParameters()) return false;
  if (!MakeToolPath(bs)) return false;
  SaveParameters(bs);
  return true;
}

// Refuses bad stored values before loading them, then rebuilds the path whatever the flag says.
bool ToolMove::UpdateBlockSet(jobstore::CAMBlockSet& bs, bool) {
  if (!params.StoredValuesPass(bs, kOperationType, messages)) return false;
  SetParameters(bs);
  params.Set("ToolNumber", Variant(enginekit::BlockSetToolNumber(bs)));
  if (!CheckParameters()) return false;
  auto graphic = bs.GetGraphic();
  if (graphic) graphic->BeginUpdate();
  bool ok = false;
  try {
    ok = MakeToolPath(bs);
  } catch (const std::exception& e) {
    // The exception is caught here so that EndUpdate below still runs and closes the BeginUpdate
    // above.
    messages.Show(e.what(), kDriverTitle);
  }
  if (graphic) graphic->EndUpdate();
  return ok;
}

}  // namespace toolmove
