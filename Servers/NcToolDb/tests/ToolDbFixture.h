#pragma once
// Shared helpers of the tool-database tests: a temporary folder, the fixture database
// (built by the same builder from the small sources in tests/data, so that the checks do
// not move with the shipped data) and name/value array helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "NcToolDbObj.h"

namespace nctooldb::testing {

namespace fs = std::filesystem;
using com::Variant;

struct TempDir {
  TempDir();
  ~TempDir();
  fs::path path;
};

// A source folder: the real schema.sql with the fixture's fields.csv and seed/.
fs::path MakeFixtureSources(const fs::path& dir);
// The shipped sources of the repository.
fs::path ShippedSources();

// Paths of a private installation inside `dir` whose TOOLS folder holds `sources`' files.
ToolDbPaths PathsIn(const fs::path& dir, const fs::path& sources);

Variant Texts(const std::vector<std::string>& texts);
// The value of a named field of a name/value pair, or VT_EMPTY.
Variant Field(const Variant& names, const Variant& values, const std::string& name);
std::string ReadAll(const fs::path& file);
void WriteAll(const fs::path& file, const std::string& text);
// The description of the ComError that `f` throws ("" when it throws none).
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const com::ComError& e) {
    return e.Description();
  }
  return {};
}

// A fresh user database made from the fixture sources, opened by an unshared server.
class ToolDbTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::shared_ptr<NcToolDbObj> NewServer() const { return std::make_shared<NcToolDbObj>(paths_); }
  // All rows of a table by iteration: one values array per row.
  std::vector<Variant> AllRows(const std::string& table);
  int32_t Add(const std::string& table, const std::vector<std::string>& names,
              std::vector<Variant> values);

  TempDir tmp_;
  ToolDbPaths paths_;
  std::shared_ptr<NcToolDbObj> db_;
};

}  // namespace nctooldb::testing
