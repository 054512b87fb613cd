/*
 * Prints a program file through QPrinter and keeps the printer choice as one line in a file.
 * PrintProgram reads the file, lets BuildPages divide it into pages and draws them in the order
 * PrintOrder gives, with barcodes on a sheet of their own. A PDF path takes precedence over a
 * printer name both when saving and when printing.
 */
#include "Printing.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include "MessageSink.h"
#include "Text.h"

namespace dnc {

// "PDF=/tmp/a.pdf" yields pdfPath "/tmp/a.pdf"; any other line is taken whole as a printer name.
// With no file both fields stay empty, and PrintProgram then leaves QPrinter on its default
// printer.
PrintOptions PrinterChoice(const std::filesystem::path& folder) {
  PrintOptions o;
  auto lines = ReadLines(folder / "printer", 1);
  if (!lines || lines->empty()) return o;
  const std::string& l = (*lines)[0];
  if (l.rfind("PDF=", 0) == 0) o.pdfPath = l.substr(4);
  else o.printer = l;
  return o;
}

void SavePrinterChoice(const std::filesystem::path& folder, const PrintOptions& o) {
  std::string cause;
  if (!WriteAtomic(folder / "printer", (o.pdfPath.empty() ? o.printer : "PDF=" + o.pdfPath) + "\r\n",
                   &cause))
    ui::MessageBox(CannotWrite(folder / "printer", cause), "File write error");
}

namespace {

// Draws "*<text>*" in Code 39 bars; returns the height used.
int DrawBars(QPainter& p, int x, int y, const std::string& text, int narrow, int height) {
  for (char c : text) {
    // The pattern is used without a test, so every character must be encodable; PrintProgram
    // checks codes.data before it gets here.
    std::string pattern = *Code39Pattern(c);
    for (size_t i = 0; i < pattern.size(); ++i) {
      // Even positions are bars and odd ones spaces, with '1' three times as wide. At narrow 10,
      // nine elements with three wide ones take 3 * 30 + 6 * 10 = 150 dots, and the gap after the
      // character adds 10.
      int w = pattern[i] == '1' ? 3 * narrow : narrow;
      if (i % 2 == 0) p.fillRect(x, y, w, height, Qt::black);
      x += w;
    }
    x += narrow;
  }
  return height;
}

}  // namespace

bool PrintProgram(const std::string& file, const PageLayout& layout, const PrintOptions& options,
                  const std::function<void(const std::string&)>& status) {
  auto content = ReadAll(file, size_t{256} << 20);
  if (!content) return false;
  PageInput in;
  in.fileName = file;
  in.content = *content;
  QLocale locale;
  QFileInfo info(QString::fromStdString(file));
  in.created = locale.toString(info.lastModified(), QLocale::ShortFormat).toStdString();
  in.printed = locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();

  BarcodeTexts codes = BarcodeFor(file, layout);
  bool barcodes = layout.Barcode_file || layout.Barcode_path;
  if (barcodes) {
    for (char c : codes.data) {
      if (!Code39Pattern(c)) {
        ui::MessageBox("Can't print barcode\n" + std::string(1, c) + " cannot be encoded in Code 39",
                       "Feedlink Lite", ui::Buttons::OK, ui::Icon::Warning);
        // One character that cannot be encoded drops the barcodes, but the program text is still
        // printed.
        barcodes = false;
        break;
      }
    }
  }
  in.barcodes = barcodes;
  PrintJob job = BuildPages(in, layout);
  if (!job.error.empty()) {
    ui::MessageBox(job.error + "\nCheck default printer configuration in the Windows\ncontrol panel and try again.",
                   "Print error", ui::Buttons::OK, ui::Icon::Warning);
    return false;
  }

  QPrinter printer(QPrinter::HighResolution);
  if (!options.pdfPath.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(options.pdfPath));
  } else if (!options.printer.empty()) {
    printer.setPrinterName(QString::fromStdString(options.printer));
  }
  QFont font(QString::fromStdString(layout.Printer_font), std::max(1, layout.Printer_fontsize));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setBold(layout.Printer_fontbold);
  font.setItalic(layout.Printer_fontitalic);
  QPainter painter;
  if (!painter.begin(&printer)) {
    ui::MessageBox("Error 482 occurred while printing\nCheck default printer configuration in the Windows\n"
                   "control panel and try again.",
                   "Print error", ui::Buttons::OK, ui::Icon::Warning);
    return false;
  }
  painter.setFont(font);
  // Measured for the printer and not the screen, so line heights are in the printer's own dots.
  QFontMetrics metrics(font, &printer);
  const int lineHeight = metrics.lineSpacing();
  const int dpi = printer.resolution();
  const std::string margin(static_cast<size_t>(layout.margin), ' ');
  int y = 0;
  auto textLine = [&](const std::string& line) {
    // drawText expects the baseline, while y is the top of the line, hence the added ascent.
    painter.drawText(0, y + metrics.ascent(), QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    y += lineHeight;
  };
  std::vector<int> order = PrintOrder(static_cast<int>(job.pages.size()), layout.Print_reverse_order != 0, barcodes);
  for (size_t k = 0; k < order.size(); ++k) {
    int page = order[k];
    // Entry 0 stands for the barcode sheet; text pages count from 1, so page 1 is job.pages[0].
    if (page == 0) {
      int x = metrics.horizontalAdvance(QString::fromStdString(margin));
      for (const char* word : {"GET-", "PUT-"}) {
        y += lineHeight;
        textLine(margin + margin + "*" + word + codes.readable + "*");
        // Scaled by resolution: at 1200 dpi a narrow bar is 20 dots wide and the code 600 dots,
        // half an inch, high.
        y += DrawBars(painter, x, y, std::string("*") + word + codes.data + "*", std::max(1, dpi / 60), dpi / 2);
      }
      continue;
    }
    if (status) status("Printing page" + Num(page));
    std::string text = job.pages[static_cast<size_t>(page - 1)];
    size_t start = 0;
    // The test includes the end of the text, so an empty page or a trailing newline still yields
    // one empty line.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      textLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // No page break follows the last entry, which would add a blank sheet.
    if (k + 1 < order.size()) {
      printer.newPage();
      y = 0;
    }
  }
  painter.end();
  if (status) status("");
  return true;
}

}  // namespace dnc
