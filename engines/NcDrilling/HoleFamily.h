#pragma once
// The one driver of the hole engines (drilling, boring, tapping, tapping head). It holds
// what they do alike: the parameter intake from a block set, the tool read or refused by
// its number, the hole list from the picked points, the run that writes the "Trajectory"
// and shows the removed material, the frame of UpdateBlockSet (with the feed and speed
// taken over from a changed tool) and the body asked for alone. Each engine supplies its
// parameter table, its tool, its checks, its cycle's moves and its body.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "EngineKit.h"
#include "HoleEngine.h"
#include "ParameterEngine.h"

namespace drilling {

// The texts an engine shows from its own table.
struct HoleTexts {
  int32_t toolUnreadable;  // "The tool with Tool Number %1 is missing ..."
  int32_t cannotCompute;   // "The function cannot be performed."
};

// The centres of the block set; false without a point (silently) or with a point that
// cannot be read (shown).
bool CentresOrShow(jobstore::CAMBlockSet& bs, enginekit::Messages& messages, const HoleTexts& texts,
                   std::vector<enginekit::CircleParam>& out);

// One parameter check of a hole engine: when it fails, the message of that number shows.
struct HoleCheck {
  bool fails;
  int32_t message;
};
// Shows the message of the first check that fails (with "Please, check parameters.");
// true when none fails.
bool PassesChecks(enginekit::Messages& messages, std::span<const HoleCheck> checks);

// The head of every hole engine's parameter table: the tool number and diameter.
inline constexpr std::array<enginekit::ParamSpec, 2> kHoleToolParameters{{
    {"ToolNumber", enginekit::ParamKind::Long, 0, 0},
    {"Diameter", enginekit::ParamKind::Double, 0.5, 12.0},
}};
// What follows the tool in every hole engine's table: the planes, speed, feed and their
// factors.
inline constexpr std::array<enginekit::ParamSpec, 8> kHoleLevelParameters{{
    {"RapidZPlane", enginekit::ParamKind::Double, 1.0, 20.0},
    {"ClearPlaneHeight", enginekit::ParamKind::Double, 0.1, 2.5},
    {"MaterialZTop", enginekit::ParamKind::Double, 0, 0},
    {"FinalZDepth", enginekit::ParamKind::Double, -1.0, -20.0},
    {"Speed", enginekit::ParamKind::Double, 1300, 1300},
    {"Feed", enginekit::ParamKind::Double, 4.5, 115.0},
    {"CAM_SpeedFactor", enginekit::ParamKind::Double, 1.0, 1.0},
    {"CAM_FeedFactor", enginekit::ParamKind::Double, 1.0, 1.0},
}};

// A number in fixed notation with that many decimals ("?" when it cannot be written).
std::string FixedText(double value, int decimals);

// A tap's diameter and pitch in drawing units (the pitch a length per revolution).
struct TapMeasures {
  double Diameter = 0;
  std::string Measure;
  double Pitch = 0;
};
// Reads the operation's tap: its "Diameter", "Measure" and "CAM_ToolPitch" (an inch tap's
// pitch is kept as threads per inch) and, through `extra`, the engine's own fields, then
// puts diameter and pitch in drawing units. False when the tool is missing, a value cannot
// be read or the unit table does not know its unit; `out` changes only on success. `why`,
// when given, gets the cause of a value that cannot be read.
bool ReadTap(jobstore::CAMBlockSet& bs, TapMeasures& out,
             const std::function<void(jobstore::CAMTool&)>& extra,
             std::optional<com::Failure>* why = nullptr);

// The texts of the form that recommends a feed or a speed for a tap's pitch.
struct PitchFormTexts {
  const char* component;
  int32_t caption, label1, label2;
};
// The three lines of that form (each ended by CR LF): `feedWord` is what the feed is
// called ("Feed", "Insertion Feed"), `unit` the drawing's unit.
std::string PitchFeedText(const std::string& feedWord, double pitch, double speed, double feed,
                          const std::string& unit);
// Whether the feed matches speed times pitch within 5 %; when it does not, the form shows
// (unless the messages are quiet).
bool FeedMatchesPitch(enginekit::Messages& messages, const PitchFormTexts& texts,
                      const std::string& feedWord, double pitch, double speed, double feed,
                      const std::string& unit);

// What tells one hole engine from another to the driver.
struct HoleFamilySpec {
  const char* progId;
  const char* component;
  const char* operationWord;  // the engine's word in the engine table ("Drilling" …)
  // The table's first entry that SetParameters loads from a block set (the ones before it,
  // the tool among them, are never read back).
  size_t firstLoaded;
  HoleTexts texts;
  HoleTrajectory trajectory = HoleTrajectory::Marked;
  // Whether UpdateBlockSet may leave the old "Trajectory" in place when asked to.
  bool pathOptional = false;
  // The block-set property that names the tool whose feed and speed the operation holds;
  // null for an engine that keeps none.
  const char* feedSpeedTool = nullptr;
};

class HoleFamilyEngine : public enginekit::ParameterEngine {
 public:
  HoleFamilyEngine(const HoleFamilySpec& traits, std::span<const enginekit::ParamSpec> table);

  bool SetParameters(jobstore::CAMBlockSet& bs) override;
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& set) override;
  // A run, then the parameters saved in the block set.
  bool Do(jobstore::CAMBlockSet& bs) override;
  // The tool's kind checked, the feed and speed of a changed tool taken over, the block
  // set's parameters loaded, then a run inside the operation graphic's update bracket.
  bool UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) override;
  // The block set's parameters and tool, then the engine's body; null when either cannot
  // be read.
  host::GraphicPtr RemovedBody(jobstore::CAMBlockSet& bs) override;
  bool AddBodyToPart(jobstore::CAMBlockSet& bs) override { return enginekit::AddBodyToPart(bs); }

  virtual void SaveParameters(jobstore::CAMBlockSet& bs) const = 0;

  using ParameterEngine::messages;
  using ParameterEngine::params;
  enginekit::EngineHost host;

 protected:
  // The operation's tool, in drawing units, into the engine's own member; false when it is
  // missing or cannot be read (the driver shows which tool).
  virtual bool ReadTool(jobstore::CAMBlockSet& bs) = 0;
  virtual double ToolDiameter() const = 0;
  // The engine's checks in their order; false after the message of the first that fails.
  virtual bool CheckRun(jobstore::CAMBlockSet& bs) = 0;
  // The moves of the engine's cycle over the holes, in their order.
  virtual geometry::Contour HolePath(std::span<const enginekit::CircleParam> centres) const = 0;
  // The removed material of the current parameters and tool; null when there is none.
  virtual host::GraphicPtr Body(jobstore::CAMBlockSet& bs) = 0;
  // What else of the old run goes before the new one is committed.
  virtual void GiveBackExtras(jobstore::CAMBlockSet&) {}
  virtual enginekit::DisplayOptions BodyDisplay() { return {}; }
  // The block-set values to take from the operation's new tool `tool` (`scale`: its unit
  // to the drawing's), for an engine with a feed-speed tool.
  virtual std::vector<std::pair<const char*, com::Variant>> NewToolValues(jobstore::CAMTool& tool,
                                                                          double scale);

  // "The tool with Tool Number %1 is missing …" for the block set's tool.
  void ShowToolText(jobstore::CAMBlockSet& bs);
  void ShowCannotCompute();
  // The tool read and its diameter made the "Diameter" parameter.
  bool TakeTool(jobstore::CAMBlockSet& bs);

 private:
  // Tool, checks, holes, path and graphic built free, then committed with the removed
  // material. Nothing changes before the commit.
  bool Run(jobstore::CAMBlockSet& bs, bool writePath);
  bool Commit(jobstore::CAMBlockSet& bs, const host::GraphicPtr& toolpath);
  // The feed-speed tool the block set names (empty when it names none), with the values of
  // the operation's tool taken over when that tool has changed since; a value that cannot
  // be read or written raises its cause.
  com::Variant TakeOverChangedTool(jobstore::CAMBlockSet& bs, int32_t position);

  HoleFamilySpec traits_;
};

}  // namespace drilling
