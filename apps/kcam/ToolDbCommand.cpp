// kcam tooldb build OUT [--sources DIR] | check [FILE] | list [TABLE] | export TABLE FILE |
// import FILE | dump [FILE]
#include "ToolDbCommand.h"

#include <filesystem>
#include <iostream>

#include "Builder.h"
#include "ComError.h"
#include "NcToolDbObj.h"
#include "ToolDatabase.h"

namespace kcamtooldb {

namespace {

namespace fs = std::filesystem;
using nctooldb::NcToolDbObj;

// The literals join into one line. It goes to `err`, with status 2, when the subcommand is absent
// or unknown or its word count is wrong.
constexpr const char* kUsage =
    "usage: kcam tooldb build OUT [--sources DIR] | check [FILE] | list [TABLE] | export TABLE "
    "FILE | "
    "import FILE | dump [FILE]";

// Each break becomes one blank, so the length stays the same ("a\r\nb" gives two blanks) and a
// record or message keeps to one output line. Tabs pass through.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// `rfind` from position 0 tests the start alone, so the same words further in are kept. A match
// loses its 14 characters.
std::string Bare(const std::string& description) {
  const std::string prefix = "WFC DB Error: ";
  return description.rfind(prefix, 0) == 0 ? description.substr(prefix.size()) : description;
}

fs::path Full(const std::string& name) {
  return fs::absolute(fs::path(name));
}

// The file a command works on: the one named, else the user's database.
fs::path TargetFile(const std::vector<std::string>& args, size_t at) {
  // `args[0]` is the subcommand, so `at` is 1 for the first operand: `check my.db` has two words
  // and takes `args[1]`, while plain `check` falls through to the user's file.
  if (args.size() > at) return Full(args[at]);
  return nctooldb::DefaultToolDbPaths().UserFile();
}

int List(NcToolDbObj& db, const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() < 2) {
    com::Variant types;
    db.GetToolTypes(types);
    const auto& t = types.ArrayRef();
    // The types arrive as one flat array, three entries each, the third being the table name. The
    // bound `i + 2` ignores an incomplete last group: of 7 entries, those at 0 and 3 are read and
    // 6 is not.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      db.SetTabFilter(t[i + 2].StringRef(), "", "");
      out << t[i + 2].StringRef() << "\t" << t[i].StringRef() << "\t" << t[i + 1].StringRef()
          << "\n";
    }
    return 0;
  }
  const std::string& table = args[1];
  com::Variant names, values;
  db.GetFirstTool(table, names, values);
  // The walk ends when a call leaves something other than an array in `values`, so a table that
  // yields no first tool prints nothing and still returns 0.
  while (values.IsArray()) {
    const auto& v = values.ArrayRef();
    out << v[0].ToString() << "\t" << OneLine(v[1].IsNull() ? std::string() : v[1].ToString())
        << "\n";
    // Cleared first, so that a call which sets nothing ends the loop instead of printing the last
    // record again. `v` refers into the old array and must not be used past this point.
    values = com::Variant();
    db.GetNextTool(table, values);
  }
  return 0;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Needs at least one word; RunToolDb has turned away an empty list before calling.
  const std::string& cmd = args[0];
  if (cmd == "build") {
    // Either `build OUT` or `build OUT --sources DIR`: two words, or four with the flag third. The
    // comma in the return writes the usage and then yields 2.
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--sources"))
      return err << kUsage << "\n", 2;
    fs::path sources = args.size() == 4 ? Full(args[3]) : nctooldb::DefaultToolDbPaths().camTools;
    nctooldb::BuildToolDatabase(sources, Full(args[1]));
    return 0;
  }
  if (cmd == "check") {
    if (args.size() > 2) return err << kUsage << "\n", 2;
    std::string result = nctooldb::CheckToolDatabase(TargetFile(args, 1));
    if (result != "ok") return err << "kcam: " << OneLine(result) << "\n", 2;
    out << TargetFile(args, 1).string() << ": ok\n";
    return 0;
  }
  if (cmd == "dump") {
    if (args.size() > 2) return err << kUsage << "\n", 2;
    fs::path file = TargetFile(args, 1);
    // The check comes before anything is written, so a file that fails it leaves `out` empty.
    std::string result = nctooldb::CheckToolDatabase(file);
    if (result != "ok") return err << "kcam: " << OneLine(result) << "\n", 2;
    nctooldb::Connection c = nctooldb::OpenForReading(file);
    out << nctooldb::DumpDatabase(c);
    return 0;
  }
  // The branches above work on a file directly. Those below go through this object and must open
  // the default database before using it.
  NcToolDbObj db;
  if (cmd == "list") {
    if (args.size() > 2) return err << kUsage << "\n", 2;
    db.OpenDefaultDataBase();
    return List(db, args, out);
  }
  if (cmd == "export") {
    if (args.size() != 3) return err << kUsage << "\n", 2;
    db.OpenDefaultDataBase();
    db.ExportToolRecordsToFile(args[1], Full(args[2]).string(), 0);
    return 0;
  }
  if (cmd == "import") {
    if (args.size() != 2) return err << kUsage << "\n", 2;
    db.OpenDefaultDataBase();
    nctooldb::ImportReport r = db.ImportToolRecordsFromFile(Full(args[1]).string(), 0);
    out << r.table << ": " << r.added << " added, " << r.duplicates << " duplicate, "
        << r.skipped.size() << " skipped\n";
    // Skipped lines are reported on `out` and do not change the status: an import that skips lines
    // still returns 0.
    for (const auto& [line, why] : r.skipped)
      out << "line " << line << ": " << OneLine(why) << "\n";
    return 0;
  }
  err << kUsage << "\n";
  return 2;
}

}  // namespace

int RunToolDb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return err << kUsage << "\n", 2;
  try {
    int rc = Run(args, out, err);
    // Flushing brings a failed buffered write to light before the stream is tested. Status 1 then
    // replaces a success only; a 2 from Run stays as it is.
    out.flush();
    if (rc == 0 && !out) return err << "kcam: standard output: cannot write\n", 1;
    return rc;
  } catch (const com::ComError& e) {
    err << "kcam: " << OneLine(Bare(e.Description())) << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "kcam: " << OneLine(e.what()) << "\n";
    return 2;
  }
}

}  // namespace kcamtooldb
