// The profile-milling engine: creation, parameters, block sets, the tool and checks, and the
// profile toolpath on the worked examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ComError.h"
#include "MillFixture.h"

namespace profilemill::testing {
namespace {

using com::Variant;
using geometry::Contour;
using geometry::Segment;

// Parameters belong to one engine instance: setting Diameter to 6.0 on one leaves 12.0 on the
// other. The offset side is the one key refused here. SetParameter returns false for it and
// reading it gives an empty value, with no exception in either case.
TEST_F(MillTest, CreationAndParameters) {
  auto& f = com::ObjectFactory::Instance();
  EXPECT_TRUE(std::dynamic_pointer_cast<Mill>(f.Create(kProgId)));
  EXPECT_TRUE(std::dynamic_pointer_cast<Mill>(f.Create(kClsid)));
  auto e = NewEngine();
  EXPECT_TRUE(e->GetParameter("CAM_MillOffsetDirection").IsEmpty());
  EXPECT_FALSE(e->SetParameter("CAM_MillOffsetDirection", Variant("External")));
  for (const char* name : {"Speed", "Feed", "CAM_ToolSecondFeed", "RapidZPlane", "ClearPlaneHeight",
                           "MaterialZTop", "FinalZDepth", "CAM_MillDepthOnPass"})
    EXPECT_TRUE(e->SetParameter(name, Variant(3.0))) << name;
  EXPECT_TRUE(e->SetParameter("ToolNumber", Variant(int32_t{2})));
  auto other = NewEngine();
  e->SetParameter("Diameter", Variant(6.0));
  EXPECT_DOUBLE_EQ(other->GetParameter("Diameter").ToDouble(), 12.0);

  // The block set shows the same rule from the other side: the engine writes its operation word,
  // but no offset side, not even an empty text.
  auto bs = BlockSet(*NewEngine(), {Polyline({{0, 0}, {10, 0}})});
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "Milling");
  EXPECT_TRUE(bs->GetPropertyByName("CAM_MillOffsetDirection").IsEmpty());
}

// Every member answers by name, as a script or the G-code machine calls it.
TEST_F(MillTest, MembersAnswerByName) {
  // These calls go through Invoke with argument vectors, so names, argument order and the
  // conversion of results are tested together. A wrong name must end in a ComError, as the last
  // line expects, and not in an empty result.
  auto e = NewEngine();
  std::vector<Variant> set{Variant("FinalZDepth"), Variant(-2.0)};
  EXPECT_TRUE(e->Invoke("SetParameter", com::InvokeKind::Method, set).ToBool());
  std::vector<Variant> get{Variant("FinalZDepth")};
  EXPECT_DOUBLE_EQ(e->Invoke("GetParameter", com::InvokeKind::Method, get).ToDouble(), -2.0);
  std::vector<Variant> none;
  std::vector<Variant> no{Variant(false)};
  e->Invoke("UseUndo", com::InvokeKind::PropertyPut, no);
  EXPECT_FALSE(e->Invoke("UseUndo", com::InvokeKind::PropertyGet, none).ToBool());
  e->SetParameter("CAM_MillDepthOnPass", Variant(2.0));
  auto square = Polyline({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}});
  auto contours = d_->CreateGraphicSet();
  contours->AddGraphic(square);
  // The graphic set is passed as a plain com::Object, so the engine has to find out for itself
  // what it was given. The block set that comes back is cast the same way in the other direction.
  std::vector<Variant> create{Variant(std::static_pointer_cast<com::Object>(contours))};
  auto bs = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(
      e->Invoke("CreateBlockSet", com::InvokeKind::Method, create).ToObject());
  ASSERT_TRUE(bs);
  std::vector<Variant> on{Variant(std::static_pointer_cast<com::Object>(bs))};
  EXPECT_TRUE(e->Invoke("DoMill", com::InvokeKind::Method, on).ToBool())
      << ::testing::PrintToString(Texts());
  EXPECT_GT(Toolpath(*bs).NumSegm, 0);
  // A fresh engine takes its values from the block set alone. The -2.0 it reports was set on the
  // first engine and can only have come across through the properties stored there.
  auto other = NewEngine();
  std::vector<Variant> read{Variant(std::static_pointer_cast<com::Object>(bs))};
  EXPECT_TRUE(other->Invoke("SetParameters", com::InvokeKind::Method, read).ToBool());
  EXPECT_DOUBLE_EQ(other->GetParameter("FinalZDepth").ToDouble(), -2.0);
  std::vector<Variant> update{Variant(std::static_pointer_cast<com::Object>(bs)), Variant(true)};
  EXPECT_TRUE(other->Invoke("UpdateBlockSet", com::InvokeKind::Method, update).ToBool());
  EXPECT_THROW(e->Invoke("NoSuchMember", com::InvokeKind::Method, none), com::ComError);
}

// The store's regeneration of a "Milling" operation reaches this engine with the values the
// block set holds.
TEST_F(MillTest, TheStoresUpdateRegeneratesTheOperation) {
  // The first cut needs one level, 0 to -2 with a pass of 2. The depth is then changed to -4 on
  // the block set only, while the engine e still holds -2, so a deepest point of -4 proves that
  // regeneration reads the block set.
  auto e = NewEngine();
  e->SetParameter("FinalZDepth", Variant(-2.0));
  e->SetParameter("CAM_MillDepthOnPass", Variant(2.0));
  auto bs = BlockSet(*e, {Polyline({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}})});
  ASSERT_TRUE(store_->InsertBlockSet(bs));
  ASSERT_TRUE(e->DoMill(*bs)) << ::testing::PrintToString(Texts());
  // The lowest Z over both ends of every segment. It starts at 1e9, so an empty toolpath returns
  // 1e9 and fails the comparison instead of passing unnoticed.
  auto deepest = [](const Contour& c) {
    double z = 1e9;
    for (int32_t i = 0; i < c.NumSegm; ++i)
      z = std::min({z, c.Segm[i].xyBeg[2], c.Segm[i].xyEnd[2]});
    return z;
  };
  EXPECT_NEAR(deepest(Toolpath(*bs)), -2, 1e-9);
  bs->SetPropertyByName("FinalZDepth", Variant(-4.0));
  ASSERT_TRUE(bs->Update(true, false)) << ::testing::PrintToString(Texts());
  EXPECT_NEAR(deepest(Toolpath(*bs)), -4, 1e-9);
  // Regeneration has to be silent when it succeeds: even a message that did not stop the update
  // would fail here.
  EXPECT_TRUE(sink_->Boxes().empty()) << ::testing::PrintToString(Texts());
}

// The two rows are separate sets of round values and not conversions of each other: 0.5 stands
// against 12.0, while 0.5 times 25.4 would be 12.7. A change to one row therefore says nothing
// about the other.
TEST_F(MillTest, DefaultsFollowTheUnitSystem) {
  struct Case {
    int32_t units;
    double diameter, rapid, clear, finalZ, feed, pass, offset, secondFeed;
  };
  for (const auto& c : {Case{1, 0.5, 1.0, 0.1, -1.0, 4.5, 1.0, 0.5, 2.1},
                        Case{0, 12.0, 20.0, 2.5, -20.0, 115.0, 20.0, 12.0, 50.0}}) {
    SCOPED_TRACE(c.units);
    // The unit variable is set before the engine is created, and nothing is set on the engine
    // afterwards, so the values read below are those it was created with. The store must report
    // the same unit system first, or a mismatch would look like wrong defaults.
    d_->Properties().Set("$LUNITSYS", Variant(c.units));
    ASSERT_EQ(store_->GetPropertyByName("CAM_UnitsSystem"), Variant(c.units));
    auto e = com::ObjectFactory::Instance().CreateAs<Mill>(kProgId);
    const std::pair<const char*, double> numbers[] = {{"Diameter", c.diameter},
                                                      {"RapidZPlane", c.rapid},
                                                      {"ClearPlaneHeight", c.clear},
                                                      {"MaterialZTop", 0},
                                                      {"FinalZDepth", c.finalZ},
                                                      {"Feed", c.feed},
                                                      {"CAM_MillFinishFeed", c.feed},
                                                      {"CAM_MillDepthOnPass", c.pass},
                                                      {"CAM_MillOffsetAmount", c.offset},
                                                      {"CAM_ToolSecondFeed", c.secondFeed},
                                                      {"Speed", 1300},
                                                      {"CAM_MillFinishSpeed", 1300}};
    for (const auto& [name, value] : numbers)
      EXPECT_EQ(e->GetParameter(name), Variant(value)) << name;
    // The integer widths are part of the expectation as written: a 32-bit tool number and a 16-bit
    // fillet flag.
    EXPECT_EQ(e->GetParameter("ToolNumber"), Variant(int32_t{0}));
    EXPECT_EQ(e->GetParameter("CAM_MillLineLineFillet"), Variant(int16_t{1}));
    EXPECT_EQ(e->GetParameter("CAM_MillEntryMethod"), Variant("Plunge"));
    EXPECT_EQ(e->GetParameter("CAM_MillBoundaryType"), Variant("Pocket"));
    EXPECT_EQ(e->GetParameter("CAM_MillCutDirection"), Variant("Climb Milling"));
    EXPECT_TRUE(e->GetParameter("CAM_MillOffsetDirection").IsEmpty());
    EXPECT_EQ(e->GetUseUndo(), Variant(true));
  }
}

// Property order is checked by position in the graphic's list. Only the relative order of the
// sampled names is fixed, plus CAM_CtrGrs being the very last, so new properties may be added
// between them without breaking the test.
TEST_F(MillTest, BlockSetPropertiesInOrderWithoutTheOffsetSide) {
  auto e = NewEngine();
  e->SetParameter("Feed", Variant(321.0));
  auto bs = BlockSet(*e, {Polyline({{0, 0}, {40, 0}, {40, 30}})});
  auto& props = bs->GetGraphic()->Properties();
  std::vector<std::string> names;
  for (int32_t i = 0; i < props.Count(); ++i) names.push_back(props.Item(i)->Name());
  // Gives the index of a name, or names.size() when it is absent. The check on
  // CAM_MillOffsetDirection below uses that value to prove the property is missing.
  auto at = [&](const std::string& n) {
    return std::find(names.begin(), names.end(), n) - names.begin();
  };
  const char* order[] = {"CAM_PartID", "RapidZPlane", "CAM_MillLineLineFillet",
                         "Diameter",   "ToolNumber",  "OperationType",
                         "CAM_CtrGrs"};
  // A missing name cannot slip through: its index is names.size(), so it fails as the left side of
  // the next pair. The last name has no next pair, which is why its exact position is checked
  // separately.
  for (size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
  EXPECT_EQ(at("CAM_CtrGrs"), static_cast<long>(names.size()) - 1);
  EXPECT_EQ(at("CAM_MillOffsetDirection"), static_cast<long>(names.size()));
  EXPECT_EQ(bs->GetPropertyByName("CAM_PartID").Type(), Variant(int32_t{0}).Type());
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "Milling");
  EXPECT_DOUBLE_EQ(bs->GetPropertyByName("Feed").ToDouble(), 321.0);

  // A block set that carries an offset side (one made by the chain engine) is read without it.
  bs->SetPropertyByName("CAM_MillOffsetDirection", Variant("External"));
  // Feed is changed along with the offset side, so the test can tell that the other values are
  // still loaded when the side is passed over: 222 arrives, and the side stays empty.
  bs->SetPropertyByName("Feed", Variant(222.0));
  auto reader = NewEngine();
  EXPECT_TRUE(reader->SetParameters(*bs));
  EXPECT_DOUBLE_EQ(reader->GetParameter("Feed").ToDouble(), 222.0);
  EXPECT_TRUE(reader->GetParameter("CAM_MillOffsetDirection").IsEmpty());

  // Without an active drawing there is no block set.
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(Polyline({{0, 0}, {10, 0}}));
  // The loop walks a copy of the list, so closing a drawing cannot disturb the iteration. The
  // graphic set is built beforehand, while the drawing is still open.
  for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
  EXPECT_FALSE(NewEngine()->CreateBlockSet(*set));
}

// With a depth of -10 and a pass of 4 the levels are -4, -8 and -10, the last one being only the
// remainder of 2. Each level has one step down and four sides, 15 segments in all; one rapid in
// and two rapids out make 18.
TEST_F(MillTest, TheSquareExample) {
  auto e = NewEngine();
  e->SetParameter("FinalZDepth", Variant(-10.0));
  e->SetParameter("CAM_MillDepthOnPass", Variant(4.0));
  auto bs = BlockSet(*e, {Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})});
  ASSERT_TRUE(e->DoMill(*bs)) << ::testing::PrintToString(Texts());
  const Contour t = Toolpath(*bs);
  ASSERT_EQ(t.NumSegm, 18);
  // The last number is the kind of move: 0 for rapid, 1 for cutting along the contour, 2 for going
  // down into the material. The rapid stops at the clear plane, 0.1, and the feed move starts
  // there.
  ExpectLine(t.Segm[0], 0, 0, 1, 0, 0, 0.1, 0);
  ExpectLine(t.Segm[1], 0, 0, 0.1, 0, 0, -4, 2);
  ExpectLine(t.Segm[2], 0, 0, -4, 10, 0, -4, 1);
  // Each level of the closed square starts where the last ended: the tool steps down there,
  // and climbs out at rapid after the last.
  ExpectLine(t.Segm[6], 0, 0, -4, 0, 0, -8, 2);
  ExpectLine(t.Segm[7], 0, 0, -8, 10, 0, -8, 1);
  ExpectLine(t.Segm[11], 0, 0, -8, 0, 0, -10, 2);
  ExpectLine(t.Segm[16], 0, 0, -10, 0, 0, 0.1, 0);
  ExpectLine(t.Segm[17], 0, 0, 0.1, 0, 0, 1, 0);
}

// An open chain ends away from its start, so every level has to leave the material and travel
// back. One level is rapid down, plunge, two cuts and two rapids up, six segments; three levels
// and the two returns between them make 20.
TEST_F(MillTest, OpenChainAndTwoContours) {
  auto e = NewEngine();
  e->SetParameter("FinalZDepth", Variant(-10.0));
  e->SetParameter("CAM_MillDepthOnPass", Variant(4.0));
  auto bs = BlockSet(*e, {Polyline({{0, 0}, {30, 0}, {30, 20}})});
  ASSERT_TRUE(e->DoMill(*bs));
  const Contour t = Toolpath(*bs);
  ASSERT_EQ(t.NumSegm, 20);
  ExpectLine(t.Segm[4], 30, 20, -4, 30, 20, 0.1, 0);
  ExpectLine(t.Segm[5], 30, 20, 0.1, 30, 20, 1, 0);
  ExpectLine(t.Segm[6], 30, 20, 1, 0, 0, 1, 0);
  ExpectLine(t.Segm[7], 0, 0, 1, 0, 0, 0.1, 0);
  ExpectLine(t.Segm[19], 30, 20, 0.1, 30, 20, 1, 0);

  // Here the rapid plane is 10 and the clear plane 2, so the two heights are easy to tell apart.
  // Each contour takes five segments at its single level, and one travel at the rapid height joins
  // them: 11.
  auto two = NewEngine(10, 2);
  two->SetParameter("FinalZDepth", Variant(-5.0));
  two->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
  auto bs2 = BlockSet(*two, {Polyline({{0, 0}, {30, 0}}), Polyline({{0, 20}, {30, 20}})});
  ASSERT_TRUE(two->DoMill(*bs2));
  const Contour u = Toolpath(*bs2);
  ASSERT_EQ(u.NumSegm, 11);
  ExpectLine(u.Segm[3], 30, 0, -5, 30, 0, 2, 0);
  ExpectLine(u.Segm[4], 30, 0, 2, 30, 0, 10, 0);
  ExpectLine(u.Segm[5], 30, 0, 10, 0, 20, 10, 0);
  ExpectLine(u.Segm[6], 0, 20, 10, 0, 20, 2, 0);
  ExpectLine(u.Segm[8], 0, 20, -5, 30, 20, -5, 1);
  ExpectLine(u.Segm[10], 30, 20, 2, 30, 20, 10, 0);

  // With two levels, the first contour is done before the second is reached.
  two->SetParameter("CAM_MillDepthOnPass", Variant(2.5));
  auto bs3 = BlockSet(*two, {Polyline({{0, 0}, {30, 0}}), Polyline({{0, 20}, {30, 20}})});
  ASSERT_TRUE(two->DoMill(*bs3));
  const Contour v = Toolpath(*bs3);
  // The flag stays set once a cutting move on the second line has been seen, and any later cutting
  // move on the first line then fails. The lines lie at y 0 and 20, so 10 separates them; rapids
  // and plunges are not counted.
  bool second = false;
  for (int32_t i = 0; i < v.NumSegm; ++i) {
    const bool onSecond = v.Segm[i].UpDown == 1 && v.Segm[i].xyBeg[1] > 10;
    const bool onFirst = v.Segm[i].UpDown == 1 && v.Segm[i].xyBeg[1] < 10;
    second = second || onSecond;
    EXPECT_FALSE(second && onFirst) << i;
  }
}

// Zig-Zag, Arc and an empty entry method all give the same ramp here; only Plunge goes straight
// down. The ramp swings along the first side between x 0 and 0.5, which equals the diameter of the
// tool added above.
TEST_F(MillTest, ZigZagRampAndItsGuard) {
  AddTool(2, "Flat End Mill", 0.5);
  auto e = NewEngine();
  e->SetParameter("ToolNumber", Variant(int32_t{2}));
  e->SetParameter("FinalZDepth", Variant(-0.1));
  e->SetParameter("CAM_MillDepthOnPass", Variant(0.05));
  for (const char* entry : {"Zig-Zag", "Arc", ""}) {
    e->SetParameter("CAM_MillEntryMethod", Variant(entry));
    auto bs = BlockSet(*e, {Polyline({{0, 0}, {30, 0}})});
    ASSERT_TRUE(e->DoMill(*bs));
    const Contour t = Toolpath(*bs);
    // Six legs, each 0.025 lower than the one before, lead from the clear plane at 0.1 to the
    // first level at -0.05. The even number of legs brings the tool back to x 0, where the contour
    // begins.
    const double ends[][3] = {{0.5, 0, 0.075}, {0, 0, 0.05},     {0.5, 0, 0.025},
                              {0, 0, 0},       {0.5, 0, -0.025}, {0, 0, -0.05}};
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(t.Segm[1 + k].xyEnd[0], ends[k][0], 1e-9) << entry;
      EXPECT_NEAR(t.Segm[1 + k].xyEnd[2], ends[k][2], 1e-9) << entry;
      EXPECT_EQ(t.Segm[1 + k].UpDown, 2);
    }
    // The second level: down to the lowered ramp, then the same legs 0.05 lower.
    ExpectLine(t.Segm[12], 0, 0, 0.1, 0, 0, 0.05, 2);
    // Segments 13 to 18 are the legs of the second level: from 0.05, six steps of 0.025 end at
    // -0.1. Segment 7 is the first cut, and 8 to 11 are the way up, back and down again.
    EXPECT_NEAR(t.Segm[18].xyEnd[2], -0.1, 1e-9);
  }
  e->SetParameter("CAM_MillEntryMethod", Variant("Plunge"));
  auto p = BlockSet(*e, {Polyline({{0, 0}, {30, 0}})});
  ASSERT_TRUE(e->DoMill(*p));
  ExpectLine(Toolpath(*p).Segm[1], 0, 0, 0.1, 0, 0, -0.05, 2);

  // A first side shorter than the tool, and a circle: the plunge.
  auto g = NewEngine();
  g->SetParameter("CAM_MillEntryMethod", Variant("Zig-Zag"));
  g->SetParameter("FinalZDepth", Variant(-5.0));
  g->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
  // A plunge shows in the first descent: it reaches the full depth of -5 in one segment and X does
  // not change. A ramp would fail both checks.
  for (const auto& graphic :
       {Polyline({{0, 0}, {4, 0}, {4, 20}}), host::testing::AddCircle(d_->Graphics(), 0, 0, 20)}) {
    auto bs = BlockSet(*g, {graphic});
    ASSERT_TRUE(g->DoMill(*bs));
    const Contour t = Toolpath(*bs);
    EXPECT_NEAR(t.Segm[1].xyEnd[2], -5, 1e-9);
    EXPECT_NEAR(t.Segm[1].xyEnd[0], t.Segm[1].xyBeg[0], 1e-12);
  }
}

// When the rapid and clear planes are equal, no zero-length moves between them are written. The
// same chain takes six segments for one level with separate planes and four here: plunge, two
// cuts, one rapid up.
TEST_F(MillTest, EqualPlanesAndRefusals) {
  auto e = NewEngine(1, 1);
  e->SetParameter("FinalZDepth", Variant(-5.0));
  e->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
  auto bs = BlockSet(*e, {Polyline({{0, 0}, {30, 0}, {30, 20}})});
  ASSERT_TRUE(e->DoMill(*bs));
  const Contour t = Toolpath(*bs);
  ASSERT_EQ(t.NumSegm, 4);
  ExpectLine(t.Segm[0], 0, 0, 1, 0, 0, -5, 2);
  ExpectLine(t.Segm[3], 30, 20, -5, 30, 20, 1, 0);

  // The checks run in DoMill too, and a depth above the top cannot hang.
  struct Case {
    double rapid, clear, depth;
    const char* message;
  } cases[] = {{0, 0, -5, "Rapid Z Plane must be more than Material Z Top."},
               {5, 5 + 1e-7, -5, nullptr},
               {5, 5 + 1e-5, -5, "Rapid Z Plane must not be below Clear Z Plane."},
               {5, -1, -5, "Clear Z Plane must be more than Material Z Top."},
               {5, 1, 5, "Material Z Top must be more than Depth."}};
  for (const auto& c : cases) {
    sink_->Clear();
    auto m = NewEngine(c.rapid, c.clear);
    m->SetParameter("FinalZDepth", Variant(c.depth));
    auto b = BlockSet(*m, {Polyline({{0, 0}, {30, 0}})});
    EXPECT_EQ(m->DoMill(*b), c.message == nullptr);
    if (!c.message) continue;
    EXPECT_EQ(Texts(), std::vector<std::string>{Check(c.message)});
    EXPECT_EQ(Titles(), std::vector<std::string>{kCheckTitle});
    // A refused run must not leave a toolpath behind, so the block set's graphic has no
    // "Trajectory" entry.
    EXPECT_FALSE(b->GetGraphic()->Graphics().Find("Trajectory"));
  }

  // A tool that cannot mill: refused on regeneration, used by DoMill.
  AddTool(3, "Twist Drill", 10.0);
  // The messages are cleared before both calls and exactly one is expected at the end. So DoMill
  // has to work without complaint, and the single refusal comes from UpdateBlockSet.
  sink_->Clear();
  auto drill = NewEngine();
  drill->SetParameter("ToolNumber", Variant(int32_t{3}));
  drill->SetParameter("FinalZDepth", Variant(-5.0));
  auto b = BlockSet(*drill, {Polyline({{0, 0}, {30, 0}})});
  EXPECT_TRUE(drill->DoMill(*b));
  EXPECT_FALSE(drill->UpdateBlockSet(*b, true));
  EXPECT_EQ(Texts(), std::vector<std::string>{
                         "Current Tool - \"Twist Drill\" can't perform Milling function"});
  EXPECT_EQ(Titles(), std::vector<std::string>{"CAM Milling"});

  // A contour that cannot be read: message 111 from DoMill too.
  sink_->Clear();
  // The first contour is a good line and only the second is unreadable. One bad contour is enough
  // to refuse the whole operation.
  auto text = BlockSet(*NewEngine(), {Polyline({{0, 0}, {30, 0}}), d_->Graphics().Add("TEXT")});
  EXPECT_FALSE(NewEngine()->DoMill(*text));
  EXPECT_EQ(Texts(), std::vector<std::string>{"The function cannot be performed."});
  EXPECT_EQ(Titles(), std::vector<std::string>{"CAM Milling"});
}

// The reader is called directly, without a toolpath. The stored bottom diameter of 0.25 is not
// used: with the angle at 0 the whole shape comes from the defaults, so 0.5 is expected.
TEST_F(MillTest, TheProfileToolReader) {
  auto tool = AddTool(4, "Tapered End Mill", 0);
  tool->SetPropByName("Angle", Variant(0.0));
  tool->SetPropByName("CAM_ToolBottomDiameter", Variant(0.25));
  auto e = NewEngine();
  e->SetParameter("ToolNumber", Variant(int32_t{4}));
  auto bs = BlockSet(*e, {Polyline({{0, 0}, {30, 0}})});
  geometry::ToolData t;
  // A tapered mill without an angle takes the inch defaults, in an inch drawing and, not
  // converted, in a millimetre one.
  for (const char* unit : {"mm", "in"}) {
    SCOPED_TRACE(unit);
    d_->Properties().Set("LinearUnitName", Variant(unit));
    tool->SetPropByName("Measure", Variant(unit));
    ASSERT_EQ(enginekit::ReadMillToolData(*bs, e->Messages(), t, enginekit::MillToolRules::Profile),
              enginekit::MillToolRead::Ok);
    EXPECT_NEAR(t.BottomDiameter, 0.5, 1e-12);
    EXPECT_NEAR(t.FluteLength, 2.5, 1e-12);
    // The angle is the full angle between the sides, 15 degrees or 0.2618 radians, so half of it
    // widens each side: 0.5 + 2 * 2.5 * tan(7.5 degrees) = 1.15826.
    EXPECT_NEAR(t.TopDiameter, 1.1582624879, 1e-9);
    EXPECT_NEAR(t.Diameter, 0.5, 1e-12);
    EXPECT_NEAR(t.Angle, 0.261799387799149, 1e-14);
    EXPECT_EQ(t.Measure, unit);
  }

  // One angle is too large and one too small; both must give the same single message. Each round
  // adds a tool under its own number and points the block set at it, since the reader is given the
  // block set and not the engine's parameters.
  for (double angle : {95.0, 0.5}) {
    sink_->Clear();
    auto cutter = AddTool(angle > 1 ? 5 : 6, "Angle Cutter", 10.0);
    cutter->SetPropByName("Angle", Variant(angle));
    cutter->SetPropByName("Flute_Length", Variant(5.0));
    bs->SetPropertyByName("ToolNumber", Variant(int32_t{angle > 1 ? 5 : 6}));
    EXPECT_EQ(enginekit::ReadMillToolData(*bs, e->Messages(), t, enginekit::MillToolRules::Profile),
              enginekit::MillToolRead::Refused);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Please, check parameters."});
    EXPECT_EQ(Titles(), std::vector<std::string>{kCheckTitle});
  }
}

}  // namespace
}  // namespace profilemill::testing
