// Brushes of closed outlines: the names the host draws, the scale, and both kept in the
// drawing file; an unknown brush or a scale that is no number changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "ComError.h"
#include "Drawing.h"

using namespace host;
namespace fs = std::filesystem;
using com::Variant;

namespace {

// Sets the brush name and scale of outlines as properties and reads them back, first on a live
// graphic and then through a saved and reopened drawing. A refused value raises and leaves the one
// before it in place, so the first test stores a known pair, tries the bad values and compares the
// pair at the end. A name is also taken in lower case, and comes back as it was written.
TEST(Brushes, KnownNamesAndFiniteScalesOnly) {
  auto d = Drawing::Create();
  auto g = d->Graphics().Add("WFW50Polyline");
  for (const char* name : {"ANSI31", "ANSI36", "ansi36", "SOLID", ""}) {
    g->SetProperty("BrushStyle", Variant(name));
    EXPECT_EQ(g->GetProperty("BrushStyle"), Variant(name));
  }
  g->SetProperty("BrushStyle", Variant("ANSI31"));
  g->SetProperty("BrushScale", Variant(25.0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The trailing space shows that names are not trimmed, and the integer 31 that a number does not
  // stand in for a name.
  for (const Variant& bad : {Variant("ANSI99"), Variant("ANSI31 "), Variant(int32_t{31})}) {
    EXPECT_THROW(g->SetProperty("BrushStyle", bad), com::ComError);
    EXPECT_THROW(g->Properties().Set("brushstyle", bad), com::ComError);
  }
  for (const Variant& bad : {Variant(nan), Variant(inf), Variant("wide")})
    EXPECT_THROW(g->SetProperty("BrushScale", bad), com::ComError);
  EXPECT_EQ(g->GetProperty("BrushStyle"), Variant("ANSI31"));
  EXPECT_EQ(g->GetProperty("BrushScale"), Variant(25.0));
}

TEST(Brushes, KeptInTheFileAndAbsentFromOlderOnes) {
  // The process ID in the name keeps test runs at the same time from sharing a file.
  const fs::path file =
      fs::temp_directory_path() / ("kcam-brush-" + std::to_string(::getpid()) + ".kcd");
  auto d = Drawing::Create();
  auto hatched = d->Graphics().Add("WFW50Polyline");
  hatched->SetProperty("BrushStyle", Variant("ANSI36"));
  hatched->SetProperty("BrushScale", Variant(1.0));
  auto plain = d->Graphics().Add("WFW50Polyline");  // as every graphic of an older file
  d->Save(file);
  auto back = OpenDrawing(file);
  // Removed before the checks, because a failed ASSERT returns at once and would leave the file
  // behind.
  fs::remove(file);
  ASSERT_EQ(back->Graphics().Count(), 2);
  EXPECT_EQ(back->Graphics().Item(0)->GetProperty("BrushStyle"), Variant("ANSI36"));
  EXPECT_EQ(back->Graphics().Item(0)->GetProperty("BrushScale"), Variant(1.0));
  // A brush that was not set reads as empty after opening, not as some default name or scale.
  EXPECT_TRUE(back->Graphics().Item(1)->GetProperty("BrushStyle").IsEmpty());
  EXPECT_TRUE(back->Graphics().Item(1)->GetProperty("BrushScale").IsEmpty());
}

}  // namespace
