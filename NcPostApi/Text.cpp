/*
 * Matches names against fixed lists, reads and formats numbers, cuts text into pieces and turns
 * ids into library texts. Name matching ignores case, while StartsWith, NextToken and
 * SplitAtSeparator compare exactly. The prefix readers consume what they accept from the caller's
 * string; the whole-text readers run them on a trimmed copy and demand that nothing is left over.
 * Descriptions, operation names, error reports and formatted messages get their wording through
 * LibraryString. The tables are constant, so the functions keep no changing state of their own.
 */
#include "Text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Files.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "NcPostApi.h"
#include "OperationKindTable.h"
#include "Property.h"

namespace gcode {

namespace {

bool EqualsAny(std::string_view name, std::initializer_list<std::string_view> names) {
  for (auto n : names)
    if (EqualsNoCase(name, n)) return true;
  return false;
}

// Tests fixed characters instead of calling isspace, so the C locale has no say and bytes above
// 127 never count as blank.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

size_t FindNoCase(std::string_view text, std::string_view pattern, size_t from) {
  // An empty pattern is found at the starting position itself, the end of the text included: in
  // "abc" a start of 3 gives 3, a start of 4 gives npos.
  if (pattern.empty()) return from <= text.size() ? from : std::string_view::npos;
  // Adding the pattern's size to i, rather than subtracting it from the text's size, avoids
  // unsigned wrap-around when the pattern is the longer one.
  for (size_t i = from; i + pattern.size() <= text.size(); ++i)
    if (EqualsNoCase(text.substr(i, pattern.size()), pattern)) return i;
  return std::string_view::npos;
}

bool ContainsNoCase(std::string_view text, std::string_view pattern) {
  return FindNoCase(text, pattern) != std::string_view::npos;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

// Halves go towards positive infinity: 2.5 gives 3, and -2.5 gives -2.
int RoundHalfUp(double x) {
  double r = std::floor(x + 0.5);
  // Casting a double outside the int range is undefined, so such values are clamped first. The
  // negated test also catches NaN, which ends up as INT32_MAX.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return r < 0 ? INT32_MIN : INT32_MAX;
  return static_cast<int>(r);
}

bool BoolXor(bool a, bool b) { return a != b; }

// The comparison is signed whatever the platform's char is: byte 0xE9 counts as -23 and so lies
// below 'A', not above 'z'.
bool IsCharInRange(char c, char low, char high) {
  auto v = static_cast<int8_t>(c);
  return static_cast<int8_t>(low) <= v && v <= static_cast<int8_t>(high);
}

bool StartsWith(std::string_view prefix, std::string_view text) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Cuts at the first character found in delimiters, which is a set of characters and not a string.
// With no delimiter left it returns false and changes nothing, so the caller must take the last
// piece from text itself. For "a, b;c" with ",;" and trimming, token becomes "a" and text "b;c".
// Adjacent delimiters yield an empty token.
bool NextToken(std::string& text, std::string& token, std::string_view delimiters, bool trim) {
  size_t pos = text.find_first_of(delimiters);
  if (pos == std::string::npos) return false;
  token = text.substr(0, pos);
  text.erase(0, pos + 1);
  if (trim) {
    token = Trim(token);
    text = Trim(text);
  }
  return true;
}

// Cuts at the first occurrence of the whole separator. Either output may be null, and its side is
// then neither stored nor checked. An empty side makes the result false although the outputs have
// been written: "X=" cut at "=" stores "X" and an empty right side. The text must not be a view of
// *left, which is overwritten before the right side is read.
bool SplitAtSeparator(std::string_view text, std::string* left, std::string* right,
                      std::string_view separator) {
  size_t pos = text.find(separator);
  if (pos == std::string_view::npos) return false;
  bool ok = true;
  if (left) {
    *left = Trim(text.substr(0, pos));
    ok = ok && !left->empty();
  }
  if (right) {
    *right = Trim(text.substr(pos + separator.size()));
    ok = ok && !right->empty();
  }
  return ok;
}

// Reads a number from the front of text and removes it; point tells whether a decimal point was
// seen, so "12." and "12" can be told apart. "-12.5X" gives -12.5 and leaves "X". Exponents are
// not read: "1e5" gives 1 and leaves "e5". On failure value and point keep their old contents, but
// leading blanks are already gone from text.
bool ParseDoublePrefix(std::string& text, double& value, bool& point) {
  text = TrimLeft(text);
  enum { Start, Signed, Integer, Fraction } state = Start;
  double v = 0, sign = 1, scale = 1;
  bool pt = false;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' || c == '-') {
      // A sign counts only at the very start; later it ends the number, so "5-3" gives 5 and
      // leaves "-3".
      if (state != Start) break;
      sign = c == '-' ? -1 : 1;
      state = Signed;
    } else if (c == '.') {
      // A second point ends the number: "1.2.3" gives 1.2 and leaves ".3".
      if (state == Fraction) break;
      pt = true;
      state = Fraction;
    } else if (c >= '0' && c <= '9') {
      if (state == Fraction) {
        // The scale shrinks before use, so the first decimal weighs 0.1 and the second 0.01.
        scale /= 10;
        v += (c - '0') * scale;
      } else {
        v = v * 10 + (c - '0');
        state = Integer;
      }
    } else {
      break;
    }
  }
  v *= sign;
  // A sign without digits is refused, and so is a digit run long enough to overflow to infinity.
  if ((state != Integer && state != Fraction) || !std::isfinite(v)) return false;
  text.erase(0, i);
  value = v;
  point = pt;
  return true;
}

// Works like ParseDoublePrefix but stops at a point: "12.5" gives 12 and leaves ".5".
bool ParseIntegerPrefix(std::string& text, int32_t& value) {
  text = TrimLeft(text);
  bool started = false, digits = false, negative = false, overflow = false;
  int64_t v = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if ((c == '+' || c == '-') && !started) {
      negative = c == '-';
      started = true;
    } else if (c >= '0' && c <= '9') {
      started = digits = true;
      if (!overflow) v = v * 10 + (c - '0');
      // The limit is one above INT32_MAX because the sign is applied only later, and -2147483648
      // must pass. Once overflow is set, v stops growing, so a long run of digits cannot overflow
      // the 64-bit value.
      if (v > 2147483648LL) overflow = true;
    } else {
      break;
    }
  }
  if (negative) v = -v;
  if (!digits || overflow || v > INT32_MAX || v < INT32_MIN) return false;
  text.erase(0, i);
  value = static_cast<int32_t>(v);
  return true;
}

// The whole text must be one number, apart from blanks around it: "12 mm" is refused because " mm"
// remains. On failure value is untouched.
bool TextToDouble(std::string_view text, double& value) {
  std::string copy = Trim(text);
  bool point = false;
  double v = 0;
  if (!ParseDoublePrefix(copy, v, point) || !copy.empty()) return false;
  value = v;
  return true;
}

bool TextToInteger(std::string_view text, int32_t& value) {
  std::string copy = Trim(text);
  int32_t v = 0;
  if (!ParseIntegerPrefix(copy, v) || !copy.empty()) return false;
  value = v;
  return true;
}

std::string IntegerToText(int32_t n) { return std::to_string(n); }

std::string JoinStrings(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) out += t;
  return out;
}

std::string FormatReal4(double x) {
  // The largest double takes 309 digits before the point, so with sign, decimals and terminator it
  // fits easily.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.4f", x);
  return buf;
}

bool IsRapidMove(std::string_view k) { return EqualsNoCase(k, "Rapid"); }
bool IsLinearMove(std::string_view k) { return EqualsNoCase(k, "Linear"); }
bool IsArcCW(std::string_view k) { return EqualsNoCase(k, "ArcCW"); }
bool IsArcCCW(std::string_view k) { return EqualsNoCase(k, "ArcCCW"); }
bool IsArcMove(std::string_view k) { return IsArcCW(k) || IsArcCCW(k); }
bool IsFeedMove(std::string_view k) { return IsLinearMove(k) || IsArcMove(k); }
bool IsDrillCycle(std::string_view k) { return EqualsAny(k, {"DHDCHS", "DC", "DHDCS"}); }
bool IsTapCycle(std::string_view k) { return EqualsAny(k, {"TCR", "TCS"}); }
bool IsBoreCycle(std::string_view k) {
  return EqualsAny(k, {"SDC", "BC85", "BC86", "BBC", "BC88", "BC89"});
}
// Lathe kinds are not covered here, whereas IsCycleMoveSequence does accept the sequences of
// LatheThread_G76 and LatheDrilling_G74.
bool IsCycleMove(std::string_view k) { return IsDrillCycle(k) || IsTapCycle(k) || IsBoreCycle(k); }
bool IsLatheThreadG76(std::string_view k) { return EqualsNoCase(k, "LatheThread_G76"); }
bool IsLatheThreadG92(std::string_view k) { return EqualsNoCase(k, "LatheThread_G92"); }
bool IsLatheDrillingG74(std::string_view k) { return EqualsNoCase(k, "LatheDrilling_G74"); }
bool IsLatheThreadG32(std::string_view k) { return EqualsNoCase(k, "LatheThread_G32"); }

bool IsMoveCode(std::string_view n) {
  return EqualsAny(n, {"#MOV_Rapid", "#MOV_Linear", "#MOV_ArcCW", "#MOV_ArcCCW", "#MOV_DHDCS",
                       "#MOV_DHDCHS", "#MOV_DC", "#MOV_TCS", "#MOV_TCR", "#MOV_SDC", "#MOV_BBC",
                       "#MOV_BC85", "#MOV_BC86", "#MOV_BC88", "#MOV_BC89",
                       "#MOV_LatheThread_G32"});
}
bool IsBasicMoveSequence(std::string_view n) {
  return EqualsAny(n, {"$MOV_Linear", "$MOV_Rapid", "$MOV_ArcCW", "$MOV_ArcCCW",
                       "$MOV_LatheThread_G32"});
}
bool IsCycleMoveSequence(std::string_view n) {
  return EqualsAny(n, {"$MOV_DHDCS", "$MOV_DHDCHS", "$MOV_DC", "$MOV_TCS", "$MOV_TCR",
                       "$MOV_SDC", "$MOV_BBC", "$MOV_BC85", "$MOV_BC86", "$MOV_BC88",
                       "$MOV_BC89", "$MOV_LatheThread_G76", "$MOV_LatheDrilling_G74"});
}
bool IsCurrentX(std::string_view n) { return EqualsNoCase(n, "@Current_X"); }
bool IsCurrentY(std::string_view n) { return EqualsNoCase(n, "@Current_Y"); }
bool IsCurrentZ(std::string_view n) { return EqualsNoCase(n, "@Current_Z"); }
bool IsCurrentCoordinate(std::string_view n) {
  return IsCurrentX(n) || IsCurrentY(n) || IsCurrentZ(n);
}
bool IsArcCenterX(std::string_view n) { return EqualsNoCase(n, "@ArcCenterX"); }
bool IsArcCenterY(std::string_view n) { return EqualsNoCase(n, "@ArcCenterY"); }
bool IsArcCenter(std::string_view n) { return IsArcCenterX(n) || IsArcCenterY(n); }
bool IsGeometryWord(std::string_view n) {
  return IsCurrentCoordinate(n) || IsArcCenter(n) || EqualsAny(n, {"@Axis_I", "@Axis_J"});
}
bool IsCommentProperty(std::string_view n) {
  return EqualsAny(n, {"@MainProgramComment", "@ToolComment"});
}
bool IsFrameSymbol(std::string_view n) {
  return EqualsAny(n, {"Comment_Start", "Comment_End", "Line_End"});
}

// Replaces everything up to the first underscore: "#MOV_LatheThread_G32" becomes
// "$MOV_LatheThread_G32", and a bare "Rapid" becomes "$MOV_Rapid". A kind passed without its
// prefix must therefore contain no underscore.
std::string MoveSequenceName(std::string_view name) {
  size_t pos = name.find('_');
  std::string_view kind = pos == std::string_view::npos ? name : name.substr(pos + 1);
  return "$MOV_" + std::string(kind);
}

std::string OperationDisplayName(std::string_view type) {
  using K = camprops::OpKind;
  static constexpr struct {
    K kind;
    int id;
  } rows[] = {{K::Drilling, 17},
              {K::Tapping, 16},
              {K::Boring, 18},
              {K::Milling, 19},
              {K::PocketMilling, 20},
              {K::SideMilling, 21},
              {K::ChainOffsetMilling, 22},
              {K::ThreadMilling, 23},
              {K::TextMilling, 24},
              {K::TappingHead, 25},
              {K::ToolMoving, 27},
              {K::Turning, 157},
              {K::Groove, 158},
              {K::LathePartOff, 159},
              {K::LatheThread, 160},
              {K::LatheDrilling, 161}};
  // This text id stands for any type that no row matches.
  int id = 26;
  for (const auto& r : rows) {
    const camprops::OperationTypeRow& row = camprops::OperationOf(r.kind);
    // The older form is compared only when it is not empty; otherwise an empty type would match a
    // row that has none. The loop runs on after a match, so the last matching row would decide.
    if (EqualsNoCase(type, row.operationType) ||
        (*row.olderForm && EqualsNoCase(type, row.olderForm)))
      id = r.id;
  }
  return LibraryString(id);
}

namespace {
// Indexed by ENGCOLOR value, so the order must follow that enum: CC_G is 2 and stands at index 2.
// The functions below carry the entry count 7 themselves and must change along with the table.
const char* const kColorNames[] = {"", "", "CC_G", "CC_M", "CC_Geometry", "CC_Parameter",
                                   "CC_Comment"};
}

// An unknown name gives 0, which is CC_None.
int32_t ColorClassFromName(std::string_view name) {
  for (int32_t i = 0; i < 7; ++i)
    if (EqualsNoCase(name, kColorNames[i])) return i;
  return 0;
}

std::string ColorClassName(int32_t colorClass) {
  return colorClass >= 0 && colorClass < 7 ? kColorNames[colorClass] : "";
}

// A code and its move sequence have separate rows, as with "#MOV_Rapid" at 72 and "$MOV_Rapid" at
// 125. A name without a row gives an empty text, so callers must allow for that.
std::string BuiltInDescription(std::string_view name) {
  static const struct {
    const char* name;
    int id;
  } rows[] = {
      {"@LineNumber", 36}, {"@Feed", 37}, {"@MillZFeed", 38}, {"@Speed", 39},
      {"@Current_X", 41}, {"@Current_Y", 42}, {"@Current_Z", 43}, {"@ArcCenterX", 44},
      {"@ArcCenterY", 45}, {"@Axis_I", 46}, {"@Axis_J", 47}, {"@FirstToolpathPoint_X", 48},
      {"@FirstToolpathPoint_Y", 49}, {"@FirstToolpathPoint_Z", 50}, {"@ArcRadius", 51},
      {"@ClearZPlane", 52}, {"@Depth", 53}, {"@RapidZPlane", 54}, {"@MaterialZTop", 55},
      {"@FinalZBottom", 56}, {"@SecondPeck", 57}, {"@FirstPeck", 58}, {"@ThirdPeck", 59},
      {"@DwellAtBottom", 61}, {"@DwellAtTop", 62}, {"@ToolPitch", 63},
      {"@ToolZCompRegister", 64}, {"@ProgramNumber", 65}, {"@PrepToolNumber", 66},
      {"@Current_Spindle_Act", 67}, {"@Current_Coolant_Act", 68},
      {"@Current_Input_System_Act", 69}, {"@Current_CoordinateOffset_Act", 70},
      {"@Current_Dimensioning_Act", 71}, {"#MOV_Rapid", 72}, {"#MOV_Linear", 73},
      {"#MOV_ArcCW", 74}, {"#MOV_ArcCCW", 75}, {"#MOV_DHDCHS", 76}, {"#MOV_TCR", 77},
      {"#MOV_DC", 78}, {"#MOV_SDC", 79}, {"#MOV_DHDCS", 80}, {"#MOV_TCS", 81},
      {"#MOV_BC85", 82}, {"#MOV_BC86", 83}, {"#MOV_BBC", 84}, {"#MOV_BC88", 85},
      {"#MOV_BC89", 86}, {"#ReturnToClearInFC", 87}, {"#ProgramStartSym", 88}, {"#Dwell", 89},
      {"#ExactStop", 90}, {"#PlaneXY", 91}, {"#Input_Inch", 92}, {"#Input_Metric", 93},
      {"#ReturnHome", 94}, {"#CancelCutterCompensation", 95}, {"#CutterRadiusCompLeft", 96},
      {"#CutterRadiusCompRight", 97}, {"#ZToolOffsetPlus", 98}, {"#ZToolOffsetMinus", 99},
      {"#CancelZToolOffset", 100}, {"#CoordinateOffset1", 101}, {"#CoordinateOffset2", 102},
      {"#CoordinateOffset3", 103}, {"#CoordinateOffset4", 104}, {"#CoordinateOffset5", 105},
      {"#CoordinateOffset6", 106}, {"#ExactStopMode", 107}, {"#CuttingMode", 108},
      {"#CancelFC", 109}, {"#Dimensioning_Absolute", 110}, {"#Dimensioning_Incremental", 111},
      {"#OptionalProgramStop", 112}, {"#SpindleCW", 113}, {"#SpindleCCW", 114},
      {"#SpindleStop", 115}, {"#ToolChange", 116}, {"#CoolantMist", 117},
      {"#CoolantFlood", 118}, {"#CoolantOff", 119}, {"#SpindleOrient", 120},
      {"#EndProgram", 121}, {"#EndProgramNoRewind", 122}, {"@MainProgramComment", 123},
      {"@ToolComment", 124}, {"$MOV_Rapid", 125}, {"$MOV_Linear", 126}, {"$MOV_ArcCW", 127},
      {"$MOV_ArcCCW", 128}, {"$MOV_DHDCHS", 129}, {"$MOV_TCR", 130}, {"$MOV_DC", 131},
      {"$MOV_SDC", 132}, {"$MOV_DHDCS", 133}, {"$MOV_TCS", 134}, {"$MOV_BC85", 135},
      {"$MOV_BC86", 136}, {"$MOV_BBC", 137}, {"$MOV_BC88", 138}, {"$MOV_BC89", 139},
      {"$ProgramBegin", 140}, {"$ProgramEnd", 141}, {"$ToolLoad", 142}, {"$ToolUnload", 143}};
  for (const auto& r : rows)
    if (EqualsNoCase(name, r.name)) return LibraryString(r.id);
  return {};
}

// A zero in either property must not cause a division by zero; 0 is returned instead, so callers
// should expect it. With program 25.4 and drawing 1 the result is 25.4, or about 0.03937 for the
// inverse. Get must yield an object for both names, as its result is used directly.
double CoordFactor(CGPropertyMap& properties, bool programOverDrawing) {
  double program = properties.Get("@ProgramCoordFactor")->RealValue;
  double drawing = properties.Get("@DrawingCoordFactor")->RealValue;
  double ratio = drawing != 0 ? program / drawing : 0;
  if (programOverDrawing) return ratio;
  return ratio != 0 ? 1 / ratio : 0;
}

std::string LibraryString(int id) {
  std::string text;
  LoadLibraryString(text, id);
  return text;
}

// The one place that raises a message box.
int ShowLibraryMessage(const std::string& text) {
  return ui::MessageBox(text, LibraryString(2), ui::Buttons::OK);
}

// The detail follows the library text with nothing between them, so any separator must come from
// one of the two. The result is 1 in every case, which lets a caller report and return in one
// statement.
int ReportLibraryError(int id, std::string_view detail) {
  std::string text = LibraryString(id) + std::string(detail);
  gcSetError(text.c_str());
  return 1;
}

// The placeholders of the library text must fit the arguments in number and order:
// PlanThreadCycle, for one, gives text 182 the depth and then half the thread diameter.
std::string FormatText(int id, const std::vector<lingo::Arg>& args) {
  return lingo::FormatArgs(LibraryString(id), args);
}

}  // namespace gcode
