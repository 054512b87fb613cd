// The removed-material bodies: volumes and boxes for each tool and form, nothing left
// behind in the drawing, and the guards.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "ComError.h"
#include "ContourGeometry.h"
#include "FlatRegions.h"
#include "HostInterfaces.h"
#include "ObjectFactory.h"
#include "RemovedMaterial.h"
#include "Solids.h"
#include "ToolSweep.h"
#include "Toolpaths.h"

namespace removedmaterial {
using namespace geometry;
using namespace geometry::testing;

namespace {

// Only the third move, index 2, cuts at zBot; the others travel, plunge and retract. The guard
// test spoils that index, so the order of the moves matters.
Contour SingleCut() {
  Contour c;
  c.AddSegment(Move(0, 0, 10, 0, 0, 2, 0));
  c.AddSegment(Move(0, 0, 2, 0, 0, zBot, 2));
  c.AddSegment(Move(0, 0, zBot, 50, 0, zBot, 1));
  c.AddSegment(Move(50, 0, zBot, 50, 0, 2, 2));
  return c;
}

// Every kind gets the same diameter, angle and corner radius, so differences between bodies come
// from the SubType string alone.
ToolData Tool(const char* kind) {
  ToolData t;
  t.SubType = kind;
  t.Diameter = D;
  t.Angle = DegToRad(20);
  t.CornerRadius = 1;
  return t;
}

struct Expect {
  double volume;
  host::Point3 lo, hi;
};

// The drawing d_, the graphic set set_ and the solids server server_ come from the base fixture.
class Bodies : public OperationDrawing {
 protected:
  // Each call uses a fresh RemovedMaterial, so no state carries over from one body to the next.
  // The time limit is lifted to keep the result independent of the machine's speed.
  host::GraphicPtr Body(const char* kind, const Contour& path,
                        RemovedMaterialForm form = RemovedMaterialForm::NcChainMill) {
    RemovedMaterial rm(form, Tool(kind), server_);
    rm.SetTimeLimit(kNoTimeLimit);
    return rm.RemovedBody(set_, path, D, zTop, zBot);
  }
  // `relative`: how far the volume may stray, relatively, and `box` how far the box (the
  // stepped bodies of shaped tools stray a little from the united sweeps that gave the
  // expected values, their boxes by up to the steps' tolerance).
  void Check(const host::GraphicPtr& body, const Expect& e, double relative = 1e-5,
             double box = 1e-4) {
    // ASSERT returns from Check only, before the dereferences below; the calling test goes on
    // after it.
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(*solids::Volume(*body), e.volume, e.volume * relative);
    host::Box3 b = body->BoundingBox();
    EXPECT_NEAR(b.min.x, e.lo.x, box);
    EXPECT_NEAR(b.min.y, e.lo.y, box);
    EXPECT_NEAR(b.min.z, e.lo.z, box);
    EXPECT_NEAR(b.max.x, e.hi.x, box);
    EXPECT_NEAR(b.max.y, e.hi.y, box);
    EXPECT_NEAR(b.max.z, e.hi.z, box);
  }
  // The drawing's graphics and sets, which a call must leave as they were (but the body).
  std::string State() {
    // Only counts are compared, not contents. The graphic count must stay first, because the ball
    // test reads it back with std::stoi, which stops at the first slash.
    return std::to_string(d_->GraphicCount()) + "/" + std::to_string(d_->GraphicSets().Count()) +
           "/" + std::to_string(d_->Layers().Count()) + "/" + std::to_string(set_->Count()) + "/" +
           std::to_string(d_->FreeGraphics().size());
  }
};

TEST_F(Bodies, FlatSingleCutAndItsRegion) {
  Contour run;
  run.AddSegment(Move(0, 0, zBot, 50, 0, zBot, 1));
  Contours regions;
  FlatToolRegions(run, regions, D);
  ASSERT_EQ(regions.NumCont, 1);
  EXPECT_EQ(regions.Cont[0].ConType, "External");
  // The region is the 50 long cut widened by the tool radius 5 with round ends: 50 * 10 + pi * 25
  // = 578.54. Times the depth of 5 this gives the volume 2892.72 expected below.
  EXPECT_NEAR(std::abs(Area(regions.Cont[0])), 578.544964, 578.544964 * 1e-9);

  std::string before = State();
  auto body = Body("Flat End Mill", SingleCut());
  Check(body, {2892.724820, {-5.0001, -5.0001, -5}, {55.0001, 5.0001, 0}});
  EXPECT_EQ(body->PenColor(), 65280);
  EXPECT_EQ(body->Name(), "");
  // Once the body itself is added and deleted, the counts must be back at their old values, so
  // anything else the call had left behind would show.
  d_->Graphics().AddGraphic(body);
  body->Delete();
  EXPECT_EQ(State(), before);
  Check(Body("Shell Mill", SingleCut()),
        {2892.724820, {-5.0001, -5.0001, -5}, {55.0001, 5.0001, 0}});
}

TEST_F(Bodies, BallSingleCutAndOtherTools) {
  std::string before = State();
  auto ball = Body("Ball End Mill", SingleCut());
  Check(ball, {11984.898906, {-5.001, -5.001, -5}, {55.001, 5.001, 16.874614}});
  EXPECT_EQ(ball->Name(), "RemovedMaterial");
  EXPECT_EQ(ball->PenColor(), 65280);
  // The ball body stays in the drawing as one graphic plus its children, hence the 1 and the child
  // count on top of the old number.
  EXPECT_EQ(d_->GraphicCount(), std::stoi(before) + 1 + ball->Graphics().Count());
  // The spelling of the kind matters. "Shell Mill" above gives a body that ends at z 0, while this
  // lower-case name gives the outline swept from -5 up to 17: about 578.67 * 22 = 12730.77.
  Check(Body("shell mill", SingleCut()), {12730.767179, {-5.001, -5.001, -5}, {55.001, 5.001, 17}});
}

TEST_F(Bodies, FlatClosedSquareAndFullCircle) {
  Contour square = Path({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}});
  Contour cuts = SplitIntoRuns(square, zBot, RemovedMaterialForm::NcChainMill).Cont[0];
  Contours regions;
  FlatToolRegions(cuts, regions, D);
  // A closed run gives a ring: an outer region of 40 * 40 + 4 * 40 * 5 + pi * 25 = 2478.54 and a
  // hole of 30 * 30 = 900. The body below is their difference times the depth 5.
  ASSERT_EQ(regions.NumCont, 2);
  for (const auto& r : regions.Cont)
    EXPECT_NEAR(std::abs(Area(r)), r.ConType == "External" ? 2478.546170 : 899.997600,
                2478.5 * 1e-9)
        << r.ConType;
  Check(Body("Flat End Mill", square),
        {7892.742850, {-5.0001, -5.0001, -5}, {45.0001, 45.0001, 0}});

  Contour circle;
  // In the chain form a circle of radius 20 cuts only the ring between radii 15 and 25: pi * (625
  // - 225) * 5 = 6283.2. The middle stays uncut.
  circle.AddSegment(CircleSeg(0, 0, 20));
  Check(Body("Flat End Mill", circle),
        {6283.210440, {-25.0001, -25.0001, -5}, {25.0001, 25.0001, 0}});
}

TEST_F(Bodies, StatePerObjectWhateverTheOrder) {
  RemovedMaterial ball(RemovedMaterialForm::NcChainMill, Tool("Ball End Mill"), server_);
  ball.SetTimeLimit(kNoTimeLimit);
  RemovedMaterial flat(RemovedMaterialForm::NcChainMill, Tool("Flat End Mill"), server_);
  flat.SetTimeLimit(kNoTimeLimit);
  // Both objects are alive while the calls alternate flat, ball, flat. If they shared any
  // settings, f2 would come out different from f1. The tolerances are about 1e-5 of each volume.
  auto f1 = flat.RemovedBody(set_, SingleCut(), D, zTop, zBot);
  auto b1 = ball.RemovedBody(set_, SingleCut(), D, zTop, zBot);
  auto f2 = flat.RemovedBody(set_, SingleCut(), D, zTop, zBot);
  ASSERT_TRUE(f1 && b1 && f2);
  EXPECT_NEAR(*solids::Volume(*b1), 11984.898906, 0.12);
  EXPECT_NEAR(*solids::Volume(*f1), 2892.724820, 0.03);
  EXPECT_NEAR(*solids::Volume(*f2), 2892.724820, 0.03);
}

TEST_F(Bodies, GuardsAnswerNothingAndLeaveTheDrawingAlone) {
  std::string before = State();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Contour noCut;
  noCut.AddSegment(Move(0, 0, 10, 0, 0, 2, 0));
  Contour bad = SingleCut();
  // Index 2 is the cutting move, so the infinity sits in the very segment that the body is built
  // from.
  bad.Segm[2].xyEnd[0] = std::numeric_limits<double>::infinity();
  ToolData zero = Tool("Ball End Mill");
  zero.Diameter = 0;
  ToolData noAngle = Tool("Ball End Mill");
  noAngle.Angle = 0;
  ToolData notFinite = Tool("Ball End Mill");
  notFinite.CornerRadius = nan;
  // The diameter passed to RemovedBody stays valid here, so it is the tool's own data that has to
  // be refused.
  for (const ToolData& t : {zero, noAngle, notFinite}) {
    RemovedMaterial rm(RemovedMaterialForm::NcChainMill, t, server_);
    rm.SetTimeLimit(kNoTimeLimit);
    EXPECT_EQ(rm.RemovedBody(set_, SingleCut(), D, zTop, zBot), nullptr);
  }
  RemovedMaterial rm(RemovedMaterialForm::NcChainMill, Tool("Ball End Mill"), server_);
  rm.SetTimeLimit(kNoTimeLimit);
  // Equal top and bottom leave a body of no height.
  EXPECT_EQ(rm.RemovedBody(set_, SingleCut(), D, zBot, zBot), nullptr);
  EXPECT_EQ(rm.RemovedBody(set_, bad, D, zTop, zBot), nullptr);
  EXPECT_EQ(rm.RemovedBody(set_, noCut, D, zTop, zBot), nullptr);
  EXPECT_EQ(Body("Flat End Mill", noCut), nullptr);
  EXPECT_EQ(rm.RemovedBody(set_, Contours(), D, zTop, zBot), nullptr);
  // The contour list is not empty, but its only contour is an "InternalBase", which alone gives no
  // body.
  Contours onlyBase;
  Contour base;
  base.AddSegment(CircleSeg(0, 0, 20));
  base.ConType = "InternalBase";
  onlyBase.AddContour(base);
  RemovedMaterial pocket(RemovedMaterialForm::NcPocketMill, Tool("Ball End Mill"), server_);
  pocket.SetTimeLimit(kNoTimeLimit);
  EXPECT_EQ(pocket.RemovedBody(set_, onlyBase, D, zTop, zBot), nullptr);
  // Checked once after all the refused calls, so a graphic left by any one of them shows up here.
  EXPECT_EQ(State(), before);
}

TEST_F(Bodies, PocketAndSidePasses) {
  auto pass = [](Segment s, const char* type) {
    Contour c;
    c.AddSegment(s);
    c.ConType = type;
    c.Closed = true;
    return c;
  };
  Contours one;
  one.AddContour(pass(CircleSeg(0, 0, 20), "External"));
  RemovedMaterial pocketBall(RemovedMaterialForm::NcPocketMill, Tool("Ball End Mill"), server_);
  pocketBall.SetTimeLimit(kNoTimeLimit);
  std::string before = State();
  auto body = pocketBall.RemovedBody(set_, one, D, zTop, zBot);
  // A plain cylinder of radius 25 and depth 5 would hold 9817.5; the ball's rounded edge leaves
  // material at the rim, hence the smaller volume. The relative tolerance is the default, repeated
  // only to reach the box argument.
  Check(body, {8917.898853, {-25.000772, -25.000772, -5}, {25.000772, 25.000772, 0}}, 1e-5,
        TerraceTolerance(D));
  EXPECT_EQ(body->Name(), "RemovedMaterial");

  Contours two;
  two.AddContour(pass(CircleSeg(0, 0, 20), "External"));
  // The discs reach radius 25 around centres 100 apart, so they do not touch and one body must
  // carry both. Unlike the chain form, the side form fills each circle: 2 * pi * 625 * 5 is about
  // 19635.
  two.AddContour(pass(CircleSeg(100, 0, 20), "External"));
  RemovedMaterial side(RemovedMaterialForm::NcSideMill, Tool("Flat End Mill"), server_);
  side.SetTimeLimit(kNoTimeLimit);
  Check(side.RemovedBody(set_, two, D, zTop, zBot),
        {19636.524913, {-25.001, -25.001, -5}, {125.001, 25.001, 0}});
}

}  // namespace

namespace {

TEST_F(Bodies, BallAlongAnArcAndAcrossARetract) {
  Contour arc;
  arc.AddSegment(Move(20, 0, 2, 20, 0, zBot, 2));
  arc.AddSegment(ArcSeg(20, 0, 0, 20, 0, 0, 1));
  Check(Body("Ball End Mill", arc),
        {8119.337055, {-5.001, -5.001, -5}, {25.001, 25.001, 16.874614}}, 1e-4);

  // Two parallel cuts, 100 apart, with a retract and a travel move at z 2 between them.
  Contour two = Path({{0, 0}, {50, 0}});
  two.AddSegment(Move(50, 0, zBot, 50, 0, 2, 2));
  two.AddSegment(Move(50, 0, 2, 0, 100, 2, 0));
  two.AddSegment(Move(0, 100, 2, 0, 100, zBot, 2));
  two.AddSegment(Move(0, 100, zBot, 50, 100, zBot, 1));
  // Exactly twice the single cut's 11984.898906, so the travel between the cuts must add nothing.
  // Both forms have to agree, although the milling form gathers all cuts into one run and the
  // chain form starts a new run after a retract.
  Expect e{23969.797812, {-5.001, -5.001, -5}, {55.001, 105.001, 16.874614}};
  Check(Body("Ball End Mill", two, RemovedMaterialForm::NcMilling), e);
  Check(Body("Ball End Mill", two), e);
}

TEST_F(Bodies, PocketWithAnIslandAndItsFilling) {
  auto pass = [](Contour c, const char* type) {
    c.ConType = type;
    c.Closed = true;
    return c;
  };
  Contour square = Path({{0, 0}, {60, 0}, {60, 60}, {0, 60}, {0, 0}});
  Contour sq = SplitIntoRuns(square, zBot, RemovedMaterialForm::NcChainMill).Cont[0];
  Contour island, filling;
  island.AddSegment(CircleSeg(30, 30, 10));
  filling.AddSegment(CircleSeg(30, 30, 2));
  Contours passes;
  passes.AddContour(pass(sq, "External"));
  // The tool of radius 5 running round at radius 10 leaves an island of radius 5. The area is 60 *
  // 60 + 4 * 60 * 5 + 78.54 - 78.54 = 4800, times the depth 5 about 24000.
  passes.AddContour(pass(island, "Internal"));
  RemovedMaterial pocket(RemovedMaterialForm::NcPocketMill, Tool("Flat End Mill"), server_);
  pocket.SetTimeLimit(kNoTimeLimit);
  Expect e{24001.514159, {-5.001, -5.001, -5}, {65.001, 65.001, 0}};
  Check(pocket.RemovedBody(set_, passes, D, zTop, zBot), e);
  // The filling pass at radius 2 reaches out to 7 and so clears the whole island of radius 5: the
  // volume grows by pi * 25 * 5, about 392.5. The same pocket object answers again with the longer
  // list.
  passes.AddContour(pass(filling, "IntExt"));
  e.volume = 24394.056177;
  Check(pocket.RemovedBody(set_, passes, D, zTop, zBot), e);
}

TEST_F(Bodies, MultiArgumentUnionMatchesOneAtATime) {
  // Six segments of the benchmark's zig-zag: cutting lines of 80 joined by half turns of
  // radius 2.
  Contour run;
  for (int i = 0; i < 3; ++i) {
    double y = 4 * i;
    // Lines run right and left in turn at y 0, 4 and 8. The sense of each half turn alternates
    // with them, so every turn bulges outward past the line's end, to x 82 or -2.
    bool right = i % 2 == 0;
    run.AddSegment(Move(right ? 0 : 80, y, zBot, right ? 80 : 0, y, zBot, 1));
    run.AddSegment(
        ArcSeg(right ? 80 : 0, y, right ? 80 : 0, y + 4, right ? 80 : 0, y + 2, right ? 1 : -1));
  }
  SweepSetting s{Tool("Ball End Mill"), RemovedMaterialForm::NcChainMill, server_};
  auto container = d_->AddFreeGraphic("GRAPHIC", 7);
  // Each sweep gets its own copy of the run, so nothing done to the contour by the first can reach
  // the second.
  Contour copy = run;
  auto together = ToolSweepSolid(copy, zTop, zBot, container->Graphics(), s);
  ASSERT_NE(together, nullptr);
  // The second sweep differs only in its server, which unites the pieces one by one; the volumes
  // must agree to 1e-5.
  auto single = std::make_shared<solids::Boolean3D>();
  single->SetOneAtATime(true);
  s.server = single;
  copy = run;
  auto again = ToolSweepSolid(copy, zTop, zBot, container->Graphics(), s);
  ASSERT_NE(again, nullptr);
  EXPECT_NEAR(*solids::Volume(*again), *solids::Volume(*together),
              *solids::Volume(*together) * 1e-5);
}

}  // namespace

namespace {

// A regeneration method whose new polylines fail, as a host call that raises.
struct FailingPolyline : com::Object, host::IRegenMethod {
  bool OnNewGraphic(const host::GraphicPtr&, bool) override {
    throw com::ComError(com::E_FAIL, "the host refused the polyline");
  }
  com::Variant Regen(const host::GraphicPtr&) override { return {}; }
};

TEST_F(Bodies, HostErrorBeforeTheFirstUnionLeavesNothingBehind) {
  std::string before = State();
  // The registration is held in a local variable, so it is still in force when RemovedBody asks
  // for a polyline.
  com::ObjectFactory::ScopedRegistration fail("WFW50Polyline", "",
                                              [] { return std::make_shared<FailingPolyline>(); });
  // The body built from polylines: the flat tool's face-by-face body makes none, and falls
  // back on these when it cannot be built.
  RemovedMaterial rm(RemovedMaterialForm::NcChainMill, Tool("Flat End Mill"), server_);
  rm.SetTimeLimit(kNoTimeLimit);
  rm.SetFlatBodyByUnions(true);
  // The host's refusal is the body's failure, raised for the display to report.
  EXPECT_THROW(rm.RemovedBody(set_, SingleCut(), D, zTop, zBot), com::ComError);
  // The counts must match even though the call left by an exception, so the clean-up has to run on
  // that way out too.
  EXPECT_EQ(State(), before);
}

TEST_F(Bodies, BallBodySavedOpenedAndExported) {
  auto body = Body("Ball End Mill", SingleCut());
  ASSERT_NE(body, nullptr);
  d_->Graphics().AddGraphic(body);
  double volume = *solids::Volume(*body);
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("kcam-rm-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  d_->Save(dir / "ball.kcd");
  auto back = host::OpenDrawing(dir / "ball.kcd");
  auto again = back->GraphicByID(body->ID());
  ASSERT_NE(again, nullptr);
  EXPECT_NEAR(*solids::Volume(*again), volume, volume * 1e-9);
  solids::ExportStl({again}, dir / "ball.stl");
  solids::Mesh mesh = solids::TriangleMesh({again});
  double meshVolume = 0;
  for (const auto& t : mesh.triangles) {
    const auto &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
    // Each triangle and the origin span a tetrahedron of signed volume a . (b x c) / 6. The sum is
    // the enclosed volume only for a closed mesh whose triangles all face the same way, so the
    // check covers orientation as well.
    meshVolume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                   a.z * (b.x * c.y - b.y * c.x)) /
                  6;
  }
  // Flat triangles only approximate the curved faces, hence 1 percent here against 1e-9 for the
  // reopened solid.
  EXPECT_NEAR(meshVolume, 11984.898906, 11984.898906 * 0.01);
  // A binary STL file has an 80 byte header, a 4 byte triangle count and 50 bytes per triangle.
  EXPECT_EQ(fs::file_size(dir / "ball.stl"), 84 + 50 * mesh.triangles.size());
  fs::remove_all(dir);
}

}  // namespace

namespace {

// A pass outline that gives no solid (it crosses itself) must not come back as the body:
// the answer is a solid or nothing, and nothing the call made stays in the drawing.
TEST_F(Bodies, PassOutlineWithoutSolidGivesNoBody) {
  // The two diagonals cross at (20, 20), so the closed outline forms a figure of eight.
  Contour eight = SplitIntoRuns(Path({{0, 0}, {40, 40}, {40, 0}, {0, 40}, {0, 0}}), zBot,
                                RemovedMaterialForm::NcChainMill)
                      .Cont[0];
  eight.ConType = "External";
  eight.Closed = true;
  Contours passes;
  passes.AddContour(eight);
  std::string before = State();
  for (auto form : {RemovedMaterialForm::NcPocketMill, RemovedMaterialForm::NcSideMill}) {
    for (const char* kind : {"Ball End Mill", "Flat End Mill"}) {
      SCOPED_TRACE(std::string(kind) + (form == RemovedMaterialForm::NcSideMill ? " side" : ""));
      RemovedMaterial rm(form, Tool(kind), server_);
      rm.SetTimeLimit(kNoTimeLimit);
      auto body = rm.RemovedBody(set_, passes, D, zTop, zBot);
      // Either answer is accepted: a body must be a true solid, and a null must leave the counts
      // unchanged.
      if (body) {
        EXPECT_TRUE(solids::IsSolid(*body)) << body->TypeName();
      } else {
        EXPECT_EQ(State(), before);
      }
    }
  }
}

}  // namespace

namespace {

// A circular pocket barely wider than a ball tool: its pass is a circle of almost no
// radius, and its body is the tool's cut at the centre, nearly what a slightly larger
// circle gives; OpenCASCADE once united the two tool copies 0.001 apart into half a tool.
TEST_F(Bodies, BallInAPocketBarelyWiderThanTheTool) {
  auto body = [&](double r) {
    Contour c;
    c.AddSegment(CircleSeg(0, 0, r));
    c.ConType = "External";
    c.Closed = true;
    Contours passes;
    passes.AddContour(c);
    RemovedMaterial pocket(RemovedMaterialForm::NcPocketMill, Tool("Ball End Mill"), server_);
    pocket.SetTimeLimit(kNoTimeLimit);
    return pocket.RemovedBody(set_, passes, D, zTop, zBot);
  };
  auto wider = body(0.01);
  ASSERT_NE(wider, nullptr);
  double reference = *solids::Volume(*wider);
  // At radius 0.0005 opposite points of the pass are 0.001 apart. Half a tool would miss the
  // reference by about 50 percent, far beyond the 1 percent allowed.
  auto narrow = body(0.0005);
  ASSERT_NE(narrow, nullptr);
  EXPECT_NEAR(*solids::Volume(*narrow), reference, reference * 0.01);
  host::Box3 b = narrow->BoundingBox();
  // A whole tool at the origin is symmetric in x and y; half of one would reach about 5 on one
  // side and 0 on the other.
  EXPECT_NEAR(b.min.x, -b.max.x, 0.01);
  EXPECT_NEAR(b.min.y, -b.max.y, 0.01);
  EXPECT_GT(b.max.x, 5 - TerraceTolerance(D));
}

}  // namespace

namespace {

// Far from the origin the body tolerances (1e-5 and OpenCASCADE's 1e-7) drown in the
// rounding of the coordinates: a toolpath out there gets no body rather than a wrong one.
// Nearer in, the same cut gives the same body wherever it lies.
TEST_F(Bodies, ToolpathsFarFromTheOriginGiveNoWrongBody) {
  std::string before = State();
  // Neighbouring doubles are about 1.2e-7 apart at 1e9, 1.2e-4 at 1e12 and 0.125 at 1e15, so a
  // tolerance of 1e-7 is already lost at the smallest offset. The line is shifted in x and the
  // circle in y, which covers both axes.
  for (double off : {1e9, -1e12, 1e15}) {
    for (const char* kind : {"Flat End Mill", "Ball End Mill"}) {
      SCOPED_TRACE(std::string(kind) + " at " + std::to_string(off));
      EXPECT_EQ(Body(kind, Path({{off, 0}, {off + 50, 0}})), nullptr);
      Contours passes;
      Contour far;
      far.AddSegment(CircleSeg(0, off, 20));
      far.ConType = "External";
      passes.AddContour(far);
      RemovedMaterial pocket(RemovedMaterialForm::NcPocketMill, Tool(kind), server_);
      pocket.SetTimeLimit(kNoTimeLimit);
      EXPECT_EQ(pocket.RemovedBody(set_, passes, D, zTop, zBot), nullptr);
    }
  }
  RemovedMaterial rm(RemovedMaterialForm::NcChainMill, Tool("Flat End Mill"), server_);
  rm.SetTimeLimit(kNoTimeLimit);
  // Height counts too: a far zTop is refused although the path lies near the origin.
  EXPECT_EQ(rm.RemovedBody(set_, SingleCut(), D, 1e9, zBot), nullptr);
  EXPECT_EQ(State(), before);
  // At 1e7 doubles are about 2e-9 apart, still finer than both tolerances, so the volume must
  // match the cut at the origin.
  auto body = Body("Flat End Mill", Path({{1e7, -1e7}, {1e7 + 50, -1e7}}));
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(*solids::Volume(*body), 2892.724820, 0.01);
}

}  // namespace

}  // namespace removedmaterial
