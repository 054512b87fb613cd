// Editing a code system with hostile arguments: a refused edit changes nothing, an accepted
// one survives saving and loading exactly, and a save never leaves a file it cannot read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <sstream>

#include "CodeSystem.h"
#include "MessageSink.h"
#include "NcPostApi.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

class EditRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gcSeedNameGenerator(7);
    cs = gcGCodeSystemExCreate("FANUC");
    ASSERT_NE(cs, nullptr);
  }
  void TearDown() override {
    gcGCodeSystemExDispose(cs);
    gcClearErrInfo();
  }
  // Saves under a new control name and loads that file again.
  CGCodeSystem* SaveAndReload() {
    gcGCodeSystemSave(cs, (cam.Systems() / "EDITED.gcs").string());
    return gcGCodeSystemExCreate("EDITED");
  }

  TraceFolder trace;
  CamFolder cam;
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scopedSink{sink};
  CGCodeSystem* cs = nullptr;
};

// The lines one dump has and the other has not, so a failure shows only what differs.
std::string Difference(const std::string& a, const std::string& b) {
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  auto la = lines(a), lb = lines(b);
  std::vector<std::string> onlyA, onlyB;
  std::set_difference(la.begin(), la.end(), lb.begin(), lb.end(), std::back_inserter(onlyA));
  std::set_difference(lb.begin(), lb.end(), la.begin(), la.end(), std::back_inserter(onlyB));
  std::string out;
  for (const auto& l : onlyA) out += "- " + l.substr(0, 200) + "\n";
  for (const auto& l : onlyB) out += "+ " + l.substr(0, 200) + "\n";
  return out;
}

struct EditCase {
  const char* label;
  std::function<bool(CGCodeSystem*)> edit;  // gives what the export reported (true for void ones)
  bool accepted;
};

std::vector<EditCase> EditCases() {
  const std::string longText(2500, 'M');
  return {
      // Symbols keep blanks at their ends although the file line is trimmed on reading.
      {"comment start with blanks", [](CGCodeSystem* c) { return gcSetCodeGCode(c, "Comment_Start", "", " ( "); }, true},
      {"comment end with a colon", [](CGCodeSystem* c) { return gcSetCodeGCode(c, "Comment_End", "", ":)"); }, true},
      {"over-long line end", [longText](CGCodeSystem* c) { return gcSetCodeGCode(c, "Line_End", "", longText); }, false},
      // Code texts: only names a file line can carry back, never another code's text.
      {"name without a sign", [](CGCodeSystem* c) { return gcSetCodeGCode(c, "X", "", "Y"); }, false},
      {"unknown code", [](CGCodeSystem* c) { return gcSetCodeGCode(c, "#NoSuchCode", "", "M77"); }, false},
      {"empty name", [](CGCodeSystem* c) { return gcSetCodeGCode(c, "", "", "M77"); }, false},
      {"name with a comma", [](CGCodeSystem* c) { return gcSetCodeGCode(c, "##A,B", "", "M77"); }, false},
      {"text of another code", [](CGCodeSystem* c) { return gcSetCodeGCode(c, "#CoolantFlood", "", "G01"); }, false},
      {"text of another code in a mode", [](CGCodeSystem* c) { return gcSetCodeGCode(c, "@ArcRadius", "FC_DC", "Z"); }, false},
      {"long form of a code text", [](CGCodeSystem* c) { return gcSetCodeGCode(c, "#CoolantMist", "", "M010"); }, true},
      {"over-long code text", [longText](CGCodeSystem* c) { return gcSetCodeGCode(c, "#CoolantFlood", "", longText); }, false},
      {"code text in a mode", [](CGCodeSystem* c) { return gcSetCodeGCode(c, "#CoolantFlood", "FC_DC", "M8"); }, true},
      {"short form of a code text", [](CGCodeSystem* c) { return gcSetCodeGCode(c, "#CoolantMist", "", "G1"); }, true},
      // Precision and sign of a code seen in a mode through its entry for all modes.
      {"precision through the all-modes entry",
       [](CGCodeSystem* c) { gcSetCodePrecisionMetric(c, "@ArcRadius", "FC_DC", 2); return true; }, true},
      {"sign through the all-modes entry",
       [](CGCodeSystem* c) { gcSetCodeAlwaysPlus(c, "@Current_Z", "FC_BBC", true); return true; }, true},
      {"precision out of range",
       [](CGCodeSystem* c) { gcSetCodePrecisionImperial(c, "@Current_X", "", 99); return true; }, true},
      {"the largest precision",
       [](CGCodeSystem* c) { gcSetCodePrecisionImperial(c, "@Current_X", "", 16); return true; }, true},
      // Texts with the file's separators inside declarations.
      {"description with separators",
       [](CGCodeSystem* c) {
         gcSetSequenceDescription(c, "$ToolLoad", "a \"b\", c: d;\n{e} f.g = h");
         return true;
       }, true},
      {"custom command with a mapped code, deleted",
       [](CGCodeSystem* c) {
         std::string name;
         gcNewCustomCommand(c, "x:\ny, z", name);
         bool ok = gcSetCodeGCode(c, name, "", "M100") && gcSetCodeGCode(c, name, "FC_DC", "M101");
         gcDeleteCustomCommand(c, name);
         return ok;
       }, true},
      // A sequence without a type is no default sequence of anything.
      {"sequence array with an empty type",
       [](CGCodeSystem* c) {
         std::vector<std::string> names{"#LineFeed"}, empty{""};
         std::vector<com::Variant> values{com::Variant()};
         std::vector<bool> flags{false};
         gcSetGCodeSystemGCode(c, "$CancelFC", "", "d", names, empty, empty, empty, values, flags, 1);
         return true;
       }, true},
      {"texts with separators and line ends",
       [](CGCodeSystem* c) {
         gcSetGCodeSystemProperty(c, "@DefaultSeq_ToolLoad", com::Variant(std::string("$a\n}b;")));
         gcSetSequenceCodes(c, "$ToolLoad", {"@Feed = 1,2", "x\ny", "+#CoolantOff", "Line_End"});
         std::string name;
         gcNewSequence(c, "$ToolLoad", name);
         gcSetSequenceDescription(c, name, std::string(1500, 'q') + "\r\n\t");
         return gcSetCodeGCode(c, "#CoolantFlood", "FC:->X", "M\t8");
       }, true},
  };
}

TEST_F(EditRoundTripTest, RefusedEditsChangeNothingAndAcceptedOnesSurviveExactly) {
  for (const auto& c : EditCases()) {
    SCOPED_TRACE(c.label);
    gcGCodeSystemExDispose(cs);
    cs = gcGCodeSystemExCreate("FANUC");
    ASSERT_NE(cs, nullptr);
    std::string before = Dump(*cs);
    EXPECT_EQ(c.edit(cs), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(Difference(before, Dump(*cs)), "");
    }
    CGCodeSystem* again = SaveAndReload();
    if (!again) {
      ADD_FAILURE() << "the saved file does not load";
      continue;
    }
    EXPECT_EQ(Difference(Dump(*cs), Dump(*again)), "");
    gcGCodeSystemExDispose(again);
  }
}

// A name given a second code text in one mode by a line of its own: the program writes the
// code text of the line read last, and a save keeps which one that is, wherever the line
// stands in the file and whatever order the saved table lists the lines in.
TEST_F(EditRoundTripTest, NameWithTwoCodeTextsKeepsTheOneItWrites) {
  std::string text = ReadText(cam.Systems() / "FANUC.gcs");
  const std::string header = "[CodeMap]\n", extra = "V\t\t,@Current_Y\t\t,\t\t,.4|.3\t\t,\n";
  size_t start = text.find(header);
  ASSERT_NE(start, std::string::npos);
  start += header.size();
  size_t end = text.find("\n\n", start);
  ASSERT_NE(end, std::string::npos);
  for (size_t at : {start, end + 1}) {
    SCOPED_TRACE(at == start ? "extra line first" : "extra line last");
    std::string edited = text;
    edited.insert(at, extra);
    WriteText(cam.Systems() / "TWOCODES.gcs", edited);
    gcGCodeSystemExDispose(cs);
    cs = gcGCodeSystemExCreate("TWOCODES");
    ASSERT_NE(cs, nullptr);
    const CGCodeMapEntry* written = cs->FindCodeEntry("@Current_Y", "", false);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->Name, at == start ? "Y" : "V");
    CGCodeSystem* again = SaveAndReload();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Difference(Dump(*cs), Dump(*again)), "");
    const CGCodeMapEntry* rewritten = again->FindCodeEntry("@Current_Y", "", false);
    ASSERT_NE(rewritten, nullptr);
    EXPECT_EQ(rewritten->Name, written->Name);
    gcGCodeSystemExDispose(again);
  }
}

TEST_F(EditRoundTripTest, ModeEditsReachTheirOwnEntriesOnly) {
  long metric = -1, imperial = -1;
  gcSetCodePrecisionMetric(cs, "@ArcRadius", "FC_DC", 2);
  gcSetCodeAlwaysPlus(cs, "@Current_Z", "FC_BBC", true);
  CGCodeSystem* again = SaveAndReload();
  ASSERT_NE(again, nullptr);
  gcGetCodePrecision(again, "@ArcRadius", "", metric, imperial);
  EXPECT_EQ(metric, 2);
  gcGetCodePrecision(again, "@ClearZPlane", "FC_DC", metric, imperial);
  EXPECT_EQ(metric, 3);  // as shipped
  EXPECT_TRUE(gcIsCodeAlwaysPlus(again, "@Current_Z", ""));
  EXPECT_FALSE(gcIsCodeAlwaysPlus(again, "@FinalZBottom", "FC_BBC"));
  gcGCodeSystemExDispose(again);
}

TEST_F(EditRoundTripTest, SymbolsKeepTheirBlanksThroughTheFile) {
  ASSERT_TRUE(gcSetCodeGCode(cs, "Comment_Start", "", " ( "));
  EXPECT_EQ(cs->GetCommentStart(), " ( ");
  CGCodeSystem* again = SaveAndReload();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetCommentStart(), " ( ");
  gcGCodeSystemExDispose(again);
}

TEST_F(EditRoundTripTest, DeletedCustomCommandLeavesNoMappingBehind) {
  std::string name;
  gcNewCustomCommand(cs, "Pallet", name);
  ASSERT_TRUE(gcSetCodeGCode(cs, name, "", "M100"));
  gcDeleteCustomCommand(cs, name);
  EXPECT_FALSE(cs->IsCodeMapped("M100", "", true));
  // The code text is free again for another command.
  std::string other;
  gcNewCustomCommand(cs, "Door", other);
  EXPECT_TRUE(gcSetCodeGCode(cs, other, "", "M100"));
  CGCodeSystem* again = SaveAndReload();
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->IsCodeMapped(name, "", true));
  EXPECT_EQ(gcGetCodeGCode(again, other, ""), "M100");
  gcGCodeSystemExDispose(again);
}

TEST_F(EditRoundTripTest, FailedSavesLeaveTheFilesAndTheFileNameAlone) {
  const std::string original = cs->GetFileName();
  const fs::path target = cam.Systems() / "EDITED.gcs";
  WriteText(target, "old");
  const std::string base = ReadText(cam.Systems() / "base.gcb");
  fs::create_directory(cam.Systems() / "DIR.gcs");
  struct Target {
    const char* label;
    fs::path path;
  } targets[] = {
      {"a directory", cam.Systems() / "DIR.gcs"},
      {"a missing folder", cam.Systems() / "missing" / "X.gcs"},
      {"the base file", cam.Systems() / "base.gcb"},
  };
  for (const auto& t : targets) {
    SCOPED_TRACE(t.label);
    gcGCodeSystemSave(cs, t.path.string());
    EXPECT_EQ(cs->GetFileName(), original);
  }
  EXPECT_TRUE(fs::is_directory(cam.Systems() / "DIR.gcs"));
  EXPECT_EQ(ReadText(cam.Systems() / "base.gcb"), base);

  // A text the reader would refuse is not written: the old file stays.
  gcSetSequenceDescription(cs, "$ToolLoad", std::string(300000, 'd'));
  gcGCodeSystemSave(cs, target.string());
  EXPECT_EQ(ReadText(target), "old");
  EXPECT_EQ(cs->GetFileName(), original);
  for (const auto& entry : fs::directory_iterator(cam.Systems()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
