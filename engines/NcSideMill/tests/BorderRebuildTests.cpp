// A loose border rebuilt from the positions its tie keeps.
#include <cmath>

#include "BorderRebuild.h"
#include "CircleServices.h"
#include "EngineFixture.h"
#include "InitializeContour.h"

namespace sidemill::testing {
namespace {

using com::Variant;
using geometry::Contour;

class BorderRebuildTest : public EngineTest {
 protected:
  void SetUp() override {
    side_ = host::testing::AddRectangle(d_->Graphics(), 0, 0, 100, 60);
    border_ = host::testing::PolylineBuilder(d_->Graphics())
                  .MoveTo(30, 2)
                  .LineTo(90, -3)
                  .LineTo(101, 61)
                  .Graphic();
    border_->SetName("OutBorder");
    Read(*side_, sideContour_);
  }
  static void Read(host::Graphic& g, Contour& c) {
    geometry::InitializeContour reader(geometry::InitializeOptions::ForSideMill());
    reader.RunInitialize(g, c, 0, 0);
  }
  // Ties the border to the side contour with these stored positions.
  std::shared_ptr<NcBlockSetTieData> Tie(double lBeg, double lMid, double lEnd) {
    auto data = std::make_shared<NcBlockSetTieData>();
    data->xBeg = 30, data->yBeg = 2, data->xEnd = 101, data->yEnd = 61;
    data->LBeg = lBeg, data->LMid = lMid, data->LEnd = lEnd;
    d_->TieSets().Remove(side_->ID(), border_->ID());
    d_->TieSets()
        .Ensure(side_->ID(), border_->ID(), "NcSideTie.SideTie.1")
        ->Add("SideTie", 0,
              Variant(std::vector<Variant>{Variant(std::shared_ptr<com::Object>(data))}));
    return data;
  }
  bool Rebuild() {
    Contour b;
    Read(*border_, b);
    return RebuildLooseBorder(*border_, sideContour_, b);
  }
  std::vector<std::pair<double, double>> Points() const {
    std::vector<std::pair<double, double>> out;
    for (const auto& v : border_->Vertices().Data()) out.emplace_back(v.x, v.y);
    return out;
  }
  void ExpectPoints(const std::vector<std::pair<double, double>>& want) const {
    const auto got = Points();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << i;
      EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << i;
    }
  }
  host::GraphicPtr side_, border_;
  Contour sideContour_;
};

TEST_F(BorderRebuildTest, StoredPositionsGiveTheStretchAlongTheSideContour) {
  struct Case {
    double lBeg, lMid, lEnd;
    std::vector<std::pair<double, double>> points;
  };
  const Case cases[] = {
      {0.1, 0.3, 0.5, {{32, 0}, {100, 0}, {100, 60}}},
      {0.5, 0.3, 0.1, {{32, 0}, {100, 0}, {100, 60}}},
      {0.8, 0.9, 0.2, {{4, 60}, {0, 60}, {0, 0}, {64, 0}}},
      {0.1, -0.3, 0.5, {{32, 0}, {100, 0}, {100, 60}}},
  };
  const Contour before = sideContour_;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lBeg);
    SetUp();
    Tie(c.lBeg, c.lMid, c.lEnd);
    ASSERT_TRUE(Rebuild());
    ExpectPoints(c.points);
    // The side contour keeps its start and direction.
    EXPECT_EQ(sideContour_, before);
  }
}

TEST_F(BorderRebuildTest, WithoutAUsableTieTheBorderIsLeftAlone) {
  const auto original = border_->Vertices().Data();
  EXPECT_FALSE(Rebuild());  // no tie
  EXPECT_EQ(border_->Vertices().Data(), original);

  // Tie data without LEnd, with a position outside [-1, 1] or not finite.
  class NoEnd : public NcBlockSetTieData {
   public:
    com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                        std::vector<com::Variant>& args) override {
      if (name == "LEnd") return com::Object::Invoke(name, kind, args);
      return NcBlockSetTieData::Invoke(name, kind, args);
    }
  };
  d_->TieSets()
      .Ensure(side_->ID(), border_->ID(), "NcSideTie.SideTie.1")
      ->Add("SideTie", 0, Variant(std::vector<Variant>{Variant(std::make_shared<NoEnd>())}));
  EXPECT_FALSE(Rebuild());
  EXPECT_EQ(border_->Vertices().Data(), original);
  for (double bad : {1.5, double(NAN), double(INFINITY)}) {
    Tie(0.1, 0.3, bad);
    EXPECT_FALSE(Rebuild());
    EXPECT_EQ(border_->Vertices().Data(), original);
  }

  // A border whose ends lie on the side contour is not touched.
  auto onSide =
      host::testing::PolylineBuilder(d_->Graphics()).MoveTo(20, 0).LineTo(80, 0).Graphic();
  Contour b;
  Read(*onSide, b);
  EXPECT_FALSE(RebuildLooseBorder(*onSide, sideContour_, b));
}

// A tie that fails to answer is no unusable tie: the rebuild raises its cause, and the job
// fails with it instead of going on with a border that came loose.
TEST_F(BorderRebuildTest, ATieThatFailsToAnswerFailsTheJobWithItsCause) {
  class Failing : public NcBlockSetTieData {
   public:
    com::Variant Invoke(std::string_view, com::InvokeKind, std::vector<com::Variant>&) override {
      throw com::ComError(com::E_FAIL, "the tie record is locked", "test");
    }
  };
  d_->TieSets()
      .Ensure(side_->ID(), border_->ID(), "NcSideTie.SideTie.1")
      ->Add("SideTie", 0, Variant(std::vector<Variant>{Variant(std::make_shared<Failing>())}));
  const auto original = border_->Vertices().Data();
  EXPECT_THROW(Rebuild(), com::ComError);
  EXPECT_EQ(border_->Vertices().Data(), original);

  SideJob job;
  job.area.toolDiameter = 10;
  job.area.stepover = 4;
  job.area.trajectory = TrajectoryKind::Spiral;
  NewEngine()->ReadContours(*SetOf({side_, border_}), job);
  ASSERT_EQ(job.contours.shapes.size(), 2u);
  ASSERT_TRUE(job.contours.shapes[1].unreadable);
  const auto plan = PlanSide(job);
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.Error().messageId, msg::kFunctionFailed);
  EXPECT_NE(plan.Error().Text().find("the tie record is locked"), std::string::npos)
      << plan.Error().Text();
  EXPECT_EQ(border_->Vertices().Data(), original);
}

// The engine reads a job's contours with its loose borders rebuilt; a job whose base
// contours the intake refuses leaves the drawing as it was.
TEST_F(BorderRebuildTest, TheEngineRebuildsALooseBorderOnlyForContoursTheIntakeTakes) {
  auto engine = NewEngine();
  struct Case {
    const char* name;
    bool crossing;  // a second contour across the side contour
  };
  for (const Case& c : {Case{"taken", false}, Case{"crossing", true}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    Tie(0.1, 0.3, 0.5);
    const auto original = border_->Vertices().Data();
    std::vector<host::GraphicPtr> picked{side_, border_};
    if (c.crossing) picked.push_back(host::testing::AddRectangle(d_->Graphics(), 50, 30, 150, 90));
    SideJob job;
    job.area.stepover = 4;
    engine->ReadContours(*SetOf(picked), job);
    ASSERT_EQ(job.contours.shapes.size(), picked.size());
    const PickedShape& border = job.contours.shapes[1];
    ASSERT_EQ(border.kind, PickedShape::Kind::Border);
    if (c.crossing) {
      EXPECT_EQ(border_->Vertices().Data(), original);
      continue;
    }
    ExpectPoints({{32, 0}, {100, 0}, {100, 60}});
    // The job holds the border as it now lies.
    Contour again;
    Read(*border_, again);
    EXPECT_EQ(border.contour, again);
  }
}

TEST(ContourLength, LinesArcsAndPointsAlongThem) {
  Contour c;
  geometry::Segment arc;
  arc.SegType = "Arc";
  arc.xyBeg = {10, 0, 0};
  arc.xyEnd = {0, 10, 0};
  arc.xyCent = {0, 0, 0};
  arc.R = 10;
  arc.Rot = 1;
  c.AddSegment(arc);
  EXPECT_NEAR(ContourLength(c), 10 * kPi / 2, 1e-9);
  c.Segm[0].Rot = -1;
  EXPECT_NEAR(ContourLength(c), 10 * 3 * kPi / 2, 1e-9);
  double x = 7, y = 7;
  PointAtLength(c, 1e6, x, y);
  EXPECT_EQ(x, 7);  // beyond the end: unchanged
  PointAtLength(c, 0, x, y);
  EXPECT_NEAR(x, 10, 1e-12);
  PointAtLength(c, 10 * kPi / 2, x, y);  // a quarter turn clockwise from (10, 0)
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, -10, 1e-9);
}

}  // namespace
}  // namespace sidemill::testing
