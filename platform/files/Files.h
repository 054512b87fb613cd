#pragma once
// Files and folders of the system: atomic writes, bounded reads, the per-user
// configuration and data folders, and resolution of outside names inside a folder.
// Failures raise com::ComError naming the file.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace files {

namespace fs = std::filesystem;

// Writes the whole file through a temporary file in the same folder that is flushed to
// disk and renamed over the target, so a crash leaves either the old or the new file. The
// writer holds a lock on its temporary while it writes; a temporary of the same target
// that no writer holds and that is older than kStaleTemporaryAge (a write that was killed)
// is removed first, so such leftovers do not pile up.
void WriteFileAtomic(const fs::path& path, std::string_view data);
// The same with the data made piece by piece: `produce` hands each piece in order to the
// sink it is given, so a large file need never stand whole in memory. When `produce`
// throws, the temporary is removed, the target stays as it was and the failure goes on.
using FileSink = std::function<void(std::string_view)>;
void WriteFileAtomicFrom(const fs::path& path, const std::function<void(const FileSink&)>& produce);
inline constexpr int kStaleTemporaryAgeSeconds = 60;

// Writes the data into a file that exists, without creating, truncating or replacing it:
// for a character device or a named pipe, which a rename would replace by a plain file.
void WriteInPlace(const fs::path& path, std::string_view data);

// Reads a whole file; a file larger than maxBytes is refused (E_OUTOFMEMORY) before
// anything is read.
std::string ReadFile(const fs::path& path, size_t maxBytes = size_t{1} << 30);

// The per-user configuration folder: $KCAM_CONFIG_DIR, else
// $XDG_CONFIG_HOME/kelvor-cam, else ~/.config/kelvor-cam. Created (mode 0700) on demand.
fs::path ConfigDir();

// The per-user data folder (the user's tool database): $KCAM_DATA_DIR, else
// $XDG_DATA_HOME/kelvor-cam, else ~/.local/share/kelvor-cam. Created (mode 0700) on demand.
fs::path DataDir();

// The path of a per-user folder: $<overrideVar>, else $<xdgVar>/kelvor-cam, else
// ~/<homeRel>/kelvor-cam; nothing without a home folder. Not made by this call.
std::optional<fs::path> UserFolderPath(const char* overrideVar, const char* xdgVar,
                                       const char* homeRel);

// Makes the folder and its parents when missing, the folder itself with mode 0700;
// E_ACCESSDENIED naming the folder when that fails.
fs::path MakePrivateFolder(const fs::path& dir);

// A name that came from a file, a setting or a user, taken relative to `folder`.
// Backslashes count as separators. Absolute names, and names whose ".." would leave the
// folder, are refused with E_ACCESSDENIED.
fs::path ResolveInside(const fs::path& folder, std::string_view name);

}  // namespace files
