/*
 * Turns a program file into printable pages held as strings, and keeps the layout that shapes
 * them. FormatPageLayout and ReadPageLayout write and read the same 13 lines. BuildPages fills
 * pages row by row, or returns an error text and no pages. PrintOrder turns a page count into a
 * printing sequence, while BarcodeFor and Code39Pattern supply the text and bars of barcodes.
 */
#include "Pages.h"

#include "Text.h"

namespace dnc {

namespace {

std::string Num2(long long v) { return Num(v) + " "; }

std::string SignForm(long long v) { return Num(v); }

}  // namespace

std::string FormatPageLayout(const PageLayout& l) {
  // An entry's position is its line number in the file, so it must match the case numbers in
  // ReadPageLayout. Box texts are stored as they stand, even if not yet applied.
  return JoinCrLf({l.linesText, Num2(l.Print_description), Num2(l.Print_line_numbers),
                   Num2(l.Print_page_numbers), l.lengthText, l.marginText, l.Printer_font,
                   Num2(l.Printer_fontsize), l.Printer_fontbold ? "True" : "False",
                   l.Printer_fontitalic ? "True" : "False", Num2(l.Print_reverse_order),
                   Num2(l.Barcode_file), Num2(l.Barcode_path)});
}

void ApplyLayoutTexts(PageLayout& l) {
  long long lines = ValClamped(l.linesText, 0, 32767);
  l.Lines_per_page = lines == 0 ? 55 : static_cast<int>(lines);
  long long length = ValClamped(l.lengthText, 0, 32767);
  l.line_length = length == 0 ? 70 : static_cast<int>(length);
  l.margin = static_cast<int>(ValClamped(l.marginText, 0, 32767));
}

void ReadPageLayout(const fs::path& path, PageLayout& l) {
  auto lines = ReadLines(path, 13);
  // With nothing read the layout stays as the caller passed it; a short file changes only the
  // fields whose lines it has.
  if (!lines) return;
  auto field = [](const std::string& line) { return line.substr(0, line.find(',')); };
  auto flag = [&](const std::string& line) { return Val(field(line)) != 0 ? 1 : 0; };
  auto boolean = [&](const std::string& line) {
    std::string f = ToUpper(field(line));
    return f == "TRUE" || (f != "FALSE" && Val(f) != 0);
  };
  for (size_t i = 0; i < lines->size(); ++i) {
    const std::string& line = (*lines)[i];
    switch (i + 1) {
      case 1: {
        long long v = ValClamped(field(line), 0, 32767);
        l.Lines_per_page = v == 0 ? 55 : static_cast<int>(v);
        // The text is rebuilt from the checked number so that box and value agree: a stored 0
        // becomes 55 in both.
        l.linesText = Num(l.Lines_per_page);
        break;
      }
      case 2: l.Print_description = flag(line); break;
      case 3: l.Print_line_numbers = flag(line); break;
      case 4: l.Print_page_numbers = flag(line); break;
      case 5: {
        long long v = ValClamped(field(line), 0, 32767);
        l.line_length = v == 0 ? 70 : static_cast<int>(v);
        l.lengthText = Num(l.line_length);
        break;
      }
      case 6:
        l.margin = static_cast<int>(ValClamped(field(line), 0, 32767));
        l.marginText = Num(l.margin);
        break;
      case 7: l.Printer_font = field(line); break;
      case 8: l.Printer_fontsize = static_cast<int>(ValClamped(field(line), 1, 32767)); break;
      case 9: l.Printer_fontbold = boolean(line); break;
      case 10: l.Printer_fontitalic = boolean(line); break;
      case 11: l.Print_reverse_order = flag(line); break;
      case 12: l.Barcode_file = flag(line); break;
      case 13: l.Barcode_path = flag(line); break;
    }
  }
}

PrintJob BuildPages(const PageInput& in, const PageLayout& l) {
  PrintJob job;
  const int lpp = l.Lines_per_page;
  const long long W = l.line_length - (l.Print_line_numbers ? 6 : 0);
  // lpp divides the line count in the header further down, so 0 has to be stopped here.
  if (lpp < 1) {
    job.error = "Error 11 occurred while printing";
    return job;
  }
  // With W at 0 the wrapping loop would take nothing off the line and never end.
  if (W < 1) {
    job.error = "Error 5 occurred while printing";
    return job;
  }
  const std::string margin(static_cast<size_t>(l.margin), ' ');
  std::string_view content = in.content;

  std::string description;
  // The description is the text after the first '(' in the first 1024 bytes, cut at the earliest
  // ')', LF or CR: "(FLANGE) G0" gives FLANGE.
  std::string_view head = content.substr(0, 1024);
  size_t open = head.find('(');
  if (open != std::string_view::npos) {
    description = std::string(content.substr(open + 1, 1024));
    for (char stop : {')', '\n', '\r'}) description = description.substr(0, description.find(stop));
  }
  // Lines end at CR or CR LF; a lone LF ends one too, so files with LF line ends count
  // as they are listed.
  std::vector<std::string> lines = SplitLines(content);
  const long long L = static_cast<long long>(lines.size());

  std::vector<std::string> pages;
  std::string T;
  // C is the next row to fill on the current page, P the page number, and T the text collected for
  // that page but not yet stored.
  long long C = in.barcodes ? 5 : 1;
  if (!in.barcodes) T = "\n\n";
  auto foot = [&](long long P) {
    if (l.Print_page_numbers) T += "\n\n" + std::string(37, ' ') + "Page" + SignForm(P);
  };
  long long P = 0;
  if (l.Print_description) {
    T += "\n";
    T += margin + "File:     " + in.fileName + "\n";
    T += margin + "Name:     " + description + "\n";
    T += margin + "Created:  " + in.created + "\n";
    T += margin + "Printed:  " + in.printed + "\n";
    T += margin + "Size:    " + SignForm(static_cast<long long>(content.size())) + " Bytes\n";
    T += margin + "Lines:   " + SignForm(L) + "\n";
    T += margin + "Pages:   " + SignForm(L / lpp + 1) + "\n";
    T += "\n\n";
    // The header is stored at once and the body rows of page 1 are appended to it later. If C then
    // exceeds lpp, page 1 holds the header alone and the listing starts on page 2.
    pages.push_back(T);
    T.clear();
    C = in.barcodes ? 16 : 11;
  } else {
    pages.emplace_back();
  }
  const size_t K = static_cast<size_t>(l.margin) + (l.Print_line_numbers ? 7 : 0);
  long long N = 1;
  size_t next = 0;
  P = 1;
  while (true) {
    while (C <= lpp && next < lines.size()) {
      std::string S = lines[next++];
      T += margin;
      if (l.Print_line_numbers) {
        T += LineNumberField(N);
      }
      // A wrapped line stays on its page even when this takes C past lpp. With W at 64, 150
      // characters become rows of 64, 64 and 22, the later ones indented and without a number.
      while (static_cast<long long>(S.size()) > W) {
        T += S.substr(0, static_cast<size_t>(W)) + "\n" + std::string(K + 2, ' ');
        S.erase(0, static_cast<size_t>(W));
        ++C;
      }
      T += S + "\n";
      ++C;
      ++N;
    }
    // When the last line fills the page exactly, C is lpp + 1, so that page is closed first and
    // one more page without lines follows.
    if (next >= lines.size() && C <= lpp) break;
    C = 1;
    foot(P);
    if (pages.size() < static_cast<size_t>(P)) pages.resize(static_cast<size_t>(P));
    pages[static_cast<size_t>(P - 1)] += T;
    T = "\n\n";
    ++P;
    if (P > 10000) {
      job.error = "Error 9 occurred while printing";
      return job;
    }
  }
  // The break above guarantees C <= lpp, so the count is at least 1. With lpp 55 and C 20, 36
  // newlines bring the page number to the row it has on a full page.
  T += std::string(static_cast<size_t>(lpp - C + 1), '\n');
  foot(P);
  if (pages.size() < static_cast<size_t>(P)) pages.resize(static_cast<size_t>(P));
  pages[static_cast<size_t>(P - 1)] += T;
  job.pages = std::move(pages);
  return job;
}

std::string LineNumberField(long long n) {
  std::string digits = std::to_string(n).substr(0, 7);
  return digits + std::string(7 - digits.size(), ' ');
}

std::vector<int> PrintOrder(int pages, bool reverse, bool barcodes) {
  std::vector<int> order;
  if (!reverse) {
    if (barcodes) order.push_back(0);
    for (int p = 1; p <= pages; ++p) order.push_back(p);
  } else {
    // Page 1 comes last with the barcodes just before it: three pages give 3, 2, 0, 1. It is added
    // whatever the count, so `pages` should be at least 1.
    for (int p = pages; p >= 2; --p) order.push_back(p);
    if (barcodes) order.push_back(0);
    order.push_back(1);
  }
  return order;
}

BarcodeTexts BarcodeFor(std::string_view path, const PageLayout& l) {
  std::string u = ToUpper(path);
  // Without a '/' the whole path is the name. Capitals matter because Code39Pattern knows no
  // lowercase letters.
  std::string name = u.substr(u.rfind('/') == std::string::npos ? 0 : u.rfind('/') + 1);
  if (l.Barcode_file) return {name, name};
  return {u, u};
}

std::optional<std::string> Code39Pattern(char c) {
  // Narrow/wide patterns of the 44 characters: 5 bars and 4 spaces, "1" = wide.
  static const struct {
    char c;
    const char* p;
  } kTable[] = {
      {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"},
      {'4', "000110001"}, {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"},
      {'8', "100100100"}, {'9', "001100100"}, {'A', "100001001"}, {'B', "001001001"},
      {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"}, {'F', "001011000"},
      {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
      {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"},
      {'O', "100010010"}, {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"},
      {'S', "001000110"}, {'T', "000010110"}, {'U', "110000001"}, {'V', "011000001"},
      {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"}, {'Z', "011010000"},
      {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'$', "010101000"},
      {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"}, {'*', "010010100"},
  };
  for (const auto& e : kTable)
    if (e.c == c) return std::string(e.p);
  return std::nullopt;
}

}  // namespace dnc
