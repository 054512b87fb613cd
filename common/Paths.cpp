// Folders of the dialogs.
#include "Paths.h"
#include "ErrorRecord.h"

#include <filesystem>
#include <system_error>

#include "Application.h"
#include "CamFolders.h"
#include "ComError.h"
#include "CommonStrings.h"
#include "FileInfo.h"
#include "Files.h"
#include "MessageSink.h"
#include "Numbers.h"

namespace common {

namespace fs = std::filesystem;

namespace {

// A non-empty folder text ends with '/' (trailing blanks trimmed first).
std::string WithTrailingSlash(std::string_view folder) {
  while (!folder.empty() && std::isspace(static_cast<unsigned char>(folder.back())))
    folder.remove_suffix(1);
  std::string s(folder);
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

// Whether a file or folder of that name exists; a last part with '*' or '?' matches
// the entries of its folder, as a file search would.
bool NameExists(std::string_view path) {
  std::error_code ec;
  const fs::path p{std::string(path)};
  const std::string last = p.filename().string();
  if (last.find_first_of("*?") == std::string::npos) return fs::exists(p, ec);
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (MatchesMask(last, it->path().filename().string())) return true;
  return false;
}

bool IsDir(const std::string& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec);
}

void Warn(int textId, const std::string& folder, ui::Buttons buttons, int* answer = nullptr) {
  std::string text, caption;
  FormatCommonString(text, textId, folder);
  LoadCommonString(caption, 57353);
  const int a = ui::MessageBox(text, caption, buttons, ui::Icon::Warning);
  if (answer) *answer = a;
}

// Makes the folder level by level; a level that cannot be made is told to the user.
bool MakeLevels(const std::string& folder) {
  std::vector<std::string> tokens;
  if (FillTokenArray(folder, &tokens, "/") == 0) return false;
  std::string running = folder.front() == '/' ? "/" : "";
  for (const std::string& token : tokens) {
    running += token + "/";
    if (IsDir(folder)) break;
    std::error_code ec;
    fs::create_directory(running, ec);
    // Something of that name already there counts as made, as the platform reports it;
    // the next level then fails if it is not a folder.
    if (ec && ec != std::errc::file_exists) {
      Warn(57355, running, ui::Buttons::OK);
      return false;
    }
  }
  return IsDir(folder);
}

}  // namespace

std::string GetPath(std::string_view path) {
  // A path that ends with '/' names a folder as folder texts do: it is its own folder
  // (a file search would not find it, so it comes back as it is).
  if (!path.empty() && path.back() != '/' && NameExists(path)) {
    const size_t slash = path.rfind('/');
    return WithTrailingSlash(slash == std::string_view::npos ? std::string_view()
                                                             : path.substr(0, slash + 1));
  }
  return WithTrailingSlash(path);
}

int CreateDir(const std::string& folder, BOOL showMessage) {
  std::error_code ec;
  if (!folder.empty()) {
    fs::create_directory(folder, ec);  // no error when the folder is already there
    if (!ec || ec == std::errc::file_exists) return 0;
  }
  if (showMessage) {
    std::string text;
    FormatCommonString(text, 57357, folder);
    ui::MessageBox(text, {}, ui::Buttons::OK);
  }
  return kCannotMake;
}

BOOL IsPathValid(std::string_view path, BOOL ask, BOOL create) {
  const std::string folder = GetPath(path);
  if (folder.empty()) return 0;
  if (IsDir(folder)) return 1;
  bool make = !ask && create;
  if (ask) {
    if (create) {
      int answer = 0;
      Warn(57352, folder, ui::Buttons::YesNo, &answer);
      make = answer == ui::IDYES;
    } else {
      Warn(57354, folder, ui::Buttons::OK);
    }
  }
  return make && MakeLevels(folder) ? 1 : 0;
}

std::string GetCAMFolder() {
  return WithTrailingSlash(files::CamHome().string());
}

std::string GetUserCAMFolder(std::string_view name) {
  try {
    return WithTrailingSlash(files::UserCamFolder(name).string());
  } catch (const com::ComError& e) {
    // A user's folder that cannot be made, for the file dialogs' start folder only: the
    // shipped folder is offered, and a file written there fails with its own cause when it
    // is read-only. Any other failure raises.
    if (e.Hr() != com::E_ACCESSDENIED) throw;
    return WithTrailingSlash(files::ShippedCamFile(name).string());
  }
}

std::string GetWfINIPath() {
  try {
    if (!host::Application::Instance()) return {};
    return (files::ConfigDir() / "kcam-host.ini").string();
  } catch (const com::ComError& e) {
    // No configuration folder: no INI file either, and why in the error record.
    return AnswerWithCause(e, std::string());
  }
}

}  // namespace common
