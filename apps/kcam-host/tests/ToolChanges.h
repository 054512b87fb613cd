#pragma once
// Where each tool change of a program read back by the interpreter happens: the tool and
// the point (Z, radius) the machine stands at when it takes it, from the interpreter's
// canonical calls.
#include <algorithm>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace hostapp::testing {

struct ToolChange {
  int tool = 0;
  double z = 0, radius = 0;
};

inline std::vector<ToolChange> ToolChangesOfCanon(const std::string& canon) {
  std::vector<ToolChange> changes;
  double z = 0, radius = 0;
  std::istringstream in(canon);
  std::string line;
  const auto numbers = [](const std::string& l) {
    std::vector<double> out;
    std::string inner = l.substr(l.find('(') + 1);
    std::replace(inner.begin(), inner.end(), ',', ' ');
    std::replace(inner.begin(), inner.end(), ')', ' ');
    std::istringstream values(inner);
    values.imbue(std::locale::classic());
    double v;
    while (values >> v) out.push_back(v);
    return out;
  };
  while (std::getline(in, line)) {
    if (line.find("STRAIGHT_TRAVERSE(") != std::string::npos ||
        line.find("STRAIGHT_FEED(") != std::string::npos) {
      const auto a = numbers(line);
      if (a.size() >= 3) radius = a[0], z = a[2];
    } else if (line.find("ARC_FEED(") != std::string::npos) {
      const auto a = numbers(line);
      if (a.size() >= 2) z = a[0], radius = a[1];
    } else if (line.find("CHANGE_TOOL(") != std::string::npos) {
      const auto a = numbers(line);
      if (!a.empty()) changes.push_back({static_cast<int>(a[0]), z, radius});
    }
  }
  return changes;
}

}  // namespace hostapp::testing
