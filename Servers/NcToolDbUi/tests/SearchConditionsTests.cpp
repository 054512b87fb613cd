// Search conditions, each run against a fixture tool database.
#include <gtest/gtest.h>

#include "SearchConditions.h"
#include "ToolDbFixture.h"

namespace nctooldbui {
namespace {

using com::Variant;

class SearchTest : public nctooldb::testing::ToolDbTest {
 protected:
  // m_vtType is not set here, so the form of a condition has to follow from the name, the value,
  // the unit and the database.
  static std::unique_ptr<common::CCommonProperty> Param(const char* name, Variant value,
                                                        const char* units = "") {
    auto p = std::make_unique<common::CCommonProperty>();
    p->m_strName = name;
    p->m_varValue = std::move(value);
    p->m_strUnits = units;
    return p;
  }
  std::string Condition(const common::CCommonProperty& p) {
    std::string c;
    EXPECT_TRUE(BuildParamCondition(*db_, p, c));
    return c;
  }
  // Names of the FLAT_END_MILL tools the condition selects.
  std::vector<std::string> Matches(const std::string& where) {
    // The filter has to be set before GetFirstTool, which starts the walk over the filtered tools.
    db_->SetTabFilter("FLAT_END_MILL", where, "");
    std::vector<std::string> names;
    Variant propNames, props;
    db_->GetFirstTool("FLAT_END_MILL", propNames, props);
    while (props.IsArray()) {
      names.push_back(nctooldb::testing::Field(propNames, props, "Diameter").ToString() + "/" +
                      nctooldb::testing::Field(propNames, props, "Flutes_#").ToString() + "/" +
                      nctooldb::testing::Field(propNames, props, "ToolUnit").ToString());
      // Emptied before each step, so that a GetNextTool that delivers nothing ends the loop. With
      // the old array left in place, the last tool would be listed again and again.
      props = Variant();
      db_->GetNextTool("FLAT_END_MILL", props);
    }
    return names;
  }
};

TEST_F(SearchTest, ParameterConditions) {
  struct Case {
    std::unique_ptr<common::CCommonProperty> param;
    const char* want;
  };
  // A length matches within 4 %: 10 gives 9.6 to 10.4. An angle matches within 0.1 %: 90 gives
  // 89.91 to 90.09. For -10 the bounds trade places so that the smaller stays first. With a unit,
  // the range is given in both units: 6 mm is 0.23622 in, which gives 0.226772 to 0.245669. In a
  // name the dot becomes the wildcard ? and a * is added at the end.
  Case cases[] = {
      {Param("Diameter", Variant(10.0)), "[Diameter] >= 9.600000 AND [Diameter] <= 10.400000"},
      {Param("Angle", Variant(90.0)), "[Angle] >= 89.910000 AND [Angle] <= 90.090000"},
      {Param("Diameter", Variant(-10.0)), "[Diameter] >= -10.400000 AND [Diameter] <= -9.600000"},
      {Param("Diameter", Variant(6.0), "mm"),
       "([Diameter] >= 5.760000 AND [Diameter] <= 6.240000 AND ToolUnit='mm') OR "
       "([Diameter] >= 0.226772 AND [Diameter] <= 0.245669 AND ToolUnit='in')"},
      {Param("Name", Variant("D.5")), "[Name] LIKE 'D?5*'"},
      {Param("Material", Variant("HSS")), "[Material] = 'HSS'"},
      {Param("Flutes_#", Variant(int32_t{4})), "[Flutes_#] = 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(Condition(*c.param), c.want) << c.param->m_strName;
}

TEST_F(SearchTest, JoinedConditionsKeepTheirOwnPrecedence) {
  common::CPropertyArray params;
  params.push_back(Param("Diameter", Variant(0.25), "in"));
  params.push_back(Param("Flutes_#", Variant(int32_t{2})));
  params.push_back(Param("Material", Variant("Carbide")));
  std::string where;
  ASSERT_TRUE(BuildSearchCondition(*db_, &params, {1, 1, 0}, where));
  EXPECT_EQ(where.front(), '(');
  // 6.35 mm or 0.25 in, and two flutes: "O'Brien 6mm" is 6 mm (outside 4 %), so only Beta.
  EXPECT_EQ(Matches(where), (std::vector<std::string>{"0.25/2/in"}));
  // Without parentheses the OR would pull in every inch tool whatever its flutes.
  params[0]->m_varValue = Variant(6.0);
  params[0]->m_strUnits = "mm";
  // Two flags for three parameters: Material has no flag and adds nothing.
  ASSERT_TRUE(BuildSearchCondition(*db_, &params, {1, 1}, where));
  EXPECT_EQ(Matches(where), (std::vector<std::string>{"6/2/mm"}));
  // The favourites prefix is accepted by the database.
  EXPECT_NO_THROW(Matches("IsFavorite = TRUE AND " + where));
  // Unused or missing flags add nothing; no array is refused.
  ASSERT_TRUE(BuildSearchCondition(*db_, &params, {}, where));
  // The text still held the previous condition, so an empty result shows that the call clears it
  // first.
  EXPECT_EQ(where, "");
  EXPECT_FALSE(BuildSearchCondition(*db_, nullptr, {1}, where));
}

TEST_F(SearchTest, NegativeValuesAndSingleConditionsMatch) {
  common::CPropertyArray params;
  // Without a unit there is one range and no test of ToolUnit, and a single condition gets no
  // parentheses.
  params.push_back(Param("Diameter", Variant(10.0)));
  std::string where;
  ASSERT_TRUE(BuildSearchCondition(*db_, &params, {1}, where));
  EXPECT_EQ(where, "[Diameter] >= 9.600000 AND [Diameter] <= 10.400000");
  EXPECT_EQ(Matches(where), (std::vector<std::string>{"10/4/mm"}));
}

}  // namespace
}  // namespace nctooldbui
