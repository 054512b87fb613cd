#pragma once
// An INI file read and written with the Windows private-profile rules:
//  - section and key names compare case-insensitively (ASCII) and are trimmed;
//  - a value is the text after the first '=', trimmed, with one pair of enclosing
//    double or single quotes removed;
//  - the first of repeated sections or keys wins;
//  - a missing section or key gives the caller's default;
//  - GetInt reads the leading decimal integer (sign allowed); a value that does not
//    start with a number gives 0, a missing key the default.
// Comment lines (';' or '#'), blank lines and lines that are not entries are kept as
// they are when the file is written back. The file is re-read when it has been
// replaced since it was last read (by another object or process), and every change is
// written atomically (a temporary file renamed over it); a failed write raises
// com::ComError and leaves the file as it was.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace settings {

class IniFile {
 public:
  explicit IniFile(std::filesystem::path path);
  ~IniFile();
  IniFile(IniFile&&) noexcept;
  IniFile& operator=(IniFile&&) noexcept;

  const std::filesystem::path& Path() const noexcept { return path_; }

  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view def = {}) const;
  int32_t GetInt(std::string_view section, std::string_view key, int32_t def = 0) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;

  // Section names and, for one section, its entries (key, value) in file order.
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;
  std::vector<std::pair<std::string, std::string>> ReadSection(std::string_view section) const;

  // Writes add the section (at the end of the file) and the key (at the end of the
  // section) when they are missing, and replace the first entry otherwise.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInt(std::string_view section, std::string_view key, int32_t value);
  // Replaces the whole contents of a section by the given entries.
  void WriteSection(std::string_view section,
                    const std::vector<std::pair<std::string, std::string>>& entries);
  // Removal; false when there was nothing to remove (the file is then not written).
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

 private:
  struct State;
  std::filesystem::path path_;
  std::unique_ptr<State> state_;
};

}  // namespace settings
