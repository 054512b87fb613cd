/*
 * Turns received text into files on disk: SplitPrograms only computes paths and contents, and
 * ReplaceWithBackup does the writing. FolderWritable lets a caller test the folder beforehand.
 * Write failures leave ReplaceWithBackup as exceptions, so its callers must catch them.
 */
#include "Store.h"

#include <unistd.h>

#include <unordered_map>
#include <unordered_set>

#include "ComError.h"
#include "Files.h"
#include "Text.h"

namespace dnc {

fs::path BackupName(const fs::path& file) {
  std::string name = file.filename().string();
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return file.parent_path() / (name + ".bak");
}

void ReplaceWithBackup(const fs::path& target, std::string_view data, bool keepBackup) {
  std::error_code ec;
  if (keepBackup && fs::exists(target, ec)) {
    // The backup is complete before the target is touched; an exception here leaves the target as
    // it was.
    std::string old = files::ReadFile(target);
    files::WriteFileAtomic(BackupName(target), old);
  }
  files::WriteFileAtomic(target, data);
}

std::vector<ProgramFile> SplitPrograms(std::string_view text, const fs::path& target) {
  // Element 0 gathers what precedes the first program start and is used only when no start
  // follows.
  std::vector<std::string> programs(1);
  for (const std::string& line : SplitLines(text)) {
    if (!line.empty() && (line[0] == 'O' || line[0] == ':')) programs.emplace_back();
    programs.back() += line + "\r\n";
  }
  std::vector<ProgramFile> out;
  if (programs.size() == 1) {
    out.push_back({target, programs[0] + "\r\n"});
    return out;
  }
  std::unordered_set<std::string> used;
  // The last suffix given to each name: a run of programs with one number goes on from it
  // instead of trying " (2)", " (3)" ... again for every one.
  std::unordered_map<std::string, int> lastSuffix;
  for (size_t i = 1; i < programs.size(); ++i) {
    const std::string& p = programs[i];
    size_t lineEnd = p.find("\r\n");
    std::string first = p.substr(0, lineEnd);
    long long number = 0;
    // Looks at no more than eight characters after the start character, blanks included, so number
    // cannot overflow. "O0012 (X)" gives 12 and, with Num's blank, the name "part.nc O 12".
    for (size_t k = 1; k < first.size() && k < 9; ++k) {
      char c = first[k];
      if (c == ' ') continue;
      if (c < '0' || c > '9') break;
      number = number * 10 + (c - '0');
    }
    std::string base = target.filename().string() + " O" + Num(number);
    std::string name = base;
    if (!used.insert(name).second) {
      // Starting at 1 makes the first repeat " (2)".
      int& n = lastSuffix.try_emplace(base, 1).first->second;
      do name = base + " (" + std::to_string(++n) + ")";
      while (!used.insert(name).second);
    }
    out.push_back({target.parent_path() / name, p + "\r\n"});
  }
  return out;
}

bool FolderWritable(const fs::path& folder) {
  std::string templ = (folder / ".kcam-write-test-XXXXXX").string();
  // mkstemp writes the real name into templ, which unlink needs afterwards.
  int fd = ::mkstemp(templ.data());
  if (fd < 0) return false;
  // Writing bytes also catches a folder where a file can be created but not filled.
  bool ok = ::write(fd, " \r\n", 3) == 3;
  ::close(fd);
  ::unlink(templ.c_str());
  return ok;
}

}  // namespace dnc
