// kcam info warns of a drawing that holds what its job does not (an operation graphic
// outside the job, removed material of no operation, two parts of one name) in one
// warning line, and of nothing on the shipped examples.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Drawing.h"
#include "HostBuilders.h"
#include "KcamRun.h"

namespace {

using namespace kcamtest;

constexpr const char* kWarning = "kcam: warning: the drawing holds what its job does not: ";

// One way to spoil a drawing: make runs on a drawing that already holds one part named "Plate",
// and told is a fragment the warning must contain.
struct OrphanCase {
  const char* name;
  std::function<void(host::Drawing&)> make;
  const char* told;
};

// The first three add a graphic to a drawing that has no operations; the last adds a second,
// smaller "Plate" beside the one the test put there.
const OrphanCase kOrphans[] = {
    {"a free operation graphic", [](host::Drawing& d) { d.AddFreeGraphic("CAM.Operation"); },
     "lies outside the drawing's graphics"},
    {"an operation graphic not in the job's set", [](host::Drawing& d) { d.Graphics().Add("CAM.Operation"); },
     "is not in the job's operations"},
    {"removed material of no operation",
     [](host::Drawing& d) { d.Graphics().Add("WFW40EXTRUDE")->SetName("RemovedMaterial"); },
     "belongs to no operation"},
    {"two parts of one name",
     [](host::Drawing& d) { host::testing::AddPartWithStock(d, "Plate", 0, 0, 10, 10, -5, 0); },
     "two parts are named \"Plate\""},
};

TEST(NoOrphan, KcamInfoWarnsOfEachOrphanOfADrawingInOneLine) {
  for (const auto& c : kOrphans) {
    SCOPED_TRACE(c.name);
    auto d = host::Drawing::Create();
    host::testing::AddPartWithStock(*d, "Plate", 0, 0, 100, 50, -10, 0);
    const fs::path clean = Scratch() / "clean.kcd", orphaned = Scratch() / "orphaned.kcd";
    // Saved before make runs, so the two files differ only by the orphan and the silent run on
    // this one ties the warning to it.
    d->Save(clean);
    c.make(*d);
    d->Save(orphaned);
    const Result ok = Kcam("info " + Quote(clean));
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.err, "");
    const Result r = Kcam("info " + Quote(orphaned));
    EXPECT_EQ(r.status, 0) << r.err;
    // Searching backwards from position 0 can match only at the very start, so nothing may precede
    // the warning.
    EXPECT_EQ(r.err.rfind(kWarning, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    // The first newline must be the last character. Empty text would pass here too, as npos equals
    // size() - 1 when the size is 0; the prefix check above catches that.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one warning line: " << r.err;
    EXPECT_FALSE(r.out.empty()) << "the summary follows all the same";
  }
}

TEST(NoOrphan, NoShippedExampleHasOne) {
  for (const auto& entry : fs::directory_iterator(Source("examples"))) {
    if (entry.path().extension() != ".kcd") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const Result r = Kcam("info " + Quote(entry.path()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
