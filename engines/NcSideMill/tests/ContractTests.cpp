// The engine contract: creation, the engine table, by-name calls, UseUndo, texts.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "CAMProps.h"
#include "EngineFixture.h"
#include "Lingo.h"
#include "OperationEngine.h"

namespace sidemill::testing {
namespace {

using com::Variant;

TEST(EngineTable, HoldsTheSixteenOperationTypesJoinedWithTheirProgIds) {
  const auto rows = engines::EngineTable();
  // The size is asserted first, then compared with the separate list of operation types, so a type
  // added to just one of them fails here.
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(camprops::OperationTypes().size(), rows.size());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.operationType);
    const auto* type = camprops::FindOperationType(row.operationType);
    ASSERT_NE(type, nullptr);
    // Compares addresses, not contents: FindEngine must return the very row that EngineTable
    // exposes, so both have to work on the same storage.
    EXPECT_EQ(engines::FindEngine(row.operationType), &row);
    // Every engine's ProgID names its class after the component.
    EXPECT_TRUE(std::string(type->engineProgId).ends_with(std::string(".") + row.className));
    EXPECT_EQ(std::string(row.doMethod).substr(0, 2), "Do");
    const auto members = engines::EngineMembers(row);
    // The property has to be listed twice, once for reading and once for writing.
    EXPECT_NE(std::find(members.begin(), members.end(), "UseUndo get"), members.end());
    EXPECT_NE(std::find(members.begin(), members.end(), "UseUndo let"), members.end());
    // removedBody is a C string that is empty for an operation without such a method. It is
    // dereferenced here, so a row must not leave it null.
    if (*row.removedBody) {
      EXPECT_NE(std::find(members.begin(), members.end(), row.removedBody), members.end());
    }
  }
  EXPECT_EQ(engines::EngineProgId("SideMilling"), "NcSideMill.MillSide");
  // Two names lead to the same row, but the lookup is case-sensitive, as the next line shows.
  EXPECT_EQ(engines::FindEngine("MillingSide"), engines::FindEngine("SideMilling"));
  EXPECT_EQ(engines::FindEngine("sidemilling"), nullptr);
  EXPECT_EQ(engines::EngineMembers(*engines::FindEngine("ToolMoving")).size(), 15u);
  EXPECT_STREQ(engines::FindEngineByClass("MillSide")->doMethod, "DoMillSide");
}

class ContractTest : public EngineTest {};

TEST_F(ContractTest, FactoryCreatesTheEngineByProgIdAndClassId) {
  auto& factory = com::ObjectFactory::Instance();
  // The literal is a class id in lower case, so the factory has to accept that spelling besides
  // the two constants.
  for (const char* name : {kProgId, kClsid, "{3a4fd419-52f7-441e-a1e9-a7be83f1142b}"}) {
    SCOPED_TRACE(name);
    auto obj = factory.Create(name);
    auto engine = std::dynamic_pointer_cast<engines::OperationEngine>(obj);
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->ClassName(), "NcSideMill.MillSide");
  }
}

TEST_F(ContractTest, MembersAnswerByName) {
  // Held as the base type on purpose, so every call below goes through the by-name dispatch
  // instead of the C++ methods.
  std::shared_ptr<com::Object> engine = NewEngine();
  EXPECT_EQ(engine->Call("SetParameter", {Variant("Feed"), Variant(99.0)}), Variant(true));
  EXPECT_EQ(engine->Call("GetParameter", {Variant("Feed")}), Variant(99.0));
  // Member names ignore case, and an unknown parameter name is answered with false, not with an
  // exception.
  EXPECT_EQ(engine->Call("setparameter", {Variant("Nope"), Variant(1.0)}), Variant(false));

  auto rect = host::testing::AddRectangle(d_->Graphics(), 0, 0, 100, 60);
  auto set = SetOf({rect});
  Variant bsv =
      engine->Call("CreateBlockSet", {Variant(std::static_pointer_cast<com::Object>(set))});
  // The block set travels inside a Variant as a plain object and must convert back to its own
  // type.
  auto bs = bsv.ToObjectAs<jobstore::CAMBlockSet>();
  ASSERT_TRUE(bs);
  EXPECT_EQ(engine->Call("SetParameters", {bsv}), Variant(true));
  // The computation has no trajectory builder yet: each call answers false.
  EXPECT_EQ(engine->Call("DoMillSide", {bsv}), Variant(false));
  EXPECT_EQ(engine->Call("UpdateBlockSet", {bsv, Variant(true)}), Variant(false));
  EXPECT_TRUE(engine->Call("RemovedBodySide", {bsv}).IsEmpty());
  engine->Put("UseUndo", Variant(false));
  EXPECT_EQ(engine->Get("UseUndo"), Variant(false));
  // A member belonging to another operation throws, and so does a call without its arguments. This
  // differs from a computation that fails, which answers false.
  EXPECT_THROW(engine->Call("DoMillPocket", {bsv}), com::ComError);
  EXPECT_THROW(engine->Call("AddBodyToPart", {bsv}), com::ComError);
  EXPECT_THROW(engine->Call("UpdateBlockSet", {}), com::ComError);
}

TEST_F(ContractTest, StoreRegeneratesThroughTheEngineByName) {
  auto engine = NewEngine();
  auto rect = host::testing::AddRectangle(d_->Graphics(), 0, 0, 100, 60);
  auto bs = MakeBlockSet(*engine, {rect});
  // The update below starts from the block set and reaches the engine through the store, so the
  // set has to be inserted first.
  ASSERT_TRUE(store_->InsertBlockSet(bs));
  sink_->Clear();
  // The store finds the engine through the table and calls UseUndo and UpdateBlockSet by
  // name; the engine computes the toolpath without a word.
  EXPECT_TRUE(bs->Update(true, false));
  EXPECT_TRUE(Texts().empty());
  auto trajectory = bs->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(trajectory);
  EXPECT_GT(trajectory->Graphics().Count(), 0);
}

TEST_F(ContractTest, UseUndoConvertsLikeABoolean) {
  auto engine = NewEngine();
  EXPECT_EQ(engine->GetUseUndo(), Variant(true));
  struct Case {
    Variant value;
    bool expected;
  };
  // Any non-zero integer counts as true and an empty Variant as false. The value reads back as a
  // Boolean: 5 returns as true, not as 5.
  for (const auto& c :
       {Case{Variant(int32_t{0}), false}, Case{Variant(int32_t{5}), true},
        Case{Variant(false), false}, Case{Variant(true), true}, Case{Variant(), false}}) {
    engine->SetUseUndo(c.value);
    EXPECT_EQ(engine->GetUseUndo(), Variant(c.expected));
  }
  // The loop ends on false, so true is set again. Otherwise a failed conversion that wrongly
  // stored false would go unnoticed.
  engine->SetUseUndo(Variant(true));
  EXPECT_THROW(engine->SetUseUndo(Variant("abc")), com::ComError);
  EXPECT_EQ(engine->GetUseUndo(), Variant(true));
}

TEST_F(ContractTest, CreationNeedsTheStoreAndTheHostApplication) {
  {
    // The registration replaces the real one until the end of its block. Its creator returns null,
    // which stands for a component that cannot be created.
    com::ObjectFactory::ScopedRegistration noStore(jobstore::progid::kNcJobStore, "",
                                                   [] { return nullptr; });
    EXPECT_THROW(NewEngine(), com::ComError);
  }
  {
    com::ObjectFactory::ScopedRegistration noApp(kHostApplicationProgId, "",
                                                 [] { return nullptr; });
    EXPECT_THROW(NewEngine(), com::ComError);
  }
  {
    com::ObjectFactory::ScopedRegistration noGraphic(kHostGraphicProgId, "",
                                                     [] { return nullptr; });
    // The scratch graphic is optional, unlike the store and the application: the engine is still
    // created, only without it.
    auto engine = NewEngine();
    EXPECT_FALSE(engine->ScratchGraphic());
  }
  // With all three scopes closed the real registrations are back, so creation succeeds in full.
  EXPECT_TRUE(NewEngine()->ScratchGraphic());
}

TEST_F(ContractTest, TwoEnginesKeepTheirOwnParametersAndTool) {
  auto a = NewEngine();
  auto b = NewEngine();
  EXPECT_TRUE(a->SetParameter("Diameter", Variant(6.0)));
  EXPECT_EQ(a->GetParameter("Diameter"), Variant(6.0));
  // 12 is the diameter a new engine starts with, untouched by the change made in `a`.
  EXPECT_EQ(b->GetParameter("Diameter"), Variant(12.0));
  // The tool one engine reads becomes its diameter, not the other's.
  auto bs = MakeBlockSet(*a, {host::testing::AddRectangle(d_->Graphics(), 0, 0, 10, 10)}, 1);
  ASSERT_TRUE(bs);
  ASSERT_TRUE(a->ReadToolData(*bs));
  // The diameter read from the tool replaces the 6 set by hand.
  EXPECT_EQ(a->GetParameter("Diameter"), Variant(10.0));
  EXPECT_EQ(b->GetParameter("Diameter"), Variant(12.0));
}

TEST(Texts, BuiltInTableAndLanguageFile) {
  // These tests use no fixture, so the component has to be registered here.
  RegisterNcSideMill(com::ObjectFactory::Instance());
  EXPECT_EQ(LoadLangString(105), "Please, check parameters.");
  EXPECT_EQ(LoadLangString(107), "Rapid Z Plane must not be below Clear Z Plane.");
  EXPECT_EQ(LoadLangString(9999), "");

  // The process id keeps test runs that happen at the same time out of each other's directory.
  const auto home =
      std::filesystem::temp_directory_path() / ("kcam-sidemill-home-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home / "Lang");
  // The temporary stream is destroyed at the end of this statement, which writes and closes the
  // file before it is loaded.
  std::ofstream(home / "Lang" / "NcSideMill.lng") << "105=Bitte Parameter pruefen.\n";
  // Copied into a string because the setenv call below may invalidate the pointer that getenv
  // returned.
  const std::string old = std::getenv("KCAM_HOME") ? std::getenv("KCAM_HOME") : "";
  ::setenv("KCAM_HOME", home.c_str(), 1);
  lingo::ReloadLanguageFiles();
  EXPECT_EQ(LoadLangString(105), "Bitte Parameter pruefen.");
  // The language file replaces only the ids it contains: 105 is translated, while 104 keeps its
  // built-in text.
  EXPECT_EQ(LoadLangString(104), "Rapid Z Plane must be more than Material Z Top.");
  ::setenv("KCAM_HOME", old.c_str(), 1);
  // Loaded again after the variable is restored, so the translated text does not leak into later
  // tests.
  lingo::ReloadLanguageFiles();
  std::filesystem::remove_all(home);
  EXPECT_EQ(LoadLangString(105), "Please, check parameters.");
}

TEST(Texts, DegToRadUsesTheEnginesPi) {
  // The engine's constant stops after 14 decimals and so differs from M_PI by about 3e-15. The
  // comparison is exact, so switching to M_PI would fail here.
  EXPECT_EQ(DegToRad(180), 3.14159265358979);
  EXPECT_NE(DegToRad(180), M_PI);
  EXPECT_EQ(DegToRad(360), 2 * 3.14159265358979);
}

// Records each call as "name:first argument" and returns an empty Variant, so it never supplies an
// object.
class FakeApplication : public com::Object {
 public:
  // Expects at least one argument, since at(0) throws on an empty list.
  Variant Invoke(std::string_view name, com::InvokeKind, std::vector<Variant>& args) override {
    calls.push_back(std::string(name) + ":" + args.at(0).ToString());
    return {};
  }
  std::vector<std::string> calls;
};

TEST(Texts, CreateHostObjectFallsBackToTheFactory) {
  auto made = std::make_shared<com::Object>();
  // The creator hands out the same instance every time, which lets the checks compare pointers to
  // see that the factory was used.
  com::ObjectFactory::ScopedRegistration reg("Test.Thing.1", "", [made] { return made; });
  auto app = std::make_shared<FakeApplication>();
  EXPECT_EQ(CreateHostObject(app, "Test.Thing.1"), made);
  // The application is asked first, and exactly once, before the factory steps in.
  EXPECT_EQ(app->calls, std::vector<std::string>{"CreateObject:Test.Thing.1"});
  // When neither source knows the name the result is null, with no exception. A null application
  // goes straight to the factory.
  EXPECT_EQ(CreateHostObject(app, "Test.Missing.1"), nullptr);
  EXPECT_EQ(CreateHostObject(nullptr, "Test.Thing.1"), made);
}

}  // namespace
}  // namespace sidemill::testing
