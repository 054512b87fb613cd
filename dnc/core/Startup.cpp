/*
 * Converts the current machine, the file dialog settings, filter texts and the command line
 * between text and structs. The formatters build on JoinCrLf and Num; the readers take a fixed
 * number of lines through ReadLines and change a field only when its line exists, so a missing or
 * short file keeps the defaults or the caller's values. The blank Num puts before a number does no
 * harm on reading, because Val skips blanks.
 */
#include "Startup.h"

#include "Device.h"
#include "Text.h"

namespace dnc {

std::string FormatFeedlinkSettings(const CurrentMachine& m) {
  return JoinCrLf({Num(m.IO_device), m.IO_device_name});
}

CurrentMachine ReadFeedlinkSettings(const fs::path& path) {
  CurrentMachine m;
  auto lines = ReadLines(path, 2);
  if (!lines) return m;
  // Text without a number gives 0, and 20000 gives 10000.
  if (lines->size() >= 1) m.IO_device = static_cast<int>(ValClamped((*lines)[0], 0, 10000));
  // A name that could not end a file name would lead outside the folder: keep the default.
  if (lines->size() >= 2 && ValidMachineName((*lines)[1])) m.IO_device_name = (*lines)[1];
  return m;
}

std::string FormatDefaultDirectories(const std::string& path) {
  return JoinCrLf({path, "", "", " 0 ", "", ""});
}

std::string FormatDefaultFileTypes(const FileDialogSettings& s) {
  return JoinCrLf({s.file_types, s.default_file_type, Num(s.filterIndex), Num(s.Add_extension)});
}

void ReadFileDialogSettings(const fs::path& folder, FileDialogSettings& s) {
  if (auto dirs = ReadLines(folder / "default directories", 6); dirs && !dirs->empty())
    s.default_path = (*dirs)[0];
  auto types = ReadLines(folder / "default file types", 4);
  if (!types) return;
  const auto& t = *types;
  if (t.size() >= 1) s.file_types = t[0];
  if (t.size() >= 2) s.default_file_type = t[1];
  if (t.size() >= 3) {
    s.filterIndex = static_cast<int>(ValClamped(t[2], -32768, 32767));
    s.filterSet = true;
  }
  // Any nonzero number counts as set, so "-1" is stored as 1.
  if (t.size() >= 4) s.Add_extension = Val(t[3]) != 0 ? 1 : 0;
}

// Matching ignores case, but an unknown pattern keeps its own spelling. Each entry ends with a
// bar, which FilterPatterns needs: it drops text after the last bar.
std::string FilterText(const std::vector<std::string>& patterns) {
  std::string out;
  for (const auto& e : patterns) {
    std::string u = ToUpper(e);
    if (u == "*.*") out += "All files (*.*)|*.*|";
    else if (u == "PROG*") out += "Tornex/Feedlink files (PROG*)|PROG*|";
    else if (u == ".TXT") out += "Text files (*.TXT)|*.TXT|";
    else if (u == ".NC") out += ".NC files (.NC)|*.NC|";
    else if (u == ".PRO") out += ".PRO files (.PRO)|*.PRO|";
    else out += e + " files|" + e + "|";
  }
  return out;
}

std::vector<std::string> FilterPatterns(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar; (bar = filter.find('|', start)) != std::string::npos; start = bar + 1)
    parts.push_back(filter.substr(start, bar - start));
  std::vector<std::string> patterns;
  // Labels and patterns alternate: "A|*.a|B|*.b|" gives four parts, and the odd indexes hold "*.a"
  // and "*.b".
  for (size_t i = 1; i < parts.size(); i += 2) patterns.push_back(parts[i]);
  return patterns;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  std::string text;
  for (size_t i = 0; i < args.size(); ++i) text += (i ? " " : "") + args[i];
  if (text.empty()) return c;
  c.present = true;
  size_t bar = text.find('|');
  if (bar == std::string::npos) return c;
  double event = Val(std::string_view(text).substr(0, bar));
  // Out of range gives 0, not the nearest limit: "40000|x" has event 0.
  c.event = event >= -32768 && event <= 32767 ? static_cast<int>(ValClamped(text.substr(0, bar), -32768, 32767)) : 0;
  size_t second = text.find('|', bar + 1);
  if (second == std::string::npos) {
    c.filename = text.substr(bar + 1);
  } else {
    c.filename = text.substr(bar + 1, second - bar - 1);
    // Later bars stay in the name: "7|a.nc|M1|x" gives machine "M1|x".
    c.machine = text.substr(second + 1);
  }
  return c;
}

}  // namespace dnc
