#include "NumberText.h"

#include <charconv>
#include <iomanip>
#include <locale>
#include <sstream>
#include <cmath>
#include <limits>
#include <string>

namespace cmdkit {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsDecimalSign(char c) {
  return c == '.' || c == ',';
}

bool IsSign(char c) {
  return c == '-' || c == '+';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsLetter(char c) {
  return !IsDigit(c) && !IsDecimalSign(c) && !IsSign(c) && !IsBlank(c);
}

// The digits and the first decimal sign of the text, the sign as "." ("" when none).
std::string KeptCharacters(std::string_view text) {
  std::string kept;
  bool point = false;
  for (char c : text) {
    if (IsDecimalSign(c)) {
      if (point) break;
      point = true;
      kept += '.';
    } else if (IsDigit(c)) {
      kept += c;
    }
  }
  return kept;
}

// The value of digits with at most one point; a value past the doubles is infinite when
// it has a whole part, else 0.
double ValueOf(const std::string& kept) {
  if (kept.empty() || kept == ".") return 0;
  double v = 0;
  const auto [end, error] = std::from_chars(kept.data(), kept.data() + kept.size(), v);
  if (error != std::errc::result_out_of_range) return v;
  const bool wholePart = kept.find_first_not_of('0') < kept.find('.');
  return wholePart ? std::numeric_limits<double>::infinity() : 0;
}

// Whether a letter stands after a digit and before a later digit or sign.
bool LetterInsideNumber(std::string_view text) {
  bool digitSeen = false, letterAfterDigit = false;
  for (char c : text) {
    if ((IsDigit(c) || IsSign(c)) && letterAfterDigit) return true;
    if (IsDigit(c)) digitSeen = true;
    if (IsLetter(c) && digitSeen) letterAfterDigit = true;
  }
  return false;
}

// Whether a letter stands after a sign and before a later digit.
bool LetterBetweenSignAndDigit(std::string_view text) {
  bool signSeen = false, letterAfterSign = false;
  for (char c : text) {
    if (IsDigit(c) && letterAfterSign) return true;
    if (IsSign(c)) signSeen = true;
    if (IsLetter(c) && signSeen) letterAfterSign = true;
  }
  return false;
}

}  // namespace

double TextToNumber(std::string_view text) {
  const double v = ValueOf(KeptCharacters(text));
  return text.find('-') != std::string_view::npos ? -v : v;
}

bool ReadNumberText(std::string_view text, double& value) {
  if (LetterInsideNumber(text) || LetterBetweenSignAndDigit(text)) return false;
  const double v = TextToNumber(text);
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string LocaleNumberText(double value) {
  constexpr int kDecimals = 15;
  std::ostringstream os;
  os.imbue(std::locale());
  os << std::fixed << std::setprecision(kDecimals) << value;
  std::string text = os.str();
  const char point = std::use_facet<std::numpunct<char>>(os.getloc()).decimal_point();
  if (text.find(point) == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == point) text.pop_back();
  return text == "-0" ? "0" : text;
}

}  // namespace cmdkit
