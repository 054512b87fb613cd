#pragma once
// A program read in order and tracked modally: every motion block with its motion code, where
// it ends and an arc's centre (I and J taken from where the block starts). Header only.
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace machining {

struct Motion {
  int g = -1;
  double x = 0, y = 0, z = 0, cx = 0, cy = 0;
  std::string line;
};

// The motion blocks of a program in order; `numbers` gets every N word.
inline std::vector<Motion> ReadModally(const std::string& program, std::vector<int>& numbers) {
  static const std::regex word(R"(([GXYZIJN])(-?[0-9.]+))");
  std::vector<Motion> out;
  Motion at;
  std::istringstream lines(program);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '(' || line[0] == '%') continue;
    Motion next = at;
    double i = 0, j = 0;
    bool moves = false;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator();
         ++it) {
      const char w = (*it)[1].str()[0];
      const double v = std::stod((*it)[2]);
      switch (w) {
        case 'N': numbers.push_back(static_cast<int>(v)); break;
        case 'G':
          if (v == 0 || v == 1 || v == 2 || v == 3) next.g = static_cast<int>(v);
          break;
        case 'X': next.x = v; moves = true; break;
        case 'Y': next.y = v; moves = true; break;
        case 'Z': next.z = v; moves = true; break;
        case 'I': i = v; break;
        case 'J': j = v; break;
      }
    }
    if (!moves || next.g < 0) {
      at.g = next.g;
      continue;
    }
    next.cx = at.x + i;
    next.cy = at.y + j;
    next.line = line;
    out.push_back(next);
    at = next;
  }
  return out;
}

}  // namespace machining
