// Every number an operation of the shipped examples stores, set to a value at the edge of
// what a machine runs (0, 1e-6, -1, 2^31, NaN, +-Inf, 1.7e308), either reaches the program
// as stored or stops kcam gcode with exit 2 and a message naming the operation and the key.
// The program never holds a word that stops the spindle or the axes (S0, F0.), a tool
// below 1, a number that is no number, or drops the speed it was given. kcam gcode runs in
// process on a copy of the example that keeps only the operation under test, so the
// sweep of every key and value stays short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "Application.h"
#include "CAMProps.h"
#include "Drawing.h"
#include "ExampleOperationKinds.h"
#include "Files.h"
#include "GCGenerator.h"
#include "JobCommands.h"
#include "KcamRun.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "OperationEngine.h"
#include "OperationTypes.h"

namespace {

using com::Variant;
using namespace kcamtest;

// A kind's drawing as it opened, kept for the process: each case writes its one change
// into the operation's stored values, saves the drawing and puts the values back, which
// saves what opening the kind's drawing and making that change would, without reading
// the drawing again for every case. The application's list of drawings does not hold it
// (each run of kcam gcode closes every drawing there).
struct KeptKind {
  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr operation;
  std::vector<host::Properties::Entry> stored;
};

KeptKind& Kept(const Kind& kind) {
  static std::map<std::string, KeptKind> kept;
  auto it = kept.find(kind.type);
  if (it == kept.end()) {
    auto app = host::Application::Instance();
    auto d = app->OpenDrawing(kind.drawing.string());
    auto operation = Store()->GetBlockSetByInd(0)->GetGraphic();
    app->CloseDrawing(d);
    it = kept.emplace(kind.type, KeptKind{d, operation, operation->Properties().Entries()}).first;
  }
  return it->second;
}

// The kind's drawing with its operation's stored values changed as `change` does, saved
// as `name` in the scratch folder.
fs::path Saved(const Kind& kind, const char* name, const std::function<void(host::Properties&)>& change) {
  KeptKind& k = Kept(kind);
  struct PutBack {
    KeptKind& k;
    ~PutBack() { k.operation->Properties().Assign(k.stored); }
  } putBack{k};
  change(k.operation->Properties());
  const fs::path path = Scratch() / name;
  k.drawing->Save(path);
  return path;
}

// The drawing with the one operation's `key` set to `value`, past the store's type check
// as a damaged or hand-edited file could hold it.
fs::path With(const Kind& kind, const std::string& key, const Variant& value) {
  return Saved(kind, "case.kcd", [&](host::Properties& p) { p.Set(key, value); });
}

// The numbers of every word of `letter` in the program (comments left out).
std::vector<double> Words(const std::string& program, char letter) {
  std::vector<double> out;
  const std::string code = std::regex_replace(program, std::regex(R"(\([^)]*\)|;[^\n]*)"), "");
  const std::regex word(std::string("(^|[^A-Z])") + letter + R"(([-+]?[0-9]*\.?[0-9]*))");
  for (std::sregex_iterator it(code.begin(), code.end(), word), end; it != end; ++it)
    if ((*it)[2].length() > 0) out.push_back(std::stod((*it)[2].str()));
  return out;
}

bool HasWordNear(const std::vector<double>& words, double value, double tolerance) {
  for (double w : words)
    if (std::fabs(w - value) <= tolerance) return true;
  return false;
}

// A refusal names the value: by its key, or, in an engine's check of how the values stand
// to each other (a message box or a form with the values it recommends), by the label the
// operation's form gives it.
bool NamesTheValue(const GCodeRun& r, const std::string& key) {
  const std::string& messages = r.messages;
  if (r.formShown || messages.find(key) != std::string::npos) return true;
  const std::string check = "\r\n\r\nPlease, check parameters.";
  const size_t at = messages.find(check);
  return at != std::string::npos && at > 0 && messages[at - 1] != '\n';
}

// Values that by design do not reach the program as stored: the tapping head's feed is its
// insertion feed, and a tool move runs at rapid, writing no feed.
bool Derived(const std::string& type, const std::string& key) {
  return (type == "TappingHead" || type == "ToolMoving") && key == "Feed";
}

// What a program written with exit 0 must hold.
void CheckProgram(const std::string& program, const std::string& key, double value) {
  EXPECT_EQ(program.find("nan"), std::string::npos);
  EXPECT_EQ(program.find("inf"), std::string::npos);
  const auto speeds = Words(program, 'S'), feeds = Words(program, 'F'),
             tools = Words(program, 'T');
  for (double s : speeds) EXPECT_GT(s, 0) << "S word";
  for (double f : feeds) EXPECT_GT(f, 0) << "F word";
  for (double t : tools) EXPECT_GE(t, 1) << "T word";
  EXPECT_FALSE(speeds.empty()) << "no S word";
  // The speed and the feed are written as stored, within the word format (S a whole
  // number, F one decimal in millimetres, two in inches).
  if (key == "Speed") {
    EXPECT_TRUE(HasWordNear(speeds, value, 0.5)) << "S " << value;
  }
  if (key == "Feed") {
    EXPECT_TRUE(HasWordNear(feeds, value, 0.05)) << "F " << value;
  }
}

TEST(KcamStoredValues, EveryOperationKindIsInTheExamples) {
  std::vector<std::string> missing;
  for (const auto& row : camprops::OperationTypes()) {
    bool found = false;
    for (const auto& k : Kinds()) found = found || k.type == row.operationType;
    if (!found) missing.push_back(row.operationType);
  }
  EXPECT_TRUE(missing.empty()) << missing.front();
}

// The values at the edge of what a machine runs that every stored number is set to.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kEdgeValues[] = {0,    1e-6, -1, 2147483648.0, std::numeric_limits<double>::quiet_NaN(),
                                  kInf, -kInf, 1.7e308};

class StoredValues : public ::testing::TestWithParam<const char*> {};

TEST_P(StoredValues, EveryStoredValueReachesTheProgram) {
  const Kind* found = KindOf(GetParam());
  ASSERT_NE(found, nullptr) << GetParam() << " is in no example";
  const Kind& kind = *found;
  const GCodeRun plain = GCode(kind.drawing);
  ASSERT_EQ(plain.status, 0) << plain.messages;
  for (const auto& key : kind.keys)
    for (double value : kEdgeValues) {
      SCOPED_TRACE(key + " = " + std::to_string(value));
      const GCodeRun r = GCode(With(kind, key, Variant(value)));
      if (r.status == 0) {
        CheckProgram(r.program, Derived(kind.type, key) ? std::string() : key, value);
        continue;
      }
      EXPECT_EQ(r.status, 2) << r.messages;
      EXPECT_TRUE(r.program.empty());
      EXPECT_TRUE(NamesTheValue(r, key)) << r.messages;
      EXPECT_TRUE(r.messages.find(kind.type) != std::string::npos ||
                  r.messages.find(kind.name) != std::string::npos)
          << r.messages;
    }
}

// What the drawing says of its operation once opened, as `kcam info` and the palette's tree
// show it: the engine's refusal of a stored value, found without computing anything; with
// `program`, the program's refusal of its speed or feed after that, as they show it too.
std::optional<std::string> AttentionOnOpen(const fs::path& drawing, bool program = false) {
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(drawing.string());
  const auto op = Store()->GetBlockSetByInd(0);
  auto attention = program ? ncpostgen::OperationAttention(op) : engines::OperationAttention(op);
  app->CloseDrawing(d);
  return attention;
}

// Whether the run stopped on the engine's check of the stored value of `key` alone (not on a
// check of how the values stand to each other).
bool StoredValueRefused(const GCodeRun& r, const std::string& key) {
  for (const std::string& text : {"cannot use " + key + " = ", "cannot read its stored value of " + key + ":"})
    for (size_t at = r.messages.find(text); at != std::string::npos; at = r.messages.find(text, at + 1)) {
      const size_t end = r.messages.find('\n', at);
      if (r.messages.substr(at, end - at).find("with its other values") == std::string::npos) return true;
    }
  return false;
}

// A stored value the engine refuses marks its operation as soon as the drawing opens, with the
// very text `kcam gcode` then stops with; a value that is marked is one `kcam gcode` refuses,
// and one it refuses on the engine's check of that value alone is marked.
TEST_P(StoredValues, AValueTheEngineRefusesMarksItsOperationWhenTheDrawingOpens) {
  const Kind* found = KindOf(GetParam());
  ASSERT_NE(found, nullptr) << GetParam() << " is in no example";
  const Kind& kind = *found;
  EXPECT_EQ(AttentionOnOpen(kind.drawing), std::nullopt);
  int marked = 0;
  for (const auto& key : kind.keys)
    for (double value : kEdgeValues) {
      SCOPED_TRACE(key + " = " + std::to_string(value));
      const fs::path drawing = With(kind, key, Variant(value));
      const auto attention = AttentionOnOpen(drawing);
      const GCodeRun r = GCode(drawing);
      if (attention) {
        ++marked;
        EXPECT_EQ(r.status, 2) << *attention;
        EXPECT_NE(attention->find(key), std::string::npos) << *attention;
        EXPECT_NE(r.messages.find(*attention), std::string::npos) << *attention << "\n" << r.messages;
      } else {
        EXPECT_FALSE(r.status != 0 && StoredValueRefused(r, key)) << r.messages;
      }
    }
  EXPECT_GT(marked, 0) << "no value of " << kind.type << " was refused";
}

// A computation that the engine's own check stops keeps the check's text as its cause, on the
// store's road and on the palette's: the tree and `kcam info` say "Failed: " and that text,
// and the palette's message names the operation and the same text, for every kind.
TEST_P(StoredValues, AComputationItsOwnCheckStopsKeepsTheCheckAsItsCause) {
  const Kind* found = KindOf(GetParam());
  ASSERT_NE(found, nullptr) << GetParam() << " is in no example";
  const Kind& kind = *found;
  // The first stored value the engine refuses.
  fs::path drawing;
  std::optional<std::string> check;
  for (size_t k = 0; k < kind.keys.size() && !check; ++k)
    for (double value : kEdgeValues)
      if ((check = AttentionOnOpen(drawing = With(kind, kind.keys[k], Variant(value))))) break;
  ASSERT_TRUE(check) << "no value of " << kind.type << " is refused";
  auto app = host::Application::Instance();
  const struct {
    const char* road;
    std::function<bool(const jobstore::CAMBlockSetPtr&)> regenerate;
  } roads[] = {
      {"the store", [](const jobstore::CAMBlockSetPtr& op) { return op->Update(true, false); }},
      {"the palette", [](const jobstore::CAMBlockSetPtr& op) { return ncpanel::RegenerateBlockSet(op); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.road);
    auto d = app->OpenDrawing(drawing.string());
    const auto op = Store()->GetBlockSetByInd(0);
    auto sink = std::make_shared<ui::RecordingSink>();
    {
      ui::ScopedSink scoped(sink);
      EXPECT_FALSE(road.regenerate(op));
    }
    EXPECT_EQ(engines::OperationAttention(op), "Failed: " + *check);
    std::ostringstream info;
    kcamjob::PrintJob(*d, info);
    EXPECT_NE(info.str().find(", needs attention: Failed: " + *check), std::string::npos) << info.str();
    EXPECT_EQ(info.str().find("could not compute it"), std::string::npos) << info.str();
    if (std::string(road.road) == "the palette") {
      ASSERT_FALSE(sink->Boxes().empty());
      const std::string told = sink->Boxes().back().request.text;
      EXPECT_NE(told.find(kind.type + ", ID " + std::to_string(op->ID()) + "): " + *check), std::string::npos)
          << told;
    }
    app->CloseDrawing(d);
  }
}

// A speed or feed (the plunge and insertion feeds included) that the job's control writes as
// 0, or no speed at all, marks the operation when the drawing opens with the very refusal
// `kcam gcode` then stops with; where the program is written, nothing was marked. The control
// writes the speed as a whole number and the feed with one decimal in millimetres, two in
// inches.
TEST_P(StoredValues, ASpeedOrFeedTheControlWritesAs0MarksItsOperationWhenTheDrawingOpens) {
  const Kind* found = KindOf(GetParam());
  ASSERT_NE(found, nullptr) << GetParam() << " is in no example";
  const Kind& kind = *found;
  const struct {
    const char* key;
    std::optional<double> value;  // nothing: the key removed
    bool inches;
    const char* refusal;  // what the program refuses, naming the key; null when it is written
  } cases[] = {
      {"Speed", 0.4, false, "the operation's Speed = 0.4 is written as 0 in the control's word format"},
      {"Speed", 0.6, false, nullptr},
      {"Speed", std::nullopt, false, "step reading the operation's Speed failed"},
      {"Feed", 0.04, false, "the operation's Feed = 0.04 is written as 0 in the control's word format"},
      {"Feed", 0.06, false, nullptr},
      {"Feed", 0.04, true, nullptr},
      {"Feed", 0.004, true, "the operation's Feed = 0.004 is written as 0 in the control's word format"},
      // The feeds of a milling operation's plunges and of a tapping head's insertion reach
      // the program as stored too.
      {"CAM_ToolSecondFeed", 0.04, false,
       "the operation's CAM_ToolSecondFeed = 0.04 is written as 0 in the control's word format"},
      {"CAM_ToolSecondFeed", 0.06, false, nullptr},
      {"CAM_TapHeadInsertionFeed", 0.04, false,
       "the operation's CAM_TapHeadInsertionFeed = 0.04 is written as 0 in the control's word format"},
      {"CAM_TapHeadInsertionFeed", 0.06, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? std::to_string(*c.value) : "none") +
                 (c.inches ? " in inches" : ""));
    auto app = host::Application::Instance();
    auto d = app->OpenDrawing(kind.drawing.string());
    auto& properties = Store()->GetBlockSetByInd(0)->GetGraphic()->Properties();
    if (!properties.Has(c.key)) {
      app->CloseDrawing(d);
      continue;  // a kind that stores no such value
    }
    if (c.value)
      properties.Set(c.key, Variant(*c.value));
    else
      properties.Remove(c.key);
    Store()->GetGCodeUnit()->SetPropertyByName(camprops::key::CAM_GCodeUnitsSystem,
                                               Variant(int32_t{c.inches ? 0 : 1}));
    const fs::path drawing = Scratch() / "word.kcd";
    d->Save(drawing);
    app->CloseDrawing(d);

    const auto attention = AttentionOnOpen(drawing, true);
    const GCodeRun r = GCode(drawing);
    // A tap's engine first checks the speed against the feed and the pitch: a run it stops
    // there never reaches the program's words, and a mark is then one more reason to refuse.
    const bool computed = r.messages.find("could not be regenerated") == std::string::npos;
    if (attention) {
      EXPECT_EQ(r.status, 2) << *attention;
      if (computed) {
        EXPECT_NE(r.messages.find(*attention), std::string::npos) << *attention << "\n" << r.messages;
      }
    }
    if (!computed) continue;
    const bool wordRefused = r.status != 0 && r.messages.find(c.key) != std::string::npos;
    if (!c.refusal) {
      EXPECT_FALSE(wordRefused) << r.messages;
      EXPECT_EQ(attention, std::nullopt);
    } else if (!wordRefused) {
      // A kind that never writes the value (a tool move's feed, a tapping head's feed, which
      // its engine sets from the insertion feed) is not marked for it.
      EXPECT_EQ(attention, std::nullopt) << r.messages;
    } else {
      ASSERT_TRUE(attention) << r.messages;
      EXPECT_NE(attention->find(c.refusal), std::string::npos) << *attention;
    }
  }
}

// The drawing with the one operation's `key` removed, as a drawing of an older version, a
// script or a hand edit can hold it.
fs::path Without(const Kind& kind, const std::string& key) {
  return Saved(kind, "without.kcd", [&](host::Properties& p) { p.Remove(key); });
}

// The properties an operation may lack, with what stands in for them, which is the same
// whatever the job: the text of the program lines shown on its toolpath, its reference point
// and its numbers, which each computation writes again; whether it is the selected one; its
// name, which only the program's comments show; the tool's own diameter and pitch, read from
// the tool; the lathe contour's side, found from the contour; and the tool whose feeds and
// speeds the operation took over, which without one are the operation's own.
struct Default {
  const char* key;
  bool commentsOnly;  // the program differs from the drawing's in its comments alone
};
constexpr Default kDefaults[] = {
    {"Info", false},
    {"XBase", false},
    {"YBase", false},
    {"ZBase", false},
    {"OperationNumber", false},
    {"CAM_BlockSetActive", false},
    {"OperationGroupName", true},
    {"Diameter", false},
    {"CAM_ToolPitch", false},
    {"CAM_LatheTrajectorySubType", false},
    {"CAM_FeedSpeedToolNumber", false},
};

const Default* DefaultOf(const std::string& key) {
  for (const auto& d : kDefaults)
    if (key == d.key) return &d;
  return nullptr;
}

// The program's words, line by line, without its comments and the lines they leave empty.
std::string WithoutComments(const std::string& program) {
  const std::string words = std::regex_replace(program, std::regex(R"( *\([^)\n]*\))"), "");
  return std::regex_replace(words, std::regex(R"(\n(\r?\n)+)"), "\n");
}

// Every property an operation of every kind stores, removed in turn (a drawing of an older
// version, a script or a hand edit): `kcam gcode` refuses the drawing naming the property and
// the operation, and the drawing shows the refusal as soon as it opens; only a property whose
// stand-in is the same whatever the job gives a program, the drawing's own.
TEST_P(StoredValues, EveryStoredPropertyTheDrawingLacksIsRefusedOrHasAStandInThatCutsTheSame) {
  const Kind* found = KindOf(GetParam());
  ASSERT_NE(found, nullptr) << GetParam() << " is in no example";
  const Kind& kind = *found;
  const GCodeRun plain = GCode(kind.drawing);
  ASSERT_EQ(plain.status, 0) << plain.messages;
  for (const auto& key : kind.properties) {
    SCOPED_TRACE(kind.type + " without " + key);
    const fs::path drawing = Without(kind, key);
    const auto attention = AttentionOnOpen(drawing);
    const GCodeRun r = GCode(drawing);
    if (const Default* d = DefaultOf(key)) {
      ASSERT_EQ(r.status, 0) << r.messages;
      EXPECT_EQ(attention, std::nullopt);
      if (d->commentsOnly)
        EXPECT_EQ(WithoutComments(r.program), WithoutComments(plain.program));
      else
        EXPECT_EQ(r.program, plain.program);
      continue;
    }
    EXPECT_EQ(r.status, 2) << r.program;
    EXPECT_TRUE(r.program.empty());
    EXPECT_NE(r.messages.find(key), std::string::npos) << r.messages;
    EXPECT_TRUE(r.messages.find(kind.type) != std::string::npos ||
                r.messages.find(kind.name) != std::string::npos)
        << r.messages;
    ASSERT_TRUE(attention) << r.messages;
    EXPECT_NE(attention->find(key), std::string::npos) << *attention;
    EXPECT_NE(r.messages.find(*attention), std::string::npos) << *attention << "\n" << r.messages;
  }
}

// What `kcam info` says of the drawing.
std::string Info(const fs::path& drawing) {
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(drawing.string());
  std::ostringstream out;
  kcamjob::PrintJob(*d, out);
  app->CloseDrawing(d);
  return out.str();
}

// The drawing with its one operation's stored values changed as `change` does.
fs::path Changed(const Kind& kind, const std::function<void(host::Properties&)>& change) {
  return Saved(kind, "changed.kcd", change);
}

// A drawing the program cannot honour as its operation stands, for every kind that stores
// the value: a contour list naming a graphic that is not in the drawing beside its real ones
// (nothing is machined from the others), a speed or feed beyond the job's machine (10000 rpm,
// 24000 for the engraving, F1000 across, F1000 along the axis), a depth per pass of 0. `kcam gcode`
// refuses it naming the cause, and `kcam info` names the same cause for the operation before
// anything is computed.
TEST_P(StoredValues, ADrawingTheProgramCannotHonourIsRefusedAndNamedOnOpen) {
  const Kind* found = KindOf(GetParam());
  ASSERT_NE(found, nullptr) << GetParam() << " is in no example";
  const Kind& kind = *found;
  const auto has = [&](const char* key) {
    return std::find(kind.properties.begin(), kind.properties.end(), key) != kind.properties.end();
  };
  const auto set = [](const char* key, Variant value) {
    return [=](host::Properties& p) { p.Set(key, value); };
  };
  struct Case {
    const char* key;
    std::function<void(host::Properties&)> change;
    std::string reason;
  };
  std::vector<Case> cases;
  if (has("CAM_CtrGrs")) {
    cases.push_back(
        {"CAM_CtrGrs",
         [](host::Properties& p) {
           p.Set("CAM_CtrGrs", Variant("999:" + p.Get("CAM_CtrGrs").ToString()));
         },
         "operation's contour list CAM_CtrGrs names graphic \"999\", which is not in the drawing"});
    cases.push_back({"CAM_CtrGrs",
                     [](host::Properties& p) {
                       p.Set("CAM_CtrGrs", Variant(p.Get("CAM_CtrGrs").ToString() + "x7:"));
                     },
                     "names graphic \"x7\", which is not in the drawing"});
  }
  cases.push_back(
      {"Speed", set("Speed", Variant(60000.0)),
       "operation cannot use Speed = 60000: it is beyond the machine's CAM_MaxSpeed of "});
  // A tool move runs at rapid: its feeds are never written.
  if (kind.type != "ToolMoving") {
    cases.push_back(
        {"Feed", set("Feed", Variant(99999.0)),
         "operation cannot use Feed = 99999: it is beyond the machine's CAM_MaxFeed_XY of 1000"});
    if (has("CAM_ToolSecondFeed"))
      cases.push_back({"CAM_ToolSecondFeed", set("CAM_ToolSecondFeed", Variant(1500.0)),
                       "operation cannot use CAM_ToolSecondFeed = 1500: it is beyond the machine's "
                       "CAM_MaxFeed_Z of 1000"});
  }
  for (const char* depth : {"CAM_MillDepthOnPass", "CAM_TurningDepthOnPass"})
    if (has(depth) && kind.type != "LathePartOff")
      cases.push_back(
          {depth, set(depth, Variant(0.0)), std::string("operation cannot use ") + depth + " = 0"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const fs::path drawing = Changed(kind, c.change);
    const GCodeRun r = GCode(drawing);
    EXPECT_EQ(r.status, 2) << r.program;
    EXPECT_TRUE(r.program.empty());
    EXPECT_NE(r.messages.find(c.reason), std::string::npos) << r.messages;
    EXPECT_NE(r.messages.find(kind.type), std::string::npos) << r.messages;
    const std::string info = Info(drawing);
    EXPECT_NE(info.find(", needs attention: "), std::string::npos) << info;
    EXPECT_NE(info.find(c.reason), std::string::npos) << info;
  }
}

// A depth per pass deeper than the cutting length of the tool, where the tool gives one, is
// refused; one within it, or a tool that gives none, is machined.
TEST(KcamStoredValues, ADepthPerPassBeyondTheToolsCuttingLengthIsRefused) {
  const Kind* found = KindOf("PocketMilling");
  ASSERT_NE(found, nullptr);
  const struct {
    std::optional<double> flutes;
    bool refused;
  } cases[] = {{std::nullopt, false}, {1.5, true}, {2.0, false}, {10.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flutes ? std::to_string(*c.flutes) : "none");
    auto app = host::Application::Instance();
    auto d = app->OpenDrawing(found->drawing.string());
    auto op = Store()->GetBlockSetByInd(0);
    ASSERT_EQ(op->GetPropertyByName("CAM_MillDepthOnPass").ToDouble(), 2.0);
    auto tool =
        Store()->GetToolSet()->GetToolByPosition(op->GetPropertyByName("ToolNumber").ToI4());
    ASSERT_TRUE(tool);
    if (c.flutes) tool->GetGraphic()->SetProperty("Flute_Length", Variant(*c.flutes));
    const fs::path drawing = Scratch() / "flutes.kcd";
    d->Save(drawing);
    app->CloseDrawing(d);
    const GCodeRun r = GCode(drawing);
    EXPECT_EQ(r.status, c.refused ? 2 : 0) << r.messages;
    if (c.refused) {
      EXPECT_NE(
          r.messages.find(
              "The PocketMilling operation cannot use CAM_MillDepthOnPass = 2: it is deeper than "
              "the cutting length 1.5 of its tool."),
          std::string::npos)
          << r.messages;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoredValues, ::testing::ValuesIn(KindWords()),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
