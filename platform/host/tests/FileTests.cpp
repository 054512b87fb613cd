/*
 * Builds drawings in memory, saves them to text or to a file, reads them back and compares the two
 * sides. RichDrawing supplies the content for the round trip, the dump comparison, the older-file
 * test and the truncated input, so a field added there is covered in several places at once. Tests
 * that touch the disk work in a directory that TempDir makes and removes around each of them.
 * Refused input and refused saves must raise ComError with a message naming the place, and must
 * leave the file on disk and the open drawings as they were.
 */
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Application.h"
#include "Curves.h"
#include "DrawingJson.h"
#include "Files.h"
#include "HostBuilders.h"
#include "ObjectFactory.h"

using namespace host;
using host::testing::Snapshot;

namespace fs = std::filesystem;

namespace {

// A server that only records that it was asked to tie; enough for saved tie sets.
struct QuietTie : com::Object, IWrenfieldSmartTieServer {
  bool Initialize(const std::shared_ptr<TieMethod>&) override { return true; }
  bool UpdateTie(const std::shared_ptr<Drawing>&, int32_t, int32_t) override { return false; }
  bool AddTie(const std::shared_ptr<Drawing>& d, int32_t s, int32_t o, int32_t) override {
    // One record of mixed types, wrapped below in an array of records. After a reopen the value
    // -2.25 is therefore found at [0][2] of the tie's data.
    std::vector<com::Variant> record{true, 1.5, -2.25, 0.0, 12.0};
    d->TieSets().Item(s, o)->Add("Test.QuietTie", 1.0, com::Variant(std::vector<com::Variant>{record}));
    return true;
  }
  bool DeleteTie(const std::shared_ptr<Drawing>&, int32_t, int32_t, const GraphicPtr&) override { return false; }
};

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID and the test's name together keep tests that run at the same time in separate
    // processes out of each other's directory.
    dir_ = fs::temp_directory_path() / ("kcam-host-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// A drawing with every kind of content the file keeps.
std::shared_ptr<Drawing> RichDrawing() {
  auto d = Drawing::Create();
  d->Properties().Set("$LUNITSYS", int16_t{2});
  d->Properties().Set("LinearUnitName", "mm");
  d->Properties().Set("TileMode", int16_t{1});
  d->Layers().Add("CAMContours", true, true);
  d->Layers().Add("CAMHideContours", false, false);
  host::testing::PolylineBuilder poly(d->Graphics(), "CAMContours");
  // Gives six vertices: the start, (10, 0), two arc control vertices at indexes 2 and 3, the arc's
  // end (10, 4) and (0, 4). Close adds no vertex but sets the closed state.
  poly.MoveTo(0, 0).LineTo(10, 0).ArcTo(10, 4, 10, 2, true).LineTo(0, 4).Close();
  auto pl = poly.Graphic();
  // Empty and Null are different variant types, so the file has to tell them apart.
  pl->SetProperty("Empty", com::Variant());
  pl->SetProperty("Null", com::Variant::Null());
  pl->SetProperty("Bool", true);
  pl->SetProperty("I2", int16_t{-7});
  pl->SetProperty("I4", int32_t{123456789});
  // The narrow and unsigned kinds at the ends of their ranges.
  pl->SetProperty("I1", int8_t{-128});
  pl->SetProperty("UI1", uint8_t{255});
  pl->SetProperty("UI2", uint16_t{65535});
  pl->SetProperty("UI4", uint32_t{4294967295u});
  // This sum is 0.30000000000000004 and not 0.3, so a writer that rounds to fewer digits would
  // fail the exact comparison.
  pl->SetProperty("R8", 0.1 + 0.2);
  pl->SetProperty("Date", com::Variant::Date(45000.25));
  pl->SetProperty("Str", "Ünïcode \"quoted\"\n");
  pl->SetProperty("Array", std::vector<com::Variant>{int16_t{1}, "two", std::vector<com::Variant>{3.0}});
  pl->SetProperty("Huge", 1e308);
  // JSON has no number for infinity, so this value needs a form of its own in the file.
  pl->SetProperty("Inf", std::numeric_limits<double>::infinity());
  pl->SetPenColor(0x00FF00);
  pl->SetPenWidth(0.02);
  pl->SetReferenceVertex(Point3{1, 2, 0});
  auto circle = host::testing::AddCircle(d->Graphics(), 5, 5, 2);
  // The rotation gives matrix entries with no short decimal form; they are compared exactly after
  // the reopen.
  circle->SetMatrix(Matrix4::Rotation(0.5, {0, 0, 1}, {0, 0, 0}));
  circle->SetVisible(false);
  circle->SetExcluded(true);
  host::testing::AddArc(d->Graphics(), 0, 0, 3, 0, 1.5);
  host::testing::AddText(d->Graphics(), "KCAM", 1, 1, 5);
  auto part = host::testing::AddPartWithStock(*d, "Plate", 0, 0, 100, 50, -10, 0);
  auto op = d->Graphics().Add("CAM.Operation");
  auto traj = op->Graphics().Add(11);
  traj->SetName("Trajectory");
  // A deleted graphic is still part of the drawing's content and has to come back with its mark,
  // here two levels down.
  traj->Graphics().Add("WFW50Polyline")->SetDeleted(true);
  d->AddFreeGraphic("WFW50Polyline")->SetName("Loose");
  d->GraphicSets().Add("CAMBlockSets")->AddGraphic(op);
  d->ActiveView()->SetWindow(640, 480, 0.25);
  // The registration ends with this function. The drawing is saved and read later without the
  // server, so its ties must come back from their saved records alone.
  com::ObjectFactory::ScopedRegistration reg("Test.QuietTie", "", [] { return std::make_shared<QuietTie>(); });
  d->TieSets().Add("Test.QuietTie", pl, op);
  return d;
}

TEST_F(TempDir, RoundTripKeepsEveryFieldAndType) {
  auto d = RichDrawing();
  fs::path file = dir_ / "rich.kcd";
  d->Save(file);
  auto back = OpenDrawing(file);
  // Covers the whole drawing in one comparison, but both sides pass through the same host code;
  // hence the direct checks that follow.
  EXPECT_EQ(Snapshot(*back), Snapshot(*d));
  // A few fields checked directly, so a fault shared by writer and reader shows.
  auto pl = back->Graphics().Item(0);
  EXPECT_EQ(pl->TypeName(), "WFW50Polyline");
  EXPECT_EQ(pl->Layer(), "CAMContours");
  EXPECT_TRUE(pl->Closed());
  ASSERT_EQ(pl->Vertices().Count(), 6);
  EXPECT_TRUE(pl->Vertices().Item(2)->ArcControl());
  EXPECT_TRUE(pl->Vertices().Item(3)->ArcControl());
  EXPECT_FALSE(pl->Vertices().Item(0)->PenDown());
  // Checks the type as well as the value elsewhere, since a small number could come back as a
  // wider integer and still look right.
  EXPECT_EQ(pl->GetProperty("I2").Type(), com::VarType::I2);
  EXPECT_EQ(pl->GetProperty("I1"), com::Variant(int8_t{-128}));
  EXPECT_EQ(pl->GetProperty("UI1"), com::Variant(uint8_t{255}));
  EXPECT_EQ(pl->GetProperty("UI2"), com::Variant(uint16_t{65535}));
  EXPECT_EQ(pl->GetProperty("UI4"), com::Variant(uint32_t{4294967295u}));
  EXPECT_EQ(pl->GetProperty("Date").Type(), com::VarType::Date);
  EXPECT_EQ(pl->GetProperty("R8"), com::Variant(0.1 + 0.2));
  EXPECT_TRUE(pl->GetProperty("Null").IsNull());
  // RichDrawing never sets "Info": a graphic has it from the start, ahead of the first property
  // set by hand, which is "Empty".
  EXPECT_EQ(pl->Properties().Item(0)->Name(), "Info");
  EXPECT_EQ(pl->Properties().Item(1)->Name(), "Empty");
  EXPECT_EQ(pl->GetProperty("Array").ArrayRef()[2].ArrayRef()[0], com::Variant(3.0));
  EXPECT_EQ(*pl->ReferenceVertex(), (Point3{1, 2, 0}));
  // Exact equality, without a tolerance: the doubles must survive the text bit for bit.
  EXPECT_EQ(back->Graphics().Item(1)->Matrix(), d->Graphics().Item(1)->Matrix());
  EXPECT_TRUE(back->Graphics().Item(1)->Excluded());
  EXPECT_FALSE(back->Graphics().Item(1)->Visible());
  EXPECT_FALSE(back->Layers().Item("CAMHideContours")->Visible());
  auto op = back->GraphicSets().Item("CAMBlockSets")->Item(0);
  EXPECT_EQ(op->TypeName(), "CAM.Operation");
  EXPECT_EQ(op->Graphics().Item("Trajectory")->KindCode(), 11);
  auto ties = back->TieSets().Item(pl->ID(), op->ID());
  ASSERT_NE(ties, nullptr);
  EXPECT_EQ(ties->Item(0)->Data().ArrayRef()[0].ArrayRef()[2], com::Variant(-2.25));
  EXPECT_EQ(back->FreeGraphics().size(), 1u);
  EXPECT_EQ(back->Properties().Value("TileMode").Type(), com::VarType::I2);
  // New graphics in the reopened drawing do not reuse IDs.
  EXPECT_GE(back->Graphics().Add("ARC")->ID(), d->NextID());
  // The file is JSON with a format version.
  auto json = nlohmann::json::parse(files::ReadFile(file));
  EXPECT_EQ(json["version"], kDrawingFormatVersion);
  EXPECT_EQ(json["format"], "kcam-drawing");
}

// The file is written piece by piece, graphic by graphic, yet lays out as the whole
// document dumped at once, so files stay the same byte for byte; with lists empty too.
TEST_F(TempDir, AFileWrittenPieceByPieceIsTheWholeDocumentsDump) {
  auto rich = RichDrawing();
  host::testing::AddCircle(rich->Graphics(), 1, 2, 3)->SetDeleted(true);
  // The rich drawing fills the lists and the new one leaves them empty, since an empty list is
  // laid out differently from a filled one.
  for (const auto& d : {rich, Drawing::Create()}) {
    fs::path file = dir_ / "dump.kcd";
    d->Save(file);
    const std::string text = files::ReadFile(file);
    // The JSON library keeps an object's members sorted by name, and dump(1) indents by one space.
    // The writer must therefore emit its members in that order, with the same number format and a
    // final line break, or this comparison fails.
    EXPECT_EQ(text, nlohmann::json::parse(text).dump(1) + "\n");
    EXPECT_EQ(text, WriteDrawing(*d));
  }
}

TEST_F(TempDir, TransientStateIsNotSaved) {
  auto d = Drawing::Create();
  auto g = d->Graphics().Add("ARC");
  d->SetHighlight(g);
  d->Selection().AddGraphic(g);
  // A set from CreateGraphicSet is a working set outside the drawing's named list, which is why
  // the count after reading is 0 although the set held a graphic.
  auto temp = d->CreateGraphicSet();
  temp->AddGraphic(g);
  auto back = ReadDrawing(WriteDrawing(*d), "mem");
  EXPECT_EQ(back->Highlight(), nullptr);
  EXPECT_EQ(back->Selection().Count(), 0);
  EXPECT_EQ(back->GraphicSets().Count(), 0);
}

TEST_F(TempDir, ObjectsCannotBeSavedAndTheOldFileStays) {
  auto d = Drawing::Create();
  fs::path file = dir_ / "keep.kcd";
  d->Save(file);
  std::string before = files::ReadFile(file);
  // A live object has no form in the file. The save has to fail with an error that names both the
  // file and the property, so that the user can find the cause.
  d->Graphics().Add("ARC")->SetProperty("Obj", std::make_shared<com::Object>());
  try {
    d->Save(file);
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_NE(std::string(e.what()).find("keep.kcd"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("\"Obj\""), std::string::npos) << e.what();
  }
  // The file must be byte for byte the earlier one, so a save may not start overwriting it before
  // the whole text is known to be writable.
  EXPECT_EQ(files::ReadFile(file), before);
}

// A drawing whose file would pass the largest size a drawing is opened from is not saved:
// the old file stays whole and no temporary is left, instead of a file that cannot be
// opened again.
TEST_F(TempDir, ADrawingTooLargeToOpenAgainIsNotSavedAndTheOldFileStays) {
  auto d = Drawing::Create();
  fs::path file = dir_ / "keep.kcd";
  d->Save(file);
  const std::string before = files::ReadFile(file);
  // The limit is set relative to the empty drawing, with 2000 bytes to spare, so the test does not
  // depend on the real limit or need a huge drawing. The hundred vertices then go past it, and the
  // ASSERT_GT confirms that before the save is tried.
  const size_t largest = before.size() + 2000;
  auto line = d->Graphics().Add("WFW50Polyline");
  for (int i = 0; i < 100; ++i) line->Vertices().Add(i, i % 7, 0);
  ASSERT_GT(WriteDrawing(*d).size(), largest);
  try {
    d->Save(file, largest);
    FAIL() << "saved";
  } catch (const com::ComError& e) {
    EXPECT_NE(std::string(e.what()).find("keep.kcd"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("can be opened from"), std::string::npos) << e.what();
  }
  EXPECT_EQ(files::ReadFile(file), before);
  // A failed save must leave the drawing marked as changed; otherwise it could be closed without a
  // prompt and the work lost.
  EXPECT_TRUE(d->Modified());
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  // Just keep.kcd may be in the directory. The loop counts entries of any name, so it needs no
  // knowledge of how a temporary is called.
  EXPECT_EQ(entries, 1) << "a temporary was left";
  // Within the size the same drawing saves and opens again.
  d->Save(file, WriteDrawing(*d).size());
  EXPECT_EQ(OpenDrawing(file)->Graphics().Count(), 1);
}

// A file written before the narrow and unsigned kinds existed reads as it did, and those
// kinds written by hand read back with their own types.
TEST_F(TempDir, IntegerKindsOfEveryFileFormReadBack) {
  fs::path file = dir_ / "kinds.kcd";
  {
    // The inner block closes the stream, so the text is on disk before the drawing is opened.
    std::ofstream out(file, std::ios::binary);
    out << R"({"format":"kcam-drawing","version":1,"properties":[)"
           R"({"n":"A","t":"i2","v":-7},{"n":"B","t":"i4","v":-2147483648},)"
           R"({"n":"C","t":"i1","v":-1},{"n":"D","t":"ui1","v":200},)"
           R"({"n":"E","t":"ui2","v":40000},{"n":"F","t":"ui4","v":3000000000}]})";
  }
  auto d = OpenDrawing(file);
  // Each expected value carries its exact integer type. The limits matter too: -2147483648 is the
  // lowest int32_t, while 3000000000 is above the highest, 2147483647, and fits just the unsigned
  // kind.
  const com::Variant expected[] = {com::Variant(int16_t{-7}),    com::Variant(int32_t{INT32_MIN}),
                                   com::Variant(int8_t{-1}),     com::Variant(uint8_t{200}),
                                   com::Variant(uint16_t{40000}), com::Variant(uint32_t{3000000000u})};
  const char* names[] = {"A", "B", "C", "D", "E", "F"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d->Properties().Value(names[i]), expected[i]) << names[i];
  // And they are written back as they came.
  auto json = nlohmann::json::parse(WriteDrawing(*d));
  // Index 5 is "F", because the properties are written in the order in which they were read.
  EXPECT_EQ(json["properties"][5]["t"], "ui4");
  EXPECT_EQ(json["properties"][5]["v"].get<uint64_t>(), 3000000000u);
}

// Every graphic has its "Info", also in a drawing written before graphics had one; the
// other properties keep their order.
TEST_F(TempDir, GraphicsOfAnOlderFileGetTheirInfo) {
  auto json = nlohmann::json::parse(WriteDrawing(*RichDrawing()));
  size_t graphics = 0;
  // Removes "Info" from each graphic and goes down into both kinds of nested list. It is a
  // std::function because a lambda cannot call itself by name through auto.
  std::function<void(nlohmann::json&)> strip = [&](nlohmann::json& list) {
    for (auto& g : list) {
      ++graphics;
      if (g.contains("props")) {
        auto& props = g["props"];
        // The loop has no step of its own: erase already returns the element after the removed
        // one, so a further step would skip a property.
        for (auto it = props.begin(); it != props.end();)
          it = (*it)["n"] == "Info" ? props.erase(it) : it + 1;
      }
      for (const char* key : {"graphics", "children"})
        if (g.contains(key)) strip(g[key]);
    }
  };
  strip(json["graphics"]);
  // Guards against a strip that found nothing, for example after a list was renamed, in which case
  // the checks below would pass without testing anything.
  ASSERT_GT(graphics, 1u);
  fs::path file = dir_ / "older.kcd";
  files::WriteFileAtomic(file, json.dump());
  auto d = OpenDrawing(file);
  std::function<void(Graphics&)> check = [&](Graphics& list) {
    for (int32_t i = 0; i < list.Count(); ++i) {
      auto g = list.Item(i);
      EXPECT_EQ(g->Properties().Item(0)->Name(), "Info") << g->ID();
      EXPECT_EQ(g->GetProperty("Info"), com::Variant("")) << g->ID();
      check(g->Graphics());
    }
  };
  check(d->Graphics());
  // Equal counts show that "Info" was put back once and that no other property was lost or
  // doubled.
  EXPECT_EQ(d->Graphics().Item(0)->Properties().Count(),
            RichDrawing()->Graphics().Item(0)->Properties().Count());
}

// One broken input with the part of the error message that tells the user where or what the
// trouble is.
struct BadFile {
  const char* name;
  std::string text;
  const char* place;  // expected in the message
};

// Each text is broken in one respect, so the message can be tied to that fault. Most begin with a
// valid head, which takes the reader past the format and version checks to the part under test.
std::vector<BadFile> BadFiles() {
  std::string good = WriteDrawing(*RichDrawing());
  std::string deep = R"({"format":"kcam-drawing","version":1,"graphics":[)";
  std::string close;
  for (int i = 0; i < 100; ++i) close += "]}";
  std::string deepFile = deep;
  // The IDs run from 1 to 100, so the nesting is refused and not a repeated ID. Each level opens
  // two brackets, about 200 in all, which stays below the 400 that the bracket check lets through;
  // the limit on nested graphics is what must answer.
  for (int i = 0; i < 100; ++i) deepFile += R"({"id":)" + std::to_string(i + 1) +
                                            R"(,"kind":"GRAPHIC","layer":"0","pen":[0,0],"children":[)";
  deepFile += close + "]}";
  const std::string head = R"({"format":"kcam-drawing","version":1,)";
  std::string deepValue;
  // Fifty arrays inside the one in the table give 51 levels of values but only about a hundred
  // brackets, so again the limit on values answers and not the one on brackets.
  for (int i = 0; i < 50; ++i) deepValue += R"({"t":"array","v":[)";
  for (int i = 0; i < 50; ++i) deepValue += "]}";
  // Number cases sit just past the range, such as 128 for i1 and 256 for ui1. The bracket check
  // allows 400 open levels and names the 401st, hence column 401 for a plain run. In the
  // three-line text the outer brace is level 1 and six characters precede the run, so level 401 is
  // the 400th bracket, at column 6 + 400 = 406. Brackets inside a text do not count, so the last
  // case gets as far as its wrong version.
  return {
      {"empty", "", "empty"},
      {"truncated", good.substr(0, good.size() / 2), "ends early"},
      {"junk", "\x01\x02 not json at all", "line 1, column 1"},
      {"array", "[1,2,3]", "expected a JSON object"},
      {"other format", R"({"format":"something","version":1})", "not a Kelvor CAM drawing"},
      {"newer version", R"({"format":"kcam-drawing","version":99})", "version: the drawing has format version 99"},
      {"version as text", R"({"format":"kcam-drawing","version":"1"})", "version: expected a whole number"},
      {"graphics not a list", head + R"("graphics":{}})", "graphics: expected a list"},
      {"vertex strings", head + R"("graphics":[{"id":1,"kind":"ARC","layer":"0","pen":[0,0],"verts":["a","b"]}]})",
       "graphics[0].verts[0]: expected x, y, z and flags"},
      {"vertex flags", head + R"("graphics":[{"id":1,"kind":"ARC","layer":"0","pen":[0,0],"verts":[[0,0,0,4096]]}]})",
       "graphics[0].verts[0][3]: unknown vertex flags"},
      {"id text", head + R"("graphics":[{"id":"1","kind":"ARC","layer":"0","pen":[0,0]}]})", "graphics[0].id"},
      {"duplicate ids", head + R"("graphics":[{"id":1,"kind":"ARC","layer":"0","pen":[0,0]},{"id":1,"kind":"ARC","layer":"0","pen":[0,0]}]})",
       "graphics[1]: graphic ID 1 is already in use"},
      {"huge id", head + R"("graphics":[{"id":99999999999,"kind":"ARC","layer":"0","pen":[0,0]}]})", "out of range"},
      {"bad variant", head + R"("properties":[{"n":"X","t":"i2","v":70000}]})", "properties[0].v"},
      {"i1 too big", head + R"("properties":[{"n":"X","t":"i1","v":128}]})", "properties[0].v: number out of range"},
      {"ui1 too big", head + R"("properties":[{"n":"X","t":"ui1","v":256}]})", "properties[0].v: number out of range"},
      {"ui2 negative", head + R"("properties":[{"n":"X","t":"ui2","v":-1}]})", "properties[0].v: number out of range"},
      {"ui4 too big", head + R"("properties":[{"n":"X","t":"ui4","v":4294967296}]})", "properties[0].v: number out of range"},
      {"ui4 fraction", head + R"("properties":[{"n":"X","t":"ui4","v":1.5}]})", "properties[0].v: expected a whole number"},
      {"unknown type", head + R"("properties":[{"n":"X","t":"blob","v":1}]})", "unknown value type"},
      {"tie to nothing", head + R"("ties":[{"subject":1,"subordinate":2,"server":"X","ties":[]}]})",
       "ties[0].subject: no graphic has the ID 1"},
      {"set to nothing", head + R"("graphicSets":[{"name":"S","ids":[5]}]})", "graphicSets[0].ids[0]"},
      {"deep graphics", deepFile, "nested too deeply"},
      {"deep values", head + R"("properties":[{"n":"X","t":"array","v":[)" + deepValue + "]}]}",
       "values nested too deeply"},
      {"deep json", std::string(100000, '[') + std::string(100000, ']'), "line 1, column 401: the file is nested too deeply"},
      // Lines count every line break, those in texts too; an escaped quote ends no text.
      {"deep json after lines", "{\"a\":\"x\\\"[[\n\",\n  \"b\":" + std::string(1000, '[') + std::string(1000, ']') + "}",
       "line 3, column 406: the file is nested too deeply"},
      {"brackets in texts", head + R"("properties":[{"n":"[[[[","t":"str","v":")" + std::string(1000, '{') + R"("}], "version":"x"})",
       "version: expected a whole number"},
  };
}

TEST_F(TempDir, BadFilesGiveAClearErrorAndStayUnchanged) {
  for (const auto& bad : BadFiles()) {
    fs::path file = dir_ / "bad.kcd";
    {
      // Binary mode keeps line breaks as given, which matters for the line and column in the
      // messages and for the byte comparison at the end.
      std::ofstream out(file, std::ios::binary);
      out << bad.text;
    }
    auto app = Application::Create();
    try {
      app->OpenDrawing(file);
      // Records the failure without leaving the loop, so one input that opens does not hide the
      // results of the rest.
      ADD_FAILURE() << bad.name << ": opened";
    } catch (const com::ComError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find("bad.kcd"), std::string::npos) << bad.name << ": " << msg;
      EXPECT_NE(msg.find(bad.place), std::string::npos) << bad.name << ": " << msg;
      // Places start at the document's own members; the document is no list.
      EXPECT_EQ(msg.find(": [0]"), std::string::npos) << bad.name << ": " << msg;
    }
    // A drawing that failed halfway must not stay listed in the application.
    EXPECT_TRUE(app->Drawings().empty()) << bad.name;
    EXPECT_EQ(files::ReadFile(file), bad.text) << bad.name;
  }
}

TEST_F(TempDir, MissingFileNamesTheFile) {
  try {
    // A missing file raises an error; the caller does not get a null or an empty drawing.
    OpenDrawing(dir_ / "absent.kcd");
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_NE(std::string(e.what()).find("absent.kcd"), std::string::npos) << e.what();
  }
}

// A drawing that holds the largest ID, from its file or given by hand, has no room for more:
// a new graphic is refused with a clear error rather than given an ID below zero, which
// would make the saved file unreadable.
TEST(GraphicIds, NoNewGraphicGetsAnIdPastTheLargest) {
  const std::string head = R"({"format":"kcam-drawing","version":1,)";
  // Here the largest int32_t, 2147483647, is taken by a graphic, so the ID after it would
  // overflow.
  const std::string top = head + R"("graphics":[{"id":2147483647,"kind":"ARC","layer":"0","pen":[0,0]}]})";
  // Here just ID 1 is taken, but the next ID to give out already stands at the largest value.
  // Adding is refused in this state as well.
  const std::string next = head + R"("nextId":2147483647,"graphics":[{"id":1,"kind":"ARC","layer":"0","pen":[0,0]}]})";
  // Holds functions and not drawings, so each case builds its drawing inside the loop, where a
  // failure carries the case's name.
  const std::vector<std::pair<const char*, std::function<std::shared_ptr<Drawing>()>>> cases = {
      {"graphic with the largest ID", [&] { return ReadDrawing(top, "top.kcd"); }},
      {"largest next ID", [&] { return ReadDrawing(next, "next.kcd"); }},
      {"ID changed by hand",
       [] {
         auto d = Drawing::Create();
         EXPECT_TRUE(d->ChangeGraphicID(d->Graphics().Add("ARC"), 2147483647));
         return d;
       }},
  };
  for (const auto& [name, make] : cases) {
    auto d = make();
    auto first = d->Graphics().Item(0);
    // Three ways to a new graphic, each of which needs a new ID: into the drawing's list, free of
    // it, and as a copy.
    const std::vector<std::function<GraphicPtr()>> adds = {
        [&] { return d->Graphics().Add("ARC"); },
        [&] { return d->AddFreeGraphic("ARC"); },
        [&] { return first->Duplicate(); },
    };
    for (size_t i = 0; i < adds.size(); ++i) {
      // Counted anew before each way. A refused add must leave neither list longer, so the ID has
      // to be obtained before the graphic is put anywhere.
      int32_t count = d->Graphics().Count();
      size_t free = d->FreeGraphics().size();
      try {
        GraphicPtr g = adds[i]();
        ADD_FAILURE() << name << ", way " << i << ": added with the ID " << g->ID();
      } catch (const com::ComError& e) {
        EXPECT_NE(std::string(e.what()).find("no graphic IDs left"), std::string::npos) << name << ": " << e.what();
      }
      EXPECT_EQ(d->Graphics().Count(), count) << name << ", way " << i;
      EXPECT_EQ(d->FreeGraphics().size(), free) << name << ", way " << i;
    }
    // After the refusals the drawing still has to save to text that reads, with the same number of
    // graphics.
    auto back = ReadDrawing(WriteDrawing(*d), "again.kcd");
    EXPECT_EQ(back->Graphics().Count(), d->Graphics().Count()) << name;
  }
}

}  // namespace

// The long top-level lists of a drawing's text are read one element at a time; what the
// split gives for texts that try to mislead it, and where it declines.
TEST(DrawingListTexts, SplitFindsTheElementsOfTheTopLevelListsOnly) {
  // When splits is false the other two expectations are not looked at. Otherwise rest is the text
  // with the split lists emptied, and elements holds what was taken out of them.
  struct Case {
    const char* name;
    std::string text;
    bool splits;
    std::map<std::string, std::vector<std::string>> elements;
    std::string rest;
  };
  // An element runs from its first character to the next comma or closing bracket of the list, so
  // spaces after it stay: "3 " keeps its own. Commas and brackets in texts or in inner lists end
  // nothing. The member "x" is not one of the long lists and remains in the rest. An escaped or
  // repeated list name makes the split decline.
  const std::vector<Case> cases = {
      {"elements of every kind",
       R"({"graphics":[{"a":"x,]\"[{"} , [1,{"b":2}],3 ,"s"],"ties":[],"x":[1,2]})", true,
       {{"graphics", {R"({"a":"x,]\"[{"} )", "[1,{\"b\":2}]", "3 ", "\"s\""}}, {"ties", {}}},
       R"({"graphics":[],"ties":[],"x":[1,2]})"},
      {"names only as member names of the document",
       R"({"name":"graphics","free":[{"graphics":[9]}],"v":{"ties":[1]}})", true,
       {{"free", {R"({"graphics":[9]})"}}}, R"({"name":"graphics","free":[],"v":{"ties":[1]}})"},
      {"a list that is no list", R"({"graphics":{"a":[1]}})", true, {}, R"({"graphics":{"a":[1]}})"},
      {"an escaped member name", R"({"gr\u0061phics":[1]})", false, {}, ""},
      {"a list named twice", R"({"graphics":[1],"graphics":[2]})", false, {}, ""},
      {"no object", "[1,2]", false, {}, ""},
  };
  for (const auto& c : cases) {
    // Confirms that the case's text is valid JSON, so a refusal comes from the split's own rules
    // and not from a slip in the table.
    ASSERT_TRUE(Json::accept(c.text)) << c.name;
    ListTexts lists;
    ASSERT_EQ(ListTexts::Split(c.text, lists), c.splits) << c.name;
    if (!c.splits) continue;
    EXPECT_EQ(lists.rest, c.rest) << c.name;
    std::map<std::string, std::vector<std::string>> got;
    // Gathered in a map, so the order of the lists does not matter. A list without elements still
    // gets its key, which tells an empty list from one that was not split.
    for (const auto& [key, texts] : lists.elements) got[key].assign(texts.begin(), texts.end());
    EXPECT_EQ(got, c.elements) << c.name;
  }
}

// Read one element at a time or whole, a drawing is the same: both save the same text.
TEST(DrawingListTexts, ADrawingReadByElementsIsTheDrawingReadWhole) {
  auto d = Drawing::Create();
  host::testing::AddRectangle(d->Graphics(), 0, 0, 5, 5);
  auto line = host::testing::AddLine(d->Graphics(), {0, 0}, {1, 1});
  // Quotes, commas and brackets in a property's text must not mislead the search for an element's
  // end.
  line->SetProperty("Text", com::Variant(std::string("a [list], {\"of\"} brackets")));
  d->AddFreeGraphic("WFW50Polyline")->Vertices().Add(1, 2, 3);
  std::vector<std::string> texts{WriteDrawing(*d)};
  // The example drawings are found through this variable. It must be set, because with the built
  // drawing alone the ASSERT_GT below fails.
  if (const char* root = std::getenv("KCAM_SOURCE_DIR"))
    for (const auto& entry : fs::directory_iterator(fs::path(root) / "examples"))
      if (entry.path().extension() == ".kcd") texts.push_back(files::ReadFile(entry.path()));
  ASSERT_GT(texts.size(), 1u) << "no shipped example found";
  for (const auto& text : texts) {
    ListTexts lists;
    ASSERT_TRUE(ListTexts::Split(text, lists));
    auto whole = Drawing::Create();
    // The second path parses the document in one go and hands it to the reader. Derived geometry
    // is rebuilt as a step after that, once the graphics are there.
    DrawingReader(*whole, "whole.kcd").ReadDocument(Json::parse(text));
    RebuildDerivedGeometry(*whole, text.size());
    // EXPECT_TRUE on a comparison, so a failure prints the first 80 characters and not two whole
    // drawings.
    EXPECT_TRUE(WriteDrawing(*ReadDrawing(text, "split.kcd")) == WriteDrawing(*whole)) << text.substr(0, 80);
  }
}

TEST(GraphicSetFile, SetsSharingANameOrWithoutOneComeBackAsTheyWere) {
  auto d = Drawing::Create();
  auto a = d->Graphics().AddPoint(0, 0, 0);
  auto b = d->Graphics().AddPoint(1, 0, 0);
  d->GraphicSets().Add("CAM Contours")->AddGraphic(a);
  // AddNew makes a second set under a name already in use, and without a name it makes an unnamed
  // one. The file must therefore keep sets by position; reading them back by name would merge the
  // first two.
  d->GraphicSets().AddNew("CAM Contours")->AddGraphic(b);
  d->GraphicSets().AddNew()->AddGraphic(a);
  const std::string text = WriteDrawing(*d);
  auto back = ReadDrawing(text, "sets");
  ASSERT_EQ(back->GraphicSets().Count(), 3);
  EXPECT_EQ(back->GraphicSets().Item(0)->Name(), "CAM Contours");
  EXPECT_EQ(back->GraphicSets().Item(0)->Item(0)->ID(), a->ID());
  EXPECT_EQ(back->GraphicSets().Item(1)->Name(), "CAM Contours");
  EXPECT_EQ(back->GraphicSets().Item(1)->Item(0)->ID(), b->ID());
  EXPECT_EQ(back->GraphicSets().Item(2)->Name(), "");
  EXPECT_EQ(WriteDrawing(*back), text);
}

// A shaped array keeps its dimensions and lower bounds through a save and an open, and
// a file whose dimensions do not match its elements is refused.
TEST_F(TempDir, ShapedArraysKeepTheirShape) {
  auto d = Drawing::Create();
  // Two by two elements, with lower bounds 0 and 1: the first index runs from 0 to 1 and the
  // second from 1 to 2. The unequal bounds show up a mix-up of the dimensions, and LBound(1) below
  // asks for the second one.
  com::Variant grid = com::Variant::Array2(2, 2, 0, 1);
  grid.At(0, 1) = com::Variant(int16_t{1});
  grid.At(1, 1) = com::Variant("b");
  grid.At(0, 2) = com::Variant(2.5);
  grid.At(1, 2) = com::Variant::Missing();
  d->Properties().Set("Grid", grid);
  d->Properties().Set("List", com::Variant(std::vector<com::Variant>{com::Variant(int32_t{4})}));
  fs::path file = dir_ / "shape.kcd";
  d->Save(file);
  auto back = OpenDrawing(file);
  com::Variant g = back->Properties().Value("Grid");
  EXPECT_EQ(g, grid);
  EXPECT_EQ(g.LBound(1), 1);
  EXPECT_EQ(g.At(1, 1).ToString(), "b");
  EXPECT_TRUE(g.At(1, 2).IsMissing());
  // A plain list must stay one-dimensional and not pick up a shape from being saved.
  EXPECT_EQ(back->Properties().Value("List").DimCount(), 1);

  fs::path bad = dir_ / "bad.kcd";
  // Two dimensions of 2 call for four elements, but the list has one. The stream is a temporary
  // that closes at the end of the statement, before the file is opened.
  std::ofstream(bad, std::ios::binary)
      << R"({"format":"kcam-drawing","version":1,"properties":[)"
         R"({"n":"A","t":"array","v":[{"t":"i2","v":1}],"dims":[[2,0],[2,0]]}]})";
  EXPECT_THROW(OpenDrawing(bad), com::ComError);
}

namespace {

// The render job is state of the view: never saved, never undone.
TEST_F(TempDir, RenderStateIsNeitherSavedNorUndone) {
  auto app = Application::Create();
  auto d = app->NewDrawing();
  auto view = d->ActiveView();
  ASSERT_NE(view, nullptr);
  EXPECT_THROW(app->RenderTypes()->Item("Nope"), com::ComError);
  auto type = app->RenderTypes()->Item("OpenGL");
  EXPECT_THROW(type->SetMode(17), com::ComError);
  EXPECT_THROW(type->SetMode(-1), com::ComError);
  // Mode 16 is the highest accepted, with 17 and -1 refused above. The later call replaces it, so
  // the job carries 2.
  type->SetMode(16);
  type->SetMode(2);
  auto r = d->StartUndoRecord("Edit");
  auto g = d->Graphics().Add("WFW50Polyline");
  r->AddGraphic(g, UndoAction::Added);
  // Rendering starts while the undo record is open, so the undo below would take the job back if
  // it were recorded along with the graphic.
  type->RenderView(*view);
  r->Close();
  auto job = view->RenderJob();
  EXPECT_EQ(job->Status(), 1);
  EXPECT_EQ(job->TypeName(), "OpenGL");
  EXPECT_EQ(job->Mode(), 2);
  ASSERT_TRUE(d->Undo());
  EXPECT_EQ(job->Status(), 1);
  const fs::path file = dir_ / "render.kcd";
  d->Save(file);
  auto back = OpenDrawing(file);
  ASSERT_NE(back->ActiveView(), nullptr);
  // The job was still running, with status 1, when the drawing was saved, yet the reopened view
  // starts at 0.
  EXPECT_EQ(back->ActiveView()->RenderJob()->Status(), 0);
  job->EndRender();
  EXPECT_EQ(job->Status(), 0);
}

}  // namespace
