#pragma once
// The bridge from a tool chosen in the tool database to a tool of the job: the record of
// the chosen tool, the tool-set list window it reports to, and the two entries that write
// the job tool's properties.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ComError.h"
#include "CommonProperty.h"
#include "NcJobStore.h"
#include "NcToolDb.h"
#include "ToolInfo.h"

namespace nctooldbui {

// The command the tool-set list window receives, with the job tool, when a tool was applied.
inline constexpr int32_t kCmdToolApplied = 1111;
// The localised "Absent" of a tapping head.
inline constexpr int32_t kStrAbsent = 57349;
inline constexpr const char* kComponent = "NcToolDbUi";

// The tool-set list window of the caller (the setup sheet's tool page).
class IToolSetListWindow {
 public:
  virtual ~IToolSetListWindow() = default;
  // False once the window was destroyed.
  virtual bool IsWindow() const = 0;
  virtual void SendCommand(int32_t command, const std::shared_ptr<jobstore::CAMTool>& tool) = 0;
};

// The job-tool property of a database field name (exact comparison), or null.
const char* CamPropertyOfDbField(std::string_view field);

// Writes every job-tool property from the record. 1 when every write succeeded; 0 when a
// write or a conversion failed (the other properties are still written; `cause`, when
// given, gets a line for each failure). Nothing happens for a null record or tool (result 1).
int SetCamToolProps(CCAMToolInfo* info, jobstore::CAMTool* tool, std::string* cause = nullptr);

// Applies a database tool to the job tool and tells the list window (command
// kCmdToolApplied). A null record or a null or dead window only beeps. The database makes
// a name for a record without one. 0 when a step failed; the steps after it still ran, and
// the user is shown what failed.
int ApplyDbToolToCamTool(const std::string& table, const std::string& type,
                         const std::string& subType, const std::shared_ptr<jobstore::CAMTool>& tool,
                         CCAMToolInfo* info, IToolSetListWindow* listWindow, bool notify,
                         nctooldb::INcToolDbObj* database);

// Texts of the component.
std::string ToolDbUiString(int32_t id);

// Tells on the status line that part of a dialog (a cell's choices or editor, a list's
// columns, rows or search fields, a preview, the remembered layout) is not shown whole, and
// why.
void TellNotShown(std::string_view what, const com::ComError& e);

}  // namespace nctooldbui
