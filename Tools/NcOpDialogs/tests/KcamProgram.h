#pragma once
// The program `kcam gcode` writes for a saved drawing, run as a process, as a user would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
  std::string cmd =
      std::string("'") + KCAM_EXE + "' gcode '" + drawing.string() + "' -o '" + out.string() + "'";
  if (!control.empty()) cmd += " --control '" + control + "'";
  cmd += " >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return ReadText(out);
}

}  // namespace opdialogs::test
