// The tool-set files of the setup sheet: the checked read and the one-step write.
#include "ToolSetFile.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "IniText.h"

namespace opdialogs {

namespace fs = std::filesystem;

namespace {

// Files beyond these sizes are no tool sets of this program.
constexpr std::uintmax_t kMaxFileSize = 16u << 20;
constexpr size_t kMaxLine = 65536;
constexpr long long kMaxTools = 100000;

std::optional<long long> Number(const std::string& text) {
  long long n = 0;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, n);
  if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return n;
}

// Whether nobody may write the file or folder (its permission bits, which hold for every
// user alike).
bool ReadOnly(const fs::path& p) {
  std::error_code ec;
  const auto perms = fs::status(p, ec).permissions();
  if (ec) return false;
  return (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) ==
         fs::perms::none;
}

}  // namespace

bool ReadToolSetFile(const std::string& path, nctooldbui::CCAMToolSetInfo& set,
                     std::string& reason) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) {
    reason = ec.message();
    return false;
  }
  if (size > kMaxFileSize) {
    reason = "the file is too large for a tool set";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (!in) {
    reason = "the file cannot be read";
    return false;
  }
  const std::string text = buffer.str();
  if (text.find('\0') != std::string::npos) {
    reason = "the file is no text file";
    return false;
  }
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end - start > kMaxLine) {
      reason = "a line of the file is longer than " + std::to_string(kMaxLine) + " characters";
      return false;
    }
    // A carriage return ends a line only just before its line feed; one inside a line could
    // not be written back.
    const size_t cr = std::string_view(text).substr(start, end - start).find('\r');
    if (cr != std::string_view::npos && start + cr + 1 < end) {
      reason = "a line of the file holds a carriage return inside it";
      return false;
    }
    start = end + 1;
  }
  // One parse of the text for every check (a lookup per key in the file would read it again
  // for each).
  const settings::IniText ini(text);
  const auto count = Number(ini.GetString("ToolSet", "ToolsCount"));
  if (!count) {
    reason = "the file holds no tool count";
    return false;
  }
  if (*count < 0 || *count > kMaxTools) {
    reason = "the tool count " + std::to_string(*count) + " is out of range";
    return false;
  }
  // Every tool section must be whole: its keys and each of its properties.
  for (long long i = 1; i <= *count; ++i) {
    const std::string section = "ToolSet_Tool_" + std::to_string(i);
    const auto props = Number(ini.GetString(section, "PropsCount"));
    const bool whole = !ini.GetString(section, "DBToolID").empty() && props && *props >= 0 &&
                       (*props == 0 || !ini.GetString(section, "P" + std::to_string(*props)).empty());
    if (!whole) {
      reason = "tool " + std::to_string(i) + " of " + std::to_string(*count) +
               " is missing or cut short";
      return false;
    }
  }
  auto read = NewToolSetRecord();
  if (!read.ReadToolSet(path, nullptr)) {
    reason = "the file is damaged: " + read.failure;
    return false;
  }
  if (static_cast<long long>(read.tools.size()) != *count) {
    reason = "the file is damaged";
    return false;
  }
  // Only a whole set replaces the tools.
  set.tools = std::move(read.tools);
  set.PartName = read.PartName;
  set.file = path;
  set.drawingUnits = read.drawingUnits;
  return true;
}

bool WriteToolSetFileInUnits(const std::string& path, nctooldbui::CCAMToolSetInfo& set,
                             int32_t drawingUnits, std::string& reason) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    reason = "the folder does not exist";
    return false;
  }
  if (ReadOnly(folder)) {
    reason = "the folder is read-only";
    return false;
  }
  if (fs::exists(target, ec) && ReadOnly(target)) {
    reason = "the file is read-only";
    return false;
  }
  set.drawingUnits = drawingUnits;
  const std::string before = set.file;
  if (!set.WriteToolSet(path, nullptr, 1, 1)) {
    set.file = before;
    reason = "the file could not be written: " + set.failure;
    return false;
  }
  return true;
}

}  // namespace opdialogs
