#pragma once
// Tool-set files (".cts"): a named list of tool entries kept in the tool-sets folder of the
// CAM folder, grouped in sub-folders (categories). One class serves the three programs that
// keep such files; they differ only in a few keys (ToolSetVariant).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ToolDbBridge.h"

namespace nctooldbui {

enum class ToolSetVariant {
  ToolDb,      // "PartName"; tool sections carry table, id, type, subtype and properties
  SetupSheet,  // "Name" and "DrawingUnits"; tool sections also carry "Name" and "ToolPlace"
  Palette,     // "Name"; tool sections as the setup sheet's
};

// Writes one tool entry into its section (default "Tool"); true when every write succeeded
// (the file is then replaced in one step, else left as it was, and `why` says why).
bool WriteEntry(const CCAMToolInfo& tool, const std::string& file, const char* section,
                bool withType, bool indexKey, ToolSetVariant variant = ToolSetVariant::ToolDb,
                std::string* why = nullptr);
// Reads table and id of an entry (and, in the other variants, name, type, subtype, place and
// properties); true when table and id were present and no value holds a NUL or a
// carriage return inside its line.
bool ReadEntry(CCAMToolInfo& tool, const std::string& file, const char* section,
               ToolSetVariant variant = ToolSetVariant::ToolDb);

class CCAMToolSetInfo {
 public:
  explicit CCAMToolSetInfo(ToolSetVariant variant = ToolSetVariant::ToolDb) : variant_(variant) {}
  virtual ~CCAMToolSetInfo() = default;

  // Writes the whole set (section default "ToolSet") as one atomic replacement of the file:
  // a failure leaves the earlier file as it was. Tool sections of an earlier, longer set stay.
  virtual bool WriteToolSet(const std::string& file, const char* section, bool withType,
                            bool indexKey);
  // False when the file has no tool count, cannot be read or a value of the set holds a NUL
  // or a carriage return inside its line (nothing is then changed). The file is read once.
  // The setup sheet's build brings the tools' feeds and offsets from the file's drawing units
  // into those of the active drawing.
  virtual bool ReadToolSet(const std::string& file, const char* section);

  std::vector<std::unique_ptr<CCAMToolInfo>> tools;
  std::string PartName;
  std::string file;
  // Why the last WriteToolSet or ReadToolSet answered false (empty after one that did not).
  std::string failure;
  // The drawing's unit system written by the setup sheet's build (1 inches, 2 millimetres);
  // after a read, the unit system the tools' feeds and offsets are now in.
  int32_t drawingUnits = 1;
  // The ID of the job tool selected in the set (0 none); not kept in files.
  int32_t CurrentToolID = 0;

  // How the finished file reaches the disk; tests replace it to inject a failure.
  std::function<void(const std::filesystem::path&, std::string_view)> commit;

 private:
  void ToCurrentDrawingUnits();
  ToolSetVariant variant_;
};

// The CAM folders' tool-set folder.
inline constexpr const char* kToolSetsFolder = "TOOLSETS";
// The user's tool-set folder, where tool sets are saved: made when missing (ComError
// E_ACCESSDENIED when it cannot be).
std::filesystem::path GetToolSetsFolder();
// The file to read for a tool-set name typed by the user or read from a file: the user's
// one, else the shipped one; a name that would leave the folder is refused (ComError
// E_ACCESSDENIED).
std::filesystem::path ToolSetFilePath(std::string_view name);

struct ToolSetFileEntry {
  std::filesystem::path path;
  bool isFolder = false;
};
// Sub-folders and ".cts" files below the folder, recursively; "current.cts" (any case) only
// at the top and only with includeCurrent.
bool CollectToolSetFiles(std::vector<ToolSetFileEntry>& list, const std::filesystem::path& folder,
                         bool includeCurrent);

std::string NewCategoryName();
std::string NewToolsetName(const char* proposal);

}  // namespace nctooldbui
