// What the regeneration method declares to the host, and a new operation graphic.
#include <gtest/gtest.h>

#include <string>

#include "Operation.h"
#include "StoreFixture.h"

namespace {

using com::Variant;
using com::VarType;
using host::GraphicPtr;

// Checks what the regeneration method declares to the host and what a fresh operation graphic
// receives. The declaration tests call an Operation built directly and without a page. The graphic
// tests register the method first, so that adding a "CAM.Operation" graphic to the fixture's
// drawing runs OnNewGraphic. Parts have to be in the drawing before the operation, because the
// active one is looked up only while the operation is being added.
struct DeclaredRow {
  const char* name;
  int16_t type;
  Variant value;
};

TEST(OperationDeclarations, TheTwentyTwoPropertiesWithTheirTypesIdsAndDefaults) {
  const DeclaredRow expected[] = {
      {"CAM_ParentName", 8, Variant("")},        {"ShowTrajectory", 2, Variant(int16_t{1})},
      {"ShowBody", 2, Variant(int16_t{1})},      {"GCode", 8, Variant("")},
      {"OperationType", 8, Variant("Milling")},  {"OperationNumber", 2, Variant(int16_t{1})},
      {"ToolNumber", 2, Variant(int16_t{1})},    {"ToolDiameter", 5, Variant(0.5)},
      {"Feed", 5, Variant(3.0)},                 {"Speed", 5, Variant(345.0)},
      {"OperationTime", 5, Variant(0.0)},        {"CAM_PartID", 3, Variant(int16_t{0})},
      {"GrOp_ID", 3, Variant(int16_t{0})},       {"XBase", 5, Variant(0.0)},
      {"YBase", 5, Variant(0.0)},                {"ZBase", 5, Variant(0.0)},
      {"RapidZPlane", 5, Variant(1.0)},          {"ClearPlaneHeight", 5, Variant(0.1)},
      {"MaterialZTop", 5, Variant(0.0)},         {"FinalZDepth", 5, Variant(-1.0)},
      {"CAM_BlockSetActive", 2, Variant(int16_t{0})}, {"CAM_ContoursCount", 3, Variant(int16_t{1})},
  };
  opregen::Operation method;
  Variant names, types, ids, defaults;
  ASSERT_EQ(method.GetPropertyInfo(names, types, ids, defaults), 22);
  ASSERT_EQ(names.ArrayRef().size(), 22u);
  for (size_t i = 0; i < 22; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(names.ArrayRef()[i].ToString(), expected[i].name);
    EXPECT_EQ(types.ArrayRef()[i].Type(), VarType::I2);
    EXPECT_EQ(types.ArrayRef()[i].ToI4(), expected[i].type);
    EXPECT_EQ(ids.ArrayRef()[i].Type(), VarType::I2);
    // IDs follow row order from 1, so the position gives the ID: CAM_ParentName in row 0 has 1 and
    // CAM_ContoursCount in row 21 has 22. A row put in between must shift the IDs after it.
    EXPECT_EQ(ids.ArrayRef()[i].ToI4(), static_cast<int32_t>(i + 1));
    const Variant& d = defaults.ArrayRef()[i];
    // A default need not have the declared type: CAM_PartID is declared as 3, a long, while its
    // default is a 16-bit 0. The type is therefore compared with the expected default, not with
    // the type code.
    EXPECT_EQ(d.Type(), expected[i].value.Type());
    EXPECT_EQ(d.ToString(), expected[i].value.ToString());
  }
}

TEST(OperationDeclarations, OnePageNoWizardAndTheFixedTexts) {
  opregen::Operation method;
  Variant stock, names;
  // A null graphic will do, as the answer does not depend on the graphic.
  EXPECT_EQ(method.GetPageInfo(nullptr, stock, names), 1);
  EXPECT_EQ(stock.ToI4(), 35);
  ASSERT_EQ(names.ArrayRef().size(), 2u);
  EXPECT_EQ(names.ArrayRef()[0].ToString(), "CAM Operation");
  // The names array has one empty entry more than the page count of 1.
  EXPECT_TRUE(names.ArrayRef()[1].IsEmpty());
  Variant wizards;
  EXPECT_EQ(method.GetWizardInfo(wizards), 0);
  ASSERT_EQ(wizards.ArrayRef().size(), 1u);
  EXPECT_EQ(wizards.ArrayRef()[0].ToString(), "");
  EXPECT_EQ(method.Description(), "CAMOperation");
  EXPECT_EQ(method.ClassID(), "{D25185FF-6A20-11d0-A115-00A024158DAF}");
  // Without a page nothing is shown.
  EXPECT_FALSE(method.PropertyPages(nullptr, 0));
}

class NewOperationTest : public jobstore::testing::StoreTest {
 protected:
  // Runs before each test body, so the method is registered by the time an operation is added.
  NewOperationTest() { opregen::RegisterNcOpRegen(); }
  // The flag is a Variant so that a test can also pass one that is no number.
  GraphicPtr PartGraphic(const char* name, const Variant& active) {
    auto g = d_->Graphics().Add(7, "CAM.PART");
    g->SetProperty("CAM_PartName", Variant(name));
    g->SetProperty("CAM_PartActive", active);
    return g;
  }
};

TEST_F(NewOperationTest, ANewOperationGetsItsAnchorAndTheActivePartsName) {
  // Only a flag of exactly 1 selects a part, so -1 is passed over although it is not zero.
  PartGraphic("Idle", Variant(int16_t{-1}));
  PartGraphic("Front", Variant(int16_t{1}));
  // Also active, but the search stops at the first match in drawing order, which is "Front".
  PartGraphic("Back", Variant(int16_t{1}));
  auto op = d_->Graphics().Add("CAM.Operation");
  ASSERT_EQ(op->Vertices().Count(), 1);
  EXPECT_EQ(op->Vertices().Point(0).x, 0);
  EXPECT_EQ(op->Vertices().Point(0).y, 0);
  EXPECT_EQ(op->Vertices().Point(0).z, 0);
  EXPECT_EQ(op->GetProperty("CAM_ParentName").ToString(), "Front");
}

TEST_F(NewOperationTest, WithoutAnActivePartOnlyTheAnchorIsAdded) {
  PartGraphic("Idle", Variant(int16_t{-1}));
  auto op = d_->Graphics().Add("CAM.Operation");
  EXPECT_EQ(op->Vertices().Count(), 1);
  EXPECT_TRUE(op->GetProperty("CAM_ParentName").IsEmpty());
  opregen::Operation method;
  EXPECT_TRUE(method.OnNewGraphic(d_->Graphics().Add(7, "GRAPHIC"), false));
}

TEST_F(NewOperationTest, ACopyKeepsWhatItCarries) {
  PartGraphic("Front", Variant(int16_t{1}));
  auto op = d_->Graphics().Add("CAM.Operation");
  op->SetProperty("CAM_ParentName", Variant("Kept"));
  op->Vertices().Clear();
  // Now the first active part in the drawing: a copy that ran the part search would be renamed
  // from "Kept" to "Other", and one given an anchor would have a vertex.
  PartGraphic("Other", Variant(int16_t{1}))->SetIndex(0);
  auto copy = op->Duplicate();
  EXPECT_EQ(copy->Vertices().Count(), 0);
  EXPECT_EQ(copy->GetProperty("CAM_ParentName").ToString(), "Kept");
  opregen::Operation method;
  EXPECT_TRUE(method.OnNewGraphic(copy, true));
  EXPECT_EQ(copy->Vertices().Count(), 0);
}

// The host does not read the answer: the failure travels to whoever adds the operation,
// naming the part and its flag.
TEST_F(NewOperationTest, APartWhoseActiveFlagIsATextFailsNamingThePartAndTheFlag) {
  // "yes" does not convert to an integer, so the search throws instead of treating the part as
  // inactive.
  PartGraphic("Odd", Variant("yes"));
  opregen::Operation method;
  auto g = d_->Graphics().Add(7, "GRAPHIC");
  try {
    method.OnNewGraphic(g, false);
    ADD_FAILURE() << "no failure";
  } catch (const com::ComError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("\"Odd\""), std::string::npos) << what;
    EXPECT_NE(what.find("CAM_PartActive"), std::string::npos) << what;
  }
  EXPECT_EQ(g->Vertices().Count(), 1) << "the vertex added before the failure stays";
}

}  // namespace
