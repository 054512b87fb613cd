#pragma once
// An automation value: empty, null, the missing argument, boolean, signed 8/16/32-bit or unsigned 8/16/32-bit
// integer, double, date, string (UTF-8), object reference or array of values, with the
// automation conversion rules:
//  - numbers parse from text with "." as the decimal separator, whatever the locale;
//  - double to integer rounds half to even ("banker's rounding") and overflows loudly;
//  - true is -1 as a number and "True" as text; "True"/"False" texts convert back;
//  - empty is 0 or "", null converts to nothing (type mismatch);
//  - a conversion that cannot be made throws ComError(DISP_E_TYPEMISMATCH) instead of
//    inventing a value.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace com {

class Object;

// The automation type numbers: they stay fixed so that files and traces stay readable.
enum class VarType : uint16_t {
  Empty = 0,
  Null = 1,
  I2 = 2,
  I4 = 3,
  R8 = 5,
  Date = 7,
  String = 8,
  Object = 9,
  Error = 10,  // only as the missing argument (DISP_E_PARAMNOTFOUND)
  Bool = 11,
  I1 = 16,
  UI1 = 17,
  UI2 = 18,
  UI4 = 19,
  Array = 0x200C,  // array of variants
};

// One dimension of an array: its element count and the index of its first element.
struct ArrayDim {
  int32_t count = 0;
  int32_t lowerBound = 0;
  friend bool operator==(const ArrayDim&, const ArrayDim&) = default;
};

// The most elements one array may hold; larger shapes are refused before anything is
// allocated.
inline constexpr int64_t kMaxArrayElements = int64_t{1} << 24;

class Variant {
 public:
  Variant() noexcept : i_(0) {}
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept { TakeFrom(other); }
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() { Release(); }
  Variant(bool b) noexcept : type_(VarType::Bool), i_(b ? -1 : 0) {}
  Variant(int16_t v) noexcept : type_(VarType::I2), i_(v) {}
  Variant(int32_t v) noexcept : type_(VarType::I4), i_(v) {}
  Variant(int8_t v) noexcept : type_(VarType::I1), i_(v) {}
  Variant(uint8_t v) noexcept : type_(VarType::UI1), i_(v) {}
  Variant(uint16_t v) noexcept : type_(VarType::UI2), i_(v) {}
  // Kept as its bit pattern in the 32-bit slot; Integer() gives it back unsigned.
  Variant(uint32_t v) noexcept : type_(VarType::UI4), i_(static_cast<int32_t>(v)) {}
  Variant(double v) noexcept : type_(VarType::R8), d_(v) {}
  Variant(const char* s) : type_(VarType::String), s_(s ? s : "") {}
  Variant(std::string s) noexcept : type_(VarType::String), s_(std::move(s)) {}
  Variant(std::string_view s) : type_(VarType::String), s_(s) {}
  Variant(std::shared_ptr<Object> o) noexcept : type_(VarType::Object), o_(std::move(o)) {}
  Variant(std::vector<Variant> a) : type_(VarType::Array), a_(new ArrayData{std::move(a), {}}) {}
  // Other integer types would silently pick a constructor; make the caller say which.
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int8_t> &&
             !std::is_same_v<T, int16_t> && !std::is_same_v<T, int32_t> &&
             !std::is_same_v<T, uint8_t> && !std::is_same_v<T, uint16_t> &&
             !std::is_same_v<T, uint32_t>)
  Variant(T v) = delete;

  static Variant Null() {
    Variant v;
    v.type_ = VarType::Null;
    return v;
  }
  // A date as automation keeps it: days since 1899-12-30, the time as the fraction.
  static Variant Date(double days) {
    Variant v(days);
    v.type_ = VarType::Date;
    return v;
  }
  // An integer of the width the value needs (I2 when it fits, else I4).
  static Variant Int(int64_t v);
  // The value a caller passes for an omitted optional argument: distinct from empty, from
  // 0 and from every other value, and converting to nothing.
  static Variant Missing() {
    Variant v;
    v.type_ = VarType::Error;
    return v;
  }
  // An array of one or two dimensions with lower bounds, its elements empty. Element
  // (i, j) of an (n0 x n1) array sits at linear position (i - lb0) + n0 * (j - lb1), as
  // automation lays arrays out. Negative counts, more than two dimensions or more than
  // kMaxArrayElements elements raise ComError(E_INVALIDARG).
  static Variant Shaped(std::vector<ArrayDim> dims);
  static Variant Array2(int32_t n0, int32_t n1, int32_t lb0 = 0, int32_t lb1 = 0) {
    return Shaped({{n0, lb0}, {n1, lb1}});
  }

  VarType Type() const noexcept { return type_; }
  bool IsEmpty() const noexcept { return type_ == VarType::Empty; }
  bool IsNull() const noexcept { return type_ == VarType::Null; }
  bool IsString() const noexcept { return type_ == VarType::String; }
  bool IsObject() const noexcept { return type_ == VarType::Object; }
  bool IsArray() const noexcept { return type_ == VarType::Array; }
  bool IsMissing() const noexcept { return type_ == VarType::Error; }
  // One of the six integer kinds (the boolean is not counted).
  bool IsInteger() const noexcept { return IsIntegerType(type_); }
  bool IsNumeric() const noexcept {
    return IsInteger() || type_ == VarType::R8 || type_ == VarType::Bool || type_ == VarType::Date;
  }
  static bool IsIntegerType(VarType t) noexcept {
    return t == VarType::I1 || t == VarType::I2 || t == VarType::I4 || t == VarType::UI1 ||
           t == VarType::UI2 || t == VarType::UI4;
  }

  // Conversions; each throws ComError (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW) on failure.
  bool ToBool() const;
  int8_t ToI1() const;
  int16_t ToI2() const;
  int32_t ToI4() const;
  uint8_t ToUI1() const;
  uint16_t ToUI2() const;
  uint32_t ToUI4() const;
  double ToDouble() const;
  double ToDate() const;
  std::string ToString() const;
  // The object reference; empty and null give a null pointer ("Nothing").
  std::shared_ptr<Object> ToObject() const;
  template <class T>
  std::shared_ptr<T> ToObjectAs() const {
    return std::dynamic_pointer_cast<T>(ToObject());
  }

  // The value converted to another type (VariantChangeType).
  Variant ChangeType(VarType to) const;

  // The raw contents, meant for the matching type: another type gives an empty text.
  const std::string& StringRef() const noexcept { return type_ == VarType::String ? s_ : EmptyText(); }
  // The value of an integer kind or a boolean, widened without loss (UI4 stays unsigned);
  // 0 for any other type.
  int64_t Integer() const noexcept {
    if (type_ == VarType::UI4) return static_cast<int64_t>(static_cast<uint32_t>(i_));
    return type_ == VarType::Bool || IsInteger() ? i_ : 0;
  }
  // The elements in linear order. A caller that changes their number through the mutable
  // reference makes the array a plain one-dimensional array again (see Shape()). A value
  // that is not an array gives an empty list, and what is put into it goes nowhere.
  const std::vector<Variant>& ArrayRef() const noexcept {
    return type_ == VarType::Array ? a_->items : EmptyList();
  }
  std::vector<Variant>& ArrayRef() noexcept;

  // The shape of an array: one dimension from 0 for a plain list, else as made by
  // Shaped(); none for a value that is not an array.
  std::vector<ArrayDim> Shape() const;
  int32_t DimCount() const { return static_cast<int32_t>(Shape().size()); }
  // Bounds of dimension `dim` (0-based); DISP_E_BADINDEX for a dimension the array lacks.
  int32_t LBound(int32_t dim) const;
  int32_t UBound(int32_t dim) const;
  // Elements by their indices, lower bounds included; DISP_E_BADINDEX out of range or for
  // the wrong number of indices, DISP_E_TYPEMISMATCH when the value is not an array.
  const Variant& At(int32_t i) const;
  const Variant& At(int32_t i, int32_t j) const;
  Variant& At(int32_t i) { return const_cast<Variant&>(std::as_const(*this).At(i)); }
  Variant& At(int32_t i, int32_t j) {
    return const_cast<Variant&>(std::as_const(*this).At(i, j));
  }
  const std::shared_ptr<Object>& ObjectRef() const noexcept {
    return type_ == VarType::Object ? o_ : NoObject();
  }

  // Exact equality: same type and same value (objects by identity, arrays deeply).
  friend bool operator==(const Variant& a, const Variant& b);
  friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }

  static const char* TypeName(VarType t);

 private:
  int64_t WholeIn(int64_t lo, int64_t hi, VarType to) const;
  // The linear position of an element, or throws.
  size_t Position(const int32_t* index, size_t n) const;

  // An array's elements and, for a shaped array, its shape (empty for a plain list: one
  // dimension from 0). Kept apart so that a value costs only what its own type needs.
  struct ArrayData {
    std::vector<Variant> items;
    std::vector<ArrayDim> dims;
  };
  static const std::string& EmptyText() noexcept;
  static const std::vector<Variant>& EmptyList() noexcept;
  static const std::shared_ptr<Object>& NoObject() noexcept;
  // Ends the held alternative (the value is then of no type until set again).
  void Release() noexcept;
  // Takes over the other's value, which is left empty.
  void TakeFrom(Variant& other) noexcept;

  VarType type_ = VarType::Empty;
  // One alternative at a time, chosen by type_.
  union {
    int32_t i_;  // Bool and the integer kinds (UI4 as its bit pattern)
    double d_;   // R8, Date
    std::string s_;
    std::shared_ptr<Object> o_;
    ArrayData* a_;  // owned
  };
};

// Text of a double as automation writes it: up to 15 significant digits, "." as the
// separator, no trailing zeros ("1.5", "0.1", "1E+20").
std::string FormatDouble(double v);
// Parses a whole text as a number ("." separator, surrounding blanks allowed); false
// when the text is not a number.
bool ParseDouble(std::string_view text, double& out);

}  // namespace com
