#pragma once
// What the G-code editor shows, without a display: the colour of each code class, the
// generator's [text, classes] result turned into lines with colour runs, and the small
// text rules of the editor's events and settings.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Variant.h"

namespace nceditor {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The code classes the generator hands out, 0 to 6.
constexpr int kClassCount = 7;

// The settings entry of each class below "NcPanelProfileInfo".
extern const std::array<const char*, kClassCount> kClassEntries;

// The colour of each class; starts with the defaults.
struct ClassPalette {
  std::array<Rgb, kClassCount> colours{{{0, 0, 0},
                                        {255, 0, 0},
                                        {128, 128, 0},
                                        {0, 0, 255},
                                        {255, 128, 64},
                                        {0, 64, 128},
                                        {64, 128, 128}}};
};

// A stretch of characters of one colour within a line.
struct ColourRun {
  int start = 0;  // in view characters from the start of the line
  int length = 0;
  Rgb colour;
  friend bool operator==(const ColourRun&, const ColourRun&) = default;
};

// One line of text (UTF-8, without its line end) and its colour runs, which cover it.
struct ColouredLine {
  std::string text;
  std::vector<ColourRun> runs;
};

// Text cut into lines. `lines` has one more entry than the text has line ends, so a text
// that ends with a line end ends with an empty line.
struct ColouredText {
  std::vector<ColouredLine> lines;
};

// How many characters the view counts for a UTF-8 text (a character beyond the basic
// plane counts two, as the view's positions do).
int ViewLength(std::string_view utf8);

// Colours the generator's text with its class array, one class per byte; a character of
// several bytes takes the class of its first byte. A character without a class takes
// the default colour (class 0); a class that is not a number from 0 to 6 takes the
// colour of the character before it (`previous` for the first one). A line end is what
// the view takes as one: "\n", "\r\n", a lone "\r", U+2029, U+FDD0 or U+FDD1; it becomes
// "\n". Reads nothing beyond the array.
ColouredText ColourText(std::string_view text, const std::vector<com::Variant>* classes,
                        const ClassPalette& palette, Rgb previous);
// The same for a large program, without a string per line: the runs of every line go to
// the end of `runs` (their starts count from the start of their line), and the index in
// `runs` of each line's first run goes to the end of `lineStarts`.
void AppendColourRuns(std::string_view text, const std::vector<com::Variant>* classes,
                      const ClassPalette& palette, Rgb previous, std::vector<ColourRun>& runs,
                      std::vector<uint32_t>& lineStarts);

// Cuts the line text of a CurrentLineChange event to 255 characters, never inside one.
std::string CutEventLine(std::string_view utf8, int maxChars = 255);

// One colour component from a settings text ("^" already restored to blanks): a whole
// number from 0 to 255, blanks around it allowed; nothing otherwise.
std::optional<uint8_t> ParseColourComponent(std::string_view text);

}  // namespace nceditor
