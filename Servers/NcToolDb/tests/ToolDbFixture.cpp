// Helpers of the tool-database tests (see ToolDbFixture.h).
#include "ToolDbFixture.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace nctooldb::testing {

// Gives a test its own folder on disk, a small set of database sources inside it and a server
// opened on them. SetUp runs the chain: MakeFixtureSources fills cam/TOOLS in the temporary
// folder, PathsIn turns both folders into the server's paths, and the server is opened last.
// AllRows and Add work through that open server, so they need SetUp to have run. The folder's name
// joins the process id and a counter, which keeps parallel test processes and several folders of
// one process apart.
TempDir::TempDir() {
  static std::atomic<int> n{0};
  path = fs::temp_directory_path() /
         ("kcam-tooldb-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  // A process id can come round again, so a folder left by an earlier run is emptied first.
  fs::remove_all(path);
  fs::create_directories(path);
}

TempDir::~TempDir() {
  // The error code overloads keep a failed cleanup from throwing out of the destructor.
  std::error_code ec;
  // Gives the owner back the rights a test may have taken from the folder, without which its
  // entries could not be deleted.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

fs::path ShippedSources() {
  return fs::path(KCAM_SOURCE_DIR) / "data" / "CAM" / "TOOLS";
}

fs::path MakeFixtureSources(const fs::path& dir) {
  fs::create_directories(dir / "seed");
  fs::copy_file(ShippedSources() / "schema.sql", dir / "schema.sql",
                fs::copy_options::overwrite_existing);
  fs::path data = KCAM_TEST_SOURCES;
  fs::copy_file(data / "fields.csv", dir / "fields.csv", fs::copy_options::overwrite_existing);
  for (const auto& e : fs::directory_iterator(data / "seed"))
    fs::copy_file(e.path(), dir / "seed" / e.path().filename(),
                  fs::copy_options::overwrite_existing);
  return dir;
}

ToolDbPaths PathsIn(const fs::path& dir, const fs::path& sources) {
  ToolDbPaths p;
  p.camTools = sources;
  p.dataDir = dir / "data";
  p.migrations = dir / "migrations";
  p.schemaVersion = kSchemaVersion;
  return p;
}

Variant Texts(const std::vector<std::string>& texts) {
  std::vector<Variant> v(texts.begin(), texts.end());
  return Variant(std::move(v));
}

Variant Field(const Variant& names, const Variant& values, const std::string& name) {
  if (!names.IsArray() || !values.IsArray()) return {};
  const auto& n = names.ArrayRef();
  // The arrays run in parallel and the first match wins, so `values` must be at least as long as
  // `names`.
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i].IsString() && n[i].StringRef() == name) return values.ArrayRef()[i];
  return {};
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

void ToolDbTest::SetUp() {
  paths_ = PathsIn(tmp_.path, MakeFixtureSources(tmp_.path / "cam" / "TOOLS"));
  db_ = NewServer();
  db_->OpenDefaultDataBase();
}

std::vector<Variant> ToolDbTest::AllRows(const std::string& table) {
  std::vector<Variant> rows;
  Variant names, values;
  db_->GetFirstTool(table, names, values);
  while (values.IsArray()) {
    rows.push_back(values);
    // Emptied before the call, so the loop ends when GetNextTool leaves `values` untouched.
    values = Variant();
    db_->GetNextTool(table, values);
  }
  return rows;
}

int32_t ToolDbTest::Add(const std::string& table, const std::vector<std::string>& names,
                        std::vector<Variant> values) {
  // Stays -1 unless AddNewRecord sets it.
  int32_t id = -1;
  db_->AddNewRecord(table, Texts(names), Variant(std::move(values)), id);
  return id;
}

}  // namespace nctooldb::testing
