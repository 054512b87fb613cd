// RFC 4180 reader (see Csv.h).
#include "Csv.h"

#include <stdexcept>

namespace nctooldb {

// Reads the text in one pass, building a record field by field and noting for each field whether
// it was quoted. Line breaks inside quotes advance the line count without ending the record, so
// later records still report their true line.
std::vector<CsvRecord> ParseCsv(std::string_view text) {
  std::vector<CsvRecord> out;
  size_t i = 0, n = text.size();
  int line = 1;
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first field.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < n) {
    CsvRecord rec;
    rec.line = line;
    for (;;) {
      std::string field;
      bool quoted = false;
      if (i < n && text[i] == '"') {
        quoted = true;
        ++i;
        for (;;) {
          if (i >= n)
            throw std::runtime_error("line " + std::to_string(rec.line) + ": unterminated quote");
          char c = text[i++];
          if (c == '"') {
            // Two quotes in a row are one quote character; a single one closes the field.
            if (i < n && text[i] == '"') {
              field += '"';
              ++i;
            } else {
              break;
            }
          } else {
            if (c == '\n') ++line;
            field += c;
          }
        }
        if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
          throw std::runtime_error("line " + std::to_string(line) + ": text after a closing quote");
      } else {
        while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
          if (text[i] == '"')
            throw std::runtime_error("line " + std::to_string(line) +
                                     ": a quote inside an unquoted field");
          field += text[i++];
        }
      }
      rec.fields.push_back(std::move(field));
      rec.quoted.push_back(quoted);
      if (i < n && text[i] == ',') {
        ++i;
        continue;
      }
      break;
    }
    // Takes CR, LF or CR LF as one line end, so the count rises once.
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
    ++line;
    // A blank line is no record.
    if (!(rec.fields.size() == 1 && rec.fields[0].empty() && !rec.quoted[0]))
      out.push_back(std::move(rec));
  }
  return out;
}

}  // namespace nctooldb
