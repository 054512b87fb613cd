#pragma once
// The program `kcam gcode` writes for a saved drawing, run as a process, as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RunProgram.h"

namespace opdialogs::test {

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// `control` empty: the drawing's own machine.
inline std::string Program(const std::filesystem::path& drawing, const std::string& control = {}) {
  const std::filesystem::path out = drawing.parent_path() / "program.nc";
  std::vector<std::string> argv{KCAM_EXE, "gcode", drawing.string(), "-o", out.string()};
  if (!control.empty()) argv.insert(argv.end(), {"--control", control});
  const testrun::Result r = testrun::Run(argv);
  EXPECT_EQ(r.status, 0) << r.err;
  return ReadText(out);
}

}  // namespace opdialogs::test
