#include "JoinContourTie.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <unordered_set>

#include "Application.h"
#include "CAMProps.h"
#include "ComError.h"
#include "JoinContour.h"
#include "JoinTieData.h"
#include "JoinTies.h"
#include "ObjectFactory.h"
#include "SideContourUpdate.h"

namespace jointie {

using com::Variant;
using geometry::Contour;
using host::Drawing;
using host::Graphic;
using host::GraphicPtr;

namespace {

constexpr const char* kOperationTypeKey = "OperationType";
constexpr const char* kSideMilling = camprops::OperationWord(camprops::OpKind::SideMilling);
constexpr const char* kPocketMilling = camprops::OperationWord(camprops::OpKind::PocketMilling);
constexpr const char* kOuterPocket = "ExternalPocketContour";
constexpr const char* kOuterSide = "ExternalSideContour";

// Whether a source moved or changed shape in the plane. With the vertex list on both sides
// the fingerprint is not compared: the list shows every change in x and y, and z (which
// the fingerprint sums too) takes no part in the joined contour.
bool SourceMoved(const ties::Signature& before, const ties::Signature& now) {
  if (!before.hasXy || !now.hasXy) return ties::SignatureMoved(before, now);
  ties::Signature a = before, b = now;
  a.xyLen = b.xyLen = 0;
  return ties::SignatureMoved(a, b);
}

bool HasJoinList(const Graphic& g) {
  return g.Properties().Has(cmdkit::kJoinIdsProperty);
}

// The live graphics of the list, in its order; the joined graphic itself and a graphic
// named twice are taken once and never as their own source.
std::vector<GraphicPtr> LiveSources(Drawing& d, const std::vector<int32_t>& ids, int32_t joinedId) {
  std::vector<GraphicPtr> out;
  std::unordered_set<int32_t> seen;
  for (int32_t id : ids) {
    if (id == joinedId || !seen.insert(id).second) continue;
    if (GraphicPtr g = d.GraphicByID(id)) out.push_back(g);
  }
  return out;
}

// Writes the list only when it differs, so that an unchanged list is no change.
void WriteList(Graphic& joined, const std::vector<int32_t>& ids) {
  if (cmdkit::JoinIdsText(joined) != cmdkit::FormatJoinIds(ids)) cmdkit::WriteJoinIds(joined, ids);
}

std::string Text(const Variant& v) {
  return v.IsString() ? v.StringRef() : std::string();
}

void PutOnLayer(Graphic& g, const std::string& layer) {
  if (g.Layer() != layer) g.SetLayer(layer);
  g.Draw();
}

// Whether the chain of the sources left closes (or the joined polyline was open anyway).
bool CanRebuildJoinedContour(const std::vector<GraphicPtr>& sources, Graphic& joined) {
  const auto pts = ties::VertexPoints(joined, true);
  const bool closed = !pts.empty() && std::fabs(pts.front().x - pts.back().x) < kMeet &&
                      std::fabs(pts.front().y - pts.back().y) < kMeet;
  if (!closed) return true;
  std::vector<Contour> pieces = ReadJoinPieces(sources);
  if (pieces.empty()) return false;
  int32_t gap = -1;
  const Contour chain = geometry::ChainJoinPieces(pieces, gap);
  if (gap >= 0) return false;
  const auto& a = chain.Segm.front();
  const auto& b = chain.Segm[static_cast<size_t>(chain.NumSegm) - 1];
  return std::fabs(a.xyBeg[0] - b.xyEnd[0]) < kMeet && std::fabs(a.xyBeg[1] - b.xyEnd[1]) < kMeet;
}

struct Operation {
  jobstore::CAMBlockSetPtr op;
  std::vector<GraphicPtr> contours;
  std::string type;
};

// The operations that machine the graphic (an operation graphic tied towards it), each once.
std::vector<Operation> OperationsOn(Drawing& d, jobstore::NcJobStore& store,
                                    const Graphic& contour) {
  std::vector<Operation> out;
  auto query = d.Graphics().Query(ties::kOperationQuery);
  if (!query) return out;
  for (const auto& g : query->Live()) {
    if (!d.TieSets().Item(g->ID(), contour.ID())) continue;
    auto op = store.GetBlockSetByID(g->ID());
    if (!op) continue;
    Operation o{op, {}, Text(op->GetPropertyByName(kOperationTypeKey))};
    if (auto set = op->ContourGraphics()) {
      o.contours = set->Live();
      set->Clear();
    }
    out.push_back(std::move(o));
  }
  query->Clear();
  return out;
}

// A step on the joined contour failed: each operation that machines it may no longer cut
// what the drawing shows, so it is marked failed with the cause and the palette is told.
// False when no operation machines it: the failure is the host's to keep.
bool FailOperationsOn(Drawing& d, int32_t joinedId, const std::string& what,
                      const std::exception& e) {
  GraphicPtr joined = d.GraphicByID(joinedId);
  auto store = joined ? ties::Store() : nullptr;
  if (!store) return false;
  const std::vector<Operation> operations = OperationsOn(d, *store, *joined);
  for (const Operation& o : operations) ties::FailOperation(*o.op, what + com::CauseText(e));
  return !operations.empty();
}

bool IsLathe(jobstore::NcJobStore& store) {
  auto toolSet = store.GetToolSet();
  return toolSet && ties::IsLatheJob(*toolSet);
}

bool IsOuterContour(const Operation& o, const Graphic& joined) {
  return (o.type == kPocketMilling || o.type == kSideMilling) &&
         (joined.Name() == kOuterPocket || joined.Name() == kOuterSide);
}

// Deletes the graphics, in that order, in one undo step (the edit's, when one is open).
void DeleteInRecord(Drawing& d, const std::vector<GraphicPtr>& graphics) {
  auto record = d.StartUndoRecord("");
  for (const auto& g : graphics) {
    if (!g->InDrawing() || g->Deleted()) continue;
    record->AddGraphic(g, host::UndoAction::Deleted);
    g->Delete();
  }
  record->Close();
}

}  // namespace

std::vector<int32_t> IdsOf(const std::vector<GraphicPtr>& sources) {
  std::vector<int32_t> ids;
  ids.reserve(sources.size());
  for (const auto& g : sources) ids.push_back(g->ID());
  return ids;
}

// Whether the rebuilt contour is the subject of a tie that its rebuild has not served
// already: its ties back to its sources have nothing to follow, and its operations
// regenerated with it. A contour joined from many sources then costs no round of the host's
// tie queue over all of them.
bool HasTiesToRun(Drawing& d, int32_t id) {
  for (const auto& set : d.TieSets().WithSubject(id))
    if (set->Server() != kProgId && set->Server() != ties::kBlockSetTieProgId) return true;
  return false;
}

// The operations a deletion regenerates, booked as waiting for the time of the clean-up:
// the block-set tie of a contour deleted on the way then leaves each to this tie.
class OperationBooking {
 public:
  OperationBooking(Drawing& d, const std::vector<Operation>& operations) : d_(d) {
    for (const Operation& o : operations) {
      const int32_t id = o.op->ID();
      if (!ties::IsWaiting(d_, id)) booked_.push_back(id);
      ties::MarkWaiting(d_, id);
    }
  }
  // Unbooked with a clean-up that ended early; a booking that was there before stays.
  ~OperationBooking() {
    for (int32_t id : booked_) ties::ClearWaiting(d_, id);
  }
  OperationBooking(const OperationBooking&) = delete;
  OperationBooking& operator=(const OperationBooking&) = delete;
  // True when the operation still waits (nothing regenerated it on the way); it no longer
  // waits afterwards.
  bool Take(int32_t id) {
    std::erase(booked_, id);
    if (!ties::IsWaiting(d_, id)) return false;
    ties::ClearWaiting(d_, id);
    return true;
  }

 private:
  Drawing& d_;
  std::vector<int32_t> booked_;
};

class JoinContourTie::InCall {
 public:
  InCall(JoinContourTie& tie, Drawing& d) : tie_(tie), was_(tie.inCall_) {
    tie_.inCall_ = d.Self();
    if (tie_.callDepth_++ == 0) tie_.reshaped_.clear();
  }
  ~InCall() {
    tie_.inCall_ = was_;
    --tie_.callDepth_;
  }
  InCall(const InCall&) = delete;
  InCall& operator=(const InCall&) = delete;
  bool Outermost() const { return tie_.callDepth_ == 1; }

 private:
  JoinContourTie& tie_;
  std::weak_ptr<Drawing> was_;
};

void JoinContourTie::RunReshapedTies(Drawing& d) {
  // A contour rebuilt by the ties run here (one joined from this one) comes next; each
  // contour's ties run once, so that contours joined from one another cannot go round.
  // A contour whose update fails keeps its marker where it was; the others still run, and
  // the first failure goes back to the host.
  std::set<int32_t> done;
  std::exception_ptr first;
  while (!reshaped_.empty()) {
    const int32_t id = reshaped_.front();
    reshaped_.erase(reshaped_.begin());
    GraphicPtr g = d.GraphicByID(id);
    if (!g || !done.insert(id).second || !HasTiesToRun(d, id)) continue;
    try {
      // The host runs the ties whose subject is the contour (an entry marker on it); its
      // own ties towards its sources find nothing to follow.
      g->Update();
    } catch (const std::exception&) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

bool JoinContourTie::UpdateSideContour(int32_t idSbj, int32_t idSbd) {
  std::shared_ptr<Drawing> d = inCall_.lock();
  if (!d) d = host::Application::Instance()->ActiveDrawing();
  if (!d)
    throw com::ComError(com::E_FAIL, "there is no drawing to update a side border in", kProgId);
  return ties::UpdateSideContour(*d, idSbj, idSbd);
}

// ---------------------------------------------------------------- attach

bool JoinContourTie::AddTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd,
                            int32_t) {
  if (!pIDispDwg) throw com::ComError(com::E_POINTER, "the tie has no drawing", kProgId);
  Drawing& d = *pIDispDwg;
  GraphicPtr subject = d.GraphicByID(idSbj);
  GraphicPtr subordinate = d.GraphicByID(idSbd);
  auto forward = d.TieSets().Item(idSbj, idSbd);
  if (!subject || !subordinate || !forward)
    throw com::ComError(com::E_INVALIDARG,
                        "the tied graphics " + std::to_string(idSbj) + " and " +
                            std::to_string(idSbd) + " are not in the drawing",
                        kProgId);
  ties::Signature s;
  if (!MeasureJoinSource(*subject, s))
    throw com::ComError(com::E_INVALIDARG,
                        "graphic " + std::to_string(idSbj) + " has no vertex to measure", kProgId);
  // A joined copy of a line lies on it. Only the copy moves: with the roles the other way
  // round, the source is the user's and stays where it is.
  if (HasJoinList(*subordinate) && !HasJoinList(*subject) && subject->Vertices().Count() == 2 &&
      subordinate->Vertices().Count() == 2) {
    const auto from = ties::VertexPoints(*subject, true);
    auto& v = subordinate->Vertices();
    ties::CoordinateMode world(v, true);
    for (int32_t i = 0; i < 2; ++i)
      v.SetPoint(i, {from[static_cast<size_t>(i)].x, from[static_cast<size_t>(i)].y, v.Point(i).z});
  }
  StoreOnBothOrders(d, ties::SignatureRecord(s, true, kJoinTieRecord), idSbj, idSbd);
  return true;
}

// ---------------------------------------------------------------- update

bool JoinContourTie::UpdateTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj,
                               int32_t idSbd) {
  if (!pIDispDwg) throw com::ComError(com::E_POINTER, "the tie has no drawing", kProgId);
  auto set = pIDispDwg->TieSets().Item(idSbj, idSbd);
  if (!set) return false;
  InCall call(*this, *pIDispDwg);
  std::exception_ptr unanswered;
  try {
    RefreshJoinedContour(*pIDispDwg, *set, idSbj, idSbd);
  } catch (const std::exception& e) {
    // A failing step ends the refresh; what it changed before stays.
    const std::string what = "its joined contour " + std::to_string(idSbd) +
                             " could not follow the change of graphic " + std::to_string(idSbj) +
                             ": ";
    if (!FailOperationsOn(*pIDispDwg, idSbd, what, e)) unanswered = std::current_exception();
  }
  if (call.Outermost()) RunReshapedTies(*pIDispDwg);
  if (unanswered) std::rethrow_exception(unanswered);
  return false;
}

void JoinContourTie::RecordSources(Drawing& d, const Sources& sources, Graphic& joined) {
  WriteList(joined, IdsOf(sources));
  for (const auto& g : sources) {
    auto set = d.TieSets().Item(g->ID(), joined.ID());
    if (!set || set->Count() < 1) continue;
    ties::Signature s;
    if (!MeasureJoinSource(*g, s)) continue;
    auto tie = set->Item(0);
    const bool exists = ties::RecordContourExist(tie->Data(), true, kJoinTieRecord);
    ties::WriteTieRecord(*tie, ties::SignatureRecord(s, exists, kJoinTieRecord), writing_);
  }
}

void JoinContourTie::RefreshJoinedContour(Drawing& d, host::TieSet& set, int32_t idSbj,
                                          int32_t idSbd) {
  GraphicPtr subject = d.GraphicByID(idSbj);
  GraphicPtr joined = d.GraphicByID(idSbd);
  // Only a source's change reaches the joined contour; the pair the other way round, or
  // of two joined contours, has nothing to follow.
  if (!subject || !joined || HasJoinList(*subject) || !HasJoinList(*joined)) return;
  ties::Signature now;
  if (!MeasureJoinSource(*subject, now)) return;
  ties::Signature old;
  // Data without a record of this tie counts as a change.
  const bool known =
      set.Count() > 0 && ties::ReadSignature(set.Item(0)->Data(), old, kJoinTieRecord);
  if (known && !SourceMoved(old, now)) return;
  const std::vector<int32_t> ids = JoinSourceIds(*joined);
  Sources sources = LiveSources(d, ids, joined->ID());
  if (sources.empty()) return;
  RecordSources(d, sources, *joined);
  if (RebuildJoinedContour(d, sources, joined, ids)) RegenerateDependentOperations(d, *joined);
}

// ---------------------------------------------------------------- operations

void JoinContourTie::RegenerateDependentOperations(Drawing& d, Graphic& joined) {
  const int32_t joinedId = joined.ID();
  if (!regenerating_.insert(joinedId).second) return;
  struct Done {
    std::set<int32_t>& s;
    int32_t id;
    ~Done() { s.erase(id); }
  } done{regenerating_, joinedId};
  auto store = ties::Store();
  if (!store) return;
  const std::vector<Operation> operations = OperationsOn(d, *store, joined);
  const bool lathe = IsLathe(*store);
  const std::string hidden = camprops::HideContoursLayer();
  const std::string shown = camprops::ContoursLayer();
  for (const Operation& o : operations) {
    try {
      PutOnLayer(joined, hidden);
      // An operation without contours has nothing to regenerate from; the others still run.
      if (o.contours.empty()) continue;
      if (o.type == kSideMilling)
        for (size_t i = 1; i < o.contours.size(); ++i)
          if (o.contours[i]->Name() == ties::kOutBorderName)
            SideBorder(o.contours[0]->ID(), o.contours[i]->ID());
      for (const auto& c : o.contours)
        if (c->ID() != joinedId) RebuildOtherJoinedContour(d, *c);
      const bool ok = ties::RegenerateWithStock(d, *o.op, lathe, writing_);
      for (const auto& c : o.contours)
        if (c->InDrawing() && !c->Deleted()) PutOnLayer(*c, ok ? hidden : shown);
    } catch (const std::exception& e) {
      // That operation no longer cuts what its contours show; the next one still runs.
      ties::FailOperation(*o.op, "it could not follow its joined contour " +
                                     std::to_string(joinedId) + ": " + com::CauseText(e));
    }
  }
  if (operations.empty() && joined.Layer() == hidden) PutOnLayer(joined, shown);
}

void JoinContourTie::SideBorder(int32_t idContour, int32_t idBorder) {
  // A border without a side tie has no place on the contour to follow.
  std::shared_ptr<Drawing> d = inCall_.lock();
  if (d && !d->TieSets().Item(idContour, idBorder)) return;
  UpdateSideContour(idContour, idBorder);
}

void JoinContourTie::RebuildOtherJoinedContour(Drawing& d, Graphic& g) {
  const std::vector<int32_t> ids = JoinSourceIds(g);
  if (ids.empty()) return;
  Sources sources = LiveSources(d, ids, g.ID());
  // Without a source left the contour keeps its shape, list and ties.
  if (sources.empty()) return;
  RecordSources(d, sources, g);
  GraphicPtr joined = g.Self();
  RebuildJoinedContour(d, sources, joined, ids);
}

// ---------------------------------------------------------------- delete

bool JoinContourTie::DeleteTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj,
                               int32_t idSbd, const std::shared_ptr<Graphic>&) {
  if (writing_.busy || !pIDispDwg) return false;
  Drawing& d = *pIDispDwg;
  InCall call(*this, d);
  std::exception_ptr unanswered;
  try {
    GraphicPtr joined = d.GraphicByID(idSbd);
    if (d.GraphicByID(idSbj) || !joined || !HasJoinList(*joined)) return false;
    // The deleted source's record is halved, as the host keeps it until the tie goes.
    if (auto set = d.TieSets().Item(idSbj, idSbd); set && set->Count() > 0) {
      ties::Signature s;
      if (ties::ReadSignature(set->Item(0)->Data(), s, kJoinTieRecord)) {
        s.xc /= 2;
        s.yc /= 2;
        s.xyLen /= 2;
        s.zc = 0;
        auto tie = set->Item(0);
        const bool exists = ties::RecordContourExist(tie->Data(), true, kJoinTieRecord);
        ties::WriteTieRecord(*tie, ties::SignatureRecord(s, exists, kJoinTieRecord), writing_);
      }
    }
    auto store = ties::Store();
    if (!store) return false;
    const bool lathe = IsLathe(*store);
    const std::vector<Operation> operations = OperationsOn(d, *store, *joined);
    if (operations.empty()) return false;
    OperationBooking booking(d, operations);

    const std::string oldList = cmdkit::JoinIdsText(*joined);
    const std::vector<int32_t> oldIds = JoinSourceIds(*joined);
    Sources sources = LiveSources(d, oldIds, joined->ID());
    bool accepted = false;
    // A contour that kept the deleted source's shape: its operations would cut it still.
    std::optional<std::string> unfollowed;
    if (!sources.empty()) {
      const std::vector<int32_t> ids = IdsOf(sources);
      WriteList(*joined, ids);
      const size_t n = ids.size(), nOld = oldIds.size();
      // A lathe's contour is never rebuilt shorter.
      accepted = CanRebuildJoinedContour(sources, *joined) && !(lathe && n < nOld);
      if (accepted && n < nOld) {
        try {
          RebuildJoinedContour(d, sources, joined, ids);
        } catch (const std::exception& e) {
          unfollowed = "its joined contour " + std::to_string(idSbd) +
                       " could not be rebuilt without graphic " + std::to_string(idSbj) + ": " +
                       com::CauseText(e);
        }
      }
    }
    if (!accepted) {
      if (cmdkit::JoinIdsText(*joined) != oldList)
        joined->SetProperty(cmdkit::kJoinIdsProperty, Variant(oldList));
      std::vector<GraphicPtr> doomed;
      for (const Operation& o : operations)
        if (IsOuterContour(o, *joined))
          doomed.insert(doomed.end(), o.contours.rbegin(), o.contours.rend());
      doomed.push_back(joined);
      DeleteInRecord(d, doomed);
    }
    for (const Operation& o : operations) {
      if (!booking.Take(o.op->ID())) continue;  // it regenerated on the way
      if (unfollowed) {
        ties::FailOperation(*o.op, *unfollowed);
        continue;
      }
      if (!ties::RegenerateOperation(*o.op)) ties::NotifyOperationFailed(o.op->ID());
      try {
        // The records of its contours show the regenerated state, so that the ties of a
        // rebuilt contour find nothing to regenerate again.
        ties::RefreshContourRecords(d, *o.op, writing_);
      } catch (const std::exception& e) {
        // Records left behind would hide a later change back to their shape.
        ties::FailOperation(*o.op,
                            "its contour records could not be written: " + com::CauseText(e));
      }
    }
  } catch (const std::exception& e) {
    // The clean-up ends at the failing step; the operations carry its cause.
    const std::string what = "its joined contour " + std::to_string(idSbd) +
                             " could not follow the deletion of graphic " + std::to_string(idSbj) +
                             ": ";
    if (!FailOperationsOn(d, idSbd, what, e)) unanswered = std::current_exception();
  }
  if (call.Outermost()) RunReshapedTies(d);
  if (unanswered) std::rethrow_exception(unanswered);
  return false;
}

void RegisterNcJoinTie() {
  com::ObjectFactory::Instance().Register(kProgId, "",
                                          [] { return std::make_shared<JoinContourTie>(); });
}

}  // namespace jointie
