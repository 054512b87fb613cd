#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "ComError.h"
#include "Object.h"
#include "Variant.h"

using com::ComError;
using com::Variant;
using com::VarType;

namespace {

com::HRESULT ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ComError& e) {
    return e.Hr();
  }
  return com::S_OK;
}

struct ToI4Case {
  Variant in;
  int32_t out;
};

TEST(Variant, ToIntegerRoundsHalfToEven) {
  const ToI4Case cases[] = {
      {Variant(2.5), 2},     {Variant(3.5), 4},       {Variant(-2.5), -2},   {Variant(-3.5), -4},
      {Variant(2.4999), 2},  {Variant(2.5001), 3},    {Variant("1.5"), 2},   {Variant(" 7 "), 7},
      {Variant("True"), -1}, {Variant("false"), 0},   {Variant(true), -1},   {Variant(false), 0},
      {Variant(), 0},        {Variant(int16_t{-7}), -7}, {Variant("-1e3"), -1000},
  };
  for (const auto& c : cases) EXPECT_EQ(c.in.ToI4(), c.out) << c.in.ToString();
}

TEST(Variant, ToDoubleUsesPointWhateverTheLocale) {
  EXPECT_DOUBLE_EQ(Variant("1.5").ToDouble(), 1.5);
  EXPECT_DOUBLE_EQ(Variant("+0.25").ToDouble(), 0.25);
  EXPECT_EQ(Variant("True").ToDouble(), -1.0);
  EXPECT_EQ(Variant().ToDouble(), 0.0);
  EXPECT_EQ(ErrorOf([] { Variant("1,5").ToDouble(); }), com::DISP_E_TYPEMISMATCH);
}

TEST(Variant, FailedConversionsRaiseTypeMismatch) {
  const Variant bad[] = {Variant("abc"), Variant(""), Variant("1.5x"), Variant::Null(),
                         Variant(std::vector<Variant>{Variant(1)})};
  for (const auto& v : bad) {
    EXPECT_EQ(ErrorOf([&] { v.ToI4(); }), com::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(ErrorOf([&] { v.ToDouble(); }), com::DISP_E_TYPEMISMATCH);
  }
  EXPECT_EQ(ErrorOf([] { Variant::Null().ToString(); }), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(ErrorOf([] { Variant("abc").ToBool(); }), com::DISP_E_TYPEMISMATCH);
}

TEST(Variant, OverflowIsReported) {
  EXPECT_EQ(ErrorOf([] { Variant(40000).ToI2(); }), com::DISP_E_OVERFLOW);
  EXPECT_EQ(ErrorOf([] { Variant(3e9).ToI4(); }), com::DISP_E_OVERFLOW);
  EXPECT_EQ(ErrorOf([] { Variant(std::numeric_limits<double>::infinity()).ToI4(); }),
            com::DISP_E_OVERFLOW);
  EXPECT_EQ(Variant(32767.4).ToI2(), 32767);
}

TEST(Variant, ToStringFollowsAutomationForms) {
  EXPECT_EQ(Variant().ToString(), "");
  EXPECT_EQ(Variant(true).ToString(), "True");
  EXPECT_EQ(Variant(false).ToString(), "False");
  EXPECT_EQ(Variant(1.5).ToString(), "1.5");
  EXPECT_EQ(Variant(0.1).ToString(), "0.1");
  EXPECT_EQ(Variant(-3.0).ToString(), "-3");
  EXPECT_EQ(Variant(1e20).ToString(), "1E+20");
  EXPECT_EQ(Variant(123456).ToString(), "123456");
  EXPECT_EQ(Variant(1.0 / 3.0).ToString(), "0.333333333333333");
}

TEST(Variant, BooleansAreMinusOneAndAnyNonZeroIsTrue) {
  EXPECT_EQ(Variant(true).ToI2(), -1);
  EXPECT_TRUE(Variant(1).ToBool());
  EXPECT_TRUE(Variant(-1).ToBool());
  EXPECT_TRUE(Variant(0.5).ToBool());
  EXPECT_FALSE(Variant(0).ToBool());
  EXPECT_TRUE(Variant("TRUE").ToBool());
  EXPECT_TRUE(Variant("2").ToBool());
  EXPECT_FALSE(Variant().ToBool());
}

TEST(Variant, DatesRoundTripThroughText) {
  Variant d = Variant::Date(45000.5);  // 2023-03-15 12:00
  EXPECT_EQ(d.ToString(), "2023-03-15 12:00:00");
  EXPECT_DOUBLE_EQ(Variant(d.ToString()).ToDate(), 45000.5);
  EXPECT_EQ(Variant::Date(0).ToString(), "1899-12-30 00:00:00");
}

TEST(Variant, EqualityKeepsTypes) {
  EXPECT_EQ(Variant(1), Variant(1));
  EXPECT_NE(Variant(1), Variant(int16_t{1}));
  EXPECT_NE(Variant(1), Variant(1.0));
  EXPECT_EQ(Variant(std::vector<Variant>{Variant("a"), Variant(2.0)}),
            Variant(std::vector<Variant>{Variant("a"), Variant(2.0)}));
  EXPECT_NE(Variant::Null(), Variant());
}

// A value holds one alternative at a time: copies are deep and independent, a value may be
// given one of its own elements, and what was moved from is left empty and usable.
TEST(Variant, CopiesAndMovesOfEveryAlternativeStayWhole) {
  auto object = std::make_shared<com::Object>();
  const std::vector<Variant> samples{Variant(),          Variant::Null(),      Variant(true),
                                     Variant(int32_t{-5}), Variant(uint32_t{4000000000u}),
                                     Variant(2.5),       Variant::Date(45000.5),
                                     Variant(std::string(100, 'x')), Variant(object),
                                     Variant(std::vector<Variant>{1.0, "two", std::vector<Variant>{3.0}}),
                                     Variant::Array2(2, 3, 1, -1)};
  for (const auto& sample : samples) {
    Variant copy = sample;
    EXPECT_EQ(copy, sample);
    Variant moved = std::move(copy);
    EXPECT_EQ(moved, sample);
    copy = moved;  // a moved-from value takes a new one
    EXPECT_EQ(copy, sample);
    for (const auto& other : samples) {
      Variant v = sample;
      v = other;
      EXPECT_EQ(v, other);
      v = std::move(v);  // NOLINT: a value moved onto itself keeps it
      EXPECT_EQ(v, other);
    }
  }
  Variant nested(std::vector<Variant>{std::vector<Variant>{1.0, 2.0}, "text"});
  Variant copy = nested;
  copy.ArrayRef()[0].ArrayRef()[0] = 9.0;
  EXPECT_EQ(nested.ArrayRef()[0].ArrayRef()[0], Variant(1.0));
  nested = nested.ArrayRef()[0];
  EXPECT_EQ(nested, Variant(std::vector<Variant>{1.0, 2.0}));
  nested = std::move(nested.ArrayRef()[1]);
  EXPECT_EQ(nested, Variant(2.0));
  Variant list(std::vector<Variant>{1.0});
  Variant taken = std::move(list);
  EXPECT_TRUE(list.IsEmpty());  // NOLINT: checked on purpose
  EXPECT_TRUE(list.ArrayRef().empty());
  EXPECT_EQ(Variant(2.5).StringRef(), "");
  EXPECT_EQ(Variant(2.5).Integer(), 0);
  EXPECT_LE(sizeof(Variant), 40u);
}

TEST(Variant, ChangeTypeConverts) {
  EXPECT_EQ(Variant("12").ChangeType(VarType::I2), Variant(int16_t{12}));
  EXPECT_EQ(Variant(2.5).ChangeType(VarType::I4), Variant(2));
  EXPECT_EQ(Variant(1).ChangeType(VarType::Bool), Variant(true));
  EXPECT_EQ(Variant(7).ChangeType(VarType::String), Variant("7"));
}

TEST(Variant, IntPicksTheNarrowestWidth) {
  EXPECT_EQ(Variant::Int(5).Type(), VarType::I2);
  EXPECT_EQ(Variant::Int(70000).Type(), VarType::I4);
  EXPECT_EQ(ErrorOf([] { Variant::Int(1ll << 40); }), com::DISP_E_OVERFLOW);
}

// The narrow and unsigned kinds keep their type and value, and convert like the others.
TEST(Variant, NarrowAndUnsignedKinds) {
  struct Case {
    Variant v;
    VarType type;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {Variant(int8_t{-128}), VarType::I1, -128, "-128"},
      {Variant(uint8_t{255}), VarType::UI1, 255, "255"},
      {Variant(uint16_t{65535}), VarType::UI2, 65535, "65535"},
      {Variant(uint32_t{4294967295u}), VarType::UI4, 4294967295.0, "4294967295"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.v.Type(), c.type);
    EXPECT_TRUE(c.v.IsNumeric());
    EXPECT_TRUE(c.v.IsInteger());
    EXPECT_EQ(c.v.ToDouble(), c.value);
    EXPECT_EQ(c.v.ToString(), c.text);
    EXPECT_TRUE(c.v.ToBool());
    EXPECT_EQ(c.v.Integer(), static_cast<int64_t>(c.value));
    // Through text and back to its own kind.
    EXPECT_EQ(Variant(c.text).ChangeType(c.type), c.v);
  }
  EXPECT_FALSE(Variant(uint8_t{0}).ToBool());
  EXPECT_EQ(Variant(uint32_t{70000}).ToI4(), 70000);
  EXPECT_EQ(Variant(2.5).ChangeType(VarType::UI1), Variant(uint8_t{2}));
  EXPECT_EQ(Variant("-5").ChangeType(VarType::I1), Variant(int8_t{-5}));
  EXPECT_EQ(Variant(int8_t{-1}).ChangeType(VarType::I4), Variant(-1));
  EXPECT_EQ(Variant().ChangeType(VarType::UI4), Variant(uint32_t{0}));
  // Same value, different kind: not equal.
  EXPECT_NE(Variant(uint8_t{1}), Variant(int8_t{1}));
  EXPECT_NE(Variant(uint32_t{1}), Variant(1));
}

TEST(Variant, NarrowAndUnsignedKindsOverflowLoudly) {
  const std::function<void()> overflows[] = {
      [] { Variant(uint32_t{4294967295u}).ToI4(); },  // not -1
      [] { Variant(-1).ToUI4(); },
      [] { Variant(int8_t{-1}).ToUI1(); },
      [] { Variant(true).ToUI2(); },
      [] { Variant(256).ToUI1(); },
      [] { Variant(128).ToI1(); },
      [] { Variant(65535.5).ToUI2(); },
      [] { Variant("4294967296").ToUI4(); },
      [] { Variant(uint16_t{40000}).ToI2(); },
  };
  for (const auto& f : overflows) EXPECT_EQ(ErrorOf(f), com::DISP_E_OVERFLOW);
  EXPECT_EQ(ErrorOf([] { Variant("x").ToUI1(); }), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(ErrorOf([] { Variant::Null().ToI1(); }), com::DISP_E_TYPEMISMATCH);
}

// ---------------------------------------------------------------- missing value, shapes

TEST(MissingValue, DiffersFromEmptyAndZeroAndConvertsToNothing) {
  Variant m = Variant::Missing();
  EXPECT_TRUE(m.IsMissing());
  EXPECT_FALSE(m.IsEmpty());
  EXPECT_NE(m, Variant());
  EXPECT_NE(m, Variant(int32_t{0}));
  EXPECT_NE(m, Variant::Null());
  EXPECT_EQ(m, Variant::Missing());
  EXPECT_FALSE(Variant().IsMissing());
  EXPECT_EQ(ErrorOf([&] { m.ToI4(); }), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(ErrorOf([&] { m.ToString(); }), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(ErrorOf([&] { m.ToObject(); }), com::DISP_E_TYPEMISMATCH);
}

TEST(ShapedArray, TwoDimensionsKeepAutomationLayoutAndBounds) {
  Variant a = Variant::Array2(2, 3, 0, 1);
  for (int32_t i = 0; i < 2; ++i)
    for (int32_t j = 1; j <= 3; ++j) a.At(i, j) = Variant(int32_t{10 * i + j});
  ASSERT_EQ(a.DimCount(), 2);
  EXPECT_EQ(a.LBound(0), 0);
  EXPECT_EQ(a.UBound(0), 1);
  EXPECT_EQ(a.LBound(1), 1);
  EXPECT_EQ(a.UBound(1), 3);
  // (i, j) at i + 2 * (j - 1): the first index runs fastest.
  for (int32_t i = 0; i < 2; ++i)
    for (int32_t j = 1; j <= 3; ++j)
      EXPECT_EQ(a.ArrayRef()[static_cast<size_t>(i + 2 * (j - 1))].ToI4(), 10 * i + j);
  EXPECT_EQ(ErrorOf([&] { a.At(2, 1); }), com::DISP_E_BADINDEX);
  EXPECT_EQ(ErrorOf([&] { a.At(0, 0); }), com::DISP_E_BADINDEX);
  EXPECT_EQ(ErrorOf([&] { a.At(0); }), com::DISP_E_BADINDEX);
  EXPECT_EQ(ErrorOf([&] { a.LBound(2); }), com::DISP_E_BADINDEX);
}

TEST(ShapedArray, PlainListsStayAsTheyWere) {
  Variant plain(std::vector<Variant>{Variant(int16_t{1}), Variant("x")});
  EXPECT_EQ(plain.DimCount(), 1);
  EXPECT_EQ(plain.LBound(0), 0);
  EXPECT_EQ(plain.UBound(0), 1);
  EXPECT_EQ(plain.At(1).ToString(), "x");
  Variant same = Variant::Shaped({{2, 0}});
  same.At(0) = Variant(int16_t{1});
  same.At(1) = Variant("x");
  EXPECT_EQ(plain, same);
  // Same elements, another shape: not equal.
  Variant column = Variant::Array2(2, 1);
  column.At(0, 0) = Variant(int16_t{1});
  column.At(1, 0) = Variant("x");
  EXPECT_NE(plain, column);
  Variant fromOne = Variant::Shaped({{2, 1}});
  EXPECT_EQ(fromOne.LBound(0), 1);
  EXPECT_EQ(ErrorOf([&] { fromOne.At(0); }), com::DISP_E_BADINDEX);
}

TEST(ShapedArray, HugeOrNegativeShapesAreRefusedBeforeAllocating) {
  EXPECT_EQ(ErrorOf([] { Variant::Array2(1000000, 1000000); }), com::E_INVALIDARG);
  EXPECT_EQ(ErrorOf([] { Variant::Array2(-1, 2); }), com::E_INVALIDARG);
  EXPECT_EQ(ErrorOf([] { Variant::Shaped({}); }), com::E_INVALIDARG);
  EXPECT_EQ(ErrorOf([] { Variant::Shaped({{1, 0}, {1, 0}, {1, 0}}); }), com::E_INVALIDARG);
  EXPECT_EQ(ErrorOf([] { Variant(int32_t{3}).LBound(0); }), com::DISP_E_TYPEMISMATCH);
}

}  // namespace
