// The LINUXCNC program of a milling job passes LinuxCNC's RS-274/NGC interpreter.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "Files.h"
#include "GCGenerator.h"
#include "MachineFixture.h"
#include "ObjectFactory.h"
#include "RunProgram.h"

namespace {

using com::Variant;
namespace fs = std::filesystem;

// Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Interpreter, LinuxCncProgramRunsInRs274) {
  // A developer without the interpreter may skip this test, but under CI a skip would hide that
  // the program was not checked, so it fails there.
  if (!testrun::OnPath("rs274")) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ncpostgen::RegisterNcPostGen();
  machinetest::Job job;
  auto part = job.AddPart();
  job.store->SelectPartByID(part->ID(), true);
  job.AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}});
  job.store->GetGCodeUnit()->SetPropertyByName("CAM_GProgNumber", Variant(int32_t{1000}));
  job.store->GetGCodeUnit()->SetPropertyByName("CAM_GProgComments", Variant("INTERPRETER TEST"));
  job.Square(1);
  job.Holes("G81", 2);
  auto generator =
      com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
  generator->SetGSystem("LINUXCNC");
  auto program = ncpostgen::BuildJobGCode(job.store, generator);
  ASSERT_TRUE(program.ok) << program.error;

  // mkdtemp writes the final name over the six X characters, so it needs a string of its own that
  // can be changed.
  std::string tmpl = (fs::temp_directory_path() / "kcam-rs274-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  fs::path dir(tmpl);
  files::WriteFileAtomic(dir / "job.ngc", program.text);
  // The table must list the tools the job calls, under the same numbers and diameters.
  files::WriteFileAtomic(dir / "tools.tbl", "T1 P1 D10 ;flat end mill\nT2 P2 D6 ;twist drill\n");
  const testrun::Result rs274 =
      testrun::RunRs274(dir, {"-g", "-t", "tools.tbl", "job.ngc", "canon.txt"});
  std::string canon = files::ReadFile(dir / "canon.txt");
  std::string out = rs274.out + rs274.err;
  EXPECT_EQ(rs274.status, 0) << out << "\n" << program.text;
  // Leaves out the first letter so that both "Error" and "error" are found.
  EXPECT_EQ(out.find("rror"), std::string::npos) << out << "\n" << program.text;
  // One change for each operation, since the square and the holes use different tools.
  EXPECT_EQ(Count(canon, "CHANGE_TOOL("), 2u) << canon;
  EXPECT_NE(canon.find("PROGRAM_END"), std::string::npos) << canon;
  // With the error code given, a failed clean-up does not throw and cannot fail the test.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
