#pragma once
// What the smart ties share: the contour measurement kept in a tie's record, the record
// helpers, the stock procedures around a regeneration, and the book of operations whose
// regeneration waits for the close of the edit.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "Drawing.h"
#include "HostInterfaces.h"
#include "NcJobStore.h"

namespace ties {

// The ProgID of the block-set contour tie, which ties each contour to its operation.
inline constexpr const char* kBlockSetTieProgId = "CAMContoursTie.clsCAMBSetTie";
// The record a block-set contour tie keeps in its ties, and its fields.
inline constexpr const char* kBlockSetRecord = "NcBlockSetTieData";
// Two measurements further apart than this in any compared value differ.
inline constexpr double kSignatureTolerance = 1e-6;
// The type name of operation graphics.
inline constexpr const char* kOperationType = "CAM.Operation";
// The graphics query that finds every operation graphic.
inline constexpr const char* kOperationQuery = "RegenMethod=CAM.Operation";

// A contour's measurement: its reference point, its coordinate sum and the x and y of
// every vertex the measurement walks, in that order.
struct Signature {
  double xc = 0, yc = 0, zc = 0, xyLen = 0;
  std::vector<double> xy;
  bool hasXy = false;  // false for records written without the vertex list
};

// Measures a graphic: a centre point by its vertex, a text by its outline children, an
// operation graphic as (0, 0, 0, 0), any other graphic by its vertices in drawing
// coordinates. `zc` keeps its value for a text. False when the graphic has no vertex to
// measure or a coordinate that is not finite.
bool MeasureGraphic(host::Graphic& g, Signature& out);
// Whether every value of the signature is finite.
bool IsFinite(const Signature& s);
// Whether the contour moved or changed shape: the reference point or the coordinate sum
// moved beyond the tolerance, or, when both carry it, the vertex list differs in count or
// in any value. Z is not compared.
bool SignatureMoved(const Signature& before, const Signature& now);
// The signature a tie's data holds (element 0 of an array, else the data itself). False
// when it holds no record of that name with finite values (placeholder data, another
// layout).
bool ReadSignature(const com::Variant& tieData, Signature& out, const char* recordName = kBlockSetRecord);
// The record of a signature: ContourExist, xc, yc, zc, xyLen (the stored layout), then xy.
std::shared_ptr<host::TieRecord> SignatureRecord(const Signature& s, bool contourExist,
                                                 const char* recordName = kBlockSetRecord);
// Reads and writes a graphic's vertices in drawing coordinates (`world`) or in its own
// for its lifetime, then puts the graphic's coordinate mode back as it was.
class CoordinateMode {
 public:
  CoordinateMode(host::Vertices& v, bool world) : v_(v), was_(v.WorldCoordinates()) { v_.SetWorldCoordinates(world); }
  ~CoordinateMode() { v_.SetWorldCoordinates(was_); }
  CoordinateMode(const CoordinateMode&) = delete;
  CoordinateMode& operator=(const CoordinateMode&) = delete;

 private:
  host::Vertices& v_;
  bool was_;
};

// Writes the contour into the graphic's vertices in place of the ones it has: its start,
// each line's end, and for each arc its centre and the point a quarter turn from its start
// in its sense (both arc controls), then its end; a "Circle" adds no vertex; z is 0. The
// vertices are drawing coordinates. Then updates the graphic.
void WriteQuarterPointVertices(host::Graphic& g, const geometry::Contour& contour);

// A graphic's vertices in drawing coordinates (`world`) or in its own, the graphic's
// coordinate mode put back as it was.
std::vector<host::Point3> VertexPoints(host::Graphic& g, bool world);
// ContourExist of a tie's record of that name, or `otherwise` when there is none.
bool RecordContourExist(const com::Variant& tieData, bool otherwise,
                        const char* recordName = kBlockSetRecord);

// A tie server's state while it writes a record into a tie: busy for the time of the
// write, so that a DeleteTie reaching the server then does nothing. `duringWrite`, when
// set, runs inside the write (tests reach the server there).
struct RecordWriting {
  bool busy = false;
  std::function<void()> duringWrite;
};

// Writes a record into a tie with the busy flag set for the time of the write.
void WriteTieRecord(host::Tie& tie, const std::shared_ptr<host::TieRecord>& record, RecordWriting& writing);
// Adds a tie holding the record to an empty tie set, busy as a write.
void AddTieRecord(host::TieSet& set, const std::string& name, double type,
                  const std::shared_ptr<host::TieRecord>& record, RecordWriting& writing);

// The server calls a smart tie also answers by name ("IWrenfieldSmartTieServer_AddTie" and
// "_UpdateTie", with the same arguments): true, with the answer, when `name` is one of them.
bool InvokeTieCall(host::IWrenfieldSmartTieServer& server, std::string_view name, com::InvokeKind kind,
                   std::vector<com::Variant>& args, com::Variant& answer);

// What a tie server answers that keeps records of its own and ties, deletes, copies and
// lists nothing else: Initialize keeps the tie method's name; GetTypesInfo 0; DeleteTie,
// CopyTie (which shows nothing) and TieCanNODEED true; GetIDs empty; SetIDs nothing; and
// AddTie and UpdateTie also by name. A server gives its description, AddTie and UpdateTie.
class RecordTieServer : public com::Object, public host::IWrenfieldSmartTieServer {
 public:
  int32_t GetTypesInfo(com::Variant&, com::Variant&) override { return 0; }
  bool Initialize(const std::shared_ptr<host::TieMethod>& ThisTieMethod) override;
  bool DeleteTie(const std::shared_ptr<host::Drawing>&, int32_t, int32_t,
                 const std::shared_ptr<host::Graphic>&) override {
    return true;
  }
  com::Variant GetIDs(const std::shared_ptr<host::Drawing>&, int32_t, int32_t) override { return {}; }
  void SetIDs(const std::shared_ptr<host::Drawing>&, int32_t, int32_t, const com::Variant&) override {}
  bool CopyTie(const std::shared_ptr<host::Drawing>&, int32_t, int32_t, int32_t, int32_t) override { return true; }
  bool TieCanNODEED(const std::shared_ptr<host::Drawing>&, int32_t, int32_t) override { return true; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) override;

  // The name of the tie method the server was initialized with.
  const std::string& TieName() const { return tieName_; }
  // Runs inside every record write of this server (tests reach the server there).
  void SetDuringWrite(std::function<void()> probe) { writing_.duringWrite = std::move(probe); }

 protected:
  // The record into tie 0 of the pair's tie set and of the reversed pair's, each; a set
  // without a tie gets one, named with the tie name. A pair not tied is passed over.
  void StoreOnBothOrders(host::Drawing& d, const std::shared_ptr<host::TieRecord>& record, int32_t idSbj,
                         int32_t idSbd);
  // The record into tie 0 of the set, or into a tie added to a set without one.
  void StoreInto(host::TieSet& set, const std::shared_ptr<host::TieRecord>& record);
  RecordWriting writing_;  // busy only while a record is written into a tie

 private:
  std::string tieName_;
};

// The job store of the active drawing.
std::shared_ptr<jobstore::NcJobStore> Store();
// A lathe job exactly when the tool set's CAM_CNCControlKind equals 1; a value that is no
// whole number is no lathe, and a read that fails raises.
bool IsLatheJob(jobstore::CAMToolSet& toolSet);
// The number of live graphics in the operation's contour set (0 when it has none).
int32_t ContourCount(jobstore::CAMBlockSet& op);

// A whole number (Long) of a value, or nothing for a value that is no number or lies
// beyond a Long's range.
std::optional<int32_t> WholeNumber(const com::Variant& v);

// Marks the operation failed with the cause, as a failed regeneration does (the palette
// shows why, its toolpath is hidden and no program is written from it until it is
// computed again), and tells the palette. A mark that cannot be written raises.
void FailOperation(jobstore::CAMBlockSet& op, const std::string& cause);
// The same for the operation of that ID; false when the store has none.
bool FailOperationByID(int32_t operationId, const std::string& cause);

// The stock procedures. A later operation whose step fails is marked failed (FailOperation)
// and the next one still runs; a failure of the operation's own step raises.
// The operation's removed body back into its part's blank; true when the part took it.
bool RestoreOperationBody(jobstore::CAMBlockSet& op);
// The removed body of every operation after this one back into that operation's own
// part (nothing when this one has no part); the IDs of those whose body could not go back.
std::set<int32_t> RestoreLaterOperationBodies(jobstore::CAMBlockSet& op);
// Regenerates every operation after this one, in job order (nothing without a part), but
// those `skipped` (their material is still cut from the stock); the palette is told of each
// whose failure mark changed.
void RegenerateLaterOperations(jobstore::CAMBlockSet& op, const std::set<int32_t>& skipped = {});

// Tells the palette's event site that the operation could not be regenerated; without a
// site nothing happens.
void NotifyOperationFailed(int32_t operationId);
// Regenerates the operation through the store (Update(true, false)); false when it fails.
// An error the store raises instead of marking the operation marks it with its cause, so
// that the palette, told of the failure, reads why.
bool RegenerateOperation(jobstore::CAMBlockSet& op);
// Tells the palette's event site that an operation's failure mark changed (it was computed
// again, or a later operation's regeneration marked or cleared it), so that its node shows
// the mark as it stands; without a site nothing happens.
void NotifyOperationComputedAgain(int32_t operationId);

// Regenerates a changed operation with its stock: on a job that is not a lathe job its
// removed body and, when the part took it, those of the later operations go back to their
// parts; the operation regenerates; when its body went back, the later operations
// regenerate too, whether or not it succeeded. A failure is told to the palette; a body
// that cannot go back fails the operation with that cause, uncomputed. Then the records of
// all the operation's contour ties are rewritten from their current geometry (with `busy`
// set), so that a tie queued for them in the same change finds nothing changed, and the
// operation no longer waits for the close of the edit. A failure to rewrite them raises.
bool RegenerateWithStock(host::Drawing& d, jobstore::CAMBlockSet& op, bool lathe, RecordWriting& writing);
// Rewrites the records of the operation's contour ties from the contours' geometry.
void RefreshContourRecords(host::Drawing& d, jobstore::CAMBlockSet& op, RecordWriting& writing);

// The operations whose contours changed while their regeneration waits for the close of
// the edit, per drawing. Shared by every tie that regenerates operations.
void MarkWaiting(const host::Drawing& d, int32_t operationId);
bool IsWaiting(const host::Drawing& d, int32_t operationId);
void ClearWaiting(const host::Drawing& d, int32_t operationId);

}  // namespace ties
