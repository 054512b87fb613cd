#pragma once
// The program-file tool: two host commands under CAM > G-code. "Save" writes the G-code
// program of the whole job into a text file the user chooses; "Load" runs the G-code load
// wizard, which executes a G program into new operations of the job.
#include <optional>
#include <string>

#include "HostTool.h"
#include "Object.h"

namespace progfiles {

inline constexpr const char* kProgId = "NcProgramFiles.NcProgramFilesObj.1";
inline constexpr const char* kVersionIndependentProgId = "NcProgramFiles.NcProgramFilesObj";
inline constexpr const char* kClsid = "{44673B52-DF2C-45E3-95F2-05BC559638A1}";

// Profile sections and entries of the tool.
inline constexpr const char* kCommonSection = ".\\Common";
inline constexpr const char* kPathEntry = "strGCodeFilePath";
inline constexpr const char* kOwnSection = ".\\NcProgramFiles";
inline constexpr const char* kSortingEntry = "m_nSorting";
inline constexpr const char* kDescendEntry = "m_bDescend";

class NcProgramFilesObj : public com::Object, public host::IHostTool {
 public:
  std::string ClassName() const override { return kProgId; }
  std::string ClassID() override { return kClsid; }
  std::string Description() override;
  int32_t GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions,
                      com::Variant& StatusPrompts, com::Variant& ToolTips, com::Variant& Enabled,
                      com::Variant& WantsUpdates) override;
  bool UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled,
                        bool& Checked) override;
  bool Run(const std::shared_ptr<host::Tool>& tool) override;
  std::optional<host::Picture> GetPicture(bool Large, bool Mono) override;
};

// The Save command: asks for the file and writes the job's program into it. True when the
// file was written.
bool SaveJobProgram();

// The remembered program path ("strGCodeFilePath", blanks restored); empty when unset.
std::string RememberedPath();
void RememberPath(const std::string& path);
// The default program folder, "<CAM folder>/GPrograms/".
std::string DefaultProgramFolder();
// The folder a remembered path stands for: an existing folder is itself; otherwise the
// part before the last "/" when the last component holds a ".", else the path itself.
std::string FolderOfPath(const std::string& path);

// Puts the tool into the object factory and the host's tool list, with what it creates
// at run time (the job store and the G-code generator).
void RegisterNcProgramFiles();

}  // namespace progfiles
