// The property display format: entry forms, counts, subtype sections, damaged files and
// the shipped file.
#include <gtest/gtest.h>

#include <random>

#include "CAMProps.h"
#include "PropsFormat.h"
#include "TestFolders.h"

namespace ncpanel {
namespace {

using common::testing::TempDir;

// Keeps the order and any duplicates, since both are part of what the tests check.
std::vector<std::string> Keys(const std::vector<FormatEntry>& entries) {
  std::vector<std::string> keys;
  for (const auto& e : entries) keys.push_back(e.key);
  return keys;
}

// EXPECT is used because the fatal ASSERT macros cannot stand in a function that returns a value.
PropertyFormat Parsed(const std::string& text) {
  PropertyFormat f;
  EXPECT_TRUE(f.Parse(text));
  return f;
}

TEST(PropsFormatTest, EntryForms) {
  const auto f = Parsed(
      "[T Properties]\nCount=2\n1=CAM_MillEntryMethod\n2=CAM_MillEntryMethod UI:Entry_Method  \n");
  // Without a UI part the display name is the key less its "CAM_" prefix. With one, underscores
  // become spaces and the trailing blanks of the line are dropped.
  EXPECT_EQ(f.SectionEntries("T Properties"),
            (std::vector<FormatEntry>{{"CAM_MillEntryMethod", "MillEntryMethod"},
                                      {"CAM_MillEntryMethod", "Entry Method"}}));
  EXPECT_TRUE(f.Problem().empty());
}

TEST(PropsFormatTest, AGapEndsTheSectionAndNamesCompareWithoutCase) {
  const auto f = Parsed("[t properties]\ncount=3\n1=A\n3=C\n");
  // Entry 2 is missing, so reading stops there and 3=C is not reached, although Count says 3.
  EXPECT_EQ(Keys(f.SectionEntries("T Properties")), std::vector<std::string>{"A"});
}

TEST(PropsFormatTest, SubtypeSectionsFollowTheGeneralOnes) {
  const auto f = Parsed(
      "[CAM.Operation Properties]\nCount=2\n1=CAM_PartID\n2=CAM_Name\n"
      "[CAM.Operation Subtypes]\nCount=2\n1=OperationType\n2=Missing\n"
      "[CAM.Operation OperationType=Drilling Properties]\nCount=1\n1=CAM_DrillCicle\n"
      "[CAM.Operation OperationType=PocketMilling Properties]\nCount=2\n1=CAM_MillEntryMethod\n"
      "2=CAM_MillEntryMethod\n"
      "[CAM.Operation Missing= Properties]\nCount=1\n1=Never\n");
  // Plays the graphic: it has a value for OperationType and for nothing else. The value completes
  // the section name, as in "OperationType=Drilling". A subtype key without a value is passed
  // over, so "Never" is not listed even though a section with an empty value exists.
  const auto valueOf = [](std::string type) {
    return [type](std::string_view key) -> std::optional<std::string> {
      if (key == "OperationType") return type;
      return std::nullopt;  // the graphic lacks every other key
    };
  };
  EXPECT_EQ(Keys(f.EntriesFor("CAM.Operation", valueOf("Drilling"))),
            (std::vector<std::string>{"CAM_PartID", "CAM_Name", "CAM_DrillCicle"}));
  // A key listed twice is held twice.
  EXPECT_EQ(Keys(f.EntriesFor("CAM.Operation", valueOf("PocketMilling"))),
            (std::vector<std::string>{"CAM_PartID", "CAM_Name", "CAM_MillEntryMethod",
                                      "CAM_MillEntryMethod"}));
}

TEST(PropsFormatTest, DamagedFilesListOnlyWhatWasReadableAndReportOnce) {
  TempDir dir;
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string random(4096, '\0');
  for (char& c : random) c = static_cast<char>(rng() & 0xFF);
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::vector<std::string> keys;
  };
  std::filesystem::create_directories(dir.Path() / "folder.cam");
  // The huge count ends at the first missing entry, after A and B. The 1 MB value is cut to 1023
  // characters. The NUL text needs its length of 35 given, since a plain literal would end at the
  // NUL; that length reaches "2=B" without the last line end.
  const std::vector<Case> cases = {
      {"missing", dir.Path() / "none.cam", {}},
      {"a folder", dir.Path() / "folder.cam", {}},
      {"random bytes", dir.Write("random.cam", random), {}},
      {"huge count",
       dir.Write("count.cam", "[T Properties]\nCount=2147483647\n1=A\n2=B\n"),
       {"A", "B"}},
      {"1 MB line",
       dir.Write("long.cam", "[T Properties]\nCount=2\n1=A\n2=" + std::string(1 << 20, 'x') + "\n"),
       {"A", std::string(1023, 'x')}},
      {"NUL bytes",
       dir.Write("nul.cam", std::string("[T Properties]\nCount=2\n1=A\0junk\n2=B\n", 35)),
       {"A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> reported;
    ::testing::internal::CaptureStderr();
    const PropertyFormat f =
        LoadPropertyFormat(c.path, [&](const std::string& line) { reported.push_back(line); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Keys(f.SectionEntries("T Properties")), c.keys);
    // One line for each file, however many things are wrong in it, and also when some entries were
    // readable.
    ASSERT_EQ(reported.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the cause after it open.
    EXPECT_EQ(reported[0].rfind(
                  "Property display format \"" + c.path.string() + "\" cannot be read: ", 0),
              0u)
        << reported[0];
    // The line given to the callback is also written to stderr, once.
    EXPECT_EQ(err, reported[0] + "\n");
  }
}

TEST(PropsFormatTest, ShippedFileHasASectionForEveryOperationType) {
  const PropertyFormat f = LoadPropertyFormat(DefaultFormatPath());
  EXPECT_TRUE(f.Problem().empty()) << f.Problem();
  for (const auto& row : camprops::OperationTypes()) {
    SCOPED_TRACE(row.operationType);
    // Built the same way as the reader builds a subtype section's name, so a new operation type
    // without a section in the shipped file fails here.
    const auto entries = f.SectionEntries(std::string("CAM.Operation OperationType=") +
                                          row.operationType + " Properties");
    EXPECT_FALSE(entries.empty());
  }
  const auto side = f.EntriesFor("CAM.Operation", [](std::string_view key) {
    return key == "OperationType" ? std::optional<std::string>("SideMilling") : std::nullopt;
  });
  ASSERT_GE(side.size(), 2u);
  EXPECT_EQ(side[0].key, "CAM_PartID");
  EXPECT_EQ(side[1], (FormatEntry{"CAM_Name", "Name"}));
  // The lookup function is empty here; the general part entries are listed all the same.
  const auto part = f.EntriesFor("CAM.PART", {});
  ASSERT_FALSE(part.empty());
  EXPECT_EQ(part[0].key, "CAM_PartID");
  EXPECT_EQ(part[1], (FormatEntry{"CAM_PartName", "Part Name"}));
}

}  // namespace
}  // namespace ncpanel
