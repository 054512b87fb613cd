#pragma once
// Runs kcam (or another program of the build) as a child process for the app tests.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Files.h"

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

// Runs a program with the arguments (paths made by the tests, quoted for the shell).
inline Result Execute(const char* exe, const std::string& args) {
  fs::path dir = Scratch();
  fs::path out = dir / "out.txt", err = dir / "err.txt";
  std::string cmd =
      std::string("'") + exe + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
  int rc = std::system(cmd.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, files::ReadFile(out), files::ReadFile(err)};
}

inline Result Kcam(const std::string& args) {
  return Execute(KCAM_EXE, args);
}

inline fs::path Source(const std::string& rel) {
  return fs::path(KCAM_SOURCE_ROOT) / rel;
}

inline std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

}  // namespace kcamtest
