// The tool set, tools, G-code unit, work offsets and the tool database's stock materials.
#include <clocale>
#include <filesystem>
#include <locale>

#include "CAMProps.h"
#include "Settings.h"
#include "StoreFixture.h"

namespace jobstore::testing {
namespace {

using com::Variant;
using com::VarType;
using host::GraphicPtr;

// Each string becomes its own Variant inside one array Variant, so a whole list can be handed out
// through an argument or compared in a single EXPECT_EQ.
Variant Texts(std::initializer_list<const char*> texts) {
  std::vector<Variant> v;
  for (const char* t : texts) v.emplace_back(t);
  return Variant(std::move(v));
}

// A tool database that lists three stock materials, with its fields in a chosen order.
struct FakeToolDb : com::Object {
  // The flag sets both the order of the field names given by GetFirstStockMaterial and the order
  // of the values built by Row. The two must change together, or a reader that finds columns by
  // name would pick up the wrong values.
  explicit FakeToolDb(bool reversed) : reversed(reversed) {}
  bool reversed;
  // Until OpenDefaultDataBase sets this, any other call throws, so a reader that skips the opening
  // step cannot get a list.
  bool opened = false;
  // Index of the row that GetNextStockMaterial hands out next. GetFirstStockMaterial sets it to 1
  // because it has already delivered row 0.
  size_t next = 0;
  // The values stand in the order DispType, MinHB, MaxHB, DefaultHB. No number occurs twice, so a
  // swapped column or row shows up in the comparison.
  std::vector<std::array<Variant, 4>> rows{
      {Variant("Steel"), Variant(100.0), Variant(200.0), Variant(150.0)},
      {Variant("Aluminium"), Variant(20.0), Variant(90.0), Variant(60.0)},
      {Variant("Brass"), Variant(50.0), Variant(120.0), Variant(80.0)}};
  // Row(1) gives {1, "Aluminium", 20, 90, 60}, or {1, 60, 90, 20, "Aluminium"} when reversed. The
  // index stays in front both times, matching the "ID" field.
  Variant Row(size_t i) {
    const auto& r = rows[i];
    // Another column first, then the four in the given or the reversed order.
    if (reversed)
      return Variant(
          std::vector<Variant>{Variant(static_cast<int32_t>(i)), r[3], r[2], r[1], r[0]});
    return Variant(std::vector<Variant>{Variant(static_cast<int32_t>(i)), r[0], r[1], r[2], r[3]});
  }
  // Results travel back through args, not through the return value: the caller must pass two
  // elements for the first row (field names, then values) and one for each following row.
  Variant Invoke(std::string_view name, com::InvokeKind, std::vector<Variant>& args) override {
    if (name == "OpenDefaultDataBase") {
      opened = true;
      return Variant(true);
    }
    // This check stands after the opening branch so that opening itself gets through; from here on
    // even an unknown name fails while the database is closed.
    if (!opened) throw com::ComError(com::E_FAIL, "not open");
    if (name == "GetFirstStockMaterial") {
      args[0] = reversed ? Texts({"ID", "DefaultHB", "MaxHB", "MinHB", "DispType"})
                         : Texts({"ID", "DispType", "MinHB", "MaxHB", "DefaultHB"});
      args[1] = Row(0);
      next = 1;
      return {};
    }
    if (name == "GetNextStockMaterial") {
      // Past the last row the answer is an empty Variant, which ends the listing. With three rows,
      // next stops at 3, so further calls keep answering empty.
      args[0] = next < rows.size() ? Row(next++) : Variant();
      return {};
    }
    return com::Object::Invoke(name, com::InvokeKind::Method, args);
  }
};

struct FakeGenerator : com::Object {
  // Answers one method only and leaves other names to the base class. Each text joins a G-code
  // word and the property key of its offset with a colon.
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name != "GetGSystemWorkCoordOffsets") return com::Object::Invoke(name, kind, args);
    args[0] = Texts({"G54:#CoordinateOffset1", "G55:#CoordinateOffset2", "G56:#CoordinateOffset3",
                     "G57:#CoordinateOffset4", "G58:#CoordinateOffset5", "G59:#CoordinateOffset6"});
    return {};
  }
};

using Tools = StoreTest;

TEST_F(Tools, NewToolSetHasDefaultsFromTheRegistryAndLeavesTheJobAlone) {
  auto ts = Create<CAMToolSet>(progid::kCAMToolSet);
  ts->Init();
  // A set that was initialised but not added must stay invisible to the job: no graphic counted,
  // no undo step, and nothing for the store to find.
  EXPECT_EQ(d_->Graphics().Count(), 0);
  EXPECT_FALSE(d_->CanUndo());
  EXPECT_EQ(store_->GetToolSet(), nullptr);
  EXPECT_EQ(ts->GetPropertyByName("CAM_CNCControl"), Variant("Fanuc"));
  EXPECT_EQ(ts->GetPropertyByName("CAM_CNCControlKind"), Variant(int32_t{0}));
  EXPECT_EQ(ts->GetPropertyByName("CAM_MaxFeed_XY"), Variant(1000.0));
  EXPECT_EQ(ts->GetPropertyByName("CAM_MaxFeed_Z"), Variant(1000.0));
  EXPECT_EQ(ts->GetPropertyByName("CAM_MaxSpeed"), Variant(10000.0));
  EXPECT_EQ(ts->GetPropertyByName("#CoordinateOffset6"), Variant("0 0 0"));

  // These settings are written after the first set was made, so only objects that read them from
  // here on can show the new control.
  settings::SetString(settings::kCamKey, "CNCControl", "Mill3");
  settings::SetDword(settings::kCamKey, "CNCControlKind", 1);
  auto ts2 = Create<CAMToolSet>(progid::kCAMToolSet);
  EXPECT_EQ(ts2->GetPropertyByName("CAM_CNCControl"), Variant("Mill3"));  // unbound
  EXPECT_EQ(ts2->GetPropertyByName("CAM_CNCControlKind"), Variant(int32_t{1}));
  // Before Init only the two control keys have a source to answer from, the settings; a key such
  // as CAM_MaxSpeed has no value yet and reads as empty.
  EXPECT_TRUE(ts2->GetPropertyByName("CAM_MaxSpeed").IsEmpty());
  ts2->Init();
  EXPECT_EQ(ts2->GetPropertyByName("CAM_CNCControl"), Variant("Mill3"));
  // The store-level key answers from the registry without making a tool set.
  EXPECT_EQ(store_->GetPropertyByName("CAM_CNCControlKind"), Variant(int32_t{1}));
  EXPECT_EQ(store_->GetPropertyByName("CAM_CNCControl"), Variant("Mill3"));
  EXPECT_EQ(d_->Graphics().Count(), 0);
}

// Machine settings that cannot be read fail what asks for them, naming the setting, where
// the shipped control would make programs for another control than the one chosen.
TEST_F(Tools, AMachineSettingThatCannotBeReadFailsNamingIt) {
  settings::SetString(settings::kCamKey, "CNCControl", "Mill3");
  const std::filesystem::path file = settings::SettingsFile();
  // The regular file has to go first, because create_directory cannot make a directory where a
  // file already stands.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);  // a settings file that cannot be read
  for (const char* key : {"CNCControl", "CNCControlKind"}) {
    SCOPED_TRACE(key);
    try {
      // The getter runs while the failure message is still being built, so when it throws, no
      // failure is recorded. Only a getter that returns a value reaches the report, together with
      // what it read.
      if (std::string(key) == "CNCControl")
        ADD_FAILURE() << "read as " << camprops::RegistryCncControl();
      else
        ADD_FAILURE() << "read as " << camprops::RegistryCncControlKind();
    } catch (const com::ComError& e) {
      EXPECT_NE(e.Description().find(std::string("the setting ") + key + " cannot be read: "), std::string::npos)
          << e.Description();
    }
  }
  // An unbound set takes the control from the settings, so the same error must come through it
  // instead of an empty or default value.
  auto ts = Create<CAMToolSet>(progid::kCAMToolSet);
  EXPECT_THROW(ts->GetPropertyByName("CAM_CNCControl"), com::ComError);
  // Takes the directory away again so that the path is free for a settings file. The checks above
  // are EXPECTs, which do not leave the test early, so a failed one does not skip this step.
  std::filesystem::remove(file);
}

TEST_F(Tools, GetToolSetAddsMissingMachineKeysAndKeepsExistingOnes) {
  auto g = d_->Graphics().Add(7);
  g->SetName("CAM_ToolSet");
  g->SetLayer("CAMCnc");
  // Only two machine keys are preset. They must come back unchanged, while keys left out here,
  // such as CAM_FeedFactor, must appear with their defaults.
  g->SetProperty("CAM_CNCControl", Variant("Mill3"));
  g->SetProperty("CAM_MaxArcAngle", Variant(90.0));
  auto ts = store_->GetToolSet();
  ASSERT_TRUE(ts);
  EXPECT_EQ(ts->GetPropertyByName("CAM_CNCControl"), Variant("Mill3"));
  EXPECT_EQ(ts->GetPropertyByName("CAM_MaxArcAngle"), Variant(90.0));
  EXPECT_EQ(ts->GetPropertyByName("CAM_FeedFactor"), Variant(1.0));
  EXPECT_EQ(ts->GetPropertyByName("#CoordinateOffset3"), Variant("0 0 0"));
  EXPECT_EQ(g->Properties().Count(), 21);  // the keys and "Info"
  // Asking again must add nothing: the count stays at 21 once the missing keys have been filled
  // in.
  EXPECT_EQ(store_->GetToolSet()->GetGraphic()->Properties().Count(), 21);
}

TEST_F(Tools, AddToolSetMakesTheGCodeUnitWithTypedDefaults) {
  // Must come before AddToolSet, because the G-code unit made there takes its units system from
  // this drawing property: 1 here becomes CAM_GCodeUnitsSystem 0 below.
  d_->Properties().Set("$LUNITSYS", Variant(int32_t{1}));
  auto ts = AddToolSet();
  EXPECT_EQ(ts->GetGraphic()->Layer(), "CAMCnc");
  auto unit = store_->GetGCodeUnit();
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->GetPropertyByName("CAM_GCodeDigits"), Variant(int16_t{4}));
  EXPECT_EQ(unit->GetPropertyByName("CAM_GCodeUnitsSystem"), Variant(int16_t{0}));  // inch job
  EXPECT_EQ(unit->GetPropertyByName("CAM_GCodeComment"), Variant(int16_t{1}));
  EXPECT_EQ(unit->GetPropertyByName("CAM_SeqProgramEnd"), Variant(""));
  // The write converts to the type the key already has: the text "3" is stored as a 16-bit number,
  // not as text.
  EXPECT_TRUE(unit->SetPropertyByName("CAM_GCodeDigits", Variant("3")));
  EXPECT_EQ(unit->GetPropertyByName("CAM_GCodeDigits"), Variant(int16_t{3}));
  // The set's name lives in CAM_Name; the graphic keeps the name the store finds it by.
  ts->SetName("Shop");
  EXPECT_EQ(ts->Name(), "Shop");
  EXPECT_EQ(store_->GetToolSet()->Name(), "Shop");
  // Writes that would hide the set or the unit from the store are refused or redirected.
  EXPECT_TRUE(ts->SetPropertyByName("Name", Variant("Cell 2")));
  EXPECT_EQ(store_->GetToolSet()->Name(), "Cell 2");
  EXPECT_EQ(ts->GetPropertyByName("Name"), Variant("Cell 2"));
  EXPECT_THROW(ts->SetPropertyByName("Layer", Variant("0")), com::ComError);
  EXPECT_THROW(unit->SetPropertyByName("Name", Variant("x")), com::ComError);
  // The lower-case spelling is refused as well, so the check on protected names cannot be passed
  // by changing the case.
  EXPECT_THROW(unit->SetPropertyByName("layer", Variant("0")), com::ComError);
  ASSERT_TRUE(store_->GetGCodeUnit());
  // A work offset written under a key of another type is refused.
  EXPECT_THROW(store_->SetWorkCoordOffset("CAM_MaxSpeed", 1, 2, 3), com::ComError);
  EXPECT_EQ(ts->GetPropertyByName("CAM_MaxSpeed"), Variant(10000.0));
  // One undo step takes the set and the unit away.
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(store_->GetToolSet(), nullptr);
  EXPECT_EQ(store_->GetGCodeUnit(), nullptr);
}

TEST_F(Tools, ToolsByIndexIdPositionAndSelection) {
  auto ts = AddToolSet();
  // The index counts from 0, while the position is the tool's number. Index 0 holds position 1,
  // and index 2 is already past the two tools; a bad index gives null, not an error.
  EXPECT_EQ(ts->GetToolByInd(0)->Position(), 1);
  EXPECT_EQ(ts->GetToolByInd(2), nullptr);
  EXPECT_EQ(ts->GetToolByInd(-1), nullptr);
  auto t2 = ts->GetToolByPosition(2);
  EXPECT_EQ(ts->GetToolByID(t2->ID())->Position(), 2);
  EXPECT_EQ(ts->GetSelectedTool()->Position(), 1);  // none marked: the first
  EXPECT_TRUE(ts->SelectToolByID(t2->ID()));
  EXPECT_EQ(ts->GetSelectedTool()->Position(), 2);
  // Selecting one tool also writes 0 to the mark of the other, so the set does not end up with two
  // selected tools.
  EXPECT_EQ(ts->GetToolByInd(0)->GetPropByName("Selected"), Variant(int32_t{0}));
  // A position that no tool has returns false before any mark changes, which is why the second
  // tool is still selected afterwards.
  EXPECT_FALSE(ts->SelectToolByPosition(7));
  EXPECT_EQ(ts->GetSelectedTool()->Position(), 2);
  // A tool number written as text by the palette is stored as a number and still found.
  t2->SetPropByName("ToolNumber", Variant("5"));
  // The position follows the ToolNumber property, so the tool moves from position 2 to 5. Its name
  // does not follow and stays "T2".
  EXPECT_EQ(ts->GetToolByPosition(5)->ID(), t2->ID());
  EXPECT_EQ(t2->Name(), "T2");
  EXPECT_EQ(t2->GetPropByName("Name"), Variant("T2"));
  t2->SetPropByName("CAM_ToolDBTable", Variant("DRILLS"));
  EXPECT_EQ(t2->TableName(), "DRILLS");
}

TEST_F(Tools, RebuildingTheSetKeepsUnknownPropertiesAndIds) {
  auto ts = AddToolSet();
  auto t1 = ts->GetToolByPosition(1);
  t1->SetPropByName("CAM_ToolOrientation", Variant("Face"));
  t1->SetPropByName("EngineOnly", Variant(int32_t{3}));
  Variant names, values;
  // GetPropNames and GetProps fill two arrays of the same length n, where entry i of one belongs
  // to entry i of the other. SetProps later relies on that pairing.
  int32_t n = t1->GetPropNames(names);
  ASSERT_EQ(t1->GetProps(values), n);
  ASSERT_GE(n, 6);
  EXPECT_EQ(names.ArrayRef()[0], Variant("ToolNumber"));
  EXPECT_EQ(names.ArrayRef()[1], Variant("Name"));
  // The store's keys in their order, then the others in the graphic's order.
  auto at = [&](const char* name) {
    const auto& a = names.ArrayRef();
    return std::find(a.begin(), a.end(), Variant(name)) - a.begin();
  };
  EXPECT_LT(at("Diameter"), at("CAM_ToolOrientation"));
  EXPECT_LT(at("CAM_ToolOrientation"), at("Info"));
  EXPECT_EQ(at("EngineOnly"), n - 1);
  EXPECT_EQ(values.ArrayRef()[at("CAM_ToolOrientation")], Variant("Face"));
  // Read before Clear, since the ID is not carried by the property arrays and has to be given to
  // the new tool separately.
  int32_t id = t1->ID();

  ts->Clear();
  EXPECT_EQ(ts->ToolCount(), 0);
  auto fresh = Create<CAMTool>(progid::kCAMTool);
  fresh->Init();
  fresh->SetProps(n, names, values);
  // Works only because Clear has already taken the old tool out: an ID that is still in use is
  // refused, as the end of this test shows.
  fresh->SetID(id);
  ts->AddTool(fresh);
  // Fetched anew through the store, so the checks read what the job holds and not what the local
  // objects remember.
  auto back = store_->GetToolSet()->GetToolByPosition(1);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ID(), id);
  EXPECT_EQ(back->GetPropByName("CAM_ToolOrientation"), Variant("Face"));
  EXPECT_EQ(back->GetPropByName("EngineOnly"), Variant(int32_t{3}));
  EXPECT_EQ(back->GetPropByName("Diameter"), Variant(10.0));
  EXPECT_EQ(back->Name(), "T1");
  // An ID in use is refused; 0 changes nothing.
  EXPECT_THROW(back->SetID(ts->ID()), com::ComError);
  back->SetID(0);
  EXPECT_EQ(back->ID(), id);
}

// Undoing a rebuild step by step: once the new tool is out of the set again but still holds
// the old tool's ID, undoing the clearing is refused and kept for later; the drawing never
// holds one ID twice, so it still saves and opens.
TEST_F(Tools, UndoingARebuiltSetNeverLeavesAnIdTwice) {
  auto ts = AddToolSet();
  int32_t id = ts->GetToolByPosition(1)->ID();
  Variant names, values;
  int32_t n = ts->GetToolByPosition(1)->GetPropNames(names);
  ts->GetToolByPosition(1)->GetProps(values);
  ts->Clear();
  auto fresh = Create<CAMTool>(progid::kCAMTool);
  fresh->Init();
  fresh->SetProps(n, names, values);
  fresh->SetID(id);
  ts->AddTool(fresh);
  ASSERT_TRUE(d_->Undo());  // the tool leaves the set
  // Taken before the refused undo. Comparing the written drawing afterwards shows that the refusal
  // left no half-done change behind.
  const std::string held = host::WriteDrawing(*d_);
  EXPECT_THROW(d_->Undo(), com::ComError);
  EXPECT_EQ(host::WriteDrawing(*d_), held);
  EXPECT_TRUE(d_->CanUndo());
  EXPECT_NO_THROW(host::ReadDrawing(held, "held.kcd"));
}

TEST_F(Tools, SelectedToolOfAnEmptySetIsUnbound) {
  auto ts = Create<CAMToolSet>(progid::kCAMToolSet);
  ts->Init();
  // An empty set yields an unbound tool instead of null, unlike GetToolByInd. Callers can use it
  // directly: properties read as empty, CanDo says false and the ID is 0.
  auto t = ts->GetSelectedTool();
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->GetPropByName("Diameter").IsEmpty());
  EXPECT_FALSE(t->CanDo("Drilling"));
  EXPECT_EQ(t->ID(), 0);
}

TEST_F(Tools, CanDoAnswersFromTheToolKindTable) {
  auto ts = AddToolSet();
  auto tool = ts->GetToolByPosition(1);
  struct Case {
    const char* operation;
    const char* kind;
    bool answer;
  };
  // The table covers allowed and refused pairs, two spellings of the pocket operation, and kinds
  // that differ only in case: "flat end mill" is not "Flat End Mill". An empty kind can do
  // nothing.
  for (const auto& c :
       {Case{"SideMilling", "Flat End Mill", true},
        Case{"SideMilling", "Corner Rounding End Mill", false},
        Case{"Drilling", "Counterbore/Spotface", true}, Case{"PocketMilling", "Twist Drill", false},
        Case{"ChainOffsetMilling", "Ball End Mill", false},
        Case{"TextMilling", "Spot Drill", false}, Case{"LatheDrilling", "Twist Drill", true},
        Case{"LatheDrilling", "Spot Drill", false}, Case{"LathePartOff", "Cut", true},
        Case{"MillingPocket", "Flat End Mill", true}, Case{"PocketMilling", "flat end mill", false},
        Case{"PocketMilling", "", false}}) {
    tool->SetPropByName("CAM_ToolSubType", Variant(c.kind));
    EXPECT_EQ(tool->CanDo(c.operation), c.answer) << c.operation << " / " << c.kind;
  }
  // A known operation that the tool cannot do is an ordinary false and shows no message box.
  EXPECT_TRUE(sink_->Boxes().empty());
  // An unbound tool answers false before the operation name matters, so even an unknown name stays
  // quiet. The same name on a bound tool brings up one box below.
  EXPECT_FALSE(Create<CAMTool>(progid::kCAMTool)->CanDo("Sawing"));
  EXPECT_TRUE(sink_->Boxes().empty());
  tool->SetPropByName("CAM_ToolSubType", Variant("Flat End Mill"));
  EXPECT_FALSE(tool->CanDo("Sawing"));
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(sink_->Boxes()[0].request.title, "NcJobStore.CAMTool_CanDo");
}

TEST_F(Tools, BindingRefusesGraphicsOfAnotherKind) {
  // The same argument makes a graphic that the store accepts as a tool set once it has the right
  // name and layer. Here both are missing, so the kind of graphic alone must not be enough.
  auto plain = d_->Graphics().Add(7);
  EXPECT_THROW(Create<CAMTool>(progid::kCAMTool)->Init(plain), com::ComError);
  EXPECT_THROW(Create<CAMPart>(progid::kCAMPart)->Init(plain), com::ComError);
  EXPECT_THROW(Create<CAMBlockSet>(progid::kCAMBlockSet)->Init(plain), com::ComError);
  EXPECT_THROW(Create<CAMToolSet>(progid::kCAMToolSet)->Init(plain), com::ComError);
}

// Makes C++ streams that follow the global locale write 1.5 as "1,5", whether or not the system
// has a German locale installed.
class NumpunctComma : public std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST_F(Tools, WorkOffsetsRoundTripWithAPointWhateverTheLocale) {
  auto ts = AddToolSet();
  // Copied into a string because the pointer from setlocale may become invalid at the next call to
  // it.
  std::string oldC = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where it is installed
  // The facet is created with a reference count of 0, so the locale owns it and deletes it;
  // nothing here has to free it.
  std::locale oldCpp = std::locale::global(std::locale(std::locale(), new NumpunctComma));
  // The result is kept and asserted only after both locales are restored. A failing ASSERT returns
  // at once and would leave the comma in force for the tests that follow.
  bool set = store_->SetWorkCoordOffset("#CoordinateOffset2", 1.5, -2.25, 0.1);
  // The C++ locale goes back first, because installing a named one also resets the C locale; the
  // saved LC_NUMERIC value is therefore put back after it.
  std::locale::global(oldCpp);
  std::setlocale(LC_NUMERIC, oldC.c_str());
  ASSERT_TRUE(set);
  EXPECT_EQ(ts->GetPropertyByName("#CoordinateOffset2"), Variant("1.5 -2.25 0.1"));
  double x, y, z;
  // Another store object reads the offset, so the value has to come from the drawing and not from
  // anything the first store keeps.
  ASSERT_TRUE(NewStore()->GetWorkCoordOffset("#CoordinateOffset2", x, y, z));
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, -2.25);
  EXPECT_EQ(z, 0.1);

  // An offset whose key is missing reads as three zeros and still counts as success.
  ts->GetGraphic()->Properties().Remove("#CoordinateOffset5");
  ASSERT_TRUE(store_->GetWorkCoordOffset("#CoordinateOffset5", x, y, z));
  EXPECT_EQ(std::tuple(x, y, z), std::tuple(0.0, 0.0, 0.0));
  // Numbers left out at the end count as zero, so "7" reads as 7, 0, 0.
  ts->SetPropertyByName("#CoordinateOffset3", Variant("7"));
  ASSERT_TRUE(store_->GetWorkCoordOffset("#CoordinateOffset3", x, y, z));
  EXPECT_EQ(std::tuple(x, y, z), std::tuple(7.0, 0.0, 0.0));

  // A comma is not taken as a decimal point. Text that does not parse raises an error naming the
  // key, and the text itself stays as it was for the user to correct.
  ts->SetPropertyByName("#CoordinateOffset2", Variant("1,5 x"));
  try {
    store_->GetWorkCoordOffset("#CoordinateOffset2", x, y, z);
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_NE(e.Description().find("#CoordinateOffset2"), std::string::npos);
  }
  EXPECT_EQ(ts->GetPropertyByName("#CoordinateOffset2"), Variant("1,5 x"));
}

TEST_F(Tools, WorkOffsetsWithoutAToolSet) {
  // Starting at 1 proves that the call really writes the zeros.
  double x = 1, y = 1, z = 1;
  EXPECT_TRUE(store_->GetWorkCoordOffset("#CoordinateOffset1", x, y, z));
  EXPECT_EQ(std::tuple(x, y, z), std::tuple(0.0, 0.0, 0.0));
  // Reading has a sensible default without a tool set, but a write has nowhere to go: it throws
  // and does not quietly make a set.
  EXPECT_THROW(store_->SetWorkCoordOffset("#CoordinateOffset1", 1, 2, 3), com::ComError);
  EXPECT_EQ(d_->Graphics().Count(), 0);
}

TEST_F(Tools, WorkOffsetNamesComeFromTheGenerator) {
  // No generator is registered yet, so the error must name the ProgID that could not be created.
  // The fake is registered only after this check.
  try {
    store_->GetPropertyByName("CAM_WorkCoordOffsets");
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_NE(e.Description().find("CAM.GCGenerator.1"), std::string::npos);
  }
  com::ObjectFactory::ScopedRegistration reg(kGCGeneratorProgId, kGCGeneratorClsid,
                                             [] { return std::make_shared<FakeGenerator>(); });
  Variant names = store_->GetPropertyByName("CAM_WorkCoordOffsets");
  ASSERT_TRUE(names.IsArray());
  ASSERT_EQ(names.ArrayRef().size(), 6u);
  EXPECT_EQ(names.ArrayRef()[0], Variant("G54:#CoordinateOffset1"));
  EXPECT_EQ(names.ArrayRef()[5], Variant("G59:#CoordinateOffset6"));
  // The list belongs to the generator, so writing it is turned down with false, even when the very
  // same names are handed back.
  EXPECT_FALSE(store_->SetPropertyByName("CAM_WorkCoordOffsets", names));
}

TEST_F(Tools, StockMaterialsAreReadByFieldName) {
  for (bool reversed : {false, true}) {
    // The registration ends with each pass of the loop. After the last one no database is
    // registered, which the failing call further down depends on.
    com::ObjectFactory::ScopedRegistration reg(
        kToolDbProgId, kToolDbClsid, [reversed] { return std::make_shared<FakeToolDb>(reversed); });
    Variant names, lo, hi, def;
    ASSERT_EQ(store_->GetPartMaterialsList(names, lo, hi, def), 3);
    EXPECT_EQ(names, Texts({"Steel", "Aluminium", "Brass"}));
    EXPECT_EQ(lo, Variant(std::vector<Variant>{Variant(100.0), Variant(20.0), Variant(50.0)}));
    EXPECT_EQ(hi, Variant(std::vector<Variant>{Variant(200.0), Variant(90.0), Variant(120.0)}));
    EXPECT_EQ(def, Variant(std::vector<Variant>{Variant(150.0), Variant(60.0), Variant(80.0)}));
  }
  Variant names, lo, hi, def;
  try {
    store_->GetPartMaterialsList(names, lo, hi, def);
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_NE(e.Description().find("NcToolDb.NcToolDbObj.1"), std::string::npos);
  }
  // Even when the call throws, the outputs are empty arrays and not empty Variants, so a caller
  // can still loop over them.
  EXPECT_TRUE(names.IsArray() && names.ArrayRef().empty());
  EXPECT_TRUE(def.IsArray() && def.ArrayRef().empty());
}

TEST_F(Tools, StoreLevelControlKeysWriteTheToolSet) {
  EXPECT_FALSE(store_->SetPropertyByName("CAM_CNCControl", Variant("Haas")));  // no tool set
  auto ts = AddToolSet();
  // A boolean is refused for the control kind, while the text "1" is converted to the number 1.
  EXPECT_TRUE(store_->SetPropertyByName("CAM_CNCControlKind", Variant(true)) == false);
  EXPECT_TRUE(store_->SetPropertyByName("CAM_CNCControlKind", Variant("1")));
  EXPECT_EQ(ts->GetPropertyByName("CAM_CNCControlKind"), Variant(int32_t{1}));
  EXPECT_TRUE(store_->SetPropertyByName("CAM_CNCControl", Variant("Haas")));
  EXPECT_EQ(store_->GetPropertyByName("CAM_CNCControl"), Variant("Haas"));
  EXPECT_EQ(store_->GetPropertyByName("CAM_RenderType"), Variant("OpenGL"));
  EXPECT_TRUE(store_->SetPropertyByName("CAM_RenderMode", Variant("Flat")));
  EXPECT_EQ(store_->GetPropertyByName("CAM_RenderMode"), Variant("Flat"));
}

}  // namespace
}  // namespace jobstore::testing

namespace jobstore::testing {
namespace {

TEST_F(Tools, MakingAndDroppingStoreObjectsLeavesTheDrawingAsItWas) {
  AddPart();
  d_->GraphicSets().Add("CAMBlockSets");  // a new operation makes the set when missing
  std::string before = host::testing::Snapshot(*d_);
  {
    auto ts = Create<CAMToolSet>(progid::kCAMToolSet);
    ts->Init();
    EXPECT_EQ(ts->GetPropertyByName("CAM_CNCControlKind"), Variant(int32_t{0}));
    ts->AddTool(NewTool(1, "Flat End Mill", 10));
    auto part = Create<CAMPart>(progid::kCAMPart);
    part->Init();
    part->Init();  // a second new graphic replaces the first, which goes
    auto op = Create<CAMBlockSet>(progid::kCAMBlockSet);
    op->Init();
    auto tool = Create<CAMTool>(progid::kCAMTool);
    tool->Init();
    // Shows that the objects do change the drawing while they live; without this the comparison
    // after the block could pass without proving anything.
    EXPECT_NE(host::testing::Snapshot(*d_), before);
  }
  // The objects are gone at the end of the block, and the graphics they made but never added to
  // the job must go with them.
  EXPECT_EQ(host::testing::Snapshot(*d_), before);

  // What joined the job, or what someone else still holds, stays.
  GraphicPtr held;
  {
    auto op = Create<CAMBlockSet>(progid::kCAMBlockSet);
    op->Init();
    // This second reference outlives the operation object, so the graphic must not be removed when
    // that object is dropped.
    held = op->GetGraphic();
    auto ts = Create<CAMToolSet>(progid::kCAMToolSet);
    ts->Init();
    store_->AddToolSet(ts);
  }
  EXPECT_TRUE(held->InDrawing());
  EXPECT_TRUE(store_->GetToolSet());
  auto rebound = Create<CAMBlockSet>(progid::kCAMBlockSet);
  rebound->Init(held);
  // Lets go of the test's own reference, so the graphic now depends on the rebound operation,
  // which must still be able to join the job.
  held.reset();
  EXPECT_TRUE(store_->InsertBlockSet(rebound));
  EXPECT_EQ(store_->GetBlockSetsCount(), 1);
}

}  // namespace
}  // namespace jobstore::testing
