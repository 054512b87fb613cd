// The export frame: error list, null handles and the code-system editing services.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "CodeSystem.h"
#include "NcPostApi.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

// Null adds no entry, so "second" gets index 1 and not 2. An index below 0 or past the end gives
// nullopt instead of failing.
TEST(ErrorListTest, EntriesAreCopiedWithCrLfAndIndexedFromZero) {
  gcClearErrInfo();
  gcSetError("a\nb");
  gcSetError(nullptr);
  gcSetError("second");
  EXPECT_EQ(gcGetError(0), std::optional<std::string>("a\r\nb"));
  EXPECT_EQ(gcGetError(1), std::optional<std::string>("second"));
  EXPECT_EQ(gcGetError(-1), std::nullopt);
  EXPECT_EQ(gcGetError(2), std::nullopt);
  gcClearErrInfo();
  EXPECT_EQ(gcGetError(0), std::nullopt);
}

TEST(ExportsTest, WorkOffsetsAndLineEnds) {
  // The old entry shows that the list is replaced: afterwards it has 6 entries, G54 to G59, and
  // not 7.
  std::vector<std::string> entries{"old"};
  EXPECT_EQ(gcGetWorkCoordOffsets(nullptr, entries), 6);
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries.front(), "G54:#CoordinateOffset1");
  EXPECT_EQ(entries.back(), "G59:#CoordinateOffset6");
  EXPECT_EQ(gcGetLineFeedString(nullptr), "\r\n");
  TraceFolder trace;
  CamFolder cam;
  // This system has no [Symbols] section and so sets no line end; the default of carriage return
  // and line feed applies, as it does without a handle.
  WriteText(cam.Systems() / "NOEND.gcs", "[Declares]\n@GCSFileVersion { .Type = \"_INT_\"; .Value = \"3\"; }\n");
  for (auto [name, end] : {std::pair{"FANUC", "\r\n"}, {"LINUXCNC", "\n"}, {"NOEND", "\r\n"}}) {
    CGCodeSystem* cs = gcGCodeSystemExCreate(name);
    ASSERT_NE(cs, nullptr) << name;
    EXPECT_EQ(gcGetLineFeedString(cs), end) << name;
    gcGCodeSystemExDispose(cs);
  }
}

// Each lambda makes one call with a null handle and gives true if the result is the expected one.
// For exports that return nothing and fill nothing, coming back at all is the check.
TEST(ExportsTest, EveryExportWithoutAHandleGivesItsNoHandleResult) {
  // A named variable and not a literal nullptr, because dispose and release take the handle by
  // reference.
  CGCodeSystem* none = nullptr;
  std::string text = "keep";
  // The lambdas share text, list, a and b. Their starting values must still be there after a call,
  // which shows that an export without a handle does not touch its output arguments.
  std::vector<std::string> list{"keep"};
  long a = 7, b = 8;
  com::Variant v;
  std::vector<com::Variant> values;
  std::vector<bool> flags;
  std::vector<std::function<bool()>> calls = {
      [&] { return !gcSystemIsLathe(none); },
      [&] { return gcGetGCodeSystemProperty(none, "@MachineKind").IsEmpty(); },
      [&] { gcSetGCodeSystemProperty(none, "@MachineKind", com::Variant(int32_t{1})); return true; },
      [&] { return gcIsGCodeSystemSymbolCorrect(none, "<13>") == 0; },
      [&] { gcGetSequencesOfType(none, 1, list); return list.size() == 1; },
      [&] { gcNewSequence(none, "$ToolLoad", text); return text == "keep"; },
      [&] { gcDeleteSequence(none, "$ToolLoad"); return true; },
      [&] { gcNewCustomCommand(none, "x", text); return text == "keep"; },
      [&] { gcDeleteCustomCommand(none, "##A"); return true; },
      [&] { gcGetCustomCommandsNames(none, list); return list.size() == 1; },
      [&] { return !gcGetCodeDescription(none, "Line_End", text) && text == "keep"; },
      [&] { return gcGetCodeGCode(none, "#MOV_Rapid", "").empty(); },
      [&] { return !gcSetCodeGCode(none, "#MOV_Rapid", "", "G0"); },
      [&] { return !gcIsCodeFloat(none, "@Feed"); },
      [&] { return !gcIsCodeInteger(none, "@Speed"); },
      [&] { return !gcIsCodeAlwaysPlus(none, "X", ""); },
      [&] { gcGetCodePrecision(none, "X", "", a, b); return a == 7 && b == 8; },
      [&] { gcSetCodeAlwaysPlus(none, "X", "", true); return true; },
      [&] { gcSetCodePrecisionMetric(none, "X", "", 2); return true; },
      [&] { gcSetCodePrecisionImperial(none, "X", "", 2); return true; },
      [&] { return !gcIsCodeCustom(none, "##Act_Custom_1"); },
      [&] { return gcGetSequenceDescription(none, "$ToolLoad").empty(); },
      [&] { return gcGetSequenceMode(none, "$MOV_Rapid").empty(); },
      [&] { gcGetSequenceCodes(none, "$ToolLoad", list); return list.size() == 1; },
      [&] { gcSetSequenceCodes(none, "$ToolLoad", list); return true; },
      [&] { gcSetSequenceDescription(none, "$ToolLoad", "x"); return true; },
      [&] { return gcGetSequenceType(none, "$ToolLoad").empty(); },
      [&] { return !gcIsSequenceCustom(none, "$Seq_Custom_1"); },
      [&] { return gcGetLineFeedString(none) == "\r\n"; },
      [&] { return gcGetGCodeSystemGCode(none, "$ToolLoad", list, list, list, list, values, flags, a) == 0; },
      [&] { gcSetGCodeSystemGCode(none, "$ToolLoad", "", "", list, list, list, list, values, flags, 1); return true; },
      [&] { std::string t1, t2, t3; return gcGetGCodeSystemGCode(none, "X", t1, t2, t3) == 0; },
      [&] { return gcSetGCodeSystemGCode(none, "X", "", "", "") == 0; },
      [&] { gcGCodeSystemSave(none, "/nonexistent/x.gcs"); return true; },
      [&] { gcGCodeSystemExDispose(none); return none == nullptr; },
      [&] { gcGCodeSystemRelease(none); return none == nullptr; },
  };
  // The lambdas have no names, so the index, counted from 0, tells which one failed.
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_TRUE(calls[i]()) << "export #" << i;
}

// Gives each test a freshly loaded FANUC. The folders are members and exist before SetUp opens the
// system; TearDown disposes of it while they are still there.
class EditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seed makes the numbers in generated names the same in each run.
    gcSeedNameGenerator(42);
    cs = gcGCodeSystemExCreate("FANUC");
    ASSERT_NE(cs, nullptr);
  }
  void TearDown() override { gcGCodeSystemExDispose(cs); }
  TraceFolder trace;
  CamFolder cam;
  CGCodeSystem* cs = nullptr;
};

TEST_F(EditingTest, NewSequencesAreCustomAndCopies) {
  std::string name;
  // An unknown source is not refused: the new sequence gets the type and description checked below
  // instead of copied ones.
  gcNewSequence(cs, "$Nope", name);
  ASSERT_EQ(name.rfind("$Seq_Custom_", 0), 0u);
  // "$Seq_Custom_" has 12 characters, which leaves at most 3 digits for the number.
  EXPECT_LE(name.size(), 15u);
  // This export gives the type as display text, "Tool load", while the GetSequenceType method used
  // further down gives the key, "ToolLoad".
  EXPECT_EQ(gcGetSequenceType(cs, name), "Tool load");
  EXPECT_EQ(gcGetSequenceDescription(cs, name), "Custom sequence");
  EXPECT_TRUE(gcIsSequenceCustom(cs, name));
  std::vector<std::string> names;
  gcGetSequencesOfType(cs, 1, names);
  EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
  std::string copy;
  gcNewSequence(cs, "$ToolLoad", copy);
  EXPECT_EQ(gcGetSequenceDescription(cs, copy), "Tool load(copy)");
  EXPECT_EQ(cs->GetSequenceType(copy), "ToolLoad");
  std::string a, b;
  cs->GetSequenceText("$ToolLoad", a);
  cs->GetSequenceText(copy, b);
  EXPECT_EQ(a, b);
  // Counted before asking about a name that does not exist, because a lookup that adds missing
  // sequences would go unnoticed in the returned texts.
  int before = cs->Sequences.Count();
  EXPECT_EQ(gcGetSequenceDescription(cs, "$Nope"), "");
  EXPECT_EQ(gcGetSequenceMode(cs, "$Nope"), "");
  EXPECT_EQ(cs->Sequences.Count(), before);  // getters create nothing
  gcDeleteSequence(cs, copy);
  EXPECT_FALSE(cs->HasSequence(copy));
}

TEST_F(EditingTest, NameMakerGivesUpWhenAllNamesAreTaken) {
  // GetSequence adds a sequence that is missing, so this takes the numbers 0 to 999, all that
  // three digits can give.
  for (int n = 0; n < 1000; ++n) cs->GetSequence("$Seq_Custom_" + std::to_string(n));
  int before = cs->Sequences.Count();
  std::string name = "keep";
  gcNewSequence(cs, "$ToolLoad", name);
  // The output is emptied and does not keep its old value, so a caller can tell that no sequence
  // was made.
  EXPECT_EQ(name, "");
  EXPECT_EQ(cs->Sequences.Count(), before);
}

TEST_F(EditingTest, CodeTextsPrecisionsAndSymbols) {
  // A code without a mapping gives the word NONE, not an empty text.
  EXPECT_EQ(gcGetCodeGCode(cs, "#Unmapped", ""), "NONE");
  // Several code texts for one name are folded into one: M03, M04 and M05 share the M and differ
  // in the bracket.
  EXPECT_EQ(gcGetCodeGCode(cs, "@Current_Spindle_Act", ""), "M[03/04/05]");
  EXPECT_EQ(gcGetCodeGCode(cs, "#MOV_Linear", "FC_Linear"), "G01");
  // Symbols are given in file notation, with control characters as decimal codes in angle
  // brackets; gcGetLineFeedString gives the real characters.
  EXPECT_EQ(gcGetCodeGCode(cs, "Line_End", ""), "<13><10>");
  long metric = 0, imperial = 0;
  gcGetCodePrecision(cs, "X", "", metric, imperial);
  EXPECT_EQ(metric, 3);
  EXPECT_EQ(imperial, 4);
  // A line end cannot be set to nothing. A valid one takes effect at once, without saving.
  EXPECT_FALSE(gcSetCodeGCode(cs, "Line_End", "", ""));
  EXPECT_TRUE(gcSetCodeGCode(cs, "Line_End", "", "<10>"));
  EXPECT_EQ(gcGetLineFeedString(cs), "\n");
  EXPECT_TRUE(gcSetCodeGCode(cs, "Line_End", "", "<13><10>"));
  EXPECT_EQ(gcGetLineFeedString(cs), "\r\n");
  EXPECT_FALSE(gcSetCodeGCode(cs, "#CoolantFlood", "", ""));
  EXPECT_FALSE(gcSetCodeGCode(cs, "#LineFeed", "", "G99"));
  // A comma would split the line into other fields, a line end would break it, a leading # would
  // read as a name, and blanks alone leave no text.
  for (const char* bad : {"M0,8", "M\n08", "#CoolantOff", "  "})  // texts a file line cannot hold
    EXPECT_FALSE(gcSetCodeGCode(cs, "#CoolantFlood", "", bad)) << bad;
  EXPECT_FALSE(gcSetCodeGCode(cs, "#CoolantFlood", "FC,DC", "M8"));
  // Setting the text a code already has must leave the whole system unchanged, so the full dump is
  // compared and not just this code.
  std::string before = Dump(*cs);
  EXPECT_TRUE(gcSetCodeGCode(cs, "#CoolantFlood", "", "M08"));
  EXPECT_EQ(Dump(*cs), before);
  EXPECT_TRUE(gcSetCodeGCode(cs, "#CoolantFlood", "", "M8"));
  EXPECT_EQ(gcGetCodeGCode(cs, "#CoolantFlood", ""), "M8");
  std::string name;
  int32_t bits = 0;
  EXPECT_TRUE(cs->FindCodeName("M8", "", name, bits, false));
  EXPECT_EQ(name, "#CoolantFlood");
  // The new text replaces the old one: M8 now leads to #CoolantFlood, and M08 is no longer mapped.
  EXPECT_FALSE(cs->IsCodeMapped("M08", "", false));
  gcSetCodeAlwaysPlus(cs, "@Current_X", "", true);
  // Set through the name @Current_X and read through its code text X, so both lead to the same
  // entry.
  EXPECT_TRUE(gcIsCodeAlwaysPlus(cs, "X", ""));
  EXPECT_TRUE(gcIsCodeFloat(cs, "@Feed"));
  EXPECT_TRUE(gcIsCodeInteger(cs, "@Speed"));
  std::string description;
  EXPECT_TRUE(gcGetCodeDescription(cs, "Line_End", description));
  EXPECT_EQ(description, "End of line");
  EXPECT_TRUE(gcGetCodeDescription(cs, "#CoolantFlood", description));
  EXPECT_EQ(description, "Coolant flood On");
  EXPECT_EQ(gcIsGCodeSystemSymbolCorrect(cs, "<13><10>"), 1);
  EXPECT_EQ(gcIsGCodeSystemSymbolCorrect(cs, "<13"), 0);
}

TEST_F(EditingTest, PropertiesCustomCommandsAndSequenceArrays) {
  EXPECT_TRUE(gcGetGCodeSystemProperty(cs, "@Feed").IsEmpty());  // a base property only
  EXPECT_EQ(gcGetGCodeSystemProperty(cs, "@MachineKind"), com::Variant(int32_t{0}));
  gcSetGCodeSystemProperty(cs, "@HomePositionZ", com::Variant(50.0));
  EXPECT_EQ(gcGetGCodeSystemProperty(cs, "@HomePositionZ"), com::Variant(50.0));
  // A value that is not finite is refused, and the 50.0 set before stays.
  gcSetGCodeSystemProperty(cs, "@HomePositionZ", com::Variant(std::numeric_limits<double>::infinity()));
  EXPECT_EQ(gcGetGCodeSystemProperty(cs, "@HomePositionZ"), com::Variant(50.0));
  // Setting changes existing properties only; an unknown name is not added.
  gcSetGCodeSystemProperty(cs, "@Absent", com::Variant(1.0));
  EXPECT_FALSE(cs->Properties.Contains("@Absent"));

  std::string command;
  // Double quotation marks delimit values in the declarations, so the description is kept with
  // single ones.
  gcNewCustomCommand(cs, "Pallet \"A\" change", command);
  ASSERT_EQ(command.rfind("##Act_Custom_", 0), 0u);
  EXPECT_TRUE(gcIsCodeCustom(cs, command));
  EXPECT_EQ(cs->GetPriority(command), 10);
  std::string description;
  gcGetCodeDescription(cs, command, description);
  EXPECT_EQ(description, "Pallet 'A' change");
  EXPECT_TRUE(gcSetCodeGCode(cs, command, "", "M100"));
  std::vector<std::string> names;
  gcGetCustomCommandsNames(cs, names);
  EXPECT_EQ(names, std::vector<std::string>{command});

  fs::path saved = cam.Systems() / "EDITED.gcs";
  gcGCodeSystemSave(cs, saved.string());
  std::string dumped = Dump(*cs);
  CGCodeSystem* again = gcGCodeSystemExCreate("EDITED");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Dump(*again), dumped);
  // Deletes from the reloaded system, so cs keeps the command. The M100 mapping was saved and read
  // back, and has to go together with the action.
  gcDeleteCustomCommand(again, command);
  EXPECT_FALSE(again->HasAction(command));
  EXPECT_FALSE(again->IsCodeMapped(command, "", false));
  gcGCodeSystemExDispose(again);

  std::vector<std::string> codes;
  gcGetSequenceCodes(cs, "$ProgramEnd", codes);
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[2], "@Current_Spindle_Act");  // the value after "=" is not given
  std::vector<std::string> n2, t2, t3, t4;
  std::vector<com::Variant> values;
  std::vector<bool> flags;
  long count = 0;
  // Fills parallel lists with one element per code. Index 2 is @Current_Spindle_Act, and its value
  // "#SpindleStop" stands at the same index in values.
  ASSERT_EQ(gcGetGCodeSystemGCode(cs, "$ProgramEnd", n2, t2, t3, t4, values, flags, count), 1);
  EXPECT_EQ(count, static_cast<long>(codes.size()));
  EXPECT_EQ(values[2], com::Variant(std::string("#SpindleStop")));
  // Writes the lists back as they were read; the text built from them must again join name and
  // value with " = ".
  gcSetGCodeSystemGCode(cs, "$ProgramEnd", "ProgramEnd", "End", n2, t2, t3, t4, values, flags, count);
  std::string text;
  cs->GetSequenceText("$ProgramEnd", text);
  EXPECT_EQ(text.rfind("#LineFeed, @LineNumber, @Current_Spindle_Act = #SpindleStop, #CoolantOff", 0), 0u);
  // These codes were read without their values, so writing them back drops "= #SpindleStop" from
  // the sequence.
  gcSetSequenceCodes(cs, "$ProgramEnd", codes);
  cs->GetSequenceText("$ProgramEnd", text);
  EXPECT_EQ(text.find("="), std::string::npos);
}

}  // namespace
