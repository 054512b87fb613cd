// The window's G-code Save takes the road of `kcam gcode`: a drawing whose operation holds
// a value no machine can run is refused with the command line's reason and no file, and a
// drawing in order gives the bytes the command line writes.
#include <optional>
#include <sstream>

#include "HostPaletteFixture.h"
#include "CAMProps.h"
#include "FileDialogs.h"
#include "GCGenerator.h"
#include "NcJobStore.h"
#include "NcProgramFilesObj.h"
#include "ObjectFactory.h"
#include "OperationTypes.h"

namespace {

using com::Variant;
namespace fs = std::filesystem;

class WindowSaveRefuses : public hostpalette::HostPaletteTest {
 protected:
  struct Run {
    int status = 0;
    std::string out, err;
  };
  Run Kcam(const fs::path& drawing, const char* command = "gcode") {
    QProcess kcam;
    kcam.start(KCAM_CLI, {command, QString::fromStdString(drawing.string())});
    EXPECT_TRUE(kcam.waitForFinished(60000));
    return {kcam.exitCode(), kcam.readAllStandardOutput().toStdString(), kcam.readAllStandardError().toStdString()};
  }
  // CAM > G-code > Save with the file dialog answered `target`.
  bool SaveThroughWindow(const fs::path& target) {
    auto dialogs = std::make_shared<ui::RecordingFileDialogs>();
    ui::ScopedFileDialogs scoped(dialogs);
    dialogs->QueueAnswer(target.string());
    return progfiles::SaveJobProgram();
  }
  // The plate with its pocket's final depth one no machine can run, saved in the work folder,
  // and `kcam gcode` of it, which refuses it.
  static constexpr int32_t kPocket = 147, kPart = 4, kGCodeUnit = 9;
  fs::path UnrunnablePlate() {
    const fs::path bad = work / "unrunnable.kcd";
    auto d = host::OpenDrawing(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd");
    d->GraphicByID(kPocket)->SetProperty("FinalZDepth", Variant(-1e300));
    d->Save(bad);
    return bad;
  }
  // Every line the command line gave, without its "kcam: " and the drawing's name.
  static std::vector<std::string> RefusalLines(const Run& cli, const fs::path& drawing) {
    std::vector<std::string> out;
    std::istringstream lines(cli.err);
    for (std::string line; std::getline(lines, line);) {
      line = line.substr(line.find(": ") + 2);
      if (line.rfind(drawing.string() + ": ", 0) == 0) line = line.substr(drawing.string().size() + 2);
      out.push_back(line);
    }
    return out;
  }
  // The pocket's tool in the open drawing.
  static host::GraphicPtr PocketTool(host::Drawing& d) {
    auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    const int32_t position = d.GraphicByID(kPocket)->GetProperty("ToolNumber").ToI4();
    return store->GetToolSet()->GetToolByPosition(position)->GetGraphic();
  }
  // The plate with the pocket's tool left without its diameter (kept in `removed`), saved in
  // the work folder.
  fs::path NoDiameterPlate(Variant* removed = nullptr) {
    const fs::path bad = work / "no-diameter.kcd";
    const auto d = Open(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd");
    EXPECT_TRUE(d);
    if (d) {
      if (removed) *removed = PocketTool(*d)->GetProperty("Diameter");
      PocketTool(*d)->Properties().Remove("Diameter");
      d->Save(bad);
    }
    return bad;
  }
  QTreeWidgetItem* NodeOf(int32_t id) {
    for (QTreeWidgetItem* item : OperationItems())
      if (auto* node = dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(item));
          node && static_cast<int32_t>(node->m_nID) == id)
        return item;
    return nullptr;
  }
  std::string BoxTexts() {
    std::string all;
    for (const auto& b : messages->Boxes()) all += b.request.text + "\n";
    return all;
  }
};

TEST_F(WindowSaveRefuses, AnUnrunnableValueWithTheCommandLinesReasonAndWritesNothing) {
  const fs::path bad = UnrunnablePlate();
  const Run cli = Kcam(bad);
  ASSERT_EQ(cli.status, 2) << cli.err;
  ASSERT_NE(cli.err.find("could not be regenerated"), std::string::npos) << cli.err;

  ASSERT_TRUE(Open(bad));
  const fs::path target = work / "unrunnable.nc";
  EXPECT_FALSE(SaveThroughWindow(target));
  EXPECT_FALSE(fs::exists(target));
  for (const std::string& line : RefusalLines(cli, bad))
    EXPECT_NE(BoxTexts().find(line), std::string::npos) << "window: " << BoxTexts() << "\ncommand line: " << line;
}

// The palette's code pane shows what the command line would write: for the operation and for
// the part holding it, the command line's refusal line for line and no code of the stored
// toolpath; browsing changes nothing of the drawing.
TEST_F(WindowSaveRefuses, ThePanesCodeOfAnUnrunnableValueIsTheCommandLinesRefusal) {
  const fs::path bad = UnrunnablePlate();
  const Run cli = Kcam(bad);
  ASSERT_EQ(cli.status, 2) << cli.err;
  // The command line's standard error without its own name and the drawing's.
  std::string refusal = hostpalette::Lf(cli.err);
  for (const std::string& prefix : {"kcam: " + bad.string() + ": ", std::string("kcam: ")})
    for (size_t at; (at = refusal.find(prefix)) != std::string::npos;) refusal.erase(at, prefix.size());
  const auto d = Open(bad);
  ASSERT_TRUE(d);
  ASSERT_NE(NodeOf(kPocket), nullptr);
  const struct {
    const char* what;
    QTreeWidgetItem* item;
  } shown[] = {{"the pocket", NodeOf(kPocket)}, {"its part", Dlg().Tree()->topLevelItem(0)}};
  for (const auto& c : shown) {
    Dlg().SelectNodeItem(c.item);
    Pump();
    EXPECT_EQ(PaneText(), refusal) << c.what;
    // The engine's reason is in the pane, not in a box at each click.
    EXPECT_TRUE(messages->Boxes().empty()) << BoxTexts();
    EXPECT_TRUE(Dlg().GCodeEditor().ReadOnly()) << c.what;
  }
  EXPECT_FALSE(d->Modified());
  EXPECT_FALSE(d->CanUndo()) << d->UndoName();
}

// The operation's lines of `kcam info` that say it needs attention.
std::vector<std::string> AttentionLines(const std::string& info) {
  std::vector<std::string> out;
  std::istringstream lines(info);
  for (std::string line; std::getline(lines, line);)
    if (line.find("needs attention") != std::string::npos) out.push_back(line);
  return out;
}

// Opened, the drawing already says which operation holds the value and why: the pocket's node
// in the tree and its line of `kcam info` carry the engine's reason that `kcam gcode` stops
// with, and no other operation is marked. A drawing in order marks none.
TEST_F(WindowSaveRefuses, AnUnrunnableValueMarksItsOperationAsNeedingAttentionOnOpen) {
  const fs::path bad = UnrunnablePlate();
  const Run cli = Kcam(bad);
  ASSERT_EQ(cli.status, 2) << cli.err;
  const std::string reason = "The PocketMilling operation cannot use FinalZDepth = -1e+300";
  ASSERT_NE(cli.err.find(reason), std::string::npos) << cli.err;
  std::string full;
  for (const std::string& line : RefusalLines(cli, bad))
    if (line.find(reason) != std::string::npos) full = line.substr(0, line.find('\r'));

  const Run info = Kcam(bad, "info");
  ASSERT_EQ(info.status, 0) << info.err;
  const auto marked = AttentionLines(info.out);
  ASSERT_EQ(marked.size(), 1u) << info.out;
  EXPECT_NE(marked[0].find("(ID " + std::to_string(kPocket) + "), needs attention: " + full), std::string::npos)
      << marked[0] << "\ncommand line: " << full;

  const auto d = Open(bad);
  ASSERT_TRUE(d);
  for (QTreeWidgetItem* item : OperationItems()) {
    auto* node = dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(item));
    ASSERT_TRUE(node);
    SCOPED_TRACE(node->m_strName);
    if (static_cast<int32_t>(node->m_nID) == kPocket) {
      EXPECT_EQ(item->toolTip(0).toStdString(), "Needs attention: " + full);
      EXPECT_NE(item->foreground(0).color(), Dlg().Tree()->palette().color(QPalette::Text));
    } else {
      EXPECT_TRUE(item->toolTip(0).isEmpty());
    }
  }
  // Marking is no edit.
  EXPECT_FALSE(d->Modified());
  EXPECT_FALSE(d->CanUndo()) << d->UndoName();
}

// A spindle speed or feed that the job's control writes as 0 is refused only when the program
// is written, no speed at all by the engine before that; opened, the drawing already marks the
// pocket with that refusal, in its line of `kcam info` and its node in the tree, and so again once
// the window saved the drawing and opened it anew. A feed the control writes in inches with two
// decimals is no such value.
TEST_F(WindowSaveRefuses, ASpeedOrFeedTheControlWritesAs0MarksItsOperationOnOpenAndWhenReopened) {
  const struct {
    const char* key;
    std::optional<double> value;  // nothing: the key removed
    bool inches;
    const char* reason;  // null: the program is written
  } cases[] = {
      {"Speed", 0.4, false,
       "the operation's Speed = 0.4 is written as 0 in the control's word format: a feed or "
       "spindle speed "
       "must be above 0"},
      // No speed at all is the engine's refusal, before any word is written.
      {"Speed", std::nullopt, false,
       "The PocketMilling operation holds no value of Speed: enter the value again."},
      {"Feed", 0.04, false,
       "the operation's Feed = 0.04 is written as 0 in the control's word format: a feed or "
       "spindle speed "
       "must be above 0"},
      {"Feed", 0.04, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.value ? " = " + std::to_string(*c.value) : " removed") +
                 (c.inches ? " in inches" : ""));
    const fs::path bad = work / "word.kcd";
    {
      auto d = host::OpenDrawing(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd");
      if (c.value)
        d->GraphicByID(kPocket)->SetProperty(c.key, Variant(*c.value));
      else
        d->GraphicByID(kPocket)->Properties().Remove(c.key);
      if (c.inches) d->GraphicByID(kGCodeUnit)->SetProperty(camprops::key::CAM_GCodeUnitsSystem, Variant(int32_t{0}));
      d->Save(bad);
    }
    const Run cli = Kcam(bad);
    const Run info = Kcam(bad, "info");
    ASSERT_EQ(info.status, 0) << info.err;
    if (!c.reason) {
      EXPECT_EQ(cli.status, 0) << cli.err;
      EXPECT_TRUE(AttentionLines(info.out).empty()) << info.out;
      continue;
    }
    ASSERT_EQ(cli.status, 2) << cli.err;
    const bool engine = !c.value;
    ASSERT_NE(
        cli.err.find(
            engine ? std::string("operation 2 (PocketMilling, ID 147)")
                   : std::string("(PocketMilling, ID 147): Operation  (2) was not written: ") +
                         c.reason),
        std::string::npos)
        << cli.err;
    ASSERT_NE(cli.err.find(c.reason), std::string::npos) << cli.err;
    const auto marked = AttentionLines(info.out);
    ASSERT_EQ(marked.size(), 1u) << info.out;
    EXPECT_NE(marked[0].find("(ID " + std::to_string(kPocket) + "), needs attention: " + c.reason), std::string::npos)
        << marked[0];

    // In the window, as opened and as saved by it and opened again.
    const fs::path saved = work / "word-saved.kcd";
    for (const fs::path& file : {bad, saved}) {
      SCOPED_TRACE(file.filename().string());
      const auto d = Open(file);
      ASSERT_TRUE(d);
      ASSERT_NE(NodeOf(kPocket), nullptr);
      for (QTreeWidgetItem* item : OperationItems())
        EXPECT_EQ(item->toolTip(0).toStdString(), item == NodeOf(kPocket) ? std::string("Needs attention: ") + c.reason : "");
      EXPECT_FALSE(d->Modified());
      EXPECT_FALSE(d->CanUndo()) << d->UndoName();
      if (file == bad) {
        ASSERT_TRUE(window->SaveAs(saved));
      }
      ASSERT_TRUE(window->CloseDrawing(d));
    }
  }
}

// An operation whose type no engine answers for cannot be computed: opened, its line of
// `kcam info`, its node in the tree and a regeneration the palette asks for each name what is
// missing, and the drawing stays as it was (nothing was computed, so nothing is marked in it).
TEST_F(WindowSaveRefuses, AnOperationTypeWithoutAnEngineNamesTheMissingEngineAndChangesNothing) {
  const fs::path bad = work / "no-engine.kcd";
  {
    auto d = host::OpenDrawing(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd");
    d->GraphicByID(kPocket)->SetProperty("OperationType", Variant("NoSuchType"));
    d->Save(bad);
  }
  const std::string reason = "no engine is registered for type \"NoSuchType\"";
  const Run info = Kcam(bad, "info");
  ASSERT_EQ(info.status, 0) << info.err;
  const auto marked = AttentionLines(info.out);
  ASSERT_EQ(marked.size(), 1u) << info.out;
  EXPECT_NE(marked[0].find("(ID " + std::to_string(kPocket) + "), needs attention: " + reason), std::string::npos)
      << marked[0];

  const auto d = Open(bad);
  ASSERT_TRUE(d);
  ASSERT_NE(NodeOf(kPocket), nullptr);
  EXPECT_EQ(NodeOf(kPocket)->toolTip(0).toStdString(), "Needs attention: " + reason);
  const std::string opened = host::WriteDrawing(*d);
  messages->Clear();
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  EXPECT_FALSE(ncpanel::RegenerateBlockSet(store->GetBlockSetByID(kPocket)));
  EXPECT_NE(BoxTexts().find("operation 2 (NoSuchType, ID " + std::to_string(kPocket) + "): " + reason),
            std::string::npos)
      << BoxTexts();
  EXPECT_EQ(host::WriteDrawing(*d), opened);
  EXPECT_FALSE(d->Modified());
  EXPECT_FALSE(d->CanUndo()) << d->UndoName();
  Dlg().RefreshOperationNode(kPocket);
  EXPECT_EQ(NodeOf(kPocket)->toolTip(0).toStdString(), "Needs attention: " + reason);
}

// The plate with the pocket's tool left without its diameter: the pocket cannot be computed,
// and the command line, the code pane and a regeneration in the palette each name why.
TEST_F(WindowSaveRefuses, AnOperationThatCannotBeComputedNamesTheCauseAsTheCommandLineDoes) {
  const fs::path bad = NoDiameterPlate();
  const Run cli = Kcam(bad);
  ASSERT_EQ(cli.status, 2) << cli.err;
  const std::string cause = "(PocketMilling, ID " + std::to_string(kPocket) + "): tool ";
  ASSERT_NE(cli.err.find(cause), std::string::npos) << cli.err;
  ASSERT_NE(cli.err.find(": the tool has no \"Diameter\"\n"), std::string::npos) << cli.err;
  std::string refusal = hostpalette::Lf(cli.err);
  for (const std::string& prefix : {"kcam: " + bad.string() + ": ", std::string("kcam: ")})
    for (size_t at; (at = refusal.find(prefix)) != std::string::npos;) refusal.erase(at, prefix.size());

  ASSERT_TRUE(Open(bad));
  ASSERT_NE(NodeOf(kPocket), nullptr);
  Dlg().SelectNodeItem(NodeOf(kPocket));
  Pump();
  EXPECT_EQ(PaneText(), refusal);

  // A regeneration the palette asks for shows the same cause with the operation.
  messages->Clear();
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  EXPECT_FALSE(ncpanel::RegenerateBlockSet(store->GetBlockSetByID(kPocket)));
  const std::string boxes = BoxTexts();
  EXPECT_NE(boxes.find(cause), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("the tool has no \"Diameter\""), std::string::npos) << boxes;
}

// A regeneration that fails through a contour's tie tells the palette, which keeps the
// operation's node and shows the cause as the command line prints it; a good one says
// nothing.
TEST_F(WindowSaveRefuses, ARegenerationFailingThroughATieShowsItsCauseInThePalette) {
  Variant diameter;
  const fs::path bad = NoDiameterPlate(&diameter);
  const Run cli = Kcam(bad);
  ASSERT_EQ(cli.status, 2) << cli.err;
  std::string line;
  for (const std::string& l : RefusalLines(cli, bad))
    if (l.find("(PocketMilling, ID " + std::to_string(kPocket) + "): tool ") != std::string::npos) line = l;
  ASSERT_NE(line.find(": the tool has no \"Diameter\""), std::string::npos) << cli.err;

  const auto d = Open(bad);
  ASSERT_TRUE(d);
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  const auto contours = store->GetBlockSetByID(kPocket)->ContourIDs().ArrayRef();
  ASSERT_FALSE(contours.empty());
  const host::GraphicPtr contour = d->GraphicByID(contours[0].ToI4());
  ASSERT_TRUE(contour);
  messages->Clear();
  window->Host().SelectByUser(contour);
  ASSERT_TRUE(window->Host().MoveSelection(1.0, 0));
  Pump();
  EXPECT_NE(BoxTexts().find(line + "\n"), std::string::npos) << "window: " << BoxTexts() << "\ncommand line: " << line;
  EXPECT_NE(NodeOf(kPocket), nullptr);

  // Computed again through the tie with its diameter back: no word of the old failure.
  PocketTool(*d)->SetProperty("Diameter", diameter);
  messages->Clear();
  window->Host().SelectByUser(contour);
  ASSERT_TRUE(window->Host().MoveSelection(-1.0, 0));
  Pump();
  EXPECT_EQ(BoxTexts().find("the tool has no"), std::string::npos) << BoxTexts();
}

// A drawing the program cannot honour as it stands is refused by the window's G-code Save
// with the reason the command line gives, and no file is written: a value it lacks, a
// contour list naming a graphic that is not there, a code system that is not here, a speed
// or feed beyond the machine, no depth per pass, a G-code unit value beyond its range, a tool
// number that is no whole number. `kcam info` names each that it can tell before computing.
TEST_F(WindowSaveRefuses, ADrawingTheProgramCannotHonourIsRefusedWithTheCommandLinesReasons) {
  constexpr int32_t kSide = 10;
  const auto operation = [](int32_t id, const char* key, std::optional<Variant> value) {
    return [=](host::Drawing& d) {
      if (value)
        d.GraphicByID(id)->SetProperty(key, *value);
      else
        d.GraphicByID(id)->Properties().Remove(key);
    };
  };
  const struct {
    const char* what;
    std::function<void(host::Drawing&)> edit;
    const char* reason;
    bool info;  // `kcam info` names the reason
  } cases[] = {
      {"the pocket without its final depth", operation(kPocket, "FinalZDepth", std::nullopt),
       "The PocketMilling operation holds no value of FinalZDepth", true},
      {"the side milling's stock named in vain", operation(kSide, "CAM_CtrGrs", Variant("999:2:")),
       "contour list CAM_CtrGrs names graphic \"999\", which is not in the drawing", true},
      {"a code system that is not here",
       [](host::Drawing& d) {
         // The tool set: the graphic that names the job's control.
         for (const auto& g : d.Graphics().Live())
           if (g->Properties().Has("CAM_CNCControl"))
             g->SetProperty("CAM_CNCControl", Variant("NOPE"));
       },
       "unknown code system \"NOPE\"; available: ", true},
      {"a spindle speed beyond the machine", operation(kPocket, "Speed", Variant(60000.0)),
       "The PocketMilling operation cannot use Speed = 60000: it is beyond the machine's "
       "CAM_MaxSpeed of 10000",
       true},
      {"a feed beyond the machine", operation(kPocket, "Feed", Variant(99999.0)),
       "The PocketMilling operation cannot use Feed = 99999: it is beyond the machine's "
       "CAM_MaxFeed_XY of 1000",
       true},
      {"no depth per pass", operation(kPocket, "CAM_MillDepthOnPass", Variant(0.0)),
       "The PocketMilling operation cannot use CAM_MillDepthOnPass = 0", true},
      {"a numbering step below 0",
       operation(kGCodeUnit, "CAM_GCodeNumeration", Variant(int16_t{-10})),
       "the G-code unit's \"CAM_GCodeNumeration\" = -10 is out of range: it must be a whole number "
       "of 0 or more",
       false},
      {"a program number below 0", operation(kGCodeUnit, "CAM_GProgNumber", Variant(int16_t{-1})),
       "the G-code unit's \"CAM_GProgNumber\" = -1 is out of range: it must be a whole number of 0 "
       "or more",
       false},
      {"a tool number that is no whole number", operation(kPocket, "ToolNumber", Variant(1.5)),
       "The PocketMilling operation cannot use ToolNumber = 1.5", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path bad = work / "cannot-honour.kcd";
    {
      auto d = host::OpenDrawing(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd");
      c.edit(*d);
      d->Save(bad);
    }
    const Run cli = Kcam(bad);
    ASSERT_EQ(cli.status, 2) << cli.err;
    EXPECT_NE(cli.err.find(c.reason), std::string::npos) << cli.err;
    const Run info = Kcam(bad, "info");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out.find("needs attention: ") != std::string::npos &&
                  info.out.find(c.reason) != std::string::npos,
              c.info)
        << info.out;

    const auto d = Open(bad);
    ASSERT_TRUE(d);
    messages->Clear();
    const fs::path target = work / "cannot-honour.nc";
    fs::remove(target);
    EXPECT_FALSE(SaveThroughWindow(target));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_NE(BoxTexts().find(c.reason), std::string::npos) << BoxTexts();
    EXPECT_FALSE(d->Modified());
    ASSERT_TRUE(window->CloseDrawing(d));
  }
}

TEST_F(WindowSaveRefuses, NothingInADrawingInOrderAndWritesTheCommandLinesBytes) {
  fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd", work / "plate.kcd");
  const Run cli = Kcam(work / "plate.kcd");
  ASSERT_EQ(cli.status, 0) << cli.err;
  EXPECT_TRUE(AttentionLines(Kcam(work / "plate.kcd", "info").out).empty());
  ASSERT_TRUE(Open(work / "plate.kcd"));
  for (QTreeWidgetItem* item : OperationItems()) EXPECT_TRUE(item->toolTip(0).isEmpty());
  const fs::path target = work / "plate.nc";
  ASSERT_TRUE(SaveThroughWindow(target)) << BoxTexts();
  EXPECT_EQ(hostpalette::ReadWhole(target), cli.out);
  EXPECT_TRUE(messages->Boxes().empty()) << BoxTexts();
}

// Writing the program, or showing it in the pane, computes every operation again; with the
// part's 3D model on, that recomputes the removed material too. Neither is an edit of the
// drawing: no undo step and no changed mark, and the save leaves the drawing's text as it
// was to the byte (the toolpaths and solids put back hold the numbers they had); both give
// the command line's bytes.
TEST_F(WindowSaveRefuses, TheProgramSavedOrShownLeavesADrawingWithItsModelAsItWas) {
  const fs::path modelled = work / "modelled.kcd";
  {
    auto d = host::OpenDrawing(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd");
    d->GraphicByID(kPart)->SetProperty("CAM_Create3DModel", Variant(true));
    d->Save(modelled);
  }
  const Run cli = Kcam(modelled);
  ASSERT_EQ(cli.status, 0) << cli.err;
  const auto d = Open(modelled);
  ASSERT_TRUE(d);
  ASSERT_TRUE(ncpostgen::JobStoreRoot()->GetPropertyByName("CAM_Create3DModel").ToBool());
  const std::string before = host::WriteDrawing(*d);
  ASSERT_FALSE(d->Modified());
  ASSERT_FALSE(d->CanUndo()) << d->UndoName();

  const fs::path target = work / "modelled.nc";
  ASSERT_TRUE(SaveThroughWindow(target)) << BoxTexts();
  EXPECT_EQ(hostpalette::ReadWhole(target), cli.out);
  EXPECT_FALSE(d->Modified());
  EXPECT_FALSE(d->CanUndo()) << d->UndoName();
  EXPECT_EQ(host::WriteDrawing(*d), before) << "the toolpaths or solids came back under other numbers";

  Dlg().SelectNodeItem(Dlg().Tree()->topLevelItem(0));
  Pump();
  EXPECT_EQ(PaneText(), hostpalette::Lf(cli.out));
  EXPECT_FALSE(d->Modified());
  EXPECT_FALSE(d->CanUndo()) << d->UndoName();
  EXPECT_TRUE(messages->Boxes().empty()) << BoxTexts();
}

}  // namespace

namespace {

// The pocket as the user sees it: its mark in the tree, its line of `kcam info` of the saved
// drawing, and whether its toolpath is drawn.
struct Shown {
  std::string tip, info;
  bool toolpathShown = false;
};

}  // namespace

// With the part's 3D model on, a move of the profile's contour puts the profile's removed
// material back into the stock and computes every later operation again on what it leaves.
// The pocket after it, its tool without a diameter, fails there only: its node shows the mark
// at once, as the move's own operation would, and loses it with the move undone.
TEST_F(WindowSaveRefuses, ALaterOperationThatFailsOnlyBecauseAnEarlierChangedShowsItsMarkAtOnce) {
  fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd", work / "plate.kcd");
  const auto d = Open(work / "plate.kcd");
  ASSERT_TRUE(d);
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  // The model on, every operation computed with its removed material, then the pocket's
  // tool left without its diameter.
  ASSERT_TRUE(store->SetPropertyByName("CAM_Create3DModel", Variant(true)));
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) ASSERT_TRUE(store->GetBlockSetByInd(i)->Update(true, false));
  PocketTool(*d)->Properties().Remove("Diameter");
  Dlg().Refresh();
  Pump();
  ASSERT_EQ(store->GetBlockSetByInd(1)->ID(), kPocket);
  const auto profile = store->GetBlockSetByInd(0);
  const auto contours = profile->ContourIDs().ArrayRef();
  ASSERT_FALSE(contours.empty());
  ASSERT_NE(NodeOf(kPocket), nullptr);
  ASSERT_EQ(NodeOf(kPocket)->toolTip(0).toStdString(), "");

  window->Host().SelectByUser(d->GraphicByID(contours.back().ToI4()));
  ASSERT_TRUE(window->Host().MoveSelection(1.0, 0));
  Pump();
  ASSERT_TRUE(store->GetBlockSetByID(kPocket)->GetPropertyByName(camprops::key::CAM_UpdateFailure).IsString())
      << "the pocket was not computed again";
  ASSERT_NE(NodeOf(kPocket), nullptr);
  const std::string tip = NodeOf(kPocket)->toolTip(0).toStdString();
  EXPECT_EQ(tip.rfind("Needs attention: Failed: ", 0), 0u) << tip;
  EXPECT_NE(tip.find("the tool has no \"Diameter\""), std::string::npos) << tip;
  EXPECT_NE(NodeOf(kPocket)->foreground(0).color(), Dlg().Tree()->palette().color(QPalette::Text));

  window->Undo();
  Pump();
  ASSERT_NE(NodeOf(kPocket), nullptr);
  EXPECT_EQ(NodeOf(kPocket)->toolTip(0).toStdString(), "");
}

// A regeneration that fails keeps its operation in the tree, marked "Failed:" with the cause,
// and its stale toolpath hidden; saved, `kcam info` says the same. Undo of the failing edit
// takes the mark back, Redo brings it again, and a regeneration that succeeds clears it.
TEST_F(WindowSaveRefuses, AFailedRegenerationMarksItsOperationUntilUndoneOrComputedAgain) {
  Variant diameter;
  const fs::path bad = NoDiameterPlate(&diameter);
  ASSERT_GT(diameter.ToDouble(), 0);
  const std::string cause = "the tool has no \"Diameter\"";
  const auto d = Open(bad);
  ASSERT_TRUE(d);
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  const auto op = store->GetBlockSetByID(kPocket);
  ASSERT_TRUE(op);
  const auto contours = op->ContourIDs().ArrayRef();
  ASSERT_FALSE(contours.empty());
  const host::GraphicPtr contour = d->GraphicByID(contours[0].ToI4());
  ASSERT_TRUE(contour);
  const fs::path saved = work / "saved.kcd";
  auto shown = [&] {
    Pump();
    Shown out;
    if (QTreeWidgetItem* item = NodeOf(kPocket)) out.tip = item->toolTip(0).toStdString();
    else out.tip = "(no node)";
    d->Save(saved);
    const Run info = Kcam(saved, "info");
    EXPECT_EQ(info.status, 0) << info.err;
    for (const std::string& line : AttentionLines(info.out)) out.info += line;
    for (const auto& t : op->GetGraphic()->Graphics().All())
      if (t->Name() == "Trajectory" && t->Layer() != camprops::HideToolPathsLayer()) out.toolpathShown = true;
    return out;
  };
  auto expectFailed = [&](const char* when) {
    SCOPED_TRACE(when);
    const Shown now = shown();
    EXPECT_EQ(now.tip.rfind("Needs attention: Failed: ", 0), 0u) << now.tip;
    EXPECT_NE(now.tip.find(cause), std::string::npos) << now.tip;
    EXPECT_NE(now.info.find("(ID " + std::to_string(kPocket) + "), needs attention: Failed: "), std::string::npos)
        << now.info;
    EXPECT_NE(now.info.find(cause), std::string::npos) << now.info;
    EXPECT_FALSE(now.toolpathShown);
  };
  auto expectGood = [&](const char* when) {
    SCOPED_TRACE(when);
    const Shown now = shown();
    EXPECT_EQ(now.tip, "");
    EXPECT_EQ(now.info, "");
    EXPECT_TRUE(now.toolpathShown);
  };
  expectGood("opened: the stored toolpath is the one computed with the diameter");
  const std::string opened = host::WriteDrawing(*d);

  // A move of the pocket's contour regenerates it through its tie, and that fails.
  window->Host().SelectByUser(contour);
  ASSERT_TRUE(window->Host().MoveSelection(1.0, 0));
  expectFailed("moved");
  window->Undo();
  expectGood("the move undone");
  EXPECT_EQ(host::WriteDrawing(*d), opened);
  window->Redo();
  expectFailed("the move redone");

  // The tool given its diameter back, the palette's regeneration computes it again.
  PocketTool(*d)->SetProperty("Diameter", diameter);
  EXPECT_TRUE(ncpanel::RegenerateBlockSet(op)) << BoxTexts();
  Dlg().RefreshOperationNode(kPocket);
  expectGood("computed again by the palette");
  // And the palette's failing regeneration marks it as the store's does.
  PocketTool(*d)->Properties().Remove("Diameter");
  EXPECT_FALSE(ncpanel::RegenerateBlockSet(op));
  Dlg().RefreshOperationNode(kPocket);
  expectFailed("failed in the palette");
  // A good regeneration through the tie clears it too.
  PocketTool(*d)->SetProperty("Diameter", diameter);
  window->Host().SelectByUser(contour);
  ASSERT_TRUE(window->Host().MoveSelection(-1.0, 0));
  expectGood("moved back with the diameter");
}
