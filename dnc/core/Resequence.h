#pragma once
// Renumbering the N-numbers of a program, GOTO targets included, and the window's
// stored options.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dnc {

namespace fs = std::filesystem;

struct ResequenceOptions {
  std::string increment = "10";
  std::string start = "10";
  std::string maximum;  // empty: no maximum
  bool leadingZeros = true;
  std::string digits = "3";
  int scroll = 3;  // digits = 7 - scroll, scroll held in 1..6
  std::string nCharacter = "N";
  bool addTo = false;
  std::string addText;
  bool tCodes = false, nsOnly = false, comments = false, comments2 = false, blanks = false;
  bool idLine = true, gotos = true, addSpace = true, dynapath = false;
  bool oSameAsN = false, hWithW = false;
};

// "Reseqence data": 21 lines; reading keeps the defaults from the first field that
// cannot be read.
std::string FormatResequenceData(const ResequenceOptions& o);
void ReadResequenceData(const fs::path& path, ResequenceOptions& o);

struct ResequenceError {
  std::string title, text;
};

// Renumbers the lines of a working copy (lines ended by CR LF); the result's lines are
// ended by CR LF. `progress` gets the percentage after each line; returning false
// stops the run (a stop gives an error with an empty text).
std::variant<std::string, ResequenceError> Resequence(
    std::string_view working, const ResequenceOptions& o,
    const std::function<bool(int)>& progress = {});

// The report put before the result in the main window.
std::string ResequenceReport(const fs::path& file, const fs::path& backup);

}  // namespace dnc
