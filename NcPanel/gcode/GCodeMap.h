#pragma once
// The map of the G-code pane: which lines hold the code of which operation, and the
// reading of a toolpath segment's name ("<last line>:<its code lines>") back into the
// pane line where the segment's code starts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ncpanel {

// One key of the map. A key whose first and last lines are both 0 is a single-line key
// (its line is nSingleLine); any other key is a range key.
struct GCKey {
  int32_t nFirstLine = 0;
  int32_t nLastLine = 0;
  int32_t nSingleLine = 0;
  int32_t nBlockSetID = 0;
  bool operator==(const GCKey&) const = default;
};

class CGCodeMap {
 public:
  // Appends a copy; the index of the new key.
  int32_t Add(const GCKey& key);
  void RemoveAll() { keys_.clear(); }
  // The operation of the first key (in insertion order) that holds the line; 0 for none.
  int32_t GetBlockSetID(int32_t line) const;
  const std::vector<GCKey>& Keys() const { return keys_; }

 private:
  std::vector<GCKey> keys_;
};

// Where the code of a toolpath segment lies in the pane.
struct SegmentLines {
  int32_t firstLine = 0;
  std::string text;  // the segment's code lines, "\n" between them
};
// Reads a segment graphic's name (blanks around it dropped): the decimal number before the
// first ':' is the pane line of the segment's last code line (0 without a ':'), the text
// after it the segment's lines. Nothing for an empty name, or when the text has more line
// breaks than the number (the first line would lie before the pane's start).
std::optional<SegmentLines> ReadSegmentName(std::string_view name);

}  // namespace ncpanel
