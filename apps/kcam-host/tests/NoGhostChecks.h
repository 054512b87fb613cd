#pragma once
// What an operation command leaves when its Finish is taken back by Undo and brought back by
// Redo, for every command's own fixture: after Undo the job, its counter and the saved file
// are as before the command, with no operation graphic outside the job; after Redo the file
// is the one the command left; and at each step neither the drawing nor the file it saves
// holds anything its job does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Drawing.h"
#include "JobConsistency.h"
#include "NcJobStore.h"

namespace noghost {

// The drawing saved to `path`, as its text.
inline std::string Saved(host::Drawing& d, const std::filesystem::path& path) {
  d.Save(path);
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Operation graphics anywhere in the drawing: in the job or not, live or marked deleted.
inline size_t OperationGraphics(const host::Drawing& d) {
  size_t n = 0;
  std::function<void(const host::GraphicPtr&)> walk = [&](const host::GraphicPtr& g) {
    if (g->RegenMethod() == "CAM.Operation") ++n;
    for (const auto& c : g->Graphics().All()) walk(c);
  };
  for (const auto& g : d.Graphics().All()) walk(g);
  for (const auto& g : d.FreeGraphics()) walk(g);
  return n;
}

// The drawing and the file it saves to hold only what the job holds.
inline void ExpectNoOrphans(host::Drawing& d, const std::filesystem::path& folder, const char* when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(jobstore::JobOrphansLine(d), "");
  const auto p = folder / "orphans.kcd";
  d.Save(p);
  EXPECT_EQ(jobstore::JobOrphansLine(*host::OpenDrawing(p)), "");
}

// Runs `make`, which must add one operation with one undo step, then Undo and Redo, and
// checks each step as the header says; `why` says what the command told the user when it
// made no operation. The drawing is left as the command made it.
inline void ExpectUndoneAndRedoneWithoutGhost(host::Drawing& d, jobstore::NcJobStore& store,
                                              const std::filesystem::path& folder,
                                              const std::function<void()>& make,
                                              const std::function<std::string()>& why = {}) {
  // Read first: the store writes the count on the part when it reads it the first time.
  const com::Variant countBefore = store.GetPropertyByName("CAM_OperationsCount");
  const std::string before = Saved(d, folder / "before.kcd");
  const int32_t opsBefore = store.GetBlockSetsCount();
  make();
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(store.GetBlockSetsCount(), opsBefore + 1) << (why ? why() : std::string());
  const std::string made = Saved(d, folder / "made.kcd");
  ExpectNoOrphans(d, folder, "made");

  ASSERT_TRUE(d.Undo());
  EXPECT_EQ(store.GetBlockSetsCount(), opsBefore);
  EXPECT_EQ(OperationGraphics(d), static_cast<size_t>(opsBefore)) << "an operation graphic outside the job";
  EXPECT_EQ(store.GetPropertyByName("CAM_OperationsCount"), countBefore);
  EXPECT_EQ(Saved(d, folder / "undone.kcd"), before) << "the drawing saved after Undo is not the drawing saved before";
  ExpectNoOrphans(d, folder, "undone");

  ASSERT_TRUE(d.Redo());
  EXPECT_EQ(store.GetBlockSetsCount(), opsBefore + 1);
  EXPECT_EQ(Saved(d, folder / "redone.kcd"), made) << "the drawing saved after Redo is not the drawing the command left";
  ExpectNoOrphans(d, folder, "redone");
}

}  // namespace noghost
