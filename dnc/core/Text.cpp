/*
 * Holds the text rules that the settings readers and the transfer code share: line splitting,
 * number parsing, CR LF joining, ASCII case changes and whole-file access. ReadLines bounds what
 * it keeps of a file, while SplitLines works on bytes already in memory without a length limit.
 * ReadAll and WriteAtomic turn exceptions into a plain result, so callers test the return value
 * instead of catching.
 */
#include "Text.h"

#include <cmath>
#include <fstream>
#include <limits>

#include "Failure.h"
#include "Files.h"

namespace dnc {

std::optional<std::vector<std::string>> ReadLines(const fs::path& path, size_t maxLines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  // Tells whether bytes followed the last LF: "a\n" is one line, "a\nb" is two.
  bool any = false;
  char buf[8192];
  while (lines.size() < maxLines) {
    in.read(buf, sizeof buf);
    std::streamsize n = in.gcount();
    if (n <= 0) break;
    for (std::streamsize i = 0; i < n && lines.size() < maxLines; ++i) {
      char c = buf[i];
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // A moved-from string has unspecified content, so it must be cleared before reuse.
        line.clear();
        any = false;
        continue;
      }
      any = true;
      // Keep one byte more than the limit so a CR before the LF can still be dropped.
      if (line.size() <= kMaxLineBytes) line += c;
    }
  }
  if (any && lines.size() < maxLines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  // A line whose extra byte was no CR still has 4,097 bytes here.
  for (auto& l : lines)
    if (l.size() > kMaxLineBytes) l.resize(kMaxLineBytes);
  return lines;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      // Takes CR LF as one line end; "a\r\rb" still gives an empty line in the middle.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
  }
  // Text that ends with a line end adds no empty last line, and empty input gives no lines.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Blanks are skipped between digits too: " - 1 2.5x" gives -12.5. Exponents are not read, so "1e5"
// is 1.
double Val(std::string_view text) {
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skip();
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0, scale = 0;
  bool point = false;
  for (;; ++i) {
    skip();
    if (i >= text.size()) break;
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (point) {
        scale /= 10;
        value += (c - '0') * scale;
      } else {
        value = value * 10 + (c - '0');
      }
    } else if (c == '.' && !point) {
      point = true;
      scale = 1;
    } else {
      break;
    }
  }
  // A very long run of digits overflows to infinity; the largest double keeps the result finite.
  if (!std::isfinite(value)) value = std::numeric_limits<double>::max();
  return negative ? -value : value;
}

// The limits are compared as doubles before the cast, since casting a double outside the integer's
// range is undefined. 2.5 gives 2 and 3.5 gives 4.
long long ValClamped(std::string_view text, long long lo, long long hi) {
  double v = std::nearbyint(Val(text));  // the default rounding mode rounds half to even
  if (v < static_cast<double>(lo)) return lo;
  if (v > static_cast<double>(hi)) return hi;
  return static_cast<long long>(v);
}

std::string Num(long long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

std::string ToUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return ToUpper(a) == ToUpper(b); }

bool WriteAtomic(const fs::path& path, std::string_view data, std::string* cause) {
  try {
    files::WriteFileAtomic(path, data);
    return true;
  } catch (const std::exception& e) {
    if (cause) *cause = com::FailureOf(e).Text();
    return false;
  }
}

std::optional<std::string> ReadAll(const fs::path& path, size_t maxBytes, std::string* cause) {
  try {
    std::error_code ec;
    // A folder or a missing path ends here, before the read is tried.
    if (!fs::is_regular_file(path, ec)) {
      if (cause) *cause = "no file: " + path.string();
      return std::nullopt;
    }
    return files::ReadFile(path, maxBytes);
  } catch (const std::exception& e) {
    if (cause) *cause = com::FailureOf(e).Text();
    return std::nullopt;
  }
}

std::string CannotWrite(const fs::path& path, const std::string& cause) {
  return "Cannot write file\n" + path.string() + (cause.empty() ? "" : "\n" + cause);
}

}  // namespace dnc
