// Tool entries against a fixture tool database, and the unit switch of a record.
#include <gtest/gtest.h>

#include "CellEditors.h"
#include "MessageSink.h"
#include "ToolDbFixture.h"
#include "ToolInfo.h"
#include "ToolRecordUnits.h"

namespace nctooldbui {
namespace {

using com::Variant;

// Appends without looking for an existing property of that name and leaves m_vtType at its
// default.
void Put(CCAMToolInfo& info, const char* name, Variant value) {
  auto p = std::make_unique<common::CCommonProperty>();
  p->m_strName = name;
  p->m_varValue = std::move(value);
  info.m_Props.push_back(std::move(p));
}

// Returns a copy, so a value read before a conversion does not change with it. A missing property
// gives an empty Variant.
Variant Value(const CCAMToolInfo& info, const char* name) {
  auto* p = info.FindProp(name);
  return p ? p->m_varValue : Variant();
}

// The comparison respects case: Feed and AUX_x are auxiliary, while feed and aux_x count as
// ordinary tool properties.
TEST(ToolEntry, AuxiliaryNames) {
  for (const char* name : {"ID", "TOOL_ID", "AUX_x", "AUX_Metric_Max_Diameter", "Overall_Length",
                           "Exposed_Length", "IsFavorite", "Feed", "Speed", "Fit"})
    EXPECT_TRUE(CCAMToolInfo::IsAuxiliaryName(name)) << name;
  for (const char* name : {"Diameter", "feed", "speed", "Name", "Flutes_#", "aux_x"})
    EXPECT_FALSE(CCAMToolInfo::IsAuxiliaryName(name)) << name;
}

TEST(ToolEntry, NewEntryIsClearedAndCopiesOwnTheirProperties) {
  CCAMToolInfo a;
  // -1 stands for not set in the numbers of a new entry.
  EXPECT_EQ(a.DBToolID, -1);
  EXPECT_EQ(a.ToolPlace, -1);
  EXPECT_EQ(a.Speed, -1);
  EXPECT_EQ(a.StepoverOffset, -1);
  EXPECT_EQ(a.BlankSize, -1);
  Put(a, "Diameter", Variant(6.0));
  a.Name = "A";
  CCAMToolInfo b(a);
  // Changing the copy must not reach the original. If both shared one property object, a would
  // read 8.0 as well.
  b.FindProp("Diameter")->m_varValue = Variant(8.0);
  EXPECT_EQ(Value(a, "Diameter").ToDouble(), 6.0);
  EXPECT_EQ(b.Name, "A");
  a.LengthUnit = "mm";
  // Clear empties the name but keeps the length unit and the property list, so an entry to be
  // filled from scratch needs more than this call.
  a.Clear();
  EXPECT_TRUE(a.Name.empty());
  EXPECT_EQ(a.LengthUnit, "mm");
  EXPECT_EQ(a.m_Props.size(), 1u);
}

TEST(ToolEntry, SameToolIgnoresNamePlaceAndCuttingValues) {
  CCAMToolInfo a;
  a.DBTableName = "FLAT_END_MILL";
  a.DBToolID = 3;
  Put(a, "Diameter", Variant(6.0));
  // The copy starts equal, then gets another name, place, speed, feed, offset and IPR_CLPT, and is
  // still the same tool. Table, database id, properties and length unit are what the checks below
  // find to matter.
  CCAMToolInfo b(a);
  b.Name = "other";
  b.ToolPlace = 9;
  b.Speed = 1000;
  b.Feed = 20;
  b.RoughOffset = 0.1;
  b.IPR_CLPT = 0.004;
  EXPECT_TRUE(a.IsSameTool(b));
  b.DBToolID = 4;
  EXPECT_FALSE(a.IsSameTool(b));
  CCAMToolInfo c(a);
  c.FindProp("Diameter")->m_varValue = Variant(6.5);
  EXPECT_FALSE(a.IsSameTool(c));
  CCAMToolInfo d(a);
  // The value stays 6.0 and only the name changes, so property names are compared as well as
  // values.
  d.FindProp("Diameter")->m_strName = "Cut_Diameter";
  EXPECT_FALSE(a.IsSameTool(d));
  CCAMToolInfo e(a);
  e.LengthUnit = "in";
  EXPECT_FALSE(a.IsSameTool(e));
}

TEST(ToolEntry, TapHeadHeightsFollowTheToolUnitOnce) {
  struct Case {
    const char* toolUnit;
    const char* lengthUnit;
    // The factor leads from the unit the heights are in to the unit of the tool. For an inch tool
    // with heights in mm, 25.4 becomes 1 and 50.8 becomes 2. The third case shows that the case of
    // the tool unit does not matter.
    double factor;
  } cases[] = {{"in", "mm", 1 / 25.4}, {"mm", "in", 25.4}, {"IN", "mm", 1 / 25.4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toolUnit);
    CCAMToolInfo head;
    Put(head, "ToolUnit", Variant(c.toolUnit));
    Put(head, "Approach_Height", Variant(25.4));
    Put(head, "Retraction_Height", Variant(50.8));
    Put(head, "Extra_Depth", Variant(2.54));
    head.LengthUnit = c.lengthUnit;
    EXPECT_TRUE(head.ConvertTapHeadHeights(c.lengthUnit));
    EXPECT_NEAR(Value(head, "Approach_Height").ToDouble(), 25.4 * c.factor, 1e-12);
    EXPECT_NEAR(Value(head, "Retraction_Height").ToDouble(), 50.8 * c.factor, 1e-12);
    EXPECT_NEAR(Value(head, "Extra_Depth").ToDouble(), 2.54 * c.factor, 1e-12);
    // LengthUnit is moved along with the heights. It records which unit they are in now, and that
    // is what stops a second conversion.
    EXPECT_EQ(head.LengthUnit, head.GetToolUnit());
    // A second call in the unit the heights now have changes nothing.
    EXPECT_TRUE(head.ConvertTapHeadHeights(head.LengthUnit.c_str()));
    EXPECT_NEAR(Value(head, "Approach_Height").ToDouble(), 25.4 * c.factor, 1e-12);
  }
  // Two of the three heights are missing, so the call returns false and leaves the one present at
  // 25.4. LengthUnit still becomes the tool's unit.
  CCAMToolInfo missing;
  Put(missing, "ToolUnit", Variant("in"));
  Put(missing, "Approach_Height", Variant(25.4));
  missing.LengthUnit = "mm";
  EXPECT_FALSE(missing.ConvertTapHeadHeights("mm"));
  EXPECT_EQ(missing.LengthUnit, "in");
  EXPECT_EQ(Value(missing, "Approach_Height").ToDouble(), 25.4);
  EXPECT_FALSE(missing.ConvertTapHeadHeights(""));
}

class ToolEntryDbTest : public nctooldb::testing::ToolDbTest {};

TEST_F(ToolEntryDbTest, InitFromDefaultsTakesTypesAndValuesOfTheDatabase) {
  CCAMToolInfo info;
  // An empty or null table name is refused before anything is written, so the entry keeps its
  // empty table and type.
  EXPECT_FALSE(info.InitFromDefaults(db_.get(), "", "End Mill", "Flat End Mill"));
  EXPECT_FALSE(info.InitFromDefaults(db_.get(), nullptr, nullptr, nullptr));
  EXPECT_TRUE(info.DBTableName.empty());
  EXPECT_EQ(info.DBToolType, "");

  ASSERT_TRUE(info.InitFromDefaults(db_.get(), "FLAT_END_MILL", "End Mill", "Flat End Mill"));
  EXPECT_EQ(info.DBTableName, "FLAT_END_MILL");
  EXPECT_EQ(info.DBToolType, "End Mill");
  EXPECT_EQ(info.DBToolSubType, "Flat End Mill");
  EXPECT_EQ(info.DBToolID, -1);
  std::vector<std::string> names;
  for (const auto& p : info.m_Props) names.push_back(p->m_strName);
  // The order is compared too, and no auxiliary name such as ID or IsFavorite is in the list.
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "ToolUnit", "Comment", "Material", "Coating",
                                             "Diameter", "Flutes_#", "Center_Cutting"}));
  auto* name = info.FindProp("Name");
  // A column without a default still becomes a property: its value is empty but its type is known,
  // so a later input can be given the right type.
  EXPECT_TRUE(name->m_varValue.IsEmpty());
  EXPECT_EQ(name->m_vtType, common::VT_BSTR);
  EXPECT_EQ(Value(info, "Diameter").ToDouble(), 10.0);
  EXPECT_EQ(info.FindProp("Diameter")->m_vtType, common::VT_R8);
  EXPECT_EQ(Value(info, "ToolUnit").ToString(), "mm");
}

TEST_F(ToolEntryDbTest, FillFromRecordTakesNameIdAndToolProperties) {
  const int32_t id = Add("FLAT_END_MILL", {"Name", "ToolUnit", "Diameter", "Flutes_#"},
                         {Variant("Gamma"), Variant("mm"), Variant(8.0), Variant(int32_t{3})});
  CCAMToolInfo info;
  info.DBTableName = "FLAT_END_MILL";
  info.DBToolID = id;
  // Present before the record is read and still the first property afterwards, so the fill keeps
  // existing properties and adds the others behind them.
  Put(info, "Kept", Variant(1.0));
  ASSERT_TRUE(info.FillFromRecord(db_.get()));
  EXPECT_EQ(info.Name, "Gamma");
  EXPECT_EQ(info.DBToolID, id);
  EXPECT_EQ(info.m_Props.front()->m_strName, "Kept");
  EXPECT_EQ(Value(info, "Diameter").ToDouble(), 8.0);
  for (const auto& p : info.m_Props) EXPECT_FALSE(CCAMToolInfo::IsAuxiliaryName(p->m_strName));
  // Without a database there is nothing to read, and the call counts as successful.
  EXPECT_TRUE(info.FillFromRecord(nullptr));
}

// A record the database cannot give is no tool to take over: not filled, and the user is
// told which record and why.
TEST_F(ToolEntryDbTest, ARecordTheDatabaseCannotGiveIsToldAndNotFilled) {
  auto sink = std::make_shared<ui::RecordingSink>();
  // Has to be in place before the read below, so that the message lands in the recording sink,
  // where the test can look at it.
  ui::ScopedSink scoped(sink);
  CCAMToolInfo info;
  info.DBTableName = "NO_SUCH_TABLE";
  info.DBToolID = 7;
  EXPECT_FALSE(info.FillFromRecord(db_.get()));
  EXPECT_TRUE(info.Name.empty());
  // Stops the test if there is no message, because the next statement reads the first one.
  ASSERT_EQ(sink->Boxes().size(), 1u);
  const std::string text = sink->Boxes()[0].request.text;
  // Only the start of the sentence is compared, since the reason that follows comes from the
  // database.
  EXPECT_NE(text.find("The values of tool 7 of the table NO_SUCH_TABLE cannot be read: "),
            std::string::npos)
      << text;
}

// A cell's text is the database's display text of its value; a value the database cannot
// show reads as such, with why, never as a blank cell that looks like no value.
TEST_F(ToolEntryDbTest, ACellTheDatabaseCannotShowSaysSo) {
  EXPECT_EQ(UiText(db_.get(), Variant(2.5)), "2.5");
  EXPECT_EQ(UiText(db_.get(), Variant()), "");
  // An array is a value without a display text. An empty Variant, in contrast, is a cell without a
  // value and gives an empty text.
  const std::string text = UiText(db_.get(), Variant(std::vector<Variant>{Variant(1.0)}));
  EXPECT_EQ(text.rfind("(cannot be shown: ", 0), 0u) << text;
  EXPECT_NE(text.find("has no display text"), std::string::npos) << text;
}

TEST_F(ToolEntryDbTest, UniqueNames) {
  // An empty wish gives the general name with a number. A free name is returned as it is; once it
  // is taken, a number is added directly: Drill becomes Drill1.
  EXPECT_EQ(MakeUniqueToolName(db_.get(), "DRILL", ""), "Tool_1");
  EXPECT_EQ(MakeUniqueToolName(db_.get(), "DRILL", "Drill"), "Drill");
  Add("DRILL", {"Name", "ToolUnit", "Diameter"}, {Variant("Drill"), Variant("mm"), Variant(4.0)});
  EXPECT_EQ(MakeUniqueToolName(db_.get(), "DRILL", "Drill"), "Drill1");
  EXPECT_TRUE(IsToolNameUniqueInDb(db_.get(), "DRILL", "Drill1"));
  EXPECT_FALSE(IsToolNameUniqueInDb(db_.get(), "DRILL", "Drill"));
}

TEST(ToolUnits, InchRecordToMillimetresAndBack) {
  CCAMToolInfo tap;
  tap.DBTableName = "TAP";
  Put(tap, "ToolUnit", Variant("in"));
  Put(tap, "Diameter", Variant(0.5));
  // For an inch tap the pitch counts threads per inch, so it is inverted and not just scaled: 25.4
  // / 20 gives 1.27 mm. The way back is 25.4 / 1.27 = 20.
  Put(tap, "Pitch", Variant(20.0));
  // A text value stays as it is, even under a name that stands for a length. The numeric
  // Small_End_Diameter of this tap is not converted either.
  Put(tap, "Cut_Diameter", Variant("1/2"));
  Put(tap, "Small_End_Diameter", Variant(0.4));
  bool changed = false;
  ASSERT_EQ(ConvertToolRecordUnits(&tap, "mm", "", changed), 1);
  EXPECT_TRUE(changed);
  EXPECT_EQ(Value(tap, "ToolUnit").ToString(), "mm");
  EXPECT_NEAR(Value(tap, "Diameter").ToDouble(), 12.7, 1e-12);
  EXPECT_NEAR(Value(tap, "Pitch").ToDouble(), 1.27, 1e-12);
  EXPECT_EQ(Value(tap, "Cut_Diameter").ToString(), "1/2");
  EXPECT_EQ(Value(tap, "Small_End_Diameter").ToDouble(), 0.4);
  ASSERT_EQ(ConvertToolRecordUnits(&tap, "in", "", changed), 1);
  EXPECT_NEAR(Value(tap, "Diameter").ToDouble(), 0.5, 1e-12);
  EXPECT_NEAR(Value(tap, "Pitch").ToDouble(), 20.0, 1e-12);

  // The record is already in inches. The call still returns 1, and changed is what tells the
  // caller that nothing was converted.
  ASSERT_EQ(ConvertToolRecordUnits(&tap, "in", "", changed), 1);
  EXPECT_FALSE(changed);
  EXPECT_NEAR(Value(tap, "Diameter").ToDouble(), 0.5, 1e-12);

  // The entry the user is editing keeps the value typed in the new unit.
  ASSERT_EQ(ConvertToolRecordUnits(&tap, "mm", "Diameter", changed), 1);
  EXPECT_EQ(Value(tap, "Diameter").ToDouble(), 0.5);
  EXPECT_NEAR(Value(tap, "Pitch").ToDouble(), 1.27, 1e-12);

  // Without a unit, or with one that is not text, the record cannot be converted and the result is
  // 0. A null record is no error and gives 1.
  CCAMToolInfo noUnit;
  Put(noUnit, "Diameter", Variant(0.5));
  EXPECT_EQ(ConvertToolRecordUnits(&noUnit, "mm", "", changed), 0);
  CCAMToolInfo numericUnit;
  Put(numericUnit, "ToolUnit", Variant(int32_t{1}));
  EXPECT_EQ(ConvertToolRecordUnits(&numericUnit, "mm", "", changed), 0);
  EXPECT_EQ(ConvertToolRecordUnits(nullptr, "mm", "", changed), 1);
}

TEST(ToolUnits, MetricTapDiameter) {
  CCAMToolInfo drill;
  drill.DBTableName = "DRILL";
  Put(drill, "ToolUnit", Variant("in"));
  Put(drill, "Diameter", Variant(0.25));
  // A table that is no tap table gives 0.0, although the entry has a diameter. The copy below
  // differs only in its table name and gives 0.25 * 25.4 = 6.35.
  EXPECT_EQ(GetMetricTapDiameter(&drill), 0.0);
  CCAMToolInfo pipe(drill);
  pipe.DBTableName = "PIPE_TAP";
  EXPECT_NEAR(GetMetricTapDiameter(&pipe), 6.35, 1e-12);
  CCAMToolInfo metric;
  metric.DBTableName = "TAP";
  Put(metric, "ToolUnit", Variant("mm"));
  Put(metric, "Diameter", Variant(6.0));
  EXPECT_EQ(GetMetricTapDiameter(&metric), 6.0);
  EXPECT_EQ(GetMetricTapDiameter(nullptr), 0.0);
  // A name without a translation comes back unchanged, so the result can be used without a check.
  EXPECT_EQ(ConvertToolPropName("NoSuchColumn"), "NoSuchColumn");
}

}  // namespace
}  // namespace nctooldbui
