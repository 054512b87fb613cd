#pragma once
// Texts of the components by number, localised through per-component tables.
// Each component registers its compiled-in table (number -> UTF-8 text) once, from its
// registration function; a language file in the CAM folder, "Lang/<component>.lng",
// overrides single entries:
//
//   ; comment
//   104=Current Tool -\tis shown with a tab\nand a second line
//
// (one "number=text" per line; "\n", "\t" and "\\" stand for a line break, a tab and a
// backslash; malformed lines are skipped). Component names compare case-insensitively
// and a trailing ".dll" is ignored, so "NcBoringCmd.dll" and "NcBoringCmd" are one.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lingo {

struct Entry {
  int32_t id;
  const char* text;
};

// Adds (or replaces) entries of a component's table. Thread-safe.
void RegisterStrings(std::string_view component, std::initializer_list<Entry> entries);
void RegisterStrings(std::string_view component, const Entry* entries, size_t count);

// The text of a number: the language file's entry, else the compiled-in one, else a
// visible placeholder such as "<NcPostApi #42>" (never an empty text).
std::string LoadLangString(std::string_view component, int32_t id);
// The same without the placeholder: nothing when neither the language file nor the
// table has the number (for callers with a fallback text or their own error).
std::optional<std::string> TryLoadLangString(std::string_view component, int32_t id);

// The placeholder for a missing text.
std::string Placeholder(std::string_view component, int32_t id);

// One compiled-in text of a registered table.
struct RegisteredText {
  std::string component;  // as its key: lower case, no ".dll"
  int32_t id;
  std::string text;
};
// Every compiled-in text registered so far, by component and number (for checks over all
// the texts a user can be shown).
std::vector<RegisteredText> RegisteredTexts();

// Language files are read once per file; this forgets them so they are read again.
void ReloadLanguageFiles();

// ---- printf-style texts ------------------------------------------------------------------
// One argument of Format: a text, an integer or a floating-point number.
class Arg {
 public:
  Arg(std::string_view s) : kind_(Kind::Text), text_(s) {}
  Arg(const std::string& s) : kind_(Kind::Text), text_(s) {}
  Arg(const char* s) : kind_(Kind::Text), text_(s ? s : "") {}
  template <class T>
  requires std::is_integral_v<T> Arg(T v) : kind_(Kind::Int), int_(static_cast<int64_t>(v)) {}
  template <class T>
  requires std::is_floating_point_v<T> Arg(T v)
      : kind_(Kind::Real), real_(static_cast<double>(v)) {}

  enum class Kind { Text, Int, Real };
  Kind GetKind() const noexcept { return kind_; }
  const std::string& Text() const noexcept { return text_; }
  int64_t Int() const noexcept { return int_; }
  double Real() const noexcept { return real_; }

 private:
  Kind kind_;
  std::string text_;
  int64_t int_ = 0;
  double real_ = 0;
};

// Formats a printf-style text ("%s", "%d", "%i", "%u", "%x", "%c", "%f", "%g", "%e",
// "%%", with flags, width and precision). The text may come from a language file, so
// it is never trusted: an argument of another kind is converted, a missing argument
// leaves the conversion as written, extra arguments are ignored, "%n" and "%p" are
// written as they stand.
std::string FormatArgs(std::string_view format, const std::vector<Arg>& args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  return FormatArgs(format, std::vector<Arg>{Arg(args)...});
}

// LoadLangString followed by Format.
template <class... Args>
std::string FormatLangString(std::string_view component, int32_t id, const Args&... args) {
  return FormatArgs(LoadLangString(component, id), std::vector<Arg>{Arg(args)...});
}

}  // namespace lingo
