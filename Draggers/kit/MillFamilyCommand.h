#pragma once
// The milling family's command (path, side, pocket and text milling) on the run skeleton:
// what every member does alike. Its start checks that the job has tools and that the
// selected tool can do the family member's operation, makes the engine and hands it the
// selected operation's parameters; its properties are the member's parameter rows, renewed
// from the selection at every start; its Finish reads the tool at "ToolNumber", hands the
// engine its parameters (a value the engine refuses stops Finish, naming its key) and
// reports a failure in the family's box and one error line. A member gives its table and a
// MillFamilyTraits; what differs between the members is data there.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "AreaParameters.h"
#include "CheckMessages.h"
#include "CommandBase.h"
#include "CommitOperation.h"
#include "UndoScope.h"
#include "NcJobStore.h"
#include "OperationEngine.h"
#include "OperationSelection.h"
#include "UnitName.h"

namespace cmdkit {

// The texts a family member shows, each by the member's own table (0: the member has none).
enum class MillText {
  Title,          // box titles and the undo step's name
  CheckTitle,     // the title of the checks' boxes
  CheckFooter,    // "Please, check parameters."
  ToolPrefix,     // "Current Tool - "
  ToolSuffix,     // " can't perform ... function"
  OtherPlane,     // a contour in another plane
  NotClosed,      // nothing usable under a click among joined contours
  ClickExternal,  // the prompt once no contour is left
  AfterExternal,  // the prompt after the first contour
  ClickInternal,  // the prompt after One Step Back leaves the first contour
  TextPocket,     // the prompt after a text taken as the external contour
  CannotPerform,  // a Finish that failed
  Setup, OneStepBack, Finish, Cancel,  // the local menu
};
inline constexpr size_t kMillTextCount = 16;
// A member's text numbers, in the order of MillText.
using MillTextIds = std::array<int32_t, kMillTextCount>;

struct MillFamilyTraits {
  const char* component = "";
  const char* engineProgId = "";
  // The operation the current tool must be able to do, and its name in the member's boxes
  // ("Side Milling").
  const char* operationWord = "";
  const char* operationName = "";
  ToolProperties rows{{}};
  // The rows when the engine cannot be made, where their order differs (none: `rows`).
  ToolProperties rowsWithoutEngine{{}};
  // What a start copies from the selected tool.
  SelectionCopy copy;
  // The member's text of a number, and the numbers of its texts.
  std::string (*text)(int32_t) = nullptr;
  MillTextIds textIds{};
};

// What a member's command table is made of: its texts by number (0: none) and its numbers.
struct MillTableSource {
  const char* component = "";
  std::string (*text)(int32_t) = nullptr;
  int32_t description = 0, menuPath = 0, caption = 0, group = 0, tip = 0, firstPrompt = 0, title = 0,
          connectFailure = 0;
  int32_t helpId = 0, order = 0;
  const char* connectFailureTitle = "";
  // The kind of the modeless setup panel.
  const char* panelKind = "";
  int32_t finishIndex = -1, cancelIndex = -1;
  // The family's event mask (kMillFamilyEventMask) instead of the commands' one.
  bool familyMask = true;
  // The run switches the application's mode word (and gives it back at its end).
  bool modeWord = true;
};

// The table of a member: operation status, the toggle mode word, the panel and the keyboard
// hook while running, prompts in columns, updates wanted.
CommandTable MillFamilyTable(const MillTableSource& s);

class MillFamilyCommand : public CommandBase {
 public:
  MillFamilyCommand(CommandTable table, MillFamilyTraits family)
      : CommandBase(OtherButtonsToHost(std::move(table))), family_(std::move(family)) {}

  const MillFamilyTraits& Family() const { return family_; }


 protected:
  // The family's start; then OnStartRun, the member's own.
  bool OnStart() final;
  virtual void OnStartRun() {}
  bool OnMakeProperties(host::Tool& tool) override;

  std::string Text(MillText t) const;
  CheckTexts Checks() const;
  std::shared_ptr<jobstore::NcJobStore> Store() const;
  engines::OperationEngine* Engine() const { return engine_.get(); }
  const std::shared_ptr<engines::OperationEngine>& EnginePtr() const { return engine_; }
  void DropEngine() { engine_.reset(); }

  // The tool Finish works with: the selected tool must be able to do the operation (else
  // its box, and null); then the tool at "ToolNumber" (a missing one raises ComError naming
  // it).
  jobstore::CAMToolPtr FinishTool(jobstore::NcJobStore& store);
  // One parameter into the engine; a value it refuses raises ComError naming its key.
  void PassToEngine(const std::string& key, const com::Variant& value);
  // The first `count` engine parameters (the tool number, the diameter) into the engine now.
  void PassFirstParameters(const jobstore::CAMTool& tool, size_t count);
  // The request of the operation: the engine parameters from the `first`-th on, from the
  // tool's properties ("Diameter" from `tool`), written strictly; the block set's tool
  // number, name and work offset; the undo step named by the member's title.
  OperationRequest NewRequest(const jobstore::CAMTool& tool, size_t first);
  // The box "Can't perform operation ..." and one error line saying why.
  void ShowCannotPerform(const std::string& line) const;
  // The name a report line starts with: the operation's as the CAM menu names it ("Pocket
  // Milling"), else the command's component.
  std::string ReportName() const;
  // Makes the operation's own graphics (`make` enters them into the step and names the
  // operation's contours in the request), commits the operation and then runs `afterCommit`
  // (when given; it enters what it changes), all in one undo step named by the request. A
  // failure takes everything of the step back, shows why and answers false.
  bool CommitInOneStep(jobstore::NcJobStore& store, OperationRequest& request,
                       const std::function<void(UndoScope&, OperationRequest&)>& make,
                       const std::function<void(UndoScope&)>& afterCommit = nullptr);

 private:
  MillFamilyTraits family_;
  std::shared_ptr<engines::OperationEngine> engine_;
};

// The error line key of a failed Finish, and the box of a unit the unit table lacks.
std::string FinishReportKey(const char* component);
std::string UnitRefusalText(const std::string& unit, const std::string& operation);

}  // namespace cmdkit
