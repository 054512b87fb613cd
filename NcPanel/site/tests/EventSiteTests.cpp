// The palette's event site: the null stand-in under both names, the recording site, and
// the flags of OnChange.
#include <gtest/gtest.h>

#include "RecordingEventSite.h"

using namespace ncpanel;
using ncpanel::testing::ScopedRecordingSite;

namespace {

TEST(EventSite, NullSiteAnswersUnderItsProgIdAndClassIdAndAcceptsEveryCall) {
  // This leaves an existing registration alone, so the type check below also shows that no other
  // site held the name.
  RegisterNcPanelSite();
  auto& factory = com::ObjectFactory::Instance();
  // The ProgID and the class id must both lead to the null site.
  for (const char* name : {"NcPanel.DataStoreEventsSite", "{42B4C5BD-97C6-4411-84F5-67406EC9CB08}"}) {
    auto site = factory.Create(name);
    ASSERT_TRUE(std::dynamic_pointer_cast<NullEventSite>(site)) << name;
    // A sideways cast, since the events interface is a second base beside com::Object. The raw
    // pointer stays valid because `site` holds the object.
    auto* typed = std::dynamic_pointer_cast<jobstore::INcJobStoreEvents>(site).get();
    typed->OnAddPart(1);
    typed->OnAddBlockSet(2, 0);
    typed->OnChange(16, 7);
    typed->OnSetCustomPanel(nullptr, 12, true, true);
    typed->OnSelectBlockSet(2, 3);
    typed->OnDeletePart(1);
    typed->OnDeleteBlockSet(2);
    typed->OnAddToolSet(0);
    typed->OnDeleteToolSet(0);
    for (const char* method : {"OnAddPart", "OnDeletePart", "OnDeleteBlockSet", "OnAddToolSet", "OnDeleteToolSet"})
      EXPECT_NO_THROW(site->Call(method, {com::Variant(int32_t{1})})) << method;
    // The first argument is a 16-bit integer on purpose: the late-bound path has to convert it to
    // the 32-bit parameter.
    for (const char* method : {"OnAddBlockSet", "OnChange", "OnSelectBlockSet"})
      EXPECT_NO_THROW(site->Call(method, {com::Variant(int16_t{1}), com::Variant(int32_t{2})})) << method;
    // The empty Variant stands for "no tool" and must convert to an object argument without
    // throwing.
    EXPECT_NO_THROW(site->Call("OnSetCustomPanel", {com::Variant(), com::Variant(int32_t{12}),
                                                    com::Variant(true), com::Variant(false)}));
  }
}

TEST(EventSite, RecordingSiteKeepsTheArgumentsInThePartsOrder) {
  // Must come before Create, because the recording site is registered only while this object
  // lives.
  ScopedRecordingSite recording;
  auto site = com::ObjectFactory::Instance().Create("NcPanel.DataStoreEventsSite");
  auto tool = std::make_shared<com::Object>();
  // Late-bound, as the commands call it, then typed, as the setup object does.
  site->Call("OnChange", {com::Variant(int32_t{16}), com::Variant(int32_t{7})});
  std::dynamic_pointer_cast<jobstore::INcJobStoreEvents>(site)->OnSetCustomPanel(tool, 12, true, true);
  site->Call("OnSelectBlockSet", {com::Variant(int32_t{5}), com::Variant(int32_t{9})});
  // Asserted, not expected, since the checks below index the calls.
  ASSERT_EQ(recording.Calls().size(), 3u);
  EXPECT_EQ(recording.Calls()[0].method, "OnChange");
  EXPECT_EQ(recording.Calls()[0].values, (std::vector<int32_t>{16, 7}));  // flags, value
  EXPECT_EQ(recording.Calls()[1].method, "OnSetCustomPanel");
  // The two booleans are kept as 1 after the window number.
  EXPECT_EQ(recording.Calls()[1].values, (std::vector<int32_t>{12, 1, 1}));  // window, set, show
  // The same object, not merely an equal one, must arrive.
  EXPECT_EQ(recording.Calls()[1].object, tool);
  EXPECT_EQ(recording.Calls()[2].values, (std::vector<int32_t>{5, 9}));  // operation, segment
  // OnChange needs two arguments. With one, the lookup of the second throws, so the typed method
  // is not reached.
  EXPECT_THROW(site->Call("OnChange", {com::Variant(int32_t{16})}), com::ComError);
}

// Pins the flag values, since callers and the other tests pass plain numbers such as 16 or 64.
// Each is a separate bit, so they can be combined.
TEST(EventSite, FlagConstants) {
  namespace f = jobstore::sitechange;
  EXPECT_EQ((std::vector<int32_t>{f::kGroupName, f::kToolsBox, f::kRefresh, f::kRefreshOperation, f::kToolRuns,
                                  f::kToolEnds, f::kPanelPending}),
            (std::vector<int32_t>{1, 2, 4, 8, 16, 32, 64}));
}

}  // namespace
