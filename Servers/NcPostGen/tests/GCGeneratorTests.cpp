// The generator object on small jobs built with the store in a host drawing.
#include <gtest/gtest.h>

#include <regex>

#include "AsciiText.h"
#include "GCGenerator.h"
#include "MachineFixture.h"
#include "NcPostApi.h"
#include "ObjectFactory.h"
#include "TestSupport.h"

namespace {

using com::Variant;
using machinetest::Job;
using ncpostgen::CGCGenerator;
using ncpostgen::IGCGenerator;

// Flags handed by address to GetGCode and Finish. With this value both write a plain string into
// the result; a null pointer in its place gives an array of the text and its colour classes.
const Variant kTextOnly(int32_t{2});

// Works only after RegisterNcPostGen has run. MillingJob does that in its constructor; a test on a
// bare Job has to call it first.
std::shared_ptr<IGCGenerator> NewGenerator(const char* name = ncpostgen::kProgId) {
  return com::ObjectFactory::Instance().CreateAs<IGCGenerator>(name);
}

// A milling job with a selected part, two tools, a G-code unit that numbers by 10 and the
// square and holes operations.
struct MillingJob : Job {
  // Completes the job before a test creates its generator. The other tests lean on these values:
  // numbering by 10 gives the N10, N20 lines that ExpectNumberedInTens counts, and program number
  // 1000 gives the O1000 looked for in the finished text. The square uses tool 1 and the holes
  // tool 2.
  MillingJob() {
    ncpostgen::RegisterNcPostGen();
    part = AddPart();
    // The part has to be selected, not just added: without a selected part GetGCode fails before
    // any text is written.
    store->SelectPartByID(part->ID(), true);
    toolSet = AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}});
    toolSet->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
    auto unit = store->GetGCodeUnit();
    unit->SetPropertyByName("CAM_GCodeNumeration", Variant(int32_t{10}));
    unit->SetPropertyByName("CAM_GProgNumber", Variant(int32_t{1000}));
    unit->SetPropertyByName("CAM_GProgComments", Variant("TEST JOB"));
    square = Square(1);
    holes = Holes("G81", 2);
  }
  jobstore::CAMPartPtr part;
  jobstore::CAMToolSetPtr toolSet;
  jobstore::CAMBlockSetPtr square, holes;
};

// An array or an unset value comes back as an empty string, not as an error. An empty prefix
// matches any text, so a test that compares beginnings should first make sure that the expected
// part is not empty.
std::string Text(const Variant& v) {
  return v.IsString() ? v.StringRef() : std::string();
}

// Compares the whole description, not a part of it, together with the code and the source name.
// Only ComError is caught; an exception of another type leaves this helper and is reported by the
// test framework.
void ExpectGeneratorError(const std::function<void()>& call, const std::string& text) {
  try {
    call();
    ADD_FAILURE() << "no error, expected " << text;
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), ncpostgen::kGeneratorError);
    EXPECT_EQ(e.Description(), text);
    EXPECT_EQ(e.Source(), "CAM.GCGenerator.1");
  }
}

// Each name is resolved on its own, and the cast to the concrete class shows what stands behind
// it. Another class registered under one of the names would fail here even if it offered the same
// interface.
TEST(GCGenerator, EveryNameCreatesTheSameClass) {
  ncpostgen::RegisterNcPostGen();
  Job job;
  job.AddToolSet({{1, "T1"}});
  for (const char* name :
       {"CAM.GCGenerator.1", "CAM.GCGenerator", "{DB291C16-53BE-4CAB-9042-4D2FFE33BE9E}"}) {
    auto g = com::ObjectFactory::Instance().Create(name);
    EXPECT_NE(std::dynamic_pointer_cast<CGCGenerator>(g), nullptr) << name;
  }
}

// The job has a part but no tool set. Creating the generator must still succeed, so the error is
// due at each call and not at construction, and it is the same text whichever method is called
// first.
TEST(GCGenerator, WithoutAGCodeUnitEveryMethodFails) {
  ncpostgen::RegisterNcPostGen();
  Job job;
  job.AddPart();
  auto g = NewGenerator();  // construction succeeds
  Variant v, flags(int32_t{2});
  const std::string text = "No CNC control.";
  ExpectGeneratorError([&] { g->SetParameter("CAM_GProgNumber", Variant(int32_t{1})); }, text);
  ExpectGeneratorError([&] { g->GetParameter("CAM_GProgNumber"); }, text);
  ExpectGeneratorError([&] { g->GetGCode(nullptr, &flags, &v); }, text);
  ExpectGeneratorError([&] { g->Finish(nullptr, nullptr); }, text);
  ExpectGeneratorError([&] { g->GetGSystems(-1, v); }, text);
  ExpectGeneratorError([&] { g->SetGSystem("FANUC"); }, text);
  ExpectGeneratorError([&] { g->GetGSystem(); }, text);
  ExpectGeneratorError([&] { g->GetGSystemWorkCoordOffsets(); }, text);
}

// A control name is looked up as a name, not followed as a path: the entries with ".." in them
// must count as unknown even where such a path would lead to an existing system. The generator
// then works with FANUC but remembers the name it was given.
TEST(GCGenerator, ControlThatDoesNotLoadFallsBackToFanuc) {
  for (const char* control : {"NOSUCH", "../FANUC", "", "FANUC/../FANUC"}) {
    MillingJob job;
    job.toolSet->SetPropertyByName("CAM_CNCControl", Variant(control));
    auto g = std::dynamic_pointer_cast<CGCGenerator>(NewGenerator());
    EXPECT_EQ(g->GetGSystem(), "FANUC") << control;
    EXPECT_EQ(g->FallenBackFrom(), control);
    // The job keeps naming its control, and a program of it is refused.
    EXPECT_EQ(job.toolSet->GetPropertyByName("CAM_CNCControl"), Variant(control));
    // Has to be an ASSERT, because the next statement dereferences the optional.
    ASSERT_TRUE(ncpostgen::JobCodeSystemRefusal(g));
    EXPECT_NE(ncpostgen::JobCodeSystemRefusal(g)->find("unknown code system \"" +
                                                       std::string(control) + "\"; available: "),
              std::string::npos);
  }
  // The counterpart: names are matched without regard to case, so "fanuc" loads FANUC with no
  // fallback and no refusal. The tool set keeps the spelling it was given, while the generator may
  // report its own, hence the comparison that ignores case.
  for (const char* control : {"fanuc", "Fanuc", "FANUC", "linuxcnc"}) {
    MillingJob job;
    job.toolSet->SetPropertyByName("CAM_CNCControl", Variant(control));
    auto g = std::dynamic_pointer_cast<CGCGenerator>(NewGenerator());
    EXPECT_EQ(g->FallenBackFrom(), "") << control;
    EXPECT_EQ(ncpostgen::JobCodeSystemRefusal(g), std::nullopt);
    EXPECT_TRUE(com::EqualsNoCase(g->GetGSystem(), control));
    EXPECT_EQ(job.toolSet->GetPropertyByName("CAM_CNCControl"), Variant(control));
  }
}

TEST(GCGenerator, FirstBlockSetCarriesTheProgramStart) {
  MillingJob job;
  Variant start, first, later;
  // With no block set GetGCode returns the program start alone. It is taken from a generator of
  // its own, because asking for it on the second one would use up the start that the square's text
  // is expected to carry.
  NewGenerator()->GetGCode(nullptr, &kTextOnly, &start);
  auto g = NewGenerator();
  g->GetGCode(job.square, &kTextOnly, &first);
  ASSERT_FALSE(Text(start).empty());
  EXPECT_EQ(Text(first).substr(0, Text(start).size()), Text(start));
  EXPECT_GT(Text(first).size(), Text(start).size());
  EXPECT_NE(Text(first).find("G01"), std::string::npos);
  // The start is handed out once per program. After the square has carried it, a call without a
  // block set has nothing left to add.
  g->GetGCode(nullptr, &kTextOnly, &later);
  EXPECT_EQ(later, Variant(""));
}

TEST(GCGenerator, ColourClassesOnePerCharacter) {
  MillingJob job;
  job.store->GetGCodeUnit()->SetPropertyByName("CAM_GProgComments", Variant("PLÄTTE ÜBUNG"));
  auto g = NewGenerator();
  Variant result;
  g->GetGCode(job.square, nullptr, &result);
  ASSERT_TRUE(result.IsArray());
  ASSERT_EQ(result.ArrayRef().size(), 2u);
  const std::string text = result.ArrayRef()[0].ToString();
  const auto& classes = result.ArrayRef()[1].ArrayRef();
  // Both sizes count the elements of a std::string, so a letter stored as several bytes needs a
  // class for each of those bytes. The umlauts in the comment are there to catch a count made by
  // letters.
  ASSERT_EQ(classes.size(), text.size());
  EXPECT_NE(text.find("ÜBUNG"), std::string::npos);
  // Within a comment every character is a comment; line ends are unknown; the first
  // character of every numbered line after the comment is no comment.
  size_t comments = 0;
  // Class 6 marks a comment and 0 a character of no known class. The scan doesn't jump over a
  // comment it has checked, so line ends are tested wherever they stand.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      EXPECT_EQ(classes[i].ToI4(), 0) << i;
    }
    if (text[i] == '(') {
      size_t end = text.find(')', i);
      ASSERT_NE(end, std::string::npos);
      // Runs from the opening to the closing bracket inclusive: the brackets belong to the
      // comment.
      for (size_t k = i; k <= end; ++k) EXPECT_EQ(classes[k].ToI4(), 6) << k;
      ++comments;
    }
    if (text[i] == 'N' && (i == 0 || text[i - 1] == '\n')) {
      EXPECT_NE(classes[i].ToI4(), 6) << i;
    }
  }
  // Without this the test would pass on a text that has no comment at all, since the bracket
  // checks would not run.
  EXPECT_GT(comments, 0u);
}

TEST(GCGenerator, WithoutFlagsTheCodeGoesIntoTheToolpathGraphics) {
  MillingJob job;
  auto& toolpath = Job::Trajectory(job.square).Graphics();
  // Collects the "Info" values of the live toolpath graphics at the moment of the call. The values
  // go into a new vector each time, so `before` stays a snapshot that later generator runs can be
  // compared with.
  auto infos = [&] {
    std::vector<Variant> all;
    for (const auto& gr : toolpath.Live()) all.push_back(gr->Properties().Get("Info"));
    return all;
  };
  auto before = infos();
  Variant text;
  // The text-only run must come first. It has to leave the graphics alone, and once the run with
  // null flags has written its values the snapshot would no longer match.
  NewGenerator()->GetGCode(job.square, &kTextOnly, &text);
  EXPECT_EQ(infos(), before);
  Variant result;
  NewGenerator()->GetGCode(job.square, nullptr, &result);
  auto after = infos();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(after.empty());
  for (const auto& info : after)
    EXPECT_TRUE(std::regex_search(info.ToString(), std::regex("^[0-9]+:"))) << info.ToString();
}

// Lines "N10", "N20" ... in order, none repeated or missing.
void ExpectNumberedInTens(const std::string& program) {
  // Matches an N only at the beginning of the text or right after a line feed, so an N inside a
  // comment is not taken for a block number. The second group holds the digits.
  std::regex numbered("(^|\n)N([0-9]+)");
  // `expected` advances by its own step and does not follow the number found. For N10, N30, N40 it
  // goes 10, 20, 30, so a single gap is reported at the line after it and at those that follow.
  int expected = 10, seen = 0;
  for (auto it = std::sregex_iterator(program.begin(), program.end(), numbered);
       it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(std::stoi((*it)[2]), expected);
    expected += 10;
    ++seen;
  }
  // Requires at least eleven numbered lines, so a program with no numbering cannot pass through an
  // empty loop.
  EXPECT_GT(seen, 10);
}

TEST(GCGenerator, OneObjectMakesTheSameProgramTwice) {
  MillingJob job;
  auto g = NewGenerator();
  auto first = ncpostgen::BuildJobGCode(job.store, g);
  // Reuses the generator with whatever the first program left in it. Block numbers must start
  // again at 10 and the program start must be written again, or the two texts differ.
  auto second = ncpostgen::BuildJobGCode(job.store, g);
  ASSERT_TRUE(first.ok) << first.error;
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_EQ(first.text, second.text);
  ExpectNumberedInTens(first.text);
  EXPECT_NE(first.text.find("O1000"), std::string::npos);
  EXPECT_NE(first.text.find("M30"), std::string::npos);
  // The same pieces as a fresh object per program.
  auto fresh = ncpostgen::BuildJobGCode(job.store, NewGenerator());
  EXPECT_EQ(fresh.text, first.text);
}

TEST(GCGenerator, NoSelectedPartStartsNoProgram) {
  MillingJob job;
  // Deleting the part's graphic leaves the job without a selected part, while the store and both
  // operations stay.
  job.part->GetGraphic()->Delete();
  auto g = NewGenerator();
  Variant result("untouched");
  try {
    g->GetGCode(job.square, &kTextOnly, &result);
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    // The failure carries only the code, with no description. A caller that shows the message to a
    // user has to supply its own.
    EXPECT_EQ(e.Hr(), com::E_FAIL);
    EXPECT_EQ(e.Description(), "");
  }
  EXPECT_EQ(result, Variant("untouched"));
  // A failed attempt must not count as the beginning of a program. After a part is there again,
  // the same generator `g` still puts the whole start in front of the square's code, as a new
  // generator would.
  job.AddPart();
  Variant start, text;
  NewGenerator()->GetGCode(nullptr, &kTextOnly, &start);
  g->GetGCode(job.square, &kTextOnly, &text);
  EXPECT_EQ(Text(text).substr(0, Text(start).size()), Text(start));
}

// A program text of the G-code unit that is there but is no text (here a list, as a damaged
// file can hold it) fails the program naming the key; it is never written as empty.
TEST(GCGenerator, AProgramTextThatIsNoTextFailsNamingItsKey) {
  for (const char* key : {"CAM_GProgComments", "CAM_SeqProgramBegin", "CAM_SeqProgramEnd"}) {
    SCOPED_TRACE(key);
    MillingJob job;
    // The list is set directly on the properties of the unit's graphic, past SetPropertyByName, so
    // that the bad value really lies in the drawing when the generator reads it.
    const auto unit = job.drawing->GraphicByID(job.store->GetGCodeUnit()->ID());
    ASSERT_TRUE(unit);
    unit->Properties().Set(key, Variant(std::vector<Variant>{Variant(1), Variant(2)}));
    auto g = NewGenerator();
    Variant result("untouched");
    try {
      // All three keys fail at the first block set, the text for the program's end included. A bad
      // end is thus noticed before any piece of the program has been handed out.
      g->GetGCode(job.square, &kTextOnly, &result);
      ADD_FAILURE() << "a program was written";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Description(), "the G-code unit's \"" + std::string(key) + "\" cannot be read as a text");
    }
    EXPECT_EQ(result, Variant("untouched"));
  }
}

TEST(GCGenerator, FinishResetsOrEndsTheProgram) {
  MillingJob job;
  auto g = NewGenerator();
  Variant none("kept");
  // Finish with no result pointer only resets, with or without flags, and must be accepted when no
  // program has been started.
  g->Finish(nullptr, nullptr);
  g->Finish(&kTextOnly, nullptr);
  Variant piece, end;
  g->GetGCode(job.square, &kTextOnly, &piece);
  g->Finish(&kTextOnly, &end);
  EXPECT_NE(Text(end).find("M30"), std::string::npos);
  // The pieces from GetGCode must not hold M30; only Finish closes the program.
  EXPECT_EQ(Text(piece).find("M30"), std::string::npos);
  // Without flags the end comes with its classes.
  g->GetGCode(job.square, &kTextOnly, &piece);
  Variant coloured;
  g->Finish(nullptr, &coloured);
  ASSERT_TRUE(coloured.IsArray());
  EXPECT_EQ(coloured.ArrayRef()[0].ToString(), Text(end));
}

TEST(GCGenerator, Parameters) {
  MillingJob job;
  auto g = NewGenerator();
  EXPECT_TRUE(g->SetParameter("CAM_GProgNumber", Variant(int32_t{2000})));
  EXPECT_EQ(g->GetParameter("CAM_GProgNumber").ToI4(), 2000);
  ExpectGeneratorError([&] { g->GetParameter("NoSuchKey"); },
                       "Property NoSuchKey is not supported.");
  // A long name is cut in the message.
  try {
    // The name goes into the error text, so its length is up to the caller. Here 3000 characters
    // must be cut to fit a description of at most 1024.
    g->GetParameter(std::string(3000, 'x'));
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_LE(e.Description().size(), 1024u);
  }
  auto unit = job.store->GetGCodeUnit();
  // A value of the wrong kind is refused; a unit that is gone fails with that cause.
  EXPECT_FALSE(g->SetParameter("CAM_GProgNumber", Variant(std::vector<Variant>{Variant(1)})));
  // The unit's graphic goes away while `g` is still in use. SetParameter must now throw: returning
  // false means that the value was refused, and a caller could not tell the two cases apart.
  job.drawing->GraphicByID(unit->ID())->Delete();
  try {
    g->SetParameter("CAM_GProgNumber", Variant(int32_t{3000}));
    ADD_FAILURE() << "a unit that is gone took the value";
  } catch (const com::ComError& e) {
    EXPECT_NE(std::string(e.what()).find("is no longer in the drawing"), std::string::npos) << e.what();
  }
}

TEST(GCGenerator, CodeSystems) {
  MillingJob job;
  auto g = NewGenerator();
  Variant names;
  // The first argument picks the kind of system: -1 lists them all and 1 only the lathe systems.
  // The return value is the length of the list.
  EXPECT_EQ(g->GetGSystems(-1, names), 4);
  EXPECT_EQ(names, Variant(std::vector<Variant>{Variant("FANUC"), Variant("FANUC-LATHE"),
                                                Variant("LINUXCNC"), Variant("LINUXCNC-LATHE")}));
  Variant lathes;
  EXPECT_EQ(g->GetGSystems(1, lathes), 2);
  EXPECT_EQ(lathes,
            Variant(std::vector<Variant>{Variant("FANUC-LATHE"), Variant("LINUXCNC-LATHE")}));
  Variant untouched("as before");
  // A kind that matches nothing returns 0 and does not touch the out argument, so a caller must go
  // by the count and not by the variable.
  EXPECT_EQ(g->GetGSystems(7, untouched), 0);
  EXPECT_EQ(untouched, Variant("as before"));
  Variant offsets = g->GetGSystemWorkCoordOffsets();
  std::vector<Variant> expected;
  // Builds the six names from G54 to G59: i = 1 gives "G54:#CoordinateOffset1" and i = 6 gives
  // "G59:#CoordinateOffset6".
  for (int i = 1; i <= 6; ++i)
    expected.emplace_back("G5" + std::to_string(3 + i) + ":#CoordinateOffset" + std::to_string(i));
  EXPECT_EQ(offsets, Variant(expected));
  g->SetGSystem("linuxcnc");
  EXPECT_EQ(g->GetGSystem(), "LINUXCNC");
  Variant text;
  g->GetGCode(job.square, &kTextOnly, &text);
  EXPECT_NE(Text(text).find("G43"), std::string::npos);
  // A name set by hand does not fall back to FANUC as an unknown control of the job does. The
  // system that was loaded is dropped too, so the generator has none, and both GetGCode and Finish
  // throw until a system is set again.
  g->SetGSystem("NOSUCH");
  EXPECT_EQ(g->GetGSystem(), "");
  EXPECT_THROW(g->GetGCode(job.square, &kTextOnly, &text), com::ComError);
  EXPECT_THROW(g->Finish(&kTextOnly, &text), com::ComError);
}

TEST(GCGenerator, TheStoreReadsWorkOffsetNamesByLateBinding) {
  MillingJob job;
  Variant names = job.store->GetPropertyByName("CAM_WorkCoordOffsets");
  ASSERT_TRUE(names.IsArray());
  // An ASSERT, since the next line indexes the list. Entry 2 is the third offset: G54 and G55
  // stand before G56.
  ASSERT_EQ(names.ArrayRef().size(), 6u);
  EXPECT_EQ(names.ArrayRef()[2], Variant("G56:#CoordinateOffset3"));
}

TEST(GCGenerator, LateBoundProgram) {
  MillingJob job;
  auto g = com::ObjectFactory::Instance().Create("CAM.GCGenerator");
  // Leaving out both arguments does the same as passing two null pointers: a reset with no result.
  g->Call("Finish");
  // The arguments go by position: block set, flags, result. The vector has to outlive the call,
  // because Invoke writes the out argument back into its last element.
  std::vector<Variant> args{Variant(std::static_pointer_cast<com::Object>(job.square)), kTextOnly,
                            Variant()};
  g->Invoke("GetGCode", com::InvokeKind::Method, args);
  Variant start;
  NewGenerator()->GetGCode(nullptr, &kTextOnly, &start);
  EXPECT_EQ(Text(args[2]).substr(0, Text(start).size()), Text(start));
  // Call hands the out argument back as its return value, so there is no vector to look into here.
  Variant end = g->Call("Finish", {kTextOnly, Variant()});
  EXPECT_NE(Text(end).find("M30"), std::string::npos);
}

TEST(BuildJobGCode, FailuresGiveNoText) {
  MillingJob job;
  auto none = ncpostgen::BuildJobGCode(nullptr, NewGenerator());
  EXPECT_FALSE(none.ok);
  EXPECT_FALSE(ncpostgen::BuildJobGCode(job.store, nullptr).ok);
  // A block set whose tool is missing from the tool set cannot be added.
  auto bad = job.AddOperation({{"OperationType", Variant("Milling")},
                               {"ToolNumber", Variant(int32_t{9})},
                               {"Speed", Variant(int32_t{2000})},
                               {"Feed", Variant(200.0)}});
  // These two checks pin the place of the failing operation, on which the message depends: index 2
  // counts from 0, while the message counts from 1 and says "operation 3".
  ASSERT_EQ(job.store->GetBlockSetsCount(), 3);
  ASSERT_EQ(job.store->GetBlockSetByInd(2)->ID(), bad->ID());
  auto failed = ncpostgen::BuildJobGCode(job.store, NewGenerator());
  EXPECT_FALSE(failed.ok);
  // The two operations before it can be written, but their code is dropped: a failed build returns
  // no partial program.
  EXPECT_EQ(failed.text, "");
  // The message names the operation that failed, by its place in the job, type and ID,
  // and the G-code library's reason.
  EXPECT_EQ(failed.error.rfind("operation 3 (Milling, ID " + std::to_string(bad->ID()) + "): ", 0), 0u)
      << failed.error;
  // The reason follows the prefix with the operation's place, type and ID. Only a part is
  // compared, so further words around it are allowed.
  EXPECT_NE(failed.error.find("no tool 9 in the tool set"), std::string::npos) << failed.error;
}

// The steps around each operation: `before` runs ahead of its code and `after` behind it,
// in job order; freeing in `after` changes nothing in the program, and a refusal in
// `before` stops it with that reason and no text.
TEST(BuildJobGCode, StepsRunAroundEachOperationInJobOrder) {
  MillingJob job;
  // The reference program, built before any step is installed. It has to be made first, as the run
  // with the steps deletes the toolpaths.
  const auto plain = ncpostgen::BuildJobGCode(job.store, NewGenerator());
  ASSERT_TRUE(plain.ok) << plain.error;
  std::vector<std::string> seen;
  ncpostgen::OperationSteps steps;
  steps.before = [&](int32_t i, const jobstore::CAMBlockSetPtr& bs) -> std::optional<std::string> {
    seen.push_back("before " + std::to_string(i) + " " + std::to_string(bs->ID()));
    return std::nullopt;
  };
  steps.after = [&](int32_t i, const jobstore::CAMBlockSetPtr& bs) {
    seen.push_back("after " + std::to_string(i) + " " + std::to_string(bs->ID()));
    // Deletes the toolpath as soon as its operation has been written. An operation without one is
    // passed over. Doing the same in `before` would take away the moves the code is made from.
    if (auto toolpath = bs->GetToolPathGraphics()) toolpath->Owner()->Delete();
  };
  const auto freed = ncpostgen::BuildJobGCode(job.store, NewGenerator(), steps);
  ASSERT_TRUE(freed.ok) << freed.error;
  EXPECT_EQ(freed.text, plain.text);
  std::vector<std::string> expected;
  // The pairs must alternate: "before 0", "after 0", "before 1", "after 1". Running all the
  // `before` steps ahead of the first operation would fail this, even though each step still ran
  // once.
  for (int32_t i = 0; i < job.store->GetBlockSetsCount(); ++i) {
    const std::string id = std::to_string(job.store->GetBlockSetByInd(i)->ID());
    expected.push_back("before " + std::to_string(i) + " " + id);
    expected.push_back("after " + std::to_string(i) + " " + id);
  }
  EXPECT_EQ(seen, expected);

  // Refuses only at index 1, after the first operation has been written, so its text must be
  // thrown away. The reason arrives word for word, without the "operation 2" prefix that a failure
  // in the generator gets.
  steps.before = [](int32_t i, const jobstore::CAMBlockSetPtr&) -> std::optional<std::string> {
    if (i == 1) return std::string("the second operation could not be regenerated");
    return std::nullopt;
  };
  // A step that isn't set is allowed and is simply not called.
  steps.after = nullptr;
  const auto refused = ncpostgen::BuildJobGCode(job.store, NewGenerator(), steps);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, "");
  EXPECT_EQ(refused.error, "the second operation could not be regenerated");
}

TEST(BuildJobGCode, AJobWithoutOperationsGivesOnlyTheEnd) {
  ncpostgen::RegisterNcPostGen();
  Job job;
  auto part = job.AddPart();
  job.store->SelectPartByID(part->ID(), true);
  job.AddToolSet({{1, "T1"}});
  auto r = ncpostgen::BuildJobGCode(job.store, NewGenerator());
  ASSERT_TRUE(r.ok) << r.error;
  // Looks for the letter O anywhere, since the program start brings the O number line. With no
  // operation the start is not written, only the end, so that end must not contain an O in any
  // other word either.
  EXPECT_EQ(r.text.find("O"), std::string::npos);
}

}  // namespace

namespace {

TEST(GCGenerator, SubprogramsComeWithTheProgramEnd) {
  // Declared first and so destroyed last: the folder with the systems outlives the job and the
  // generator that use it.
  testsupport::CamFolder cam;
  std::string fanuc = testsupport::ReadText(cam.Systems() / "FANUC.gcs");
  // The test system is the whole FANUC description with one block appended, which takes the
  // subprogram name of a pocket from its operation group. It must be on disk before the generator
  // is created, as that is when the job's control is loaded.
  testsupport::WriteText(cam.Systems() / "FANUCSUB.gcs",
                         fanuc +
                             "\nOperationProperties PocketMilling\n{\n\t.BSSubprogramName\t= "
                             "\"OperationGroupName\";\n}\n");
  MillingJob job;
  job.toolSet->SetPropertyByName("CAM_CNCControl", Variant("FANUCSUB"));
  // Both pockets have the same group name, operation number and tool, and their moves differ only
  // by the shift `dx`, so one subprogram can serve the two of them.
  auto pocket = [&](double dx) {
    auto bs = job.AddOperation({{"OperationType", Variant("PocketMilling")},
                                {"OperationGroupName", Variant("Pocket")},
                                {"OperationNumber", Variant(int32_t{3})},
                                {"ToolNumber", Variant(int32_t{2})},
                                {"Speed", Variant(int32_t{3000})},
                                {"Feed", Variant(400.0)}});
    // The four lines join end to end: down from Z20 to Z2, on to Z-2, 10 along X, and back up to
    // Z20. With dx = 60 the cut runs from X60 to X70.
    Job::Line(bs, machinetest::kYellow, {dx, 0, 20}, {dx, 0, 2});
    Job::Line(bs, machinetest::kRed, {dx, 0, 2}, {dx, 0, -2});
    Job::Line(bs, machinetest::kRed, {dx, 0, -2}, {dx + 10, 0, -2});
    Job::Line(bs, machinetest::kYellow, {dx + 10, 0, -2}, {dx + 10, 0, 20});
    return bs;
  };
  pocket(0);
  pocket(60);
  auto g = NewGenerator();
  // An unknown control would silently become FANUC, and the checks below would then run on a
  // system without the subprogram setting.
  ASSERT_EQ(g->GetGSystem(), "FANUCSUB");
  g->Finish(nullptr, nullptr);
  std::string body;
  // Asks for the pieces one by one instead of using BuildJobGCode, so that the main part and the
  // closing text can be searched apart.
  for (int32_t i = 0; i < job.store->GetBlockSetsCount(); ++i) {
    Variant piece;
    g->GetGCode(job.store->GetBlockSetByInd(i), &kTextOnly, &piece);
    body += Text(piece);
  }
  Variant closing;
  g->Finish(&kTextOnly, &closing);
  const std::string end = Text(closing);
  std::smatch call;
  // Takes the subprogram number from the call itself, so the test holds whatever number is
  // assigned.
  ASSERT_TRUE(std::regex_search(body, call, std::regex("M98 P([0-9]+)"))) << body;
  const std::string number = call[1];
  // The word boundary keeps a longer number from matching: for 100 the header O1000 does not
  // count.
  const std::regex header("(^|\n)O" + number + "\\b");
  EXPECT_FALSE(std::regex_search(body, header)) << "the subprogram is not in the main part";
  size_t m30 = end.find("M30");
  ASSERT_NE(m30, std::string::npos) << end;
  std::smatch sub;
  ASSERT_TRUE(std::regex_search(end, sub, header)) << end;
  size_t subAt = static_cast<size_t>(sub.position(0));
  EXPECT_GT(subAt, m30);
  // The match may begin with the line feed before the O. Going on two characters after it leaves
  // both behind, so the same header cannot be found a second time.
  EXPECT_FALSE(std::regex_search(end.substr(subAt + 2), header)) << "the subprogram comes once\n"
                                                                 << end;
  // Searches from the back, because only the last percent sign has to stand behind the subprogram.
  size_t percent = end.rfind('%');
  ASSERT_NE(percent, std::string::npos);
  EXPECT_GT(percent, subAt);
  EXPECT_NE(end.find("M99", subAt), std::string::npos) << end;
}

}  // namespace
