// The missing-argument value and arrays with dimensions and lower bounds.
#include <gtest/gtest.h>

#include <functional>

#include "ComError.h"
#include "Variant.h"

using com::ComError;
using com::Variant;

namespace {

com::HRESULT ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ComError& e) {
    return e.Hr();
  }
  return com::S_OK;
}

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
