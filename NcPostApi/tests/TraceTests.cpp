// The trace file "jabber.out" in the configuration folder.
#include <gtest/gtest.h>

#include <sstream>

#include "CodeSystem.h"
#include "Command.h"
#include "Program.h"
#include "NcPostApi.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TraceTest, OpensOnFirstWriteAndClosesWithTheLastLiveObject) {
  CamFolder cam;
  TraceFolder trace;
  ASSERT_EQ(CJabber::LiveCount(), 0);
  CGCodeSystem* cs = gcGCodeSystemExCreate("FANUC");
  ASSERT_NE(cs, nullptr);
  gcGCodeSystemRelease(cs);
  EXPECT_EQ(CJabber::LiveCount(), 0);
  auto lines = Lines(trace.Text());
  ASSERT_EQ(lines.size(), 2u) << trace.Text();
  EXPECT_EQ(lines[0].rfind("Yo! Jabber activated at ", 0), 0u);
  EXPECT_EQ(lines[1].rfind("Jabber have fallen dead at ", 0), 0u);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 12), ". Mata ne...");
}

// A word and its value, and a line and its list of words, are counted together: each
// still counts as two live objects, a copy of a held part counts on its own, and the
// count comes back to where it was however they go.
TEST(TraceTest, HeldPartsAreCountedWithTheirOwnerAndLeaveWithIt) {
  const long before = CJabber::LiveCount();
  {
    CGCommand word("@Current_X");
    EXPECT_EQ(CJabber::LiveCount(), before + 2);
    auto* line = new CGLine;
    EXPECT_EQ(CJabber::LiveCount(), before + 4);
    line->AddWord(new CGCommand("@Current_Y"));
    EXPECT_EQ(CJabber::LiveCount(), before + 6);
    {
      CGProperty copy = word.Value;  // a copy of the held value is a trace object of its own
      EXPECT_EQ(CJabber::LiveCount(), before + 7);
      copy = line->GetWords().GetHead()->Value()->Value;  // assigning keeps how it is counted
      EXPECT_EQ(CJabber::LiveCount(), before + 7);
      word.Value = copy;
      EXPECT_EQ(CJabber::LiveCount(), before + 7);
    }
    EXPECT_EQ(CJabber::LiveCount(), before + 6);
    delete line;  // its words go with it
    EXPECT_EQ(CJabber::LiveCount(), before + 2);
  }
  EXPECT_EQ(CJabber::LiveCount(), before);
}

TEST(TraceTest, AssertionReportIsWrittenLiterallyAndTheLimitHolds) {
  TraceFolder trace;
  CJabber::ReportAssertion("Structures\\HashMap", 229, "100% of %s and %d");
  auto lines = Lines(trace.Text());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "Asserting failed :");
  EXPECT_EQ(lines[2], "\tFile: Structures\\HashMap");
  EXPECT_EQ(lines[3], "\tLine: 229");
  EXPECT_EQ(lines[4], "\tDescription: 100% of %s and %d");
  for (int i = 0; i < 3000; ++i) CJabber::ReportException("Command", i, "x");
  EXPECT_EQ(Lines(trace.Text()).size(), 10000u);
  CJabber::ReportAssertion("Command", 1, "after the limit");
  EXPECT_EQ(trace.Text().find("after the limit"), std::string::npos);
}

// However many programs open the trace, the file and the one it replaced stay bounded.
TEST(TraceTest, AFullTraceFileIsSetAsideAtTheNextOpen) {
  CamFolder cam;
  TraceFolder trace;
  const fs::path file = trace.Folder() / "jabber.out", old = trace.Folder() / "jabber.out.old";
  const std::string full(CJabber::kTraceFileLimit, 'x');
  WriteText(file, full);
  for (int run = 0; run < 3; ++run) {
    CJabber::ResetTraceState();
    CGCodeSystem* cs = gcGCodeSystemExCreate("FANUC");
    ASSERT_NE(cs, nullptr);
    gcGCodeSystemRelease(cs);
  }
  EXPECT_EQ(ReadText(old), full);
  auto lines = Lines(trace.Text());
  ASSERT_EQ(lines.size(), 6u) << trace.Text();
  EXPECT_EQ(lines[0].rfind("Yo! Jabber activated at ", 0), 0u);
}

TEST(TraceTest, WithoutAWritableFolderEverythingStillWorks) {
  CamFolder cam;
  TraceFolder trace;
  fs::path blocked = trace.Folder() / "not-a-folder";
  WriteText(blocked, "x");
  setenv("KCAM_CONFIG_DIR", blocked.c_str(), 1);
  CJabber::ResetTraceState();
  CGCodeSystem* cs = gcGCodeSystemExCreate("FANUC");
  ASSERT_NE(cs, nullptr);
  CJabber::ReportAssertion("Command", 357, "Trace of an invalid property");
  EXPECT_EQ(gcGetCodeGCode(cs, "#MOV_Rapid", ""), "G00");
  gcGCodeSystemRelease(cs);
  EXPECT_EQ(ReadText(blocked), "x");
}

}  // namespace
