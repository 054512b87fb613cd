// The engine's contract: creation, parameters, block sets, checks, tool data, the
// computation with its toolpath graphic, layers and removed material, and regenerations
// that fail without changing the drawing.
#include <cmath>
#include <limits>

#include "ComError.h"
#include "CAMProps.h"
#include "HostBuilders.h"
#include "ObjectFactory.h"
#include "Solids.h"
#include "TextFixture.h"

namespace textmill::testing {
namespace {

using com::Variant;

// Serves both as a bad input value and as the mark of a refused row in the tool table. It equals
// nothing, itself included, so it has to be tested with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(TextTest, FactoryCreatesTheEngineByNameAndClassId) {
  EXPECT_TRUE(com::ObjectFactory::Instance().CreateAs<MillText>(kProgId));
  EXPECT_TRUE(com::ObjectFactory::Instance().CreateAs<MillText>(kClsid));
}

TEST_F(TextTest, MetricDefaultsAndParameterExchange) {
  auto e = NewEngine();
  EXPECT_EQ(e->GetParameter("Diameter").ToDouble(), 12.0);
  EXPECT_EQ(e->GetParameter("RapidZPlane").ToDouble(), 20.0);
  EXPECT_EQ(e->GetParameter("ClearPlaneHeight").ToDouble(), 2.5);
  EXPECT_EQ(e->GetParameter("FinalZDepth").ToDouble(), -20.0);
  EXPECT_EQ(e->GetParameter("Feed").ToDouble(), 115.0);
  EXPECT_EQ(e->GetParameter("CAM_MillEntryMethod").ToString(), "Plunge");
  EXPECT_EQ(e->GetParameter("CAM_MillBoundaryType").ToString(), "Pocket");
  // The stored types matter as well as the values: the two whole-number parameters keep different
  // integer widths.
  EXPECT_EQ(e->GetParameter("ToolNumber").Type(), com::VarType::I4);
  EXPECT_EQ(e->GetParameter("CAM_MillLineLineFillet").Type(), com::VarType::I2);
  // A refused name must leave no value behind, so reading it afterwards gives an empty variant.
  EXPECT_FALSE(e->SetParameter("CAM_MillOffsetDirection", Variant("Left")));
  EXPECT_TRUE(e->GetParameter("CAM_MillOffsetDirection").IsEmpty());
  // Text that holds a number is accepted and reads back as that number.
  EXPECT_TRUE(e->SetParameter("Feed", Variant("120")));
  EXPECT_EQ(e->GetParameter("Feed").ToDouble(), 120.0);
  // A NaN is refused and the earlier 120 stays in place.
  EXPECT_FALSE(e->SetParameter("Feed", Variant(kNaN)));
  EXPECT_EQ(e->GetParameter("Feed").ToDouble(), 120.0);
  // Each engine object keeps its own values.
  auto other = NewEngine();
  EXPECT_TRUE(e->SetParameter("Diameter", Variant(6.0)));
  EXPECT_EQ(other->GetParameter("Diameter").ToDouble(), 12.0);
}

TEST_F(TextTest, BlockSetCarriesTheParametersAndTheText) {
  auto e = ExampleEngine();
  auto text = IText();
  auto bs = MakeBlockSet(*e, {text});
  ASSERT_TRUE(bs);
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "TextMilling");
  EXPECT_EQ(bs->GetPropertyByName("CAM_PartID").ToI4(), part_->ID());
  // The 5 differs from the metric default of 20 checked above, so it shows that the engine's
  // current value was written to the block set.
  EXPECT_EQ(bs->GetPropertyByName("RapidZPlane").ToDouble(), 5.0);
  EXPECT_EQ(bs->GetPropertyByName("ToolNumber").ToI4(), 1);
  auto contours = bs->ContourGraphics();
  ASSERT_TRUE(contours);
  ASSERT_EQ(contours->Count(), 1);
  // The same ID means that the block set refers to the user's own text and not to a copy of it.
  EXPECT_EQ(contours->Item(0)->ID(), text->ID());
}

TEST_F(TextTest, ChecksRefuseThePlanesInDoAndUpdate) {
  // The rows probe the limits. A clear plane 0.0000005 above the rapid plane still passes, while
  // 0.1 above is refused. A clear plane level with the material top passes, but a rapid plane
  // level with the top, or a depth level with it, does not. Where several planes coincide, as in
  // the first row, a single message is expected.
  struct Case {
    double rapid, clear, top, depth;
    const char* message;  // null: passes
  } cases[] = {
      {0, 0, 0, -1, "Rapid Z Plane must be more than Material Z Top."},
      {1, 1.0000005, 0, -1, nullptr},
      {1, 1.1, 0, -1, "Rapid Z Plane must not be below Clear Z Plane."},
      {1, 0, 0, -0.5, nullptr},
      {1, -0.1, 0, -1, "Clear Z Plane must be more than Material Z Top."},
      {1, 0.5, 0, 0, "Material Z Top must be more than Depth."},
  };
  for (const auto& c : cases) {
    for (bool update : {false, true}) {
      sink_->Clear();
      auto e = ExampleEngine();
      auto bs = MakeBlockSet(*e, {IText()});
      e->SetParameter("RapidZPlane", Variant(c.rapid));
      e->SetParameter("ClearPlaneHeight", Variant(c.clear));
      e->SetParameter("MaterialZTop", Variant(c.top));
      e->SetParameter("FinalZDepth", Variant(c.depth));
      // The block set was made before the planes were changed, so it still holds the earlier
      // values. They have to be saved to it before the update, while DoMillText is run on the
      // values set in the engine.
      if (update) e->SaveParameters(*bs);
      const bool ok = update ? e->UpdateBlockSet(*bs, true) : e->DoMillText(*bs);
      const std::string label = std::string(update ? "update " : "do ") + (c.message ? c.message : "passes");
      // Looked up after both kinds of run: a pass must leave a toolpath graphic, and a refusal
      // must not leave even a partial one.
      const bool hasPath = static_cast<bool>(bs->GetGraphic()->Graphics().Find("Trajectory"));
      if (!c.message) {
        EXPECT_TRUE(ok) << label;
        EXPECT_TRUE(hasPath) << label;
        EXPECT_TRUE(Texts().empty()) << label;
        continue;
      }
      EXPECT_FALSE(ok) << label;
      EXPECT_FALSE(hasPath) << label;
      ASSERT_EQ(Texts().size(), 1u) << label;
      EXPECT_EQ(Texts()[0], CheckText(c.message)) << label;
      EXPECT_EQ(Titles()[0], kCheckTitle) << label;
    }
  }
}

TEST_F(TextTest, AToolThatCannotEngraveIsRefused) {
  auto e = ExampleEngine();
  auto bs = MakeBlockSet(*e, {IText()});
  // A first successful run gives the drawing a toolpath and a cut blank, so the refusals below
  // have something they could damage.
  ASSERT_TRUE(e->DoMillText(*bs));
  toolSet_->GetToolByPosition(1)->SetPropByName("CAM_ToolSubType", Variant("Spot Drill"));
  // Taken after the tool was changed, so the comparison covers just what the refused calls do.
  const std::string withSpotDrill = host::testing::Snapshot(*d_);
  for (bool update : {false, true}) {
    sink_->Clear();
    EXPECT_FALSE(update ? e->UpdateBlockSet(*bs, true) : e->DoMillText(*bs));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "Current Tool - \"Spot Drill\" can't perform Text Milling function");
    EXPECT_EQ(Titles()[0], "CAM Text Milling");
    EXPECT_EQ(host::testing::Snapshot(*d_), withSpotDrill);
  }
}

// One row of the tool table: `measure` is the unit the tool's own sizes are given in, `unit` that
// of the drawing. The expected diameter is in drawing units, so an inch tool of 0.5 in a
// millimetre drawing reads as 12.7.
struct ToolCase {
  const char* label;
  const char* subType;
  const char* measure;
  const char* unit;
  std::vector<std::pair<const char*, double>> props;
  double diameter;         // expected; NaN: refused
  int messages;            // boxes shown when refused
  const char* message;     // the first box's text when refused
};

TEST_F(TextTest, ToolDataInDrawingUnits) {
  const char* checkTool = "Please, check Tool parameters.";
  // The corner rounding rows show that this cutter is read by its top diameter, 10 and not 6, and
  // is refused without one. A double quote as the drawing unit counts as inches, and an unknown
  // unit is named in the message instead of being taken for some default.
  const ToolCase cases[] = {
      {"tapered", "Tapered End Mill", "in", "in", {{"Angle", 0}}, 0.5, 0, nullptr},
      {"angle 120", "Angle Cutter", "mm", "mm", {{"Angle", 120}, {"Diameter", 10}, {"Flute_Length", 10}},
       kNaN, 1, checkTool},
      {"angle 45", "Angle Cutter", "mm", "mm", {{"Angle", 45}, {"Diameter", 10}, {"Flute_Length", 10}},
       kNaN, 1, checkTool},
      {"angle 0.5", "Angle Cutter", "mm", "mm", {{"Angle", 0.5}, {"Diameter", 10}, {"Flute_Length", 10}},
       kNaN, 2, checkTool},
      {"corner rounding", "Corner Rounding End Mill", "mm", "mm",
       {{"Diameter", 6}, {"CAM_ToolTopDiameter", 10}}, 10, 0, nullptr},
      {"corner rounding without top", "Corner Rounding End Mill", "mm", "mm", {{"Diameter", 6}},
       kNaN, 1, checkTool},
      {"inch tool", "Flat End Mill", "in", "mm", {{"Diameter", 0.5}}, 12.7, 0, nullptr},
      {"mm tool in inches", "Flat End Mill", "mm", "in", {{"Diameter", 6}}, 6 / 25.4, 0, nullptr},
      {"mm tool in quotes", "Flat End Mill", "mm", "\"", {{"Diameter", 6}}, 6 / 25.4, 0, nullptr},
      {"mm tool in cm", "Flat End Mill", "mm", "cm", {{"Diameter", 8}}, 0.8, 0, nullptr},
      {"furlong", "Flat End Mill", "mm", "furlong", {{"Diameter", 8}}, kNaN, 1,
       "The drawing unit \"furlong\" is not known.\r\n\r\nPlease, check parameters."},
  };
  for (const auto& c : cases) {
    sink_->Clear();
    d_->Properties().Set("LinearUnitName", Variant(c.unit));
    auto tool = toolSet_->GetToolByPosition(1);
    tool->SetPropByName("CAM_ToolSubType", Variant(c.subType));
    tool->SetPropByName("Measure", Variant(c.measure));
    // The rows share one tool, so properties that an earlier row set are emptied first. Diameter
    // is not among them: a row that gives none works with what the tool already holds.
    for (const char* p : {"Angle", "Flute_Length", "CAM_ToolTopDiameter"})
      tool->SetPropByName(p, Variant());
    for (const auto& [name, value] : c.props) tool->SetPropByName(name, Variant(value));
    auto e = ExampleEngine();
    auto bs = MakeBlockSet(*e, {IText()});
    geometry::ToolData read;
    const bool ok = e->ReadToolData(*bs, read);
    if (std::isnan(c.diameter)) {
      EXPECT_FALSE(ok) << c.label;
      // The number of boxes is part of the contract: the 0.5 degree cutter shows two where the
      // other refusals show one. Only the first text is compared.
      ASSERT_EQ(Texts().size(), static_cast<size_t>(c.messages)) << c.label;
      EXPECT_EQ(Texts()[0], c.message) << c.label;
      EXPECT_EQ(Titles()[0], kCheckTitle) << c.label;
      continue;
    }
    EXPECT_TRUE(ok) << c.label << (Texts().empty() ? "" : Texts()[0]);
    EXPECT_NEAR(read.Diameter, c.diameter, 1e-12) << c.label;
  }
  // A computation works with the tool's diameter and saves it.
  d_->Properties().Set("LinearUnitName", Variant("mm"));
  {
    auto t = toolSet_->GetToolByPosition(1);
    t->SetPropByName("CAM_ToolSubType", Variant("Flat End Mill"));
    t->SetPropByName("Measure", Variant("in"));
    // 0.02 inch is 0.508 mm. The value must appear both in the engine and in the block set, where
    // later regenerations find it.
    t->SetPropByName("Diameter", Variant(0.02));
    auto e = ExampleEngine();
    auto bs = MakeBlockSet(*e, {IText()});
    ASSERT_TRUE(e->DoMillText(*bs));
    EXPECT_NEAR(e->GetParameter("Diameter").ToDouble(), 0.508, 1e-12);
    EXPECT_NEAR(bs->GetPropertyByName("Diameter").ToDouble(), 0.508, 1e-12);
  }
  // The tapered mill without an angle: 15 degrees, bottom 0.5, flute 2.5, in its own unit.
  d_->Properties().Set("LinearUnitName", Variant("in"));
  auto tool = toolSet_->GetToolByPosition(1);
  tool->SetPropByName("CAM_ToolSubType", Variant("Tapered End Mill"));
  tool->SetPropByName("Measure", Variant("in"));
  tool->SetPropByName("Angle", Variant(0.0));
  auto e = ExampleEngine();
  auto bs = MakeBlockSet(*e, {IText()});
  // The tool still has the Diameter 0.02 set above, yet a bottom of 0.5 is expected, so a missing
  // angle brings in the whole set of default sizes. The 15 degrees is the full angle, half to each
  // side: 0.5 + 2 * 2.5 * tan(7.5 degrees) = 1.15826. Angle is read back in radians.
  geometry::ToolData t;
  ASSERT_TRUE(e->ReadToolData(*bs, t));
  EXPECT_NEAR(t.BottomDiameter, 0.5, 1e-12);
  EXPECT_NEAR(t.FluteLength, 2.5, 1e-12);
  EXPECT_NEAR(t.TopDiameter, 1.1582624879, 1e-9);
  EXPECT_NEAR(t.Angle, 0.261799387799149, 1e-12);
}

TEST_F(TextTest, AMissingOrUnreadableToolIsNamed) {
  const std::string expected =
      CheckText("The tool with Tool Number 7 is missing from the tool set or its data cannot be read.");
  auto e = ExampleEngine();
  auto bs = MakeBlockSet(*e, {IText()});
  // Set on the block set and not on the engine, because the update works from the stored values.
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{7}));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], expected);

  sink_->Clear();
  // Now tool 7 exists but its diameter is not a number. Other boxes may come first, so the last
  // one is compared.
  AddTool(7, "Flat End Mill", 1.0)->SetPropByName("Diameter", Variant("x"));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), expected);
}

TEST_F(TextTest, DoMillTextEngravesTheIAndCutsTheBlank) {
  const double blank = BlankVolume();
  ASSERT_NEAR(blank, 16000, 1e-6);
  auto e = ExampleEngine();
  auto bs = MakeBlockSet(*e, {IText()});
  ASSERT_TRUE(e->DoMillText(*bs)) << (Texts().empty() ? "" : Texts()[0]);
  auto op = bs->GetGraphic();
  auto trajectory = op->Graphics().Find("Trajectory");
  ASSERT_TRUE(trajectory);
  // The colours follow the kinds of move on a single level: down from the rapid plane, plunge, the
  // four strokes of the letter, lift, and back to the rapid plane. A change in the order of moves
  // in MakeTextPath shows up here.
  const int32_t pens[] = {65535, 16776960, 255, 255, 255, 255, 16776960, 65535};
  ASSERT_EQ(trajectory->Graphics().Count(), 8);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(trajectory->Graphics().Item(i)->PenColor(), pens[i]) << i;
  EXPECT_EQ(bs->GetPropertyByName("Diameter").ToDouble(), 0.5);
  for (const auto& l : camprops::CamLayers()) EXPECT_TRUE(d_->Layers().Item(l.name)) << l.name;

  auto body = op->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  const double volume = solids::Volume(*body).value_or(-1);
  // Allows a thousandth of the volume.
  EXPECT_NEAR(volume, 8.4482, 8.4482e-3);
  EXPECT_EQ(body->Layer(), "CAMHide3DBodies");
  // The body is hidden, yet its volume must be missing from the blank. The tolerance there is
  // 0.016, far below the 8.4 removed, so a cut that was left out cannot pass.
  EXPECT_FALSE(body->Visible());
  EXPECT_NEAR(BlankVolume(), 16000 - volume, 16000 * 1e-6);

  // A fresh engine builds the same body from the stored toolpath and the block set's tool.
  auto fresh = NewEngine();
  auto again = fresh->RemovedBodyMillText(*bs);
  ASSERT_TRUE(again);
  EXPECT_NEAR(solids::Volume(*again).value_or(-1), volume, volume * 1e-6);
  // The rebuilt body is an extra graphic in the drawing, so it is deleted before the blank is
  // measured again.
  again->Delete();

  // Giving the body back restores the blank.
  EXPECT_TRUE(e->AddBodyToPart(*bs));
  EXPECT_NEAR(BlankVolume(), 16000, 16000 * 1e-6);
}

TEST_F(TextTest, RegenerationWithANewToolCutsOnlyTheNewBody) {
  auto e = ExampleEngine();
  auto bs = MakeBlockSet(*e, {IText()});
  ASSERT_TRUE(e->DoMillText(*bs));
  toolSet_->GetToolByPosition(1)->SetPropByName("Diameter", Variant(1.0));
  auto update = NewEngine();
  // A new engine has none of the first one's values, so the update has to rely on the block set
  // and the tool set.
  ASSERT_TRUE(update->UpdateBlockSet(*bs, false));
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  const double volume = solids::Volume(*body).value_or(-1);
  // The 0.5 tool removed 8.4482, so a result above 8.5 shows that the wider tool was used.
  EXPECT_GT(volume, 8.5);
  // Holds only if the old body was given back before the new one was cut; otherwise the blank
  // would be short by both volumes.
  EXPECT_NEAR(BlankVolume(), 16000 - volume, 16000 * 1e-6);
}

TEST_F(TextTest, FailedRegenerationLeavesTheDrawingAsItWas) {
  struct Case {
    const char* label;
    // Makes the one change that must cause the failure, after a good run has already filled the
    // drawing.
    std::function<void(host::Graphic& text, jobstore::CAMBlockSet& bs)> change;
    const char* message;
    const char* title;
  } cases[] = {
      {"angle cutter",
       [this](host::Graphic&, jobstore::CAMBlockSet&) {
         auto t = toolSet_->GetToolByPosition(1);
         t->SetPropByName("CAM_ToolSubType", Variant("Angle Cutter"));
         t->SetPropByName("Angle", Variant(120.0));
       },
       "Please, check Tool parameters.", kCheckTitle},
      {"blank text",
       [](host::Graphic& text, jobstore::CAMBlockSet&) {
         // Blanking the property is not enough: letter children are read before the text itself,
         // so the old letters would still be engraved. They are deleted from the front until none
         // is left, as the count shrinks with each deletion.
         text.SetProperty("Text", Variant("   "));
         while (text.Graphics().Count() > 0) text.Graphics().Item(0)->Delete();
       },
       "The function cannot be performed.", "CAM Text Milling"},
      {"missing tool",
       [](host::Graphic&, jobstore::CAMBlockSet& bs) {
         bs.SetPropertyByName("ToolNumber", Variant(int32_t{9}));
       },
       "The tool with Tool Number 9 is missing from the tool set or its data cannot be read."
       "\r\n\r\nPlease, check parameters.",
       kCheckTitle},
  };
  for (const auto& c : cases) {
    // The angle cutter case alters this shared tool, so every case first puts it back to a plain
    // end mill.
    auto tool = toolSet_->GetToolByPosition(1);
    tool->SetPropByName("CAM_ToolSubType", Variant("Flat End Mill"));
    tool->SetPropByName("Angle", Variant());
    auto text = IText();
    auto e = ExampleEngine();
    auto bs = MakeBlockSet(*e, {text});
    ASSERT_TRUE(e->DoMillText(*bs)) << c.label;
    c.change(*text, *bs);
    // Taken after the change, so the change itself does not count as a difference.
    const std::string before = host::testing::Snapshot(*d_);
    const int32_t count = d_->Graphics().Count();
    sink_->Clear();
    EXPECT_FALSE(NewEngine()->UpdateBlockSet(*bs, true)) << c.label;
    ASSERT_EQ(Texts().size(), 1u) << c.label;
    EXPECT_EQ(Texts()[0], c.message) << c.label;
    EXPECT_EQ(Titles()[0], c.title) << c.label;
    EXPECT_EQ(host::testing::Snapshot(*d_), before) << c.label;
    EXPECT_EQ(d_->Graphics().Count(), count) << c.label;
    // Restores the blank and removes the operation, so that the next case does not start from a
    // part that is already cut.
    ASSERT_TRUE(e->AddBodyToPart(*bs));
    bs->GetGraphic()->Delete();
  }
}

TEST_F(TextTest, EnsureCamLayersAddsOnlyTheMissingOnes) {
  EnsureCamLayers(*d_);
  const auto n = d_->Layers().Count();
  for (const auto& l : camprops::CamLayers()) {
    auto layer = d_->Layers().Item(l.name);
    ASSERT_TRUE(layer) << l.name;
    EXPECT_EQ(layer->Visible(), l.visible) << l.name;
    EXPECT_EQ(layer->Selectable(), l.selectable) << l.name;
  }
  // A second call finds the layers present and must add none.
  EnsureCamLayers(*d_);
  EXPECT_EQ(d_->Layers().Count(), n);
}

TEST_F(TextTest, TheWriterRefusesAMoveOfUnknownType) {
  geometry::Contour path = Strokes({{0, 0}, {1, 0}});
  path.Segm[0].SegType = "Ellipse";
  const int32_t count = d_->Graphics().Count();
  // An empty kind must be refused like an unknown one, and the message must quote it as it stands.
  for (const char* kind : {"Ellipse", ""}) {
    SCOPED_TRACE(kind);
    path.Segm[0].SegType = kind;
    try {
      MakeTrajectoryGraphic(path, *d_);
      // Reached only when nothing was raised, which would otherwise let the test pass unnoticed.
      ADD_FAILURE() << "written";
    } catch (const com::ComError& e) {
      EXPECT_NE(std::string(e.what()).find("a move of kind \"" + std::string(kind) + "\" cannot be written"),
                std::string::npos)
          << e.what();
    }
  }
  // Shows that the refused writer left no half-made graphic in the drawing.
  EXPECT_EQ(d_->Graphics().Count(), count);
}

TEST_F(TextTest, RefusedWorkAndTextsWithoutStrokes) {
  auto e = ExampleEngine();
  e->SetParameter("FinalZDepth", Variant(-100.0));
  // A depth of 100 in steps of 0.0001 would mean about a million levels. It is refused as a
  // parameter error under the check title, unlike the texts without strokes below, which fail
  // under the operation's own title.
  e->SetParameter("CAM_MillDepthOnPass", Variant(0.0001));
  auto bs = MakeBlockSet(*e, {IText()});
  EXPECT_FALSE(e->DoMillText(*bs));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "The TextMilling operation cannot use CAM_MillDepthOnPass = 0.0001 with its other values.\r\n\r\nPlease, check parameters.");
  EXPECT_EQ(Titles()[0], kCheckTitle);

  // Two graphics that yield no strokes: a text built with a NaN, and a point, which is no text and
  // has no letter children. Both must end in the general failure message.
  for (auto g : {host::testing::AddText(d_->Graphics(), "x", 0, 0, kNaN),
                 d_->Graphics().AddPoint(1, 1, 0)}) {
    sink_->Clear();
    auto engine = ExampleEngine();
    auto set = MakeBlockSet(*engine, {g});
    // Counted once the block set exists, so its own graphics are included and any leftover of the
    // failed run would show.
    const int32_t count = d_->Graphics().Count();
    EXPECT_FALSE(engine->DoMillText(*set));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "The function cannot be performed.");
    EXPECT_EQ(Titles()[0], "CAM Text Milling");
    EXPECT_EQ(d_->Graphics().Count(), count);
  }
}

}  // namespace
}  // namespace textmill::testing
