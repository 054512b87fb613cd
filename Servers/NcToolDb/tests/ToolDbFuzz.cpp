// Fuzz target: bytes as a criterion, an order, a seed CSV or a tool record file. The first
// byte picks which. Every outcome must be a result or a ComError; a criterion's text must
// carry exactly one parameter per "?" it holds outside its quoted identifiers.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ComError.h"
#include "Criteria.h"
#include "Csv.h"
#include "NcToolDbObj.h"

namespace {

namespace fs = std::filesystem;

// Turns one fuzz input into one call of the criteria, order, CSV or import code and aborts the
// process when the result breaks a rule. KcamFuzzOne takes the first byte modulo 4 as the choice
// and the rest as text. Only the import needs a database: Server opens it on the first such input
// and keeps it for the whole process, so imported records can carry over from one input to the
// next.
nctooldb::NcToolDbObj& Server(fs::path& file) {
  static fs::path dir =
      fs::temp_directory_path() / ("kcam-tooldb-fuzz-" + std::to_string(::getpid()));
  static std::unique_ptr<nctooldb::NcToolDbObj> server = [] {
    nctooldb::ToolDbPaths p;
    const char* src = std::getenv("KCAM_SOURCE_DIR");
    p.camTools = fs::path(src ? src : ".") / "data" / "CAM" / "TOOLS";
    p.dataDir = dir;
    p.migrations = dir / "none";
    p.schemaVersion = nctooldb::kSchemaVersion;
    auto s = std::make_unique<nctooldb::NcToolDbObj>(p);
    s->OpenDefaultDataBase();
    // Exit runs in reverse order: the server, finished after this registration, is destroyed
    // first, then the folder is removed, and `dir`, built earlier, goes last.
    std::atexit([] { fs::remove_all(dir); });
    return s;
  }();
  file = dir / "in.tdb";
  return *server;
}

size_t Marks(const std::string& sql) {
  size_t n = 0;
  bool quoted = false;
  for (char c : sql) {
    // A doubled quote flips the state twice, so a name such as "a""b?" stays quoted to its end and
    // its mark is not counted.
    if (c == '"') quoted = !quoted;
    if (c == '?' && !quoted) ++n;
  }
  return n;
}

}  // namespace

int KcamFuzzOne(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The dot, the # and the embedded quote are there to exercise the quoting of names.
  static const nctooldb::ColumnSet columns{{"TAP.ID", "Name", "Diameter", "Flutes_#", "a\"b"}};
  try {
    switch (data[0] % 4) {
      case 0: {
        auto f = nctooldb::TranslateCriteria(text, columns);
        if (Marks(f.text) != f.params.size()) std::abort();
        break;
      }
      case 1:
        for (const auto& k : nctooldb::ParseOrder(text, columns))
          if (std::find(columns.names.begin(), columns.names.end(), k.column) ==
              columns.names.end())
            std::abort();
        break;
      case 2:
        try {
          for (const auto& r : nctooldb::ParseCsv(text))
            if (r.fields.size() != r.quoted.size()) std::abort();
        } catch (const std::runtime_error&) {
        }
        break;
      default: {
        fs::path file;
        auto& server = Server(file);
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the import reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        auto report = server.ImportToolRecordsFromFile(file.string(), 0);
        if (report.added < 0 || report.duplicates < 0) std::abort();
      }
    }
  } catch (const com::ComError& e) {
    // A refusal is a valid outcome only when it says why.
    if (e.Description().empty()) std::abort();
  }
  return 0;
}
