// Host helpers on a drawing built in the test.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cmath>
#include <fstream>
#include <sstream>

#include "AppExtras.h"
#include "ErrorInfo.h"
#include "GuiApp.h"
#include "HostBuilders.h"
#include "HostHelpers.h"
#include "Numbers.h"
#include "TestFolders.h"

namespace common {
namespace {

namespace fs = std::filesystem;

// The application is one shared instance, so drawings left open by another test would change
// counts and the active drawing. Both constructor and destructor close them all; each test then
// starts with one empty drawing that has one view.
class HostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureGuiApplication(); }
  HostTest() : app_(host::Application::Instance()) {
    // The loop walks a copy of the list, because closing a drawing changes the application's own
    // list.
    for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
    d_ = app_->NewDrawing();
    d_->AddView("View1");
  }
  ~HostTest() override {
    for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
  }
  host::GraphicPtr Add(const char* layer) {
    return host::testing::AddRectangle(d_->Graphics(), 0, 0, 10, 5, layer);
  }

  std::shared_ptr<host::Application> app_;
  std::shared_ptr<host::Drawing> d_;
};

// A new drawing reads as inches, system 1. The unit name comes back in lower case ("MM" gives
// "mm"), and with no drawing open the helpers fall back to inches, an empty layer name and 0.
TEST_F(HostTest, DrawingUnits) {
  unsigned short system = 0;
  EXPECT_EQ(GetCurrentDrawingUnits(&system), "in");
  EXPECT_EQ(system, 1);
  d_->Properties().Set("LinearUnitName", "MM");
  d_->Properties().Set("LinearUnitSystem", int16_t{2});
  EXPECT_EQ(GetCurrentDrawingUnits(&system), "mm");
  EXPECT_EQ(system, 2);
  app_->CloseDrawing(d_);
  EXPECT_EQ(GetCurrentDrawingUnits(&system), "in");
  EXPECT_EQ(system, 1);
  EXPECT_EQ(GetActiveDrawing(), nullptr);
  EXPECT_EQ(GetDrawingActiveLayer(0), "");
  EXPECT_EQ(IsWPDisplayed(), 0);
}

// The argument 1 asks the selection first and 0 asks the drawing alone. With nothing selected, 1
// falls back to the drawing's layer; with graphics on L1 and L2 there is no common answer, so the
// result is empty.
TEST_F(HostTest, ActiveLayerFromTheSelection) {
  d_->Properties().Set("Layer", "Base");
  EXPECT_EQ(GetDrawingActiveLayer(1), "Base");  // nothing selected
  auto a = Add("L1");
  auto b = Add("L1");
  d_->Selection().AddGraphic(a);
  d_->Selection().AddGraphic(b);
  EXPECT_EQ(GetDrawingActiveLayer(1), "L1");
  auto c = Add("L2");
  d_->Selection().AddGraphic(c);
  EXPECT_EQ(GetDrawingActiveLayer(1), "");
  EXPECT_EQ(GetDrawingActiveLayer(0), "Base");
  StringArray layers;
  // Gives each different value once, in selection order: three graphics on two layers give two
  // names. The IDs below are not merged and stay one per graphic.
  Selection_GetStringPropertyArray("Layer", &layers, 0);
  EXPECT_EQ(layers, (StringArray{"L1", "L2"}));
  std::vector<long> ids;
  Selection_GetArrayIDs(ids);
  EXPECT_EQ(ids, (std::vector<long>{a->ID(), b->ID(), c->ID()}));
  SetDrawingActiveLayer("Top");
  EXPECT_EQ(GetDrawingActiveLayer(0), "Top");
  EXPECT_EQ(d_->ActiveLayer(), "Top");
}

// The last argument decides what happens to a graphic without the property: 0 skips it, 1 creates
// the property.
TEST_F(HostTest, SelectionWritesOnlyGraphicsThatHaveTheProperty) {
  auto a = Add("L1");
  auto b = Add("L1");
  a->Properties().Set("CAM_Note", "old");
  d_->Selection().AddGraphic(a);
  d_->Selection().AddGraphic(b);
  Selection_PutStringProperty("CAM_Note", "new", 0);
  EXPECT_EQ(a->Properties().Get("CAM_Note").ToString(), "new");
  EXPECT_FALSE(b->Properties().Has("CAM_Note"));

  // Names and values run in parallel, so a missing property yields an empty text in its place
  // instead of shortening the list.
  StringArray names{"CAM_Note", "Missing"}, values;
  GetStrProps(a, &names, &values);
  EXPECT_EQ(values, (StringArray{"new", ""}));
  StringArray put{"x", "y"};
  PutStrProps(b, &names, &put, 0);
  EXPECT_FALSE(b->Properties().Has("CAM_Note"));
  PutStrProps(b, &names, &put, 1);
  EXPECT_EQ(b->Properties().Get("Missing").ToString(), "y");
  GraphicSetSelected(a, 1);
  EXPECT_EQ(GraphicGetSelected(a), 1);
  EXPECT_EQ(GraphicGetSelected(b), 0);
  EXPECT_EQ(GetGraphicTypeStr(a), a->TypeName());
}

// The result tells whether a standard view was set. Numbers 0 and 13 change nothing. Number 12
// also returns 0 and leaves the matrix alone, but it does switch the space mode to 0, and setting
// view 8 switches it back to 1.
TEST_F(HostTest, StandardViews) {
  auto view = GetActiveView();
  ASSERT_NE(view, nullptr);
  SetDrawingSpaceMode(d_, 1);
  const host::Matrix4 before = view->ViewMatrix();
  EXPECT_EQ(WFViewSetView(view, 0), 0);
  EXPECT_EQ(WFViewSetView(view, 13), 0);
  EXPECT_EQ(view->ViewMatrix(), before);
  EXPECT_EQ(GetDrawingSpaceMode(d_), 1);
  EXPECT_EQ(WFViewSetView(view, 12), 0);
  EXPECT_EQ(GetDrawingSpaceMode(d_), 0);
  EXPECT_EQ(view->ViewMatrix(), before);

  EXPECT_EQ(WFViewSetView(view, 8), 1);
  EXPECT_EQ(GetDrawingSpaceMode(d_), 1);
  host::Point3 dir, target, up;
  ASSERT_TRUE(GetViewCamera(view, dir, target, up));
  // View 8 looks along (1, -1, 1) brought to unit length, so each component is 1/sqrt(3), about
  // 0.577, in size.
  const double s = 1 / std::sqrt(3.0);
  EXPECT_NEAR(dir.x, s, 1e-12);
  EXPECT_NEAR(dir.y, -s, 1e-12);
  EXPECT_NEAR(dir.z, s, 1e-12);
  // The up of the screen lies in the plane of the world's z axis and the direction.
  EXPECT_NEAR(up.x * -1 - up.y * 1, 0, 1e-12);
  // That plane has the normal (1, 1, 0), so the check above asks for up.x + up.y = 0. An
  // upside-down vector would pass it too; the sign of z rules that out.
  EXPECT_GT(up.z, 0);
  EXPECT_EQ(WFViewSetView(view, 2), 1);
  ASSERT_TRUE(GetViewCamera(view, dir, target, up));
  EXPECT_NEAR(dir.y, -1, 1e-12);
  EXPECT_NEAR(up.z, 1, 1e-12);
}

// Counts the events it receives.
class Sink : public host::IApplicationEvents {
 public:
  int activations = 0;
  void OnDrawingActivate(const std::shared_ptr<host::Drawing>&) override { ++activations; }
};

// The cookie carries the state of the connection: nonzero means one exists. ConnectEvents
// therefore returns S_OK for 7 without connecting and leaves the cookie as it was, so a caller has
// to start from 0.
TEST_F(HostTest, EventConnection) {
  auto sink = std::make_shared<Sink>();
  DWORD cookie = 7;
  EXPECT_EQ(ConnectEvents(sink, app_, 0xFFFFFFFF, &cookie), com::S_OK);
  EXPECT_EQ(cookie, 7u);
  // Would raise an activation if the sink were connected. It also makes another drawing active, so
  // that activating d_ further down is a real change.
  app_->NewDrawing();
  EXPECT_EQ(sink->activations, 0);  // no connection was made

  cookie = 0;
  EXPECT_EQ(ConnectEvents(sink, nullptr, 0xFFFFFFFF, &cookie), com::E_FAIL);
  EXPECT_EQ(ConnectEvents(sink, app_, 0xFFFFFFFF, &cookie), com::S_OK);
  EXPECT_NE(cookie, 0u);
  app_->SetActiveDrawing(d_);
  EXPECT_EQ(sink->activations, 1);
  // A wrong value in a variable of its own, so the true cookie is still there for the disconnect
  // that must succeed.
  DWORD wrong = cookie + 1000;
  DisconnectEvents(app_, &wrong);
  EXPECT_EQ(wrong, cookie + 1000);  // the host refused: kept
  DisconnectEvents(app_, &cookie);
  // Back to 0, the value from which a new connection can be made.
  EXPECT_EQ(cookie, 0u);
}

TEST_F(HostTest, DefaultLights) {
  EXPECT_EQ(DBKITDrawingSetDefaultLights(nullptr, 0, 1), com::E_FAIL);
  EXPECT_EQ(DBKITDrawingSetDefaultLights(d_, 0, 1), com::S_OK);
  EXPECT_EQ(d_->Graphics().Count(), 0);  // an empty drawing gets none
  Add("L1");
  // The last argument holds one bit per light. The rectangle is item 0 and the two lights are
  // items 1 and 2; 0x2 has only the second bit set, so item 2 gets ACTIVE and item 1 does not.
  EXPECT_EQ(DBKITDrawingSetDefaultLights(d_, 0, 0x2), com::S_OK);
  ASSERT_EQ(d_->Graphics().Count(), 3);
  EXPECT_EQ(d_->Graphics().Item(1)->TypeName(), "WFLight");
  EXPECT_FALSE(d_->Graphics().Item(1)->Properties().Has("ACTIVE"));
  EXPECT_EQ(d_->Graphics().Item(2)->Properties().Get("ACTIVE").ToString(), "1");
  // A drawing that already holds a light is left alone.
  EXPECT_EQ(DBKITDrawingSetDefaultLights(d_, 0, 0x3), com::S_OK);
  EXPECT_EQ(d_->Graphics().Count(), 3);
  EXPECT_FALSE(d_->Graphics().Item(1)->Properties().Has("ACTIVE"));
}

// The number chooses the kinds of use asked about: STEP passes with 2 but not with 5, while KCD
// passes with 5. The extension is matched without regard to case, and a name without one is
// refused even with 7.
TEST_F(HostTest, FileFilters) {
  EXPECT_EQ(IsFileSupported(".kcd"), 0);
  EXPECT_EQ(IsFileSupported("a.KCD", 5), 1);
  EXPECT_EQ(IsFileSupported("a.step", 5), 0);  // written, never read
  EXPECT_EQ(IsFileSupported("a.step", 2), 1);
  EXPECT_EQ(IsFileSupported("noext", 7), 0);
  StringArray ext, desc;
  std::string readable;
  // The result is not the length of ext: it is 3, while ext receives two entries. The readable
  // list ends each extension with a semicolon.
  EXPECT_EQ(GetFiltersInfo(&ext, &desc, &readable, 2), 3);
  EXPECT_EQ(ext, (StringArray{"STEP", "STL"}));
  EXPECT_EQ(readable, "KCD;");
  EXPECT_EQ(GetFiltersInfo(nullptr, &desc, nullptr, 7), 0);
  EXPECT_EQ(GetCapability(3), 0);
}

TEST_F(HostTest, OpenPrintAndConvert) {
  testing::TempDir dir;
  Add("L1");
  const std::string file = dir.Str() + "/part.kcd";
  // Saving gives the drawing its path, which the check after the conversion compares.
  d_->Save(file);
  EXPECT_EQ(OpenFile(dir.Str() + "/missing.kcd"), 0);
  EXPECT_EQ(OpenFile(dir.Str() + "/part.txt"), 0);
  // A FALSE of these forms leaves why in the thread's error record, once.
  const auto expectRecorded = [](const std::string& named) {
    // ASSERT_TRUE leaves only this lambda, not the test, which is why the lambda returns nothing.
    // The second read checks that the first one emptied the record.
    com::ErrorInfo info;
    ASSERT_TRUE(com::GetLastErrorInfo(info)) << named;
    EXPECT_NE(info.description.find(named), std::string::npos) << info.description;
    EXPECT_LT(info.hr, 0);
    EXPECT_FALSE(com::GetLastErrorInfo(info));
  };
  // The failed opens above left a record behind. It is emptied here, so the one read next can only
  // come from the next call.
  com::ErrorInfo stale;
  (void)com::GetLastErrorInfo(stale);
  EXPECT_EQ(OpenFile(dir.Str() + "/missing.kcd"), 0);
  expectRecorded("missing.kcd");
  EXPECT_EQ(ConvertFile(file, dir.Str() + "/no folder/copy.kcd", nullptr), 0);
  expectRecorded("no folder");

  // Without a name for the output, the PDF goes beside the drawing under the same base name:
  // part.kcd gives part.pdf.
  ASSERT_EQ(PrintFile(file, 0, nullptr), 1);
  std::ifstream pdf(dir.Str() + "/part.pdf", std::ios::binary);
  std::stringstream bytes;
  bytes << pdf.rdbuf();
  EXPECT_EQ(bytes.str().substr(0, 5), "%PDF-");
  EXPECT_NE(bytes.str().find("/Type /Page"), std::string::npos);

  const std::string copy = dir.Str() + "/copy.kcd";
  ASSERT_EQ(ConvertFile(file, copy, nullptr), 1);
  EXPECT_EQ(d_->Path(), file);  // the open drawing keeps its own file
  // Counted just before the open, so the check holds however many drawings the steps above left
  // behind. The opened copy becomes the active drawing and holds the one saved rectangle.
  const size_t open = app_->Drawings().size();
  EXPECT_EQ(OpenFile(copy), 1);
  EXPECT_EQ(app_->Drawings().size(), open + 1);
  EXPECT_EQ(app_->ActiveDrawing()->Graphics().Count(), 1);
  StringArray names;
  EXPECT_EQ(GetDrawingsNames(&names), static_cast<int>(open + 1));
  EXPECT_EQ(IsDrOpended(app_->ActiveDrawing()->Name()), 1);
  EXPECT_EQ(IsDrOpended("nothing"), 0);
}

// A graphic is hidden along with its layer, and a layer the drawing doesn't have counts as not
// visible.
TEST_F(HostTest, LayersAndVisibility) {
  d_->Layers().Add("Shown");
  auto g = Add("Shown");
  EXPECT_EQ(IsLayerVisible("Shown"), 1);
  EXPECT_EQ(IsGraphicVisible(g, d_), 1);
  SetLayerVisible("Shown", 0);
  EXPECT_EQ(IsLayerVisible("Shown"), 0);
  EXPECT_EQ(IsGraphicVisible(g, d_), 0);
  EXPECT_EQ(IsLayerVisible("Nowhere"), 0);
  host::ApplicationProperties().Set("LayerPrefix", "CAM_");
  EXPECT_EQ(GetWfAppLayerPrefix(), "CAM_");
}

// The fonts come from the GUI application, which the fixture makes before its first test.
TEST_F(HostTest, SystemFontsWithAGuiApplication) {
  CSysVars vars;
  vars.LoadSystemFonts();
  // The platform decides the sizes (the offscreen one even makes the "smallest readable"
  // font the larger): both are real fonts.
  EXPECT_GT(vars.hMenuFont.pointSizeF(), 0);
  EXPECT_GT(vars.hStatusFont.pointSizeF(), 0);
}

TEST(Materials, CategoriesSkipRepeatedNeighbours) {
  StringArray categories, materials;
  EXPECT_EQ(AppGetCategories(&categories), 3);
  EXPECT_EQ(categories, (StringArray{"Metals", "Plastics", "Wood"}));
  // Material lookup is exact in case: "Wood" finds three, "wood" none.
  EXPECT_EQ(CategoryGetMaterials("Wood", &materials), 3);
  EXPECT_EQ(CategoryGetMaterials("wood", &materials), 0);
}

}  // namespace
}  // namespace common
