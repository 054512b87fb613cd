// The public classes through the object factory, and malformed records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ComError.h"
#include "ContourFixtures.h"
#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "NcGeometry.h"
#include "ObjectFactory.h"
#include "PointIntoContour.h"

namespace geometry {
namespace {

using namespace geometry::testing;

// A class can be asked for by its readable name or by its braced class id, and both routes must
// end in the same class. ClassName gives the readable name either way, so the object made from the
// id is compared with progId too.
TEST(NcGeometryObjects, CreatedByProgIdAndClassId) {
  // Registration comes before the first Create, so the test does not lean on another test having
  // done it.
  RegisterNcGeometry();
  auto& f = com::ObjectFactory::Instance();
  struct Names {
    const char* progId;
    const char* clsid;
  };
  const Names names[] = {
      {"NcGeometry.NcGeometryTypes", "{CF1D7CC7-E14B-4090-BA1B-4536B5A085BB}"},
      {"NcGeometry.PointIntoContour", "{D2B5ABA2-6967-4CDE-AEC7-6CE2EC744191}"},
      {"NcGeometry.DefineIntersections", "{C7768E51-43AE-44CF-8C8B-B9EBF459F406}"},
  };
  for (const Names& n : names) {
    auto byProgId = f.Create(n.progId);
    auto byClsid = f.Create(n.clsid);
    // A fatal check, because the next lines dereference both pointers.
    ASSERT_TRUE(byProgId && byClsid) << n.progId;
    EXPECT_EQ(byProgId->ClassName(), n.progId);
    EXPECT_EQ(byClsid->ClassName(), n.progId);
  }
  // ClassName is only a string; the cast shows that the object has the C++ type. The other two
  // classes are exercised through their own methods below.
  EXPECT_NE(std::dynamic_pointer_cast<NcGeometryTypes>(f.Create(names[0].clsid)), nullptr);

  const Contour A = Square(0, 0, 2);
  const Contour B = Square(1, 1, 2);
  for (const char* name : {names[1].progId, names[1].clsid}) {
    auto pic = f.CreateAs<PointIntoContour>(name);
    EXPECT_EQ(pic->PointInsideContour(Square(0, 0, 10), 5, 5), 1);
    EXPECT_EQ(pic->PointInsideContour(Square(0, 0, 10), 10, 5), 0);
    EXPECT_EQ(pic->PointInsideContour(Square(0, 0, 10), 15, 5), -1);
  }
  for (const char* name : {names[2].progId, names[2].clsid}) {
    auto di = f.CreateAs<DefineIntersections>(name);
    // The squares meet at (2, 1) and (1, 2), hence two entries. The table from a directly built
    // object must be equal, so the way of creation has no influence on the result.
    IntersTwoCont viaObject, direct;
    EXPECT_TRUE(di->RunIntersect(A, B, viaObject));
    EXPECT_TRUE(DefineIntersections().RunIntersect(A, B, direct));
    EXPECT_EQ(viaObject, direct);
    EXPECT_EQ(viaObject.NumInt, 2);
  }
}

TEST(NcGeometryObjects, RecordIdsAreKept) {
  // The expected values are written out, so a changed constant fails here. EXPECT_STREQ compares
  // characters, where EXPECT_EQ on two char pointers would compare addresses.
  EXPECT_STREQ(ids::kTypeLibraryId, "{CA1C739E-1F5F-4ABC-B7BB-A38B95619DF3}");
  EXPECT_EQ(ids::kTypeLibraryMajor, 54);
  EXPECT_EQ(ids::kTypeLibraryMinor, 2);
  EXPECT_STREQ(ids::kIntersTwoContGuid, "{1DA70F86-C326-49D3-B3AB-3B8865335050}");
}

// --- Malformed records ----------------------------------------------------------------

struct BadRecord {
  const char* name;
  std::function<void(Contour&)> spoil;
  const char* field;  // named in the description
};

// Each entry spoils one field of the DShape it is handed. Segm[1] is the arc there, so its R
// counts, and the expected text uses the same zero-based index.
std::vector<BadRecord> BadRecords() {
  return {
      {"count beyond the array", [](Contour& c) { c.NumSegm = 5; }, "NumSegm"},
      {"negative count", [](Contour& c) { c.NumSegm = -1; }, "NumSegm"},
      {"NaN coordinate",
       [](Contour& c) { c.Segm[1].xyEnd[1] = std::numeric_limits<double>::quiet_NaN(); },
       "Segm(1).xyEnd"},
      {"arc with R 0", [](Contour& c) { c.Segm[1].R = 0; }, "Segm(1).R"},
      {"infinite radius", [](Contour& c) { c.Segm[1].R = std::numeric_limits<double>::infinity(); },
       "Segm(1).R"},
  };
}

// Routine and field are looked for as substrings, so the wording around them may change. Only
// ComError is caught: any other exception leaves the helper and fails the test.
void ExpectInvalid(const std::function<void()>& call, const char* routine, const char* field) {
  try {
    call();
    ADD_FAILURE() << routine << " accepted the record";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), com::E_INVALIDARG) << routine;
    EXPECT_NE(e.Description().find(routine), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find(field), std::string::npos) << e.Description();
  }
}

TEST(NcGeometryObjects, MalformedRecordsAreRefusedUntouched) {
  for (const BadRecord& bad : BadRecords()) {
    SCOPED_TRACE(bad.name);
    Contour c = DShape();  // a Line and an Arc
    bad.spoil(c);
    // State is compared as text because one of the records holds a NaN, which never equals itself
    // under ==.
    const std::string before = Dump(c);
    const Contour other = Square(-1, -1, 3);
    const std::string otherBefore = Dump(other);
    IntersTwoCont t;
    // The table starts with an entry and a flag, so a call that empties it before checking its
    // input is noticed.
    t.AddEntry(1, 2, 3, 4);
    t.TakePart = {true};
    const std::string tableBefore = Dump(t);

    // RunIntersect takes two contours, so its error must tell which argument is bad; the field
    // inside the record is not checked here.
    ExpectInvalid([&] { DefineIntersections().RunIntersect(c, other, t); }, "RunIntersect",
                  "Cont1");
    ExpectInvalid([&] { DefineIntersections().RunIntersect(other, c, t); }, "RunIntersect",
                  "Cont2");
    ExpectInvalid([&] { PointIntoContour().PointInsideContour(c, 0, 1); }, "PointInsideContour",
                  bad.field);
    ExpectInvalid([&] { ContourOrientation(c); }, "ContourOrientation", bad.field);
    // This call and the next two change the contour they are given, so they must check the whole
    // record before the first write.
    ExpectInvalid([&] { ReverseContour(c); }, "ReverseContour", bad.field);
    ExpectInvalid([&] { RecalcSegmentGeometry(c); }, "RecalcSegmentGeometry", bad.field);
    ExpectInvalid([&] { RotateContourToNearestVertex(c, 0, 0); }, "RotateContourToNearestVertex",
                  bad.field);
    // One comparison after all seven calls is enough: a change made by any of them would still
    // show.
    EXPECT_EQ(Dump(c), before);
    EXPECT_EQ(Dump(other), otherBefore);
    EXPECT_EQ(Dump(t), tableBefore);
  }
}

TEST(NcGeometryObjects, NonFiniteProbePointIsRefused) {
  ExpectInvalid(
      [] {
        // The contour is valid and y is finite, so the NaN passed as x is the only reason to
        // refuse, and the error must name xP.
        PointIntoContour().PointInsideContour(Square(0, 0, 1),
                                              std::numeric_limits<double>::quiet_NaN(), 0);
      },
      "PointInsideContour", "xP");
}

}  // namespace
}  // namespace geometry
