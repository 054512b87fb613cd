#pragma once
// The machine: the state of a CNC control while a program runs, kept as named properties,
// and the road from the operations of a job (block sets with their toolpath graphics) to
// the G-code of the machine's code system.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Geometry3D.h"
#include "Object.h"
#include "Program.h"
#include "Property.h"

namespace gcode {
struct ThreadCycleWords;
}

namespace host {
class Graphic;
class Graphics;
class Drawing;
}  // namespace host
namespace toolpath {
struct ChildMove;
}
namespace jobstore {
class NcJobStore;
class CAMBlockSet;
class CAMPart;
}  // namespace jobstore

class CGCodeSystemEx;

// A block set that cannot be written: the reason goes into the error list entry.
class MachineFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CGMachine {
 public:
  static constexpr const char* kMainProgram = "^_^ MainProgram @_@";

  // Toolpath graphics with the "Info" each had before a block set wrote it.
  using InfoList = std::vector<std::pair<std::shared_ptr<host::Graphic>, com::Variant>>;

  explicit CGMachine(CGCodeSystemEx* codeSystem);
  CGMachine(const CGMachine&) = delete;
  CGMachine& operator=(const CGMachine&) = delete;
  virtual ~CGMachine();

  CGCodeSystemEx* CodeSystem() const { return codeSystem_; }
  CGPropertyMap& Properties() { return props_; }
  CGProperty* P(std::string_view name) { return props_.Get(name); }
  CGProperty* P(CGPropertyMap::KnownName name) { return props_.Known(name); }

  void InitDefaults();
  void Reset();
  void SetEditing(bool on) { editing_ = on; }
  bool Editing() const { return editing_; }

  // Moves.
  bool SetMoving(std::string_view kind);
  bool IsCycleKind(std::string_view kind);
  bool IsIncremental();
  CGPoint3D GetCurrentPoint();
  void SetCurrentPoint(const CGPoint3D& p);
  void SetArcAxis(const CGPoint3D& p);
  void SetArcCenter(const CGPoint3D& p);
  bool Move();
  void OutputMove();
  bool EndMoves(bool backToRapid);
  bool CloseMoveKind();
  // Millimetres per unit of a linear unit name; nullopt for a name that is not known.
  static bool UnitFactor(std::string_view unit, double& factor);

  // Programs.
  bool SetProgramOptions(bool spacing, bool modalCoordinates, bool modalGCodes, bool comments,
                         int32_t increment, int32_t mainNumber, std::string_view comment);
  bool HasProgram(std::string_view name) const;
  bool OpenProgram(std::string_view name);
  void SwitchToProgram(std::string_view name);
  bool CallSubprogram(std::string_view name);
  bool OutputToProgram();
  bool EndMainProgram();
  // What the main program holds as its code system writes it: a move (a move code or a
  // coordinate word) and a program end.
  struct ProgramShape {
    bool motion = false;
    bool end = false;
  };
  ProgramShape MainProgramShape() const;
  // Deletes the main program's lines whose text has been handed out (all but the last),
  // keeping what MainProgramShape needs of them.
  void ReleaseWrittenText();
  // The first fault of a program (a word no control takes), or empty.
  std::string ProgramFault() const;
  CGLine* GetProgramEndMarker();
  bool GetTextAfterMarker(const CGLine* marker, std::string& text, std::vector<ENGCOLOR>* colours);
  bool RenderSequenceProperty(CGProgram* program, std::string_view property, std::string_view type);
  std::string GetCodeSystemName() const;
  CGProgram* MainProgram() const { return FindProgram(kMainProgram); }
  CGProgram* CurrentProgram() const { return current_; }

  // G programs read back.
  void ClearPrograms();
  bool LoadProgram(const std::string& path);
  bool ReadProgram(std::string_view text);
  bool ExecuteMainProgram();
  bool GetToolSet(std::vector<long>& tools, std::vector<long>& masks);
  bool GetOffsets(std::vector<long>& offsets);
  bool OutputToBlockSet(const std::shared_ptr<host::Drawing>& drawing);
  // The words executed since the last reset, one after the other.
  const std::string& ExecutedText() const { return executedText_; }

  // Block sets.
  bool AddBlockSet(const std::shared_ptr<jobstore::CAMBlockSet>& blockSet);
  bool SetPartProperties(const std::shared_ptr<jobstore::CAMBlockSet>& blockSet,
                         const std::shared_ptr<jobstore::CAMPart>& part);
  bool SetEditingBSProperties(const std::shared_ptr<jobstore::CAMBlockSet>& blockSet);
  // The refusal writing the operation graphic would meet at its spindle speed or feed, read
  // from its stored values alone, as if the program were in `units` ("M" or "In"): a missing
  // Speed, or a Speed, Feed, plunge feed or tapping head's insertion feed that no word
  // holds or that the word format writes as 0. The feed is left out when `feedFromToolpath`
  // (an engine that sets it as it computes), and so is the tapping head's retraction feed,
  // which its engine sets from the tool's ratio as it computes. Nothing when all pass. The
  // machine's words come back as they were.
  std::optional<std::string> StoredWordRefusal(host::Graphic& operation, std::string_view units,
                                               bool feedFromToolpath);

 private:
  struct Snapshot;
  CGProgram* FindProgram(std::string_view name) const;
  // The last end marker handed out, with the state of the program it was taken from, so
  // that the usual call with that marker needs no walk through the program.
  struct MarkerHint {
    const CGLine* line = nullptr;
    uint64_t serial = 0;
    uint64_t removals = 0;
  } markerHint_;
  // What the lines deleted from the main program held (see ReleaseWrittenText), for the
  // program with that serial.
  ProgramShape releasedShape_;
  uint64_t releasedFrom_ = 0;
  // Adds what one line holds as the code system writes it to `shape`.
  void AddLineShape(const CGLine& line, ProgramShape& shape) const;
  CGProgram& ProgramNamed(std::string_view name);
  // Renders a sequence into a program; a move code it writes sets the move state.
  bool Render(CGProgram& program, std::string_view sequence);
  bool NeedsMoveOutput();
  void ConnectJobStore();
  void TakeDrawing(host::Graphic& graphic);
  void ReadDrawingUnits();
  void AddBlockSetSteps(jobstore::CAMBlockSet& blockSet);
  // Starts the operation; a tool it loads comes over the first toolpath point at `travelZ`.
  void StartOperation(host::Graphic& graphic, double travelZ);
  // The operation's spindle speed and feed into their words, refused as CopyBlockSetProperty
  // refuses them; an operation that cuts has to store a Speed.
  void CopySpeedAndFeed(host::Graphic& graphic, const std::string& type, bool withFeed);
  // The feeds of the operation's own moves beside its Feed, refused alike: a milling
  // operation's plunge feed (and entry method), a tapping head's insertion feed and, with
  // `withRetraction`, its retraction feed.
  void CopyMoveFeeds(host::Graphic& graphic, const std::string& type, bool withRetraction);
  void StartKind(host::Graphic& graphic, const std::string& type);
  void LoadTool();
  // Copies the block set's `key` into `property` as `kind` (-1: the property's own kind);
  // false, with nothing changed, when the block set has no such key. A stored value that
  // gives no word a control can run (no number of the kind, not finite, beyond the word
  // format, a feed or speed the word format writes as 0 or less) raises MachineFailure
  // naming the key, so that no word goes out with a guessed or an earlier value.
  bool CopyBlockSetProperty(host::Graphic& graphic, std::string_view key, std::string_view property,
                            int kind);
  // CopyBlockSetProperty of a value the operation needs: MachineFailure naming `key` when
  // the block set has none.
  void RequireBlockSetProperty(host::Graphic& graphic, std::string_view key,
                               std::string_view property, int kind);
  // MachineFailure naming `key` when `property` is a feed or spindle speed that its word
  // format writes as 0 or less.
  void RefuseStoppingWord(std::string_view key, const CGProperty& property,
                          const com::Variant& stored) const;
  CGPoint3D FirstToolpathPoint(host::Graphics& toolpath);
  void RapidToFirstPoint();
  // Travel between operations (MachineTravel.cpp).
  std::optional<double> RapidPlaneOf(host::Graphic& graphic);
  double TravelHeight(std::optional<double> entering, const CGPoint3D& first) const;
  // The highest rapid plane of the operations in the drawing: above it the tool clears
  // every part of the job, wherever it is.
  double JobClearHeight();
  // Brings the tool over the first toolpath point at `travelZ`, crossing above every part
  // of the job, then down to `ownZ`, the level the operation starts from.
  void TravelToFirstPoint(double travelZ, double ownZ);
  void WriteBlockSetGraphics(host::Graphics& toolpath);
  // A canned cycle retracts from each hole as its toolpath shows: to the R plane where the
  // toolpath links to the next hole at R, else to the level where the cycle started.
  void PlanHoleReturns(host::Graphics& toolpath);
  // Before a cycle's point: the retract of the hole it belongs to.
  void SetHoleReturn(const CGPoint3D& p);
  // After a cycle's last hole: the cycle ends and the tool climbs as its toolpath does.
  void ClimbAfterCycle();
  void WritePolylineGraphic(host::Graphic& graphic, const toolpath::ChildMove& move);
  void WriteArcGraphic(host::Graphic& graphic);
  // Whether two points of the drawing are written with the same X and Y words.
  bool WrittenAsOnePoint(const CGPoint3D& p, const CGPoint3D& q);
  // A move child's own "Feed" (a finishing pass), or the operation's feed again.
  void ApplyMoveFeed(host::Graphic& move);
  void StartLatheThread();
  // The G76 cycle's computed words from the operation's thread; throws MachineFailure with
  // the reason when the thread cannot be cut by the cycle.
  void PlanLatheThreadCycle();
  void SetFanucThreadWords(const std::string& mode, const gcode::ThreadCycleWords& words);
  // The size in drawing units of one least increment of the word that writes `name` in the
  // cycle mode `mode`: the control reads such a word as a count of increments, without a
  // decimal point, and the word's decimals in the program's units tell the increment.
  double LeastIncrement(const char* name, const std::string& mode);
  // The G74 drilling cycle's computed words (peck in least increments, retract after each
  // peck) from the operation's hole; throws MachineFailure with the reason when the peck
  // cannot be written. A code system whose cycle has no such words keeps its sequence.
  void PlanLatheDrillCycle();
  // The back-boring shift of a code system whose G87 writes one, from the operation's
  // CAM_DrillSecondPeck; throws MachineFailure when it is missing or the bar cannot pass.
  void PlanBackBoreShift(host::Graphic& graphic);
  void StartLatheDrilling();
  bool Parse(std::string_view text);
  void ConnectContours();
  // Read back: the point a move reaches. `inPlace`: a tool just loaded and risen over its
  // first point, whose crossing there goes nowhere.
  bool PointMove(bool inPlace = false);
  bool CloseCycle(const std::string& kind);
  void AddPoint(const CGPoint3D& p);
  // `stored`: values the operation keeps that its engine does not take, set on the made
  // operation.
  bool RunEngine(const char* clsid, const char* method,
                 const std::vector<std::pair<const char*, const char*>>& pairs,
                 const std::vector<std::pair<const char*, com::Variant>>& extra,
                 bool deleteWithoutTool,
                 const std::vector<std::pair<const char*, com::Variant>>& stored = {});
  bool StartCuttingMove();
  void OpenPolyline();
  void AddVertex(const CGPoint3D& p, bool control);
  bool LinearMove();
  bool ArcMove();
  void ClosePolyline();
  bool CloseMilling();
  bool CloseCuttingRun();
  bool CloseToolMove();
  void AddHelixArc(const CGPoint3D& centre, double z0, double z1, double radius, double pitch,
                   const CGPoint3D& end);
  bool CloseThread();
  void TapHeadMove();
  bool CloseTapHead();
  void RegisterOperation(const std::shared_ptr<jobstore::CAMBlockSet>& blockSet);
  CGCommand* MakeCommand(std::string_view symbol, const std::string& mode);
  void ExecuteProgram(CGProgram& program);
  bool ExecuteLine(CGProgram& program, CGLine& line);
  bool ExecuteCommand(const CGCommand& word);

  CGCodeSystemEx* codeSystem_;
  CGPropertyMap props_;
  CGPoint3D previous_;
  std::string previousMoveKind_;
  bool blockSetOutput_ = false;
  bool programOutput_ = false;
  bool millingEntry_ = false;
  bool fixedCycle_ = false;
  bool moveFeed_ = false;  // the last move ran at its own feed
  bool tappingHead_ = false;
  bool threadMilling_ = false;
  bool latheThreadMoves_ = false;  // a lathe thread written move by move
  bool rapidRun_ = false;
  // Read back: a tool was loaded and has not moved yet; its first rapid brings it in from
  // where it was changed and is no move of the program.
  bool toolApproach_ = false;
  bool editing_ = false;
  bool offsetsRead_ = false;
  // The rapid plane of the operation written last: the next operation travels above it.
  std::optional<double> leavingRapidZ_;
  // The retract of each hole of the cycle being written (PlanHoleReturns), true for R, and
  // the hole being written with its place.
  std::vector<bool> holeToR_;
  size_t holeIndex_ = 0;
  std::optional<CGPoint3D> holeAt_;
  std::optional<CGPoint3D> cycleEnd_;  // where the toolpath climbs after the last hole
  // JobClearHeight, read once a program from the drawing.
  std::optional<double> jobClearZ_;
  // Where the tool stands is known to the program: not at its start, nor after a tool change.
  bool positionKnown_ = false;
  // The entry method that plunges, in the language of the moment (read at each operation).
  std::string plungeText_;
  struct {
    std::string kind = "\x01";  // no move kind
    bool cycle = false;
  } cycleMemo_;
  int32_t callDepth_ = 0;
  int64_t executedLines_ = 0;
  int64_t lineLimit_ = 0;
  std::string executedText_;
  // The line being executed, formatted only when a message quotes it.
  const CGProgram* executingProgram_ = nullptr;
  CGLine* executingLine_ = nullptr;
  std::string ExecutingLineText() const;
  std::shared_ptr<jobstore::NcJobStore> store_;
  std::shared_ptr<host::Drawing> drawing_;
  std::shared_ptr<com::Object> contours_;
  std::shared_ptr<host::Graphic> polyline_;
  // The "Info" values the present block set replaced, to put back when it fails.
  InfoList infoWritten_;
  std::string lineExecutedText_;
  std::map<std::string, std::shared_ptr<com::Object>> engines_;
  std::vector<std::unique_ptr<CGProgram>> programs_;
  CGProgram* current_ = nullptr;
  // The operation being started moves at rapid only (a tool move): its feed is not written.
  bool rapidOnly_ = false;
  // The units a word is written in while no program is open (StoredWordRefusal).
  std::string unitsWithoutProgram_ = "M";
  struct SubprogramEnd {
    CGPoint3D position;
    std::string moving, sequence;
  };
  std::map<const CGProgram*, SubprogramEnd> subprogramEnds_;
};
