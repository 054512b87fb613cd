#pragma once
// A host drawing made active in the application of the process, the store registered,
// a recording message sink and a settings folder of its own; helpers that build a small
// job through the store's own calls.
#include <gtest/gtest.h>

#include <memory>

#include "Application.h"
#include "HostBuilders.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "ScopedConfigDir.h"

namespace com {
// Readable values in test failures.
inline void PrintTo(const Variant& v, std::ostream* os) {
  try {
    *os << Variant::TypeName(v.Type()) << " " << (v.IsArray() ? "[...]" : v.ToString());
  } catch (...) {
    *os << Variant::TypeName(v.Type());
  }
}
}  // namespace com

namespace jobstore::testing {

class StoreTest : public ::testing::Test {
 protected:
  StoreTest();
  ~StoreTest() override;

  template <class T>
  static std::shared_ptr<T> Create(const char* progId) {
    return com::ObjectFactory::Instance().CreateAs<T>(progId);
  }
  static std::shared_ptr<NcJobStore> NewStore() { return Create<NcJobStore>(progid::kNcJobStore); }

  // A part inserted through the store, blank 0..100 x 0..50, Z0 0, height -20.
  CAMPartPtr AddPart(const char* name = "P1");
  // An operation of that type on the selected part with the tool number and contours,
  // inserted with no positions.
  CAMBlockSetPtr AddOperation(const char* type, int32_t tool,
                              const std::vector<host::GraphicPtr>& contours = {});
  // A tool set with tools 1 "Flat End Mill" (diameter 10) and 2 "Twist Drill" (6).
  CAMToolSetPtr AddToolSet();
  CAMToolPtr NewTool(int32_t number, const char* subType, double diameter);
  std::shared_ptr<host::GraphicSet> SetOf(const std::vector<host::GraphicPtr>& graphics);

  settings::ScopedConfigDir config_;
  std::shared_ptr<ui::RecordingSink> sink_ = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scopedSink_{sink_};
  std::shared_ptr<host::Application> app_;
  std::shared_ptr<host::Drawing> d_;
  std::shared_ptr<NcJobStore> store_;
};

}  // namespace jobstore::testing
