#pragma once
// Test helpers of the G-code library: a private configuration folder for the trace file
// and a private copy of the CAM folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Jabber.h"

namespace testsupport {

namespace fs = std::filesystem;

inline fs::path MakeTempFolder(const std::string& tag) {
  fs::path base = fs::temp_directory_path() / ("kcam-gcode-" + tag + "-XXXXXX");
  std::string tmpl = base.string();
  char* made = mkdtemp(tmpl.data());
  return made ? fs::path(made) : base;
}

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Points KCAM_CONFIG_DIR at a fresh folder for the lifetime of the object, with a fresh
// trace state, so the trace file of one test is its own.
class TraceFolder {
 public:
  TraceFolder() : folder_(MakeTempFolder("cfg")) {
    const char* old = std::getenv("KCAM_CONFIG_DIR");
    if (old) old_ = old, hadOld_ = true;
    setenv("KCAM_CONFIG_DIR", folder_.c_str(), 1);
    CJabber::ResetTraceState();
  }
  ~TraceFolder() {
    CJabber::ResetTraceState();
    if (hadOld_)
      setenv("KCAM_CONFIG_DIR", old_.c_str(), 1);
    else
      unsetenv("KCAM_CONFIG_DIR");
    std::error_code ec;
    fs::permissions(folder_, fs::perms::owner_all, ec);
    fs::remove_all(folder_, ec);
  }
  const fs::path& Folder() const { return folder_; }
  std::string Text() const { return ReadText(folder_ / "jabber.out"); }

 private:
  fs::path folder_;
  std::string old_;
  bool hadOld_ = false;
};

}  // namespace testsupport
