// Drawing objects and their property format file.
#include <gtest/gtest.h>

#include "DwgObject.h"
#include "HostBuilders.h"
#include "TestFolders.h"

namespace common {
namespace {

// Drawing objects are attached to graphics in a real drawing, then asked for the property names a
// format file lists and for the values stored on the graphic. InitFrom must come first: without a
// graphic, the listing and the property calls return 0. The fixture opens a new drawing for each
// test and closes it afterwards, and format files go into a temporary folder.
class DwgObjectTest : public ::testing::Test {
 protected:
  DwgObjectTest() : app_(host::Application::Instance()) { d_ = app_->NewDrawing(); }
  ~DwgObjectTest() override { app_->CloseDrawing(d_); }
  std::string Format(const std::string& text) { return dir_.Write("format.cam", text).string(); }

  // Held for the whole test, because the destructor needs it to close the drawing.
  std::shared_ptr<host::Application> app_;
  std::shared_ptr<host::Drawing> d_;
  testing::TempDir dir_;
};

// The text after "UI:" becomes the display name, with underscores turned into spaces and outer
// blanks trimmed. Without it the name is used with every "CAM_" removed, also in the middle, and
// its underscores stay: "CAM_A_CAM_B" gives "A_B".
TEST(DwgObjectEntries, SplitAndName) {
  struct Case {
    const char* entry;
    const char* name;
    const char* ui;
  } cases[] = {{"CAM_Feed UI:Feed_Rate", "CAM_Feed", "Feed Rate"},
               {"CAM_Speed", "CAM_Speed", "Speed"},
               {"CAM_A_CAM_B", "CAM_A_CAM_B", "A_B"},
               {"Depth   UI:Cut_depth  ", "Depth", "Cut depth"}};
  for (const Case& c : cases) {
    std::string name, ui;
    SplitPropertyEntry(c.entry, name, ui);
    EXPECT_EQ(name, c.name) << c.entry;
    EXPECT_EQ(ui, c.ui) << c.entry;
  }
  // Ids are padded to at least four hex digits, 26 being 0x001A, and longer ones are not cut.
  EXPECT_EQ(DwgObjectName(26, "T"), "0x001A T");
  EXPECT_EQ(DwgObjectName(0x12345, "WFW50Polyline"), "0x12345 WFW50Polyline");
  EXPECT_NE(CreateDwgObject("CDwgObject"), nullptr);
  EXPECT_EQ(CreateDwgObject("Unknown"), nullptr);
}

TEST_F(DwgObjectTest, PropertyNamesFromTypeAndSubtypeSections) {
  auto g = host::testing::AddRectangle(d_->Graphics(), 0, 0, 1, 1);
  // The subtype section below names this property, and its value selects the further section
  // "CAM_Kind=Pocket Properties".
  g->Properties().Set("CAM_Kind", "Pocket");
  const std::string type = g->TypeName();
  const std::string file =
      Format("[" + type +
             " Properties]\nCount=3\n1=CAM_Feed UI:Feed_Rate\n2=CAM_Speed\n"
             "[" +
             type +
             " Subtypes]\nCount=2\n1=CAM_Kind\n"
             "[" +
             type + " CAM_Kind=Pocket Properties]\nCount=1\n1=CAM_Depth UI:Depth\n");
  CDwgObject object;
  ASSERT_EQ(object.InitFrom(g, nullptr), 1);
  EXPECT_EQ(object.m_strName, DwgObjectName(g->ID(), type));
  EXPECT_EQ(object.IsChild(), 0);
  // Two names come from the type's section and one from the subtype's. The count of 3 in the first
  // section exceeds its two entries and adds nothing.
  EXPECT_EQ(object.InitStrPropNames(file.c_str()), 3);
  EXPECT_EQ(object.m_arrPropNames, (StringArray{"CAM_Feed", "CAM_Speed", "CAM_Depth"}));
  EXPECT_EQ(object.GetPropertyUIName("CAM_Depth"), "Depth");
  EXPECT_EQ(object.GetPropertyUIName("CAM_Other"), "");

  // Without the graphic nothing is listed.
  CDwgObject stranger;
  EXPECT_EQ(stranger.InitStrPropNames(file.c_str()), 0);
}

TEST_F(DwgObjectTest, ReadingAndWritingProperties) {
  auto parent = host::testing::AddRectangle(d_->Graphics(), 0, 0, 1, 1);
  auto g = host::testing::AddRectangle(d_->Graphics(), 0, 0, 2, 2);
  g->Properties().Set("CAM_Feed", 12.5);
  g->Properties().Set("Selected", true);
  // Never initialised, so both calls return 0 and the values array keeps its contents.
  CDwgObject never;
  StringArray names{"CAM_Feed", "CAM_Missing"}, values{"keep"};
  EXPECT_EQ(never.GetProps(&names, &values), 0);
  EXPECT_EQ(values, StringArray{"keep"});
  EXPECT_EQ(never.PutProps(&names, &values, 1), 0);

  CDwgObject object, parentObject;
  ASSERT_EQ(object.InitFrom(g, parent), 1);
  ASSERT_EQ(parentObject.InitFrom(parent, nullptr), 1);
  // Read from the "Selected" property of the graphic during InitFrom.
  EXPECT_EQ(object.m_bSelected, 1);
  EXPECT_EQ(object.IsChild(), 1);
  EXPECT_EQ(object.IsChildOf(&parentObject), 1);
  EXPECT_EQ(parentObject.IsChildOf(&object), 0);
  // The result counts the names asked for. A property the graphic lacks still gets an empty
  // string, which keeps values and names at matching indexes.
  EXPECT_EQ(object.GetProps(&names, &values), 2);
  EXPECT_EQ(values, (StringArray{"12.5", ""}));
  const StringArray put{"20", "new"};
  // With 0 as the last argument a property the graphic lacks is skipped; with 1 it is created.
  EXPECT_EQ(object.PutProps(&names, &put, 0), 1);
  EXPECT_FALSE(g->Properties().Has("CAM_Missing"));
  EXPECT_EQ(object.PutProps(&names, &put, 1), 1);
  EXPECT_EQ(g->Properties().Get("CAM_Missing").ToString(), "new");
  EXPECT_EQ(g->Properties().Get("CAM_Feed").ToString(), "20");
}

TEST_F(DwgObjectTest, HostileFormatFiles) {
  auto g = host::testing::AddRectangle(d_->Graphics(), 0, 0, 1, 1);
  const std::string type = g->TypeName();
  std::string huge(1 << 20, 'n');
  std::string withNul = "1=A";
  // Appended as a character, since a NUL inside the literal would end the string there.
  withNul += '\0';
  withNul += "B\n";
  const std::string file = Format("[" + type + " Properties]\nCount=2147483647\n1=" + huge + "\n" +
                                  withNul + "[" + type + " Subtypes]\nCount=-3\n1=X\n");
  CDwgObject object;
  ASSERT_EQ(object.InitFrom(g, nullptr), 1);
  // Key 1 occurs twice, once with a value of a million characters and once with a NUL inside. The
  // test fixes only an upper bound, so the huge count must not produce extra names.
  EXPECT_LE(object.InitStrPropNames(file.c_str()), 2);
  EXPECT_EQ(object.InitStrPropNames((dir_.Str() + "/missing.cam").c_str()), 0);
}

}  // namespace
}  // namespace common
