#pragma once
// An INI text held in memory, for a reader or writer that handles many sections at once:
// parsed once and written back once, where an IniFile would read and store the whole file
// for every key. The rules are those of IniFile (see IniFile.h), and the same calls give
// the same bytes: a text read from a file, changed here and written back, equals the file
// the same changes through an IniFile would leave.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace settings {

class IniText {
 public:
  IniText() = default;
  explicit IniText(std::string_view text);
  // The text of a file (empty when it is missing); raises com::ComError when the file exists
  // but cannot be read or is larger than a settings file may be.
  static IniText FromFile(const std::filesystem::path& path);

  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view def = {}) const;
  bool HasSection(std::string_view section) const;
  // How many section headers the text holds (repeated names counted each time).
  size_t SectionCount() const;
  // The entries (key, value) of the first section of that name, in text order.
  std::vector<std::pair<std::string, std::string>> ReadSection(std::string_view section) const;

  // As IniFile::WriteString; raises com::ComError on a name or value no INI line can hold,
  // and the text is then unchanged.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Removes every section of that name; false when there was none.
  bool DeleteSection(std::string_view section);

  std::string Text() const;

 private:
  // A section: its header line and the lines up to the next header. The first block holds
  // the lines before the first header and has no header.
  struct Block {
    bool live = true;
    std::vector<std::string> lines;
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);
  // The first live block of that section, or kNone.
  size_t Find(std::string_view section) const;
  // Whether new lines end in "\r\n": they follow the first line of the text.
  bool Crlf() const;

  std::vector<Block> blocks_{Block{}};
  // Lower-case section name to its live blocks, first first.
  std::unordered_map<std::string, std::vector<size_t>> index_;
  // No live line lies before this block (blocks never come back to life).
  mutable size_t front_ = 0;
  bool bom_ = false;
};

}  // namespace settings
