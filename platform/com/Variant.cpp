#include "Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "AsciiText.h"
#include "ComError.h"
#include "Object.h"

namespace com {

namespace {

[[noreturn]] void Mismatch(VarType from, const char* to) {
  throw ComError(DISP_E_TYPEMISMATCH,
                 std::string("Type mismatch: cannot convert ") + Variant::TypeName(from) + " to " + to);
}

[[noreturn]] void MismatchText(const std::string& text, const char* to) {
  throw ComError(DISP_E_TYPEMISMATCH, "Type mismatch: \"" + text + "\" is not a " + to);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A text as a number, the boolean words included.
double TextToNumber(const std::string& s, const char* to) {
  std::string_view t = Trim(s);
  if (EqualsNoCase(t, "True")) return -1;
  if (EqualsNoCase(t, "False")) return 0;
  double d = 0;
  if (!ParseDouble(t, d)) MismatchText(s, to);
  return d;
}

int64_t RoundToEven(double d, double lo, double hi, const char* to) {
  if (!std::isfinite(d)) throw ComError(DISP_E_OVERFLOW, std::string("Overflow converting to ") + to);
  // Half to even, independent of the floating-point rounding mode.
  double f = std::floor(d);
  double diff = d - f;
  double r;
  if (diff == 0.5) r = (std::fmod(f, 2.0) == 0) ? f : f + 1;
  else if (diff < 0.5) r = f;
  else r = f + 1;
  if (r < lo || r > hi) throw ComError(DISP_E_OVERFLOW, std::string("Overflow converting to ") + to);
  return static_cast<int64_t>(r);
}

// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yy + (m <= 2));
}

int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

template <class T>
constexpr int64_t Lo() {
  return std::numeric_limits<T>::min();
}
template <class T>
constexpr int64_t Hi() {
  return std::numeric_limits<T>::max();
}

constexpr int64_t kDays1899To1970 = 25569;  // 1899-12-30 .. 1970-01-01

std::string FormatDate(double days) {
  if (!std::isfinite(days) || std::fabs(days) > 3e6) Mismatch(VarType::Date, "String");
  double whole = std::floor(days);
  int64_t secs = std::llround((days - whole) * 86400.0);
  int64_t dayNo = static_cast<int64_t>(whole);
  if (secs >= 86400) {
    secs -= 86400;
    ++dayNo;
  }
  int y;
  unsigned m, d;
  CivilFromDays(dayNo - kDays1899To1970, y, m, d);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", y, m, d,
                static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                static_cast<int>(secs % 60));
  return buf;
}

bool ParseDate(std::string_view t, double& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::string tmp(t);
  int n = std::sscanf(tmp.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  if (n != 3 && n != 6) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
      s > 59)
    return false;
  int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) + kDays1899To1970;
  out = static_cast<double>(days) + (h * 3600 + mi * 60 + s) / 86400.0;
  return true;
}

}  // namespace

// A value holds its type and one alternative: a text's own bytes beyond its short form,
// an array's elements, live elsewhere.
static_assert(sizeof(Variant) <= 40, "a value holds one alternative at a time");

const std::string& Variant::EmptyText() noexcept {
  static const std::string empty;
  return empty;
}

const std::vector<Variant>& Variant::EmptyList() noexcept {
  static const std::vector<Variant> empty;
  return empty;
}

const std::shared_ptr<Object>& Variant::NoObject() noexcept {
  static const std::shared_ptr<Object> none;
  return none;
}

std::vector<Variant>& Variant::ArrayRef() noexcept {
  if (type_ == VarType::Array) return a_->items;
  // Not an array: a scratch list of this thread, emptied for each caller.
  thread_local std::vector<Variant> scratch;
  scratch.clear();
  return scratch;
}

void Variant::Release() noexcept {
  switch (type_) {
    case VarType::String: s_.~basic_string(); break;
    case VarType::Object: o_.~shared_ptr(); break;
    case VarType::Array: delete a_; break;
    default: break;
  }
  type_ = VarType::Empty;
  i_ = 0;
}

void Variant::TakeFrom(Variant& other) noexcept {
  type_ = other.type_;
  switch (type_) {
    case VarType::String: new (&s_) std::string(std::move(other.s_)); break;
    case VarType::Object: new (&o_) std::shared_ptr<Object>(std::move(other.o_)); break;
    case VarType::Array:
      a_ = other.a_;
      other.a_ = nullptr;
      other.type_ = VarType::Empty;  // it no longer owns the elements
      other.i_ = 0;
      return;
    case VarType::R8:
    case VarType::Date: d_ = other.d_; break;
    default: i_ = other.i_; break;
  }
  other.Release();
}

Variant::Variant(const Variant& other) : type_(other.type_) {
  switch (type_) {
    case VarType::String: new (&s_) std::string(other.s_); break;
    case VarType::Object: new (&o_) std::shared_ptr<Object>(other.o_); break;
    case VarType::Array: a_ = new ArrayData(*other.a_); break;
    case VarType::R8:
    case VarType::Date: d_ = other.d_; break;
    default: i_ = other.i_; break;
  }
}

Variant& Variant::operator=(const Variant& other) {
  if (this == &other) return *this;
  Variant copy(other);  // first: `other` may live inside this value
  Release();
  TakeFrom(copy);
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this == &other) return *this;
  Variant taken(std::move(other));  // first: `other` may live inside this value
  Release();
  TakeFrom(taken);
  return *this;
}

Variant Variant::Int(int64_t v) {
  if (v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max())
    return Variant(static_cast<int16_t>(v));
  if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
    return Variant(static_cast<int32_t>(v));
  throw ComError(DISP_E_OVERFLOW, "Overflow: integer does not fit 32 bits");
}

const char* Variant::TypeName(VarType t) {
  switch (t) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::I1: return "SByte";
    case VarType::I2: return "Integer";
    case VarType::I4: return "Long";
    case VarType::UI1: return "Byte";
    case VarType::UI2: return "UShort";
    case VarType::UI4: return "UInteger";
    case VarType::R8: return "Double";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Object: return "Object";
    case VarType::Bool: return "Boolean";
    case VarType::Array: return "Array";
    case VarType::Error: return "Missing";
  }
  return "Unknown";
}

bool Variant::ToBool() const {
  if (type_ == VarType::Bool || IsInteger()) return Integer() != 0;
  switch (type_) {
    case VarType::Empty: return false;
    case VarType::R8:
    case VarType::Date: return d_ != 0;
    case VarType::String: return TextToNumber(s_, "Boolean") != 0;
    default: Mismatch(type_, "Boolean");
  }
}

// The value as a whole number within [lo, hi] of the integer kind `to`: integers and
// booleans must fit, doubles and texts round half to even first.
int64_t Variant::WholeIn(int64_t lo, int64_t hi, VarType to) const {
  const char* name = TypeName(to);
  if (type_ == VarType::Bool || IsInteger()) {
    int64_t v = Integer();
    if (v < lo || v > hi) throw ComError(DISP_E_OVERFLOW, std::string("Overflow converting to ") + name);
    return v;
  }
  switch (type_) {
    case VarType::Empty: return 0;
    case VarType::R8:
    case VarType::Date:
      return RoundToEven(d_, static_cast<double>(lo), static_cast<double>(hi), name);
    case VarType::String:
      return RoundToEven(TextToNumber(s_, "number"), static_cast<double>(lo),
                         static_cast<double>(hi), name);
    default: Mismatch(type_, name);
  }
}

int8_t Variant::ToI1() const {
  return static_cast<int8_t>(WholeIn(Lo<int8_t>(), Hi<int8_t>(), VarType::I1));
}
int16_t Variant::ToI2() const {
  return static_cast<int16_t>(WholeIn(Lo<int16_t>(), Hi<int16_t>(), VarType::I2));
}
int32_t Variant::ToI4() const {
  return static_cast<int32_t>(WholeIn(Lo<int32_t>(), Hi<int32_t>(), VarType::I4));
}
uint8_t Variant::ToUI1() const {
  return static_cast<uint8_t>(WholeIn(0, Hi<uint8_t>(), VarType::UI1));
}
uint16_t Variant::ToUI2() const {
  return static_cast<uint16_t>(WholeIn(0, Hi<uint16_t>(), VarType::UI2));
}
uint32_t Variant::ToUI4() const {
  return static_cast<uint32_t>(WholeIn(0, Hi<uint32_t>(), VarType::UI4));
}

double Variant::ToDouble() const {
  if (type_ == VarType::Bool || IsInteger()) return static_cast<double>(Integer());
  switch (type_) {
    case VarType::Empty: return 0;
    case VarType::R8:
    case VarType::Date: return d_;
    case VarType::String: return TextToNumber(s_, "number");
    default: Mismatch(type_, "Double");
  }
}

double Variant::ToDate() const {
  if (type_ == VarType::String) {
    double d;
    if (ParseDate(Trim(s_), d)) return d;
  }
  return ToDouble();
}

std::string Variant::ToString() const {
  if (IsInteger()) return std::to_string(Integer());
  switch (type_) {
    case VarType::Empty: return {};
    case VarType::Bool: return i_ ? "True" : "False";
    case VarType::R8: return FormatDouble(d_);
    case VarType::Date: return FormatDate(d_);
    case VarType::String: return s_;
    default: Mismatch(type_, "String");
  }
}

std::shared_ptr<Object> Variant::ToObject() const {
  switch (type_) {
    case VarType::Empty:
    case VarType::Null: return nullptr;
    case VarType::Object: return o_;
    default: Mismatch(type_, "Object");
  }
}

Variant Variant::ChangeType(VarType to) const {
  if (to == type_) return *this;
  switch (to) {
    case VarType::Empty: return Variant();
    case VarType::Null: return Null();
    case VarType::I1: return Variant(ToI1());
    case VarType::I2: return Variant(ToI2());
    case VarType::I4: return Variant(ToI4());
    case VarType::UI1: return Variant(ToUI1());
    case VarType::UI2: return Variant(ToUI2());
    case VarType::UI4: return Variant(ToUI4());
    case VarType::R8: return Variant(ToDouble());
    case VarType::Date: return Date(ToDate());
    case VarType::String: return Variant(ToString());
    case VarType::Bool: return Variant(ToBool());
    case VarType::Object: return Variant(ToObject());
    case VarType::Array: Mismatch(type_, "Array");
    case VarType::Error: Mismatch(type_, "Missing");
  }
  Mismatch(type_, "unknown type");
}

bool operator==(const Variant& a, const Variant& b) {
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Error: return true;
    case VarType::Bool:
    case VarType::I1:
    case VarType::I2:
    case VarType::I4:
    case VarType::UI1:
    case VarType::UI2:
    case VarType::UI4: return a.i_ == b.i_;
    case VarType::R8:
    case VarType::Date:
      return a.d_ == b.d_ || (std::isnan(a.d_) && std::isnan(b.d_));
    case VarType::String: return a.s_ == b.s_;
    case VarType::Object: return a.o_ == b.o_;
    case VarType::Array: return a.a_->dims == b.a_->dims && a.a_->items == b.a_->items;
  }
  return false;
}

Variant Variant::Shaped(std::vector<ArrayDim> dims) {
  if (dims.empty() || dims.size() > 2)
    throw ComError(E_INVALIDARG, "an array has one or two dimensions");
  int64_t total = 1;
  for (const auto& d : dims) {
    if (d.count < 0) throw ComError(E_INVALIDARG, "an array dimension cannot be negative");
    total *= d.count;
    if (total > kMaxArrayElements)
      throw ComError(E_INVALIDARG, "an array of more than " + std::to_string(kMaxArrayElements) +
                                       " elements is refused");
  }
  Variant v(std::vector<Variant>(static_cast<size_t>(total)));
  // A list from 0 keeps the plain form, so it equals the same list made from a vector.
  if (!(dims.size() == 1 && dims[0].lowerBound == 0)) v.a_->dims = std::move(dims);
  return v;
}

std::vector<ArrayDim> Variant::Shape() const {
  if (type_ != VarType::Array) return {};
  const auto& dims = a_->dims;
  const size_t count = a_->items.size();
  int64_t total = 1;
  for (const auto& d : dims) total *= d.count;
  // A shaped array whose element count was changed through ArrayRef is a plain list.
  if (dims.empty() || total != static_cast<int64_t>(count)) return {{static_cast<int32_t>(count), 0}};
  return dims;
}

int32_t Variant::LBound(int32_t dim) const {
  auto shape = Shape();
  if (type_ != VarType::Array) Mismatch(type_, "Array");
  if (dim < 0 || dim >= static_cast<int32_t>(shape.size()))
    throw ComError(DISP_E_BADINDEX, "the array has no dimension " + std::to_string(dim + 1));
  return shape[static_cast<size_t>(dim)].lowerBound;
}

int32_t Variant::UBound(int32_t dim) const {
  auto shape = Shape();
  if (type_ != VarType::Array) Mismatch(type_, "Array");
  if (dim < 0 || dim >= static_cast<int32_t>(shape.size()))
    throw ComError(DISP_E_BADINDEX, "the array has no dimension " + std::to_string(dim + 1));
  const auto& d = shape[static_cast<size_t>(dim)];
  return static_cast<int32_t>(int64_t{d.lowerBound} + d.count - 1);
}

size_t Variant::Position(const int32_t* index, size_t n) const {
  if (type_ != VarType::Array) Mismatch(type_, "Array");
  auto shape = Shape();
  if (shape.size() != n)
    throw ComError(DISP_E_BADINDEX, "the array has " + std::to_string(shape.size()) +
                                        " dimensions, not " + std::to_string(n));
  int64_t pos = 0, stride = 1;
  for (size_t k = 0; k < n; ++k) {
    int64_t i = int64_t{index[k]} - shape[k].lowerBound;
    if (i < 0 || i >= shape[k].count)
      throw ComError(DISP_E_BADINDEX, "array index " + std::to_string(index[k]) + " out of range");
    pos += i * stride;
    stride *= shape[k].count;
  }
  return static_cast<size_t>(pos);
}

const Variant& Variant::At(int32_t i) const { return a_->items[Position(&i, 1)]; }

const Variant& Variant::At(int32_t i, int32_t j) const {
  int32_t index[2] = {i, j};
  return a_->items[Position(index, 2)];
}

std::string FormatDouble(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return "0";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15G", v);
  std::string s = buf;
  // %G writes exponents with at least two digits ("1E+20", "1E-05"): that is the
  // automation form too.
  return s;
}

bool ParseDouble(std::string_view text, double& out) {
  std::string_view t = Trim(text);
  if (t.empty()) return false;
  if (t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  double d = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(d)) return false;
  out = d;
  return true;
}

}  // namespace com
