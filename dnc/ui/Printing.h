#pragma once
// Printing a program listing through Qt Print Support, with Code 39 barcodes drawn as
// bars.
#include <filesystem>
#include <functional>
#include <string>

#include "Pages.h"

namespace dnc {

struct PrintOptions {
  std::string pdfPath;  // not empty: print to this PDF file
  std::string printer;  // a printer name; empty: the system's default printer
};

// The printer chosen last ("printer" in the per-user folder: "PDF=<path>" or a printer
// name); empty for the default printer.
PrintOptions PrinterChoice(const std::filesystem::path& folder);
void SavePrinterChoice(const std::filesystem::path& folder, const PrintOptions& options);

// Prints `file`; messages go through the message sink. `status` shows "Printing page n".
bool PrintProgram(const std::string& file, const PageLayout& layout, const PrintOptions& options,
                  const std::function<void(const std::string&)>& status);

}  // namespace dnc
