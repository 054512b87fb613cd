// Solids of host graphics: exact volumes and boxes of prisms, revolutions, extrusions
// and pipes; moves, rotations and duplicates; rebuilding after a change; definitions
// that give no solid.
#include <limits>

#include "ComError.h"
#include "SolidFixtures.h"

using namespace solids::testing;
using host::GraphicPtr;

namespace {

using SolidKinds = SolidsTest;

// One row of the table below. The volumes are rounded to six decimals, which fits the relative
// tolerance of 1e-7 in ExpectVolume: for 835.619449 that allows about 8e-5. The box corners must
// agree within 1e-6.
struct Case {
  const char* name;
  // Called only inside the loop, under the row's trace, and given the fixture's drawing, so the
  // graphics of earlier rows are still there when a later one is built.
  std::function<GraphicPtr(host::Drawing&)> make;
  double volume;
  host::Point3 lo, hi;
};

TEST_F(SolidKinds, VolumesAndBoxesOfEveryDefinition) {
  const std::vector<Case> cases = {
      {"square thickness -2",
       [](host::Drawing& d) {
         // The sign of the thickness picks the side, not the sign of the volume: 10 x 10 x 2 gives
         // +200, while the box reaches down from z = 0 to -2.
         auto g = Rect(d.Graphics(), 0, 0, 10, 10);
         g->SetProperty("Thickness", -2.0);
         g->SetProperty("Solid", 1);
         return g;
       },
       200,
       {0, 0, -2},
       {10, 10, 0}},
      {"square thickness 2 rotated",
       [](host::Drawing& d) {
         auto g = Rect(d.Graphics(), 0, 0, 10, 10);
         g->SetProperty("Thickness", 2.0);
         g->SetProperty("Solid", 1);
         // A turn by -90 degrees about the y axis takes (x, y, z) to (-z, y, x), so the height
         // 0..2 becomes x from -2 to 0 and the width 0..10 becomes z.
         g->Rotate(-kPi / 2, 0, 1, 0, 0, 0, 0);
         return g;
       },
       200,
       {-2, 0, 0},
       {0, 10, 10}},
      {"slot",
       [](host::Drawing& d) { return Slot(d.Graphics(), 3.0); },
       835.619449,
       {-5, -5, 0},
       {25, 5, 3}},
      {"full-circle arc",
       [](host::Drawing& d) {
         // Start and end are the same point, which must be read as a whole turn and not as an arc
         // of no length: pi * 25 * 1 = 78.539816.
         auto g = Poly(d.Graphics(), {{5, 0}, {0, 0, 0, true}, {0, 5, 0, true}, {5, 0}});
         g->SetProperty("Thickness", 1.0);
         g->SetProperty("Solid", 1);
         return g;
       },
       78.539816,
       {-5, -5, 0},
       {5, 5, 1}},
      {"host circle",
       [](host::Drawing& d) {
         auto g = d.Graphics().AddCircle(0, 0, 0, 3, 0, 0);
         g->SetProperty("Thickness", 4.0);
         g->SetProperty("Solid", 1);
         return g;
       },
       113.097336,
       {-3, -3, 0},
       {3, 3, 4}},
      {"island moved before its thickness",
       [](host::Drawing& d) {
         auto g = Rect(d.Graphics(), 0, 0, 10, 10);
         // The lift has to carry into the solid made afterwards: the outline lies at z = 0.001 and
         // the thickness runs down from there, 0.001 - 5.002 = -5.001.
         g->Move(0, 0, 0.001);
         g->SetProperty("Thickness", -5.002);
         g->SetProperty("Solid", 1);
         return g;
       },
       500.2,
       {0, 0, -5.001},
       {10, 10, 0.001}},
      {"full spin",
       [](host::Drawing& d) { return Spin(d.Graphics()); },
       785.398163,
       {0, -5, -5},
       {10, 5, 5}},
      {"quarter spin",
       [](host::Drawing& d) {
         auto s = Spin(d.Graphics());
         // Overrides the whole turn a spin makes when no angle is set. A positive quarter about +x
         // carries the profile from +y towards +z, so y and z both stay within 0..5; the negative
         // one in the next row ends at z = -5.
         s->SetProperty("$ROTATIONANGLE", kPi / 2);
         return s;
       },
       196.349541,
       {0, 0, 0},
       {10, 5, 5}},
      {"negative quarter spin",
       [](host::Drawing& d) {
         auto s = Spin(d.Graphics());
         s->SetProperty("$ROTATIONANGLE", -kPi / 2);
         return s;
       },
       196.349541,
       {0, 0, -5},
       {10, 5, 0}},
      {"straight pipe",
       [](host::Drawing& d) {
         auto e = d.Graphics().Add("WFW40EXTRUDE");
         e->Vertices().Add(0, 0, 0);
         e->Vertices().Add(10, 0, 0);
         e->SetProperty("$PIPE", 1);
         e->SetProperty("Solid", 1);
         Poly(e->Graphics(), {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}});
         return e;
       },
       40,
       {0, -1, -1},
       {10, 1, 1}},
      {"extrusion downwards",
       [](host::Drawing& d) {
         auto e = d.Graphics().Add("WFW40EXTRUDE");
         e->Vertices().Add(0, 0, 0);
         e->Vertices().Add(0, 0, -1);
         e->SetProperty("Solid", 1);
         Rect(e->Graphics(), 0, 0, 4, 3);
         return e;
       },
       12,
       {0, 0, -1},
       {4, 3, 0}},
      {"pipe along a polyline",
       [](host::Drawing& d) {
         // The mitre at the corner adds outside what it takes away inside, so the volume is
         // section times centre line: 4 * (10 + 10) = 80. The outer side reaches x = 11, one half
         // width past the path.
         auto e = d.Graphics().Add("WFW40EXTRUDE");
         e->Vertices().Add(0, 0, 0);
         e->Vertices().Add(10, 0, 0);
         e->Vertices().Add(10, 10, 0);
         e->SetProperty("$PIPE", 1);
         e->SetProperty("Solid", 1);
         Poly(e->Graphics(), {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}});
         return e;
       },
       80,
       {0, -1, -1},
       {11, 10, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GraphicPtr g = c.make(*d_);
    // A fatal failure in ExpectVolume returns from that helper only, so the box and the remaining
    // checks still run for the row, and the loop goes on.
    ExpectVolume(*g, c.volume);
    ExpectBox(g->BoundingBox(), c.lo, c.hi);
    EXPECT_TRUE(solids::IsSolid(*g));
    EXPECT_NO_THROW(g->Update());
  }
}

TEST_F(SolidKinds, DuplicateMovesAloneAndSharesTheShapeUntilThen) {
  auto s = Spin(d_->Graphics());
  ExpectVolume(*s, 785.398163);
  auto copy = s->Duplicate();
  // Compared before the move, because sharing is promised only while both lie in the same place.
  // Afterwards the copy's z range is -5 + 7 to 5 + 7, and the source's box must not have followed.
  EXPECT_EQ(copy->Extra(), s->Extra());
  copy->Move(0, 0, 7);
  ExpectVolume(*copy, 785.398163);
  ExpectBox(copy->BoundingBox(), {0, -5, 2}, {10, 5, 12});
  ExpectBox(s->BoundingBox(), {0, -5, -5}, {10, 5, 5});
}

TEST_F(SolidKinds, RebuiltWhenTheDefinitionChanges) {
  auto s = Spin(d_->Graphics());
  ExpectVolume(*s, 785.398163);
  // Swaps the profile for one of height 3, so the volume drops to pi * 9 * 10 = 282.743339. An
  // answer kept from the first ExpectVolume would still say 785.398163.
  s->Graphics().Item(0)->Delete();
  Rect(s->Graphics(), 0, 0, 10, 3);
  s->Update();
  ExpectVolume(*s, 282.743339);

  auto g = Rect(d_->Graphics(), 0, 0, 10, 10);
  g->SetProperty("Thickness", 1.0);
  g->SetProperty("Solid", 1);
  ExpectVolume(*g, 100);
  g->Move(5, 0, 0);
  g->SetProperty("Thickness", 3.0);  // after the move: the moved outline is extruded
  ExpectVolume(*g, 300);
  ExpectBox(g->BoundingBox(), {5, 0, 0}, {15, 10, 3});
  // This turn takes (x, y, z) to (x, -z, y): the outline's y range 0..10 becomes z, and a
  // thickness of 2 then fills y from -2 to 0.
  g->Rotate(kPi / 2, 1, 0, 0, 0, 0, 0);
  g->SetProperty("Thickness", 2.0);  // along the rotated own z axis (world -y)
  ExpectBox(g->BoundingBox(), {5, -2, 0}, {15, 0, 10});
}

TEST_F(SolidKinds, DisplayOnlyShapeIsNoSolid) {
  auto s = Spin(d_->Graphics());
  // Undoes the flag Spin has set. The shape stays for display and for the box, but a boolean must
  // refuse it as either operand, hence the unions both ways round.
  s->SetProperty("Solid", 0);
  ExpectBox(s->BoundingBox(), {0, -5, -5}, {10, 5, 5});
  EXPECT_TRUE(solids::HoldsShape(*s));
  EXPECT_FALSE(solids::IsSolid(*s));
  auto b = Box(d_->Graphics(), 0, 0, 0, 1, 1, 1);
  solids::Boolean3D op;
  EXPECT_EQ(op.Union(s, b), nullptr);
  EXPECT_EQ(op.Union(b, s), nullptr);
}

TEST_F(SolidKinds, DefinitionsThatGiveNoSolid) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Bad {
    const char* name;
    std::function<GraphicPtr(host::Drawing&)> make;
    const char* why;
  };
  // Takes a Variant so that the same helper can pass numbers, NaN and text. Setting a bad value
  // must not raise here, since make runs outside the try block; the complaint is expected from
  // Update.
  auto thick = [](GraphicPtr g, com::Variant t) {
    g->SetProperty("Thickness", t);
    g->SetProperty("Solid", 1);
    return g;
  };
  auto spinWith = [](host::Drawing& d, std::initializer_list<V> axis, bool child) {
    auto s = d.Graphics().Add("WFW40SPIN");
    for (const auto& v : axis) s->Vertices().Add(v.x, v.y, v.z);
    if (child) Rect(s->Graphics(), 0, 0, 10, 5);
    s->SetProperty("Solid", 1);
    return s;
  };
  const std::vector<Bad> cases = {
      {"open outline",
       [&](host::Drawing& d) {
         return thick(Poly(d.Graphics(), {{0, 0}, {10, 0}, {10, 10}}, false), 1.0);
       },
       "open"},
      {"self-crossing",
       [&](host::Drawing& d) {
         // The first side and the third cross at (5, 5), in the middle of both.
         return thick(Poly(d.Graphics(), {{0, 0}, {10, 10}, {10, 0}, {0, 10}}), 1.0);
       },
       "crosses itself"},
      {"corner touching a side",
       [&](host::Drawing& d) {
         // The corner (5, 0) only touches the inside of the first side, without passing through
         // it, and is still reported as a crossing.
         return thick(Poly(d.Graphics(), {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}), 1.0);
       },
       "crosses itself"},
      {"side folding back",
       [&](host::Drawing& d) {
         // The second side runs back over the first from x = 10 to x = 5: an overlap along a line
         // rather than a crossing at one point.
         return thick(Poly(d.Graphics(), {{0, 0}, {10, 0}, {5, 0}, {5, 10}}), 1.0);
       },
       "crosses itself"},
      {"dense outline crossing itself once",
       [&](host::Drawing& d) {
         // A ring of 2,000 corners whose last two corners swap places.
         auto g = d.Graphics().Add("WFW50Polyline");
         for (int i = 0; i < 2000; ++i) {
           // The ring ends 1997, 1999, 1998 and back to 0, so the side from 1997 to 1999 crosses
           // the closing side from 1998 to 0. A search that left out the closing side would find
           // nothing.
           const int k = i == 1998 ? 1999 : i == 1999 ? 1998 : i;
           const double a = 2 * kPi * k / 2000;
           g->Vertices().Add(50 * std::cos(a), 50 * std::sin(a), 0, i > 0);
         }
         g->Vertices().Close();
         return thick(g, 1.0);
       },
       "crosses itself"},
      {"thickness 0", [&](host::Drawing& d) { return thick(Rect(d.Graphics(), 0, 0, 1, 1), 0.0); },
       "is 0"},
      {"thickness NaN",
       [&](host::Drawing& d) { return thick(Rect(d.Graphics(), 0, 0, 1, 1), std::nan("")); },
       "finite"},
      {"thickness text",
       [&](host::Drawing& d) { return thick(Rect(d.Graphics(), 0, 0, 1, 1), "deep"); },
       "not a number"},
      {"spin without child",
       [&](host::Drawing& d) {
         return spinWith(d, {{0, 0}, {1, 0}}, false);
       },
       "no closed outline"},
      {"spin with one axis point",
       [&](host::Drawing& d) {
         // Two vertices are given, but at the same point, so they set no direction.
         return spinWith(d, {{0, 0}, {0, 0}}, true);
       },
       "no axis"},
      {"profile across the axis",
       [&](host::Drawing& d) {
         // The axis runs along y = 2 while the profile spans y from 0 to 5, so parts of it lie on
         // both sides.
         return spinWith(d, {{0, 2}, {1, 2}}, true);
       },
       "crosses its axis"},
      {"turn of 0",
       [&](host::Drawing& d) {
         auto s = spinWith(d, {{0, 0}, {1, 0}}, true);
         s->SetProperty("$ROTATIONANGLE", 0.0);
         return s;
       },
       "turns by 0"},
      {"pipe with one vertex",
       [&](host::Drawing& d) {
         auto e = d.Graphics().Add("WFW40EXTRUDE");
         e->Vertices().Add(0, 0, 0);
         // Solid is not set in this row, yet a reason is still expected: an extrusion has to
         // explain its missing shape without that flag.
         e->SetProperty("$PIPE", 1);
         Rect(e->Graphics(), 0, 0, 1, 1);
         return e;
       },
       "two vertices"},
      {"infinite coordinate",
       [&](host::Drawing& d) { return thick(Rect(d.Graphics(), 0, 0, inf, 1), 1.0); },
       "not finite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GraphicPtr g = c.make(*d_);
    // Asked before Update, so the shape and the reason must be worked out on the query itself.
    EXPECT_FALSE(solids::HoldsShape(*g));
    EXPECT_NE(solids::WhyNoShape(*g).find(c.why), std::string::npos) << solids::WhyNoShape(*g);
    // Caught by hand, not with EXPECT_THROW, so that the description can be searched for the same
    // fragment as WhyNoShape. Rewording a message must keep these fragments.
    try {
      g->Update();
      ADD_FAILURE() << "Update raised nothing";
    } catch (const com::ComError& e) {
      EXPECT_NE(e.Description().find(c.why), std::string::npos) << e.Description();
    }
    // A graphic without a solid must still answer for its box, and a boolean given one returns
    // null instead of raising.
    EXPECT_NO_THROW(g->BoundingBox());
    auto b = Box(d_->Graphics(), 0, 0, 0, 1, 1, 1);
    solids::Boolean3D op;
    EXPECT_EQ(op.Union(g, b), nullptr);
  }
}

TEST_F(SolidKinds, PlainOutlineIsNoSolidAndUpdatesQuietly) {
  auto g = Rect(d_->Graphics(), 0, 0, 10, 10);
  EXPECT_FALSE(solids::HoldsShape(*g));
  // An empty reason tells an outline that never asked for a solid from one whose solid could not
  // be made, and Update stays quiet only for the former.
  EXPECT_TRUE(solids::WhyNoShape(*g).empty());
  EXPECT_NO_THROW(g->Update());
  ExpectBox(g->BoundingBox(), {0, 0, 0}, {10, 10, 0});
}

TEST_F(SolidKinds, DisplayMeshLiesOnTheSolid) {
  auto s = Spin(d_->Graphics());
  solids::Mesh m = solids::TriangleMesh({s});
  ASSERT_FALSE(m.triangles.empty());
  double volume = 0;
  for (const auto& t : m.triangles) {
    const auto &a = m.vertices[t[0]], &b = m.vertices[t[1]], &c = m.vertices[t[2]];
    // The signed volume of the tetrahedron from the origin to the triangle, a . (b x c) / 6. Over
    // a closed mesh wound outwards these add up to the enclosed volume; triangles wound inwards
    // would subtract.
    volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
               a.z * (b.x * c.y - b.y * c.x)) /
              6;
  }
  // Flat facets only approximate the round wall, so one percent, about 7.85, is allowed.
  EXPECT_NEAR(volume, 785.398163, 785.4 * 0.01);
}

}  // namespace
