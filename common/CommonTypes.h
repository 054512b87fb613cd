#pragma once
// Small vocabulary shared by every file of the common library: the BOOL results the
// dialog deliverables test (1 success, 0 failure) and the automation type numbers that
// property records store and compare, including the three kinds (float, int, unsigned
// int) that com::Variant keeps in its double and 32-bit slots.
#include <cstdint>
#include <limits>

namespace common {

using BOOL = int;
using DWORD = uint32_t;
using VARTYPE = uint16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;  // held as a double
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_I1 = 16;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_UI2 = 18;
inline constexpr VARTYPE VT_UI4 = 19;
inline constexpr VARTYPE VT_INT = 22;   // held as a 32-bit integer
inline constexpr VARTYPE VT_UINT = 23;  // held as an unsigned 32-bit integer

// The "not a number" answer of the unit-aware parsers: the largest finite double.
inline constexpr double kNotANumber = std::numeric_limits<double>::max();

// Millimetres in an inch; every unit conversion of the library goes through it.
inline constexpr double kMmPerInch = 25.4;

}  // namespace common
