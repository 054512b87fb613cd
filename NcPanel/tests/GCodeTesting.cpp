#include "GCodeTesting.h"

#include <fstream>
#include <sstream>

#include "Application.h"
#include "ComError.h"
#include "GCodeRoutines.h"

namespace ncpanel::testing {

com::Variant RecordingGenerator::Invoke(std::string_view name, com::InvokeKind kind,
                                        std::vector<com::Variant>& args) {
  // The G-code road's calls; the store asks the generator for other things too.
  if (name == "Finish" || name == "GetGCode" || name == "GetBlockSetFromGCode")
    log_->calls.emplace_back(name);
  if (name == "GetGCode" && log_->generation != 0)
    throw com::ComError(ncpostgen::kGeneratorError, "no code", ncpostgen::kProgId);
  if (name == "GetBlockSetFromGCode") {
    log_->applyIndex = args.size() > 2 ? args[2].ToI4() : -99;
    const auto d = host::Application::Instance()->ActiveDrawing();
    const auto open = d ? d->OpenUndoRecord() : nullptr;
    log_->applyRecordName = open ? open->Name() : std::string();
    if (!log_->applySucceeds) {
      if (args.size() > 4) args[4] = com::Variant(log_->applyError);
      throw com::ComError(ncpostgen::kGeneratorError, log_->applyError, ncpostgen::kProgId);
    }
    if (args.size() > 3) args[3] = com::Variant(std::vector<com::Variant>{});
    if (args.size() > 5) args[5] = com::Variant(int32_t{0});
    return com::Variant(int32_t{0});
  }
  return real_->Invoke(name, kind, args);
}

ScopedRecordingGenerator::ScopedRecordingGenerator()
    : registration_(ncpostgen::kProgId, ncpostgen::kClsid,
                    [log = log] { return std::make_shared<RecordingGenerator>(log); }) {}

std::string Lf(std::string text) { return ToLf(std::move(text)); }

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace ncpanel::testing
