#pragma once
// Small jobs for the tie tests, built through the store as the commands build them: a
// part (3D model on), a tool set of two flat end mills, and operations inserted with
// InsertBlockSet (which ties their contours). Either the real pocket and side engines, or
// a recording engine that counts regenerations and notes the contours it saw.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BlockSetTie.h"
#include "OperationEngine.h"
#include "RecordingEventSite.h"
#include "StoreFixture.h"

namespace blocksettie::testing {

// Counts UpdateBlockSet per operation; writes "Made", the text of the contours' vertices.
struct Recorder {
  std::map<int32_t, int> regens;
  std::vector<int32_t> order;
  std::map<int32_t, bool> answers;  // false: that operation's regeneration fails
  int Total() const;
};

// Text of the operation's contours: the x and y of every vertex, as the engine sees them.
std::string ContourText(jobstore::CAMBlockSet& op);

// The failure an operation is marked with ("" when none).
std::string FailureMark(jobstore::CAMBlockSet& op);

class TieJob : public jobstore::testing::StoreTest {
 protected:
  TieJob();
  // The part "P1" (stock 0..100 x 0..50, Z 0 to -20), selected, and the tool set.
  void MakeJob(bool model3d = true);
  // An operation of the real engine `progId` over the contours, as a command makes it.
  jobstore::CAMBlockSetPtr AddEngineOperation(const char* progId, int32_t tool,
                                              const std::vector<host::GraphicPtr>& contours,
                                              const char* boundary, double finalZ);
  // An operation served by the recording engine.
  jobstore::CAMBlockSetPtr AddRecorded(const std::vector<host::GraphicPtr>& contours);
  host::GraphicPtr Poly(const std::vector<std::pair<double, double>>& pts, bool close = true);
  host::GraphicPtr Circle(double x, double y, double r);
  // The blank's volume (0 without one) of the part (the selected part when null).
  double BlankVolume(jobstore::CAMPartPtr part = nullptr);
  // The record of the tie set (subject, subordinate), or null.
  std::shared_ptr<host::TieRecord> Record(int32_t subject, int32_t subordinate);
  // Selects the graphics in that order and marks them "Selected".
  void Select(const std::vector<host::GraphicPtr>& graphics);
  // Whether the user gets to read `text`: a failure mark of one of `ops`, the drawing's tie
  // error or a box.
  bool Told(const std::string& text, const std::vector<jobstore::CAMBlockSetPtr>& ops);

  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  com::ObjectFactory::ScopedRegistration recording_;
  ncpanel::testing::ScopedRecordingSite site_;
};

}  // namespace blocksettie::testing
