#include "BlockSetTie.h"

#include <algorithm>

#include "CAMProps.h"
#include "ComError.h"
#include "MessageSink.h"
#include "ObjectFactory.h"

namespace blocksettie {

using com::Variant;
using host::Drawing;
using host::Graphic;
using host::GraphicPtr;

namespace {

constexpr const char* kJoinedSources = "IDsJoinContour";
constexpr const char* kPolylineKind = "WFW50Polyline";

std::string Text(const Graphic& g, const char* name) {
  Variant v = g.Properties().Get(name);
  return v.IsString() ? v.StringRef() : std::string();
}

// A number converts to a truth value without fail.
bool Flag(const Graphic& g, const char* name) {
  Variant v = g.Properties().Get(name);
  return v.IsNumeric() && v.ToBool();
}

// Selected by its property or by the host's selection (the window selects without it).
bool IsSelected(host::GraphicSet& selection, const Graphic& g) {
  if (Flag(g, camprops::key::Selected)) return true;
  for (const auto& s : selection.Live())
    if (s.get() == &g) return true;
  return false;
}

// The count the operation keeps; none when it keeps no whole number.
std::optional<int32_t> StoredCount(jobstore::CAMBlockSet& op) {
  return ties::WholeNumber(op.GetPropertyByName(camprops::key::CAM_ContoursCount));
}

void WriteCount(jobstore::CAMBlockSet& op, int32_t count) {
  if (StoredCount(op) != count) op.SetPropertyByName(camprops::key::CAM_ContoursCount, Variant(count));
}

// Moves a joined contour onto the hidden contour layer.
void HideJoined(Graphic& g, bool redraw) {
  const std::string hidden = camprops::HideContoursLayer();
  if (Text(g, kJoinedSources).empty() || g.Layer() == hidden) return;
  g.SetLayer(hidden);
  if (redraw) g.Redraw();
}

// The contour leaves the operation's list of contours (the last one stays: an operation
// lists at least one).
void DropContour(jobstore::CAMBlockSet& op, int32_t contourId) {
  Variant ids = op.ContourIDs();
  if (!ids.IsArray()) return;
  std::vector<Variant> kept;
  for (const auto& v : ids.ArrayRef())
    if (v.ToI4() != contourId) kept.push_back(v);
  if (kept.size() != ids.ArrayRef().size()) op.SetContourIDs(Variant(kept));
}

// The operation as the user knows it: "Operation 2 (Pocket Milling, ID 147)".
std::string OperationTitle(jobstore::CAMBlockSet& op) {
  const Variant number = op.GetPropertyByName("OperationNumber");
  const Variant type = op.GetPropertyByName("OperationType");
  return "Operation " +
         (number.IsNumeric() ? std::to_string(number.ToI4()) : std::to_string(op.ID())) + " (" +
         std::string(type.IsString() ? camprops::OperationDisplayName(type.StringRef()) : "?") +
         ", ID " + std::to_string(op.ID()) + ")";
}

// "contour 12", "contours 12 and 14", "contours 12, 14 and 16".
std::string ContourList(const std::vector<int32_t>& ids) {
  std::string text = ids.size() == 1 ? "contour " : "contours ";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) text += i + 1 == ids.size() ? " and " : ", ";
    text += std::to_string(ids[i]);
  }
  return text;
}

std::vector<int32_t> ListedContours(jobstore::CAMBlockSet& op) {
  std::vector<int32_t> ids;
  const Variant listed = op.ContourIDs();
  if (listed.IsArray())
    for (const auto& v : listed.ArrayRef()) ids.push_back(v.ToI4());
  return ids;
}

// Whether the graphic's extent lies inside the other's in the plane.
bool LiesInside(const Graphic& inner, const Graphic& outer) {
  const host::Box3 a = inner.BoundingBox(), b = outer.BoundingBox();
  if (a.IsEmpty() || b.IsEmpty()) return false;
  return a.min.x > b.min.x && a.min.y > b.min.y && a.max.x < b.max.x && a.max.y < b.max.y;
}

// What the operation cuts changed with the edit: the user hears which operation lost which
// contour and whether it could be computed again. A user who agreed to the delete knowing
// what it changes hears only of a failure.
void TellContourLost(const Drawing& d, jobstore::CAMBlockSet& op, int32_t contourId,
                     bool regenerated) {
  // The question before the delete said so: computed again, or left without a contour.
  if (d.DeleteAgreed() && (regenerated || ties::ContourCount(op) == 0)) return;
  std::string text = OperationTitle(op) + " no longer machines contour " +
                     std::to_string(contourId) + ", which was deleted: ";
  text += regenerated ? "it was computed again from the contours left."
                      : "it could not be computed again from the contours left.";
  const Variant cause =
      regenerated ? Variant() : op.GetPropertyByName(camprops::key::CAM_UpdateFailure);
  if (cause.IsString() && !cause.StringRef().empty()) text += "\n\n" + cause.StringRef();
  ui::MessageBox(text, "CAM", ui::Buttons::OK, regenerated ? ui::Icon::Warning : ui::Icon::Error);
}

// A step of the tie on the pair failed: its operation (the subordinate) may no longer cut
// what its contours show, so it is marked failed with the cause and the palette is told.
// False when the subordinate is no operation of the store: the failure is the host's to keep.
bool FailTiedOperation(Drawing& d, int32_t idSbd, const std::string& what,
                       const std::exception& e) {
  GraphicPtr subordinate = d.GraphicByID(idSbd);
  if (!subordinate || subordinate->TypeName() != ties::kOperationType) return false;
  return ties::FailOperationByID(idSbd, what + com::CauseText(e));
}

}  // namespace

// ---------------------------------------------------------------- attach

bool clsCAMBSetTie::AddTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd, int32_t) {
  if (!pIDispDwg) throw com::ComError(com::E_POINTER, "the tie has no drawing", kProgId);
  Drawing& d = *pIDispDwg;
  auto set = d.TieSets().Item(idSbj, idSbd);
  GraphicPtr subject = set ? set->Subject() : nullptr;
  GraphicPtr subordinate = set ? set->Subordinate() : nullptr;
  if (!subject || !subordinate)
    throw com::ComError(com::E_INVALIDARG, "the tied graphics " + std::to_string(idSbj) + " and " +
                                               std::to_string(idSbd) + " are not in the drawing", kProgId);
  ties::Signature s;
  if (!ties::MeasureGraphic(*subject, s))
    throw com::ComError(com::E_INVALIDARG, "graphic " + std::to_string(idSbj) + " has no vertex to measure", kProgId);
  auto op = ties::Store()->GetBlockSetByID(idSbd);
  if (!op) throw com::ComError(com::E_INVALIDARG, "graphic " + std::to_string(idSbd) + " is no operation", kProgId);
  WriteCount(*op, ties::ContourCount(*op));
  StoreOnBothOrders(d, ties::SignatureRecord(s, true), idSbj, idSbd);
  return true;
}

// ---------------------------------------------------------------- update

bool clsCAMBSetTie::UpdateTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd) {
  if (!pIDispDwg) throw com::ComError(com::E_POINTER, "the tie has no drawing", kProgId);
  auto set = pIDispDwg->TieSets().Item(idSbj, idSbd);
  if (!set) return false;
  record_ = {};  // every call starts from a cleared working record
  try {
    UpdateFromContour(*pIDispDwg, *set, idSbj, idSbd);
  } catch (const std::exception& e) {
    // A failing step ends the update; what changed before it stays.
    const std::string what =
        "it could not follow the change of contour " + std::to_string(idSbj) + ": ";
    if (!FailTiedOperation(*pIDispDwg, idSbd, what, e)) throw;
  }
  return false;
}

bool clsCAMBSetTie::RegenerateNow(Drawing& d, Graphic& subject, int32_t idSbj, int32_t idSbd) const {
  auto& selection = d.Selection();
  if (selection.Count() < 1 || !IsSelected(selection, subject)) return true;
  int32_t lastTied = 0;
  for (const auto& g : selection.Live())
    if (d.TieSets().Item(idSbd, g->ID())) lastTied = g->ID();
  return lastTied == idSbj;
}

void clsCAMBSetTie::RegenerateAtClose(Drawing& d, int32_t operationId) {
  ties::MarkWaiting(d, operationId);
  auto self = std::static_pointer_cast<clsCAMBSetTie>(shared_from_this());
  std::weak_ptr<Drawing> drawing = d.Self();
  d.AtRecordClose(std::string(kProgId).append(":").append(std::to_string(operationId)), [self, drawing, operationId] {
    auto d = drawing.lock();
    if (!d || !ties::IsWaiting(*d, operationId)) return;
    ties::ClearWaiting(*d, operationId);
    try {
      auto store = ties::Store();
      auto op = store->GetBlockSetByID(operationId);
      auto toolSet = op ? store->GetToolSet() : nullptr;
      if (!toolSet) return;
      ties::RegenerateWithStock(*d, *op, ties::IsLatheJob(*toolSet), self->writing_);
    } catch (const std::exception& e) {
      // The operation waited for this close to follow its contours' change.
      if (!ties::FailOperationByID(
              operationId, "it could not follow its contours' change: " + com::CauseText(e)))
        throw;
    }
  });
}

void clsCAMBSetTie::UpdateFromContour(Drawing& d, host::TieSet& set, int32_t idSbj, int32_t idSbd) {
  GraphicPtr subject = d.GraphicByID(idSbj);
  if (!subject) return;
  GraphicPtr subordinate = d.GraphicByID(idSbd);
  if (subject->TypeName() == ties::kOperationType) {
    // The reverse pair: only a joined contour goes to the hidden layer.
    if (subordinate) HideJoined(*subordinate, true);
    return;
  }
  if (!subordinate) return;
  HideJoined(*subject, false);
  const bool now = RegenerateNow(d, *subject, idSbj, idSbd);
  auto store = ties::Store();
  auto op = store->GetBlockSetByID(idSbd);
  if (!op) return;
  auto toolSet = store->GetToolSet();
  if (!toolSet) return;
  const bool lathe = ties::IsLatheJob(*toolSet);
  const int32_t count = ties::ContourCount(*op);
  std::shared_ptr<host::Tie> tie = set.Count() > 0 ? set.Item(0) : nullptr;
  ties::Signature old;
  const bool known = tie && ties::ReadSignature(tie->Data(), old);
  const std::optional<int32_t> stored = StoredCount(*op);
  WriteCount(*op, count);
  if (!ties::MeasureGraphic(*subject, record_)) return;
  // Data without a record of this tie (a drawing made before the tie) counts as changed.
  if (known && !ties::SignatureMoved(old, record_) && stored == count) return;
  const bool exists = tie ? ties::RecordContourExist(tie->Data(), true) : true;
  if (tie)
    ties::WriteTieRecord(*tie, ties::SignatureRecord(record_, exists), writing_);
  else
    StoreInto(set, ties::SignatureRecord(record_, true));
  if (!now && d.IsUndoRecordOpen()) {
    // The last selected contour may not change: the operation regenerates once, when the
    // edit closes, unless it regenerated since.
    RegenerateAtClose(d, idSbd);
    return;
  }
  ties::RegenerateWithStock(d, *op, lathe, writing_);
}

// ---------------------------------------------------------------- delete

void clsCAMBSetTie::ShowContourAgain(Drawing& d, Graphic& contour) const {
  if (contour.TypeName() == ties::kOperationType || contour.Layer() != camprops::HideContoursLayer()) return;
  for (const auto& set : d.TieSets().WithSubordinate(contour.ID())) {
    GraphicPtr other = d.GraphicByID(set->SubjectID());
    if (other && other->TypeName() == ties::kOperationType) return;
  }
  contour.SetLayer(camprops::ContoursLayer());
  if (contour.TypeName() == kPolylineKind) contour.Update();
}

bool clsCAMBSetTie::DeleteTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd,
                              const std::shared_ptr<Graphic>&) {
  if (writing_.busy || !pIDispDwg) return false;
  Drawing& d = *pIDispDwg;
  try {
    GraphicPtr subject = d.GraphicByID(idSbj);
    GraphicPtr subordinate = d.GraphicByID(idSbd);
    // Neither left: the operation graphic itself was deleted. Its material cannot go back
    // to the part from a graphic that left the drawing; nothing changes.
    if (!subject && !subordinate) return false;
    if (subject && !subordinate) ShowContourAgain(d, *subject);
    if (subordinate && !subject) ShowContourAgain(d, *subordinate);
    if (subject || !subordinate || subordinate->TypeName() != ties::kOperationType) return false;
    // A contour went: the operation no longer lists it and regenerates from the contours
    // left, its material given back to the stock and cut again, so that what it shows
    // (contours, removed material, run time) is what it now cuts.
    auto store = ties::Store();
    auto op = store->GetBlockSetByID(idSbd);
    if (!op) return false;
    DropContour(*op, idSbj);
    // Another tie booked the operation's regeneration (the join tie removing a joined
    // contour with the rest of the operation's): that tie regenerates it, once.
    if (ties::IsWaiting(d, idSbd)) {
      WriteCount(*op, ties::ContourCount(*op));
      TellContourLost(d, *op, idSbj, true);
      return false;
    }
    auto toolSet = store->GetToolSet();
    const bool ok = ties::RegenerateWithStock(d, *op, toolSet && ties::IsLatheJob(*toolSet), writing_);
    WriteCount(*op, ties::ContourCount(*op));
    TellContourLost(d, *op, idSbj, ok);
  } catch (const std::exception& e) {
    // The clean-up ends at the failing step; the operation carries its cause.
    const std::string what =
        "it could not follow the deletion of contour " + std::to_string(idSbj) + ": ";
    if (!FailTiedOperation(d, idSbd, what, e)) throw;
  }
  return false;
}

std::string clsCAMBSetTie::DeleteEffect(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj,
                                        int32_t idSbd, const std::vector<int32_t>& deleted) {
  if (!pIDispDwg) return {};
  Drawing& d = *pIDispDwg;
  const auto going = [&](int32_t id) {
    return std::find(deleted.begin(), deleted.end(), id) != deleted.end();
  };
  // Only an operation that stays while contours it machines go changes.
  int32_t opId = 0;
  for (int32_t id : {idSbj, idSbd})
    if (GraphicPtr g = d.GraphicByID(id); g && g->TypeName() == ties::kOperationType && !going(id))
      opId = id;
  auto store = opId ? ties::Store() : nullptr;
  auto op = store ? store->GetBlockSetByID(opId) : nullptr;
  if (!op) return {};
  const std::vector<int32_t> before = ListedContours(*op);
  std::vector<int32_t> after, lost;
  for (int32_t id : before) (going(id) ? lost : after).push_back(id);
  if (lost.empty()) return {};
  std::string text = OperationTitle(*op) + " no longer machines " + ContourList(lost) + ": ";
  if (after.empty())
    return text + "without " + (lost.size() == 1 ? "it" : "them") +
           " it has nothing to machine and cannot be computed; it stays in the job, marked as "
           "failed.";
  text += "it will machine " + ContourList(after) + " instead of " + ContourList(before) + ".";
  // A contour left that stood inside a deleted one (an island in its outline) becomes the
  // outline machined: what stood inside it is cut away.
  for (int32_t id : after) {
    GraphicPtr left = d.GraphicByID(id);
    for (int32_t gone : lost) {
      GraphicPtr outer = d.GraphicByID(gone);
      if (left && outer && LiesInside(*left, *outer)) {
        text += " Contour " + std::to_string(id) + " lies inside contour " + std::to_string(gone) +
                ": it is then machined as the outline, and what stands inside it is cut away.";
        break;
      }
    }
  }
  return text;
}

void RegisterNcBlockSetTie() {
  auto& factory = com::ObjectFactory::Instance();
  for (const char* progId : {kProgId, kSelfTieProgId})
    factory.Register(progId, "", [] { return std::make_shared<clsCAMBSetTie>(); });
}

}  // namespace blocksettie
