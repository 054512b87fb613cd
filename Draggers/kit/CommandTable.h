#pragma once
// What a command gives the run skeleton (CommandBase): its texts, numbers and start
// options. A command fills one constant table and overrides a few hooks; everything else
// of the host tool protocol is the skeleton's.
#include <cstdint>
#include <string>
#include <vector>

#include "ModeWord.h"
#include "StatusPolls.h"
#include "Texts.h"
#include "Variant.h"

namespace cmdkit {

// The shapes in which commands fill GetToolInfo's arrays; the host reads both.
enum class ToolInfoShape {
  PromptRows,     // StatusPrompts (0..1, 0..0): the prompt at (0, 0), the help at (1, 0)
  PromptColumns,  // StatusPrompts (0..0, 0..1): the prompt at (0, 0), the help at (0, 1)
};

// The event mask of the commands: the drawing events, the mouse, double click,
// selection change and RunTool.
inline constexpr int32_t kCommandEventMask = 0x3004147F;
// The milling family's mask (path, pocket and text milling): the commands' mask with the
// window deactivation, the double click and the selection change added.
inline constexpr int32_t kMillFamilyEventMask = kCommandEventMask | 0x0200 | 0x2000 | 0x8000;
// The host command that prepares the active view for a tool.
inline constexpr int32_t kPrepareForToolCommand = 38075;
// Cursor resource of every command, and the local-menu pictures they use.
inline constexpr int32_t kCommandCursor = 101;
inline constexpr int32_t kMenuPictureSmall = 1001, kMenuPictureWide = 1003;
// The picture of a command's toolbar button: one 16-pixel cell.
inline constexpr int32_t kToolbarPicture = 1000;
// Where a command's cursor points in its 32 by 32 picture: the centre of its cross-hair.
inline constexpr int32_t kCrossHairHotSpot = 11;

// A cursor a command shows and its hot spot.
struct CursorResource {
  int32_t resource = kCommandCursor;
  int32_t hotX = kCrossHairHotSpot, hotY = kCrossHairHotSpot;
};
// The product's texts where a command has none of its own.
inline constexpr const char* kModelSpaceText = "Kelvor CAM works only in the Model space";
inline constexpr const char* kConnectFailureText = "Failed to connect to the drawing's events";
// The paper unit a running command works in, and the property that holds it.
inline constexpr const char* kPaperUnitProperty = "PaperLinearUnitName3";
inline constexpr const char* kPaperUnitInch = "in";

// The number the keyboard hook passes with the command: the menu entry's help id, or the
// host tool object's number (the help router then finds the entry by that tool).
enum class HookNumber { HelpId, ToolNumber };

// What the start does to the drawing before the command connects.
struct StartOptions {
  std::vector<std::string> layers = {};  // added when missing (names compared exactly)
  bool deselect = true;
  bool ucsToWorld = true;
  bool paperUnitInch = true;  // "PaperLinearUnitName3" reads "in" while the command runs
  ModeFamily modeFamily = ModeFamily::None;
  std::string setupPanel;  // the kind of the modeless setup panel ("PocketMilling"); empty: none
  bool keyboardHook = false;  // SetKeyboardHook(command, number) while running
  HookNumber hookNumber = HookNumber::HelpId;
};

// The start of the plain family (pick, direction and lead commands): the selection and the
// paper unit are left as the user had them, and the mode word is set by value.
inline StartOptions PlainFamilyStart() {
  StartOptions start;
  start.deselect = false;
  start.paperUnitInch = false;
  start.modeFamily = ModeFamily::Plain;
  return start;
}

struct CommandTable {
  std::string component;    // the deliverable: texts, cursor and pictures
  std::string description;  // Description
  std::string path;         // menu path, "|" between the levels
  std::string caption, group;
  int32_t order = 0;
  // Further columns of the command's row when CommandNames is two-dimensional, (0..1, 0..n)
  // with the path at (0, 0) and these after it; empty: a one-dimensional list.
  std::vector<std::string> commandColumns;
  // MenuCaptions as (0..1, 0..2) with the caption at (0, 0) and at (0, 1).
  bool captionTwice = false;
  std::string prompt;  // the status prompt of the menu entry
  std::string tip;
  int32_t helpId = 0;  // written as " 1013"
  // The help entry as the command gives it, in place of the help id's text (empty: the id's).
  std::string helpText;
  ToolInfoShape shape = ToolInfoShape::PromptRows;
  bool wantsUpdates = false;
  com::Variant mask = com::Variant(kCommandEventMask);
  std::string firstPrompt;
  int32_t menuPicture = kMenuPictureWide;
  int32_t cursor = kCommandCursor;
  // Every cursor the command shows: its command cursor and those of its states.
  std::vector<CursorResource> cursors = {CursorResource{}};
  // The box of a start outside model space; empty: the start is refused without a box.
  std::string modelSpaceText = kModelSpaceText, modelSpaceTitle;
  std::string connectFailureText = kConnectFailureText;
  std::string connectFailureTitle;  // empty: the description
  std::string undoName;
  StartOptions start;
  StatusForm status = StatusForm::Contour;
  // Local-menu entries that finish (the double click's too) and cancel; -1 for none.
  int32_t finishIndex = -1, cancelIndex = -1;
  // Every press but the left one is left to the host (its Cancel set false), running or not.
  bool otherButtonsToHost = false;
};

// The table with every press but the left one left to the host.
inline CommandTable OtherButtonsToHost(CommandTable table) {
  table.otherButtonsToHost = true;
  return table;
}

// A command's menu entry as its table starts: the description, the menu path and caption,
// the group and the place in it (empty and 0 for an entry outside a group), and the tip,
// which is also the entry's status prompt.
struct MenuEntryTexts {
  std::string description{}, path{}, caption{}, group{};
  int32_t order = 0;
  std::string tip{};
};

// A table with the component, its menu entry and the help context; the caller adds the rest.
CommandTable MenuTable(std::string component, MenuEntryTexts entry, int32_t helpId);

// Where a command's table texts stand in its text table.
struct TableTextIds {
  int32_t description = 0, path = 0, caption = 0, tip = 0, firstPrompt = 0, modelSpace = 0;
};

// A table with the component, its texts by number (the tip is also the menu entry's
// prompt), the help context and the plain family's start; the caller adds the rest.
CommandTable PlainFamilyTable(const Texts& texts, const TableTextIds& ids, int32_t helpId);

// The help context as the commands write it: a positive number with a blank in the sign
// position (" 1013").
std::string HelpText(int32_t helpId);

}  // namespace cmdkit
