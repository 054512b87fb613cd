#pragma once
// Numbers, lengths and variant values as every dialog, the palette and the settings read
// and write them: the user's decimal point, rounding for display, inch and millimetre
// marks, fractions in sixty-fourths, letter and number drill sizes, and the typed
// readers and writers of automation values.
//
// One pair of functions turns numbers into text and back (ParseLocaleNumber and
// FormatLocaleNumber); every other conversion of this file goes through them, so a
// value written anywhere reads back everywhere. Nothing here throws: BOOL results are
// 1 or 0 and, unless said otherwise, a 0 leaves the output as it was; the unit-aware
// parsers answer kNotANumber.
#include <QFont>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CommonTypes.h"
#include "Variant.h"

namespace common {

// The library's display settings. One instance, g_SysVars, lives as long as the process;
// the decimal point is taken from the user's locale when it is made, the two precision
// fields are written by the palette from its options.
class CSysVars {
 public:
  CSysVars();
  virtual ~CSysVars() = default;
  CSysVars(const CSysVars&) = default;
  CSysVars& operator=(const CSysVars&) = default;

  // Fills the two fonts from Qt's general and smallest readable fonts. They need a
  // QGuiApplication; without one the fonts stay Qt's defaults. The window half of the
  // library calls this once its application exists.
  void LoadSystemFonts();

  // -1 while bDblUIFullPrecision is set, else nDblUIPrecision.
  int GetDblUIPrecision() const { return bDblUIFullPrecision ? -1 : nDblUIPrecision; }

  QFont hMenuFont;
  QFont hStatusFont;
  char chDecimalPoint = '.';
  int nDblUIPrecision = 4;
  BOOL bDblUIFullPrecision = 0;
};

extern CSysVars g_SysVars;

// The user's decimal point as QLocale gives it ('.' or ',').
char LocaleDecimalPoint();

// ---- the number text pair ---------------------------------------------------------------
// Reads an optional sign, digits with g_SysVars' decimal point and an optional exponent
// ("e" or "E", optional sign, digits); blanks and tabs around it are allowed, anything
// else is refused. Values beyond the double range are refused too.
bool ParseLocaleNumber(std::string_view text, double& out);
// The shortest text of the value with at most 15 significant digits, no trailing zeros,
// g_SysVars' decimal point, and an exponent ("1E+300", "1E-07") only for magnitudes of
// 1e15 and above or below 1e-4.
std::string FormatLocaleNumber(double value);
// The same for a value stored in a file, whatever the user's locale: always with a decimal
// point. The reader also takes a decimal comma, as files written in a comma locale by
// earlier versions have it.
bool ParseStoredNumber(std::string_view text, double& out);
std::string FormatStoredNumber(double value);

// ---- parsing and formatting -------------------------------------------------------------
// ".5" reads as 0.5 (",5" under a ',' locale); "" and text that is not a number give 0.
BOOL StringToDouble(std::string_view text, double& out);
// Rounds half upward at `decimals` places (-1: g_SysVars' precision; 0 or less: no
// rounding) and writes the shortest text of the result.
BOOL DoubleToString(const double& value, std::string& out, int decimals);
BOOL AfxSimpleFloatParse(std::string_view text, double& out, int useStringToDouble);
// A 32-bit integer; a decimal text rounds half to even, values beyond 32 bits are refused.
BOOL StringToLong(std::string_view text, long& out);
BOOL AfxSimpleLongParse(std::string_view text, long& out, int useStringToLong);

// The nearest whole number, halves rounded up: 2.5 gives 3, -2.5 gives -2.
double trunc(double value);
// Unit systems: 1 inches, 2 millimetres; every other pair leaves the value as it is.
double ConvertUnitsSystem(double value, int fromSystem, int toSystem);

// ---- lengths with unit marks --------------------------------------------------------------
// `unitOut`, when given, receives "in" or "mm": the unit the text was written in.
// A text with '/' or '|' is a fraction in inches ("1 1/2"); "in", '"' or "''" mark
// inches, "mm" millimetres; a text without a mark is inches. `wanted` null means no
// conversion; its own mark picks the result's unit, and without a mark the active
// drawing's unit system does.
double GetNumValFromString(const char* text, const char* wanted, std::string* unitOut);
// Millimetres; a text without a mark follows the active drawing's units.
double GetMetricNumValFromString(const char* text, std::string* unitOut);
// As GetMetricNumValFromString, also taking drill sizes ("f", "#7", "Q").
double GetMetricNumValFromString2(const char* text, std::string* unitOut);
// Inches of a drill key ("#97" ... "#1", "#A" ... "#Z"), case-sensitive.
double GetInchFromLetter(std::string_view key);
// The drill size table, key to inches (123 keys).
const std::map<std::string, double>& DrillSizeTable();
// "whole numerator/denominator" of a value in inches, in sixty-fourths reduced:
// 1.5 gives "1 1/2", -1.25 gives "-2 3/4", 0.999 gives "0 63/64".
std::string GetFractionalValFromMetricNum(double inches);

// ---- the window-free rules of the numeric edit exchange -------------------------------
// Dialog to value: with keepUnchanged set, a text that equals the value written at that
// precision leaves the value at its full precision. Otherwise the text is parsed into
// the value; 0 means the text does not parse (the exchange fails, the value is kept).
BOOL DDX_FormatNumericSave(const std::string& text, double& value, int decimals, int keepUnchanged);
// Value to dialog: the text the control should show. With keepUnchanged set, a text
// that reads as the value stays as the user wrote it.
std::string DDX_FormatNumericLoad(const std::string& currentText, double value, int decimals,
                                  int keepUnchanged);

// ---- variants and text --------------------------------------------------------------------
// A double (or float) variant takes the text as a number; an empty or null variant takes
// it as text; any other kind converts the text to its own type. 0 leaves the variant as
// it was.
BOOL StringToVariant(std::string_view text, com::Variant& var);
// Doubles through DoubleToString with `decimals`, everything else as automation text.
BOOL VariantToString(const com::Variant& var, std::string& out, int decimals);
// The variant converted to a text of the locale: numbers by FormatLocaleNumber, booleans
// "-1" or "0", everything else as automation text. Throws com::ComError when the value
// has no text (objects, arrays, null).
std::string VariantText(const com::Variant& var);
// The text converted to the stored type of `vt` (numbers read by ParseLocaleNumber).
// Throws com::ComError (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW) when it does not convert.
com::Variant TextToVariant(std::string_view text, VARTYPE vt);
// The value converted to the stored type of `vt` (VT_R4 is kept as a double, VT_INT and
// VT_UINT as 32-bit integers). Throws com::ComError on failure.
com::Variant ChangeVariantType(const com::Variant& var, VARTYPE vt);

// Typed readers: the variant converted to the type; the output is left alone when the
// value does not convert.
void GetVariantValue(unsigned char& out, const com::Variant& var);
void GetVariantValue(short& out, const com::Variant& var);
void GetVariantValue(long& out, const com::Variant& var);
void GetVariantValue(float& out, const com::Variant& var);
void GetVariantValue(double& out, const com::Variant& var);
void GetVariantValue(char& out, const com::Variant& var);
void GetVariantValue(unsigned short& out, const com::Variant& var);
void GetVariantValue(unsigned long& out, const com::Variant& var);
void GetVariantValue(int& out, const com::Variant& var);
void GetVariantValue(unsigned int& out, const com::Variant& var);
void GetVariantValue(std::string& out, const com::Variant& var);
// Copies at most size - 1 characters and terminates; nothing is written when size is 0.
void GetVariantValue(char* buffer, size_t size, const com::Variant& var);

// Typed writers: the variant becomes the value with the type of the value.
void PutVariantValue(const unsigned char& value, com::Variant& var);
void PutVariantValue(const short& value, com::Variant& var);
void PutVariantValue(const long& value, com::Variant& var);  // 32-bit: wider values are cut
void PutVariantValue(const float& value, com::Variant& var);
void PutVariantValue(const double& value, com::Variant& var);
void PutVariantValue(const char& value, com::Variant& var);
void PutVariantValue(const unsigned short& value, com::Variant& var);
void PutVariantValue(const unsigned long& value, com::Variant& var);
void PutVariantValue(const int& value, com::Variant& var);
void PutVariantValue(const unsigned int& value, com::Variant& var);
void PutVariantValue(const std::string& value, com::Variant& var);
void PutVariantValue(const char* value, com::Variant& var);

// ---- small text builders --------------------------------------------------------------------
// n with leading zeros to `digits` places: (7, 3) "007"; (1234, 3) "1234"; (5, 0) "5".
std::string GetIndexString(long n, int digits);
// "Tool (2)" or "Tool" with ('(', 3, ')') gives "Tool (3)".
std::string GetIndexedName(std::string_view base, char open, int n, char close);
// Splits at any of the delimiters without empty tokens; 0 when the array is null.
int FillTokenArray(std::string_view text, std::vector<std::string>* array,
                   std::string_view delimiters);

}  // namespace common
