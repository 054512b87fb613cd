#pragma once
// Fixed vocabulary and text utilities of the G-code library: name predicates, colour
// classes, built-in descriptions, operation names, number reading, the CodeSystems
// folder, the library's texts, its message boxes and its error reporting.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "HashMap.h"  // EqualsNoCase
#include "Lingo.h"

class CGPropertyMap;

// Colour class of one character of program text.
enum ENGCOLOR : int32_t {
  CC_None = 0,
  CC_Unrecognised = 1,
  CC_G = 2,
  CC_M = 3,
  CC_Geometry = 4,
  CC_Parameter = 5,
  CC_Comment = 6,
};

namespace gcode {

std::string ToUpperAscii(std::string_view s);
// Position of `pattern` in `text` from `from` on, without regard to ASCII case.
size_t FindNoCase(std::string_view text, std::string_view pattern, size_t from = 0);
bool ContainsNoCase(std::string_view text, std::string_view pattern);
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);

// The most decimals a code's number format takes (the CNC setup offers 0 to 16); a
// stored count beyond it reads as 0.
inline constexpr int kMaxDecimals = 16;

int RoundHalfUp(double x);
bool BoolXor(bool a, bool b);
bool IsCharInRange(char c, char low, char high);
bool StartsWith(std::string_view prefix, std::string_view text);
bool NextToken(std::string& text, std::string& token, std::string_view delimiters, bool trim);
bool SplitAtSeparator(std::string_view text, std::string* left, std::string* right,
                      std::string_view separator);
// Number readers; a value outside the 32-bit range or not finite is no number.
bool ParseDoublePrefix(std::string& text, double& value, bool& point);
bool ParseIntegerPrefix(std::string& text, int32_t& value);
bool TextToDouble(std::string_view text, double& value);
bool TextToInteger(std::string_view text, int32_t& value);
std::string IntegerToText(int32_t n);
std::string JoinStrings(const std::vector<std::string>& texts);
// Real in the file form "%.4f".
std::string FormatReal4(double x);

// Name predicates (names compared without regard to ASCII case).
bool IsRapidMove(std::string_view kind);
bool IsLinearMove(std::string_view kind);
bool IsArcCW(std::string_view kind);
bool IsArcCCW(std::string_view kind);
bool IsArcMove(std::string_view kind);
bool IsFeedMove(std::string_view kind);
bool IsDrillCycle(std::string_view kind);
bool IsTapCycle(std::string_view kind);
bool IsBoreCycle(std::string_view kind);
bool IsCycleMove(std::string_view kind);
bool IsLatheThreadG76(std::string_view kind);
bool IsLatheThreadG92(std::string_view kind);
bool IsLatheDrillingG74(std::string_view kind);
// The spindle-synchronised thread move (one pass of a lathe thread, move by move).
bool IsLatheThreadG32(std::string_view kind);
bool IsMoveCode(std::string_view name);
bool IsBasicMoveSequence(std::string_view name);
bool IsCycleMoveSequence(std::string_view name);
bool IsCurrentX(std::string_view name);
bool IsCurrentY(std::string_view name);
bool IsCurrentZ(std::string_view name);
bool IsCurrentCoordinate(std::string_view name);
bool IsArcCenterX(std::string_view name);
bool IsArcCenterY(std::string_view name);
bool IsArcCenter(std::string_view name);
bool IsGeometryWord(std::string_view name);
// Asked for every word written: inline, and decided by the length first.
inline bool IsBeginLine(std::string_view name) {
  return name.size() == 10 && EqualsNoCase(name, "#BeginLine");
}
inline bool IsLineNumber(std::string_view name) {
  return name.size() == 11 && EqualsNoCase(name, "@LineNumber");
}
inline bool IsLineFeed(std::string_view name) {
  return name.size() == 9 && EqualsNoCase(name, "#LineFeed");
}
inline bool IsSilentWord(std::string_view name) {
  return IsBeginLine(name) || (name.size() == 10 && EqualsNoCase(name, "@GraphicID")) ||
         IsLineFeed(name);
}
bool IsCommentProperty(std::string_view name);
bool IsFrameSymbol(std::string_view name);

std::string MoveSequenceName(std::string_view name);
std::string OperationDisplayName(std::string_view operationType);
int32_t ColorClassFromName(std::string_view name);
std::string ColorClassName(int32_t colorClass);
std::string BuiltInDescription(std::string_view name);

// Ratio of "@ProgramCoordFactor" to "@DrawingCoordFactor" (program over drawing) when
// `programOverDrawing`, else its inverse.
double CoordFactor(CGPropertyMap& properties, bool programOverDrawing);

// The library's texts by id; false (and an empty text) for an unknown id.
bool LoadLibraryString(std::string& text, int id);
std::string LibraryString(int id);
// A message box titled "G-Code Processing Unit"; goes to the message sink.
int ShowLibraryMessage(const std::string& text);
// Appends the text of the id followed by the detail to the error list.
int ReportLibraryError(int id, std::string_view detail);
// A library text filled in printf style; the arguments are never read as formats.
std::string FormatText(int id, const std::vector<lingo::Arg>& args);

}  // namespace gcode
