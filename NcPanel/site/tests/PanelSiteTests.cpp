// The palette's real event site: creation only while a target is attached, the decoding of
// OnChange and the tool-run tracking, the node notices checked against the store, by-name
// calls, and the engine kit's deletion notice.
#include <gtest/gtest.h>

#include <algorithm>

#include "Application.h"
#include "EnginePlumbing.h"
#include "PanelSite.h"
#include "StoreFixture.h"

namespace ncpanel {
namespace {

using com::Variant;

// A palette window for the tests: every call is kept as text, the part nodes as a list.
class RecordingTarget : public IPaletteTarget {
 public:
  // Texts in call order, so one comparison checks which calls came, their arguments and their
  // sequence.
  std::vector<std::string> calls;
  std::vector<int32_t> partNodes;
  // What HasPanel answers; a test sets it to play a palette with or without a setup panel.
  bool panel = false;

  void AddPartNode(int32_t id) override {
    partNodes.push_back(id);
    Keep("AddPartNode " + std::to_string(id));
  }
  void AddOperationNode(int32_t id, int32_t prev) override {
    Keep("AddOperationNode " + std::to_string(id) + " " + std::to_string(prev));
  }
  bool RemovePartNode(int32_t id) override {
    const auto it = std::find(partNodes.begin(), partNodes.end(), id);
    // An unknown ID is not recorded, so a test can tell a real removal from a request that found
    // nothing.
    if (it == partNodes.end()) return false;
    partNodes.erase(it);
    Keep("RemovePartNode " + std::to_string(id));
    return true;
  }
  void RemoveOperationNode(int32_t id) override {
    Keep("RemoveOperationNode " + std::to_string(id));
  }
  void RefreshPartsBox() override { Keep("PartsBox"); }
  void ShowGroupName() override { Keep("GroupName"); }
  void RefreshToolsBox() override { Keep("ToolsBox"); }
  void PostRefresh() override { Keep("PostRefresh"); }
  void RefreshOperationNode(int32_t id) override { Keep("RefreshOperation " + std::to_string(id)); }
  void SelectOperationAndCodeLine(int32_t id, int32_t seg) override {
    Keep("Select " + std::to_string(id) + " " + std::to_string(seg));
  }
  void PanelChange(const std::shared_ptr<com::Object>&, int32_t window, bool set,
                   bool show) override {
    Keep("PanelChange " + std::to_string(window) + " " + std::to_string(set) + " " +
         std::to_string(show));
  }
  bool HasPanel() const override { return panel; }
  void SendPanelCommand(int32_t command) override {
    Keep("PanelCommand " + std::to_string(command));
  }
  void Apply() override { Keep("Apply"); }

 private:
  void Keep(std::string call) { calls.push_back(std::move(call)); }
};

// Attaches a fresh target to the process-wide site for each test. The site outlives the tests, so
// the detach in the destructor matters: it drops the pointer before target_ is destroyed and sets
// the tool numbers back to 0 for the next test.
class PanelSiteTest : public jobstore::testing::StoreTest {
 protected:
  PanelSiteTest() {
    RegisterPanelSite();
    site_->Attach(&target_);
  }
  ~PanelSiteTest() override { site_->Detach(&target_); }

  // Goes through the factory as outside callers do, whereas site_ is reached directly.
  std::shared_ptr<com::Object> Created() {
    return com::ObjectFactory::Instance().Create(jobstore::kDataStoreEventsSiteProgId);
  }

  RecordingTarget target_;
  std::shared_ptr<CNcPanelSite> site_ = CNcPanelSite::Instance();
};

using Calls = std::vector<std::string>;

// A plain TEST without the fixture, because the fixture would attach a target and the first
// creation has to fail.
TEST(PanelSiteCreation, OnlyWhileATargetIsAttached) {
  RegisterPanelSite();
  auto& factory = com::ObjectFactory::Instance();
  const char* names[] = {jobstore::kDataStoreEventsSiteProgId, jobstore::kDataStoreEventsSiteClsid};
  // The registration exists at this point; it is the missing target that makes creation throw.
  for (const char* name : names) EXPECT_THROW(factory.Create(name), com::ComError) << name;
  RecordingTarget target;
  CNcPanelSite::Instance()->Attach(&target);
  auto a = factory.Create(names[0]);
  auto b = factory.Create(names[1]);
  // Both names give the one shared site, not a new object per creation.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, CNcPanelSite::Instance());
  CNcPanelSite::Instance()->Detach(&target);
  // After the detach, creation fails again although `a` and `b` still hold the site.
  for (const char* name : names) EXPECT_THROW(factory.Create(name), com::ComError) << name;
}

// Checks the bits that go straight to the window. Flags 3 give two calls in order, and flags 17
// give just the group name, as the tool-run bit does not count in a combination. Two refresh
// notices give two posts: the site does not merge them.
TEST_F(PanelSiteTest, OnChangeFlags) {
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> notices;
    Calls calls;
  };
  const std::vector<Case> cases = {
      {{{3, 0}}, {"GroupName", "ToolsBox"}},
      {{{17, 0}}, {"GroupName"}},
      {{{4, 0}, {4, 0}}, {"PostRefresh", "PostRefresh"}},
      {{{8, 42}}, {"RefreshOperation 42"}},
  };
  for (const Case& c : cases) {
    // The fixture's target is shared by the cases, so the calls of the case before are dropped.
    target_.calls.clear();
    for (const auto& [flags, value] : c.notices) site_->OnChange(flags, value);
    EXPECT_EQ(target_.calls, c.calls) << c.notices[0].first;
  }
}

// Each case is a run of notices with the expected window calls and final tool numbers. The panel
// is run when the awaited tool 7 starts and a panel exists. Without a panel, or when tool 8 starts
// instead, nothing is sent, but the running tool is still set and the awaited one cleared. In the
// last case tool 7 starts twice and the panel runs once.
TEST_F(PanelSiteTest, ToolRunTracking) {
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> notices;
    bool panel;
    Calls calls;
    int32_t running, awaited;
  };
  const std::vector<Case> cases = {
      {{{64, 7}, {16, 7}}, true, {"PanelCommand 4", "Apply"}, 7, 0},
      {{{64, 7}, {16, 7}}, false, {}, 7, 0},
      {{{64, 7}, {16, 8}}, true, {}, 8, 0},
      {{{16, 7}, {32, 7}}, true, {}, 0, 0},
      {{{64, 7}, {16, 7}, {16, 7}}, true, {"PanelCommand 4", "Apply"}, 7, 0},
  };
  for (const Case& c : cases) {
    // Flag 32 sets both tool numbers to 0, so no case inherits the state of the one before. It is
    // sent before the calls are cleared.
    site_->OnChange(32, 0);
    target_.calls.clear();
    target_.panel = c.panel;
    for (const auto& [flags, value] : c.notices) site_->OnChange(flags, value);
    EXPECT_EQ(target_.calls, c.calls);
    EXPECT_EQ(site_->RunningTool(), c.running);
    EXPECT_EQ(site_->AwaitedTool(), c.awaited);
  }
}

TEST_F(PanelSiteTest, NodesOnlyForWhatTheStoreHolds) {
  AddPart();
  const int32_t id = AddOperation("Drilling", 1)->ID();
  site_->OnAddBlockSet(id, -1);
  site_->OnAddBlockSet(id, 0);
  // Only the new operation is looked up in the store. The previous ID is handed on unchecked, so
  // 1234 reaches the window as it is.
  site_->OnAddBlockSet(id, 1234);
  site_->OnAddBlockSet(987654, 0);  // unknown: no node
  EXPECT_EQ(target_.calls, (Calls{"AddOperationNode " + std::to_string(id) + " -1",
                                  "AddOperationNode " + std::to_string(id) + " 0",
                                  "AddOperationNode " + std::to_string(id) + " 1234"}));
}

// A store that cannot be read adds no node for a notice: the palette is asked for its own
// refresh, which reads the store and tells why it cannot, instead of a tree left short.
TEST_F(PanelSiteTest, ANoticeTheStoreCannotAnswerAsksForTheRefresh) {
  AddPart();
  const int32_t part = AddPart("P2")->ID();
  const int32_t id = AddOperation("Drilling", 1)->ID();
  // The part and the operation are made first, while the store still works, so their IDs are real.
  // From here to the end of the test each creation of a store throws, which is what the site's
  // lookup meets.
  com::ObjectFactory::ScopedRegistration failing(
      jobstore::progid::kNcJobStore, jobstore::clsid::kNcJobStore, []() -> std::shared_ptr<com::Object> {
        throw com::ComError(com::E_FAIL, "the job store is gone", jobstore::progid::kNcJobStore);
      });
  site_->OnAddPart(part);
  site_->OnAddBlockSet(id, 0);
  // One refresh per notice, and no node call beside it.
  EXPECT_EQ(target_.calls, (Calls{"PostRefresh", "PostRefresh"}));
  EXPECT_TRUE(target_.partNodes.empty());
}

TEST_F(PanelSiteTest, PartsComeAndGo) {
  std::vector<int32_t> ids;
  for (const char* name : {"P1", "P2", "P3"}) {
    ids.push_back(AddPart(name)->ID());
    // Notified one by one, so the nodes must end up in the order the parts were added.
    site_->OnAddPart(ids.back());
  }
  site_->OnAddPart(987654);  // not in the store: nothing
  EXPECT_EQ(target_.partNodes, ids);
  // Drops the calls of the additions, so the comparison below sees the deletions alone.
  target_.calls.clear();
  site_->OnDeletePart(ids[1]);
  // No node has this ID, yet the parts box is refreshed. That is why "PartsBox" stands twice below
  // after a single removal.
  site_->OnDeletePart(987654);
  EXPECT_EQ(target_.partNodes, (std::vector<int32_t>{ids[0], ids[2]}));
  EXPECT_EQ(target_.calls,
            (Calls{"RemovePartNode " + std::to_string(ids[1]), "PartsBox", "PartsBox"}));
}

TEST_F(PanelSiteTest, ToolSetsRefreshTheToolsBox) {
  site_->OnAddToolSet(5);
  site_->OnDeleteToolSet(5);
  // The set's ID does not appear in the calls: adding and deleting both just refresh the box.
  EXPECT_EQ(target_.calls, (Calls{"ToolsBox", "ToolsBox"}));
}

// Passes other integer widths than the typed methods take. The 16-bit 3 arrives as flags 3, and -1
// and 0 given for booleans arrive as true and false, hence "PanelChange 12 1 0".
TEST_F(PanelSiteTest, ByNameCallsReachTheSameMethods) {
  auto site = Created();
  std::vector<Variant> args{Variant(int16_t{3}), Variant(int32_t{0})};
  site->Invoke("OnChange", com::InvokeKind::Method, args);
  auto tool = std::make_shared<com::Object>();
  std::vector<Variant> panel{Variant(std::static_pointer_cast<com::Object>(tool)),
                             Variant(int32_t{12}), Variant(int16_t{-1}), Variant(uint8_t{0})};
  site->Invoke("OnSetCustomPanel", com::InvokeKind::Method, panel);
  site->Call("OnSelectBlockSet", {Variant(int16_t{5}), Variant(uint16_t{6})});
  site->Call("OnDeleteBlockSet", {Variant(int32_t{9})});
  EXPECT_EQ(target_.calls, (Calls{"GroupName", "ToolsBox", "PanelChange 12 1 0", "Select 5 6",
                                  "RemoveOperationNode 9"}));
}

TEST_F(PanelSiteTest, TheEngineKitsDeletionNoticeArrives) {
  // Goes through the engine kit instead of calling the site, so it checks that a sender outside
  // the palette reaches the same target.
  enginekit::NotifyBlockSetDeleted(app_, 77);
  EXPECT_EQ(target_.calls, (Calls{"RemoveOperationNode 77"}));
  // Without a target the notice is dropped without an error.
  site_->Detach(&target_);
  EXPECT_NO_THROW(enginekit::NotifyBlockSetDeleted(app_, 78));
  // Attached again before the count, which shows that the notice for 78 was dropped and not held
  // back for the next target.
  site_->Attach(&target_);
  EXPECT_EQ(target_.calls.size(), 1u);
}

}  // namespace
}  // namespace ncpanel
