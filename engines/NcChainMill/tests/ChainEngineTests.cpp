// The engine through its contract: creation, parameters, block sets, the tool and checks,
// the toolpath it writes, its removed material and its failures.
#include <algorithm>
#include <cmath>
#include <limits>

#include "CAMProps.h"
#include "ChainFixture.h"
#include "ComError.h"
#include "EngineKit.h"
#include "HostObjects.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "Solids.h"

namespace chainmill::testing {
namespace {

using com::Variant;

TEST_F(ChainEngineTest, CreatedByProgIdAndClassId) {
  auto& f = com::ObjectFactory::Instance();
  EXPECT_TRUE(std::dynamic_pointer_cast<MillChain>(f.Create(kProgId)));
  EXPECT_TRUE(std::dynamic_pointer_cast<MillChain>(f.Create(kClsid)));
  auto e = NewEngine();
  std::vector<Variant> args{Variant("Feed"), Variant(120.0)};
  e->Invoke("SetParameter", com::InvokeKind::Method, args);
  std::vector<Variant> get{Variant("Feed")};
  EXPECT_DOUBLE_EQ(e->Invoke("GetParameter", com::InvokeKind::Method, get).ToDouble(), 120.0);
}

// Without the store or the host application the engine cannot work: creating it fails.
TEST_F(ChainEngineTest, CreationNeedsTheStoreAndTheHostApplication) {
  for (const char* progId : {jobstore::progid::kNcJobStore, host::kApplicationProgId}) {
    SCOPED_TRACE(progId);
    com::ObjectFactory::ScopedRegistration missing(progId, "", [] { return nullptr; });
    EXPECT_THROW(std::make_shared<MillChain>(), com::ComError);
  }
  EXPECT_NO_THROW(std::make_shared<MillChain>());
}

// An entry method the engine does not know plunges, on a new engine and after a ramp.
TEST_F(ChainEngineTest, AnUnknownEntryMethodPlunges) {
  struct Case {
    std::vector<const char*> methods;  // set in turn before the last computation
    const char* kind;
  };
  const Case cases[] = {{{"Ramp"}, "Plunge"},
                        {{"Zig-Zag", "Ramp"}, "Plunge"},
                        {{"Zig-Zag"}, "ZigZag"},
                        {{"Arc", ""}, "Plunge"}};
  for (const Case& c : cases) {
    auto e = NewEngine();
    for (const char* method : c.methods) {
      SCOPED_TRACE(method);
      ASSERT_TRUE(e->SetParameter("CAM_MillEntryMethod", Variant(method)));
      ASSERT_TRUE(e->PrepareState());
    }
    EXPECT_EQ(e->State.EntryKind, c.kind) << c.methods.back();
  }
}

TEST_F(ChainEngineTest, DefaultsFollowTheUnitSystem) {
  const char* names[] = {
      "RapidZPlane",         "FinalZDepth",          "ClearPlaneHeight",   "Feed",
      "CAM_MillDepthOnPass", "CAM_MillOffsetAmount", "CAM_ToolSecondFeed", "Diameter"};
  struct Row {
    int32_t units;
    double values[8];
  } rows[] = {{1, {1.0, -1.0, 0.1, 4.5, 1.0, 0.5, 2.1, 0.5}},
              {2, {20.0, -20.0, 2.5, 115.0, 20.0, 12.0, 50.0, 12.0}}};
  for (const auto& r : rows) {
    d_->Properties().Set("$LUNITSYS", Variant(r.units));
    auto e = com::ObjectFactory::Instance().CreateAs<MillChain>(kProgId);
    for (size_t i = 0; i < 8; ++i)
      EXPECT_DOUBLE_EQ(e->GetParameter(names[i]).ToDouble(), r.values[i])
          << names[i] << " in units " << r.units;
    EXPECT_EQ(e->GetParameter("ToolNumber").Type(), Variant(int32_t{0}).Type());
  }
}

TEST_F(ChainEngineTest, MetricDefaultsAndParameterConversions) {
  auto e = com::ObjectFactory::Instance().CreateAs<MillChain>(kProgId);
  const std::pair<const char*, double> numbers[] = {
      {"RapidZPlane", 20},         {"ClearPlaneHeight", 2.5},
      {"FinalZDepth", -20},        {"Feed", 115},
      {"CAM_MillDepthOnPass", 20}, {"CAM_MillOffsetAmount", 12},
      {"CAM_ToolSecondFeed", 50},  {"Diameter", 12}};
  for (const auto& [name, value] : numbers)
    EXPECT_DOUBLE_EQ(e->GetParameter(name).ToDouble(), value);
  EXPECT_EQ(e->GetParameter("ToolNumber").Type(), Variant(int32_t{0}).Type());
  EXPECT_EQ(e->GetParameter("CAM_MillFinishFinishPassCut").Type(), Variant(int16_t{1}).Type());
  EXPECT_EQ(e->GetParameter("CAM_MillEntryMethod").ToString(), "Plunge");
  EXPECT_EQ(e->GetParameter("CAM_MillBoundaryType").ToString(), "Pocket");
  EXPECT_EQ(e->GetParameter("CAM_MillOffsetDirection").ToString(), "");
  EXPECT_TRUE(e->GetParameter("Nope").IsEmpty());

  EXPECT_FALSE(e->SetParameter("Feed", Variant("abc")));
  EXPECT_FALSE(e->SetParameter("Feed", Variant(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_FALSE(e->SetParameter("feed", Variant(5.0)));
  EXPECT_DOUBLE_EQ(e->GetParameter("Feed").ToDouble(), 115);
  EXPECT_TRUE(e->SetParameter("Feed", Variant("120")));
  EXPECT_DOUBLE_EQ(e->GetParameter("Feed").ToDouble(), 120);
  EXPECT_TRUE(e->SetParameter("CAM_MillOffsetDirection", Variant("External")));

  // Each object has its own tool.
  auto other = com::ObjectFactory::Instance().CreateAs<MillChain>(kProgId);
  e->SetParameter("Diameter", Variant(6.0));
  EXPECT_DOUBLE_EQ(other->GetParameter("Diameter").ToDouble(), 12.0);

  EXPECT_TRUE(e->GetUseUndo().ToBool());
  e->SetUseUndo(Variant(int32_t{0}));
  EXPECT_FALSE(e->GetUseUndo().ToBool());
  EXPECT_THROW(e->SetUseUndo(Variant("abc")), com::ComError);
  EXPECT_FALSE(e->GetUseUndo().ToBool());
}

TEST_F(ChainEngineTest, BlockSetPropertiesInOrder) {
  auto e = NewEngine();
  e->SetParameter("CAM_MillOffsetDirection", Variant("External"));
  auto chain = Polyline({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}});
  auto bs = MakeBlockSet(*e, chain);
  ASSERT_TRUE(bs);
  auto& props = bs->GetGraphic()->Properties();
  std::vector<std::string> names;
  for (int32_t i = 0; i < props.Count(); ++i) names.push_back(props.Item(i)->Name());
  auto at = [&](const std::string& n) {
    return std::find(names.begin(), names.end(), n) - names.begin();
  };
  EXPECT_LT(at("CAM_PartID"), at("RapidZPlane"));
  EXPECT_LT(at("RapidZPlane"), at("CAM_MillLineLineFillet"));
  EXPECT_LT(at("CAM_MillLineLineFillet"), at("Diameter"));
  EXPECT_LT(at("Diameter"), at("ToolNumber"));
  EXPECT_LT(at("ToolNumber"), at("OperationType"));
  EXPECT_LT(at("OperationType"), at("CAM_CtrGrs"));
  EXPECT_LT(at("CAM_CtrGrs"), at("CAM_MillOffsetDirection"));
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "ChainOffsetMilling");
  EXPECT_EQ(bs->GetPropertyByName("CAM_MillOffsetDirection").ToString(), "External");
}

TEST_F(ChainEngineTest, DoWritesTheToolpathAndSavesTheParameters) {
  auto e = NewEngine();
  e->SetParameter("CAM_MillOffsetDirection", Variant("External"));
  e->SetParameter("CAM_MillOffsetAmount", Variant(5.0));
  e->SetParameter("FinalZDepth", Variant(-5.0));
  e->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
  e->SetParameter("CAM_MillEntryMethod", Variant("Arc"));
  auto bs = MakeBlockSet(*e, Polyline({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}}));
  ASSERT_TRUE(e->DoMillChainOffset(*bs)) << ::testing::PrintToString(Texts());
  const geometry::Contour path = Toolpath(*bs);
  ASSERT_EQ(path.NumSegm, 14);
  EXPECT_EQ(path.Segm[2].SegType, "Arc");
  EXPECT_NEAR(path.Segm[2].xyBeg[0], -5.5, 1e-9);
  EXPECT_NEAR(path.Segm[2].xyBeg[1], -10.5, 1e-9);
  EXPECT_EQ(path.Segm[2].Rot, -1);
  EXPECT_EQ(path.Segm[1].UpDown, 2);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(bs->GetPropertyByName("CAM_MillEntryMethod").ToString(), "Arc");

  // Regeneration through the store's road gives the same toolpath.
  auto fresh = NewEngine();
  ASSERT_TRUE(fresh->UpdateBlockSet(*bs, true));
  const geometry::Contour again = Toolpath(*bs);
  ASSERT_EQ(again.NumSegm, path.NumSegm);
  for (int32_t i = 0; i < path.NumSegm; ++i) EXPECT_EQ(again.Segm[i].xyEnd, path.Segm[i].xyEnd);
}

TEST_F(ChainEngineTest, RefusedToolChecksAndMissingTool) {
  AddTool(2, "Ball End Mill", 10.0);
  auto e = NewEngine();
  auto bs = MakeBlockSet(*e, Polyline({{0, 0}, {50, 0}}));
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{2}));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  EXPECT_FALSE(e->DoMillChainOffset(*bs));
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts()[0], "Current Tool - \"Ball End Mill\" can't perform Milling function");
  EXPECT_EQ(Titles()[0], "CAM Offset Milling");
  EXPECT_FALSE(bs->GetGraphic()->Graphics().Find("Trajectory"));

  sink_->Clear();
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{7}));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  EXPECT_FALSE(e->DoMillChainOffset(*bs));
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts()[0], CheckText("The tool with Tool Number 7 is missing from the tool set or "
                                  "its data cannot be read."));
  EXPECT_EQ(Titles()[0], kCheckTitle);

  struct Case {
    double rapid, clear, top, depth;
    const char* message;  // nullptr: passes
  } cases[] = {{0, 0, 0, -5, "Rapid Z Plane must be more than Material Z Top."},
               {5, 5 + 1e-7, 0, -5, nullptr},
               {5, 5 + 1e-5, 0, -5, "Rapid Z Plane must not be below Clear Z Plane."},
               {5, 0, 0, -5, nullptr},
               {5, -1, 0, -5, "Clear Z Plane must be more than Material Z Top."},
               {5, 1, 0, 0, "Material Z Top must be more than Depth."}};
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{1}));
  for (const auto& c : cases) {
    sink_->Clear();
    bs->SetPropertyByName("RapidZPlane", Variant(c.rapid));
    bs->SetPropertyByName("ClearPlaneHeight", Variant(c.clear));
    bs->SetPropertyByName("MaterialZTop", Variant(c.top));
    bs->SetPropertyByName("FinalZDepth", Variant(c.depth));
    const bool ok = e->UpdateBlockSet(*bs, true);
    EXPECT_EQ(ok, c.message == nullptr) << c.clear;
    if (c.message) {
      ASSERT_EQ(Texts().size(), 1u);
      EXPECT_EQ(Texts()[0], CheckText(c.message));
      EXPECT_EQ(Titles()[0], kCheckTitle);
    }
  }
}

TEST_F(ChainEngineTest, RefusedValuesAndLevels) {
  auto e = NewEngine();
  auto bs = MakeBlockSet(*e, Polyline({{0, 0}, {50, 0}}));
  bs->SetPropertyByName("CAM_MillOffsetAmount", Variant(-5.0));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  bs->SetPropertyByName("CAM_MillOffsetAmount", Variant(5.0));
  bs->SetPropertyByName("CAM_MillFinishThickness", Variant(-1.0));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  bs->SetPropertyByName("CAM_MillFinishThickness", Variant(0.0));
  bs->SetPropertyByName("FinalZDepth", Variant(-100.0));
  bs->SetPropertyByName("CAM_MillDepthOnPass", Variant(0.0001));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  // Each refusal names the value that stops the work.
  const std::vector<std::string> named = {
      "The ChainOffsetMilling operation cannot use CAM_MillOffsetAmount = -5 with its other values.\r\n\r\nPlease, check parameters.",
      "The ChainOffsetMilling operation cannot use CAM_MillFinishThickness = -1 with its other values.\r\n\r\nPlease, check parameters.",
      "The ChainOffsetMilling operation cannot use CAM_MillDepthOnPass = 0.0001 with its other values.\r\n\r\nPlease, check parameters."};
  EXPECT_EQ(Texts(), named);
  for (size_t i = 0; i < Titles().size(); ++i) EXPECT_EQ(Titles()[i], kCheckTitle);
  EXPECT_FALSE(bs->GetGraphic()->Graphics().Find("Trajectory"));
}

TEST_F(ChainEngineTest, FailedRegenerationSaysWhyAndChangesNothing) {
  AddBlank();
  auto e = NewEngine();
  e->SetParameter("CAM_MillOffsetDirection", Variant("Internal"));
  e->SetParameter("CAM_MillOffsetAmount", Variant(5.0));
  e->SetParameter("FinalZDepth", Variant(-5.0));
  e->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
  auto bs = MakeBlockSet(*e, Polyline({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}}));
  ASSERT_TRUE(store_->InsertBlockSet(bs));
  ASSERT_TRUE(e->DoMillChainOffset(*bs));
  const double blank = BlankVolume();
  const geometry::Contour path = Toolpath(*bs);
  bs->SetPropertyByName("CAM_MillOffsetAmount", Variant(20.0));
  const std::string before = host::WriteDrawing(*d_);
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  // The drawing file the user would save now is the one from before, byte for byte.
  EXPECT_TRUE(host::WriteDrawing(*d_) == before);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "The function cannot be performed.");
  EXPECT_EQ(Titles()[0], "CAM Offset Milling");
  EXPECT_EQ(Toolpath(*bs), path);
  EXPECT_DOUBLE_EQ(BlankVolume(), blank);

  // A first contour graphic that cannot be read: false, and message 111 on regeneration.
  sink_->Clear();
  auto text = d_->Graphics().Add("TEXT");
  auto bad = MakeBlockSet(*e, text);
  EXPECT_FALSE(e->DoMillChainOffset(*bad));
  EXPECT_TRUE(Texts().empty());
  EXPECT_FALSE(e->UpdateBlockSet(*bad, true));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "The function cannot be performed.");
}

TEST_F(ChainEngineTest, TheStoresUpdateReachesTheEngineUnderBothTypeWords) {
  AddBlank();
  for (const char* word : {"ChainOffsetMilling", "MillingChainOffset"}) {
    SCOPED_TRACE(word);
    auto e = NewEngine();
    e->SetParameter("CAM_MillOffsetDirection", Variant("External"));
    e->SetParameter("CAM_MillOffsetAmount", Variant(5.0));
    e->SetParameter("FinalZDepth", Variant(-5.0));
    e->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
    auto bs = MakeBlockSet(*e, Polyline({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}}));
    ASSERT_TRUE(store_->InsertBlockSet(bs));
    ASSERT_TRUE(e->DoMillChainOffset(*bs));
    bs->SetPropertyByName("OperationType", Variant(word));
    const geometry::Contour before = Toolpath(*bs);
    bs->SetPropertyByName("CAM_MillOffsetAmount", Variant(8.0));
    ASSERT_TRUE(bs->Update(true, false));
    const geometry::Contour after = Toolpath(*bs);
    ASSERT_GT(after.NumSegm, 0);
    EXPECT_FALSE(after == before) << "the operation was not regenerated";
    // The wider offset reaches further out: its lowest x is 3 below the first one's.
    auto minX = [](const geometry::Contour& c) {
      double m = 1e9;
      for (int32_t i = 0; i < c.NumSegm; ++i)
        m = std::min({m, c.Segm[i].xyBeg[0], c.Segm[i].xyEnd[0]});
      return m;
    };
    EXPECT_NEAR(minX(after), minX(before) - 3, 1e-6);
  }
}

TEST_F(ChainEngineTest, RemovedMaterialOfAnOpenChain) {
  AddBlank();
  auto e = NewEngine();
  e->SetParameter("CAM_MillOffsetDirection", Variant("External"));
  e->SetParameter("CAM_MillOffsetAmount", Variant(5.0));
  e->SetParameter("FinalZDepth", Variant(-5.0));
  e->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
  auto bs = MakeBlockSet(*e, Polyline({{0, 5}, {50, 5}}));
  ASSERT_TRUE(store_->InsertBlockSet(bs));
  ASSERT_TRUE(e->DoMillChainOffset(*bs));
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  const double removed = solids::Volume(*body).value_or(-1);
  EXPECT_NEAR(removed, 2892.724820, 2892.724820 * 1e-5);
  EXPECT_NEAR(BlankVolume(), 800000 - removed, 1e-3);

  // A new object builds the body with the operation's tool, not another object's last one.
  AddTool(3, "Corner Rounding End Mill", 20.0);
  auto other = NewEngine();
  auto bs3 = MakeBlockSet(*other, Polyline({{0, 50}, {50, 50}}));
  bs3->SetPropertyByName("ToolNumber", Variant(int32_t{3}));
  other->UpdateBlockSet(*bs3, true);
  auto rebuilt = NewEngine()->RemovedBodyMill(*bs);
  ASSERT_TRUE(rebuilt);
  EXPECT_NEAR(solids::Volume(*rebuilt).value_or(-1), removed, removed * 1e-5);
  rebuilt->Delete();

  // A regeneration without changes gives the body back first and cuts it again.
  auto fresh = NewEngine();
  ASSERT_TRUE(fresh->UpdateBlockSet(*bs, true));
  EXPECT_NEAR(BlankVolume(), 800000 - removed, 1e-3);
  bs->SetPropertyByName("FinalZDepth", Variant(-10.0));
  ASSERT_TRUE(fresh->UpdateBlockSet(*bs, true));
  EXPECT_NEAR(BlankVolume(), 800000 - 5785.449640, 1e-2);
}

}  // namespace
}  // namespace chainmill::testing
