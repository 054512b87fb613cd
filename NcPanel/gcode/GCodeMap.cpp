#include "GCodeMap.h"

#include <algorithm>
#include <cctype>

namespace ncpanel {

int32_t CGCodeMap::Add(const GCKey& key) {
  keys_.push_back(key);
  return static_cast<int32_t>(keys_.size()) - 1;
}

int32_t CGCodeMap::GetBlockSetID(int32_t line) const {
  for (const GCKey& key : keys_) {
    const bool single = key.nFirstLine == 0 && key.nLastLine == 0;
    const bool holds = single ? line == 0 : key.nFirstLine <= line && line <= key.nLastLine;
    if (holds) return key.nBlockSetID;
  }
  return 0;
}

namespace {

// "<digits>:" at the start of a line: the number and the rest of the line.
std::optional<std::pair<int64_t, std::string_view>> IndexedLine(std::string_view line) {
  size_t i = 0;
  int64_t number = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
    number = number * 10 + (line[i++] - '0');
    if (number > INT32_MAX) return std::nullopt;
  }
  if (i == 0 || i >= line.size() || line[i] != ':') return std::nullopt;
  return std::make_pair(number, line.substr(i + 1));
}

// The generator's per-line form: every line "<its pane line>:<code>", the lines following
// each other. The first line and the code without the numbers.
std::optional<SegmentLines> ReadIndexedLines(std::string_view name) {
  SegmentLines lines;
  int64_t expected = -1;
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t end = name.find('\n', pos);
    if (end == std::string_view::npos) end = name.size();
    std::string_view line = name.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto indexed = IndexedLine(line);
    if (!indexed || (expected >= 0 && indexed->first != expected)) return std::nullopt;
    if (expected < 0) {
      lines.firstLine = static_cast<int32_t>(indexed->first);
    } else {
      lines.text += '\n';
    }
    lines.text += indexed->second;
    expected = indexed->first + 1;
    pos = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<SegmentLines> ReadSegmentName(std::string_view name) {
  auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  if (name.empty()) return std::nullopt;
  if (name.find('\n') != std::string_view::npos)
    if (auto lines = ReadIndexedLines(name)) return lines;
  int64_t last = 0;
  SegmentLines lines;
  const size_t colon = name.find(':');
  if (colon != std::string_view::npos) {
    // The decimal value of the leading digits, as the number was written; a name whose
    // number is absurd selects nothing rather than wrapping round.
    std::string_view number = name.substr(0, colon);
    size_t i = 0;
    while (i < number.size() && std::isspace(static_cast<unsigned char>(number[i]))) ++i;
    bool negative = false;
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) negative = number[i++] == '-';
    for (; i < number.size() && std::isdigit(static_cast<unsigned char>(number[i])); ++i) {
      last = last * 10 + (number[i] - '0');
      if (last > INT32_MAX) return std::nullopt;
    }
    if (negative) last = -last;
    lines.text = std::string(name.substr(colon + 1));
  }
  const int64_t breaks = std::count(lines.text.begin(), lines.text.end(), '\n');
  const int64_t first = last - breaks;
  if (first < 0) return std::nullopt;
  lines.firstLine = static_cast<int32_t>(first);
  return lines;
}

}  // namespace ncpanel
