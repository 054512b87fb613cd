// kcam gcode on copies of the shipped example that an operation cannot be computed from
// for a reason the user can mend: a tool too wide for the pocket, a tool value that is
// missing or cannot be read, and a stored value of the job that cannot be read. Each fails with the operation's own message
// and a line naming the operation and the cause, and writes no program.
#include <gtest/gtest.h>

#include <functional>

#include "Application.h"
#include "JobCommands.h"
#include "KcamRun.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;
using namespace kcamtest;

using Damage = std::function<void(jobstore::NcJobStore&)>;

// A copy of the example after `damage`, written past the store's checks as a damaged or
// hand-edited file could hold it.
fs::path ExampleWith(const std::string& name, const Damage& damage, const char* example = "examples/plate.kcd") {
  kcamjob::RegisterComponents();
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(Source(example).string());
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  damage(*store);
  const fs::path path = Scratch() / (name + ".kcd");
  d->Save(path);
  app->CloseDrawing(d);
  return path;
}

// The tool of the example's first operation of `type`.
jobstore::CAMToolPtr OperationTool(jobstore::NcJobStore& store, const std::string& type) {
  for (int32_t i = 0; i < store.GetBlockSetsCount(); ++i) {
    auto bs = store.GetBlockSetByInd(i);
    if (bs->GetPropertyByName("OperationType").ToString() == type)
      return store.GetToolSet()->GetToolByPosition(bs->GetPropertyByName("ToolNumber").ToI4());
  }
  ADD_FAILURE() << "the example has no " << type;
  return nullptr;
}

// The tool of the example's pocket operation.
jobstore::CAMToolPtr PocketTool(jobstore::NcJobStore& store) {
  return OperationTool(store, "PocketMilling");
}

TEST(KcamFailureCause, TheLineOfTheFailedOperationNamesTheCause) {
  struct Case {
    const char* name;
    Damage damage;
    const char* operation;  // the failed operation's type, "" for the whole program
    const char* cause;
  };
  const std::vector<Case> cases = {
      {"tool wider than the pocket",
       [](jobstore::NcJobStore& s) {
         auto tool = PocketTool(s);
         ASSERT_TRUE(tool);
         tool->GetGraphic()->Properties().Set("Diameter", Variant(400.0));
       },
       "PocketMilling", "finds no room for the tool of diameter 400"},
      {"tool without diameter",
       [](jobstore::NcJobStore& s) {
         auto tool = PocketTool(s);
         ASSERT_TRUE(tool);
         tool->GetGraphic()->Properties().Remove("Diameter");
         ASSERT_TRUE(tool->GetPropByName("Diameter").IsEmpty());
       },
       "PocketMilling", "the tool has no \"Diameter\""},
      {"tool diameter unreadable",
       [](jobstore::NcJobStore& s) {
         auto tool = PocketTool(s);
         ASSERT_TRUE(tool);
         tool->GetGraphic()->Properties().Set("Diameter", Variant("wide"));
       },
       "PocketMilling", "the tool's \"Diameter\" is not a number"},
      {"part origin unreadable",
       [](jobstore::NcJobStore& s) {
         s.GetSelectedPart()->GetGraphic()->Properties().Set("CAM_CNC_X0", Variant("left"));
       },
       "", "the part's \"CAM_CNC_X0\" \"left\" cannot be read as a number"},
      {"G-code option unreadable",
       [](jobstore::NcJobStore& s) {
         const auto unit = host::Application::Instance()->ActiveDrawing()->GraphicByID(s.GetGCodeUnit()->ID());
         ASSERT_TRUE(unit);
         unit->Properties().Set("CAM_GCodeNumeration", Variant("every"));
       },
       "", "the G-code unit's \"CAM_GCodeNumeration\" \"every\" cannot be read as a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path drawing = ExampleWith(c.name, c.damage);
    const fs::path out = Scratch() / (std::string(c.name) + ".nc");
    fs::remove(out);
    const auto r = Kcam("gcode " + Quote(drawing) + " -o " + Quote(out));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    if (*c.operation) {
      // The cause comes on the failed operation's own line, before the operation's message.
      const std::string lead = std::string("(") + c.operation + ", ID ";
      const size_t line = r.err.find("kcam: operation ");
      ASSERT_NE(line, std::string::npos) << r.err;
      const std::string first = r.err.substr(line, r.err.find('\n', line) - line);
      EXPECT_NE(first.find(lead), std::string::npos) << first;
      EXPECT_NE(first.find("): "), std::string::npos) << first;
      EXPECT_NE(first.find(c.cause), std::string::npos) << first;
      EXPECT_NE(r.err.find("could not be regenerated\n"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(out));
  }
}

// kcam gcode on the example after `damage`: it fails, writes no program, and the line of the
// failed `operation` names `cause`; the operation's own `message`, when given, is printed too.
void ExpectTheOperationLineNamesTheCause(const char* example, const char* operation, const std::string& name,
                                         const Damage& damage, const std::string& cause,
                                         const char* message = nullptr) {
  const fs::path drawing = ExampleWith(name, damage, example);
  const fs::path out = Scratch() / (name + ".nc");
  fs::remove(out);
  const auto r = Kcam("gcode " + Quote(drawing) + " -o " + Quote(out));
  EXPECT_EQ(r.status, 2) << r.err;
  const std::string lead = std::string("(") + operation + ", ID ";
  size_t line = std::string::npos;
  for (size_t at = r.err.find("kcam: operation "); at != std::string::npos; at = r.err.find("kcam: operation ", at + 1))
    if (r.err.compare(r.err.find('(', at), lead.size(), lead) == 0 && r.err.find("): ", at) < r.err.find('\n', at)) {
      line = at;
      break;
    }
  ASSERT_NE(line, std::string::npos) << r.err;
  const std::string first = r.err.substr(line, r.err.find('\n', line) - line);
  EXPECT_NE(first.find(cause), std::string::npos) << first;
  if (message) {
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(out));
}

// Every kind of operation whose tool holds a value that is no number says which, on the
// failed operation's own line, where its engine used to say only that the tool's data
// cannot be read.
TEST(KcamFailureCause, AToolValueThatIsNoNumberIsNamedForEveryKindOfOperation) {
  struct Case {
    const char* example;
    const char* operation;
  };
  const Case cases[] = {
      {"examples/holes.kcd", "Drilling"},         {"examples/holes.kcd", "Tapping"},
      {"examples/bores.kcd", "Boring"},           {"examples/bores.kcd", "TappingHead"},
      {"examples/threads.kcd", "ThreadMilling"},  {"examples/engraving.kcd", "TextMilling"},
      {"examples/chain.kcd", "ChainOffsetMilling"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    ExpectTheOperationLineNamesTheCause(
        c.example, c.operation, std::string("unreadable tool of ") + c.operation,
        [&](jobstore::NcJobStore& s) {
          auto tool = OperationTool(s, c.operation);
          ASSERT_TRUE(tool);
          tool->GetGraphic()->Properties().Set("Diameter", Variant("wide"));
        },
        "the tool's \"Diameter\" is not a number");
  }
}

// A tool with no diameter at all is refused naming the missing value, where the thread mill
// read it as a diameter of 0 and the text mill asked only to check the tool.
TEST(KcamFailureCause, AToolWithoutDiameterIsNamedForThreadAndTextMilling) {
  struct Case {
    const char* example;
    const char* operation;
    const char* message;  // the operation's own refusal, kept
  };
  const Case cases[] = {{"examples/threads.kcd", "ThreadMilling", "Please, check Tool's Data Base parameters."},
                        {"examples/engraving.kcd", "TextMilling", "Please, check Tool parameters."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    ExpectTheOperationLineNamesTheCause(
        c.example, c.operation, std::string("tool without diameter of ") + c.operation,
        [&](jobstore::NcJobStore& s) {
          auto tool = OperationTool(s, c.operation);
          ASSERT_TRUE(tool);
          tool->GetGraphic()->Properties().Remove("Diameter");
          ASSERT_TRUE(tool->GetPropByName("Diameter").IsEmpty());
        },
        "the tool has no \"Diameter\"", c.message);
  }
}

// A lathe operation whose stock outline is there but cannot be read says why beside its
// refusal, where it read as no blank.
TEST(KcamFailureCause, ALatheBlankThatCannotBeReadSaysWhy) {
  ExpectTheOperationLineNamesTheCause(
      "examples/shaft.kcd", "Turning", "unreadable blank of Turning",
      [](jobstore::NcJobStore& s) {
        host::GraphicPtr blank;
        for (int32_t i = 0; i < s.GetBlockSetsCount() && !blank; ++i) {
          auto bs = s.GetBlockSetByInd(i);
          if (bs->GetPropertyByName("OperationType").ToString() == "Turning" && bs->GetGraphic())
            blank = bs->GetGraphic()->Graphics().Find("LastPartBlank");
        }
        ASSERT_TRUE(blank);
        blank->Vertices().Clear();
      },
      "the blank cannot be read: graphic ", "Part Blank is missing or cannot be read.");
}

}  // namespace
