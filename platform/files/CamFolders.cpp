// The shipped and the user's CAM folder, and the reads, writes and listings over both.
#include "CamFolders.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <system_error>

#include "ComError.h"
#include "Files.h"

namespace files {

namespace {

// The suffix of the marker that hides a shipped file from one user.
constexpr const char* kHiddenSuffix = ".hidden";
// The user's CAM folder inside the user's data folder.
constexpr const char* kUserCamName = "CAM";

fs::path ExeDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

[[noreturn]] void Refuse(const std::string& what, const fs::path& path) {
  throw com::ComError(com::E_ACCESSDENIED, what + ": " + path.string(), "files");
}

// Whether `path` lies in `folder` once links are followed (both made canonical as far as
// they exist).
bool StaysInside(const fs::path& folder, const fs::path& path) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  const fs::path real = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path rel = real.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

// Whether `path` names something below `folder`, judged by the names alone.
bool LiesIn(const fs::path& folder, const fs::path& path) {
  const fs::path rel = path.lexically_normal().lexically_relative(folder.lexically_normal());
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

fs::path MarkerOf(const fs::path& userFile) {
  fs::path marker = userFile;
  marker += kHiddenSuffix;
  return marker;
}

bool IsMarkerName(const std::string& name) {
  const std::string suffix = kHiddenSuffix;
  return name.size() > suffix.size() && name.ends_with(suffix);
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// The user's path of a name, checked lexically; empty when the user folder has no place.
fs::path UserPathOf(std::string_view name) {
  const fs::path home = UserCamHome();
  return home.empty() ? fs::path() : ResolveInside(home, name);
}

void AddEntries(std::map<std::string, CamEntry>& out, const fs::path& folder, bool user) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsMarkerName(name) || name.starts_with(".")) continue;
    std::error_code typeEc;
    CamEntry entry{name, it->path(), user, it->is_directory(typeEc)};
    if (user)
      out[name] = std::move(entry);
    else
      out.try_emplace(name, std::move(entry));
  }
}

}  // namespace

fs::path CamHome() {
  if (const char* h = std::getenv("KCAM_HOME"); h && *h) return fs::path(h);
  // The program's own folder does not move while it runs: look for the CAM folder once.
  static const fs::path installed = [] {
    std::error_code ec;
    fs::path exe = ExeDir();
    for (const fs::path& c : {exe / "CAM", exe / ".." / "share" / "kelvor-cam" / "CAM"})
      if (fs::is_directory(c, ec)) return fs::weakly_canonical(c, ec);
#ifdef KCAM_SOURCE_CAM_DIR
    return fs::path(KCAM_SOURCE_CAM_DIR);
#else
    return exe / "CAM";
#endif
  }();
  return installed;
}

fs::path UserCamHome() {
  std::optional<fs::path> data = UserFolderPath("KCAM_DATA_DIR", "XDG_DATA_HOME", ".local/share");
  return data ? *data / kUserCamName : fs::path();
}

fs::path EnsureUserCamHome() {
  const fs::path home = UserCamHome();
  if (home.empty())
    throw com::ComError(com::E_ACCESSDENIED,
                        "No home folder for the user's CAM folder (set HOME or XDG_DATA_HOME)",
                        "files");
  MakePrivateFolder(home.parent_path());
  MakePrivateFolder(home);
  if (::access(home.c_str(), W_OK | X_OK) != 0) Refuse("Cannot write into folder", home);
  return home;
}

std::optional<std::string> UserCamProblem() {
  try {
    EnsureUserCamHome();
    return std::nullopt;
  } catch (const com::ComError& e) {
    return e.Description() + "; the shipped CAM files are used read-only";
  }
}

fs::path CamRead(std::string_view name) {
  const fs::path shipped = ShippedCamFile(name);
  const fs::path user = UserPathOf(name);
  if (user.empty()) return shipped;
  if (Exists(user) || Exists(MarkerOf(user))) return user;
  return shipped;
}

fs::path ShippedCamFile(std::string_view name) {
  return ResolveInside(CamHome(), name);
}

bool IsUserCamFile(const fs::path& path) {
  const fs::path home = UserCamHome();
  return !home.empty() && LiesIn(home, path);
}

bool IsShippedCamFile(const fs::path& path) {
  return !IsUserCamFile(path) && LiesIn(CamHome(), path);
}

std::optional<fs::path> ShippedCounterpart(const fs::path& path) {
  if (!IsUserCamFile(path)) return std::nullopt;
  const fs::path rel = path.lexically_normal().lexically_relative(UserCamHome().lexically_normal());
  const fs::path shipped = CamHome() / rel;
  if (!Exists(shipped)) return std::nullopt;
  return shipped;
}

fs::path CamWrite(std::string_view name) {
  const fs::path home = EnsureUserCamHome();
  const fs::path path = ResolveInside(home, name);
  if (path.has_parent_path() && path.parent_path() != home) {
    if (!StaysInside(home, path.parent_path())) Refuse("Name leaves the user's CAM folder", path);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec)
      throw com::ComError(
          com::E_ACCESSDENIED,
          "Cannot create folder: " + path.parent_path().string() + " (" + ec.message() + ")",
          "files");
  }
  if (!StaysInside(home, path)) Refuse("Name leaves the user's CAM folder", path);
  std::error_code ec;
  fs::remove(MarkerOf(path), ec);
  return path;
}

fs::path UserCamFolder(std::string_view name) {
  const fs::path folder = CamWrite(name);
  std::error_code ec;
  fs::create_directory(folder, ec);
  if (!fs::is_directory(folder, ec)) Refuse("Cannot create folder", folder);
  return folder;
}

std::vector<CamEntry> CamList(std::string_view folder) {
  std::map<std::string, CamEntry> byName;
  const fs::path user = UserPathOf(folder);
  if (!user.empty()) AddEntries(byName, user, true);
  AddEntries(byName, ShippedCamFile(folder), false);
  std::vector<CamEntry> out;
  for (auto& [name, entry] : byName) {
    if (!entry.user && !user.empty() && Exists(MarkerOf(user / name))) continue;
    out.push_back(std::move(entry));
  }
  return out;
}

bool HasShippedCamFile(std::string_view name) {
  return Exists(ShippedCamFile(name));
}

void HideShippedCamFile(std::string_view name) {
  const fs::path path = CamWrite(name);
  WriteFileAtomic(MarkerOf(path), "");
}

bool IsShippedCamFileHidden(std::string_view name) {
  const fs::path user = UserPathOf(name);
  return !user.empty() && Exists(MarkerOf(user));
}

}  // namespace files
