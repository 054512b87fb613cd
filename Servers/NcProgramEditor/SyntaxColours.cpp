#include "SyntaxColours.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace nceditor {

const std::array<const char*, kClassCount> kClassEntries = {
    "m_clrGCUnknown",  "m_clrGCError",     "m_clrGCGCode",  "m_clrGCMCode",
    "m_clrGCGeometry", "m_clrGCParameter", "m_clrGCComment"};

namespace {

// The length in bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte,
// so a broken text still advances).
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The class of byte `i`, or -1 when there is none or it is not a class number.
int ClassOf(const std::vector<com::Variant>* classes, size_t i, bool& present) {
  present = classes && i < classes->size();
  if (!present) return -1;
  const com::Variant& v = (*classes)[i];
  if (!v.IsInteger() && v.Type() != com::VarType::R8) return -1;
  int64_t n = v.IsInteger() ? v.Integer() : static_cast<int64_t>(v.ToDouble());
  if (v.Type() == com::VarType::R8 && static_cast<double>(n) != v.ToDouble()) return -1;
  return n >= 0 && n < kClassCount ? static_cast<int>(n) : -1;
}

// The length in bytes of the line end at `i`, 0 when there is none. The view starts a new
// line at "\n", "\r\n", a "\r" of its own, and at the paragraph separator U+2029 and
// the frame marks U+FDD0 and U+FDD1; each counts as one line end.
size_t LineEndLength(std::string_view text, size_t i) {
  if (text[i] == '\n') return 1;
  if (text[i] == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
  std::string_view rest = text.substr(i, 3);
  return rest == "\xE2\x80\xA9" || rest == "\xEF\xB7\x90" || rest == "\xEF\xB7\x91" ? 3 : 0;
}

// Adds a run to the runs of the current line (those from `lineStart` on), joining it to
// the last one when they touch and share a colour.
void AddRun(std::vector<ColourRun>& runs, size_t lineStart, int start, int length, Rgb colour) {
  if (runs.size() > lineStart) {
    ColourRun& last = runs.back();
    if (last.colour == colour && last.start + last.length == start) {
      last.length += length;
      return;
    }
  }
  runs.push_back({start, length, colour});
}

}  // namespace

int ViewLength(std::string_view utf8) {
  int n = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t len = SequenceLength(static_cast<unsigned char>(utf8[i]));
    n += len == 4 ? 2 : 1;
    i += len;
  }
  return n;
}

void AppendColourRuns(std::string_view text, const std::vector<com::Variant>* classes,
                      const ClassPalette& palette, Rgb previous, std::vector<ColourRun>& runs,
                      std::vector<uint32_t>& lineStarts) {
  lineStarts.push_back(static_cast<uint32_t>(runs.size()));
  int column = 0;
  for (size_t i = 0; i < text.size();) {
    if (size_t end = LineEndLength(text, i)) {
      i += end;
      lineStarts.push_back(static_cast<uint32_t>(runs.size()));
      column = 0;
      continue;
    }
    // The class array of a large program is far bigger than the caches; ask for what
    // comes next while this byte is worked on.
    if (classes && i + 16 < classes->size()) __builtin_prefetch(&(*classes)[i + 16]);
    size_t len = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    bool present = false;
    int cls = ClassOf(classes, i, present);
    Rgb colour = !present ? palette.colours[0] : cls < 0 ? previous : palette.colours[cls];
    previous = colour;
    int width = len == 4 ? 2 : 1;
    AddRun(runs, lineStarts.back(), column, width, colour);
    column += width;
    i += len;
  }
}

ColouredText ColourText(std::string_view text, const std::vector<com::Variant>* classes,
                        const ClassPalette& palette, Rgb previous) {
  std::vector<ColourRun> runs;
  std::vector<uint32_t> starts;
  AppendColourRuns(text, classes, palette, previous, runs, starts);
  starts.push_back(static_cast<uint32_t>(runs.size()));
  ColouredText out;
  out.lines.emplace_back();
  for (size_t i = 0; i < text.size();) {
    if (size_t end = LineEndLength(text, i)) {
      i += end;
      out.lines.emplace_back();
    } else {
      out.lines.back().text += text[i++];
    }
  }
  for (size_t line = 0; line < out.lines.size(); ++line)
    out.lines[line].runs.assign(runs.begin() + starts[line], runs.begin() + starts[line + 1]);
  return out;
}

std::string CutEventLine(std::string_view utf8, int maxChars) {
  size_t i = 0;
  for (int n = 0; i < utf8.size() && n < maxChars; ++n)
    i += std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
  return std::string(utf8.substr(0, i));
}

std::optional<uint8_t> ParseColourComponent(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
    return std::nullopt;
  return static_cast<uint8_t>(value);
}

}  // namespace nceditor
