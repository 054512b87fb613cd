// Number texts, unit marks, drill sizes and variant conversions of the common library.
#include "Numbers.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "ComError.h"
#include "HostHelpers.h"
#include "AsciiText.h"
#include "TryConvert.h"

namespace common {

namespace {

// Only space and tab count, so a line break inside or after a number is left in place and the
// parsers below refuse the text.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The result is a view into the caller's characters, so it lives no longer than they do.
std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

using com::LowerAscii;

// Compares against the plain ASCII range, so neither the C locale nor a negative char value can
// affect it.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Qt's application object sets the C library's locale from the environment, which would
// give every number the C library writes and reads (G programs, tool and settings files)
// the user's decimal comma. The C library keeps its numbers with a decimal point; fields
// follow the user's locale through QLocale (g_SysVars).
void KeepTheCLibrarysNumbers() {
  // Only the numeric category is reset; dates, collation and character handling keep what Qt took
  // from the environment.
  std::setlocale(LC_NUMERIC, "C");
}
// Qt runs registered startup functions while the application object is being constructed, after it
// has set the locale. A call made earlier would be overwritten.
Q_COREAPP_STARTUP_FUNCTION(KeepTheCLibrarysNumbers)

}  // namespace

char LocaleDecimalPoint() {
  const QString point = QLocale().decimalPoint();
  // The point is kept as a single char, so only a one-character ASCII point can be used. A locale
  // whose decimal mark lies outside ASCII, such as the Arabic one, falls back to '.'.
  if (point.size() == 1 && point.at(0).unicode() < 0x80)
    return static_cast<char>(point.at(0).unicode());
  return '.';
}

// g_SysVars is a global, so this runs during static initialisation, before main creates an
// application. The decimal point is already settled then, but the font call below returns at once
// and has to be repeated later.
CSysVars::CSysVars() : chDecimalPoint(LocaleDecimalPoint()) {
  LoadSystemFonts();
}

void CSysVars::LoadSystemFonts() {
  // Font lookup needs the GUI application object; without it both members stay
  // default-constructed.
  if (!QGuiApplication::instance()) return;
  hMenuFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  hStatusFont = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
}

CSysVars g_SysVars;

// ---- the number text pair ---------------------------------------------------------------

namespace {

// Checks the grammar by hand and copies the number into a form std::from_chars reads whatever the
// locale. With ',' as the point, " +1,5E3 " is copied as "1.5e3" and gives 1500. The hand check
// also keeps out words such as "inf" and "nan", which from_chars would accept. `out` is written
// only on success, and callers rely on that.
bool ParseNumberWithPoint(std::string_view text, char point, double& out) {
  const std::string_view t = TrimBlanks(text);
  std::string plain;  // the same number with '.' for from_chars
  plain.reserve(t.size());
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    // A leading '+' is dropped because from_chars does not accept one there; in the exponent it
    // does, so that sign is copied as it stands.
    if (t[i] == '-') plain += '-';
    ++i;
  }
  // Counts digits on both sides of the point together, so "5." and ".5" pass while "." or a lone
  // sign is refused.
  size_t digits = 0;
  while (i < t.size() && IsDigit(t[i])) plain += t[i++], ++digits;
  if (i < t.size() && t[i] == point) {
    plain += '.';
    ++i;
    while (i < t.size() && IsDigit(t[i])) plain += t[i++], ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) plain += t[i++];
    size_t expDigits = 0;
    while (i < t.size() && IsDigit(t[i])) plain += t[i++], ++expDigits;
    // An 'e' with no digits after it, as in "1e", makes the whole text invalid instead of ending
    // the number early.
    if (expDigits == 0) return false;
  }
  // Anything left over refuses the text: a second point, a thousands separator, an inner blank or
  // a unit mark.
  if (i != t.size()) return false;
  double d = 0;
  const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), d);
  // Catches values the grammar allows but a double cannot hold, such as "1e999".
  if (ec != std::errc() || ptr != plain.data() + plain.size() || !std::isfinite(d)) return false;
  out = d;
  return true;
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is written "0.3". The price is that a
// double needing 16 or 17 digits does not read back bit for bit.
std::string FormatNumberWithPoint(double value, char point) {
  if (!std::isfinite(value)) return com::FormatDouble(value);
  if (value == 0) return "0";  // also for -0
  // Ample for the longest result: a sign, 15 digits, a point, a few leading zeros and a
  // three-digit exponent. That is why the error code of to_chars is not looked at.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string s(buf, res.ptr);
  for (char& c : s) {
    if (c == '.') c = point;
    if (c == 'e') c = 'E';
  }
  return s;
}

}  // namespace

bool ParseLocaleNumber(std::string_view text, double& out) {
  return ParseNumberWithPoint(text, g_SysVars.chDecimalPoint, out);
}

std::string FormatLocaleNumber(double value) {
  return FormatNumberWithPoint(value, g_SysVars.chDecimalPoint);
}

// The point is tried first and the comma only when that fails, which works because a failed parse
// leaves `out` alone. A comma is always a decimal mark here: "1,234" reads as 1.234, and "1,234.5"
// is refused both ways.
bool ParseStoredNumber(std::string_view text, double& out) {
  return ParseNumberWithPoint(text, '.', out) || ParseNumberWithPoint(text, ',', out);
}

std::string FormatStoredNumber(double value) {
  return FormatNumberWithPoint(value, '.');
}

// ---- parsing and formatting -------------------------------------------------------------

BOOL StringToDouble(std::string_view text, double& out) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  // A blank field is a failure and not a zero, so the caller's value survives an emptied text.
  if (text.empty()) return 0;
  std::string t(text);
  if (t.front() == g_SysVars.chDecimalPoint) t.insert(t.begin(), '0');
  return ParseLocaleNumber(t, out) ? 1 : 0;
}

BOOL DoubleToString(const double& value, std::string& out, int decimals) {
  // The configured precision may itself be -1 (full precision); the rounding block is then skipped
  // and the value is written with up to 15 digits.
  if (decimals == -1) decimals = g_SysVars.GetDblUIPrecision();
  double v = value;
  if (decimals > 0) {
    // The multiplier and addend are built by steps, as the values were always rounded,
    // so that texts written before read the same.
    double multiplier = 10, addend = 0.05;
    // For 4 decimals the loop runs three times, giving multiplier 10000 and addend 0.00005.
    // 1.23456 then becomes floor(12346.1) / 10000 = 1.2346. The bound of 400 stops a huge
    // `decimals` from looping for long; the multiplier is infinite well before that.
    for (int i = 1; i < decimals && i < 400; ++i) {
      multiplier *= 10;
      addend /= 10;
    }
    const double rounded = std::floor((v + addend) * multiplier) / multiplier;
    // With very large values or precisions the product overflows and the quotient is infinite or
    // NaN; the unrounded value is kept in that case.
    if (std::isfinite(rounded)) v = rounded;
  }
  // Infinity and NaN have no field text, so the call fails and `out` stays as it was.
  if (!std::isfinite(v)) return 0;
  out = FormatLocaleNumber(v);
  return 1;
}

// The flag selects what failure does to `out`. When it is set, StringToDouble decides and `out` is
// kept; when it is 0, a failed parse stores 0. The unit parsers below use the first mode.
BOOL AfxSimpleFloatParse(std::string_view text, double& out, int useStringToDouble) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  if (useStringToDouble) return StringToDouble(text, out);
  double d = 0;
  if (!ParseLocaleNumber(text, d)) {
    out = 0;
    return 0;
  }
  out = d;
  // In this mode a zero counts as parsed only when the text starts with '0'. "0.0" returns 1,
  // while ".0" and "-0" store 0 and return 0.
  if (d == 0 && (text.empty() || text.front() != '0')) return 0;
  return 1;
}

namespace {

// A number text as a 32-bit integer, rounded half to even as automation does.
bool ParseLong(std::string_view text, long& out) {
  double d = 0;
  if (!ParseLocaleNumber(text, d)) return false;
  try {
    // The variant conversion supplies both the rounding and the range check: "2.5" gives 2, "3.5"
    // gives 4, and "3000000000" throws and is turned into a plain failure.
    out = com::Variant(d).ToI4();
    return true;
  } catch (const com::ComError& e) {
    // Only failed conversions mean bad text; other errors carry on to the caller.
    if (!com::IsConversionFailure(e)) throw;
    return false;  // beyond 32 bits
  }
}

}  // namespace

BOOL StringToLong(std::string_view text, long& out) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  if (text.empty()) return 0;
  return ParseLong(text, out) ? 1 : 0;
}

// Has the same two failure modes as AfxSimpleFloatParse, but a zero needs no particular spelling
// here.
BOOL AfxSimpleLongParse(std::string_view text, long& out, int useStringToLong) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  if (useStringToLong) return StringToLong(text, out);
  if (!ParseLong(text, out)) {
    out = 0;
    return 0;
  }
  return 1;
}

double trunc(double value) {
  const double f = value - std::floor(value);
  return f < 0.5 ? std::floor(value) : std::floor(value + 1);
}

double ConvertUnitsSystem(double value, int fromSystem, int toSystem) {
  if (fromSystem == 2 && toSystem == 1) return value / kMmPerInch;
  if (fromSystem == 1 && toSystem == 2) return value * kMmPerInch;
  return value;
}

// ---- lengths with unit marks --------------------------------------------------------------

namespace {

// Fraction is kept apart from Inch because it needs its own parser, though its value is in inches
// as well.
enum class Mark { None, Fraction, Inch, Mm };

// The unit mark of a text; the tests run in this order, so "1/2in" is a fraction.
Mark MarkOf(std::string_view text) {
  const std::string t = LowerAscii(text);
  // A bar anywhere decides first, before the letters are looked at.
  if (t.find_first_of("/|") != std::string::npos) return Mark::Fraction;
  if (t.find("in") != std::string::npos || t.find('"') != std::string::npos ||
      t.find("''") != std::string::npos)
    return Mark::Inch;
  if (t.find("mm") != std::string::npos) return Mark::Mm;
  return Mark::None;
}

// Removes every inch or millimetre mark (any case) from the text.
std::string WithoutMarks(std::string_view text, Mark mark) {
  // The search runs on a lower-cased copy while the erasing is done on the original, so both must
  // keep the same length. What remains may have blanks at its ends ("1.5 in" leaves "1.5 "), which
  // the number parser trims.
  std::string s(text);
  const std::vector<std::string> marks = mark == Mark::Mm
                                             ? std::vector<std::string>{"mm"}
                                             : std::vector<std::string>{"in", "''", "\""};
  for (const std::string& m : marks) {
    // The search restarts from the beginning after each removal, so a mark formed by joining the
    // two sides is removed as well.
    for (size_t pos = LowerAscii(s).find(m); pos != std::string::npos; pos = LowerAscii(s).find(m))
      s.erase(pos, m.size());
  }
  return s;
}

// The text before the first inch mark ("in", '"' or "''", any case).
std::string BeforeInchMark(std::string_view text) {
  const std::string t = LowerAscii(text);
  // Starting from the full length makes a text without a mark come back whole. A failed find
  // returns npos, the largest size, so std::min ignores it.
  size_t cut = t.size();
  for (const char* m : {"in", "\"", "''"}) cut = std::min(cut, t.find(m));
  return std::string(text.substr(0, cut));
}

// whole + numerator / denominator in inches, or kNotANumber.
double FractionValue(std::string_view text) {
  // The text must contain a bar; callers make sure of it by testing for Mark::Fraction first. For
  // "1 1/2" the part left of the bar is "1 1", which splits at its first blank into whole 1 and
  // numerator 1, and the denominator 2 gives 1.5.
  const size_t bar = text.find_first_of("/|");
  const std::string_view left = text.substr(0, bar);
  const size_t blank = left.find(' ');
  std::string whole = "0";
  std::string_view numerator = left;
  if (blank != std::string_view::npos) {
    // A leading blank means there is no whole part, so " 1/2" keeps the whole at "0". A blank
    // directly before the bar leaves an empty numerator, and the text is refused.
    if (blank > 0) whole = std::string(left.substr(0, blank));
    numerator = left.substr(blank + 1);
  }
  double w = 0, n = 0, d = 0;
  if (!AfxSimpleFloatParse(whole, w, 1) || !AfxSimpleFloatParse(numerator, n, 1) ||
      !AfxSimpleFloatParse(text.substr(bar + 1), d, 1))
    return kNotANumber;
  const double v = w + n / d;
  return std::isfinite(v) ? v : kNotANumber;  // a zero denominator is no number either
}

// The unit is optional for callers; a null pointer means they do not want it.
void PutUnit(std::string* unitOut, const char* unit) {
  if (unitOut) *unitOut = unit;
}

double ParsedOrNaN(std::string_view text) {
  double v = 0;
  return AfxSimpleFloatParse(text, v, 1) ? v : kNotANumber;
}

double Scaled(double v, double factor) {
  // kNotANumber is recognised by ==, so it must come through unscaled. Multiplied by the factor,
  // it would no longer match and would pass for a length.
  return v == kNotANumber ? v : v * factor;
}

}  // namespace

// Works in two steps: `wanted` is turned into a unit number, then the text is parsed in its own
// unit and converted only if the two differ. `unitOut` reports the unit of the text, not that of
// the result, and is set even when the number then fails to parse.
double GetNumValFromString(const char* text, const char* wanted, std::string* unitOut) {
  const std::string_view t = text ? text : "";
  int want = 0;  // 0: keep the text's own unit
  if (wanted) {
    switch (MarkOf(wanted)) {
      // A fraction as the wanted unit asks for no conversion, so a millimetre text stays in
      // millimetres.
      case Mark::Fraction:
        want = 0;
        break;
      case Mark::Inch:
        want = 1;
        break;
      case Mark::Mm:
        want = 2;
        break;
      case Mark::None: {
        // Starts at 0 so that, unless the call supplies 1 or 2, the function gives up. `unitOut`
        // has not been written at that point.
        unsigned short system = 0;
        GetCurrentDrawingUnits(&system);
        if (system != 1 && system != 2) return kNotANumber;
        want = system;
        break;
      }
    }
  }
  switch (MarkOf(t)) {
    case Mark::Mm: {
      PutUnit(unitOut, "mm");
      const double v = ParsedOrNaN(WithoutMarks(t, Mark::Mm));
      // Only a wish for inches changes a millimetre value; the marker is tested first so that it
      // is not divided.
      return want == 1 && v != kNotANumber ? v / kMmPerInch : v;
    }
    case Mark::Fraction: {
      PutUnit(unitOut, "in");
      const double v = FractionValue(t);
      return want == 2 ? Scaled(v, kMmPerInch) : v;
    }
    case Mark::Inch:
    // A text without a mark counts as inches here, whatever the drawing uses; the drawing's units
    // affect only the result. A null or empty text also lands here and gives kNotANumber.
    case Mark::None: {
      PutUnit(unitOut, "in");
      const double v = ParsedOrNaN(WithoutMarks(t, Mark::Inch));
      return want == 2 ? Scaled(v, kMmPerInch) : v;
    }
  }
  return kNotANumber;
}

// Differs from GetNumValFromString in two ways: an unmarked text takes the drawing's unit, and
// whatever follows the unit mark is ignored. "12mm deep" reads as 12 here, while the other
// function removes the mark and refuses "12 deep".
double GetMetricNumValFromString(const char* text, std::string* unitOut) {
  const std::string_view t = text ? text : "";
  if (t.empty()) return kNotANumber;
  Mark mark = MarkOf(t);
  std::string number(t);
  if (mark == Mark::None) {
    unsigned short system = 0;
    GetCurrentDrawingUnits(&system);
    if (system != 1 && system != 2) return kNotANumber;
    // From here on the mark is never None, so the default branch of the switch below handles
    // millimetres only.
    mark = system == 1 ? Mark::Inch : Mark::Mm;
  } else if (mark == Mark::Inch) {
    number = BeforeInchMark(t);
  } else if (mark == Mark::Mm) {
    number = std::string(t.substr(0, LowerAscii(t).find("mm")));
  }
  switch (mark) {
    case Mark::Fraction:
      PutUnit(unitOut, "in");
      // The bar makes it inches even in a millimetre drawing: "1/2" is always half an inch.
      return Scaled(FractionValue(t), kMmPerInch);
    case Mark::Inch:
      PutUnit(unitOut, "in");
      return Scaled(ParsedOrNaN(number), kMmPerInch);
    default:
      PutUnit(unitOut, "mm");
      return ParsedOrNaN(number);
  }
}

// The first character alone decides: a letter or '#' means a drill size, anything else goes to the
// plain length parser. There is no way back, so a text starting with a letter that is no drill key
// gives kNotANumber.
double GetMetricNumValFromString2(const char* text, std::string* unitOut) {
  const std::string_view t = text ? text : "";
  if (t.empty()) return kNotANumber;
  // std::toupper is defined only for unsigned char values and EOF, hence the cast before the call.
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(t.front())));
  if (first != '#' && !(first >= 'A' && first <= 'Z'))
    return GetMetricNumValFromString(text, unitOut);
  PutUnit(unitOut, "in");
  std::string key(t);
  // Brings the text to the form of the table's keys: "f" becomes "#F", found as 0.257 inches and
  // returned in millimetres.
  if (key.front() != '#') key.insert(key.begin(), '#');
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return Scaled(GetInchFromLetter(key), kMmPerInch);
}

// The map is built on the first call and kept until the process ends, so the reference stays
// valid; the language makes that first call thread-safe. Iteration follows the order of the key
// texts ("#1", "#10", "#11", ... "#2"), not of the sizes.
const std::map<std::string, double>& DrillSizeTable() {
  // Number drills #97 to #1, then letter drills #A to #Z, in inches.
  static const std::map<std::string, double> table = [] {
    static constexpr double kNumbered[97] = {
        0.228,  0.221,  0.213,  0.209,  0.2055, 0.204,  0.201,  0.199,  0.196,  0.1935,  // #1..#10
        0.191,  0.189,  0.185,  0.182,  0.18,   0.177,  0.173,  0.1695, 0.166,  0.161,   // #11..#20
        0.159,  0.157,  0.154,  0.152,  0.1495, 0.147,  0.144,  0.1405, 0.136,  0.1285,  // #21..#30
        0.12,   0.116,  0.113,  0.111,  0.11,   0.1065, 0.104,  0.1015, 0.0995, 0.098,   // #31..#40
        0.096,  0.0935, 0.089,  0.086,  0.082,  0.081,  0.0785, 0.076,  0.073,  0.07,    // #41..#50
        0.067,  0.0635, 0.0595, 0.055,  0.052,  0.0465, 0.043,  0.042,  0.041,  0.04,    // #51..#60
        0.039,  0.038,  0.037,  0.036,  0.035,  0.033,  0.032,  0.031,  0.0292, 0.028,   // #61..#70
        0.026,  0.025,  0.024,  0.0225, 0.021,  0.02,   0.018,  0.016,  0.0145, 0.0135,  // #71..#80
        0.013,  0.0125, 0.012,  0.0115, 0.011,  0.0105, 0.01,   0.0095, 0.0091, 0.0087,  // #81..#90
        0.0083, 0.0079, 0.0075, 0.0071, 0.0067, 0.0063, 0.0059};                         // #91..#97
    static constexpr double kLetters[26] = {
        0.234, 0.238, 0.242, 0.246, 0.25,  0.257, 0.261, 0.266, 0.272, 0.277, 0.281, 0.29,  0.295,
        0.302, 0.316, 0.323, 0.332, 0.339, 0.348, 0.358, 0.368, 0.377, 0.386, 0.397, 0.404, 0.413};
    std::map<std::string, double> m;
    // The array starts at drill #1, so index i belongs to number i + 1: "#7" is kNumbered[6],
    // 0.201.
    for (int i = 0; i < 97; ++i) m["#" + std::to_string(i + 1)] = kNumbered[i];
    for (int i = 0; i < 26; ++i) m[std::string("#") + static_cast<char>('A' + i)] = kLetters[i];
    return m;
  }();
  return table;
}

// The key is looked up as given, so the caller must supply the '#' and the capital letter.
double GetInchFromLetter(std::string_view key) {
  const auto& table = DrillSizeTable();
  const auto it = table.find(std::string(key));
  return it == table.end() ? kNotANumber : it->second;
}

std::string GetFractionalValFromMetricNum(double inches) {
  // The whole part is cast to int further down, which is undefined outside the int range; larger
  // and non-finite values are therefore written as ordinary numbers.
  if (!std::isfinite(inches) || std::fabs(inches) > 2e9) return FormatLocaleNumber(inches);
  // Taking the floor keeps the fraction non-negative for negative values too: -1.25 is -2 plus
  // 3/4, and the text has to be read as that sum.
  const double whole = std::floor(inches);
  const double sixtyFourths = (inches - whole) * 64;
  int n = static_cast<int>(sixtyFourths);
  // Steps up to the next sixty-fourth when that is strictly nearer: 0.34 is 21.76 sixty-fourths,
  // so 22 is taken and written as 11/32. At 63 it does not step, because 64/64 would have to carry
  // into the whole part.
  if (n < 63 && std::fabs(n + 1 - sixtyFourths) < std::fabs(n - sixtyFourths)) ++n;
  // A tiny negative value has a floor of -1, and its fraction can round to exactly 1, which is 64
  // sixty-fourths; the cap keeps the numerator below the denominator.
  n = std::min(n, 63);
  int divisor = 1;
  // 48 is halved four times to 3 while the divisor grows to 16, giving 3/4. A zero numerator skips
  // the loop, so 2 is written "2 0/64".
  while (n >= 1 && n % 2 == 0) {
    n /= 2;
    divisor *= 2;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d %d/%d", static_cast<int>(whole), n, 64 / divisor);
  return buf;
}

// ---- the numeric edit exchange ------------------------------------------------------------

BOOL DDX_FormatNumericSave(const std::string& text, double& value, int decimals,
                           int keepUnchanged) {
  // A value of 1.23456 shown as "1.2346" survives an untouched field; parsing that text would cut
  // it to 1.2346. The texts are compared exactly, so "1.50" typed over "1.5" is parsed.
  if (keepUnchanged) {
    std::string shown;
    if (DoubleToString(value, shown, decimals) && shown == text) return 1;
  }
  return StringToDouble(text, value);
}

std::string DDX_FormatNumericLoad(const std::string& currentText, double value, int decimals,
                                  int keepUnchanged) {
  // Here the comparison is between numbers, so a user's "1.50" stays for a value of 1.5.
  if (keepUnchanged) {
    double shown = 0;
    if (StringToDouble(currentText, shown) && shown == value) return currentText;
  }
  std::string text;
  // The result is not checked: for a non-finite value the text stays empty, and the control is
  // shown blank.
  DoubleToString(value, text, decimals);
  return text;
}

// ---- variants and text --------------------------------------------------------------------

namespace {

// Maps the kinds that variants do not store themselves to the ones they do. All others are cast by
// number, which relies on VarType using the same codes as VARTYPE.
com::VarType StoredType(VARTYPE vt) {
  switch (vt) {
    case VT_R4:
      return com::VarType::R8;
    case VT_INT:
      return com::VarType::I4;
    case VT_UINT:
      return com::VarType::UI4;
    default:
      return static_cast<com::VarType>(vt);
  }
}

bool IsDoubleKind(com::VarType t) {
  return t == com::VarType::R8;
}

}  // namespace

std::string VariantText(const com::Variant& var) {
  switch (var.Type()) {
    case com::VarType::R8:
      return FormatLocaleNumber(var.ToDouble());
    case com::VarType::Bool:
      // -1 is automation's value for true. The text reads back through TextToVariant as a number
      // and becomes true again.
      return var.ToBool() ? "-1" : "0";
    default:
      return var.ToString();
  }
}

com::Variant TextToVariant(std::string_view text, VARTYPE vt) {
  const com::VarType to = StoredType(vt);
  const bool numeric =
      com::Variant::IsIntegerType(to) || to == com::VarType::R8 || to == com::VarType::Bool;
  if (numeric) {
    double d = 0;
    // Every numeric target goes through a double, so the user's decimal point applies to integers
    // as well; the range check is left to ChangeType.
    if (ParseLocaleNumber(text, d)) return com::Variant(d).ChangeType(to);
    // Only a boolean may go on to the text conversion below, which is how "True" is accepted. For
    // other numeric kinds a text that is no number ends here.
    if (to != com::VarType::Bool)
      throw com::ComError(com::DISP_E_TYPEMISMATCH, "Type mismatch: \"" + std::string(text) + "\"");
  }
  return com::Variant(std::string(text)).ChangeType(to);  // "True", dates, text
}

com::Variant ChangeVariantType(const com::Variant& var, VARTYPE vt) {
  const com::VarType to = StoredType(vt);
  // Conversions from and to text take the routes above, so that both directions use the user's
  // decimal point; only conversions without text go straight to ChangeType.
  if (var.IsString()) return TextToVariant(var.StringRef(), vt);
  if (to == com::VarType::String) return com::Variant(VariantText(var));
  return var.ChangeType(to);
}

BOOL StringToVariant(std::string_view text, com::Variant& var) {
  if (IsDoubleKind(var.Type())) {
    double d = 0;
    if (!StringToDouble(text, d)) return 0;
    var = com::Variant(d);
    return 1;
  }
  // An empty or null variant has no type to keep, so the text is stored unconverted.
  if (var.IsEmpty() || var.IsNull()) {
    var = com::Variant(std::string(text));
    return 1;
  }
  try {
    // The assignment happens only after the conversion has returned, so an exception leaves the
    // old value in place.
    var = TextToVariant(text, static_cast<VARTYPE>(var.Type()));
    return 1;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return 0;  // the text is no value of the variant's type; the variant stays
  }
}

BOOL VariantToString(const com::Variant& var, std::string& out, int decimals) {
  // If the double is infinite or NaN, DoubleToString fails and the general text below is used
  // instead.
  if (IsDoubleKind(var.Type()) && DoubleToString(var.ToDouble(), out, decimals)) return 1;
  try {
    out = VariantText(var);
    return 1;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return 0;  // objects, arrays and null have no text
  }
}

namespace {

// Reads the variant converted to `vt` with `read`; the output stays on failure.
template <class T, class Read>
void ReadAs(T& out, const com::Variant& var, VARTYPE vt, Read read) {
  // Callers give values of the right kind; a value that does not convert is not read.
  std::optional<com::Variant> converted;
  // Only the conversion is guarded. A type mismatch or an overflow leaves `converted` empty and so
  // `out` unchanged; any other error goes to the caller.
  try {
    converted = ChangeVariantType(var, vt);
  } catch (const com::ComError& e) {
    if (e.Hr() != com::DISP_E_TYPEMISMATCH && e.Hr() != com::DISP_E_OVERFLOW) throw;
  }
  if (converted) out = static_cast<T>(read(*converted));
}

}  // namespace

void GetVariantValue(unsigned char& out, const com::Variant& var) {
  ReadAs(out, var, VT_UI1, [](const com::Variant& v) { return v.ToUI1(); });
}
void GetVariantValue(short& out, const com::Variant& var) {
  ReadAs(out, var, VT_I2, [](const com::Variant& v) { return v.ToI2(); });
}
void GetVariantValue(long& out, const com::Variant& var) {
  ReadAs(out, var, VT_I4, [](const com::Variant& v) { return v.ToI4(); });
}
// The variant holds a double at this point; ReadAs narrows it to float.
void GetVariantValue(float& out, const com::Variant& var) {
  ReadAs(out, var, VT_R4, [](const com::Variant& v) { return v.ToDouble(); });
}
void GetVariantValue(double& out, const com::Variant& var) {
  ReadAs(out, var, VT_R8, [](const com::Variant& v) { return v.ToDouble(); });
}
void GetVariantValue(char& out, const com::Variant& var) {
  ReadAs(out, var, VT_I1, [](const com::Variant& v) { return v.ToI1(); });
}
void GetVariantValue(unsigned short& out, const com::Variant& var) {
  ReadAs(out, var, VT_UI2, [](const com::Variant& v) { return v.ToUI2(); });
}
void GetVariantValue(unsigned long& out, const com::Variant& var) {
  ReadAs(out, var, VT_UI4, [](const com::Variant& v) { return v.ToUI4(); });
}
void GetVariantValue(int& out, const com::Variant& var) {
  ReadAs(out, var, VT_INT, [](const com::Variant& v) { return v.ToI4(); });
}
void GetVariantValue(unsigned int& out, const com::Variant& var) {
  ReadAs(out, var, VT_UINT, [](const com::Variant& v) { return v.ToUI4(); });
}
// The lambda returns a string by value, so the result does not depend on the temporary variant
// inside ReadAs.
void GetVariantValue(std::string& out, const com::Variant& var) {
  ReadAs(out, var, VT_BSTR, [](const com::Variant& v) { return v.StringRef(); });
}
void GetVariantValue(char* buffer, size_t size, const com::Variant& var) {
  if (!buffer || size == 0) return;
  std::string text;
  // A value that does not convert leaves the local text empty, so the buffer becomes an empty
  // string. The other readers keep the old output in that case.
  GetVariantValue(text, var);
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// The writers cast to fixed-width types so that the variant's kind depends on the overload and not
// on the platform's size of long or int.
void PutVariantValue(const unsigned char& value, com::Variant& var) {
  var = com::Variant(static_cast<uint8_t>(value));
}
void PutVariantValue(const short& value, com::Variant& var) {
  var = com::Variant(static_cast<int16_t>(value));
}
void PutVariantValue(const long& value, com::Variant& var) {
  var = com::Variant(static_cast<int32_t>(value));
}
// Widening exposes the float's own rounding: 0.1f is afterwards written as 0.100000001490116.
void PutVariantValue(const float& value, com::Variant& var) {
  var = com::Variant(static_cast<double>(value));
}
void PutVariantValue(const double& value, com::Variant& var) {
  var = com::Variant(value);
}
void PutVariantValue(const char& value, com::Variant& var) {
  var = com::Variant(static_cast<int8_t>(value));
}
void PutVariantValue(const unsigned short& value, com::Variant& var) {
  var = com::Variant(static_cast<uint16_t>(value));
}
void PutVariantValue(const unsigned long& value, com::Variant& var) {
  var = com::Variant(static_cast<uint32_t>(value));
}
void PutVariantValue(const int& value, com::Variant& var) {
  var = com::Variant(static_cast<int32_t>(value));
}
void PutVariantValue(const unsigned int& value, com::Variant& var) {
  var = com::Variant(static_cast<uint32_t>(value));
}
void PutVariantValue(const std::string& value, com::Variant& var) {
  var = com::Variant(value);
}
// A null pointer is stored as an empty text, so the variant still becomes a string.
void PutVariantValue(const char* value, com::Variant& var) {
  var = com::Variant(value ? value : "");
}

// ---- small text builders --------------------------------------------------------------------

std::string GetIndexString(long n, int digits) {
  digits = std::min(digits, 18);  // 10^digits must fit; callers pass 3
  if (digits >= 1) {
    long long multiplier = 1;
    for (int i = 0; i < digits; ++i) multiplier *= 10;
    // Adding the power of ten puts a 1 in front that substr removes again: 7 + 1000 is "1007",
    // which leaves "007". Numbers that already fill the width skip this and are written whole.
    if (n < multiplier) return std::to_string(n + multiplier).substr(1);
  }
  return std::to_string(n);
}

std::string GetIndexedName(std::string_view base, char open, int n, char close) {
  std::string_view name = base;
  if (!base.empty() && base.back() == close) {
    // The last character is left out of the search, so the closing mark is not taken for the
    // opening one when both are the same. What stands between the marks is not checked: "Tool
    // (old)" also becomes "Tool (3)".
    const size_t at = base.substr(0, base.size() - 1).rfind(open);
    // Without an opening mark the closing one belongs to the name: "Tool)" becomes "Tool) (3)".
    if (at != std::string_view::npos) name = base.substr(0, at);
  }
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name) + ' ' + open + std::to_string(n) + close;
}

int FillTokenArray(std::string_view text, std::vector<std::string>* array,
                   std::string_view delimiters) {
  if (!array) return 0;
  // Earlier contents are dropped even when the text yields no token.
  array->clear();
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = text.find_first_not_of(delimiters, pos);
    // Only delimiters are left, so trailing ones add no empty token.
    if (start == std::string_view::npos) break;
    // The last token has no delimiter after it; npos is cut back to the text's length so that
    // `pos` ends the loop.
    const size_t end = std::min(text.find_first_of(delimiters, start), text.size());
    array->emplace_back(text.substr(start, end - start));
    pos = end;
  }
  return static_cast<int>(array->size());
}

}  // namespace common
