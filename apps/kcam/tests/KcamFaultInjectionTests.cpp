// Every step a job reaches (an offset, a boolean, an intersection, a containment test, a
// store read or write, a tool read, a solid built, a block of the program, the program's
// file), made to fail in turn, one call at a time: kcam gcode ends with a non-zero status
// and the failure's cause, writes no program and leaves the drawing as it was. Each
// operation kind of the shipped examples runs alone in a copy of its example.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <utility>

#include "ComError.h"
#include "ExampleOperationKinds.h"
#include "FaultInjection.h"
#include "GCGenerator.h"
#include "IniFile.h"
#include "LatheKit.h"
#include "MessageSink.h"
#include "NcPostApi.h"
#include "Nodes.h"
#include "OperationEngine.h"

namespace {

using namespace kcamtest;

// An offset pass that does not close, as the area engines tell it.
constexpr const char* kOpenPass =
    ": an offset pass round it does not close and cannot be cut round; nothing is machined";

// What the user reads of the injected failure of the `n`th call of `step`: its text, for a
// file's write the system's reason, as a full disk gives it, and for a pass's closure test
// the open pass, named by its contour.
std::string Cause(const std::string& step, int n) {
  if (step == "file write") return std::strerror(ENOSPC);
  if (step == "pass closure") return kOpenPass;
  return com::faults::InjectedText(step, n);
}

// The steps whose failure a family still drops somewhere, so that a call failed there can
// end in a program with exit 0 or without its cause: none. A step put here must still drop
// one failure at least, and leaves the list once mended.
const std::set<std::pair<std::string, std::string>> kStillDropped = {};

// Whether the run answered the failure with `cause`: kcam failed with it and wrote no
// program, or the program stands and the user was told that the removed material, which the
// program does not use, could not be built because of it.
bool Answered(const GCodeRun& r, const std::string& cause) {
  if (r.status != 0) return r.program.empty() && r.messages.find(cause) != std::string::npos;
  for (size_t at = r.messages.find("could not be built: "); at != std::string::npos;
       at = r.messages.find("could not be built: ", at + 1)) {
    const std::string line = r.messages.substr(at, r.messages.find('\n', at) - at);
    if (line.find(cause) != std::string::npos) return !r.program.empty();
  }
  return false;
}

class FaultInjection : public ::testing::TestWithParam<const char*> {};

TEST_P(FaultInjection, EveryStepTheJobReachesFailsTheProgramWithItsCause) {
  const Kind* kind = KindOf(GetParam());
  ASSERT_NE(kind, nullptr) << GetParam() << " is in no example";
  const std::string drawing = files::ReadFile(kind->drawing);
  com::faults::Calls calls;
  {
    com::faults::Scope counting;
    const GCodeRun plain = GCode(kind->drawing);
    ASSERT_EQ(plain.status, 0) << plain.messages;
    calls = com::faults::Counted();
  }
  int reached = 0;
  std::string counts;
  for (const auto& [step, count] : calls) {
    counts += " " + step + " " + std::to_string(count);
    const bool open = kStillDropped.count({GetParam(), step}) > 0;
    int dropped = 0;
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE(step + " call " + std::to_string(n));
      com::faults::Scope armed(step, n);
      const GCodeRun r = GCode(kind->drawing);
      EXPECT_TRUE(com::faults::Tripped());
      EXPECT_EQ(files::ReadFile(kind->drawing), drawing);
      ++reached;
      const bool answered = Answered(r, Cause(step, n));
      if (!answered) ++dropped;
      if (open) continue;
      EXPECT_TRUE(answered) << "status " << r.status << ", " << r.program.size()
                            << " bytes of program\n"
                            << r.messages;
    }
    if (open) {
      EXPECT_GT(dropped, 0) << step << " is answered on every call now: take it off the list";
    }
  }
  std::cout << GetParam() << ": " << reached << " steps failed:" << counts << "\n";
  EXPECT_GT(reached, 0);
}

// The drawing's graphics as one text: each live graphic's ID, kind, name and vertex count,
// its children within it.
void Describe(const host::Graphics& graphics, std::string& out) {
  for (const auto& g : graphics.All()) {
    if (g->Deleted()) continue;
    out += std::to_string(g->ID()) + " " + g->TypeName() + " " + g->Name() + " " +
           std::to_string(g->Vertices().Count()) + " (";
    Describe(g->Graphics(), out);
    out += ") ";
  }
}

std::string Shape(const host::Drawing& d) {
  std::string out;
  Describe(d.Graphics(), out);
  return out;
}

// Every step the operation reaches when it is computed in the drawing, made to fail in turn:
// the operation ends failed and its cause is told (or only its removed material is left
// out, and told so), and one undo puts the drawing's graphics back as they were.
TEST_P(FaultInjection, EveryStepTheOperationReachesFailsItAndOneUndoPutsTheDrawingBack) {
  const Kind* kind = KindOf(GetParam());
  ASSERT_NE(kind, nullptr) << GetParam() << " is in no example";
  auto app = host::Application::Instance();
  auto regenerate = [&](std::string& told, std::string& before, std::string& after) {
    auto d = app->OpenDrawing(kind->drawing.string());
    before = Shape(*d);
    auto op = Store()->GetBlockSetByInd(0);
    auto sink = std::make_shared<ui::RecordingSink>();
    bool ok = false;
    {
      ui::ScopedSink scoped(sink);
      auto record = d->StartUndoRecord("Regenerate");
      try {
        ok = op->Update(true, false);
      } catch (const std::exception& e) {
        told += e.what();
      }
      record->Close();
      if (auto failure = op->UpdateFailure()) told += "\n" + failure->Text();
    }
    for (const auto& box : sink->Boxes()) told += "\n" + box.request.text;
    if (!ok && d->CanUndo()) d->Undo();
    after = Shape(*d);
    CloseAll();
    return ok;
  };
  com::faults::Calls calls;
  {
    com::faults::Scope counting;
    std::string told, before, after;
    ASSERT_TRUE(regenerate(told, before, after)) << told;
    calls = com::faults::Counted();
  }
  for (const auto& [step, count] : calls) {
    const bool open = kStillDropped.count({GetParam(), step}) > 0;
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE(step + " call " + std::to_string(n));
      com::faults::Scope armed(step, n);
      std::string told, before, after;
      const bool ok = regenerate(told, before, after);
      EXPECT_TRUE(com::faults::Tripped());
      if (!ok) {
        EXPECT_EQ(after, before);
      }
      if (open) continue;
      const std::string cause = Cause(step, n);
      if (ok) {
        EXPECT_NE(told.find("could not be built: "), std::string::npos) << told;
      }
      EXPECT_NE(told.find(cause), std::string::npos) << told;
    }
  }
}

// The files of the folder, by name.
std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

// Every writer of a file the user keeps (a drawing, a settings file, a code system, a program
// written over an older one), its write failed as a full disk fails it: the writer fails
// with the system's reason, and the file it would replace keeps what it held, with no
// temporary left beside it.
TEST(FileWriterFaults, AFailedWriteFailsWithItsCauseAndLeavesTheOldFile) {
  kcamjob::RegisterComponents();
  const std::string full = std::strerror(ENOSPC);
  const fs::path dir = Scratch() / "writers";
  fs::create_directories(dir);
  const struct {
    const char* what;
    fs::path file;
    std::function<void(const fs::path&)> write;  // writes the file, raising on failure
  } writers[] = {
      {"drawing", dir / "plate.kcd",
       [](const fs::path& file) {
         auto app = host::Application::Instance();
         auto d = app->OpenDrawing(Source("examples/plate.kcd").string());
         try {
           d->Save(file);
         } catch (...) {
           app->CloseDrawing(d);
           throw;
         }
         app->CloseDrawing(d);
       }},
      {"settings", dir / "settings.ini",
       [](const fs::path& file) { settings::IniFile(file).WriteString("Job", "Name", "plate"); }},
      {"code system", dir / "LINUXCNC.gcs",
       [](const fs::path& file) {
         CGCodeSystem* system = gcGCodeSystemExCreate("LINUXCNC");
         ASSERT_NE(system, nullptr);
         const bool saved = gcGCodeSystemSave(system, file.string());
         gcGCodeSystemExDispose(system);
         if (!saved) throw com::ComError(com::E_FAIL, "not saved");
       }},
      {"program", dir / "plate.nc",
       [](const fs::path& file) {
         std::ostringstream out, err;
         if (kcamjob::RunGCode(Source("examples/plate.kcd").string(), file.string(), std::nullopt,
                               out, err) != 0)
           throw com::ComError(com::E_FAIL, err.str());
         CloseAll();
       }},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.what);
    w.write(w.file);  // the file as it stands before the failed write
    const std::string before = files::ReadFile(w.file);
    const auto names = FilesIn(dir);
    auto sink = std::make_shared<ui::RecordingSink>();
    std::string told;
    {
      ui::ScopedSink scoped(sink);
      com::faults::Scope armed("file write", 1);
      try {
        w.write(w.file);
        ADD_FAILURE() << "the write did not fail";
      } catch (const std::exception& e) {
        told = e.what();
      }
      EXPECT_TRUE(com::faults::Tripped());
    }
    CloseAll();
    for (const auto& box : sink->Boxes()) told += "\n" + box.request.text;
    EXPECT_NE(told.find(full), std::string::npos) << told;
    EXPECT_EQ(files::ReadFile(w.file), before);
    EXPECT_EQ(FilesIn(dir), names);
  }
}

// What the palette's tree and `kcam info` show of the operation: every read that finding
// its attention reaches, failed in turn, is told there with its cause, where a failed read
// used to leave the operation shown as needing none.
TEST_P(FaultInjection, EveryReadOfTheAttentionFailedIsShownWithItsCause) {
  const Kind* kind = KindOf(GetParam());
  ASSERT_NE(kind, nullptr) << GetParam() << " is in no example";
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(kind->drawing.string());
  const auto op = Store()->GetBlockSetByInd(0);
  ASSERT_NE(op, nullptr);
  com::faults::Calls calls;
  {
    com::faults::Scope counting;
    const auto plain = ncpostgen::OperationAttention(op);
    ASSERT_FALSE(plain) << *plain;
    calls = com::faults::Counted();
  }
  int reached = 0;
  std::string counts;
  for (const auto& [step, count] : calls) {
    counts += " " + step + " " + std::to_string(count);
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE(step + " call " + std::to_string(n));
      std::optional<std::string> attention;
      {
        com::faults::Scope armed(step, n);
        attention = ncpostgen::OperationAttention(op);
        EXPECT_TRUE(com::faults::Tripped());
      }
      ++reached;
      ASSERT_TRUE(attention) << "a failed read shows the operation as needing no attention";
      EXPECT_NE(attention->find(Cause(step, n)), std::string::npos) << *attention;
    }
  }
  app->CloseDrawing(d);
  std::cout << GetParam() << ": " << reached << " reads of the attention failed:" << counts << "\n";
  EXPECT_GT(reached, 0);
}

// The side a turning or grooving operation shows and takes as picked is worked out from its
// work contour and stock: every step of that failed in turn raises naming the operation and
// the cause, the palette shows the side as none and tells why, and an edit of the side is
// refused with the cause and writes nothing. Stored as typed, the side picked could be the
// opposite of the run's side it stands for.
TEST(LatheSideFaults, EveryStepOfTheSidePickedFailedIsToldWithItsCause) {
  for (const char* type : {"Turning", "Groove"}) {
    SCOPED_TRACE(type);
    const Kind* kind = KindOf(type);
    ASSERT_NE(kind, nullptr);
    auto app = host::Application::Instance();
    auto d = app->OpenDrawing(kind->drawing.string());
    const auto op = Store()->GetBlockSetByInd(0);
    ASSERT_NE(op, nullptr);
    const std::string stored = op->GetPropertyByName("CAM_TurningDirection").ToString();
    const std::string picked = lathekit::DirectionAsPicked(*op, stored);
    // The other side, typed by the user, which the failure must not let through as it is.
    const std::string typed = picked == "External" ? "Internal" : "External";
    com::faults::Calls calls;
    {
      com::faults::Scope counting;
      lathekit::DirectionAsPicked(*op, typed);
      calls = com::faults::Counted();
    }
    ncpanel::CCAMBlockSet node;
    ASSERT_TRUE(node.InitFromBlockSet(op));
    const common::StringArray names{"CAM_TurningDirection"};
    const common::StringArray texts{typed};
    int reached = 0;
    for (const auto& [step, count] : calls)
      for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE(step + " call " + std::to_string(n));
        {
          com::faults::Scope armed(step, n);
          try {
            lathekit::DirectionAsPicked(*op, typed);
            ADD_FAILURE() << "the side was turned without its contour or stock";
          } catch (const com::ComError& e) {
            EXPECT_NE(std::string(e.what()).find(Cause(step, n)), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("operation " + std::to_string(op->ID())),
                      std::string::npos) << e.what();
          }
          EXPECT_TRUE(com::faults::Tripped());
        }
        bool written = true;
        {
          com::faults::Scope armed(step, n);
          written = node.PutProps(&names, &texts, 0) != 0;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(op->GetPropertyByName("CAM_TurningDirection").ToString(), stored);
        ASSERT_EQ(node.Refusals().size(), 1u);
        EXPECT_NE(node.Refusals()[0].reason.find(Cause(step, n)), std::string::npos)
            << node.Refusals()[0].reason;
        ++reached;
      }
    // Without a failure the typed side is turned and stored.
    EXPECT_TRUE(node.PutProps(&names, &texts, 0));
    EXPECT_EQ(lathekit::DirectionAsPicked(*op, op->GetPropertyByName("CAM_TurningDirection").ToString()),
              typed);
    app->CloseDrawing(d);
    std::cout << type << ": " << reached << " steps of the side picked failed\n";
    EXPECT_GT(reached, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaultInjection, ::testing::ValuesIn(KindWords()),
                         [](const auto& info) { return std::string(info.param); });

// A pocket of 100 x 60 round a 20 x 20 island, cut in a spiral by a 6 mm end mill at a
// stepover of 3, saved with its toolpath. Each offset pass whose closure test fails in turn:
// kcam gcode ends with a non-zero status, names the contour the pass runs round (the
// outline or the island, each for some pass) with what could not be machined, writes no
// program and leaves the drawing as it was.
TEST(OpenPocketPass, KcamGCodeFailsNamingTheContourAndWritesNoProgram) {
  kcamjob::RegisterComponents();
  auto app = host::Application::Instance();
  const fs::path drawing = Scratch() / "open-pass.kcd";
  {
    auto d = app->NewDrawing();
    d->Properties().Set("$LUNITSYS", int16_t{2});
    d->Properties().Set("LinearUnitName", "mm");
    auto store = Store();
    auto part =
        com::ObjectFactory::Instance().CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
    part->Init();
    part->SetPropertyByName("CAM_PartName", com::Variant("Pocket"));
    part->SetPropertyByName("MaterialZTop", com::Variant(0.0));
    part = store->InsertPart(part);
    store->SelectPartByID(part->ID(), true);
    auto tools = com::ObjectFactory::Instance().CreateAs<jobstore::CAMToolSet>(
        jobstore::progid::kCAMToolSet);
    tools->Init();
    tools->SetPropertyByName("CAM_CNCControl", com::Variant("LINUXCNC"));
    auto tool =
        com::ObjectFactory::Instance().CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    tool->Init();
    tool->SetPosition(1);
    const std::pair<const char*, com::Variant> toolValues[] = {
        {"CAM_ToolType", com::Variant("Mill")}, {"CAM_ToolSubType", com::Variant("Flat End Mill")},
        {"Diameter", com::Variant(6.0)},        {"Measure", com::Variant("mm")},
        {"Speed", com::Variant(int32_t{8000})}, {"Feed", com::Variant(400.0)}};
    for (const auto& [key, value] : toolValues) tool->SetPropByName(key, value);
    tools->AddTool(tool);
    store->AddToolSet(tools);
    auto polyline = [&](std::vector<std::pair<double, double>> pts) {
      auto g = d->Graphics().Add("WFW50Polyline");
      g->Vertices().Add(pts[0].first, pts[0].second, 0, false);
      for (size_t i = 1; i < pts.size(); ++i) g->Vertices().Add(pts[i].first, pts[i].second, 0);
      g->Vertices().Close();
      return g;
    };
    auto set = d->CreateGraphicSet();
    set->AddGraphic(polyline({{0, 0}, {100, 0}, {100, 60}, {0, 60}}));
    set->AddGraphic(polyline({{40, 20}, {60, 20}, {60, 40}, {40, 40}}));
    auto engine = com::ObjectFactory::Instance().CreateAs<engines::OperationEngine>(
        engines::EngineProgId("PocketMilling"));
    ASSERT_TRUE(engine);
    const std::pair<const char*, com::Variant> parameters[] = {
        {"ToolNumber", com::Variant(int32_t{1})},
        {"Diameter", com::Variant(6.0)},
        {"RapidZPlane", com::Variant(20.0)},
        {"ClearPlaneHeight", com::Variant(2.0)},
        {"MaterialZTop", com::Variant(0.0)},
        {"FinalZDepth", com::Variant(-2.0)},
        {"CAM_MillDepthOnPass", com::Variant(1.0)},
        {"CAM_MillOffsetAmount", com::Variant(3.0)},
        {"CAM_MillTrajectoryType", com::Variant("Spiral")},
        {"CAM_MillEntryMethod", com::Variant("Plunge")}};
    for (const auto& [key, value] : parameters)
      EXPECT_TRUE(engine->SetParameter(key, value)) << key;
    auto bs = engine->CreateBlockSet(*set);
    ASSERT_TRUE(bs);
    bs->SetPropertyByName("ToolNumber", com::Variant(int32_t{1}));
    ASSERT_TRUE(engine->Do(*bs));
    ASSERT_TRUE(store->InsertBlockSet(bs));
    store->SetPropertyByName("CAM_OperationsCount", com::Variant(int32_t{1}));
    bs->SetPropertyByName("OperationNumber", com::Variant(int32_t{1}));
    d->Save(drawing);
    CloseAll();
  }
  const std::string saved = files::ReadFile(drawing);
  int passes = 0;
  {
    com::faults::Scope counting;
    const GCodeRun sound = GCode(drawing);
    ASSERT_EQ(sound.status, 0) << sound.messages;
    ASSERT_FALSE(sound.program.empty());
    passes = com::faults::Counted()["pass closure"];
  }
  // Two levels, each with passes round the outline and round the island.
  ASSERT_GE(passes, 4);
  std::set<std::string> named;
  for (int n = 1; n <= passes; ++n) {
    SCOPED_TRACE("pass " + std::to_string(n));
    com::faults::Scope armed("pass closure", n);
    const GCodeRun r = GCode(drawing);
    EXPECT_TRUE(com::faults::Tripped());
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.program.empty()) << r.program.size() << " bytes of program";
    EXPECT_EQ(files::ReadFile(drawing), saved);
    for (const char* contour : {"contour 1", "contour 2"})
      if (r.messages.find(contour + std::string(kOpenPass)) != std::string::npos)
        named.insert(contour);
    EXPECT_NE(r.messages.find(kOpenPass), std::string::npos) << r.messages;
  }
  EXPECT_EQ(named, (std::set<std::string>{"contour 1", "contour 2"}));
}

}  // namespace
