/*
 * Checks the printed page layout, the page layout file, the file dialog filters, and the start-up
 * settings and command line. Page tests build a PageInput and a PageLayout and compare the text of
 * the resulting pages, spaces and line feeds included. File tests write text into a temporary
 * folder and read it into a structure, some of them with preset fields to show what a short file
 * leaves alone. The last test makes sure that machine names taken from files cannot point outside
 * the folder.
 */
#include <gtest/gtest.h>

#include "Pages.h"
#include "Device.h"
#include "Startup.h"
#include "TempDir.h"

namespace dnc {
namespace {

// The exact foot of a page: two line feeds, 37 spaces and the page number.
std::string Foot(int p) { return "\n\n" + std::string(37, ' ') + "Page " + std::to_string(p); }

std::string FileOf(int lines, int length = 3) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += std::string(static_cast<size_t>(length), 'X') + "\r\n";
  return s;
}

TEST(Pages, Layout) {
  PageLayout l;
  PageInput in;
  in.fileName = "/d/p.nc";
  // Empty content still makes one page with its foot.
  auto empty = BuildPages(in, l);
  ASSERT_EQ(empty.pages.size(), 1u);
  EXPECT_TRUE(empty.pages[0].ends_with(Foot(1)));
  EXPECT_EQ(empty.pages[0].substr(0, 3), "\n\n\n");

  // All 45 lines stand on page 1, so page 2 carries only 55 line feeds, as many as the default
  // Lines_per_page, and its foot.
  in.content = FileOf(45);
  auto two = BuildPages(in, l);
  ASSERT_EQ(two.pages.size(), 2u);
  EXPECT_EQ(two.pages[1], "\n\n" + std::string(55, '\n') + Foot(2));
  EXPECT_NE(two.pages[0].find("     1      XXX\n"), std::string::npos);
  EXPECT_NE(two.pages[0].find("Lines:    45\n"), std::string::npos);
  EXPECT_NE(two.pages[0].find("Pages:    1\n"), std::string::npos);

  // 129 characters break into 64 + 64 + 1. Only the first row has the line number; the others
  // start with 14 spaces.
  in.content = std::string(129, 'Y') + "\r\n";
  auto wrapped = BuildPages(in, l);
  std::string expected = "     1      " + std::string(64, 'Y') + "\n" + std::string(14, ' ') +
                         std::string(64, 'Y') + "\n" + std::string(14, ' ') + "Y\n";
  EXPECT_NE(wrapped.pages[0].find(expected), std::string::npos);
  // The field is seven characters wide: longer numbers lose their last digits and shorter ones are
  // filled with spaces.
  EXPECT_EQ(LineNumberField(12345678), "1234567");
  EXPECT_EQ(LineNumberField(1), "1      ");
}

TEST(Pages, DescriptionAndFaults) {
  PageLayout l;
  PageInput in;
  // The description is the text in parentheses and ends at a line break, so the X on the next line
  // is not part of it.
  in.content = "O1(MY PART\r\nX)\r\n";
  EXPECT_NE(BuildPages(in, l).pages[0].find("Name:     MY PART\n"), std::string::npos);
  l.line_length = 6;
  EXPECT_FALSE(BuildPages(in, l).error.empty());
  // Starting from a new layout keeps the short line length from causing the next error as well.
  l = PageLayout();
  l.Print_description = 0;
  // At one line per page, 20,000 lines exceed the page limit.
  l.Lines_per_page = 1;
  in.content = FileOf(20000);
  EXPECT_FALSE(BuildPages(in, l).error.empty());  // more than 10,000 pages
}

TEST(Pages, PrintOrder) {
  // The third argument adds entry 0, which stays directly before page 1 even in reverse order: 3,
  // 2, 0, 1.
  EXPECT_EQ(PrintOrder(3, false, true), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(PrintOrder(3, true, true), (std::vector<int>{3, 2, 0, 1}));
  EXPECT_EQ(PrintOrder(1, true, false), (std::vector<int>{1}));
}

TEST(Pages, Barcodes) {
  PageLayout l;
  l.Barcode_file = 1;
  auto b = BarcodeFor("/d/prog1.nc", l);
  // The data is in capitals because the pattern table has no lower-case letters, as the last check
  // here shows.
  EXPECT_EQ(b.data, "PROG1.NC");
  l.Barcode_file = 0;
  l.Barcode_path = 1;
  EXPECT_EQ(BarcodeFor("/d/prog1.nc", l).data, "/D/PROG1.NC");
  EXPECT_TRUE(Code39Pattern('A'));
  EXPECT_FALSE(Code39Pattern('_'));
  EXPECT_FALSE(Code39Pattern('a'));
}

TEST(PageLayoutFile, DefaultsAndShortFiles) {
  PageLayout l;
  EXPECT_EQ(FormatPageLayout(l),
            " 55\r\n 1 \r\n 1 \r\n 1 \r\n 70\r\n 5\r\nCourier\r\n 10 \r\nFalse\r\nFalse\r\n 0 \r\n 0 \r\n 0 \r\n");
  testing::TempDir dir;
  testing::Write(dir / "p", "40\r\n 0 \r\n 0 \r\n 0 \r\n 80\r\n 2\r\nMono\r\n 12 \r\n");
  PageLayout r;
  // The file written above has 8 of the 13 lines, so this preset value must survive the reading.
  r.Print_reverse_order = 1;
  ReadPageLayout(dir / "p", r);
  EXPECT_EQ(r.Lines_per_page, 40);
  EXPECT_EQ(r.Print_description, 0);
  EXPECT_EQ(r.line_length, 80);
  EXPECT_EQ(r.margin, 2);
  EXPECT_EQ(r.Printer_font, "Mono");
  EXPECT_EQ(r.Printer_fontsize, 12);
  EXPECT_EQ(r.Print_reverse_order, 1);
  // An empty line does not count as zero: the default of 55 stays.
  testing::Write(dir / "p", "\r\n 1 \r\n");
  PageLayout e;
  ReadPageLayout(dir / "p", e);
  EXPECT_EQ(e.Lines_per_page, 55);
  testing::Write(dir / "p", "99999999\r\n 5\r\n");
  ReadPageLayout(dir / "p", e);
  EXPECT_EQ(e.Lines_per_page, 32767);
  EXPECT_EQ(e.Print_description, 1);
}

TEST(FileTypes, FilterText) {
  // The filter text is a chain of label and pattern, each closed by a bar. A type given as .NC
  // gets its star in the pattern only.
  EXPECT_EQ(FilterText({"*.*", "*.TXT", "PROG*"}),
            "All files (*.*)|*.*|*.TXT files|*.TXT|Tornex/Feedlink files (PROG*)|PROG*|");
  EXPECT_EQ(FilterText({".NC"}), ".NC files (.NC)|*.NC|");
  EXPECT_EQ(FilterPatterns(FilterText({"*.*", ".NC"})), (std::vector<std::string>{"*.*", "*.NC"}));
  EXPECT_TRUE(FilterPatterns("abc").empty());
}

TEST(Startup, SettingsFiles) {
  CurrentMachine m;
  EXPECT_EQ(FormatFeedlinkSettings(m), " 0\r\n(default)\r\n");
  testing::TempDir dir;
  // The settings go out through two files, one for types and one for the folder, and one read
  // brings both back.
  FileDialogSettings s;
  s.file_types = FilterText({"*.*", "*.TXT", "PROG*"});
  s.default_file_type = "PROG*";
  s.filterIndex = 3;
  s.Add_extension = 1;
  testing::Write(dir / "default file types", FormatDefaultFileTypes(s));
  testing::Write(dir / "default directories", FormatDefaultDirectories("/nc"));
  FileDialogSettings r;
  ReadFileDialogSettings(dir.path(), r);
  EXPECT_EQ(r.default_path, "/nc");
  EXPECT_EQ(r.file_types, s.file_types);
  EXPECT_EQ(r.default_file_type, "PROG*");
  EXPECT_EQ(r.filterIndex, 3);
  EXPECT_TRUE(r.filterSet);
  EXPECT_EQ(r.Add_extension, 1);
}

TEST(Startup, CommandLine) {
  // Arguments are joined with a space before they are split at the bars into event, file and
  // machine, so a path with a space arrives whole even when it was passed in two pieces.
  auto c = ParseCommandLine({"1|/jobs/part", "1.nc"});
  EXPECT_TRUE(c.present);
  EXPECT_EQ(c.event, 1);
  EXPECT_EQ(c.filename, "/jobs/part 1.nc");
  c = ParseCommandLine({"2|/p.nc|Mill 2"});
  EXPECT_EQ(c.machine, "Mill 2");
  EXPECT_EQ(c.filename, "/p.nc");
  c = ParseCommandLine({"abc"});
  EXPECT_TRUE(c.present);
  EXPECT_EQ(c.event, 0);
  EXPECT_TRUE(c.filename.empty());
  // An event number out of range counts as 0, and so does one of 100,000 digits.
  EXPECT_EQ(ParseCommandLine({"99999|x"}).event, 0);
  EXPECT_FALSE(ParseCommandLine({}).present);
  EXPECT_EQ(ParseCommandLine({std::string(100000, '7') + "|x"}).event, 0);
}

}  // namespace
}  // namespace dnc

namespace dnc {
namespace {

TEST(Startup, MachineNamesFromFilesStayInTheFolder) {
  testing::TempDir dir;
  // Only the name is replaced by the default; the device number beside it is kept.
  testing::Write(dir / "s", " 3\r\n../../etc/x\r\n");
  EXPECT_EQ(ReadFeedlinkSettings(dir / "s").IO_device_name, "(default)");
  EXPECT_EQ(ReadFeedlinkSettings(dir / "s").IO_device, 3);
  testing::Write(dir / "s", " 1\r\nMILL 2\r\n");
  EXPECT_EQ(ReadFeedlinkSettings(dir / "s").IO_device_name, "MILL 2");
  // The list drops the name with a path and the reserved default name in any case, and keeps the
  // others in order.
  testing::Write(dir / "Editor IO device list", "A\r\n../b\r\n(Default)\r\nC\r\n");
  EXPECT_EQ(ReadDeviceList(dir.path()), (std::vector<std::string>{"A", "C"}));
}

}  // namespace
}  // namespace dnc
