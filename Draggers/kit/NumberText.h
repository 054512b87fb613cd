#pragma once
// Numbers typed into the commands' forms. The reader takes any text and never fails: it
// is the one the commands compute with, whatever the locale. The check says whether the
// reader would take a text as the user meant it, so a form can refuse a text instead of
// computing with a number the user did not type.
#include <string>
#include <string_view>

namespace cmdkit {

// The value of a text: negative when it holds a "-" anywhere; the digits and the first
// decimal sign ("." or ",", both meaning a point) in their order, everything else skipped,
// the scan ending at a second decimal sign; 0 when no digit or sign was taken. "1,5" is
// 1.5, "1.2.3" is 1.2, "12 mm" is 12, "0.5-" is -0.5, "abc" is 0. A text of more digits
// than a double holds gives an infinite value.
double TextToNumber(std::string_view text);

// The reader's value in `value` and true, or false (value untouched) for a text the reader
// would misread: a letter between two digits or between a digit and a sign ("1e-3",
// "0.5e2", "2x3"), or a value that is not finite (a text of hundreds of digits). Letters
// are all but digits, decimal signs, "+", "-" and blanks. "12 mm" and "0.5-" pass with 12
// and -0.5.
bool ReadNumberText(std::string_view text, double& value);

// A number as the ordinary number-to-text conversion shows it to the user: fixed notation
// with at most 15 decimals, trailing zeros and a bare decimal sign dropped, the decimal
// sign of the global locale ("0.000001", "0", "2,5" under a ',' locale).
std::string LocaleNumberText(double value);

}  // namespace cmdkit
