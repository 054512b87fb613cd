#pragma once
// The one table of operation kinds: for each kind the caption and help id of its modal
// sheet, the pages with their constructor flags and companions, and the panel with its
// dialog id and shared instance. RunOperationSheet and ShowOperationPanel are the one
// procedure per kind; the setup object's DoModal…Setup and DoModeless…Setup methods call
// them.
//
// A family adds its rows from its own file: a function Register…Kinds() that calls
// RegisterOperationKind for each of its kinds, declared below and called from
// EnsureOperationKinds() (OperationKinds.cpp).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "OpPanelFramework.h"

namespace opdialogs {

enum class OperationKind : int32_t {
  Drilling,
  Boring,
  TapHeading,
  Tapping,
  Milling,
  TextMilling,
  Moving,
  OffsetMilling,
  PocketMilling,
  SideMilling,
  MillThread,
  Turning,
  Grooving,
  LathePartOff,
  LatheDrilling,
  LatheThread,
  OffsetCoping,
};

// Which page of the same sheet a page loader takes beside the host tool object.
enum class Companion { None, General, ZParameters };

struct PageRow {
  // Makes the page (its constructor flags bound in).
  std::function<COperationPage*()> make;
  // The page keeps the help id its constructor sets instead of the sheet's.
  bool ownHelpId = false;
  Companion companion = Companion::None;
};

struct OperationKindRow {
  OperationKind kind{};
  // The method name between DoModal/DoModeless and Setup ("Milling", "PocketMilling").
  std::string name;
  int32_t captionText = 0;
  int helpId = 0;
  std::vector<PageRow> pages;  // empty: the kind has no modal sheet
  // Runs after every page loaded, before the sheet shows (tool moving sets move mode).
  std::function<void(std::vector<COperationPage*>&)> afterLoad;
  // The shared panel instance ("milling"); empty: the kind has no panel of its own.
  std::string panelInstance;
  int panelDialog = 0;
  std::function<COperationPanel*()> makePanel;
  // The kind whose modeless method this kind's calls (tool moving: path milling).
  const OperationKind* modelessForward = nullptr;
  bool hasModeless = true;
};

// Adds or replaces the row of a kind.
void RegisterOperationKind(OperationKindRow row);
const OperationKindRow* FindOperationKind(OperationKind kind);
const OperationKindRow* FindOperationKindByName(std::string_view name);

// The modal sheet of the kind on the host tool object; true once it was shown (OK or
// Cancel), false when the kind has no sheet, a page refused to load or the sheet failed
// while up or saving (told with its cause).
bool RunOperationSheet(OperationKind kind, const HostToolPtr& tool);
// Creates (once) and reloads the kind's panel and hands it to the palette; with `set`
// false takes it back and destroys it.
void ShowOperationPanel(OperationKind kind, const HostToolPtr& tool, bool set);
// The kind's panel while it exists, else null.
COperationPanel* OperationPanel(OperationKind kind);
// Destroys every panel (the library unloads, tests end).
void DestroyOperationPanels();

// Tests act on each sheet shown through this hook and must end it; null: shown modally.
void SetOperationSheetHook(std::function<void(common::CNewPropSheet&)> hook);

// The window handle of a panel as the palette reads it.
int32_t PanelWindowHandle(QWidget* panel);

// ---- the families' rows (each in its own file)
void RegisterMillingKinds();
void RegisterFamilyKinds();
// Fills the table once with every family's rows.
void EnsureOperationKinds();

}  // namespace opdialogs
