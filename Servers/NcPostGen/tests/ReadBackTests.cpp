// Programs read back: load messages, the tools and work offsets a program uses, and block
// sets made from a program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Files.h"
#include "GCGenerator.h"
#include "MachineFixture.h"
#include "Mill.h"
#include "NcGeometry.h"
#include "NcPostApi.h"
#include "ObjectFactory.h"

namespace readback {
namespace {

using com::Variant;
using machinetest::Job;
using ncpostgen::IGCGenerator;
namespace fs = std::filesystem;

std::shared_ptr<IGCGenerator> NewGenerator() {
  return com::ObjectFactory::Instance().CreateAs<IGCGenerator>(ncpostgen::kProgId);
}

struct ReadJob : Job {
  // Two squares with different tools, 1 and 2, give a program with a tool change in it. The
  // expectations on tool rows and block set counts below come from these two operations.
  ReadJob() {
    ncpostgen::RegisterNcPostGen();
    auto part = AddPart();
    store->SelectPartByID(part->ID(), true);
    AddToolSet({{1, "D10 flat end mill"}, {2, "D6 flat end mill"}});
    store->GetToolSet()->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
    square = Square(1);
    second = Square(2);
    std::string tmpl = (fs::temp_directory_path() / "kcam-readback-XXXXXX").string();
    folder = ::mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::temp_directory_path();
  }
  ~ReadJob() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  fs::path Write(const char* name, const std::string& text) {
    files::WriteFileAtomic(folder / name, text);
    return folder / name;
  }
  // Builds the program from the job itself, so what is read back can be compared with known
  // operations. EXPECT is used because an ASSERT cannot stand in a function that returns a value.
  fs::path Program() {
    auto r = ncpostgen::BuildJobGCode(store, NewGenerator());
    EXPECT_TRUE(r.ok) << r.error;
    return Write("job.nc", r.text);
  }
  jobstore::CAMBlockSetPtr square, second;
  fs::path folder;
};

TEST(ReadBack, LoadProgramFromFile) {
  ReadJob job;
  auto g = NewGenerator();
  // Starts with values that a successful load does not give, so a result that was not written
  // would show.
  std::string err = "unchanged";
  int32_t res = -1;
  EXPECT_EQ(g->LoadProgramFromFile(job.Program().string(), err, res), com::S_OK);
  EXPECT_EQ(res, 0);

  fs::path odd = job.Write("odd.nc", "%\nO1\nG01 Q5 X1\nM30\n%\n");
  // Whether an unknown word still loads is the library's call; either way the caller gets
  // the library's messages, and only a program that did not load is an error.
  com::HRESULT hr = g->LoadProgramFromFile(odd.string(), err, res);
  // The result tells three cases apart: 0 for a load without messages, 1 for a program that did
  // not load, and 2 for one that loaded with messages. Only 2 goes together with S_OK here.
  EXPECT_NE(res, 0);
  EXPECT_EQ(hr, res == 2 ? com::S_OK : ncpostgen::kGeneratorError);
  EXPECT_NE(err.find("Unknown G-Code encountered:"), std::string::npos) << err;
  EXPECT_NE(err.find("Q5"), std::string::npos) << err;

  fs::path missing = job.folder / "missing.nc";
  EXPECT_EQ(g->LoadProgramFromFile(missing.string(), err, res), ncpostgen::kGeneratorError);
  EXPECT_EQ(res, 1);
  EXPECT_EQ(g->ErrorDescription(), "Can't load program " + missing.string());
}

TEST(ReadBack, ToolsAndOffsetsOfAProgram) {
  ReadJob job;
  auto g = NewGenerator();
  fs::path program = job.Program();
  Variant tools, offsets;
  ASSERT_EQ(g->GetToolListFromFile(program.string(), tools), com::S_OK) << g->ErrorDescription();
  auto row = [](int32_t n, const char* names) {
    return Variant(std::vector<Variant>{Variant(n), Variant(names)});
  };
  // One row per tool: its number and the kinds of work it does, each name closed by a semicolon.
  // Both squares are milled, so the rows differ only in the number.
  EXPECT_EQ(tools, Variant(std::vector<Variant>{row(1, "Milling;"), row(2, "Milling;")}));
  ASSERT_EQ(g->GetOffsetsFromFile(program.string(), offsets), com::S_OK) << g->ErrorDescription();
  EXPECT_EQ(offsets, Variant(std::vector<Variant>{Variant(int32_t{1})}));

  // A program without a tool: zero rows and S_OK.
  Variant none;
  EXPECT_EQ(
      g->GetToolListFromFile(job.Write("no-tool.nc", "%\nO2\nG00 X1 Y1\nM30\n%\n").string(), none),
      com::S_OK);
  EXPECT_TRUE(none.IsArray() && none.ArrayRef().empty());

  // Without a machine neither list is built, and neither claims success.
  g->SetGSystem("NOSUCH");
  Variant kept("kept");
  EXPECT_NE(g->GetToolListFromFile(program.string(), kept), com::S_OK);
  EXPECT_NE(g->GetOffsetsFromFile(program.string(), kept), com::S_OK);
  EXPECT_EQ(kept, Variant("kept"));
}

TEST(ReadBack, LateBoundReading) {
  ReadJob job;
  auto g = com::ObjectFactory::Instance().Create(ncpostgen::kProgId);
  fs::path program = job.Program();
  // Places for the file name, the messages and the result. The out arguments come back in the same
  // vector, so the result is read at index 2.
  std::vector<Variant> load{Variant(program.string()), Variant(), Variant()};
  g->Invoke("LoadProgramFromFile", com::InvokeKind::Method, load);
  EXPECT_EQ(load[2], Variant(int32_t{0}));
  Variant offsets = g->Call("GetOffsetsFromFile", {Variant(program.string())});
  EXPECT_EQ(offsets, Variant(std::vector<Variant>{Variant(int32_t{1})}));
  // A failure raises the error after the out arguments are written.
  fs::path missing = job.folder / "missing.nc";
  std::vector<Variant> bad{Variant(missing.string()), Variant(), Variant()};
  try {
    g->Invoke("LoadProgramFromFile", com::InvokeKind::Method, bad);
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Description(), "Can't load program " + missing.string());
  }
  // The result 1 is in the vector although the call threw, so a late-bound caller can still read
  // why the load failed.
  EXPECT_EQ(bad[2], Variant(int32_t{1}));
  std::vector<Variant> all{Variant(std::static_pointer_cast<com::Object>(job.drawing)), Variant(),
                           Variant(), Variant(), Variant()};
  // The file name is left unset, so the block sets of the job's own drawing are counted: the two
  // squares, in the last place.
  g->Invoke("GetBlockSetFromFile", com::InvokeKind::Method, all);
  EXPECT_EQ(all[4], Variant(int32_t{2}));
}

TEST(ReadBack, ToolWorkNames) {
  struct Case {
    long mask;
    const char* names;
  };
  // Each bit of the mask stands for one kind of work, written from the lowest bit up: 9 is 1 + 8
  // and gives Drilling and Milling, 40 is 8 + 32 and gives Milling and TappingHead. Bit 64 has no
  // name and adds nothing.
  for (Case c :
       {Case{1, "Drilling;"}, Case{9, "Drilling;Milling;"}, Case{40, "Milling;TappingHead;"},
        Case{16, "ThreadMilling;"},
        Case{63, "Drilling;Boring;Tapping;Milling;ThreadMilling;TappingHead;"}, Case{64, ""}})
    EXPECT_EQ(ncpostgen::ToolWorkNames(c.mask), c.names) << c.mask;
}

TEST(ReadBack, BlockSetsOfTheJobAndBadArguments) {
  ReadJob job;
  auto g = NewGenerator();
  Variant list;
  std::string err;
  int32_t count = -1;
  // With no file name nothing is read from disk; the list holds the operations that the job
  // already has.
  EXPECT_EQ(g->GetBlockSetFromFile(job.drawing, std::nullopt, list, err, count), com::S_OK);
  EXPECT_EQ(count, 2);
  ASSERT_TRUE(list.IsArray());
  EXPECT_EQ(list.ArrayRef().size(), 2u);

  // Something that is not a drawing: nothing is read.
  fs::path program = job.Program();
  Variant none;
  count = -1;
  // An object that isn't a drawing is no error for this method: it returns S_OK with a count of 0.
  // GetBlockSetFromGCode answers the same mistake with S_FALSE, so a caller has to look at the
  // count.
  EXPECT_EQ(g->GetBlockSetFromFile(job.square, program.string(), none, err, count), com::S_OK);
  EXPECT_EQ(count, 0);
  Variant edited(std::static_pointer_cast<com::Object>(job.square));
  count = -1;
  EXPECT_EQ(g->GetBlockSetFromGCode(job.square, std::string("G01 X1\n"), -1, edited, err, count),
            com::S_FALSE);
  EXPECT_EQ(count, 0);
  Variant noObject;
  EXPECT_EQ(g->GetBlockSetFromGCode(job.drawing, std::string("G01 X1\n"), -1, noObject, err, count),
            com::E_FAIL);
  // None of the calls with bad arguments may have added an operation to the job.
  EXPECT_EQ(job.store->GetBlockSetsCount(), 2);

  // No selected part.
  for (int i = job.store->GetPartsCount() - 1; i >= 0; --i)
    job.store->GetPartByInd(i)->GetGraphic()->Delete();
  err.clear();
  EXPECT_EQ(g->GetBlockSetFromFile(job.drawing, program.string(), list, err, count), com::E_FAIL);
}

TEST(ReadBack, GCodeBecomesNewOperationsAtTheFront) {
  // The program's cutting runs become milling operations through the profile-milling engine
  // and the contour collection; its rapid runs make no tool moves while a milling operation
  // is edited.
  geometry::RegisterNcGeometry();
  // Both registrations must be done before the program is read, because the new milling operations
  // are made through these classes.
  profilemill::RegisterNcMilling(com::ObjectFactory::Instance());
  ReadJob job;
  Variant piece;
  const Variant textOnly(int32_t{2});
  auto writer = NewGenerator();
  // Writes only the second square, with the program start in front of it, so tool 2 is the only
  // one the new operations can have.
  writer->GetGCode(job.second, &textOnly, &piece);
  auto g = NewGenerator();
  // Goes in as the block set being edited and comes back as the array of the new ones, so the
  // caller has to keep its own reference to the old one.
  Variant edited(std::static_pointer_cast<com::Object>(job.second));
  std::string err;
  int32_t count = 0;
  com::HRESULT hr = g->GetBlockSetFromGCode(job.drawing, piece.ToString(), -1, edited, err, count);
  ASSERT_EQ(hr, com::S_OK) << g->ErrorDescription() << " " << err;
  ASSERT_GT(count, 0);
  ASSERT_TRUE(edited.IsArray());
  for (int32_t i = 0; i < count; ++i) {
    auto bs = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(edited.ArrayRef()[i].ToObject());
    ASSERT_NE(bs, nullptr);
    // The new operations take the places from 0 on, in the order of the array, and push the job's
    // own two behind them.
    EXPECT_EQ(bs->Index(), i);
    EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "Milling") << i;
    EXPECT_EQ(bs->GetPropertyByName("ToolNumber").ToI4(), 2) << i;
    ASSERT_TRUE(bs->GetGraphic()) << i;
    EXPECT_TRUE(bs->GetGraphic()->Graphics().Find("Trajectory")) << i;
  }
  // The edited block set is not replaced: both squares are still in the job besides the new
  // operations.
  EXPECT_EQ(job.store->GetBlockSetsCount(), 2 + count);
}

}  // namespace

}  // namespace readback
