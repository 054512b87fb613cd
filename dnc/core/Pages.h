#pragma once
// Printed pages of a program listing, built in memory from the file and the layout.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dnc {

namespace fs = std::filesystem;

struct PageLayout {
  int Lines_per_page = 55;
  int Print_description = 1, Print_line_numbers = 1, Print_page_numbers = 1;
  int line_length = 70;
  int margin = 5;
  std::string Printer_font = "Courier";
  int Printer_fontsize = 10;
  bool Printer_fontbold = false, Printer_fontitalic = false;
  int Print_reverse_order = 0, Barcode_file = 0, Barcode_path = 0;
  // Texts of the three boxes as stored (lines 1, 5 and 6 keep them unchanged).
  std::string linesText = " 55", lengthText = " 70", marginText = " 5";
};

// "Editor page layout settings": 13 lines.
std::string FormatPageLayout(const PageLayout& l);
void ReadPageLayout(const fs::path& path, PageLayout& l);
// Puts the box texts in effect as Apply does (0 or empty gives 55 and 70).
void ApplyLayoutTexts(PageLayout& l);

struct PageInput {
  std::string fileName;  // as shown after "File:"
  std::string content;   // the file's bytes
  std::string created;   // date and time texts
  std::string printed;
  bool barcodes = false;  // Test_barcode's answer
};

struct PrintJob {
  std::vector<std::string> pages;  // page 1 first
  std::string error;               // not empty: the printout stops with this text
};

PrintJob BuildPages(const PageInput& in, const PageLayout& layout);

// Page numbers in the order they are printed; 0 stands for the barcodes.
std::vector<int> PrintOrder(int pages, bool reverse, bool barcodes);

// The texts of the barcodes: readable text and bar data, for the GET and PUT lines.
struct BarcodeTexts {
  std::string readable, data;
};
BarcodeTexts BarcodeFor(std::string_view path, const PageLayout& l);

// Code 39: the bars of one character as 9 elements (bar, space, ...), true = wide;
// nullopt when Code 39 has no such character.
std::optional<std::string> Code39Pattern(char c);

}  // namespace dnc

namespace dnc {
// The 7-character line-number field: at most the first 7 digits, left aligned.
std::string LineNumberField(long long n);
}  // namespace dnc
