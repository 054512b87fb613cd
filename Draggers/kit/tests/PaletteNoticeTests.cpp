// Palette notices: each reaches a site made for it, a missing site is silence, and a site
// that fails is reported once and stops nothing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "HostObjects.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "PaletteNotices.h"
#include "ScriptedHost.h"

namespace cmdkit {
namespace {

using host::testing::ScriptedHost;

// A site that fails every call, and counts how many sites were made.
class FailingSite : public com::Object {
 public:
  // One count for the whole process, so a test that reads it has to reset it first.
  static int& Made() {
    static int made = 0;
    return made;
  }
  FailingSite() { ++Made(); }
  // Names the call in the message, which lets a test check that the report tells both the notice
  // and the cause.
  com::Variant Invoke(std::string_view name, com::InvokeKind, std::vector<com::Variant>&) override {
    throw std::runtime_error("palette is gone in " + std::string(name));
  }
};

TEST(PaletteNotices, ReachTheSiteInOrderAndOneSitePerNotice) {
  ScriptedHost host;
  host.RecordPaletteEvents();
  auto app = host.AppPtr();
  // The log shows what the site receives: the change code first (64, 16 and 32 for the three used
  // here), then the number passed along. The expected list is compared whole, so a lost, doubled
  // or reordered notice fails.
  EXPECT_TRUE(NotifyChange(app, jobstore::sitechange::kPanelPending, 7));
  EXPECT_TRUE(NotifyChange(app, jobstore::sitechange::kToolRuns, 7));
  EXPECT_TRUE(NotifyBlockSetAdded(app, 12, 0));
  EXPECT_TRUE(NotifyChange(app, jobstore::sitechange::kToolEnds, 7));
  EXPECT_EQ(host.Entries("palette"),
            (std::vector<std::string>{"OnChange(64, 7)", "OnChange(16, 7)", "OnAddBlockSet(12, 0)",
                                      "OnChange(32, 7)"}));
  EXPECT_TRUE(host.Entries("error").empty());
}

TEST(PaletteNotices, WithoutASiteNothingIsSentAndNothingReported) {
  ScriptedHost host;
  // The precondition of the test: a registration left over from elsewhere would turn the silence
  // below into real calls.
  ASSERT_EQ(host::CreateHostObject(host.AppPtr(), jobstore::kDataStoreEventsSiteProgId), nullptr);
  EXPECT_FALSE(NotifyChange(host.AppPtr(), jobstore::sitechange::kToolRuns, 3));
  EXPECT_FALSE(NotifyBlockSetAdded(host.AppPtr(), 4, 0));
  // A null application counts as no site as well.
  EXPECT_FALSE(NotifyChange(nullptr, jobstore::sitechange::kToolEnds, 3));
  // The whole log is empty, so neither a palette entry nor an error entry was made.
  EXPECT_TRUE(host.Log().empty());
}

TEST(PaletteNotices, AFailingSiteIsReportedOnceUntilItHearsANoticeAgain) {
  ScriptedHost host;
  auto app = host.AppPtr();
  FailingSite::Made() = 0;
  {
    // Registered for this block only; the recording site below must not meet it.
    com::ObjectFactory::ScopedRegistration failing(jobstore::kDataStoreEventsSiteProgId,
                                                   jobstore::kDataStoreEventsSiteClsid,
                                                   [] { return std::make_shared<FailingSite>(); });
    EXPECT_NO_THROW(EXPECT_FALSE(NotifyChange(app, jobstore::sitechange::kToolRuns, 5)));
    EXPECT_NO_THROW(EXPECT_FALSE(NotifyChange(app, jobstore::sitechange::kToolEnds, 5)));
    // Two sites for two notices but one error entry: a failure silences the next report, not the
    // next attempt.
    EXPECT_EQ(FailingSite::Made(), 2);
    ASSERT_EQ(host.Entries("error").size(), 1u);
    EXPECT_NE(host.Entries("error")[0].find("OnChange: palette is gone"), std::string::npos);
  }
  host.RecordPaletteEvents();
  // A notice that is heard ends the silence, so the next failure counts as new.
  EXPECT_TRUE(NotifyChange(app, jobstore::sitechange::kToolRuns, 5));
  com::ObjectFactory::ScopedRegistration failingAgain(jobstore::kDataStoreEventsSiteProgId,
                                                      jobstore::kDataStoreEventsSiteClsid,
                                                      [] { return std::make_shared<FailingSite>(); });
  EXPECT_FALSE(NotifyChange(app, jobstore::sitechange::kToolEnds, 5));
  // One report from the first run of failures and one from the failure after the successful
  // notice.
  EXPECT_EQ(host.Entries("error").size(), 2u);
}

}  // namespace
}  // namespace cmdkit
