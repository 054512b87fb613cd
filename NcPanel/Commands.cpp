/*
 * Keeps the palette's commands in one table and answers from its rows what a command is called,
 * which host tool it starts and which command a started tool belongs to. The two bar lists and the
 * fly-out list name commands by number, and a number without a row has neither name nor path.
 * StateOf works apart from the table: it derives the enabled and pressed state from a
 * CommandContext alone and touches no window or drawing. The tables are built on first use and
 * only read afterwards, so references and pointers into them stay valid.
 */
#include "Commands.h"

#include <algorithm>
#include <map>

#include "WindowTexts.h"

namespace ncpanel {

namespace {

// The strings are literals, so a row can hold bare pointers. An empty name or path is "", never
// null, which lets CommandName and CommandPath build a std::string from it directly.
struct CommandRow {
  uint32_t command;
  const char* name;
  const char* path;  // empty: no host tool
  bool routed;       // found by the table; false: the command has a handler of its own
};

// Every command of the palette: its text and, where it starts a host tool, the tool's path.
// The three blanks in the settings paths belong to the hosts' captions.
const std::vector<CommandRow>& Rows() {
  // A row with routed set needs a path, because CommandFromToolPath compares it. Numbers must be
  // unique, since Find stops at the first match, but names may repeat: 32907 and 32908 are both
  // "Setup Wizard".
  static const std::vector<CommandRow> rows = {
      {32771, "Refresh", "", false},
      {32775, "Palette Options", "", false},
      {32778, "Create New Part", "&CAM\nCreate CAM Part", false},
      {32802, "View Code", "", false},
      {32803, "View Operation Properties", "", false},
      {32804, "Show/Hide Part", "", false},
      {32805, "Show/Hide All ToolPaths", "", false},
      {32807, "Show/Hide Removed Material", "", false},
      {32808, "Contour By Join Polyline", "&CAM\n&Contours\n&Join Polyline", true},
      {32809, "Contour By Pick", "&CAM\n&Contours\nBy &Pick", true},
      {32810, "Offset Contours", "&CAM\n&Contours\n&Offset", true},
      {32811, "Drilling", "&CAM\n&Functions\n&Drilling", true},
      {32813, "Path Milling", "&CAM\n&Functions\nPath &Milling", true},
      {32814, "Pocket Milling", "&CAM\n&Functions\n&Pocket Milling", true},
      {32816, "Add Lead In/Lead Out", "&CAM\n&Contours\n&Add Lead In/Lead Out", true},
      {32817, "Tool Setup", "&CAM\n&Settings\n   &Tool Set Setup", false},
      {32818, "Edit/View Tools", "", false},
      {32824, "Contour's Direction and Entry Point", "&CAM\n&Contours\n&Direction and Entry Point",
       true},
      {32825, "", "&CAM\nAdd Pocket Circle Operation", true},
      {32826, "", "&CAM\nAdd Mill Boss Operation", true},
      {32835, "Run Simulator", "&CAM\nSi&mulations\nSimul&ator", false},
      {32841, "", "&CAM\n2D Boolean Operations\nAdd", true},
      {32842, "", "&CAM\n2D Boolean Operations\nSubtract", true},
      {32843, "", "&CAM\n2D Boolean Operations\nIntersect", true},
      {32849, "Tapping", "&CAM\n&Functions\n&Tapping", true},
      {32850, "Drill/Boring", "&CAM\n&Functions\n&Boring", true},
      {32851, "Feed/Speed CAM Calculator", "", false},
      {32857, "Tapping Head", "&CAM\n&Functions\nTapping &Head", true},
      {32864, "Show G Code of Tool Trajectory's segment", "&CAM\nSi&mulations\n&Selector", true},
      {32865, "Group oerations by tool", "", false},
      {32867, "", "&CAM\nCAM Mill Chamfer Operation", true},
      {32871, "", "&CAM\nCAM Mill Fillet Operation", true},
      {32872, "", "&CAM\nCAM Mill Offset Operation", true},
      {32873, "Chain-Offset Milling", "&CAM\n&Functions\n&Chain-Offset Milling", true},
      {32874, "", "&CAM\nAdd Mill SemiPocket Operation", true},
      {32875, "Text Milling", "&CAM\n&Functions\nTe&xt Milling", true},
      {32877, "Side Milling", "&CAM\n&Functions\n&Side Milling", true},
      {32878, "Thread Milling", "&CAM\n&Functions\nTh&read Milling", true},
      {32879, "Contour By Chain", "&CAM\n&Contours\n&By Chain", true},
      {32880, "Tool Moving", "&CAM\n&Functions\nTool Mo&ving", true},
      {32881, "Lathe Turning", "&CAM\n&Functions\nLathe &Turning", true},
      {32882, "Lathe Threading", "&CAM\n&Functions\nLathe T&hreading", true},
      {32883, "Lathe Groove", "&CAM\n&Functions\nLathe &Groove", true},
      {32884, "Lathe PartOff", "&CAM\n&Functions\nLathe &PartOff", true},
      {32885, "Lathe Drilling", "&CAM\n&Functions\nLathe &Drilling", true},
      {32886, "Offset Copying", "&CAM\n&Functions\nOffset Co&pying", true},
      {32905, "Drill", "", false},
      {32907, "Setup Wizard", "", false},
      {32908, "Setup Wizard", "&CAM\n&Settings\nSetup &Wizard...", false},
      {32909, "Machine Setup", "", false},
      {32910, "Machine Setup", "&CAM\n&Settings\n   &Machine Setup", false},
      {32912, "G-Code Setup", "&CAM\n&Settings\n   &G-Code Generation Setup", false},
      {32913, "Setup", "", false},
      {32914, "Part Setup", "&CAM\n&Settings\n   &Part Setup", false},
      {32915, "3D Modeling Setup", "&CAM\n&Settings\n   3&D Modeling Setup", false},
      {32916, "Start CAM Job", "&CAM\nStart CAM &Job...", false},
      {32917, "Create 3D Geometry", "", false},
      {32922, "", "", false},
      {32923, "Lathe", "", false},
      {32924, "Create Lathe Polyline", "&CAM\n&Contours\n&Lathe Polyline", true},
      {32925, "Edit Lathe Polyline", "&CAM\n&Contours\n&Edit Lathe Polyline", true},
      {57670, "Kelvor CAM Help", "", false},
  };
  return rows;
}

// Returns null for an unknown number, which the callers turn into an empty text or false.
const CommandRow* Find(uint32_t command) {
  const auto& rows = Rows();
  auto it = std::find_if(rows.begin(), rows.end(),
                         [command](const CommandRow& r) { return r.command == command; });
  return it == rows.end() ? nullptr : &*it;
}

bool In(uint32_t command, std::initializer_list<uint32_t> list) {
  return std::find(list.begin(), list.end(), command) != list.end();
}

}  // namespace

// An empty result can mean an unknown command or a row without a text, such as 32825.
std::string CommandName(uint32_t command) {
  const CommandRow* row = Find(command);
  return row ? row->name : "";
}

std::string CommandPath(uint32_t command) {
  const CommandRow* row = Find(command);
  return row ? row->path : "";
}

bool IsRoutedCommand(uint32_t command) {
  const CommandRow* row = Find(command);
  return row && row->routed;
}

// The whole path must match, with its "&" marks, blanks and dots. "&CAM|&Functions|&Drilling"
// becomes the path of row 32811 and gives that number. "&CAM|&Settings|   &Tool Set Setup" gives 0
// although row 32817 has this path, because that row is not routed. No routed row has an empty
// path, so an empty text gives 0 as well.
uint32_t CommandFromToolPath(const std::string& toolPath) {
  std::string path = toolPath;
  std::replace(path.begin(), path.end(), '|', '\n');
  for (const CommandRow& row : Rows())
    if (row.routed && path == row.path) return row.command;
  return 0;
}

const std::vector<uint32_t>& ViewBarCommands() {
  // A 0 is a separator. BarIcons deals out the pictures in the order of the other entries, here 9
  // of 12, so adding or moving a command means changing the bar's picture too.
  static const std::vector<uint32_t> commands = {32771, 0,     32804, 32807, 32805, 0,
                                                 32802, 32803, 0,     32913, 32818, 57670};
  return commands;
}

const std::vector<uint32_t>& OperationsBarCommands() {
  // The pictures follow the 10 non-zero entries in the same way. 32905, 32907, 32922, 32923 and
  // 32909 are parents of fly-outs, and FlyOuts must use the same numbers for its entries to find
  // their buttons.
  static const std::vector<uint32_t> commands = {32916, 0,     32905, 32907, 32922, 32923, 0,
                                                 32864, 32909, 0,     32851, 32917, 32835};
  return commands;
}

const std::vector<FlyOutSpec>& FlyOuts() {
  // Each row gives the parent's number on a bar, the group, the commands that drop down and the
  // one shown at first. The shown command must be one of the group's own; for parent 32905 it is
  // 32811, Drilling.
  static const std::vector<FlyOutSpec> flyOuts = {
      {32913, 1044, {32908, 0, 32910, 32912, 32817, 32914, 32915, 0, 32775}, 32908},
      {32905, 1039, {32811, 32850, 0, 32849, 32857}, 32811},
      {32907, 1040, {32813, 32814, 32877, 32878, 32873, 32875}, 32813},
      {32922, 1050, {32880, 32886}, 32880},
      {32923, 1051, {32881, 32883, 0, 32884, 32885, 32882}, 32881},
      {32909, 1041, {32808, 32809, 32879, 32810, 32816, 32824, 32924, 32925}, 32808},
  };
  return flyOuts;
}

CommandState StateOf(uint32_t command, const CommandContext& c) {
  const bool enabled = c.ready && c.unitsOk;
  // A command counts as running only while the host has a tool running, so a remembered fly-out
  // command does not stay pressed after its tool has ended.
  const bool pressed = command == c.runningFlyOut && c.toolRunning;
  const bool milling = c.controlKind == 0, lathe = c.controlKind == 1;
  // A command without a branch below stays enabled even with no drawing open, as 57670 (help) and
  // 32818 do. A new command that needs a drawing must therefore get a branch.
  CommandState s{true, pressed};
  if (command == cmd::kRefresh) {
    s.enabled = enabled;
  } else if (command == cmd::kPaletteOptions) {
    s.enabled = true;
  } else if (In(command, {cmd::kCreateNewPart, cmd::kStartCamJob})) {
    // These two start a job, so they are enabled only while there is no part; the operations
    // further down need one.
    s.enabled = c.ready && !c.hasPart && c.unitsOk;
  } else if (command == cmd::kViewCode) {
    // Assigning the whole state replaces the pressed value as well: for view and show/hide
    // commands it tells what is on screen, not which tool runs.
    s = {c.unitsOk, c.codeViewVisible};
  } else if (command == cmd::kViewProperties) {
    s = {c.unitsOk, c.propertyListVisible};
  } else if (command == cmd::kShowHidePart) {
    s = {c.partsLayerExists && c.unitsOk, c.partsLayerVisible};
  } else if (command == cmd::kShowHideToolpaths) {
    s = {c.hasOps, c.showAllToolpaths};
  } else if (command == cmd::kShowHideRemoved) {
    s = {c.hasOps, c.showAllRemoved};
  } else if (In(command, {32808, 32809, 32810, 32879})) {
    // Contours are made from existing graphics, so an empty drawing disables these commands.
    s.enabled = enabled && c.graphicCount > 0;
  } else if (In(command, {32816, 32824})) {
    s.enabled = enabled && c.graphicCount > 0 && milling;
  } else if (In(command, {32924, 32925})) {
    s.enabled = enabled && lathe;
  } else if (In(command, {32811, 32813, 32814, 32849, 32850, 32857, 32873, 32875, 32877, 32878,
                          32880, 32886})) {
    // With controlKind 0, a tool and a part, 32811 is enabled and 32881 is not; with 1 it is the
    // reverse. Any other kind disables both groups.
    s.enabled = enabled && c.hasTool && c.hasPart && milling;
  } else if (In(command, {32881, 32882, 32883, 32884, 32885})) {
    s.enabled = enabled && c.hasTool && c.hasPart && lathe;
  } else if (In(command, {32817, 32908, 32910, 32912, 32914, 32915})) {
    s.enabled = enabled;
  } else if (command == cmd::kRunSimulator) {
    // The simulator also needs a selected tree node that stands for an object, which the segment
    // command 32864 below does not.
    s.enabled = enabled && c.hasPart && c.hasOps && c.nodeSelected;
  } else if (command == cmd::kCalculator) {
    s.enabled = enabled && c.hasPart;
  } else if (command == 32864) {
    s.enabled = enabled && c.hasPart && c.hasOps;
  } else if (command == cmd::kCreate3D) {
    s = {enabled, c.create3DModel};
  }
  return s;
}

}  // namespace ncpanel
