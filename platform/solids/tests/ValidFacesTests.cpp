// The check of boolean results that takes the faces it already knows as valid: it still
// refuses what the full checker refuses in the faces it has not seen, in the shells and in
// the solids, and a graphic's known faces and volume go with any change of its shape.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <thread>
#include <vector>

#include "SolidFixtures.h"
#include "SolidShape.h"

using namespace solids;
using namespace solids::testing;

namespace {

TopTools_MapOfShape FacesOf(const TopoDS_Shape& s) {
  TopTools_MapOfShape m;
  for (TopExp_Explorer f(s, TopAbs_FACE); f.More(); f.Next()) m.Add(f.Current());
  return m;
}

// The box's faces in a new shell, the first `skip` left out and the one at `flip` turned.
TopoDS_Shape Rebuilt(const TopoDS_Shape& box, int skip, int flip) {
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  int i = 0;
  for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next(), ++i) {
    if (i < skip) continue;
    b.Add(shell, i == flip ? f.Current().Reversed() : f.Current());
  }
  TopoDS_Solid solid;
  b.MakeSolid(solid);
  b.Add(solid, shell);
  return solid;
}

// A face whose outline crosses itself.
TopoDS_Shape BowTie() {
  BRepBuilderAPI_MakePolygon p(gp_Pnt(20, 0, 0), gp_Pnt(30, 10, 0), gp_Pnt(30, 0, 0),
                               gp_Pnt(20, 10, 0), Standard_True);
  return BRepBuilderAPI_MakeFace(p.Wire(), Standard_True).Face();
}

TEST(ValidFaces, KnownFacesSpareOnlyTheirOwnCheck) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  const TopTools_MapOfShape all = FacesOf(box), none;
  TopoDS_Compound withBowTie;
  BRep_Builder b;
  b.MakeCompound(withBowTie);
  b.Add(withBowTie, box);
  b.Add(withBowTie, BowTie());
  struct Case {
    const char* name;
    TopoDS_Shape shape;
    bool valid;
  } cases[] = {{"the box", box, true},
               {"a face left out: the shell is open", Rebuilt(box, 1, -1), false},
               {"a face turned: the shell is misoriented", Rebuilt(box, 0, 2), false},
               {"a crossed face beside the box", withBowTie, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BRepCheck_Analyzer(c.shape).IsValid() == Standard_True, c.valid);
    EXPECT_EQ(IsValidShape(c.shape, none), c.valid);
    EXPECT_EQ(IsValidShape(c.shape, all), c.valid);
  }
}

// What a result knows of itself (its valid faces, its volume) is forgotten when it moves.
TEST(ValidFaces, ResultsKnowTheirFacesUntilTheyMove) {
  Register();
  auto d = host::Drawing::Create();
  auto blank = Box(d->Graphics(), 0, 0, 0, 10, 10, 10);
  auto tool = Box(d->Graphics(), 2, 2, 5, 8, 8, 20);
  EXPECT_EQ(ValidFaces(*blank), nullptr);
  Boolean3D server;
  auto cut = server.Subtract(blank, tool);
  ASSERT_NE(cut, nullptr);
  auto known = ValidFaces(*cut);
  ASSERT_NE(known, nullptr);
  EXPECT_EQ(known->Extent(), FacesOf(SolidShape(*cut)).Extent());
  ASSERT_TRUE(KnownVolume(*cut).has_value());
  EXPECT_NEAR(*KnownVolume(*cut), 1000 - 6 * 6 * 5, 1e-6);
  cut->Move(1, 0, 0);
  EXPECT_EQ(ValidFaces(*cut), nullptr);
  EXPECT_FALSE(KnownVolume(*cut).has_value());
  auto again = server.Subtract(cut, Box(d->Graphics(), 0, 0, 8, 3, 3, 12));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(IsValidSolid(*again));
  EXPECT_NEAR(*Volume(*again), 1000 - 6 * 6 * 5 - 2 * 3 * 2, 1e-6);
}

// A result's valid faces are listed when first asked for: threads asking at once all get the
// one list, and it holds every face of the shape, on a stacked body and on its cut.
TEST(ValidFaces, ListedOnceWhenFirstAskedForFromAnyThread) {
  Register();
  auto d = host::Drawing::Create();
  auto like = d->Graphics().Add(7);
  std::vector<StackLevel> levels;
  for (int k = 0; k < 6; ++k) {  // a stadium narrowing level by level
    const double r = 3 - 0.4 * k;
    levels.push_back({1.0 * k, 1.0 + k, {{{-4, -r}, {4, -r, true, 4 + r, 0}, {4, r}, {-4, r, true, -4 - r, 0}}}});
  }
  auto body = StackedSolid(*like, levels);
  ASSERT_NE(body, nullptr);
  Boolean3D server;
  auto removed = server.Intersect(body, Box(d->Graphics(), -20, -20, -1, 20, 20, 4.5));
  ASSERT_NE(removed, nullptr);
  for (const auto& g : {body, removed}) {
    std::vector<std::shared_ptr<const TopTools_MapOfShape>> got(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
      threads.emplace_back([&, i] { got[i] = ValidFaces(*g); });
    for (auto& t : threads) t.join();
    ASSERT_NE(got[0], nullptr);
    for (const auto& faces : got) EXPECT_EQ(faces, got[0]);
    const TopTools_MapOfShape all = FacesOf(SolidShape(*g));
    EXPECT_EQ(got[0]->Extent(), all.Extent());
    for (TopExp_Explorer f(SolidShape(*g), TopAbs_FACE); f.More(); f.Next())
      EXPECT_TRUE(got[0]->Contains(f.Current()));
    EXPECT_EQ(ValidFaces(*g), got[0]);
  }
}

}  // namespace
