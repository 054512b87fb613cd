#pragma once
// The two CAM folders and the one way to their files.
//
// The shipped folder ($KCAM_HOME, else ../share/kelvor-cam/CAM beside the program, else
// the source tree's data/CAM) is read-only and shared by every user of the machine. The
// user's folder ($KCAM_DATA_DIR/CAM, else $XDG_DATA_HOME/kelvor-cam/CAM, else
// ~/.local/share/kelvor-cam/CAM; mode 0700) holds every file a user makes or changes and
// is read in front of the shipped one:
//   - a read takes the user's file when there is one, else the shipped file;
//   - a write goes to the user's folder only;
//   - a listing is the union of both folders, a user's file hiding the shipped file of
//     the same name;
//   - a shipped file the user deleted stays hidden through a marker "<name>.hidden" in
//     the user's folder.
// Names are CAM names relative to the folders ("CodeSystems/FANUC.gcs"); backslashes count
// as separators. A name that would leave the folder (absolute, "..", or through a link in
// the user's folder) is refused with E_ACCESSDENIED.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

namespace fs = std::filesystem;

// The shipped CAM folder.
fs::path CamHome();

// The user's CAM folder; not made by this call.
fs::path UserCamHome();

// The user's CAM folder, made (mode 0700) when it is missing. When it cannot be made
// (no home, a read-only home) E_ACCESSDENIED names the folder and the reason.
fs::path EnsureUserCamHome();

// One line saying why the user's CAM folder cannot be used (the program then runs
// read-only with the shipped files), or nothing when it can.
std::optional<std::string> UserCamProblem();

// The file or folder to read for a CAM name: the user's one when it exists, else the
// shipped one (which need not exist; a shipped file the user hid gives the user's path,
// which does not exist either).
fs::path CamRead(std::string_view name);

// The shipped file of a CAM name, for a fall-back when the user's copy is damaged and for
// data only the installation provides.
fs::path ShippedCamFile(std::string_view name);

// Whether the path is the user's copy of a CAM file (it lies in the user's folder).
bool IsUserCamFile(const fs::path& path);

// Whether the path lies in the shipped CAM folder (which nothing may write).
bool IsShippedCamFile(const fs::path& path);

// The shipped file of the same CAM name as a user's file, when the path is the user's and
// that shipped file exists: what a damaged user's copy falls back to.
std::optional<fs::path> ShippedCounterpart(const fs::path& path);

// Where to write a CAM name: in the user's folder, whose folders on the way are made. The
// name's hiding marker, if any, goes: the user has the file again.
fs::path CamWrite(std::string_view name);

// A user folder for files the user keeps there (G programs, tool sets): made when
// missing; its path, with the reason when it cannot be made.
fs::path UserCamFolder(std::string_view name);

struct CamEntry {
  std::string name;  // the entry's name within the listed folder
  fs::path path;     // where to read it
  bool user = false;
  bool folder = false;
};

// The entries of a CAM folder in name order: the union of the user's and the shipped
// folder, the user's entry winning a name both have; hidden shipped entries and hiding
// markers left out.
std::vector<CamEntry> CamList(std::string_view folder);

// Whether the shipped file of this name exists.
bool HasShippedCamFile(std::string_view name);

// Hides the shipped file of the name from this user (writes the marker in the user's
// folder); the shipped file itself is never touched.
void HideShippedCamFile(std::string_view name);

// Whether the user hid the shipped file of the name.
bool IsShippedCamFileHidden(std::string_view name);

}  // namespace files
