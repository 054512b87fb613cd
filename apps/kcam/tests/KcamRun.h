#pragma once
// Runs kcam (or another program of the build) as a child process for the app tests.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Files.h"
#include "RunProgram.h"

namespace kcamtest {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out, err;
};

// The test process's scratch folder, removed when the process ends.
inline fs::path Scratch() {
  struct Folder {
    fs::path dir = fs::temp_directory_path() / ("kcam-app-" + std::to_string(::getpid()));
    ~Folder() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  };
  static Folder folder;
  fs::create_directories(folder.dir);
  return folder.dir;
}

// Runs a program with the arguments, the words of `args` (testrun::Words: a path made by
// the tests is written with Quote), without a shell.
inline Result Execute(const char* exe, const std::string& args) {
  const testrun::Result r = testrun::RunLine(exe, args);
  return {r.status, r.out, r.err};
}

inline Result Kcam(const std::string& args) {
  return Execute(KCAM_EXE, args);
}

inline fs::path Source(const std::string& rel) {
  return fs::path(KCAM_SOURCE_ROOT) / rel;
}

inline std::string Quote(const fs::path& p) {
  return testrun::Quote(p.string());
}

}  // namespace kcamtest
