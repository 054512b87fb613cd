#include "ProgramOutput.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "Files.h"

namespace kcamjob {

namespace fs = std::filesystem;

std::optional<std::string> ResolveProgramOutput(const std::string& name, ProgramOutput& target) {
  if (name.empty()) return "no file name";
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) {  // follows links
    if (S_ISDIR(st.st_mode)) return "is a folder";
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      target = {ProgramOutput::Kind::InPlace, name};
      return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) return "is not a regular file, a character device or a named pipe";
    std::error_code ec;
    fs::path file = fs::canonical(name, ec);  // the file a link names, not the link
    if (ec) return ec.message();
    target = {ProgramOutput::Kind::Replace, file};
    return std::nullopt;
  }
  const int err = errno;
  if (err != ENOENT) return std::strerror(err);
  struct stat lst {};
  // A link to nothing: whatever it names is not the user's to create blindly.
  if (::lstat(name.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) return "is a link to a missing file";
  if (name.back() == '/') return "names a folder";
  target = {ProgramOutput::Kind::Replace, name};
  return std::nullopt;
}

void WriteProgramOutput(const ProgramOutput& target, std::string_view text) {
  if (target.kind == ProgramOutput::Kind::Replace) {
    files::WriteFileAtomic(target.path, text);
    return;
  }
  // A reader that goes away fails the write instead of ending kcam.
  std::signal(SIGPIPE, SIG_IGN);
  files::WriteInPlace(target.path, text);
}

}  // namespace kcamjob
