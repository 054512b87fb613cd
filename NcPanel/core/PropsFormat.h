#pragma once
// The property display format: which properties a part or an operation lists in the
// palette, in which order and under which names. The file ("CAMPropsFormat.cam" in the
// CAM folder's Palettes) is an INI file with Windows profile rules:
//
//   [<type> Properties]                 Count, 1 ... Count: "KEY" or "KEY UI:Display_Name"
//   [<type> Subtypes]                   Count, 1 ... Count: a property whose value picks ...
//   [<type> <key>=<value> Properties]   ... further entries after the general ones
//
// The file is read once per palette load into a PropertyFormat, which every node object
// then asks; a file that is missing, unreadable or not text lists nothing, and the reason
// is reported once. Counts are trusted only as far as entries exist; values are cut at
// 1023 characters and lines at their first NUL byte.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ncpanel {

// One listed property: its key on the graphic and its display name.
struct FormatEntry {
  std::string key;
  std::string uiName;
  bool operator==(const FormatEntry&) const = default;
};

class PropertyFormat {
 public:
  PropertyFormat() = default;

  // Reads the file. False (the format then lists nothing) with Problem() set when the
  // file is missing, a folder, unreadable, too large or not text. True with Problem()
  // set when something was cut or a count overstates its entries.
  bool Load(const std::filesystem::path& path);
  // Reads text already in memory (the fuzz target and tests).
  bool Parse(std::string_view text);

  const std::string& Problem() const { return problem_; }
  const std::filesystem::path& Path() const { return path_; }

  // The entries of one Properties section, in file order.
  std::vector<FormatEntry> SectionEntries(std::string_view section) const;
  // The properties of a node of this type: the general section, then the subtype
  // sections in the order of the Subtypes entries. `valueOf` gives a property's value as
  // text, or nothing when the graphic lacks the property (then no section is added).
  std::vector<FormatEntry> EntriesFor(
      std::string_view type,
      const std::function<std::optional<std::string>(std::string_view key)>& valueOf) const;

  // The value of a key, or nothing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // The name a property of that key is listed under in any Properties section (the first
  // listing wins; keys compare case-insensitively), or nothing when none lists it.
  std::optional<std::string> DisplayName(std::string_view key) const;

 private:
  // The numbered entries of a section (1 ... Count, ending at the first missing one).
  std::vector<std::string> Numbered(std::string_view section) const;
  // Keeps the first problem found.
  void Note(const std::string& problem);

  using Section = std::map<std::string, std::string>;  // lower-case key -> value
  std::map<std::string, Section> sections_;            // lower-case name -> entries
  std::filesystem::path path_;
  std::string problem_;
};

// Splits "KEY UI:Display_Name" (or a bare key, shown without "CAM_").
FormatEntry SplitFormatEntry(std::string_view entry);

// The shipped file's place: <CAM folder>/Palettes/CAMPropsFormat.cam.
std::filesystem::path DefaultFormatPath();

// Reads the format for one palette load; a problem is reported once, on standard error
// and through the status callback when one is given:
// "Property display format "<path>" cannot be read: <reason>".
PropertyFormat LoadPropertyFormat(const std::filesystem::path& path,
                                  const std::function<void(const std::string&)>& status = {});

}  // namespace ncpanel
