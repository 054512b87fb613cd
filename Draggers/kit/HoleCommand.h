#pragma once
// The hole-family command: the user clicks hole centres (each a "Center" point on
// "CAMContours", made by the contour collection with the snap mode of the application),
// edits the operation's parameters in the tool's properties, its panel or its sheet, and
// chooses Finish (menu or double click). Finish checks the current tool and the values,
// hands the values to the engine in the command's order and commits the operation in one
// undo step; the command then waits for the next set of centres. Escape, Cancel and every
// other way out delete the points no operation uses and give back what the start changed.
//
// A member command gives one constant table (HoleTraits) and its check; the run, the picks,
// the menu and Finish are this class's.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CAMContours.h"
#include "CheckMessages.h"
#include "CommandBase.h"
#include "CommitOperation.h"
#include "EngineParameter.h"
#include "HoleTextIds.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "OperationEngine.h"
#include "ToolProperties.h"

namespace cmdkit {

// The local-menu entries of every hole command.
enum HoleMenuItem : int32_t { kHoleSetupItem = 0, kHoleStepBackItem = 1, kHoleFinishItem = 2, kHoleCancelItem = 3 };

// The event mask of the hole commands: the skeleton's events, mouse up and the key events
// the properties' editors need.
inline constexpr int32_t kHoleEventMask = 0x3004B610;
// The graphic kind of a hole centre.
inline constexpr const char* kHoleCentreKind = "WFW30POINT";

// The constants one hole command differs in, in the order a command fills them.
// The local menu's entries: setup, one step back, finish, cancel.
struct HoleMenuTexts {
  std::string setup{}, stepBack{}, finish{}, cancel{};
};

struct HoleTraits {
  // The menu entry: the deliverable (texts, cursor, pictures), Description, the menu path,
  // caption, group and order, the menu entry's prompt (also its tip unless one is given)
  // and the help topic.
  std::string component{}, description{}, path{}, caption{}, group{};
  int32_t order = 0;
  std::string prompt{}, tip{};
  int32_t helpId = 0;
  // The box of a refused event connection.
  std::string connectFailureText = kConnectFailureText, connectFailureTitle{};
  // The undo step of Finish.
  std::string undoName{};
  std::string engineProgId{};
  std::string operationWord{};  // what the current tool must be able to do (CAMTool::CanDo)
  std::string setupKind{};      // DoModal<kind>Setup / DoModeless<kind>Setup
  HoleMenuTexts menu{};
  std::string pickPrompt{};
  CheckTexts checkTexts{};
  // The box of a Finish that could not make the operation (shown with the error icon).
  std::string failureText{}, failureTitle = ui::kProductName;
  // Tool values that follow the selected tool with its speed and feed (row names, the
  // tool's values of the same names).
  std::vector<std::string> toolValueRows{};
  // Whether a new tool brings the depth within the stock and its flutes (BoundHoleDepths),
  // and the peck rows its diameter and the stock's material bound (PeckRule).
  bool depthWithinToolAndStock = false;
  std::vector<std::string> peckRows{};
  // The row of the thread's pitch, in the tool's terms (a pitch, or threads per inch): a
  // pitch outside the new tool's range ("CAM_ToolPitchMin" to "CAM_ToolPitchMax") becomes
  // its smallest pitch, since Finish takes no other. "" for none.
  std::string pitchRow{};
  // The row of the tapping cycle: it follows the new tap's turning ("CAM_ToolRotation"):
  // G74 for a tap turning counter-clockwise, G84 for any other, since the other cycle drives
  // the tap against its thread. "" for none.
  std::string tapCycleRow{};
  // Whether the start refuses a current tool that cannot do the operation (a command that
  // decides by its values checks the tool at Finish only), and whether it works in world
  // coordinates.
  bool toolCheckAtStart = true;
  bool ucsToWorld = true;
  // The local-menu entries of Finish and Cancel.
  int32_t finishIndex = kHoleFinishItem, cancelIndex = kHoleCancelItem;
  // The engine's parameters in the command's order, asked again at each Finish.
  std::vector<EngineParameter> (*engineOrder)() = nullptr;
};

// `traits` with the texts whose numbers `ids` gives read through `text` (the command's
// own table); a text numbered 0 keeps what `traits` holds.
HoleTraits WithHoleTexts(HoleTraits traits, const HoleTextIds& ids, std::string (*text)(int32_t));

// The run skeleton's table of a hole command: its traits' texts, and what every hole
// command holds alike: the prompt row of two, updates wanted, the hole event mask, the
// small menu picture, the operation status poll, the setup kind's panel and the keyboard
// hook, nothing deselected and the paper unit left alone, Finish and Cancel at their
// places.
CommandTable HoleTable(const HoleTraits& traits);

// The planes, speed, feed and factors, handed to the engine in this order by the drilling,
// thread-milling and tapping commands.
void AppendLevelParameters(std::vector<EngineParameter>& order);
// The engine order of those three commands: the tool number, the tool's "Diameter" and
// `toolValues`, the levels above, then the command's own rows `ownRows`, each handed over
// under its own name.
std::vector<EngineParameter> LevelEngineOrder(std::initializer_list<const char*> toolValues,
                                              std::initializer_list<const char*> ownRows);

// The box of a tool measure or drawing unit the unit table lacks.
std::string UnknownUnitText(const std::string& toolMeasure, const std::string& drawingUnit);

class HoleCommand : public CommandBase {
 public:
  HoleCommand(HoleTraits traits, const ToolProperties& rows);

  // Answers whether the command runs afterwards (the host reads Checked).
  bool Run(const std::shared_ptr<host::Tool>& tool) override;

  const HoleTraits& Traits() const { return traits_; }
  // The hole centres picked so far, in pick order.
  std::vector<host::GraphicPtr> Centres() const;
  int32_t CentreCount() const;

 protected:
  // The command's own check of the values against `tool` (the tool at "ToolNumber");
  // false after `check` showed the first failure.
  virtual bool CheckValues(const host::ToolProperties& props, jobstore::CAMTool& tool, ParameterCheck& check) = 0;
  // The rows the properties are made of, with or without an engine.
  virtual const ToolProperties& RowsFor(bool withEngine) const { return rows_; }
  // Whether Finish requires the current tool to do the operation, on the values as they
  // stand now.
  virtual bool ToolKindApplies(const host::ToolProperties&) const { return true; }
  // After a pick made a centre, after One Step Back took one, before Finish reads the
  // values (the current tool passed), and once the operation is made (the base starts an
  // empty set of centres).
  virtual void AfterPick(const MouseEvent&) {}
  virtual void AfterStepBack() {}
  virtual void BeforeValues() {}
  virtual void AfterCommit();
  geometry::CAMContours* CentreCollection() const { return centres_.get(); }
  // The drawing the command runs in, for checks that read its units.
  std::shared_ptr<host::Drawing> Drawing() const { return RunDrawing(); }
  engines::OperationEngine* Engine() const { return engine_.get(); }

  bool OnStart() override;
  bool OnMakeProperties(host::Tool& tool) override;
  void OnCleanUp() override;
  void OnClick(const MouseEvent& event) override;
  void StepBack();
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  std::vector<MenuEntry> MenuEntries() const override;

 private:
  std::shared_ptr<jobstore::NcJobStore> Store() const;
  // The request of the operation, once the tool and the values pass; nothing after a box.
  std::optional<OperationRequest> BuildRequest(jobstore::NcJobStore& store);
  NamedValues EngineValues(const host::ToolProperties& props, jobstore::CAMTool& tool) const;
  void ShowCannotPerform(const std::string& line) const;

  HoleTraits traits_;
  const ToolProperties& rows_;
  std::shared_ptr<engines::OperationEngine> engine_;
  std::shared_ptr<geometry::CAMContours> centres_;
};

// The rows of a hole command's properties: the planes, feed, speed and their factors (the
// material top re-read on a change of units when `topFollowsUnits`), then the command's
// own rows, "CAM_UnitsSystem" with `unitsTag`, and the operation's group name, work
// offset and tool number.
ToolProperties HoleRows(const std::vector<ParameterRow>& own, int32_t unitsTag, bool topFollowsUnits);

// What every operation command takes from the job when it shows its properties: the
// selected operation's group name and work offset (else "Operation-1" and
// "#CoordinateOffset1"), the selected tool's number and, unless the selected operation
// uses that tool, its speed, feed and their factors.
// The traits' `toolValueRows` follow the tool as the speed does. With a new tool, the
// pecks (`peckRows`) and the depth are brought within what it and the stock take
// (BoundHoleDepths), the pitch (`pitchRow`) within the tool's, and the tapping cycle
// (`tapCycleRow`) to the tap's turning.
void TakeSelectionValues(host::ToolProperties& props, jobstore::NcJobStore& store, const HoleTraits& traits);

}  // namespace cmdkit
