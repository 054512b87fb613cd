// Fuzz target of the DNC sender's received texts: any text splits into one file per program
// it starts (or one file for the whole text), each under a name of its own inside the
// target's folder; and any text plans a send or is refused with a reason.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "SendPlan.h"
#include "Store.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

}  // namespace

int KcamFuzzOne(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path target = "/received/Program.nc";
  std::set<std::filesystem::path> names;
  size_t bytes = 0;
  const auto files = dnc::SplitPrograms(text, target);
  for (const auto& file : files) {
    if (file.path.parent_path() != target.parent_path()) Broken("a program file left the folder");
    if (!names.insert(file.path).second) Broken("two program files share a name");
    bytes += file.text.size();
  }
  if (files.empty()) Broken("a received text made no file");
  // Line ends become CR LF and each file ends with an empty line: at most three bytes more
  // per line of the text and per file.
  if (bytes > 3 * (text.size() + files.size()) + 2) Broken("the program files grew the text");

  const auto plan = dnc::PlanTextSend(text, dnc::TransferSettings{}, "fuzz.nc", false);
  if (const auto* refused = std::get_if<dnc::SendRefusal>(&plan))
    if (refused->text.empty()) Broken("a refused send gives no reason");
  return 0;
}
