#pragma once
// A reader of RFC 4180 text: fields separated by commas, quoted fields may hold commas,
// line breaks and doubled quotes. Each record keeps the line number it starts on, so that
// a bad value can be reported by file and line.
#include <string>
#include <string_view>
#include <vector>

namespace nctooldb {

struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;
  // Whether each field was quoted: an unquoted empty field is NULL, a quoted one is "".
  std::vector<bool> quoted;
};

// Parses the whole text. An unterminated quote or text after a closing quote throws
// std::runtime_error with "line N: reason".
std::vector<CsvRecord> ParseCsv(std::string_view text);

}  // namespace nctooldb
