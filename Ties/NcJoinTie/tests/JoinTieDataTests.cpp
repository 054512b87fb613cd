// What the join tie keeps of a source: reference point, fingerprint and vertex list, and
// which edits count as a change of the source.
#include <gtest/gtest.h>

#include <cmath>

#include "HostBuilders.h"
#include "JoinTieData.h"

namespace jointie {
namespace {

using host::testing::AddLine;

class JoinSourceData : public ::testing::Test {
 protected:
  ties::Signature Measure(host::Graphic& g) {
    ties::Signature s;
    EXPECT_TRUE(MeasureJoinSource(g, s));
    return s;
  }
  std::shared_ptr<host::Drawing> d_ = host::Drawing::Create();
};

TEST_F(JoinSourceData, ALineMeasuresItsSumsAndItsDirection) {
  auto line = AddLine(d_->Graphics(), {0, 0, 0}, {3, 4, 0});
  const ties::Signature s = Measure(*line);
  EXPECT_EQ(s.xc, 0);
  EXPECT_EQ(s.yc, 0);
  EXPECT_EQ(s.zc, 0);
  EXPECT_NEAR(s.xyLen, 14.9273, 5e-5);
  EXPECT_DOUBLE_EQ(s.xyLen, 7 + 7 + std::atan2(4.0, 3.0));
  EXPECT_EQ(s.xy, (std::vector<double>{0, 0, 3, 4}));
}

TEST_F(JoinSourceData, ACentrePointIsItsVertexWithoutFingerprint) {
  auto point = d_->Graphics().AddPoint(1, 2, 3);
  point->SetName("Center");
  ASSERT_EQ(point->TypeName(), "WFW30POINT");
  const ties::Signature s = Measure(*point);
  EXPECT_EQ(s.xc, 1);
  EXPECT_EQ(s.yc, 2);
  EXPECT_EQ(s.zc, 3);
  EXPECT_EQ(s.xyLen, 0);
}

TEST_F(JoinSourceData, AThreeVertexPolylineGetsNoDirection) {
  host::testing::PolylineBuilder b(d_->Graphics());
  b.MoveTo(1, 1).LineTo(4, 5, 2).LineTo(-2, 1);
  // |x| + |y| + |z| of each vertex and its distances from the first: (2 + 0) + (11 + 9) + (3 + 3).
  EXPECT_DOUBLE_EQ(Measure(*b.Graphic()).xyLen, 28);
}

struct SourceEdit {
  const char* name;
  std::function<void(host::Graphic&)> edit;
  bool changed;
};

void PrintTo(const SourceEdit& e, std::ostream* os) { *os << e.name; }

class JoinSourceEdits : public JoinSourceData, public ::testing::WithParamInterface<SourceEdit> {};

TEST_P(JoinSourceEdits, ChangeExactlyWhenTheSourceChangedInThePlane) {
  host::testing::PolylineBuilder b(d_->Graphics());
  b.MoveTo(0, 0).LineTo(4, 3).LineTo(8, 0);
  auto g = b.Graphic();
  const ties::Signature before = Measure(*g);
  GetParam().edit(*g);
  EXPECT_EQ(ties::SignatureMoved(before, Measure(*g)), GetParam().changed);
  // Through the stored record, as the tie reads it back.
  ties::Signature stored;
  ASSERT_TRUE(ties::ReadSignature(
      com::Variant(std::static_pointer_cast<com::Object>(ties::SignatureRecord(before, true, kJoinTieRecord))),
      stored, kJoinTieRecord));
  EXPECT_EQ(ties::SignatureMoved(stored, Measure(*g)), GetParam().changed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinSourceEdits,
    ::testing::Values(
        // Mirrored about the x axis through vertex 0: same reference point and fingerprint.
        SourceEdit{"Mirrored", [](host::Graphic& g) { g.Vertices().SetPoint(1, {4, -3, 0}); }, true},
        SourceEdit{"Moved", [](host::Graphic& g) { g.Move(1, 0, 0); }, true},
        // Three vertices moved by 1e-7 in x and y: the fingerprint moves by 6e-7.
        SourceEdit{"BelowTheTolerance", [](host::Graphic& g) { g.Move(1e-7, 1e-7, 0); }, false},
        SourceEdit{"Nothing", [](host::Graphic&) {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoinSourceData, NoVertexOrNotFiniteIsNotMeasured) {
  auto empty = d_->Graphics().Add("WFW50Polyline");
  ties::Signature s;
  EXPECT_FALSE(MeasureJoinSource(*empty, s));
  auto line = AddLine(d_->Graphics(), {0, 0, 0}, {1, 1, 0});
  line->Vertices().SetPoint(1, {std::nan(""), 1, 0});
  EXPECT_FALSE(MeasureJoinSource(*line, s));
  // A record of the block-set layout is not a join record.
  EXPECT_FALSE(ties::ReadSignature(
      com::Variant(std::static_pointer_cast<com::Object>(ties::SignatureRecord(ties::Signature{}, true))), s,
      kJoinTieRecord));
}

TEST_F(JoinSourceData, TheSourceListReadsOnlyIdsFollowedBySomething) {
  auto joined = d_->Graphics().Add("WFW50Polyline");
  EXPECT_TRUE(JoinSourceIds(*joined).empty());
  const std::pair<const char*, std::vector<int32_t>> cases[] = {
      {"12 15 27 ", {12, 15, 27}}, {"12 15 27", {12, 15}}, {"", {}}, {"99999999999 1 ", {}}};
  for (const auto& [text, ids] : cases) {
    joined->SetProperty("IDsJoinContour", com::Variant(text));
    EXPECT_EQ(JoinSourceIds(*joined), ids) << text;
  }
}

}  // namespace
}  // namespace jointie
