/*
 * Reads blank outlines, settles which orientation a tool is bound to, and writes a lathe run into
 * the drawing as toolpath and stock. Stock travels along a part's operations through a hidden
 * child named kLastPartBlank, the outline an operation started from: ReadOperationBlank prefers it
 * to the part's body, and HandStockOver replaces it in the next operation and regenerates that
 * one. WriteRun first builds its graphics free in the drawing and attaches them only once all
 * exist, so a failure while building leaves the operation's own graphics untouched.
 */
#include "LatheKit.h"

#include <cmath>

#include "Application.h"
#include "CAMProps.h"
#include "ComError.h"
#include "EngineHost.h"
#include "EnginePlumbing.h"
#include "InitializeContour.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "RunCleanup.h"
#include "TrajectoryGraphic.h"
#include "TryConvert.h"

namespace lathekit {

using com::Variant;
using geometry::Contour;

namespace {

constexpr const char* kOrientationKey = "CAM_ToolOrientation";

std::shared_ptr<jobstore::NcJobStore> Store() {
  return com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
      jobstore::progid::kNcJobStore);
}

// A polyline of the contour, free in the drawing, with the pen given.
host::GraphicPtr Polyline(Contour cont, host::Drawing& d, int32_t pen) {
  // Callers meet failure in two forms: null when no scratch graphic or no polyline came back, and
  // an exception when the conversion threw.
  auto scratch = d.AddFreeGraphic("GRAPHIC", 7);
  if (!scratch) return nullptr;
  host::GraphicPtr g;
  try {
    g = geometry::ContourToPolyline(cont, scratch->Graphics());
  } catch (const std::exception&) {
    scratch->Delete();  // no scratch graphic stays behind a polyline that failed
    throw;
  }
  scratch->Delete();
  if (!g) return nullptr;
  g->SetPenColor(pen);
  g->SetPenWidth(0);
  return g;
}

void Hatch(host::Graphic& g, double hatchScale) {
  g.SetProperty("BrushStyle", Variant("ANSI36"));
  g.SetProperty("BrushScale", Variant(hatchScale));
}

}  // namespace

// The outline is read into a local contour and moved to `out` only after every segment has passed,
// so `out` keeps its former content on false. One infinite or undefined start, end or radius
// refuses the whole outline, since the contour computations that follow could not work with it.
bool ReadBlankOutline(const host::Graphic& g, Contour& out, std::string* cause) {
  Contour c;
  geometry::InitializeContour init;
  init.RunInitialize(g, c, 0, 0);
  auto unreadable = [&](const char* why) {
    if (cause) *cause = why;
    return false;
  };
  if (c.NumSegm <= 0) return unreadable("the blank's outline holds no segment");
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const auto& s = c.Segm[i];
    for (double v : {s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.R})
      if (!std::isfinite(v)) return unreadable("a coordinate of the blank's outline is not a finite number");
  }
  out = std::move(c);
  return true;
}

host::GraphicPtr FindBlankBody(const host::GraphicPtr& partGraphic) {
  if (!partGraphic) return nullptr;
  host::GraphicPtr body;
  // The loop runs to the end, so the last live child not named "DATA" is taken: children DATA, A
  // and B give B.
  for (const auto& child : partGraphic->Graphics().Live())
    if (child->Name() != "DATA") body = child;
  return body;
}

// The type name settles the known solid types without computing a box. Any other body is judged by
// its thickness in Z: one reaching from 0 to 0.5 is a solid, a flat outline with equal Z limits is
// a profile, and so is a body with an empty box.
bool IsSolidBody(const host::Graphic& body) {
  if (body.TypeName().rfind("WFW40", 0) == 0 || body.TypeName() == "WFW60ACISSOLID") return true;
  // A body whose box cannot be computed fails the read: taken as a profile, a solid would
  // give the blank a wrong outline.
  const auto box = body.BoundingBox();
  return !box.IsEmpty() && box.max.z - box.min.z >= 1e-6;
}

// A flat body is its own profile, so the pointer returned equals the one passed in;
// CommitStockGraphics uses that to tell the two cases apart. In a solid the first suitable child
// is taken, judged by type name, and a solid without one gives null.
host::GraphicPtr BlankProfile(const host::GraphicPtr& body) {
  if (!body) return nullptr;
  if (!IsSolidBody(*body)) return body;
  for (const auto& child : body->Graphics().Live())
    if (child->TypeName() != "DATA" && child->TypeName() != "WFW60ACISSOLID") return child;
  return nullptr;
}

host::GraphicPtr OperationChild(jobstore::CAMBlockSet& op, const char* name) {
  auto g = op.GetGraphic();
  if (!g) return nullptr;
  return g->Graphics().Find(name);
}

namespace {

// Runs a blank read, turning what it throws into the cause of an unreadable blank.
template <class F>
bool ReadingBlank(std::string* cause, F&& read) {
  // Clearing the cause first gives an empty one a meaning: after false it says that no part, body
  // or profile was found, as opposed to an outline that was found but could not be read.
  if (cause) cause->clear();
  try {
    return read();
  } catch (const std::exception& e) {
    if (cause) *cause = com::FailureOf(e).Text();
    return false;  // the caller refuses with its own message and this cause
  }
}

}  // namespace

bool ReadOperationBlank(jobstore::CAMBlockSet& op, Contour& blank, std::string* cause) {
  return ReadingBlank(cause, [&] {
    // The stored start outline comes first because CommitStockGraphics replaces the part's profile
    // with the stock after the cut. Reading the part on a regeneration would start the operation
    // from material it has already removed. When the child exists but cannot be read, the read
    // fails and does not fall back to the part.
    if (auto last = OperationChild(op, kLastPartBlank)) return ReadBlankOutline(*last, blank, cause);
    auto part = op.GetPart();
    if (!part) return false;
    auto profile = BlankProfile(FindBlankBody(part->GetGraphic()));
    return profile && ReadBlankOutline(*profile, blank, cause);
  });
}

bool ReadSelectedPartBlank(Contour& blank, std::string* cause) {
  return ReadingBlank(cause, [&] {
    // There is no operation here to hold a stored start outline, so the part's present profile is
    // read, with the cuts already committed to it.
    auto part = Store()->GetSelectedPart();
    if (!part) return false;
    auto profile = BlankProfile(FindBlankBody(part->GetGraphic()));
    return profile && ReadBlankOutline(*profile, blank, cause);
  });
}

com::Failure BlankFailure(const std::string& cause, int32_t messageId, std::string_view where) {
  return {com::DISP_E_TYPEMISMATCH, messageId, "the blank cannot be read: " + cause, std::string(where)};
}

std::string DirectionAsPicked(jobstore::CAMBlockSet& op, const std::string& side) {
  // Tested before anything is read, so a side that is neither external nor internal comes back
  // unchanged and cannot fail on the operation's data.
  if (side != geometry::lathe::kSideExternal && side != geometry::lathe::kSideInternal) return side;
  Contour blank, work;
  try {
    const com::Variant type = op.GetPropertyByName("OperationType");
    using camprops::OpKind, camprops::OperationWord;
    if (!type.IsString() || (type.ToString() != OperationWord(OpKind::Turning) &&
                             type.ToString() != OperationWord(OpKind::Groove)))
      return side;
    const auto set = op.ContourGraphics();
    if (!set || set->Count() == 0 || !ReadOperationBlank(op, blank)) return side;
    // Only the first contour graphic is read; its run set against the blank decides what the
    // picked side turns into.
    geometry::InitializeContour().RunInitialize(*set->Item(0), work, 0, 0);
  } catch (const com::ComError& e) {
    // Without its contour or stock the side picked has no run to be turned to: the caller
    // must not take the side as it stands, which may be the opposite one.
    throw com::ComError(e.Hr(), "The side of operation " + std::to_string(op.ID()) +
                                      " cannot be turned between the side picked and its contour's run: " +
                                      com::FailureOf(e).Text());
  }
  return geometry::lathe::RadialSideOfRunSide(work, blank, side);
}

std::optional<std::string> DecideCutOrientation(jobstore::CAMBlockSet& op, bool turn, int32_t side,
                                                bool turnFacePair, enginekit::Messages& messages,
                                                const OrientationRefusalTexts& texts) {
  // For either kind of cut, side 1 picks the first word and any other value the second: turning
  // with side 2 requires "TurnInternal", facing with side 2 "BackFace".
  const std::string required = turn ? (side == 1 ? "TurnExternal" : "TurnInternal") : (side == 1 ? "Face" : "BackFace");
  const OrientationDecision decision = DecideToolOrientation(op, required, turnFacePair);
  if (decision.refused) {
    messages.Show(messages.Text(texts.usedFor) + decision.bound + messages.Text(texts.cantBeUsedFor) + required +
                      messages.Text(texts.operation),
                  messages.Text(enginekit::msg::kCannotPerform));
    return std::nullopt;
  }
  // Callers have three answers to tell apart: none after a refusal already shown, an empty text
  // when the existing binding fits and nothing needs writing, and otherwise the orientation to
  // write.
  return decision.write.value_or("");
}

// A tool's binding counts only while another operation uses the same tool number. A tool that is
// absent, not shared or without a recognised binding leads to `write` holding the required
// orientation. Otherwise `write` stays empty and `refused` tells whether the binding conflicts.
OrientationDecision DecideToolOrientation(jobstore::CAMBlockSet& op, const std::string& required,
                                          bool turnFacePair) {
  OrientationDecision d;
  d.required = required;
  auto store = Store();
  auto toolSet = store->GetToolSet();
  const int32_t number = op.GetPropertyByName("ToolNumber").ToI4();
  auto tool = toolSet ? toolSet->GetToolByPosition(number) : nullptr;
  if (!tool) {
    d.write = required;
    return d;
  }
  const int32_t n = store->GetBlockSetsCount();
  // `own` is the position left out of the search, so that an operation already holding its start
  // outline does not count as sharing the tool with itself. Without that outline it is n, which
  // the loop never reaches, and no position is left out.
  const int32_t own = OperationChild(op, kLastPartBlank) ? op.Index() : n;
  // Whether another operation shares the tool decides whether its binding holds: a tool
  // number or a binding that cannot be read fails the decision with its cause, since
  // taken as none the cycle would bind the tool its own way under the other operation.
  bool shared = false;
  for (int32_t i = 0; i < n && !shared; ++i) {
    if (i == own) continue;
    auto other = store->GetBlockSetByInd(i);
    if (!other) continue;
    try {
      shared = other->GetPropertyByName("ToolNumber").ToI4() == number;
    } catch (const com::ComError& e) {
      com::Raise(com::FailureOf(e).In("the tool number of operation " + std::to_string(i + 1) +
                                      " cannot be read: "));
    }
  }
  std::string bound;
  if (shared && n > 0) {
    bound = tool->GetPropByName(kOrientationKey).ToString();
    // A binding other than these four words is treated as no binding, so the required orientation
    // is written over it.
    if (bound != "TurnExternal" && bound != "TurnInternal" && bound != "Face" &&
        bound != "BackFace")
      bound.clear();
  }
  d.bound = bound;
  if (bound.empty()) {
    d.write = required;
    return d;
  }
  std::string need = required;
  // With the pair allowed, external turning and facing may share one tool, and the need is bent to
  // the binding already there. Bound "Face" with "TurnExternal" required gives need "Face": no
  // refusal and no write. Bound "Face" with "TurnInternal" required is still refused.
  if (turnFacePair) {
    if (bound == "TurnExternal" && need == "Face") need = "TurnExternal";
    if (bound == "Face" && need == "TurnExternal") need = "Face";
  }
  d.refused = need != bound;
  return d;
}

// The value is written as it comes, so a caller must first sort out the empty answer of
// DecideCutOrientation, which means that the binding is to stay.
void WriteToolOrientation(jobstore::CAMBlockSet& op, const std::string& value) {
  auto toolSet = Store()->GetToolSet();
  auto tool =
      toolSet ? toolSet->GetToolByPosition(op.GetPropertyByName("ToolNumber").ToI4()) : nullptr;
  if (!tool) return;
  // The binding is part of the operation's step: Undo of the step takes it back.
  if (auto g = tool->GetGraphic(); g && g->InDrawing())
    if (auto record = g->Drawing()->OpenUndoRecord()) record->AddGraphic(g, host::UndoAction::Modified);
  // Set only after the graphic has entered the undo record; entered later, it would be recorded
  // with the new binding already in place.
  tool->SetPropByName(kOrientationKey, Variant(value));
}

host::GraphicPtr WriteLatheTrajectory(const Contour& moves, const std::vector<double>& feeds,
                                      host::Drawing& drawing) {
  if (moves.NumSegm <= 0) return nullptr;
  // The moves are flattened to kTrajectoryZ on a copy, so the caller's contour keeps its own
  // heights.
  Contour path = moves;
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    path.Segm[i].xyBeg[2] = kTrajectoryZ;
    path.Segm[i].xyEnd[2] = kTrajectoryZ;
  }
  // A move the graphic cannot draw fails the operation with its cause.
  geometry::core::Toolpath typed = enginekit::ToolpathOf(path);
  // Feeds are matched to moves by position. With five moves and three feeds, moves 0 to 2 take
  // theirs and the last two keep what ToolpathOf gave them; surplus feeds are ignored.
  for (size_t i = 0; i < typed.moves.size() && i < feeds.size(); ++i) typed.moves[i].feed = feeds[i];
  toolpath::WriteOptions options;  // arcs whole, circles as two halves
  options.pen = enginekit::HostPenOfUnknownKinds(path);
  return toolpath::WriteTrajectory(typed, drawing, options);
}

// Draws three polylines that belong to no operation yet; CommitStockGraphics attaches them. `out`
// is assigned only at the end, so a false answer or an exception leaves it as it was and the
// polylines drawn so far are deleted.
bool BuildStockGraphics(jobstore::CAMBlockSet& op, const Contour& newBlank, const Contour& removed,
                        const Contour& startBlank, double hatchScale, StockGraphics& out) {
  StockGraphics g;
  try {
    auto opGraphic = op.GetGraphic();
    auto d = opGraphic ? opGraphic->Drawing() : nullptr;
    if (!d) return false;
    // The pen 0 and the missing name are provisional: CommitStockGraphics gives this polyline the
    // pen and name of the profile it replaces.
    g.newBlank = Polyline(newBlank, *d, 0);
    g.removed = Polyline(removed, *d, kRemovedPen);
    g.lastBlank = Polyline(startBlank, *d, kLastBlankPen);
    if (!g.newBlank || !g.removed || !g.lastBlank) {
      DiscardStockGraphics(g);
      return false;
    }
    g.removed->SetName(kRemovedMaterial);
    Hatch(*g.removed, hatchScale);
    g.lastBlank->SetName(kLastPartBlank);
    g.lastBlank->SetProperty("BrushStyle", Variant(""));
    g.lastBlank->SetVisible(false);
  } catch (const std::exception&) {
    DiscardStockGraphics(g);  // nothing half-made stays; the operation fails with the cause
    throw;
  }
  out = g;
  return true;
}

bool BuildStockGraphics(jobstore::CAMBlockSet& op, const Contour& newBlank,
                        const geometry::Contours& removed, const Contour& startBlank,
                        double hatchScale, StockGraphics& out) {
  const int32_t n = removed.NumCont;
  if (n == 1) return BuildStockGraphics(op, newBlank, removed.Cont[0], startBlank, hatchScale, out);
  // The overload for one contour insists on a removed shape, so for none or several pieces the
  // start blank is drawn in that place and deleted at once. With no pieces `out.removed` then
  // stays empty, which CommitStockGraphics allows for.
  Contour any = startBlank;
  if (!BuildStockGraphics(op, newBlank, any, startBlank, hatchScale, out)) return false;
  out.removed->Delete();
  out.removed.reset();
  if (n <= 0) return true;
  try {
    // The graphic and its drawing are used untested because the call above has already answered
    // false if either was absent.
    auto d = op.GetGraphic()->Drawing();
    auto container = d->AddFreeGraphic("GRAPHIC", 11);
    if (!container)
      throw com::ComError(com::E_FAIL, "the removed material's group cannot be added to the drawing",
                          "BuildStockGraphics");
    // Handed to `out` before the pieces are drawn, so that the catch below discards the group too
    // when a piece fails.
    out.removed = container;
    for (int32_t i = 0; i < n; ++i) {
      auto piece = Polyline(removed.Cont[i], *d, kRemovedPen);
      if (!piece)
        throw com::ComError(com::E_FAIL, "a piece of the removed material cannot be drawn",
                            "BuildStockGraphics");
      Hatch(*piece, hatchScale);
      container->Graphics().AddGraphic(piece);
      piece->SetLayer(camprops::OperationsLayer());
    }
    // The name goes on the group and not on the pieces, so a later commit finds the removed
    // material under one name, as it does a single contour.
    container->SetName(kRemovedMaterial);
  } catch (const std::exception&) {
    DiscardStockGraphics(out);  // nothing half-made stays; the operation fails with the cause
    throw;
  }
  return true;
}

// Only the gap between the last end and the first start is measured, on each axis by itself;
// joints between inner segments are not looked at. A gap of 0.00001 on both axes counts as closed,
// one of 0.00002 on either does not.
bool OutlineClosed(const Contour& outline) {
  if (outline.NumSegm <= 0) return false;
  const auto& a = outline.Segm[0].xyBeg;
  const auto& b = outline.Segm[outline.NumSegm - 1].xyEnd;
  return std::fabs(a[0] - b[0]) <= 15e-6 && std::fabs(a[1] - b[1]) <= 15e-6;
}

bool OutlineUsable(const Contour& outline) {
  if (!OutlineClosed(outline)) return false;
  // The search for self-intersections runs on a copy whose end has been brought exactly onto its
  // start, so the caller's outline is not altered by the test.
  Contour closed = outline;
  CloseOutline(closed);
  return !FindSelfIntersections(closed);
}

// Moves the last end exactly onto the first start when the gap is within OutlineClosed's
// tolerance. An outline with a wider gap is left unchanged, its Closed flag included.
void CloseOutline(Contour& outline) {
  if (!OutlineClosed(outline)) return;
  auto& last = outline.Segm[outline.NumSegm - 1];
  const auto& first = outline.Segm[0].xyBeg;
  if (last.xyEnd[0] == first[0] && last.xyEnd[1] == first[1]) {
    outline.Closed = true;
    return;
  }
  if (last.IsLine()) {
    // LineMove makes a new segment in place of the old one, so UpDown has to be carried over. A
    // last line ending at (10, 0.00001) with a first start of (10, 0) is remade to end at (10, 0).
    const int16_t upDown = last.UpDown;
    last = geometry::lathe::LineMove(last.xyBeg[0], last.xyBeg[1], first[0], first[1], upDown);
  } else if (last.IsArc()) {
    last.xyEnd[0] = first[0];
    last.xyEnd[1] = first[1];
    // An arc whose ends now meet has no chord to centre on: it keeps its centre, a whole
    // turn. Any other is centred again on its new chord.
    if (last.xyBeg[0] != last.xyEnd[0] || last.xyBeg[1] != last.xyEnd[1])
      geometry::lathe::RecenterArcSegment(last);
  }
  outline.Closed = true;
}

// Copes with a partly filled set: empty pointers are skipped, a graphic no longer in a drawing is
// not deleted again, and the reset makes a second call do nothing.
void DiscardStockGraphics(StockGraphics& g) {
  for (auto* p : {&g.newBlank, &g.removed, &g.lastBlank}) {
    if (*p && (*p)->InDrawing()) (*p)->Delete();
    p->reset();
  }
}

// Puts the new blank in place of the part's profile and hangs the removed material and start
// outline on the operation. Needs a set that BuildStockGraphics has filled: newBlank and lastBlank
// must exist, only `removed` may be empty. Without a body or profile to replace, the new blank is
// deleted and the operation still gets its own two graphics.
void CommitStockGraphics(jobstore::CAMBlockSet& op, StockGraphics& g) {
  auto opGraphic = op.GetGraphic();
  auto part = op.GetPart();
  auto body = part ? FindBlankBody(part->GetGraphic()) : nullptr;
  if (body) {
    auto old = BlankProfile(body);
    if (old) {
      g.newBlank->SetPenColor(old->PenColor());
      g.newBlank->SetPenWidth(old->PenWidth());
      // The flat body is itself the profile, so the new blank takes its name and its place under
      // the same parent, where FindBlankBody will look for it. The parent is fetched before the
      // old graphic is deleted.
      if (old == body) {
        g.newBlank->SetName(old->Name());
        g.newBlank->SetVisible(true);
        auto parent = old->Parent();
        old->Delete();
        parent->Graphics().AddGraphic(g.newBlank);
        g.newBlank->SetLayer(old->Layer());
      } else {
        // Inside a solid only the profile child is exchanged; the solid stays, and is updated and
        // redrawn with its new child.
        g.newBlank->SetName(old->Name());
        old->Delete();
        body->Graphics().AddGraphic(g.newBlank);
        body->Update();
        body->Draw();
      }
    } else {
      g.newBlank->Delete();
    }
  } else {
    g.newBlank->Delete();
  }
  // Find yields one graphic at a time, so each name is searched until none is left. This has to
  // come before the new graphics are added, because they bear the same names and would be deleted
  // too.
  for (const char* name : {kRemovedMaterial, kLastPartBlank})
    while (auto old = opGraphic->Graphics().Find(name)) {
      old->SetVisible(false);
      old->Delete();
    }
  if (g.removed) {
    opGraphic->Graphics().AddGraphic(g.removed);
    g.removed->SetLayer(camprops::OperationsLayer());
  }
  opGraphic->Graphics().AddGraphic(g.lastBlank);
  g.lastBlank->SetLayer(camprops::OperationsLayer());
}

// Looks only at operations later in the list than this one. With parts A, B, A at positions 0 to
// 2, the operation at 0 leads to the one at 2.
jobstore::CAMBlockSetPtr NextStockOperation(jobstore::CAMBlockSet& op) {
  auto store = Store();
  const int32_t i = op.Index();
  if (i < 0) return nullptr;
  auto part = op.GetPart();
  if (!part) return nullptr;
  const int32_t n = store->GetBlockSetsCount();
  for (int32_t k = i + 1; k < n; ++k) {
    auto next = store->GetBlockSetByInd(k);
    if (!next) continue;
    auto nextPart = next->GetPart();
    if (!nextPart || nextPart->ID() != part->ID()) continue;
    // The first later operation of the part ends the search either way. If it holds no start
    // outline the answer is null, even when one further on does, since stock must not skip an
    // operation in between.
    return OperationChild(*next, kLastPartBlank) ? next : nullptr;
  }
  return nullptr;
}

// Regenerating the next operation can make that one hand its own stock on in turn, so a single
// call may work its way down the part's list. Without a next operation, or a drawing for it,
// nothing happens and nothing is reported.
void HandStockOver(jobstore::CAMBlockSet& op, const Contour& remaining,
                   const std::function<void(jobstore::CAMBlockSet& next, const std::string& cause)>&
                       onFailed) {
  auto next = NextStockOperation(op);
  if (!next) return;
  auto nextGraphic = next->GetGraphic();
  auto d = nextGraphic ? nextGraphic->Drawing() : nullptr;
  if (!d) return;
  // The next operation enters the open record with the stock it had, before the new stock
  // replaces it: undo (and a reverted record) gives it back that stock under its own number.
  if (auto record = d->OpenUndoRecord()) record->AddGraphic(nextGraphic, host::UndoAction::Modified);
  // A remaining stock that cannot be drawn leaves the next operation going on from the stock
  // it had before: it is told as not rebuilt, with the cause.
  host::GraphicPtr blank;
  std::string unmade = "the remaining stock cannot be drawn";
  try {
    blank = Polyline(remaining, *d, kLastBlankPen);
  } catch (const std::exception& e) {
    unmade = com::FailureOf(e).Text();
  }
  if (!blank) {
    if (onFailed) onFailed(*next, unmade);
    return;
  }
  while (auto old = nextGraphic->Graphics().Find(kLastPartBlank)) old->Delete();
  blank->SetName(kLastPartBlank);
  blank->SetProperty("BrushStyle", Variant(""));
  blank->SetVisible(false);
  nextGraphic->Graphics().AddGraphic(blank);
  blank->SetLayer(camprops::OperationsLayer());
  bool ok = false;
  std::string cause;
  try {
    ok = next->Update(true, false);
  } catch (const std::exception& e) {
    cause = com::FailureOf(e).Text();  // told below with the failed regeneration
  }
  if (ok) return;
  // The new start outline stays in place after a failed regeneration, so a later attempt begins
  // from it. The cause is empty when Update answered false without throwing.
  if (onFailed) onFailed(*next, cause);
  enginekit::NotifyBlockSetChanged(std::static_pointer_cast<com::Object>(nextGraphic->Application()),
                                   next->ID());
}

double HatchScale(double fallback) {
  // A job whose settings cannot be read fails the operation with the cause; a units system
  // that is no number spaces the hatch at the caller's own scale, as nothing machined or
  // written reads it.
  const auto units =
      com::TryChangeType(Store()->GetPropertyByName(camprops::key::CAM_UnitsSystem), com::VarType::I4);
  if (!units) return fallback;
  // Of the values that convert, only 1 gives the scale 1; any other number, 0 included, gives 25.
  return units->ToI4() == 1 ? 1.0 : 25.0;
}

// A null `stock` leaves the part's blank and the operation's stock graphics alone. If a toolpath
// is asked for, a run without moves answers false, because WriteLatheTrajectory gives null for it.
bool WriteRun(jobstore::CAMBlockSet& op, const Contour& moves, bool writeToolpath,
              const RunStock* stock) {
  auto graphic = op.GetGraphic();
  auto drawing = graphic ? graphic->Drawing() : nullptr;
  if (!drawing) return false;
  host::GraphicPtr toolpath;
  if (writeToolpath) {
    toolpath = WriteLatheTrajectory(moves, {}, *drawing);
    if (!toolpath) return false;
  }
  StockGraphics built;
  bool stockBuilt = true;
  try {
    stockBuilt = !stock || BuildStockGraphics(op, stock->next, stock->removed, stock->start,
                                              stock->hatchScale, built);
  } catch (const std::exception&) {
    if (toolpath) toolpath->Delete();  // nothing half-written stays; the cause goes on
    throw;
  }
  if (!stockBuilt) {
    if (toolpath) toolpath->Delete();
    return false;
  }
  // Up to here the operation's graphics have not been touched. Attaching begins only now that
  // toolpath and stock both exist, so neither is renewed without the other when one could not be
  // built.
  if (toolpath) op.AddToolPathGraphic(toolpath);
  if (stock) CommitStockGraphics(op, built);
  return true;
}

// Fills the first occurrence of each place and skips a place the text lacks: "Operation %1 (%2)"
// with "Drilling" and "3" becomes "Operation Drilling (3)".
std::string FillTwo(std::string text, const std::string& first, const std::string& second) {
  for (auto [place, value] : {std::pair{"%1", &first}, std::pair{"%2", &second}}) {
    const auto at = text.find(place);
    if (at != std::string::npos) text.replace(at, 2, *value);
  }
  return text;
}

// The message names the operation that failed to regenerate, not `op`, which handed the stock
// over. The lambda may hold its captures by reference because HandStockOver calls it only before
// returning.
void HandStockOverNaming(jobstore::CAMBlockSet& op, const Contour& remaining,
                         enginekit::Messages& messages, int32_t textId, int32_t titleId) {
  HandStockOver(op, remaining, [&](jobstore::CAMBlockSet& next, const std::string& cause) {
    std::string text =
        FillTwo(messages.Text(textId), next.GetPropertyByName("OperationGroupName").ToString(),
                next.GetPropertyByName("OperationNumber").ToString());
    if (!cause.empty()) text += "\n" + cause;
    messages.Show(text, messages.Text(titleId));
  });
}

}  // namespace lathekit
