// Code-system files: the shipped systems, loss-free saving, upgrades and bad input.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/resource.h>

#include <csignal>
#include <random>

#include "CodeSystem.h"
#include "MessageSink.h"
#include "NcPostApi.h"
#include "TestSupport.h"
#include "Text.h"

namespace {

using namespace testsupport;

// The error list is reached without a handle and so outlives a test; the fixture empties it before
// and after each one. The tests work on the folders of CamFolder, so they may add, damage or
// remove files there.
class CodeSystemFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gcClearErrInfo();
  }
  void TearDown() override { gcClearErrInfo(); }
  // Gives the texts of the boxes shown so far, oldest first, and checks the title of each box on
  // the way.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& box : sink->Boxes()) {
      EXPECT_EQ(box.request.title, "G-Code Processing Unit");
      out.push_back(box.request.text);
    }
    return out;
  }
  // Takes a control name such as FANUC, not a path. The parameter is a std::string, so a name with
  // a zero byte in it arrives whole. The caller disposes of the handle.
  CGCodeSystem* Open(const std::string& name) { return gcGCodeSystemExCreate(name); }

  TraceFolder trace;
  CamFolder cam;
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  // Is built from sink, so it has to stay declared after it; members are set up in the order of
  // their declaration and destroyed in reverse.
  ui::ScopedSink scopedSink{sink};
};

const char* const kShipped[] = {"FANUC", "LINUXCNC", "FANUC-LATHE", "LINUXCNC-LATHE"};

TEST_F(CodeSystemFileTest, ShippedSystemsLoadCleanAndEveryCodeListResolves) {
  for (const char* name : kShipped) {
    SCOPED_TRACE(name);
    CGCodeSystem* cs = Open(name);
    ASSERT_NE(cs, nullptr);
    EXPECT_TRUE(ErrorEntries().empty());
    // Every entry of every code list resolves: nothing is dropped silently.
    auto countEntries = [](const std::string& text) {
      // Entries are separated by commas, so "#ToolChange, #LineFeed" has one comma and counts as
      // 2. Empty text needs its own case, as it would otherwise count as 1.
      return text.empty() ? 0 : static_cast<size_t>(std::count(text.begin(), text.end(), ',') + 1);
    };
    HashMapIterator<StringHashMap<CGSequenceItem>> si(&cs->Sequences);
    for (auto* s = si.FirstValue(); s; s = si.NextValue())
      EXPECT_EQ(s->AllEntries().size(), countEntries(s->Text)) << s->Name;
    HashMapIterator<StringHashMap<CGActionItem>> ai(&cs->Actions);
    for (auto* a = ai.FirstValue(); a; a = ai.NextValue())
      EXPECT_EQ(a->AllEntries().size(), countEntries(a->Text)) << a->Name;
    HashMapIterator<StringHashMap<CGCodeMapEntry>> cm(&cs->CodeMap);
    for (auto* e = cm.FirstValue(); e; e = cm.NextValue()) {
      // The @ or # name may stand on either side of an entry. For the line "G01, #MOV_Linear" Code
      // holds "#MOV_Linear" and is taken; if Code starts with neither sign, Name is taken.
      const std::string& name = e->Code[0] == '@' || e->Code[0] == '#' ? e->Code : e->Name;
      EXPECT_TRUE(cs->HasAction(name) || cs->HasBaseProperty(name) || CGCodeSystem::IsCustomName(name)) << name;
    }
    // Each of these types must name a default sequence, and that sequence must exist in the
    // system.
    for (const char* type : {"ProgramBegin", "ProgramEnd", "ToolLoad", "ToolUnload"})
      EXPECT_TRUE(cs->HasSequence(cs->GetDefaultSequence(type))) << type;
    gcGCodeSystemExDispose(cs);
  }
  // The trace is read once after the loop, so a failed assertion while loading any of the four
  // systems shows up here.
  EXPECT_EQ(trace.Text().find("Asserting failed"), std::string::npos);
}

// Opens by path instead of by control name, which lets the base file go through the same round
// trip as the systems.
TEST_F(CodeSystemFileTest, SavingAnUnchangedSystemGivesTheShippedBytes) {
  for (const char* name :
       {"base.gcb", "FANUC.gcs", "LINUXCNC.gcs", "FANUC-LATHE.gcs", "LINUXCNC-LATHE.gcs"}) {
    SCOPED_TRACE(name);
    CGCodeSystem* cs = gcGCodeSystemCreate((cam.Systems() / name).string());
    ASSERT_NE(cs, nullptr);
    // Taken before the save, so the comparison further down would also show a change that saving
    // made to the system in memory.
    std::string dumped = Dump(*cs);
    fs::path copy = cam.Systems() / "copy" / name;
    fs::create_directories(copy.parent_path());
    // The copy folder is the same in each pass, so from the second pass on base.gcb is already
    // there; without overwrite_existing copy_file would throw.
    fs::copy_file(cam.Systems() / "base.gcb", copy.parent_path() / "base.gcb", fs::copy_options::overwrite_existing);
    gcGCodeSystemSave(cs, copy.string());
    // Compares with the source folder and not with the file that was opened, so a change made to
    // the working copy on loading would be noticed too.
    EXPECT_EQ(ReadText(copy), ReadText(SourceCamFolder() / "CodeSystems" / name));
    CGCodeSystem* again = gcGCodeSystemCreate(copy.string());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Dump(*again), dumped);
    gcGCodeSystemRelease(again);
    gcGCodeSystemRelease(cs);
    // Release takes the handle by reference and sets it to null.
    EXPECT_EQ(cs, nullptr);
  }
}

// Puts one small file with entries in several sections through load, save and load again. The
// checks on the saved text pin its layout; the two dumps show that the content is the same.
TEST_F(CodeSystemFileTest, EverythingAFileDeclaresSurvivesSaveAndLoad) {
  const std::string text =
      "[Symbols]\nComment_Start : (\nComment_End : )\nLine_End : <10>\n"
      "[CodeMap]\nG01, #MOV_Linear, , ,\nX, @Current_X, , +.4|.3,\nM100, ##Act_Custom_7, , ,\n"
      "[Priorities]\n#CoolantFlood : 4\n"
      "[LoadReplaces]\n#OldCode > #CoolantOff\n"
      "[Sequences]\n$MyMove : FC_Linear : #MOV_Linear, @Current_X, #OldCode\n"
      "[Declares]\n@GCSFileVersion { .Type = \"_INT_\"; .Value = \"3\"; }\n"
      "##Act_Custom_7 { .Description = \"Pallet change\"; .Actions = \"@Speed = 10\"; .ColorType = \"CC_M\"; }\n"
      "#CoolantFlood { .Description = \"Flood, high pressure\"; .ColorType = \"CC_Parameter\"; }\n"
      "OperationProperties Drilling { .Feed = \"120\"; .SecondPeck = \"2.5\"; }\n";
  WriteText(cam.Systems() / "FIX.gcs", text);
  CGCodeSystem* cs = Open("FIX");
  ASSERT_NE(cs, nullptr) << ::testing::PrintToString(ErrorEntries());
  // The file spells it #CoolantFlood; the lookup ignores case.
  EXPECT_EQ(cs->GetPriority("#coolantflood"), 4);
  EXPECT_EQ(cs->GetPriority("#ToolChange"), 1);  // from the base file
  std::string seqText;
  ASSERT_TRUE(cs->GetSequenceText("$MyMove", seqText));
  // The file's sequence ends in #OldCode. The line "#OldCode > #CoolantOff" in [LoadReplaces] has
  // been applied during loading, so the text already holds the new name.
  EXPECT_EQ(seqText, "#MOV_Linear, @Current_X, #CoolantOff");
  std::string dumped = Dump(*cs);
  fs::path copy = cam.Systems() / "FIX2.gcs";
  gcGCodeSystemSave(cs, copy.string());
  std::string saved = ReadText(copy);
  EXPECT_NE(saved.find("[Priorities]\n#CoolantFlood\t\t: 4\n"), std::string::npos);
  EXPECT_EQ(saved.find("#ToolChange\t\t: 1"), std::string::npos);  // the base file's stays there
  // The rule itself must be saved as well, although its effect is already in the sequence text.
  EXPECT_NE(saved.find("[LoadReplaces]\n#OldCode > #CoolantOff\n"), std::string::npos);
  EXPECT_NE(saved.find("OperationProperties Drilling\n{\n\t.Feed\t= \"120\";\n"), std::string::npos);
  EXPECT_LT(saved.find("[LoadReplaces]"), saved.find("[Declares]"));
  CGCodeSystem* again = Open("FIX2");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Dump(*again), dumped);
  gcGCodeSystemExDispose(again);
  gcGCodeSystemExDispose(cs);
}

// A code text with two names in one mode and a name with two code texts there, the lines in
// every order: what the system read saves reads back as it was.
TEST_F(CodeSystemFileTest, CodesWithSeveralMeaningsSaveAndReadBackInAnyOrder) {
  // G74 stands for both @Feed and #LatheDrillingCycle, and @Feed has both F and G74. G01 is a
  // plain one-to-one entry among them.
  const std::vector<std::string> lines = {"F, @Feed, , .2|.1,", "G74, @Feed, , .2|.1,",
                                          "G74, #LatheDrillingCycle, , ,", "G01, #MOV_Linear, , ,"};
  // next_permutation goes through all orders only from a sorted start. Four lines give 4! = 24
  // orders, and the do-while runs the starting order too.
  std::vector<size_t> order = {0, 1, 2, 3};
  int n = 0;
  do {
    std::string text = "[Symbols]\nComment_Start : (\nComment_End : )\nLine_End : <10>\n[CodeMap]\n";
    for (size_t k : order) text += lines[k] + "\n";
    text += "[Declares]\n@GCSFileVersion { .Type = \"_INT_\"; .Value = \"3\"; }\n";
    // Each order gets files of its own, ORDER0 to ORDER23, so no pass reads what an earlier one
    // wrote.
    const std::string name = "ORDER" + std::to_string(n++);
    WriteText(cam.Systems() / (name + ".gcs"), text);
    CGCodeSystem* cs = Open(name.c_str());
    ASSERT_NE(cs, nullptr) << ::testing::PrintToString(ErrorEntries());
    const std::string dumped = Dump(*cs);
    gcGCodeSystemSave(cs, (cam.Systems() / (name + "-saved.gcs")).string());
    CGCodeSystem* again = Open((name + "-saved").c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Dump(*again), dumped) << text;
    gcGCodeSystemExDispose(again);
    gcGCodeSystemExDispose(cs);
  } while (std::next_permutation(order.begin(), order.end()));
}

// The expected order is not alphabetical: @SpeedMax comes before @FeedZMax. The line end after
// each name makes the search match a name that ends its line, as the heading of a declaration
// block does.
TEST_F(CodeSystemFileTest, PropertyBlocksFollowTheHashBuckets) {
  std::string text = ReadText(cam.Systems() / "FANUC.gcs");
  std::vector<size_t> at;
  for (const char* name : {"@SpeedMax\n", "@FeedZMax\n", "@HomePositionX\n", "@MachineKind\n", "@HomePositionY\n",
                           "@HomePositionZ\n", "@CanOmitDacimalPoint\n", "@GCSFileVersion\n", "@FeedXYMax\n"})
    at.push_back(text.find(name));
  // A missing name gives npos, the largest size_t. At the end of the list it would still count as
  // sorted, so presence is checked first.
  for (size_t i = 0; i < at.size(); ++i) ASSERT_NE(at[i], std::string::npos) << i;
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
}

TEST_F(CodeSystemFileTest, ListingIsSortedReadOnlyAndByKind) {
  // Lower-case name and upper-case extension: the file must still be found, and is listed as OLD.
  // Its @MachineKind of 1 puts it among the lathes.
  WriteText(cam.Systems() / "old.GCS", "[MachineProperties]\n@MachineKind, _INT_, 1\n");
  auto before = ReadText(cam.Systems() / "old.GCS");
  std::vector<std::string> names;
  // Kind -1 lists mills and lathes together: the four shipped systems and OLD make 5. The return
  // value is the number of names, and the list is replaced, not added to.
  EXPECT_EQ(gcGetGSystems(-1, names), 5);
  EXPECT_EQ(names,
            (std::vector<std::string>{"FANUC", "FANUC-LATHE", "LINUXCNC", "LINUXCNC-LATHE", "OLD"}));
  EXPECT_EQ(gcGetGSystems(0, names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"FANUC", "LINUXCNC"}));
  EXPECT_EQ(gcGetGSystems(1, names), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"FANUC-LATHE", "LINUXCNC-LATHE", "OLD"}));
  EXPECT_EQ(ReadText(cam.Systems() / "old.GCS"), before);  // listing never upgrades
  std::vector<std::string> untouched{"keep"};
  // An unknown kind gives 0 and leaves the caller's list as it was.
  EXPECT_EQ(gcGetGSystems(7, untouched), 0);
  EXPECT_EQ(untouched, std::vector<std::string>{"keep"});
  // Opening ignores case as well: "fanuc" finds FANUC.gcs.
  CGCodeSystem* mill = Open("fanuc");
  CGCodeSystem* lathe = Open("FANUC-LATHE");
  ASSERT_TRUE(mill && lathe);
  EXPECT_EQ(fs::path(mill->GetFileName()).filename(), "FANUC.gcs");
  EXPECT_FALSE(gcSystemIsLathe(mill));
  EXPECT_TRUE(gcSystemIsLathe(lathe));
  gcGCodeSystemExDispose(mill);
  gcGCodeSystemExDispose(lathe);
}

TEST_F(CodeSystemFileTest, OldFileIsUpgradedOnceThroughATemporaryFile) {
  // The text has no @GCSFileVersion, and its sequences leave the type field empty, so the upgrade
  // has to supply both.
  WriteText(cam.UserSystems() / "OLD.gcs",
            "[MachineProperties]\n@MachineKind, _INT_, 0\n[CodeMap]\nG01, #MOV_Linear, , ,\n"
            "[Sequences]\n$ToolLoad : : #ToolChange, #LineFeed\n$Other : : #LineFeed\n"
            "$ToolLoad2 : : #LineFeed\n");
  CGCodeSystem* cs = Open("OLD");
  ASSERT_NE(cs, nullptr);
  EXPECT_TRUE(ErrorEntries().empty());
  // $ToolLoad2 does not take the place of $ToolLoad as the default, and $Other, whose name gives
  // no type, becomes "Moving".
  EXPECT_EQ(cs->GetDefaultSequence("ToolLoad"), "$ToolLoad");
  EXPECT_EQ(cs->GetSequenceType("$Other"), "Moving");
  std::string text;
  cs->GetSequenceText("$ToolLoad", text);
  EXPECT_EQ(text, "@ToolComment, #ToolChange, #LineFeed");  // version-0 upgrade
  std::string upgraded = ReadText(cam.UserSystems() / "OLD.gcs");
  // rfind with position 0 can match only at the very start, so this is a "starts with" test; the
  // same form is used for error entries and names.
  EXPECT_EQ(upgraded.rfind("[Symbols]\n", 0), 0u);
  EXPECT_NE(upgraded.find("[CodeMap]\nG01"), std::string::npos);
  EXPECT_NE(upgraded.find("@GCSFileVersion\n{\n\t.Description\t= \"\";\n\t.Type\t= \"_INT_\";\n\t.Value\t= \"3\";"),
            std::string::npos);
  gcGCodeSystemExDispose(cs);
  // Equal bytes alone would not show a file that was written again with the same content, so the
  // time of the last write is compared too.
  auto stamp = fs::last_write_time(cam.UserSystems() / "OLD.gcs");
  cs = Open("OLD");
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(ReadText(cam.UserSystems() / "OLD.gcs"), upgraded);
  EXPECT_EQ(fs::last_write_time(cam.UserSystems() / "OLD.gcs"), stamp);
  gcGCodeSystemExDispose(cs);
}

// The same kind of old file as in the test before, but in the shipped folder: loading works, the
// file keeps its bytes, and no upgraded copy appears in the user's folder.
TEST_F(CodeSystemFileTest, AShippedOldFileIsUpgradedInMemoryOnly) {
  const std::string old = "[MachineProperties]\n@MachineKind, _INT_, 0\n";
  WriteText(cam.Systems() / "OLD.gcs", old);
  CGCodeSystem* cs = Open("OLD");
  ASSERT_NE(cs, nullptr);
  EXPECT_TRUE(ErrorEntries().empty());
  EXPECT_EQ(ReadText(cam.Systems() / "OLD.gcs"), old);
  EXPECT_FALSE(fs::exists(cam.UserSystems() / "OLD.gcs"));
  gcGCodeSystemExDispose(cs);
}

TEST_F(CodeSystemFileTest, ReadOnlyFolderStillLoadsAnOldFile) {
  const std::string old = "[MachineProperties]\n@MachineKind, _INT_, 0\n";
  WriteText(cam.UserSystems() / "OLD.gcs", old);
  fs::permissions(cam.UserSystems(), fs::perms::owner_read | fs::perms::owner_exec);
  // Root writes into read-only folders; a file-size limit of 0 stops its writes too.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  // Going over the file-size limit raises SIGXFSZ, which ends the process by default. Once it is
  // ignored, the write fails with an error instead.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit none = before;
  // Lowers the soft limit only. The hard limit stays, so the old value can be set again without
  // special rights.
  none.rlim_cur = 0;
  setrlimit(RLIMIT_FSIZE, &none);
  CGCodeSystem* cs = Open("OLD");
  // The limit, the handler and the folder rights are restored before the first ASSERT, which could
  // leave the test early and carry them into later tests.
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
  fs::permissions(cam.UserSystems(), fs::perms::owner_all);
  ASSERT_NE(cs, nullptr);
  auto errors = ErrorEntries();
  ASSERT_EQ(errors.size(), 1u);
  // Checks only the start, as the reason that follows the colon is not fixed here.
  EXPECT_EQ(errors[0].rfind("Code system OLD.gcs could not be upgraded: ", 0), 0u);
  EXPECT_EQ(ReadText(cam.UserSystems() / "OLD.gcs"), old);
  gcGCodeSystemExDispose(cs);
}

TEST_F(CodeSystemFileTest, AUsersSystemStandsInFrontOfTheShippedOneAndFallsBackWhenDamaged) {
  CGCodeSystem* shipped = Open("FANUC");
  ASSERT_NE(shipped, nullptr);
  gcGCodeSystemSave(shipped, (cam.UserSystems() / "FANUC.gcs").string());
  gcGCodeSystemExDispose(shipped);
  CGCodeSystem* cs = Open("FANUC");
  ASSERT_NE(cs, nullptr);
  // Compares the full path, because both files are called FANUC.gcs and the file name alone would
  // not tell them apart.
  EXPECT_EQ(fs::path(cs->GetFileName()), cam.UserSystems() / "FANUC.gcs");
  gcGCodeSystemExDispose(cs);

  // Text before the first section header makes the user's file unreadable, so the shipped one is
  // opened; the last message must still name the damaged file.
  WriteText(cam.UserSystems() / "FANUC.gcs", "@MachineKind, _INT_, 0\n[Declares]\n");
  cs = Open("FANUC");
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(fs::path(cs->GetFileName()), cam.Systems() / "FANUC.gcs");
  gcGCodeSystemExDispose(cs);
  const auto messages = Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find((cam.UserSystems() / "FANUC.gcs").string()), std::string::npos)
      << messages.back();
  // A damaged system of the user's own, with no shipped one of its name, stays refused.
  WriteText(cam.UserSystems() / "MINE.gcs", "@MachineKind, _INT_, 0\n[Declares]\n");
  EXPECT_EQ(Open("MINE"), nullptr);
}

// One damaged file, with the single error entry it must cause and whether the system loads in
// spite of it.
struct BadInput {
  const char* label;
  std::string text;
  std::string entry;  // expected start of the error entry
  bool loads;
};

std::vector<BadInput> BadInputs() {
  std::string bigLine = "[CodeMap]\n" + std::string(5 << 20, 'X') + "\n";
  std::string bigDecl = "[Declares]\n";
  while (bigDecl.size() < 300000) bigDecl += "@P { .Type = \"_INT_\"; .Value = \"1\"; }\n";
  std::mt19937 rng(7);
  std::string noise(64 << 10, '\0');
  for (char& c : noise) c = static_cast<char>(rng() % 256);
  noise[0] = 'Q';
  return {
      {"header", "@MachineKind, _INT_, 0\n[Declares]\n", "Code system BAD.gcs, line 1: text before the first section header", false},
      {"truncated", "[Symbols]\nLine_End : <10>\n[Declares]\n$S\n{\n\t.Type = \"Moving\";\n\t.Sequence\n",
       "Code system BAD.gcs, line 7: the declarations break off (= expected)", false},
      {"quote", "[Declares]\n@A { .Type = \"_INT_\"; }\n@B\n{\n.Description = \"say \"hi\"\";\n}\n",
       "Code system BAD.gcs, line 5: the declarations break off (; expected)", false},
      {"long line", bigLine, "Code system BAD.gcs, line 2: line longer than 1999 characters", false},
      {"big declarations", bigDecl, "Code system BAD.gcs: declarations longer than 200000 bytes", false},
      {"noise", noise, "Code system BAD.gcs, line 1: text before the first section header", false},
      {"unknown section",
       "[Symbols]\nLine_End : <10>\n[MACHINEPROPERTIES2]\nComment_Start : [\n[CodeMap]\nG01, #MOV_Linear, , ,\n"
       "[Declares]\n@GCSFileVersion { .Type = \"_INT_\"; .Value = \"3\"; }\n",
       "Code system BAD.gcs, line 3: unknown section [MACHINEPROPERTIES2]; its lines are skipped", true},
  };
}

TEST_F(CodeSystemFileTest, BadInputIsRefusedWithAnEntryAndTheFileStaysAsItWas) {
  for (const auto& bad : BadInputs()) {
    SCOPED_TRACE(bad.label);
    // Each pass expects exactly one entry, so those of the pass before must go first.
    gcClearErrInfo();
    fs::path path = cam.Systems() / "BAD.gcs";
    WriteText(path, bad.text);
    CGCodeSystem* cs = Open("BAD");
    EXPECT_EQ(cs != nullptr, bad.loads);
    auto errors = ErrorEntries();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], bad.entry);
    // EXPECT_TRUE keeps a failure from printing both texts, which can be megabytes long.
    EXPECT_TRUE(ReadText(path) == bad.text);
    if (cs) {
      EXPECT_EQ(cs->CommentStart, "(");  // the unknown section's line was not read
      // G01 stands in the section after the unknown one, so reading went on at the next header.
      EXPECT_TRUE(cs->IsCodeMapped("G01", "", false));
    }
    // Also runs with null for the refused files; dispose accepts that.
    gcGCodeSystemExDispose(cs);
  }
}

TEST_F(CodeSystemFileTest, MissingBaseFileAndForbiddenNames) {
  fs::remove(cam.Systems() / "base.gcb");
  EXPECT_EQ(Open("FANUC"), nullptr);
  std::string expected = "File is not found : " + (cam.Systems() / "base.gcb").string();
  EXPECT_EQ(ErrorEntries(), std::vector<std::string>{expected});
  EXPECT_EQ(Messages(), std::vector<std::string>{expected});
  // The length 6 keeps the zero byte and what follows it in the last name. base.gcb is still gone
  // here, yet the name is the only thing reported, so it is checked before the base file is looked
  // for.
  for (std::string name : std::vector<std::string>{"../FANUC", "a/b", "", "a\\b", std::string("FA\0NUC", 6)}) {
    gcClearErrInfo();
    EXPECT_EQ(Open(name), nullptr);
    // c_str() ends at the zero byte, so for the last name the expected entry ends in "FA".
    EXPECT_EQ(ErrorEntries(), std::vector<std::string>{"Code system name not allowed: " + std::string(name.c_str())});
  }
}

// A base file that is there but cannot be read (here a folder of that name) is not called
// missing alone: the message goes on with the reader's reason.
TEST_F(CodeSystemFileTest, AnUnreadableBaseFileIsToldWithTheReason) {
  const fs::path base = cam.Systems() / "base.gcb";
  fs::remove(base);
  // A folder in the file's place exists as a path but cannot be read as a file, which holds for
  // root too.
  fs::create_directory(base);
  EXPECT_EQ(Open("FANUC"), nullptr);
  const std::string lead = "File is not found : " + base.string();
  ASSERT_EQ(Messages().size(), 1u);
  const std::string shown = Messages()[0];
  EXPECT_EQ(shown.rfind(lead, 0), 0u) << shown;
  EXPECT_NE(shown.find("Not a readable file"), std::string::npos) << shown;
  ASSERT_EQ(ErrorEntries().size(), 1u);
  EXPECT_NE(ErrorEntries()[0].find("Not a readable file"), std::string::npos) << ErrorEntries()[0];
  fs::remove(base);
}

}  // namespace
