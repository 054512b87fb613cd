/*
 * Runs the code system workspace against real files in a temporary systems folder and compares
 * folder contents, lists and message boxes with what is expected. Most tests begin with Start,
 * which leaves a scanned and backed-up folder with one system open, then edit, switch, rename or
 * delete, and end the run with FinishSaving (OK) or FinishDiscarding (Cancel). Questions are
 * answered through the sink, so an answer has to be queued before the call that asks. Each .gcs
 * system file has a .gcr backup beside it while a run lasts. The layered tests repeat the main
 * paths with a user folder placed over the shipped one.
 */
#include <random>

#include "WorkspaceFixture.h"

namespace ncsetup::test {
namespace {

using ::testing::ElementsAre;

// Scan returns the number of listed names, and the filter set before it decides which kinds count:
// three for All, two for Mill and one for Lathe with the fixture's files.
TEST_F(WorkspaceTest, ScanListsByKindAndIgnoresCaseOfTheExtension) {
  struct Case {
    KindFilter filter;
    std::vector<std::string> names;
  } cases[] = {{KindFilter::All, {"FANUC", "FANUC-LATHE", "LINUXCNC"}},
               {KindFilter::Mill, {"FANUC", "LINUXCNC"}},
               {KindFilter::Lathe, {"FANUC-LATHE"}}};
  for (const auto& c : cases) {
    ws.SetKindFilter(c.filter);
    EXPECT_EQ(ws.Scan(Systems()), static_cast<int>(c.names.size()));
    EXPECT_EQ(ws.Names(), c.names);
  }
  // The copy has an upper-case extension and a mixed-case stem. It must still be found, its listed
  // name becomes MILL, and its path keeps the spelling on disk.
  fs::copy_file(File("LINUXCNC.gcs"), File("Mill.GCS"));
  ws.SetKindFilter(KindFilter::All);
  ws.Scan(Systems());
  EXPECT_THAT(ws.Names(), ElementsAre("FANUC", "FANUC-LATHE", "LINUXCNC", "MILL"));
  EXPECT_EQ(ws.Paths()[3], File("Mill.GCS"));
}

// Needs a file system that tells FANUC.gcs from fanuc.gcs. 'F' (0x46) sorts before 'f' (0x66), so
// FANUC.gcs takes the single entry, and a lookup in either case leads to it.
TEST_F(WorkspaceTest, NamesDifferingOnlyInCaseListTheFirstInByteOrder) {
  fs::copy_file(File("LINUXCNC.gcs"), File("fanuc.gcs"));
  ws.Scan(Systems());
  EXPECT_THAT(ws.Names(), ElementsAre("FANUC", "FANUC-LATHE", "LINUXCNC"));
  EXPECT_EQ(ws.Paths()[ws.Find("fanuc")], File("FANUC.gcs"));
}

TEST_F(WorkspaceTest, BackupsAreByteIdenticalCopies) {
  Start();
  for (const char* name : {"FANUC", "FANUC-LATHE", "LINUXCNC"})
    EXPECT_EQ(testsupport::ReadText(File(std::string(name) + ".gcr")),
              testsupport::ReadText(File(std::string(name) + ".gcs")));
  EXPECT_EQ(ws.Backups().size(), 3u);
}

TEST_F(WorkspaceTest, SwitchingSavesTheSystemLeft) {
  Start("FANUC");
  // Opening the system that is already open returns false, and the name is compared without regard
  // to case.
  EXPECT_FALSE(ws.Open("fanuc"));
  // The property is set on the working object directly, not through SetNumber, so the save on
  // leaving cannot depend on the workspace having seen the edit.
  gcSetGCodeSystemProperty(ws.Working(), "@SpeedMax", com::Variant(12345.0));
  ASSERT_TRUE(ws.Open("LINUXCNC"));
  EXPECT_EQ(ws.OpenName(), "LINUXCNC");
  EXPECT_FALSE(ws.IsOpenBuiltIn());
  // Loads a second object from disk, which proves that the value reached the file. The test owns
  // this object and has to release it.
  CGCodeSystem* fanuc = gcGCodeSystemCreate(File("FANUC.gcs").string());
  EXPECT_EQ(gcGetGCodeSystemProperty(fanuc, "@SpeedMax").ToDouble(), 12345.0);
  gcGCodeSystemRelease(fanuc);
  ASSERT_TRUE(ws.Open("fanuc-lathe"));
  EXPECT_TRUE(ws.IsOpenBuiltIn());
  EXPECT_TRUE(ws.IsLathe());
}

TEST_F(WorkspaceTest, NumbersConvertInInches) {
  Start("FANUC", KindFilter::All, true);
  // The stored value stays metric: 254 / 25.4 shows as 10 when converted, and as 254 when the last
  // argument is false.
  gcSetGCodeSystemProperty(ws.Working(), "@HomePositionZ", com::Variant(254.0));
  EXPECT_DOUBLE_EQ(ws.GetNumber("@HomePositionZ", true), 10.0);
  EXPECT_DOUBLE_EQ(ws.GetNumber("@HomePositionZ", false), 254.0);
  EXPECT_FALSE(ws.SetNumber("@HomePositionZ", 10.00005, true));  // written, but no change
  // 10.00005 * 25.4 = 254.00127. The new value is stored even though SetNumber returned false,
  // because a difference of 0.00005 inch does not count as a change.
  EXPECT_NEAR(gcGetGCodeSystemProperty(ws.Working(), "@HomePositionZ").ToDouble(), 254.00127, 1e-9);
  EXPECT_TRUE(ws.SetNumber("@HomePositionZ", 11, true));
  EXPECT_TRUE(ws.SetNumber("@HomePositionZ", 10, true));
  EXPECT_DOUBLE_EQ(gcGetGCodeSystemProperty(ws.Working(), "@HomePositionZ").ToDouble(), 254.0);
  // A speed is not a length, so it passes with conversion off and 12000 is stored as typed, even
  // in an inch run.
  EXPECT_TRUE(ws.SetNumber("@SpeedMax", 12000, false));
  EXPECT_DOUBLE_EQ(gcGetGCodeSystemProperty(ws.Working(), "@SpeedMax").ToDouble(), 12000.0);
  ws.SetInteger("@CanOmitDacimalPoint", 1);
  EXPECT_EQ(ws.GetInteger("@CanOmitDacimalPoint"), 1);
}

TEST_F(WorkspaceTest, AddCopiesTheOpenSystemAndOpensIt) {
  Start("FANUC");
  ASSERT_TRUE(ws.SaveAs("MYMILL", false));
  // A name not yet listed needs no question, so no box may appear.
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(DumpOf(File("MYMILL.gcs")), DumpOf(File("FANUC.gcs")));
  EXPECT_THAT(ws.Names(), ElementsAre("FANUC", "FANUC-LATHE", "LINUXCNC", "MYMILL"));
  EXPECT_EQ(ws.OpenName(), "MYMILL");
  // MYMILL sorts after LINUXCNC, which gives it index 3. The open index has to follow the list as
  // rebuilt, not the place of the system it was copied from.
  EXPECT_EQ(ws.OpenIndex(), 3);
}

TEST_F(WorkspaceTest, RenameMovesTheFile) {
  Start("LINUXCNC");
  // Read before the rename, since the old path is gone afterwards. Nothing was edited, so the
  // bytes must match exactly.
  std::string content = testsupport::ReadText(File("LINUXCNC.gcs"));
  ASSERT_TRUE(ws.SaveAs("LCNC2", true));
  EXPECT_FALSE(fs::exists(File("LINUXCNC.gcs")));
  EXPECT_EQ(testsupport::ReadText(File("LCNC2.gcs")), content);
  EXPECT_THAT(ws.Names(), ElementsAre("FANUC", "FANUC-LATHE", "LCNC2"));
  EXPECT_EQ(ws.OpenName(), "LCNC2");
}

TEST_F(WorkspaceTest, RenameOverAListedNameAsksFirst) {
  Start("FANUC");
  ASSERT_TRUE(ws.SaveAs("MYMILL", false));
  ASSERT_TRUE(ws.Open("LINUXCNC"));
  std::string linuxcnc = DumpOf(File("LINUXCNC.gcs"));
  // Taken after both the add and the switch, so any file they write is already in it and a later
  // difference can only come from the rename.
  Snapshot before = TakeSnapshot(Systems());

  // With No the rename returns false, and neither the source nor the target file may be touched.
  sink->QueueAnswer(ui::IDNO);
  EXPECT_FALSE(ws.SaveAs("MYMILL", true));
  EXPECT_EQ(TakeSnapshot(Systems()), before);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].request.text, "This name (machine) already exists.\nReplaced it?");
  EXPECT_EQ(Boxes()[0].request.title, "Warning!");
  EXPECT_EQ(Boxes()[0].request.buttons, ui::Buttons::YesNo);

  sink->QueueAnswer(ui::IDYES);
  ASSERT_TRUE(ws.SaveAs("MYMILL", true));
  EXPECT_FALSE(fs::exists(File("LINUXCNC.gcs")));
  EXPECT_EQ(DumpOf(File("MYMILL.gcs")), linuxcnc);
  Snapshot after = TakeSnapshot(Systems());
  // Only the source and the target of the rename may differ; every other file, backups included,
  // has to keep its content.
  for (const auto& [name, content] : before)
    if (name != "LINUXCNC.gcs" && name != "MYMILL.gcs") {
      EXPECT_EQ(after[name], content) << name;
    }
  EXPECT_EQ(ws.OpenName(), "MYMILL");

  // The same name in other letters asks, and then leaves everything as it was.
  before = TakeSnapshot(Systems());
  sink->QueueAnswer(ui::IDYES);
  EXPECT_TRUE(ws.SaveAs("mymill", true));
  // The sink has not been cleared since the start, so the count runs over all three attempts: No,
  // Yes, and the Yes for the same name in other letters.
  EXPECT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(TakeSnapshot(Systems()), before);
  EXPECT_EQ(ws.OpenName(), "MYMILL");
}

// A listed name matches in any case, so "fanuc" means the existing FANUC.gcs, which is also the
// open system. After Yes the call succeeds, but no second file appears and no byte changes.
TEST_F(WorkspaceTest, AddUnderAListedNameInOtherLettersTargetsThatFile) {
  Start("FANUC");
  Snapshot before = TakeSnapshot(Systems());
  sink->QueueAnswer(ui::IDYES);
  EXPECT_TRUE(ws.SaveAs("fanuc", false));
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_FALSE(fs::exists(File("fanuc.gcs")));
  EXPECT_EQ(TakeSnapshot(Systems()), before);
}

// Walks the list down to nothing. From FANUC, FANUC-LATHE, LINUXCNC with index 1 open, the deletes
// leave LINUXCNC open (index 1 again), then FANUC (index 1 no longer exists), then no system at
// all.
TEST_F(WorkspaceTest, DeleteOpensTheNeighbour) {
  Start("FANUC-LATHE");
  // No keeps both the file and the open system; the text must name the system about to go.
  sink->QueueAnswer(ui::IDNO);
  EXPECT_FALSE(ws.Delete());
  EXPECT_TRUE(fs::exists(File("FANUC-LATHE.gcs")));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].request.text, "Are you sure you want to delete FANUC-LATHE system?");
  EXPECT_EQ(Boxes()[0].request.title, "Attention!");
  EXPECT_EQ(Boxes()[0].request.icon, ui::Icon::Question);

  sink->QueueAnswer(ui::IDYES);
  ASSERT_TRUE(ws.Delete());
  EXPECT_FALSE(fs::exists(File("FANUC-LATHE.gcs")));
  EXPECT_EQ(ws.OpenName(), "LINUXCNC");  // the entry now at its index

  sink->QueueAnswer(ui::IDYES);
  ASSERT_TRUE(ws.Delete());  // the last listed: the new last one opens
  EXPECT_EQ(ws.OpenName(), "FANUC");

  sink->QueueAnswer(ui::IDYES);
  ASSERT_TRUE(ws.Delete());  // the only one
  EXPECT_EQ(ws.OpenName(), "");
  EXPECT_EQ(ws.Working(), nullptr);
  // With nothing open each call still has to work without a working object: Delete, SaveAs and
  // SetNumber return false, Save returns true because there is nothing to write, Reset and
  // TakeReference do nothing harmful, and GetNumber gives 0.
  EXPECT_FALSE(ws.Delete());
  EXPECT_FALSE(ws.SaveAs("X", false));
  EXPECT_TRUE(ws.Save());
  ws.Reset();
  ws.TakeReference();
  EXPECT_FALSE(ws.SetNumber("@SpeedMax", 1, false));
  EXPECT_EQ(ws.GetNumber("@SpeedMax", false), 0);
}

TEST_F(WorkspaceTest, UnusableNamesAreRefusedAndNothingIsWritten) {
  Start("FANUC");
  // The snapshot covers the parent of the systems folder as well, because "../x" would put its
  // file there and not among the systems.
  fs::path home = Systems().parent_path();
  Snapshot before = TakeSnapshot(home.parent_path() / home.filename());
  // Each entry breaks one rule: empty, leading blank, trailing blank, parent folder, either slash,
  // a control character, and 101 characters, one more than the 100 accepted at the end of this
  // test.
  for (const std::string& name :
       {std::string(), std::string(" x"), std::string("x "), std::string("../x"),
        std::string("a/b"), std::string("a\\b"), std::string("x\ty"), std::string(101, 'n')}) {
    // Cleared for each name, so the two boxes counted below are one for the add and one for the
    // rename.
    sink->Clear();
    for (bool rename : {false, true}) EXPECT_FALSE(ws.SaveAs(name, rename)) << name;
    ASSERT_EQ(Boxes().size(), 2u) << name;
    EXPECT_EQ(
        Boxes()[0].request.text,
        "\"" + name +
            "\" cannot be used as the name of a code system.\nA name must not be empty, must not "
            "begin or end with a blank, and must not hold \"/\", \"\\\", \"..\" or control "
            "characters.");
    EXPECT_EQ(Boxes()[0].request.title, "CNC Setup");
  }
  EXPECT_EQ(TakeSnapshot(home), before);
  EXPECT_FALSE(fs::exists(home.parent_path() / "x.gcs"));
  EXPECT_TRUE(IsUsableSystemName(std::string(100, 'n')));
}

TEST_F(WorkspaceTest, CancelPutsEveryFileBack) {
  Start("FANUC");
  ASSERT_TRUE(ws.SaveAs("MYMILL", false));
  ASSERT_TRUE(ws.Open("FANUC"));
  // What Cancel must bring back. The .gcr files are left out because FinishSaving removes the
  // backups of the first run. The size test comes first, since size() - 4 on a shorter name would
  // wrap around.
  Snapshot before;
  for (const auto& [name, content] : TakeSnapshot(Systems()))
    if (name.size() < 4 || name.substr(name.size() - 4) != ".gcr") before[name] = content;
  // A second run over the folder as it now stands.
  ws.FinishSaving();
  // A backup that no run of this test made. Cancel may neither delete it nor turn it into a
  // GHOST.gcs.
  testsupport::WriteText(File("GHOST.gcr"), "stale");
  before["GHOST.gcr"] = "stale";
  // Starts a new run with new backups, so MYMILL now counts as an original that Cancel has to
  // restore.
  Start("FANUC");
  ws.SetNumber("@SpeedMax", 1, false);
  ASSERT_TRUE(ws.Open("LINUXCNC"));
  ws.SetNumber("@SpeedMax", 2, false);
  ASSERT_TRUE(ws.Open("MYMILL"));
  sink->QueueAnswer(ui::IDYES);
  ASSERT_TRUE(ws.Delete());
  // MYMILL was last in the list, so LINUXCNC, the new last entry, opens. By now FANUC and LINUXCNC
  // are changed on disk and MYMILL is deleted, which gives Cancel both kinds of damage to undo.
  EXPECT_EQ(ws.OpenName(), "LINUXCNC");
  ws.FinishDiscarding();
  EXPECT_EQ(TakeSnapshot(Systems()), before);
  EXPECT_FALSE(fs::exists(File("GHOST.gcs")));
}

TEST_F(WorkspaceTest, OkKeepsTheEditsAndDropsOnlyThisRunsBackups) {
  testsupport::WriteText(File("GHOST.gcr"), "stale");
  Start("FANUC");
  ws.SetNumber("@SpeedMax", 4321, false);
  // Dumped from memory before the run ends and compared with the file afterwards, so the save must
  // write exactly the edited state.
  std::string edited = testsupport::Dump(*ws.Working());
  ASSERT_TRUE(ws.FinishSaving());
  EXPECT_EQ(DumpOf(File("FANUC.gcs")), edited);
  for (const char* name : {"FANUC.gcr", "FANUC-LATHE.gcr", "LINUXCNC.gcr"})
    EXPECT_FALSE(fs::exists(File(name)));
  // OK drops the backups this run made and no others; a foreign .gcr keeps its text and is not
  // restored.
  EXPECT_EQ(testsupport::ReadText(File("GHOST.gcr")), "stale");
  EXPECT_FALSE(fs::exists(File("GHOST.gcs")));
}

TEST_F(WorkspaceTest, CancelRestoresTheExactOriginalPath) {
  fs::rename(File("LINUXCNC.gcs"), File("Mill.GCS"));
  Snapshot before = TakeSnapshot(Systems());
  Start("MILL");
  ASSERT_EQ(ws.OpenName(), "MILL");
  ws.SetNumber("@SpeedMax", 77, false);
  ASSERT_TRUE(ws.Open("FANUC"));
  // Shows that the switch wrote the edit to Mill.GCS. Without this the restore below would have
  // nothing to undo and the test would prove little.
  EXPECT_NE(testsupport::ReadText(File("Mill.GCS")), before["Mill.GCS"]);
  ws.FinishDiscarding();
  EXPECT_EQ(TakeSnapshot(Systems()), before);
  // The restore must use the remembered path. One rebuilt from the backup's name with a lower-case
  // "s" would leave Mill.GCs as a second file where case matters.
  EXPECT_FALSE(fs::exists(File("Mill.GCs")));
}

TEST_F(WorkspaceTest, ABackupThatCannotBeMadeMakesTheRunChooseOnly) {
  // A folder standing at the backup's path makes the copy fail, whatever rights the test runs
  // with.
  fs::create_directory(File("LINUXCNC.gcr"));
  Snapshot before = TakeSnapshot(Systems());
  ws.Scan(Systems());
  EXPECT_FALSE(ws.MakeBackups());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].request.text.find("LINUXCNC.gcr"), std::string::npos);
  EXPECT_NE(Boxes()[0].request.text.find(Systems().string()), std::string::npos);
  EXPECT_NE(Boxes()[0].request.text.find("Systems can be chosen but not changed."),
            std::string::npos);
  EXPECT_TRUE(ws.IsReadOnly());
  // In a read-only run systems still open, but SetNumber, SaveAs and Delete all return false.
  ASSERT_TRUE(ws.Open("FANUC"));
  EXPECT_FALSE(ws.SetNumber("@SpeedMax", 1, false));
  ASSERT_TRUE(ws.Open("LINUXCNC"));
  EXPECT_FALSE(ws.SaveAs("MYMILL", false));
  EXPECT_FALSE(ws.Delete());
  EXPECT_TRUE(ws.FinishSaving());
  // Nothing may be left behind, which includes backups of systems that come before LINUXCNC in the
  // list.
  EXPECT_EQ(TakeSnapshot(Systems()), before);
}

TEST_F(WorkspaceTest, ARestoreThatFailsKeepsTheBackupAndSaysSo) {
  Start("FANUC");
  // Switches away first, so FANUC is no longer the open system when its file is replaced.
  ASSERT_TRUE(ws.Open("LINUXCNC"));
  fs::remove(File("FANUC.gcs"));
  // A folder in place of the system file blocks the restore from its backup.
  fs::create_directory(File("FANUC.gcs"));
  sink->Clear();
  ws.FinishDiscarding();
  // One failure gives one box, naming both paths so the user can copy the backup by hand. The
  // other systems are still restored, and LINUXCNC's backup goes as usual.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].request.text.find(File("FANUC.gcs").string()), std::string::npos);
  EXPECT_NE(Boxes()[0].request.text.find(File("FANUC.gcr").string()), std::string::npos);
  EXPECT_TRUE(fs::exists(File("FANUC.gcr")));
  EXPECT_FALSE(fs::exists(File("LINUXCNC.gcr")));
}

TEST_F(WorkspaceTest, AFailedSaveOnOkKeepsEverything) {
  Start("FANUC");
  ws.SetNumber("@SpeedMax", 4321, false);
  fs::remove(File("FANUC.gcs"));
  // Blocks the save in the same way. FinishSaving must then leave the backup and the open system
  // in place, so that the caller can try again.
  fs::create_directory(File("FANUC.gcs"));
  EXPECT_FALSE(ws.FinishSaving());
  EXPECT_FALSE(Boxes().empty());
  EXPECT_TRUE(fs::exists(File("FANUC.gcr")));
  EXPECT_EQ(ws.OpenName(), "FANUC");
  // The folder is empty, so a plain remove clears the path for the retry.
  fs::remove(File("FANUC.gcs"));
  ASSERT_TRUE(ws.FinishSaving());  // the retry
  CGCodeSystem* saved = gcGCodeSystemCreate(File("FANUC.gcs").string());
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(gcGetGCodeSystemProperty(saved, "@SpeedMax").ToDouble(), 4321);
  gcGCodeSystemRelease(saved);
}

TEST_F(WorkspaceTest, ResetKeepsTheEditsMadeBeforeThePageBecameActive) {
  Start("FANUC");
  ASSERT_TRUE(ws.SetGCodeText("#CoolantFlood", "M88"));
  // Moves the point Reset returns to. M88 was set before it and survives; the speed of 999 came
  // after it and goes back to 10000.
  ws.TakeReference();  // the next page becomes active
  ws.SetNumber("@SpeedMax", 999, false);
  ws.Reset();
  EXPECT_EQ(ws.GCodeText("#CoolantFlood"), "M88");
  EXPECT_EQ(ws.GetNumber("@SpeedMax", false), 10000);
}

TEST_F(WorkspaceTest, ADamagedSystemIsListedButNeverWritten) {
  // A fixed seed gives the same 2000 bytes in each run, as the standard defines this generator's
  // output, so a failure can be repeated.
  std::mt19937 random(41);
  std::string bytes(2000, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  testsupport::WriteText(File("BROKEN.gcs"), bytes);
  // The damaged file has to survive both ways of ending a run, OK in the first pass and Cancel in
  // the second.
  for (bool ok : {true, false}) {
    sink->Clear();
    Start("FANUC");
    ASSERT_EQ(ws.Find("BROKEN"), 0);
    EXPECT_FALSE(ws.Open("BROKEN"));
    ASSERT_FALSE(Boxes().empty());
    // rfind with position 0 equal to 0 is a test for the beginning of the text. The last box is
    // used, as others may come before it.
    EXPECT_EQ(Boxes().back().request.text.rfind("The code system BROKEN cannot be loaded.", 0), 0u);
    // FANUC was already left when the load failed, so nothing is open rather than the previous
    // system.
    EXPECT_EQ(ws.OpenName(), "");
    EXPECT_EQ(ws.Working(), nullptr);
    if (ok) {
      EXPECT_TRUE(ws.FinishSaving());
    } else {
      ws.FinishDiscarding();
    }
    EXPECT_EQ(testsupport::ReadText(File("BROKEN.gcs")), bytes);
  }
  // The damaged system is listed under All in the loop above, but not under a filter for one kind.
  ws.SetKindFilter(KindFilter::Mill);
  ws.Scan(Systems());
  EXPECT_EQ(ws.Find("BROKEN"), -1);
}

}  // namespace
// Over both CAM folders: the shipped folder (KCAM_HOME, the fixture's copy) is never
// written; every change lands in the user's folder and Cancel puts that folder back.
class LayeredTest : public WorkspaceTest {
 protected:
  // The fixture's constructor has already run, so the systems folder exists and can be recorded
  // here. The variable is pointed at an empty folder before any test body scans.
  LayeredTest() : data_(testsupport::MakeTempFolder("data")) {
    const char* old = std::getenv("KCAM_DATA_DIR");
    // Copied into a string at once, because the setenv below may invalidate the pointer that
    // getenv returned.
    oldData_ = old ? old : "";
    ::setenv("KCAM_DATA_DIR", data_.c_str(), 1);
    shippedBefore_ = TakeSnapshot(Systems());
  }
  ~LayeredTest() override {
    ::setenv("KCAM_DATA_DIR", oldData_.c_str(), 1);
    std::error_code ec;
    // The overload with an error code does not throw, which matters in a destructor: an exception
    // leaving it would end the whole test program.
    fs::remove_all(data_, ec);
  }
  fs::path UserSystems() const { return data_ / "CAM" / "CodeSystems"; }
  // Backups cover what the scan listed and must exist before a system is opened for editing, so
  // the order matters.
  void StartLayered(const std::string& open) {
    ws.ScanCamFolders();
    ws.MakeBackups();
    ws.Open(open);
  }
  void ExpectShippedUntouched() { EXPECT_EQ(TakeSnapshot(Systems()), shippedBefore_); }

  fs::path data_;
  std::string oldData_;
  Snapshot shippedBefore_;
};

TEST_F(LayeredTest, AnEditedShippedSystemIsCopiedIntoTheUserFolder) {
  StartLayered("FANUC");
  ws.SetNumber("@SpeedMax", 4321, false);
  const std::string edited = testsupport::Dump(*ws.Working());
  ASSERT_TRUE(ws.FinishSaving());
  ExpectShippedUntouched();
  EXPECT_EQ(DumpOf(UserSystems() / "FANUC.gcs"), edited);
  // The generator now takes the user's copy; deleting it brings the shipped one back.
  EXPECT_EQ(gcCodeSystemPath("FANUC"), UserSystems() / "FANUC.gcs");
  // The path is worked out again on each call, so removing the user's file is enough to fall back
  // to the shipped one.
  fs::remove(UserSystems() / "FANUC.gcs");
  EXPECT_EQ(gcCodeSystemPath("FANUC"), Systems() / "FANUC.gcs");
}

TEST_F(LayeredTest, LookingWithoutChangingWritesNothing) {
  StartLayered("FANUC");
  ASSERT_TRUE(ws.Open("LINUXCNC"));
  ASSERT_TRUE(ws.FinishSaving());
  ExpectShippedUntouched();
  // Switching and finishing without an edit must not create a copy; otherwise the user's file
  // would hide the shipped one from then on.
  EXPECT_TRUE(TakeSnapshot(UserSystems()).empty());
}

TEST_F(LayeredTest, DeleteHidesAShippedSystemForThisUserOnly) {
  StartLayered("LINUXCNC");
  sink->QueueAnswer(ui::IDYES);
  ASSERT_TRUE(ws.Delete());
  ASSERT_TRUE(ws.FinishSaving());
  ExpectShippedUntouched();
  // A new workspace knows only what is on disk, so this proves that the hiding was stored and not
  // just remembered by the first object. The generator's own list has to agree.
  CodeSystemWorkspace again;
  again.ScanCamFolders();
  EXPECT_THAT(again.Names(), ElementsAre("FANUC", "FANUC-LATHE"));
  std::vector<std::string> listed;
  gcGetGSystems(-1, listed);
  EXPECT_THAT(listed, ElementsAre("FANUC", "FANUC-LATHE"));
}

TEST_F(LayeredTest, CancelPutsTheUserFolderBack) {
  // A user's copy of LINUXCNC from an earlier run.
  StartLayered("LINUXCNC");
  ws.SetNumber("@SpeedMax", 111, false);
  ASSERT_TRUE(ws.FinishSaving());
  const Snapshot userBefore = TakeSnapshot(UserSystems());
  // Just the LINUXCNC copy: the first run's backups are gone, and FANUC has no copy since it was
  // never changed.
  ASSERT_EQ(userBefore.size(), 1u);

  StartLayered("FANUC");
  ws.SetNumber("@SpeedMax", 222, false);
  ASSERT_TRUE(ws.Open("LINUXCNC"));  // FANUC's copy is written now
  EXPECT_TRUE(fs::exists(UserSystems() / "FANUC.gcs"));
  ASSERT_TRUE(ws.SaveAs("MYMILL", false));
  ASSERT_TRUE(ws.Open("LINUXCNC"));
  sink->QueueAnswer(ui::IDYES);
  ASSERT_TRUE(ws.Delete());  // the user's copy goes and the shipped one is hidden
  ws.FinishDiscarding();
  // Cancel has to remove the FANUC copy and MYMILL, bring back the LINUXCNC copy with speed 111,
  // and undo the hiding, all without touching the shipped folder.
  EXPECT_EQ(TakeSnapshot(UserSystems()), userBefore);
  ExpectShippedUntouched();
}

}  // namespace ncsetup::test
