#pragma once
// Tool data helpers: the cutting diameter and the material class of a tool, from a job
// tool or from a property array of tool-database columns; and the feed/speed checker,
// which lowers the feeds and speed of an operation to the machine's limits.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CommonProperty.h"
#include "CommonTypes.h"
#include "NcJobStore.h"
#include "NcToolDb.h"

namespace common {

// The cutting diameter by the tool table's rule, in the units of the values; 0 for lathe
// tools and unknown tables. Missing values count as 0.
double calcGetToolDiameter(std::string_view table, const CPropertyArray* props);
double calcGetToolDiameter(const jobstore::CAMTool* tool);
// "HSS", "Cobalt", "PM", "Ceramic", "Carbide" or "Coated carbide"; every other material
// is "HSS".
std::string calcGetToolMaterial(const CPropertyArray* props);
std::string calcGetToolMaterial(const jobstore::CAMTool* tool);

// The feed per revolution (inches) a turning insert starts from without a feed of its own:
// 0.4 of its nose radius (inches), at most 0.012 (0.3 mm); 0.008 (0.2 mm) for an insert of
// unknown radius (0 or less). The drilling feed of the bar's diameter, which the
// calculator falls back on, is several times what an insert takes.
double InsertFeedPerRev(double noseRadiusInch);

// The surface speed (ft/min) a carbide threading insert turns a thread at in that material
// and hardness: half its carbide turning speed ("Carbide_Turning_Speed" of
// "RECOMMENDED_FS"), lowered by `correction`. The database's threading speeds are those of
// HSS taps, several times too slow for carbide. Nothing when the database has no row.
std::optional<double> CarbideThreadTurningSpeed(nctooldb::INcToolDbObj& db, const std::string& material,
                                                double hardness, double correction);

// The tool-database columns of a job tool's properties (each job property under every
// column name it stands for).
CPropertyArray ToolColumnsOf(const jobstore::CAMTool& tool);

class CWfcFSChecker {
 public:
  // All limits not set.
  CWfcFSChecker() = default;
  // The limits when all three are above 0, else not set.
  CWfcFSChecker(double speed, double feed, double zFeed);

  // Sets all three limits when all are above 0 (1); otherwise changes nothing (0).
  BOOL SetBounds(double speed, double feed, double zFeed);
  // The feeds of a threading cycle that the next checks keep within the Z limit; not
  // owned, callers reset them to null afterwards.
  void SetRetractionInsertionFeed(double* retraction, double* insertion, double* ratio);

  // The checker's own limit, else the job tool set's "CAM_MaxSpeed", "CAM_MaxFeed_XY" or
  // "CAM_MaxFeed_Z" (asked again on every call), else kNotANumber (not set).
  double GetMachineMaxSpeed() const;
  double GetMachineMaxFeed() const;
  double GetMachineMaxZFeed() const;

  // The value, lowered to its limit when above it (with message 57346 unless quiet).
  double CheckCNCSpeed(double value, BOOL quiet) const;
  double CheckCNCFeed(double value, BOOL quiet) const;
  double CheckCNCZFeed(double value, BOOL quiet) const;

  // Checks feed a, feed b and speed c of an operation kind ("End milling", "Face
  // milling", "Slit milling", "Drilling", "Reaming", "Threading", "Turning") and lowers
  // what exceeds. 1 when nothing exceeded; else 0, after the message `messageId` unless
  // quiet. No value is ever raised; unknown kinds are not checked.
  BOOL CheckCNCFeedSpeed(std::string_view kind, double& a, double& b, double& c, BOOL quiet,
                         int messageId);

  double m_dMaxSpeed = kNotANumber;
  double m_dMaxFeed = kNotANumber;
  double m_dMaxZFeed = kNotANumber;
  double* m_pRetractionFeed = nullptr;
  double* m_pInsertionFeed = nullptr;
  double* m_pRetractionRatio = nullptr;
};

}  // namespace common
