#pragma once
// Folders of the dialogs: the folder of a path, making folders (asking the user first
// when told to), the CAM folder and the host's INI file. Folder texts end with '/'.
// Nothing here changes the process's working directory.
#include <string>
#include <string_view>

#include "CommonTypes.h"

namespace common {

// The error code CreateDir answers for a folder that cannot be made.
inline constexpr int kCannotMake = 82;

// The folder that holds an existing file or folder (for a folder, its parent); for a
// path that names nothing, the path itself. With a trailing '/', or "" for "".
std::string GetPath(std::string_view path);
// Makes the one folder (no parents): 0 when made or already there; 82 otherwise, after
// the box "<folder> is not a valid pathname." when showMessage is set.
int CreateDir(const std::string& folder, BOOL showMessage);
// Whether the folder of `path` (GetPath) exists, after making it when `create` is set:
// silently without `ask`, after the user's Yes with it. With `ask` and without `create`
// the user is told that the folder does not exist.
BOOL IsPathValid(std::string_view path, BOOL ask, BOOL create);
// The shipped CAM folder (KCAM_HOME, else the one the program was installed with) with '/'.
std::string GetCAMFolder();
// The user's CAM folder of that name ("GPrograms", "TOOLSETS") with '/', made when
// missing, where the file dialogs start; the shipped one when the user's cannot be made.
std::string GetUserCAMFolder(std::string_view name);
// The host application's INI file, "<configuration folder>/kcam-host.ini".
std::string GetWfINIPath();

}  // namespace common
