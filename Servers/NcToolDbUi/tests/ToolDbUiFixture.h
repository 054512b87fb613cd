#pragma once
// A job in an active drawing (the store's fixture) beside a fixture tool database whose
// tables can be given other primary operations and preview bytes.
#include <map>
#include <string>

#include "StoreFixture.h"
#include "ToolDbFixture.h"

namespace nctooldbui::testing {

class FixtureDb : public nctooldb::NcToolDbObj {
 public:
  using NcToolDbObj::NcToolDbObj;
  void GetPrimaryOpByTable(Text table, std::string& primaryOp) override {
    auto it = primaryOps.find(table);
    if (it == primaryOps.end()) return NcToolDbObj::GetPrimaryOpByTable(table, primaryOp);
    primaryOp = it->second;
  }
  void GetToolSubtypePreview(Text table, Variant& preview) override {
    auto it = previews.find(table);
    if (it == previews.end()) return NcToolDbObj::GetToolSubtypePreview(table, preview);
    preview = it->second;
  }
  void GetRowByMaterialHardness(Text table, Text material, double hardness, Variant& names,
                                Variant& values) override {
    if (!rowFailure.empty()) throw com::ComError(com::E_FAIL, rowFailure);
    NcToolDbObj::GetRowByMaterialHardness(table, material, hardness, names, values);
  }
  std::map<std::string, std::string> primaryOps;
  std::map<std::string, Variant> previews;
  std::string rowFailure;  // what a failed row read raises; none when empty
};

class JobAndDbTest : public jobstore::testing::StoreTest {
 protected:
  JobAndDbTest() {
    paths_ = nctooldb::testing::PathsIn(
        tmp_.path, nctooldb::testing::MakeFixtureSources(tmp_.path / "cam" / "TOOLS"));
    db_ = std::make_shared<FixtureDb>(paths_);
    db_->OpenDefaultDataBase();
  }
  void SetUnits(const char* unit) { d_->Properties().Set("LinearUnitName", com::Variant(unit)); }

  nctooldb::testing::TempDir tmp_;
  nctooldb::ToolDbPaths paths_;
  std::shared_ptr<FixtureDb> db_;
};

}  // namespace nctooldbui::testing
