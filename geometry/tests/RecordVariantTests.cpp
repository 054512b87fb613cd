// Records inside automation values.
#include <gtest/gtest.h>

#include <cstring>

#include "ContourFixtures.h"
#include "RecordVariant.h"

namespace geometry {
namespace {

using namespace geometry::testing;

// The change to set after the conversion, and later to out, must not reach the stored record, so
// both directions copy deeply enough to cover nested segments.
TEST(RecordVariant, CarriesACopyTypedByLibraryAndGuid) {
  Contours set;
  set.AddContour(Square(0, 0, 2));
  set.AddContour(DShape());
  const com::Variant v = RecordToVariant(set);
  set.Cont[0].Segm[0].xyBeg[0] = 99;  // the value keeps what it was given
  // The cast exposes the holder inside the value, whose type library and GUID identify the record
  // type.
  const auto* held = dynamic_cast<const RecordValue*>(v.ObjectRef().get());
  ASSERT_NE(held, nullptr);
  EXPECT_STREQ(held->TypeLibraryId(), "{CA1C739E-1F5F-4ABC-B7BB-A38B95619DF3}");
  EXPECT_STREQ(held->RecordGuid(), "{CCF189CB-F5E0-4332-9AD1-EC2966DCF20B}");

  Contours out = RecordFromVariant<Contours>(v);
  EXPECT_EQ(out.NumCont, 2);
  EXPECT_EQ(out.Cont[0].Segm[0].xyBeg[0], 0);
  out.Cont[1].ConType = "Internal";  // changing the copy leaves the value alone
  EXPECT_EQ(RecordFromVariant<Contours>(v).Cont[1].ConType, "");
}

TEST(RecordVariant, WrongContentIsATypeMismatch) {
  const com::Variant contour = RecordToVariant(Square(0, 0, 1));
  // Three kinds of wrong content: a record of another type, an empty value and a plain number.
  // Each must give the same error code and name the type that was asked for.
  for (const com::Variant& v : {contour, com::Variant(), com::Variant(int32_t{3})}) {
    try {
      RecordFromVariant<Contours>(v);
      ADD_FAILURE() << "accepted";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Hr(), com::DISP_E_TYPEMISMATCH);
      EXPECT_NE(e.Description().find("Contours"), std::string::npos);
    }
  }
  // Read as its own type, the same value works, so the refusal above came from the type alone.
  EXPECT_EQ(RecordFromVariant<Contour>(contour).NumSegm, 4);
}

}  // namespace
}  // namespace geometry
