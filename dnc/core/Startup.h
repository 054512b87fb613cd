#pragma once
// The sender's own settings files read at start-up: the current machine, the file
// dialog's folder and file types, and the command line.
#include <filesystem>
#include <string>
#include <vector>

namespace dnc {

namespace fs = std::filesystem;

struct CurrentMachine {
  int IO_device = 0;
  std::string IO_device_name = "(default)";
};

// "Feedlink Lite settings": two lines.
std::string FormatFeedlinkSettings(const CurrentMachine& m);
CurrentMachine ReadFeedlinkSettings(const fs::path& path);

struct FileDialogSettings {
  std::string default_path;
  std::string file_types;
  std::string default_file_type;
  int filterIndex = 0;
  bool filterSet = false;  // lines 1 to 3 of "default file types" were read
  int Add_extension = 0;
};

// "default directories" (6 lines) and "default file types" (4 lines).
std::string FormatDefaultDirectories(const std::string& path);
std::string FormatDefaultFileTypes(const FileDialogSettings& s);
void ReadFileDialogSettings(const fs::path& folder, FileDialogSettings& s);

// The filter text of a list of patterns, and the patterns of a filter text.
std::string FilterText(const std::vector<std::string>& patterns);
std::vector<std::string> FilterPatterns(const std::string& filter);

struct CommandLine {
  bool present = false;
  int event = 0;
  std::string filename, machine;
};

// The arguments joined by single blanks, split at the first and second "|".
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace dnc
