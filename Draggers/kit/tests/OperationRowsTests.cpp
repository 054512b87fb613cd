// What every operation command's start takes from the job first: the selected operation's
// group name and work offset (or the defaults), the selected tool's number, and that tool
// back for its cutting data only while the selected operation uses another.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "CAMProps.h"
#include "CommitOperation.h"
#include "OperationRowNames.h"
#include "OperationSelection.h"
#include "PocketJob.h"
#include "Tools.h"

namespace cmdkit {
namespace {

using com::Variant;
namespace key = camprops::key;

// The three rows as a start finds them: values of the last run.
std::shared_ptr<host::ToolProperties> StaleRows() {
  auto props = std::make_shared<host::ToolProperties>();
  props->Add(key::OperationGroupName, Variant("Stale"), Variant::Missing(), -3);
  props->Add(key::CAM_OperationWorkCoordOffset, Variant("#CoordinateOffset9"), Variant::Missing(), -4);
  props->Add(key::ToolNumber, Variant(int32_t{7}), Variant::Missing(), -100);
  return props;
}

std::string Row(const host::ToolProperties& props, const char* name) { return props.Item(name)->Value().ToString(); }

// Commits the pocket as an operation of group "Roughing" on the second work offset with
// T1, the committer selecting it, and then gives it the tool number `operationTool`.
void CommitSelectedOperation(testing::PocketJob& job, int32_t operationTool) {
  OperationRequest r = testing::PocketRequest(job);
  r.blockSetProperties = {{key::ToolNumber, Variant(int32_t{1})},
                          {key::OperationGroupName, Variant("Roughing")},
                          {key::CAM_OperationWorkCoordOffset, Variant("#CoordinateOffset2")}};
  auto engine = com::ObjectFactory::Instance().CreateAs<engines::OperationEngine>(pocketmill::kProgId);
  const auto result = CommitOperation(job.drawing, *engine, *job.store, job.app, r);
  ASSERT_TRUE(std::holds_alternative<CommittedOperation>(result)) << std::get<CommitFailure>(result).reason;
  ASSERT_TRUE(job.store->GetSelectedBlockSet());
  // Another tool for the operation, once it is made with the job's only tool.
  job.store->GetSelectedBlockSet()->SetPropertyByName(key::ToolNumber, Variant(operationTool));
}

TEST(OperationRows, TheSelectedOperationAndToolFillTheRows) {
  struct Case {
    const char* what;
    bool operation;      // a selected operation, of group "Roughing" on "#CoordinateOffset2"
    int32_t operationTool;
    std::string group, offset, toolNumber;
    bool toolFollows;    // the tool comes back for its cutting data
  };
  const Case cases[] = {
      {"no operation: the defaults, and the tool's data follows", false, 0, "Operation-1", "#CoordinateOffset1", "1",
       true},
      {"an operation with the selected tool keeps its own data", true, 1, "Roughing", "#CoordinateOffset2", "1", false},
      {"an operation with another tool takes the selected tool's data", true, 2, "Roughing", "#CoordinateOffset2", "1",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::PocketJob job = testing::MakePocketJob();
    job.store->GetToolSet()->GetToolByPosition(1)->SetPropByName(key::ToolNumber, Variant(int32_t{1}));
    ASSERT_TRUE(job.store->GetToolSet()->SelectToolByPosition(1));
    if (c.operation) CommitSelectedOperation(job, c.operationTool);
    auto props = StaleRows();
    const auto follows = TakeSelectedOperationRows(*props, *job.store, SetRowValue);
    EXPECT_EQ(Row(*props, key::OperationGroupName), c.group);
    EXPECT_EQ(Row(*props, key::CAM_OperationWorkCoordOffset), c.offset);
    EXPECT_EQ(Row(*props, key::ToolNumber), c.toolNumber);
    EXPECT_EQ(follows != nullptr, c.toolFollows);
    if (follows) {
      EXPECT_EQ(follows->GetPropByName("Name").ToString(), "D6 flat end mill");
    }
  }
}

}  // namespace
}  // namespace cmdkit
