#include "TieCommon.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "CAMProps.h"
#include "ComError.h"
#include "EnginePlumbing.h"
#include "ObjectFactory.h"
#include "HostObjects.h"

namespace ties {

using com::Variant;

namespace {

// Kind code of the pieces of a text that carry no outline.
constexpr int32_t kTextFrameKind = 14;
constexpr const char* kCentreKind = "WFW30POINT";
constexpr const char* kCentreName = "Center";
constexpr const char* kTextKind = "TEXT";

// Restores a graphic's vertex coordinate mode on every way out.

// Adds |x| + |y| of the vertices from `first` on to the sum, keeping x and y in order.
void Walk(host::Vertices& v, int32_t first, Signature& s) {
  for (int32_t i = first; i < v.Count(); ++i) {
    const host::Point3 p = v.Point(i);
    s.xyLen += std::fabs(p.x) + std::fabs(p.y);
    s.xy.push_back(p.x);
    s.xy.push_back(p.y);
  }
}

// Every vertex in drawing coordinates, vertex 0 the reference point.
bool MeasureVertices(host::Graphic& g, Signature& s) {
  auto& v = g.Vertices();
  if (v.Count() < 1) return false;
  CoordinateMode world(v, true);
  const host::Point3 p = v.Point(0);
  s.xc = p.x;
  s.yc = p.y;
  s.zc = p.z;
  Walk(v, 0, s);
  return true;
}

// The outline pieces of a text, each from its second vertex on, in their own coordinates.
bool MeasureText(host::Graphic& g, Signature& s) {
  std::vector<host::GraphicPtr> pieces;
  for (const auto& c : g.Graphics().Live())
    if (c->KindCode() != kTextFrameKind) pieces.push_back(c);
  if (pieces.empty()) return MeasureVertices(g, s);
  s.xc = s.yc = s.xyLen = 0;
  for (const auto& c : pieces) {
    CoordinateMode own(c->Vertices(), false);
    Walk(c->Vertices(), 1, s);
  }
  return true;
}

// A number converts to a double without fail.
double Number(const Variant& v, double otherwise) {
  return v.IsNumeric() ? v.ToDouble() : otherwise;
}

}  // namespace

std::optional<int32_t> WholeNumber(const Variant& v) {
  if (!v.IsNumeric()) return std::nullopt;
  // The range a Long takes after rounding half to even, so that the conversion cannot fail.
  const double d = v.ToDouble();
  if (!std::isfinite(d) || d < -2147483648.5 || d >= 2147483647.5) return std::nullopt;
  return v.ToI4();
}

bool IsFinite(const Signature& s) {
  if (!std::isfinite(s.xc) || !std::isfinite(s.yc) || !std::isfinite(s.zc) || !std::isfinite(s.xyLen))
    return false;
  return std::all_of(s.xy.begin(), s.xy.end(), [](double v) { return std::isfinite(v); });
}

bool MeasureGraphic(host::Graphic& g, Signature& out) {
  Signature s;
  s.zc = out.zc;
  s.hasXy = true;
  bool measured = true;
  if (g.TypeName() == kOperationType) {
    s.zc = 0;  // an operation graphic has no vertex of its own
  } else if (g.TypeName() == kCentreKind && g.Name() == kCentreName) {
    measured = MeasureVertices(g, s);
    s.xyLen = 0;
  } else if (g.TypeName() == kTextKind) {
    measured = MeasureText(g, s);
  } else {
    measured = MeasureVertices(g, s);
  }
  if (!measured || !IsFinite(s)) return false;
  out = std::move(s);
  return true;
}

bool SignatureMoved(const Signature& before, const Signature& now) {
  auto apart = [](double a, double b) { return !(std::fabs(a - b) <= kSignatureTolerance); };
  if (apart(before.xc, now.xc) || apart(before.yc, now.yc) || apart(before.xyLen, now.xyLen)) return true;
  if (!before.hasXy || !now.hasXy) return false;
  if (before.xy.size() != now.xy.size()) return true;
  for (size_t i = 0; i < now.xy.size(); ++i)
    if (apart(before.xy[i], now.xy[i])) return true;
  return false;
}

bool ReadSignature(const Variant& tieData, Signature& out, const char* recordName) {
  auto record = host::RecordOfTieData(tieData);
  if (!record || record->Name() != recordName) return false;
  Signature s;
  double* fields[] = {&s.xc, &s.yc, &s.zc, &s.xyLen};
  const char* names[] = {"xc", "yc", "zc", "xyLen"};
  for (size_t i = 0; i < 4; ++i) {
    Variant v = record->Value(names[i]);
    if (!v.IsNumeric()) return false;
    *fields[i] = Number(v, 0);
  }
  if (record->Has("xy")) {
    Variant xy = record->Value("xy");
    if (!xy.IsArray() || xy.ArrayRef().size() % 2 != 0) return false;
    for (const auto& e : xy.ArrayRef()) s.xy.push_back(Number(e, std::nan("")));
    s.hasXy = true;
  }
  if (!IsFinite(s)) return false;
  out = std::move(s);
  return true;
}

std::shared_ptr<host::TieRecord> SignatureRecord(const Signature& s, bool contourExist, const char* recordName) {
  using Type = host::TieRecord::FieldType;
  auto r = std::make_shared<host::TieRecord>(recordName);
  r->Declare("ContourExist", Type::Bool, Variant(contourExist));
  r->Declare("xc", Type::R8, Variant(s.xc));
  r->Declare("yc", Type::R8, Variant(s.yc));
  r->Declare("zc", Type::R8, Variant(s.zc));
  r->Declare("xyLen", Type::R8, Variant(s.xyLen));
  std::vector<Variant> xy;
  xy.reserve(s.xy.size());
  for (double v : s.xy) xy.emplace_back(v);
  r->Declare("xy", Type::R8Array, Variant(std::move(xy)));
  return r;
}

std::vector<host::Point3> VertexPoints(host::Graphic& g, bool world) {
  auto& v = g.Vertices();
  CoordinateMode mode(v, world);
  std::vector<host::Point3> out;
  out.reserve(static_cast<size_t>(std::max(0, v.Count())));
  for (int32_t i = 0; i < v.Count(); ++i) out.push_back(v.Point(i));
  return out;
}

bool RecordContourExist(const Variant& tieData, bool otherwise, const char* recordName) {
  auto record = host::RecordOfTieData(tieData);
  if (!record || record->Name() != recordName) return otherwise;
  Variant v = record->Value("ContourExist");
  return v.Type() == com::VarType::Bool ? v.ToBool() : otherwise;
}

namespace {

// Sets the busy flag for its lifetime.
class Busy {
 public:
  explicit Busy(RecordWriting& w) : w_(w) { w_.busy = true; }
  ~Busy() { w_.busy = false; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  RecordWriting& w_;
};

Variant AsData(const std::shared_ptr<host::TieRecord>& record) {
  return Variant(std::static_pointer_cast<com::Object>(record));
}

}  // namespace

void WriteTieRecord(host::Tie& tie, const std::shared_ptr<host::TieRecord>& record, RecordWriting& writing) {
  Busy guard(writing);
  tie.SetData(AsData(record));
  if (writing.duringWrite) writing.duringWrite();
}

void AddTieRecord(host::TieSet& set, const std::string& name, double type,
                  const std::shared_ptr<host::TieRecord>& record, RecordWriting& writing) {
  Busy guard(writing);
  set.Add(name, type, AsData(record));
  if (writing.duringWrite) writing.duringWrite();
}

bool InvokeTieCall(host::IWrenfieldSmartTieServer& server, std::string_view name, com::InvokeKind kind,
                   std::vector<Variant>& args, Variant& answer) {
  if (kind != com::InvokeKind::Method) return false;
  auto drawing = [&]() { return args.empty() ? nullptr : args[0].ToObjectAs<host::Drawing>(); };
  if (name == "IWrenfieldSmartTieServer_UpdateTie" && args.size() == 3) {
    answer = Variant(server.UpdateTie(drawing(), args[1].ToI4(), args[2].ToI4()));
    return true;
  }
  if (name == "IWrenfieldSmartTieServer_AddTie" && args.size() == 4) {
    answer = Variant(server.AddTie(drawing(), args[1].ToI4(), args[2].ToI4(), args[3].ToI4()));
    return true;
  }
  return false;
}

bool RecordTieServer::Initialize(const std::shared_ptr<host::TieMethod>& ThisTieMethod) {
  if (ThisTieMethod) tieName_ = ThisTieMethod->Name();
  return true;
}

Variant RecordTieServer::Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) {
  Variant answer;
  if (InvokeTieCall(*this, name, kind, args, answer)) return answer;
  return com::Object::Invoke(name, kind, args);
}

void RecordTieServer::StoreInto(host::TieSet& set, const std::shared_ptr<host::TieRecord>& record) {
  // Tie type given when a tie is added to a tie set.
  constexpr double kTieType = 1.0;
  if (set.Count() > 0)
    WriteTieRecord(*set.Item(0), record, writing_);
  else
    AddTieRecord(set, tieName_, kTieType, record, writing_);
}

void RecordTieServer::StoreOnBothOrders(host::Drawing& d, const std::shared_ptr<host::TieRecord>& record,
                                        int32_t idSbj, int32_t idSbd) {
  for (const auto& set : {d.TieSets().Item(idSbj, idSbd), d.TieSets().Item(idSbd, idSbj)})
    if (set) StoreInto(*set, record);
}

std::shared_ptr<jobstore::NcJobStore> Store() {
  return com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
}

bool IsLatheJob(jobstore::CAMToolSet& toolSet) {
  return WholeNumber(toolSet.GetPropertyByName(camprops::key::CAM_CNCControlKind)) == 1;
}

int32_t ContourCount(jobstore::CAMBlockSet& op) {
  auto set = op.ContourGraphics();
  if (!set) return 0;
  const int32_t n = set->Count();
  set->Clear();
  return n;
}

bool RestoreOperationBody(jobstore::CAMBlockSet& op) {
  auto part = op.GetPart();
  return part && part->AddBodyToPart(
                     std::static_pointer_cast<jobstore::CAMBlockSet>(op.shared_from_this()));
}

void FailOperation(jobstore::CAMBlockSet& op, const std::string& cause) {
  op.MarkUpdateFailure(cause);
  NotifyOperationFailed(op.ID());
}

bool FailOperationByID(int32_t operationId, const std::string& cause) {
  const auto store = Store();
  const auto op = store ? store->GetBlockSetByID(operationId) : nullptr;
  if (!op) return false;
  FailOperation(*op, cause);
  return true;
}

namespace {

// Runs `step` on every operation after `op` in job order. One whose step fails is marked
// failed with the cause (what it shows is no longer what it cuts) and the next one still
// runs; its ID joins `failed`.
template <class Step>
void ForLaterOperations(jobstore::CAMBlockSet& op, Step step, std::set<int32_t>* failed = nullptr) {
  if (!op.GetPart()) return;
  auto store = Store();
  const int32_t n = store->GetBlockSetsCount();
  const int32_t k = op.Index();
  if (k < 0) return;
  for (int32_t i = k + 1; i < n; ++i) {
    auto later = store->GetBlockSetByInd(i);
    if (!later) continue;
    try {
      step(later);
    } catch (const std::exception& e) {
      FailOperation(*later, com::CauseText(e));
      if (failed) failed->insert(later->ID());
    }
  }
}

}  // namespace

std::set<int32_t> RestoreLaterOperationBodies(jobstore::CAMBlockSet& op) {
  // Each later operation's body goes back into the part it machines.
  std::set<int32_t> failed;
  ForLaterOperations(
      op,
      [](const jobstore::CAMBlockSetPtr& later) {
        if (auto part = later->GetPart()) part->AddBodyToPart(later);
      },
      &failed);
  return failed;
}

void RegenerateLaterOperations(jobstore::CAMBlockSet& op, const std::set<int32_t>& skipped) {
  ForLaterOperations(op, [&skipped](const jobstore::CAMBlockSetPtr& later) {
    // Its material is still cut from the stock: computed again it would be cut twice.
    if (skipped.count(later->ID())) return;
    auto mark = [&] {
      const Variant failure = later->GetPropertyByName(camprops::key::CAM_UpdateFailure);
      return failure.IsString() ? std::optional<std::string>(failure.StringRef()) : std::nullopt;
    };
    const auto before = mark();
    RegenerateOperation(*later);
    // A mark that came, went or changed its cause with this regeneration is shown in the
    // later operation's node at once, not at the tree's next rebuild.
    if (mark() != before) NotifyOperationComputedAgain(later->ID());
  });
}

namespace {

// No host application (a program without a window): no palette to tell.
std::shared_ptr<com::Object> HostApplication() {
  const auto& factory = com::ObjectFactory::Instance();
  return factory.IsRegistered(host::kApplicationProgId) ? factory.Create(host::kApplicationProgId)
                                                        : nullptr;
}

}  // namespace

void NotifyOperationFailed(int32_t operationId) {
  if (auto application = HostApplication()) enginekit::NotifyBlockSetDeleted(application, operationId);
}

bool RegenerateOperation(jobstore::CAMBlockSet& op) {
  try {
    return op.Update(true, false);
  } catch (const std::exception& e) {
    // A mark that cannot be written raises: the toolpath would show as good.
    op.MarkUpdateFailure(com::CauseText(e));
    return false;
  }
}

void NotifyOperationComputedAgain(int32_t operationId) {
  if (auto application = HostApplication()) enginekit::NotifyBlockSetChanged(application, operationId);
}

void RefreshContourRecords(host::Drawing& d, jobstore::CAMBlockSet& op, RecordWriting& writing) {
  auto set = op.ContourGraphics();
  if (!set) return;
  const int32_t opId = op.ID();
  for (const auto& c : set->Live()) {
    auto ties = d.TieSets().Item(c->ID(), opId);
    if (!ties || ties->Count() < 1) continue;
    Signature s;
    if (!MeasureGraphic(*c, s)) continue;
    auto tie = ties->Item(0);
    WriteTieRecord(*tie, SignatureRecord(s, RecordContourExist(tie->Data(), true)), writing);
  }
  set->Clear();
}

bool RegenerateWithStock(host::Drawing& d, jobstore::CAMBlockSet& op, bool lathe, RecordWriting& writing) {
  const int32_t opId = op.ID();
  ClearWaiting(d, opId);
  bool ownBack = false;
  std::set<int32_t> stuck;
  if (!lathe) {
    try {
      ownBack = RestoreOperationBody(op);
    } catch (const std::exception& e) {
      // Computed on a stock that still lacks its material, it would cut that material twice.
      FailOperation(op, "its material could not go back to the part's stock: " + com::CauseText(e));
      return false;
    }
    if (ownBack) stuck = RestoreLaterOperationBodies(op);
  }
  const bool wasFailed = op.GetPropertyByName(camprops::key::CAM_UpdateFailure).IsString();
  const bool ok = RegenerateOperation(op);
  // The later operations stand on the stock this one leaves, even when it failed.
  if (ownBack) RegenerateLaterOperations(op, stuck);
  if (!ok) NotifyOperationFailed(opId);
  else if (wasFailed) NotifyOperationComputedAgain(opId);
  // Records left behind would hide a later change back to their shape: a failure here
  // reaches the tie, which marks the operation.
  RefreshContourRecords(d, op, writing);
  return ok;
}

namespace {

struct WaitingBook {
  std::weak_ptr<const host::Drawing> drawing;
  const host::Drawing* key = nullptr;
  std::set<int32_t> operations;
};

std::vector<WaitingBook>& Books() {
  static std::vector<WaitingBook> books;
  return books;
}

WaitingBook* FindBook(const host::Drawing& d, bool make) {
  auto& books = Books();
  std::erase_if(books, [](const WaitingBook& b) { return b.drawing.expired(); });
  for (auto& b : books)
    if (b.key == &d) return &b;
  if (!make) return nullptr;
  auto self = std::static_pointer_cast<const host::Drawing>(d.shared_from_this());
  books.push_back({self, &d, {}});
  return &books.back();
}

}  // namespace

void MarkWaiting(const host::Drawing& d, int32_t operationId) { FindBook(d, true)->operations.insert(operationId); }

bool IsWaiting(const host::Drawing& d, int32_t operationId) {
  const WaitingBook* b = FindBook(d, false);
  return b && b->operations.count(operationId) != 0;
}

void ClearWaiting(const host::Drawing& d, int32_t operationId) {
  if (WaitingBook* b = FindBook(d, false)) b->operations.erase(operationId);
}

void WriteQuarterPointVertices(host::Graphic& g, const geometry::Contour& contour) {
  auto& v = g.Vertices();
  CoordinateMode world(v, true);
  v.Clear();
  const int32_t n = std::min<int32_t>(contour.NumSegm, static_cast<int32_t>(contour.Segm.size()));
  for (int32_t i = 0; i < n; ++i) {
    const geometry::Segment& s = contour.Segm[static_cast<size_t>(i)];
    if (s.IsCircle()) continue;
    if (v.Count() == 0) v.Add(s.xyBeg[0], s.xyBeg[1], 0);
    if (!s.IsLine() && s.R > 0) {
      const double c = (s.xyBeg[0] - s.xyCent[0]) / s.R, sn = (s.xyBeg[1] - s.xyCent[1]) / s.R;
      const double rot = s.Rot < 0 ? -1.0 : 1.0;
      v.Add(s.xyCent[0], s.xyCent[1], 0)->SetArcControl(true);
      v.Add(s.xyCent[0] - s.R * rot * sn, s.xyCent[1] + s.R * rot * c, 0)->SetArcControl(true);
    }
    v.Add(s.xyEnd[0], s.xyEnd[1], 0);
  }
  g.Update();
}

}  // namespace ties
